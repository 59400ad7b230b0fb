#!/usr/bin/env bash
# Speed of tovra-align: simulates a genome with genes (50 Mbp by default) and
# 10^6 unpaired RNA-seq reads, indexes the genome, aligns the reads with one
# thread and with all cores, and prints reads per second per thread and the
# peak memory of each step (measured by /usr/bin/time -v).
#
# Usage: bench/align_speed.sh [workdir] [bases] [reads] [threads]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-out/bench-align}
bases=${2:-50000000}
reads=${3:-1000000}
cores=${4:-$(nproc)}
dir=out/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRA_BENCH=ON >/dev/null
cmake --build "$dir" -j "$cores" --target tovra-build tovra-align rnaseq_sim >/dev/null
mkdir -p "$work"

# Runs a command under /usr/bin/time; sets wall (seconds) and peak (MiB).
measure() {
	local log="$work/time.log"
	/usr/bin/time -v "$@" 2> "$log" || { cat "$log" >&2; exit 1; }
	wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
		n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$log")
	peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$log")
}

if [ ! -s "$work/reads.fq" ]; then
	"$dir/bench/rnaseq_sim" --seed 7 --bases "$bases" --seqs 8 --reads "$reads" "$work" >/dev/null
fi
if [ ! -s "$work/idx.1.zr2" ]; then
	measure "$dir/tovra-build" -q "$work/genome.fa" "$work/idx"
	printf "index build: %.0f s, peak %s MiB\n" "$wall" "$peak"
fi
printf "%-8s %10s %12s %16s %10s\n" threads "wall (s)" "reads/s" "reads/s/thread" "peak MiB"
for p in 1 "$cores"; do
	measure "$dir/tovra-align" -p "$p" -x "$work/idx" -U "$work/reads.fq" -S "$work/p$p.sam" \
		--no-unal
	awk -v p="$p" -v w="$wall" -v n="$reads" -v m="$peak" 'BEGIN {
		printf "%-8d %10.1f %12.0f %16.0f %10d\n", p, w, n / w, n / w / p, m }'
done
