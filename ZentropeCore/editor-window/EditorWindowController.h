#pragma once

// The spine of the editor: owns the one editor window, every view in it and the one open
// document, connects the views to each other and to the document, and turns the edited result
// into copies, PDF copies, saved files, pins, drags and workflow runs. The application makes one
// controller when the editor is first needed and keeps it: closing the window releases nothing,
// so reopen() and recalled edits keep working. Main thread only; every callback and delayed step
// holds the controller weakly (a QPointer) and does nothing once it is gone.
//
// The class is split by concern over EditorWindowController*.cpp: construction and the
// document's life here, the output actions, zoom and viewport, and the recognition run.

#include "ActiveCapture.h"
#include "EditSession.h"
#include "EditorWindowControlling.h"
#include "Geometry.h"
#include "ImageRef.h"
#include "PaymentCard.h"
#include "Presence.h"
#include "RecognitionService.h"
#include "UserDefaults.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QScrollArea;

class QTimer;

namespace zentrope {

class EditorCanvasView;
class EditorContentView;
class EditorFindController;
class EditorFrameSettingsView;
class EditorLinkController;
class EditorToolbarView;
class EditorTranslateController;
class EditorTranslateView;
class EditorWindow;
class EditorZoomBarView;
class PinnedCaptureStoring;
class RecognitionPanelView;
class TextTranslating;
class UsageAnalytics;

namespace platform {
class Clipboard;
class SerialQueue;
} // namespace platform

class EditorWindowController : public QObject, public EditorWindowControlling {
public:
    // How long the window rests after a move before its place is stored.
    static constexpr int placeSettleMilliseconds = 400;
    // What the editor reaches outside itself; empty members use the desktop's own.
    struct Environment {
        std::shared_ptr<PinnedCaptureStoring> pins;
        std::shared_ptr<UsageAnalytics> analytics;
        std::function<void(ImageRef, const QString&, RecognitionService::Completion)> recognise;
        std::function<void(const QString&, double)> showToast;
        platform::Clipboard* clipboard = nullptr;
        // Copies the image as a PDF file and shows the outcome; true on success.
        std::function<bool(const QImage&, double)> copyPDF;
        // The toast after an image copy, from the image's pixel size.
        std::function<void(int, int)> showImageCopied;
        // The save sheet: image, scale, default name, failure title, window, success.
        std::function<void(const QImage&, double, const QString&, const QString&, QWidget*, std::function<void()>)> beginSave;
        std::function<void(platform::ActivationPolicy)> setActivationPolicy;
        // Warms the text reader up for the language.
        std::function<void(const QString&)> prepareTextReader;
        std::shared_ptr<platform::UserDefaults> defaults;
        // Translate Capture's translator and the languages it translates into; the offline
        // translator of the desktop when unset.
        std::shared_ptr<TextTranslating> translator;
        std::function<void(std::function<void(QStringList)>)> translationLanguages;
    };

    EditorWindowController();
    explicit EditorWindowController(Environment environment);
    ~EditorWindowController() override;

    // The shell's side.
    bool hasSession() const override { return session_ != nullptr; }
    bool hasUnsavedMarks() const override;
    void show(const ActiveCapture& capture, const std::vector<Rect>& redactions, const std::vector<Rect>& markers,
              RedactionStyle redactionStyle) override;
    std::expected<void, QString> appendToComposition(const ActiveCapture& capture) override;
    std::optional<ActiveCapture> recalledEdit(const ActiveCapture& capture) override;
    ImageRef recalledOutputImage() const override { return recalledOutputImage_; }
    void recalledEditLeft(const ImageRef& output) override;
    bool isRecalledEdit(const ActiveCapture& capture) const;
    void reopen() override;
    void showWindow() override;
    void close() override;
    bool isVisible() const override;
    QWidget* window() const override;
    void setWorkflowChoices(std::function<CaptureWorkflowChoices()> choices) override;
    std::optional<ActiveCapture> unscannedCapture() const override { return unscannedCapture_; }

    // Refreshing after an edit, undo and redo.
    void updateAfterEdit(bool recalculateFit = true);
    void undo();
    void redo();

    // The Edit commands and whether each is available now.
    void cut();
    void copy();
    void paste();
    void duplicate();
    bool isEditCommandEnabled(const char* command) const;

    // Output actions.
    void copyEditedImage();
    void copyAsPDF();
    void saveEditedImage();
    void pinEditedImage();
    std::optional<QByteArray> editedPNGDataForDrag();
    void runWorkflow(const QUuid& workflow);

    // Zoom and viewport.
    void fitToWindow();
    void actualSize();
    void fitToWindowIfNeeded();
    void magnify(double magnification, Point canvasPoint);
    void updateCanvasFrame();
    void centreImageInViewport();
    static QString zoomText(double zoom, Size imageSize);
    double zoom() const { return zoom_; }
    bool fitsToWindow() const { return fitsToWindow_; }
    Size viewportSize() const;
    // The scroll position, y upwards from the canvas's bottom edge.
    Point scrollOrigin() const;

    // Recognition.
    void recogniseCurrentCapture();
    std::int64_t recognitionRequestID() const { return recognitionRequestID_; }

