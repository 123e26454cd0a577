/*
 * Runs the capture commands against fake services and checks the gate, the scale given to each
 * image and where the result ends up. A typical test launches the application, starts a command,
 * answers the overlay through selection, lets the posted work run with settle(), and then delivers
 * an image with completeCapture. That order matters, because the service is not called before the
 * choice has been processed. The fakes count their calls, so the tests can also show that
 * something did not happen.
 */
#include "ZentropeApplicationTesting.h"

#include <atomic>
#include <thread>

namespace zentrope::testing {
namespace {

using Kind = FakeCaptureService::Kind;
using Destination = ZentropeApplication::CaptureDestination;

class CaptureCommands : public ShellTest {};

// Holds the gate closed and calls every command in the table through a member pointer. None may
// reach the overlay, the service or a dialog, or leave a destination behind.
TEST_F(CaptureCommands, AClosedGateIgnoresEveryCaptureCommand) {
    using Command = void (ZentropeApplication::*)();
    const std::vector<std::pair<const char*, Command>> commands{
        {"full display", &ZentropeApplication::captureFullDisplay},
        {"area", &ZentropeApplication::captureArea},
        {"window", &ZentropeApplication::captureWindow},
        {"scrolling", &ZentropeApplication::captureScrolling},
        {"repeat area", &ZentropeApplication::repeatArea},
        {"private handoff", &ZentropeApplication::capturePrivateHandoff},
        {"composition", &ZentropeApplication::captureForComposition},
        {"table", &ZentropeApplication::captureTable},
        {"code", &ZentropeApplication::captureCode},
        {"compare", &ZentropeApplication::compareAreaAgain},
        {"open image", &ZentropeApplication::openImageFile},
        {"open clipboard image", &ZentropeApplication::openClipboardImage},
    };
    launched().captureArea();
    ASSERT_FALSE(app().captureActionsEnabled());
    // The open area selection has already begun once, so the comparison is with this count and not
    // with zero.
    const int begins = selection->begins;
    for (const auto& [name, command] : commands) {
        (app().*command)();
        EXPECT_EQ(selection->begins, begins) << name;
        EXPECT_TRUE(capture->calls.empty()) << name;
        EXPECT_TRUE(capture->windowListings.empty()) << name;
        EXPECT_FALSE(app().pendingCaptureDestination()) << name;
        EXPECT_TRUE(dialogs->alerts.empty() && dialogs->panels.empty()) << name;
    }
}

TEST_F(CaptureCommands, ClosingTheGateHidesWindowsAndDisablesTheCaptureItems) {
    launched().captureArea();
    EXPECT_TRUE(hider->isHiding);
    for (QAction* item : {app().captureMenuItem(), app().areaMenuItem(), app().windowMenuItem(), app().scrollingMenuItem(),
                          app().recordingMenuItem(), app().repeatAreaMenuItem()})
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    for (QAction* item : app().workflowMenuItems()) EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();

    // An empty choice means that the user dismissed the overlay. The gate opens in work posted to
    // the main thread, hence the settle() that follows.
    selection->chooseArea(std::nullopt);
    settle();
    EXPECT_TRUE(app().captureActionsEnabled());
    EXPECT_FALSE(hider->isHiding);
    EXPECT_TRUE(app().areaMenuItem()->isEnabled());
    // Only a captured area can be repeated.
    EXPECT_FALSE(app().repeatAreaMenuItem()->isEnabled());
    EXPECT_FALSE(app().lastAreaSelection());
    EXPECT_FALSE(app().hasAreaSelection());
    EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(CaptureCommands, AnAreaCaptureStoresItsSelectionAndRepeatTakesItAgain) {
    launched().captureArea();
    selection->chooseArea(Rect(10, 20, 100, 50));
    settle();
    ASSERT_EQ(capture->calls.size(), 1u);
    // A copy, because the second capture below adds to calls and may move its elements.
    const AreaSelection chosen = *capture->calls[0].area;
    EXPECT_EQ(chosen.rect, Rect(10, 20, 100, 50));
    ASSERT_EQ(chosen.displays.size(), 1u);
    // Choosing an area is not enough to store it. That happens once the capture has succeeded.
    EXPECT_FALSE(app().lastAreaSelection());

    completeCapture(solidImage(200, 100));
    EXPECT_EQ(app().lastAreaSelection(), chosen);
    EXPECT_TRUE(app().repeatAreaMenuItem()->isEnabled());
    // The scale is the largest of the displays the area crosses.
    EXPECT_EQ(app().activeCaptureStore().current()->scale(), 2);

    app().repeatArea();
    ASSERT_EQ(capture->calls.size(), 2u);
    // The whole selection must match, displays included, and not just the rectangle.
    EXPECT_EQ(capture->calls[1].area, chosen);
    // Still 1 after two captures: the repeat went straight to the service without a new overlay.
    EXPECT_EQ(selection->begins, 1);
}

TEST_F(CaptureCommands, RepeatAreaChoosesAgainWhenTheDisplaysChanged) {
    launched().captureArea();
    selection->chooseArea(Rect(10, 20, 100, 50));
    settle();
    completeCapture(solidImage(200, 100));

    // The display under the area now has another scale.
    screens = std::make_shared<platform::FakeScreens>(
        std::vector<platform::ScreenInfo>{platform::FakeScreens::display(1, Rect(0, 0, 800, 600), 1, 600)});
    // The screen now has scale 1, while the stored selection was taken at 2, so that selection is
    // no longer valid.
    platform::Screens::setCurrent(screens);
    app().repeatArea();
    // No second capture has started. The command has fallen back to asking for an area, which
    // raises the number of selections to 2.
    EXPECT_EQ(capture->calls.size(), 1u);
    EXPECT_EQ(selection->begins, 2);
    EXPECT_TRUE(selection->isOpen());
}

TEST_F(CaptureCommands, FullDisplayScaleComesFromTheScreenUnderThePointer) {
    launched().captureFullDisplay();
    completeCapture(solidImage(16, 12));
    EXPECT_EQ(app().activeCaptureStore().current()->scale(), 2);

    // This point lies outside the displays, so no screen is found and the scale falls back to 1.
    screens->setPointerLocation(Point(-50, -50));
    app().captureFullDisplay();
    completeCapture(solidImage(16, 12));
    EXPECT_EQ(app().activeCaptureStore().current()->scale(), 1);
}

TEST_F(CaptureCommands, WindowCaptureOffersTheListAndUsesTheLargestScaleItCrosses) {
    screens = std::make_shared<platform::FakeScreens>(std::vector<platform::ScreenInfo>{
        platform::FakeScreens::display(1, Rect(0, 0, 800, 600), 1, 600),
        platform::FakeScreens::display(2, Rect(800, 0, 800, 600), 2, 600)});
    platform::Screens::setCurrent(screens);
    // Reaches from x 700 to x 900 and so crosses the border at 800: half of it lies on the display
    // of scale 1, half on that of scale 2.
    const WindowSelection spanning{7, Rect(700, 100, 200, 100), QStringLiteral("Notes"), QStringLiteral("Editor")};

    launched().captureWindow();
    ASSERT_EQ(capture->windowListings.size(), 1u);
    // Plays the service's answer to the request for windows. The overlay appears only after the
    // posted work has run.
    capture->windowListings.front()(std::vector<WindowSelection>{spanning});
    settle();
    ASSERT_TRUE(selection->window);
    EXPECT_EQ(selection->offeredWindows, std::vector<WindowSelection>{spanning});
    selection->chooseWindow(spanning);
    settle();
    ASSERT_EQ(capture->calls.size(), 1u);
    EXPECT_EQ(capture->calls[0].window, spanning);
    completeCapture(solidImage(400, 200));
    EXPECT_EQ(app().activeCaptureStore().current()->scale(), 2);
    // A window capture leaves the stored area alone.
    EXPECT_FALSE(app().lastAreaSelection());
}

TEST_F(CaptureCommands, AFailedWindowListOpensTheGateAndAlertsOnce) {
    launched().captureWindow();
    capture->windowListings.front()(std::unexpected(CaptureError::noWindow()));
    settle();
    EXPECT_TRUE(app().captureActionsEnabled());
    // The failure goes both to the automation request and to the user, and must still produce a
    // single alert.
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].informativeText, CaptureError::noWindow().localizedDescription());
}

TEST_F(CaptureCommands, ScrollingHidesOurWindowsPerStepAndACancelIsQuiet) {
    // The application owns the panel and destroys it when the capture ends, so the panel writes
    // through pointers into locals of the test, which can still be read afterwards.
    struct Panel final : ScrollingProgressPanelControlling {
        std::vector<bool>* visibility;
        std::function<void()>* stop;
        void setOnStop(std::function<void()> onStop) override { *stop = std::move(onStop); }
        void show() override {}
        void close() override {}
        void setCaptureInteractionVisible(bool visible) override { visibility->push_back(visible); }
    };
    std::vector<bool> visibility;
    std::function<void()> stop;
    services.makeScrollingProgressPanel = [&] {
        auto panel = std::make_unique<Panel>();
        panel->visibility = &visibility;
        panel->stop = &stop;
        return panel;
    };
    launched().captureScrolling();
    ASSERT_TRUE(app().hasScrollingProgress());
    // The service calls the interaction callback from its own thread and waits for it.
    std::atomic<bool> stepped = false;
    // A real thread is needed to exercise the blocking call: the callback returns only once the
    // main thread has applied the change.
    std::thread step([this, &stepped] {
        capture->scrollInteraction(false);
        stepped = true;
    });
    // The main thread has to process events while it waits. Joining at once would deadlock, with
    // each thread waiting for the other.
    EXPECT_TRUE(waitUntil([&] { return stepped.load(); }));
    step.join();
    // Called on the main thread this time, which takes the direct path instead of the blocking
    // one.
    capture->scrollInteraction(true);
    EXPECT_EQ(visibility, (std::vector<bool>{false, true}));

    stop();
    EXPECT_EQ(capture->scrollingCancels, 1);
    EXPECT_EQ(capture->cancels, 0) << "Stop stops the scrolling capture alone";
    // The fake does not finish by itself after a cancel. The test delivers the cancellation, and
    // only then may the panel go and the gate open.
    capture->scrollingCompletions.front()(std::unexpected(CaptureFailure::cancellation()), 1);
    settle();
    EXPECT_TRUE(app().captureActionsEnabled());
    EXPECT_FALSE(app().hasScrollingProgress());
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_FALSE(app().activeCaptureStore().current());
}

TEST_F(CaptureCommands, CompositionNeedsAnOpenDocument) {
    launched().captureForComposition();
    // The refusal comes before the gate is closed, so there is nothing to open again.
    EXPECT_TRUE(app().captureActionsEnabled());
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              QStringLiteral("Open an image or capture in the Editor before adding to a composition."));
    EXPECT_TRUE(capture->calls.empty());

