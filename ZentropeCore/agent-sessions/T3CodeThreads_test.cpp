/*
 * Checks how T3 Code threads become agent sessions, from rules on single values up to whole loads
 * from SQLite files. The first three tests call the helpers directly with literals, a temporary
 * desktop entry and a made-up table of open files. The T3Databases tests write databases below a
 * temporary home folder, or at a path of their own, and pass that folder to load. The clock is a
 * constant handed in as an argument, so snooze results don't depend on the day of the run.
 */
#include "T3CodeThreads.h"

#include "AgentSessionsTestSupport.h"
#include "Workspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using testing::FixtureDatabase;
using testing::writeFile;

// Noon UTC; the snooze times in the cases below lie just before, at and after it.
const QDateTime now = QDateTime::fromString("2026-03-01T12:00:00Z", Qt::ISODate);

TEST(T3CodeThreads, ActiveThreadRules) {
    struct Case {
        std::optional<QString> settledAt, override, snoozed;
        bool active;
    };
    // An "active" override beats a settled date, and "settled" works without one; a blank date
    // with an unknown override leaves the thread active. A snooze hides a thread only while it
    // lies strictly after now: 12:00:01Z hides it, 12:00:00.000Z does not, and 12:59:59.500+01:00
    // is 11:59:59.5 UTC, already past. Text that is no date, or a date without a zone, counts as
    // no snooze, even though the last one reads a day later.
    const Case cases[] = {
        {{}, {}, {}, true},
        {"2026-01-01T00:00:00Z", "active", {}, true},
        {{}, "settled", {}, false},
        {"2026-01-01T00:00:00Z", {}, {}, false},
        {" ", " other ", {}, true},
        {{}, {}, "2026-03-01T12:00:01Z", false},
        {{}, {}, "2026-03-01T12:59:59.500+01:00", true},
        {{}, {}, "2026-03-01T12:00:00.000Z", true},
        {{}, {}, "tomorrow", true},
        {{}, {}, "2026-03-02T12:00:00", true},
    };
    // The snooze text labels a failing case; cases without one print "-".
    for (const Case& c : cases)
        EXPECT_EQ(T3CodeThreads::isActiveThread(c.settledAt, c.override, c.snoozed, now), c.active)
            << c.snoozed.value_or("-").toStdString();
}

TEST(T3CodeThreads, DeepLinksAndAgentNames) {
    // The environment is trimmed, and the thread identifier is escaped into one path segment. Left
    // as they are, "/" would split the path, "?" would start a query and "#" a fragment.
    EXPECT_EQ(T3CodeThreads::deepLinkURL("t3code", " env-1 ", "th/1?#%"), QUrl("t3code://threads/env-1/th%2F1%3F%23%25"));
    // A blank environment counts the same as a missing one: no link at all.
    EXPECT_EQ(T3CodeThreads::deepLinkURL("t3code", " ", "th"), std::nullopt);
    EXPECT_EQ(T3CodeThreads::deepLinkURL("t3code", std::nullopt, "th"), std::nullopt);
    // Known providers match regardless of case and outer spaces, unknown ones keep their own
    // spelling without the spaces, and a missing one gives the application's name.
    EXPECT_EQ(T3CodeThreads::agentDisplayName(" CLAUDE "), "Claude Code");
    EXPECT_EQ(T3CodeThreads::agentDisplayName(" MyBot "), "MyBot");
    EXPECT_EQ(T3CodeThreads::agentDisplayName(std::nullopt), "T3 Code");
}

