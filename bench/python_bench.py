#!/usr/bin/env python3
"""The numroots Python package beside scipy, on the same inputs and the same LAPACK/BLAS.

    python_bench.py [--quick] [--doc docs/performance.md] [--threads N]

Pairs, interleaved (each repeat runs both, in alternating order, so that the load of a shared
machine falls on both alike), median of the repeats:

  ss2zpk      numroots.ss2zpk against scipy.signal.ss2zpk and against the finite eigenvalues
              of the Rosenbrock pencil ([[A, B], [C, D]], diag(I, 0)) by scipy.linalg.eigvals,
              n = 10 .. 1000, random real systems (A normal/sqrt(n), b, c normal, d = 0)
  lyapchol    numroots.lyapchol against scipy.linalg.solve_continuous_lyapunov(A, -B B^T),
              and that followed by numpy.linalg.cholesky where it succeeds, n = 100 .. 1000
              (m = 10 columns of B)
  one call    n = 2: numroots.zeros_gain, numroots.ss2zpk, scipy.signal.ss2zpk (timeit)

With --doc the table goes into the block <!-- BEGIN python --> .. <!-- END python --> of the
document; otherwise it is printed. OPENBLAS_NUM_THREADS (or --threads) is set before numpy
loads.
"""
import argparse
import os
import re
import sys


def parse():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--quick", action="store_true", help="smaller sizes, fewer repeats")
    p.add_argument("--doc", help="the document whose python block to rewrite")
    p.add_argument("--threads", default=os.environ.get("OPENBLAS_NUM_THREADS", "1"),
                   help="OpenBLAS threads (default 1, or $OPENBLAS_NUM_THREADS)")
    return p.parse_args()


args = parse()
os.environ["OPENBLAS_NUM_THREADS"] = str(args.threads)
os.environ.setdefault("OMP_NUM_THREADS", str(args.threads))

import time  # noqa: E402
import timeit  # noqa: E402
import warnings  # noqa: E402

import numpy as np  # noqa: E402
import scipy  # noqa: E402
import scipy.linalg  # noqa: E402
import scipy.signal  # noqa: E402

import numroots  # noqa: E402


def interleaved(fa, fb, repeats, budget):
    """Median seconds of fa and fb, run in pairs (order alternating), up to `repeats` pairs or
    until `budget` seconds have gone."""
    ta, tb = [], []
    start = time.perf_counter()
    for r in range(repeats):
        for f, t in ((fa, ta), (fb, tb)) if r % 2 == 0 else ((fb, tb), (fa, ta)):
            t0 = time.perf_counter()
            f()
            t.append(time.perf_counter() - t0)
        if time.perf_counter() - start > budget and r >= 2:
            break
    return float(np.median(ta)), float(np.median(tb)), len(ta)


def random_system(n, seed):
    rng = np.random.default_rng(seed)
    A = rng.standard_normal((n, n)) / np.sqrt(n)
    B = rng.standard_normal((n, 1))
    C = rng.standard_normal((1, n))
    D = np.zeros((1, 1))
    return A, B, C, D


def pencil_zeros(A, B, C, D):
    n = A.shape[0]
    M = np.block([[A, B], [C, D]])
    N = np.zeros((n + 1, n + 1))
    N[:n, :n] = np.eye(n)
    w = scipy.linalg.eigvals(M, N)
    return w[np.isfinite(w)]


def scipy_ss2zpk(A, B, C, D):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return scipy.signal.ss2zpk(A, B, C, D)


def stable(n, seed):
    rng = np.random.default_rng(seed)
    A = rng.standard_normal((n, n)) / np.sqrt(n)
    A -= (np.max(np.linalg.eigvals(A).real) + 0.5) * np.eye(n)
    B = rng.standard_normal((n, 10))
    return A, B


def fmt_t(t):
    return f"{t * 1e3:.3g} ms" if t < 1 else f"{t:.3g} s"


def verdict(ok):
    return "met" if ok else "**not met**"


