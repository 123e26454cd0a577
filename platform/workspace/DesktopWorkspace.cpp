/*
 * Answers questions about running applications and windows by reading X11 properties, and starts
 * programs or opens files through desktop entries. The window queries and activateWindow hold
 * mutex_ and share connection_, which each of them opens on first use and again after an error;
 * what they read passes through property and longs, where a missing reply becomes an empty list.
 * Launching reads a desktop entry, splits its Exec line and hands the arguments to startDetached.
 * Activation notices take a separate path: notices_ receives the events, noticeReader_ wakes
 * readActivationEvents, and that calls the observers. This path does not take mutex_.
 */
#include "DesktopWorkspace.h"

#include "Input.h"
#include "XcbConnection.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zentrope::platform {

namespace {

constexpr std::uint32_t userActionSource = 2;

// Drops the outcome, so callers see only whether there is a reply.
template <typename R, typename Cookie>
xcb::Reply<R> await(xcb_connection_t* connection, Cookie cookie) {
    xcb::WaitOutcome outcome;
    return xcb::await<R>(connection, cookie, xcb::deadlineFromNow(), outcome);
}

// The length is counted in 32-bit units, as X11 does: the default of 1024 reads at most 4096
// bytes, and anything beyond is cut off.
xcb::Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                               std::uint32_t longs = 1024) {
    return await<xcb_get_property_reply_t>(c, xcb_get_property(c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, longs));
}

// Copies the values out, so the reply can be freed as soon as this returns. Null replies, absent
// properties and other formats give an empty vector, which lets callers test just for emptiness.
// The length is in bytes, hence the division by 4.
std::vector<std::uint32_t> longs(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {data, data + xcb_get_property_value_length(reply) / 4};
}

struct Atoms {
    xcb_atom_t clientList, pid, type, state, normal, skipTaskbar, active, icon;
};

// The names, the indices and the fields of Atoms have to stay in the same order: a new atom needs
// its place in all three, or properties are read under the wrong name.
Atoms internAtoms(xcb_connection_t* c) {
    const std::vector<xcb_atom_t> a =
        xcb::atoms(c,
                   {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_ACTIVE_WINDOW", "_NET_WM_ICON"},
                   xcb::deadlineFromNow());
    return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]};
}

std::optional<std::int64_t> windowPID(xcb_connection_t* c, const Atoms& atoms, xcb_window_t window) {
    const auto values = longs(property(c, window, atoms.pid, 1).get());
    // A process id of 0 is treated like a missing property, so such a window belongs to no
    // application.
    if (values.empty() || values.front() == 0) return std::nullopt;
    return std::int64_t(values.front());
}

// The process's first client window, for its icon.
std::optional<xcb_window_t> firstWindow(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, std::int64_t pid) {
    for (const std::uint32_t window : longs(property(c, root, atoms.clientList).get())) {
        if (windowPID(c, atoms, window) == pid) return window;
    }
    return std::nullopt;
}

// The argument vector started on its own, never through a shell; the system's reason when it
// cannot be.
std::expected<void, QString> startDetached(const QStringList& arguments) {
    // An empty list comes from a missing or unparsable Exec line; no system call has failed, so
    // the reason stays empty.
    if (arguments.isEmpty()) return std::unexpected(QString());
    QProcess process;
    process.setProgram(arguments.front());
    process.setArguments(arguments.mid(1));
    // The started program reads end-of-file instead of sharing this program's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) return {};
    return std::unexpected(process.errorString());
}

// No answer in time, or none at all before the bus gave up: the file manager may be starting.
bool isSlowAnswer(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}

} // namespace

DesktopWorkspace::DesktopWorkspace() = default;
// Defined here because the header only forward-declares xcb::Connection and QSocketNotifier, and
// unique_ptr needs the full types to delete them. Members go in reverse order, so noticeReader_
// stops watching the socket before notices_ is destroyed; keep that order in the header.
DesktopWorkspace::~DesktopWorkspace() = default;

bool DesktopWorkspace::openURL(const QUrl& url) { return QDesktopServices::openUrl(url); }

