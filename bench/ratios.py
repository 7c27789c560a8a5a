#!/usr/bin/env python3
"""The level-scale rows of the editor's benchmarks, each as one ratio.

Every side of a ratio runs in a fresh process (a benchmark run after another
in the same process sees its heap and caches), the sides interleaved, several
times; the median of each side is taken. On a shared machine compare only
figures of one run of this script.

  bench/ratios.py [--build build] [--repetitions 5] [--heap kept|default]
                  [--rows level,objects,update,templates,scan,effects,idle,tree,
                         pool,grid,rebase,bakeload]

The idle-frame and tree rows need a display (DISPLAY set, e.g. Xvfb).

Every process runs with the C heap keeping what it frees (no trimming, large
blocks from the heap rather than fresh mappings): otherwise a side whose
set-up happened to free a large block first measures its own work, and the
other measures page faults of freshly mapped memory at every repetition.
--heap default runs them with the C library's own settings instead; the ratio
rows name the heap state they ran under.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


HEAP_KEPT = dict(os.environ,
                 GLIBC_TUNABLES="glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456")
HEAPS = {"kept": HEAP_KEPT, "default": dict(os.environ)}
heap = "kept"


def run_list(program, pattern, extra=()):
    """One fresh process running the benchmarks matching pattern; their JSON
    results in order, a repeated benchmark's repetitions and aggregates each
    an entry (written to a file: the editor prints on its own too)."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [program, "--benchmark_filter=" + pattern, "--benchmark_out=" + out.name,
                   "--benchmark_out_format=json"] + list(extra)
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=HEAPS[heap],
                                check=False)
        if result.returncode != 0:
            sys.exit("%s failed (%d)" % (" ".join(command), result.returncode))
        entries = json.load(out)["benchmarks"]
    # A benchmark that could not run (no display, say) reports an error and
    # no time: stop with its message rather than divide by its zero.
    for entry in entries:
        if entry.get("error_occurred"):
            sys.exit("%s: %s" % (entry["name"], entry.get("error_message", "failed")))
    return entries


def run(program, pattern, extra=()):
    """The results of run_list by name."""
    return {entry["name"]: entry for entry in run_list(program, pattern, extra)}


def side(program, name, field="cpu_time"):
    """A function measuring one benchmark in a fresh process."""
    return lambda: run(program, "^" + name + "$")[name][field]


def samples(sides, repetitions):
    """Each side's values over interleaved fresh runs."""
    values = {key: [] for key in sides}
    for _ in range(repetitions):
        for key, measure in sides.items():
            values[key].append(measure())
    return values


def medians(sides, repetitions):
    """Each side's median over interleaved fresh runs."""
    return {key: statistics.median(values) for key, values in samples(sides, repetitions).items()}


def ratio_row(program, repetitions, what, measured, floor, aim):
    """One side against its floor, each in fresh processes: minimum and
    median of each side, and the ratios of the minima and of the medians."""
    s = samples({"measured": side(program, measured), "floor": side(program, floor)}, repetitions)
    low = {key: min(values) for key, values in s.items()}
    mid = {key: statistics.median(values) for key, values in s.items()}
    print("%s (%s heap): min %.3g ms against %.3g ms, median %.3g ms against %.3g ms (CPU): "
          "ratio min %.2f, median %.2f (aim <= %g)"
          % (what, heap, low["measured"], low["floor"], mid["measured"], mid["floor"],
             low["measured"] / low["floor"], mid["measured"] / mid["floor"], aim))


def level_row(build, repetitions):
    ratio_row(os.path.join(build, "bench", "levelfile_bench"), repetitions,
              "level load + save, 10,000 objects, against pugixml parse + print",
              "BM_LevelLoadThenAutosave/10000", "BM_PugixmlParseThenPrint/10000", 2)


def spread_line(what, per_object, unit, aim):
    values = list(per_object.values())
    spread = max(values) / min(values)
    print("%s: %s; largest / smallest %.2f (aim <= %.2f)"
          % (what, ", ".join("%s %.3g %s" % (count, value, unit) for count, value in per_object.items()),
             spread, aim))


