/*
 * Turns the thread rows of a T3 Code database into AgentSession values. runningInstances picks the
 * applications and gives each its URL scheme, databasePathFromRunningProcesses finds the database
 * an instance holds open, and load takes that path or falls back to a state folder. load reads the
 * environment identifier beside the database, then tries the candidates until one can be read, and
 * readSessions drops inactive threads and those without a usable folder. The time, home folder and
 * open-file lookup come in as arguments.
 */
#include "T3CodeThreads.h"

#include "AgentSessionMetadataResolver.h"
#include "CharacterProperties.h"
#include "SQLiteReader.h"
#include "Workspace.h"
#include "DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>
#include <unistd.h>

namespace zentrope::T3CodeThreads {

namespace {

// Both queries must return the same nine columns in the same order, because readSessions reads
// them by index. COALESCE keeps threads without lineage data: a NULL compared with "!=" would drop
// the row. The limit applies before readSessions filters, so fewer than 100 sessions may remain.
constexpr const char* v2ThreadQuery =
    "SELECT\n    t.thread_id,\n    t.title,\n    t.default_provider,\n    p.title,\n    p.workspace_root,\n"
    "    json_extract(t.payload_json, '$.worktreePath'),\n    json_extract(t.payload_json, '$.settledAt'),\n"
    "    json_extract(t.payload_json, '$.settledOverride'),\n    json_extract(t.payload_json, '$.snoozedUntil')\n"
    "FROM orchestration_v2_projection_threads t\nLEFT JOIN projection_projects p ON t.project_id = p.project_id\n"
    "WHERE t.deleted_at IS NULL\n  AND t.archived_at IS NULL\n"
    "  AND COALESCE(json_extract(t.payload_json, '$.lineage.relationshipToParent'), '') != 'subagent'\n"
    "  AND COALESCE(json_extract(t.payload_json, '$.lineage.sideChat'), 0) != 1\n"
    "ORDER BY t.updated_at DESC\nLIMIT 100";
constexpr const char* v1ThreadQuery =
    "SELECT\n    t.thread_id,\n    t.title,\n    COALESCE(json_extract(t.model_selection_json, '$.provider'), ''),\n"
    "    p.title,\n    p.workspace_root,\n    t.worktree_path,\n    t.settled_at,\n    t.settled_override,\n"
    "    t.snoozed_until\nFROM projection_threads t\nLEFT JOIN projection_projects p ON t.project_id = p.project_id\n"
    "WHERE t.deleted_at IS NULL\n  AND t.archived_at IS NULL\nORDER BY t.updated_at DESC\nLIMIT 100";

QString trimmed(const QString& text) { return platform::trimmedWhitespaceAndNewlines(text); }

std::optional<QString> trimmed(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return trimmed(*text);
}

// The file check is needed as well, because a folder can pass the access test.
bool readable(const QString& path) {
    return QFileInfo(path).isFile() && ::access(QFile::encodeName(path).constData(), R_OK) == 0;
}

// Gives a null character past the end, so the format checks below fail on short text without
// bounds checks of their own.
QChar charAt(const QString& text, qsizetype i) { return i < text.size() ? text[i] : QChar(); }

// An internet date-time: date, "T", time, optional fraction, "Z" or an offset with a colon.
std::optional<QDateTime> internetDateTime(const QString& text) {
    // isDigit also accepts the digits of other scripts, hence the extra limit to ASCII.
    const auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > 127) return false;
        return true;
    };
    if (!digits(0, 4) || charAt(text, 4) != u'-' || !digits(5, 2) || charAt(text, 7) != u'-' || !digits(8, 2) ||
        charAt(text, 10) != u'T' || !digits(11, 2) || charAt(text, 13) != u':' || !digits(14, 2) || charAt(text, 16) != u':' ||
        !digits(17, 2))
        return std::nullopt;
    // Date, "T" and time fill positions 0 to 18, so a fraction or the zone starts at 19.
    qsizetype i = 19;
    if (charAt(text, i) == u'.') {
        const qsizetype start = ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() <= 127) ++i;
        // A dot must be followed by at least one digit.
        if (i == start) return std::nullopt;
    }
    const QString zone = text.mid(i);
    // For "+02:00" the sign is at i, the hours at i + 1, the colon at i + 3 and the minutes at i +
    // 4. "+0200" is too short and is refused.
    const bool offset = zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && digits(i + 1, 2) &&
                        zone[3] == u':' && digits(i + 4, 2);
    if (zone != QLatin1String("Z") && !offset) return std::nullopt;
    // The checks above cover only the shape; a month of 13 passes them and is refused here.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

