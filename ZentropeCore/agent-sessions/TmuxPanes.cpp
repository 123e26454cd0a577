/*
 * Finds the one client that shows a given tmux pane and brings that pane to the front within its
 * session. The pane comes from a process's environment, which holds both the server's socket and
 * the pane's identifier; each later call uses that socket. Questions to tmux go out as one command
 * sequence per call, and a failed call gives nullopt or false.
 */
#include "TmuxPanes.h"

#include "Processes.h"

#include <QList>
#include <QSet>

namespace zentrope::TmuxPanes {

namespace {

const QString program = QStringLiteral("tmux");

// The socket option belongs to tmux itself, so it has to come before the first command. It reaches
// the pane's own server, which need not be the default one.
QStringList onServer(const TmuxPane& pane, const QStringList& commands) {
    return QStringList{QStringLiteral("-S"), pane.socket} + commands;
}

} // namespace

std::optional<TmuxPane> pane(const QHash<QString, QString>& environment) {
    // TMUX is "<socket>,<server pid>,<session index>"; the socket's path may itself hold commas.
    const QString tmux = environment.value(QStringLiteral("TMUX"));
    const QString id = environment.value(QStringLiteral("TMUX_PANE"));
    // Searching from the end leaves commas in the path alone: in "/tmp/a,b,1234,0" the last comma
    // is at 13 and the one before at 8, so the socket is "/tmp/a,b".
    const qsizetype last = tmux.lastIndexOf(QLatin1Char(','));
    const qsizetype second = last > 0 ? tmux.lastIndexOf(QLatin1Char(','), last - 1) : -1;
    // Rejects a value with fewer than two commas, a socket that is no absolute path, and an
    // identifier without anything after "%".
    if (second <= 0 || !tmux.startsWith(QLatin1Char('/')) || id.size() < 2 || !id.startsWith(QLatin1Char('%')))
        return std::nullopt;
    return TmuxPane{tmux.left(second), id};
}

// Gives a client only if it is the sole one attached to the pane's sessions; none or several give
// nullopt.
std::optional<std::int32_t> attachedClient(const QString& paneID, const QByteArray& listing) {
    // A pane of a window linked into several sessions belongs to each of them.
    QSet<QByteArray> sessions;
    // Clients are gathered first and matched after the loop, so pane and client lines may come in
    // any order.
    QList<std::pair<std::int32_t, QByteArray>> clients;
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() != 3) continue;
        if (fields[0] == "pane" && fields[1] == paneID.toUtf8()) sessions.insert(fields[2]);
        bool ok = false;
        const std::int32_t pid = fields[1].toInt(&ok);
        if (fields[0] == "client" && ok && pid > 0) clients.append({pid, fields[2]});
    }
    std::optional<std::int32_t> found;
    for (const auto& [pid, session] : clients) {
        if (!sessions.contains(session)) continue;
        // With the pane in $1 and $2, client 100 on $1 and client 200 on $2 leave no clear answer.
        // The same process listed twice is no conflict.
        if (found && *found != pid) return std::nullopt;
        found = pid;
    }
    return found;
}

// One call fetches both lists, with ";" as an argument of its own separating the commands. The
// leading words "pane" and "client" let the parser tell the lines apart.
std::optional<std::int32_t> attachedClient(const TmuxPane& pane, platform::Processes& processes) {
    const auto listing = processes.run(
        program,
        onServer(pane, {QStringLiteral("list-panes"), QStringLiteral("-a"), QStringLiteral("-F"),
                        QStringLiteral("pane #{pane_id} #{session_id}"), QStringLiteral(";"), QStringLiteral("list-clients"),
                        QStringLiteral("-F"), QStringLiteral("client #{client_pid} #{session_id}")}),
        toolLimit);
    if (!listing) return std::nullopt;
    return attachedClient(pane.id, *listing);
}

// Selects the window, then the pane, and only then reads both active flags, so the answer reflects
// the result. "11" means both are active; "10" would mean the window is but the pane isn't, and
// counts as failure.
bool show(const TmuxPane& pane, platform::Processes& processes) {
    const auto answer = processes.run(
        program,
        onServer(pane, {QStringLiteral("select-window"), QStringLiteral("-t"), pane.id, QStringLiteral(";"),
                        QStringLiteral("select-pane"), QStringLiteral("-t"), pane.id, QStringLiteral(";"),
                        QStringLiteral("display-message"), QStringLiteral("-p"), QStringLiteral("-t"), pane.id,
                        QStringLiteral("#{window_active}#{pane_active}")}),
        toolLimit);
    return answer && answer->trimmed() == "11";
}

} // namespace zentrope::TmuxPanes
