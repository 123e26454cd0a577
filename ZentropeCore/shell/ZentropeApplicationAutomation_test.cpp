/*
 * Checks that a capture requested through automation gets one answer, whether it succeeds, fails,
 * is cancelled or is overtaken. The tests play the parts of the capture service, the overlay and
 * the redaction scan: they call the callbacks the fakes have stored and then look at what arrived
 * in answers. An answer holds either the image data or a typed error. A request stays with the
 * application until it is answered, and while it is there a further request is turned away as
 * busy. Where the callbacks post work to the main thread, settle() has to run before the result is
 * checked.
 */
#include "ZentropeApplicationTesting.h"

namespace zentrope::testing {
namespace {

using Result = AutomationCaptureRequest::Result;

// The fixture adds a reader for errors and a fake scan. The scan takes part only in a test that
// puts it into services before launching.
class AutomationEntry : public ShellTest {
public:
    // Gives nullopt both for an answer that has not arrived and for one that succeeded. Comparing
    // it with an expected error then fails cleanly instead of reading past the end of answers.
    std::optional<ZentropeAutomationError> error(std::size_t index = 0) const {
        if (index >= answers.size() || answers[index]) return std::nullopt;
        return answers[index].error();
    }

    std::shared_ptr<FakeAutoRedact> autoRedact = std::make_shared<FakeAutoRedact>();
};

TEST_F(AutomationEntry, AFullDisplayRequestGetsTheDeliveredPNGAndCountsOnce) {
    launched();
    requestAutomation(ZentropeAutomationCaptureType::fullDisplay);
    // The fake service holds the request open until completeCapture delivers an image, so the
    // answer depends on that call.
    ASSERT_EQ(capture->calls.size(), 1u);
    completeCapture(solidImage(40, 30));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->data, *app().activeCaptureStore().current()->pngData());
    // Compares bytes, not pixels: the caller, the stored capture and the clipboard must all hold
    // the same PNG.
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::png), answers[0]->data);
    EXPECT_EQ(analytics->counts["shortcuts"], 1);
    // The request must be let go once it is answered, or the next one would be refused as busy.
    EXPECT_FALSE(app().automationCapture());
}

// A capture that could not be written to the captures folder is a failure, answered as one.
TEST_F(AutomationEntry, ACaptureThatCannotBeStagedIsAnsweredAsAFailure) {
    launched();
    const QString target = folder.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken. The target exists, so the refusal comes from the link and not from a missing
    // destination.
    QDir(TemporaryCaptureStore::folder()).removeRecursively();
    ASSERT_TRUE(QFile::link(target, TemporaryCaptureStore::folder()));
    requestAutomation(ZentropeAutomationCaptureType::fullDisplay);
    completeCapture(solidImage(40, 30));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(error(), ZentropeAutomationError::notStaged({true, 0, {}}));
    // Said as what it is, not as a full disk.
    EXPECT_EQ(error()->localizedDescription(), "Zentrope could not save the image to its captures folder: it is a "
                                              "symbolic link or not a folder of yours.");
    // An empty target shows that nothing was written through the link.
    EXPECT_TRUE(QDir(target).isEmpty());
    // Failed for the caller, the capture shows nowhere and is neither copied nor current.
    EXPECT_TRUE(preview->shown.empty() && editor->shown.empty());
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_FALSE(app().activeCaptureStore().current());

    // An image opened for a caller likewise.
    std::optional<std::expected<void, ZentropeAutomationError>> opened;
    // The optional around the expected tells "not answered yet" from "answered with success",
    // since a default std::expected<void> already counts as success.
    app().openImportedImage(ActiveCapture(solidImage(40, 30)), [&](std::expected<void, ZentropeAutomationError> answer) {
        opened = answer;
    });
    settle();
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, std::unexpected(ZentropeAutomationError::notStaged({true, 0, {}})));
    EXPECT_TRUE(editor->shown.empty());
    EXPECT_FALSE(app().activeCaptureStore().current());

    // Without a caller the same capture shows as always.
    app().captureFullDisplay();
    // The link is still in place here, so the missing caller is what changes the outcome. The sum
    // below accepts either surface but insists on one image in total.
    completeCapture(solidImage(40, 30));
    EXPECT_EQ(editor->shown.size() + preview->shown.size(), 1u);
}

