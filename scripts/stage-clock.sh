# Sourced by the test command: runs its stages, times each, and keeps the machine's two
# cores busy by building in the background, at the lowest priority, while the stages in
# front run single-threaded tests, Ardour, Wine and the fuzzers.
#
#   stage NAME FUNCTION [ARGS...]     runs a stage now and prints how long it took
#   background_queue FUNCTION...      starts the functions one after another, in the
#                                     background at nice 19, each logging to a file
#   await FUNCTION                    waits for a queued function, prints its log and
#                                     fails when it failed (once; again, it returns at once)
#   print_stage_table                 the stages' times and the total, on one line
#
# A failure anywhere stops the background work and still prints the table so far. The
# queued functions run in a subshell of the caller and see its functions and variables.

clock_started=$(date +%s)
clock_dir=$(mktemp -d)
clock_rows=()
clock_queue_pid=""
clock_current=""

clock_format() {
    local s=$1
    if [ "$s" -ge 60 ]; then printf '%dm%02ds' $((s / 60)) $((s % 60)); else printf '%ds' "$s"; fi
}

stage() {
    local name=$1
    shift
    local started
    started=$(date +%s)
    clock_current=$name
    echo "== $name =="
    "$@"
    local took=$(( $(date +%s) - started ))
    clock_rows+=("$name $(clock_format "$took")")
    clock_current=""
    echo "== $name: $(clock_format "$took") =="
}

background_queue() {
    (
        renice -n 19 -p "$BASHPID" >/dev/null
        set +e
        for step in "$@"; do
            started=$(date +%s)
            # Not in a condition, so that the step stops at its first failing command.
            ( set -e; "$step" ) >"$clock_dir/$step.log" 2>&1
            status=$?
            echo $(( $(date +%s) - started )) >"$clock_dir/$step.took"
            echo "$status" >"$clock_dir/$step.status"
        done
    ) &
    clock_queue_pid=$!
}

clock_kill_tree() {
    local child
    for child in $(pgrep -P "$1" || true); do
        clock_kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

await() {
    local step=$1 started
    if [ -f "$clock_dir/$step.awaited" ]; then
        return 0
    fi
    started=$(date +%s)
    while [ ! -f "$clock_dir/$step.status" ]; do
        if ! kill -0 "$clock_queue_pid" 2>/dev/null && [ ! -f "$clock_dir/$step.status" ]; then
            echo "stage-clock: the background queue ended before $step" >&2
            return 1
        fi
        sleep 2
    done
    local waited=$(( $(date +%s) - started )) took status
    took=$(cat "$clock_dir/$step.took")
    status=$(cat "$clock_dir/$step.status")
    echo "-- $step (in the background: $(clock_format "$took"), waited for: $(clock_format "$waited")) --"
    cat "$clock_dir/$step.log"
    clock_rows+=("$step(bg) $(clock_format "$took")")
    touch "$clock_dir/$step.awaited"
    if [ "$status" -ne 0 ]; then
        echo "stage-clock: $step failed in the background (exit $status)" >&2
        return "$status"
    fi
}

print_stage_table() {
    local total=$(( $(date +%s) - clock_started )) line="" row
    for row in "${clock_rows[@]}"; do
        line+="${row} | "
    done
    echo "Stage times: ${line}total $(clock_format "$total")"
}

clock_finish() {
    local status=$?
    if [ -n "$clock_queue_pid" ] && kill -0 "$clock_queue_pid" 2>/dev/null; then
        clock_kill_tree "$clock_queue_pid"
    fi
    if [ "$status" -ne 0 ] && [ -n "$clock_current" ]; then
        clock_rows+=("$clock_current FAILED")
    fi
    print_stage_table
    rm -rf "$clock_dir"
}
trap clock_finish EXIT