TEST(T3CodeThreads, InstancesSchemesAndDatabasesOfRunningApplications) {
    QTemporaryDir dir;
    const QString entry = dir.filePath("com.t3tools.t3code.desktop");
    // Both schemes are listed, with the dev one first, so the expected "t3code-dev" shows that
    // order decides and that text/plain is passed over.
    writeFile(entry, "[Desktop Entry]\nName=T3 Code\nMimeType=text/plain;x-scheme-handler/t3code-dev;x-scheme-handler/t3code;\n");
    const QUrl url = QUrl::fromLocalFile(entry);
    // Processes 40 and 41 share one desktop entry and collapse into one instance. The third
    // identifier contains the prefix but doesn't begin with it, so it is rejected.
    const std::vector<platform::RunningApplication> apps{
        {40, "T3 Code", "com.t3tools.t3code", url, {}, true},
        {41, "T3 Code", "com.t3tools.t3code", url, {}, true},
        {42, "Fake", "org.com.t3tools.t3code", url, {}, true},
    };
    const auto instances = T3CodeThreads::runningInstances(apps);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].urlScheme, "t3code-dev");
    EXPECT_EQ(T3CodeThreads::urlScheme(QUrl::fromLocalFile(dir.filePath("none.desktop"))), "t3code");

    // The tree is 40, its child 50 and its grandchild 51.
    const std::vector<AgentSessionScanner::ProcessRow> rows{{50, 40, false, ""}, {51, 50, false, ""}};
    const auto files = [](std::int32_t pid) -> std::vector<QString> {
        if (pid == 40) return {"/a/state.sqlite", "/b/state.sqlite"};
        if (pid == 50) return {"/c/statev2.sqlite"};
        return {"/d/statev2.sqlite"};
    };
    // The newer database name held by child 50 wins over the two older ones the application itself
    // has open; the file of 51 is not the one chosen.
    EXPECT_EQ(T3CodeThreads::databasePathFromRunningProcesses(instances[0], rows, files), "/c/statev2.sqlite");
    auto noChildren = instances[0];
    // Without rows only the application's own files count, and the first of them is taken. This
    // also shows that the merged instance kept process 40, since 41 would have given the "/d"
    // path.
    EXPECT_EQ(T3CodeThreads::databasePathFromRunningProcesses(noChildren, {}, files), "/a/state.sqlite");
    noChildren.processIdentifier = 0;
    // Process 0 means no known process. The lambda would return a path for it, so the empty result
    // shows that no lookup is used.
    EXPECT_EQ(T3CodeThreads::databasePathFromRunningProcesses(noChildren, rows, files), std::nullopt);

    // An empty file is enough for the dev folder to be chosen; the plain scheme gets its folder
    // although nothing was created there.
    writeFile(dir.filePath(".t3/dev/state.sqlite"), "");
    EXPECT_EQ(T3CodeThreads::stateDirectory("t3code-dev", dir.path()), dir.filePath(".t3/dev"));
    EXPECT_EQ(T3CodeThreads::stateDirectory("t3code", dir.path()), dir.filePath(".t3/userdata"));
}

// Gives each test its own home folder with one project folder in it. The instance has process 0,
// so its database comes either from an explicit path or from the home folder.
class T3Databases : public ::testing::Test {
protected:
    void SetUp() override {
        project = dir.filePath("shop");
        QDir().mkpath(project);
        instance = {"T3 Code", QUrl::fromLocalFile("/usr/share/applications/com.t3tools.t3code.desktop"),
                    "com.t3tools.t3code", "t3code", 0};
    }
    // The title carries outer spaces on purpose; sessions must show "Web Shop".
    QString insertProject() {
        return "INSERT INTO projection_projects VALUES ('p1', ' Web Shop ', '" + project + "')";
    }
    QTemporaryDir dir;
    QString project;
    T3CodeThreads::RunningInstance instance;
};

TEST_F(T3Databases, ReadsActiveThreadsOfTheNewerSchema) {
    const QString state = dir.filePath(".t3/userdata");
    // The surrounding whitespace must not reach the link, which is expected to hold "env9".
    writeFile(state + "/environment-id", " env9 \n");
    FixtureDatabase db(state + "/statev2.sqlite");
    db.exec("CREATE TABLE projection_projects (project_id TEXT, title TEXT, workspace_root TEXT)");
    db.exec("CREATE TABLE orchestration_v2_projection_threads (thread_id TEXT, project_id TEXT, title TEXT, "
            "default_provider TEXT, payload_json TEXT, deleted_at TEXT, archived_at TEXT, updated_at INTEGER)");
    db.exec(insertProject().toUtf8().constData());
    // Each dropped row has one reason to go: subagent, side chat, snoozed until 2099, settled,
    // deleted, or no identifier. That leaves th1 and th6, expected in descending order of
    // updated_at (3, then 1).
    db.exec("INSERT INTO orchestration_v2_projection_threads VALUES "
            "(' th1 ', 'p1', 'Fix login', 'claude', '{}', NULL, NULL, 3),"
            "('th2', 'p1', 'Sub', 'codex', '{\"lineage\":{\"relationshipToParent\":\"subagent\"}}', NULL, NULL, 2),"
            "('th3', 'p1', 'Side', 'codex', '{\"lineage\":{\"sideChat\":1}}', NULL, NULL, 2),"
            "('th4', 'p1', 'Snoozed', 'codex', '{\"snoozedUntil\":\"2099-01-01T00:00:00Z\"}', NULL, NULL, 2),"
            "('th5', 'p1', 'Settled', 'codex', '{\"settledAt\":\"2026-01-01T00:00:00Z\"}', NULL, NULL, 2),"
            "('th6', 'p1', 'Worktree gone', '', '{\"worktreePath\":\"/nonexistent\"}', NULL, NULL, 1),"
            "('th7', 'p1', 'Deleted', 'codex', '{}', 'x', NULL, 9),"
            "(NULL, 'p1', 'No id', 'codex', '{}', NULL, NULL, 9)");
    // With neither folder nor database given, load has to find both from the home folder and the
    // instance's scheme.
    const auto sessions = T3CodeThreads::load(instance, std::nullopt, std::nullopt, now, dir.path());
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].agent, "Claude Code");
    EXPECT_EQ(sessions[0].projectName(), "Web Shop");
    EXPECT_EQ(sessions[0].projectURL, QUrl::fromLocalFile(project));
    EXPECT_EQ(sessions[0].threadTitle, "Fix login");
    EXPECT_EQ(sessions[0].sessionIdentifier, "t3code:th1");
    EXPECT_EQ(sessions[0].activationURL, QUrl("t3code://threads/env9/th1"));
    EXPECT_EQ(sessions[0].hostURL, instance.bundleURL);
    // An empty provider falls back to the application's name, and a worktree that no longer exists
    // doesn't remove the thread.
    EXPECT_EQ(sessions[1].agent, "T3 Code");
    EXPECT_EQ(sessions[1].threadTitle, "Worktree gone");
}

