#!/usr/bin/env python3
"""Turns the benchmark results of scripts/bench.sh into the generated parts of
docs/performance.md (tables, fitted exponents, goal verdicts) and the plots (gnuplot).

Usage: analyse.py --results DIR --doc docs/performance.md --plots docs [--gnuplot gnuplot]

DIR holds numroots-<flavour>.json and kernels-<flavour>.json (Google Benchmark JSON),
octave.csv (bench/octave_bench.m), callgrind/ (numroots_bench --count under callgrind) and
machine.txt. Each generated block of the document sits between <!-- BEGIN name --> and
<!-- END name --> and is replaced whole; the text around the blocks is left as it is.
"""
import argparse
import csv
import glob
import json
import math
import os
import re
import subprocess
import sys

FLAVOURS = ["reference", "openblas-serial", "openblas-pthread"]
FLAVOUR_TITLES = {
    "reference": "reference LAPACK 3.11 / BLAS",
    "openblas-serial": "OpenBLAS 0.3.21, serial",
    "openblas-pthread": "OpenBLAS 0.3.21, threads (default count)",
    "openblas-pthread-1thread": "OpenBLAS 0.3.21, threads, OPENBLAS_NUM_THREADS=1",
}
KINDS = ["standard", "generalized", "reldeg1", "reldeghigh"]
KIND_TITLES = {
    "standard": "proper, standard case",
    "generalized": "small feedthrough, generalized case",
    "reldeg1": "relative degree 1",
    "reldeghigh": "relative degree n/2",
}
PATHS = ["real", "complex"]
RATIO_GOAL = 1.05
FIT_FROM = 100


# --------------------------------------------------------------------------------------------
# Reading