// Yields one application per process, in client list order. The first window of a process supplies
// its names and path; later windows can only turn isRegular on. An empty list may also mean that
// there is no X connection.
std::vector<RunningApplication> DesktopWorkspace::runningApplications() {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    std::vector<RunningApplication> applications;
    if (!connection_) return applications;
    xcb_connection_t* c = connection_->get();
    const Atoms atoms = internAtoms(c);
    // Maps a process id to its index in applications; an index stays valid when push_back moves
    // the vector's elements, a pointer would not.
    std::map<std::int64_t, std::size_t> byProcess;
    for (const std::uint32_t window : longs(property(c, connection_->root(), atoms.clientList).get())) {
        const auto pid = windowPID(c, atoms, window);
        if (!pid) continue;
        const auto types = longs(property(c, window, atoms.type, 32).get());
        const auto states = longs(property(c, window, atoms.state, 32).get());
        // A window that states no type counts as normal; of several types only the first, the
        // preferred one, is looked at.
        const bool normal = types.empty() || types.front() == atoms.normal;
        const bool regular = normal && std::find(states.begin(), states.end(), atoms.skipTaskbar) == states.end();
        auto known = byProcess.find(*pid);
        if (known != byProcess.end()) {
            // A process whose first window skips the task bar but whose second is an ordinary one
            // ends up regular.
            applications[known->second].isRegular |= regular;
            continue;
        }
        RunningApplication application;
        application.processIdentifier = *pid;
        application.isRegular = regular;
        // The link cannot be read for some processes, such as those of other users; the path then
        // stays unset and the application is still listed.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(*pid));
        if (!exe.isEmpty()) application.executablePath = exe;
        // WM_CLASS: the instance name and the class name, each ending in a zero byte.
        const auto wmClass = property(c, window, XCB_ATOM_WM_CLASS, 64);
        QString instance, className;
        if (wmClass && wmClass->format == 8) {
            // The bytes "xterm\0XTerm\0" split into "xterm", "XTerm" and an empty rest. value()
            // gives an empty array for an index that is not there, so a malformed property cannot
            // read out of range.
            const QList<QByteArray> names = QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                                       xcb_get_property_value_length(wmClass.get()))
                                                .split('\0');
            instance = QString::fromUtf8(names.value(0));
            className = QString::fromUtf8(names.value(1));
        }
        if (const auto entry = entries_.matching(instance, className)) {
            application.bundleIdentifier = entry->id;
            application.bundleURL = QUrl::fromLocalFile(entry->path);
            const QString name = entry->localizedName();
            if (!name.isEmpty()) application.localizedName = name;
        }
        // The class name stands in when no entry matched or the entry has no usable name.
        if (!application.localizedName && !className.isEmpty()) application.localizedName = className;
        // Must come before push_back, while size() is still the index the new element will get.
        byProcess[*pid] = applications.size();
        applications.push_back(std::move(application));
    }
    return applications;
}

std::optional<std::int64_t> DesktopWorkspace::frontmostApplication() {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    if (!connection_) return std::nullopt;
    xcb_connection_t* c = connection_->get();
    const Atoms atoms = internAtoms(c);
    const auto active = longs(property(c, connection_->root(), atoms.active, 1).get());
    // The window manager sets the property to XCB_NONE when no window has the focus.
    if (active.empty() || active.front() == XCB_NONE) return std::nullopt;
    return windowPID(c, atoms, active.front());
}

std::optional<std::uint32_t> DesktopWorkspace::activeWindow() {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    if (!connection_) return std::nullopt;
    xcb_connection_t* c = connection_->get();
    const auto active = longs(property(c, connection_->root(), internAtoms(c).active, 1).get());
    if (active.empty() || active.front() == XCB_NONE) return std::nullopt;
    return active.front();
}

bool DesktopWorkspace::activateWindow(std::uint32_t window) {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    if (!connection_ || window == XCB_NONE) return false;
    xcb_connection_t* c = connection_->get();
    // Source 2, the user's own action (a task bar), which window managers honour without
    // focus-stealing checks; a minimised window is restored by the same request.
    xcb::sendToManager(c, connection_->root(), window, internAtoms(c).active, {userActionSource, XCB_CURRENT_TIME});
    // Waits for an answer from the server, so the message has been sent when this returns true. It
    // does not tell whether the window manager then gave the window the focus.
    return xcb::sync(c, xcb::deadlineFromNow()) == xcb::WaitOutcome::reply;
}

bool DesktopWorkspace::activate(std::int64_t processIdentifier) {
    return Input::shared()->activateApplication(processIdentifier);
}

// An entry that is unreadable or has no Exec key gives an empty command, which fails with an empty
// reason. Success means that the process was started, not that it kept running.
std::expected<void, QString> DesktopWorkspace::launchApplication(const QUrl& desktopEntry) {
    return startDetached(execArguments(DesktopEntries::read(desktopEntry.toLocalFile()).value(QStringLiteral("Exec"))));
}

