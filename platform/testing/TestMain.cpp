#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t testsProcess = 0;

int runTests(int argc, char** argv) {
    // Tests compare texts and numbers against the English table and C-locale formatting.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

struct Child {
    pid_t pid;
    std::string command;
    bool ended; // a zombie, waiting to be reaped
};

// The processes whose parent is this one: the children it started and, since it reaps for its
// descendants, whatever they left behind when they ended.
std::vector<Child> children() {
    std::vector<Child> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(proc)) {
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        FILE* stat = std::fopen(path, "re");
        if (!stat) continue;
        int pid = 0;
        int parent = 0;
        char state = 0;
        // pid (command) state ppid: the command may hold spaces and parentheses, so the fields
        // after it are read from its last ')'.
        char line[512] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        const char* begin = read ? std::strchr(line, '(') : nullptr;
        const char* end = read ? std::strrchr(line, ')') : nullptr;
        if (begin && end > begin && std::sscanf(line, "%d", &pid) == 1 &&
            std::sscanf(end + 1, " %c %d", &state, &parent) == 2 && parent == self)
            found.push_back({pid, std::string(begin + 1, end), state == 'Z'});
    }
    closedir(proc);
    return found;
}

// Ends everything the tests left running, down to the last descendant.
void endLeftovers() {
    for (;;) {
        for (const Child& child : children()) {
            if (child.ended) continue;
            std::fprintf(stderr, "The tests left process %d (%s) running: ended.\n", int(child.pid), child.command.c_str());
            kill(child.pid, SIGKILL);
        }
        if (waitpid(-1, nullptr, 0) < 0 && errno == ECHILD) return;
    }
}

} // namespace

// Every X test shares one X server and one session bus. A test program that crashes or is
// stopped would leave the programs it started (a terminal, a GTK window, an editor) on that
// display, in front of what the next program captures. So the tests run in a child process and
// this one, the reaper of their descendants, ends whatever is left once they are over.
int main(int argc, char** argv) {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return runTests(argc, argv);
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
    endLeftovers();
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
