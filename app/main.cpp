#include "QuitOnSignal.h"
#include "TemporaryCaptureStore.h"
#include "UserDefaults.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"

#include <QApplication>

namespace {

// The foundation's share of start-up and termination: settings, the interface language and
// the captures folder with its expiry timer.
void startFoundation(QApplication& app) {
    zentrope::platform::UserDefaults::standard();
    zentrope::ZentropeLocalisation::language();
    zentrope::TemporaryCaptureStore::purgeExpired();
    zentrope::TemporaryCaptureStore::startExpiryTimer(60);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { zentrope::TemporaryCaptureStore::cleanupOnQuit(); });
}

} // namespace

int main(int argc, char** argv) {
    zentrope::platform::installLogFormat();
    QApplication app(argc, argv);
    app.setApplicationName(zentrope::ZentropeConfiguration::displayName);
    app.setDesktopFileName(zentrope::ZentropeConfiguration::runningBundleIdentifier());
    // A tray application: closing its last window does not end it.
    app.setQuitOnLastWindowClosed(false);
    zentrope::quitOnTerminationSignals(&app);

    startFoundation(app);
    return app.exec();
}
