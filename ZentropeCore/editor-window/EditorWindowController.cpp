/*
 * Keeps one document open in the editor: it builds the window and its views once, wires their
 * callbacks, and gives the canvas and the find, link and translate controllers a new EditSession
 * whenever a capture is shown. Edits, undo, redo and appended captures end in updateAfterEdit,
 * which brings zoom, buttons and controllers into line with the session. The document number and
 * the session's revision decide whether a late answer still applies and whether unsaved marks
 * remain. Closing the window leaves the session in place, so reopen can bring it back.
 */
#include "EditorWindowController.h"

#include "Clipboard.h"
#include "Dispatch.h"
#include "DockPresence.h"
#include "EditorCanvasView.h"
#include "EditorContentView.h"
#include "EditorFindController.h"
#include "EditorFrameSettingsView.h"
#include "EditorLinkController.h"
#include "EditorTextReaderPrewarmer.h"
#include "EditorToolbarView.h"
#include "EditorTranslateController.h"
#include "EditorWindow.h"
#include "EditorZoomBarView.h"
#include "PDFClipboardExport.h"
#include "PngEncoding.h"
#include "PreviewToast.h"
#include "RecognitionPanelView.h"
#include "ScreenCoordinates.h"
#include "SavedOutputPanel.h"
#include "SurfacePositionStore.h"
#include "UsageAnalytics.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropePreferencesStore.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace zentrope {

EditorWindowController::EditorWindowController() : EditorWindowController(Environment{}) {}

// The order matters: the callbacks and edit actions use the views made before them, and the last
// call, made with no session yet, puts the toolbar into its empty state.
EditorWindowController::EditorWindowController(Environment environment)
    : environment_(std::move(environment)), window_(std::make_unique<EditorWindow>()) {
    configureWindow();
    configureViews();
    configureCallbacks();
    configureEditActions();
    configureTranslate();
    updateAfterEdit();
}

EditorWindowController::~EditorWindowController() {
    // Destroying the window closes it and moves the focus; none of that reaches back here.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    window_->onWillClose = {};
    window_->onMoved = {};
    window_->onResized = {};
    // A move still waiting for its timer would be lost with the controller, so it is stored while
    // the window can still give its position.
    if (placeTimer_ && placeTimer_->isActive()) storeWindowOrigin();
    // The controllers reach into the canvas; they go before the window's views.
    findController_.reset();
    linkController_.reset();
    translateController_.reset();
}

QString EditorWindowController::windowTitle() const {
    const QString title = LF("%1$@ Editor", ZentropeConfiguration::displayName);
    return unscannedCapture_ ? title + QStringLiteral(" — ") + L("Not scanned") : title;
}

void EditorWindowController::configureWindow() {
    window_->setWindowTitle(windowTitle());
    window_->resize(980, 720);
    window_->setMinimumSize(320, 200);
}

void EditorWindowController::configureViews() {
    EditorContentView* root = window_->contentView();
    toolbarView_ = new EditorToolbarView(root);
    scrollView_ = new QScrollArea(root);
    // It starts without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    canvasView_ = new EditorCanvasView;
    zoomBar_ = new EditorZoomBarView(root);
    recognitionPanel_ = new RecognitionPanelView(root);
    root->toolbarView = toolbarView_;
    root->contentView = scrollView_;
    root->zoomBar = zoomBar_;
    root->sidePanel = recognitionPanel_;
    recognitionPanel_->hide();

    findController_ = std::make_unique<EditorFindController>(canvasView_);
    findController_->findBar()->setParent(root);
    findController_->findBar()->hide();
    root->findBar = findController_->findBar();
    linkController_ = std::make_unique<EditorLinkController>(canvasView_);

    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette backdrop = scrollView_->palette();
    backdrop.setColor(QPalette::Window, EditorCanvasView::backdropColour());
    scrollView_->setPalette(backdrop);
    scrollView_->setBackgroundRole(QPalette::Window);
    // The scroll area must not stretch the canvas to the viewport. With this off the canvas keeps
    // the size it is given, and scroll bars appear once that is larger than the view.
    scrollView_->setWidgetResizable(false);
    scrollView_->setWidget(canvasView_);
    // The canvas, not the scroll area, takes keyboard focus: the window's key filter offers crop
    // keys only when the focused widget is the canvas.
    scrollView_->setFocusPolicy(Qt::NoFocus);
    canvasView_->setFocusPolicy(Qt::StrongFocus);

    framePopover_ = std::make_unique<QWidget>(window_.get(), Qt::Popup);
    frameSettings_ = new EditorFrameSettingsView(framePopover_.get());
    framePopover_->resize(420, 560);
}

