#include "XcbScreenGrabber.h"

#include "ForeignTestWindow.h"
#include "LatePainter.h"
#include "OwnWindowHiding.h"
#include "XcbConnection.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include <poll.h>

using namespace zentrope::platform;

namespace {

const QColor red(220, 30, 40), green(20, 200, 60), blue(30, 40, 210), yellow(240, 220, 10);

// 300 × 200 in four coloured quarters.
std::unique_ptr<ForeignTestWindow> showPattern(const QRect& frame) {
    auto window = std::make_unique<ForeignTestWindow>(
        frame, red,
        std::vector<ForeignTestWindow::Area>{{QRect(150, 0, 150, 100), green},
                                             {QRect(0, 100, 150, 100), blue},
                                             {QRect(150, 100, 150, 100), yellow}},
        QStringLiteral("Pattern"), QStringLiteral("Fixture"));
    EXPECT_TRUE(window->isValid());
    EXPECT_TRUE(window->waitUntilShown());
    return window;
}

QRect desktop() { return QGuiApplication::primaryScreen()->virtualGeometry(); }

// Grabs from another thread, as the capture queue does, while this thread serves the event loop.
std::expected<std::vector<QImage>, GrabError> grabOffMainThread(ScreenGrabber& grabber, std::vector<QRect> regions) {
    auto result = std::async(std::launch::async, [&] { return grabber.grab(regions); });
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

int countPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb()) ++count;
    return count;
}

