#pragma once

#include "AgentBridgeCancellation.h"
#include "AgentBridgeMessage.h"
#include "AgentBridgeSocketError.h"

#include <expected>
#include <string>

namespace zentrope {

// One exchange with the application: connect, send the request line, read the answer line,
// close. Blocks its caller until the answer, the time-out (whole seconds, at least 1), an
// error or the cancellation (then `cancelled`). Connecting waits at most the connection
// time-out: an application that is stopped or hung leaves its full backlog unanswered, and the
// wait ends with the system's time-out text. Any other failure to connect is notListening.
namespace AgentBridgeClient {

std::expected<AgentBridgeResponse, AgentBridgeSocketError> send(const AgentBridgeRequest& request,
                                                                const std::string& socketPath, double timeout,
                                                                AgentBridgeCancellation* cancellation = nullptr);

} // namespace AgentBridgeClient

} // namespace zentrope
