#include "AutoRedactProgressPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace zentrope;

// Centred 56 points above the bottom of the work area under the pointer, rounded by its shape,
// never taking focus or clicks, and spinning exactly while shown.
TEST(AutoRedactProgressPanel, ShowsAboveTheBottomOfTheWorkAreaAndStopsWhenClosed) {
    AutoRedactProgressPanel panel;
    QWidget& window = *panel.window();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Auto Redact"));
    EXPECT_FALSE(panel.isSpinning());
    panel.show();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect visible = screen->availableGeometry();
    EXPECT_EQ(window.height(), AutoRedactProgressPanel::height);
    EXPECT_EQ(window.width(), std::min(panel.preferredWidth(), visible.width()));
    EXPECT_EQ(window.geometry().bottom() + 1, visible.bottom() + 1 - AutoRedactProgressPanel::bottomMargin);
    EXPECT_LE(std::abs(window.geometry().center().x() - visible.center().x()), 1);
    EXPECT_TRUE(panel.isSpinning());
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(window.width() / 2, 1)));
    panel.close();
    EXPECT_FALSE(panel.isSpinning());
    EXPECT_FALSE(window.isVisible());
}
