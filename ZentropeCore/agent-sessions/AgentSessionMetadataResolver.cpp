/*
 * Finds the title of an agent's current thread, and where possible its folder, in the files that
 * agents keep themselves. resolve() picks the route by agent name: Claude Code is looked up by the
 * session its command line names, or else by the newest transcript in its project folder, and
 * Codex by the thread its open files reveal, first in a SQLite database and then in an index file.
 * Candidate titles pass through cleanedThreadTitle(). Line-based logs are read from the end with
 * readTail() and searched backwards, so the latest title wins. Missing files lead to empty
 * metadata, not to an error.
 */
#include "AgentSessionMetadataResolver.h"

#include "AgentSessionScanner.h"
#include "CharacterProperties.h"
#include "Processes.h"
#include "SQLiteReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace zentrope {

namespace {

using json = nlohmann::json;
constexpr int jsonDepthLimit = 64;
constexpr qint64 sessionsIndexLimit = 32 * 1024 * 1024;
const QString skippedTitlePrefix = QStringLiteral("# Files mentioned by the user");

// Bytes as text with invalid UTF-8 replaced, split at line feeds, empty lines dropped.
QStringList lines(const QByteArray& data) { return QString::fromUtf8(data).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// Bounded in depth: other applications' files are outside input.
std::optional<json> parse(const QString& text) {
    int depth = 0, deepest = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) deepest = std::max(deepest, ++depth);
        else if (c == QLatin1Char('}') || c == QLatin1Char(']')) --depth;
    }
    if (deepest > jsonDepthLimit) return std::nullopt;
    // The false switches exceptions off: malformed text comes back as a discarded value, which is
    // tested next.
    json value = json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// A key that is absent and one that holds a number or null look the same to callers: no text.
std::optional<QString> string(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The length check matters because QUuid also accepts the form in braces, which has 38 characters.
bool isUUID(const QString& text) { return text.size() == 36 && !QUuid(text).isNull(); }

// Claude Code's sessions index, {"entries": [{"sessionId", "customTitle", "summary"}, …]}, read
// as a stream: the file may hold millions of entries, and a parsed tree of them costs forty
// times the file. Only the fields of the entry at hand are kept. As with a parsed document, a
// later key of the same name wins, and an element of "entries" that is not an object makes the
// whole index unreadable.
class SessionsIndexTitle final : public nlohmann::json_sax<json> {
public:
    // None when the text is not such an index (or nests too deep); otherwise the title found.
    static std::optional<std::optional<QString>> read(const QByteArray& text, const QString& sessionID) {
        SessionsIndexTitle reader(sessionID.toStdString());
        if (!json::sax_parse(text.begin(), text.end(), &reader) || !reader.entriesIsArray_ || reader.invalid_)
            return std::nullopt;
        return reader.title_;
    }

    bool null() override { return value(Kind::scalar); }
    bool boolean(bool) override { return value(Kind::scalar); }
    bool number_integer(number_integer_t) override { return value(Kind::scalar); }
    bool number_unsigned(number_unsigned_t) override { return value(Kind::scalar); }
    bool number_float(number_float_t, const string_t&) override { return value(Kind::scalar); }
    bool binary(binary_t&) override { return value(Kind::scalar); }
    bool string(string_t& text) override {
        value(Kind::scalar);
        if (inEntry()) {
            if (std::optional<std::string>* field = entryField()) *field = text;
        }
        return depth_ > 0;
    }
    bool start_object(std::size_t) override {
        if (!value(Kind::object)) return false;
        ++depth_;
        // Comes after the depth went up, so inEntry() is true for the entry just opened. The reset
        // keeps a sessionId or title of the previous entry from leaking into this one.
        if (inEntry()) entry_ = {};
        return depth_ <= jsonDepthLimit;
    }
    bool start_array(std::size_t) override {
        if (!value(Kind::array)) return false;
        if (depth_ == 1 && key_ == "entries") inEntries_ = true;
        return ++depth_ <= jsonDepthLimit;
    }
    bool end_object() override {
        // Has to run before the depth drops, because inEntry() holds only at depth 3.
        if (inEntry()) finishEntry();
        --depth_;
        return true;
    }
    bool end_array() override {
        // Back at depth 1, the array that closed was a direct member of the top-level object.
        // Arrays inside an entry close to depth 3 or deeper and leave the flag set.
        if (--depth_ == 1) inEntries_ = false;
        return true;
    }
    bool key(string_t& name) override {
        // Keys of objects nested inside an entry arrive at depth 4 or more and change neither
        // name, so a "summary" in there is not taken for the entry's own.
        if (depth_ == 1) key_ = name;
        if (inEntry()) memberKey_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    enum class Kind { scalar, object, array };
    struct Entry {
        std::optional<std::string> sessionId, customTitle, summary;
    };

    explicit SessionsIndexTitle(std::string sessionID) : sessionID_(std::move(sessionID)) {}

    // Depth counts open containers: 1 is the top-level object, 2 the "entries" array, 3 one entry.
    bool inEntry() const { return inEntries_ && depth_ == 3; }
    std::optional<std::string>* entryField() {
        if (memberKey_ == "sessionId") return &entry_.sessionId;
        if (memberKey_ == "customTitle") return &entry_.customTitle;
        if (memberKey_ == "summary") return &entry_.summary;
        return nullptr;
    }

    // Every value passes here first, with the depth of the container it is in.
    bool value(Kind kind) {
        if (depth_ == 0) return kind == Kind::object;
        if (depth_ == 1 && key_ == "entries") {
            // A later "entries" replaces an earlier one.
            entriesIsArray_ = kind == Kind::array;
            invalid_ = false;
            title_.reset();
        }
        // Depth 2 inside "entries" is an element of the array itself. The parse goes on, because a
        // later "entries" may still replace this one.
        if (depth_ == 2 && inEntries_ && kind != Kind::object) invalid_ = true;
        // Any value of a member clears the field; a text sets it again right after.
        if (inEntry()) {
            if (std::optional<std::string>* field = entryField()) field->reset();
        }
        return true;
    }

    void finishEntry() {
        // The first matching entry with a usable title wins. One without a title leaves title_
        // empty, so a later entry with the same identifier can still supply it.
        if (title_ || entry_.sessionId != sessionID_) return;
        const auto text = [](const std::optional<std::string>& field) {
            return field ? std::optional<QString>(QString::fromStdString(*field)) : std::nullopt;
        };
        title_ = AgentSessionMetadataResolver::cleanedThreadTitle(text(entry_.customTitle));
        if (!title_) title_ = AgentSessionMetadataResolver::cleanedThreadTitle(text(entry_.summary));
    }

    std::string sessionID_;
    int depth_ = 0;
    std::string key_;       // the current key of the top-level object
    std::string memberKey_; // the current key of the entry
    bool inEntries_ = false;
    bool entriesIsArray_ = false;
    bool invalid_ = false;
    Entry entry_;
    std::optional<QString> title_;
};

} // namespace

AgentSessionMetadataResolver::AgentSessionMetadataResolver(std::shared_ptr<platform::Processes> processes,
                                                           QString homeDirectory,
                                                           std::function<bool(const QString&)> isWritable)
    : processes_(std::move(processes)), home_(std::move(homeDirectory)), isWritable_(std::move(isWritable)) {}

bool AgentSessionMetadataResolver::usable(const QString& path) const {
    return AgentSessionScanner::isUsableFolder(path, isWritable_);
}

AgentSessionMetadata AgentSessionMetadataResolver::resolve(std::int32_t pid, const QString& agent,
                                                           const QStringList& arguments,
                                                           const std::optional<QString>& workingDirectory) const {
    if (agent == QLatin1String("Antigravity")) return resolveAntigravity(processes_->openFilePaths(pid));
    if (agent == QLatin1String("Claude Code"))
        return resolveClaude(arguments, workingDirectory, home_ + QStringLiteral("/.claude"));
    if (agent == QLatin1String("Codex"))
        return resolveCodex(processes_->openFilePaths(pid), workingDirectory, home_ + QStringLiteral("/.codex"));
    return {};
}

std::optional<QString> AgentSessionMetadataResolver::cleanedThreadTitle(const std::optional<QString>& title) {
    if (!title) return std::nullopt;
    // A title may span lines: from a blank line, "# Files mentioned by the user:" and "Fix login"
    // the result is "Fix login". When no line is left the title counts as missing, and callers try
    // their next source.
    for (const QString& piece : platform::splitAtNewlines(*title)) {
        const QString trimmed = platform::trimmedWhitespaceAndNewlines(piece);
        if (!trimmed.isEmpty() && !trimmed.startsWith(skippedTitlePrefix)) return trimmed;
    }
    return std::nullopt;
}

std::optional<QByteArray> AgentSessionMetadataResolver::readTail(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // With 100 bytes and a limit of 30, reading starts at 70; a limit of 0 starts at the end. The
    // cut can fall inside a line, whose remainder then usually fails to parse as JSON and is
    // skipped by the title searches.
    file.seek(size > maxBytes ? size - maxBytes : (maxBytes == 0 ? size : 0));
    QByteArray data = file.read(std::min(size, maxBytes));
    if (data.isNull() && file.error() != QFile::NoError) return std::nullopt;
    return data;
}

// The first --resume decides. An option right after it means that no session was named, so
// "--resume --model" gives none, as do "--resume=" and a closing "--resume".
std::optional<QString> AgentSessionMetadataResolver::claudeSessionID(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1String("--resume="))) {
            const QString rest = argument.mid(9);
            return rest.isEmpty() ? std::nullopt : std::optional(rest);
        }
        if (argument == QLatin1String("--resume") && i + 1 < arguments.size()) {
            const QString& next = arguments[i + 1];
            if (next.isEmpty() || next.startsWith(QLatin1Char('-'))) return std::nullopt;
            return next;
        }
    }
    return std::nullopt;
}

