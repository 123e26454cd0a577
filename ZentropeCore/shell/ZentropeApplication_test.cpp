/*
 * Drives the application through start-up, quitting, reopening, its windows, hot keys, workflows,
 * reading results and image imports, with the fakes of ShellTest in place of the system. Tests
 * that need another service set it before the first app() or launched() call. They then act
 * through the application's methods or a callback it installed on a fake, and check what the fakes
 * recorded. Work that finishes on a later main-queue turn is awaited with settle() or waitUntil().
 */
#include "ZentropeApplicationTesting.h"

#include "ZentropeConfiguration.h"

#include <QFileInfo>

namespace zentrope::testing {
namespace {

using platform::ActivationPolicy;

class Lifecycle : public ShellTest {};

// Stands in for the preferences window and calls back into the application as that window would.
// The callbacks are installed by the application when it opens preferences, so a test must do that
// before using them.
class FakePreferences final : public PreferencesWindowControlling {
public:
    bool visible = false;
    int shows = 0;
    int workflowRefreshes = 0;
    std::optional<Pane> pane;
    std::function<void()> scanSettingsChanged;
    std::vector<ShortcutRegistrationIssue> shownIssues;

    void refreshShortcutStatus() override {
        // Sends the stored shortcuts through the application and keeps the issues it returns, so
        // shownIssues holds the result of the latest refresh, not a history.
        shownIssues = onShortcutsChanged(ZentropePreferencesStore::standard().shortcuts());
    }
    void show() override {
        ++shows;
        visible = true;
    }
    bool isVisible() const override { return visible; }
    void selectPane(Pane selected) override { pane = selected; }
    void refreshWorkflowPane() override { ++workflowRefreshes; }
    void setOnScanSettingsChanged(std::function<void()> callback) override { scanSettingsChanged = std::move(callback); }
};

TEST_F(Lifecycle, UpdaterNeedsAFeedAndAKeyAsText) {
    const QString feed = ZentropeConfiguration::updateFeedURLInfoKey;
    const QString key = ZentropeConfiguration::updatePublicKeyInfoKey;
    // Both entries have to be non-empty text. The number 42 could be converted to a string by
    // QVariant, so that case shows that the stored type counts, not just a non-empty conversion.
    const std::vector<std::pair<QVariantMap, bool>> cases{
        {{}, false},
        {{{feed, "https://example.invalid/feed"}, {key, ""}}, false},
        {{{feed, "https://example.invalid/feed"}, {key, 42}}, false},
        {{{feed, "https://example.invalid/feed"}, {key, "abc"}}, true},
    };
    for (const auto& [info, expected] : cases) EXPECT_EQ(ZentropeApplication::hasUpdaterConfiguration(info), expected);
}

TEST_F(Lifecycle, StartUpRestoresAFreshCaptureAndQuitDeletesIt) {
    const ActiveCapture staged(solidImage(30, 20), 2);
    // Staged before the application exists, so that start-up finds it as a capture left from an
    // earlier run.
    ASSERT_TRUE(TemporaryCaptureStore::stageActiveCapture(staged));
    select(PostCaptureSurface::editor);

    app().applicationDidFinishLaunching();
    EXPECT_EQ(policies.front(), ActivationPolicy::accessory);
    ASSERT_TRUE(app().activeCaptureStore().current());
    EXPECT_EQ(app().activeCaptureStore().current()->scale(), 2);
    EXPECT_TRUE(app().pinToScreenMenuItem()->isEnabled());
    EXPECT_TRUE(TemporaryCaptureStore::expiryTimerIsRunning());
    // With no key refused, all seven shortcuts register. The preferences test further down refuses
    // one and expects six.
    EXPECT_EQ(hotKeys->registered.size(), 7u);
    // The surface opens one main-queue turn later, on the setting read then.
    EXPECT_TRUE(editor->shown.empty());
    settle();
    EXPECT_EQ(editor->shown.size(), 1u);

    // Leaves a selection open, so that quitting has something to cancel and both the overlay and
    // the capture service can be seen to hear of it.
    app().captureArea();
    ASSERT_TRUE(selection->area);
    app().applicationWillTerminate();
    EXPECT_EQ(selection->cancels, 1);
    EXPECT_EQ(capture->cancels, 1);
    EXPECT_TRUE(hotKeys->registered.empty());
    EXPECT_FALSE(QFileInfo::exists(TemporaryCaptureStore::folder() + "/active.png"));
    EXPECT_FALSE(TemporaryCaptureStore::expiryTimerIsRunning());
}

TEST_F(Lifecycle, HotKeyPressesReachTheCommands) {
    app().applicationDidFinishLaunching();
    hotKeys->press(GlobalShortcutManager::identifier(ZentropeShortcutAction::fullDisplay));
    // The command may run on a later turn than the key press, so the test waits for the call
    // instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return !capture->calls.empty(); }));
}

TEST_F(Lifecycle, ReopenBringsTheWindowThatKeepsTheTaskbarEntry) {
    struct Review final : PrivateHandoffReviewing {
        int shows = 0;
        void showReview() override {}
        void showWindow() override { ++shows; }
        void close() override {}
    };
    auto review = std::make_shared<Review>();
    services.makePrivateHandoff = [&](const ActiveCapture&, const PrivateHandoffDetection&, RedactionStyle) { return review; };
    launched();
    // With neither a board nor a review, no window is brought forward and the result equals the
    // argument.
    EXPECT_TRUE(app().applicationShouldHandleReopen(true));
    EXPECT_FALSE(app().applicationShouldHandleReopen(false));

    app().showHandoffBoard();
    // Only the difference matters: showHandoffBoard has already shown the board, and reopening
    // must add exactly one to that.
    const int boardShows = board->shows;
    EXPECT_TRUE(app().applicationShouldHandleReopen(false));
    EXPECT_EQ(board->shows, boardShows + 1);

    app().showPrivateHandoff(ActiveCapture(solidImage(4, 4)));
    EXPECT_TRUE(app().applicationShouldHandleReopen(false));
    EXPECT_EQ(review->shows, 1);
    // Board and review both exist now. The review is the one brought forward and the board's count
    // stays where it was.
    EXPECT_EQ(board->shows, boardShows + 1);
}

TEST_F(Lifecycle, TheTaskbarEntryStaysWhileABoardExistsAndGoesWithIt) {
    launched().showHandoffBoard();
    // The fake board has no window and no visible state, so the taskbar entry here depends on the
    // board existing, not on it being on screen.
    EXPECT_EQ(policies.back(), ActivationPolicy::regular);
    EXPECT_TRUE(app().editorKeepsDockIconVisible());
    board->onDiscard();
    EXPECT_FALSE(app().handoffBoardController());
    EXPECT_EQ(policies.back(), ActivationPolicy::accessory);
    EXPECT_EQ(app().handoffBoardMenuItem()->text(), QStringLiteral("Start Handoff Board"));
}

TEST_F(Lifecycle, ABoardReplacedByANewerOneIgnoresItsLateDiscard) {
    launched().showHandoffBoard();
    // A copy taken while the first board is current, to be called after a second has taken its
    // place.
    std::function<void()> firstDiscard = board->onDiscard;
    board->onDelivered();
    // The fixture's factory reads this member when called, so the next showHandoffBoard gets the
    // new fake.
    board = std::make_shared<FakeHandoffBoard>();
    // The second board takes this capture as its first card, which is the 1 in the “1/6” of the
    // menu title.
    app().activeCaptureStore().setCurrent(ActiveCapture(solidImage(4, 4)));
    app().showHandoffBoard();
    EXPECT_EQ(app().handoffBoardMenuItem()->text(), QStringLiteral("Show Handoff Board (1/6)"));
    firstDiscard();
    // The late discard must compare boards before it clears anything; dropping whichever board is
    // current would lose the second one and its card.
    EXPECT_EQ(app().handoffBoardController(), board);
}

TEST_F(Lifecycle, TheTwoWindowRulesLookAtDifferentWindows) {
    auto report = std::make_shared<FakeWindow>();
    auto preferences = std::make_shared<FakePreferences>();
    services.makeBugReport = [&](const BugReportInputs&) { return report; };
    services.makePreferences = [&] { return preferences; };
    launched().reportBug();
    // The editor rule ignores the bug report window; the preferences rule does not.
    EXPECT_FALSE(app().editorKeepsDockIconVisible());
    EXPECT_TRUE(app().preferencesKeepDockIconVisible());
    // Opening preferences is what turns the editor rule true, although the bug report was open all
    // along.
    app().openPreferences();
    EXPECT_TRUE(app().editorKeepsDockIconVisible());
    EXPECT_TRUE(preferences->keepsDockIconVisible());
}

TEST_F(Lifecycle, ABugReportOpensOnceAndItsCloseDropsTheTaskbarEntry) {
    std::vector<BugReportInputs> inputs;
    auto report = std::make_shared<FakeWindow>();
    services.makeBugReport = [&](const BugReportInputs& given) {
        inputs.push_back(given);
        return report;
    };
    launched().reportBug();
    // The second request brings the open window forward instead of making another: the factory ran
    // once, the window was shown twice.
    app().reportBug();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_FALSE(inputs[0].capture);
    EXPECT_FALSE(inputs[0].translateDetails);
    EXPECT_EQ(report->shows, 2);

    // The test's own pointer keeps the window alive while its callback makes the application let
    // go of it.
    report->closeWindow();
    EXPECT_FALSE(app().bugReportController());
    EXPECT_EQ(policies.back(), ActivationPolicy::accessory);
}

TEST_F(Lifecycle, AShortcutTakenByAnotherClientShowsInTheOpenPaneWhenTheRecordingEnds) {
    auto preferences = std::make_shared<FakePreferences>();
    services.makePreferences = [&] { return preferences; };
    app().applicationDidFinishLaunching();
    app().openPreferences();
    ASSERT_TRUE(preferences->shownIssues.empty());

    const ZentropeShortcut recorded(0, ZentropeShortcut::command | ZentropeShortcut::option); // Ctrl+Alt+A
    // Set after start-up and after preferences opened, so the first registration went through and
    // the refusal can only come from the newly recorded key.
    hotKeys->refusedKeyCodes[recorded.keyCode] = platform::HotKeys::keyTakenStatus;
    preferences->onShortcutRecordingChanged(true);
    auto shortcuts = ZentropePreferencesStore::standard().shortcuts();
    shortcuts[ZentropeShortcutAction::area] = recorded;
    ZentropePreferencesStore::standard().setShortcuts(shortcuts);
    preferences->onShortcutsChanged(shortcuts); // still suspended: nothing is refused yet
    // Cleared so that the issue found below must come from the refresh that follows the end of the
    // recording, not from an earlier one.
    preferences->shownIssues.clear();
    preferences->onShortcutRecordingChanged(false);
    settle();
    const auto taken = ShortcutRegistrationIssue::registrationFailed(ZentropeShortcutAction::area, platform::HotKeys::keyTakenStatus);
    EXPECT_EQ(preferences->shownIssues, std::vector<ShortcutRegistrationIssue>{taken});
    EXPECT_TRUE(taken.message().contains(QStringLiteral("another application")));
}

TEST_F(Lifecycle, PreferencesReloadHotKeysAndSuspendThemWhileOneIsRecorded) {
    auto preferences = std::make_shared<FakePreferences>();
    services.makePreferences = [&] { return preferences; };
    app().applicationDidFinishLaunching();
    // Refused after start-up had registered the key, so the issue proves that opening preferences
    // registers the shortcuts again. The status comes back unchanged in the issue.
    hotKeys->refusedKeyCodes[defaultShortcut(ZentropeShortcutAction::area).keyCode] = -9878;
    app().openPreferences();
    EXPECT_EQ(preferences->shows, 1);
    ASSERT_EQ(preferences->shownIssues.size(), 1u);
    EXPECT_EQ(preferences->shownIssues[0], ShortcutRegistrationIssue::registrationFailed(ZentropeShortcutAction::area, -9878));

    preferences->onShortcutRecordingChanged(true);
    EXPECT_TRUE(hotKeys->registered.empty());
    // Ending and starting again within one turn registers nothing in between.
    preferences->onShortcutRecordingChanged(false);
    preferences->onShortcutRecordingChanged(true);
    settle();
    EXPECT_TRUE(hotKeys->registered.empty());
    preferences->onShortcutRecordingChanged(false);
    settle();
    // Seven shortcuts less the refused area key.
    EXPECT_EQ(hotKeys->registered.size(), 6u);

    app().manageWorkflows();
    EXPECT_EQ(preferences->pane, PreferencesWindowControlling::Pane::workflows);
    // The second showing is of the same window: manageWorkflows reuses the open controller and
    // only changes its pane.
    EXPECT_EQ(preferences->shows, 2);
}

TEST_F(Lifecycle, ScanSettingChangesWarmAutoRedactOnlyWhileItIsOn) {
    auto autoRedact = std::make_shared<FakeAutoRedact>();
    auto preferences = std::make_shared<FakePreferences>();
    services.autoRedact = autoRedact;
    services.makePreferences = [&] { return preferences; };
    launched().openPreferences();
    preferences->scanSettingsChanged();
    EXPECT_TRUE(autoRedact->prepared.empty());
    ZentropePreferencesStore::standard().setAutoRedactEnabled(true);
    ZentropePreferencesStore::standard().setDetectsFaces(true);
    preferences->scanSettingsChanged();
    // One entry in total: the call made while auto-redact was off left none, and changing the two
    // settings in the store did not warm anything by itself.
    EXPECT_EQ(autoRedact->prepared, (std::vector<std::pair<QString, bool>>{{"en-US", true}}));
}

TEST_F(Lifecycle, LaunchWarmsAutoRedactWhenItIsOn) {
    auto autoRedact = std::make_shared<FakeAutoRedact>();
    services.autoRedact = autoRedact;
    ZentropePreferencesStore::standard().setAutoRedactEnabled(true);
    app().applicationDidFinishLaunching();
    // Face detection was not turned on, so the scanner is warmed without it, unlike in the test
    // above.
    EXPECT_EQ(autoRedact->prepared, (std::vector<std::pair<QString, bool>>{{"en-US", false}}));
}

TEST_F(Lifecycle, WorkflowsRunOnlyWhenTheyExistAndHaveActions) {
    const QUuid empty = QUuid::createUuid();
    const QUuid full = QUuid::createUuid();
    // The last value is the action count. Zero makes the first workflow exist and still be
    // refused.
    workflows->library = {{empty, "Nothing", 0}, {full, "Copy", 1}};
    launched();
    const ActiveCapture shot(solidImage(4, 4));
    app().runWorkflow(QUuid::createUuid(), shot);
    app().runWorkflow(empty, shot);
    EXPECT_EQ(toasts, (std::vector<std::pair<QString, double>>{{"That workflow no longer exists.", 2.5},
                                                               {"Workflow “Nothing” has no actions.", 2.5}}));
    // Both refusals end before the service is asked to run anything.
    EXPECT_TRUE(workflows->runs.empty());

    // The editor's bitmap runs as a capture of at least scale 1, without framing it again.
    app().activeCaptureStore().setCurrent(shot);
    // Opening the editor installs onRunWorkflow and the choices on the fake; before that both are
    // empty functions.
    app().openEditor(shot);
    bool outputLeft = false;
    editor->onRunWorkflow(full, solidImage(4, 4), 0.5, true, std::nullopt, [&] { outputLeft = true; });
    ASSERT_EQ(workflows->runs.size(), 1u);
    // The editor passed 0.5, which is raised to 1; a scale of 2 would have been kept.
    EXPECT_EQ(workflows->runs[0].scale, 1);
    EXPECT_TRUE(workflows->runs[0].skipsFrames);
    // The editor hears from the run itself whether its output left.
    EXPECT_FALSE(outputLeft);
    workflows->runs[0].onOutputLeft();
    EXPECT_TRUE(outputLeft);
    // The workflow without actions is offered too; it is refused when run, not hidden.
    EXPECT_EQ(editor->choices().items.size(), 2u);
}

TEST_F(Lifecycle, ReadingOutcomes) {
    using Outcome = ZentropeApplication::ReadingOutcome;
    // A separate clipboard that hides the fixture's handoff board of the same name in this test.
    platform::MemoryClipboard board;
    const platform::TextRecognitionError failure{platform::TextRecognitionError::Code::operationFailed, "broken"};
    EXPECT_EQ(ZentropeApplication::deliverTable(std::unexpected(failure), board),
              (Outcome{"Zentrope could not read this area: broken", false}));
    EXPECT_EQ(ZentropeApplication::deliverTable(std::optional<ExtractedTable>{}, board),
              (Outcome{"No text found in the selected area. Nothing was copied.", false}));
    // Neither a failed reading nor an empty one may touch the clipboard, so what the user copied
    // before stays there.
    EXPECT_TRUE(board.items().empty());
    // Three rows of four cells; the message gives rows first.
    const ExtractedTable table({{"a", "b", "c", "d"}, {"1", "2", "3", "4"}, {"x", "y", "z", "w"}});
    EXPECT_EQ(ZentropeApplication::deliverTable(table, board), (Outcome{"Copied a 3 × 4 table", true}));

    QStringList lines;
    for (int i = 0; i < 12; ++i) lines << QStringLiteral("line %1").arg(i);
    EXPECT_EQ(ZentropeApplication::deliverCode(ExtractedCode(lines), board), (Outcome{"Lines of code copied: 12", true}));
    EXPECT_EQ(board.items().at(0).data(platform::ClipboardType::plainText), lines.join('\n').toUtf8());
    EXPECT_EQ(ZentropeApplication::deliverCode(std::unexpected(CodeReader::Error(CodeReader::TimedOut{})), board),
              (Outcome{"Zentrope could not read this area: Reading took too long.", false}));
}

TEST_F(Lifecycle, ImportsOpenTheEditorOrExplainWhyNot) {
    // The clipboard is empty, so this import has to end in an alert.
    launched().openClipboardImage();
    // Decoded on the shared pool, answered on a later turn.
    ASSERT_TRUE(waitUntil([&] { return !dialogs->alerts.empty(); }));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, QStringLiteral("Zentrope could not open or compose this image"));

    // Adding to a composition is refused before any panel opens.
    app().appendImageFile();
    EXPECT_TRUE(dialogs->panels.empty());
    EXPECT_EQ(dialogs->alerts.back().informativeText,
              QStringLiteral("Open an image or capture in the Editor before adding to a composition."));

    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = folder.filePath("picture.png");
    ASSERT_TRUE(picture.save(path));
    // The answer has to be queued before openImageFile asks for a file.
    dialogs->panelAnswers = {QStringList{path}};
    app().openImageFile();
    ASSERT_TRUE(waitUntil([&] { return !editor->shown.empty(); }));
    ASSERT_EQ(editor->shown.size(), 1u);
    EXPECT_EQ(editor->shown[0].capture.image()->size(), QSize(6, 4));
    // The editor and the store must hold the same capture, so that later actions work on the
    // picture that is shown.
    EXPECT_EQ(app().activeCaptureStore().current(), editor->shown[0].capture);
    settle(); // staged in the background
    EXPECT_TRUE(QFileInfo::exists(TemporaryCaptureStore::folder() + "/active.png"));
    // Unlike a delivered table or code, an opened image is not copied to the clipboard.
    EXPECT_TRUE(clipboard->items().empty());
}

} // namespace
} // namespace zentrope::testing
