#pragma once

#include "ImageRef.h"

#include <QString>

#include <expected>
#include <functional>

namespace zentrope {

// The text reading that "Extract Text from Image" runs; the text-reading subsystem plugs its
// recognition service in.
class ZentropeAutomationTextReader {
public:
    // The masked transcript, or the failure's localised description.
    using Completion = std::function<void(std::expected<QString, QString>)>;

    virtual ~ZentropeAutomationTextReader() = default;
    // Returns at once; the completion runs once, on the main thread.
    virtual void recognise(ImageRef image, const QString& language, Completion completion) const = 0;
};

} // namespace zentrope
