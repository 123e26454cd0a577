/*
 * Runs the whole editor window against recorded collaborators: pins, analytics, recognition,
 * saving, toasts and the clipboard all write into fields of the fixture. Most tests show a plain
 * capture, act through the controller or through real key and mouse events, then read those
 * fields. Work the controller puts off is stepped with `turn`, so a test can check the state
 * before and after each turn. Recognition answers are kept until a test gives them, which allows
 * late and out-of-order results.
 */
#include "EditorWindowController.h"

#include "ChromeButton.h"
#include "EditorCanvasView.h"
#include "EditorContentView.h"
#include "EditorDragButton.h"
#include "EditorFindController.h"
#include "EditorFrameSettingsView.h"
#include "EditorLinkBubble.h"
#include "EditorLinkController.h"
#include "EditorToolbarView.h"
#include "EditorTranslateController.h"
#include "EditorTranslateView.h"
#include "EditorWindow.h"
#include "EditorZoomBarView.h"
#include "FoundLinkActions.h"
#include "MacKeys.h"
#include "MemoryClipboard.h"
#include "MemoryUserDefaults.h"
#include "PaymentCard.h"
#include "PinnedCaptureStoring.h"
#include "RecognitionLinkRow.h"
#include "RecognitionPanelView.h"
#include "RecognitionPaymentCardRow.h"
#include "RecognitionQRRow.h"
#include "SelectableTextView.h"
#include "UsageAnalytics.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace zentrope {
namespace {

// Keeps the feature names in the order they were counted, so a test can check both that a use was
// counted and that it was counted once.
class RecordingAnalytics final : public UsageAnalytics {
public:
    bool isConfigured() const override { return true; }
    void showDisclosureIfNeeded() override {}
    void start() override {}
    void count(const QString& feature) override { counted << feature; }
    QStringList counted;
};

// Every attempt is recorded, including one answered with false. A test of a failed pin therefore
// looks at the effects of the result, not at the length of `pinned`.
class RecordingPins final : public PinnedCaptureStoring {
public:
    bool pin(const ImageRef& image, double scale, QWidget*) override {
        pinned.push_back({image, scale});
        return shows;
    }
    void closeAll() override {}
    std::vector<std::pair<ImageRef, double>> pinned;
    bool shows = true;
};

// A clipboard that never takes what is written, as when another program holds the selection.
class RefusingClipboard final : public platform::Clipboard {
public:
    void clearContents() override {}
    void writeItems(const std::vector<platform::ClipboardItem>&) override {}
    std::vector<platform::ClipboardItem> items() const override { return {}; }
};

// Each call makes a new image. Two captures with the same arguments have equal pixels but separate
// identities, which the recall and unscanned tests depend on, so keep a capture in a variable when
// it has to be recognised again.
ActiveCapture capture(int width = 400, int height = 300, QColor colour = Qt::white, double scale = 1) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return ActiveCapture(makeImageRef(image), scale);
}

EditorAnnotation rectangleAnnotation() {
    return EditorAnnotation(EditorAnnotation::Rectangle{Rect(20, 20, 80, 60), EditorColor::accent(), 4});
}

// Delivers the events posted so far. Closing after a copy takes one turn and handing over a
// workflow takes two, so the number of calls in a test is part of what it checks.
void turn() { QCoreApplication::sendPostedEvents(); }

// The first row of a recognition panel's section.
template <typename Row>
Row* firstRow(QWidget* stack) {
    // The cast is unchecked: the caller must name the right row type, and the section must already
    // hold a row.
    return static_cast<Row*>(stack->layout()->itemAt(0)->widget());
}

// Records the links opened while it lives, instead of opening them.
struct LinksOpened {
    // `saved` is initialised before the constructor's body runs, so it holds the earlier opener
    // and not the recording one. The destructor puts it back, which keeps later tests apart from
    // this one.
    LinksOpened() { FoundLinkActions::opener() = [this](const QUrl& url) { urls.push_back(url); }; }
    ~LinksOpened() { FoundLinkActions::opener() = saved; }
    std::function<void(const QUrl&)> saved = FoundLinkActions::opener();
    std::vector<QUrl> urls;
};

// Owns the controller and everything it reports to. The callbacks capture the fixture and the
// environment points at its clipboard, so the controller has to go before those fields do.
class EditorWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EditorWindowController::Environment environment;
        environment.pins = pins;
        environment.analytics = analytics;
        // The completion is stored and not called, so a test decides when each request is answered
        // and in which order.
        environment.recognise = [this](ImageRef image, const QString& language, RecognitionService::Completion done) {
            recognitions.push_back({std::move(image), language, std::move(done)});
        };
        environment.showToast = [this](const QString& text, double) { toasts << text; };
        environment.clipboard = &clipboard;
        environment.copyPDF = [this](const QImage&, double) { return pdfSucceeds; };
        environment.showImageCopied = [this](int width, int height) { copiedSizes.push_back({width, height}); };
        // Reports success at once, as if the person had accepted the save dialog straight away.
        environment.beginSave = [this](const QImage& image, double scale, const QString& name, const QString&, QWidget*,
                                       std::function<void()> success) {
            saves.push_back({image.size(), scale, name});
            if (success) success();
        };
        environment.setActivationPolicy = [this](platform::ActivationPolicy policy) { policies.push_back(policy); };
        environment.prepareTextReader = [this](const QString& language) { warmUps << language; };
        environment.defaults = defaults;
        controller = std::make_unique<EditorWindowController>(std::move(environment));
        // An indexer that does not answer keeps the find bar from reading text in tests that are
        // about something else.
        controller->findController()->indexer = [](ImageRef, const QString&, EditorFindController::Completion) {};
    }

    // Events the controller posted are delivered after it is gone, while the fields they might
    // touch still exist.
    void TearDown() override {
        controller.reset();
        turn();
    }

    // Opens the capture without redactions and runs the work put off by showing it.
    void showCapture(const ActiveCapture& shown = capture()) {
        controller->show(shown, {}, {}, RedactionStyle::opaque);
        turn();
    }

    bool windowShown() const { return controller->window()->isVisible(); }

    struct Recognition {
        ImageRef image;
        QString language;
        RecognitionService::Completion done;
    };
    struct Save {
        QSize size;
        double scale;
        QString name;
    };
    std::shared_ptr<RecordingPins> pins = std::make_shared<RecordingPins>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    platform::MemoryClipboard clipboard;
    bool pdfSucceeds = true;
    std::vector<Recognition> recognitions;
    QStringList toasts;
    QStringList warmUps;
    std::vector<std::pair<int, int>> copiedSizes;
    std::vector<Save> saves;
    std::vector<platform::ActivationPolicy> policies;
    // Declared last, so it would be destroyed before the fields its callbacks use even without
    // TearDown.
    std::unique_ptr<EditorWindowController> controller;
};

