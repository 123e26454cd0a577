#include "ProcfsProcesses.h"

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

// The processes still running that were started from this run: they carry its mark in the
// environment they were started with, wherever they were reparented.
std::vector<zentrope::platform::ProcessEntry> leftovers(zentrope::platform::Processes& processes, const QString& value) {
    std::vector<zentrope::platform::ProcessEntry> found;
    for (zentrope::platform::ProcessEntry& entry : processes.list()) {
        const auto environment = processes.environment(entry.pid);
        if (environment && environment->value(QString::fromLatin1(runVariable)) == value) found.push_back(std::move(entry));
    }
    return found;
}

// Ends everything the tests left running; a process starting another as it ends is looked for
// again, a few times.
void endLeftovers(const QString& value) {
    zentrope::platform::ProcfsProcesses processes;
    for (int round = 0; round < 10; ++round) {
        const auto found = leftovers(processes, value);
        if (found.empty()) return;
        for (const zentrope::platform::ProcessEntry& leftover : found) {
            std::fprintf(stderr, "The tests left process %d (%s) running: ended.\n", int(leftover.pid),
                         qPrintable(leftover.name));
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
    endLeftovers(QString::fromStdString(value));
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
