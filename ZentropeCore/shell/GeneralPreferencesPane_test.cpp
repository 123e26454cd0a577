/*
 * Drives the General pane through its real controls and compares three sides: the widgets, the
 * stored settings and the fake system services. The fixture provides the settings, login item,
 * permissions and dialogs, and its make call builds the controller over them. Settings are
 * addressed by their literal keys, so renaming a key in the program makes these tests fail.
 */
#include "PreferencesWindowTesting.h"

#include "ZentropeLocalisation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::PreferencesWindowFixture;

// Each case pairs stored values with the popup positions expected from them. Matching is exact:
// Editor with a capital falls back to the first surface, and the unknown values pins and tiff both
// give index 0.
TEST(GeneralPreferencesPane, ShowsStoredValuesWithTheirFallbacks) {
    const struct {
        QVariant surface, format;
        int surfaceIndex, formatIndex;
    } cases[] = {
        {{}, {}, 0, 0},
        {QStringLiteral("editor"), QStringLiteral("jpeg"), 1, 1},
        {QStringLiteral("Editor"), QStringLiteral("pdf"), 0, 2},
        {QStringLiteral("pins"), QStringLiteral("tiff"), 0, 0},
    };
    for (const auto& test : cases) {
        // A new fixture for each case keeps the values of one case out of the next.
        PreferencesWindowFixture fixture;
        // A default-made QVariant is invalid and here means that the key is not written at all.
        if (test.surface.isValid()) fixture.defaults->setValue(QStringLiteral("zentrope.postCaptureSurface"), test.surface);
        if (test.format.isValid()) fixture.defaults->setValue(QStringLiteral("zentrope.savedOutputFormat"), test.format);
        fixture.make();
        EXPECT_EQ(fixture.controls().surfacePopup->currentIndex(), test.surfaceIndex) << test.surface.toString().toStdString();
        EXPECT_EQ(fixture.controls().formatPopup->currentIndex(), test.formatIndex) << test.format.toString().toStdString();
        EXPECT_FALSE(fixture.controls().oneXSwitch->isChecked());
        EXPECT_EQ(fixture.controls().folderLabel->text(), L(QStringLiteral("System default")));
    }
}

TEST(GeneralPreferencesPane, ControlsWriteTheirSettingsAtOnce) {
    PreferencesWindowFixture fixture;
    PreferencesWindowController& controller = fixture.make();
    int surfaceChanges = 0;
    // Set after the controller is made, so the count covers only the clicks and choices below. It
    // ends at 1 because the format popup and the switch do not call it.
    controller.onPostCaptureSurfaceChanged = [&] { ++surfaceChanges; };
    fixture.controls().surfacePopup->setCurrentIndex(1);
    fixture.controls().formatPopup->setCurrentIndex(2);
    fixture.controls().oneXSwitch->click();
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("zentrope.postCaptureSurface")), QVariant(QStringLiteral("editor")));
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("zentrope.savedOutputFormat")), QVariant(QStringLiteral("pdf")));
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("zentrope.savedOutputOneX")), QVariant(true));
    EXPECT_EQ(surfaceChanges, 1);
}

TEST(GeneralPreferencesPane, FolderChoiceIsStoredAndShownWithATilde) {
    PreferencesWindowFixture fixture;
    // Made inside the home folder, because only a path there is shortened to a tilde.
    QTemporaryDir folder(QDir::homePath() + QStringLiteral("/zentrope-test-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // The first click gets a cancelled dialog and the second gets the folder, so one test covers
    // both outcomes.
    fixture.dialogs->panelAnswers = {std::nullopt, QStringList{folder.path()}};
    fixture.make();
    fixture.controls().chooseFolderButton->click();
    EXPECT_FALSE(fixture.defaults->value(QStringLiteral("zentrope.savedOutputFolder")).isValid()) << "cancelled";
    fixture.controls().chooseFolderButton->click();
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("zentrope.savedOutputFolder")), QVariant(folder.path()));
    EXPECT_TRUE(fixture.dialogs->panels.back().canChooseDirectories);
    QLabel* label = fixture.controls().folderLabel;
    EXPECT_EQ(label->text(), QLatin1Char('~') + folder.path().mid(QDir::homePath().size()));
    EXPECT_EQ(label->toolTip(), folder.path());
}