void EditorWindowController::configureCallbacks() {
    // Callbacks hold this guarded pointer instead of a bare this. It turns null when the
    // controller is destroyed, so a callback that arrives late does nothing.
    QPointer<EditorWindowController> self(this);
    // Binds a member function to the guarded pointer and forwards whatever arguments the callback
    // carries, so one helper serves both plain callbacks and those that pass an anchor or an
    // identifier.
    const auto weak = [self](auto method) {
        return [self, method](auto&&... arguments) {
            if (self) ((*self).*method)(std::forward<decltype(arguments)>(arguments)...);
        };
    };
    EditorWindow& window = *window_;
    window.onUndoCommand = weak(&EditorWindowController::undo);
    window.onRedoCommand = weak(&EditorWindowController::redo);
    window.onFindCommand = weak(&EditorWindowController::toggleFindBar);
    window.onRunDefaultWorkflow = [self] { if (self) self->toolbarView_->runDefaultWorkflow(); };
    window.onChooseWorkflow = [self] { if (self) self->toolbarView_->showWorkflowPicker(); };
    // If the controller has gone the answer is false, which lets the window close.
    window.onEscape = [self] { return self && self->escape(); };
    window.onWillClose = weak(&EditorWindowController::windowWillClose);
    // Moves made while the window is hidden, such as restoring its place before it is shown, are
    // not treated as a new position to store.
    window.onMoved = [self] { if (self && self->window_->isVisible()) self->windowMoved(); };
    window.onResized = weak(&EditorWindowController::windowDidResize);
    // The names must match those sent by the window's slots and by configureEditActions. An
    // unknown name is dropped without notice.
    window.onEditCommand = [self](const char* command) {
        if (!self) return;
        const std::string name(command);
        if (name == "cut") self->cut();
        else if (name == "copy") self->copy();
        else if (name == "paste") self->paste();
        else if (name == "duplicate") self->duplicate();
        else if (name == "copyAsPDF") self->copyAsPDF();
    };

    findController_->onAnnotationsAdded = [self] { if (self) self->updateAfterEdit(false); };
    findController_->onVisibilityChanged = [self] { if (self) self->rootView()->setNeedsLayout(); };
    findController_->countUsage = [self](const QString& feature) { if (self) self->count(feature); };
    findController_->showNotice = [self](const QString& text) { if (self) self->toast(text); };

    EditorToolbarView& toolbar = *toolbarView_;
    toolbar.onFind = weak(&EditorWindowController::toggleFindBar);
    // The tool travels both ways: a choice in the toolbar goes to the canvas, and the canvas
    // reports its tool back so that the toolbar shows the one in use.
    toolbar.onToolChanged = [self](EditorTool tool) { if (self) self->canvasView_->setTool(tool); };
    canvasView_->onToolChanged = [self](EditorTool tool) {
        if (!self) return;
        self->toolbarView_->selectTool(tool);
        if (tool == EditorTool::highlight || tool == EditorTool::erase) self->findController_->prepareIndex();
    };
    toolbar.onUndo = weak(&EditorWindowController::undo);
    toolbar.onRedo = weak(&EditorWindowController::redo);
    zoomBar_->onFitToWindow = weak(&EditorWindowController::fitToWindow);
    zoomBar_->onActualSize = weak(&EditorWindowController::actualSize);
    canvasView_->onMagnify = weak(&EditorWindowController::magnify);
    toolbar.onCopy = weak(&EditorWindowController::copyEditedImage);
    toolbar.onCopyPDF = weak(&EditorWindowController::copyAsPDF);
    toolbar.onSave = weak(&EditorWindowController::saveEditedImage);
    toolbar.onPin = weak(&EditorWindowController::pinEditedImage);
    toolbar.setOnRunWorkflow(weak(&EditorWindowController::runWorkflow));
    toolbar.onFrames = weak(&EditorWindowController::showFramesPopover);
    toolbar.onTranslate = weak(&EditorWindowController::showTranslatePopover);
    frameSettings_->onChange = [self](const ShareReadyFrameConfiguration& configuration) {
        if (!self || !self->session_) return;
        // showFramesPopover and updateAfterEdit also push the session's configuration into this
        // view. Comparing first keeps an equal one from being written back to the session.
        if (self->session_->frameConfiguration() != configuration) self->session_->setFrameConfiguration(configuration);
        self->updateAfterEdit(false);
    };
    toolbar.onColourChanged = [self](const EditorColor& colour) { if (self) self->canvasView_->setAnnotationColor(colour); };
    toolbar.onMagnifyConfigurationChanged = [self](const EditorMagnifyConfiguration& configuration) {
        if (self) self->canvasView_->setMagnifyConfiguration(configuration);
    };
    toolbar.onRecognition = weak(&EditorWindowController::recogniseCurrentCapture);
    toolbar.setOnDragCompleted([self] {
        if (!self) return;
        // A completed drag counts as delivery: the current revision is marked as left, so
        // hasUnsavedMarks is already false when the window closes.
        if (self->session_) self->resultLeft(self->session_->revision());
        if (self->isFramed()) self->count(QStringLiteral("share_ready_frames"));
        self->window_->close();
    });
    toolbar.setEditedPNGDataProvider([self]() -> std::optional<QByteArray> {
        return self ? self->editedPNGDataForDrag() : std::nullopt;
    });
    setWorkflowChoices({});

    RecognitionPanelView& panel = *recognitionPanel_;
    panel.onClose = [self] {
        if (!self) return;
        self->recognitionPanel_->hide();
        self->relayoutAfterPanelChange();
    };
    panel.onRetry = weak(&EditorWindowController::recogniseCurrentCapture);
    panel.onCopy = [self](const QString& text) {
        // When the answer is no, nothing is written to the clipboard and no toast appears.
        if (!self || !self->mayLeave()) return;
        self->toast(self->clipboard().writeText(text) ? L("Recognition copied") : L("Could not copy the recognised text"));
    };
    panel.onCopyCardImage = weak(&EditorWindowController::copyPaymentCard);
    panel.onSaveCardImage = weak(&EditorWindowController::savePaymentCard);
    panel.onCardDragCompleted = [self](const PaymentCard&, bool) { if (self) self->toast(L("Payment card dragged")); };
    // What the panel and the link bubble let out by themselves leaves as the document may.
    const auto mayUse = [self] { return self && self->mayLeave(); };
    // Unlike mayUse, which may put the question to the person, this only looks at the current
    // state. If the controller has gone, both refuse: one says no, the other says withheld.
    const auto withholds = [self] { return !self || self->isWithheld(); };
    panel.mayUse = canvasView_->mayUseLinks = mayUse;
    panel.isWithheld = canvasView_->withholdsLinks = withholds;

    canvasView_->onChanged = [self] { if (self) self->updateAfterEdit(false); };
    canvasView_->onSelectionChanged = [self](const EditorColor& colour, const EditorMagnifyConfiguration& configuration,
                                             bool isMagnifier) {
        if (!self) return;
        // The toolbar takes over the colour and magnifier settings of the selection, so the
        // controls show the values of the mark they would change. The settings popover closes as
        // soon as the selection is not a magnifier.
        self->toolbarView_->setAnnotationColor(colour);
        self->toolbarView_->setMagnifyConfiguration(configuration);
        if (!isMagnifier) self->toolbarView_->closeMagnifySettings();
        self->updateEditActions();
    };
    canvasView_->onMagnifyEditRequested = [self] { if (self) self->toolbarView_->showMagnifySettings(); };
    canvasView_->countUsage = [self](const QString& feature) { if (self) self->count(feature); };
    // Whether cut, copy, paste and duplicate apply depends on a text field having the focus, so
    // the actions are judged again each time the focus moves.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { updateEditActions(); });
}

