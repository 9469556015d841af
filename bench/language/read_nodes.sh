#!/usr/bin/env bash
# Reading a model: a script of N "add node" lines (default one million, on a
# cube of points with coordinates written as number*m) is read and run by
# VESK; prints the wall time and peak memory of the whole process, per node
# as well. Usage: read_nodes.sh VESK [nodes]
set -euo pipefail
VESK="$(realpath "${1:?usage: read_nodes.sh VESK [nodes]}")"
N="${2:-1000000}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
awk -v n="$N" 'BEGIN {
    side = int(exp(log(n) / 3) + 0.5); if (side < 1) side = 1
    print "model name \"nodes\";"
    for (t = 1; t <= n; ++t) {
        i = (t - 1) % side; j = int((t - 1) / side) % side; k = int((t - 1) / (side * side))
        printf "add node number %d at (%.1f*m, %.1f*m, %.1f*m) with 3 dofs;\n", t, 0.5 * i, 0.5 * j, 0.5 * k
    }
    print "bye;"
}' > nodes.zuv
/usr/bin/time -f "%e %M" -o time.txt "$VESK" -n -f nodes.zuv > output.txt 2>&1
grep -q "Bye" output.txt || { echo "the run did not end as expected:"; tail output.txt; exit 1; }
read -r seconds kilobytes < time.txt
awk -v n="$N" -v s="$seconds" -v kb="$kilobytes" -v bytes="$(stat -c %s nodes.zuv)" 'BEGIN {
    printf "nodes %d, script %.1f MB\n", n, bytes / 1e6
    printf "read and run: %.2f s (%.2f us per node)\n", s, 1e6 * s / n
    printf "peak memory: %.0f MB (%.0f bytes per node)\n", kb / 1024, kb * 1024 / n
}'