// The first click meets a failing login item: the switch goes back, no setting is written and the
// error line makes the pane taller. Once the failure is cleared, the same click takes effect and
// the line is hidden again.
TEST(GeneralPreferencesPane, LaunchAtLoginChangesTheSystemFirst) {
    PreferencesWindowFixture fixture;
    fixture.loginItem->failure = QStringLiteral("Permission denied");
    PreferencesWindowController& controller = fixture.make();
    QAbstractButton* launch = fixture.controls().launchAtLoginSwitch;
    QLabel* status = fixture.controls().launchStatusLabel;
    EXPECT_FALSE(launch->isChecked());
    // isHidden tells whether the label itself was hidden; isVisible would also be false merely
    // because its window is not shown.
    EXPECT_TRUE(status->isHidden());
    // Measured while the error line is hidden, for comparison with the height once it shows.
    const int before = *controller.preferredHeight(PreferencesPane::general);

    launch->click();
    EXPECT_FALSE(launch->isChecked());
    EXPECT_FALSE(fixture.defaults->value(QStringLiteral("zentrope.launchAtLogin")).isValid());
    EXPECT_EQ(status->text(), LF(QStringLiteral("Could not change Launch at Login: %1$@"), QStringLiteral("Permission denied")));
    EXPECT_FALSE(status->isHidden());
    EXPECT_GT(*controller.preferredHeight(PreferencesPane::general), before);

    fixture.loginItem->failure.reset();
    launch->click();
    EXPECT_TRUE(launch->isChecked());
    EXPECT_TRUE(fixture.loginItem->enabled);
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("zentrope.launchAtLogin")), QVariant(true));
    EXPECT_TRUE(status->isHidden());
}

TEST(GeneralPreferencesPane, LaunchSwitchAndPermissionsFollowTheSystemOnShow) {
    PreferencesWindowFixture fixture;
    PreferencesWindowController& controller = fixture.make();
    EXPECT_TRUE(fixture.controls().screenRecordingStatusLabel->text().isEmpty()) << "empty until first shown";
    // Changed after the pane was built, so the checks below pass only if show reads the system
    // again.
    fixture.loginItem->enabled = true;
    fixture.permissions->accessibility = false;
    controller.show();
    EXPECT_TRUE(fixture.controls().launchAtLoginSwitch->isChecked());
    EXPECT_EQ(fixture.controls().screenRecordingStatusLabel->text(), QStringLiteral("● ") + L(QStringLiteral("Granted")));
    EXPECT_EQ(fixture.controls().accessibilityStatusLabel->text(), QStringLiteral("● ") + L(QStringLiteral("Needs approval")));
    EXPECT_EQ(fixture.controls().accessibilityStatusLabel->accessibleName(),
              L(QStringLiteral("Accessibility")) + QStringLiteral(": ") + L(QStringLiteral("Needs approval")));
}

// The entry removed from outside after it was turned on here: the switch shows it off.
TEST(GeneralPreferencesPane, LaunchSwitchShowsTheEntryRemovedFromOutsideAsOff) {
    PreferencesWindowFixture fixture;
    // The setting says on while the login item says off, so the first check proves which of the
    // two the switch follows.
    fixture.defaults->setValue(QStringLiteral("zentrope.launchAtLogin"), true);
    fixture.loginItem->enabled = false;
    PreferencesWindowController& controller = fixture.make();
    EXPECT_FALSE(fixture.controls().launchAtLoginSwitch->isChecked());
    fixture.loginItem->enabled = true;
    controller.show();
    EXPECT_TRUE(fixture.controls().launchAtLoginSwitch->isChecked());
    // Turned off again to cover both directions; a refresh that could only switch on would pass
    // the check above.
    fixture.loginItem->enabled = false;
    controller.show();
    EXPECT_FALSE(fixture.controls().launchAtLoginSwitch->isChecked());
}

// Whether the label, drawn, shows text of about that colour.
bool drawsIn(QLabel* label, QColor colour) {
    // The label may not have been laid out yet, so it gets its natural size first and its text is
    // drawn in full.
    label->resize(label->sizeHint());
    const QImage drawn = label->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // Adds up the differences of the three channels and accepts less than 40, which leaves
            // room for smoothed glyph edges. The orange and green used below are 203 + 50 + 89 =
            // 342 apart, so no pixel can count as both.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

// Screen recording keeps the fixture's initial state, which is expected to show as granted, while
// accessibility is refused, so both colours appear in one window.
TEST(GeneralPreferencesPane, PermissionStatesAndTheLaunchErrorShowInTheirColours) {
    PreferencesWindowFixture fixture;
    fixture.permissions->accessibility = false;
    fixture.loginItem->failure = QStringLiteral("Permission denied");
    PreferencesWindowController& controller = fixture.make();
    controller.show();
    const QColor green(52, 199, 89), orange(255, 149, 0);
    EXPECT_TRUE(drawsIn(fixture.controls().screenRecordingStatusLabel, green));
    EXPECT_TRUE(drawsIn(fixture.controls().accessibilityStatusLabel, orange));
    // Guards the helper as well: a drawsIn that accepted any drawing would fail here.
    EXPECT_FALSE(drawsIn(fixture.controls().accessibilityStatusLabel, green));
    // The click meets the failure set above, which gives the status line its text; before that
    // there is nothing to draw.
    fixture.controls().launchAtLoginSwitch->click();
    EXPECT_TRUE(drawsIn(fixture.controls().launchStatusLabel, orange));
}

} // namespace
} // namespace zentrope
