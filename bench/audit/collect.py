#!/usr/bin/python3
"""Gathers the printed pages and Praat's readings of the audit voices against their truth.

    collect.py <truth.tsv> <out-dir> <bin-dir> <timing note>

Reads <out-dir>/each/<name>.txt (the printed pages as text) and <name>.praat, writes
<out-dir>/readings.tsv (one voice a line) and <out-dir>/summary.txt (per noise level: Timbrix's
figure, Praat's in brackets).

Printed cells read: Mean F0 (Hz), jitter factor (%), jitter ratio (per thousand; jitter local is
a tenth of it), absolute shimmer (dB), harmonic/noise ratio (HNR, dB) and the analysis zone. Jitter
is judged as jitter local, the measure Praat reports, against the local jitter of the closures; the
printed jitter factor is judged against the factor of the closures (cells more than a point off).
"""

import math
import os
import re
import sys

NOISES = [("c", "clean"), ("30", "30 dB"), ("20", "20 dB")]
CELLS = {
    "f0": r"Mean F0\s+(\S+)",
    "jitf": r"jitter factor\s+(\S+)",
    "ratio": r"jitter ratio\s+(\S+)",
    "shim": r"absolute shimmer\s+(\S+)",
    "hnr": r"harmonic/noise ratio \(HNR\)\s+(\S+)",
}


def number(text):
    try:
        v = float(text)
        return v if math.isfinite(v) else None
    except (TypeError, ValueError):
        return None


def read_printed(path):
    cells = {k: None for k in CELLS}
    raw = {k: "" for k in CELLS}
    zone = ""
    printed = False
    if os.path.exists(path):
        text = open(path, encoding="utf-8", errors="replace").read()
        printed = not text.startswith("NOT PRINTED")
        for k, pattern in CELLS.items():
            m = re.search(pattern, text)
            if m:
                raw[k] = m.group(1)
                cells[k] = number(m.group(1))
        m = re.search(r"Analysis zone \[(\d+);(\d+) ms\]", text)
        zone = "%s-%s" % m.groups() if m else ""
    return printed, cells, raw, zone


def read_praat(path):
    parts = open(path).read().split() if os.path.exists(path) else []
    parts = (parts + ["-"] * 4)[:4]
    return dict(zip(("f0", "jit", "shim", "hnr"), (number(p) for p in parts)))


class Tally:
    """A count of readings within a bound, and their mean absolute error."""

    def __init__(self):
        self.n = self.ok = self.defined = 0
        self.err = 0.0

    def add(self, value, truth, bound):
        self.n += 1
        if value is None:
            return
        self.defined += 1
        self.err += abs(value - truth)
        self.ok += abs(value - truth) <= bound

    def count(self):
        return "%d/%d" % (self.ok, self.n) if self.n else "-"

    def mean(self, digits=3):
        return ("%.*f" % (digits, self.err / self.defined)) if self.defined else "-"


