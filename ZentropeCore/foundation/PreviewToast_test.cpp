#include "PreviewToast.h"

#include "QtScreens.h"
#include "ScreenCoordinates.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zentrope;
using namespace std::chrono_literals;

namespace {

// A main screen whose visible frame is offset on both axes, so a mix-up of x and y or of
// frame and visible frame shows.
const Rect kVisible(100, 40, 1300, 800);

class PreviewToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screens::setCurrent(std::make_shared<platform::FakeScreens>(
            std::vector<platform::ScreenInfo>{{"main", Rect(0, 0, 1440, 900), kVisible, 1}}));
        ASSERT_EQ(PreviewToast::visibleCount(), 0);
    }
    void TearDown() override {
        for (auto& handle : handles) handle->dismiss();
        platform::Screens::setCurrent(nullptr);
    }
    std::shared_ptr<PreviewToast::Handle> show(const QString& text, double duration = 600) {
        handles.push_back(PreviewToast::show(text, duration));
        return handles.back();
    }
    static Rect globalFrame(const PreviewToast::Handle& handle) {
        return platform::globalRectFromQt(QRectF(handle.panel()->geometry()));
    }

    std::vector<std::shared_ptr<PreviewToast::Handle>> handles;
};

} // namespace

TEST_F(PreviewToastTest, WidthStaysWithinTheLimits) {
    EXPECT_EQ(PreviewToast::width(QString()), 220);
    EXPECT_EQ(PreviewToast::width(QString(400, QLatin1Char('W'))), 640);
    const double medium = PreviewToast::width(QString(40, QLatin1Char('W')));
    EXPECT_GT(medium, 220);
    EXPECT_LT(medium, 640);
    EXPECT_EQ(medium, std::floor(medium)); // whole points
}

TEST_F(PreviewToastTest, LongTextEndsInAnEllipsisInsideThePanel) {
    const auto handle = show(QString(400, QLatin1Char('W')));
    const auto* label = handle->panel()->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(handle->panel()->width(), 640);
    EXPECT_EQ(label->geometry(), QRect(12, 6, 616, 24));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), 616);
}

// A window title, app or file name with markup in it is shown as typed: as rich text the tags
// would take no room.
TEST_F(PreviewToastTest, MarkupInANameIsShownAsTyped) {
    const QString text = QStringLiteral("Sent to <b>Inbox</b> <img src=\"x.png\">");
    const auto handle = show(text);
    const auto* label = handle->panel()->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), text);
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(text));
}

TEST_F(PreviewToastTest, ToastsInABurstStackUpwardsCentred) {
    const QString texts[] = {"Copied", "Saved to Pictures", QString(60, QLatin1Char('x'))};
    const double offsets[] = {56, 100, 144};
    for (int i = 0; i < 3; ++i) {
        const auto handle = show(texts[i]);
        const Rect frame = globalFrame(*handle);
        EXPECT_EQ(frame.minY(), kVisible.minY() + offsets[i]) << i;
        EXPECT_NEAR(frame.midX(), kVisible.midX(), 0.5) << i;
        EXPECT_EQ(frame.size.height, 36) << i;
        EXPECT_TRUE(handle->panel()->isVisible()) << i;
    }
    EXPECT_EQ(PreviewToast::visibleCount(), 3);

    // The column does not move when one goes away; the next toast is placed by the new count.
    handles[1]->dismiss();
    EXPECT_EQ(globalFrame(*handles[2]).minY(), kVisible.minY() + 144);
    EXPECT_EQ(globalFrame(*show("Next")).minY(), kVisible.minY() + 144);
}

TEST_F(PreviewToastTest, DismissingTwiceOrAfterTheTimerCountsOnce) {
    const auto kept = show("Kept");
    const auto early = show("Early", 0.05);
    early->dismiss();
    early->dismiss();
    EXPECT_FALSE(early->panel()->isVisible());
    EXPECT_EQ(PreviewToast::visibleCount(), 1);
    zentrope::testing::spinEventLoop(200ms); // the scheduled dismissal runs and must change nothing
    EXPECT_EQ(PreviewToast::visibleCount(), 1);

    kept->dismiss();
    kept->dismiss();
    EXPECT_EQ(PreviewToast::visibleCount(), 0);
}

TEST_F(PreviewToastTest, GoesAwayByItselfAfterItsDuration) {
    std::weak_ptr<PreviewToast::Handle> watched = PreviewToast::show("Copied", 0.05);
    EXPECT_EQ(PreviewToast::visibleCount(), 1);
    // The scheduled work is the only owner: once it ran, the toast and its panel are gone.
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return watched.expired(); }, 5s));
    EXPECT_EQ(PreviewToast::visibleCount(), 0);
}

TEST_F(PreviewToastTest, NeverTakesFocusOrClicks) {
    QWidget front;
    front.show();
    QApplication::setActiveWindow(&front);
    const auto handle = show("Copied");
    const Qt::WindowFlags flags = handle->panel()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(handle->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    zentrope::testing::spinEventLoop(50ms);
    EXPECT_EQ(QApplication::activeWindow(), &front);
}
