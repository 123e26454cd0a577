#!/usr/bin/env bash
# Start-up of the release build against flameshot, in one run on one display and bus: the time
# from exec to the program's D-Bus name being owned (com.zentrope.app, org.flameshot.Flameshot),
# and the resident memory and mapped shared libraries after 5 s idle. Each program starts once
# to warm the disk cache, then the runs alternate; medians are printed with their ratio.
#
#   bench/start-up/compare.sh [build folder] [runs]   (default build/bench, 10 runs)
#
# Runs itself on a private Xvfb (1920 × 1080, with openbox) and a private session bus, with a
# private home for each program. Needs flameshot, xvfb-run, openbox and dbus-monitor.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/bench}"
runs="${2:-10}"

command -v flameshot >/dev/null || { echo "The flameshot command is missing (package flameshot)." >&2; exit 1; }
if [[ -z "${ZENTROPE_START_UP_SESSION:-}" ]]; then
  source "$root/scripts/lib.sh"
  log="$(mktemp)"
  { configure "$build" -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCHMARKS=ON -DZENTROPE_BUILD_TESTS=OFF &&
    cmake --build "$build" --target zentrope zentrope-mcp; } >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  rm -f "$log"
  export ZENTROPE_START_UP_SESSION=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$build" "$runs"
fi

openbox >/dev/null 2>&1 &
trap 'kill $! 2>/dev/null' EXIT
sleep 0.5
python3 - "$build/bin/zentrope" "$runs" <<'PY'
import os, queue, re, statistics, subprocess, sys, tempfile, threading, time

program, runs = sys.argv[1], int(sys.argv[2])
peers = [("zentrope", [program], "com.zentrope.app"),
         ("flameshot", ["flameshot"], "org.flameshot.Flameshot")]

def environment(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_CACHE_HOME=home + "/cache",
               XDG_DATA_HOME=home + "/data", LANG="C.UTF-8", LC_ALL="C.UTF-8", LANGUAGE="en")
    env.pop("QT_QPA_PLATFORM", None)
    return env

def owned_at(monitor, name, deadline):
    """The bus's time stamp of the NameOwnerChanged that gives `name` an owner."""
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l.rstrip("\n")) for l in monitor.stdout], daemon=True).start()
    seen = []
    while True:
        try:
            seen.append(lines.get(timeout=max(deadline - time.time(), 0.01)))
        except queue.Empty:
            raise SystemExit(f"{name} was not owned in time")
        # A signal's header, then its three strings: name, old owner, new owner.
        if len(seen) >= 4 and "member=NameOwnerChanged" in seen[-4]:
            args = [re.sub(r'^\s*string "(.*)"$', r"\1", l) for l in seen[-3:]]
            if args[0] == name and args[2]:
                return float(re.search(r"time=([0-9.]+)", seen[-4]).group(1))

def measure(command, name, home):
    monitor = subprocess.Popen(["dbus-monitor", "--session",
                                f"type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='{name}'"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    time.sleep(0.3)  # the monitor is listening
    started = time.time()
    process = subprocess.Popen(command, env=environment(home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        owned = owned_at(monitor, name, started + 30)
        time.sleep(5)
        with open(f"/proc/{process.pid}/status") as status:
            rss = int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1)) / 1024
        with open(f"/proc/{process.pid}/maps") as maps:
            libraries = {line.split()[-1] for line in maps if ".so" in line.split()[-1]}
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        monitor.terminate()
        monitor.wait()
    return (owned - started) * 1000, rss, len(libraries)

homes = {label: tempfile.mkdtemp(prefix=f"start-up-{label}-") for label, _, _ in peers}
results = {label: [] for label, _, _ in peers}
for round in range(runs + 1):
    for label, command, name in peers:
        measured = measure(command, name, homes[label])
        if round:  # the first round only warms the disk cache and writes each program's settings
            results[label].append(measured)

print(f"start-up to the bus name and memory after 5 s idle, median of {runs} runs (release build)")
print(f"{'':10} {'start-up ms':>12} {'idle RSS MiB':>13} {'libraries':>10}")
medians = {}
for label, _, _ in peers:
    values = results[label]
    medians[label] = [statistics.median(v[i] for v in values) for i in range(3)]
    ms, rss, libraries = medians[label]
    print(f"{label:10} {ms:12.1f} {rss:13.1f} {libraries:10.0f}")
ours, theirs = medians["zentrope"], medians["flameshot"]
print(f"start-up ratio (zentrope / flameshot) {ours[0] / theirs[0]:.2f}")
print(f"idle RSS ratio (zentrope / flameshot) {ours[1] / theirs[1]:.2f}")
# What the dynamic loader maps before main(): the modules of recording and recognition are not
# among them, and the agents' helper stays a small program.
for binary in (program, os.path.join(os.path.dirname(program), "zentrope-mcp")):
    if os.path.exists(binary):
        linked = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout.count("=>")
        print(f"{os.path.basename(binary)} links {linked} shared libraries")
PY
