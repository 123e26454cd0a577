#include "TerminalAgentFixture.h"

#include <QTextStream>

// Terminals where one window shows one of several agents' terminals: kitty's tabs beside a
// held window of the same process, and GNU screen's windows inside one xterm.

namespace zentrope {
namespace {

// Writes a small text file.
bool write(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream(&file) << text;
    return file.flush();
}

// One kitty process: the agent in a tab behind a shell's tab of one window, and a window held
// open after its command ended.
class SendToKittyAgent : public SendToTerminalAgent {
protected:
    void SetUp() override {
        SendToTerminalAgent::SetUp();
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("kitty")).isEmpty()) GTEST_SKIP() << "needs kitty (scripts/setup)";
        group = QStringLiteral("zentrope-test-%1").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override {
        SendToTerminalAgent::TearDown();
        held.kill();
        held.waitForFinished();
    }
    QStringList kitty(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--config"), QStringLiteral("NONE"), QStringLiteral("--single-instance"),
                           QStringLiteral("--instance-group"), group} +
               arguments;
    }
    // The window with the two tabs, the shell's in front; then the held window.
    std::uint32_t open() {
        const QString session = logs + QStringLiteral("/tabs.kitty-session");
        // Tabs start in kitty's own folder, the project. kitty shows a session's first tab unless
        // told otherwise; the window's title is its front tab's.
        const QString line = QStringLiteral("new_tab %1\nlaunch --title %1 %2\n");
        EXPECT_TRUE(write(session, line.arg(QStringLiteral("agent"), standIn(QStringLiteral("gemini")).join(' ')) +
                                       line.arg(QStringLiteral("shell"), standIn(QStringLiteral("bystander")).join(' ')) +
                                       QStringLiteral("focus\n")));
        launch(agentTerminal, QStringLiteral("kitty"), kitty({QStringLiteral("--session"), session}));
        std::vector<std::uint32_t> windows;
        EXPECT_TRUE(waitUntil(
            [&] {
                windows = windowsOf(agentTerminal.processId());
                return windows.size() == 1 && isReady(QStringLiteral("gemini")) && isReady(QStringLiteral("bystander"));
            },
            30s));
        if (windows.size() != 1) return 0;
        launch(held, QStringLiteral("kitty"), kitty({QStringLiteral("--hold"), QStringLiteral("/usr/bin/true")}));
        EXPECT_TRUE(waitUntil([&] { return windowsOf(agentTerminal.processId()).size() == 2; }, 30s));
        // The held window takes the focus once its command ended.
        spinEventLoop(1s);
        return windows.front();
    }
    static QString titleOf(std::uint32_t window) {
        if (const auto windows = platform::WindowList::shared()->windows({})) {
            for (const platform::WindowInfo& w : *windows)
                if (w.id == window) return w.title;
        }
        return {};
    }
    QString group;
    QProcess held;
};

TEST_F(SendToKittyAgent, AnAgentInATabBesideAHeldWindowGetsNothingPressedAndThePersonIsToldTheKey) {
    const std::uint32_t tabs = open();
    ASSERT_NE(tabs, 0u);
    bringToFront(tabs);
    ASSERT_EQ(titleOf(tabs), "shell");
    const auto session = scanFor(QStringLiteral("Gemini CLI"));
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->hostWindow);
    EXPECT_EQ(session->terminalClass, "kitty");
    send(*session);
    spinEventLoop(1s);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    EXPECT_EQ(readAll(logs + QStringLiteral("/gemini.bytes")), QByteArray());
    EXPECT_EQ(toasts, QStringList{"Copied. Press Ctrl+Shift+V in the terminal running Gemini CLI."});
    EXPECT_EQ(clipboardText(QStringLiteral("primary")), path);
}

