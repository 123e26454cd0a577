/*
 * Checks both halves of AgentAccessSetting against real state: isEnabled reads files written to a
 * temporary folder, and settingsPath reads XDG_CONFIG_HOME from the test's own environment.
 */
#include "AgentAccessSetting.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zentrope {
namespace {

TEST(AgentAccessSetting, OnlyAStoredTrueIsOn) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zaas." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "defaults.json").string();
    struct Case {
        // Null means that no file is written.
        const char* contents;
        bool enabled;
    };
    const Case cases[] = {
        {R"({"zentrope.agents.enabled": true, "zentrope.ocrLanguage": "en-US"})", true},
        {R"({"zentrope.agents.enabled": false})", false},
        {R"({"zentrope.agents.enabled": 1})", false},
        {R"({"zentrope.agents.enabled": "true"})", false},
        {R"({})", false},
        {R"({"zentrope.agents.enabled": tr)", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // Without this the null case would read the file of the case before it.
        std::filesystem::remove(path);
        if (c.contents) std::ofstream(path) << c.contents;
        EXPECT_EQ(AgentAccessSetting::isEnabled(path), c.enabled) << (c.contents ? c.contents : "no file");
    }
    std::filesystem::remove_all(folder);

    // The variable may be set where the tests run, which would defeat the fallback to .config
    // under the home folder.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AgentAccessSetting::settingsPath("com.zentrope.app", "/home/u"), "/home/u/.config/com.zentrope.app/defaults.json");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(AgentAccessSetting::settingsPath("id", "/home/u"), "/home/u/.config/id/defaults.json");
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(AgentAccessSetting::settingsPath("id", "/home/u"), "/x/conf/id/defaults.json");
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace zentrope