TEST_F(T3Databases, FallsBackToTheOlderSchemaOnTheSameDatabase) {
    // The file has the newer name but only the older tables, so the schema can't be told from the
    // file name.
    const QString path = dir.filePath("custom/statev2.sqlite");
    FixtureDatabase db(path);
    db.exec("CREATE TABLE projection_projects (project_id TEXT, title TEXT, workspace_root TEXT)");
    db.exec("CREATE TABLE projection_threads (thread_id TEXT, project_id TEXT, title TEXT, model_selection_json TEXT, "
            "worktree_path TEXT, settled_at TEXT, settled_override TEXT, snoozed_until TEXT, deleted_at TEXT, "
            "archived_at TEXT, updated_at INTEGER)");
    db.exec(insertProject().toUtf8().constData());
    // Thread a has a settled date, yet its "active" override keeps it; thread b has no date and is
    // dropped by its override alone.
    db.exec("INSERT INTO projection_threads VALUES "
            "('a', 'p1', 'Old schema', '{\"provider\":\"codex\"}', NULL, '2026-01-01', 'active', NULL, NULL, NULL, 1),"
            "('b', 'p1', 'Settled', '{}', NULL, NULL, 'settled', NULL, NULL, NULL, 2)");
    const auto sessions = T3CodeThreads::load(instance, std::nullopt, path, now, dir.path());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].agent, "Codex");
    // No environment-id file exists in this test, so the session comes without a link but is still
    // listed.
    EXPECT_EQ(sessions[0].activationURL, std::nullopt);
    EXPECT_EQ(T3CodeThreads::load(instance, std::nullopt, dir.filePath("absent.sqlite"), now, dir.path()).size(), 0u);

    // Without a database among the open files, the older "state.sqlite" of the state folder.
    FixtureDatabase older(dir.filePath(".t3/userdata/state.sqlite"));
    older.exec("CREATE TABLE projection_projects (project_id TEXT, title TEXT, workspace_root TEXT)");
    older.exec("CREATE TABLE projection_threads (thread_id TEXT, project_id TEXT, title TEXT, model_selection_json TEXT, "
               "worktree_path TEXT, settled_at TEXT, settled_override TEXT, snoozed_until TEXT, deleted_at TEXT, "
               "archived_at TEXT, updated_at INTEGER)");
    older.exec(insertProject().toUtf8().constData());
    older.exec("INSERT INTO projection_threads VALUES ('v1', 'p1', 'From v1', '{\"provider\":\"gemini\"}', NULL, NULL, NULL, "
               "NULL, NULL, NULL, 1)");
    // The provider is read from model_selection_json here, where the newer schema has a column for
    // it.
    const auto v1 = T3CodeThreads::load(instance, std::nullopt, std::nullopt, now, dir.path());
    ASSERT_EQ(v1.size(), 1u);
    EXPECT_EQ(v1[0].agent, "Gemini CLI");
    EXPECT_EQ(v1[0].threadTitle, "From v1");
}

} // namespace
} // namespace zentrope
