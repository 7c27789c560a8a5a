// The one pixel conversion entry (formats, flips and quarter turns) and the
// image operations built on it: decompression of ETC1 and PVRTC, palette
// unpacking, rectangle copies with clipping, PVRTC block copies and
// box-filter resampling.
#pragma once

#include "orvane/core/dimension2d.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "texturePixelFormat.h"

namespace orvane::video::pixel_format {

// Converts width x height pixels of srcFormat at src into dstFormat at dst.
// Pitches are signed byte counts from one row to the next; 0 is the format's
// natural pitch (for rotations 1 and 3 the destination's natural pitch is
// that of a row of height pixels). flip reads the source rows from the last
// one up; rotation turns the result by quarter turns (1 counter-clockwise,
// 2 half, 3 clockwise; taken modulo 4), after the flip. For rotations 1 and 3
// the destination is height pixels wide and width pixels tall. The source may
// be the destination (same pitch and row size). Compressed buffers hold at
// least computeSize bytes. True when the destination was written; failures
// are logged.
bool convert(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch, u32 width,
             u32 height, bool flip = false, u32 rotation = 0);

// The same-format path of convert, with its pitches already resolved.
bool copy(u32 format, const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 width, u32 height, bool flip,
          u32 rotation);

// The paths convert chooses among; each takes convert's arguments with the
// pitches already resolved and the pair of formats convert gives it.
// Formats of one component type: each destination element copied from one
// source element.
bool convertBySwizzle(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                      u32 width, u32 height, bool flip, u32 rotation);
// Colour to L8, L8A8 or L16 by the weights 0.3, 0.59 and 0.11.
bool convertToLuminance(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                        u32 width, u32 height, bool flip, u32 rotation);
// Sources of three bytes per pixel.
bool convertFrom24Bit(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                      u32 width, u32 height, bool flip, u32 rotation);
// Any pair of integer formats whose pixels fit one 8-, 16- or 32-bit word.
bool convertPacked(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                   u32 width, u32 height, bool flip, u32 rotation);
// Compressed sources: ETC1 (and sRGB ETC as ETC1) and PVRTC of the first
// version; the others are refused.
bool decompress(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                u32 width, u32 height, bool flip, u32 rotation);

// Decodes ETC1 blocks (rows of ceil(width / 4) blocks, srcPitch apart) into
// pixels of three bytes, red, green, blue; only pixels inside the image are
// written. With flip the last image row is written first.
bool decodeETC1(const void* src, s32 srcPitch, void* dst, s32 dstPitch, u32 width, u32 height, bool flip);

// Expands rows of palette indexes (bitsPerPixel of 1, 2, 4 or 8, packed from
// the most significant bit) into copies of the palette's entries, which are
// pixels of paletteFormat (1, 2 or 4 bytes). An index at or beyond
// paletteSize takes entry 0. With flip the destination is filled from the
// last row up. Pitches of 0 are the natural ones.
bool unpackPalette(const void* src, s32 srcPitch, u8 bitsPerPixel, u32 paletteFormat, const void* palette,
                   u32 paletteSize, void* dst, s32 dstPitch, u32 width, u32 height, bool flip);

// Copies srcRect of the source to dstPos of the destination, converting the
// format, clipped to the source, to the destination and to clipRect (null:
// the whole destination). PVRTC images are copied only into the same format,
// by whole blocks; other compressed images only from rectangles that start on
// a block. Pitches of 0 are the natural ones.
void copyRect(const void* src, u32 srcFormat, s32 srcPitch, const core::dimension2di& srcSize, void* dst,
              u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::position2di& dstPos,
              const core::recti& srcRect, const core::recti* clipRect);
// The whole source.
void copyRect(const void* src, u32 srcFormat, s32 srcPitch, const core::dimension2di& srcSize, void* dst,
              u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::position2di& dstPos);

// Scales srcRect of the source into a size.Width x size.Height rectangle at
// dstPos of the destination, clipped to the destination and to clipRect
// (null: the whole destination). The whole source rectangle is squeezed into
// the part that remains. Compressed formats copy nothing.
void copyRectScaled(const void* src, u32 srcFormat, s32 srcPitch, const core::recti& srcRect, void* dst,
                    u32 dstFormat, s32 dstPitch, const core::dimension2di& dstSize, const core::dimension2di& size,
                    const core::position2di& dstPos, const core::recti* clipRect);

// Box-filter scaling of a whole image; bias is added to every weighted
// channel sum before it is divided by the weights. Equal sizes with bias 0
// are a plain convert. Pitches of 0 are the natural ones.
void resample(const void* src, u32 srcWidth, u32 srcHeight, u32 srcFormat, s32 srcPitch, void* dst, u32 dstWidth,
              u32 dstHeight, u32 dstFormat, s32 dstPitch, s32 bias);

// Moves the 8-byte blocks that cover the rectangle left, top, right, bottom
// of a PVRTC image (widened to whole blocks) to the block at dstX, dstY of
// another image of the same format, each from its twiddled place in the
// source grid to its twiddled place in the destination grid. Both grids must
// be powers of two; blocks that fall outside either grid are not moved.
void copyPVRTCBlocks(u32 format, const void* src, u32 srcWidth, u32 srcHeight, s32 left, s32 top, s32 right,
                     s32 bottom, void* dst, u32 dstWidth, u32 dstHeight, s32 dstX, s32 dstY);

// The PVRTC formats of both versions, whose blocks are stored twiddled.
bool isPVRTC(u32 format);

// The storage index of block (x, y) in a twiddled grid of widthInBlocks x
// heightInBlocks blocks.
u32 getTwiddledIndex(u32 widthInBlocks, u32 heightInBlocks, u32 x, u32 y);

}  // namespace orvane::video::pixel_format