std::optional<QString> AgentSessionMetadataResolver::claudeTitle(const QByteArray& jsonLines) {
    const QStringList all = lines(jsonLines);
    std::optional<QString> summary;
    for (auto line = all.crbegin(); line != all.crend(); ++line) {
        // A cheap text search that spares parsing lines that cannot hold a title. A hit proves
        // nothing yet, so the fields are checked after parsing.
        if (!line->contains(QLatin1String("custom-title")) && !line->contains(QLatin1String("customTitle")) &&
            !line->contains(QLatin1String("\"summary")))
            continue;
        const auto object = parse(*line);
        if (!object || !object->is_object()) continue;
        if (auto custom = cleanedThreadTitle(string(*object, "customTitle"))) return custom;
        // A summary is just remembered, because an older line may still hold a custom title, which
        // takes precedence. The newest usable summary is kept.
        if (!summary && string(*object, "type") == QStringLiteral("summary"))
            summary = cleanedThreadTitle(string(*object, "summary"));
    }
    return summary;
}

std::optional<QString> AgentSessionMetadataResolver::claudeTitle(const QByteArray& sessionsIndex, const QString& sessionID) {
    // A readable index without a title for this session ends the search here; just an unreadable
    // one goes on to the repair.
    if (auto title = SessionsIndexTitle::read(sessionsIndex, sessionID)) return *title;
    // Invalid UTF-8 fails the strict reader; the text with it replaced reads as the tool wrote it.
    const QByteArray repaired = QString::fromUtf8(sessionsIndex).toUtf8();
    if (repaired == sessionsIndex) return std::nullopt;
    return SessionsIndexTitle::read(repaired, sessionID).value_or(std::nullopt);
}

