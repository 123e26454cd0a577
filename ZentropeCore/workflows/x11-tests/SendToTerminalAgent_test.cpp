#include "TerminalAgentFixture.h"

namespace zentrope {
namespace {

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
    // Leaves time for a surplus key press to arrive, which the exact comparison of the bytes below
    // would then catch.
    spinEventLoop(300ms);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    // 0x16 is the control character a terminal sends for Ctrl+V (V is 0x56, and its low five bits
    // are 0x16). Exactly one byte means one press and no pasted text.
    EXPECT_EQ(readAll(logs + QStringLiteral("/claude.bytes")), QByteArray("\x16"));
    const QStringList lines = QString::fromUtf8(readAll(events)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The image read from the clipboard must have as many bytes as the delivered file.
    EXPECT_TRUE(lines.contains(QStringLiteral("image %1").arg(QFileInfo(path).size()))) << lines.join('\n').toStdString();
    // The same clipboard must also answer text requests with the path, under each of the target
    // names an X11 program may ask for.
    for (const char* target : {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"})
        EXPECT_TRUE(lines.contains(QStringLiteral("text %1 %2").arg(QLatin1String(target), path)))
            << target << "\n" << lines.join('\n').toStdString();
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.first().startsWith("Sent to my shop.v2 · Claude Code")) << toasts.join(" | ").toStdString();
}

// A terminal puts ESC[200~ before and ESC[201~ after a paste when the program has turned on
// bracketed paste. Waiting for the end mark ensures the whole path is in the log before it is
// compared.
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
    // Comparing the whole log shows that the path came once and that no Return or other key
    // followed it.
    EXPECT_EQ(readAll(bytes), "\x1b[200~" + path.toUtf8() + "\x1b[201~");
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
}

// One xfce4-terminal process serves every window and tab; each window tells its programs which
// window it is (WINDOWID), and with one tab to a window that window shows the agent for certain.
class SendToXfceTerminalAgent : public SendToTerminalAgent {
protected:
    void SetUp() override {
        SendToTerminalAgent::SetUp();
        // GTEST_SKIP in the base only returns from the base's SetUp, so the skip has to be checked
        // again here.
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable(QStringLiteral("xfce4-terminal")).isEmpty())
            GTEST_SKIP() << "needs xfce4-terminal (scripts/setup)";
    }
    // Also runs after a skip, when second was never started; kill and waitForFinished then have
    // nothing to do.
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
        // Shows that the second launch joined the server as asked: a tab leaves the count at 1, a
        // window raises it to 2.
        ASSERT_TRUE(waitUntil([&] { return windowsOf(bystander.processId()).size() == (asTab ? 1u : 2u); }, 30s));
    }
    QProcess second;
    std::uint32_t firstWindow = 0;
};

// Both windows belong to one process, so the process id alone cannot tell them apart; the session
// must still name the second window.
TEST_F(SendToXfceTerminalAgent, TheAgentsOwnWindowOfTheSharedServerGetsThePasteNotTheShellInFront) {
    open(QStringLiteral("bystander"), QStringLiteral("gemini"), false);
    // With the shell in front, a key sent to whichever window has the focus would land in the
    // bystander's log.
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
    // The one window holds both tabs, so it cannot be taken as showing the agent, and no host
    // window is reported.
    EXPECT_FALSE(session->hostWindow);
    send(*session);
    // There is no event to wait for when nothing should happen, so a fixed second gives a wrong
    // key press time to show up.
    spinEventLoop(1s);
    const QString path = delivered();
    ASSERT_FALSE(path.isEmpty());
    // The path has to be on the clipboard already, since the person is told to paste it by hand.
    EXPECT_EQ(clipboardText(), path);
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
    EXPECT_EQ(readAll(logs + QStringLiteral("/gemini.bytes")), QByteArray());
    // Comparing the whole list also rules out a "Sent to" toast.
    EXPECT_EQ(toasts, QStringList{"Copied. Press Ctrl+Shift+V in the terminal running Gemini CLI."});
}

// An agent inside tmux: its process descends from the tmux server, which owns no window; the
// terminal of the pane's one attached client shows it.
TEST_F(SendToTerminalAgent, AnAgentInTmuxGetsTheKeyInTheXtermOfItsAttachedClient) {
    if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) GTEST_SKIP() << "needs tmux (scripts/setup)";
    const QString socket = dir.filePath(QStringLiteral("tmux.sock"));
    // The tmux server detaches from the xterm that started it and would outlive it. The destructor
    // ends it on every way out of the test, including a failed ASSERT, which returns early. The
    // socket in the test's own folder keeps other tmux servers out of reach.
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
    // The bystander's xterm goes in front, so the key arrives only if the client's window is found
    // and chosen.
    bringToFront(*other);
    const auto session = scanFor(QStringLiteral("Claude Code"));
    ASSERT_TRUE(session);
    // The pane and the window are separate findings: the first places the agent inside tmux, the
    // second is the xterm where the attached client shows it.
    ASSERT_TRUE(session->tmuxPane);
    ASSERT_TRUE(session->hostWindow);
    EXPECT_EQ(session->hostWindow->id, clientWindow);
    send(*session);
    const QString bytes = logs + QStringLiteral("/claude.bytes");
    ASSERT_TRUE(waitUntil([&] { return readAll(bytes) == "\x16"; }, 20s)) << readAll(bytes).toStdString() << toasts.join(" | ").toStdString();
    spinEventLoop(300ms);
    // Compared again after the pause, because the wait above ends at the first 0x16 and would miss
    // a second one.
    EXPECT_EQ(readAll(bytes), QByteArray("\x16"));
    EXPECT_EQ(readAll(logs + QStringLiteral("/bystander.bytes")), QByteArray());
}

} // namespace
} // namespace zentrope