void EditorWindowController::configureEditActions() {
    // The application's Edit menu has no bar to live in on this desktop; the window carries the
    // same commands with the same keys, enabled as the menu would validate them.
    const std::array<std::pair<const char*, QKeySequence>, 5> commands{{
        {"cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"duplicate", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"copyAsPDF", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
    }};
    for (const auto& [command, key] : commands) {
        auto* action = new QAction(window_.get());
        action->setShortcut(key);
        // The keys work wherever the focus lies inside this window, and not in other windows of
        // the application.
        action->setShortcutContext(Qt::WindowShortcut);
        // The callback is called here without a test, so configureCallbacks has to set it before
        // an action can fire.
        QObject::connect(action, &QAction::triggered, window_.get(),
                         [window = window_.get(), name = command] { window->onEditCommand(name); });
        window_->addAction(action);
        editActions_.emplace_back(command, action);
    }
}

void EditorWindowController::updateEditActions() {
    for (const auto& [command, action] : editActions_) action->setEnabled(isEditCommandEnabled(command));
}

void EditorWindowController::setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) {
    // An empty function is allowed: the wrapper then returns empty choices, so the toolbar always
    // has something it can call.
    toolbarView_->setWorkflowChoices([choices = std::move(choices)] {
        return choices ? choices() : CaptureWorkflowChoices{};
    });
}

