#include "OwnWindowCover.h"

#include "XcbConnection.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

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

    xcb_window_t makeWindow(const QRect& rect) {
        const xcb_window_t window = xcb_generate_id(qt);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(qt, XCB_COPY_FROM_PARENT, window, xcb::qtRootWindow(), std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        made.push_back(window);
        return window;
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

} // namespace