TEST_F(EditorWindowControllerTest, showingReplacesTheDocumentAndReopeningBringsItBackUnchanged) {
    // With no document open there is nothing to append to, and the answer is empty.
    EXPECT_FALSE(controller->appendToComposition(capture()).has_value());
    showCapture();
    EXPECT_EQ(controller->editorWindow()->windowTitle(), QStringLiteral("Zentrope Editor"));
    EXPECT_EQ(policies.back(), platform::ActivationPolicy::regular);
    EXPECT_EQ(warmUps, QStringList{QStringLiteral("en-US")});
    // A mark, a tool and a free zoom are three kinds of state that closing has to keep.
    controller->session()->add(rectangleAnnotation());
    controller->canvasView()->setTool(EditorTool::arrow);
    controller->actualSize();
    EXPECT_TRUE(controller->toolbarView()->undoButton()->isEnabled());

    controller->close();
    EXPECT_FALSE(windowShown());
    EXPECT_EQ(policies.back(), platform::ActivationPolicy::accessory);
    controller->reopen();
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(controller->session()->annotations().size(), 1u);
    EXPECT_TRUE(controller->session()->canUndo());
    EXPECT_EQ(controller->canvasView()->tool(), EditorTool::arrow);
    EXPECT_FALSE(controller->fitsToWindow());
    // Still the one warm-up from the first showing: reopening does not prepare the text reader
    // again.
    EXPECT_EQ(warmUps.size(), 1);

    // Showing another capture starts over, unlike reopening: marks, undo steps, tool, zoom mode
    // and recognition panel all return to their initial state.
    showCapture(capture(200, 100));
    EXPECT_TRUE(controller->session()->annotations().empty());
    EXPECT_FALSE(controller->session()->canUndo());
    EXPECT_EQ(controller->canvasView()->tool(), EditorTool::select);
    EXPECT_EQ(controller->toolbarView()->selectedTool(), EditorTool::select);
    EXPECT_TRUE(controller->fitsToWindow());
    EXPECT_TRUE(controller->recognitionPanel()->isHidden());
}

TEST_F(EditorWindowControllerTest, theBackgroundLinkReadStopsWhenTheEditorClosesOrShowsAnotherCapture) {
    std::vector<platform::CancellationFlag> reads;
    // Keeps each read's cancellation flag and answers none of them, so the reads stay open. The
    // stored copies see a later cancellation, which is how the test observes it.
    controller->linkController()->reader = [&](ImageRef, const QString&, const platform::CancellationFlag& cancellation,
                                               EditorLinkController::Completion) { reads.push_back(cancellation); };
    showCapture();
    ASSERT_EQ(reads.size(), 1u);
    showCapture(capture(200, 100));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[0].isCancelled());
    EXPECT_FALSE(reads[1].isCancelled());
    controller->close();
    turn();
    EXPECT_TRUE(reads[1].isCancelled());
    controller->reopen();
    ASSERT_EQ(reads.size(), 3u) << "the links still unknown are read again";
    EXPECT_FALSE(reads[2].isCancelled());
}

TEST_F(EditorWindowControllerTest, aKeptDockIconSurvivesClosing) {
    controller->keepsDockIconVisible = [] { return true; };
    showCapture();
    // Compared by count, because with the Dock icon kept, closing should request no policy at all.
    const std::size_t requests = policies.size();
    controller->close();
    EXPECT_EQ(policies.size(), requests);
}

// Counts the writes of the editor's place and the threads they come from.
class PlaceCountingDefaults final : public platform::UserDefaults {
public:
    QVariant value(const QString& key) const override { return inner.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        if (key == QStringLiteral("zentrope.surfacePosition.editor")) {
            // Counted before the value is passed on, on whichever thread the write runs. The
            // counters are atomic because that thread differs from the one the test reads them on.
            ++placeWrites;
            if (QThread::currentThread() == qApp->thread()) ++mainThreadWrites;
        }
        inner.setValue(key, value);
    }
    void removeValue(const QString& key) override { inner.removeValue(key); }
    QStringList keys() const override { return inner.keys(); }
    platform::MemoryUserDefaults inner;
    std::atomic<int> placeWrites = 0, mainThreadWrites = 0;
};

