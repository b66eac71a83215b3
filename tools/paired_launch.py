#!/usr/bin/env python3
"""Launches programs in turn and prints each one's medians: the time from the spawn to its
first-frame line, and its resident memory 2 s after that line.

On a machine whose speed drifts by a quarter between runs a minute apart, programs launched
one after the other in the same loop see the same drift, so their ratio holds where the
figures of separate runs do not. Each launch gets fresh, empty home and XDG folders (the
application's first-launch screen, the user's data untouched) and an update check aimed at a
closed loopback port, as in bench_coldStart.

    xvfb-run -a -s "-screen 0 1280x1024x24" tools/paired_launch.py --launches 40 \\
        build/bench/minimalQtWindow build/ui/velmora-node-manager OTHER_BUILD/ui/velmora-node-manager

The first program is the baseline of the printed ratios.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

FIRST_FRAME_LINE = b"velmora: first frame painted\n"
SETTLE_SECONDS = 2.0
TIMEOUT_SECONDS = 60


def resident_megabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1000
    return float("nan")


def launch(program, measure_memory, home):
    """Spawn to first-frame line in ms, and VmRSS in MB once settled (or None)."""
    env = dict(os.environ)
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        env[name] = os.path.join(home, name.lower())
        os.makedirs(env[name])
    env["VELMORA_TARGET_DOMAIN"] = "127.0.0.1:9"
    env["VELMORA_REPORT_FIRST_FRAME"] = "1" if measure_memory else "quit"
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    start = time.monotonic()
    child = subprocess.Popen([program], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    line = child.stdout.readline()
    elapsed = (time.monotonic() - start) * 1000
    if line != FIRST_FRAME_LINE:
        child.kill()
        child.wait()
        raise SystemExit(f"{program}: no first-frame line")
    memory = None
    if measure_memory:
        time.sleep(SETTLE_SECONDS)
        memory = resident_megabytes(child.pid)
        child.terminate()
    child.wait(timeout=TIMEOUT_SECONDS)
    return elapsed, memory


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--launches", type=int, default=30, help="launches of each program")
    parser.add_argument("programs", nargs="+", help="the baseline first")
    args = parser.parse_args()
    times = {program: [] for program in args.programs}
    memory = {program: [] for program in args.programs}
    # The homes are removed at the end, so that no launch waits on the removal of the last.
    # The timed launches come first and back to back: a launch after a program sat idle for the
    # memory reading found the machine slower, and the slower the more the program maps.
    homes = tempfile.mkdtemp(prefix="paired-launch-")
    try:
        for i in range(args.launches):
            for n, program in enumerate(args.programs):
                home = os.path.join(homes, f"time-{i}-{n}")
                times[program].append(launch(program, False, home)[0])
        for i in range(args.launches):
            for n, program in enumerate(args.programs):
                home = os.path.join(homes, f"memory-{i}-{n}")
                memory[program].append(launch(program, True, home)[1])
    finally:
        shutil.rmtree(homes, ignore_errors=True)
    base = args.programs[0]
    base_time = statistics.median(times[base])
    base_memory = statistics.median(memory[base])
    for program in args.programs:
        t = statistics.median(times[program])
        m = statistics.median(memory[program])
        print(f"{program}: first frame {t:.1f} ms ({t / base_time:.2f} x), "
              f"idle memory {m:.1f} MB ({m / base_memory:.2f} x)")


if __name__ == "__main__":
    main()