    // A closed editor that still holds its document takes the capture.
    app().openEditor(ActiveCapture(solidImage(8, 8)));
    // Closing hides the editor without ending its session, and the session is what the command
    // asks about.
    editor->close();
    app().captureForComposition();
    // The destination must last while the overlay is open, since it is needed when the image
    // arrives.
    EXPECT_EQ(app().pendingCaptureDestination(), Destination::composition);
    selection->chooseArea(Rect(0, 0, 40, 30));
    settle();
    completeCapture(solidImage(80, 60));
    EXPECT_EQ(editor->appended.size(), 1u);
    // The image was added to the open document and does not become the current capture.
    EXPECT_FALSE(app().activeCaptureStore().current());
    EXPECT_FALSE(app().pendingCaptureDestination());
}

TEST_F(CaptureCommands, HotKeysReachTheirCommandsAndShowPreviewIgnoresTheGate) {
    launched().handleShortcut(ZentropeShortcutAction::fullDisplay);
    ASSERT_EQ(capture->calls.size(), 1u);
    EXPECT_EQ(capture->calls[0].kind, Kind::fullDisplay);
    completeCapture(solidImage(30, 20));
    editor->close();

    app().handleShortcut(ZentropeShortcutAction::area);
    // The gate must be closed here, or the next call would not show that the preview works
    // regardless of it.
    ASSERT_FALSE(app().captureActionsEnabled());
    app().handleShortcut(ZentropeShortcutAction::showPreview);
    ASSERT_EQ(preview->shown.size(), 1u);
    EXPECT_EQ(preview->shown[0], *app().activeCaptureStore().current());
}

TEST_F(CaptureCommands, ShowPreviewShowsTheEditedImageAndKeepsTheCurrentCapture) {
    const ActiveCapture edited(solidImage(30, 20, Qt::blue));
    launched().showPreview();
    // Nothing has been captured so far, so there is no image to show and the command does nothing.
    EXPECT_TRUE(preview->shown.empty());

    app().captureFullDisplay();
    completeCapture(solidImage(30, 20));
    const ActiveCapture current = *app().activeCaptureStore().current();
    // Makes the fake editor hand back an edited image, which must take precedence over the stored
    // capture.
    editor->recalled = edited;
    app().showPreview();
    EXPECT_FALSE(editor->visible);
    ASSERT_EQ(preview->shown.size(), 1u);
    EXPECT_EQ(preview->shown[0], edited);
    // Showing the edited image must not replace the capture in the store.
    EXPECT_EQ(app().activeCaptureStore().current(), current);

    // Edit on that preview brings the same session back.
    preview->onEdit(edited);
    EXPECT_EQ(editor->reopens, 1);
    // Still the one showing from the original capture: the editor was reopened with its session
    // and not given the image as a new one.
    EXPECT_EQ(editor->shown.size(), 1u);
}

} // namespace
} // namespace zentrope::testing