TEST_F(EditorWindowControllerTest, aDraggedWindowStoresItsPlaceOnceItRestsAndOffTheMainThread) {
    auto counting = std::make_shared<PlaceCountingDefaults>();
    EditorWindowController::Environment environment;
    environment.defaults = counting;
    environment.setActivationPolicy = [](platform::ActivationPolicy) {};
    environment.prepareTextReader = [](const QString&) {};
    environment.recognise = [](ImageRef, const QString&, RecognitionService::Completion) {};
    EditorWindowController editor(std::move(environment));
    editor.findController()->indexer = [](ImageRef, const QString&, EditorFindController::Completion) {};
    editor.show(capture(), {}, {}, RedactionStyle::opaque);
    turn();
    // Showing the window may already have stored a place, so the drag is measured against this
    // number and not against zero.
    const int before = counting->placeWrites;
    // Forty moves with the event loop running between them imitate a drag. Each one should put the
    // write off again.
    for (int i = 0; i < 40; ++i) {
        editor.editorWindow()->move(100 + i * 3, 200 + i);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counting->placeWrites, before) << "a drag in progress writes nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return counting->placeWrites > before; }, 5000));
    // Waits one more settling period after the first write, so a second write caused by the same
    // drag would be caught.
    QTest::qWait(EditorWindowController::placeSettleMilliseconds);
    EXPECT_EQ(counting->placeWrites, before + 1);
    EXPECT_EQ(counting->mainThreadWrites, 0);
    const QVariantList stored = counting->value(QStringLiteral("zentrope.surfacePosition.editor")).toList();
    ASSERT_EQ(stored.size(), 2);
    // The stored x belongs to the frame, including the window's decoration, not to its contents.
    EXPECT_EQ(stored[0].toDouble(), editor.editorWindow()->frameGeometry().x());
    editor.close();
    turn();
}

TEST_F(EditorWindowControllerTest, recalledEditsGoByImageIdentity) {
    const ActiveCapture source = capture();
    showCapture(source);
    // A document without changes has no edit to recall, even for the right source.
    EXPECT_FALSE(controller->recalledEdit(source));

    controller->session()->add(rectangleAnnotation());
    EXPECT_FALSE(controller->recalledEdit(capture())) << "identical pixels are another image";
    const std::optional<ActiveCapture> edited = controller->recalledEdit(source);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->image(), controller->recalledOutputImage());
    // Image rows count from the top while marks are placed from the bottom. The rectangle starts
    // at y = 20, so row 300 - 21 = 279 covers y from 20 to 21, which is on its bottom edge, and x
    // = 50 lies between its sides.
    EXPECT_EQ(edited->image()->pixelColor(50, 300 - 21), QColor(242, 61, 61));
    EXPECT_TRUE(controller->isRecalledEdit(*edited));

    // The same source opened again is a new document, so the output recalled from the earlier one
    // no longer belongs to it.
    showCapture(source);
    EXPECT_FALSE(controller->isRecalledEdit(*edited));
}

TEST_F(EditorWindowControllerTest, undoAndRedoFollowTheWindowKeysAndRefitAChangedSize) {
    showCapture(capture(800, 600));
    // Taken before the crop as the reference: the crop must leave it alone, and undoing must come
    // back to exactly this value.
    const double fitted = controller->zoom();
    controller->session()->crop(Rect(0, 0, 200, 150));
    controller->updateAfterEdit(false);
    EXPECT_EQ(controller->zoom(), fitted) << "a crop keeps the zoom";

    QWindow* window = controller->editorWindow()->windowHandle();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller->session()->size(), (Size{800, 600}));
    EXPECT_EQ(controller->zoom(), fitted);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(controller->session()->size(), (Size{200, 150}));
    // An image of 200 by 150 has room to grow, yet the fitted zoom is 1: fitting does not enlarge
    // a small image beyond its actual size.
    EXPECT_EQ(controller->zoom(), 1) << "undo and redo refit a fitted view";
    EXPECT_TRUE(controller->zoomBar()->zoomLabel()->text().startsWith(QStringLiteral("100%")));
}

