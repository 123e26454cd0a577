#include "PreviewWindowController.h"

#include "FakeWindows.h"
#include "FakeWorkspace.h"
#include "MemoryClipboard.h"
#include "MemoryUserDefaults.h"
#include "PinnedCapturePanel.h"
#include "PinnedCaptureStore.h"
#include "PinnedCaptureWindowController.h"
#include "PreviewFooterView.h"
#include "PreviewFrameView.h"
#include "PreviewHeaderView.h"
#include "PreviewImageView.h"
#include "PreviewLinkChip.h"
#include "RefusingClipboard.h"
#include "SurfaceAnimation.h"
#include "SurfacePositionStore.h"
#include "TestSupport.h"
#include "WorkflowPicker.h"
#include "WorkflowPickerList.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Each call makes a new image with the same pixels. The tests tell captures apart by their image
// reference, so two calls give two different captures even at the same size.
ActiveCapture capture(int width = 400, int height = 300) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::darkCyan);
    return ActiveCapture(makeImageRef(image));
}

class PreviewWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Windows::setCurrent(windows);
        platform::Clipboard::setGeneral(clipboard);
        platform::UserDefaults::setStandard(defaults);
        SurfaceAnimation::setEnabled(false);
        controller = std::make_unique<PreviewWindowController>();
        // Takes the place of PreviewToast, so the controller's own messages land in a list that a
        // test can compare whole.
        controller->showToast = [this](const QString& text, double) { toasts.push_back(text); };
    }
    void TearDown() override {
        controller.reset();
        PinnedCaptureStore::shared()->closeAll();
        testing::spinEventLoop();
        platform::Windows::setCurrent(nullptr);
        platform::Clipboard::setGeneral(nullptr);
        platform::UserDefaults::setStandard(nullptr);
        SurfaceAnimation::setEnabled(true);
    }
    void pressEscapeIn(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Escape); }

    std::shared_ptr<platform::FakeWindows> windows = std::make_shared<platform::FakeWindows>();
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::unique_ptr<PreviewWindowController> controller;
    std::vector<QString> toasts;
};

TEST_F(PreviewWindowControllerTest, showsTheCaptureFloatingActiveAndWhereItWasLeft) {
    controller->show(capture());
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->window()->size(), QSize(340, 322));
    EXPECT_EQ(windows->floating.size(), 1u);
    EXPECT_EQ(windows->activated.size(), 1u);
    // The origin is already stored while the window is open, before anything has closed it.
    EXPECT_TRUE(SurfacePositionStore::origin(PostCaptureSurface::tinyPreview, *defaults));

    // The position is read back after the move and not computed, so the check holds even if the
    // platform adjusts it. Closing saves the frame's origin, and the next show restores it on the
    // same window.
    controller->window()->move(controller->window()->pos() + QPoint(37, 21));
    const QPoint moved = controller->window()->pos();
    controller->close();
    controller->show(capture());
    EXPECT_EQ(controller->window()->pos(), moved);
}

TEST_F(PreviewWindowControllerTest, escapeBelongsToAWindowOfOursThatHoldsTheKeyboard) {
    controller->show(capture());
    // A selection overlay opened over the preview grabs the keyboard.
    QWidget overlay;
    overlay.show();
    overlay.grabKeyboard();
    // Without a real grab the filter finds no keyboard grabber and would close the preview on the
    // overlay's Escape, so the check below would say nothing about the rule under test.
    if (QWidget::keyboardGrabber() != &overlay) GTEST_SKIP() << "this platform grants no keyboard grab";
    pressEscapeIn(&overlay);
    EXPECT_TRUE(controller->isVisible()) << "the overlay's Escape closed the preview under it";
    // The filter stands aside for as long as a window other than the preview holds the grab, so
    // the grab has to end before Escape is the preview's again.
    overlay.releaseKeyboard();
    pressEscapeIn(controller->window());
    EXPECT_FALSE(controller->isVisible());
}

// With no mayRelease set, the capture may leave without a question. The clipboard must hold one
// item of one type with exactly the capture's PNG bytes, and closing after the copy must also take
// the application-wide key filter away.
TEST_F(PreviewWindowControllerTest, copyPutsThePNGAloneOnTheClipboardAndClosesEvenWithoutData) {
    const ActiveCapture shown = capture();
    controller->show(shown);
    controller->copy();
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].types(), QStringList{QStringLiteral("image/png")});
    EXPECT_EQ(clipboard->items()[0].data(QStringLiteral("image/png")), shown.pngData());
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(controller->hasEscapeMonitor());
}

