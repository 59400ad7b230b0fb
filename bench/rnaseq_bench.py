#!/usr/bin/env python3
"""Aligner benchmark on simulated RNA-seq with a known truth.

Builds tovra (release), simulates a genome with genes (>= 50 Mbp by default)
and paired reads, installs the peer aligners from Debian packages, builds every
index and aligns the same reads with each aligner at 1 and 8 threads. Wall time
and peak memory of every step are measured with /usr/bin/time -v. The SAM of
the widest run is scored against the truth with rnaseq_eval. Prints one
Markdown table and writes one PNG figure (reads placed correctly by the
shortest exon piece of the read, per aligner).

Usage: bench/rnaseq_bench.py [--workdir DIR] [--bases N] [--pairs N]
                              [--threads 1,8] [--no-peers] [--no-install]
                              [--known-sites] [--keep-sam]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PIECES = ["1-5", "6-10", "11-20", ">20"]


def log(msg):
    print("# " + msg, file=sys.stderr, flush=True)


def sh(cmd, **kw):
    log(" ".join(cmd))
    subprocess.run(cmd, check=True, **kw)


# ---------------------------------------------------------------- set-up

def apt_install(packages):
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    sh(prefix + ["apt-get", "update"], env=env)
    sh(prefix + ["apt-get", "install", "-y"] + packages, env=env)


def ensure_tools(peers, install):
    need = []
    if not os.access("/usr/bin/time", os.X_OK):
        need.append("time")
    if peers:
        if not shutil.which("STAR"):
            need.append("rna-star")
        if not (shutil.which("subjunc") and shutil.which("subread-buildindex")):
            need.append("subread")
    if need:
        if not install:
            sys.exit("missing packages: %s (run without --no-install)" % " ".join(need))
        apt_install(need)


def build_tovra(build_dir):
    sh(["cmake", "-S", REPO, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
        "-DTOVRA_TESTS=OFF", "-DTOVRA_BENCH=ON"], stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", build_dir, "-j6", "--target", "tovra-build", "rnaseq_sim", "rnaseq_eval"],
       stdout=subprocess.DEVNULL)
    align = os.path.join(build_dir, "tovra-align")
    try:
        sh(["cmake", "--build", build_dir, "-j6", "--target", "tovra-align"], stdout=subprocess.DEVNULL,
           stderr=subprocess.DEVNULL)
    except subprocess.CalledProcessError:
        pass
    return os.access(align, os.X_OK)


# ---------------------------------------------------------------- measuring

def timed(cmd, tag, workdir, stdout=None):
    """Runs cmd under /usr/bin/time -v; returns (wall seconds, peak RSS in MB, CPU seconds)."""
    tfile = os.path.join(workdir, tag + ".time")
    with open(os.path.join(workdir, tag + ".log"), "w") as err:
        out = open(stdout, "w") if stdout else subprocess.DEVNULL
        try:
            log(" ".join(cmd))
            subprocess.run(["/usr/bin/time", "-v", "-o", tfile] + cmd, check=True, stdout=out, stderr=err)
        finally:
            if stdout:
                out.close()
    text = open(tfile).read()
    m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text)
    parts = [float(x) for x in m.group(1).split(":")]
    wall = 0.0
    for p in parts:
        wall = wall * 60 + p
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1)) / 1024.0
    cpu = sum(float(re.search(r"%s time \(seconds\): (\S+)" % k, text).group(1)) for k in ("User", "System"))
    return wall, rss, cpu


# ---------------------------------------------------------------- aligners

class Aligner:
    name = ""
    index_threads = 1

    def __init__(self, workdir, bins):
        self.dir = os.path.join(workdir, self.name)
        os.makedirs(self.dir, exist_ok=True)
        self.bins = bins

    def sam_path(self, threads):
        return os.path.join(self.dir, "t%d.sam" % threads)


class Tovra(Aligner):
    name = "tovra-align"

    def build(self, fasta, max_threads):
        self.idx = os.path.join(self.dir, "idx")
        return timed([os.path.join(self.bins, "tovra-build"), "-q", fasta, self.idx], "build", self.dir)

    def align(self, r1, r2, threads, sites=None):
        tag = "t%d" % threads + ("_sites" if sites else "")
        cmd = [os.path.join(self.bins, "tovra-align"), "-p", str(threads), "-x", self.idx, "-S",
               os.path.join(self.dir, tag + ".sam")]
        cmd += ["-1", r1, "-2", r2] if r2 else ["-U", r1]
        cmd += ["--known-splicesite-infile", sites] if sites else []
        return timed(cmd, tag, self.dir)


class Star(Aligner):
    name = "STAR"

    def build(self, fasta, max_threads):
        self.index_threads = max_threads
        self.idx = os.path.join(self.dir, "idx")
        os.makedirs(self.idx, exist_ok=True)
        size = os.path.getsize(fasta)
        sa_bases = min(14, int((size.bit_length() - 1) / 2 - 1))
        return timed(["STAR", "--runMode", "genomeGenerate", "--runThreadN", str(max_threads), "--genomeDir", self.idx,
                      "--genomeFastaFiles", fasta, "--genomeSAindexNbases", str(sa_bases),
                      "--outFileNamePrefix", self.dir + "/build_"], "build", self.dir)

    def align(self, r1, r2, threads):
        prefix = os.path.join(self.dir, "t%d_" % threads)
        wall_rss = timed(["STAR", "--runThreadN", str(threads), "--genomeDir", self.idx, "--readFilesIn", r1] +
                         ([r2] if r2 else []) + ["--outSAMtype", "SAM", "--outSAMunmapped", "Within",
                                                 "--outFileNamePrefix", prefix], "t%d" % threads, self.dir)
        os.replace(prefix + "Aligned.out.sam", self.sam_path(threads))
        return wall_rss


class Subjunc(Aligner):
    name = "Subjunc"

    def build(self, fasta, max_threads):
        self.idx = os.path.join(self.dir, "idx")
        return timed(["subread-buildindex", "-o", self.idx, fasta], "build", self.dir)

    def align(self, r1, r2, threads):
        cmd = ["subjunc", "-T", str(threads), "-i", self.idx, "-r", r1] + (["-R", r2] if r2 else [])
        cmd += ["--SAMoutput", "-o", self.sam_path(threads)]
        return timed(cmd, "t%d" % threads, self.dir)


# ---------------------------------------------------------------- figure

FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "B": "11110 10001 10001 11110 10001 10001 11110",
    "C": "01110 10001 10000 10000 10000 10001 01110", "D": "11110 10001 10001 10001 10001 10001 11110",
    "E": "11111 10000 10000 11110 10000 10000 11111", "F": "11111 10000 10000 11110 10000 10000 10000",
    "G": "01110 10001 10000 10111 10001 10001 01111", "H": "10001 10001 10001 11111 10001 10001 10001",
    "I": "01110 00100 00100 00100 00100 00100 01110", "J": "00111 00010 00010 00010 00010 10010 01100",
    "K": "10001 10010 10100 11000 10100 10010 10001", "L": "10000 10000 10000 10000 10000 10000 11111",
    "M": "10001 11011 10101 10101 10001 10001 10001", "N": "10001 10001 11001 10101 10011 10001 10001",
    "O": "01110 10001 10001 10001 10001 10001 01110", "P": "11110 10001 10001 11110 10000 10000 10000",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "T": "11111 00100 00100 00100 00100 00100 00100",
    "U": "10001 10001 10001 10001 10001 10001 01110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010", "X": "10001 10001 01010 00100 01010 10001 10001",
    "Y": "10001 10001 10001 01010 00100 00100 00100", "Z": "11111 00001 00010 00100 01000 10000 11111",
    "0": "01110 10001 10011 10101 11001 10001 01110", "1": "00100 01100 00100 00100 00100 00100 01110",
    "2": "01110 10001 00001 00010 00100 01000 11111", "3": "11111 00010 00100 00010 00001 10001 01110",
    "4": "00010 00110 01010 10010 11111 00010 00010", "5": "11111 10000 11110 00001 00001 10001 01110",
    "6": "00110 01000 10000 11110 10001 10001 01110", "7": "11111 00001 00010 00100 01000 01000 01000",
    "8": "01110 10001 10001 01110 10001 10001 01110", "9": "01110 10001 10001 01111 00001 00010 01100",
    "-": "00000 00000 00000 11111 00000 00000 00000", ">": "01000 00100 00010 00001 00010 00100 01000",
    "%": "11000 11001 00010 00100 01000 10011 00011", "(": "00010 00100 01000 01000 01000 00100 00010",
    ")": "01000 00100 00010 00010 00010 00100 01000", ".": "00000 00000 00000 00000 00000 01100 01100",
    "/": "00000 00001 00010 00100 01000 10000 00000", ",": "00000 00000 00000 00000 01100 00100 01000",
    ":": "00000 01100 01100 00000 01100 01100 00000", " ": "00000 00000 00000 00000 00000 00000 00000",
}
COLOURS = [(31, 119, 180), (255, 127, 14), (44, 160, 44), (214, 39, 40), (148, 103, 189)]


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(b"\xff" * (w * h * 3))

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(max(0, y0), min(self.h, y1)):
            row = (y * self.w) * 3
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[row + 3 * x:row + 3 * x + 3] = bytes(rgb)

    def text(self, x, y, s, rgb=(0, 0, 0), scale=2):
        for ch in s.upper():
            rows = FONT.get(ch, FONT[" "]).split()
            for ry, bits in enumerate(rows):
                for rx, b in enumerate(bits):
                    if b == "1":
                        self.rect(x + rx * scale, y + ry * scale, x + (rx + 1) * scale, y + (ry + 1) * scale, rgb)
            x += 6 * scale

    @staticmethod
    def text_width(s, scale=2):
        return len(s) * 6 * scale

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            return (len(data).to_bytes(4, "big") + kind + data +
                    (zlib.crc32(kind + data) & 0xffffffff).to_bytes(4, "big"))
        ihdr = self.w.to_bytes(4, "big") + self.h.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                    chunk(b"IEND", b""))


def write_figure(path, results, subtitle):
    """Grouped bars: % of reads placed correctly per shortest-exon-piece bucket, one colour per aligner."""
    w, h = 960, 560
    left, right, top, bottom = 90, 30, 110, 110
    c = Canvas(w, h)
    title = "READS PLACED CORRECTLY BY SHORTEST EXON PIECE"
    c.text((w - c.text_width(title, 3)) // 2, 16, title, scale=3)
    c.text((w - c.text_width(subtitle)) // 2, 50, subtitle, (90, 90, 90))
    # Legend.
    x = left
    for i, r in enumerate(results):
        c.rect(x, 78, x + 18, 96, COLOURS[i % len(COLOURS)])
        c.text(x + 26, 80, r["name"])
        x += 26 + c.text_width(r["name"]) + 40
    ph = h - top - bottom
    for pct in range(0, 101, 20):
        y = top + ph - ph * pct // 100
        c.rect(left, y, w - right, y + 1, (210, 210, 210))
        label = "%d%%" % pct
        c.text(left - 12 - c.text_width(label), y - 7, label)
    c.rect(left, top, left + 2, top + ph + 1, (0, 0, 0))
    c.rect(left, top + ph, w - right, top + ph + 2, (0, 0, 0))
    groups = len(PIECES)
    gw = (w - left - right) // groups
    bw = max(8, (gw - 40) // max(1, len(results)))
    for g, piece in enumerate(PIECES):
        gx = left + g * gw + (gw - bw * len(results)) // 2
        for i, r in enumerate(results):
            frac = r["eval"].get("piece_%s_correct" % piece, 0.0)
            bh = int(round(ph * frac))
            x0 = gx + i * bw
            c.rect(x0 + 2, top + ph - bh, x0 + bw - 2, top + ph, COLOURS[i % len(COLOURS)])
            val = "%d" % round(100 * frac)
            c.text(x0 + (bw - c.text_width(val)) // 2, top + ph - bh - 18, val)
        n = int(results[0]["eval"].get("piece_%s_reads" % piece, 0)) if results else 0
        lab = piece + " B"
        c.text(left + g * gw + (gw - c.text_width(lab)) // 2, top + ph + 14, lab)
        sub = "%d READS" % n
        c.text(left + g * gw + (gw - c.text_width(sub)) // 2, top + ph + 36, sub, (90, 90, 90))
    axis = "SHORTEST EXON PIECE OF THE READ (BASES)"
    c.text((w - c.text_width(axis)) // 2, h - 40, axis)
    c.png(path)


# ---------------------------------------------------------------- main

def evaluate(bins, data, sam):
    out = subprocess.run([os.path.join(bins, "rnaseq_eval"), "--truth", os.path.join(data, "truth.tsv"),
                          "--introns", os.path.join(data, "introns.tsv"), sam],
                         check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    ev = {}
    for line in out.splitlines():
        k, v = line.split("\t")
        ev[k] = float(v)
    return ev


def write_sites(introns, path):
    """Writes the designed introns as a splice-site file: last exon base and first exon base after, 0-based."""
    with open(introns) as src, open(path, "w") as out:
        for line in src:
            if line.startswith("#") or not line.strip():
                continue
            ref, first, last, strand = line.split("\t")[:4]
            out.write("%s\t%d\t%d\t%s\n" % (ref, int(first) - 2, int(last), strand))


def pct(x):
    return "%.1f" % (100.0 * x)


def table(results, threads, reads):
    head = ["aligner", "index build (s)", "index build peak (MB)"]
    for t in threads:
        head += ["reads/s/thread @%d" % t, "peak (MB) @%d" % t]
    head += ["correct %", "spliced correct %", "wrong %", "unaligned %", "junction precision %",
             "junction recall %", "pairs correct+concordant %"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for r in results:
        row = [r["name"] + (" (%d threads)" % r["index_threads"] if r["index_threads"] > 1 else ""),
               "%.1f" % r["build"][0], "%.0f" % r["build"][1]]
        for t in threads:
            if t not in r["runs"]:
                row += ["-", "-"]
                continue
            wall, rss = r["runs"][t][:2]
            row += ["%.0f" % (reads / wall / t), "%.0f" % rss]
        e = r["eval"]
        row += [pct(e["correct"]), pct(e["spliced_correct"]), pct(e["wrong"]), pct(e["unaligned"]),
                pct(e["junction_precision"]), pct(e["junction_recall"]),
                pct(e["pairs_correct_concordant"]) if e["pairs"] else "-"]
        lines.append("| " + " | ".join(row) + " |")
    # A shared machine may not give a run all its threads: say so beside the table.
    notes = []
    for r in results:
        for t in threads:
            if t not in r["runs"]:
                continue
            wall, _, cpu = r["runs"][t]
            use = cpu / wall if wall > 0 else 0.0
            notes.append("%s @%d: %.0f%% CPU, %.0f reads per CPU-second%s" %
                         (r["name"], t, 100 * use, reads / cpu if cpu > 0 else 0,
                          " (got %.1f of %d threads: machine busy)" % (use, t) if use < 0.8 * t else ""))
    pieces = ["| aligner | " + " | ".join("%s b (%d reads)" % (p, results[0]["eval"].get("piece_%s_reads" % p, 0))
                                          for p in PIECES) + " |", "|" + "---|" * (len(PIECES) + 1)]
    for r in results:
        pieces.append("| " + r["name"] + " | " +
                      " | ".join(pct(r["eval"].get("piece_%s_correct" % p, 0.0)) for p in PIECES) + " |")
    return ("\n".join(lines) + "\n\n" + "\n".join("- " + n for n in notes) +
            "\n\nReads placed correctly (%) by the shortest exon piece of the read:\n\n" + "\n".join(pieces))


def main():
    ap = argparse.ArgumentParser(description="Aligner benchmark on simulated RNA-seq with truth.")
    ap.add_argument("--workdir", default="/tmp/tovra_rnaseq_bench")
    ap.add_argument("--bases", type=int, default=50000000, help="genome size (50000000)")
    ap.add_argument("--seqs", type=int, default=8, help="number of sequences (8)")
    ap.add_argument("--pairs", type=int, default=250000, help="read pairs (250000)")
    ap.add_argument("--single", action="store_true", help="unpaired reads instead of pairs")
    ap.add_argument("--read-len", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", default="1,8", help="thread counts (1,8)")
    ap.add_argument("--no-peers", action="store_true", help="run tovra-align only")
    ap.add_argument("--no-tovra", action="store_true", help="run the peers only")
    ap.add_argument("--no-install", action="store_true", help="do not install missing packages")
    ap.add_argument("--keep-sam", action="store_true", help="keep the SAM of every run")
    ap.add_argument("--known-sites", action="store_true",
                    help="also align with tovra-align given every designed junction as a known splice site")
    args = ap.parse_args()
    threads = sorted(set(int(t) for t in args.threads.split(",")))
    os.makedirs(args.workdir, exist_ok=True)

    ensure_tools(not args.no_peers, not args.no_install)
    bins = os.path.join(REPO, "out", "bench-release")
    have_tovra = build_tovra(bins) and not args.no_tovra
    if not have_tovra and not args.no_tovra:
        log("tovra-align is not built in this tree; running the peers only")
    bench_bins = os.path.join(bins, "bench")

    data = os.path.join(args.workdir, "data")
    # The data set is made again only when its settings change.
    settings = [args.seed, args.bases, args.seqs, args.pairs, args.single, args.read_len]
    stamp = os.path.join(data, "settings.json")
    if not (os.path.exists(stamp) and json.load(open(stamp)) == settings):
        sh([os.path.join(bench_bins, "rnaseq_sim"), "--seed", str(args.seed), "--bases", str(args.bases),
            "--seqs", str(args.seqs), "--reads", str(args.pairs), "--read-len", str(args.read_len)] +
           ([] if args.single else ["--paired"]) + [data])
        with open(stamp, "w") as f:
            json.dump(settings, f)
    fasta = os.path.join(data, "genome.fa")
    r1 = os.path.join(data, "reads.fq" if args.single else "reads_1.fq")
    r2 = None if args.single else os.path.join(data, "reads_2.fq")
    reads = args.pairs * (1 if args.single else 2)

    aligners = ([Tovra] if have_tovra else []) + ([] if args.no_peers else [Star, Subjunc])
    results = []
    for cls in aligners:
        a = cls(args.workdir, bins)
        res = {"name": a.name, "runs": {}, "data": settings}
        res["build"] = a.build(fasta, max(threads))
        res["index_threads"] = a.index_threads
        for t in threads:
            res["runs"][t] = a.align(r1, r2, t)
        res["eval"] = evaluate(bench_bins, data, a.sam_path(max(threads)))
        if not args.keep_sam:
            for t in threads:
                if os.path.exists(a.sam_path(t)):
                    os.remove(a.sam_path(t))
        results.append(res)
        with open(os.path.join(a.dir, "result.json"), "w") as f:
            json.dump(res, f)
        log("%s: %s" % (a.name, res))
        if cls is Tovra and args.known_sites:
            sites = os.path.join(data, "sites.txt")
            write_sites(os.path.join(data, "introns.tsv"), sites)
            t = max(threads)
            known = {"name": a.name + " + known sites", "runs": {t: a.align(r1, r2, t, sites)}, "data": settings,
                     "build": res["build"], "index_threads": a.index_threads}
            sam = os.path.join(a.dir, "t%d_sites.sam" % t)
            known["eval"] = evaluate(bench_bins, data, sam)
            if not args.keep_sam:
                os.remove(sam)
            results.append(known)
            log("%s: %s" % (known["name"], known))
    # Aligners left out of this run keep the figures of their last run on the same data.
    for cls in [Tovra, Star, Subjunc]:
        cached = os.path.join(args.workdir, cls.name, "result.json")
        if cls not in aligners and os.path.exists(cached):
            res = json.load(open(cached))
            res["runs"] = {int(t): v for t, v in res["runs"].items()}
            if res.get("data") == settings and all(len(res["runs"].get(t, [])) == 3 for t in threads):
                log("%s: figures of the earlier run in %s" % (cls.name, cached))
                results.append(res)
    order = [Tovra.name, Tovra.name + " + known sites", Star.name, Subjunc.name]
    results.sort(key=lambda r: order.index(r["name"]))
    if not results:
        sys.exit("no aligner ran")

    genome_mb = args.bases / 1e6
    caption = ("%.0f Mbp simulated genome, %d %s reads of %d bases; accuracy from the %d-thread run; reads/s/thread "
               "from the wall time of the whole run, peak memory as maximum resident set size (/usr/bin/time -v)" %
               (genome_mb, reads, "unpaired" if args.single else "paired", args.read_len, max(threads)))
    md = table(results, threads, reads)
    print(caption + "\n\n" + md)
    with open(os.path.join(args.workdir, "results.md"), "w") as f:
        f.write(caption + "\n\n" + md + "\n")
    fig = os.path.join(args.workdir, "accuracy_by_piece.png")
    write_figure(fig, results, "%.0f MBP GENOME, %d %s READS" % (genome_mb, reads, "UNPAIRED" if args.single else "PAIRED"))
    print("\nfigure: " + fig)


if __name__ == "__main__":
    main()
