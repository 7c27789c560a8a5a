// The pixel-format rows of desktop OpenGL and OpenGL ES contexts: on ES a
// format is created with its unsized internal format, on desktop with the
// sized one; a format the context cannot hold is stored in one it can
// (R8G8B8A8, R5G6B5, R5G5B5A1 or R8G8B8), or in none.
#include "glPixelFormatTable.h"

#include "openGL.h"

namespace orvane::video {

// Fills one record per pixel format, saying how it is stored as a texture, which format to render
// to instead, and which GL enumerants create and upload it. Context abilities are first reduced to
// booleans, then to shared render fallbacks, and the rows are written from those. A storage format
// is either EPF_UNKNOWN or a format whose own row stores itself, so one step from a format to its
// storage format reaches usable enumerants. Rows added later should keep that property.
void buildPixelFormatTable(SGLFormatRecord (&table)[EPF_UNKNOWN], u32 driverType, u32 glVersion,
                           const CGLExtensionSet& extensions) {
  const auto has = [&](u32 flag) { return extensions.hasExtension(flag); };
  // The version number decides only on desktop. On ES the abilities come from extension flags
  // alone, so a version of 300 does not by itself turn on half floats or integer textures.
  const u32 v = glVersion;
  // A driver type with none of these three bits counts as ES, so 0x01 is desktop while 0x02 and
  // 0x08 are ES.
  const bool es = (driverType & (0x01 | 0x20 | 0x40)) == 0;
  const bool desktop = !es;

  // Decides whether 8-bit RGBA can be rendered to; the fallbacks rtA, rtL and rtD below hang on
  // it.
  const bool rgba8RT = desktop || has(EGLEXT_OES_rgb8_rgba8) || has(EGLEXT_ARM_rgba8);
  const bool bgr = desktop || has(EGLEXT_NV_bgr);
  const bool bgra = desktop || has(EGLEXT_EXT_texture_format_BGRA8888) ||
                    has(EGLEXT_APPLE_texture_format_BGRA8888) || has(EGLEXT_IMG_texture_format_BGRA8888);
  // Before desktop 3.0, sRGB textures count only together with an sRGB framebuffer extension,
  // because these formats are rendered to as well. EGLEXT_EXT_sRGB suffices alone.
  const bool srgb = (desktop && v >= 300) ||
                    (has(EGLEXT_EXT_texture_sRGB) && (has(EGLEXT_ARB_framebuffer_sRGB) || has(EGLEXT_EXT_framebuffer_sRGB))) ||
                    has(EGLEXT_EXT_sRGB);
  const bool rgb10a2 = desktop || has(EGLEXT_EXT_texture_type_2_10_10_10_REV);
  // The full S3TC extension includes DXT1, but the DXT1 extension brings neither DXT3 nor DXT5,
  // which is why s3tc is kept apart.
  const bool dxt1 = has(EGLEXT_EXT_texture_compression_s3tc) || has(EGLEXT_EXT_texture_compression_dxt1);
  const bool s3tc = has(EGLEXT_EXT_texture_compression_s3tc);
  const bool srgbDxt = has(EGLEXT_NV_sRGB_formats) || has(EGLEXT_EXT_texture_sRGB);
  const bool pvrtc = has(EGLEXT_IMG_texture_compression_pvrtc);
  const bool pvrtcSrgb = has(EGLEXT_EXT_pvrtc_sRGB);
  const bool pvrtc2 = has(EGLEXT_IMG_texture_compression_pvrtc2);
  const bool etc1 = has(EGLEXT_OES_compressed_ETC1_RGB8_texture);
  const bool atc = has(EGLEXT_AMD_compressed_ATC_texture);
  const bool threeDc = has(EGLEXT_AMD_compressed_3DC_texture);
  const bool integer = (desktop && v >= 300) || has(EGLEXT_EXT_texture_integer);
  const bool half = es ? has(EGLEXT_OES_texture_half_float) : (v >= 300 || has(EGLEXT_ARB_half_float_pixel));
  const bool floats = es ? has(EGLEXT_OES_texture_float) : (v >= 300 || has(EGLEXT_ARB_texture_float));
  const bool floatRT = es ? has(EGLEXT_EXT_color_buffer_float) : (v >= 300 || has(EGLEXT_EXT_framebuffer_sRGB));
  // On ES the float target extension also admits half-float targets; the half-float one does not
  // admit 32-bit targets.
  const bool halfRT = es ? (has(EGLEXT_EXT_color_buffer_float) || has(EGLEXT_EXT_color_buffer_half_float))
                         : (v >= 300 || has(EGLEXT_EXT_framebuffer_sRGB));
  const bool depthTexture = desktop || has(EGLEXT_OES_depth_texture);
  const bool depthFloat = has(EGLEXT_ARB_depth_buffer_float) || has(EGLEXT_NV_depth_buffer_float);
  const bool packedDepthStencil = (desktop && v >= 300) || has(EGLEXT_EXT_packed_depth_stencil) ||
                                  has(EGLEXT_NV_packed_depth_stencil) || has(EGLEXT_OES_packed_depth_stencil);
  const bool d24 = has(EGLEXT_OES_depth24);
  const bool d32 = has(EGLEXT_OES_depth32);
  const bool s1 = has(EGLEXT_OES_stencil1);
  const bool s4 = has(EGLEXT_OES_stencil4);
  const bool s8 = has(EGLEXT_OES_stencil8);
  const bool nonLinear = has(EGLEXT_NV_depth_nonlinear);
  // Desktop contexts upload half floats as GL_HALF_FLOAT; GL_HALF_FLOAT_OES
  // is the ES enumerant.
  const u32 halfType = es ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;

  // Render formats: 16-bit on ES unless 8-bit RGBA targets exist.
  const u32 rt565 = es ? EPF_R5G6B5 : EPF_R8G8B8A8;
  const u32 rt4444 = es ? EPF_R4G4B4A4 : EPF_R8G8B8A8;
  const u32 rt5551 = es ? EPF_R5G5B5A1 : EPF_R8G8B8A8;
  // Fallback for formats with alpha: without 8-bit targets it drops to 16 bits but keeps an alpha
  // channel.
  const u32 rtA = rgba8RT ? EPF_R8G8B8A8 : EPF_R4G4B4A4;
  // Luminance needs no alpha, so the 16-bit choice spends those bits on colour.
  const u32 rtL = rgba8RT ? EPF_R8G8B8A8 : EPF_R5G6B5;
  // The ARM extension offers RGBA8 but not RGB8, so with it alone an RGB target is widened to four
  // channels.
  const u32 rtRGB = (desktop || has(EGLEXT_OES_rgb8_rgba8)) ? EPF_R8G8B8
                    : has(EGLEXT_ARM_rgba8)                 ? EPF_R8G8B8A8
                                                            : EPF_R5G6B5;
  const u32 rtD = rgba8RT ? EPF_R8G8B8 : EPF_R5G6B5;

  // Writes all seven fields, so nothing from an earlier build of the table remains. The arguments
  // are plain u32 values told apart by position only; two swapped ones still compile.
  const auto row = [&](u32 format, u32 storage, u32 render, u32 internal, u32 sized, u32 uploadFormat,
                       u32 uploadType, u32 renderBuffer) {
    // The table has EPF_UNKNOWN entries, so EPF_UNKNOWN itself is one past the end. A storage or
    // render format read from a record must be compared with it before it is used as an index.
    SGLFormatRecord& record = table[format];
    record.StorageFormat = static_cast<u16>(storage);
    record.RenderFormat = static_cast<u16>(render);
    record.InternalFormat = internal;
    record.SizedInternalFormat = sized;
    record.UploadFormat = uploadFormat;
    record.UploadType = uploadType;
    record.RenderBufferFormat = renderBuffer;
  };
  // Compressed formats: the sized internal format is the internal one, and
  // there is no upload format, type or render buffer.
  const auto compressedRow = [&](u32 format, u32 storage, u32 render, bool supported, u32 internal) {
    // When unsupported, both internal formats are 0 and only the storage format is useful: without
    // DXT1, the RGB DXT1 row names EPF_R5G6B5, whose own row has the enumerants.
    row(format, storage, render, supported ? internal : 0, supported ? internal : 0, 0, 0, 0);
  };
  // Zero marks an enumerant that is not available in this context.
  const auto when = [](bool condition, u32 value) { return condition ? value : 0u; };

  // The pattern of the plain rows: ES gets the unsized internal format, desktop the sized one, and
  // the sized name is recorded for both.
  row(EPF_L8, EPF_L8, es ? rtL : EPF_L8, es ? GL_LUMINANCE : GL_LUMINANCE8, GL_LUMINANCE8, GL_LUMINANCE,
      GL_UNSIGNED_BYTE, when(desktop, GL_LUMINANCE));
  // ES has no 16-bit luminance here, so the texels go into EPF_L8 and lose their low bits; all the
  // GL fields are 0.
  row(EPF_L16, desktop ? EPF_L16 : EPF_L8, es ? rtL : EPF_L8, when(desktop, GL_LUMINANCE16),
      when(desktop, GL_LUMINANCE16), when(desktop, GL_LUMINANCE), when(desktop, GL_UNSIGNED_SHORT), 0);
  row(EPF_A8, EPF_A8, EPF_R8G8B8A8, es ? GL_ALPHA : GL_ALPHA8, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 0);
  row(EPF_L8A8, EPF_L8A8, es ? rtA : EPF_L8A8, es ? GL_LUMINANCE_ALPHA : GL_LUMINANCE8_ALPHA8,
      GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, when(desktop, GL_LUMINANCE_ALPHA));
  // Desktop asks for GL_RGB5 below 4.20 and GL_RGB565 from there on: version 330 gives the former,
  // 450 the latter. The sized field is GL_RGB565 in either case.
  row(EPF_R5G6B5, EPF_R5G6B5, rt565, es ? GL_RGB : (v < 420 ? GL_RGB5 : GL_RGB565), GL_RGB565, GL_RGB,
      GL_UNSIGNED_SHORT_5_6_5, when(es, GL_RGB565));
  // GL_BGRA with the reversed type puts blue in the lowest four bits and alpha in the highest. ES
  // stores the format as EPF_R4G4B4A4, whose channel order differs, so texels must be rearranged
  // and not just copied.
  row(EPF_A4R4G4B4, es ? EPF_R4G4B4A4 : EPF_A4R4G4B4, rt4444, when(desktop, GL_RGBA4), when(desktop, GL_RGBA4),
      when(desktop, GL_BGRA), when(desktop, GL_UNSIGNED_SHORT_4_4_4_4_REV), 0);
  row(EPF_R4G4B4A4, EPF_R4G4B4A4, rt4444, es ? GL_RGBA : GL_RGBA4, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
      when(es, GL_RGBA4));
  // The same scheme with a single alpha bit on top; on ES the texels must again be rearranged,
  // here into EPF_R5G5B5A1.
  row(EPF_A1R5G5B5, es ? EPF_R5G5B5A1 : EPF_A1R5G5B5, rt5551, when(desktop, GL_RGB5_A1),
      when(desktop, GL_RGB5_A1), when(desktop, GL_BGRA), when(desktop, GL_UNSIGNED_SHORT_1_5_5_5_REV), 0);
  row(EPF_R5G5B5A1, EPF_R5G5B5A1, rt5551, es ? GL_RGBA : GL_RGB5_A1, GL_RGB5_A1, GL_RGBA,
      GL_UNSIGNED_SHORT_5_5_5_1, when(es, GL_RGB5_A1));
  row(EPF_R8G8B8, EPF_R8G8B8, rtRGB, es ? GL_RGB : GL_RGB8, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE,
      when(desktop || has(EGLEXT_OES_rgb8_rgba8), GL_RGB8));
  // Rendering uses the four-channel sRGB format, so this row has no render buffer format of its
  // own. Without sRGB support, storage falls to linear EPF_R8G8B8 and the sampler no longer
  // decodes the values.
  row(EPF_R8G8B8_SRGB, srgb ? EPF_R8G8B8_SRGB : EPF_R8G8B8, srgb ? EPF_R8G8B8A8_SRGB : rtD,
      when(srgb, es ? GL_SRGB : GL_SRGB8), when(srgb && desktop, GL_SRGB8), when(srgb, GL_SRGB),
      when(srgb, GL_UNSIGNED_BYTE), 0);
  // On desktop only the upload format carries the swapped order, the texture itself being GL_RGB8.
  // On ES the internal format has to equal the upload format, hence GL_BGR for both.
  row(EPF_B8G8R8, bgr ? EPF_B8G8R8 : EPF_R8G8B8, rtRGB, when(bgr, es ? GL_BGR : GL_RGB8),
      when(bgr, es ? GL_BGR : GL_RGB8), when(bgr, GL_BGR), when(bgr, GL_UNSIGNED_BYTE), 0);
  row(EPF_A8R8G8B8, es ? EPF_R8G8B8A8 : EPF_A8R8G8B8, EPF_R8G8B8A8, when(desktop, GL_RGBA8),
      when(desktop, GL_RGBA8), when(desktop, GL_BGRA), when(desktop, GL_UNSIGNED_INT_8_8_8_8), 0);
  // The Apple extension wants GL_RGBA as internal format with GL_BGRA uploads, while the others
  // take GL_BGRA for both. Apple's pairing wins when several are present.
  row(EPF_B8G8R8A8, bgra ? EPF_B8G8R8A8 : EPF_R8G8B8A8, rtA,
      when(bgra, es ? (has(EGLEXT_APPLE_texture_format_BGRA8888) ? GL_RGBA : GL_BGRA) : GL_RGBA8),
      when(bgra, es ? GL_BGRA8_EXT : GL_RGBA8), when(bgra, GL_BGRA), when(bgra, GL_UNSIGNED_BYTE), 0);
  row(EPF_R8G8B8A8, EPF_R8G8B8A8, rtA, es ? GL_RGBA : GL_RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
      when(rgba8RT, GL_RGBA8));
  row(EPF_R8G8B8A8_SRGB, srgb ? EPF_R8G8B8A8_SRGB : EPF_R8G8B8A8, srgb ? EPF_R8G8B8A8_SRGB : rtA,
      when(srgb, es ? GL_SRGB_ALPHA : GL_SRGB8_ALPHA8), when(srgb, GL_SRGB8_ALPHA8), when(srgb, GL_SRGB_ALPHA),
      when(srgb, GL_UNSIGNED_BYTE), when(srgb, GL_SRGB8_ALPHA8));
  row(EPF_A8B8G8R8, es ? EPF_R8G8B8A8 : EPF_A8B8G8R8, rtA, when(desktop, GL_RGBA8), when(desktop, GL_RGBA8),
      when(desktop, GL_RGBA), when(desktop, GL_UNSIGNED_INT_8_8_8_8), 0);
  // Used for textures only: even where the format is supported, rendering goes to an 8-bit or a
  // 5551 target.
  row(EPF_A2B10G10R10, rgb10a2 ? EPF_A2B10G10R10 : EPF_R8G8B8A8, rgba8RT ? EPF_R8G8B8A8 : EPF_R5G5B5A1,
      when(rgb10a2, es ? GL_RGBA : GL_RGB10_A2), when(rgb10a2, GL_RGB10_A2), when(rgb10a2, GL_RGBA),
      when(rgb10a2, GL_UNSIGNED_INT_2_10_10_10_REV), 0);

  compressedRow(EPF_COMPRESSED_RGB_S3TC_DXT1, dxt1 ? EPF_COMPRESSED_RGB_S3TC_DXT1 : EPF_R5G6B5, rt565, dxt1,
                GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
  // Falls in two steps: first to linear DXT1, which still takes the compressed blocks but loses
  // the sRGB decoding, then to uncompressed EPF_R5G6B5.
  compressedRow(EPF_COMPRESSED_SRGB_S3TC_DXT1,
                srgbDxt ? EPF_COMPRESSED_SRGB_S3TC_DXT1 : (dxt1 ? EPF_COMPRESSED_RGB_S3TC_DXT1 : EPF_R5G6B5), rt565,
                srgbDxt, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT);
  compressedRow(EPF_COMPRESSED_RGBA_S3TC_DXT1, dxt1 ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_R5G5B5A1, rt565, dxt1,
                GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
  // The last fallback is EPF_R5G5B5A1 because DXT1 alpha is a single bit, which this format can
  // hold.
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT1,
                srgbDxt ? EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT1
                        : (dxt1 ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_R5G5B5A1),
                rt5551, srgbDxt, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT);
  // DXT3 has four alpha bits per texel, so the fallback is EPF_R8G8B8A8, not a 5551 format. A
  // context with only the DXT1 extension ends up here too.
  compressedRow(EPF_COMPRESSED_RGBA_S3TC_DXT3, s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT3 : EPF_R8G8B8A8, rt4444, s3tc,
                GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT3,
                srgbDxt ? EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT3
                        : (s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT3 : EPF_R8G8B8A8),
                rt4444, srgbDxt, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT);
  compressedRow(EPF_COMPRESSED_RGBA_S3TC_DXT5, s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT5 : EPF_R8G8B8A8, rt4444, s3tc,
                GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5,
                srgbDxt ? EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5
                        : (s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT5 : EPF_R8G8B8A8),
                rt4444, srgbDxt, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT);

  const auto pvrtcStorage = [&](bool supported, u32 format, u32 fallback) {
    return supported ? format : fallback;
  };
  // Even the RGB variant falls back to a four-channel format, so code that unpacks it must supply
  // an alpha value.
  compressedRow(EPF_COMPRESSED_RGB_PVRTC_2BPP, pvrtcStorage(pvrtc, EPF_COMPRESSED_RGB_PVRTC_2BPP, EPF_R8G8B8A8),
                rt565, pvrtc, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
  compressedRow(EPF_COMPRESSED_RGBA_PVRTC_2BPP, pvrtcStorage(pvrtc, EPF_COMPRESSED_RGBA_PVRTC_2BPP, EPF_R8G8B8A8),
                rt4444, pvrtc, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
  compressedRow(EPF_COMPRESSED_RGB_PVRTC_4BPP, pvrtcStorage(pvrtc, EPF_COMPRESSED_RGB_PVRTC_4BPP, EPF_R8G8B8A8),
                rt565, pvrtc, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
  compressedRow(EPF_COMPRESSED_RGBA_PVRTC_4BPP, pvrtcStorage(pvrtc, EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_R8G8B8A8),
                rt4444, pvrtc, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG);
  // Without the sRGB extension the linear PVRTC format of the same bit rate is used, and without
  // any PVRTC the uncompressed one.
  compressedRow(EPF_COMPRESSED_SRGB_PVRTC_2BPP,
                pvrtcStorage(pvrtcSrgb, EPF_COMPRESSED_SRGB_PVRTC_2BPP,
                             pvrtc ? EPF_COMPRESSED_RGB_PVRTC_2BPP : EPF_R8G8B8A8),
                rt565, pvrtcSrgb, GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT);
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_PVRTC_2BPP,
                pvrtcStorage(pvrtcSrgb, EPF_COMPRESSED_SRGB_ALPHA_PVRTC_2BPP,
                             pvrtc ? EPF_COMPRESSED_RGBA_PVRTC_2BPP : EPF_R8G8B8A8),
                rt4444, pvrtcSrgb, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT);
  compressedRow(EPF_COMPRESSED_SRGB_PVRTC_4BPP,
                pvrtcStorage(pvrtcSrgb, EPF_COMPRESSED_SRGB_PVRTC_4BPP,
                             pvrtc ? EPF_COMPRESSED_RGB_PVRTC_4BPP : EPF_R8G8B8A8),
                rt565, pvrtcSrgb, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT);
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP,
                pvrtcStorage(pvrtcSrgb, EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP,
                             pvrtc ? EPF_COMPRESSED_RGBA_PVRTC_4BPP : EPF_R8G8B8A8),
                rt4444, pvrtcSrgb, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT);
  // PVRTC2 has no uncompressed fallback: an unsupported context reports EPF_UNKNOWN, meaning the
  // texture cannot be stored.
  compressedRow(EPF_COMPRESSED_RGBA_PVRTC2_2BPP, pvrtcStorage(pvrtc2, EPF_COMPRESSED_RGBA_PVRTC2_2BPP, EPF_UNKNOWN),
                rt4444, pvrtc2, GL_COMPRESSED_RGBA_PVRTC_2BPPV2_IMG);
  compressedRow(EPF_COMPRESSED_RGBA_PVRTC2_4BPP, pvrtcStorage(pvrtc2, EPF_COMPRESSED_RGBA_PVRTC2_4BPP, EPF_UNKNOWN),
                rt4444, pvrtc2, GL_COMPRESSED_RGBA_PVRTC_4BPPV2_IMG);
  // Needs both extensions. With PVRTC2 alone the linear variant is stored; with the sRGB extension
  // alone nothing is.
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP,
                pvrtcStorage(pvrtc2 && pvrtcSrgb, EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP,
                             pvrtc2 ? EPF_COMPRESSED_RGBA_PVRTC2_2BPP : EPF_UNKNOWN),
                rt4444, pvrtc2 && pvrtcSrgb, GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV2_IMG);
  compressedRow(EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP,
                pvrtcStorage(pvrtc2 && pvrtcSrgb, EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP,
                             pvrtc2 ? EPF_COMPRESSED_RGBA_PVRTC2_4BPP : EPF_UNKNOWN),
                rt4444, pvrtc2 && pvrtcSrgb, GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV2_IMG);
  compressedRow(EPF_COMPRESSED_RGB8_ETC, etc1 ? EPF_COMPRESSED_RGB8_ETC : EPF_R8G8B8, rt565, etc1,
                GL_ETC1_RGB8_OES);
  // The ATC and 3DC formats likewise end in EPF_UNKNOWN when their extension is absent.
  compressedRow(EPF_COMPRESSED_ATC_RGB, atc ? EPF_COMPRESSED_ATC_RGB : EPF_UNKNOWN, rt565, atc, GL_ATC_RGB_AMD);
  compressedRow(EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA, atc ? EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA : EPF_UNKNOWN,
                rt4444, atc, GL_ATC_RGBA_EXPLICIT_ALPHA_AMD);
  compressedRow(EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA,
                atc ? EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA : EPF_UNKNOWN, rt4444, atc,
                GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD);
  compressedRow(EPF_COMPRESSED_3DC_X, threeDc ? EPF_COMPRESSED_3DC_X : EPF_UNKNOWN, rt565, threeDc, GL_3DC_X_AMD);
  compressedRow(EPF_COMPRESSED_3DC_XY, threeDc ? EPF_COMPRESSED_3DC_XY : EPF_UNKNOWN, rt565, threeDc,
                GL_3DC_XY_AMD);

  row(EPF_RGBA32I, integer ? EPF_RGBA32I : EPF_R8G8B8A8, integer ? EPF_RGBA32I : rtA, when(integer, GL_RGBA32I),
      when(integer, GL_RGBA32I), when(integer, GL_RGBA_INTEGER), when(integer, GL_INT), when(integer, GL_RGBA32I));
  // Prefers half floats, then widens to 32 bits, and only then gives up the float range. On ES the
  // internal format is just GL_RGB, so the upload type alone says that the data are half floats.
  row(EPF_RGB16F, half ? EPF_RGB16F : (floats ? EPF_RGB32F : EPF_R8G8B8A8), halfRT ? EPF_RGB16F : rtD,
      when(half, es ? GL_RGB : GL_RGB16F), when(half, GL_RGB16F), when(half, GL_RGB), when(half, halfType),
      when(halfRT, GL_RGB16F));
  row(EPF_RGBA16F, half ? EPF_RGBA16F : (floats ? EPF_RGBA32F : EPF_R8G8B8A8), halfRT ? EPF_RGBA16F : rtA,
      when(half, es ? GL_RGBA : GL_RGBA16F), when(half, GL_RGBA16F), when(half, GL_RGBA), when(half, halfType),
      when(halfRT, GL_RGBA16F));
  // The reverse of the half-float rows: precision is cut to 16 bits before falling to 8-bit
  // channels.
  row(EPF_RGB32F, floats ? EPF_RGB32F : (half ? EPF_RGB16F : EPF_R8G8B8A8), floatRT ? EPF_RGB32F : rtL,
      when(floats, es ? GL_RGB : GL_RGB32F), when(floats, GL_RGB32F), when(floats, GL_RGB), when(floats, GL_FLOAT),
      when(floatRT, GL_RGB32F));
  row(EPF_RGBA32F, floats ? EPF_RGBA32F : (half ? EPF_RGBA16F : EPF_R8G8B8A8), floatRT ? EPF_RGBA32F : rtA,
      when(floats, es ? GL_RGBA : GL_RGBA32F), when(floats, GL_RGBA32F), when(floats, GL_RGBA),
      when(floats, GL_FLOAT), when(floatRT, GL_RGBA32F));
  // Luminance floats are not rendered to directly; a float target becomes EPF_RGBA32F, four times
  // the channels.
  row(EPF_LF, floats ? EPF_LF : EPF_L8, floatRT ? EPF_RGBA32F : rtL,
      when(floats, es ? GL_LUMINANCE : GL_LUMINANCE32F_ARB), when(floats, GL_LUMINANCE32F_ARB),
      when(floats, GL_LUMINANCE), when(floats, GL_FLOAT), 0);

  // Texture use and render buffer use part ways here: ES without depth textures reports storage
  // EPF_UNKNOWN but can still render to a 16-bit depth buffer.
  row(EPF_DEPTH16, depthTexture ? EPF_DEPTH16 : EPF_UNKNOWN, EPF_DEPTH16,
      when(depthTexture, es ? GL_DEPTH_COMPONENT : GL_DEPTH_COMPONENT16), when(depthTexture, GL_DEPTH_COMPONENT16),
      when(depthTexture, GL_DEPTH_COMPONENT), when(depthTexture, GL_UNSIGNED_SHORT), GL_DEPTH_COMPONENT16);
  // Exists as a render buffer only; as a texture it becomes ordinary EPF_DEPTH16. Support is told
  // by RenderFormat, as the render buffer enumerant is filled in either way.
  row(EPF_DEPTH16_NONLINEAR, depthTexture ? EPF_DEPTH16 : EPF_UNKNOWN,
      nonLinear ? EPF_DEPTH16_NONLINEAR : EPF_DEPTH16, 0, 0, 0, 0, GL_DEPTH_COMPONENT16_NONLINEAR_NV);
  // The ES 24-bit extension serves render buffers only, so a depth texture still drops to 16 bits
  // there.
  row(EPF_DEPTH24, desktop ? EPF_DEPTH24 : (depthTexture ? EPF_DEPTH16 : EPF_UNKNOWN),
      (desktop || d24) ? EPF_DEPTH24 : EPF_DEPTH16, when(desktop, GL_DEPTH_COMPONENT24),
      when(desktop, GL_DEPTH_COMPONENT24), when(desktop, GL_DEPTH_COMPONENT), when(desktop, GL_UNSIGNED_INT),
      when(desktop || d24, GL_DEPTH_COMPONENT24));
  row(EPF_DEPTH32, depthTexture ? EPF_DEPTH32 : EPF_UNKNOWN,
      (desktop || d32) ? EPF_DEPTH32 : (d24 ? EPF_DEPTH24 : EPF_DEPTH16),
      when(depthTexture, es ? GL_DEPTH_COMPONENT : GL_DEPTH_COMPONENT32), when(depthTexture, GL_DEPTH_COMPONENT32),
      when(depthTexture, GL_DEPTH_COMPONENT), when(depthTexture, GL_UNSIGNED_INT),
      when(desktop || d32, GL_DEPTH_COMPONENT32));
  row(EPF_DEPTH32F, depthFloat ? EPF_DEPTH32F : (depthTexture ? EPF_DEPTH32 : EPF_UNKNOWN),
      depthFloat ? EPF_DEPTH32F : (d32 ? EPF_DEPTH32 : (d24 ? EPF_DEPTH24 : EPF_DEPTH16)),
      when(depthFloat, GL_DEPTH_COMPONENT32F), when(depthFloat, GL_DEPTH_COMPONENT32F), GL_DEPTH_COMPONENT, GL_FLOAT,
      when(depthFloat, GL_DEPTH_COMPONENT32F));
  // All or nothing: without packed depth-stencil both formats are EPF_UNKNOWN, and a caller has to
  // pair separate depth and stencil formats itself.
  row(EPF_DEPTH24_STENCIL8, packedDepthStencil ? EPF_DEPTH24_STENCIL8 : EPF_UNKNOWN,
      packedDepthStencil ? EPF_DEPTH24_STENCIL8 : EPF_UNKNOWN,
      when(packedDepthStencil, es ? GL_DEPTH_STENCIL : GL_DEPTH24_STENCIL8),
      when(packedDepthStencil, GL_DEPTH24_STENCIL8), when(packedDepthStencil, GL_DEPTH_STENCIL),
      when(packedDepthStencil, GL_UNSIGNED_INT_24_8), when(packedDepthStencil, GL_DEPTH24_STENCIL8));
  // Stencil formats are never textures. A missing size goes to a larger one first: 1 bit tries 4,
  // then 8.
  row(EPF_STENCIL1, EPF_UNKNOWN,
      (desktop || s1) ? EPF_STENCIL1 : (s4 ? EPF_STENCIL4 : (s8 ? EPF_STENCIL8 : EPF_UNKNOWN)), 0, 0, 0, 0,
      when(desktop || s1, GL_STENCIL_INDEX1));
  // Tries 8 bits first and falls to 1 only when nothing larger exists, since fewer bits cannot
  // hold the same stencil values.
  row(EPF_STENCIL4, EPF_UNKNOWN,
      (desktop || s4) ? EPF_STENCIL4 : (s8 ? EPF_STENCIL8 : (s1 ? EPF_STENCIL1 : EPF_UNKNOWN)), 0, 0, 0, 0,
      when(desktop || s4, GL_STENCIL_INDEX4));
  // Only driver types with bit 0x02 need the extension for 8-bit stencil; the others have it
  // without asking.
  const bool stencil8 = (driverType & 0x02) == 0 || s8;
  row(EPF_STENCIL8, EPF_UNKNOWN,
      stencil8 ? EPF_STENCIL8 : (s4 ? EPF_STENCIL4 : (s1 ? EPF_STENCIL1 : EPF_UNKNOWN)), 0, 0, GL_STENCIL_INDEX,
      GL_UNSIGNED_BYTE, when(stencil8, GL_STENCIL_INDEX8));
}

}  // namespace orvane::video