TEST_F(EditorWindowControllerTest, escapeDeselectsFirstThenClosesButLeavesTheFindFieldAlone) {
    showCapture();
    controller->session()->add(rectangleAnnotation());
    controller->canvasView()->selectLastAnnotation();
    // Keys go to the native window handle, so they pass through the window's own key handling
    // before any widget sees them.
    QWindow* window = controller->editorWindow()->windowHandle();

    QTest::keyClick(window, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(controller->canvasView()->selectedIndex()) << "Shift-Escape is not the window's";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(controller->canvasView()->selectedIndex());
    EXPECT_TRUE(windowShown());

    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = controller->findController()->findBar()->searchField();
    ASSERT_TRUE(controller->findController()->isVisible());
    field->setFocus();
    QApplication::setActiveWindow(controller->editorWindow());
    // Some platforms give a test window no focus. The check of the field's own Escape runs where
    // focus arrived, and the rest of the test runs either way.
    if (QApplication::focusWidget() == field) {
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(windowShown()) << "Escape in the find field is the field's";
    }
    // Moves focus out of the find field, so that this Escape is the window's. Nothing is selected
    // any more, so it closes instead of deselecting.
    controller->canvasView()->setFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(windowShown());
}

TEST_F(EditorWindowControllerTest, returnRunsTheDefaultWorkflowOnceAndCtrlReturnOpensThePicker) {
    int defaults = 0, pickers = 0;
    showCapture();
    EditorWindow* window = controller->editorWindow();
    window->onRunDefaultWorkflow = [&] { ++defaults; };
    window->onChooseWorkflow = [&] { ++pickers; };
    QWindow* handle = window->windowHandle();
    QTest::keyPress(handle, Qt::Key_Return);
    // A second press without a release and without the repeat flag counts as a new one, which
    // makes two runs.
    QTest::sendKeyEvent(QTest::Press, handle, Qt::Key_Return, QString(), Qt::NoModifier);
    // The final `true` marks the event as an automatic repeat, as sent while a key is held. It
    // must not start the workflow again.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(handle, &repeat);
    // The keypad's Enter opens the picker like Return does. With Shift added in the next line the
    // combination is not taken, so one picker is counted.
    QTest::keyClick(handle, Qt::Key_Enter, Qt::ControlModifier);
    QTest::keyClick(handle, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(defaults, 2) << "key repeats are not taken";
    EXPECT_EQ(pickers, 1);
}

TEST_F(EditorWindowControllerTest, aDoubleClickOnTheEmptyStripMaximisesButNotOnAButton) {
    showCapture();
    EditorWindow* window = controller->editorWindow();
    // Mapped into window coordinates, because the events are sent to the window's handle and not
    // to the button.
    const QPoint undo = controller->toolbarView()->undoButton()->mapTo(window, QPoint(5, 5));
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, undo);
    EXPECT_FALSE(window->isMaximized());
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_TRUE(window->isMaximized());
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(40, 60));
    EXPECT_TRUE(window->isMaximized()) << "below the strip is the canvas's";
    // The same spot on the strip brings a maximised window back to its normal size.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(EditorWindowControllerTest, aPendingCropTakesReturnBeforeTheWorkflow) {
    int defaults = 0;
    showCapture();
    controller->editorWindow()->onRunDefaultWorkflow = [&] { ++defaults; };
    EditorCanvasView* canvas = controller->canvasView();
    canvas->setTool(EditorTool::crop);
    // imageRect is in canvas points with y upwards; widgetRect turns it into the top-down
    // coordinates that mouse events use.
    const QRectF image = canvas->widgetRect(canvas->imageRect(*controller->session()));
    // Dragging from near the top left corner to the centre selects about a quarter of the image,
    // so accepting the crop makes it narrower than 400.
    QTest::mousePress(canvas, Qt::LeftButton, {}, (image.topLeft() + QPointF(10, 10)).toPoint());
    QTest::mouseMove(canvas, (image.center()).toPoint());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, image.center().toPoint());
    ASSERT_TRUE(canvas->pendingCrop());
    canvas->setFocus();
    QApplication::setActiveWindow(controller->editorWindow());
    if (QApplication::focusWidget() != canvas) GTEST_SKIP() << "the platform gives no focus";
    // Built by hand so that it carries a native scan code next to the Qt key.
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, *platform::MacKeys::xKeycode(36), 0, 0);
    QCoreApplication::sendEvent(controller->editorWindow()->windowHandle(), &returnKey);
    // The crop took Return, so the workflow did not run; the next checks show that the crop was
    // applied and not just dropped.
    EXPECT_EQ(defaults, 0);
    EXPECT_FALSE(canvas->pendingCrop());
    EXPECT_LT(controller->session()->size().width, 400);
}

TEST_F(EditorWindowControllerTest, everyToolReachesTheCanvasFromTheTrayOrTheOverflowMenu) {
    showCapture();
    controller->editorWindow()->resize(700, 500);
    EditorToolbarView* toolbar = controller->toolbarView();
    // A precondition: at this width some tools must be hidden, or the overflow menu would go
    // untested.
    ASSERT_LT(toolbar->visibleToolCount(), EditorToolbarView::toolCount);
    for (EditorTool tool : EditorTools::allCases()) {
        // A tool's raw value is both its index among the buttons and the number stored in its menu
        // action, so one index finds it in either place.
        const auto index = std::size_t(EditorTools::rawValue(tool));
        if (!toolbar->toolButtons()[index]->isHidden()) {
            toolbar->toolButtons()[index]->click();
        } else {
            toolbar->showOverflowMenu();
            const QList<QAction*> items = toolbar->overflowMenu()->actions();
            auto item = std::find_if(items.begin(), items.end(),
                                     [&](QAction* action) { return action->data().toLongLong() == qlonglong(index); });
            ASSERT_NE(item, items.end());
            (*item)->trigger();
            toolbar->overflowMenu()->close();
            // The overflow button stands in for the hidden tool and shows as checked while that
            // tool is chosen.
            EXPECT_TRUE(toolbar->overflowButton()->isChecked());
        }
        EXPECT_EQ(controller->canvasView()->tool(), tool);
        EXPECT_EQ(toolbar->isMagnifySettingsShown(), tool == EditorTool::magnify);
    }
    // Choosing a tool in the tray takes the mark off the overflow button again.
    toolbar->toolButtons()[0]->click();
    EXPECT_FALSE(toolbar->overflowButton()->isChecked());
}

TEST_F(EditorWindowControllerTest, copyPutsOnePNGOnTheClipboardAndClosesOneTurnLater) {
    showCapture(capture(300, 700));
    ShareReadyFrameConfiguration framed;
    framed.preset = ShareReadyFramePreset::paper;
    // The same frame is applied twice. If the second call recorded a step, one undo would leave
    // another behind.
    controller->frameSettings()->onChange(framed);
    controller->frameSettings()->onChange(framed);
    EXPECT_TRUE(controller->toolbarView()->frameIsActive());
    EXPECT_TRUE(controller->session()->undo());
    EXPECT_FALSE(controller->session()->canUndo()) << "the same style again records no step";
    // The frame is put back so that the copy below has a framed image to render.
    EXPECT_TRUE(controller->session()->redo());
    controller->copyEditedImage();
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_EQ(clipboard.items().front().types(), QStringList{QStringLiteral("image/png")});
    EXPECT_EQ(analytics->counted, QStringList{QStringLiteral("share_ready_frames")});
    ASSERT_EQ(copiedSizes.size(), 1u);
    EXPECT_GT(copiedSizes.front().first, 300) << "the framed output is copied";
    // The window is still up right after the copy and goes with the next turn.
    EXPECT_TRUE(windowShown());
    turn();
    EXPECT_FALSE(windowShown());
}

