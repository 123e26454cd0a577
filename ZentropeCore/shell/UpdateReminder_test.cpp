/*
 * Checks that the updater's reports reach the icon, tool tip, menu item and pulse. The fixture
 * connects a fake updater to a reminder but leaves attach to the tests, so they can report an
 * update before or after it. Some reports go through the fake updater and its callbacks, others
 * call the reminder directly.
 */
#include "UpdateReminder.h"

#include "FakeUpdater.h"
#include "UpdateDot.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QAction>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

struct Reminder {
    QSystemTrayIcon statusItem;
    QAction updateItem{QStringLiteral("Check for Updates…")};
    platform::FakeUpdater updater;
    UpdateReminder reminder;

    Reminder() {
        // With a black glyph, strong blue at the sampled pixel has to come from the dot.
        reminder.tint = [] { return QColor(Qt::black); };
        reminder.observe(updater);
    }
    // The sample lies 2.5 left of and 1.5 below the centre, about 2.9 points away and so within
    // the dot's radius of 4. The 18 by 18 size must be the same for the pixmap and for corner.
    QColor dotPixel() const {
        const QImage image = statusItem.icon().pixmap(QSize(18, 18)).toImage();
        const QPointF centre = UpdateDot::corner(QSizeF(18, 18));
        // Inside the dot, clear of its white arrow.
        return image.pixelColor(int(centre.x() - 2.5), int(centre.y() + 1.5));
    }
};

TEST(UpdateReminder, AnUpdateLeftToTheApplicationMarksIconToolTipAndItem) {
    Reminder r;
    r.updater.showUpdate();
    EXPECT_TRUE(r.reminder.isUpdatePending()) << "kept before anything is attached";
    r.reminder.attach(&r.statusItem, &r.updateItem);
    EXPECT_EQ(r.statusItem.toolTip(), LF(QStringLiteral("%1$@: Update Available"), ZentropeConfiguration::statusName()));
    EXPECT_EQ(r.updateItem.text(), L(QStringLiteral("Update Available…")));
    const QColor dot = r.dotPixel();
    // The dot's fill is (0, 122, 255); the limits leave room for scaling and blending.
    EXPECT_GT(dot.blue(), 200);
    EXPECT_LT(dot.red(), 60);
    EXPECT_TRUE(r.reminder.isPulsing());

    r.updater.attendToUpdate();
    EXPECT_FALSE(r.reminder.isUpdatePending());
    EXPECT_FALSE(r.reminder.isPulsing());
    EXPECT_EQ(r.statusItem.toolTip(), ZentropeConfiguration::statusName());
    EXPECT_EQ(r.updateItem.text(), L(QStringLiteral("Check for Updates…")));
    EXPECT_NE(r.dotPixel().blue(), dot.blue());
}

TEST(UpdateReminder, ReducedMotionShowsTheDotStill) {
    Reminder r;
    // Set before the update arrives, because the answer is asked for when the state is presented.
    r.reminder.reducesMotion = [] { return true; };
    r.reminder.attach(&r.statusItem, &r.updateItem);
    r.updater.showUpdate();
    EXPECT_TRUE(r.reminder.isUpdatePending());
    EXPECT_FALSE(r.reminder.isPulsing());
}

TEST(UpdateReminder, StateChangesFollowTheUpdatersReports) {
    Reminder r;
    EXPECT_TRUE(r.reminder.supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(r.reminder.shouldHandleShowingScheduledUpdate(true));
    EXPECT_FALSE(r.reminder.shouldHandleShowingScheduledUpdate(false));
    r.reminder.willHandleShowingUpdate(false);
    EXPECT_TRUE(r.reminder.isUpdatePending());
    // A direct call, as the callbacks that observe installs only ever pass false.
    r.reminder.willHandleShowingUpdate(true);
    EXPECT_FALSE(r.reminder.isUpdatePending()) << "the updater shows its own window";
    r.reminder.willHandleShowingUpdate(false);
    r.updater.finishSession();
    EXPECT_FALSE(r.reminder.isUpdatePending());
}

} // namespace
} // namespace zentrope
