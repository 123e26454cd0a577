#pragma once

#include <memory>

namespace zentrope::platform {

// Whether the application shows in the desktop's taskbar: `regular` lists its windows there,
// `accessory` keeps them out (a tray application's usual state).
enum class ActivationPolicy { regular, accessory };

// The application's presence on the desktop. Main thread only.
class Presence {
public:
    virtual ~Presence() = default;

    virtual ActivationPolicy activationPolicy() const = 0;
    // Applies the policy to every window, now and shown later; false when it was refused.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;

    // The desktop's presence (taskbar hints of our windows), made on first use.
    static Presence& current();
    static void setCurrent(std::shared_ptr<Presence> presence);
};

} // namespace zentrope::platform