EditorContentView* EditorWindowController::rootView() const { return window_->contentView(); }
QWidget* EditorWindowController::window() const { return window_.get(); }
bool EditorWindowController::isVisible() const { return window_->isVisible(); }

void EditorWindowController::count(const QString& feature) const {
    // Without an analytics object in the environment, nothing is counted.
    if (environment_.analytics) environment_.analytics->count(feature);
}

void EditorWindowController::toast(const QString& text, double seconds) const {
    if (environment_.showToast) environment_.showToast(text, seconds);
    else PreviewToast::show(text, seconds);
}

// The environment's clipboard is used when there is one, otherwise the general one. The defaults,
// toast, text reader and activation policy follow the same pattern, so a caller can replace each
// of them separately.
platform::Clipboard& EditorWindowController::clipboard() const {
    return environment_.clipboard ? *environment_.clipboard : platform::Clipboard::general();
}

platform::UserDefaults& EditorWindowController::defaults() const {
    return environment_.defaults ? *environment_.defaults : *platform::UserDefaults::standard();
}

QString EditorWindowController::recognitionLanguage() const {
    // Read afresh on each call, so a changed preference applies to the next request.
    return ZentropePreferencesStore(environment_.defaults).ocrLanguage();
}

void EditorWindowController::show(const ActiveCapture& capture, const std::vector<Rect>& redactions,
                                  const std::vector<Rect>& markers, RedactionStyle redactionStyle) {
    setActivationPolicy(platform::ActivationPolicy::regular);
    // A new number sets recognition asked for the previous image apart from requests for this one.
    ++recognitionRequestID_;
    closeFramesPopover();
    closeTranslatePopover();
    recognitionPanel_->reset();
    // The canvas and controllers hold plain pointers to the session. They are detached before the
    // assignment below destroys the old one, or they would be left pointing at freed memory.
    canvasView_->setSession(nullptr);
    findController_->setSession(nullptr);
    linkController_->setSession(nullptr);
    translateController_->setSession(nullptr);
    session_ = std::make_unique<EditSession>(capture, redactions, markers, redactionStyle);
    // mayLeave, isWithheld and resultLeftLater compare this number to tell one document from the
    // next. The session's address would not do, since a new session may be given the same one.
    ++documentNumber_;
    // The mark stays with the document, whatever capture is current later.
    unscannedCapture_ = isUnscanned && isUnscanned(capture) ? std::optional(capture) : std::nullopt;
    // Redactions and markers it opens with were found, not drawn: nothing of the person's yet.
    leftRevision_ = session_->revision();
    captureScale_ = capture.scale();
    // recalledEdit matches against this image later, to recognise a capture as the one being
    // edited. A previously recalled output belongs to the old document and is dropped.
    sessionSourceImage_ = capture.image();
    recalledOutputImage_.reset();
    canvasView_->setSession(session_.get());
    findController_->setSession(session_.get());
    linkController_->setSession(session_.get());
    translateController_->setSession(session_.get());
    canvasView_->setTool(EditorTool::select);
    toolbarView_->selectTool(EditorTool::select);
    updateTranslateSupport();
    // Each new document starts fitted to the window. The zoom of 1 stands in until a fit has been
    // worked out, and remains if fitZoom gives none.
    fitsToWindow_ = true;
    zoom_ = 1;
    window_->setWindowTitle(windowTitle());
    recognitionPanel_->hide();
    // The layout runs at once because the fit depends on the size of the viewport, which hiding
    // the recognition panel may just have changed.
    rootView()->layoutNow();
    fitToWindowIfNeeded();
    updateAfterEdit(true);
    // Placed before it is shown, so a hidden window does not appear in one spot and then jump to
    // another.
    SurfacePositionStore::restoreOrCentre(window_.get(), PostCaptureSurface::editor);
    bringWindowForward();
    prepareTextReader();
    refitLater();
}

