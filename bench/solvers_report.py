#!/usr/bin/env python3
"""Tables (markdown, ratios from one run) and the plot docs/performance-solvers.png from the
JSON output of solvers_bench: one file per LAPACK/BLAS build.

Usage: solvers_report.py --run LABEL=FILE.json [--run LABEL=FILE.json ...]
                         [--plot OUT.png] [--doc docs/performance.md] [--note TEXT]

Every operation of the benchmark (solvers/<operation>/<implementation>/<n>) gets a table:
the operation's own implementation (the first of "ours", "recursive", "real", "complex"
present, else the first by name) beside every other, with the ratio own / other; crossover
variants ("...-cK") go to a second table of their own. Without --doc the tables are printed;
with it they replace the generated block "solvers" of the document (<!-- BEGIN solvers -->
... <!-- END solvers -->), and the text around it is left as it is.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

OWN = ("ours", "recursive", "real", "complex")


def load(path):
    """({(operation, implementation, n): milliseconds}, {name: error}) from one JSON file."""
    times, errors = {}, {}
    with open(path) as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("aggregate_name") not in (None, "mean"):
            continue
        m = re.match(r"solvers/([^/]+)/([^/]+)/(\d+)", b["name"])
        if not m:
            continue
        key = (m.group(1), m.group(2), int(m.group(3)))
        if b.get("error_occurred"):
            errors[key] = b.get("error_message", "error")
            continue
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
        times[key] = b["real_time"] * scale
    return times, errors


def fmt(ms):
    return f"{ms:.3g} ms" if ms < 1000 else f"{ms / 1000:.3g} s"


def own_implementation(impls):
    for name in OWN:
        if name in impls:
            return name
    return sorted(impls)[0]


def table(times, errors, op, ours, peers):
    sizes = sorted({n for (o, _, n) in list(times) + list(errors) if o == op})
    head = "| " + " | ".join(["n", ours] + [f"{p} | {ours} / {p}" for p in peers]) + " |"
    lines = [head, "|" + "---|" * (2 + 2 * len(peers))]
    for n in sizes:
        if (op, ours, n) not in times:
            continue
        t = times[(op, ours, n)]
        cells = []
        for p in peers:
            if (op, p, n) in times:
                cells += [fmt(times[(op, p, n)]), f"{t / times[(op, p, n)]:.2f}"]
            elif (op, p, n) in errors:
                cells += [errors[(op, p, n)], "–"]
            else:
                cells += ["–", "–"]
        lines.append("| " + " | ".join([str(n), fmt(t)] + cells) + " |")
    return "\n".join(lines)


def operations(times, errors):
    """The operations in the order the benchmark registers them (first seen)."""
    seen = []
    for (o, _, _) in list(times) + list(errors):
        if o not in seen:
            seen.append(o)
    return seen


def tables(label, times, errors):
    out = [f"#### {label}", ""]
    for op in operations(times, errors):
        impls = sorted({i for (o, i, _) in list(times) + list(errors) if o == op})
        crossovers = [i for i in impls if re.search(r"-c\d+$", i)]
        plain = [i for i in impls if i not in crossovers]
        ours = own_implementation(plain)
        out += [f"`{op}`", "", table(times, errors, op, ours, [p for p in plain if p != ours]),
                ""]
        if crossovers:
            crossovers.sort(key=lambda i: int(i.rsplit("-c", 1)[1]))
            out += [f"`{op}`, crossovers", "", table(times, errors, op, ours, crossovers), ""]
    return out


def plot(runs, out):
    with tempfile.TemporaryDirectory() as tmp:
        series = []
        for label, (times, _) in runs:
            for op, impl in [("sylvester", "kernel"), ("sylvester", "recursive"),
                             ("sylvester", "ztrsyl3"), ("lyap-cont", "kernel"),
                             ("lyap-cont", "recursive"), ("lyap-cont-full", "ours"),
                             ("lyap-cont-full", "sb03od"), ("lyap-disc-full", "ours"),
                             ("lyap-disc-full", "sb03od")]:
                pts = sorted((n, t) for (o, i, n), t in times.items() if o == op and i == impl)
                if not pts:
                    continue
                name = re.sub(r"[^A-Za-z0-9.-]+", "_", f"{label}-{op}-{impl}")
                path = os.path.join(tmp, name + ".dat")
                with open(path, "w") as f:
                    f.writelines(f"{n} {t}\n" for n, t in pts)
                series.append((label, op, impl, path))
        panels = [("sylvester", "Triangular Sylvester A*X*B^H + X = C"),
                  ("lyap-cont", "Continuous Lyapunov factor, triangular A"),
                  ("lyap-cont-full", "Continuous Lyapunov factor, general real A (front end)"),
                  ("lyap-disc-full", "Discrete Lyapunov factor, general real A (front end)")]
        script = [f'set terminal pngcairo size 1400,1000 font ",10"', f'set output "{out}"',
                  "set multiplot layout 2,2", "set logscale xy", "set grid",
                  'set xlabel "n"', 'set ylabel "time [ms]"', "set key top left"]
        for op, title in panels:
            lines = [f'"{p}" using 1:2 with linespoints title "{i} ({l})"'
                     for (l, o, i, p) in series if o == op]
            if lines:
                script += [f'set title "{title}"', "plot " + ", ".join(lines)]
        script.append("unset multiplot")
        subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)


def replace_block(doc, name, content):
    pattern = re.compile(r"(<!-- BEGIN %s -->\n).*?(<!-- END %s -->)" % (re.escape(name),
                                                                          re.escape(name)),
                         re.S)
    if not pattern.search(doc):
        raise SystemExit(f"solvers_report.py: no block {name} in the document")
    return pattern.sub(lambda m: m.group(1) + content.rstrip("\n") + "\n" + m.group(2), doc,
                       count=1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--run", action="append", required=True)
    ap.add_argument("--plot")
    ap.add_argument("--doc")
    ap.add_argument("--note", help="a line put first in the tables (the run's date, machine)")
    args = ap.parse_args()
    runs = []
    for spec in args.run:
        label, path = spec.split("=", 1)
        if os.path.exists(path):
            runs.append((label, load(path)))
        else:
            print(f"solvers_report.py: {path} missing, {label} left out", file=sys.stderr)
    lines = [args.note, ""] if args.note else []
    for label, (times, errors) in runs:
        lines += tables(label, times, errors)
    text = "\n".join(lines)
    if args.doc:
        with open(args.doc) as f:
            doc = f.read()
        with open(args.doc, "w") as f:
            f.write(replace_block(doc, "solvers", text))
    else:
        print(text)
    if args.plot and runs:
        plot(runs, args.plot)


if __name__ == "__main__":
    sys.exit(main())
