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

    // Starts an xterm running the stand-in under `name` in the project folder; its window's id.
    std::optional<std::uint32_t> startTerminal(QProcess& terminal, const QString& name) {
        const QString program = logs + QLatin1Char('/') + name;
        QFile::remove(program);
        if (!QFile::copy(QStringLiteral(FAKE_TERMINAL_AGENT), program)) return std::nullopt;
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("AGENT_LOG_DIR"), logs);
        terminal.setProcessEnvironment(environment);
        terminal.setWorkingDirectory(project);
        terminal.start(QStringLiteral("xterm"), {QStringLiteral("-geometry"), QStringLiteral("80x20+100+100"),
                                                 QStringLiteral("-T"), name, QStringLiteral("-e"), QStringLiteral("/usr/bin/python3"), program});
        if (!terminal.waitForStarted()) return std::nullopt;
        std::optional<std::uint32_t> window;
        waitUntil(
            [&] {
                const auto windows = platform::WindowList::shared()->windows({});
                if (windows) {
                    for (const platform::WindowInfo& w : *windows)
                        if (w.processID == terminal.processId()) window = w.id;
                }
                return window && readAll(logs + QLatin1Char('/') + name + QStringLiteral(".events")).startsWith("ready");
            },
            20s);
        return window;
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
        auto workspace = platform::Workspace::shared();
        ASSERT_TRUE(workspace->activateWindow(*other));
        ASSERT_TRUE(waitUntil([&] { return workspace->activeWindow() == other; }, 10s));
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

} // namespace
} // namespace zentrope