    // The translate popover, filled with the target languages after it is shown.
    void showTranslatePopover(QWidget* anchor);
    void closeTranslatePopover();
    bool isTranslatePopoverShown() const;
    void showFramesPopover(QWidget* anchor);
    void closeFramesPopover();
    bool isFramesPopoverShown() const;

    // The parts, for the application's wiring and for tests.
    EditSession* session() const { return session_.get(); }
    double captureScale() const { return captureScale_; }
    EditorWindow* editorWindow() const { return window_.get(); }
    EditorContentView* rootView() const;
    QScrollArea* scrollView() const { return scrollView_; }
    EditorCanvasView* canvasView() const { return canvasView_; }
    EditorToolbarView* toolbarView() const { return toolbarView_; }
    EditorZoomBarView* zoomBar() const { return zoomBar_; }
    EditorFindController* findController() const { return findController_.get(); }
    EditorLinkController* linkController() const { return linkController_.get(); }
    RecognitionPanelView* recognitionPanel() const { return recognitionPanel_; }
    EditorFrameSettingsView* frameSettings() const { return frameSettings_; }
    QWidget* framePopover() const { return framePopover_.get(); }
    QWidget* translatePopover() const { return translatePopover_.get(); }
    EditorTranslateView* translateView() const { return translateView_; }
    EditorTranslateController* translateController() const { return translateController_.get(); }
    // Usage counting; the canvas and find bar count through it too.
    void count(const QString& feature) const;

private:
    void configureWindow();
    void configureViews();
    void configureCallbacks();
    void configureEditActions();
    void configureTranslate();
    // Shows the Translate button once a language pair is known to be installed.
    void updateTranslateSupport();
    void translationLanguages(std::function<void(QStringList)> completion) const;
    void updateEditActions();
    bool escape();
    void toggleFindBar();
    void relayoutAfterPanelChange();
    void bringWindowForward();
    void refitLater();
    void prepareTextReader();
    // A move restarts the wait; when the window has rested, its place is written off the main
    // thread (the settings file is rewritten and synced on every write).
    void windowMoved();
    void storeWindowOrigin();
    void windowWillClose();
    void windowDidResize();
    void closeAfterTurn();
    // The document at this revision has left the editor; later changes are unsaved again.
    void resultLeft(std::int64_t revision);
    // The same, told after an output that finishes later: nothing when another document has
    // opened since.
    std::function<void()> resultLeftLater();
    // Whether anything of the document may leave: one on a capture Auto Redact could not scan
    // asks first, as the Tiny Preview does.
    bool mayLeave();
    // Whether the document keeps its mark without a question having let it go: what cannot ask
    // (a drag or the X11 selection of text read from it) then carries nothing.
    bool isWithheld() const;
    bool mayTakeSelectedMark();
    QString windowTitle() const;
    void toast(const QString& text, double seconds = 1.1) const;
    platform::Clipboard& clipboard() const;
    platform::UserDefaults& defaults() const;
    // Through the environment's setter when it has one (tests), else the application's presence.
    void setActivationPolicy(platform::ActivationPolicy policy) const;
    QString recognitionLanguage() const;
    std::optional<double> fitZoom() const;
    bool isFramed() const;
    void setScrollOrigin(Point origin);
    void copyPaymentCard(const PaymentCard& card, bool masked);
    void savePaymentCard(const PaymentCard& card, bool masked);
    void recognitionFinished(std::int64_t requestID, std::expected<RecognitionResult, RecognitionError> outcome);

    Environment environment_;
    std::unique_ptr<QTimer> placeTimer_;
    std::unique_ptr<platform::SerialQueue> placeQueue_;
    std::unique_ptr<EditorWindow> window_;
    QScrollArea* scrollView_ = nullptr;
    EditorCanvasView* canvasView_ = nullptr;
    EditorToolbarView* toolbarView_ = nullptr;
    EditorZoomBarView* zoomBar_ = nullptr;
    std::unique_ptr<EditorFindController> findController_;
    std::unique_ptr<EditorLinkController> linkController_;
    RecognitionPanelView* recognitionPanel_ = nullptr;
    std::unique_ptr<QWidget> framePopover_;
    EditorFrameSettingsView* frameSettings_ = nullptr;
    std::unique_ptr<QWidget> translatePopover_;
    EditorTranslateView* translateView_ = nullptr;
    std::unique_ptr<EditorTranslateController> translateController_;
    std::vector<std::pair<const char*, QAction*>> editActions_;
    std::int64_t recognitionRequestID_ = 0;
    std::unique_ptr<EditSession> session_;
    // Counts the documents opened, so that a late answer finds out whether its own is still open.
    std::int64_t documentNumber_ = 0;
    // The capture the document was opened on, while it carries the mark of one not scanned.
    std::optional<ActiveCapture> unscannedCapture_;
    // The document the owner last let leave, by its number.
    std::int64_t releasedDocument_ = 0;
    // The document's revision when it was opened or its result last left the editor.
    std::int64_t leftRevision_ = 0;
    double captureScale_ = 1;
    ImageRef sessionSourceImage_;
    ImageRef recalledOutputImage_;
    std::int64_t recalledRevision_ = 0;
    double zoom_ = 1;
    bool fitsToWindow_ = true;
};

} // namespace zentrope