def load_benchmark(path):
    """{(what, path, kind-or-impl, n): record} from a Google Benchmark JSON file; the median
    aggregate where repetitions ran, the single run otherwise."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        parts = name.split("/")
        key = tuple(parts[:3]) + (int(parts[3]),)
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        rec = dict(b)
        rec["seconds"] = b.get("real_time", float("nan")) * scale
        rec["error"] = b.get("error_message") if b.get("error_occurred") else None
        out[key] = rec
    out["__context__"] = data.get("context", {})
    return out


def load_octave(path):
    if not os.path.exists(path):
        return []
    rows = []
    with open(path) as f:
        for r in csv.DictReader(f):
            for k in ("t_numroots", "t_zero", "t_eig_abcd", "t_eig_a"):
                r[k] = float(r[k]) if r[k] not in ("", "NaN", "nan") else float("nan")
            r["n"] = int(r["n"])
            rows.append(r)
    return rows


def load_callgrind(directory):
    """[(name, total Ir, file)] in dump order."""
    dumps = []
    for f in glob.glob(os.path.join(directory, "cg.out.*")):
        name, total = None, None
        with open(f, "rb") as fh:
            for raw in fh:
                line = raw.decode("utf-8", "replace")
                if line.startswith("desc: Trigger: Client Request: "):
                    name = line.split("Client Request: ", 1)[1].strip()
                elif line.startswith("totals:"):
                    total = int(line.split()[1])
        if name and total is not None:
            dumps.append((int(f.rsplit(".", 1)[1]), name, total, f))
    dumps.sort()
    return [(n, t, f) for _, n, t, f in dumps]


def exclusive_by_function(cgfile):
    """{(function, object): exclusive Ir} through callgrind_annotate."""
    try:
        text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100",
                               "--auto=no", cgfile],
                              capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    out = {}
    for line in text.splitlines():
        m = re.match(r"^\s*([\d,]+)\s+\([^)]*\)\s+(.*?)(?:\s+\[([^\]]*)\])?$", line)
        if not m or "PROGRAM TOTALS" in line or ":" not in m.group(2):
            continue
        key = (m.group(2), os.path.basename(m.group(3) or ""))
        out[key] = out.get(key, 0) + int(m.group(1).replace(",", ""))
    return out


# --------------------------------------------------------------------------------------------
# Numbers


def fit_exponent(points):
    """Least-squares slope of log t against log n over the points with n >= FIT_FROM."""
    pts = [(math.log(n), math.log(t)) for n, t in points if n >= FIT_FROM and t > 0 and
           math.isfinite(t)]
    if len(pts) < 2:
        return float("nan")
    mx = sum(p[0] for p in pts) / len(pts)
    my = sum(p[1] for p in pts) / len(pts)
    sxx = sum((p[0] - mx) ** 2 for p in pts)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in pts)
    return sxy / sxx


def fmt_time(s):
    if s is None or not math.isfinite(s):
        return "–"
    if s >= 1.0:
        return "%.2f s" % s
    if s >= 1e-3:
        return "%.3g ms" % (s * 1e3)
    return "%.3g µs" % (s * 1e6)


def fmt_record(rec):
    """The time of a benchmark record, its failure ("crashed (SIGSEGV)"), or a dash."""
    if not rec:
        return "–"
    if rec["error"]:
        return rec["error"] if rec["error"].startswith(("crashed", "timed out", "exited")) \
            else "–"
    return fmt_time(rec["seconds"])


def fmt_ratio(r):
    if r is None or not math.isfinite(r):
        return "–"
    return "%.3f" % r


def fmt_exp(e):
    return "–" if not math.isfinite(e) else "%.2f" % e


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


def pair_series(bench, path, kind):
    """[(n, numroots s, limit s, ratio, record)] of the pair benchmarks of one case."""
    out = []
    for key, rec in bench.items():
        if key == "__context__" or key[0] != "pair" or key[1] != path or key[2] != kind:
            continue
        if rec["error"]:
            continue
        out.append((key[3], rec.get("numroots_ms", float("nan")) * 1e-3,
                    rec.get("limit_ms", float("nan")) * 1e-3, rec.get("ratio_med", float("nan")),
                    rec))
    return sorted(out)


# --------------------------------------------------------------------------------------------
# Generated blocks


def block_numroots(results, flavour_list):
    lines = []
    verdicts = []
    for flavour in flavour_list:
        bench = results.get(flavour)
        if not bench:
            continue
        ctx = bench["__context__"]
        sizes = sorted({k[3] for k in bench if k != "__context__" and k[0] == "pair"})
        lines.append("#### %s\n" % FLAVOUR_TITLES.get(flavour, flavour))
        load = "Load average when the run started: %s" % ", ".join(
            "%.2f" % x for x in ctx.get("load_avg", []))
        if ctx.get("load_avg_1min_range"):
            load += "; one-minute load at the start of its %d benchmark processes: %.1f to %.1f" \
                % (ctx.get("isolated_runs", 0), ctx["load_avg_1min_range"][0],
                   ctx["load_avg_1min_range"][1])
        lines.append(load + ".\n")
        header = ["path", "case"] + ["n = %d" % n for n in sizes] + ["exponent numroots",
                                                                      "exponent limit"]
        rows = []
        for path in PATHS:
            for kind in KINDS:
                s = pair_series(bench, path, kind)
                if not s and not any(k[:3] == ("pair", path, kind) for k in bench
                                     if k != "__context__"):
                    continue
                by_n = {n: (tn, tl, r, rec) for n, tn, tl, r, rec in s}
                cells = []
                for n in sizes:
                    if n not in by_n:
                        failed = bench.get(("pair", path, kind, n))
                        cells.append(failed["error"] if failed and failed["error"] else "–")
                        continue
                    tn, tl, r, rec = by_n[n]
                    mark = " (G)" if rec.get("generalized") else ""
                    cells.append("%s / %s = **%s**%s" % (fmt_time(tn), fmt_time(tl), fmt_ratio(r),
                                                         mark))
                en = fit_exponent([(n, tn) for n, tn, _, _, _ in s])
                el = fit_exponent([(n, tl) for n, _, tl, _, _ in s])
                rows.append([path, KIND_TITLES[kind]] + cells + [fmt_exp(en), fmt_exp(el)])
                big = [(n, r) for n, _, _, r, _ in s if n >= 100]
                worst = max(big, key=lambda x: x[1]) if big else None
                if worst:
                    verdicts.append((flavour, path, kind, worst))
        lines.append(table(header, rows))
        lines.append("")
    return "\n".join(lines), verdicts


def block_numroots_goal(verdicts):
    rows = []
    for flavour, path, kind, (n, r) in verdicts:
        rows.append([FLAVOUR_TITLES.get(flavour, flavour), path, KIND_TITLES[kind], n,
                     fmt_ratio(r), "met" if r <= RATIO_GOAL else "**not met**"])
    return table(["LAPACK/BLAS", "path", "case", "worst n ≥ 100", "numroots / limit",
                  "goal ≤ %.2f" % RATIO_GOAL], rows)


def block_diagnostics(results):
    """Phases in-process, the first phase alone, xGEGV, and the window layout."""
    bench = results.get("reference")
    if not bench:
        return "(no reference run)"
    rows = []
    for path in PATHS:
        for kind in KINDS:
            for n in sorted({k[3] for k in bench if k != "__context__"}):
                pair = bench.get(("pair", path, kind, n))
                if not pair or pair["error"]:
                    continue
                cells = [path, KIND_TITLES[kind], n, fmt_time(pair.get("numroots_ms", 0) * 1e-3),
                         fmt_time(pair.get("limit_ms", 0) * 1e-3)]
                for what in ("deflate", "limit-gegv", "limit-ggev3", "phases", "limit-window"):
                    cells.append(fmt_record(bench.get((what, path, kind, n))))
                cells.append("%g" % pair.get("h", float("nan")))
                cells.append("%.2g" % pair.get("agreement", float("nan")))
                rows.append(cells)
    header = ["path", "case", "n", "numroots", "limit", "deflation alone", "xGEGV", "xGGEV3",
              "phases in-process", "xGEEV in the window", "zeros h", "agreement"]
    # the columns of benchmarks that did not run (the --diagnostics ones) are left out
    keep = [j for j in range(len(header))
            if j < 5 or j >= 10 or any(r[j] != "–" for r in rows)]
    return table([header[j] for j in keep], [[r[j] for j in keep] for r in rows])


def block_drivers(results):
    """The generalized case: numroots (xGEGV), its limit (xGGEV), xGEGV and xGGEV3 alone."""
    rows = []
    for flavour in FLAVOURS:
        bench = results.get(flavour)
        if not bench:
            continue
        for path in PATHS:
            for n in sorted({k[3] for k in bench if k != "__context__" and k[0] == "pair"}):
                if n < 100:
                    continue
                pair = bench.get(("pair", path, "generalized", n))
                if not pair or pair["error"]:
                    continue
                cells = [FLAVOUR_TITLES[flavour], path, n,
                         fmt_time(pair.get("numroots_ms", 0) * 1e-3),
                         fmt_time(pair.get("limit_ms", 0) * 1e-3)]
                for what in ("limit-gegv", "limit-ggev3"):
                    cells.append(fmt_record(bench.get((what, path, "generalized", n))))
                rows.append(cells)
    return table(["LAPACK/BLAS", "path", "n", "numroots (xGEGV)", "limit (xGGEV)",
                  "xGEGV alone", "xGGEV3 alone"], rows)


def block_threads(results):
    a = results.get("openblas-pthread")
    b = results.get("openblas-pthread-1thread")
    s = results.get("openblas-serial")
    if not a or not b:
        return "(no thread runs)"
    rows = []
    for path in PATHS:
        for kind in ("standard", "generalized"):
            for n in sorted({k[3] for k in b if k != "__context__" and k[0] == "pair"}):
                ra, rb = a.get(("pair", path, kind, n)), b.get(("pair", path, kind, n))
                rs = s.get(("pair", path, kind, n)) if s else None
                if not ra or not rb:
                    continue
                ta, tb = ra.get("numroots_ms", 0) * 1e-3, rb.get("numroots_ms", 0) * 1e-3
                ts = rs.get("numroots_ms", 0) * 1e-3 if rs else float("nan")
                rows.append([path, KIND_TITLES[kind], n, fmt_time(ta), fmt_time(tb), fmt_time(ts),
                             fmt_ratio(ta / tb)])
    return table(["path", "case", "n", "numroots, default threads", "1 thread", "serial build",
                  "default / 1 thread"], rows)


def block_octave(rows_csv):
    if not rows_csv:
        return "(no Octave run)", ""
    header = ["path", "case", "n", "numroots", "zero(ss)", "eig(A - b*c/d)", "eig(A)",
              "numroots / zero", "numroots / eig(A - b*c/d)", "numroots / eig(A)"]
    rows = []
    for r in rows_csv:
        tz = r["t_zero"] if r["path"] == "real" else float("nan")
        rows.append([r["path"], KIND_TITLES[r["kind"]], r["n"], fmt_time(r["t_numroots"]),
                     fmt_time(tz), fmt_time(r["t_eig_abcd"]), fmt_time(r["t_eig_a"]),
                     fmt_ratio(r["t_numroots"] / tz), fmt_ratio(r["t_numroots"] / r["t_eig_abcd"]),
                     fmt_ratio(r["t_numroots"] / r["t_eig_a"])])
    fits = []
    for path in PATHS:
        for kind in KINDS:
            sel = [r for r in rows_csv if r["path"] == path and r["kind"] == kind]
            if not sel:
                continue
            fits.append([path, KIND_TITLES[kind],
                         fmt_exp(fit_exponent([(r["n"], r["t_numroots"]) for r in sel])),
                         fmt_exp(fit_exponent([(r["n"], r["t_zero"]) for r in sel]))
                         if path == "real" else "–",
                         fmt_exp(fit_exponent([(r["n"], r["t_eig_a"]) for r in sel]))])
    text = table(header, rows) + "\n\nFitted exponents (n ≥ %d):\n\n" % FIT_FROM + table(
        ["path", "case", "numroots", "zero(ss)", "eig(A)"], fits)
    # goals
    g = []
    big = [r for r in rows_csv if r["path"] == "real" and r["n"] >= 100]
    for r in big:
        ratio = r["t_numroots"] / r["t_zero"]
        g.append(["numroots ≤ 0.5 × zero(ss), n ≥ 100", "real", KIND_TITLES[r["kind"]], r["n"],
                  fmt_ratio(ratio), "met" if ratio <= 0.5 else "**not met**"])
    for r in rows_csv:
        if r["n"] != 5:
            continue
        ratio = r["t_numroots"] / r["t_eig_a"]
        g.append(["numroots ≤ eig of the same order, n = 5", r["path"], KIND_TITLES[r["kind"]], 5,
                  fmt_ratio(ratio), "met" if ratio <= 1.0 else "**not met**"])
    goals = table(["goal", "path", "case", "n", "ratio", "verdict"], g)
    return text, goals


KERNEL_OPS = [
    ("lyap-cont", "continuous Lyapunov factor", ["sb03od", "sb03ou"]),
    ("lyap-disc", "discrete Lyapunov factor", ["sb03od", "sb03ou"]),
    ("sylvester", "triangular Sylvester", ["ztrsyl", "ztrsyl3"]),
    ("congruence", "Hermitian congruence", ["zgemm2"]),
]


def kernel_series(bench, op, peer):
    """[(n, ours / peer)] of one kernel against one peer, where both ran."""
    out = []
    for key, rec in bench.items():
        if key == "__context__" or key[:3] != ("kernel", op, "ours") or rec["error"]:
            continue
        p = bench.get(("kernel", op, peer, key[3]))
        if p and not p["error"] and p["seconds"] > 0:
            out.append((key[3], rec["seconds"] / p["seconds"]))
    return sorted(out)


def kernel_check(bench, op, n, ours):
    """The accuracy check of one kernel run: the relative difference of trace(X) from
    SB03OD's (Lyapunov), or of R from the two products (congruence)."""
    if "rel_diff" in ours:
        return ours["rel_diff"]
    peer = bench.get(("kernel", op, "sb03od", n))
    if "trace" in ours and peer and not peer["error"] and peer.get("trace"):
        return abs(ours["trace"] - peer["trace"]) / abs(peer["trace"])
    return None


