// The pixel-by-pixel conversion paths: integer formats whose pixels fit one
// word (each destination component built from the source word by shifts,
// bit replication or an expansion table), three-byte sources, and colour to
// luminance. Every mask, shift and form is chosen once per call; the inner
// loops are instantiated per pixel size.
#include <algorithm>
#include <vector>

#include "orvane/os.h"
#include "texturePixelConversion.h"
#include "texturePixelWalk.h"

namespace orvane::video::pixel_format {

namespace {

using namespace detail;

// How one component of the destination word is made from the source word:
// Narrow moves the top bits that fit (or puts a narrower component in the
// top bits of a wider one); Replicate widens a component by repeating its
// top bits below it; Table widens 1-, 2- and 4-bit components through the
// expansion tables.
enum class EForm { Narrow, Replicate, Table };

struct SComponent {
  u32 dstMask = 0;
  u32 srcMask = 0;
  u32 srcShift = 0;
  u32 dstShift = 0;
  // Replicate: the top bits repeated below the component.
  u32 topMask = 0;
  u32 topShift = 0;
  u32 lowShift = 0;
  // Table: the finished term of every component value.
  u32 table[16] = {};
};

struct SWordRecipe {
  SComponent components[4];  // red, green, blue, alpha
  // The destination's alpha bits when the source has no alpha (opaque).
  u32 alphaFill = 0;
};

struct SWidths {
  u32 s, d, sMask, sShift, dMask, dShift;
};

SWidths widthsOf(const SPixelFormatDesc& source, const SPixelFormatDesc& destination, u32 c) {
  return {source.componentBits[c], destination.componentBits[c], source.masks[c],
          source.componentShift[c], destination.masks[c], destination.componentShift[c]};
}

// Narrow form: no source mask is applied, the destination mask keeps the bits
// that land in place; a component the source lacks (width 0) takes the low
// bits of the source word.
SComponent narrowComponent(const SWidths& w) {
  SComponent c;
  if (w.d == 0 || w.dMask == 0) return c;
  c.dstMask = w.dMask;
  c.srcShift = w.sShift;
  c.dstShift = w.dShift;
  if (w.d < w.s)
    c.srcShift += w.s - w.d;
  else if (w.s < w.d && w.d <= 2 * w.s)
    c.dstShift += w.d - w.s;
  return c;
}

// Replicate form: v = (p & mask) >> shift widened to (v << (d - s)) |
// (v >> (2s - d)). Components of equal or smaller width are moved as the
// narrow form moves them; one the source lacks is 0.
SComponent replicateComponent(const SWidths& w) {
  SComponent c;
  if (w.d == 0 || w.dMask == 0 || w.s == 0) return c;
  c.dstMask = w.dMask;
  c.srcMask = w.sMask;
  c.srcShift = w.sShift;
  c.dstShift = w.dShift;
  if (w.d <= w.s) {
    c.srcShift += w.s - w.d;
  } else {
    c.dstShift += w.d - w.s;
    if (w.d <= 2 * w.s) {
      const u32 repeat = 2 * w.s - w.d;
      c.topMask = w.sMask & (w.sMask << repeat);
      c.topShift = w.sShift + repeat;
      c.lowShift = w.dShift;
    }
  }
  return c;
}

bool tableFits(const SWidths& w) {
  return w.d == 0 || w.dMask == 0 || ((w.s == 0 || w.s == 1 || w.s == 2 || w.s == 4) && w.d <= 16);
}

SComponent tableComponent(const SWidths& w) {
  SComponent c;
  if (w.d == 0 || w.dMask == 0 || w.s == 0) return c;
  c.dstMask = w.dMask;
  c.srcMask = w.sMask;
  c.srcShift = w.sShift;
  for (u32 v = 0; v < 16; ++v) c.table[v] = (u32(expandComponent(v, w.s, w.d)) << w.dShift) & w.dMask;
  return c;
}

SComponent makeComponent(EForm form, const SWidths& w) {
  switch (form) {
    case EForm::Replicate: return replicateComponent(w);
    case EForm::Table: return tableComponent(w);
    default: return narrowComponent(w);
  }
}

// Widening is decided by green for the colours and by alpha for alpha, with
// a component the source lacks counted as wide as the destination's.
EForm widenForm(const SPixelFormatDesc& source, const SPixelFormatDesc& destination, u32 c) {
  const u32 d = destination.componentBits[c];
  const u32 s = source.componentBits[c] != 0 ? source.componentBits[c] : d;
  if (d == 0 || s >= d) return EForm::Narrow;
  return d > 2 * s ? EForm::Table : EForm::Replicate;
}

// The forms are lowered where they do not fit: the tables hold 1-, 2- and
// 4-bit values only, so a group with another width widens by replication
// instead (no pair of the format table needs it).
SWordRecipe makeRecipe(const SPixelFormatDesc& source, const SPixelFormatDesc& destination, EForm& colour,
                       EForm& alpha) {
  for (u32 c = 0; c < 3 && colour == EForm::Table; ++c)
    if (!tableFits(widthsOf(source, destination, c))) colour = EForm::Replicate;
  if (alpha == EForm::Table && !tableFits(widthsOf(source, destination, 3))) alpha = EForm::Replicate;
  SWordRecipe recipe;
  for (u32 c = 0; c < 3; ++c) recipe.components[c] = makeComponent(colour, widthsOf(source, destination, c));
  recipe.components[3] = makeComponent(alpha, widthsOf(source, destination, 3));
  if ((destination.flags & EPFF_ALPHA) && !(source.flags & EPFF_ALPHA)) recipe.alphaFill = destination.masks[3];
  return recipe;
}

template <EForm F>
inline u32 term(const SComponent& c, u32 p) {
  if constexpr (F == EForm::Narrow) {
    return ((p >> c.srcShift) << c.dstShift) & c.dstMask;
  } else if constexpr (F == EForm::Replicate) {
    return ((((p & c.srcMask) >> c.srcShift) << c.dstShift) | (((p & c.topMask) >> c.topShift) << c.lowShift)) &
           c.dstMask;
  } else {
    return c.table[((p & c.srcMask) >> c.srcShift) & 15];
  }
}

template <EForm Colour, EForm Alpha>
inline u32 convertWord(const SWordRecipe& r, u32 p) {
  return term<Colour>(r.components[0], p) | term<Colour>(r.components[1], p) | term<Colour>(r.components[2], p) |
         term<Alpha>(r.components[3], p) | r.alphaFill;
}

template <u32 SrcBytes, u32 DstBytes, EForm Colour, EForm Alpha>
bool convertWords(const SWordRecipe& recipe, const SRequest& q) {
  return applyPixelOp<SrcBytes, DstBytes>(q, [&recipe](const u8* s, u8* d) {
    storeWord<DstBytes>(d, convertWord<Colour, Alpha>(recipe, loadWord<SrcBytes>(s)));
  });
}

template <u32 SrcBytes, u32 DstBytes, EForm Colour>
bool withAlphaForm(EForm alpha, const SWordRecipe& recipe, const SRequest& q) {
  switch (alpha) {
    case EForm::Narrow: return convertWords<SrcBytes, DstBytes, Colour, EForm::Narrow>(recipe, q);
    case EForm::Replicate: return convertWords<SrcBytes, DstBytes, Colour, EForm::Replicate>(recipe, q);
    default: return convertWords<SrcBytes, DstBytes, Colour, EForm::Table>(recipe, q);
  }
}

template <u32 SrcBytes, u32 DstBytes>
bool withForms(EForm colour, EForm alpha, const SWordRecipe& recipe, const SRequest& q) {
  switch (colour) {
    case EForm::Narrow: return withAlphaForm<SrcBytes, DstBytes, EForm::Narrow>(alpha, recipe, q);
    case EForm::Replicate: return withAlphaForm<SrcBytes, DstBytes, EForm::Replicate>(alpha, recipe, q);
    default: return withAlphaForm<SrcBytes, DstBytes, EForm::Table>(alpha, recipe, q);
  }
}

template <u32 SrcBytes>
bool withDestinationBytes(u32 dstBytes, EForm colour, EForm alpha, const SWordRecipe& recipe, const SRequest& q) {
  switch (dstBytes) {
    case 1: return withForms<SrcBytes, 1>(colour, alpha, recipe, q);
    case 2: return withForms<SrcBytes, 2>(colour, alpha, recipe, q);
    case 3: return withForms<SrcBytes, 3>(colour, alpha, recipe, q);
    case 4: return withForms<SrcBytes, 4>(colour, alpha, recipe, q);
    default: return false;
  }
}

bool isWordType(E_PIXEL_COMPONENT_TYPE type) { return type == EPCT_U8 || type == EPCT_U16 || type == EPCT_U32; }

// When every component's term depends on that component's bits alone, the
// terms of all its values are tabled once per call and each pixel is four
// look-ups: the same words, without the shifts and masks per pixel.
constexpr u32 LOOKUP_BITS = 10;

struct SLookupRecipe {
  u32 shift[4];
  u32 mask[4];  // of the component value, after the shift
  std::vector<u32> terms[4];
  u32 alphaFill;
};

bool contiguous(u32 mask, u32 bits, u32 shift) {
  return bits <= 32 && shift + bits <= 32 && u64(mask) == ((u64(1) << bits) - 1) << shift;
}

u32 termOf(EForm form, const SComponent& c, u32 p) {
  switch (form) {
    case EForm::Replicate: return term<EForm::Replicate>(c, p);
    case EForm::Table: return term<EForm::Table>(c, p);
    default: return term<EForm::Narrow>(c, p);
  }
}

bool makeLookupRecipe(const SPixelFormatDesc& source, const SPixelFormatDesc& destination, EForm colour,
                      EForm alpha, const SWordRecipe& recipe, SLookupRecipe& lookup) {
  lookup.alphaFill = recipe.alphaFill;
  for (u32 c = 0; c < 4; ++c) {
    const SWidths w = widthsOf(source, destination, c);
    const EForm form = c == 3 ? alpha : colour;
    lookup.shift[c] = 0;
    lookup.mask[c] = 0;
    lookup.terms[c].assign(1, 0);
    // No bits, or bits the alpha fill sets anyway.
    if (w.dMask == 0 || (c == 3 && recipe.alphaFill == w.dMask)) continue;
    // The narrow form reads past a component it more than doubles, and a
    // component the source lacks is the low bits of the whole word.
    if (w.s == 0 || w.s > LOOKUP_BITS || (form == EForm::Narrow && w.d > 2 * w.s)) return false;
    if (!contiguous(w.sMask, w.s, w.sShift) || !contiguous(w.dMask, w.d, w.dShift)) return false;
    lookup.shift[c] = w.sShift;
    lookup.mask[c] = (1u << w.s) - 1;
    lookup.terms[c].resize(size_t(1) << w.s);
    for (u32 v = 0; v < lookup.terms[c].size(); ++v) lookup.terms[c][v] = termOf(form, recipe.components[c], v << w.sShift);
  }
  return true;
}

template <u32 SrcBytes, u32 DstBytes>
bool convertByLookup(const SLookupRecipe& lookup, const SRequest& q) {
  const u32* t0 = lookup.terms[0].data();
  const u32* t1 = lookup.terms[1].data();
  const u32* t2 = lookup.terms[2].data();
  const u32* t3 = lookup.terms[3].data();
  const u32 s0 = lookup.shift[0], s1 = lookup.shift[1], s2 = lookup.shift[2], s3 = lookup.shift[3];
  const u32 m0 = lookup.mask[0], m1 = lookup.mask[1], m2 = lookup.mask[2], m3 = lookup.mask[3];
  const u32 fill = lookup.alphaFill;
  return applyPixelOp<SrcBytes, DstBytes>(q, [=](const u8* s, u8* d) {
    const u32 p = loadWord<SrcBytes>(s);
    storeWord<DstBytes>(d, t0[(p >> s0) & m0] | t1[(p >> s1) & m1] | t2[(p >> s2) & m2] | t3[(p >> s3) & m3] | fill);
  });
}

template <u32 SrcBytes>
bool lookupToDestinationBytes(u32 dstBytes, const SLookupRecipe& lookup, const SRequest& q) {
  switch (dstBytes) {
    case 1: return convertByLookup<SrcBytes, 1>(lookup, q);
    case 2: return convertByLookup<SrcBytes, 2>(lookup, q);
    case 3: return convertByLookup<SrcBytes, 3>(lookup, q);
    case 4: return convertByLookup<SrcBytes, 4>(lookup, q);
    default: return false;
  }
}

// Runs the family member of the two pixel sizes and the two forms, through
// the tables when the image is large enough to repay them.
bool convertByRecipe(u32 srcFormat, u32 dstFormat, EForm colour, EForm alpha, const SRequest& q) {
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  const SWordRecipe recipe = makeRecipe(source, destination, colour, alpha);
  if (q.width == 0 || q.height == 0) return true;
  const u32 dstBytes = destination.bytesPerUnit;
  SLookupRecipe lookup;
  if (u64(q.width) * q.height >= 4096 && makeLookupRecipe(source, destination, colour, alpha, recipe, lookup)) {
    switch (source.bytesPerUnit) {
      case 1: return lookupToDestinationBytes<1>(dstBytes, lookup, q);
      case 2: return lookupToDestinationBytes<2>(dstBytes, lookup, q);
      case 3: return lookupToDestinationBytes<3>(dstBytes, lookup, q);
      case 4: return lookupToDestinationBytes<4>(dstBytes, lookup, q);
      default: return false;
    }
  }
  switch (source.bytesPerUnit) {
    case 1: return withDestinationBytes<1>(dstBytes, colour, alpha, recipe, q);
    case 2: return withDestinationBytes<2>(dstBytes, colour, alpha, recipe, q);
    case 3: return withDestinationBytes<3>(dstBytes, colour, alpha, recipe, q);
    case 4: return withDestinationBytes<4>(dstBytes, colour, alpha, recipe, q);
    default: return false;
  }
}

// Luminance: 0.3 red + 0.59 green + 0.11 blue, each component first scaled
// to 0..1, summed in single precision in that order (green and red first).
enum class ELuminance { L8, L8A8, L16 };

struct SLuminanceRecipe {
  u32 mask[3], shift[3];
  f32 k[3];
  u32 alphaMask, alphaShift, alphaMax;
};

template <u32 SrcBytes, ELuminance Kind>
bool convertLuminanceWords(const SLuminanceRecipe& r, const SRequest& q) {
  const auto op = [&r](const u8* s, u8* d) {
    const u32 p = loadWord<SrcBytes>(s);
    const f32 red = f32((p & r.mask[0]) >> r.shift[0]);
    const f32 green = f32((p & r.mask[1]) >> r.shift[1]);
    const f32 blue = f32((p & r.mask[2]) >> r.shift[2]);
    const f32 lum = (r.k[1] * green + r.k[0] * red) + r.k[2] * blue;
    if constexpr (Kind == ELuminance::L16) {
      storeWord<2>(d, u32(std::min(lum * 65535.0f, 65535.0f)));
    } else {
      d[0] = u8(std::min(lum * 255.0f, 255.0f));
      if constexpr (Kind == ELuminance::L8A8)
        d[1] = r.alphaMax ? u8(((p & r.alphaMask) >> r.alphaShift) * 255u / r.alphaMax) : 255;
    }
  };
  return applyPixelOp<SrcBytes, Kind == ELuminance::L8 ? 1 : 2>(q, op);
}

template <u32 SrcBytes>
bool luminanceFrom(ELuminance kind, const SLuminanceRecipe& r, const SRequest& q) {
  switch (kind) {
    case ELuminance::L8: return convertLuminanceWords<SrcBytes, ELuminance::L8>(r, q);
    case ELuminance::L8A8: return convertLuminanceWords<SrcBytes, ELuminance::L8A8>(r, q);
    default: return convertLuminanceWords<SrcBytes, ELuminance::L16>(r, q);
  }
}

}  // namespace

bool convertPacked(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                   u32 width, u32 height, bool flip, u32 rotation) {
  if (!isWordType(getPixelWordType(srcFormat)) || !isWordType(getPixelWordType(dstFormat))) return false;
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  return convertByRecipe(srcFormat, dstFormat, widenForm(source, destination, 1), widenForm(source, destination, 3),
                         {src, srcPitch, dst, dstPitch, width, height, flip, rotation});
}

bool convertFrom24Bit(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                      u32 width, u32 height, bool flip, u32 rotation) {
  if (getDesc(srcFormat).bytesPerUnit != 3 || !isWordType(getPixelWordType(dstFormat))) return false;
  // Only A2B10G10R10 has colour wider than the source's bytes.
  const EForm colour = getDesc(dstFormat).componentBits[1] <= 8 ? EForm::Narrow : EForm::Replicate;
  return convertByRecipe(srcFormat, dstFormat, colour, EForm::Narrow,
                         {src, srcPitch, dst, dstPitch, width, height, flip, rotation});
}

bool convertToLuminance(u32 srcFormat, const void* src, s32 srcPitch, u32 dstFormat, void* dst, s32 dstPitch,
                        u32 width, u32 height, bool flip, u32 rotation) {
  const SPixelFormatDesc& source = getDesc(srcFormat);
  const SPixelFormatDesc& destination = getDesc(dstFormat);
  const E_PIXEL_COMPONENT_TYPE word = getPixelWordType(srcFormat);
  const bool pairHandled = (word == EPCT_U16 || word == EPCT_U32) &&
                           (destination.componentType == EPCT_U8 || destination.componentType == EPCT_U16) &&
                           (destination.flags & EPFF_LUMINANCE) && source.bytesPerUnit >= 2 &&
                           source.bytesPerUnit <= 4;
  // Sources without red, green or blue (depth, stencil) have nothing to
  // weigh.
  const bool hasColour = source.masks[0] && source.masks[1] && source.masks[2];
  if (!pairHandled || !hasColour) {
    os::log("conversion to luminance from float format not implemented yet", ELL_ERROR);
    return false;
  }
  static constexpr f32 WEIGHTS[3] = {0.3f, 0.59f, 0.11f};
  SLuminanceRecipe r{};
  for (u32 c = 0; c < 3; ++c) {
    r.mask[c] = source.masks[c];
    r.shift[c] = source.componentShift[c];
    r.k[c] = WEIGHTS[c] / f32(source.masks[c] >> source.componentShift[c]);
  }
  if (source.flags & EPFF_ALPHA) {
    r.alphaMask = source.masks[3];
    r.alphaShift = source.componentShift[3];
    r.alphaMax = source.masks[3] >> source.componentShift[3];
  }
  const ELuminance kind = destination.componentType == EPCT_U16 ? ELuminance::L16
                          : destination.componentCount >= 2    ? ELuminance::L8A8
                                                               : ELuminance::L8;
  const SRequest q{src, srcPitch, dst, dstPitch, width, height, flip, rotation};
  if (width == 0 || height == 0) return true;
  switch (source.bytesPerUnit) {
    case 2: return luminanceFrom<2>(kind, r, q);
    case 3: return luminanceFrom<3>(kind, r, q);
    default: return luminanceFrom<4>(kind, r, q);
  }
}

}  // namespace orvane::video::pixel_format