// A capture that Auto Redact could not scan is marked, and nothing of it leaves until the owner
// says so: not by Copy, Ctrl+C, PDF, save, pin, a workflow, a drag out of the image, or a link
// read from it opened or copied.
TEST_F(PreviewWindowControllerTest, anUnscannedCaptureIsMarkedAndLeavesOnlyWhenTheOwnerSaysSo) {
    // The fixture does not install a workspace, so this test sets its own to record opened links
    // and clears it again below.
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    platform::Workspace::setShared(workspace);
    const QUrl address(QStringLiteral("https://example.com/key"));
    const ActiveCapture unscanned = capture();
    int asked = 0;
    bool released = false;
    // Matches by image reference, so the capture shown at the end, with the same pixels, is not
    // taken for this one.
    controller->isUnscanned = [&](const ActiveCapture& shown) { return shown.image() == unscanned.image(); };
    controller->mayRelease = [&](const ActiveCapture& shown) {
        EXPECT_EQ(shown.image(), unscanned.image());
        ++asked;
        return released;
    };
    bool workflowRan = false;
    controller->onRunWorkflow = [&](const QUuid&, const ActiveCapture&, std::optional<Rect>) { workflowRan = true; };
    controller->show(unscanned);
    EXPECT_TRUE(controller->previewView()->headerView()->isMarkedUnscanned());

    controller->copy();
    QTest::keyClick(controller->window(), Qt::Key_C, Qt::ControlModifier);
    controller->copyAsPDF();
    controller->save();
    controller->pin();
    controller->runWorkflow(QUuid::createUuid());
    PreviewImageView* image = controller->previewView()->imageView();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(60, 60));
    // The event is built by hand to state that the left button is held during the move. From (60,
    // 60) to (90, 90) is 30 pixels on each axis, well past Qt's default drag distance of 10.
    QMouseEvent drag(QEvent::MouseMove, QPointF(90, 90), image->mapToGlobal(QPointF(90, 90)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &drag);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(90, 90));
    PreviewLinkChip* chip = controller->linkChip();
    // No link reader is set, so the chip gets its link directly. Its guard is the same mayLeave
    // check that the controller gave it when it was built.
    chip->show({FoundLink{FoundLink::Kind::web, address, {}, {}}});
    chip->clicked();
    chip->copyItem(0);
    chip->copyAll();
    // A workflow handler is called from a zero timer, so workflowRan means something only after
    // the event loop has turned.
    testing::spinEventLoop();
    // One question for each attempt: copy, Ctrl+C, PDF, save, pin, workflow, drag, and the chip's
    // click, single copy and copy of all make 10. A lower count would mean that a way out did not
    // ask.
    EXPECT_EQ(asked, 10);
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_TRUE(workspace->openedURLs.empty());
    EXPECT_TRUE(PinnedCaptureStore::shared()->pins().empty());
    EXPECT_FALSE(workflowRan);
    EXPECT_TRUE(controller->isVisible());

    // The answer is not remembered from the refusals: the next attempt asks again and now goes
    // through.
    released = true;
    chip->clicked();
    EXPECT_EQ(workspace->openedURLs, std::vector<QUrl>{address});
    QTest::keyClick(controller->window(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].data(QStringLiteral("image/png")), unscanned.pngData());
    platform::Workspace::setShared(nullptr);

    // The mark is worked out anew on each show, so it must not stay on the reused window for the
    // next capture.
    controller->show(capture());
    EXPECT_FALSE(controller->previewView()->headerView()->isMarkedUnscanned());
}

// A second capture may arrive while the question about the first is open and show in its
// place: the answer lets out neither the first nor the second.
TEST_F(PreviewWindowControllerTest, anAnswerCoversOnlyTheCaptureItWasAskedFor) {
    const ActiveCapture first = capture(), second = capture(200, 100);
    std::vector<ImageRef> asked;
    controller->isUnscanned = [](const ActiveCapture&) { return true; };
    controller->mayRelease = [&](const ActiveCapture& shown) {
        asked.push_back(shown.image());
        // Shows the second capture from inside the question about the first, as a nested event
        // loop could. The answer is still yes, but mayLeave then finds that the current image is
        // no longer the one it asked about and returns false.
        if (asked.size() == 1) controller->show(second);
        return true;
    };
    controller->show(first);
    controller->copy();
    EXPECT_EQ(asked, std::vector<ImageRef>{first.image()});
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->currentCapture()->image(), second.image());

    // The second capture needs a question of its own; the yes given for the first does not carry
    // over.
    controller->copy();
    EXPECT_EQ(asked, (std::vector<ImageRef>{first.image(), second.image()}));
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].data(QStringLiteral("image/png")), second.pngData());
}

