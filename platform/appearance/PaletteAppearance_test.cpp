/*
 * Checks that the appearance follows the application palette and the compositing state, and that
 * `changed` is counted only when an answer flips. The palette cases go through the real
 * application palette, while the compositing cases are driven by a fake window system.
 */
#include "PaletteAppearance.h"

#include "FakeWindows.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zentrope::platform {
namespace {

// Starts from the current application palette and replaces the window colour alone.
QPalette paletteWithWindow(const QColor& window) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

class PaletteAppearanceTest : public ::testing::Test {
protected:
    void TearDown() override { QGuiApplication::setPalette(saved_); }
    // Taken when the fixture is built, before the test body sets a palette. The palette belongs to
    // the whole process, so TearDown puts it back for the tests that follow.
    QPalette saved_ = QGuiApplication::palette();
};

TEST_F(PaletteAppearanceTest, followsThePaletteBetweenLightAndDarkAndAnnouncesOnlyRealChanges) {
    QGuiApplication::setPalette(paletteWithWindow(QColor(239, 239, 239)));
    FakeWindows windows;
    PaletteAppearance appearance(windows);
    QSignalSpy changes(&appearance, &Appearance::changed);
    EXPECT_FALSE(appearance.isDark());

    QGuiApplication::setPalette(paletteWithWindow(QColor(42, 42, 42)));
    EXPECT_TRUE(appearance.isDark());
    EXPECT_EQ(changes.size(), 1);

    QGuiApplication::setPalette(paletteWithWindow(QColor(30, 30, 30))); // still dark
    EXPECT_EQ(changes.size(), 1);

    QGuiApplication::setPalette(paletteWithWindow(QColor(250, 250, 250)));
    EXPECT_FALSE(appearance.isDark());
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(PaletteAppearanceTest, reducesTransparencyExactlyWhileNoCompositingManagerRuns) {
    FakeWindows windows;
    windows.setCompositingManagerRuns(false);
    PaletteAppearance appearance(windows);
    QSignalSpy changes(&appearance, &Appearance::changed);
    // Nothing ran at construction, so the first answer is true without a signal. The two switches
    // below account for both counted changes.
    EXPECT_TRUE(appearance.reducesTransparency());

    windows.setCompositingManagerRuns(true);
    EXPECT_FALSE(appearance.reducesTransparency());
    windows.setCompositingManagerRuns(false);
    EXPECT_TRUE(appearance.reducesTransparency());
    EXPECT_EQ(changes.size(), 2);
}

TEST(Appearance, darkPaletteIsOneWhoseWindowIsDarkerThanMidGrey) {
    // The border lies between 127, which is dark, and 128, which is not. The blue case shows that
    // a strongly coloured window can count as dark too.
    struct Case { QColor window; bool dark; };
    for (const Case& c : {Case{Qt::black, true}, Case{QColor(127, 127, 127), true}, Case{QColor(128, 128, 128), false},
                          Case{Qt::white, false}, Case{QColor(0, 0, 120), true}}) {
        EXPECT_EQ(Appearance::isDarkPalette(paletteWithWindow(c.window)), c.dark) << c.window.name().toStdString();
    }
}

} // namespace
} // namespace zentrope::platform
