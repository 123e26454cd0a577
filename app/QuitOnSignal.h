#pragma once

#include <functional>

class QObject;

namespace zentrope {

// Turns SIGINT, SIGTERM and SIGHUP into `quit` on the main thread, so that the session manager
// or a terminal ends Zentrope through its normal termination steps (a running recording is
// finished first).
void quitOnTerminationSignals(QObject* parent, std::function<void()> quit);

} // namespace zentrope
