#!/usr/bin/env python3
"""Sums up the log (stderr) of one libFuzzer run: runs, inputs a second, coverage at the end.

libFuzzer's status lines give the runs so far (#N) and the average rate since the start
(exec/s), so N / exec/s is the time of each line. Between two lines the runs are taken to
grow evenly; the runs in each whole minute then give that minute's rate, and the median of
those is the run's median rate.

    tools/fuzz/fuzz_rates.py build-fuzz/fuzz/logs/loader_fuzz.log ...
"""

import re
import statistics
import sys

STATUS = re.compile(r"^#(\d+)\s+\w+\s+cov: (\d+) ft: (\d+) .*exec/s: (\d+)")
DONE = re.compile(r"^Done (\d+) runs in (\d+) second")
WINDOW = 60


def runs_at(points, t):
    """Runs at time t, between the status lines around it."""
    for (t0, n0), (t1, n1) in zip(points, points[1:]):
        if t0 <= t <= t1:
            return n0 + (n1 - n0) * (t - t0) / (t1 - t0) if t1 > t0 else n1
    return None


def summary(path):
    points, cov, ft, done = [(0.0, 0)], None, None, None
    with open(path, errors="replace") as log:
        for line in log:
            if m := STATUS.match(line):
                runs, rate = int(m[1]), int(m[4])
                cov, ft = int(m[2]), int(m[3])
                if rate > 0:
                    points.append((runs / rate, runs))
            elif m := DONE.match(line):
                done = (int(m[1]), int(m[2]))
    minutes = []
    for k in range(int(points[-1][0] // WINDOW)):
        start, end = runs_at(points, k * WINDOW), runs_at(points, (k + 1) * WINDOW)
        minutes.append((end - start) / WINDOW)
    crashed = "no crash" if done else "ENDED EARLY (crash or stop)"
    runs, seconds = done if done else (points[-1][1], round(points[-1][0]))
    median = f"{statistics.median(minutes):,.0f}" if minutes else "n/a"
    return (f"{path}: {runs:,} runs in {seconds} s, median {median} inputs/s over "
            f"{len(minutes)} minutes, cov {cov} ft {ft}, {crashed}")


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print(summary(name))