// What the window manager knows of the desktop's windows, read on Qt's connection.
namespace manager {

xcb_connection_t* connection() { return xcb::qtConnection(); }

xcb_atom_t atom(const char* name) {
    xcb::Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> list(xcb_window_t window, const char* property, xcb_atom_t type) {
    xcb::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(property), type, 0, 1024), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

std::set<uint32_t> states(const QWidget& window) {
    const auto items = list(xcb_window_t(window.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
    return {items.begin(), items.end()};
}

// As a pager or the user's title-bar menu asks the manager.
void send(const QWidget& window, const char* message, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom(message);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection(), 0, xcb::qtRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

void addState(const QWidget& window, const char* first, const char* second = nullptr) {
    send(window, "_NET_WM_STATE", {1, atom(first), second ? atom(second) : 0, 2});
}

// The window's inside in root coordinates.
QRect placement(const QWidget& window) {
    xcb_connection_t* c = connection();
    const auto id = xcb_window_t(window.winId());
    xcb::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    xcb::Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, id, xcb::qtRootWindow(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

struct Desktop {
    std::vector<QRect> placements;
    std::vector<std::set<uint32_t>> states;
    std::vector<uint32_t> stacking; // of the windows given, bottom first
    uint32_t active = 0;
    friend bool operator==(const Desktop&, const Desktop&) = default;
};

// `others`: windows of other clients whose place in the stacking counts too.
Desktop read(const std::vector<const QWidget*>& windows, std::set<uint32_t> ids = {}) {
    Desktop desktop;
    for (const QWidget* window : windows) {
        desktop.placements.push_back(placement(*window));
        desktop.states.push_back(states(*window));
        ids.insert(uint32_t(window->winId()));
    }
    for (uint32_t id : list(xcb::qtRootWindow(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        if (ids.contains(id)) desktop.stacking.push_back(id);
    const auto active = list(xcb::qtRootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    desktop.active = active.empty() ? 0 : active.front();
    return desktop;
}

std::string describe(const Desktop& d) {
    std::string text;
    for (std::size_t i = 0; i < d.placements.size(); ++i) {
        const QRect& r = d.placements[i];
        text += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                std::to_string(r.height()) + " states " + std::to_string(d.states[i].size()) + "; ";
    }
    text += "stacking";
    for (uint32_t id : d.stacking) text += " " + std::to_string(id);
    return text + "; active " + std::to_string(d.active);
}

} // namespace manager

std::unique_ptr<QWidget> showOwnWindow(QColor colour, const QRect& geometry) {
    auto window = std::make_unique<QWidget>();
    window->setPalette(QPalette(colour));
    window->setAutoFillBackground(true);
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

} // namespace

TEST(XcbScreenGrabber, SharedMemoryGrabMatchesTheServersPixels) {
    const auto pattern = showPattern(QRect(100, 120, 300, 200));
    const QRect client = pattern->clientFrame();
    XcbScreenGrabber shared(true), plain(false);
    // The first grab is read in strips; the second, into the segment prepared after it.
    ASSERT_TRUE(grabOffMainThread(shared, {desktop()}));
    const auto viaShm = grabOffMainThread(shared, {desktop()});
    const auto viaGetImage = grabOffMainThread(plain, {desktop()});
    ASSERT_TRUE(viaShm && viaGetImage);
    const QImage& image = viaShm->front();
    ASSERT_EQ(image.size(), desktop().size());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    // Compared where the pattern is: elsewhere the desktop may change between the two grabs
    // (a window of another test closing, the window manager redrawing).
    EXPECT_TRUE(image.copy(client) == viaGetImage->front().copy(client));
    // Each quarter where the server painted it, opaque.
    const struct {
        QPoint at;
        QColor colour;
    } quarters[] = {{{10, 10}, red}, {{160, 10}, green}, {{10, 110}, blue}, {{290, 190}, yellow}};
    for (const auto& quarter : quarters)
        EXPECT_EQ(image.pixel(client.topLeft() + quarter.at), quarter.colour.rgb()) << quarter.at.x() << "," << quarter.at.y();
}

// Later grabs write into memory of earlier captures only once those are gone.
TEST(XcbScreenGrabber, AnEarlierCaptureKeepsItsPixelsAcrossLaterGrabs) {
    XcbScreenGrabber grabber;
    auto first = std::make_unique<ForeignTestWindow>(QRect(100, 100, 300, 200), red, std::vector<ForeignTestWindow::Area>{},
                                                     QStringLiteral("First"), QStringLiteral("Fixture"));
    ASSERT_TRUE(first->waitUntilShown());
    const QPoint inFirst = first->clientFrame().center();
    // The first grab finds no segment; the one prepared after it serves the next.
    const auto stripped = grabOffMainThread(grabber, {desktop()});
    ASSERT_TRUE(stripped);
    EXPECT_EQ(stripped->front().pixel(inFirst), red.rgb());
    auto kept = grabOffMainThread(grabber, {desktop()});
    ASSERT_TRUE(kept);
    first.reset();
    const auto second = std::make_unique<ForeignTestWindow>(QRect(100, 100, 300, 200), blue,
                                                            std::vector<ForeignTestWindow::Area>{},
                                                            QStringLiteral("Second"), QStringLiteral("Fixture"));
    ASSERT_TRUE(second->waitUntilShown());
    for (int round = 0; round < 3; ++round) {
        const auto later = grabOffMainThread(grabber, {desktop()});
        ASSERT_TRUE(later);
        EXPECT_EQ(later->front().pixel(inFirst), blue.rgb()) << "round " << round;
    }
    EXPECT_EQ(kept->front().pixel(inFirst), red.rgb());

    // Once the earlier capture is gone, its memory serves a later grab; an image outlives its grabber.
    const uchar* keptMemory = kept->front().constBits();
    const auto latest = grabOffMainThread(grabber, {desktop()});
    ASSERT_TRUE(latest);
    EXPECT_NE(latest->front().constBits(), keptMemory);
    kept->clear();
    const auto reusing = grabOffMainThread(grabber, {desktop()});
    ASSERT_TRUE(reusing);
    EXPECT_EQ(reusing->front().constBits(), keptMemory);
    EXPECT_EQ(reusing->front().pixel(inFirst), blue.rgb());
    auto outliving = std::make_unique<XcbScreenGrabber>();
    const auto survivor = grabOffMainThread(*outliving, {desktop()});
    ASSERT_TRUE(survivor);
    outliving.reset();
    EXPECT_EQ(survivor->front().pixel(inFirst), blue.rgb());
}

// Segments stay attached to the server only as far as the next grab uses them: an area of a new
// size gets none prepared after it (a second full read for a segment that seldom serves), one whose
// size comes again does, and of the large spares no more is kept than a grab of the desktop fills.
TEST(XcbScreenGrabber, KeepsOnlyTheSegmentsTheNextGrabUses) {
    XcbScreenGrabber grabber;
    const std::size_t desktopBytes = std::size_t(desktop().width()) * std::size_t(desktop().height()) * 4;
    const QRect area(0, 0, desktop().width() / 2 + 3, desktop().height() / 2 + 5);
    const std::size_t areaBytes = std::size_t(area.width()) * std::size_t(area.height()) * 4;
    // A small grab waits for any segment being prepared before it looks at the spares.
    const auto settled = [&] {
        EXPECT_TRUE(grabOffMainThread(grabber, {QRect(0, 0, 16, 16)}));
        return grabber.spareBytes();
    };
    ASSERT_TRUE(grabOffMainThread(grabber, {area}));
    const std::size_t small = settled();
    EXPECT_LT(small, areaBytes) << "an area of a new size got a segment";
    ASSERT_TRUE(grabOffMainThread(grabber, {area}));
    EXPECT_GE(settled(), areaBytes) << "an area of the size read last time got none";

    // Two captures of the desktop alive at once, then both gone: one large spare stays.
    auto first = grabOffMainThread(grabber, {desktop()});
    auto second = grabOffMainThread(grabber, {desktop()});
    auto third = grabOffMainThread(grabber, {desktop()});
    ASSERT_TRUE(first && second && third);
    settled();
    first->clear();
    second->clear();
    third->clear();
    EXPECT_LE(settled(), desktopBytes + small);
}

// Whether `pixels` lie in a System V shared-memory segment of this process, as /proc tells.
bool inSharedSegment(const uchar* pixels) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const auto address = quintptr(pixels);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> range = fields.front().split('-');
        if (fields.size() < 6 || range.size() != 2) continue;
        if (address >= range[0].toULongLong(nullptr, 16) && address < range[1].toULongLong(nullptr, 16))
            return fields[5].startsWith("/SYSV");
    }
    return false;
}

// The application keeps its latest capture until the next one replaces it. From the second
// capture on, each finds a segment ready, whether the one before it is still held then or already
// gone, and no more than one large spare waits meanwhile.
TEST(XcbScreenGrabber, EveryCaptureAfterTheFirstFindsASegment) {
    const std::size_t desktopBytes = std::size_t(desktop().width()) * std::size_t(desktop().height()) * 4;
    for (const bool heldUntilTheNext : {true, false}) {
        XcbScreenGrabber grabber;
        QImage latest;
        for (int capture = 0; capture < 6; ++capture) {
            auto images = grabOffMainThread(grabber, {desktop()});
            ASSERT_TRUE(images);
            if (capture > 0)
                EXPECT_TRUE(inSharedSegment(images->front().constBits()))
                    << "capture " << capture << (heldUntilTheNext ? ", each held until the next" : ", each let go at once");
            latest = heldUntilTheNext ? std::move(images->front()) : QImage();
            images->clear();
            EXPECT_LE(grabber.spareBytes(), desktopBytes) << "capture " << capture;
        }
    }
}

// Only what the screen showed of our windows is uncovered when they leave: the part that lies
// under another program's window is not drawn again, and the grab does not wait for it.
TEST(XcbScreenGrabber, WhatOtherWindowsCoverOfOwnWindowsIsNotTakenAsUncovered) {
    const auto own = showOwnWindow(QColor(250, 0, 250), QRect(200, 200, 300, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return own->frameGeometry() != own->geometry(); }, 2000));
    const QRect ownFrame = own->frameGeometry();
    ForeignTestWindow other(ownFrame.adjusted(150, -40, 150, 40), blue, {}, QStringLiteral("Over"), QStringLiteral("Fixture"));
    ASSERT_TRUE(other.waitUntilShown());
    // The window manager may stack a window that did not take the focus under the active one.
    other.raise();
    const QRect covering = other.clientFrame() & ownFrame;
    ASSERT_FALSE(covering.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixel(covering.center()) == blue.rgb(); },
        3000));

    const auto connection = xcb::Connection::open();
    ASSERT_TRUE(connection);
    OwnWindowHiding hiding(connection->get());
    auto hidden = std::async(std::launch::async, [&] { return hiding.hide(std::chrono::seconds(2)); });
    while (hidden.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(hidden.get());
    ASSERT_TRUE(hiding.hidWindows());
    const QRegion vacated = hiding.vacatedRegion();
    auto restored = std::async(std::launch::async, [&] { hiding.restore(std::chrono::seconds(2)); });
    while (restored.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(vacated.intersects(covering));
    EXPECT_TRUE(vacated.contains(ownFrame.topLeft() + QPoint(20, 20)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(own.get()));
}

TEST(XcbScreenGrabber, RegionsComeAtTheirOwnSizes) {
    const auto pattern = showPattern(QRect(500, 300, 300, 200));
    const QRect client = pattern->clientFrame();
    XcbScreenGrabber grabber;
    const QRect blueQuarter(client.x(), client.y() + 100, 150, 100);
    const auto images = grabOffMainThread(grabber, {blueQuarter, QRect(client.x() + 149, client.y(), 3, 1)});
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 2u);
    EXPECT_EQ((*images)[0].size(), QSize(150, 100));
    EXPECT_EQ(countPixels((*images)[0], blue), 150 * 100);
    EXPECT_EQ((*images)[1].pixel(0, 0), red.rgb());
    EXPECT_EQ((*images)[1].pixel(2, 0), green.rgb());
}

TEST(XcbScreenGrabber, ZentropeWindowsNeverAppearAndComeBack) {
    const auto pattern = showPattern(QRect(200, 200, 300, 200));
    const QColor magenta(250, 0, 250);
    QWidget own;
    own.setPalette(QPalette(magenta));
    own.setAutoFillBackground(true);
    own.setGeometry(pattern->clientFrame().adjusted(40, 40, -40, -40));
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(100);
    const QPoint ownPosition = own.pos();

    XcbScreenGrabber grabber;
    for (int round = 0; round < 3; ++round) {
        const auto images = grabOffMainThread(grabber, {desktop()});
        ASSERT_TRUE(images);
        EXPECT_EQ(countPixels(images->front(), magenta), 0) << "round " << round;
        // What lay under the window shows instead.
        EXPECT_EQ(images->front().pixel(pattern->clientFrame().topLeft() + QPoint(60, 60)), red.rgb());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    }
    EXPECT_TRUE(own.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.pos() == ownPosition; }, 2000));
}

// The grab waits for what our window covered to be drawn again by its owner, however late that
// owner draws within the limit: later than the 60 ms a fixed wait took, and later than the quiet
// time after the server's own fill of the owner's background. A grab that went ahead at either
// shows the magenta of our own window or the white background instead of the owner's green.
TEST(XcbScreenGrabber, WhatLayUnderOwnWindowsIsTakenOnceItsOwnerHasDrawnIt) {
    const QColor magenta(250, 0, 250);
    const std::chrono::milliseconds delay(XcbScreenGrabber::redrawLimitMilliseconds * 2 / 5);
    ASSERT_GT(delay.count(), 60);
    for (const std::optional<QColor> background : {std::optional<QColor>(), std::optional<QColor>(Qt::white)}) {
        SCOPED_TRACE(background ? "a window with a background, as xterm's" : "a window with no background");
        LatePainter under(QRect(300, 300, 400, 300), {delay, green, background});
        ASSERT_TRUE(QTest::qWaitFor([&] { return under.paints() >= 1; }, 5000));
        const auto own = showOwnWindow(magenta, QRect(under.inside().topLeft() + QPoint(60, 60), QSize(200, 150)));
        QTest::qWait(3 * int(delay.count()));
        ASSERT_TRUE(under.inside().contains(own->frameGeometry()));

        XcbScreenGrabber grabber;
        for (int round = 0; round < 3; ++round) {
            const int paints = under.paints();
            const auto images = grabOffMainThread(grabber, {desktop()});
            ASSERT_TRUE(images);
            EXPECT_EQ(countPixels(images->front().copy(under.inside()), magenta), 0) << "round " << round;
            EXPECT_EQ(images->front().pixel(own->geometry().center()), green.rgb()) << "round " << round;
            EXPECT_GT(under.paints(), paints) << "round " << round;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(own.get()));
            QTest::qWait(3 * int(delay.count()));
        }
    }
}

TEST(XcbScreenGrabber, RefusesRegionsOutsideTheDesktop) {
    XcbScreenGrabber grabber;
    const QRect all = desktop();
    for (const QRect& region : {QRect(all.right() - 10, 0, 20, 20), QRect(-1, 0, 5, 5), QRect(10, 10, 0, 5)}) {
        const auto images = grabOffMainThread(grabber, {region});
        ASSERT_FALSE(images);
        EXPECT_EQ(images.error(), GrabError::outsideDesktop);
    }
}

// The user maximised one window, with another application's window over it, moved another
// window through the manager and kept it above the others, and left the focus on it; one more
// window was placed by the program by its frame (as Preferences centres itself). Every grab
// leaves all of that as it was, without our pixels.
TEST(XcbScreenGrabber, OwnWindowsKeepPlaceStateStackingAndFocusAcrossGrabs) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
    const QColor magenta(250, 0, 250), cyan(0, 240, 240);
    const auto maximised = showOwnWindow(cyan, QRect(100, 100, 400, 300));
    ForeignTestWindow other(QRect(900, 500, 200, 150), yellow, {}, QStringLiteral("Other"), QStringLiteral("Other"));
    ASSERT_TRUE(other.waitUntilShown());
    const auto plain = showOwnWindow(magenta, QRect(1200, 600, 200, 150));
    const auto moved = showOwnWindow(magenta, QRect(150, 150, 320, 200));
    QWidget placed;
    placed.setPalette(QPalette(magenta));
    placed.setAutoFillBackground(true);
    placed.resize(240, 160);
    placed.move(700, 520);
    placed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&placed));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                                  QString::number(moved->winId()), QStringLiteral("613"),
                                                  QStringLiteral("207")});
    manager::addState(*moved, "_NET_WM_STATE_ABOVE");
    manager::addState(*maximised, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(moved->winId())});
    const std::vector<const QWidget*> windows{maximised.get(), moved.get(), plain.get(), &placed};
    const auto read = [&] { return manager::read(windows, {other.id()}); };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const manager::Desktop now = read();
        return now.states[0].size() >= 2 && now.states[1].size() >= 1 && now.active == moved->winId() &&
               now.placements[0].width() > 1000 && now.placements[1].topLeft() != QPoint(150, 150);
    }, 5000)) << manager::describe(read());
    QTest::qWait(200);
    const manager::Desktop before = read();
    ASSERT_EQ(before.stacking.size(), 5u);

    XcbScreenGrabber grabber;
    for (int round = 0; round < 3; ++round) {
        const auto images = grabOffMainThread(grabber, {desktop()});
        ASSERT_TRUE(images);
        EXPECT_EQ(countPixels(images->front(), magenta), 0) << "round " << round;
        EXPECT_EQ(countPixels(images->front(), cyan), 0) << "round " << round;
        ASSERT_TRUE(QTest::qWaitFor([&] { return read() == before; }, 3000))
            << "round " << round << "\nbefore " << manager::describe(before) << "\nafter  " << manager::describe(read());
    }
    EXPECT_TRUE(moved->isVisible() && maximised->isVisible());
    // Qt hears of the state the manager gave back as the manager sets it, after the grab returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return maximised->isMaximized(); }, 3000));
}

