#pragma once

#include "Presence.h"

#include <QObject>

class QWindow;

namespace zentrope::platform {

// Taskbar presence on X11: in `accessory` every top-level window of ours asks the window
// manager to keep it out of the taskbar (_NET_WM_STATE_SKIP_TASKBAR); in `regular` none does.
// Windows shown later follow the policy of the moment. Without X11 the policy is only kept.
class X11Presence final : public QObject, public Presence {
public:
    X11Presence();
    ~X11Presence() override;

    ActivationPolicy activationPolicy() const override { return policy_; }
    bool setActivationPolicy(ActivationPolicy policy) override;

    // Whether the window asks to be left out of the taskbar (read from the X server).
    static bool skipsTaskbar(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWindow* window) const;

    ActivationPolicy policy_ = ActivationPolicy::regular;
};

} // namespace zentrope::platform
