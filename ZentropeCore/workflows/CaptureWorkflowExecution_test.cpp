/*
 * Drives whole runs against fakes and checks what reached the clipboard, the disk, the toasts and
 * the keyboard. A test sets fields of the fixture, which the services read at the moment they are
 * called, and then calls run(), which waits until the execution has been freed, so the checks that
 * follow see a finished run. The fields keep adding up when a test runs several workflows, so a
 * test either clears what it compares or counts on from the earlier total.
 */
#include "CaptureWorkflowExecution.h"

#include "Clipboard.h"
#include "FakeWorkspace.h"
#include "MemoryClipboard.h"
#include "RefusingClipboard.h"
#include "TestSupport.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Kind = CaptureWorkflowActionKind;

// A run's world: a memory clipboard, a fake desktop and keyboard, a scripted picker and a
// temporary folder for saves.
struct RunFixture : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    // The last number handed out: it is raised before it is returned, so the first save of a fresh
    // fixture gets 1.
    std::int64_t counter = 0;
    int copies = 0;
    bool copiesSucceed = true;
    int outputsLeft = 0;
    std::vector<QString> counted;
    std::vector<std::pair<QString, double>> toasts;
    int presses = 0;
    std::vector<platform::PasteKey> keys;
    std::optional<std::uint32_t> activeWindow;
    std::vector<std::uint32_t> openedWindows;
    bool keysAllowed = true;
    // The process the fake keyboard reports as being in front. The apps and host windows in these
    // tests use 42 as well, so they count as in front until a test changes this.
    std::optional<std::int64_t> frontmost = 42;
    std::vector<RunningApp> apps;
    std::vector<AgentSession> sessions;
    // The scripted picker's answer; empty stands for a picker closed without a choice.
    std::optional<SendToTarget> choice;
    std::vector<std::pair<QByteArray, QString>> delivered;
    // While this or the next function is unset, its service answers false, as if the pane or
    // window could not be shown.
    std::function<bool(const TmuxPane&)> showPane;
    std::function<bool(const GnuScreenWindow&)> showScreenWindow;

    void SetUp() override { platform::Clipboard::setGeneral(clipboard); }
    // The general clipboard is shared by the whole process, so it is cleared to keep this test's
    // contents away from the next one.
    void TearDown() override { platform::Clipboard::setGeneral(nullptr); }

    // With the default template, a capture in area mode and a counter of 5 give "Area 005.png".
    CaptureWorkflowAction save(QString fileNameTemplate = "{mode} {counter}") const {
        CaptureWorkflowAction action(Kind::save);
        action.folderPath = folder.path();
        action.fileNameTemplate = std::move(fileNameTemplate);
        return action;
    }

    CaptureWorkflowExecution::Services services() {
        CaptureWorkflowExecution::Services s;
        // Counts refused copies too, and does not touch the memory clipboard: what the tests find
        // there was put there by a path or Send to step.
        s.copyCapture = [this](const ActiveCapture&) {
            ++copies;
            return copiesSucceed;
        };
        s.onOutputLeft = [this] { ++outputsLeft; };
        s.countUsage = [this](const QString& feature) { counted.push_back(feature); };
        s.showToast = [this](const QString& text, double seconds) { toasts.emplace_back(text, seconds); };
        s.nextCounter = [this] { return ++counter; };
        s.workspace = workspace;
        s.runningApps = [this] { return apps; };
        s.agentSessions = [this] { return sessions; };
        // Answers before it returns, so no test has to wait for a person.
        s.chooseTarget = [this](const QUuid&, const std::vector<AgentSession>&, const std::vector<RunningApp>&,
                                const std::optional<Rect>&, CaptureWorkflowExecution::TargetCompletion completion) {
            completion(choice);
        };
        s.bringAppForward = [](const RunningApp&, std::function<void(bool)> completion) { completion(true); };
        // The live inbox writer, into the temporary project folder.
        const auto live = CaptureWorkflowExecution::Services::live().deliverToInbox;
        // Notes the image and folder before writing, so a test can compare the file with the bytes
        // that were handed over.
        s.deliverToInbox = [this, live](const QByteArray& png, const QString& folder) {
            delivered.emplace_back(png, folder);
            return live(png, folder);
        };
        s.keyboard.isAllowed = [this] { return keysAllowed; };
        s.keyboard.press = [this](platform::PasteKey key) {
            ++presses;
            keys.push_back(key);
        };
        s.keyboard.frontmost = [this] { return frontmost; };
        s.keyboard.activeWindow = [this] { return activeWindow; };
        s.showTmuxPane = [this](const TmuxPane& pane) { return showPane && showPane(pane); };
        s.showScreenWindow = [this](const GnuScreenWindow& window) { return showScreenWindow && showScreenWindow(window); };
        // Opening a window succeeds at once, whatever the window. Whether it is really in front is
        // decided separately by activeWindow.
        s.openHostWindow = [this](const HostWindow& window, std::function<void(std::optional<std::int64_t>)> done) {
            openedWindows.push_back(window.id);
            done(window.process);
        };
        // The services not set here, such as focusPane and openHost, are empty functions, and
        // calling one without a check would throw.
        return s;
    }

    // Runs the steps and waits until the run let go of itself.
    void run(std::vector<CaptureWorkflowAction> actions) {
        CaptureWorkflow workflow;
        workflow.actions = std::move(actions);
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        auto execution = std::make_shared<CaptureWorkflowExecution>(workflow, ActiveCapture(makeImageRef(image)),
                                                                    CaptureWorkflowMode::area, false, std::nullopt,
                                                                    QDateTime::currentDateTime(), services());
        // A weak pointer can watch the run without keeping it alive.
        std::weak_ptr<CaptureWorkflowExecution> alive = execution;
        execution->start();
        // The fixture must give up its own reference, or the wait below could never succeed.
        execution.reset();
        // A failed assertion here only leaves this helper; the calling test still goes on to its
        // own checks.
        ASSERT_TRUE(testing::waitUntil([&] { return alive.expired(); }));
    }

    // Lists files only, sorted by name, so the folders in which agents receive their images do not
    // appear.
    QStringList saved() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(RunFixture, SavesCountUpAndShareTheRunsCounter) {
    // Starting from 4, the two saves take 5 and 6.
    counter = 4;
    run({save(), save()});
    EXPECT_EQ(saved(), (QStringList{"Area 005.png", "Area 006.png"}));
    EXPECT_EQ(counter, 6);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].first, "Saved Area 005.png");
    // Two saves in one run still count as a single use.
    EXPECT_EQ(counted, std::vector<QString>{"capture_workflows"});

    // Without a counter in the template both saves want the same name, and the second has to move
    // to a numbered one instead of replacing the first.
    run({save("Same"), save("Same")});
    EXPECT_TRUE(saved().contains("Same 2.png"));
}