def block_kernels(results, flavour_list):
    lines = []
    for flavour in flavour_list:
        bench = results.get("kernels-" + flavour)
        if not bench:
            continue
        lines.append("#### %s\n" % FLAVOUR_TITLES.get(flavour, flavour))
        rows = []
        for op, title, peers in KERNEL_OPS:
            sizes = sorted({k[3] for k in bench if k != "__context__" and k[1] == op})
            for n in sizes:
                ours = bench.get(("kernel", op, "ours", n))
                if not ours:
                    continue
                cells = [title, n, fmt_record(ours)]
                for p in peers:
                    rec = bench.get(("kernel", op, p, n))
                    ok = rec and not rec["error"] and not ours["error"]
                    cells += ["%s: %s" % (p, fmt_record(rec)),
                              fmt_ratio(ours["seconds"] / rec["seconds"]) if ok else "–"]
                while len(cells) < 7:
                    cells += ["", ""]
                check = None if ours["error"] else kernel_check(bench, op, n, ours)
                cells.append("%.1e" % check if check is not None else "")
                rows.append(cells)
        lines.append(table(["kernel", "n", "ours", "peer 1", "ours / peer 1", "peer 2",
                            "ours / peer 2", "check"], rows))
        lines.append("")
    return "\n".join(lines)