TEST_F(AutomationEntry, ASecondRequestOrAPersonsCaptureMakesItBusy) {
    launched();
    requestAutomation(ZentropeAutomationCaptureType::area);
    requestAutomation(ZentropeAutomationCaptureType::fullDisplay);
    // The area request is still waiting, so the one answer present, at index 0, belongs to the
    // second request.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(error(), ZentropeAutomationError::busy());
    // The first request is untouched and still waits for its selection.
    EXPECT_TRUE(app().automationCapture());
    EXPECT_TRUE(selection->area);
    // No call reached the service: the refused full display request started nothing, and the area
    // request has no rectangle yet.
    EXPECT_TRUE(capture->calls.empty());
}

TEST_F(AutomationEntry, FailuresAnswerWithTheirOwnError) {
    struct Case {
        const char* name;
        ZentropeAutomationCaptureType type;
        // Ends the capture in the way the case describes. It is handed the fixture, so the lambdas
        // can reach the fakes without capturing anything.
        std::function<void(AutomationEntry&)> fail;
        ZentropeAutomationError expected;
    };
    const std::vector<Case> cases{
        {"cancelled area", ZentropeAutomationCaptureType::area,
         [](AutomationEntry& test) { test.selection->chooseArea(std::nullopt); }, ZentropeAutomationError::cancelled()},
        {"cancelled window", ZentropeAutomationCaptureType::window,
         [](AutomationEntry& test) {
             test.capture->windowListings.front()(std::vector<WindowSelection>{{3, Rect(0, 0, 10, 10), {}, {}}});
             // The overlay is opened by work posted to the main thread, so there is no window
             // selection to answer until this has run.
             settle();
             test.selection->chooseWindow(std::nullopt);
         },
         ZentropeAutomationError::cancelled()},
        // An agent that cancels or goes away closes the overlay it asked for.
        {"caller gone during an area selection", ZentropeAutomationCaptureType::area,
         [](AutomationEntry& test) {
             test.app().cancelAutomationCapture();
             // Checked before the loop settles, so the overlay must already be closed when the
             // cancel call returns.
             EXPECT_FALSE(test.selection->isOpen());
         },
         ZentropeAutomationError::cancelled()},
        {"caller gone during a window selection", ZentropeAutomationCaptureType::window,
         [](AutomationEntry& test) {
             test.capture->windowListings.front()(std::vector<WindowSelection>{{3, Rect(0, 0, 10, 10), {}, {}}});
             settle();
             test.app().cancelAutomationCapture();
             EXPECT_FALSE(test.selection->isOpen());
         },
         ZentropeAutomationError::cancelled()},
        {"window list failed", ZentropeAutomationCaptureType::window,
         [](AutomationEntry& test) { test.capture->windowListings.front()(std::unexpected(CaptureError::noWindow())); },
         ZentropeAutomationError::failed(CaptureError::noWindow().localizedDescription())},
        {"capture failed", ZentropeAutomationCaptureType::fullDisplay,
         [](AutomationEntry& test) { test.capture->complete(std::unexpected(CaptureFailure(CaptureError::noDisplay()))); },
         ZentropeAutomationError::failed(CaptureError::noDisplay().localizedDescription())},
    };
    for (const Case& testCase : cases) {
        answers.clear();
        // The window cases call front(), which must be this round's callback. Without the
        // clearing, the second window case would call the one left by the first, whose application
        // is already destroyed.
        capture->windowListings.clear();
        capture->completions.clear();
        launched();
        requestAutomation(testCase.type);
        testCase.fail(*this);
        settle();
        ASSERT_EQ(answers.size(), 1u) << testCase.name;
        EXPECT_EQ(error(), testCase.expected) << testCase.name;
        // Each of these endings must open the gate again, or no further capture could start.
        EXPECT_TRUE(app().captureActionsEnabled()) << testCase.name;
        EXPECT_EQ(analytics->counts["shortcuts"], 0) << testCase.name;
        application.reset();
    }
}

