#!/usr/bin/env python3
"""The drawing and image rows of the engine's level-scale benchmarks, each as
one ratio.

Every row runs in fresh processes, several times, and the median is taken.
The draw rows time both sides alternately inside one process (they share a
window and its context) and report the median of those ratios; the JPEG row
times each side in its own fresh process, the sides interleaved.

  bench/drawRatios.py [--build build] [--repetitions 5] [--rows drawall,meshes,...]

The OpenGL rows need a display (DISPLAY set, e.g. Xvfb).
"""
import argparse
import os
import statistics
import sys

from ratios import medians, run, side


def orvane(build):
    return os.path.join(build, "bench", "orvane_bench")


# The side-by-side rows: what each compares, its benchmark, its aim and
# whether the ratio is a rate (more is better); no aim for what is only
# reported.
IN_PROCESS_ROWS = {
    "drawall": ("scene manager drawAll, per node at 10,000 over per node at 1,000",
                "BM_DrawAllPerNodeRatio/iterations:300", 1.2, False),
    "meshes": ("2,000 mesh nodes drawn, against a bare GL loop",
               "BM_MeshNodesAgainstBareLoopRatio/iterations:40", 2, False),
    "client": ("2,000 mesh nodes from client arrays, against the same in buffers",
               "BM_MeshNodesClientArraysAgainstBuffersRatio/iterations:40", None, False),
    "batched": ("10,000 batched draws, against a bare loop", "BM_BatchedDrawsAgainstBareLoopRatio/iterations:300",
                2, False),
    "ranges": ("10,000 64-byte buffer range uploads, rate against a glBufferSubData loop",
               "BM_BufferRangesRateRatio/iterations:60", 0.8, True),
    "atlas": ("atlas compile pass, 10,000 draws, against compiling without it",
              "BM_CompileTenThousandDrawsPassRatio/iterations:60", 3, False),
    "tga": ("200 TGA textures through getTexture, rate against read() + copy", "BM_GetTextureRateRatio", 0.6,
            True),
}


def in_process_row(build, repetitions, row):
    """The median over fresh processes of a side-by-side benchmark's ratio."""
    what, name, aim, rate = IN_PROCESS_ROWS[row]
    value = statistics.median(run(orvane(build), "^" + name + "$")[name]["ratio"] for _ in range(repetitions))
    print("%s: %.2f%s" % (what, value, "" if aim is None else " (aim %s %g)" % (">=" if rate else "<=", aim)))


def jpeg_row(build, repetitions):
    program = orvane(build)
    m = medians({"reader": side(program, "BM_JpegLoadImage"), "libjpeg": side(program, "BM_JpegPlainLibjpeg")},
                repetitions)
    print("JPEG decode 4096x4096: %.1f ms against libjpeg's %.1f ms (CPU): rate %.2f (aim >= 0.95)"
          % (m["reader"], m["libjpeg"], m["libjpeg"] / m["reader"]))


def tga_cpu_row(build, repetitions):
    # The same row in processor time (system time included), each side in its
    # own fresh processes: on a loaded machine the wall-clock ratio above
    # measures the scheduler.
    program = orvane(build)
    m = medians({"textures": side(program, "BM_GetTextureTGA"), "baseline": side(program, "BM_ReadAndCopyBGRA")},
                repetitions)
    print("200 TGA textures through getTexture, processor time: %.2f ms against read() + copy's %.2f ms: rate %.2f "
          "(aim >= 0.6)" % (m["textures"], m["baseline"], m["baseline"] / m["textures"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--rows", default=",".join(list(IN_PROCESS_ROWS) + ["tgacpu", "jpeg"]))
    options = parser.parse_args()
    for row in options.rows.split(","):
        if row == "jpeg":
            jpeg_row(options.build, options.repetitions)
        elif row == "tgacpu":
            tga_cpu_row(options.build, options.repetitions)
        else:
            in_process_row(options.build, options.repetitions, row)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
