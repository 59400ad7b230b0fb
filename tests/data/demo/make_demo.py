#!/usr/bin/env python3
"""Writes the small demo genome and simulated RNA-seq reads of tests/data/demo.

The genome has two chromosomes; chr1 holds a three-exon gene. Reads are drawn
from the spliced transcript (so many cross an intron) and from the genome, and
each read's name records where it came from: name = src_chrom_pos_strand.
Run again with the same seed to get the same files.
"""
import random

rng = random.Random(2026)
BASES = "ACGT"


def rand_seq(n):
    return "".join(rng.choice(BASES) for _ in range(n))


def revcomp(s):
    return s[::-1].translate(str.maketrans("ACGTN", "TGCAN"))


def wrap(s, width=60):
    return "\n".join(s[i:i + width] for i in range(0, len(s), width))


chr1 = list(rand_seq(90000))
chr2 = rand_seq(30000)
# Three exons separated by introns with canonical GT..AG motifs.
exons = [(10000, 10400), (12000, 12300), (15500, 16000)]
for (s, e), (ns, _) in zip(exons, exons[1:]):
    chr1[e:e + 2] = list("GT")
    chr1[ns - 2:ns] = list("AG")
chr1 = "".join(chr1)
# A stretch of Ns inside chr2.
chr2 = chr2[:12000] + "N" * 200 + chr2[12200:]

with open("genome.fa", "w") as f:
    f.write(">chr1 demo chromosome one\n" + wrap(chr1) + "\n")
    f.write(">chr2\n" + wrap(chr2) + "\n")

transcript = "".join(chr1[s:e] for s, e in exons)
READ_LEN = 100
FRAG = 250


def qual(n):
    return "".join(chr(33 + rng.randint(25, 40)) for _ in range(n))


def mutate(s):
    s = list(s)
    for _ in range(rng.randint(0, 2)):
        i = rng.randrange(len(s))
        s[i] = rng.choice([b for b in BASES if b != s[i]])
    return "".join(s)


pairs = []
for i in range(60):
    src, name = (transcript, "tx") if i % 2 == 0 else (chr2 if i % 3 == 0 else chr1, "gen")
    if name == "gen" and src is chr2:
        name = "chr2"
    elif name == "gen":
        name = "chr1"
    pos = rng.randrange(0, len(src) - FRAG)
    frag = src[pos:pos + FRAG]
    if "N" in frag:
        continue
    m1 = mutate(frag[:READ_LEN])
    m2 = mutate(revcomp(frag[-READ_LEN:]))
    if rng.random() < 0.5:
        m1, m2 = m2, m1
    pairs.append((f"r{i}_{name}_{pos}", m1, m2))

with open("reads_1.fq", "w") as f1, open("reads_2.fq", "w") as f2:
    for name, a, b in pairs:
        f1.write(f"@{name}/1\n{a}\n+\n{qual(len(a))}\n")
        f2.write(f"@{name}/2\n{b}\n+\n{qual(len(b))}\n")
