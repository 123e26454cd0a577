#include "AgentAccessSetting.h"

#include "JsonLimits.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zentrope::AgentAccessSetting {

namespace {

// The settings hold the workflow library too, which may grow large, but never this large.
constexpr off_t maximumSettingsSize = off_t(64) << 20;

} // namespace

std::string settingsPath(const std::string& bundleIdentifier, const std::string& home) {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // The XDG rule: a relative or empty value is ignored.
    const std::string folder = configured && configured[0] == '/' ? configured : home + "/.config";
    return folder + "/" + bundleIdentifier + "/defaults.json";
}

bool isEnabled(const std::string& settingsPath) {
    struct stat status {};
    if (stat(settingsPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumSettingsSize)
        return false;
    std::ifstream file(settingsPath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    const auto settings = JsonLimits::parse(contents.str());
    if (!settings || !settings->is_object()) return false;
    const auto value = settings->find(key);
    return value != settings->end() && value->is_boolean() && value->get<bool>();
}

} // namespace zentrope::AgentAccessSetting
