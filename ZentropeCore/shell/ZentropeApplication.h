#pragma once

#include "ActiveCapture.h"
#include "ActiveCaptureStore.h"
#include "AreaSelection.h"
#include "AutoRedactEditorSource.h"
#include "AutomationCaptureRequest.h"
#include "CaptureComparison.h"
#include "CaptureError.h"
#include "CaptureMode.h"
#include "CaptureService.h"
#include "CodeReader.h"
#include "GlobalShortcutManager.h"
#include "ImageImport.h"
#include "PostCaptureSurface.h"
#include "TableReader.h"
#include "TemporaryCaptureStore.h"
#include "ZentropeApplicationServices.h"
#include "ZentropeAutomationCaptureType.h"
#include "ZentropeAutomationHost.h"
#include "ZentropeShortcutAction.h"

#include <QAction>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


class QMenu;
class QSystemTrayIcon;

namespace zentrope {

namespace platform {
class Updater;
}

// The hub of the tray application: it starts and ends the application, owns every long-lived
// service and window controller, holds the state the capture commands share and is the target
// of every menu command and hot key. Everything runs on the main thread; results of the capture
// service, the window listing and the overlays are moved to the main queue before any state
// here is touched. Callbacks handed to windows hold the object weakly.
class ZentropeApplication : public QObject, public ZentropeAutomationHost {
    Q_OBJECT

public:
    // Where the next capture goes instead of normal delivery.
    enum class CaptureDestination { privateHandoff, composition, table, code };

    // The outcome of reading a table or code: the toast and whether the clipboard got anything.
    struct ReadingOutcome {
        QString message;
        bool copied = false;
        friend bool operator==(const ReadingOutcome&, const ReadingOutcome&) = default;
    };

    explicit ZentropeApplication(ZentropeApplicationServices services, QObject* parent = nullptr);
    ~ZentropeApplication() override;

    // The single start test of every capture command.
    static bool canStartCapture(bool actionsEnabled) { return actionsEnabled; }
    // Whether the bundle information configures an updater: a feed address and a signing key,
    // each non-empty text.
    static bool hasUpdaterConfiguration(const QVariantMap& info);

    // Lifecycle.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Lets the quit go on at once, or after a running recording is finished.
    void applicationShouldTerminate(std::function<void()> proceed);
    void configureUpdater();

    // Status item and menus.
    void configureStatusItem();
    // Without a system tray nothing of Zentrope shows: says so once, naming the capture keys.
    void announceMissingTray();
    void configureMainMenu();
    void menuWillOpen();
    void updatePostCaptureSurfaceMenu();
    void selectPostCaptureSurface(QAction* item);
    void quit();

    // Taskbar presence, preferences and bug report.
    void updateDockPresence();
    void openPreferences();
    void reportBug();
    bool editorKeepsDockIconVisible() const;
    bool preferencesKeepDockIconVisible() const;

    // Post-capture surfaces.
    void openEditor(const ActiveCapture& capture, const std::vector<Rect>& redactions = {},
                    const std::vector<Rect>& markers = {}, std::optional<RedactionStyle> redactionStyle = std::nullopt);
    void presentPostCaptureSurface(const ActiveCapture& capture, std::optional<PostCaptureSurface> surface = std::nullopt);
    void showPreview();
    void configureStepGuides(HandoffBoardControlling& board);
    void showUnavailableFeature(const QString& message);

    // Capture commands.
    void handleShortcut(ZentropeShortcutAction action);
    void captureFullDisplay();
    void captureArea();
    void captureWindow();
    void captureScrolling();
    void repeatArea();
    void capturePrivateHandoff();
    void captureForComposition();
    void setCaptureActionsEnabled(bool enabled);
    void toggleScreenRecording();
    void updateRecordingMenuItem();