def objects_row(build, repetitions):
    program = os.path.join(build, "bench", "levelfile_bench")
    counts = [1000, 10000, 100000]
    m = medians({count: side(program, "BM_LevelLoadThenAutosave/%d" % count) for count in counts}, repetitions)
    spread_line("level load + save per object (CPU)", {count: m[count] * 1000.0 / count for count in counts},
                "us", 1.2)


def update_row(build, repetitions):
    program = os.path.join(build, "bench", "editor_bench")
    counts = [1000, 10000]
    m = medians({count: side(program, "BM_UpdateObjects/%d" % count) for count in counts}, repetitions)
    spread_line("UpdateObjects per object (CPU)", {count: m[count] * 1000.0 / count for count in counts}, "ns",
                1.2)


def templates_row(build, repetitions):
    ratio_row(os.path.join(build, "bench", "editor_bench"), repetitions,
              "templates library load, 5,000 templates, against pugixml parse", "BM_LoadObjectTemplates",
              "BM_PugixmlParseOnly", 3)


def scan_row(build, repetitions):
    ratio_row(os.path.join(build, "bench", "editor_bench"), repetitions,
              "editor file system folder scan, 20,000 files, against a std::filesystem walk", "BM_CustomFolderScan",
              "BM_FilesystemWalk", 1.3)


def effects_row(build, repetitions):
    ratio_row(os.path.join(build, "bench", "editor_bench"), repetitions,
              "effects file import, 200 effects of 5 emitters, against fread + its string table",
              "BM_EffectsImport", "BM_EffectsFreadAndStringTable", 4)


def idle_row(build, repetitions):
    # The bare draw and the idle frame alternate inside one process per size
    # (they need the same window and level); each size has fresh processes.
    program = os.path.join(build, "bench", "mainwindow_bench")
    ratios = {}
    for count in [1000, 10000, 100000]:
        name = "BM_IdleFrameAgainstDraw/%d" % count
        ratios[count] = statistics.median(run(program, "^" + name + "$")[name]["ratio"]
                                          for _ in range(repetitions))
    print("idle frame against a bare Draw: %s (aim <= 1.15 at every size)"
          % ", ".join("%d objects %.2f" % (count, ratio) for count, ratio in ratios.items()))


def tree_rows(build, repetitions):
    """The level object tree: fill against a plain append (each side in fresh
    processes, and both alternating in one), filter and clear per item at two
    sizes beside the same growth of the yardsticks, and selecting 1,000
    objects with the toolkit's layout; each a median over fresh processes."""
    program = os.path.join(build, "bench", "editor_bench")
    ratio_row(program, repetitions, "level object tree fill, 100,000 objects, against a plain append",
              "BM_LevelObjectTreeFill/100000/iterations:3", "BM_LevelObjectTreePlainAppend/100000/iterations:3", 2)
    fill = "BM_LevelObjectTreeFillOverAppendRatio/100000/iterations:3"
    ratios = [run(program, "^" + fill + "$")[fill]["ratio"] for _ in range(repetitions)]
    print("  the same alternating in one process, the tree filling first after the set-up: ratio %.2f"
          % statistics.median(ratios))
    columns = ["filter_us_per_item", "clear_us_per_item", "match_us_per_item", "append_us_per_item"]
    sizes = [2000, 20000]
    samples = {size: {column: [] for column in columns} for size in sizes}
    for _ in range(repetitions):
        for size in sizes:
            name = "BM_LevelObjectTreeFilterAndClear/%d/iterations:5" % size
            entry = run(program, "^" + name + "$")[name]
            for column in columns:
                samples[size][column].append(entry[column])
    per_item = {size: {column: statistics.median(values) for column, values in by_column.items()}
                for size, by_column in samples.items()}
    ours = {size: per_item[size]["filter_us_per_item"] + per_item[size]["clear_us_per_item"] for size in sizes}
    print("level object tree filter + clear per item: %s; 20,000 over 2,000 %.2f (aim <= 1.3)"
          % (", ".join("%d items %.3g us" % (size, ours[size]) for size in sizes), ours[20000] / ours[2000]))
    for column, what in (("match_us_per_item", "wxString::Matches"), ("append_us_per_item", "plain append")):
        print("  yardstick %s per item: %s; 20,000 over 2,000 %.2f"
              % (what, ", ".join("%d items %.3g us" % (size, per_item[size][column]) for size in sizes),
                 per_item[20000][column] / per_item[2000][column]))
    select = "BM_LevelObjectTreeSelectOnePerGroup/100000/iterations:1"
    times = [run(program, "^" + select + "$")[select]["select_ms"] for _ in range(repetitions)]
    print("level object tree selecting 1,000 of 100,000 objects: %.0f ms with the toolkit's layout"
          % statistics.median(times))