def block_callgrind(dumps):
    if not dumps:
        return "(no callgrind run)", ""
    by = {name: (total, f) for name, total, f in dumps}
    rows = []
    for name, total, f in dumps:
        if not name.startswith("numroots/"):
            continue
        tail = name[len("numroots/"):]
        lim = by.get("limit/" + tail)
        path, kind, n = tail.split("/")
        rows.append([path, KIND_TITLES[kind], n, "{:,}".format(total),
                     "{:,}".format(lim[0]) if lim else "–",
                     "{:,}".format(total - lim[0]) if lim else "–",
                     fmt_ratio(total / lim[0]) if lim else "–"])
    text = table(["path", "case", "n", "numroots (Ir)", "limit (Ir)", "difference",
                  "ratio"], rows)
    # where the difference goes, for the standard case
    detail = []
    for tail in ("real/standard/100", "complex/standard/100", "real/standard/2"):
        a, b = by.get("numroots/" + tail), by.get("limit/" + tail)
        if not a or not b:
            continue
        ea, eb = exclusive_by_function(a[1]), exclusive_by_function(b[1])
        fa, fb = {}, {}
        for (fn, _), v in ea.items():
            fa[short_function(fn)] = fa.get(short_function(fn), 0) + v
        for (fn, _), v in eb.items():
            fb[short_function(fn)] = fb.get(short_function(fn), 0) + v
        diff = sorted(((fa.get(k, 0) - fb.get(k, 0), k) for k in set(fa) | set(fb)),
                      reverse=True)
        total = a[0] - b[0]
        items = ["%s %s (%.0f%%)" % (k, "{:,}".format(d), 100.0 * d / total)
                 for d, k in diff[:8] if d > 0]
        detail.append("- %s: %s instructions more than the limit; the largest shares: %s." %
                      (tail, "{:,}".format(total), "; ".join(items)))
    # where all of numroots's instructions go, by library
    shares = []
    for tail in ("real/standard/2", "complex/standard/2", "real/standard/20",
                 "real/standard/100", "complex/standard/100", "real/reldeghigh/100"):
        a = by.get("numroots/" + tail)
        if not a:
            continue
        groups = {}
        for (fn, obj), v in exclusive_by_function(a[1]).items():
            groups[object_group(obj)] = groups.get(object_group(obj), 0) + v
        tot = float(sum(groups.values())) or 1.0
        shares.append([tail, "{:,}".format(a[0])] + ["%.1f%%" % (100.0 * groups.get(g, 0) / tot)
                                                      for g in OBJECT_GROUPS])
    share_table = table(["numroots call", "Ir"] + OBJECT_GROUPS, shares)
    return text, "\n".join(detail) + "\n\nInstructions of one numroots call by library:\n\n" + \
        share_table