TEST_F(RunFixture, SavedPathGoesOnTheClipboardAsAFile) {
    run({save(), CaptureWorkflowAction(Kind::copyPath), CaptureWorkflowAction(Kind::revealInFinder)});
    const QString path = folder.path() + "/Area 001.png";
    // Both forms of the path belong to one item; two items would look like two copied things.
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::uriList), QUrl::fromLocalFile(path).toEncoded());
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::plainText), path.toUtf8());
    EXPECT_EQ(workspace->revealed, std::vector<QString>{path});
}

TEST_F(RunFixture, APathTheClipboardRefusesIsReportedNotTakenAsCopied) {
    // Replaces the fixture's clipboard for this test only, as TearDown clears it in any case.
    platform::Clipboard::setGeneral(std::make_shared<platform::RefusingClipboard>());
    run({save(), CaptureWorkflowAction(Kind::copyPath)});
    // The first toast is the successful save's, the second comes from the refused path.
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].first, QStringLiteral("Could not copy the file path."));
}

TEST_F(RunFixture, FailedSaveCountsUpAndSilencesFileSteps) {
    QFile blocker(folder.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    CaptureWorkflowAction unwritable = save();
    // The parent of this folder is a regular file, so the folder cannot be created and the save
    // has to fail.
    unwritable.folderPath = folder.path() + "/file/sub";
    run({unwritable, CaptureWorkflowAction(Kind::copyPath), CaptureWorkflowAction(Kind::revealInFinder)});
    // The failed save has used up its number.
    EXPECT_EQ(counter, 1);
    // Only the save speaks: the two steps after it find no file and stay silent.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].first.startsWith("Could not save the capture: ")) << toasts[0].first.toStdString();
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_TRUE(workspace->revealed.empty());
    EXPECT_TRUE(counted.empty());
}

// A run tells once that its output left, and only when a copy, a save or a send succeeded: a
// frame alone, a copy the clipboard refused or a failed save leave nothing.
TEST_F(RunFixture, TellsThatItsOutputLeftOnlyWhenAnOutputSucceeded) {
    QFile blocker(folder.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    CaptureWorkflowAction unwritable = save();
    unwritable.folderPath = folder.path() + "/file/sub";
    CaptureWorkflowAction frame(Kind::frame);
    // Needs a preset that draws a frame. With one that draws none the step would return early, and
    // the "frame only" run would not be counted.
    frame.framePreset = std::int64_t(ShareReadyFramePreset::paper);
    const CaptureWorkflowAction copy(Kind::copy);
    // The last two fields differ in the first two rows: applying a frame is use of the feature,
    // but nothing has left the run. In the last row two outputs succeed and are still told once.
    const struct {
        const char* name;
        std::vector<CaptureWorkflowAction> actions;
        bool copiesSucceed;
        int told;
        bool counted;
    } cases[] = {
        {"frame only", {frame}, true, 0, true},
        {"refused copy", {frame, copy}, false, 0, true},
        {"failed save", {unwritable}, true, 0, false},
        {"copy", {copy}, true, 1, true},
        {"failed save, then copy", {unwritable, copy}, true, 1, true},
        {"save and copy", {save(), copy}, true, 1, true},
    };
    for (const auto& c : cases) {
        // Earlier cases would otherwise add to the totals, since the fixture outlives each run.
        outputsLeft = 0;
        counted.clear();
        copiesSucceed = c.copiesSucceed;
        run(c.actions);
        EXPECT_EQ(outputsLeft, c.told) << c.name;
        EXPECT_EQ(counted.size(), c.counted ? 1u : 0u) << c.name;
    }
}

TEST_F(RunFixture, OpenAppWithoutUsableApplication) {
    CaptureWorkflowAction open(Kind::openApp);
    // Asks for the app itself to be started, where no file's default app can stand in for the
    // missing one.
    open.opensSavedFile = false;
    open.appPath = folder.path() + "/gone.desktop";
    run({open, CaptureWorkflowAction(Kind::copy)});
    EXPECT_EQ(toasts.at(0).first, "Choose an app for Open app in Preferences.");
    // The copy after the failed step still ran.
    EXPECT_EQ(copies, 1);

    // Keeps opensSavedFile at its default. The app is missing again, but now there is a file, so
    // the desktop's own choice opens it and no app has to be chosen.
    CaptureWorkflowAction opensFile(Kind::openApp);
    opensFile.appPath = folder.path() + "/gone.desktop";
    run({save(), opensFile});
    EXPECT_EQ(workspace->openedFiles, std::vector<QString>{folder.path() + "/Area 001.png"});
}

TEST_F(RunFixture, AnAppThatCannotStartIsReportedWithTheReason) {
    // The entry has to exist as a file, or the step would stop at the missing app and never try to
    // start it.
    QFile entry(folder.path() + "/viewer.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n");
    entry.close();
    workspace->accepts = false;
    struct Case {
        bool opensSavedFile;
        QString reason;
        QString toast;
    };
    // Both ways of starting an app pass on the system's reason. Only the last case, with an empty
    // one, gets the general text.
    const Case cases[] = {
        {true, "execve: No such file or directory", "Could not open the app: execve: No such file or directory"},
        {false, "execve: Permission denied", "Could not open the app: execve: Permission denied"},
        {false, QString(), "Could not open the app: The application could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        workspace->failureReason = c.reason;
        CaptureWorkflowAction open(Kind::openApp);
        open.opensSavedFile = c.opensSavedFile;
        open.appPath = entry.fileName();
        toasts.clear();
        // Opening a saved file needs a save first; without one the step would be passed over in
        // silence.
        run(c.opensSavedFile ? std::vector<CaptureWorkflowAction>{save(), open} : std::vector<CaptureWorkflowAction>{open});
        ASSERT_FALSE(toasts.empty());
        // Looks at the last toast, because a save in the same run has shown its own before it.
        EXPECT_EQ(toasts.back().first, c.toast);
    }
}

TEST_F(RunFixture, PastingStepPressesOnceAfterItsDelay) {
    CaptureWorkflowAction pasting(Kind::sendTo);
    pasting.asksForTarget = false;
    // No delay, so the test does not have to wait before the key is pressed.
    pasting.pasteDelay = 0;
    run({CaptureWorkflowAction(Kind::copy), pasting});
    EXPECT_EQ(presses, 1);

    keysAllowed = false;
    run({CaptureWorkflowAction(Kind::copy), pasting, CaptureWorkflowAction(Kind::copy)});
    // Still the one press from the first run: without permission the key is not sent.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(toasts.back().first, L("Paste needs the Accessibility permission. Nothing was pasted."));
    // One copy from the first run and two from the second, which shows that the missing permission
    // did not end the run.
    EXPECT_EQ(copies, 3);
}

TEST_F(RunFixture, SendToAnApplicationPastesOnlyWhileItIsInFront) {
    CaptureWorkflowAction sendTo(Kind::sendTo);
    sendTo.pasteDelay = 0;
    // There are no apps and no sessions yet, so there is nothing to choose from.
    run({sendTo});
    EXPECT_EQ(toasts.at(0).first, "No open app found.");

    // Process 42 is also the one reported in front, so the key may be pressed.
    apps = {RunningApp{"Fixture", std::nullopt, std::nullopt, 42}};
    choice = SendToTarget(apps[0]);
    run({sendTo, save()});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(toasts.back().first, "Saved Area 001.png");
    // The Send to step finished before the save began, so its toast is the last but one.
    EXPECT_EQ(toasts.at(toasts.size() - 2).first, "Sent to Fixture");

    // Another window took the focus during the delay: nothing is pressed, nothing said to be
    // sent, and the run ends.
    frontmost = 7;
    toasts.clear();
    run({sendTo, save()});
    EXPECT_EQ(presses, 1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, "Copied. Fixture did not come forward: switch to it and press Ctrl+V.");
    // The counter has not moved since the run before, so the save after the failed Send to never
    // started.
    EXPECT_EQ(counter, 1);

    // Closing the picker ends the run without a word; an earlier step still counts it.
    choice.reset();
    counted.clear();
    run({CaptureWorkflowAction(Kind::copy), sendTo, save()});
    // The save after the closed picker did not run either.
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(counted, std::vector<QString>{"capture_workflows"});
}

TEST_F(RunFixture, SendToAnAgentDeliversAndPutsThePathOnTheClipboard) {
    CaptureWorkflowAction sendTo(Kind::sendTo);
    sendTo.pasteDelay = 0;
    // The session has no host window and at first no terminal class, so the run can neither bring
    // its terminal forward nor tell which key that terminal expects.
    AgentSession session;
    session.agent = "Gemini CLI";
    session.projectURL = QUrl::fromLocalFile(folder.path());
    session.inTerminal = true;
    sessions = {session};
    choice = SendToTarget(session);
    run({sendTo});
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].second, folder.path());
    // The bytes handed over start with the PNG signature, so they are an encoded image and not raw
    // pixels.
    EXPECT_TRUE(delivered[0].first.startsWith("\x89PNG"));
    const QString path = QString::fromUtf8(*clipboard->items().at(0).data(platform::ClipboardType::plainText));
    EXPECT_TRUE(path.startsWith(folder.path() + "/.zentrope/")) << path.toStdString();
    QFile inbox(path);
    ASSERT_TRUE(inbox.open(QIODevice::ReadOnly));
    // The path on the clipboard leads to a file with exactly the delivered bytes.
    EXPECT_EQ(inbox.readAll(), delivered[0].first);
    EXPECT_EQ(clipboard->items().at(0).data(platform::ClipboardType::uriList), QUrl::fromLocalFile(path).toEncoded());
    // The image too, for agents that attach it from the clipboard.
    EXPECT_EQ(clipboard->items().at(0).data(platform::ClipboardType::png), delivered[0].first);
    // No window is known to show the agent: nothing is pressed into whatever is in front, and
    // the person is told which key to press where.
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(openedWindows.empty());
    ASSERT_EQ(toasts.size(), 1u);
    // Nor is its terminal: the key that pastes the primary selection nearly everywhere, and the
    // path is there.
    EXPECT_EQ(toasts[0].first, "Copied. Press Shift+Insert in the terminal running Gemini CLI.");
    EXPECT_EQ(clipboard->selectionText(), path);

    // A tab of a known terminal: its own key, and the path in the primary selection all the same.
    session.terminalClass = "kitty";
    sessions = {session};
    choice = SendToTarget(session);
    toasts.clear();
    // Overwrites the path left by the first run, so the check below can pass only if this run
    // wrote its own.
    clipboard->writeSelectionText("before");
    run({sendTo});
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, "Copied. Press Ctrl+Shift+V in the terminal running Gemini CLI.");
    EXPECT_EQ(clipboard->selectionText(), QString::fromUtf8(*clipboard->items().at(0).data(platform::ClipboardType::plainText)));
    EXPECT_EQ(presses, 0);
}

