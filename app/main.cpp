#include "QuitOnSignal.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"

#include <QApplication>

int main(int argc, char** argv) {
    zentrope::platform::installLogFormat();
    QApplication app(argc, argv);
    app.setApplicationName(zentrope::ZentropeConfiguration::displayName);
    app.setDesktopFileName(zentrope::ZentropeConfiguration::runningBundleIdentifier());
    // A tray application: closing its last window does not end it.
    app.setQuitOnLastWindowClosed(false);
    zentrope::quitOnTerminationSignals(&app);

    // Work the interface language out once, before any text is shown.
    zentrope::ZentropeLocalisation::language();

    return app.exec();
}
