// The Antigravity half of AgentSessionMetadataResolver: the conversation a process works on,
// found from the paths of its open files, and its summary row.

#include "AgentSessionMetadataResolver.h"

#include "SQLiteReader.h"

#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace zentrope {

namespace {

const QString summariesName = QStringLiteral("/conversation_summaries.db");

// The identifier after the last `marker` of a path ending in `suffix`, with the folder before
// the marker; none when the identifier is empty or holds a "/".
std::optional<std::pair<QString, QString>> identifierAfter(const QString& path, const QString& marker,
                                                           const QString& suffix) {
    // With the marker "/conversations/" and the suffix ".db", "/a/conversations/42.db" gives "42"
    // and "/a". The last marker counts, so a folder of the same name higher up does no harm.
    if (!path.endsWith(suffix)) return std::nullopt;
    const qsizetype at = path.lastIndexOf(marker);
    if (at < 0) return std::nullopt;
    QString id = path.mid(at + marker.size());
    id.chop(suffix.size());
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) return std::nullopt;
    return std::pair{id, path.left(at)};
}

} // namespace

// Takes the first component after the last "/brain/", however deep the file lies below it. The
// length of 36 admits just the hyphenated form without braces, since QUuid reads other spellings
// too, and the null UUID is refused.
std::optional<std::pair<QString, QString>> AgentSessionMetadataResolver::brainDirectoryID(const QString& path) {
    static const QString marker = QStringLiteral("/brain/");
    const qsizetype at = path.lastIndexOf(marker);
    if (at < 0) return std::nullopt;
    const QStringList components = path.mid(at + marker.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString component = components.value(0);
    if (component.size() != 36 || QUuid(component).isNull()) return std::nullopt;
    return std::pair{component, path.left(at)};
}

std::optional<QString> AgentSessionMetadataResolver::workspacePath(const QString& workspaceURIsJSON) const {
    // With exceptions turned off, malformed JSON comes back as a discarded value and ends as none
    // instead of throwing.
    const auto array = nlohmann::json::parse(workspaceURIsJSON.toStdString(), nullptr, false);
    if (array.is_discarded() || !array.is_array()) return std::nullopt;
    // The whole array is checked before any element is used: one element that is not a string
    // rejects the list, even when a usable folder comes before it.
    for (const auto& element : array) {
        if (!element.is_string()) return std::nullopt;
    }
    for (const auto& element : array) {
        const QUrl url(QString::fromStdString(element.get<std::string>()), QUrl::StrictMode);
        // Remote or malformed URIs are passed over, so the first local path that usable accepts
        // wins.
        if (!url.isValid() || !url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (usable(path)) return path;
    }
    return std::nullopt;
}

// Makes one pass over the open files and then at most one lookup. The lookup is passed in, so the
// choice of database and identifier does not depend on SQLite.
AgentSessionMetadata AgentSessionMetadataResolver::antigravityMetadata(const std::vector<QString>& openFiles,
                                                                       const AntigravityLookup& lookup) const {
    std::optional<QString> explicitDatabase;
    std::optional<std::pair<QString, QString>> conversation, brain;
    for (const QString& path : openFiles) {
        if (path.endsWith(summariesName)) {
            explicitDatabase = path;
            continue;
        }
        // The first conversation found is kept, and for each path the database name is tried
        // before the lock name. Later paths can still supply a brain folder, which counts only
        // when no conversation turns up.
        if (!conversation) {
            conversation = identifierAfter(path, QStringLiteral("/conversations/"), QStringLiteral(".db"));
            if (!conversation) conversation = identifierAfter(path, QStringLiteral("/presence/"), QStringLiteral(".lock"));
            if (conversation) continue;
        }
        if (!brain) brain = brainDirectoryID(path);
    }
    const auto chosen = conversation ? conversation : brain;
    if (!chosen) return {};
    // An open summaries database is used as it is. Otherwise its path is built from the folder
    // before the marker: "/a/conversations/42.db" leads to "/a/conversation_summaries.db".
    const QString database = explicitDatabase.value_or(chosen->second + summariesName);
    const auto row = lookup(database, chosen->first);
    if (!row) return {};
    AgentSessionMetadata result{cleanedThreadTitle(row->title)};
    // A missing or unusable workspace leaves the path unset and keeps the title.
    if (row->workspaceURIs) result.workspacePath = workspacePath(*row->workspaceURIs);
    return result;
}

AgentSessionMetadata AgentSessionMetadataResolver::resolveAntigravity(const std::vector<QString>& openFiles) const {
    return antigravityMetadata(openFiles, [](const QString& database, const QString& id) {
        // The identifier is bound as a parameter, never joined into the SQL. A NULL column arrives
        // as none, so a row without a title or workspaces still counts as found.
        return SQLiteReader::firstRow<AntigravityRow>(
            database, "SELECT title, workspace_uris FROM conversation_summaries WHERE conversation_id = ? LIMIT 1", id,
            [](sqlite3_stmt* s) { return AntigravityRow{SQLiteReader::text(s, 0), SQLiteReader::text(s, 1)}; });
    });
}

} // namespace zentrope
