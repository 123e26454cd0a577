// One scan over live processes: fake Claude Code and Codex agents running in terminals of a
// windowed host application, with their thread titles in a fixture home folder.

#include "AgentSessionScanner.h"
#include "AgentSessionsTestSupport.h"
#include "Processes.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace zentrope {
namespace {

using zentrope::testing::waitUntil;

// Ties the database row to the rollout file, whose name ends in the same id.
const QString threadUUID = QStringLiteral("0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");

// Runs the host application for as long as the object lives. `ready_` changes only while Qt
// delivers events, so whoever waits for it has to keep them flowing.
class Fixture {
public:
    Fixture(const QString& project, const QStringList& commands) {
        // A line that has only partly arrived stays in the buffer until its end comes, and `|=`
        // keeps an earlier "ready" when other output follows.
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) ready_ |= process_.readLine().trimmed() == "ready";
        });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The host needs an X11 window, since its WM_CLASS is what leads to the desktop entry; a
        // platform set for the test run itself, such as offscreen, would give none.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(ZENTROPE_AGENT_HOST_FIXTURE), QStringList{project} + commands);
    }
    ~Fixture() {
        // The fixture's terminals and their agents go with it.
        const qint64 pid = process_.processId();
        // `-P` finds processes by their parent, so this has to come before the host is killed:
        // afterwards its children would have another parent and be missed.
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-KILL"), QStringLiteral("-P"), QString::number(pid)});
        process_.kill();
        process_.waitForFinished();
    }
    bool ready() const { return ready_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    bool ready_ = false;
};

TEST(AgentSessionsLive, ScanListsAgentsInTerminalsWithProjectHostAndTitles) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("shop"))));
    // A process's working folder reads back with every symbolic link resolved, and the
    // temporary folder can lie behind one.
    const QString project = QFileInfo(home.filePath(QStringLiteral("shop"))).canonicalFilePath();
    // The host's desktop entry, found through its window's WM_CLASS.
    const QString data = home.filePath(QStringLiteral("data"));
    testing::writeFile(data + "/applications/zentrope-agent-host.desktop",
                       "[Desktop Entry]\nType=Application\nName=Fixture Terminal\nExec=true\n"
                       "StartupWMClass=zentrope_agent_host_fixture\n");
    // The lookup of desktop entries happens in this process, so the variable is set here and not
    // just for the host.
    qputenv("XDG_DATA_HOME", data.toUtf8());

    // The folder of a project is its path with each slash turned into a dash: /tmp/x/shop becomes
    // -tmp-x-shop. The file name s1 is the session that the fake agent names after `--resume`.
    const QString key = QString(project).replace('/', '-');
    testing::writeFile(home.filePath(".claude/projects/" + key + "/s1.jsonl"),
                       "{\"type\":\"summary\",\"summary\":\"Fix login\"}\n");
    {
        // The block ends the database object before the scan reads the file. `title` is NULL, so
        // the expected "Ship checkout" can only come from `name`.
        testing::FixtureDatabase db(home.filePath(".codex/state_5.sqlite"));
        db.exec("CREATE TABLE threads (id TEXT, name TEXT, title TEXT, cwd TEXT, archived INTEGER, updated_at INTEGER)");
        db.exec(("INSERT INTO threads VALUES ('" + threadUUID + "', 'Ship checkout', NULL, '" + project + "', 0, 1)")
                    .toUtf8()
                    .constData());
    }
    const QString rollout = home.filePath(".codex/sessions/rollout-2026-03-01T10-00-00-" + threadUUID + ".jsonl");
    testing::writeFile(rollout, "{}\n");

    // `exec -a` sets the name a process shows as its first argument. The `:` after `sleep` keeps
    // bash from replacing itself with its last command, which would lose the name and `--resume
    // s1`. The second command opens the rollout file as descriptor 3, which stays open across
    // `exec` and so links the process to its thread.
    Fixture fixture(project, {QStringLiteral("exec -a claude bash -c 'sleep 600; :' --resume s1"),
                              QStringLiteral("exec 3<'%1'; exec -a codex sleep 600").arg(rollout)});
    ASSERT_TRUE(waitUntil([&] { return fixture.ready(); }, std::chrono::seconds(20)));

    AgentSessionScanner::Services services = AgentSessionScanner::Services::live();
    services.homeDirectory = home.path();
    std::vector<AgentSession> sessions;
    QStringList seen;
    // The agents start a moment after the window shows.
    waitUntil(
        [&] {
            // Each attempt starts afresh, so only the last scan counts. A scan can also find
            // agents that really run on this machine, hence the filter by project; `seen` keeps
            // them all for the failure message.
            sessions.clear();
            seen.clear();
            for (const AgentSession& s : AgentSessionScanner::scan(services)) {
                seen.append(s.projectURL.toLocalFile() + QStringLiteral(": ") + s.title());
                if (s.projectURL.toLocalFile() == project) sessions.push_back(s);
            }
            // Two sessions are not enough: the wait goes on until both have a host name, as the
            // titles below contain it.
            return sessions.size() == 2 && sessions[0].hostName && sessions[1].hostName;
        },
        std::chrono::seconds(20));
    ASSERT_EQ(sessions.size(), 2u) << "project " << project.toStdString() << "; found:\n"
                                   << seen.join(QLatin1Char('\n')).toStdString();
    // Project, agent, host and thread title, in this order; the host part is the Name of the
    // desktop entry, not the window's title.
    EXPECT_EQ(sessions[0].title(), "shop · Claude Code · Fixture Terminal · Fix login");
    EXPECT_EQ(sessions[1].title(), "shop · Codex · Fixture Terminal · Ship checkout");
    for (const AgentSession& s : sessions) {
        EXPECT_TRUE(s.inTerminal);
        EXPECT_EQ(s.hostURL, QUrl::fromLocalFile(data + "/applications/zentrope-agent-host.desktop"));
    }
}

