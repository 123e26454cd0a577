/*
 * Finds an X display by looking at the environments of the user's running processes.
 * userProcesses() gathers names and the two variables from /proc, and choose() decides from that
 * list alone, so the decision can be tested with made-up processes. Anything that cannot be read
 * counts as absent and raises no error.
 */
#include "XDisplayLocator.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <cstring>
#include <set>

namespace zentrope::XDisplayLocator {

namespace {

constexpr const char* applicationName = "zentrope";
// An environment larger than this is not read further.
constexpr std::size_t maximumEnvironmentSize = 1 << 20;

// The one display of these processes, with the authority file when they all agree on it.
std::optional<Display> agreed(const std::vector<const Process*>& sources) {
    std::set<std::string> displays;
    // A process without XAUTHORITY counts as a value of its own: one with /a and one with none
    // make two entries, and no authority is passed on.
    std::set<std::optional<std::string>> authorities;
    for (const Process* process : sources) {
        // Relies on choose() having let through only processes that have a DISPLAY.
        displays.insert(process->environment.at("DISPLAY"));
        const auto authority = process->environment.find("XAUTHORITY");
        authorities.insert(authority == process->environment.end() ? std::nullopt : std::optional(authority->second));
    }
    // No sources at all gives zero displays and ends here as well.
    if (displays.size() != 1) return std::nullopt;
    return Display{*displays.begin(), authorities.size() == 1 ? *authorities.begin() : std::nullopt};
}

// Reads in blocks up to the limit, because files under /proc do not report their size beforehand.
// A file that cannot be opened gives empty text.
std::string readSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string contents;
    char buffer[4096];
    while (file && contents.size() < maximumEnvironmentSize) {
        file.read(buffer, sizeof buffer);
        // The last read usually comes up short and fails the stream, but the bytes it did get
        // still count.
        contents.append(buffer, std::size_t(file.gcount()));
    }
    return contents;
}

} // namespace

std::optional<Display> choose(const std::vector<Process>& processes) {
    std::vector<const Process*> applications;
    std::vector<const Process*> others;
    for (const Process& process : processes) {
        const auto display = process.environment.find("DISPLAY");
        // An empty DISPLAY is skipped like an absent one, otherwise it would count as a second
        // display.
        if (display == process.environment.end() || display->second.empty()) continue;
        (process.name == applicationName ? applications : others).push_back(&process);
    }
    // Once the application itself is found, the others have no say: applications on :1 and :2 give
    // no answer, even if everything else is on :1.
    return agreed(applications.empty() ? others : applications);
}

std::vector<Process> userProcesses() {
    std::vector<Process> processes;
    DIR* folder = opendir("/proc");
    if (!folder) return processes;
    const uid_t user = getuid();
    while (const dirent* entry = readdir(folder)) {
        const std::string pid = entry->d_name;
        // Process folders have purely numeric names, and everything else in /proc is passed over.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat status {};
        // A process can end between the listing and this call, so a failure just skips it.
        if (stat(("/proc/" + pid).c_str(), &status) != 0 || status.st_uid != user) continue;
        Process process;
        process.name = readSmallFile("/proc/" + pid + "/comm");
        // The kernel ends the name with a newline, which would spoil the comparison with the
        // application's name.
        if (!process.name.empty() && process.name.back() == '\n') process.name.pop_back();
        const std::string environment = readSmallFile("/proc/" + pid + "/environ");
        // Entries are separated by null characters. The last may lack one when the text was cut at
        // the limit, so it then runs to the end.
        for (std::size_t start = 0; start < environment.size();) {
            std::size_t end = environment.find('\0', start);
            if (end == std::string::npos) end = environment.size();
            const std::string variable = environment.substr(start, end - start);
            // The equals sign is part of the match, so a variable whose name merely begins with
            // DISPLAY is not taken.
            for (const char* name : {"DISPLAY", "XAUTHORITY"})
                if (variable.starts_with(std::string(name) + "=")) process.environment[name] = variable.substr(std::strlen(name) + 1);
            start = end + 1;
        }
        if (!process.environment.empty()) processes.push_back(std::move(process));
    }
    closedir(folder);
    return processes;
}

} // namespace zentrope::XDisplayLocator