// The window that had the focus gets it back, and one that lay under ours stays under it: the
// manager raises the window it activates.
TEST(XcbScreenGrabber, AFocusedWindowUnderOursStaysUnderItAcrossGrabs) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
    ForeignTestWindow under(QRect(300, 300, 400, 300), green, {}, QStringLiteral("Under"), QStringLiteral("Under"));
    ASSERT_TRUE(under.waitUntilShown());
    const auto own = showOwnWindow(QColor(250, 0, 250), QRect(400, 350, 200, 150));
    // The focus moves to the window underneath without raising it, as focus that follows the
    // pointer or a program handing the focus on does.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(under.id())});
    const auto read = [&] { return manager::read({own.get()}, {under.id()}); };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const manager::Desktop now = read();
        return now.active == under.id() && now.stacking == std::vector<uint32_t>{under.id(), uint32_t(own->winId())};
    }, 5000)) << manager::describe(read());
    QTest::qWait(200);
    const manager::Desktop before = read();

    XcbScreenGrabber grabber;
    ASSERT_TRUE(grabOffMainThread(grabber, {desktop()}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return read() == before; }, 3000))
        << "before " << manager::describe(before) << "\nafter  " << manager::describe(read());
    QTest::qWait(300);
    EXPECT_EQ(read(), before) << "after  " << manager::describe(read());
}

