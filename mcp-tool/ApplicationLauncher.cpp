#include "ApplicationLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace zentrope::ApplicationLauncher {

namespace {

// The inherited environment with the given variables set, made before forking: zentrope-mcp
// has threads, so the child may only make async-signal-safe calls.
std::vector<std::string> environmentWith(std::vector<std::pair<std::string, std::string>> variables) {
    variables.emplace_back(startedByAgentVariable, "1");
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : variables) replaced = replaced || text.starts_with(name + "=");
        if (!replaced) result.emplace_back(text);
    }
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// In the grandchild: never returns. The exec error, if any, goes back through the pipe.
[[noreturn]] void execute(const std::string& program, char* const* environment, int report) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
    }
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), arguments, environment);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

bool launch(const std::string& program, const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) return false;
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // A second fork leaves the application to init, so zentrope-mcp never holds a zombie.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) execute(program, envp.data(), report[1]);
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t count;
    do {
        count = read(report[0], &error, sizeof error);
    } while (count < 0 && errno == EINTR);
    close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && count == 0;
}

} // namespace zentrope::ApplicationLauncher
