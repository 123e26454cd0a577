/*
 * Checks the metadata resolver on two levels: its static parsers are fed tables of raw text with
 * the expected answer, and its full lookups run against a temporary home directory. Tests of the
 * second kind write transcripts, index files or SQLite databases below that home first, then build
 * a resolver on it and compare the metadata it returns. Metadata equal to a default-constructed
 * value stands for "nothing found", so failures are expected as empty results and not as errors.
 * The Antigravity test also swaps the database for a recording callback, which shows what would
 * have been looked up.
 */
#include "AgentSessionMetadataResolver.h"

#include "AgentSessionsTestSupport.h"
#include "FakeProcesses.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::FixtureDatabase;
using testing::writeFile;

// A lower-case identifier in the 8-4-4-4-12 form. One Codex case passes it in upper case and
// expects it back unchanged, so the resolver must not normalise letters.
const QString threadUUID = QStringLiteral("0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");

// GoogleTest builds a new fixture object for each test, so each one starts with an empty home of
// its own and files written by one cannot answer for another.
class MetadataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home = dir.path();
        project = home + "/shop";
        QDir().mkpath(project);
    }
    // By default any path counts as writable, so a test that is about rejected folders has to pass
    // its own predicate.
    AgentSessionMetadataResolver resolver(std::function<bool(const QString&)> writable = [](const QString&) { return true; }) {
        return {processes, home, std::move(writable)};
    }
    // Owns the directory on disk and removes it when the fixture is destroyed; `home` is just the
    // path as text.
    QTemporaryDir dir;
    QString home;
    QString project;
    std::shared_ptr<platform::FakeProcesses> processes = std::make_shared<platform::FakeProcesses>();
};

