#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>

// The desktop tools the black-box tests drive the program with: xdotool, xclip, xprop.
namespace zentrope::testing {

inline QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) return {};
    return process.readAllStandardOutput();
}

inline void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments); }

inline QSize displaySize() {
    const QList<QByteArray> parts = run("xdotool", {"getdisplaygeometry"}).trimmed().split(' ');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// Whether a window of the process covers the whole display: the area overlay, which first
// takes a still of the display and so may come up late on a loaded machine.
inline bool processCoversDisplay(qint64 pid) {
    const QSize display = displaySize();
    const QByteArray expected = QStringLiteral("Geometry: %1x%2").arg(display.width()).arg(display.height()).toLatin1();
    for (const QByteArray& window : run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n')) {
        if (window.trimmed().isEmpty()) continue;
        if (run(QStringLiteral("xdotool"), {"getwindowgeometry", QString::fromLatin1(window.trimmed())}).contains(expected))
            return true;
    }
    return false;
}

// The visible window of that exact name, if any.
inline QString windowNamed(const QString& name) {
    const QList<QByteArray> ids = run("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"}).split('\n');
    return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
}

inline QRect windowGeometry(const QString& id) {
    QRect geometry;
    for (const QByteArray& line : run("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2) continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X") geometry.moveLeft(value);
        if (pair[0] == "Y") geometry.moveTop(value);
        if (pair[0] == "WIDTH") geometry.setWidth(value);
        if (pair[0] == "HEIGHT") geometry.setHeight(value);
    }
    return geometry;
}

inline QByteArray property(const QString& id, const char* name) { return run("xprop", {"-id", id, name}); }

inline QString activeWindow() { return QString::fromUtf8(run("xdotool", {"getactivewindow"}).trimmed()); }

// An area capture by hot key: once the overlay covers the display, a drag from (100, 100) to
// (500, 400), a 400 × 300 area. The key is pressed again when no overlay came: a press lands
// nowhere while a closing menu still holds the keyboard, and one more while a capture already
// runs is ignored.
inline void dragArea(const QProcess& zentrope) {
    using namespace std::chrono_literals;
    waitUntil([&] {
        xdotool({"key", "ctrl+alt+2"});
        return waitUntil([&] { return processCoversDisplay(zentrope.processId()); }, 8s);
    }, 24s);
    spinEventLoop(300ms);
    xdotool({"mousemove", "100", "100", "mousedown", "1"});
    for (int step = 1; step <= 5; ++step)
        xdotool({"mousemove", QString::number(100 + step * 80), QString::number(100 + step * 60)});
    xdotool({"mouseup", "1"});
}

// The mapped windows of a process (its menus included).
inline QSet<QString> visibleWindows(qint64 pid) {
    QSet<QString> windows;
    for (const QByteArray& line : run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n'))
        if (!line.trimmed().isEmpty()) windows.insert(QString::fromLatin1(line.trimmed()));
    return windows;
}

// The first mapped window whose name matches the pattern; empty when there is none.
inline QString visibleWindowNamed(const QString& pattern) {
    return QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--name", pattern}).split('\n').value(0).trimmed());
}

// What a failed step saw: the active window and every mapped, named window with its state, for
// a failure message.
inline std::string describeDesktop() {
    QString text = QStringLiteral("active: ") + activeWindow();
    for (const QByteArray& line : run("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n')) {
        const QString id = QString::fromUtf8(line.trimmed());
        if (id.isEmpty()) continue;
        const QByteArray state = property(id, "_NET_WM_STATE").trimmed();
        text += QStringLiteral("\n%1 \"%2\" %3").arg(id, QString::fromUtf8(run("xdotool", {"getwindowname", id}).trimmed()),
                                                   QString::fromUtf8(state.mid(state.indexOf('=') + 1).trimmed()));
    }
    return text.toStdString();
}

// A click at a point of the window, in its own coordinates.
inline void clickInWindow(const QString& window, QPoint point) {
    xdotool({"mousemove", "--window", window, QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

// Starts a tray at the top right that is as wide as the icons it holds; false when trayer is
// not installed.
inline bool startTray(QProcess& tray) {
    tray.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28"});
    return tray.waitForStarted(5000);
}

// Opens the status menu of the process from a tray (trayer, sized to the one icon it holds);
// true once the menu is up.
inline bool openTrayMenu(qint64 pid) {
    using namespace std::chrono_literals;
    QString icon;
    if (!waitUntil([&] {
            icon = QString::fromUtf8(run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).split('\n').value(0).trimmed());
            return !icon.isEmpty() && windowGeometry(icon).width() > 1;
        }, 10s))
        return false;
    const QSet<QString> before = visibleWindows(pid);
    const QPoint centre = windowGeometry(icon).center();
    xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
    return waitUntil([&] { return !(visibleWindows(pid) - before).isEmpty(); }, 10s);
}

inline QStringList clipboardTargets() {
    QStringList targets;
    for (const QByteArray& line : run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}).split('\n')) {
        const QString target = QString::fromUtf8(line.trimmed());
        // The selection protocol's own targets are not data.
        if (!target.isEmpty() && target != "TARGETS" && target != "MULTIPLE" && target != "TIMESTAMP" &&
            target != "SAVE_TARGETS")
            targets << target;
    }
    return targets;
}

inline QImage clipboardImage() {
    return QImage::fromData(run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
}

// Waits for a clipboard image that passes the test; the last one read when none did.
inline QImage awaitClipboardImage(const std::function<bool(const QImage&)>& accepts) {
    QImage image;
    waitUntil(
        [&] {
            if (!clipboardTargets().contains("image/png")) return false;
            image = clipboardImage();
            return !image.isNull() && accepts(image);
        },
        std::chrono::seconds(20));
    return image;
}

} // namespace zentrope::testing
