#include "AgentSessionScanner.h"
#include "CaptureWorkflowExecution.h"

#include "Input.h"
#include "TestSupport.h"
#include "WindowList.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Send to a terminal agent in a real xterm: a stand-in agent (raw mode, bracketed paste, every
// byte logged) runs in one xterm, and a plain xterm of the same class, opened first and in
// front, logs what it gets too. The run scans the desktop for the agent as the application does.

namespace zentrope {
namespace {

using namespace std::chrono_literals;
using testing::spinEventLoop;
using testing::waitUntil;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SendToTerminalAgent : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        if (!platform::Input::shared()->canPostKeys()) GTEST_SKIP() << "needs XTest";
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "needs xterm and xclip (scripts/setup)";
        // The working folder reads back with every symbolic link resolved.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("my shop.v2"))));
        project = QFileInfo(dir.filePath(QStringLiteral("my shop.v2"))).canonicalFilePath();
        logs = dir.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(logs));
    }
    void TearDown() override {
        for (QProcess* terminal : {&agentTerminal, &bystander}) {
            terminal->kill();
            terminal->waitForFinished();
        }
    }

    // The stand-in copied under `name`: the command that runs it.
    QStringList standIn(const QString& name) {
        const QString program = logs + QLatin1Char('/') + name;
        QFile::remove(program);
        EXPECT_TRUE(QFile::copy(QStringLiteral(FAKE_TERMINAL_AGENT), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return {QStringLiteral("/usr/bin/python3"), program};
    }
    bool isReady(const QString& name) const {
        return readAll(logs + QLatin1Char('/') + name + QStringLiteral(".events")).startsWith("ready");
    }
    // Starts a terminal program in the project folder, the stand-ins' log folder in its
    // environment.
    void launch(QProcess& terminal, const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AGENT_LOG_DIR"), logs);
        terminal.setProcessEnvironment(environment);
        terminal.setWorkingDirectory(project);
        terminal.start(program, arguments);
        EXPECT_TRUE(terminal.waitForStarted());
    }
    // The windows of a process, front to back.
    static std::vector<std::uint32_t> windowsOf(qint64 pid) {
        std::vector<std::uint32_t> found;
        if (const auto windows = platform::WindowList::shared()->windows({})) {
            for (const platform::WindowInfo& w : *windows)
                if (w.processID == pid) found.push_back(w.id);
        }
        return found;
    }

    // Starts an xterm running the stand-in under `name` in the project folder; its window's id.
    std::optional<std::uint32_t> startTerminal(QProcess& terminal, const QString& name) {
        launch(terminal, QStringLiteral("xterm"),
               QStringList{QStringLiteral("-geometry"), QStringLiteral("80x20+100+100"), QStringLiteral("-T"), name,
                           QStringLiteral("-e")} +
                   standIn(name));
        std::optional<std::uint32_t> window;
        waitUntil(
            [&] {
                const auto windows = windowsOf(terminal.processId());
                if (!windows.empty()) window = windows.back();
                return window && isReady(name);
            },
            20s);
        return window;
    }
    void bringToFront(std::uint32_t window) {
        auto workspace = platform::Workspace::shared();
        ASSERT_TRUE(workspace->activateWindow(window));
        ASSERT_TRUE(waitUntil([&] { return workspace->activeWindow() == window; }, 10s));
    }
    // What the clipboard's text is, as another program reads it; this process owns the
    // clipboard and answers it from its event loop.
    static QString clipboardText() {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
        waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10s);
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

    std::optional<AgentSession> scanFor(const QString& agent) {
        AgentSessionScanner::Services services = AgentSessionScanner::Services::live();
        services.homeDirectory = dir.path();
        std::optional<AgentSession> found;
        waitUntil(
            [&] {
                for (const AgentSession& s : AgentSessionScanner::scan(services))
                    if (s.projectURL.toLocalFile() == project && s.agent == agent) found = s;
                return found.has_value();
            },
            20s);
        return found;
    }

    // One Send to step whose picker hands over the session; waits until the run let go.
    void send(const AgentSession& session) {
        CaptureWorkflowAction sendTo(CaptureWorkflowActionKind::sendTo);
        sendTo.pasteDelay = 0.2;
        CaptureWorkflow workflow;
        workflow.actions = {sendTo};
        CaptureWorkflowExecution::Services services = CaptureWorkflowExecution::Services::live();
        services.runningApps = [] { return std::vector<RunningApp>{}; };
        services.agentSessions = [session] { return std::vector<AgentSession>{session}; };
        services.chooseTarget = [session](const QUuid&, const std::vector<AgentSession>&, const std::vector<RunningApp>&,
                                          const std::optional<Rect>&, CaptureWorkflowExecution::TargetCompletion completion) {
            completion(SendToTarget(session));
        };
        services.copyCapture = [](const ActiveCapture&) { return true; };
        services.countUsage = [](const QString&) {};
        services.nextCounter = [] { return std::int64_t(1); };
        services.showToast = [this](const QString& text, double) { toasts << text; };
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        auto execution = std::make_shared<CaptureWorkflowExecution>(workflow, ActiveCapture(makeImageRef(image)),
                                                                    CaptureWorkflowMode::area, false, std::nullopt,
                                                                    QDateTime::currentDateTime(), services);
        std::weak_ptr<CaptureWorkflowExecution> run = execution;
        execution->start();
        execution.reset();
        ASSERT_TRUE(waitUntil([&] { return run.expired(); }, 30s));
    }

    // The one capture in the project's inbox.
    QString delivered() const {
        const QStringList files = QDir(project + QStringLiteral("/.zentrope"))
                                      .entryList({QStringLiteral("Zentrope-*.png")}, QDir::Files);
        return files.size() == 1 ? project + QStringLiteral("/.zentrope/") + files.front() : QString();
    }

    // The plain xterm first and in front, as the user left it; then the agent's own xterm.
    void openBothWithTheBystanderInFront(const QString& agentName) {
        const auto other = startTerminal(bystander, QStringLiteral("bystander"));
        ASSERT_TRUE(other);
        ASSERT_TRUE(startTerminal(agentTerminal, agentName));
        bringToFront(*other);
    }

    QTemporaryDir dir;
    QString project;
    QString logs;
    QProcess bystander;
    QProcess agentTerminal;
    QStringList toasts;
};

TEST_F(SendToTerminalAgent, ClaudeCodeInItsOwnXtermGetsCtrlVWithTheImageOnTheClipboard) {
    openBothWithTheBystanderInFront(QStringLiteral("claude"));
    const auto session = scanFor(QStringLiteral("Claude Code"));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->hostWindow);
    EXPECT_EQ(session->hostWindow->process, agentTerminal.processId());
    EXPECT_EQ(session->hostWindow->windowClass, "XTerm");

    send(*session);
    const QString events = logs + QStringLiteral("/claude.events");
    ASSERT_TRUE(waitUntil([&] { return readAll(events).contains("image "); }, 20s))
        << readAll(events).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readAll(logs + QStringLiteral("/claude.bytes")), QByteArray("\x16"));
    const QStringList lines = QString::fromUtf8(readAll(events)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("image %1").arg(QFileInfo(path).size()))) << lines.join('\n').toStdString();
    for (const char* target : {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"})
        EXPECT_TRUE(lines.contains(QStringLiteral("text %1 %2").arg(QLatin1String(target), path)))
            << target << "\n" << lines.join('\n').toStdString();
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.first().startsWith("Sent to my shop.v2 · Claude Code")) << toasts.join(" | ").toStdString();
}

