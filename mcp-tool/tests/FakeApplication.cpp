// A stand-in application: notes each start (its process id) in the file named by its first
// argument, listens on the agent socket of its bundle and answers every call with the tool's
// name and the arguments it was given, for a few seconds.

#include "AgentBridgeListener.h"
#include "AgentBridgePaths.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    using namespace zentrope;
    if (argc < 3) return 2;
    std::ofstream(argv[1], std::ios::app) << getpid() << " " << (std::getenv("ZENTROPE_STARTED_BY_AGENT") ? "agent" : "other") << "\n";
    // The start takes a moment, as the real application's does.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    AgentBridgeListener listener(AgentBridgePaths::socketPath(argv[2], AgentBridgePaths::currentHome()),
                                 [](const AgentBridgeRequest& request, AgentBridgeListener::Reply reply, auto) {
                                     std::string text = "served " + request.tool;
                                     for (const auto& [key, value] : request.arguments) text += " " + key + "=" + value;
                                     reply(AgentBridgeResponse{text, std::nullopt, std::nullopt});
                                 });
    if (!listener.start()) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(8));
    return 0;
}
