// The process reading of an agent scan: every process of /proc with the cut arguments of the
// user's own ("liveProcesses"), against running `ps -e -o pid,ppid,tty,args` and reading its
// listing into rows ("psListing"), the text-listing way to the same table.

#include "AgentSessionScanner.h"
#include "ProcfsProcesses.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace zentrope;

void liveProcesses(benchmark::State& state) {
    platform::ProcfsProcesses processes;
    std::size_t rows = 0;
    for (auto _ : state) {
        auto table = AgentSessionScanner::liveProcesses(processes);
        rows = table.size();
        benchmark::DoNotOptimize(table);
    }
    state.counters["processes"] = double(rows);
}

void psListing(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        FILE* pipe = ::popen("ps -e -o pid,ppid,tty,args", "r");
        if (!pipe) {
            state.SkipWithError("ps could not be started");
            return;
        }
        QByteArray output;
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, qsizetype(n));
        ::pclose(pipe);
        auto table = AgentSessionScanner::processes(QString::fromUtf8(output));
        rows = table.size();
        benchmark::DoNotOptimize(table);
    }
    state.counters["processes"] = double(rows);
}

BENCHMARK(liveProcesses)->Unit(benchmark::kMillisecond);
BENCHMARK(psListing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