    // Completion and delivery.
    void screenAndDeliver(const ActiveCapture& capture, std::optional<double> startedAt, CaptureMode captureMode);
    void deliver(const ActiveCapture& capture, std::optional<double> startedAt, CaptureMode captureMode,
                 bool copiesToClipboard = true, std::optional<AutoRedactEditorSource> editorSource = std::nullopt);
    void copyCaptureToClipboard(const ActiveCapture& capture);
    void showCaptureError(const CaptureError& error);
    // Sets the desktop's assistive technologies switch and tells what came of it.
    void turnOnAssistiveTechnologies();
    void prepareAutoRedact();
    void cancelAutoRedactScan();
    // Whether the capture is one that Auto Redact could not scan, or the editor's result of a
    // document on one.
    bool isUnscanned(const ActiveCapture& capture) const;
    // Whether the capture may leave: an unscanned one only once the person chose to let it go
    // (or to scan it again, which delivers the scanned copy instead and keeps this one in).
    bool mayRelease(const ActiveCapture& capture);
    // The same for a capture known to be unscanned, whether or not it is still current: the
    // person is asked unless they already let this very capture go.
    bool mayReleaseUnscanned(ActiveCapture capture);
    // The current capture as whatever leaves from the tray carries it: the editor's result
    // while the editor holds edits of it.
    std::optional<ActiveCapture> outgoingCapture();

    // Automation capture entry.
    void cancelAutomationCapture() override;
    void startAutomationCapture(ZentropeAutomationCaptureType type, bool recordsShortcutsUse,
                                AutomationCaptureRequest::Completion completion) override;
    void failAutomationCapture(const ZentropeAutomationError& error);
    void supersedeAutomationCapture();
    std::shared_ptr<AutomationCaptureRequest> takeAutomationCapture();

    // Commands on the current capture and imports.
    void copyActiveCaptureAsPDF();
    void updateCopyAsPDFMenuItem();
    void pinActiveCapture();
    void updatePinToScreenMenuItem();
    void showHandoffBoard();
    void updateHandoffBoardMenuItem();
    void showPrivateHandoff(const ActiveCapture& capture);
    void captureTable();
    void captureCode();
    void copyTable(const ActiveCapture& capture);
    void copyCode(const ActiveCapture& capture);
    void updateCopyTableMenuItem();
    void updateCopyCodeMenuItem();
    void openImageFile();
    void appendImageFile();
    void importImageFile(bool appending);
    void openClipboardImage();
    void appendClipboardImage();
    void importClipboardImage(bool appending);
    void openImportedImage(const ActiveCapture& capture,
                           std::function<void(std::expected<void, ZentropeAutomationError>)> onOpened) override;
    void appendImportedImage(const ActiveCapture& capture);
    bool requireComposition();
    void showWorkflowError(const QString& description);
    static ReadingOutcome deliverTable(const TableReader::Result& result, platform::Clipboard& clipboard);
    static ReadingOutcome deliverCode(const CodeReader::Result& result, platform::Clipboard& clipboard);

    // Workflows.
    void runWorkflow(const QUuid& id, const ActiveCapture& capture, bool editorFrameActive = false,
                     std::optional<Rect> anchor = std::nullopt, std::function<void()> onOutputLeft = {});
    void configureWorkflowMenu(EditorWindowControlling& editor);
    void configureWorkflowMenu(PreviewWindowControlling& preview);
    QAction* makeWorkflowMenuItem();
    void updateWorkflowMenu();
    void chooseDefaultWorkflow(QAction* sender);
    void manageWorkflows();

    // Compare.
    QAction* makeCompareMenuItem();
    void updateCompareMenuItem();
    void compareAreaAgain();
    void compare(const ActiveCapture& capture, const ActiveCapture& base,
                 std::optional<AutoRedactEditorSource> editorSource, std::function<void()> otherwise);

