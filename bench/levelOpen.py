#!/usr/bin/env python3
"""Opening a level: the headless load and save against pugixml, and the
editor's start with a level (`lanthorn -l`) up to its first frame showing the
level and up to the time it is idle, on levels generated in the sample's
format (the sample's crates and barrels, a hundred to a group, copied until
the level holds the number of objects asked for).

Every run is a fresh process, the sides interleaved; each row gives the
minimum and the median of its repetitions. Compare only figures of one run of
this script.

  bench/levelOpen.py [--build build] [--repetitions 5] [--sizes 1000,10000,100000]
                     [--rows roundtrip,open] [--callgrind]

roundtrip: `levelfile_roundtrip editor` (the editor's load and save, no
  render device) against `levelfile_roundtrip pugixml` (load_file and
  save_file of the same file); --callgrind adds one run of each side under
  callgrind and the ratio of their instruction counts.
open: needs a display (DISPLAY, e.g. Xvfb; LIBGL_ALWAYS_SOFTWARE=1 for
  Mesa's software driver). The editor runs with a preloaded probe that logs
  each presented frame and its draw calls. The first frame showing the level
  is the first with more draws than any frame of the editor started without
  a level; the editor is idle once it has presented nothing for
  --quiet-seconds. Reported: the headless load of the same file
  (`levelfile_roundtrip load`), the start to that first frame, the start to
  the last frame before idle, the frames presented after the first one
  showing the level, each per object too.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.path.join(os.path.dirname(HERE), "samples")


def object_block(text, name):
    """The first object element of that template, whole, with its indentation."""
    match = re.search(r'([ \t]*)<object name="%s"[^\n]*\n(.*?)\n\1</object>' % re.escape(name), text, re.S)
    if match is None:
        sys.exit("the sample level has no %s" % name)
    return match.group(0), match.group(1)


def reindent(block, old, new):
    return "\n".join(new + line[len(old):] if line.startswith(old) else line for line in block.split("\n"))


def make_level(folder, count):
    """A copy of the sample whose day level holds `count` more objects."""
    copy = os.path.join(folder, "samples-%d" % count)
    if os.path.exists(copy):
        shutil.rmtree(copy)
    shutil.copytree(SAMPLES, copy)
    level = os.path.join(copy, "levels", "harbour_day.lv")
    text = open(level, encoding="utf-8").read()
    patterns = [reindent(*object_block(text, name), "\t\t\t") for name in ("Crate", "Barrel")]
    side = max(1, int(count ** 0.5 + 0.999))
    next_id = 2000
    parts = []
    for start in range(0, count, 100):
        group_id = next_id
        next_id += 1
        parts.append('\t\t<group name="Generated%d" id="%d" user="NONE" hasfile="F">' % (start // 100, group_id))
        for i in range(start, min(count, start + 100)):
            block = patterns[i % 2]
            block = re.sub(r'editorname="[^"]*"', 'editorname="Generated%d"' % i, block, count=1)
            block = re.sub(r'(<p name="Id" value=")\d+(")', r"\g<1>%d\2" % next_id, block, count=1)
            x = (i % side - side // 2) * 12.0
            y = (i // side - side // 2) * 12.0
            block = re.sub(r'(<p name="Position" value=")[^"]*(")', r"\g<1>%.3f, %.3f, 100.000\2" % (x, y), block,
                           count=1)
            next_id += 1
            parts.append(block)
        parts.append("\t\t</group>")
    text = text.replace("\t</objects>", "\n".join(parts) + "\n\t</objects>", 1)
    open(level, "w", encoding="utf-8").write(text)
    return level


def summary(values):
    return min(values), statistics.median(values)


def timed(command, env=None):
    before = os.times()
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    wall = time.perf_counter() - start
    after = os.times()
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace")))
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return wall, cpu


def callgrind_instructions(command, folder):
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    for line in open(out):
        if line.startswith("summary:") or line.startswith("totals:"):
            return int(line.split()[1])
    return 0


def roundtrip_rows(args, folder):
    program = args.roundtrip or os.path.join(args.build, "bench", "levelfile_roundtrip")
    for count in args.sizes:
        level = make_level(folder, count)
        sides = {"editor": ([program, "editor", level], [], []), "pugixml": ([program, "pugixml", level], [], [])}
        for _ in range(args.repetitions):
            for command, walls, cpus in sides.values():
                wall, cpu = timed(command)
                walls.append(wall)
                cpus.append(cpu)
        print("roundtrip %d objects (load + save, fresh process, headless)" % count)
        for name, (_, walls, cpus) in sides.items():
            print("  %-8s wall min %.3f s median %.3f s | cpu min %.3f s median %.3f s" %
                  ((name,) + summary(walls) + summary(cpus)))
        for index, label in ((1, "wall"), (2, "cpu")):
            editor = statistics.median(sides["editor"][index])
            plain = statistics.median(sides["pugixml"][index])
            print("  ratio of medians (%s): %.2fx" % (label, editor / plain if plain else 0.0))
        if args.callgrind:
            editor = callgrind_instructions(sides["editor"][0], folder)
            plain = callgrind_instructions(sides["pugixml"][0], folder)
            print("  instructions: editor %d pugixml %d ratio %.2fx" % (editor, plain, editor / plain if plain else 0))
        sys.stdout.flush()


def read_frames(log):
    frames = []
    if os.path.exists(log):
        for line in open(log):
            fields = line.split()
            if len(fields) == 3:
                frames.append((int(fields[0]), fields[1], int(fields[2])))
    return frames


def open_editor(args, folder, level_args, timeout):
    """Starts the editor with the probe; answers its start time (ns) and its
    frames once it has presented nothing for the quiet time."""
    program = args.editor or os.path.join(args.build, "editor", "lanthorn")
    probe = os.path.join(args.build, "bench", "liblanthorn_frame_log_probe.so")
    log = os.path.join(folder, "frames.log")
    if os.path.exists(log):
        os.remove(log)
    config = os.path.join(folder, "config")
    os.makedirs(config, exist_ok=True)
    env = dict(os.environ, LD_PRELOAD=probe, LANTHORN_FRAME_LOG_FILE=log, XDG_CONFIG_HOME=config,
               XDG_DATA_HOME=os.path.join(folder, "data"))
    start = time.monotonic_ns()
    editor = subprocess.Popen([program] + level_args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    quiet_ns = int(args.quiet_seconds * 1e9)
    deadline = start + int(timeout * 1e9)
    frames = []
    while time.monotonic_ns() < deadline and editor.poll() is None:
        time.sleep(0.05)
        frames = read_frames(log)
        if frames and time.monotonic_ns() - frames[-1][0] > quiet_ns:
            break
    editor.terminate()
    try:
        editor.wait(timeout=20)
    except subprocess.TimeoutExpired:
        editor.kill()
        editor.wait()
    return start, read_frames(log)


def open_rows(args, folder):
    if not os.environ.get("DISPLAY"):
        sys.exit("the open rows need a display (DISPLAY)")
    program = args.roundtrip or os.path.join(args.build, "bench", "levelfile_roundtrip")
    # The most draws a frame of the editor without a level makes.
    _, empty = open_editor(args, folder, [], 60)
    baseline = max((draws for _, _, draws in empty), default=0)
    print("open: a frame without a level makes at most %d draws" % baseline)
    for count in args.sizes:
        level = make_level(folder, count)
        loads, firsts, idles, redraws = [], [], [], []
        for _ in range(args.repetitions):
            loads.append(timed([program, "load", level])[0])
            start, frames = open_editor(args, folder, ["-l", level], args.timeout)
            shown = [i for i, (_, _, draws) in enumerate(frames) if draws > baseline]
            if not shown:
                sys.exit("the editor showed no frame of the %d-object level" % count)
            firsts.append((frames[shown[0]][0] - start) / 1e9)
            idles.append((frames[-1][0] - start) / 1e9)
            redraws.append(len(frames) - shown[0] - 1)
        total = count + 15
        print("open %d objects (the sample's 15 and %d generated)" % (total, count))
        for name, values in (("headless load", loads), ("first frame", firsts), ("until idle", idles)):
            low, middle = summary(values)
            print("  %-13s min %.3f s median %.3f s | per object min %.1f us median %.1f us" %
                  (name, low, middle, low / total * 1e6, middle / total * 1e6))
        print("  frames after the first showing the level: %s" % redraws)
        print("  first frame / headless load (medians): %.2fx" % (statistics.median(firsts) / statistics.median(loads)))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--rows", default="roundtrip,open")
    parser.add_argument("--callgrind", action="store_true")
    # Other builds of the two programs (an earlier version, for a before and
    # after in one sitting); the editor needs its files beside it.
    parser.add_argument("--editor", help="the editor program (default: BUILD/editor/lanthorn)")
    parser.add_argument("--roundtrip", help="the round-trip program (default: BUILD/bench/levelfile_roundtrip)")
    parser.add_argument("--quiet-seconds", type=float, default=3.0)
    parser.add_argument("--timeout", type=float, default=180.0)
    args = parser.parse_args()
    args.sizes = [int(size) for size in args.sizes.split(",")]
    folder = tempfile.mkdtemp(prefix="lanthorn-level-open-")
    try:
        rows = args.rows.split(",")
        if "roundtrip" in rows:
            roundtrip_rows(args, folder)
        if "open" in rows:
            open_rows(args, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
