#include "ApplicationLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zentrope::ApplicationLauncher {

namespace {

// In the grandchild: never returns. The exec error, if any, goes back through the pipe.
[[noreturn]] void execute(const std::string& program, int report) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
    }
    setenv(startedByAgentVariable, "1", 1);
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), arguments);
    const int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

} // namespace

bool launch(const std::string& program) {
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
        if (grandchild == 0) execute(program, report[1]);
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