def main():
    truth_path, out, bin_dir, note = sys.argv[1:5]
    each = os.path.join(out, "each")
    lines = open(truth_path).read().splitlines()
    header = lines[0].split("\t")
    rows = []
    for line in lines[1:]:
        t = dict(zip(header, line.split("\t")))
        if not os.path.exists(os.path.join(each, t["name"] + ".praat")):
            continue
        for k in ("f0_true", "jit_true", "jitf_true", "jit_round", "shim_true", "shim_centred", "shim_gain", "target"):
            t[k] = float(t[k])
        printed, cells, raw, zone = read_printed(os.path.join(each, t["name"] + ".txt"))
        t.update(printed=printed, cells=cells, raw=raw, zone=zone, praat=read_praat(os.path.join(each, t["name"] + ".praat")))
        t["jit"] = cells["ratio"] / 10 if cells["ratio"] is not None else None
        rows.append(t)

    def fmt(v, digits):
        return "-" if v is None else "%.*f" % (digits, v)

    with open(os.path.join(out, "readings.tsv"), "w") as f:
        f.write("\t".join(["name", "kind", "pert", "noise", "target", "zone", "f0_true", "f0", "praat_f0",
                           "jit_true", "jit", "praat_jit", "jitf_true", "jitf", "shim_true", "shim_centred",
                           "shim_gain", "shim", "praat_shim", "hnr", "praat_hnr"]) + "\n")
        for t in rows:
            c, p = t["cells"], t["praat"]
            f.write("\t".join([t["name"], t["kind"], t["pert"], t["noise"], "%g" % t["target"], t["zone"] or "-",
                               "%.3f" % t["f0_true"], fmt(c["f0"], 2), fmt(p["f0"], 2),
                               "%.4f" % t["jit_true"], fmt(t["jit"], 4), fmt(p["jit"], 4),
                               "%.4f" % t["jitf_true"], fmt(c["jitf"], 2),
                               "%.4f" % t["shim_true"], "%.4f" % t["shim_centred"], "%.4f" % t["shim_gain"],
                               fmt(c["shim"], 3), fmt(p["shim"], 4), fmt(c["hnr"], 2), fmt(p["hnr"], 2)]) + "\n")

    # The summary: one line per target, a column per noise level, Praat's figure in brackets.
    targets = []

    def line(label, make):
        cells = []
        for tag, _ in NOISES:
            group = [t for t in rows if t["noise"] == tag]
            cells.append(make(group))
        targets.append((label, cells))

    def within(select, value, truth, bound, relative=False, mean=False, digits=3):
        def make(group):
            a, b = Tally(), Tally()
            for t in group:
                if not select(t):
                    continue
                tr = truth(t)
                bd = bound * tr if relative else bound
                a.add(value(t, False), tr, bd)
                b.add(value(t, True), tr, bd)
            if mean:
                return "%s (%s)" % (a.mean(digits), b.mean(digits))
            return "%s (%s)" % (a.count(), b.count())
        return make

    def f0(t, praat):
        return t["praat"]["f0"] if praat else t["cells"]["f0"]

    def f0_percent(t, praat):
        v = f0(t, praat)
        return None if v is None else 100 * v / t["f0_true"]

    def jit(t, praat):
        return t["praat"]["jit"] if praat else t["jit"]

    def shim(t, praat):
        return t["praat"]["shim"] if praat else t["cells"]["shim"]

    voiced_jitter = lambda t: t["kind"] in "PY"
    line("F0 within 1 % (all but H)", within(lambda t: t["pert"] != "H", f0, lambda t: t["f0_true"], 0.01, True))
    line("F0 |err| % (all but H)", within(lambda t: t["pert"] != "H", f0_percent, lambda t: 100, 0, mean=True))
    line("F0 within 1 % (H)", within(lambda t: t["pert"] == "H", f0, lambda t: t["f0_true"], 0.01, True))
    for s in "IDA":
        line("jitter within 20 %% (%s)" % s, within(lambda t, s=s: voiced_jitter(t) and t["pert"] == s, jit,
                                                    lambda t: t["jit_true"], 0.2, True))
    for s in "IS":
        line("jitter within 0.1 pt (%s)" % s, within(lambda t, s=s: voiced_jitter(t) and t["pert"] == s, jit,
                                                      lambda t: t["jit_true"], 0.1))
    for s in "IDASH":
        line("jitter |err| pt (%s)" % s, within(lambda t, s=s: voiced_jitter(t) and t["pert"] == s, jit,
                                                lambda t: t["jit_true"], 0, mean=True, digits=4))
    for pct in (2, 3, 8):
        line("shimmer within 0.1 dB (S %d %%)" % pct, within(lambda t, pct=pct: t["pert"] == "S" and t["target"] == pct,
                                                          shim, lambda t: t["shim_true"], 0.1))
    line("shimmer |err| dB (S)", within(lambda t: t["pert"] == "S", shim, lambda t: t["shim_true"], 0, mean=True))
    line("shimmer |err| dB (all)", within(lambda t: True, shim, lambda t: t["shim_true"], 0, mean=True))

    def hnr(group):
        pairs = [(t["cells"]["hnr"], t["praat"]["hnr"]) for t in group
                 if t["cells"]["hnr"] is not None and t["praat"]["hnr"] is not None]
        if not pairs:
            return "-"
        return "%.1f (%.1f)" % (sum(a for a, _ in pairs) / len(pairs), sum(b for _, b in pairs) / len(pairs))
    line("HNR mean dB", hnr)

    def hnr_diff(group):
        d = [abs(t["cells"]["hnr"] - t["praat"]["hnr"]) for t in group
             if t["cells"]["hnr"] is not None and t["praat"]["hnr"] is not None]
        return "%.1f" % (sum(d) / len(d)) if d else "-"
    line("HNR |printed - Praat| dB", hnr_diff)

    def octave(group):
        def count(praat):
            n = k = 0
            for t in group:
                if t["pert"] != "A":
                    continue
                n += 1
                v = f0(t, praat)
                if v is not None and (abs(v - t["f0_true"] / 2) < 0.05 * t["f0_true"] / 2
                                      or abs(v - 2 * t["f0_true"]) < 0.1 * t["f0_true"]):
                    k += 1
            return "%d/%d" % (k, n)
        return "%s (%s)" % (count(False), count(True))
    line("F0 at its octave (A)", octave)

    blanks = []
    off = []
    zones = set()
    unprinted = []
    for t in rows:
        if not t["printed"]:
            unprinted.append(t["name"])
            continue
        zones.add(t["zone"])
        b = [k for k in ("f0", "jitf", "ratio", "shim", "hnr") if t["cells"][k] is None]
        if b:
            blanks.append("%s (%s)" % (t["name"], " ".join(b)))
        if t["kind"] in "PY" and t["cells"]["jitf"] is not None and abs(t["cells"]["jitf"] - t["jitf_true"]) > 1:
            off.append("%s %.2f/%.2f" % (t["name"], t["cells"]["jitf"], t["jitf_true"]))
    line("cells printed \"-\" (voices)", lambda g: str(sum(1 for t in g if t["printed"] and any(
        t["cells"][k] is None for k in ("f0", "jitf", "ratio", "shim", "hnr")))))
    line("printed jitter > 1 pt off", lambda g: str(sum(1 for t in g if t["kind"] in "PY" and t["cells"]["jitf"] is not None
                                                        and abs(t["cells"]["jitf"] - t["jitf_true"]) > 1)))

    width = max(len(label) for label, _ in targets)
    col = max(12, max(len(c) for _, cells in targets for c in cells))
    text = []
    text.append("Timbrix audit: %s, %d voice files. Timbrix (Praat)." % (bin_dir, len(rows)))
    text.append(note)
    text.append("%-*s  %s" % (width, "target", "  ".join("%-*s" % (col, n) for _, n in NOISES)))
    for label, cells in targets:
        text.append(("%-*s  %s" % (width, label, "  ".join("%-*s" % (col, c) for c in cells))).rstrip())
    text.append("zone(s) printed: %s" % (" ".join(sorted(zones)) or "-"))
    if unprinted:
        text.append("not printed: " + " ".join(unprinted))
    text.append("cells printed \"-\": " + ("; ".join(blanks) if blanks else "none"))
    doubt = ["%s %.3f/%.3f" % (t["name"], t["shim_true"], t["shim_centred"]) for t in rows
             if t["noise"] == "c" and abs(t["shim_true"] - t["shim_centred"]) > 0.03]
    text.append("shimmer truth in doubt (peaks closure to closure / about the closure part by > 0.03 dB): " +
                ("; ".join(doubt) if doubt else "none"))
    text.append("printed jitter factor more than 1 point off (printed/truth): " + ("; ".join(off) if off else "none"))
    open(os.path.join(out, "summary.txt"), "w").write("\n".join(text) + "\n")
    print("\n".join(text))


if __name__ == "__main__":
    main()
