#pragma once

class QObject;

namespace zentrope {

// Turns SIGINT, SIGTERM and SIGHUP into an orderly QCoreApplication::quit(), so that the
// session manager or a terminal ends Zentrope through its normal termination steps.
void quitOnTerminationSignals(QObject* parent);

} // namespace zentrope
