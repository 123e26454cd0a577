/*
 * Serves process data from public members that the test fills, mostly maps keyed by pid. The
 * members are independent: a pid in entries has arguments or a folder only if the matching map
 * holds it too. A missing pid gives none, or an empty list for open files, like a process that
 * cannot be read.
 */
#pragma once

#include "Processes.h"

#include <functional>
#include <map>

namespace zentrope::platform {

// A process table that the test writes.
class FakeProcesses final : public Processes {
public:
    std::vector<ProcessEntry> list() override { return entries; }
    std::optional<QStringList> arguments(std::int32_t pid) override { return find(argumentLists, pid); }
    std::optional<QString> workingDirectory(std::int32_t pid) override { return find(folders, pid); }
    std::optional<QString> executablePath(std::int32_t pid) override {
        // Counted before the lookup, so reads of unknown pids count too.
        ++executableReads;
        return find(executables, pid);
    }
    std::vector<QString> openFilePaths(std::int32_t pid) override { return find(openFiles, pid).value_or(std::vector<QString>{}); }
    std::optional<QHash<QString, QString>> environment(std::int32_t pid) override { return find(environments, pid); }
    std::uint32_t realUserID() override { return user; }
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                                  std::chrono::milliseconds) override {
        // Recorded program first: "ls" with "-l" becomes {"ls", "-l"}. The time limit is ignored.
        runs.push_back(QStringList{program} + arguments);
        // Without a tool each run looks like a failed program.
        return tool ? tool(program, arguments) : std::nullopt;
    }

    std::vector<ProcessEntry> entries;
    std::map<std::int32_t, QStringList> argumentLists;
    std::map<std::int32_t, QString> folders;
    std::map<std::int32_t, QString> executables;
    std::map<std::int32_t, std::vector<QString>> openFiles;
    std::map<std::int32_t, QHash<QString, QString>> environments;
    std::uint32_t user = 1000;
    int executableReads = 0;
    std::vector<QStringList> runs;
    std::function<std::optional<QByteArray>(const QString&, const QStringList&)> tool;

private:
    template <typename Map>
    static std::optional<typename Map::mapped_type> find(const Map& map, std::int32_t pid) {
        const auto it = map.find(pid);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
};

} // namespace zentrope::platform
