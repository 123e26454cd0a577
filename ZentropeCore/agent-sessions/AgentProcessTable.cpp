// The process-table half of AgentSessionScanner: rows, argument cutting and agent recognition.

#include "AgentSessionScanner.h"

#include "Processes.h"

#include <QFileInfo>

#include <cstring>

namespace zentrope {

namespace {

// Counts the program itself, so at most 64 arguments follow it.
constexpr qsizetype mostArgumentsKept = 65;

QString decoded(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

bool isSpaceOrTab(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// The agents whose options the metadata reads (a thread to resume, a workspace).
bool readsOptions(const QString& program) {
    return program == QLatin1String("claude") || program == QLatin1String("codex") || program == QLatin1String("language_server");
}

// Quoting is unknown here: an argument or path that contains spaces falls into several parts.
QStringList splitAtSpaces(const QString& command) { return command.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

} // namespace

bool operator==(const AgentSessionScanner::ProcessRow& a, const AgentSessionScanner::ProcessRow& b) {
    // A missing list and an empty one differ, because arguments() falls back to the command text
    // only for a missing one.
    const auto sameList = [](const std::optional<QStringList>& x, const std::optional<QStringList>& y) {
        if (x.has_value() != y.has_value()) return false;
        if (!x) return true;
        if (x->size() != y->size()) return false;
        for (qsizetype i = 0; i < x->size(); ++i)
            if (!sameText((*x)[i], (*y)[i])) return false;
        return true;
    };
    return a.pid == b.pid && a.parent == b.parent && a.hasTerminal == b.hasTerminal && sameText(a.command, b.command) &&
           sameList(a.arguments, b.arguments) && sameText(a.processName, b.processName);
}

// Keys are compared with the result of programName(), so they carry no folder or extension. Two
// keys may share a display name, as "antigravity" and "agy" do.
const std::map<QString, QString>& AgentSessionScanner::agents() {
    static const std::map<QString, QString> table{
        {QStringLiteral("claude"), QStringLiteral("Claude Code")}, {QStringLiteral("codex"), QStringLiteral("Codex")},
        {QStringLiteral("omp"), QStringLiteral("OMP")},            {QStringLiteral("gemini"), QStringLiteral("Gemini CLI")},
        {QStringLiteral("opencode"), QStringLiteral("OpenCode")},  {QStringLiteral("antigravity"), QStringLiteral("Antigravity")},
        {QStringLiteral("agy"), QStringLiteral("Antigravity")},
    };
    return table;
}

// For these programs the script decides which agent is running. "python3.11" is covered too, since
// programName() cuts it to "python3".
const QSet<QString>& AgentSessionScanner::launchers() {
    static const QSet<QString> set{QStringLiteral("node"), QStringLiteral("bun"), QStringLiteral("deno"),
                                   QStringLiteral("python"), QStringLiteral("python3")};
    return set;
}

QString AgentSessionScanner::programName(const QString& path) {
    QString name = lastComponent(path);
    // Like the platform's path rules: the extension is what follows the last dot, unless the dot
    // begins the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Zero is excluded so that ".codex" keeps its name, while "cli.js" becomes "cli".
    if (dot > 0) name.truncate(dot);
    return name;
}

// Reduces a command line to what agentName(), isHeadlessServer() and the metadata read. `argc` is
// the process's own count and may exceed the strings given, since procArgs() stops decoding at the
// cap; both bound the result.
QStringList AgentSessionScanner::cutArguments(const QStringList& strings, qsizetype argc) {
    if (strings.isEmpty() || argc <= 0 || strings.front().isEmpty()) return {};
    const QString program = programName(strings.front());
    if (readsOptions(program)) return strings.mid(0, std::min({strings.size(), mostArgumentsKept, argc}));
    // The second string stays because isHeadlessServer() looks for "server" there.
    if (program == QLatin1String("rex")) {
        if (argc > 1 && strings.size() > 1) return strings.mid(0, 2);
        return strings.mid(0, 1);
    }
    if (agents().contains(program)) return strings.mid(0, 1);
    if (launchers().contains(program) && argc > 1) {
        const qsizetype last = std::min(strings.size(), argc);
        for (qsizetype i = 1; i < last; ++i) {
            const QString& s = strings[i];
            // The first argument that is neither empty nor an option counts as the script.
            if (s.isEmpty() || s.startsWith(QLatin1Char('-'))) continue;
            // The launcher and its script; for a script whose options the metadata reads, those too.
            QStringList cut{strings.front(), s};
            // Options before the script are dropped: "node --flag claude --resume x" becomes "node
            // claude --resume x". The launcher and script take two places, hence the cap less two.
            if (readsOptions(programName(s))) cut += strings.mid(i + 1, std::min(last - i - 1, mostArgumentsKept - 2));
            return cut;
        }
    }
    return strings.mid(0, 1);
}

// Reads a buffer laid out as a four-byte count, one string that is skipped, a run of zero bytes
// and then the arguments, each ended by a zero byte. A buffer that ends before the first argument,
// or a count that is not positive, gives an empty list.
QStringList AgentSessionScanner::procArgs(const QByteArray& reply) {
    const qsizetype size = reply.size();
    if (size <= 4) return {};
    std::int32_t argc = 0;
    // Copied instead of cast, as the bytes need not be aligned for an integer; the count is in the
    // machine's byte order.
    std::memcpy(&argc, reply.constData(), 4);
    if (argc <= 0) return {};
    qsizetype i = 4;
    while (i < size && reply[i] != '\0') ++i;
    if (i >= size) return {};
    while (i < size && reply[i] == '\0') ++i;
    if (i >= size) return {};
    QStringList strings;
    // Only as many strings as the cut can keep are decoded; the environment never is.
    while (i <= size && strings.size() < std::min<qsizetype>(argc, mostArgumentsKept)) {
        qsizetype end = i;
        while (end < size && reply[end] != '\0') ++end;
        strings << decoded(QByteArrayView(reply).sliced(i, end - i));
        // A last string without its zero byte is still kept, up to the end of the buffer.
        if (end >= size) break;
        i = end + 1;
        // Without this check, a buffer ending right after a zero byte would yield one more, empty
        // string.
        if (i >= size) break;
    }
    return cutArguments(strings, argc);
}

std::vector<AgentSessionScanner::ProcessRow> AgentSessionScanner::processes(const QString& psOutput) {
    std::vector<ProcessRow> rows;
    for (const QString& line : psOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields;
        qsizetype i = 0;
        while (fields.size() < 3) {
            while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
            if (i >= line.size()) break;
            const qsizetype start = i;
            while (i < line.size() && line[i] != QLatin1Char(' ')) ++i;
            fields << line.mid(start, i - start);
        }
        while (i < line.size() && line[i] == QLatin1Char(' ')) ++i;
        if (fields.size() != 3 || i >= line.size()) continue;
        bool pidOK = false, parentOK = false;
        const int pid = fields[0].toInt(&pidOK);
        const int parent = fields[1].toInt(&parentOK);
        // Also drops a heading line, whose column names are not numbers.
        if (!pidOK || !parentOK) continue;
        QString command = line.mid(i);
        qsizetype start = 0, end = command.size();
        while (start < end && isSpaceOrTab(command[start])) ++start;
        while (end > start && isSpaceOrTab(command[end - 1])) --end;
        const bool terminal = std::any_of(fields[2].begin(), fields[2].end(), [](QChar c) { return c != QLatin1Char('?'); });
        rows.push_back({pid, parent, terminal, command.mid(start, end - start)});
    }
    return rows;
}

// An empty list counts as an answer and is returned as it is; only a missing one is replaced by
// splitting the command.
QStringList AgentSessionScanner::arguments(const ProcessRow& row) {
    return row.arguments ? *row.arguments : splitAtSpaces(row.command);
}

bool AgentSessionScanner::isAntigravityLanguageServer(const QStringList& arguments) {
    static const QStringList joined{QStringLiteral("--override_ide_name=antigravity"),
                                    QStringLiteral("--override_user_agent_name=antigravity")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (joined.contains(a)) return true;
        // The option and its value may also be two arguments; the bound is checked before the next
        // one is read.
        if ((a == QLatin1String("--override_ide_name") || a == QLatin1String("--override_user_agent_name")) &&
            i + 1 < arguments.size() && arguments[i + 1] == QLatin1String("antigravity"))
            return true;
    }
    return false;
}

std::optional<QString> AgentSessionScanner::agentName(const QStringList& arguments) {
    if (arguments.isEmpty()) return std::nullopt;
    const QString program = programName(arguments.front());
    // Must come before the table lookup, which would otherwise report this process as Codex.
    if (program == QLatin1String("codex") && arguments.contains(QStringLiteral("exec-server"))) return std::nullopt;
    if (const auto it = agents().find(program); it != agents().end()) return it->second;
    if (program == QLatin1String("language_server") && isAntigravityLanguageServer(arguments))
        return QStringLiteral("Antigravity");
    if (!launchers().contains(program)) return std::nullopt;
    // The first argument that is not an option settles it: "node server.js claude" gives no agent,
    // because "server.js" is not one and the search ends there.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(QLatin1Char('-'))) continue;
        const auto it = agents().find(programName(arguments[i]));
        return it == agents().end() ? std::nullopt : std::optional(it->second);
    }
    return std::nullopt;
}

std::optional<QString> AgentSessionScanner::agentName(const QString& command) { return agentName(splitAtSpaces(command)); }

bool AgentSessionScanner::isHeadlessServer(const ProcessRow& row, const std::optional<QString>& executablePath,
                                           const std::function<bool(const QString&)>& isBackgroundBundle) {
    const QStringList args = arguments(row);
    // The given executable path is preferred, since a first argument split from command text ends
    // at its first space.
    const QString path = executablePath.value_or(args.isEmpty() ? QString() : args.front());
    const QString fileName = lastComponent(path);
    const QString processName = row.processName.value_or(QString());
    const auto named = [&](QLatin1String name) { return fileName == name || processName == name; };
    if (named(QLatin1String("sshd")) || named(QLatin1String("sshd-session"))) return true;
    if (named(QLatin1String("rex")) && args.size() > 1 && args[1] == QLatin1String("server")) return true;
    // The first match gives the outermost bundle: "/Applications/A.app/Contents/B.app/run" is
    // judged as "/Applications/A.app".
    const qsizetype app = path.indexOf(QLatin1String(".app/"));
    if (app < 0) return false;
    const QString bundle = path.left(app) + QLatin1String(".app");
    if (lastComponent(bundle) == QLatin1String("Rex Server.app")) return true;
    // The callback may be empty; the bundle then does not count as a background one.
    return isBackgroundBundle && isBackgroundBundle(bundle);
}

std::vector<AgentSessionScanner::ProcessRow> AgentSessionScanner::liveProcesses(platform::Processes& processes) {
    std::vector<ProcessRow> rows;
    const std::uint32_t user = processes.realUserID();
    for (const platform::ProcessEntry& entry : processes.list()) {
        // The argument list starts out present but empty, so a process whose arguments are not
        // read matches no agent but is still listed with its parent and name.
        ProcessRow row{entry.pid, entry.parent, entry.hasTerminal, {}, QStringList{}, entry.name};
        // Arguments are requested only for processes whose effective user is the real user of this
        // one.
        if (entry.pid > 0 && entry.effectiveUserID == user) {
            if (const auto strings = processes.arguments(entry.pid)) {
                row.arguments = cutArguments(*strings, strings->size());
                // Built from the cut list, so arguments that were dropped do not come back through
                // the command text.
                row.command = row.arguments->join(QLatin1Char(' '));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zentrope