OBJECT_GROUPS = ["plug-in code", "host (stand-in)", "LAPACK", "BLAS", "C/C++ run time"]


def object_group(obj):
    if obj.startswith("numroots."):
        return "plug-in code"
    if obj.startswith(("libmx", "libmex", "libut", "libmat", "libhostlapack", "numroots_bench")):
        return "host (stand-in)"
    if obj.startswith("liblapack"):
        return "LAPACK"
    if obj.startswith(("libblas", "libopenblas")):
        return "BLAS"
    return "C/C++ run time"


def short_function(name):
    """The bare function name of a callgrind "file:function(args)" entry."""
    fn = name.split(":", 1)[1] if ":" in name and not name.startswith(":") else name
    fn = fn.replace("(anonymous namespace)::", "")
    depth, out = 0, []
    for ch in fn:  # cut at the first parenthesis outside template brackets
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth <= 0:
            break
        out.append(ch)
    fn = re.sub(r"<.*>", "<>", "".join(out).strip())
    fn = fn.split()[-1] if fn.split() else fn  # drop a return type ("void f<>")
    return "`" + fn.split("@")[0] + "`"


# --------------------------------------------------------------------------------------------
# Plots


CASE_COLOURS = {"standard": "#1f77b4", "generalized": "#d62728", "reldeg1": "#2ca02c",
                "reldeghigh": "#9467bd"}
