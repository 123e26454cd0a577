#include "OwnWindowCover.h"

#include "XcbConnection.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <vector>

using namespace zentrope::platform;

namespace {

// Windows of ours made on Qt's connection, as Qt makes its popups: straight on the root,
// outside the window manager's control.
class OwnWindowCoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        connection = xcb::Connection::open();
        ASSERT_TRUE(connection);
        qt = xcb::qtConnection();
        ASSERT_TRUE(qt);
    }
    void TearDown() override {
        for (const xcb_window_t window : made) xcb_destroy_window(qt, window);
        if (qt) xcb_flush(qt);
    }

    // A window of the root's depth, or a 32-bit one as translucent windows are.
    xcb_window_t makeWindow(const QRect& rect, bool translucent = false) {
        const xcb_window_t window = xcb_generate_id(qt);
        std::uint8_t depth = XCB_COPY_FROM_PARENT;
        xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
        std::vector<std::uint32_t> values;
        std::uint32_t mask = XCB_CW_OVERRIDE_REDIRECT;
        if (translucent) {
            depth = 32;
            visual = argbVisual();
            EXPECT_NE(visual, 0u);
            const xcb_colormap_t colormap = xcb_generate_id(qt);
            xcb_create_colormap(qt, XCB_COLORMAP_ALLOC_NONE, colormap, xcb::qtRootWindow(), visual);
            mask |= XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
            values = {0, 1, colormap};
        } else {
            values = {1};
        }
        xcb_create_window(qt, depth, window, xcb::qtRootWindow(), std::int16_t(rect.x()), std::int16_t(rect.y()),
                          std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual, mask, values.data());
        made.push_back(window);
        return window;
    }
    xcb_visualid_t argbVisual() const {
        for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(qt)); screens.rem; xcb_screen_next(&screens))
            for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
                if (depths.data->depth == 32)
                    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                        if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
        return 0;
    }
    static void move(xcb_connection_t* on, xcb_window_t window, QPoint to) {
        const std::uint32_t position[] = {std::uint32_t(to.x()), std::uint32_t(to.y())};
        xcb_configure_window(on, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    }
    // Hands the cover every event the server sent so far, as the stream does after a grab.
    void readEvents(OwnWindowCover& cover) {
        ASSERT_EQ(xcb::sync(qt, xcb::deadlineFromNow()), xcb::WaitOutcome::reply);
        ASSERT_EQ(xcb::sync(connection->get(), xcb::deadlineFromNow()), xcb::WaitOutcome::reply);
        while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection->get())}) cover.handle(event.get());
    }

    std::unique_ptr<xcb::Connection> connection;
    xcb_connection_t* qt = nullptr;
    std::vector<xcb_window_t> made;
};

// The events of a frame are read only after its grab, by when the windows may have moved on.
// Where a window showed at any moment since the frame before is covered: a window shown and
// moved at once may still show where it was made (a compositing manager repaints later), and one
// made and moved while hidden shows only where it is when shown.
TEST_F(OwnWindowCoverTest, coversEachPlaceAWindowOfOursShowedSinceTheFrameBefore) {
    const QRect region(100, 100, 600, 400);
    const QRect made(150, 150, 100, 80), moved(400, 300, 100, 80);
    const auto relative = [&](const QRect& rect) { return rect.translated(-region.topLeft()); };
    OwnWindowCover cover(connection->get(), connection->root(), region, false, {});
    cover.start();

    const xcb_window_t shownThenMoved = makeWindow(made);
    xcb_map_window(qt, shownThenMoved);
    move(qt, shownThenMoved, moved.topLeft());
    readEvents(cover);
    const QRegion first = cover.takeCovered();
    EXPECT_TRUE(first.contains(relative(made))) << "where it was shown";
    EXPECT_TRUE(first.contains(relative(moved))) << "where it went";
    xcb_unmap_window(qt, shownThenMoved);
    readEvents(cover);
    cover.takeCovered();
    EXPECT_TRUE(cover.takeCovered().isEmpty()) << "nothing of ours shows any more";

    const xcb_window_t movedThenShown = makeWindow(made);
    move(qt, movedThenShown, moved.topLeft());
    xcb_map_window(qt, movedThenShown);
    readEvents(cover);
    const QRegion second = cover.takeCovered();
    EXPECT_TRUE(second.contains(relative(moved)));
    EXPECT_FALSE(second.intersects(relative(made)));
}

// Under a compositing manager a window is covered with room for its shadow, but a 32-bit window,
// which the manager gives none, only where it lies: a margin there would show the frame before
// inside the region for as long as the window stays, as beside the recording's outline.
TEST_F(OwnWindowCoverTest, underACompositingManagerOnlyWindowsWithAShadowAreCoveredBeyondThemselves) {
    const QRect region(100, 100, 600, 400);
    const QRect placed(300, 250, 100, 80);
    const QRect relative = placed.translated(-region.topLeft());
    const int margin = OwnWindowCover::shadowMargin;
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "32-bit" : "of the root's depth");
        OwnWindowCover cover(connection->get(), connection->root(), region, true, {});
        cover.start();
        const xcb_window_t window = makeWindow(placed, translucent);
        xcb_map_window(qt, window);
        readEvents(cover);
        const QRegion covered = cover.takeCovered();
        EXPECT_EQ(covered, QRegion(translucent ? relative : relative.adjusted(-margin, -margin, margin, margin)));
        xcb_destroy_window(qt, window);
        made.pop_back();
        ASSERT_EQ(xcb::sync(qt, xcb::deadlineFromNow()), xcb::WaitOutcome::reply);
    }
}

} // namespace
