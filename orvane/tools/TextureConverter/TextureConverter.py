#!/usr/bin/env python3
"""The engine's texture converter: turns an image file into a DXT1 or DXT5
compressed DDS file through ImageMagick's DDS writer.

    TextureConverter.py -o OUTPUT -t dds -f DXT1|DXT5 [-m] INPUT

-m writes the full mip-map chain; without it the file holds level 0 only.
The exit status is 0 only when OUTPUT was written completely."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

FORMATS = {"DXT1": "dxt1", "DXT5": "dxt5"}


def parse(arguments):
    parser = argparse.ArgumentParser(prog="TextureConverter.py", add_help=True)
    parser.add_argument("-o", dest="output", required=True)
    parser.add_argument("-t", dest="type", required=True)
    parser.add_argument("-f", dest="format", required=True)
    parser.add_argument("-m", dest="mipmaps", action="store_true")
    parser.add_argument("input")
    return parser.parse_args(arguments)


def fail(message):
    sys.stderr.write("TextureConverter: %s\n" % message)
    return 1


def main(arguments):
    options = parse(arguments)
    if options.type.lower() != "dds":
        return fail("unsupported output type %r (only dds)" % options.type)
    compression = FORMATS.get(options.format.upper())
    if compression is None:
        return fail("unsupported format %r (DXT1 or DXT5)" % options.format)
    if not os.path.isfile(options.input):
        return fail("cannot read %r" % options.input)
    program = shutil.which("convert")
    if program is None:
        return fail("ImageMagick's convert is not installed")

    # Absolute paths, so that ImageMagick never reads a leading "-" as an
    # option or "name:" as a format prefix; "[0]" takes the first frame only.
    source = os.path.abspath(options.input) + "[0]"
    output = os.path.abspath(options.output)
    # The DDS goes to a file beside the output first, so that a failed run
    # leaves no partial output behind.
    handle, partial = tempfile.mkstemp(prefix=".converting.", dir=os.path.dirname(output))
    os.close(handle)
    umask = os.umask(0)
    os.umask(umask)
    os.chmod(partial, 0o666 & ~umask)
    try:
        command = [program, source, "-define", "dds:compression=" + compression]
        if not options.mipmaps:
            command += ["-define", "dds:mipmaps=0"]
        command.append("DDS:" + partial)
        result = subprocess.run(command, stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            return fail("ImageMagick failed with status %d" % result.returncode)
        with open(partial, "rb") as produced:
            if produced.read(4) != b"DDS ":
                return fail("ImageMagick wrote no DDS file")
        os.replace(partial, output)
        partial = None
    finally:
        if partial is not None and os.path.exists(partial):
            os.remove(partial)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
