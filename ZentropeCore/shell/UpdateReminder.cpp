/*
 * Keeps one flag, whether an update waits, and shows it on the tray icon, its tool tip and the
 * menu item. Reports from the updater arrive through the callbacks set in observe and end in
 * setPending, which calls present on a real change. present redraws everything and may start the
 * pulse, whose ticks redraw the icon alone. Reports and attach may come in either order, since
 * attach presents the current flag.
 */
#include "UpdateReminder.h"

#include "MenuBarIcon.h"
#include "UpdateDot.h"
#include "Updater.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVariantAnimation>

namespace zentrope {

namespace {

constexpr int pulseMilliseconds = 500;
constexpr int pulseRepeats = 3;

} // namespace

UpdateReminder::UpdateReminder() : pulse_(new QVariantAnimation(this)) {
    // Out to 1.4 and back in one second, three times, then resting at normal size.
    pulse_->setDuration(2 * pulseMilliseconds);
    // The scale runs linearly between these points: 1.2 at 250 ms, 1.4 at 500 ms, 1.2 again at 750
    // ms.
    pulse_->setStartValue(1.0);
    pulse_->setKeyValueAt(0.5, UpdateDot::pulseScale);
    pulse_->setEndValue(1.0);
    pulse_->setLoopCount(pulseRepeats);
    QObject::connect(pulse_, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& scale) { drawIcon(scale.toDouble()); });
}

UpdateReminder::~UpdateReminder() = default;

void UpdateReminder::attach(QSystemTrayIcon* statusItem, QAction* updateItem) {
    statusItem_ = statusItem;
    updateItem_ = updateItem;
    present();
}

void UpdateReminder::willHandleShowingUpdate(bool handleShowingUpdate) {
    // The argument says whether the updater shows the update itself, so the flag is its opposite.
    setPending(!handleShowingUpdate);
}

void UpdateReminder::didGiveUserAttention() {
    if (isUpdatePending_) setPending(false);
}

void UpdateReminder::willFinishUpdateSession() {
    if (isUpdatePending_) setPending(false);
}

void UpdateReminder::observe(platform::Updater& updater) {
    // The callbacks live in the updater and can outlast this object; the guarded pointer then
    // turns them into no-ops.
    QPointer<UpdateReminder> self(this);
    updater.userDriverDelegate.onWillShowUpdate = [self] {
        if (self) self->willHandleShowingUpdate(false);
    };
    updater.userDriverDelegate.onDidAttendToUpdate = [self] {
        if (self) self->didGiveUserAttention();
    };
    updater.userDriverDelegate.onWillFinishUpdateSession = [self] {
        if (self) self->willFinishUpdateSession();
    };
}

bool UpdateReminder::isPulsing() const {
    return pulse_->state() == QAbstractAnimation::Running;
}

void UpdateReminder::setPending(bool pending) {
    // A repeated report must not restart a pulse that is running or already over.
    if (pending == isUpdatePending_) return;
    isUpdatePending_ = pending;
    present();
}

void UpdateReminder::drawIcon(double dotScale) {
    // The tray icon may be destroyed while the pulse still ticks.
    if (!statusItem_) return;
    const QString description =
        isUpdatePending_ ? LF(QStringLiteral("%1$@: Update Available"), ZentropeConfiguration::displayName)
                         : ZentropeConfiguration::displayName;
    QIcon icon;
    // One pixmap for normal and one for double pixel density, so that the icon can serve either.
    for (qreal ratio : {1.0, 2.0}) {
        const MenuBarIcon::Image image = MenuBarIcon::image(description, isUpdatePending_, ratio);
        QImage drawn = tint ? MenuBarIcon::tinted(image.shape, tint()) : MenuBarIcon::forPanel(image.shape);
        if (isUpdatePending_) drawn = UpdateDot::show(drawn, dotScale);
        drawn.setDevicePixelRatio(ratio);
        icon.addPixmap(QPixmap::fromImage(drawn));
    }
    statusItem_->setIcon(icon);
}

void UpdateReminder::present() {
    // Stopping comes first: it ends the pulse when nothing waits any more, and drawIcon(1) then
    // replaces a dot left at a larger scale.
    pulse_->stop();
    if (statusItem_) {
        drawIcon(1);
        const QString name = ZentropeConfiguration::statusName();
        statusItem_->setToolTip(isUpdatePending_ ? LF(QStringLiteral("%1$@: Update Available"), name) : name);
        if (isUpdatePending_ && !(reducesMotion && reducesMotion())) pulse_->start();
    }
    if (updateItem_) {
        updateItem_->setText(isUpdatePending_ ? L(QStringLiteral("Update Available…"))
                                              : L(QStringLiteral("Check for Updates…")));
    }
}

} // namespace zentrope
