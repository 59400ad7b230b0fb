#!/bin/sh
# Builds the index of a generated genome with realistic repeats and prints
# the wall time and peak memory of tovra-build.
# Usage: build_bench.sh <tovra-build binary> [bases (default 100000000)] [workdir]
set -e
BIN=${1:?usage: build_bench.sh <tovra-build> [bases] [workdir]}
N=${2:-100000000}
DIR=${3:-$(mktemp -d /tmp/tovra_build_bench.XXXXXX)}
mkdir -p "$DIR"
python3 - "$N" "$DIR/genome.fa" <<'PY'
import random, sys
n = int(sys.argv[1]); out = open(sys.argv[2], "w")
rnd = random.Random(42)
acgt = "ACGT"
# A library of repeat families (transposon-like), copied with mutations.
fams = ["".join(rnd.choice(acgt) for _ in range(rnd.randint(300, 6000))) for _ in range(40)]
chroms = 5
left = n
for c in range(chroms):
    size = left if c == chroms - 1 else n // chroms
    left -= size
    out.write(">chr%d\n" % (c + 1))
    buf = []
    made = 0
    while made < size:
        r = rnd.random()
        if r < 0.45:
            f = rnd.choice(fams)
            piece = list(f[rnd.randint(0, len(f) // 2):])
            for _ in range(len(piece) // 20):
                piece[rnd.randrange(len(piece))] = rnd.choice(acgt)
            piece = "".join(piece)
        elif r < 0.50:
            unit = "".join(rnd.choice(acgt) for _ in range(rnd.randint(1, 6)))
            piece = unit * rnd.randint(5, 200)
        elif r < 0.505:
            piece = "N" * rnd.randint(100, 50000)
        else:
            piece = "".join(rnd.choices(acgt, k=rnd.randint(200, 3000)))
        piece = piece[: size - made]
        buf.append(piece)
        made += len(piece)
    seq = "".join(buf)
    for i in range(0, len(seq), 60):
        out.write(seq[i:i + 60] + "\n")
out.close()
PY
echo "genome: $N bases in $DIR/genome.fa"
if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$BIN" -q "$DIR/genome.fa" "$DIR/idx" 2> "$DIR/time.txt"
    grep -E "Elapsed \(wall clock\)|Maximum resident set size" "$DIR/time.txt"
else
    python3 - "$BIN" "$DIR" <<'PY'
import resource, subprocess, sys, time
t = time.time()
subprocess.run([sys.argv[1], "-q", sys.argv[2] + "/genome.fa", sys.argv[2] + "/idx"], check=True)
ru = resource.getrusage(resource.RUSAGE_CHILDREN)
print("wall time: %.1f s" % (time.time() - t))
print("peak memory: %.1f MB" % (ru.ru_maxrss / 1024.0))
PY
fi
ls -l "$DIR"/idx.*