// As root the test starts a process under another user; otherwise it takes one that already runs,
// and is skipped if there is none.
TEST(AgentSessionsLive, AnotherUsersProcessIsListedWithoutArguments) {
    auto processes = platform::Processes::shared();
    QProcess other;
    std::int32_t otherPid = 0;
    if (::getuid() == 0) {
        other.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), QStringLiteral("sleep"), QStringLiteral("600")});
        ASSERT_TRUE(other.waitForStarted());
        // The process id stays the same while `setpriv` changes the user and then becomes `sleep`,
        // so a started process may still belong to root. The test waits until the list shows the
        // new user.
        waitUntil([&] {
            for (const auto& entry : processes->list())
                if (entry.pid == other.processId() && entry.effectiveUserID == 65534) return true;
            return false;
        });
        otherPid = std::int32_t(other.processId());
    } else {
        for (const auto& entry : processes->list())
            if (entry.effectiveUserID != ::getuid() && entry.pid > 1) otherPid = entry.pid;
    }
    if (otherPid == 0) GTEST_SKIP() << "no process of another user to look at";
    const auto rows = AgentSessionScanner::liveProcesses(*processes);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.pid == otherPid; });
    ASSERT_NE(row, rows.end());
    // An empty list, not an absent one: `arguments` is optional, and a missing value would fail
    // here.
    EXPECT_EQ(row->arguments, QStringList{});
    EXPECT_EQ(row->command, QString());
    EXPECT_TRUE(row->processName.has_value());
    // The counter-check: without it, a listing that left out the arguments of every process would
    // pass.
    const auto self = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.pid == ::getpid(); });
    ASSERT_NE(self, rows.end());
    EXPECT_FALSE(self->arguments->isEmpty());
    // True only if the root branch started the process; one that was merely found is left alone.
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        other.waitForFinished();
    }
}

} // namespace
} // namespace zentrope