AgentSessionMetadata AgentSessionMetadataResolver::resolveClaude(const QStringList& arguments,
                                                                 const std::optional<QString>& workingDirectory,
                                                                 const QString& claudeHome) const {
    const auto sessionID = claudeSessionID(arguments);
    if (!workingDirectory) return {};
    if (!sessionID) return newestClaudeThread(*workingDirectory, claudeHome);
    // The identifier comes from another program's command line: it must stay one file name.
    if (sessionID->contains(QLatin1Char('/')) || *sessionID == QLatin1String("..")) return {};
    for (const QString& key : claudeProjectKeys(*workingDirectory)) {
        const QString folder = claudeHome + QStringLiteral("/projects/") + key;
        // For each folder spelling the transcript comes first and the index second; the older
        // spelling is tried when neither gives a title.
        if (const auto tail = readTail(folder + QLatin1Char('/') + *sessionID + QStringLiteral(".jsonl"), tailLimit)) {
            if (auto title = claudeTitle(*tail)) return {title};
        }
        QFile index(folder + QStringLiteral("/sessions-index.json"));
        if (QFileInfo(index).isFile() && index.size() <= sessionsIndexLimit && index.open(QIODevice::ReadOnly)) {
            if (auto title = claudeTitle(index.readAll(), *sessionID)) return {title};
        }
    }
    return {};
}

AgentSessionMetadata AgentSessionMetadataResolver::newestClaudeThread(const QString& workingDirectory,
                                                                      const QString& claudeHome) {
    // A plain `claude` names no thread: the one it works on is the folder's newest transcript.
    for (const QString& key : claudeProjectKeys(workingDirectory)) {
        // QDir::Time sorts the latest modification first, so front() is the newest transcript.
        const QFileInfoList transcripts = QDir(claudeHome + QStringLiteral("/projects/") + key)
                                              .entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Time);
        // A spelling without transcripts is passed over, but the first that has some decides, even
        // if its newest one holds no title.
        if (transcripts.isEmpty()) continue;
        const auto tail = readTail(transcripts.front().filePath(), tailLimit);
        AgentSessionMetadata metadata{tail ? claudeTitle(*tail) : std::nullopt};
        metadata.threadTitleIsNewestInFolder = metadata.threadTitle.has_value();
        return metadata;
    }
    return {};
}