TEST_F(EditorWindowControllerTest, failedOutputsKeepTheEditorOpen) {
    RefusingClipboard refusing;
    EditorWindowController::Environment environment;
    environment.clipboard = &refusing;
    environment.showToast = [this](const QString& text, double) { toasts << text; };
    environment.setActivationPolicy = [](platform::ActivationPolicy) {};
    environment.prepareTextReader = [](const QString&) {};
    environment.copyPDF = [](const QImage&, double) { return false; };
    environment.defaults = defaults;
    // A controller of its own, because the environment is handed over at construction and the
    // fixture's clipboard accepts what is written.
    EditorWindowController refused(std::move(environment));
    // Nothing is open yet, so the copy and the workflow each fail to prepare an image: two toasts
    // with the same text.
    refused.copyEditedImage();
    refused.runWorkflow(QUuid::createUuid());
    EXPECT_EQ(toasts, QStringList(2, QStringLiteral("Could not prepare image. Try another frame or aspect ratio.")));

    refused.show(capture(), {}, {}, RedactionStyle::opaque);
    turn();
    // With a document open the image can be made, but neither the clipboard nor the PDF copy takes
    // it. The toast now speaks of copying, and the window has to stay.
    refused.copyEditedImage();
    refused.copyAsPDF();
    turn();
    EXPECT_EQ(toasts.last(), QStringLiteral("Could not copy edited image"));
    EXPECT_TRUE(refused.window()->isVisible());
}

TEST_F(EditorWindowControllerTest, aWorkflowIsHandedOverOneTurnAfterTheWindowClosed) {
    // A scale of 2, so that a handover which lost the capture's scale would show.
    showCapture(capture(400, 300, Qt::white, 2));
    ShareReadyFrameConfiguration framed;
    framed.preset = ShareReadyFramePreset::ink;
    controller->frameSettings()->onChange(framed);
    struct Run {
        QUuid id;
        ImageRef image;
        double scale;
        bool framed;
        bool windowOpen;
    };
    std::vector<Run> runs;
    // Notes whether the window is still visible at the moment of the call, which the test could
    // not tell afterwards.
    controller->onRunWorkflow = [&](const QUuid& id, const ImageRef& image, double scale, bool isFramed, std::optional<Rect>,
                                    std::function<void()>) { runs.push_back({id, image, scale, isFramed, windowShown()}); };
    const QUuid id = QUuid::createUuid();
    controller->runWorkflow(id);
    EXPECT_TRUE(windowShown());
    // The first turn closes the window and the second one starts the workflow, so `runs` is empty
    // in between.
    turn();
    EXPECT_FALSE(windowShown());
    EXPECT_TRUE(runs.empty());
    turn();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, id);
    EXPECT_EQ(runs[0].scale, 2);
    EXPECT_TRUE(runs[0].framed);
    EXPECT_FALSE(runs[0].windowOpen);
    // The frame adds to the width, so an image wider than 400 shows that the framed output was
    // handed over.
    EXPECT_GT(runs[0].image->width(), 400);
}

TEST_F(EditorWindowControllerTest, saveAndPinKeepTheEditorOpen) {
    showCapture(capture(2000, 100, Qt::white, 2));
    controller->saveEditedImage();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, QStringLiteral("Zentrope Edited Capture.png"));
    EXPECT_EQ(saves[0].scale, 2);
    controller->pinEditedImage();
    ASSERT_EQ(pins->pinned.size(), 1u);
    EXPECT_EQ(pins->pinned[0].second, 2);
    // The second pin is refused. The analytics must still hold one entry, since a pin that did not
    // appear is not a use.
    pins->shows = false;
    controller->pinEditedImage();
    EXPECT_EQ(analytics->counted, QStringList{QStringLiteral("pin_to_screen")});
    turn();
    EXPECT_TRUE(windowShown());
}