# line style of each LAPACK/BLAS: dash type, point type, line width
FLAVOUR_STYLES = {"reference": (1, 7, 2.0), "openblas-serial": (2, 6, 1.5),
                  "openblas-pthread": (3, 4, 1.0)}
FLAVOUR_SHORT = {"reference": "reference BLAS", "openblas-serial": "OpenBLAS serial",
                 "openblas-pthread": "OpenBLAS threads"}
GOAL_BAND = "'+' u 1:(1.0):(%.2f) w filledcurves fc rgb '#b8e0b8' fs solid 0.6 noborder" % \
    RATIO_GOAL


def write_data(datadir, name, points):
    fn = os.path.join(datadir, name + ".dat")
    with open(fn, "w") as f:
        for pt in points:
            f.write(" ".join("%.9g" % v for v in pt) + "\n")
    return fn


def style_legend(flavours):
    """Dummy black curves that explain the dash types of the LAPACK/BLAS builds."""
    out = []
    for fl in flavours:
        dt, pt, lw = FLAVOUR_STYLES[fl]
        out.append("NaN w lp dt %d pt %d lw %g lc rgb 'black' t '%s'" %
                   (dt, pt, lw, FLAVOUR_SHORT[fl]))
    return out


def plot_ratio(results, datadir, out, gnuplot):
    """numroots / limit against n: real and complex side by side, all orders on a log scale
    above, the goal region (n >= 20, ratios near 1) magnified below; the reference and the
    serial OpenBLAS builds."""
    # the threaded OpenBLAS is left to the tables: its ratios swing with the machine's load
    flavours = [f for f in ("reference", "openblas-serial") if results.get(f)]
    if not flavours:
        return None
    panels = []
    for row in ("all", "zoom"):
        for path in PATHS:
            curves = ["%s t 'goal %.2f to %.2f'" % (GOAL_BAND, 1.0, RATIO_GOAL)
                      if row == "all" and path == "real" else GOAL_BAND + " notitle"]
            for fl in flavours:
                dt, pt, lw = FLAVOUR_STYLES[fl]
                for kind in KINDS:
                    pts = [(n, r) for n, _, _, r, _ in pair_series(results[fl], path, kind)
                           if math.isfinite(r)]
                    if not pts:
                        continue
                    fn = write_data(datadir, "ratio-%s-%s-%s" % (fl, path, kind), pts)
                    title = "t '%s'" % KIND_TITLES[kind] if (
                        row == "all" and path == "real" and fl == flavours[0]) else "notitle"
                    curves.append("'%s' u 1:2 w lp dt %d pt %d lw %g ps 0.8 lc rgb '%s' %s" %
                                  (fn, dt, pt, lw, CASE_COLOURS[kind], title))
            if row == "all" and path == "real":
                curves += style_legend(flavours)
                setup_key = "set key top right font 'sans,8' box opaque\n"
            else:
                setup_key = "unset key\n"
            if row == "all":
                setup = ("set logscale y\nset yrange [0.75:8]\nset xrange [1.6:1300]\n"
                         "set ytics (0.8, 1, 1.05, 1.25, 1.5, 2, 3, 5)\n"
                         "set title '%s data, all orders'\n" % path)
            else:
                setup = ("unset logscale y\nset yrange [0.8:1.35]\nset xrange [15:1300]\n"
                         "set ytics 0.05\nset title '%s data, n >= 20, magnified "
                         "(relative degree n/2 lies above)'\n" % path)
            panels.append(setup + setup_key + "plot " + ", \\\n  ".join(curves) + "\n")
    return multiplot(gnuplot, out, "1400,1000",
                     "set samples 200\nset logscale x\nset xtics (2, 5, 20, 100, 300, 1000)\n"
                     "set xlabel 'n (states)'\nset ylabel 'numroots time / limit time'\n"
                     "set grid\n", "2,2",
                     "numroots against its eigenvalue limit (median of the per-call ratios)",
                     panels)