// Brings back the same session with its edits, undo steps and fit mode. Before a first capture
// there is nothing to show and the call does nothing.
void EditorWindowController::reopen() {
    if (!session_) return;
    setActivationPolicy(platform::ActivationPolicy::regular);
    updateTranslateSupport();
    updateAfterEdit(true);
    // A window already on screen stays where it is; only a hidden one gets its stored or centred
    // place.
    if (!window_->isVisible()) SurfacePositionStore::restoreOrCentre(window_.get(), PostCaptureSurface::editor);
    bringWindowForward();
    refitLater();
}

void EditorWindowController::showWindow() { bringWindowForward(); }

void EditorWindowController::close() { window_->close(); }

void EditorWindowController::bringWindowForward() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Focus goes to the canvas so that crop keys and edit commands act on the image straight away.
    canvasView_->setFocus();
}

void EditorWindowController::refitLater() {
    // The fit is repeated on the next turn of the event loop, when the shown window's layout has
    // had a chance to settle. The flag is read at that moment, so a zoom chosen meanwhile is kept,
    // and passing this as context drops the timer if the controller is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (fitsToWindow_) fitToWindow();
    });
}

void EditorWindowController::prepareTextReader() {
    if (environment_.prepareTextReader) environment_.prepareTextReader(recognitionLanguage());
    else EditorTextReaderPrewarmer::shared().prepare(recognitionLanguage());
}

std::optional<ActiveCapture> EditorWindowController::recalledEdit(const ActiveCapture& capture) {
    // An edit is recalled only for the very image this session was opened with. A session without
    // edits, or one that yields no output, also gives nothing.
    if (!session_ || sessionSourceImage_ != capture.image()) return std::nullopt;
    if (!session_->hasEdits()) return std::nullopt;
    ImageRef output = session_->outputImage();
    if (!output) return std::nullopt;
    // Image and revision are kept together so that recalledEditLeft can later mark exactly this
    // state as delivered. The copy has to be taken before the output is moved into the result.
    recalledOutputImage_ = output;
    recalledRevision_ = session_->revision();
    // The scale never drops below 1: a stored 0.5 becomes 1, while 2 stays 2.
    return ActiveCapture(std::move(output), std::max(captureScale_, 1.0));
}

bool EditorWindowController::hasUnsavedMarks() const {
    // Undoing every step back to a bare capture leaves nothing to lose.
    return session_ && session_->hasEdits() && session_->revision() != leftRevision_;
}