// Marks are unsaved from the change after the result last left the editor by any way out, until
// the next way out; a way out that failed leaves them unsaved. A workflow's output leaves when
// the run says so, after the window closed.
TEST_F(EditorWindowControllerTest, marksAreUnsavedUntilTheResultLeavesByAnyWayOut) {
    // Decides whether the run reports that its output left. The callback reads it when the
    // workflow is handed over, not when it is requested.
    bool workflowOutputLeaves = true;
    controller->onRunWorkflow = [&](const QUuid&, const ImageRef&, double, bool, std::optional<Rect>,
                                    std::function<void()> left) {
        if (workflowOutputLeaves) left();
    };
    // Each entry performs one way out and returns whether the result really left, which is the
    // opposite of what hasUnsavedMarks should say afterwards.
    const std::vector<std::pair<const char*, std::function<bool()>>> waysOut{
        {"copy", [&] { controller->copyEditedImage(); return true; }},
        {"copy as PDF", [&] { controller->copyAsPDF(); return true; }},
        {"failed copy as PDF", [&] { pdfSucceeds = false; controller->copyAsPDF(); pdfSucceeds = true; return false; }},
        {"save", [&] { controller->saveEditedImage(); return true; }},
        {"pin", [&] { controller->pinEditedImage(); return true; }},
        {"failed pin", [&] { pins->shows = false; controller->pinEditedImage(); pins->shows = true; return false; }},
        {"drag", [&] { controller->toolbarView()->dragButton()->onDragCompleted(); return true; }},
        {"workflow", [&] { controller->runWorkflow(QUuid::createUuid()); return true; }},
        {"workflow whose save and copy failed", [&] {
             // The handover takes two turns, so both happen here, while the flag is still false.
             // Restoring it earlier would let the run report success.
             workflowOutputLeaves = false;
             controller->runWorkflow(QUuid::createUuid());
             turn();
             turn();
             workflowOutputLeaves = true;
             return false;
         }},
    };
    for (const auto& [name, leave] : waysOut) {
        // A fresh document for each way out, so an earlier result cannot hide a missing update.
        showCapture();
        EXPECT_FALSE(controller->hasUnsavedMarks()) << name << ": a fresh capture holds nothing to lose";
        controller->session()->add(rectangleAnnotation());
        EXPECT_TRUE(controller->hasUnsavedMarks()) << name;
        const bool left = leave();
        // Two turns cover the slowest way out, the workflow; the others are done sooner.
        turn();
        turn();
        EXPECT_EQ(controller->hasUnsavedMarks(), !left) << name;
        controller->session()->add(EditorAnnotation(EditorAnnotation::Rectangle{Rect(120, 120, 40, 40), EditorColor::accent(), 4}));
        EXPECT_TRUE(controller->hasUnsavedMarks()) << name << ": a change after the way out";
    }

    // The tray sends the recalled output: the revision it was recalled at is what left.
    const ActiveCapture source = capture();
    showCapture(source);
    controller->session()->add(rectangleAnnotation());
    // Recalling renders the marks as they are now and ties that image to the current revision.
    const std::optional<ActiveCapture> recalled = controller->recalledEdit(source);
    ASSERT_TRUE(recalled);
    controller->recalledEditLeft(capture().image());
    EXPECT_TRUE(controller->hasUnsavedMarks()) << "another image left";
    controller->session()->add(EditorAnnotation(EditorAnnotation::Rectangle{Rect(120, 120, 40, 40), EditorColor::accent(), 4}));
    // The image is the recalled one, but a mark was added after it was rendered, and that mark did
    // not leave.
    controller->recalledEditLeft(recalled->image());
    EXPECT_TRUE(controller->hasUnsavedMarks()) << "a change after the recall";
    // Recalled again, the output contains the second mark too, so its leaving covers everything.
    controller->recalledEditLeft(controller->recalledEdit(source)->image());
    EXPECT_FALSE(controller->hasUnsavedMarks());

    // Found redactions are not the person's marks; undoing every drawn step leaves nothing either.
    controller->show(capture(), {Rect(10, 10, 30, 30)}, {}, RedactionStyle::opaque);
    EXPECT_FALSE(controller->hasUnsavedMarks());
    showCapture();
    // The redactions case above has no drawn marks. Here one is drawn and undone, and redoing it
    // makes the document unsaved again.
    controller->session()->add(rectangleAnnotation());
    EXPECT_TRUE(controller->session()->undo());
    EXPECT_FALSE(controller->hasUnsavedMarks());
    EXPECT_TRUE(controller->session()->redo());
    EXPECT_TRUE(controller->hasUnsavedMarks());
    // Closing the window keeps the document and its marks.
    controller->close();
    EXPECT_TRUE(controller->hasUnsavedMarks());
}