TEST_F(RunFixture, SendToATerminalAgentActivatesItsWindowAndPressesWhatItExpects) {
    using platform::PasteKey;
    // The window to activate is always 12, while "active" is the one reported in front afterwards.
    // An empty "pressed" means that no key may be sent.
    struct Case {
        const char* name;
        QString agent;
        QString windowClass;
        std::optional<std::uint32_t> active;
        std::optional<PasteKey> pressed;
        bool selectionHoldsPath;
    };
    // The key depends on the agent first and the terminal second: Claude Code gets Ctrl+V even in
    // xterm, while an agent that takes text gets the key its terminal uses for pasting. Only those
    // text keys need the path in the primary selection.
    const Case cases[] = {
        {"Claude Code: ^V, it reads the image", "Claude Code", "XTerm", 12, PasteKey::controlV, false},
        {"a text agent in xterm: Shift+Insert", "Gemini CLI", "XTerm", 12, PasteKey::shiftInsert, true},
        {"a text agent elsewhere: Ctrl+Shift+V", "OpenCode", "kitty", 12, PasteKey::controlShiftV, true},
        // Another window of the same process in front (a second terminal window): nothing pressed.
        {"another window of the terminal", "Claude Code", "XTerm", 13, std::nullopt, false},
    };
    for (const Case& c : cases) {
        CaptureWorkflowAction sendTo(Kind::sendTo);
        sendTo.pasteDelay = 0;
        AgentSession session{c.agent, QUrl::fromLocalFile(folder.path())};
        session.inTerminal = true;
        // Process 42 stays in front in every case. In the last one only the window differs, 13
        // instead of 12, so comparing processes alone would wrongly press the key.
        session.hostWindow = HostWindow{42, 12, c.windowClass};
        choice = SendToTarget(session);
        sessions = {session};
        keys.clear();
        openedWindows.clear();
        toasts.clear();
        // A known text makes it visible whether the run touched the primary selection at all.
        clipboard->writeSelectionText("before");
        activeWindow = c.active;
        run({sendTo});
        // The right window is asked for even in the case where another one ends up in front.
        EXPECT_EQ(openedWindows, std::vector<std::uint32_t>{12}) << c.name;
        EXPECT_EQ(keys, c.pressed ? std::vector<PasteKey>{*c.pressed} : std::vector<PasteKey>{}) << c.name;
        const QString path = QString::fromUtf8(*clipboard->items().at(0).data(platform::ClipboardType::plainText));
        EXPECT_EQ(clipboard->selectionText() == path, c.selectionHoldsPath) << c.name;
        ASSERT_FALSE(toasts.empty()) << c.name;
        if (c.pressed) {
            EXPECT_EQ(toasts.back().first, "Sent to " + session.title()) << c.name;
        } else {
            EXPECT_EQ(toasts.back().first, "Copied. " + session.title() + " did not come forward: switch to it and press Ctrl+V.")
                << c.name;
            // An earlier toast must not have claimed success before the window was checked.
            EXPECT_FALSE(toasts.front().first.startsWith("Sent to")) << c.name;
        }
    }
}

