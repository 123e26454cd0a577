#include "GnuScreenWindows.h"

#include "Processes.h"

#include <QFileInfo>

#include <algorithm>

namespace zentrope::GnuScreenWindows {

namespace {

const QString program = QStringLiteral("screen");

bool isDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A terminal device a display can be: a pseudo-terminal or a console, not the pseudo-terminal
// multiplexer through which the server runs its own windows, nor the alias of whichever
// terminal controls the reader.
bool isTerminalDevice(const QString& path) {
    if (path.startsWith(QLatin1String("/dev/pts/"))) return isDigits(QStringView(path).sliced(9));
    return path.startsWith(QLatin1String("/dev/tty")) && path.size() > 8;
}

QStringList onSession(const GnuScreenWindow& window, const QStringList& commands) {
    return QStringList{QStringLiteral("-S"), window.session} + commands;
}

} // namespace

std::optional<GnuScreenWindow> window(const QHash<QString, QString>& environment) {
    const QString session = environment.value(QStringLiteral("STY"));
    const QString number = environment.value(QStringLiteral("WINDOW"));
    const qsizetype dot = session.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == session.size() - 1 || !isDigits(QStringView(session).first(dot)) || !isDigits(number))
        return std::nullopt;
    return GnuScreenWindow{session, number};
}

std::optional<std::int32_t> server(const GnuScreenWindow& window) {
    bool ok = false;
    const std::int32_t pid = window.session.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok && pid > 1 ? std::optional(pid) : std::nullopt;
}

std::optional<std::int32_t> attachedClient(const GnuScreenWindow& window, platform::Processes& processes) {
    const auto pid = server(window);
    // A session's number outlives it: by now another program may have it.
    const auto executable = pid ? processes.executablePath(*pid) : std::nullopt;
    if (!executable || QFileInfo(*executable).fileName() != program) return std::nullopt;
    std::vector<QString> displays;
    for (const QString& path : processes.openFilePaths(*pid)) {
        if (isTerminalDevice(path) && std::find(displays.begin(), displays.end(), path) == displays.end())
            displays.push_back(path);
    }
    if (displays.size() != 1) return std::nullopt;
    // The client waits in the display's terminal while the server draws into it.
    std::optional<std::int32_t> found;
    const std::uint32_t user = processes.realUserID();
    for (const platform::ProcessEntry& entry : processes.list()) {
        if (entry.pid == *pid || entry.name != program || entry.effectiveUserID != user) continue;
        const std::vector<QString> files = processes.openFilePaths(entry.pid);
        if (std::find(files.begin(), files.end(), displays.front()) == files.end()) continue;
        if (found) return std::nullopt;
        found = entry.pid;
    }
    return found;
}

bool show(const GnuScreenWindow& window, platform::Processes& processes) {
    if (!processes.run(program, onSession(window, {QStringLiteral("-X"), QStringLiteral("select"), window.number}), toolLimit))
        return false;
    // "<number> (<title>)" of the display's current window.
    const auto answer = processes.run(program, onSession(window, {QStringLiteral("-Q"), QStringLiteral("number")}), toolLimit);
    return answer && answer->trimmed().split(' ').front() == window.number.toUtf8();
}

} // namespace zentrope::GnuScreenWindows