    // Capture and menu state, readable by the other subsystems and by tests.
    bool captureActionsEnabled() const override { return captureActionsEnabled_; }
    void countUsage(const QString& feature) override;
    bool isRecordingShortcut() const { return isRecordingShortcut_; }
    const std::optional<CaptureDestination>& pendingCaptureDestination() const { return pendingCaptureDestination_; }
    const std::shared_ptr<AutomationCaptureRequest>& automationCapture() const { return automationCapture_; }
    const std::optional<AreaSelection>& lastAreaSelection() const { return lastAreaSelection_; }
    const std::optional<ActiveCapture>& comparisonBase() const { return comparisonBase_; }
    CaptureMode activeCaptureMode() const { return activeCaptureMode_; }
    ActiveCaptureStore& activeCaptureStore() { return activeCaptureStore_; }
    bool handoffBoardCollecting() const { return handoffBoardCollecting_; }
    GlobalShortcutManager& shortcutManager() { return shortcutManager_; }
    const std::shared_ptr<HandoffBoardControlling>& handoffBoardController() const { return handoffBoardController_; }
    const std::shared_ptr<PrivateHandoffReviewing>& privateHandoffController() const { return privateHandoffController_; }
    const std::shared_ptr<EditorWindowControlling>& editorController() const { return editorController_; }
    const std::shared_ptr<PreviewWindowControlling>& previewController() const { return previewController_; }
    const std::shared_ptr<PreferencesWindowControlling>& preferencesController() const { return preferencesController_; }
    const std::shared_ptr<BugReportWindowControlling>& bugReportController() const { return bugReportController_; }
    bool hasAreaSelection() const { return areaSelectionController_ != nullptr; }
    bool hasWindowSelection() const { return windowSelectionController_ != nullptr; }
    bool hasScrollingProgress() const { return scrollingProgressController_ != nullptr; }
    bool hasAutoRedactProgress() const { return autoRedactProgressController_ != nullptr; }
    platform::Updater* updaterController() const { return updaterController_.get(); }

    // The services the application was made with, for the controllers that act for it.
    const ZentropeApplicationServices& services() const { return services_; }
    QSystemTrayIcon* statusItem() const { return statusItem_; }
    QMenu* statusMenu() const { return statusMenu_; }
    // The Edit commands for the editor window's menu bar, with their keys: the application and
    // Edit menus as the items of one menu. X11 has no application-wide menu bar to install it
    // in, and a QMenuBar would only add its extension button, whose style icon is read through
    // every image-format plug-in Qt has (about 1 MB mapped at start).
    QMenu* mainMenu() const { return mainMenu_; }
    QAction* captureMenuItem() const { return captureMenuItem_; }
    QAction* areaMenuItem() const { return areaMenuItem_; }
    QAction* windowMenuItem() const { return windowMenuItem_; }
    QAction* repeatAreaMenuItem() const { return repeatAreaMenuItem_; }
    QAction* scrollingMenuItem() const { return scrollingMenuItem_; }
    QAction* recordingMenuItem() const { return recordingMenuItem_; }
    QAction* showPreviewMenuItem() const { return showPreviewMenuItem_; }
    QAction* tinyPreviewSurfaceItem() const { return tinyPreviewSurfaceItem_; }
    QAction* editorSurfaceItem() const { return editorSurfaceItem_; }
    QAction* pinToScreenMenuItem() const { return pinToScreenMenuItem_; }
    QAction* copyAsPDFMenuItem() const { return copyAsPDFMenuItem_; }
    QAction* copyTableMenuItem() const { return copyTableMenuItem_; }
    QAction* copyCodeMenuItem() const { return copyCodeMenuItem_; }
    QAction* compareMenuItem() const { return compareMenuItem_; }
    QAction* workflowMenuItem() const { return workflowMenuItem_; }
    QAction* handoffBoardMenuItem() const { return handoffBoardMenuItem_; }
    const std::vector<QAction*>& workflowMenuItems() const { return workflowMenuItems_; }

private:
    // A capture's way from its command to completion.
    struct CaptureContext {
        std::optional<double> startedAt;
        CaptureMode captureMode = CaptureMode::area;
        std::optional<AreaSelection> areaSelection;
        double scale = 1;
    };

