#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every program the tests start carries this variable, with a value of this run alone.
constexpr const char* runVariable = "ZENTROPE_TEST_RUN";

pid_t testsProcess = 0;

int runTests(int argc, char** argv) {
    // Tests compare texts and numbers against the English table and C-locale formatting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

struct Leftover {
    pid_t pid;
    std::string command;
};

// The processes still running that were started from this run: they carry its mark in the
// environment they were started with, wherever they were reparented.
std::vector<Leftover> leftovers(const std::string& mark) {
    std::vector<Leftover> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::FILE* environ = std::fopen(("/proc/" + name + "/environ").c_str(), "re");
        if (!environ) continue;
        std::string variables(1, '\0'); // each variable between two NULs, the first too
        char chunk[4096];
        for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, environ)) > 0;) variables.append(chunk, read);
        std::fclose(environ);
        if (variables.find('\0' + mark + '\0') == std::string::npos) continue;
        std::string command;
        if (std::FILE* comm = std::fopen(("/proc/" + name + "/comm").c_str(), "re")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, comm)) command = line;
            std::fclose(comm);
        }
        while (!command.empty() && command.back() == '\n') command.pop_back();
        found.push_back({pid_t(std::stoi(name)), command});
    }
    closedir(proc);
    return found;
}

// Ends everything the tests left running; a process starting another as it ends is looked for
// again, a few times.
void endLeftovers(const std::string& mark) {
    for (int round = 0; round < 10; ++round) {
        const std::vector<Leftover> found = leftovers(mark);
        if (found.empty()) return;
        for (const Leftover& leftover : found) {
            std::fprintf(stderr, "The tests left process %d (%s) running: ended.\n", int(leftover.pid),
                         leftover.command.c_str());
            kill(leftover.pid, SIGKILL);
        }
        usleep(50000);
    }
}

} // namespace

// Every X test shares one X server and one session bus. A test program that crashes or is
// stopped would leave the programs it started (a terminal, a GTK window, an editor) on that
// display, in front of what the next program captures. So the tests run in a child process,
// and this one ends whatever the tests started that is still running once they are over.
int main(int argc, char** argv) {
    const std::string value = std::to_string(getpid()) + '-' + std::to_string(std::random_device{}());
    if (setenv(runVariable, value.c_str(), 1) != 0) return runTests(argc, argv);
    const pid_t tests = fork();
    if (tests < 0) return runTests(argc, argv);
    if (tests == 0) {
        // A test program stopped by its time limit takes its tests with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == 1) _exit(1);
        return runTests(argc, argv);
    }
    // Stopping this process (ctest's interrupt, a person's Ctrl+C) stops the tests first.
    testsProcess = tests;
    for (const int forwarded : {SIGINT, SIGTERM, SIGHUP})
        std::signal(forwarded, [](int signal) { kill(testsProcess, signal); });
    int status = 0;
    while (waitpid(tests, &status, 0) < 0 && errno == EINTR) {}
    endLeftovers(std::string(runVariable) + '=' + value);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
