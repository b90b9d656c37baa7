#!/usr/bin/python3
"""Held-out voices for the audit of Timbrix's printed voice measures, with their truth.

    make_voices.py <voices-dir> [name-regex]

Writes <voices-dir>/<name>.wav (16-bit mono 44100 Hz, 2 s, phonation 0.1-1.9 s, peak about
-6 dBFS) and <voices-dir>/truth.tsv. Everything is drawn from seeds made from the voice's name, so
the same voices come out on every machine and every run.

Three makes of voice, none of them the accuracy benchmark's:
  P  Praat's phonation model at listed closures (other open phase, collision and powers than the
     benchmark's), per-cycle gains on the source, five formants (phonation.praat);
  Y  a Liljencrants-Fant flow derivative laid in numpy with its excitation exactly on each closure
     (between samples too), per-cycle gains, a cascade of five resonators;
  K  Praat's formant synthesiser (klatt.praat), judged on mean F0 and shimmer only.
Perturbations: I independent periods, D displaced closures, A long/short alternation, S shimmer,
H the second harmonic on the first formant; K also has V (the pitch tier set anew every cycle).
Each voice is made clean, at 30 dB and at 20 dB SNR of white Gaussian noise.

The truth is taken over the cycles that start in the zone the printed report measures (the centred
second, 0.5-1.5 s): mean F0 of the cycles, jitter local (mean |T(i+1) - T(i)| / mean T) and jitter
factor (the same over F0) from the closures the generator was given (P: on the sample grid, Y:
exact, and also rounded to the sample; K: as the synthesiser placed them), shimmer local dB from
each cycle's peak |amplitude| of the noise-free voice (closure to next closure), and beside it the
same over half a period about each closure and the shimmer of the gains that were set.
"""

import math
import os
import re
import subprocess
import sys
import tempfile
import zlib

import numpy as np

FS = 44100
DUR = 2.0
VOICED = (0.1, 1.9)
ZONE = (0.5, 1.5)
RAMP = 0.02
PEAK = 0.5
HERE = os.path.dirname(os.path.abspath(__file__))

F0S = [70, 110, 160, 230, 300, 400, 500]
VOWELS = "aeiou"
# Formants (Hz) of men's and women's vowels, averages of a survey the benchmark does not use; F5
# fixed. Bandwidths follow from the frequency.
FORMANTS = {
    "m": {"a": (768, 1333, 2522, 3687, 4500), "e": (476, 2089, 2691, 3649, 4500),
          "i": (342, 2322, 3000, 3657, 4500), "o": (497, 910, 2459, 3400, 4500),
          "u": (378, 997, 2343, 3357, 4500)},
    "w": {"a": (936, 1551, 2815, 4299, 5000), "e": (536, 2530, 3047, 4319, 5000),
          "i": (437, 2761, 3372, 4352, 5000), "o": (555, 1035, 2828, 4100, 5000),
          "u": (459, 1105, 2735, 4115, 5000)},
}
NOISES = [("c", None), ("30", 30.0), ("20", 20.0)]


def bandwidths(f):
    return (50 + 0.05 * f[0], 70 + 0.02 * f[1], 110, 160, 220)


def seed_of(text):
    return zlib.crc32(text.encode())


# ---------------------------------------------------------------- the voices and their settings