    using CaptureResult = std::expected<ActiveCapture, CaptureFailure>;

    // The completion handed to the capture service: the PNG is encoded on the service's
    // thread, then the result moves to the main queue.
    CaptureService::Completion completionOnMainQueue(CaptureContext context);
    void completeCapture(const CaptureResult& result, const CaptureContext& context);
    void withholdUnscannedCapture(const ActiveCapture& capture, std::optional<double> startedAt, CaptureMode captureMode,
                                  const QString& reason = {});
    // The unscanned capture whose mark the capture carries: itself, or the capture a marked
    // editor document was opened on when it is that document's result.
    std::optional<ActiveCapture> unscannedOrigin(const ActiveCapture& capture) const;
    // Whether the capture carries a mark that the person has not lifted.
    bool isWithheld(const ActiveCapture& capture) const;
    // A capture on its way to the clipboard and its surface once it is current.
    struct Delivery {
        ActiveCapture capture;
        bool copiesToClipboard = true;
        std::optional<AutoRedactEditorSource> editorSource;
        std::optional<ActiveCapture> comparisonBase;
        std::optional<double> startedAt;
    };
    // Hands the delivered capture to the board or its surface, then logs the hand-off.
    void presentAfterDelivery(const Delivery& delivery);
    void presentOnSurface(const Delivery& delivery);
    bool deliverToHandoffBoard(const ActiveCapture& capture);
    void startAreaCapture(const AreaSelection& selection);
    void startWindowCapture(const WindowSelection& selection);
    void beginAreaSelection();
    void onScrollInteractionChanged(bool visible);
    void finishScrollingCapture(const CaptureService::ImageResult& result, double scale);
    std::optional<double> captureStartTime() const;
    // Seconds on the monotonic clock, for the handoff latency.
    static double systemUptime();
    std::shared_ptr<PreviewWindowControlling> previewControllerForCurrentCapture();
    std::shared_ptr<EditorWindowControlling> editorControllerForShowing();
    // Builds the surface a capture of `mode` opens in, if it is not built yet.
    void buildSurfaceAhead(CaptureMode mode);
    void closePreviewWindow();
    void closeEditorWindow();
    void showEditorContent(const ActiveCapture& capture, const std::vector<Rect>& redactions,
                           const std::vector<Rect>& markers, RedactionStyle style);
    // Whether the editor's document may give way to a new one: yes when it holds no marks that
    // have not left it, else the person's answer. While the question is open, no.
    bool mayReplaceEditorDocument();
    // The editor comes forward with its marks; the new capture waits in the Tiny Preview.
    void keepEditorDocument();
    // An image imported for a waiting caller, once staged: opened in the editor, waiting in the
    // Tiny Preview while the editor holds marks, or, not staged, shown nowhere.
    std::expected<void, ZentropeAutomationError> presentStagedImport(const ActiveCapture& capture, RedactionStyle style,
                                                                     const TemporaryCaptureStore::Staged& staged);
    void comparisonFinished(const CaptureComparison::Outcome& outcome, const ActiveCapture& capture,
                            const std::optional<AutoRedactEditorSource>& editorSource,
                            const std::function<void()>& otherwise);
    void onShortcutRecordingChanged(bool recording);
    // The shared steps of the imports: the gate, the composition test, taking the input on the
    // main thread (none when the person cancelled), decoding it on the shared pool, and the
    // hand-over to the editor back on the main thread.
    using ImportDecoding = std::function<ImageImport::Result()>;
    void importImage(bool appending, const std::function<std::optional<ImportDecoding>()>& prepare);
    void finishImport(bool appending, const ImageImport::Result& imported);
    void setActivationPolicy(platform::ActivationPolicy policy);
    void showToast(const QString& text, double duration);
    QString recognitionLanguage() const;
    platform::Dialogs& dialogs() const;