TEST(AgentSessionMetadata, CleansTitles) {
    struct Case {
        std::optional<QString> raw;
        std::optional<QString> cleaned;
    };
    // The third case shows the steps together: blank lines and the "# Files mentioned" line are
    // passed over, then the next line is trimmed. U+2028 ends a line as "\n" does, so "third" is
    // cut off, and a vertical tab does the same to "a\vb". If no line is left, the answer is none
    // and not an empty string.
    const Case cases[] = {
        {{}, {}},
        {"  Fix login  ", "Fix login"},
        {"\n\n# Files mentioned by the user: a.txt\r\n  Second line \u2028third", "Second line"},
        {"# Files mentioned by the user\n \t\n", {}},
        {"a\vb", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionMetadataResolver::cleanedThreadTitle(c.raw), c.cleaned);
}

TEST(AgentSessionMetadata, ClaudeSessionIdentifiers) {
    struct Case {
        QStringList arguments;
        std::optional<QString> id;
    };
    // A value that starts with "-" is taken as the next option, so "--resume --verbose" names no
    // session. An empty value after "=" counts as no identifier either.
    const Case cases[] = {
        {{"claude", "--resume", "abc"}, "abc"}, {{"claude", "--resume", "--verbose"}, {}}, {{"claude", "--resume="}, {}},
        {{"claude", "--resume=xyz"}, "xyz"},    {{"claude", "--resume"}, {}},             {{"claude"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionMetadataResolver::claudeSessionID(c.arguments), c.id);
}

TEST(AgentSessionMetadata, ClaudeTranscriptTitles) {
    const auto title = [](const char* lines) { return AgentSessionMetadataResolver::claudeTitle(QByteArray(lines)); };
    // A custom title outranks a summary even when the summary comes later in the transcript.
    EXPECT_EQ(title("{\"type\":\"custom-title\",\"customTitle\":\"Mine\"}\n{\"type\":\"summary\",\"summary\":\"Later\"}\n"), "Mine");
    // Among summaries the last one wins, and the final line needs no newline to count.
    EXPECT_EQ(title("{\"type\":\"summary\",\"summary\":\"First\"}\n{\"type\":\"summary\",\"summary\":\"Second\"}"), "Second");
    // The custom title decodes to two lines that cleaning throws away, so the summary has to step
    // in. Neither the rank of a field nor its presence is enough: it must survive cleaning.
    EXPECT_EQ(title("{\"customTitle\":\"# Files mentioned by the user\\n \"}\n{\"type\":\"summary\",\"summary\":\"S\"}"), "S");
    // The first line is the remainder of a cut line, as a read of the last bytes of a file can
    // leave it, and is skipped because it does not parse. The invalid byte 0xff becomes U+FFFD and
    // does not cost the whole line.
    EXPECT_EQ(title("tial line\"summary\n{\"type\":\"summary\",\"summary\":\"\xff ok\"}"), QString::fromUtf8("\xef\xbf\xbd ok"));
    // Two entries share the identifier and the first has no title, so the search must go on past a
    // match that yields nothing.
    const QByteArray index = R"({"entries":[{"sessionId":"s1"},{"sessionId":"s1","summary":"From index"}]})";
    EXPECT_EQ(AgentSessionMetadataResolver::claudeTitle(index, "s1"), "From index");
    EXPECT_EQ(AgentSessionMetadataResolver::claudeTitle(QByteArray(R"({"entries":[1]})"), "s1"), std::nullopt);
}

// The index is read as a stream; it must still answer as a parsed document would.
TEST(AgentSessionMetadata, ClaudeIndexReadsAsADocumentWould) {
    struct Case {
        const char* index;
        std::optional<QString> title;
    };
    // The brackets balance, so a reader that rejects this text does so for its depth and not for
    // its syntax.
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    // Several cases pin the rule that the last of two equal keys wins. With "summary" given as "a"
    // and then 5, the number replaces the text and nothing is left; with "sessionId" changed from
    // s1 to s9, the entry no longer matches. A title already found is also given up when a later
    // entry is no object, when a second "entries" list replaces the first, or when the document is
    // cut short. Keys inside a nested object such as "meta" must not leak into the entry around
    // it.
    const Case cases[] = {
        {R"({"entries":[{"sessionId":"s1","customTitle":"Mine","summary":"S"}]})", "Mine"},
        {R"({"entries":[{"sessionId":"s1","meta":{"sessionId":"s2","summary":"Inner"},"summary":"Outer"}]})", "Outer"},
        {R"({"entries":[{"summary":"Before","sessionId":"s1"}]})", "Before"},
        {R"({"entries":[{"sessionId":"s1","summary":"a","summary":"b"}]})", "b"},
        {R"({"entries":[{"sessionId":"s1","summary":"a","summary":5}]})", std::nullopt},
        {R"({"entries":[{"sessionId":"s1","summary":"a","sessionId":"s9"}]})", std::nullopt},
        {R"({"entries":[{"sessionId":"s1","summary":"Found"},1]})", std::nullopt},
        {R"({"entries":[{"sessionId":"s1","summary":"Found"},[]]})", std::nullopt},
        {R"({"entries":[{"sessionId":"s1","summary":"a"}],"entries":[]})", std::nullopt},
        {R"({"entries":[1],"entries":[{"sessionId":"s1","summary":"Later list"}]})", "Later list"},
        {R"({"other":[[{}]],"entries":[{},{"sessionId":"s1","x":[[1]],"summary":"After nesting"}],"more":{}})",
         "After nesting"},
        {R"({"entries":{}})", std::nullopt},
        {R"([{"sessionId":"s1","summary":"a"}])", std::nullopt},
        {R"({"entries":[{"sessionId":"s1","summary":"a"}])", std::nullopt},
        {"{\"entries\":[{\"sessionId\":\"s1\",\"summary\":\"\xff ok\"}]}", QString::fromUtf8("\xef\xbf\xbd ok")},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionMetadataResolver::claudeTitle(QByteArray(c.index), "s1"), c.title) << c.index;
    // The nesting reaches 73 levels: the document, its list, the entry and 70 arrays. It comes
    // after the matching title, so the title has been seen by then and must still be dropped.
    const QByteArray tooDeep = QByteArray(R"({"entries":[{"sessionId":"s1","summary":"a","x":)") + deep.c_str() + "}]}";
    EXPECT_EQ(AgentSessionMetadataResolver::claudeTitle(tooDeep, "s1"), std::nullopt);
}

// 32 MiB of empty entries once took 1.28 GB as a parsed tree; read as a stream it costs the file.
TEST_F(MetadataFixture, ClaudeReadsAnIndexOfMillionsOfEntries) {
    // Replaces just the slashes, which is the older form of the project's key. The copy is needed
    // because replace() changes the string it is called on.
    const QString key = QString(project).replace('/', '-');
    QByteArray index = "{\"entries\":[";
    const QByteArray last = R"({"sessionId":"s1","summary":"At the end"}]})";
    // At three bytes each this makes about 12 MB ahead of the one entry that matters. That entry
    // stands last, so the reader cannot stop early.
    const qsizetype empties = 4'000'000;
    // The 16 spare bytes cover the 12 of the opening text, so no append has to move the buffer.
    index.reserve(empties * 3 + last.size() + 16);
    for (qsizetype i = 0; i < empties; ++i) index.append("{},", 3);
    index.append(last);
    writeFile(home + "/.claude/projects/" + key + "/sessions-index.json", index);
    EXPECT_EQ(resolver().resolve(1, "Claude Code", {"claude", "--resume", "s1"}, project).threadTitle, "At the end");
}

TEST_F(MetadataFixture, ClaudeReadsTheTranscriptThenTheIndexOfTheProjectKey) {
    const QString key = QString(project).replace('/', '-');
    writeFile(home + "/.claude/projects/" + key + "/s1.jsonl", "{\"type\":\"summary\",\"summary\":\"From transcript\"}\n");
    writeFile(home + "/.claude/projects/" + key + "/sessions-index.json",
              R"({"entries":[{"sessionId":"s2","customTitle":"From index"}]})");
    const auto r = resolver();
    EXPECT_EQ(r.resolve(1, "Claude Code", {"claude", "--resume", "s1"}, project).threadTitle, "From transcript");
    // There is no s2.jsonl, so the answer has to come from the index beside the transcripts.
    EXPECT_EQ(r.resolve(1, "Claude Code", {"claude", "--resume", "s2"}, project).threadTitle, "From index");
    // The project's key is derived from the working directory; without one there is no folder to
    // search, even for a known session.
    EXPECT_EQ(r.resolve(1, "Claude Code", {"claude", "--resume", "s2"}, std::nullopt), AgentSessionMetadata{});
    // Plain `claude` works on the folder's newest thread; that title labels it, proving nothing.
    EXPECT_EQ(r.resolve(1, "Claude Code", {"claude"}, project).threadTitle, "From transcript");
    EXPECT_TRUE(r.resolve(1, "Claude Code", {"claude"}, project).threadTitleIsNewestInFolder);
    writeFile(home + "/.claude/projects/" + key + "/s3.jsonl", "{\"type\":\"summary\",\"summary\":\"Newer\"}\n");
    QFile older(home + "/.claude/projects/" + key + "/s1.jsonl");
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    // Sets s1 back by 60 seconds so that s3 is clearly the newest, whatever the resolution of the
    // file system's timestamps. ReadWrite is used above because setFileTime() needs an open file
    // and WriteOnly would empty it.
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    older.close();
    EXPECT_EQ(r.resolve(1, "Claude Code", {"/usr/bin/node", "/opt/bin/claude"}, project).threadTitle, "Newer");
    EXPECT_FALSE(r.resolve(1, "Claude Code", {"claude", "--resume", "s1"}, project).threadTitleIsNewestInFolder);
    // The identifier becomes part of a file name, so one that holds path parts is refused. The
    // result is empty and not "Newer": a session that was named but not found must not fall back
    // to the folder's newest thread.
    EXPECT_EQ(r.resolve(1, "Claude Code", {"claude", "--resume", "../../x"}, project), AgentSessionMetadata{});
    EXPECT_EQ(r.resolve(1, "Gemini CLI", {"gemini"}, project), AgentSessionMetadata{});
}

TEST_F(MetadataFixture, ClaudeFindsProjectsWhoseFoldersHoldDotsUnderscoresAndSpaces) {
    // Both the current key (every character outside [A-Za-z0-9] a "-") and the older one ("/" only).
    struct Case {
        QString folder;
        QString keyTail;
        bool currentForm;
    };
    // The first and third cases use the same folder under its two keys. The "é" is one UTF-16 unit
    // and so becomes one "-", which gives "-Caf-".
    const Case cases[] = {
        {"/my.app_v2 x", "-my-app-v2-x", true},
        {"/Caf\u00e9", "-Caf-", true},
        {"/my.app_v2 x", "-my.app_v2 x", false},
    };
    // The home path is part of the key as well, and its own dots or underscores need the same
    // replacement.
    QString homeKey = home;
    homeKey.replace(QRegularExpression("[^A-Za-z0-9]"), "-");
    for (const Case& c : cases) {
        // Clears the previous round's transcript, which could otherwise answer for the third case
        // through the first one's key.
        QDir(home + "/.claude").removeRecursively();
        QDir().mkpath(home + c.folder);
        const QString key = (c.currentForm ? homeKey : QString(home).replace('/', '-')) + c.keyTail;
        writeFile(home + "/.claude/projects/" + key + "/s1.jsonl", "{\"type\":\"summary\",\"summary\":\"Kept title\"}\n");
        EXPECT_EQ(resolver().resolve(1, "Claude Code", {"claude", "--resume", "s1"}, home + c.folder).threadTitle, "Kept title")
            << c.folder.toStdString() << " as " << key.toStdString();
    }
}

TEST(AgentSessionMetadata, CodexThreadIdentifiersFromOpenFiles) {
    struct Case {
        std::vector<QString> files;
        std::optional<QString> id;
    };
    // A rollout file has to end in a full UUID, and one that does not is skipped in favour of the
    // next file. A lock file counts just when it lies directly in its folder, so "deep/t1.lock"
    // gives nothing. In the last case the lock wins although the rollout is listed first, and its
    // name need not be a UUID.
    const Case cases[] = {
        {{"/h/.codex/sessions/rollout-2026-01-01T10-00-00-" + threadUUID + ".jsonl"}, threadUUID},
        {{"/h/.codex/sessions/rollout-short.jsonl"}, {}},
        {{"/h/.codex/sessions/rollout-2026-01-01-not-a-uuid-at-all-0000000000000.jsonl",
          "/h/.codex/sessions/rollout-x-" + threadUUID.toUpper() + ".jsonl"},
         threadUUID.toUpper()},
        {{"/h/.codex/thread-writer-locks/deep/t1.lock"}, {}},
        {{"/h/.codex/sessions/rollout-x-" + threadUUID + ".jsonl", "/h/.codex/thread-writer-locks/t9.lock"}, "t9"},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentSessionMetadataResolver::codexThreadID(c.files), c.id);
}

TEST_F(MetadataFixture, CodexReadsItsStateDatabaseAndSessionIndex) {
    FixtureDatabase db(home + "/.codex/state_5.sqlite");
    db.exec("CREATE TABLE threads (id TEXT, name TEXT, title TEXT, cwd TEXT, archived INTEGER, updated_at INTEGER)");
    // Each row tests one fallback: a NULL name gives way to the title, two blank fields give way
    // to the session index, and "/" is no usable workspace. The two rows in /tmp/w differ in
    // updated_at, 9 against 2.
    db.exec(("INSERT INTO threads VALUES ('" + threadUUID + "', NULL, 'Title from row', '" + project + "', 0, 5),"
             "('t-blank', '  ', ' ', '" + project + "', 0, 1), ('t-root', 'Root', NULL, '/', 0, 1),"
             "('t-new', 'Newest', NULL, '/tmp/w', 0, 9), ('t-old', 'Older', NULL, '/tmp/w', 0, 2)")
                .toUtf8()
                .constData());
    // The index grows by appended lines, so the later of two lines with the same id is the current
    // name.
    writeFile(home + "/.codex/session_index.jsonl",
              "{\"id\":\"t-blank\",\"thread_name\":\"Indexed old\"}\n{\"id\":\"t-blank\",\"thread_name\":\"Indexed new\"}\n");
    // With just `project` writable, a row in another folder still yields its title but no
    // workspace path.
    const auto r = resolver([&](const QString& path) { return path == project; });
    const auto lock = [&](const QString& id) { return std::vector<QString>{home + "/.codex/thread-writer-locks/" + id + ".lock"}; };
    // The folder stored in the thread's row wins over the process's own working directory, "/tmp".
    EXPECT_EQ(r.resolveCodex(lock(threadUUID), "/tmp", home + "/.codex"), (AgentSessionMetadata{"Title from row", project}));
    EXPECT_EQ(r.resolveCodex(lock("t-blank"), std::nullopt, home + "/.codex"), (AgentSessionMetadata{"Indexed new", project}));
    EXPECT_EQ(r.resolveCodex(lock("t-root"), std::nullopt, home + "/.codex"), (AgentSessionMetadata{"Root", {}}));
    // With no open file to name a thread, the working directory selects the rows and the highest
    // updated_at decides, here 9.
    EXPECT_EQ(r.resolveCodex({}, "/tmp/w", home + "/.codex"), (AgentSessionMetadata{"Newest", {}}));
    EXPECT_EQ(r.resolveCodex({}, std::nullopt, home + "/.codex"), AgentSessionMetadata{});
    EXPECT_EQ(r.resolveCodex(lock("t-new"), std::nullopt, home + "/absent"), AgentSessionMetadata{});
}

// A 4 KB database whose "threads" never ends once kept a pool thread busy for good.
TEST_F(MetadataFixture, ACodexDatabaseWithAnEndlessViewIsGivenUp) {
    FixtureDatabase db(home + "/.codex/state_5.sqlite");
    // The recursion has no LIMIT, so rows x1, x2 and so on never run out. No id equals the UUID,
    // so a search by id finds no end, and updated_at grows with each row, so the newest thread of
    // /tmp/w is never settled either. Both lookups below must therefore stop by themselves.
    db.exec("CREATE VIEW threads AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
            "SELECT 'x' || n AS id, 'n' AS name, 't' AS title, '/tmp/w' AS cwd, 0 AS archived, n AS updated_at FROM r");
    const auto r = resolver();
    const auto lock = std::vector<QString>{home + "/.codex/thread-writer-locks/" + threadUUID + ".lock"};
    EXPECT_EQ(r.resolveCodex(lock, std::nullopt, home + "/.codex"), AgentSessionMetadata{});
    EXPECT_EQ(r.resolveCodex({}, "/tmp/w", home + "/.codex"), AgentSessionMetadata{});
}

TEST_F(MetadataFixture, ACodexThreadDeletedInTheWriteAheadLogStaysDeleted) {
    const QString path = home + "/.codex/state_5.sqlite";
    FixtureDatabase writer(path);
    // The order of these statements matters. The checkpoint moves the inserted row into the main
    // file and empties the log; switching off automatic checkpoints then keeps the deletion in the
    // log. A reader that looked at the main file alone would still see the thread.
    writer.exec("PRAGMA journal_mode=WAL");
    writer.exec("CREATE TABLE threads (id TEXT, name TEXT, title TEXT, cwd TEXT, archived INTEGER, updated_at INTEGER)");
    writer.exec("INSERT INTO threads VALUES ('gone', 'Deleted thread', NULL, '/tmp', 0, 1)");
    writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    writer.exec("PRAGMA wal_autocheckpoint=0");
    // The deletion lives only in the log while the writer stays open, as Codex leaves it.
    writer.exec("DELETE FROM threads WHERE id = 'gone'");
    // Guards the setup: with an empty log the checks below would pass without testing anything.
    ASSERT_TRUE(QFileInfo(path + "-wal").size() > 0);
    const auto r = resolver();
    const std::vector<QString> files{home + "/.codex/thread-writer-locks/gone.lock"};
    EXPECT_EQ(r.resolveCodex(files, std::nullopt, home + "/.codex"), AgentSessionMetadata{});
    EXPECT_EQ(r.resolveCodex({}, "/tmp", home + "/.codex"), AgentSessionMetadata{});
}

TEST_F(MetadataFixture, AntigravityFindsItsConversationFromOpenFiles) {
    const QString brainID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    FixtureDatabase db(home + "/ag/conversation_summaries.db");
    db.exec("CREATE TABLE conversation_summaries (conversation_id TEXT, title TEXT, workspace_uris TEXT)");
    // The first URI of c1 is the root folder, which must be passed over for the project after it.
    // The second row has a blank title and a number where a URI belongs, so it yields nothing at
    // all.
    db.exec(("INSERT INTO conversation_summaries VALUES ('c1', 'Conversation one', '[\"file:///\", \"" +
             QUrl::fromLocalFile(project).toString() + "\"]'), ('" + brainID + "', '  ', '[1]')")
                .toUtf8()
                .constData());
    const auto r = resolver();
    const QString a = home + "/ag";
    // Both paths lead to a row, but the brain row is the empty one, so this result shows that the
    // conversation file was used.
    EXPECT_EQ(r.resolveAntigravity({a + "/conversations/c1.db", a + "/brain/" + brainID + "/task.md"}),
              (AgentSessionMetadata{"Conversation one", project}));
    EXPECT_EQ(r.resolveAntigravity({a + "/brain/" + brainID + "/notes.md"}), AgentSessionMetadata{});

    std::vector<std::pair<QString, QString>> lookups;
    const auto record = [&](const QString& database, const QString& id) {
        lookups.emplace_back(database, id);
        return std::optional<AgentSessionMetadataResolver::AntigravityRow>();
    };
    // None of these paths names a conversation: the brain folder is no UUID, one database lies a
    // level too deep, and the other has no name before ".db".
    r.antigravityMetadata({"/A/brain/not-a-uuid/x.md", "/A/conversations/sub/c1.db", "/A/conversations/.db"}, record);
    EXPECT_TRUE(lookups.empty());
    // The presence lock gives the identifier, ahead of c3, and the open summaries database in /B
    // is used in place of one beside the lock in /A. The single lookup also shows that c3 is not
    // tried after c2 finds nothing.
    r.antigravityMetadata({"/A/presence/c2.lock", "/A/conversations/c3.db", "/B/conversation_summaries.db"}, record);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0], std::pair(QString("/B/conversation_summaries.db"), QString("c2")));
}

} // namespace
} // namespace zentrope
