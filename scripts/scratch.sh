# shellcheck shell=bash
# Sourced by the scripts that start helper processes: a scratch folder ($tmp) and the list of
# the processes they start ($pids; add each with pids+=($!)). On exit the processes are ended
# and the folder is removed.
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