TEST_F(SendToTerminalAgent, ATextAgentInItsOwnXtermGetsThePathAsABracketedPaste) {
    openBothWithTheBystanderInFront(QStringLiteral("gemini"));
    const auto session = scanFor(QStringLiteral("Gemini CLI"));
    ASSERT_TRUE(session);
    send(*session);
    const QString bytes = logs + QStringLiteral("/gemini.bytes");
    ASSERT_TRUE(waitUntil([&] { return readAll(bytes).endsWith("\x1b[201~"); }, 20s))
        << readAll(bytes).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readAll(bytes), "\x1b[200~" + path.toUtf8() + "\x1b[201~");
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
}

// One xfce4-terminal process serves every window and tab; each window tells its programs which
// window it is (WINDOWID), and with one tab to a window that window shows the agent for certain.
class SendToXfceTerminalAgent : public SendToTerminalAgent {
protected:
    void SetUp() override {
        SendToTerminalAgent::SetUp();
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-terminal")).isEmpty())
            GTEST_SKIP() << "needs xfce4-terminal (scripts/setup)";
    }
    void TearDown() override {
        SendToTerminalAgent::TearDown();
        second.kill();
        second.waitForFinished();
    }
    // The server's first window with the first stand-in; the second one opened by a second
    // launch, which hands it to the server and ends, as a desktop launcher does.
    void open(const QString& first, const QString& then, bool asTab) {
        launch(bystander, QStringLiteral("xfce4-terminal"),
               QStringList{QStringLiteral("--hide-menubar"), QStringLiteral("-x")} + standIn(first));
        ASSERT_TRUE(waitUntil([&] { return windowsOf(bystander.processId()).size() == 1 && isReady(first); }, 30s));
        firstWindow = windowsOf(bystander.processId()).front();
        launch(second, QStringLiteral("xfce4-terminal"),
               (asTab ? QStringList{QStringLiteral("--tab")} : QStringList{QStringLiteral("--window")}) +
                   QStringList{QStringLiteral("-x")} + standIn(then));
        ASSERT_TRUE(waitUntil([&] { return isReady(then); }, 30s));
        ASSERT_TRUE(waitUntil([&] { return windowsOf(bystander.processId()).size() == (asTab ? 1u : 2u); }, 30s));
    }
    QProcess second;
    std::uint32_t firstWindow = 0;
};

