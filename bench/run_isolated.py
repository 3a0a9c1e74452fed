#!/usr/bin/env python3
"""Runs every benchmark of a Google Benchmark binary in a process of its own and merges the
results into one JSON file, so that a benchmark that crashes (a peer library faulting on some
data) costs only its own row: it is recorded as an error "crashed (SIGSEGV)" and the run goes
on with the next benchmark.

Usage: run_isolated.py --out FILE.json [--log FILE.txt] [--timeout SECONDS] -- BINARY [ARGS...]

ARGS go to every run (the binary's own options and Google Benchmark's, a --benchmark_filter
included: it selects the benchmarks to run). The console output of all runs is appended to
the log (default: standard output). Exit status 0 unless the binary cannot list its
benchmarks; crashes, failures and timeouts are results, reported in the JSON and the log.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def list_benchmarks(command):
    out = subprocess.run(command + ["--benchmark_list_tests=true"], capture_output=True,
                         text=True, check=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def ere_escape(text):
    """text as a POSIX extended regular expression that matches it literally."""
    return re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", text)


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "signal %d" % number


def error_record(name, message):
    """A result in Google Benchmark's JSON form that carries only the failure."""
    return {"name": name, "run_name": name, "run_type": "iteration", "repetitions": 1,
            "repetition_index": 0, "threads": 1, "iterations": 0, "real_time": 0.0,
            "cpu_time": 0.0, "time_unit": "ms", "error_occurred": True,
            "error_message": message}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--log")
    ap.add_argument("--timeout", type=float, default=1800.0)
    ap.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        ap.error("no benchmark binary given")
    # the filter selects the list; each run gets its own exact filter instead
    base = [a for a in command if not a.startswith("--benchmark_filter=")]
    names = list_benchmarks(command)

    log = open(args.log, "a") if args.log else sys.stdout
    merged = {"context": None, "benchmarks": []}
    failures = []
    loads = []  # one-minute load average at the start of each run
    with tempfile.TemporaryDirectory() as tmp:
        part = os.path.join(tmp, "part.json")
        for name in names:
            if os.path.exists(part):
                os.remove(part)
            run = base + ["--benchmark_filter=^%s$" % ere_escape(name),
                          "--benchmark_out=%s" % part, "--benchmark_out_format=json"]
            log.flush()
            started = time.time()
            try:
                rc = subprocess.run(run, stdout=log, stderr=subprocess.STDOUT,
                                    timeout=args.timeout).returncode
            except subprocess.TimeoutExpired:
                rc = None
            message = None
            if rc is None:
                message = "timed out after %.0f s" % args.timeout
            elif rc < 0:
                message = "crashed (%s)" % signal_name(-rc)
            elif rc != 0:
                message = "exited with status %d" % rc
            data = None
            if message is None:
                try:
                    with open(part) as f:
                        data = json.load(f)
                except (OSError, ValueError):
                    message = "left no results"
            if message is not None:
                failures.append((name, message))
                print("run_isolated.py: %s: %s (after %.1f s)" %
                      (name, message, time.time() - started), file=log)
                merged["benchmarks"].append(error_record(name, message))
                continue
            if merged["context"] is None:
                merged["context"] = data.get("context", {})
            load = data.get("context", {}).get("load_avg", [])
            if load:
                loads.append(load[0])
            merged["benchmarks"].extend(data.get("benchmarks", []))
    if merged["context"] is None:
        merged["context"] = {}
    merged["context"]["isolated_runs"] = len(names)
    merged["context"]["failed_runs"] = [{"name": n, "error": m} for n, m in failures]
    if loads:
        merged["context"]["load_avg_1min_range"] = [min(loads), max(loads)]
    with open(args.out, "w") as f:
        json.dump(merged, f, indent=1)
    if failures:
        print("run_isolated.py: %d of %d benchmarks failed: %s" %
              (len(failures), len(names), "; ".join("%s %s" % f for f in failures)),
              file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