TEST_F(RunFixture, AnAgentInAMultiplexerGetsTheKeyOnlyOnceItsWindowIsShown) {
    CaptureWorkflowAction sendTo(Kind::sendTo);
    sendTo.pasteDelay = 0;
    // The terminal's window is in front throughout, so the outcome depends only on whether the
    // multiplexer shows the agent's pane.
    activeWindow = 12;
    // The same checks run once for tmux and once for GNU screen.
    for (const bool inScreen : {false, true}) {
        AgentSession session{"Claude Code", QUrl::fromLocalFile(folder.path())};
        session.inTerminal = true;
        if (inScreen)
            session.screenWindow = GnuScreenWindow{"460.work", "0"};
        else
            session.tmuxPane = TmuxPane{"/tmp/tmux-1000/default", "%3"};
        session.hostWindow = HostWindow{42, 12, "XTerm"};
        choice = SendToTarget(session);
        sessions = {session};
        for (const bool shown : {false, true}) {
            std::vector<TmuxPane> panes;
            std::vector<GnuScreenWindow> windows;
            // Both functions refer to lists and a flag of this round, so they have to be set anew
            // before each run.
            showPane = [&](const TmuxPane& pane) {
                panes.push_back(pane);
                return shown;
            };
            showScreenWindow = [&](const GnuScreenWindow& window) {
                windows.push_back(window);
                return shown;
            };
            keys.clear();
            toasts.clear();
            run({sendTo});
            // Only the agent's own multiplexer is asked, and just once; the other one's list stays
            // empty.
            EXPECT_EQ(panes.size(), inScreen ? 0u : 1u);
            EXPECT_EQ(windows, inScreen ? std::vector<GnuScreenWindow>{*session.screenWindow} : std::vector<GnuScreenWindow>{});
            // With the pane hidden nothing is pressed, although the terminal is in front: the key
            // would land in whichever pane is showing.
            EXPECT_EQ(keys.size(), shown ? 1u : 0u);
            // The message for a hidden pane names the terminal and the key, since switching to the
            // window alone would not bring up the agent.
            EXPECT_EQ(toasts.back().first, shown ? "Sent to " + session.title()
                                                 : QString("Copied. Press Ctrl+V in the terminal running Claude Code."));
        }
    }
}

} // namespace
} // namespace zentrope
