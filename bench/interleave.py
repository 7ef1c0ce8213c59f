#!/usr/bin/env python3
"""Compares two builds of one benchmark program in the same session.

Runs the baseline and the new binary alternately (baseline, new, baseline, ...), each run pinned
to one core, and prints per benchmark the median time of each, the spread of each (lowest to
highest run, in percent of its median) and the ratio baseline / new (above 1: the new binary is
faster). Extra environment settings (for example VESK_BENCH_X4_FORM=avx2) apply to both.

  bench/interleave.py BASELINE NEW [--filter REGEX] [--reps N] [--core C] [--min-time S]
                      [--env NAME=VALUE ...]
"""
import argparse
import json
import os
import statistics
import subprocess


def run(binary, args, env):
    cmd = ["taskset", "-c", str(args.core), binary, "--benchmark_format=json",
           f"--benchmark_filter={args.filter}", f"--benchmark_min_time={args.min_time}"]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        # Every repetition, or the median where a benchmark reports its aggregates only.
        aggregate = b.get("run_type") == "aggregate"
        if b.get("error_occurred") or aggregate and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        times.setdefault(name, []).append(b["real_time"] * scale)
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("--filter", default=".")
    parser.add_argument("--reps", type=int, default=10)
    parser.add_argument("--core", type=int, default=13)
    parser.add_argument("--min-time", default="0.1")
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    env = dict(os.environ)
    for item in args.env:
        key, _, value = item.partition("=")
        env[key] = value
    results = {"baseline": {}, "new": {}}
    for _ in range(args.reps):
        for side, binary in (("baseline", args.baseline), ("new", args.new)):
            for name, values in run(binary, args, env).items():
                # One sample per run: the median of the repetitions a benchmark makes itself.
                results[side].setdefault(name, []).append(statistics.median(values))

    def spread(values):
        m = statistics.median(values)
        return 100.0 * (max(values) - min(values)) / m

    print(f"{'benchmark':44} {'baseline ns':>12} {'spread':>7} {'new ns':>12} {'spread':>7} {'ratio':>6}")
    for name, base in results["baseline"].items():
        new = results["new"].get(name)
        if not new:
            continue
        b, n = statistics.median(base), statistics.median(new)
        print(f"{name:44} {b:12.1f} {spread(base):6.1f}% {n:12.1f} {spread(new):6.1f}% {b / n:6.3f}")


if __name__ == "__main__":
    main()