void EditorWindowController::resultLeft(std::int64_t revision) { leftRevision_ = revision; }

// Returns a callback for output that finishes later. It fixes the document and revision now, so
// marks added in the meantime still count as unsaved, and it does nothing once another capture has
// been opened.
std::function<void()> EditorWindowController::resultLeftLater() {
    QPointer<EditorWindowController> self(this);
    return [self, document = documentNumber_, revision = session_ ? session_->revision() : 0] {
        if (self && self->session_ && self->documentNumber_ == document) self->resultLeft(revision);
    };
}

bool EditorWindowController::mayLeave() {
    // A document that is not marked unscanned passes at once, as does any document when nobody is
    // set to answer.
    if (!unscannedCapture_ || !mayRelease) return true;
    const std::int64_t document = documentNumber_;
    // A copy is needed because show may replace unscannedCapture_ while the question is still
    // open.
    const ActiveCapture asked = *unscannedCapture_;
    // The question waits in a loop of its own, where another image may open in the editor: the
    // answer covers only the document it was asked for.
    if (!mayRelease(asked) || documentNumber_ != document) return false;
    // Remembers the yes for isWithheld only. mayLeave itself does not read it, so the next output
    // asks again.
    releasedDocument_ = document;
    return true;
}

// A mark taken to the editor's clipboard may be pasted into another document and leave with
// that one's output: a translation, which carries text read from the capture, asks as it goes.
bool EditorWindowController::mayTakeSelectedMark() {
    const std::optional<EditSession::Index> index = canvasView_->selectedIndex();
    // With nothing selected, or an index outside the annotations, there is no mark to protect and
    // the command may go on.
    if (!session_ || !index || *index < 0 || *index >= EditSession::Index(session_->annotations().size())) return true;
    return !session_->annotations()[std::size_t(*index)].is<EditorAnnotation::Translation>() || mayLeave();
}

bool EditorWindowController::isWithheld() const {
    // Only reads state and never asks. A release holds until show raises the document number,
    // after which a new unscanned document is withheld again.
    return unscannedCapture_ && mayRelease && releasedDocument_ != documentNumber_;
}

void EditorWindowController::recalledEditLeft(const ImageRef& output) {
    // Marks the recalled revision, not the current one. If the edit was recalled at revision 7 and
    // the session has reached 9, leftRevision_ becomes 7 and the later marks still count as
    // unsaved.
    if (session_ && output && output == recalledOutputImage_) resultLeft(recalledRevision_);
}

bool EditorWindowController::isRecalledEdit(const ActiveCapture& capture) const {
    return recalledOutputImage_ && recalledOutputImage_ == capture.image();
}

std::expected<void, QString> EditorWindowController::appendToComposition(const ActiveCapture& capture) {
    if (!session_) return std::unexpected(L("Open an image before adding to a composition."));
    // On failure the method returns before it changes the panel, the popover or the zoom; the
    // caller gets the session's own message.
    if (std::expected<void, EditSessionError> appended = session_->append(capture); !appended)
        return std::unexpected(appended.error().message());
    ++recognitionRequestID_;
    closeFramesPopover();
    canvasView_->cancelInteraction();
    // The recognised text described the image before the addition, so it is cleared. The document
    // number stays, because this is still the same document and its earlier edits remain.
    recognitionPanel_->reset();
    recognitionPanel_->hide();
    relayoutAfterPanelChange();
    updateAfterEdit(true);
    return {};
}

