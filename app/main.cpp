#include "AnalyticsPreferencesPane.h"
#include "BugReportWindowController.h"
#include "CaptureServicing.h"
#include "CaptureWindowHiding.h"
#include "DBusAutomationService.h"
#include "DesktopAutoRedactService.h"
#include "FoundLinkReader.h"
#include "PinnedCaptureStore.h"
#include "PreferencesWindowController.h"
#include "PreviewWindowController.h"
#include "PrivateHandoffWindowController.h"
#include "QuitOnSignal.h"
#include "RedactionPreferencesPane.h"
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
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"

#include <QApplication>

namespace {

// What the application object drives on this desktop. Windows of subsystems that are not
// built yet are left out: they are simply not shown.
zentrope::ZentropeApplicationServices desktopServices(std::shared_ptr<zentrope::AutoRedactService> autoRedact) {
    using namespace zentrope;
    ZentropeApplicationServices services;
    services.autoRedact = std::move(autoRedact);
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
    services.makePrivateHandoff = [](const ActiveCapture& capture, const PrivateHandoffDetection& detection,
                                     RedactionStyle style) {
        return std::make_shared<PrivateHandoffWindowController>(capture, detection, style);
    };
    auto analytics = ZentropeAnalytics::makeStandard();
    services.analytics = analytics;
    services.makeBugReport = [](const BugReportInputs& inputs) { return BugReportWindowController::make(inputs); };
    services.makePreferences = [analytics] {
        PreferencesWindowController::Environment environment;
        environment.hostedPanes.makeAnalyticsPane = [analytics](const std::shared_ptr<UsageAnalytics>&) {
            return std::make_unique<AnalyticsPreferencesPane>(
                analytics, [](const QUrl& url) { platform::Workspace::shared()->openURL(url); });
        };
        environment.hostedPanes.makeRedactionPane = [](const ZentropePreferencesStore& preferences) {
            return std::make_unique<RedactionPreferencesPane>(preferences);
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

    // Auto Redact and the "Redact Image" action scan the same way.
    auto redaction = std::make_shared<DesktopAutoRedactService>();
    // Lives for the whole run; nothing frees it before the event loop ends.
    ZentropeApplication application(desktopServices(redaction));
    // A pin hands its image to the editor only while capture actions are enabled.
    PinnedCaptureStore::shared()->openInEditor = [&application](const ActiveCapture& capture) {
        if (application.captureActionsEnabled()) application.openImportedImage(capture);
    };
    PinnedCaptureStore::shared()->countUsage = [&application](const QString& feature) { application.countUsage(feature); };
    ZentropeAutomation backend(&application, {std::make_shared<RecognitionAutomationTextReader>(), redaction});
    connectShortcutsActions(automation, backend);
    automation.onReopen = [&application] { application.applicationShouldHandleReopen(false); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&application, &automation] {
        application.applicationWillTerminate();
        automation.unregisterService();
    });

    application.applicationDidFinishLaunching();
    return app.exec();
}