TEST_F(PreviewWindowControllerTest, aRefusedCopySaysSoAndKeepsThePreviewOpen) {
    // Replaces the clipboard from SetUp for this test; TearDown clears whichever one is current.
    platform::Clipboard::setGeneral(std::make_shared<platform::RefusingClipboard>());
    const ActiveCapture shown = capture();
    controller->show(shown);
    controller->copy();
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Could not copy capture")});
    EXPECT_TRUE(controller->isVisible());
    // The key filter and the current capture must outlast the refusal, or the open preview could
    // neither be closed with Escape nor copied again.
    EXPECT_TRUE(controller->hasEscapeMonitor());
    ASSERT_TRUE(controller->currentCapture());
    EXPECT_EQ(controller->currentCapture()->image(), shown.image());
}

// After a dialog of the preview closes the preview takes the keyboard back, and its keys work
// whichever of its views has the focus, even one that would take Ctrl+C for itself.
TEST_F(PreviewWindowControllerTest, aDialogGivesTheKeyboardBackAndKeysWorkInEveryView) {
    const ActiveCapture shown = capture();
    controller->show(shown);
    // Showing the preview already activates it, so the count is taken afterwards and just a
    // further activation proves that the keyboard came back.
    const std::size_t activations = windows->activated.size();
    // The parent matters: the controller takes the keyboard back for a dialog only if the dialog's
    // parent lies in the preview window.
    auto* dialog = new QDialog(controller->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->close();
    // The hide event merely schedules the return of the keyboard on a zero timer, so the
    // activation cannot be checked right after close().
    EXPECT_TRUE(testing::waitUntil([&] { return windows->activated.size() > activations; }));
    EXPECT_EQ(windows->activated.back(), controller->window()->windowHandle());

    auto* selectable = new QLabel(QStringLiteral("selectable"), controller->previewView());
    selectable->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    selectable->show();
    // The key goes straight to the label. The application filter sees it first and offers it to
    // the window's own commands, so the capture is copied and not the label's text.
    QTest::keyClick(selectable, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].data(QStringLiteral("image/png")), shown.pngData());
    EXPECT_FALSE(controller->isVisible());
}

