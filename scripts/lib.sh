# Shared by scripts/run and scripts/test.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${ZENTROPE_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# A fresh clone reuses the compiler cache of any other checkout on this machine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Direct mode has handed back objects compiled against an older header after a merge; the
# preprocessor mode hashes what the compiler really sees.
export CCACHE_NODIRECT=1
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime,time_macros}"

# configure <build dir> <cmake arguments…>: configures once, or again when the arguments change.
configure() {
  local dir="$1"; shift
  local stamp="$dir/.zentrope-configure-args"
  local args="$*"
  if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$args" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
    printf '%s' "$args" > "$stamp"
  fi
}
