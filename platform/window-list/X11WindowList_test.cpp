/*
 * Runs X11WindowList against the live X server and its window manager, with ForeignTestWindow
 * fixtures and a QWidget as the windows to be listed. A test shows its windows, polls windows()
 * until the ones it waits for are listed as expected, and then checks single entries. The helpers
 * look an entry up by window id, one for its fields and one for its place in the stacking order.
 * Two of the tests set properties through xprop, a separate process, so those changes reach the
 * server from outside the list's own connection.
 */
#include "X11WindowList.h"

#include "ForeignTestWindow.h"
#include "QtScreens.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zentrope;
using namespace zentrope::platform;

namespace {

// The result points into the vector passed in: null when the id is absent, and stale once that
// vector is assigned again, as the polling lambdas below do.
const WindowInfo* find(const std::vector<WindowInfo>& windows, std::uint32_t id) {
    const auto it = std::ranges::find(windows, id, &WindowInfo::id);
    return it == windows.end() ? nullptr : &*it;
}

// Index 0 is the frontmost window. An absent id gives windows.size(), behind every listed one, so
// a comparison of places means something only once both ids are known to be listed.
std::ptrdiff_t place(const std::vector<WindowInfo>& windows, std::uint32_t id) {
    return std::ranges::find(windows, id, &WindowInfo::id) - windows.begin();
}

} // namespace

TEST(X11WindowList, ListsForeignAndOwnWindowsFrontToBack) {
    ForeignTestWindow back(QRect(100, 100, 300, 200), Qt::red, {}, QStringLiteral("Back window"), QStringLiteral("Fixture"));
    // Each window is waited for before the next one is made, which settles the stacking order that
    // the end of this test compares.
    ASSERT_TRUE(back.waitUntilShown());
    ForeignTestWindow front(QRect(150, 150, 320, 180), Qt::blue, {}, QStringLiteral("Front window"),
                            QStringLiteral("Other"));
    ASSERT_TRUE(front.waitUntilShown());
    QWidget own;
    own.setWindowTitle(QStringLiteral("Own window"));
    own.setGeometry(700, 400, 200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));

    const std::vector<ScreenInfo> screens = QtScreens().screens();
    X11WindowList list;
    // The window manager may take a moment to list a newly mapped window.
    std::vector<WindowInfo> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto result = list.windows(screens);
        // The listing is kept outside the lambda because the checks below hold pointers into it; a
        // failed listing leaves the previous one in place.
        if (result) windows = std::move(*result);
        return find(windows, std::uint32_t(own.winId())) && find(windows, front.id());
    }));

    const WindowInfo* foreign = find(windows, back.id());
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->title, QStringLiteral("Back window"));
    EXPECT_EQ(foreign->applicationName, QStringLiteral("Fixture"));
    EXPECT_FALSE(foreign->processID);
    // The fixture's connection is made by this very process, as the pid check below shows, yet its
    // window does not count as own.
    EXPECT_FALSE(foreign->isOwn);
    // The window names no process; the X server knows the one whose connection made it.
    EXPECT_EQ(list.clientProcessID(back.id()), std::int64_t(QCoreApplication::applicationPid()));
    EXPECT_EQ(list.clientProcessID(0x7ffffff), std::nullopt) << "no such window";
    EXPECT_TRUE(foreign->isOnScreen);
    EXPECT_EQ(foreign->layer, 0);
    // The frame holds the window and the manager's decoration around it.
    EXPECT_TRUE(foreign->pixelFrame.contains(back.clientFrame()));
    // Strictly greater: this needs a window manager that draws a decoration above or below the
    // window.
    EXPECT_GT(foreign->pixelFrame.height(), back.clientFrame().height());
    // On a single display at scale 1 the Quartz frame is the pixel frame.
    EXPECT_EQ(foreign->quartzFrame, (Rect(foreign->pixelFrame.x(), foreign->pixelFrame.y(), foreign->pixelFrame.width(),
                                          foreign->pixelFrame.height())));

    const WindowInfo* mine = find(windows, std::uint32_t(own.winId()));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->isOwn);
    EXPECT_EQ(mine->title, QStringLiteral("Own window"));

    // The windows were shown in the order back, front, own, so front to back they must come out
    // reversed.
    EXPECT_LT(place(windows, std::uint32_t(own.winId())), place(windows, front.id()));
    EXPECT_LT(place(windows, front.id()), place(windows, back.id()));
}

