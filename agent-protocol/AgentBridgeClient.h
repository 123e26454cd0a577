#pragma once

#include "AgentBridgeMessage.h"
#include "AgentBridgeSocketError.h"

#include <expected>
#include <string>

namespace zentrope {

// One exchange with the application: connect, send the request line, read the answer line,
// close. Blocks its caller until the answer, the time-out (whole seconds, at least 1) or an
// error. Any failure to connect is notListening.
namespace AgentBridgeClient {

std::expected<AgentBridgeResponse, AgentBridgeSocketError> send(const AgentBridgeRequest& request,
                                                                const std::string& socketPath, double timeout);

} // namespace AgentBridgeClient

} // namespace zentrope