    // Menu construction. The image of a system symbol as a template tinted for menus, drawn when
    // the menu first shows it; blank when there is no such symbol.
    static QIcon menuIcon(const QString& name, const QString& description);
    QAction* addMenuItem(QMenu* menu, const QString& title, const QString& symbol, const QString& description,
                         void (ZentropeApplication::*action)());
    void addWorkflowMenuItems(QMenu* menu, const std::vector<std::tuple<QString, QString, void (ZentropeApplication::*)()>>& triples);
    void refreshShortcutKeys();
    QMenu* makeMoreCapturesMenu();
    QMenu* makeOpenAndComposeMenu();
    QMenu* makeAfterCaptureMenu();

    ZentropeApplicationServices services_;
    ActiveCaptureStore activeCaptureStore_;
    QSystemTrayIcon* statusItem_ = nullptr;
    QMenu* statusMenu_ = nullptr;
    QMenu* mainMenu_ = nullptr;
    std::shared_ptr<PreviewWindowControlling> previewController_;
    std::shared_ptr<EditorWindowControlling> editorController_;
    std::unique_ptr<SelectionOverlaying> areaSelectionController_;
    std::unique_ptr<SelectionOverlaying> windowSelectionController_;
    std::unique_ptr<ScrollingProgressPanelControlling> scrollingProgressController_;
    std::optional<AreaSelection> lastAreaSelection_;
    QPointer<QAction> captureMenuItem_;
    QPointer<QAction> areaMenuItem_;
    QPointer<QAction> windowMenuItem_;
    QPointer<QAction> repeatAreaMenuItem_;
    QPointer<QAction> scrollingMenuItem_;
    QPointer<QAction> recordingMenuItem_;
    QPointer<QAction> showPreviewMenuItem_;
    QPointer<QAction> tinyPreviewSurfaceItem_;
    QPointer<QAction> editorSurfaceItem_;
    QPointer<QAction> pinToScreenMenuItem_;
    QPointer<QAction> copyAsPDFMenuItem_;
    QPointer<QAction> copyTableMenuItem_;
    QPointer<QAction> copyCodeMenuItem_;
    QPointer<QAction> compareMenuItem_;
    std::optional<ActiveCapture> comparisonBase_;
    CaptureMode activeCaptureMode_ = CaptureMode::area;
    QPointer<QAction> workflowMenuItem_;
    QPointer<QAction> handoffBoardMenuItem_;
    std::shared_ptr<HandoffBoardControlling> handoffBoardController_;
    bool handoffBoardCollecting_ = false;
    bool askingToReplaceEditorDocument_ = false;
    GlobalShortcutManager shortcutManager_;
    std::optional<CaptureDestination> pendingCaptureDestination_;
    std::shared_ptr<PrivateHandoffReviewing> privateHandoffController_;
    std::unique_ptr<AutoRedactProgress> autoRedactProgressController_;
    std::vector<QAction*> workflowMenuItems_;
    std::unique_ptr<platform::Updater> updaterController_;
    std::shared_ptr<PreferencesWindowControlling> preferencesController_;
    std::shared_ptr<BugReportWindowControlling> bugReportController_;
    bool isRecordingShortcut_ = false;
    bool captureActionsEnabled_ = true;
    std::shared_ptr<AutomationCaptureRequest> automationCapture_;
    // The capture that Auto Redact could not scan, while it is current, and the one unscanned
    // capture the person chose to let leave. The answer covers the image it was given for: held
    // weakly, so that a later image at the same address is never taken for it.
    ImageRef unscannedImage_;
    QString unscannedReason_;
    std::weak_ptr<const QImage> releasedUnscannedImage_;
    // The original that the editor was opened on for the current Auto Redact copy.
    std::optional<ActiveCapture> editorOriginal_;
};

} // namespace zentrope
