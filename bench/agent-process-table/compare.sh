#!/bin/sh
# Runs the process-table benchmark with repetitions and prints the medians of our /proc reading
# and of `ps`, and their ratio (below 1: ours is faster).
# Usage: bench/agent-process-table/compare.sh <path to agent_process_table_bench>
set -eu
bench=${1:?path to agent_process_table_bench}
"$bench" --benchmark_repetitions=15 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ { gsub(/"/, "", $1); split($1, name, "_median"); t[name[1]] = $3 }
           END { printf "liveProcesses median: %.3f ms\npsListing median:     %.3f ms\nratio (ours / ps):    %.2f\n",
                        t["liveProcesses"], t["psListing"], t["liveProcesses"] / t["psListing"] }'
