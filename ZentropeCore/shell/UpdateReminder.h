#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QSystemTrayIcon;
class QVariantAnimation;

namespace zentrope::platform {
class Updater;
}

namespace zentrope {

// Marks the status icon, its tool tip and the menu's update item while an update that the
// updater left to the application waits, instead of letting the updater open a window at a
// moment the user is busy. Main thread only.
class UpdateReminder : public QObject {
public:
    UpdateReminder();
    ~UpdateReminder() override;

    // Draws the current state on both; either may go away later.
    void attach(QSystemTrayIcon* statusItem, QAction* updateItem);
    bool isUpdatePending() const { return isUpdatePending_; }

    // The updater's questions and reports.
    bool supportsGentleScheduledUpdateReminders() const { return true; }
    // The updater shows a scheduled update itself only while the application has the focus.
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const { return immediateFocus; }
    void willHandleShowingUpdate(bool handleShowingUpdate);
    void didGiveUserAttention();
    void willFinishUpdateSession();

    // Listens to an updater's reports. The interface's updaters never open a window of their
    // own, so every update they will show is left to the reminder.
    void observe(platform::Updater& updater);

    // Whether the desktop asks for reduced motion; the dot then does not pulse.
    std::function<bool()> reducesMotion;
    // The panel's colour for the icon; when empty, a light glyph in a dark outline that reads
    // on any panel.
    std::function<QColor()> tint;

    bool isPulsing() const;

private:
    void setPending(bool pending);
    void present();
    void drawIcon(double dotScale);

    QPointer<QSystemTrayIcon> statusItem_;
    QPointer<QAction> updateItem_;
    bool isUpdatePending_ = false;
    QVariantAnimation* pulse_ = nullptr;
};

} // namespace zentrope
