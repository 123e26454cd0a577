/*
 * Joins the socket's folder and path from a home folder given by the caller, and looks up the
 * current user's home.
 */
#include "AgentBridgePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zentrope::AgentBridgePaths {

std::string directory(const std::string& bundleIdentifier, const std::string& home) {
    std::string base = home;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/.local/share/" + bundleIdentifier;
}

std::string socketPath(const std::string& bundleIdentifier, const std::string& home) {
    return directory(bundleIdentifier, home) + "/" + socketFileName;
}

std::string currentHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // The entry lives in storage that a later lookup may overwrite; returning a string copies the
    // folder at once.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

} // namespace zentrope::AgentBridgePaths
