#pragma once

#include <QUrl>

#include <memory>

namespace zentrope::platform {

// The desktop's answer to the two permissions Zentrope depends on. Reading never prompts.
class Permissions {
public:
    virtual ~Permissions() = default;

    // Whether the screen's pixels can be read.
    virtual bool screenCaptureGranted() const = 0;
    // Whether other applications' interface elements can be read and driven.
    virtual bool accessibilityGranted() const = 0;
    // Whether keys and wheel clicks can be posted to other applications (pasting, scrolling).
    virtual bool syntheticInputGranted() const = 0;
    // Opens the settings page behind an address; false when there is no such page.
    virtual bool openSettingsPage(const QUrl& address) = 0;

    static Permissions& current();
    static void setCurrent(std::shared_ptr<Permissions> permissions);
};

} // namespace zentrope::platform