// Frame extents come from any client; values beyond the int range must not overflow.
TEST(X11WindowList, ClampsHostileFrameExtents) {
    ForeignTestWindow window(QRect(200, 200, 240, 160), Qt::green, {}, QStringLiteral("Extents"), QStringLiteral("Fixture"));
    ASSERT_TRUE(window.waitUntilShown());
    // openbox sets the property when it frames the window: overwrite it only after that.
    X11WindowList list;
    const std::vector<ScreenInfo> screens = QtScreens().screens();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto result = list.windows(screens);
        return result && find(*result, window.id());
    }));
    // The property holds left, right, top and bottom. Left and top are 2147483648, one past the
    // largest int; right is 4294967295, the largest 32-bit value; bottom is a plain 7.
    const int status = QProcess::execute(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.id()), QStringLiteral("-f"),
                                  QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                                  QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("2147483648,4294967295,2147483648,7")});
    ASSERT_EQ(status, 0);
    auto result = list.windows(screens);
    ASSERT_TRUE(result);
    const WindowInfo* info = find(*result, window.id());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->pixelFrame.contains(window.clientFrame()));
    // The ordinary bottom extent must come through exactly, even though the three beside it are
    // out of range.
    EXPECT_EQ(info->pixelFrame.bottom(), window.clientFrame().bottom() + 7);
    // The bound is 98304 pixels. If each side were held to 32768, the 240 pixel window would come
    // to 65776 and pass, while the raw extents would add billions.
    EXPECT_LE(info->pixelFrame.width(), 3 * 32768);
}

// A terminal's preferences dialog stands beside its windows; it holds no terminal of its own.
TEST(X11WindowList, TellsDialogsAndTransientWindowsFromMainWindows) {
    ForeignTestWindow main(QRect(100, 100, 300, 200), Qt::red, {}, QStringLiteral("Main"), QStringLiteral("Fixture"));
    ForeignTestWindow transient(QRect(150, 150, 200, 100), Qt::blue, {}, QStringLiteral("Transient"), QStringLiteral("Fixture"));
    ForeignTestWindow dialog(QRect(200, 200, 200, 100), Qt::green, {}, QStringLiteral("Dialog"), QStringLiteral("Fixture"));
    for (ForeignTestWindow* window : {&main, &transient, &dialog}) ASSERT_TRUE(window->waitUntilShown());
    // Returns the exit status of xprop, 0 on success and negative when it could not be run. The
    // call blocks until xprop has ended, so the settings follow one another in order.
    const auto set = [](std::uint32_t window, const QString& property, const QString& format, const QString& value) {
        return QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                                                           property, format, QStringLiteral("-set"), property, value});
    };
    // The transient window is given no window type and the dialog no owner, so each of the two
    // signs has to lead to isDialog by itself.
    ASSERT_EQ(set(transient.id(), QStringLiteral("WM_TRANSIENT_FOR"), QStringLiteral("32x"), QString::number(main.id())), 0);
    ASSERT_EQ(set(dialog.id(), QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("32a"),
                  QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")),
              0);
    X11WindowList list;
    const std::vector<ScreenInfo> screens = QtScreens().screens();
    std::vector<WindowInfo> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto result = list.windows(screens);
        if (result) windows = std::move(*result);
        const WindowInfo* t = find(windows, transient.id());
        const WindowInfo* d = find(windows, dialog.id());
        // Waits for the flags and not just for the entries, so a listing taken too early is simply
        // tried again.
        return t && d && t->isDialog && d->isDialog;
    }));
    ASSERT_TRUE(find(windows, main.id()));
    // The main window carries neither sign; a list that called every window a dialog would fail
    // here.
    EXPECT_FALSE(find(windows, main.id())->isDialog);
    EXPECT_EQ(find(windows, dialog.id())->layer, 0);
}