// A click on the header is no move: begun on the press, the window manager would hold pointer
// and keyboard waiting for a release that already came.
TEST_F(PreviewWindowControllerTest, theHeaderHandsTheWindowToTheManagerOnlyWhenDragged) {
    controller->show(capture());
    PreviewHeaderView* header = controller->previewView()->headerView();
    ASSERT_TRUE(header);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(170, 12));
    EXPECT_TRUE(windows->moved.empty());
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(170, 12));
    // A press followed by a move of 30 pixels with the button held is a drag, unlike the click
    // above, and hands the window over exactly once.
    QMouseEvent drag(QEvent::MouseMove, QPointF(200, 12), header->mapToGlobal(QPointF(200, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &drag);
    EXPECT_EQ(windows->moved.size(), 1u);
}

TEST_F(PreviewWindowControllerTest, runWorkflowClosesFirstAndHandsOverThePreCloseFrameOnTheNextTurn) {
    controller->show(capture());
    // The frame is read before the call, since the anchor must describe the window as it stood
    // before it closed.
    const QRect frame = controller->window()->frameGeometry();
    std::optional<Rect> anchor;
    // Starts as true, so just a call that finds the preview closed can turn it false.
    bool wasVisibleWhenCalled = true;
    controller->onRunWorkflow = [&](const QUuid&, const ActiveCapture&, std::optional<Rect> given) {
        anchor = given;
        wasVisibleWhenCalled = controller->isVisible();
    };
    controller->runWorkflow(QUuid::createUuid());
    // Still empty right after the call: the handler runs on the next turn of the event loop, not
    // inside runWorkflow.
    EXPECT_FALSE(anchor);
    ASSERT_TRUE(testing::waitUntil([&] { return anchor.has_value(); }));
    EXPECT_FALSE(wasVisibleWhenCalled);
    EXPECT_DOUBLE_EQ(anchor->size.width, frame.width());
    EXPECT_DOUBLE_EQ(anchor->size.height, frame.height());
}

// No workflow choices are set, so Return starts nothing and runWorkflow, which would close the
// preview, is not reached.
TEST_F(PreviewWindowControllerTest, returnWithoutWorkflowsSaysSoAndKeepsThePreview) {
    controller->show(capture());
    QTest::keyClick(controller->window(), Qt::Key_Return);
    EXPECT_EQ(toasts, std::vector<QString>{}); // the control's own toast, not the controller's
    EXPECT_TRUE(controller->isVisible());
}

TEST_F(PreviewWindowControllerTest, escapeElsewhereClosesThePreviewButNotFromAPinADialogOrThePicker) {
    controller->show(capture());
    PinnedCaptureWindowController* pin = PinnedCaptureStore::shared()->open(capture().image(), 1, controller->window());
    ASSERT_TRUE(pin);
    // The filter leaves Escape alone in a pin's window, so the pin closes itself and the preview
    // stays.
    pressEscapeIn(pin->panel());
    EXPECT_TRUE(controller->isVisible());
    EXPECT_TRUE(PinnedCaptureStore::shared()->pins().empty());

    controller->setWorkflowChoices([] { return CaptureWorkflowChoices{{{QUuid::createUuid(), QStringLiteral("One")}}, {}}; });
    controller->previewView()->showWorkflowPicker();
    ASSERT_TRUE(controller->previewView()->isWorkflowPickerShown());
    controller->copy(); // nothing while the picker shows
    EXPECT_TRUE(controller->isVisible());

    WorkflowPicker& picker = controller->previewView()->footerView()->workflowControl().picker();
    // While the picker shows, the filter neither runs the window's commands nor closes the
    // preview, so the key reaches the list and closes just the picker.
    QTest::keyClick(picker.list(), Qt::Key_Escape); // the picker's own
    EXPECT_FALSE(picker.isShown());
    EXPECT_TRUE(controller->isVisible());

    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The filter recognises a dialog by the active modal widget, so the key is sent only once Qt
    // reports one.
    ASSERT_TRUE(testing::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    pressEscapeIn(&dialog);
    EXPECT_TRUE(controller->isVisible());
    dialog.hide();

    // With the pin, the picker and the dialog all gone, the same key closes the preview.
    pressEscapeIn(controller->previewView());
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(PreviewWindowControllerTest, staleLinkReadsAreDroppedAndOnlyTheLatestCaptureShowsItsLinks) {
    std::vector<FoundLinkReader::Completion> pending;
    std::vector<platform::CancellationFlag> cancellations;
    // Holds each completion back, so the test can deliver the results late and in an order of its
    // choosing.
    controller->linkReader = [&](ImageRef, const QString&, const platform::CancellationFlag& cancellation,
                                 FoundLinkReader::Completion done) {
        pending.push_back(done);
        cancellations.push_back(cancellation);
    };
    const ActiveCapture first = capture();
    controller->show(first);
    controller->show(first); // the same capture again: only the second read counts
    const ActiveCapture second = capture();
    controller->show(second);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_TRUE(cancellations[0].isCancelled() && cancellations[1].isCancelled()) << "superseded reads stop";
    EXPECT_FALSE(cancellations[2].isCancelled());
    const std::vector<FoundLink> links{{FoundLink::Kind::web, QUrl(QStringLiteral("https://example.com/docs")), {}, {}}};
    // The three shows made generations 1, 2 and 3. Results for 1 and 2 are dropped because the
    // current generation is 3; cancelling does not stop a reader from still calling back.
    pending[0](links);
    pending[1](links);
    EXPECT_TRUE(controller->linkChip()->isHidden());
    pending[2](links);
    EXPECT_FALSE(controller->linkChip()->isHidden());
    EXPECT_EQ(controller->linkChip()->title(), QStringLiteral("Open example.com/docs"));
}

TEST_F(PreviewWindowControllerTest, withoutACaptureCopyAsPDFSaysNothingToCopyAndStaysOpen) {
    // A controller that has shown nothing has no current capture, so copyAsPDF stops at its
    // message and edit does not call its handler.
    PreviewWindowController fresh;
    fresh.showToast = [this](const QString& text, double) { toasts.push_back(text); };
    fresh.copyAsPDF();
    EXPECT_EQ(toasts, std::vector<QString>{QStringLiteral("Nothing to copy")});
    bool edited = false;
    fresh.onEdit = [&](const ActiveCapture&) { edited = true; };
    fresh.edit();
    EXPECT_FALSE(edited);
}

TEST_F(PreviewWindowControllerTest, escapeInAnotherWindowClosesThePreviewAndIsUsedUp) {
    controller->show(capture());
    QWidget preferences;
    preferences.show();
    bool reached = false;
    // Qt runs the application's event filters before those of the receiving object, so this spy
    // sees a key press only if the controller let it through. It returns false and so swallows
    // nothing itself.
    struct Spy : QObject {
        bool* reached = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) *reached = true;
            return false;
        }
    } spy;
    spy.reached = &reached;
    preferences.installEventFilter(&spy);
    QTest::keyClick(&preferences, Qt::Key_Escape);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(reached);
}

} // namespace
} // namespace zentrope