// GNU screen in an xterm, the agent in window 0 and a shell in window 1, the current one.
class SendToScreenAgent : public SendToTerminalAgent {
protected:
    void SetUp() override {
        SendToTerminalAgent::SetUp();
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("screen")).isEmpty()) GTEST_SKIP() << "needs screen (scripts/setup)";
        name = QStringLiteral("zentrope-test-%1").arg(QCoreApplication::applicationPid());
    }
    void TearDown() override {
        QProcess::execute(QStringLiteral("screen"), {QStringLiteral("-S"), name, QStringLiteral("-X"), QStringLiteral("quit")});
        SendToTerminalAgent::TearDown();
        second.kill();
        second.waitForFinished();
    }
    // The session's windows, the last one current; their stand-ins ready.
    std::uint32_t open(const QStringList& agents) {
        QString rc;
        for (qsizetype i = 0; i < agents.size(); ++i)
            rc += QStringLiteral("screen -t %1 %2 %3\n").arg(agents[i]).arg(i).arg(standIn(agents[i]).join(' '));
        const QString file = logs + QStringLiteral("/screenrc");
        EXPECT_TRUE(write(file, rc));
        launch(agentTerminal, QStringLiteral("xterm"),
               {QStringLiteral("-geometry"), QStringLiteral("80x20+300+300"), QStringLiteral("-e"), QStringLiteral("screen"),
                QStringLiteral("-S"), name, QStringLiteral("-c"), file});
        EXPECT_TRUE(waitUntil(
            [&] {
                return !windowsOf(agentTerminal.processId()).empty() &&
                       std::all_of(agents.begin(), agents.end(), [&](const QString& agent) { return isReady(agent); });
            },
            30s));
        const auto windows = windowsOf(agentTerminal.processId());
        return windows.empty() ? 0 : windows.front();
    }
    QString name;
    QProcess second;
};

TEST_F(SendToScreenAgent, AnAgentInABackgroundWindowIsSelectedBeforeTheKeyGoesIn) {
    const std::uint32_t xterm = open({QStringLiteral("claude"), QStringLiteral("bystander")});
    ASSERT_NE(xterm, 0u);
    bringToFront(xterm);
    const auto session = scanFor(QStringLiteral("Claude Code"));
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->screenWindow);
    EXPECT_EQ(session->screenWindow->number, "0");
    ASSERT_TRUE(session->hostWindow);
    EXPECT_EQ(session->hostWindow->id, xterm);
    send(*session);
    const QString bytes = logs + QStringLiteral("/claude.bytes");
    ASSERT_TRUE(waitUntil([&] { return readAll(bytes) == "\x16"; }, 20s))
        << readAll(bytes).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    EXPECT_EQ(readAll(bytes), QByteArray("\x16"));
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    EXPECT_EQ(toasts.last(), "Sent to " + session->title());
}

TEST_F(SendToScreenAgent, WithTwoDisplaysNothingIsPressedAndTheNamedKeyPastesThePathInXterm) {
    const std::uint32_t xterm = open({QStringLiteral("gemini")});
    ASSERT_NE(xterm, 0u);
    // A second xterm shows the same session: which display the person looks at cannot be told.
    launch(second, QStringLiteral("xterm"),
           {QStringLiteral("-geometry"), QStringLiteral("80x20+600+100"), QStringLiteral("-e"), QStringLiteral("screen"),
            QStringLiteral("-x"), name});
    ASSERT_TRUE(waitUntil([&] { return !windowsOf(second.processId()).empty(); }, 30s));
    spinEventLoop(500ms);
    bringToFront(xterm);
    const auto session = scanFor(QStringLiteral("Gemini CLI"));
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->screenWindow);
    EXPECT_FALSE(session->hostWindow);
    send(*session);
    spinEventLoop(1s);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    const QString bytes = logs + QStringLiteral("/gemini.bytes");
    EXPECT_EQ(readAll(bytes), QByteArray());
    EXPECT_EQ(toasts, QStringList{"Copied. Press Shift+Insert in the terminal running Gemini CLI."});
    // The key named pastes the path in the xterm (screen passes it on as typed text).
    ASSERT_TRUE(platform::Input::shared()->postPasteKey(platform::PasteKey::shiftInsert));
    EXPECT_TRUE(waitUntil([&] { return readAll(bytes).contains(path.toUtf8()); }, 20s)) << readAll(bytes).toStdString();
}

} // namespace
} // namespace zentrope