// A display of 10 bits a channel gives the same 8-bit picture as any other.
TEST(XcbScreenGrabber, ADisplayOfDepth30IsBroughtDownTo8BitsAChannel) {
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("320x200x30"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!server.waitForStarted(5000)) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.canReadLine(); }, 10000));
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
    // The root in #3366cc, each 8-bit channel widened to 10 bits.
    xcb_connection_t* painter = xcb_connect(display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(painter));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(painter)).data->root;
    const uint32_t pixel = (0x33u << 22) | (0x66u << 12) | (0xccu << 2);
    xcb_change_window_attributes(painter, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(painter, 0, root, 0, 0, 0, 0);
    xcb::sync(painter, xcb::deadlineFromNow());
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLatin1());
    XcbScreenGrabber grabber;
    const auto images = grabber.grab({QRect(10, 20, 64, 48)});
    qputenv("DISPLAY", previous);
    xcb_disconnect(painter);
    server.terminate();
    server.waitForFinished();
    ASSERT_TRUE(images) << int(images.error());
    EXPECT_EQ(countPixels(images->front(), QColor(0x33, 0x66, 0xcc)), 64 * 48) << QColor(images->front().pixel(0, 0)).name().toStdString();
}

// Under a compositing manager our windows turn fully transparent for the grab and stay mapped;
// afterwards they are as opaque as before, and translucent windows show what lies under them.
TEST(XcbScreenGrabber, UnderACompositingManagerOwnWindowsTurnTransparent) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X11 display";
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    if (!compositor.waitForStarted(5000)) GTEST_SKIP() << "xcompmgr is not installed";
    XcbScreenGrabber grabber;
    ASSERT_TRUE(QTest::qWaitFor([&] { return grabber.translucentWindowsShow(); }, 5000));
    const auto pattern = showPattern(QRect(200, 200, 300, 200));
    const QColor magenta(250, 0, 250);
    const auto own = showOwnWindow(magenta, pattern->clientFrame().adjusted(40, 40, -40, -40));
    QTest::qWait(300);
    const QRect placed = manager::placement(*own);
    int unmaps = 0;
    struct Watcher : QObject {
        int* unmaps;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Expose || event->type() == QEvent::Hide) ++*unmaps;
            return false;
        }
    } watcher;
    watcher.unmaps = &unmaps;
    own->windowHandle()->installEventFilter(&watcher);

    const auto images = grabOffMainThread(grabber, {desktop()});
    own->windowHandle()->removeEventFilter(&watcher);
    compositor.terminate();
    compositor.waitForFinished();
    ASSERT_TRUE(images);
    EXPECT_EQ(countPixels(images->front(), magenta), 0);
    EXPECT_EQ(images->front().pixel(pattern->clientFrame().topLeft() + QPoint(60, 60)), red.rgb());
    EXPECT_EQ(unmaps, 0);
    EXPECT_EQ(manager::placement(*own), placed);
    const auto frame = xcb::topLevelAncestor(manager::connection(), xcb_window_t(own->winId()), xcb::deadlineFromNow());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(manager::list(*frame, "_NET_WM_WINDOW_OPACITY", XCB_ATOM_CARDINAL).empty());
}
