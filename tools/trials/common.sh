# Shared by the trial tools: where the programs are, how a trial plays the
# game, and the tally each tool ends with.
TRIALS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
RELEASE_DIR="${PARK_RELEASE_DIR:-$TRIALS_ROOT/build/release}"
SANITIZE_DIR="${PARK_SANITIZE_DIR:-$TRIALS_ROOT/build/sanitize}"
PROBE="$RELEASE_DIR/tools/store-probe"
SHIM="$RELEASE_DIR/tools/fault-shim.so"

# How every trial plays the game: the program's flags, the same for all of
# them (the scripted player plays).
PLAY=(--headless --quiet --autoplay)

# Builds what the trials run when it is missing (the preset: release or sanitize).
trials_build() {
    local preset="$1" dir="$2"
    [[ -x "$dir/park" && ( "$preset" != release || ( -x "$PROBE" && -f "$SHIM" ) ) ]] && return 0
    (cd "$TRIALS_ROOT" && cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" -j 4 --target park store-probe park-fault-shim >/dev/null)
}

# A scratch directory for this run of a tool, removed at exit unless asked to keep it.
trials_workdir() {
    TRIALS_WORK="$(mktemp -d "${TMPDIR:-/tmp}/park-$1.XXXXXX")"
    if [[ -z "${KEEP_TRIALS:-}" ]]; then
        trap 'rm -rf "$TRIALS_WORK"' EXIT
    else
        echo "$1: keeping $TRIALS_WORK"
    fi
}

# A warning or an error the program gives on standard error.
WARNING_LINE='^\[(warning|error)\]'

TRIALS_PASSED=0
TRIALS_FAILED=0
# trial_result NAME OK [WHY]: counts one trial and names a failure.
trial_result() {
    if [[ "$2" == 1 ]]; then
        TRIALS_PASSED=$((TRIALS_PASSED + 1))
    else
        TRIALS_FAILED=$((TRIALS_FAILED + 1))
        echo "FAILED $1: ${3:-}"
    fi
}
# trials_finish TOOL: the last line, and the exit status.
trials_finish() {
    echo "$1: $TRIALS_PASSED passed, $TRIALS_FAILED failed"
    [[ "$TRIALS_FAILED" == 0 && "$TRIALS_PASSED" -gt 0 ]]
}

# The last "save COUNT DIGEST" line of a run's output, as "COUNT DIGEST";
# "0 -" when the run reported no save.
last_claimed_save() {
    local line
    line="$(grep -E '^save [0-9]+ [0-9a-f]{16}$' "$1" | tail -n 1 || true)"
    if [[ -n "$line" ]]; then echo "${line#save }"; else echo "0 -"; fi
}

# wait_for_line FILE REGEX SECONDS: waits until FILE has a line matching
# REGEX; false when the time runs out.
wait_for_line() {
    local deadline=$((SECONDS + $3))
    until grep -Eq "$2" "$1" 2>/dev/null; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.05
    done
}

# mount_small DIR SIZE: mounts a tmpfs of SIZE (e.g. 2m) on DIR; false when
# that is not possible (not root, or no right to mount).
mount_small() {
    [[ "$(id -u)" == 0 ]] || return 1
    mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null
}