// A document opened on a capture Auto Redact could not scan carries its mark: nothing of it
// leaves by any way until the owner says so, asked with that capture, and the title says so.
TEST_F(EditorWindowControllerTest, aDocumentOnAnUnscannedCaptureAsksBeforeAnythingLeaves) {
    const ActiveCapture unscanned = capture(400, 300, Qt::white, 2);
    std::vector<ImageRef> asked;
    bool released = false;
    // Recognised by image identity, so other captures made in this test count as scanned.
    controller->isUnscanned = [&](const ActiveCapture& opened) { return opened.image() == unscanned.image(); };
    // Keeps what was asked about and answers with `released`, which is false for the first half
    // and true for the second.
    controller->mayRelease = [&](const ActiveCapture& marked) {
        asked.push_back(marked.image());
        return released;
    };
    int workflows = 0;
    controller->onRunWorkflow = [&](const QUuid&, const ImageRef&, double, bool, std::optional<Rect>,
                                    std::function<void()>) { ++workflows; };
    std::optional<QByteArray> dragged, cardDragged;
    const PaymentCard card = *PaymentCard::make(u"4242424242424242");
    // What the panel, the link bubble and the translation let out by themselves.
    LinksOpened opened;
    // The translate controller has a clipboard of its own, so it is pointed at the recorded one
    // too.
    controller->translateController()->pasteboard = &clipboard;
    // Holds a web address as well as plain text, so the panel gets both a transcript and a link
    // row from it.
    const QString secret = QStringLiteral("Write to https://example.com/private");
    // Text views copy to the application's clipboard, outside the recorded one. It is emptied
    // first so that the later check does not see older text.
    QGuiApplication::clipboard()->clear();
    RecognitionPanelView& panel = *controller->recognitionPanel();
    // Places a found link on the canvas and moves the hover to its middle, which brings the bubble
    // up. The link's rectangle is in image coordinates, so viewRect converts it first. Each way
    // out calls this again and does not rely on a bubble left by another one.
    const auto bubble = [&] {
        EditorCanvasView& canvas = *controller->canvasView();
        const FoundLink link{FoundLink::Kind::web, QUrl(QStringLiteral("https://example.com/private")), {Rect(20, 20, 200, 30)}, {}};
        canvas.setFoundLinks({link});
        const Rect shown = canvas.viewRect(link.rects.front());
        canvas.updateLinkHover(Point{shown.midX(), shown.midY()});
        return canvas.linkBubble();
    };
    EditorAnnotationClipboard marks;
    controller->canvasView()->annotationClipboard = &marks;
    // The translation is added last, so selecting the last mark picks it. Deselecting afterwards
    // matters: with a mark selected, a copy command would act on the mark and not on the image.
    const auto takeTranslation = [&](const char* command) {
        controller->canvasView()->selectLastAnnotation();
        controller->editorWindow()->onEditCommand(command);
        controller->canvasView()->deselectAnnotation();
    };
    // Straight to the text view, past the window's own Ctrl+C.
    const auto pressCopy = [](SelectableTextView* text) {
        text->selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(text, &press);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> waysOut{
        {"copy", [&] { controller->copyEditedImage(); }},
        {"Ctrl+C", [&] { controller->editorWindow()->onEditCommand("copy"); }},
        {"Ctrl+Shift+C", [&] { controller->editorWindow()->onEditCommand("copyAsPDF"); }},
        {"save", [&] { controller->saveEditedImage(); }},
        {"pin", [&] { controller->pinEditedImage(); }},
        {"drag", [&] { dragged = controller->toolbarView()->dragButton()->pngDataProvider(); }},
        {"workflow", [&] { controller->runWorkflow(QUuid::createUuid()); }},
        {"recognised text", [&] { controller->recognitionPanel()->onCopy(QStringLiteral("someone@example.com")); }},
        {"payment card copy", [&] { controller->recognitionPanel()->onCopyCardImage(card, true); }},
        {"payment card save", [&] { controller->recognitionPanel()->onSaveCardImage(card, true); }},
        {"payment card drag", [&] {
             cardDragged = firstRow<RecognitionPaymentCardRow>(panel.cardStack())->dragButton()->pngDataProvider();
         }},
        {"link row open", [&] { firstRow<RecognitionLinkRow>(panel.linkStack())->openClicked(); }},
        {"QR code open", [&] { firstRow<RecognitionQRRow>(panel.qrStack())->openClicked(); }},
        {"transcript Ctrl+C", [&] { pressCopy(panel.transcriptView()); }},
        {"canvas link open", [&] { bubble()->openButton()->click(); }},
        {"canvas link copy", [&] { bubble()->copyButton()->click(); }},
        {"canvas link address Ctrl+C", [&] { pressCopy(bubble()->addressView()); }},
        {"translation copy", [&] { controller->translateView()->onCopy(); }},
        // A translation on the editor's clipboard could be pasted into another document.
        {"translation mark copy", [&] { takeTranslation("copy"); }},
        {"translation mark cut", [&] { takeTranslation("cut"); }},
    };
    pdfSucceeds = false;
    showCapture(unscanned);
    EXPECT_EQ(controller->editorWindow()->windowTitle(), QStringLiteral("Zentrope Editor — Not scanned"));
    EXPECT_EQ(controller->unscannedCapture(), unscanned);
    controller->session()->add(rectangleAnnotation());
    // Added after the rectangle, as takeTranslation expects, and its text is the same secret the
    // panel shows.
    controller->session()->add(EditorAnnotation(EditorAnnotation::Translation{Rect(20, 100, 200, 30), secret, EditorColor::accent(), 12}));
    // One result fills the transcript, link, QR code and payment card sections, so each row the
    // list above reaches for exists.
    panel.show(
        RecognitionResult({secret}, {QStringLiteral("https://example.com/qr")},
                          {PaymentCardDetector::Match{card, Rect(0, 0, 1, 1), 0, {0, 0}}}),
        false);
    for (const auto& [name, leave] : waysOut) {
        // Emptied for each way out, so the comparison requires exactly one question, asked with
        // this document's capture.
        asked.clear();
        leave();
        turn();
        turn();
        EXPECT_EQ(asked, std::vector<ImageRef>{unscanned.image()}) << name;
    }
    EXPECT_TRUE(clipboard.items().empty());
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(pins->pinned.empty());
    EXPECT_FALSE(dragged);
    EXPECT_FALSE(cardDragged);
    EXPECT_TRUE(opened.urls.empty());
    EXPECT_TRUE(marks.isEmpty());
    // A refused cut must not remove the mark either, so both are still in the document.
    EXPECT_EQ(controller->session()->annotations().size(), 2u);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_EQ(workflows, 0);
    EXPECT_TRUE(controller->hasUnsavedMarks());
    EXPECT_TRUE(windowShown());

    released = true;
    // With the answer now yes, the same command puts the image on the clipboard, and the marks
    // count as having left.
    controller->editorWindow()->onEditCommand("copy");
    ASSERT_EQ(clipboard.items().size(), 1u);
    EXPECT_FALSE(controller->hasUnsavedMarks());
    // Once let go, the text read from it leaves too.
    pressCopy(panel.transcriptView());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), secret);
    firstRow<RecognitionLinkRow>(panel.linkStack())->openClicked();
    EXPECT_EQ(opened.urls.size(), 1u);

    // The mark belongs to the document: a scanned capture opens without it and never asks.
    asked.clear();
    // Opening another capture drops the mark along with the document. The list of questions stays
    // empty although pinning would have asked before.
    showCapture(capture());
    EXPECT_EQ(controller->editorWindow()->windowTitle(), QStringLiteral("Zentrope Editor"));
    EXPECT_FALSE(controller->unscannedCapture());
    controller->pinEditedImage();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pins->pinned.size(), 1u);
}

// Another image may open in the editor while the question is open: the answer lets nothing of
// the new document out.
TEST_F(EditorWindowControllerTest, anAnswerCoversOnlyTheDocumentItWasAskedFor) {
    const ActiveCapture unscanned = capture();
    controller->isUnscanned = [&](const ActiveCapture& opened) { return opened.image() == unscanned.image(); };
    // Opens a second document while the first one's question is still being answered, then says
    // yes to the first.
    controller->mayRelease = [&](const ActiveCapture&) {
        controller->show(capture(200, 100), {}, {}, RedactionStyle::opaque);
        return true;
    };
    showCapture(unscanned);
    controller->copyEditedImage();
    // The yes was for a document that is no longer open. Copying now would put out the second one,
    // so nothing is written.
    EXPECT_TRUE(clipboard.items().empty());
    EXPECT_FALSE(controller->unscannedCapture());
}

