#pragma once

#include "Accessibility.h"

namespace zentrope::platform {

// Accessibility over the desktop's AT-SPI bus. Zentrope counts as trusted when the bus says
// assistive technologies are enabled (org.a11y.Status IsEnabled); asking for trust sets that
// flag, which toolkits watch to switch their accessibility on. An application that does not
// answer within a short time counts as absent.
class AtspiAccessibility final : public Accessibility {
public:
    bool isTrusted(bool prompt) override;
    AccessibleElementRef focusedApplication() override;
    AccessibleElementRef application(std::int64_t processID) override;

private:
    std::vector<AccessibleElementRef> applications();
};

} // namespace zentrope::platform