QStringList AgentSessionMetadataResolver::claudeProjectKeys(const QString& workingDirectory) {
    // Current releases replace every character outside [A-Za-z0-9] with "-", older ones only "/".
    QString everyOther = workingDirectory;
    for (QChar& c : everyOther) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!kept) c = QLatin1Char('-');
    }
    QString slashes = workingDirectory;
    slashes.replace(QLatin1Char('/'), QLatin1Char('-'));
    // For /home/a_b the first key is -home-a-b and the second -home-a_b. For /home/app both come
    // out as -home-app, and one key is returned so that the same folder is not read twice.
    return everyOther == slashes ? QStringList{everyOther} : QStringList{everyOther, slashes};
}

std::optional<QString> AgentSessionMetadataResolver::codexThreadID(const std::vector<QString>& openFiles) {
    static const QString lockFolder = QStringLiteral("/thread-writer-locks/");
    for (const QString& path : openFiles) {
        if (!path.endsWith(QLatin1String(".lock")) || !path.contains(lockFolder)) continue;
        // A path ending in /thread-writer-locks/abc.lock gives abc: the part after the folder,
        // less the 5 characters of ".lock". A remaining slash would mean a file deeper down, and
        // an empty rest holds no identifier.
        QString rest = path.mid(path.lastIndexOf(lockFolder) + lockFolder.size());
        rest.chop(5);
        if (!rest.contains(QLatin1Char('/')) && !rest.isEmpty()) return rest;
    }
    for (const QString& path : openFiles) {
        if (!path.endsWith(QLatin1String(".jsonl")) || !path.contains(QLatin1String("/rollout-"))) continue;
        QString name = QFileInfo(path).fileName();
        name.chop(6);
        // The identifier is the last 36 characters of the name without ".jsonl". At least 2 more
        // must stand before it, and isUUID() rejects names that just happen to be long enough.
        if (name.size() >= 38 && isUUID(name.right(36))) return name.right(36);
    }
    return std::nullopt;
}

std::optional<QString> AgentSessionMetadataResolver::codexTitle(const QByteArray& sessionIndex, const QString& threadID) {
    const QStringList all = lines(sessionIndex);
    for (auto line = all.crbegin(); line != all.crend(); ++line) {
        if (!line->contains(threadID)) continue;
        const auto object = parse(*line);
        if (!object || !object->is_object() || string(*object, "id") != threadID) continue;
        // A line with a blank name does not end the search, so an older name is used.
        if (auto title = cleanedThreadTitle(string(*object, "thread_name"))) return title;
    }
    return std::nullopt;
}

AgentSessionMetadata AgentSessionMetadataResolver::resolveCodex(const std::vector<QString>& openFiles,
                                                                const std::optional<QString>& workingDirectory,
                                                                const QString& codexHome) const {
    const QString database = codexHome + QStringLiteral("/state_5.sqlite");
    using Row = std::tuple<std::optional<QString>, std::optional<QString>, std::optional<QString>>;
    const std::function<Row(sqlite3_stmt*)> columns = [](sqlite3_stmt* s) {
        return Row{SQLiteReader::text(s, 0), SQLiteReader::text(s, 1), SQLiteReader::text(s, 2)};
    };
    const auto title = [](const Row& row) {
        auto name = cleanedThreadTitle(std::get<0>(row));
        return name ? name : cleanedThreadTitle(std::get<1>(row));
    };
    const auto threadID = codexThreadID(openFiles);
    if (!threadID) {
        // Without a thread the folder is the one remaining clue: the query takes its most recently
        // updated thread that is not archived.
        if (!workingDirectory) return {};
        const auto row = SQLiteReader::firstRow<Row>(
            database, "SELECT name, title FROM threads WHERE cwd = ? AND archived = 0 ORDER BY updated_at DESC LIMIT 1",
            *workingDirectory, columns);
        return row ? AgentSessionMetadata{title(*row)} : AgentSessionMetadata{};
    }
    const auto row = SQLiteReader::firstRow<Row>(database, "SELECT name, title, cwd FROM threads WHERE id = ? LIMIT 1",
                                                 *threadID, columns);
    AgentSessionMetadata result;
    if (row) {
        result.threadTitle = title(*row);
        // The folder comes from a stored row and may be out of date, so it has to pass usable();
        // the title is kept either way.
        if (const auto& cwd = std::get<2>(*row); cwd && usable(*cwd)) result.workspacePath = cwd;
    }
    // Reached with no row, or with one whose name and title are both blank; the index file is then
    // the second source.
    if (!result.threadTitle) {
        if (const auto tail = readTail(codexHome + QStringLiteral("/session_index.jsonl"), tailLimit))
            result.threadTitle = codexTitle(*tail, *threadID);
    }
    return result;
}

} // namespace zentrope
