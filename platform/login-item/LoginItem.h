#pragma once

#include <QString>

#include <expected>
#include <memory>

namespace zentrope::platform {

// Whether the application starts when the user logs in to the desktop.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // What the desktop has now, whoever changed it.
    virtual bool isEnabled() const = 0;
    // Registers or removes the item; the error is the system's description of the failure.
    virtual std::expected<void, QString> setEnabled(bool enabled) = 0;

    // The desktop's login item (an XDG autostart entry) unless another was set.
    static LoginItem& current();
    static void setCurrent(std::shared_ptr<LoginItem> item);
};

} // namespace zentrope::platform
