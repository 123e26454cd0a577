#include "AnalyticsPreferencesPane.h"
#include "BugReportWindowController.h"
#include "CaptureServicing.h"
#include "CaptureWindowHiding.h"
#include "CaptureWorkflowLibraryService.h"
#include "DBusAutomationService.h"
#include "FoundLinkReader.h"
#include "PinnedCaptureStore.h"
#include "PreferencesWindowController.h"
#include "PreviewToast.h"
#include "PreviewWindowController.h"
#include "QuitOnSignal.h"
#include "RecognitionAutomationTextReader.h"
#include "ScrollingProgressPanelControlling.h"
#include "SelectionOverlaying.h"
#include "ShortcutsActions.h"
#include "UserDefaults.h"
#include "Workspace.h"
#include "ZentropeAnalytics.h"
#include "ZentropeApplication.h"
#include "ZentropeAutomation.h"
#include "ZentropeConfiguration.h"
#include "WorkflowPreferencesPane.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"

#include <QApplication>

namespace {

// What the application object drives on this desktop. Windows of subsystems that are not
// built yet are left out: they are simply not shown.
zentrope::ZentropeApplicationServices desktopServices(
    const std::shared_ptr<zentrope::CaptureWorkflowLibraryService>& workflows) {
    using namespace zentrope;
    ZentropeApplicationServices services;
    services.workflows = workflows;
    services.captureService = CaptureServicing::live();
    services.makeSelectionOverlay = [] { return SelectionOverlaying::live(); };
    services.makeScrollingProgressPanel = [] { return ScrollingProgressPanelControlling::live(); };
    services.captureWindowHider = CaptureWindowHiding::live();
    services.makePreview = [] {
        auto preview = std::make_shared<PreviewWindowController>();
        preview->linkReader = FoundLinkReader::read;
        return preview;
    };
    services.pins = PinnedCaptureStore::shared();
    auto analytics = ZentropeAnalytics::makeStandard();
    services.analytics = analytics;
    services.makeBugReport = [](const BugReportInputs& inputs) { return BugReportWindowController::make(inputs); };
    services.makePreferences = [analytics] {
        PreferencesWindowController::Environment environment;
        environment.hostedPanes.makeAnalyticsPane = [analytics](const std::shared_ptr<UsageAnalytics>&) {
            return std::make_unique<AnalyticsPreferencesPane>(
                analytics, [](const QUrl& url) { platform::Workspace::shared()->openURL(url); });
        };
        environment.hostedPanes.makeWorkflowPane = [](const ZentropePreferencesStore& store) {
            return std::make_unique<WorkflowPreferencesPane>(CaptureWorkflowSettings(store.defaults()));
        };
        return std::make_shared<PreferencesWindowController>(ZentropePreferencesStore::standard(), analytics,
                                                             std::move(environment));
    };
    return services;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zentrope;
    platform::installLogFormat();
    QApplication app(argc, argv);
    app.setApplicationName(ZentropeConfiguration::displayName);
    app.setDesktopFileName(ZentropeConfiguration::runningBundleIdentifier());
    // A tray application: closing its last window does not end it.
    app.setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals(&app);

    platform::UserDefaults::standard();
    ZentropeLocalisation::language();

    // The automation name is also the single-instance guard: a second launch asks the running
    // one to come forward and ends.
    platform::DBusAutomationService automation(ZentropeConfiguration::runningBundleIdentifier());
    if (automation.registerService() == platform::AutomationService::Registration::alreadyRunning) {
        automation.requestReopen();
        return 0;
    }

    // Lives for the whole run; nothing frees it before the event loop ends.
    auto workflows = std::make_shared<CaptureWorkflowLibraryService>();
    ZentropeApplication application(desktopServices(workflows));
    // A run copies through the application, which it outlives only until its last step.
    workflows->copyCapture = [&application](const ActiveCapture& capture) {
        application.copyCaptureToClipboard(capture);
        return true;
    };
    workflows->countUsage = [&application](const QString& feature) { application.countUsage(feature); };
    workflows->showToast = [](const QString& text, double seconds) { PreviewToast::show(text, seconds); };
    // A pin hands its image to the editor only while capture actions are enabled.
    PinnedCaptureStore::shared()->openInEditor = [&application](const ActiveCapture& capture) {
        if (application.captureActionsEnabled()) application.openImportedImage(capture, {});
    };
    PinnedCaptureStore::shared()->countUsage = [&application](const QString& feature) { application.countUsage(feature); };
    ZentropeAutomation backend(&application, {std::make_shared<RecognitionAutomationTextReader>(), nullptr});
    connectShortcutsActions(automation, backend);
    automation.onReopen = [&application] { application.applicationShouldHandleReopen(false); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&application, &automation] {
        application.applicationWillTerminate();
        automation.unregisterService();
    });

    application.applicationDidFinishLaunching();
    return app.exec();
}