// Pass true where the image's size may have changed, so that a fitted view is worked out again;
// pass false for marks, which leave the zoom alone. The steps build on each other: the zoom sets
// the canvas frame, and the frame has to be right before the image is centred.
void EditorWindowController::updateAfterEdit(bool recalculateFit) {
    if (!session_) {
        toolbarView_->setUndoEnabled(false);
        toolbarView_->setRedoEnabled(false);
        toolbarView_->setAnnotationColor(EditorColor::accent());
        updateEditActions();
        return;
    }
    canvasView_->refreshSelection();
    if (recalculateFit && fitsToWindow_) {
        // Without a usable fit the previous zoom is kept.
        if (const std::optional<double> fitted = fitZoom()) zoom_ = *fitted;
    }
    updateCanvasFrame();
    if (fitsToWindow_) centreImageInViewport();
    toolbarView_->setUndoEnabled(session_->canUndo());
    toolbarView_->setRedoEnabled(session_->canRedo());
    toolbarView_->setFrameActive(session_->frameConfiguration().usesFrame());
    // The output image is requested for the preview only while the popover is on screen;
    // showFramesPopover fills it when it opens.
    if (isFramesPopoverShown()) {
        frameSettings_->setConfiguration(session_->frameConfiguration());
        frameSettings_->setPreview(session_->outputImage());
    }
    zoomBar_->setZoomText(zoomText(zoom_, session_->size()));
    findController_->sessionDidChange();
    linkController_->sessionDidChange();
    if (translateController_) translateController_->sessionDidChange();
    updateEditActions();
    canvasView_->update();
}

void EditorWindowController::undo() {
    // With no step to take back, undo returns false and nothing is refreshed. The fit is
    // recalculated because the step may have changed the image's size.
    if (session_ && session_->undo()) updateAfterEdit(true);
}

void EditorWindowController::redo() {
    if (session_ && session_->redo()) updateAfterEdit(true);
}

// True means the press was used up by clearing a selection. On false the window's key filter
// closes the window, so a second Escape usually does that.
bool EditorWindowController::escape() {
    // An open inline text editor handles its own Escape; deselectAnnotation leaves it alone.
    return canvasView_->deselectAnnotation();
}

void EditorWindowController::setActivationPolicy(platform::ActivationPolicy policy) const {
    if (environment_.setActivationPolicy) environment_.setActivationPolicy(policy);
    else DockPresence::setActivationPolicy(policy);
}

void EditorWindowController::toggleFindBar() {
    // The find controller reports the change, which lays the window out again.
    if (session_) findController_->toggle();
}

void EditorWindowController::cut() {
    const bool textFocused = EditorWindow::textObjectHasFocus();
    // The question is put only when the canvas would really cut something; a cut that belongs to a
    // text field never raises it.
    if (canvasView_->handles(EditorClipboardCommand::cut, textFocused) && !mayTakeSelectedMark()) return;
    canvasView_->perform(EditorClipboardCommand::cut, textFocused);
}

// Neither paste nor duplicate asks for a release, since both add marks to this document and take
// nothing out of it.
void EditorWindowController::paste() { canvasView_->perform(EditorClipboardCommand::paste, EditorWindow::textObjectHasFocus()); }
void EditorWindowController::duplicate() {
    canvasView_->perform(EditorClipboardCommand::duplicate, EditorWindow::textObjectHasFocus());
}

// The canvas decides what a copy means at this moment: text in a field is left to the field, a
// selected mark goes to the editor's clipboard, and otherwise the whole edited image is copied.
void EditorWindowController::copy() {
    const bool textFocused = EditorWindow::textObjectHasFocus();
    switch (canvasView_->copyTarget(textFocused)) {
    case EditorCopyTarget::fieldEditor:
        return;
    case EditorCopyTarget::annotation:
        if (mayTakeSelectedMark()) canvasView_->perform(EditorClipboardCommand::copy, textFocused);
        return;
    case EditorCopyTarget::image:
        if (session_) copyEditedImage();
        return;
    }
}

bool EditorWindowController::isEditCommandEnabled(const char* command) const {
    const std::string name(command);
    const bool textFocused = EditorWindow::textObjectHasFocus();
    if (name == "copyAsPDF") return session_ != nullptr;
    // Disabled while a text field would be the target, which leaves Ctrl+C to that field.
    if (name == "copy") return session_ && canvasView_->copyTarget(textFocused) != EditorCopyTarget::fieldEditor;
    if (name == "cut") return canvasView_->handles(EditorClipboardCommand::cut, textFocused);
    if (name == "paste") return canvasView_->handles(EditorClipboardCommand::paste, textFocused);
    if (name == "duplicate") return canvasView_->handles(EditorClipboardCommand::duplicate, textFocused);
    return true;
}

