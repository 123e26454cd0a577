// What a caller of the running application waits for, timed from outside it, against scrot on
// the same display in the same run:
//
//   capture_latency dbus   --pid P [--rounds R] [--per-round K] [--pause MS]
//   capture_latency hotkey --pid P [--rounds R] [--per-round K] [--pause MS]
//
// "dbus" calls the automation method TakeScreenshot("fullDisplay") and waits for its reply,
// whose PNG is decoded and checked against the display's size. "hotkey" holds Ctrl and Alt,
// presses 1 through the XTest extension, as a keyboard would, and waits from that press until
// the clipboard, which this program owned before, is owned by another client that offers
// image/png. Each round times K of ours and then K scrot runs writing a PNG of the same display,
// so a load that comes and goes on a shared machine meets both; scrot starts only once the
// application has finished the work its captures left running, so that only ours pays for
// that. The first capture after start is timed apart. Prints one line per capture
// ("first|ours|scrot <round> <ms>"), the processor time the application spent from the start of
// each of its captures until the start of the next one, or until it was idle after the last of
// the round ("cpu <round> <ms>", in the order of the captures), and the application's resident
// memory after the first capture and after the last ("rss first|last <kB>").

#include <QClipboard>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "XTestKeyboard.h"

#include <cstdio>
#include <functional>
#include <optional>

#include <unistd.h>

namespace {

struct Options {
    QString path;
    qint64 pid = 0;
    int rounds = 8;
    int perRound = 10;
    int pauseMilliseconds = 200;
};

std::optional<Options> parse(const QStringList& arguments) {
    if (arguments.size() < 2 || (arguments[1] != "dbus" && arguments[1] != "hotkey")) return std::nullopt;
    Options options;
    options.path = arguments[1];
    for (int i = 2; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const int value = arguments[i + 1].toInt();
        if (name == "--pid") options.pid = value;
        else if (name == "--rounds") options.rounds = value;
        else if (name == "--per-round") options.perRound = value;
        else if (name == "--pause") options.pauseMilliseconds = value;
        else return std::nullopt;
    }
    if (options.pid <= 0 || options.rounds < 1 || options.perRound < 1) return std::nullopt;
    return options;
}

// The resident set of the process, in kB, from /proc.
long residentKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The processor time the process has used so far, in clock ticks, from /proc.
long long cpuTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis: state is the first, utime the 12th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

void pause(int milliseconds);

// Until the application has finished what its captures left running (reading the text of a
// capture, say), so that scrot does not share the processors with it: less than a tenth of a
// processor over 200 ms, or 20 s at most.
void waitUntilIdle(qint64 pid) {
    for (int look = 0; look < 100; ++look) {
        const long long before = cpuTicks(pid);
        pause(200);
        if (cpuTicks(pid) - before <= 2) return;
    }
}

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or the time is up. It sleeps between events: a loop
// that polls would take a processor from the application it times, which scrot never meets.
bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(milliseconds);
    while (!done()) {
        if (!deadline.isActive()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One capture over D-Bus, in ms; none when it failed or its PNG is not of the display.
std::optional<double> dbusCapture(const QSize& display) {
    QDBusInterface automation(QStringLiteral("com.zentrope.app"), QStringLiteral("/com/zentrope/app"),
                              QStringLiteral("com.zentrope.app.Automation"));
    automation.setTimeout(60000);
    QElapsedTimer timer;
    timer.start();
    const QDBusMessage reply = automation.call(QStringLiteral("TakeScreenshot"), QStringLiteral("fullDisplay"));
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::fprintf(stderr, "TakeScreenshot failed: %s\n", qPrintable(reply.errorMessage()));
        return std::nullopt;
    }
    const QImage image = QImage::fromData(reply.arguments().front().toByteArray(), "PNG");
    if (image.size() != display) {
        std::fprintf(stderr, "TakeScreenshot answered an image of %dx%d\n", image.width(), image.height());
        return std::nullopt;
    }
    return elapsed;
}

bool offersPNG() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->formats().contains(QStringLiteral("image/png"));
}

// The full-display hot key, Ctrl+Alt+1, on the US layout the application maps its keys by.
struct HotKey {
    XTestKeyboard keyboard;
    std::optional<xcb_keycode_t> control = keyboard.keycode(0xffe3); // Control_L
    std::optional<xcb_keycode_t> alt = keyboard.keycode(0xffe9);     // Alt_L
    std::optional<xcb_keycode_t> one = keyboard.keycode(0x31);       // 1

    bool isValid() const { return keyboard.isValid() && control && alt && one; }
};

// One hot-key capture, in ms: from the press of the 1, the modifiers already held, until the
// clipboard offers image/png.
std::optional<double> hotkeyCapture(HotKey& key) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before the capture"));
    if (!waitFor([&] { return clipboard->ownsClipboard(); }, 2000)) return std::nullopt;
    bool changed = false;
    const QMetaObject::Connection connection =
        QObject::connect(clipboard, &QClipboard::changed, [&](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) changed = true;
        });
    key.keyboard.hold({*key.control, *key.alt});
    QElapsedTimer timer;
    timer.start();
    key.keyboard.tapAndRelease(*key.one);
    const bool offered = waitFor([&] { return changed && offersPNG(); }, 20000);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    if (!offered) std::fprintf(stderr, "The clipboard was not offered image/png\n");
    return offered ? std::optional<double>(elapsed) : std::nullopt;
}

std::optional<double> scrotCapture(const QString& file) {
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(QStringLiteral("scrot"), {QStringLiteral("--overwrite"), file});
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    return status == 0 ? std::optional<double>(elapsed) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const std::optional<Options> options = parse(application.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: capture_latency dbus|hotkey --pid P [--rounds R] [--per-round K] [--pause MS]\n");
        return 2;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize display = screen->geometry().size() * screen->devicePixelRatio();
    QTemporaryDir work;
    const QString scrotFile = work.filePath(QStringLiteral("scrot.png"));
    HotKey key;
    if (options->path == "hotkey" && !key.isValid()) {
        std::fprintf(stderr, "The display offers no XTest keyboard with Ctrl, Alt and 1\n");
        return 1;
    }
    const auto ours = [&] { return options->path == "dbus" ? dbusCapture(display) : hotkeyCapture(key); };

    const std::optional<double> first = ours();
    if (!first) return 1;
    std::printf("first 0 %.2f\n", *first);
    pause(2000);
    std::printf("rss first %ld\n", residentKilobytes(options->pid));
    const double millisecondsPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (int round = 1; round <= options->rounds; ++round) {
        long long started = -1;
        const auto countProcessorTime = [&] {
            const long long now = cpuTicks(options->pid);
            if (started >= 0) std::printf("cpu %d %.0f\n", round, double(now - started) * millisecondsPerTick);
            started = now;
        };
        for (int i = 0; i < options->perRound; ++i) {
            pause(options->pauseMilliseconds);
            countProcessorTime();
            const std::optional<double> elapsed = ours();
            if (!elapsed) return 1;
            std::printf("ours %d %.2f\n", round, *elapsed);
        }
        waitUntilIdle(options->pid);
        countProcessorTime();
        for (int i = 0; i < options->perRound; ++i) {
            const std::optional<double> elapsed = scrotCapture(scrotFile);
            if (!elapsed) return 1;
            std::printf("scrot %d %.2f\n", round, *elapsed);
        }
        std::fflush(stdout);
    }
    // Whatever the last captures left queued has had its time to run.
    pause(2000);
    std::printf("rss last %ld\n", residentKilobytes(options->pid));
    return 0;
}