std::expected<void, QString> DesktopWorkspace::openFile(const QString& path, const QUrl& desktopEntry) {
    return startDetached(
        execArguments(DesktopEntries::read(desktopEntry.toLocalFile()).value(QStringLiteral("Exec")), {path}));
}

// Returns true once the request is on its way, without waiting for the file manager. The folder is
// opened instead when there is no session bus, or later, from the event loop, when the call fails
// with something other than a slow answer. Call it on the main thread, as the watcher becomes a
// child of the application object.
bool DesktopWorkspace::revealFile(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!bus.isConnected()) return openURL(folder);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The folder is captured by value and the workspace not at all, since both revealFile and the
    // workspace may be gone when the answer arrives.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // A slow file manager may still show its window, so opening the folder too would give the
        // user two.
        if (done->isError() && !isSlowAnswer(done->error())) QDesktopServices::openUrl(folder);
    });
    return true;
}

QIcon DesktopWorkspace::icon(const QUrl& desktopEntry) {
    const QString name = DesktopEntries::read(desktopEntry.toLocalFile()).value(QStringLiteral("Icon"));
    // Icon holds either an absolute file path or a name to look up in the icon theme.
    if (name.startsWith(QLatin1Char('/'))) return QIcon(name);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon DesktopWorkspace::icon(std::int64_t processIdentifier) {
    std::lock_guard lock(mutex_);
    if (!connection_ || connection_->hasError()) connection_ = xcb::Connection::open();
    if (!connection_) return {};
    xcb_connection_t* c = connection_->get();
    const Atoms atoms = internAtoms(c);
    const auto window = firstWindow(c, connection_->root(), atoms, processIdentifier);
    if (!window) return {};
    // _NET_WM_ICON: width, height, then width × height ARGB pixels, for every size offered.
    const auto data = longs(property(c, *window, atoms.icon, 1 << 18).get());
    QIcon result;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const std::uint32_t width = data[i], height = data[i + 1];
        // Each side is limited to 1024 before the product is formed, so width * height is at most
        // 1,048,576 and cannot overflow 32 bits. A picture whose pixels run past the data ends the
        // loop, and those read so far are kept.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 || i + 2 + width * height > data.size()) break;
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        // One copy is enough because rows of 32-bit pixels have no padding in a QImage.
        std::memcpy(image.bits(), data.data() + i + 2, std::size_t(width) * height * 4);
        result.addPixmap(QPixmap::fromImage(image));
        // A 48 × 48 picture takes 2 + 2304 values, so the next one starts 2306 further on.
        i += 2 + std::size_t(width) * height;
    }
    return result;
}

// The first call opens the event connection, and later ones reuse it. Returns 0 when it cannot be
// opened; real tokens start at 1.
int DesktopWorkspace::observeActivation(std::function<void()> handler) {
    if (!notices_) {
        notices_ = xcb::Connection::open();
        if (!notices_) return 0;
        activeAtom_ = xcb::atom(notices_->get(), "_NET_ACTIVE_WINDOW", xcb::deadlineFromNow());
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(notices_->get(), notices_->root(), XCB_CW_EVENT_MASK, &mask);
        // The attribute change has no reply to wait for and would otherwise stay in xcb's output
        // buffer, so no events would come.
        xcb_flush(notices_->get());
        noticeReader_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(notices_->get()), QSocketNotifier::Read);
        QObject::connect(noticeReader_.get(), &QSocketNotifier::activated, [this] { readActivationEvents(); });
    }
    observers_[++lastToken_] = std::move(handler);
    return lastToken_;
}

void DesktopWorkspace::unobserveActivation(int token) { observers_.erase(token); }

void DesktopWorkspace::readActivationEvents() {
    bool changed = false;
    // Drains the queue completely: xcb may have taken several events off the socket at once, and
    // the notifier would not fire again for those left in memory.
    while (xcb_generic_event_t* event = xcb_poll_for_event(notices_->get())) {
        // The mask removes the top bit, which marks events sent by another client.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            changed |= reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeAtom_;
        std::free(event);
    }
    // Several changes read together result in one call per observer.
    if (!changed) return;
    // A handler may unobserve itself or others.
    const auto current = observers_;
    for (const auto& [token, handler] : current) {
        // Checking the live map skips a handler that an earlier one removed; a handler added
        // during the round waits for the next change.
        if (observers_.contains(token)) handler();
    }
}

} // namespace zentrope::platform
