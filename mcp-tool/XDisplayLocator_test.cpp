/*
 * Tests the choice of display on made-up process lists, and the reading of /proc on a real child
 * process started with a known display. The first needs no X server and no particular processes,
 * while the second needs /usr/bin/sleep.
 */
#include "XDisplayLocator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using XDisplayLocator::Display;
using XDisplayLocator::Process;

// Empty arguments leave the variable out altogether, as userProcesses() does for a variable the
// process lacks.
Process process(const std::string& name, const std::string& display, const std::string& authority = {}) {
    Process result{name, {}};
    if (!display.empty()) result.environment["DISPLAY"] = display;
    if (!authority.empty()) result.environment["XAUTHORITY"] = authority;
    return result;
}

TEST(XDisplayLocator, TakesTheDisplayOnlyWhereItIsUnambiguous) {
    struct Case {
        const char* name;
        std::vector<Process> processes;
        std::optional<Display> expected;
    };
    // In the case with panel on :0, zentrope on :22 and bash on :23, only zentrope is consulted,
    // so three displays still give :22.
    const Case cases[] = {
        {"nothing runs with a display", {process("bash", "")}, std::nullopt},
        {"the session's one display", {process("xfce4-panel", ":0", "/run/user/1000/gdm/Xauthority"), process("bash", ":0", "/run/user/1000/gdm/Xauthority"), process("sshd", "")},
         Display{":0", "/run/user/1000/gdm/Xauthority"}},
        {"authorities that differ are not passed on", {process("xterm", ":0", "/a"), process("panel", ":0", "/b")}, Display{":0", std::nullopt}},
        {"two desktops", {process("panel", ":0"), process("Xvfb-client", ":22")}, std::nullopt},
        {"the running application decides between them", {process("panel", ":0"), process("zentrope", ":22"), process("bash", ":23")},
         Display{":22", std::nullopt}},
        {"two applications on two displays", {process("zentrope", ":1"), process("zentrope", ":2"), process("panel", ":1")}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(XDisplayLocator::choose(c.processes), c.expected) << c.name;
}

TEST(XDisplayLocator, ReadsThisUsersProcesses) {
    // The child is given its display in its own environment; this test's stays as it was, for
    // the tests after it.
    const pid_t child = fork();
    if (child == 0) {
        char display[] = "DISPLAY=:4242";
        char* const environment[] = {display, nullptr};
        // The argument list ends at the null pointer, and the environment after it replaces the
        // inherited one entirely.
        execle("/usr/bin/sleep", "sleep", "30", static_cast<char*>(nullptr), environment);
        // Reached only if the exec failed. It leaves without running the exit handlers copied from
        // the test program.
        _exit(127);
    }
    // Must stop the test when fork fails: kill() with -1 below would signal every process this
    // user may signal.
    ASSERT_GT(child, 0);
    // Until the child has become `sleep` with that environment, however long that takes.
    const auto found = [] {
        for (const Process& process : XDisplayLocator::userProcesses())
            if (process.name == "sleep" && process.environment.count("DISPLAY") && process.environment.at("DISPLAY") == ":4242")
                return true;
        return false;
    };
    // Limits the wait to 20 seconds, so a child that never shows up fails the test instead of
    // hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool seen = found();
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = found();
    }
    // The child is killed and reaped before the check, so a failure leaves neither a sleeping
    // process nor a zombie behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace zentrope