def voice_list():
    """(name, settings) of every noise-free voice, in a fixed order."""
    out = []

    def sex(f0):
        return "m" if f0 <= 160 else "w"

    def add(kind, pert, i, f0, vowel, who=None, **extra):
        who = who or sex(f0)
        name = "%s%s-%03d-%s%s-%d" % (kind, pert, f0, vowel, who, i)
        out.append((name, dict(kind=kind, pert=pert, f0=float(f0), vowel=vowel, sex=who,
                               formants=FORMANTS[who][vowel], **extra)))

    # The seven F0s, then two more at 110 and 300 Hz with other vowels.
    plan = F0S + [110, 300]
    for kind in "PY":
        off = 0 if kind == "P" else 2
        for i, f0 in enumerate(plan):
            add(kind, "I", i, f0, VOWELS[(i + off) % 5], jitter=[0.3, 0.5, 0.7, 1.0][i % 4], shimmer=1.0)
        for i, f0 in enumerate(plan):
            add(kind, "D", i, f0, VOWELS[(i + off + 1) % 5], jitter=[0.4, 0.6, 0.9][i % 3], shimmer=1.0)
        for i, f0 in enumerate(plan):
            add(kind, "A", i, f0, VOWELS[(i + off + 2) % 5], alternation=[1.0, 2.0, 3.0][i % 3],
                jitter=[0.1, 0.2][i % 2], shimmer=1.0)
        for i, f0 in enumerate(plan):
            add(kind, "S", i, f0, VOWELS[(i + off + 3) % 5], shimmer=[2.0, 3.0, 8.0][i % 3],
                jitter=[0.2, 0.3, 0.4][(i + 1) % 3])
        # The second harmonic on F1: /u/ F1 300 at 150-165 Hz, /o/ F1 450 at 225-245 Hz, /i/ (man)
        # and /a/ (woman) with F1 moved to twice F0.
        h = {"P": [(150, "u", "m", 300), (165, "u", "m", 300), (225, "o", "w", 450), (245, "o", "w", 450),
                   (145, "i", "m", 290), (415, "a", "w", 830)],
             "Y": [(155, "u", "m", 300), (160, "u", "m", 300), (230, "o", "w", 450), (240, "o", "w", 450),
                   (140, "i", "m", 280), (425, "a", "w", 850)]}[kind]
        for i, (f0, vowel, who, f1) in enumerate(h):
            add(kind, "H", i, f0, vowel, who, jitter=0.3, shimmer=1.0)
            out[-1][1]["formants"] = (f1,) + FORMANTS[who][vowel][1:]
    for i, f0 in enumerate(plan):
        add("K", "S", i, f0, VOWELS[(i + 4) % 5], shimmer=[2.0, 3.0, 8.0][i % 3], jitter=0.0)
    for i, f0 in enumerate(F0S):
        add("K", "V", i, f0, VOWELS[(i + 1) % 5], shimmer=1.0, jitter=[0.3, 0.6][i % 2])
    for name, s in out:
        s["rd"] = 1.0 + 0.1 * (seed_of(name) % 6)
    return out


def closures_for(s, rng):
    """Closure instants (s) over the voiced part, perturbed as the voice's kind asks."""
    t0 = 1 / s["f0"]
    count = int((VOICED[1] - VOICED[0]) * s["f0"]) + 2
    pert = s["pert"]
    if pert == "D":
        # Displaced closures: mean |dT| of d(i+1) - 2 d(i) + d(i-1) is sqrt(6) sigma sqrt(2 / pi).
        sigma = s["jitter"] / 100 * t0 / (math.sqrt(6) * math.sqrt(2 / math.pi))
        d = np.clip(rng.normal(0, sigma, count), -3 * sigma, 3 * sigma)
        c = VOICED[0] + t0 * np.arange(count) + d
    else:
        # Independent periods: mean |dT| of iid Gaussian periods is 2 sigma / sqrt(pi).
        sigma = s.get("jitter", 0) / 100 * math.sqrt(math.pi) / 2
        dev = np.clip(rng.normal(0, sigma, count - 1), -3 * sigma, 3 * sigma) if sigma > 0 else np.zeros(count - 1)
        if pert == "A":
            dev = dev + np.where(np.arange(count - 1) % 2 == 0, 0.5, -0.5) * s["alternation"] / 100
        c = VOICED[0] + np.concatenate(([0.0], np.cumsum(t0 * (1 + dev))))
    return c[c <= VOICED[1]]


def gains_for(s, n, rng):
    # Independent gains whose shimmer local is about the percentage asked: mean |dg| = 2 sigma / sqrt(pi).
    sigma = s["shimmer"] / 100 * math.sqrt(math.pi) / 2
    return np.clip(1 + np.clip(rng.normal(0, sigma, n), -3 * sigma, 3 * sigma), 0.2, None)


