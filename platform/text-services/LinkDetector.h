#pragma once

// Finds web addresses (with or without a scheme) and e-mail addresses in plain text, standing
// in for the desktop's data detector. Used by link reading and by the sensitive-data scan.

#include "Utf16Range.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zentrope::platform {

struct DetectedLink {
    // The address as a URL: "http://…" for a web address shown without a scheme, the scheme
    // as shown otherwise, and "mailto:…" for an e-mail address.
    QString url;
    // Where the text shows it.
    Utf16Range range;
    friend bool operator==(const DetectedLink&, const DetectedLink&) = default;
};

namespace LinkDetector {

// The links of `text`, left to right, not overlapping.
std::vector<DetectedLink> links(QStringView text);

} // namespace LinkDetector

} // namespace zentrope::platform
