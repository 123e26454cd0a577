#include "AgentBridgeController.h"
#include "AgentPreferencesSection.h"
#include "AnalyticsPreferencesPane.h"
#include "BugReportWindowController.h"
#include "CaptureServicing.h"
#include "CaptureWarmUp.h"
#include "CaptureWindowHiding.h"
#include "CaptureWorkflowLibraryService.h"
#include "DBusAutomationService.h"
#include "Dispatch.h"
#include "EditorLinkController.h"
#include "EditorWindowController.h"
#include "DesktopAutoRedactService.h"
#include "EditorTranslateController.h"
#include "FoundLinkReader.h"
#include "HandoffBoardWindowController.h"
#include "MemoryRelease.h"
#include "PinnedCaptureStore.h"
#include "PreferencesWindowController.h"
#include "PreviewToast.h"
#include "PreviewWindowController.h"
#include "PrivateHandoffWindowController.h"
#include "QuitOnSignal.h"
#include "RedactionPreferencesPane.h"
#include "RecognitionAutomationTextReader.h"
#include "ScreenRecordingController.h"
#include "ScrollingProgressPanelControlling.h"
#include "SelectionOverlaying.h"
#include "QtCatalogueTranslator.h"
#include "ReadingScope.h"
#include "ShortcutNamesTranslator.h"
#include "ShortcutsActions.h"
#include "TextRecognizer.h"
#include "TranslateRunTrail.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

// What the application object drives on this desktop. Windows of subsystems that are not
// built yet are left out: they are simply not shown.
zentrope::ZentropeApplicationServices desktopServices(
    std::shared_ptr<zentrope::CaptureServicing> captureService,
    const std::shared_ptr<zentrope::CaptureWorkflowLibraryService>& workflows,
    std::shared_ptr<zentrope::AutoRedactService> autoRedact) {
    using namespace zentrope;
    ZentropeApplicationServices services;
    services.workflows = workflows;
    services.autoRedact = std::move(autoRedact);
    services.captureService = std::move(captureService);
    services.makeSelectionOverlay = [] { return SelectionOverlaying::live(); };
    services.makeScrollingProgressPanel = [] { return ScrollingProgressPanelControlling::live(); };
    services.captureWindowHider = CaptureWindowHiding::live();
    services.recording = std::make_shared<ScreenRecordingController>();
#ifdef ZENTROPE_BENCH_SWITCHES
    // A benchmark build can leave the background read for links out, so that a comparison shows
    // what that read costs the captures after it.
    const bool readsLinks = !qEnvironmentVariableIsSet("ZENTROPE_BENCH_WITHOUT_LINK_READ");
#else
    constexpr bool readsLinks = true;
#endif
    services.makePreview = [readsLinks] {
        auto preview = std::make_shared<PreviewWindowController>();
        if (readsLinks) preview->linkReader = FoundLinkReader::read;
        return preview;
    };
    services.pins = PinnedCaptureStore::shared();
    // The editor's link underlines read through the system reader only inside the application.
    if (readsLinks) EditorLinkController::defaultReader() = FoundLinkReader::read;
    services.makeHandoffBoard = [] { return std::make_shared<HandoffBoardWindowController>(); };
    services.makePrivateHandoff = [](const ActiveCapture& capture, const PrivateHandoffDetection& detection,
                                     RedactionStyle style) {
        return std::make_shared<PrivateHandoffWindowController>(capture, detection, style);
    };
    auto analytics = ZentropeAnalytics::makeStandard();
    services.analytics = analytics;
    services.makeEditor = [pins = services.pins, analytics] {
        EditorWindowController::Environment environment;
        environment.pins = pins;
        environment.analytics = analytics;
        return std::make_shared<EditorWindowController>(std::move(environment));
    };
    services.makeBugReport = [](const BugReportInputs& inputs) { return BugReportWindowController::make(inputs); };
    services.latestTranslateReport = []() -> std::optional<QString> {
        const auto& trail = TranslateRunTrail::latest();
        return trail ? std::optional(trail->reportText()) : std::nullopt;
    };
    // Reads services.autoRedact, so it follows wherever that is set.
    auto agentBridge = std::make_shared<AgentBridgeController>(AgentBridgeController::Environment{
        {}, {}, [redaction = services.autoRedact] {
            AgentToolRunner::Services runner;
            runner.redaction = redaction;
            return runner;
        }});
    services.agentBridge = agentBridge;
    services.makePreferences = [analytics, agentBridge = std::weak_ptr(agentBridge)] {
        PreferencesWindowController::Environment environment;
        environment.hostedPanes.makeAnalyticsPane = [analytics](const std::shared_ptr<UsageAnalytics>&) {
            return std::make_unique<AnalyticsPreferencesPane>(
                analytics, [](const QUrl& url) { platform::Workspace::shared()->openURL(url); });
        };
        environment.hostedPanes.makeAgentSection = [agentBridge](const ZentropePreferencesStore& store,
                                                                 const QString& helperPath) {
            return std::make_unique<AgentPreferencesSection>(
                store, helperPath, AgentPreferencesSection::Environment{[agentBridge]() -> std::optional<QString> {
                    const auto bridge = agentBridge.lock();
                    return bridge ? bridge->startError() : std::nullopt;
                }});
        };
        environment.hostedPanes.makeWorkflowPane = [](const ZentropePreferencesStore& store) {
            return std::make_unique<WorkflowPreferencesPane>(CaptureWorkflowSettings(store.defaults()));
        };
        environment.hostedPanes.makeRedactionPane = [](const ZentropePreferencesStore& preferences) {
            return std::make_unique<RedactionPreferencesPane>(preferences);
        };
        return std::make_shared<PreferencesWindowController>(ZentropePreferencesStore::standard(), analytics,
                                                             std::move(environment));
    };
    return services;
}