def plot_kernels(results, datadir, out, gnuplot):
    """ours / peer against n, one panel per kernel, one curve per peer and LAPACK/BLAS."""
    flavours = [f for f in FLAVOURS if results.get("kernels-" + f)]
    if not flavours:
        return None
    peer_colours = ["#1f77b4", "#ff7f0e"]
    panels = []
    for op, title, peers in KERNEL_OPS:
        curves = ["1 w l lc rgb 'black' dt 4 notitle"]
        crashed = {}  # (peer, flavour): [n]
        for fl in flavours:
            bench = results["kernels-" + fl]
            dt, pt, lw = FLAVOUR_STYLES[fl]
            for i, peer in enumerate(peers):
                pts = kernel_series(bench, op, peer)
                for key, rec in bench.items():
                    if key != "__context__" and key[:3] == ("kernel", op, peer) and \
                            rec["error"] and rec["error"].startswith("crashed"):
                        crashed.setdefault((peer, FLAVOUR_SHORT[fl]), []).append(key[3])
                if not pts:
                    continue
                fn = write_data(datadir, "kern-%s-%s-%s" % (fl, op, peer), pts)
                t = "t 'ours / %s'" % peer if fl == flavours[0] else "notitle"
                curves.append("'%s' u 1:2 w lp dt %d pt %d lw %g lc rgb '%s' %s" %
                              (fn, dt, pt, lw, peer_colours[i], t))
        curves += style_legend(flavours)
        label = ""
        if crashed:
            text = "\\n".join("%s, n = %s, %s" % (peer, ", ".join(str(n) for n in sorted(ns)), fl)
                               for (peer, fl), ns in sorted(crashed.items()))
            label = "set label 1 \"crashed, not plotted:\\n%s\" at graph 0.02, graph 0.25 " \
                    "font 'sans,8'\n" % text
        panels.append("unset label 1\n%sset title '%s'\nplot %s\n" %
                      (label, title, ", \\\n  ".join(curves)))
    return multiplot(gnuplot, out, "1400,1000",
                     "set logscale xy\nset xrange [40:640]\nset xtics (50, 200, 500)\n"
                     "set yrange [0.25:6]\nset ytics (0.25, 0.5, 0.75, 1, 1.5, 2, 3, 5)\n"
                     "set xlabel 'n'\nset ylabel 'our time / peer time'\nset grid\n"
                     "set key top left font 'sans,8' box opaque\n", "2,2",
                     "Kernels against their peers (below 1: ours is faster)", panels)


def plot_octave(octave_rows, datadir, out, gnuplot):
    """In Octave: numroots / zero(ss) (real systems) and numroots / eig(A) against n."""
    if not octave_rows:
        return None
    panels = []
    for what, col, goal, ylabel in (
            ("zero", "t_zero", 0.5, "numroots / zero(ss), real systems"),
            ("eig", "t_eig_a", 1.0, "numroots / eig(A) of the same order")):
        curves = ["%g w l lc rgb 'black' dt 4 t 'goal %g'" % (goal, goal)]
        for path in (["real"] if what == "zero" else PATHS):
            for kind in KINDS:
                pts = [(r["n"], r["t_numroots"] / r[col]) for r in octave_rows
                       if r["path"] == path and r["kind"] == kind and r[col] > 0 and
                       math.isfinite(r[col])]
                if not pts:
                    continue
                fn = write_data(datadir, "oct-%s-%s-%s" % (what, path, kind), sorted(pts))
                dt, pt = (1, 7) if path == "real" else (2, 6)
                curves.append("'%s' u 1:2 w lp dt %d pt %d lw 1.5 lc rgb '%s' t '%s, %s'" %
                              (fn, dt, pt, CASE_COLOURS[kind], path, KIND_TITLES[kind]))
        panels.append("set ylabel '%s'\nset title '%s'\nplot %s\n" %
                      (ylabel, ylabel, ", \\\n  ".join(curves)))
    return multiplot(gnuplot, out, "1400,560",
                     "set logscale xy\nset xrange [1.6:1300]\n"
                     "set xtics (2, 5, 20, 100, 300, 1000)\n"
                     "set yrange [0.05:20]\nset ytics (0.1, 0.25, 0.5, 1, 2, 5, 10)\n"
                     "set xlabel 'n (states)'\nset grid\nset key top left font 'sans,8' box "
                     "opaque\n", "1,2", "Octave: numroots against the control package and eig",
                     panels)


