#!/usr/bin/python3
# Makes the GUI's built-in font: a 128 x 128 Windows BMP of 4 bits per pixel
# whose glyphs (characters 32 to 126) are marked the way CGUIFont reads font
# images: pixel 0 is the upper-left marker colour, pixel 1 the lower-right
# marker colour, pixel 2 the background. The glyphs are DejaVu Sans (Debian
# package fonts-dejavu-core; Bitstream Vera licence with the DejaVu changes in
# the public domain), drawn at 11 pixels and cut to one ink colour.
#
# Writes builtInFont.bmp and ../CGUIBuiltInFont.cpp (the same bytes as an
# array). Needs python3-pil. Run it from anywhere:
#   /usr/bin/python3 orvane/source/orvane/gui/builtInFont/makeBuiltInFont.py
import os
import struct

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 11
SIDE = 128
UNUSED, UPPER_LEFT, LOWER_RIGHT, BACKGROUND, INK = range(5)
PALETTE = [(0, 0, 0), (255, 0, 0), (0, 0, 255), (128, 128, 128), (255, 255, 255)]
# Coverage from which an anti-aliased pixel becomes ink.
THRESHOLD = 100


def layout(font):
    ascent, descent = font.getmetrics()
    height = ascent + descent
    pixels = [[UNUSED] * SIDE for _ in range(SIDE)]
    x, y = 0, 0
    for code in range(32, 127):
        glyph = chr(code)
        width = max(3, int(round(font.getlength(glyph))) + 1)
        if x + width > SIDE - 1:
            x, y = 0, y + height + 1
        if y + height > SIDE - 1:
            raise SystemExit("the glyphs do not fit the image")
        cell = Image.new("L", (width, height), 0)
        ImageDraw.Draw(cell).text((0, 0), glyph, font=font, fill=255)
        for cy in range(height):
            for cx in range(width):
                pixels[y + cy][x + cx] = INK if cell.getpixel((cx, cy)) >= THRESHOLD else BACKGROUND
        pixels[y][x] = UPPER_LEFT
        pixels[y + height][x + width] = LOWER_RIGHT
        x += width
    # CGUIFont takes the marker and background colours from the first pixels.
    pixels[0][1] = LOWER_RIGHT
    pixels[0][2] = BACKGROUND
    return pixels


def bmp(pixels):
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        for x in range(0, SIDE, 2):
            data.append((row[x] << 4) | row[x + 1])
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 4, 0, len(data), 2835, 2835, len(PALETTE), 0)
    return header + info + palette + bytes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    image = bmp(layout(ImageFont.truetype(FONT, SIZE)))
    with open(os.path.join(here, "builtInFont.bmp"), "wb") as out:
        out.write(image)
    lines = []
    for start in range(0, len(image), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in image[start:start + 16]) + ",")
    source = (
        "// The GUI's built-in font image, made by builtInFont/makeBuiltInFont.py\n"
        "// (DejaVu Sans, Bitstream Vera licence): do not edit by hand.\n"
        "#include \"CGUIBuiltInFont.h\"\n\n"
        "namespace orvane::gui {\n\n"
        "const u8 BUILT_IN_FONT_DATA[BUILT_IN_FONT_DATA_SIZE] = {\n" + "\n".join(lines) + "\n};\n\n"
        "}  // namespace orvane::gui\n")
    with open(os.path.join(here, "..", "CGUIBuiltInFont.cpp"), "w") as out:
        out.write(source)
    print(len(image), "bytes")


if __name__ == "__main__":
    main()