TEST_F(AutomationEntry, AnAgentCaptureIsNeverCountedAsShortcutsUse) {
    launched();
    // With false as the second argument, a capture that succeeds leaves the counter at 0, where
    // the full display test above reaches 1.
    requestAutomation(ZentropeAutomationCaptureType::fullDisplay, false);
    completeCapture(solidImage(10, 10));
    ASSERT_TRUE(answers.at(0));
    EXPECT_EQ(analytics->counts["shortcuts"], 0);
}

TEST_F(AutomationEntry, ScreenedRequestsAreAnsweredOnEveryPath) {
    services.autoRedact = autoRedact;
    ZentropePreferencesStore::standard().setAutoRedactEnabled(true);
    struct Case {
        const char* name;
        // What happens between the arrival of the image and the end of the scan, the stretch in
        // which the request is captured but unanswered.
        std::function<void(AutomationEntry&)> during;
        // Empty means that the request succeeds despite the findings, with the redacted image as
        // its answer.
        std::optional<ZentropeAutomationError> expected;
    };
    const std::vector<Case> cases{
        {"new capture supersedes", [](AutomationEntry& test) { test.app().captureFullDisplay(); },
         ZentropeAutomationError::superseded()},
        {"import supersedes",
         [](AutomationEntry& test) { test.app().openImportedImage(ActiveCapture(solidImage(5, 5)), {}); },
         ZentropeAutomationError::superseded()},
        {"quit cancels", [](AutomationEntry& test) { test.app().applicationWillTerminate(); },
         ZentropeAutomationError::cancelled()},
        {"scan fails", [](AutomationEntry& test) { test.autoRedact->finish(std::unexpected(QStringLiteral("x"))); },
         ZentropeAutomationError::unscanned(QStringLiteral("x"))},
        {"findings", [](AutomationEntry& test) { test.autoRedact->finish(std::vector<Rect>{Rect(0, 0, 2, 2)}); },
         std::nullopt},
    };
    for (const Case& testCase : cases) {
        answers.clear();
        launched();
        requestAutomation(ZentropeAutomationCaptureType::fullDisplay);
        completeCapture(solidImage(20, 20));
        // Confirms the state every case starts from: the image is in, the scan is not finished and
        // nobody has been answered.
        ASSERT_TRUE(app().automationCapture() && app().automationCapture()->isCaptured()) << testCase.name;
        ASSERT_TRUE(answers.empty()) << testCase.name;
        // Busy even though the gate is open while the capture is screened.
        app().startAutomationCapture(ZentropeAutomationCaptureType::area, true, [](Result) {});
        // The extra request has a callback that drops its answer, so the count of 1 below still
        // speaks for the first request alone.
        EXPECT_TRUE(app().automationCapture()) << testCase.name;

        testCase.during(*this);
        settle();
        ASSERT_EQ(answers.size(), 1u) << testCase.name;
        if (testCase.expected) {
            EXPECT_EQ(error(), testCase.expected) << testCase.name;
        } else {
            ASSERT_TRUE(answers[0]) << testCase.name;
            // The redacted PNG, the same bytes as the clipboard's.
            EXPECT_EQ(answers[0]->data, *app().activeCaptureStore().current()->pngData()) << testCase.name;
        }
        application.reset();
        // The superseding capture is not completed within its round. Its completion is dropped
        // here so that the next round begins with an empty list.
        capture->completions.clear();
        // Counted again after the application is gone: destroying it must not answer a finished
        // request a second time.
        EXPECT_EQ(answers.size(), 1u) << testCase.name;
    }
}

TEST_F(AutomationEntry, ABoardCardStillAnswersTheRequest) {
    launched().showHandoffBoard();
    requestAutomation(ZentropeAutomationCaptureType::fullDisplay);
    completeCapture(solidImage(20, 20));
    // With the board showing, the capture becomes a card there, and the caller must get its image
    // all the same.
    EXPECT_EQ(board->cardCount(), 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]);
}

TEST_F(AutomationEntry, AnApplicationThatGoesAwayAnswersItsWaitingRequest) {
    launched();
    requestAutomation(ZentropeAutomationCaptureType::area);
    // The overlay is still open at this point, so the answer can come only from the destruction of
    // the application. The fixture owns answers, which therefore outlives it.
    application.reset();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(error(), ZentropeAutomationError::cancelled());
}

} // namespace
} // namespace zentrope::testing