// `zentrope --version` answers before any window system, bus or service is touched.
bool printedVersion(int argc, char** argv) {
    if (!std::ranges::any_of(std::span(argv + 1, argv + argc), [](const char* a) { return std::string_view(a) == "--version"; }))
        return false;
    const QVariant version = zentrope::ZentropeConfiguration::info().value(zentrope::ZentropeConfiguration::versionInfoKey);
    const QString text = zentrope::ZentropeConfiguration::displayName + QLatin1Char(' ') +
                         (version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("0.0.0"));
    std::puts(text.toLocal8Bit().constData());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zentrope;
    if (printedVersion(argc, argv)) return 0;
    platform::MemoryRelease::configureAllocator();
    platform::installLogFormat();
    // Recordings play through Qt's FFmpeg backend, which needs no GStreamer plugins.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    app.setApplicationName(ZentropeConfiguration::displayName);
    app.setDesktopFileName(ZentropeConfiguration::runningBundleIdentifier());
    // A tray application: closing its last window does not end it.
    app.setQuitOnLastWindowClosed(false);

    platform::UserDefaults::standard();
    ZentropeLocalisation::language();
    // Installed first, so that the key names below are looked up before Qt's catalogue.
    QtCatalogueTranslator qtCatalogue;
    QCoreApplication::installTranslator(&qtCatalogue);
    ShortcutNamesTranslator shortcutNames;
    QCoreApplication::installTranslator(&shortcutNames);

    // zentrope-mcp starts the application in the background for an agent: then it stays in the
    // tray, and when it is already running this second launch ends without a word.
    const bool startedByAgent = qEnvironmentVariableIsSet("ZENTROPE_STARTED_BY_AGENT");
    qunsetenv("ZENTROPE_STARTED_BY_AGENT");

    // The automation name is also the single-instance guard: a second launch asks the running
    // one to come forward and ends.
    platform::DBusAutomationService automation(ZentropeConfiguration::runningBundleIdentifier(), QDBusConnection::sessionBus(),
                                               &platform::DBusAutomationService::connectToSessionBus);
    if (automation.registerService() == platform::AutomationService::Registration::alreadyRunning) {
        if (!startedByAgent) automation.requestReopen();
        return 0;
    }

    // Auto Redact and the "Redact Image" action scan the same way.
    auto redaction = std::make_shared<DesktopAutoRedactService>();
    // Lives for the whole run; nothing frees it before the event loop ends.
    auto workflows = std::make_shared<CaptureWorkflowLibraryService>();
    const std::shared_ptr<CaptureServicing> captureService = CaptureServicing::live();
    ZentropeApplication application(desktopServices(captureService, workflows, redaction));
    // A run copies through the application, which it outlives only until its last step.
    workflows->copyCapture = [&application](const ActiveCapture& capture) {
        application.copyCaptureToClipboard(capture);
        return true;
    };
    workflows->countUsage = [&application](const QString& feature) { application.countUsage(feature); };
    workflows->showToast = [](const QString& text, double seconds) { PreviewToast::show(text, seconds); };
    // A change to the settings that could not be stored is gone at the next start: say so.
    platform::UserDefaults::standard()->setOnWriteFailure([](const QString& reason) {
        platform::mainAsync([reason] {
            PreviewToast::show(LF("Could not save settings: %1$@", reason), 5);
        });
    });
    quitOnTerminationSignals(&app, [&application] { application.quit(); });
    // A pin hands its image to the editor only while capture actions are enabled.
    PinnedCaptureStore::shared()->openInEditor = [&application](const ActiveCapture& capture) {
        if (application.captureActionsEnabled()) application.openImportedImage(capture, {});
    };
    PinnedCaptureStore::shared()->countUsage = [&application](const QString& feature) { application.countUsage(feature); };
    EditorTranslateController::defaultUsageCounter() = [&application](const QString& feature) { application.countUsage(feature); };
    ZentropeAutomation backend(&application, {std::make_shared<RecognitionAutomationTextReader>(), redaction});
    connectShortcutsActions(automation, backend);
    automation.onReopen = [&application] { application.applicationShouldHandleReopen(false); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&application, &automation] {
        application.applicationWillTerminate();
        automation.unregisterService();
    });

    application.applicationDidFinishLaunching();
    // What large work held is given back once Zentrope sits idle in the tray.
    platform::MemoryRelease::startReleasingWhenIdle();
    platform::mainAsync([captureService] { warmCapturePath(*captureService); });
    const int status = app.exec();
    // Windows that closed on the way out hand themselves to the next turn of the loop, which
    // has ended: that work runs now, while the windowing system is still there for them. Left
    // to the application's destructor, a recording's video view went after it and crashed.
    QCoreApplication::sendPostedEvents();
    // Reads of text still running in the background (the editor's links and text index, on
    // threads nothing else waits for) stop before the engine and the statics they use go. One
    // that has not stopped by then would crash the teardown, so the process ends without it.
    if (!ReadingScope::endReading(std::chrono::seconds(5))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // Tesseract frees its dictionaries through a cache of its own, a static made after the
    // shared text reader and so gone before it: the reader's engines end now, while it stands.
    platform::TextRecognizer::setShared(nullptr);
    return status;
}
