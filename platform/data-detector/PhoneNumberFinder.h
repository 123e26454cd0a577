#pragma once

#include "Utf16Range.h"

#include <QString>
#include <QStringView>

#include <expected>
#include <vector>

namespace zentrope::platform {

// Phone numbers in a line of text as libphonenumber finds them (possible numbers of a region),
// from the data-detector module, which is loaded the first time a line is scanned.
class PhoneNumberFinder {
public:
    // The numbers of `text`, by position; `region` is a region code ("US") for numbers
    // written without a country code. Any thread.
    virtual std::vector<Utf16Range> phoneNumbers(QStringView text, const QString& region) const = 0;

    // The module's one instance; the error says why it could not be loaded.
    static std::expected<const PhoneNumberFinder*, QString> load();

protected:
    ~PhoneNumberFinder() = default;
};

} // namespace zentrope::platform
