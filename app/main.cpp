#include "CaptureServicing.h"
#include "CaptureWarmUp.h"
#include "CaptureWindowHiding.h"
#include "DBusAutomationService.h"
#include "Dispatch.h"
#include "PreferencesWindowController.h"
#include "QuitOnSignal.h"
#include "RecognitionAutomationTextReader.h"
#include "ScrollingProgressPanelControlling.h"
#include "SelectionOverlaying.h"
#include "ShortcutNamesTranslator.h"
#include "ShortcutsActions.h"
#include "UserDefaults.h"
#include "ZentropeApplication.h"
#include "ZentropeAutomation.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"

#include <QApplication>

namespace {

// What the application object drives on this desktop. Windows of subsystems that are not
// built yet are left out: they are simply not shown.
zentrope::ZentropeApplicationServices desktopServices(std::shared_ptr<zentrope::CaptureServicing> captureService) {
    using namespace zentrope;
    ZentropeApplicationServices services;
    services.captureService = std::move(captureService);
    services.makeSelectionOverlay = [] { return SelectionOverlaying::live(); };
    services.makeScrollingProgressPanel = [] { return ScrollingProgressPanelControlling::live(); };
    services.captureWindowHider = CaptureWindowHiding::live();
    services.makePreferences = [] {
        return std::make_shared<PreferencesWindowController>(ZentropePreferencesStore::standard(), nullptr);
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
    ShortcutNamesTranslator shortcutNames;
    QCoreApplication::installTranslator(&shortcutNames);

    // The automation name is also the single-instance guard: a second launch asks the running
    // one to come forward and ends.
    platform::DBusAutomationService automation(ZentropeConfiguration::runningBundleIdentifier());
    if (automation.registerService() == platform::AutomationService::Registration::alreadyRunning) {
        automation.requestReopen();
        return 0;
    }

    // Lives for the whole run; nothing frees it before the event loop ends.
    const std::shared_ptr<CaptureServicing> captureService = CaptureServicing::live();
    ZentropeApplication application(desktopServices(captureService));
    ZentropeAutomation backend(&application, {std::make_shared<RecognitionAutomationTextReader>(), nullptr});
    connectShortcutsActions(automation, backend);
    automation.onReopen = [&application] { application.applicationShouldHandleReopen(false); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&application, &automation] {
        application.applicationWillTerminate();
        automation.unregisterService();
    });

    application.applicationDidFinishLaunching();
    platform::mainAsync([captureService] { warmCapturePath(*captureService); });
    return app.exec();
}
