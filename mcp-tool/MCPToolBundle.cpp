/*
 * Works out the identifier, version and sibling application from the folder the program lies in.
 * The information file is read once, and each value falls back by itself when the file or its key
 * is missing, so locating a bundle always gives a usable result.
 */
#include "MCPToolBundle.h"

#include "AgentBridgePaths.h"
#include "JsonLimits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zentrope {

namespace {

// Bundle information is a few hundred bytes; anything far larger is not ours.
constexpr std::streamsize maximumInfoSize = 1 << 20;

std::optional<nlohmann::json> readInfo(const std::string& path) {
    struct stat status {};
    // Checked before opening, since opening something like a named pipe could block. A missing
    // file and an oversized one give the same empty result.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumInfoSize)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    auto info = JsonLimits::parse(contents.str());
    if (!info || !info->is_object()) return std::nullopt;
    return info;
}

// A key that is absent and one whose value is not text are treated alike, so the caller's default
// applies to both.
std::optional<std::string> stringValue(const std::optional<nlohmann::json>& info, const char* key) {
    if (!info) return std::nullopt;
    const auto found = info->find(key);
    if (found == info->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

} // namespace

MCPToolBundle MCPToolBundle::locate(const std::string& programFolder) {
    // For the folder /usr/bin this is /usr/share/zentrope/Info.json.
    const std::optional<nlohmann::json> info = readInfo(programFolder + "/../share/zentrope/Info.json");
    MCPToolBundle bundle;
    if (const char* override = std::getenv("ZENTROPE_BUNDLE_ID")) bundle.bundleIdentifier = override;
    else bundle.bundleIdentifier = stringValue(info, "CFBundleIdentifier").value_or(AgentBridgePaths::defaultBundleIdentifier);
    bundle.version = stringValue(info, "CFBundleShortVersionString").value_or("0");
    const std::string sibling = programFolder + "/zentrope";
    // An executable beside this one is not enough: without readable bundle information no
    // application is offered for starting.
    if (info && access(sibling.c_str(), X_OK) == 0) bundle.application = sibling;
    return bundle;
}

std::string MCPToolBundle::runningProgramFolder() {
    char buffer[4096];
    // readlink does not end the text with a null character, so the string is built from the
    // returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    const std::string path(buffer, static_cast<std::size_t>(length));
    // For /usr/bin/zentrope-mcp this leaves /usr/bin.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace zentrope