def plot(results, octave_rows, plots_dir, gnuplot):
    datadir = os.path.join(plots_dir, ".plotdata")
    os.makedirs(datadir, exist_ok=True)
    written = [
        plot_ratio(results, datadir, os.path.join(plots_dir, "performance-ratio.png"), gnuplot),
        plot_kernels(results, datadir, os.path.join(plots_dir, "performance-kernels.png"),
                     gnuplot),
        plot_octave(octave_rows, datadir, os.path.join(plots_dir, "performance-octave.png"),
                    gnuplot),
    ]
    for f in glob.glob(os.path.join(datadir, "*.dat")):
        os.remove(f)
    os.rmdir(datadir)
    return [w for w in written if w]


def run_gnuplot(gnuplot, script):
    subprocess.run([gnuplot], input=script, text=True, check=True)


def multiplot(gnuplot, out, size, settings, layout, title, panels):
    """Writes the PNG out (size "W,H") of the panels in a multiplot of the given layout
    ("rows,columns") under one title, after the settings they share; returns out."""
    run_gnuplot(gnuplot, "set terminal pngcairo size %s font 'sans,10'\nset output '%s'\n%s"
                "set multiplot layout %s title '%s'\n%sunset multiplot\n" %
                (size, out, settings, layout, title, "".join(panels)))
    return out


# --------------------------------------------------------------------------------------------


def replace_block(doc, name, content):
    pattern = re.compile(r"(<!-- BEGIN %s -->\n).*?(<!-- END %s -->)" % (re.escape(name),
                                                                         re.escape(name)),
                         re.S)
    if not pattern.search(doc):
        sys.exit("analyse.py: the document has no block %s" % name)
    return pattern.sub(lambda m: m.group(1) + content.rstrip() + "\n" + m.group(2), doc)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--results", required=True)
    ap.add_argument("--doc", required=True)
    ap.add_argument("--plots", required=True)
    ap.add_argument("--gnuplot", default="gnuplot")
    args = ap.parse_args()

    results = {}
    for name in FLAVOURS + ["openblas-pthread-1thread"]:
        b = load_benchmark(os.path.join(args.results, "numroots-%s.json" % name))
        if b:
            results[name] = b
        k = load_benchmark(os.path.join(args.results, "kernels-%s.json" % name))
        if k:
            results["kernels-" + name] = k
    octave_rows = load_octave(os.path.join(args.results, "octave.csv"))
    dumps = load_callgrind(os.path.join(args.results, "callgrind"))

    with open(args.doc) as f:
        doc = f.read()
    machine = ""
    mpath = os.path.join(args.results, "machine.txt")
    if os.path.exists(mpath):
        with open(mpath) as f:
            machine = f.read()
    doc = replace_block(doc, "machine", "```\n" + machine.strip() + "\n```")
    text, verdicts = block_numroots(results, FLAVOURS)
    doc = replace_block(doc, "numroots-tables", text)
    doc = replace_block(doc, "numroots-goal", block_numroots_goal(verdicts))
    doc = replace_block(doc, "numroots-diagnostics", block_diagnostics(results))
    doc = replace_block(doc, "threads", block_threads(results))
    doc = replace_block(doc, "drivers", block_drivers(results))
    cg, cgdetail = block_callgrind(dumps)
    doc = replace_block(doc, "callgrind", cg + "\n\n" + cgdetail)
    otext, ogoals = block_octave(octave_rows)
    doc = replace_block(doc, "octave-table", otext)
    doc = replace_block(doc, "octave-goals", ogoals)
    doc = replace_block(doc, "kernels", block_kernels(results, FLAVOURS))
    with open(args.doc, "w") as f:
        f.write(doc)
    for p in plot(results, octave_rows, args.plots, args.gnuplot):
        print("analyse.py: wrote", p)
    print("analyse.py: wrote", args.doc)


if __name__ == "__main__":
    main()