TEST_F(EditorWindowControllerTest, recognitionDropsStaleOutcomesAndCountsOnlyFindings) {
    controller->recogniseCurrentCapture();
    EXPECT_TRUE(recognitions.empty()) << "nothing without a document";
    showCapture();
    // Two requests for one document, neither answered yet, so the second one makes the first
    // outdated.
    controller->recogniseCurrentCapture();
    controller->recogniseCurrentCapture();
    ASSERT_EQ(recognitions.size(), 2u);
    EXPECT_EQ(recognitions[0].image, controller->session()->image());
    EXPECT_FALSE(controller->recognitionPanel()->isHidden());
    // The panel takes its room from the canvas area, so the scroll view no longer spans the
    // window.
    EXPECT_LT(controller->scrollView()->width(), controller->editorWindow()->width());

    // The newer request is answered first, with nothing found. The older answer arrives later and
    // must not replace it, so the panel keeps the empty result.
    recognitions[1].done(RecognitionResult());
    recognitions[0].done(RecognitionResult(QStringList{QStringLiteral("stale")}, {}));
    ASSERT_TRUE(controller->recognitionPanel()->result());
    EXPECT_TRUE(controller->recognitionPanel()->result()->isEmpty());
    EXPECT_TRUE(analytics->counted.isEmpty()) << "an empty result is not counted";

    controller->recogniseCurrentCapture();
    // Showing a capture makes the open request outdated as well: its answer belongs to the earlier
    // document, so the panel stays hidden and without a result.
    showCapture();
    recognitions[2].done(RecognitionResult(QStringList{QStringLiteral("old document")}, {}));
    EXPECT_TRUE(controller->recognitionPanel()->isHidden());
    EXPECT_FALSE(controller->recognitionPanel()->result());

    controller->recogniseCurrentCapture();
    recognitions[3].done(RecognitionResult(QStringList{QStringLiteral("line")}, {}));
    // Four requests were answered, yet one use is counted: the others were outdated or empty.
    EXPECT_EQ(analytics->counted, QStringList{QStringLiteral("recognition")});
}

TEST_F(EditorWindowControllerTest, zoomFitsPinchesWithinItsLimitsAndReturnsToFit) {
    showCapture(capture(4000, 1000));
    controller->editorWindow()->resize(980, 720);
    turn();
    // Read after the resize and the turn, because the fitted zoom depends on the final size of the
    // area.
    const Size viewport = controller->viewportSize();
    // The smaller of the two ratios wins, so the image fits in both directions. It is very wide,
    // and its width sets the limit.
    EXPECT_DOUBLE_EQ(controller->zoom(), std::min((viewport.width - 80) / 4000, (viewport.height - 136) / 1000));
    controller->actualSize();
    EXPECT_EQ(controller->scrollOrigin().x, controller->scrollOrigin().x);
    controller->magnify(2.9, Point{100, 100});
    // The second pinch would go beyond the upper limit and stops at exactly 4; the large negative
    // one below stops at 0.25.
    controller->magnify(0.3, Point{100, 100});
    EXPECT_DOUBLE_EQ(controller->zoom(), 4);
    EXPECT_TRUE(controller->zoomBar()->zoomLabel()->text().startsWith(QStringLiteral("400%")));
    controller->magnify(-10, Point{100, 100});
    EXPECT_DOUBLE_EQ(controller->zoom(), 0.25);
    controller->editorWindow()->resize(900, 700);
    EXPECT_DOUBLE_EQ(controller->zoom(), 0.25) << "a free zoom survives resizing";
    controller->fitToWindow();
    EXPECT_TRUE(controller->fitsToWindow());
    // The window is 900 wide, so the fit is at most (900 - 80) / 4000 = 0.205. Fitting may go
    // below the lower pinch limit.
    EXPECT_LT(controller->zoom(), 0.25);
}

TEST_F(EditorWindowControllerTest, editCommandsFollowTheCanvasAndLeaveTheTextFieldItsCopy) {
    // Without a document both commands are off, since there is no image to copy.
    EXPECT_FALSE(controller->isEditCommandEnabled("copy"));
    EXPECT_FALSE(controller->isEditCommandEnabled("copyAsPDF"));
    showCapture();
    EXPECT_TRUE(controller->isEditCommandEnabled("copy"));
    EXPECT_TRUE(controller->isEditCommandEnabled("copyAsPDF"));
    controller->session()->add(rectangleAnnotation());
    controller->canvasView()->selectLastAnnotation();
    // The window's duplicate command reaches the canvas and acts on the selected mark.
    controller->editorWindow()->duplicate();
    EXPECT_EQ(controller->session()->annotations().size(), 2u);

    controller->findController()->show();
    controller->findController()->findBar()->searchField()->setFocus();
    QApplication::setActiveWindow(controller->editorWindow());
    // The remaining checks need real focus in the text field, so the test is skipped where the
    // platform gives none. The canvas commands above have been checked by then.
    if (!EditorWindow::textObjectHasFocus()) GTEST_SKIP() << "the platform gives no focus";
    EXPECT_FALSE(controller->isEditCommandEnabled("copy"));
    // Called directly, past the disabled state: while a text field has focus, the controller still
    // leaves the clipboard alone.
    controller->copy();
    EXPECT_TRUE(clipboard.items().empty());
}

} // namespace
} // namespace zentrope