void EditorWindowController::showFramesPopover(QWidget* anchor) {
    if (!session_) return;
    // An unfinished interaction is cancelled first, before the output image is taken for the
    // preview.
    canvasView_->cancelInteraction();
    toolbarView_->closeMagnifySettings();
    frameSettings_->setConfiguration(session_->frameConfiguration());
    frameSettings_->setPreview(session_->outputImage());
    // Centres the popover under the button, 6 below its bottom edge. For a button 32 wide and a
    // popover 420 wide the offset is 16 - 210 = -194 from the button's left edge. Without a
    // visible anchor the popover keeps its last position.
    if (anchor && anchor->isVisible())
        framePopover_->move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - framePopover_->width() / 2, anchor->height() + 6)));
    framePopover_->show();
}

void EditorWindowController::closeFramesPopover() { framePopover_->hide(); }

// Asks the widget instead of keeping a flag, because a popup is also closed by Qt when the person
// clicks outside it.
bool EditorWindowController::isFramesPopoverShown() const { return framePopover_->isVisible(); }

// A fitted image gets a new zoom for the changed viewport. A zoom the person chose is kept, and
// the image is only framed and centred again.
void EditorWindowController::relayoutAfterPanelChange() {
    rootView()->layoutNow();
    if (fitsToWindow_) {
        fitToWindowIfNeeded();
    } else {
        updateCanvasFrame();
        centreImageInViewport();
    }
}

void EditorWindowController::windowMoved() {
    if (!placeTimer_) {
        placeTimer_ = std::make_unique<QTimer>();
        placeTimer_->setSingleShot(true);
        placeTimer_->setInterval(placeSettleMilliseconds);
        QObject::connect(placeTimer_.get(), &QTimer::timeout, this, [this] { storeWindowOrigin(); });
    }
    // Each move restarts the countdown, so a long drag stores one position after it settles and
    // not one for every step.
    placeTimer_->start();
}

void EditorWindowController::storeWindowOrigin() {
    // Stopping the timer keeps a position stored by closing from being stored a second time by a
    // pending move.
    if (placeTimer_) placeTimer_->stop();
    const Point origin = platform::globalRectFromQt(QRectF(window_->frameGeometry())).origin;
    std::shared_ptr<platform::UserDefaults> store =
        environment_.defaults ? environment_.defaults : platform::UserDefaults::standard();
    if (!placeQueue_) placeQueue_ = std::make_unique<platform::SerialQueue>(QStringLiteral("com.zentrope.editor-place"));
    // The origin is read beforehand and captured by value, as widgets may be used only on the main
    // thread. The shared pointer keeps the store alive until the write is done, and the serial
    // queue keeps the writes in order, so the newest position wins.
    placeQueue_->async([origin, store = std::move(store)] {
        SurfacePositionStore::save(origin, PostCaptureSurface::editor, *store);
    });
}

// Ends what is in progress but keeps the session, which reopen relies on. The position is stored
// at once, without waiting for the timer.
void EditorWindowController::windowWillClose() {
    closeFramesPopover();
    closeTranslatePopover();
    translateController_->cancel();
    linkController_->cancel();
    toolbarView_->closeMagnifySettings();
    // With no callback set, the application gives up its Dock presence just as it does when the
    // callback says no.
    if (!(keepsDockIconVisible && keepsDockIconVisible())) {
        setActivationPolicy(platform::ActivationPolicy::accessory);
    }
    canvasView_->cancelInteraction();
    storeWindowOrigin();
}

void EditorWindowController::windowDidResize() { relayoutAfterPanelChange(); }

void EditorWindowController::closeAfterTurn() {
    QPointer<EditorWindowController> self(this);
    // The close waits for the next turn of the event loop, so the handler that asked for it can
    // return before the window closes.
    QTimer::singleShot(0, this, [self] { if (self) self->window_->close(); });
}

} // namespace zentrope