TEST_F(SendToXfceTerminalAgent, TheAgentsOwnWindowOfTheSharedServerGetsThePasteNotTheShellInFront) {
    open(QStringLiteral("bystander"), QStringLiteral("gemini"), false);
    bringToFront(firstWindow);
    const auto session = scanFor(QStringLiteral("Gemini CLI"));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->hostWindow);
    EXPECT_NE(session->hostWindow->id, firstWindow);
    send(*session);
    const QString bytes = logs + QStringLiteral("/gemini.bytes");
    ASSERT_TRUE(waitUntil([&] { return readAll(bytes).endsWith("\x1b[201~"); }, 20s))
        << readAll(bytes).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    EXPECT_EQ(readAll(bytes), "\x1b[200~" + delivered().toUtf8() + "\x1b[201~");
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    EXPECT_EQ(toasts.last(), "Sent to " + session->title());
}

TEST_F(SendToXfceTerminalAgent, AnAgentInATabBehindTheShellGetsNothingPressedAndThePersonIsToldWhatToPress) {
    // The agent's tab first, the shell's tab opened after it and so in front, in one window.
    open(QStringLiteral("gemini"), QStringLiteral("bystander"), true);
    const auto session = scanFor(QStringLiteral("Gemini CLI"));
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->hostWindow);
    send(*session);
    spinEventLoop(1s);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(clipboardText(), path);
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    EXPECT_EQ(readAll(logs + QStringLiteral("/gemini.bytes")), QByteArray());
    EXPECT_EQ(toasts, QStringList{"Copied. Press Ctrl+Shift+V in the terminal running Gemini CLI."});
}

// An agent inside tmux: its process descends from the tmux server, which owns no window; the
// terminal of the pane's one attached client shows it.
TEST_F(SendToTerminalAgent, AnAgentInTmuxGetsTheKeyInTheXtermOfItsAttachedClient) {
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) GTEST_SKIP() << "needs tmux (scripts/setup)";
    const QString socket = dir.filePath(QStringLiteral("tmux.sock"));
    struct Server {
        QString socket;
        ~Server() { QProcess::execute(QStringLiteral("tmux"), {QStringLiteral("-S"), socket, QStringLiteral("kill-server")}); }
    } server{socket};
    const auto other = startTerminal(bystander, QStringLiteral("bystander"));
    ASSERT_TRUE(other);
    launch(agentTerminal, QStringLiteral("xterm"),
           QStringList{QStringLiteral("-geometry"), QStringLiteral("80x20+300+300"), QStringLiteral("-e"),
                       QStringLiteral("tmux"), QStringLiteral("-S"), socket, QStringLiteral("new-session"),
                       QStringLiteral("-c"), project} +
               standIn(QStringLiteral("claude")));
    ASSERT_TRUE(waitUntil([&] { return isReady(QStringLiteral("claude")) && !windowsOf(agentTerminal.processId()).empty(); }, 30s));
    const std::uint32_t clientWindow = windowsOf(agentTerminal.processId()).front();
    bringToFront(*other);
    const auto session = scanFor(QStringLiteral("Claude Code"));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->tmuxPane);
    ASSERT_TRUE(session->hostWindow);
    EXPECT_EQ(session->hostWindow->id, clientWindow);
    send(*session);
    const QString bytes = logs + QStringLiteral("/claude.bytes");
    ASSERT_TRUE(waitUntil([&] { return readAll(bytes) == "\x16"; }, 20s)) << readAll(bytes).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    EXPECT_EQ(readAll(bytes), QByteArray("\x16"));
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
}

} // namespace
} // namespace zentrope
