#pragma once

// Finds phone numbers, links and postal addresses in one line of text, standing in for the
// desktop's data detector of the sensitive-data scan. Phone numbers come from libphonenumber
// (possible numbers, region from the recognition language) and from bare runs of 7 to 15
// digits, which the caller's own test decides on; links from LinkDetector; addresses from
// conservative patterns of the interface languages (a house number, street name and street
// word; "City, ST 12345"; a postcode and town), since no Linux library finds them.
// Pure and callable from any thread.

#include "Utf16Range.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zentrope::platform {

struct DataDetectorMatch {
    enum class Type { phoneNumber, link, address };
    Type type = Type::phoneNumber;
    Utf16Range range;
    friend bool operator==(const DataDetectorMatch&, const DataDetectorMatch&) = default;
};

namespace DataDetector {

// The matches of `text`, by position; `language` is a BCP-47 tag whose region ("US" of
// "en-US") reads numbers without a country code, "US" when it names none.
std::vector<DataDetectorMatch> matches(QStringView text, const QString& language);

// The region code libphonenumber is given for a language tag.
QString phoneRegion(const QString& language);

} // namespace DataDetector

} // namespace zentrope::platform