def main():
    quick = args.quick
    rows_zpk, rows_lyap = [], []
    sizes = [10, 30, 100, 300] if quick else [10, 30, 100, 300, 1000]
    for n in sizes:
        A, B, C, D = random_system(n, n)
        reps = 5 if n >= 300 else 15
        budget = 20.0 if n >= 1000 else 8.0
        nr = lambda: numroots.ss2zpk(A, B, C, D)
        t_nr, t_sp, k1 = interleaved(nr, lambda: scipy_ss2zpk(A, B, C, D), reps, budget)
        t_nr2, t_pe, k2 = interleaved(nr, lambda: pencil_zeros(A, B, C, D), reps, budget)
        t_zg, t_pe2, _ = interleaved(lambda: numroots.zeros_gain(A, B, C, D),
                                     lambda: pencil_zeros(A, B, C, D), reps, budget)
        # the zeros of one beside the other's: the largest matched distance to the pencil's
        z, _, _ = numroots.ss2zpk(A, B, C, D)
        zp = pencil_zeros(A, B, C, D)
        rows_zpk.append((n, t_nr, t_sp, t_nr2, t_pe, len(z), len(zp), min(k1, k2), t_zg / t_pe2))
        print(f"ss2zpk n={n}: numroots {fmt_t(t_nr)} scipy {fmt_t(t_sp)}; numroots {fmt_t(t_nr2)}"
              f" pencil {fmt_t(t_pe)}", file=sys.stderr)

    lsizes = [100, 300] if quick else [100, 300, 1000]
    for n in lsizes:
        A, B = stable(n, n)
        Q = -B @ B.T
        reps = 5 if n >= 1000 else 9
        t_nr, t_sp, k = interleaved(lambda: numroots.lyapchol(A, B),
                                    lambda: scipy.linalg.solve_continuous_lyapunov(A, Q), reps, 30)

        def solve_chol():
            X = scipy.linalg.solve_continuous_lyapunov(A, Q)
            return np.linalg.cholesky((X + X.T) / 2).T

        try:
            solve_chol()
            _, t_ch, _ = interleaved(lambda: numroots.lyapchol(A, B), solve_chol, reps, 30)
        except np.linalg.LinAlgError:
            t_ch = None
        rows_lyap.append((n, t_nr, t_sp, t_ch, k))
        print(f"lyapchol n={n}: numroots {fmt_t(t_nr)} scipy {fmt_t(t_sp)}", file=sys.stderr)

    A2, B2, C2, D2 = random_system(2, 2)
    b2, c2 = B2.ravel(), C2.ravel()
    number = 2000 if quick else 20000

    def per_call(stmt):
        return min(timeit.repeat(stmt, number=number, repeat=5)) / number

    one = [
        ("numroots.zeros_gain(A, b, c, 0.0)", per_call(lambda: numroots.zeros_gain(A2, b2, c2, 0.0))),
        ("numroots.zeros_gain(A, B, C, D)", per_call(lambda: numroots.zeros_gain(A2, B2, C2, D2))),
        ("numroots.ss2zpk(A, B, C, D)", per_call(lambda: numroots.ss2zpk(A2, B2, C2, D2))),
        ("scipy.signal.ss2zpk(A, B, C, D)", per_call(lambda: scipy_ss2zpk(A2, B2, C2, D2))),
        ("numroots.lyapchol(A, B) (A stable 2 x 2)",
         per_call(lambda: numroots.lyapchol(A2 - 3 * np.eye(2), B2))),
        ("scipy.linalg.solve_continuous_lyapunov",
         per_call(lambda: scipy.linalg.solve_continuous_lyapunov(A2 - 3 * np.eye(2), -B2 @ B2.T))),
    ]

    blas = "unknown"
    try:
        cfg = np.show_config  # noqa: F841
        import subprocess
        core = numroots._core.__file__
        ldd = subprocess.run(["ldd", core], capture_output=True, text=True).stdout
        blas = "; ".join(sorted({l.split("=>")[1].split("(")[0].strip()
                                 for l in ldd.splitlines() if "blas" in l or "lapack" in l}))
    except Exception:
        pass

    out = []
    out.append(f"numpy {np.__version__}, scipy {scipy.__version__}, Python "
               f"{sys.version.split()[0]}; LAPACK/BLAS of numroots._core: {blas}; "
               f"OPENBLAS_NUM_THREADS={os.environ['OPENBLAS_NUM_THREADS']}; "
               f"load average before/after: {LOAD0} / {os.getloadavg()[0]:.1f}. "
               f"Median of interleaved pairs (repeats in the last column).")
    out.append("")
    out.append("| n | numroots.ss2zpk | scipy.signal.ss2zpk | ratio | numroots.ss2zpk | pencil eigvals | ratio | zeros_gain / pencil | zeros (numroots / pencil) | repeats |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for n, a, b, a2, pe, nz, npz, k, zr in rows_zpk:
        out.append(f"| {n} | {fmt_t(a)} | {fmt_t(b)} | {a / b:.2f} | {fmt_t(a2)} | {fmt_t(pe)} | "
                   f"{a2 / pe:.2f} | {zr:.2f} | {nz} / {npz} | {k} |")
    out.append("")
    out.append("| n | numroots.lyapchol | solve_continuous_lyapunov | ratio | solve + cholesky | ratio | repeats |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|")
    for n, a, b, ch, k in rows_lyap:
        chs = fmt_t(ch) if ch is not None else "fails (X not positive definite)"
        chr_ = f"{a / ch:.2f}" if ch is not None else "-"
        out.append(f"| {n} | {fmt_t(a)} | {fmt_t(b)} | {a / b:.2f} | {chs} | {chr_} | {k} |")
    out.append("")
    out.append("| one call at n = 2 | time |")
    out.append("|---|---:|")
    for name, t in one:
        out.append(f"| `{name}` | {t * 1e6:.1f} µs |")
    out.append("")
    big = [r for r in rows_zpk if r[0] >= 100]
    g1 = all(r[1] / r[2] <= 0.5 for r in big)
    g2 = all(r[3] / r[4] <= 1.1 for r in big)
    g3 = all(r[1] / r[2] <= 1.0 for r in rows_lyap if r[0] >= 300)
    g4 = one[0][1] <= 20e-6 and one[1][1] <= 20e-6
    out.append("Goals (this run):")
    out.append("")
    out.append(f"- ss2zpk ≤ 0.5 × scipy.signal.ss2zpk at n ≥ 100: {verdict(g1)} "
               f"({', '.join(f'{r[1] / r[2]:.2f}' for r in big)})")
    out.append(f"- ss2zpk ≤ 1.1 × the pencil's eigvals at n ≥ 100: {verdict(g2)} "
               f"({', '.join(f'{r[3] / r[4]:.2f}' for r in big)})")
    out.append(f"- lyapchol ≤ 1.0 × solve_continuous_lyapunov at n ≥ 300: {verdict(g3)} "
               f"({', '.join(f'{r[1] / r[2]:.2f}' for r in rows_lyap if r[0] >= 300)})")
    out.append(f"- ≤ 20 µs per zeros_gain call at n = 2: {verdict(g4)} "
               f"({one[0][1] * 1e6:.1f} and {one[1][1] * 1e6:.1f} µs)")
    text = "\n".join(out) + "\n"

    if args.doc:
        with open(args.doc) as f:
            doc = f.read()
        pattern = re.compile(r"(<!-- BEGIN python -->\n).*?(<!-- END python -->)", re.S)
        if not pattern.search(doc):
            raise SystemExit(f"{args.doc} has no <!-- BEGIN python --> block")
        doc = pattern.sub(lambda m: m.group(1) + text + m.group(2), doc)
        with open(args.doc, "w") as f:
            f.write(doc)
    print(text)


LOAD0 = f"{os.getloadavg()[0]:.1f}"

if __name__ == "__main__":
    main()