def pool_row(build, repetitions):
    ratio_row(os.path.join(build, "bench", "editor_bench"), repetitions,
              "terrain tile pool, 1,000,000 acquire/release pairs, against a std::vector free list",
              "BM_TerrainTilePoolPairs", "BM_VectorFreeListPairs", 2)


def side_by_side_row(program, repetitions, what, name, first, second, aim, inverted=False):
    """A benchmark timing its two sides alternately in one process (its
    counters first_ms and second_ms), run in fresh processes: minimum and
    median of each side's medians, and the ratios of the minima and of the
    medians (second / first when inverted)."""
    runs = [run(program, "^" + name + "$")[name] for _ in range(repetitions)]
    values = {key: [entry[key + "_ms"] for entry in runs] for key in (first, second)}
    low = {key: min(v) for key, v in values.items()}
    mid = {key: statistics.median(v) for key, v in values.items()}
    top, bottom = (second, first) if inverted else (first, second)
    print("%s (%s heap): min %.3g ms against %.3g ms, median %.3g ms against %.3g ms (wall): "
          "%s / %s min %.2f, median %.2f (aim %s %g)"
          % (what, heap, low[first], low[second], mid[first], mid[second], top, bottom, low[top] / low[bottom],
             mid[top] / mid[bottom], ">=" if inverted else "<=", aim))


def grid_row(build, repetitions):
    side_by_side_row(os.path.join(build, "bench", "orvane_bench"), repetitions,
                     "exact grid fill, 1,000,000 triangles into 256 x 256 cells, against bounding rectangles",
                     "BM_ExactFillBesideBoundingRectangles/iterations:5", "exactFill", "boundingRectangles", 3)


def rebase_row(build, repetitions):
    side_by_side_row(os.path.join(build, "bench", "orvane_bench"), repetitions,
                     "index rebase 32 to 16 bits, 10,000,000 indices in 10,000 segments, against a plain loop",
                     "BM_RebaseSegmentIndicesBesidePlainLoop/iterations:5", "rebaseSegmentIndices", "plainLoop",
                     0.8, inverted=True)


def bakeload_row(build, repetitions):
    """A level load of 1,000 bake objects against the same load with the bake
    flag cleared: each side in fresh processes, then both alternating in one
    process (minimum and median of that benchmark's repetitions)."""
    program = os.path.join(build, "bench", "editor_bench")
    ratio_row(program, repetitions, "level load, 1,000 bake objects, against the same with the bake flag cleared",
              "BM_LoadBakeLevel", "BM_LoadPlainLevel", 1.1)
    ratios = [entry["ratio"] for entry in run_list(program, "^BM_LoadBakeAgainstPlain/")
              if entry.get("run_type") == "iteration"]
    print("  the same alternating in one process: ratio min %.2f, median %.2f over %d repetitions"
          % (min(ratios), statistics.median(ratios), len(ratios)))


ROWS = {"level": level_row, "objects": objects_row, "update": update_row, "templates": templates_row,
        "scan": scan_row, "effects": effects_row, "idle": idle_row, "tree": tree_rows,
        "pool": pool_row, "grid": grid_row, "rebase": rebase_row, "bakeload": bakeload_row}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--rows", default=",".join(ROWS))
    parser.add_argument("--heap", choices=sorted(HEAPS), default="kept",
                        help="kept: the C heap keeps what it frees (default); default: the C library's settings")
    arguments = parser.parse_args()
    global heap
    heap = arguments.heap
    for row in arguments.rows.split(","):
        ROWS[row](arguments.build, arguments.repetitions)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
