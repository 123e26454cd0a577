#pragma once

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

// Send to a terminal agent in real terminals: a stand-in agent (raw mode, bracketed paste, every
// byte logged) runs in one, and a plain stand-in of the same kind, in front, logs what it gets
// too. The run scans the desktop for the agent as the application does.

namespace zentrope {

using namespace std::chrono_literals;
using testing::spinEventLoop;
using testing::waitUntil;

inline QByteArray readAll(const QString& path) {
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
    static QString clipboardText(const QString& selection = QStringLiteral("clipboard")) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection, QStringLiteral("-o")});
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


} // namespace zentrope
