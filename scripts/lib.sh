# Shared by scripts/run and scripts/test.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# A fresh clone reuses the compiler cache of any other checkout on this machine.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Precompiled headers are cached too: ccache needs to be told that their macros and times may
# differ between builds, and to trust a checksum file beside a clang .pch.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_PCH_EXTSUM="${CCACHE_PCH_EXTSUM:-true}"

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