# ---------------------------------------------------------------------------- the three makes


def read_wave(path):
    """Samples of a PCM WAVE file (16 or 32 bit, plain or extensible) as floats in [-1, 1]."""
    data = open(path, "rb").read()
    at, bits, samples = 12, 16, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        if cid == b"fmt ":
            bits = int.from_bytes(data[at + 22:at + 24], "little")
        elif cid == b"data":
            raw = data[at + 8:at + 8 + size]
            kind = {16: "<i2", 32: "<i4"}[bits]
            samples = np.frombuffer(raw, kind).astype(np.float64) / float(2 ** (bits - 1))
            break
        at += 8 + size + (size & 1)
    return samples


def write_wave16(path, x):
    import wave
    q = np.clip(np.round(x * 32768), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(FS)
        w.writeframes(q.tobytes())


def praat(script, *args):
    cmd = ["praat", "--run", os.path.join(HERE, script)] + [str(a) for a in args]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("praat %s failed: %s" % (script, r.stderr.strip()[:400]))


def make_p(s, closures, gains, tmp):
    table = os.path.join(tmp, "closures.txt")
    with open(table, "w") as f:
        f.write("time gain cut\n")
        cuts = np.append(closures[:-1] + 0.25 * np.diff(closures), closures[-1])
        for t, g, cut in zip(closures, np.append(gains, 1.0), cuts):
            f.write("%.9f %.8f %.9f\n" % (t, g, cut))
    out = os.path.join(tmp, "p.wav")
    f5 = s["formants"]
    praat("phonation.praat", table, FS, DUR, *f5, *bandwidths(f5), out)
    return read_wave(out)


def lf_shape(rd):
    """The LF flow derivative over one period of length 1 (excitation -1 at te), from Rd."""
    ra = (-1 + 4.8 * rd) / 100
    rk = (22.4 + 11.8 * rd) / 100
    rg = 1 / (4 * ((0.11 * rd / (0.5 + 1.2 * rk)) - ra) / rk)
    tp = 1 / (2 * rg)
    te = tp * (1 + rk)
    ta = ra
    eps = 1 / ta
    for _ in range(100):
        eps = (1 - math.exp(-eps * (1 - te))) / ta
    wg = math.pi / tp
    ret = -1 / (eps * ta) * ((1 - math.exp(-eps * (1 - te))) / eps - (1 - te) * math.exp(-eps * (1 - te)))

    def area(alpha):
        e0 = -1 / (math.exp(alpha * te) * math.sin(wg * te))
        opened = e0 * (math.exp(alpha * te) * (alpha * math.sin(wg * te) - wg * math.cos(wg * te)) + wg) / (
            alpha * alpha + wg * wg)
        return opened + ret

    lo, hi = -50.0, 200.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if (area(mid) > 0) == (area(lo) > 0):
            lo = mid
        else:
            hi = mid
    alpha = (lo + hi) / 2
    e0 = -1 / (math.exp(alpha * te) * math.sin(wg * te))

    def shape(u):
        u = np.asarray(u)
        y = np.zeros_like(u)
        a = (u >= 0) & (u <= te)
        y[a] = e0 * np.exp(alpha * u[a]) * np.sin(wg * u[a])
        b = (u > te) & (u <= 1)
        y[b] = -1 / (eps * ta) * (np.exp(-eps * (u[b] - te)) - math.exp(-eps * (1 - te)))
        return y

    return shape, te


def resonator_response(formants, bws, n=8192):
    """Impulse response of a cascade of second-order resonators (unity gain at 0 Hz)."""
    x = np.zeros(n)
    x[0] = 1.0
    for f, b in zip(formants, bws):
        c = -math.exp(-2 * math.pi * b / FS)
        bb = 2 * math.exp(-math.pi * b / FS) * math.cos(2 * math.pi * f / FS)
        a = 1 - bb - c
        y = np.zeros(n)
        y1 = y2 = 0.0
        for k in range(n):
            v = a * x[k] + bb * y1 + c * y2
            y[k] = v
            y2, y1 = y1, v
        x = y
    return x


def make_y(s, closures, gains):
    shape, te = lf_shape(s["rd"])
    src = np.zeros(int(DUR * FS))
    t = np.arange(src.size) / FS
    for k in range(len(closures) - 1):
        period = closures[k + 1] - closures[k]
        start = closures[k + 1] - te * period  # the excitation lies exactly on the closure
        i0, i1 = int(math.ceil(start * FS)), int(math.floor((start + period) * FS))
        i1 = min(i1, src.size - 1)
        src[i0:i1 + 1] += gains[k] * shape((t[i0:i1 + 1] - start) / period)
    h = resonator_response(s["formants"], bandwidths(s["formants"]))
    size = 1 << int(math.ceil(math.log2(src.size + h.size)))
    y = np.fft.irfft(np.fft.rfft(src, size) * np.fft.rfft(h, size), size)[:src.size]
    return y


def make_k(s, rng, tmp):
    pitch = os.path.join(tmp, "pitch.txt")
    gfile = os.path.join(tmp, "gains.txt")
    cfile = os.path.join(tmp, "kclosures.txt")
    # The pitch tier: a point every nominal cycle, drawn anew (V) or steady with a slow 0.5 % drift.
    t0 = 1 / s["f0"]
    times = np.arange(VOICED[0] - 0.05, VOICED[1] + 0.05, t0)
    if s["pert"] == "V":
        sigma = s["jitter"] / 100 * math.sqrt(math.pi) / 2
        f = s["f0"] * (1 + np.clip(rng.normal(0, sigma, times.size), -3 * sigma, 3 * sigma))
    else:
        f = s["f0"] * (1 + 0.005 * np.sin(2 * math.pi * 0.7 * times + rng.uniform(0, 2 * math.pi)))
    with open(pitch, "w") as fh:
        fh.write("time f0\n")
        for a, b in zip(times, f):
            fh.write("%.6f %.5f\n" % (a, b))
    gains = gains_for(s, 2000, rng)
    with open(gfile, "w") as fh:
        fh.write("gain\n")
        for g in gains:
            fh.write("%.8f\n" % g)
    out = os.path.join(tmp, "k.wav")
    praat("klatt.praat", pitch, gfile, DUR, *s["formants"], *bandwidths(s["formants"]), out, cfile)
    closures = np.array([float(v) for v in open(cfile).read().split()])
    # The synthesiser's cycle i has the gain of row 1 + ((i - 1) mod rows).
    return read_wave(out), closures, gains[np.arange(len(closures)) % gains.size]


# ---------------------------------------------------------------------------------- the truth


def window(x, closures):
    """Silence outside the voiced part, raised-cosine ramps at its ends."""
    n = np.arange(x.size) / FS
    a, b = max(VOICED[0], closures[0]), min(VOICED[1], closures[-1])
    w = np.clip(np.minimum((n - a) / RAMP, (b - n) / RAMP), 0, 1)
    return x * (0.5 - 0.5 * np.cos(math.pi * w))


def jitters(c):
    """Jitter local and jitter factor (%) of the cycles starting in the zone."""
    idx = [k for k in range(len(c) - 1) if ZONE[0] <= c[k] <= ZONE[1]]
    periods = np.array([c[k + 1] - c[k] for k in idx])
    f = 1 / periods
    local = 100 * np.mean(np.abs(np.diff(periods))) / np.mean(periods)
    factor = 100 * np.mean(np.abs(np.diff(f))) / np.mean(f)
    return idx, float(np.mean(f)), float(local), float(factor)


def db_shimmer(a):
    a = np.asarray(a)
    return float(np.mean(np.abs(20 * np.log10(a[1:] / a[:-1]))))


def build(name, s, tmp):
    rng = np.random.default_rng(seed_of(name))
    if s["kind"] == "K":
        clean, closures, gains = make_k(s, rng, tmp)
        given = closures
    else:
        closures = closures_for(s, rng)
        if s["kind"] == "P":
            closures = np.round(closures * FS) / FS
        gains = gains_for(s, len(closures), rng)
        clean = make_p(s, closures, gains, tmp) if s["kind"] == "P" else make_y(s, closures, gains)
        given = closures
    clean = np.resize(clean, int(DUR * FS)) if clean.size != int(DUR * FS) else clean
    clean = window(clean, given)
    clean *= PEAK / np.max(np.abs(clean))
    idx, f0, jit, jitf = jitters(given)
    _, _, jit_r, _ = jitters(np.round(given * FS) / FS)
    peaks, centred = [], []
    for k in idx:
        i0, i1 = int(math.ceil(given[k] * FS)), int(math.ceil(given[k + 1] * FS))
        peaks.append(np.max(np.abs(clean[i0:i1])))
        # The same peak looked for within half a period about the closure: where the two truths
        # part, a cycle's peak lies near a closure and the truth itself is in doubt.
        h0 = int(math.ceil((given[k] - (given[k] - given[k - 1]) / 2) * FS))
        h1 = int(math.ceil((given[k] + (given[k + 1] - given[k]) / 2) * FS))
        centred.append(np.max(np.abs(clean[h0:h1])))
    truth = dict(f0_true=f0, jit_true=jit, jitf_true=jitf, jit_round=jit_r, shim_true=db_shimmer(peaks),
                 shim_centred=db_shimmer(centred),
                 shim_gain=db_shimmer([gains[k] for k in idx]), cycles=len(idx))
    return clean, truth


def main():
    out = sys.argv[1]
    only = re.compile(sys.argv[2]) if len(sys.argv) > 2 else None
    os.makedirs(out, exist_ok=True)
    rows = []
    header = ("name kind pert noise f0_set vowel sex target rd f1 f0_true jit_true jitf_true jit_round "
              "shim_true shim_centred shim_gain cycles").split()
    with tempfile.TemporaryDirectory() as tmp:
        for name, s in voice_list():
            if only and not any(only.search("%s-%s" % (name, n)) for n, _ in NOISES):
                continue
            clean, truth = build(name, s, tmp)
            voiced = clean[int(VOICED[0] * FS):int(VOICED[1] * FS)]
            rms = math.sqrt(np.mean(voiced ** 2))
            target = {"I": s.get("jitter"), "D": s.get("jitter"), "A": s.get("alternation"),
                      "S": s.get("shimmer"), "H": s.get("jitter"), "V": s.get("jitter")}[s["pert"]]
            for tag, snr in NOISES:
                full = "%s-%s" % (name, tag)
                x = clean
                if snr is not None:
                    noise = np.random.default_rng(seed_of(full)).normal(0, 1, clean.size)
                    x = clean + noise * rms / 10 ** (snr / 20)
                write_wave16(os.path.join(out, full + ".wav"), x)
                rows.append([full, s["kind"], s["pert"], tag, "%g" % s["f0"], s["vowel"], s["sex"],
                             "%g" % target, "%.1f" % s["rd"] if s["kind"] == "Y" else "-",
                             "%g" % s["formants"][0], "%.4f" % truth["f0_true"], "%.4f" % truth["jit_true"],
                             "%.4f" % truth["jitf_true"], "%.4f" % truth["jit_round"],
                             "%.4f" % truth["shim_true"], "%.4f" % truth["shim_centred"],
                             "%.4f" % truth["shim_gain"], str(truth["cycles"])])
            print(name, "F0 %.2f jitter %.3f shimmer %.3f dB (centred %.3f, gains %.3f)" % (
                truth["f0_true"], truth["jit_true"], truth["shim_true"], truth["shim_centred"], truth["shim_gain"]),
                flush=True)
    with open(os.path.join(out, "truth.tsv"), "w") as f:
        f.write("\t".join(header) + "\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