// The worktree is preferred and the project's root is the fallback. Each must be an existing
// folder the user can write to, and neither "/" nor a path inside an application bundle.
std::optional<QString> resolvedWorkspace(const std::optional<QString>& worktree, const std::optional<QString>& root) {
    for (const auto& candidate : {worktree, root}) {
        if (!candidate || candidate->isEmpty() || *candidate == QLatin1String("/") ||
            candidate->contains(QLatin1String(".app/")))
            continue;
        const QFileInfo info(*candidate);
        if (info.isDir() && ::access(QFile::encodeName(*candidate).constData(), W_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::vector<AgentSession> readSessions(sqlite3_stmt* statement, const RunningInstance& instance,
                                       const std::optional<QString>& environmentID, const QDateTime& now) {
    std::vector<AgentSession> sessions;
    // Any result other than a row ends the loop, an interrupt at the time limit included, so the
    // sessions read up to then are kept.
    while (SQLiteReader::step(statement) == SQLITE_ROW) {
        const auto rawID = SQLiteReader::text(statement, 0);
        if (!rawID || trimmed(*rawID).isEmpty()) continue;
        const QString threadID = trimmed(*rawID);
        std::optional<QString> column[9];
        for (int i = 1; i < 9; ++i) column[i] = SQLiteReader::text(statement, i);
        // The project title and both folders are trimmed here, before they are tested for being
        // empty. The state columns 6 to 8 stay raw because isActiveThread trims them itself.
        for (int i : {3, 4, 5}) column[i] = trimmed(column[i]);
        if (!isActiveThread(column[6], column[7], column[8], now)) continue;
        const auto folder = resolvedWorkspace(column[5], column[4]);
        if (!folder) continue;
        AgentSession session{agentDisplayName(column[2]), QUrl::fromLocalFile(*folder)};
        if (column[3] && !column[3]->isEmpty()) session.projectDisplayName = column[3];
        session.hostName = instance.name;
        session.hostURL = instance.bundleURL;
        session.threadTitle = AgentSessionMetadataResolver::cleanedThreadTitle(column[1]);
        // Without an environment identifier there is no link, but the session is still listed.
        session.activationURL = deepLinkURL(instance.urlScheme, environmentID, threadID);
        session.sessionIdentifier = QStringLiteral("t3code:") + threadID;
        sessions.push_back(std::move(session));
    }
    return sessions;
}

} // namespace

bool isT3CodeBundleIdentifier(const std::optional<QString>& identifier) {
    return identifier && identifier->startsWith(bundleIdentifierPrefix);
}

std::vector<RunningInstance> runningInstances(const std::vector<platform::RunningApplication>& applications) {
    std::vector<RunningInstance> instances;
    QSet<QString> seen;
    for (const platform::RunningApplication& application : applications) {
        if (!application.isRegular || application.isTerminated || !isT3CodeBundleIdentifier(application.bundleIdentifier) ||
            !application.bundleURL)
            continue;
        // Several processes of one application share a path, and the first one listed supplies the
        // process number. Cleaning makes "/a//b" and "/a/b" the same path.
        const QString path = QDir::cleanPath(application.bundleURL->path());
        if (seen.contains(path)) continue;
        seen.insert(path);
        QString name = application.localizedName.value_or(QFileInfo(path).completeBaseName());
        instances.push_back({name, *application.bundleURL, *application.bundleIdentifier,
                             urlScheme(*application.bundleURL), std::int32_t(application.processIdentifier)});
    }
    return instances;
}

QString urlScheme(const QUrl& desktopEntry) {
    const QString types = platform::DesktopEntries::read(desktopEntry.toLocalFile()).value(QStringLiteral("MimeType"));
    // The first matching handler wins: "text/html;x-scheme-handler/t3code-dev;" gives
    // "t3code-dev". An entry that declares none falls back to "t3code".
    for (const QString& type : types.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        static const QString handler = QStringLiteral("x-scheme-handler/");
        if (type.startsWith(handler) && type.mid(handler.size()).startsWith(QLatin1String("t3code")))
            return type.mid(handler.size());
    }
    return QStringLiteral("t3code");
}

QString stateDirectory(const QString& scheme, const QString& homeDirectory) {
    const QString base = homeDirectory + QStringLiteral("/.t3");
    // The development scheme alone is not enough: without a readable database in the dev folder,
    // the userdata folder is used.
    if (scheme == QLatin1String("t3code-dev") &&
        (readable(base + QStringLiteral("/dev/statev2.sqlite")) || readable(base + QStringLiteral("/dev/state.sqlite"))))
        return base + QStringLiteral("/dev");
    return base + QStringLiteral("/userdata");
}

// Looks at the instance's own process and its direct children, not at deeper descendants. A
// "statev2.sqlite" in any of them ends the search at once, while the first "state.sqlite" is held
// back until all have been looked at.
std::optional<QString> databasePathFromRunningProcesses(const RunningInstance& instance,
                                                        const std::vector<AgentSessionScanner::ProcessRow>& rows,
                                                        const std::function<std::vector<QString>(std::int32_t)>& openFiles) {
    if (instance.processIdentifier <= 0) return std::nullopt;
    std::vector<std::int32_t> processes{instance.processIdentifier};
    for (const auto& row : rows)
        if (row.parent == instance.processIdentifier) processes.push_back(row.pid);
    std::optional<QString> older;
    for (const std::int32_t pid : processes) {
        for (const QString& path : openFiles(pid)) {
            if (path.endsWith(QLatin1String("/statev2.sqlite"))) return path;
            if (!older && path.endsWith(QLatin1String("/state.sqlite"))) older = path;
        }
    }
    return older;
}

std::vector<AgentSession> load(const RunningInstance& instance, const std::optional<QString>& stateFolder,
                               const std::optional<QString>& databasePath, const QDateTime& now,
                               const QString& homeDirectory) {
    QStringList candidates;
    QString folder;
    // A known database is the only candidate, with no fallback to the state folder. Its own folder
    // then supplies the environment identifier, so the links match the database that was read.
    if (databasePath && !databasePath->isEmpty()) {
        candidates << *databasePath;
        folder = QFileInfo(*databasePath).path();
    } else {
        folder = stateFolder.value_or(stateDirectory(instance.urlScheme, homeDirectory));
        candidates << folder + QStringLiteral("/statev2.sqlite") << folder + QStringLiteral("/state.sqlite");
    }
    std::optional<QString> environmentID;
    QFile environment(folder + QStringLiteral("/environment-id"));
    // The size limit keeps an unexpectedly large file from being read into memory. A missing,
    // oversized or blank file only costs the links.
    if (QFileInfo(environment).isFile() && environment.size() < 4096 && environment.open(QIODevice::ReadOnly)) {
        const QString text = trimmed(QString::fromUtf8(environment.readAll()));
        if (!text.isEmpty()) environmentID = text;
    }
    for (const QString& candidate : candidates) {
        std::vector<AgentSession> sessions;
        const bool read = SQLiteReader::query(
            candidate,
            [](sqlite3* database) {
                // Preparing fails when a table or column is missing, so the schema decides which
                // query runs, whatever the file is called. If neither can be prepared, the null
                // makes query try its immutable open.
                sqlite3_stmt* statement = SQLiteReader::prepare(database, v2ThreadQuery, std::nullopt);
                return statement ? statement : SQLiteReader::prepare(database, v1ThreadQuery, std::nullopt);
            },
            [&](sqlite3_stmt* statement) { sessions = readSessions(statement, instance, environmentID, now); });
        // The first database that can be read is final even when it yields no session; the older
        // file is not consulted then.
        if (read) return sessions;
    }
    return {};
}

bool isActiveThread(const std::optional<QString>& settledAt, const std::optional<QString>& settledOverride,
                    const std::optional<QString>& snoozedUntil, const QDateTime& now) {
    const auto override = trimmed(settledOverride);
    const auto settled = trimmed(settledAt);
    const auto snoozed = trimmed(snoozedUntil);
    // The override is weighed before the settled time: "settled" hides a thread without one, and
    // "active" keeps a thread that has one. It does not lift a snooze, which is checked separately
    // below.
    if (override == QStringLiteral("settled")) return false;
    if (override != QStringLiteral("active") && settled && !settled->isEmpty()) return false;
    if (!snoozed || snoozed->isEmpty()) return true;
    const auto until = internetDateTime(*snoozed);
    // A snooze that ends exactly now is over. One that cannot be parsed counts as none, so a
    // malformed time does not hide the thread.
    return !until || *until <= now;
}

std::optional<QUrl> deepLinkURL(const QString& scheme, const std::optional<QString>& environmentID, const QString& threadID) {
    const auto environment = trimmed(environmentID);
    if (!environment || environment->isEmpty() || threadID.isEmpty()) return std::nullopt;
    // The path characters a URL allows, less "/", "?", "#" and "%".
    static const QByteArray kept = "!$&'()*+,:;=@";
    const QString link = scheme + QStringLiteral("://threads/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(*environment, kept)) + QLatin1Char('/') +
                         QString::fromLatin1(QUrl::toPercentEncoding(threadID, kept));
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QString agentDisplayName(const std::optional<QString>& provider) {
    const QString text = trimmed(provider.value_or(QString()));
    static const QHash<QString, QString> names{
        {QStringLiteral("claudeagent"), QStringLiteral("Claude Code")}, {QStringLiteral("claude"), QStringLiteral("Claude Code")},
        {QStringLiteral("antigravity"), QStringLiteral("Antigravity")}, {QStringLiteral("codex"), QStringLiteral("Codex")},
        {QStringLiteral("opencode"), QStringLiteral("OpenCode")},       {QStringLiteral("cursor"), QStringLiteral("Cursor")},
        {QStringLiteral("gemini"), QStringLiteral("Gemini CLI")},       {QStringLiteral("omp"), QStringLiteral("OMP")},
        {QStringLiteral("pi"), QStringLiteral("Pi")},                   {QStringLiteral("kiro"), QStringLiteral("Kiro")},
        {QStringLiteral("grok"), QStringLiteral("Grok")},               {QString(), QStringLiteral("T3 Code")},
    };
    // The lookup ignores case, but an unknown provider keeps its own spelling, only trimmed: " Foo
    // " gives "Foo". A missing or blank provider gives "T3 Code".
    return names.value(text.toLower(), text);
}

} // namespace zentrope::T3CodeThreads
