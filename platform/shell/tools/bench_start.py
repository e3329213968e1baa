#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the main window's page load-finished,
with the fixture page. Run under scripts/with-display; prints the median of N runs.

    scripts/with-display platform/shell/tools/bench_start.py build/platform/shell/zr_shell_fixture_app [runs]
"""
import statistics
import os
import subprocess
import sys
import tempfile
import time

app = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
home = tempfile.mkdtemp(prefix="zr-bench-")
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
           XDG_CACHE_HOME=home + "/cache")
wall, inside = [], []
for _ in range(runs):
    started = time.monotonic()
    child = subprocess.Popen([app, "--exit-when-loaded"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                             env=env)
    for line in child.stdout:
        if line.startswith("ready"):
            wall.append((time.monotonic() - started) * 1000)
            inside.append(float(line.split()[1]))
            break
    child.wait()
subprocess.run(["rm", "-rf", home])
print("runs %d: process start to load-finished median %.1f ms (min %.1f, max %.1f); from main() %.1f ms"
      % (len(wall), statistics.median(wall), min(wall), max(wall), statistics.median(inside)))
