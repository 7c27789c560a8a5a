// Pixel formats: every descriptor row as the format tables list it, the
// printed names, and the size, mask, word-type, swizzle and byte-order queries
// at the edges that loaders meet.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

namespace pf = pixel_format;

// One row of the format table, written as the table writes it.
struct SFormatRow {
  // Compared letter by letter with what getName() prints, and also the key that finds the matching
  // row of LAYOUT_ROWS, so it must be spelt exactly as printed.
  const char* name;
  // Comma-separated names turned into bits by flagsFromText(). "-" is no known name there, so it
  // yields 0.
  const char* flags;  // "A, C, sRGB" or "-"
  const char* type;   // "U8" ... "none"
  u32 components;
  // Counts storage per texel, also for block formats: DXT1 stores 16 texels in 8 bytes, which is
  // 64 / 16 = 4 bits.
  u32 bitsPerPixel;
  // Bytes of one whole block, or of one pixel where the block is 1x1x1. PVRTC at 2 bits has 8 * 4
  // texels, so 64 bits or 8 bytes. STENCIL1 and STENCIL4 need less than a byte and still list 1.
  u32 bytesPerUnit;
  const char* block;  // "4x4x1"
  // The smallest byte size an image of the format takes, with 0 for no such limit. It matters for
  // PVRTC, where a 4 x 4 image fits in one 8-byte block but still counts as 32 bytes.
  u32 minimum;
};

// The position of a row is the number of its format: the tests index this array with the enum
// value and formatNamed() returns the index. A new format has to be inserted at the same place as
// in the enum, since a row in the wrong place shifts the ones after it.
const SFormatRow FORMAT_ROWS[] = {
    {"L8", "L", "U8", 1, 8, 1, "1x1x1", 0},
    {"L16", "L", "U16", 1, 16, 2, "1x1x1", 0},
    {"A8", "A", "U8", 1, 8, 1, "1x1x1", 0},
    {"L8A8", "A, L", "U8", 2, 16, 2, "1x1x1", 0},
    {"R5G6B5", "P", "U16", 3, 16, 2, "1x1x1", 0},
    {"A4R4G4B4", "A, P", "U16", 4, 16, 2, "1x1x1", 0},
    {"R4G4B4A4", "A, P", "U16", 4, 16, 2, "1x1x1", 0},
    {"B4G4R4A4", "A, P", "U16", 4, 16, 2, "1x1x1", 0},
    {"A1R5G5B5", "A, P", "U16", 4, 16, 2, "1x1x1", 0},
    {"R5G5B5A1", "A, P", "U16", 4, 16, 2, "1x1x1", 0},
    {"R8G8B8", "-", "U8", 3, 24, 3, "1x1x1", 0},
    {"R8G8B8_SRGB", "sRGB", "U8", 3, 24, 3, "1x1x1", 0},
    {"B8G8R8", "-", "U8", 3, 24, 3, "1x1x1", 0},
    {"A8R8G8B8", "A", "U8", 4, 32, 4, "1x1x1", 0},
    {"B8G8R8A8", "A", "U8", 4, 32, 4, "1x1x1", 0},
    {"R8G8B8A8", "A", "U8", 4, 32, 4, "1x1x1", 0},
    {"R8G8B8A8_SRGB", "A, sRGB", "U8", 4, 32, 4, "1x1x1", 0},
    {"A8B8G8R8", "A", "U8", 4, 32, 4, "1x1x1", 0},
    {"B8G8R8X8", "A", "U8", 4, 32, 4, "1x1x1", 0},
    {"A2B10G10R10", "A, P", "U32", 4, 32, 4, "1x1x1", 0},
    {"COMPRESSED_RGB_S3TC_DXT1", "C", "U8", 3, 4, 8, "4x4x1", 0},
    {"COMPRESSED_SRGB_S3TC_DXT1", "C, sRGB", "U8", 3, 4, 8, "4x4x1", 0},
    {"COMPRESSED_RGBA_S3TC_DXT1", "A, C", "U8", 4, 4, 8, "4x4x1", 0},
    {"COMPRESSED_SRGB_ALPHA_S3TC_DXT1", "A, C, sRGB", "U8", 4, 4, 8, "4x4x1", 0},
    {"COMPRESSED_RGBA_S3TC_DXT3", "A, C", "U8", 4, 8, 16, "4x4x1", 0},
    {"COMPRESSED_SRGB_ALPHA_S3TC_DXT3", "A, C, sRGB", "U8", 4, 8, 16, "4x4x1", 0},
    {"COMPRESSED_RGBA_S3TC_DXT5", "A, C", "U8", 4, 8, 16, "4x4x1", 0},
    {"COMPRESSED_SRGB_ALPHA_S3TC_DXT5", "A, C, sRGB", "U8", 4, 8, 16, "4x4x1", 0},
    {"COMPRESSED_RGB_PVRTC_2BPP", "C", "U8", 3, 2, 8, "8x4x1", 32},
    {"COMPRESSED_RGBA_PVRTC_2BPP", "A, C", "U8", 4, 2, 8, "8x4x1", 32},
    {"COMPRESSED_RGB_PVRTC_4BPP", "C", "U8", 3, 4, 8, "4x4x1", 32},
    {"COMPRESSED_RGBA_PVRTC_4BPP", "A, C", "U8", 4, 4, 8, "4x4x1", 32},
    {"COMPRESSED_SRGB_PVRTC_2BPP", "C, sRGB", "U8", 3, 2, 8, "8x4x1", 32},
    {"COMPRESSED_SRGB_ALPHA_PVRTC_2BPP", "A, C, sRGB", "U8", 4, 2, 8, "8x4x1", 32},
    {"COMPRESSED_SRGB_PVRTC_4BPP", "C, sRGB", "U8", 3, 4, 8, "4x4x1", 32},
    {"COMPRESSED_SRGB_ALPHA_PVRTC_4BPP", "A, C, sRGB", "U8", 4, 4, 8, "4x4x1", 32},
    {"COMPRESSED_RGBA_PVRTC2_2BPP", "A, C", "U8", 4, 2, 8, "8x4x1", 32},
    {"COMPRESSED_RGBA_PVRTC2_4BPP", "A, C", "U8", 4, 4, 8, "4x4x1", 32},
    {"COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP", "A, C, sRGB", "U8", 4, 2, 8, "8x4x1", 32},
    {"COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP", "A, C, sRGB", "U8", 4, 4, 8, "4x4x1", 32},
    {"COMPRESSED_RGB8_ETC", "C", "U8", 3, 4, 8, "4x4x1", 8},
    {"COMPRESSED_SRGB8_ETC", "C, sRGB", "U8", 3, 4, 8, "4x4x1", 8},
    {"COMPRESSED_ATC_RGB", "C", "U8", 3, 4, 8, "4x4x1", 8},
    {"COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA", "A, C", "U8", 4, 8, 16, "4x4x1", 16},
    {"OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA", "A, C", "U8", 4, 8, 16, "4x4x1", 16},
    {"COMPRESSED_3DC_X", "C", "U8", 1, 4, 8, "4x4x1", 8},
    {"COMPRESSED_3DC_XY", "C", "U8", 2, 8, 16, "4x4x1", 16},
    {"RGBA32I", "A", "U32", 4, 128, 16, "1x1x1", 0},
    {"RGB16F", "F", "F16", 3, 48, 6, "1x1x1", 0},
    {"RGBA16F", "A, F", "F16", 4, 64, 8, "1x1x1", 0},
    {"RGB32F", "F", "F32", 3, 96, 12, "1x1x1", 0},
    {"RGBA32F", "A, F", "F32", 4, 128, 16, "1x1x1", 0},
    {"EPF_LF", "F, L", "F32", 1, 32, 4, "1x1x1", 0},
    {"DEPTH16", "D", "U16", 1, 16, 2, "1x1x1", 0},
    {"DEPTH16_NONLINEAR", "D", "U16", 1, 16, 2, "1x1x1", 0},
    {"DEPTH24", "D, P", "U32", 1, 32, 4, "1x1x1", 0},
    {"DEPTH32", "D", "U32", 1, 32, 4, "1x1x1", 0},
    {"DEPTH32F", "D", "F32", 1, 32, 4, "1x1x1", 0},
    {"DEPTH24_STENCIL8", "D, S, P", "U32", 2, 32, 4, "1x1x1", 0},
    {"STENCIL1", "S, P", "none", 1, 1, 1, "1x1x1", 0},
    {"STENCIL4", "S, P", "none", 1, 4, 1, "1x1x1", 0},
    {"STENCIL8", "S", "U8", 1, 8, 1, "1x1x1", 0},
};
// Keeps FORMAT_ROWS[format] inside the array for each format below EPF_UNKNOWN. It notices a
// missing or an extra row but not two swapped ones; those fail in the name comparison of
// DescriptorMatchesTheTable.
static_assert(sizeof(FORMAT_ROWS) / sizeof(FORMAT_ROWS[0]) == EPF_UNKNOWN);

// The component layout of one uncompressed format, as its table writes it.
struct SLayoutRow {
  // Rows are found by this name and not by position, because the compressed formats have no row
  // here and the indexes therefore differ from the format numbers.
  const char* name;
  // Red, green, blue and alpha in that order. Luminance formats repeat their one mask in the first
  // three places, and DEPTH24_STENCIL8 uses the first two for depth and stencil.
  u32 masks[4];
  const char* widths;   // "8/8/8/0"
  // How far the component lies above bit 0. Green of R5G6B5 has the mask 0x7E0, which is the six
  // bits 0x3F moved up by 5, so its width is 6 and its shift 5.
  const char* shifts;   // "0/0/0/0"
  // Which array element of a pixel holds the component, "-" if no element holds it alone. In L8A8
  // grey is element 0 for red, green and blue alike, and alpha is element 1.
  const char* indexes;  // "0/0/0/-"
};

// Formats of more than 32 bits per pixel, such as RGB16F with 48, have zero masks and are
// described by widths and indexes alone. Formats that pack several components into one word are
// the opposite case: they have masks and shifts, but "-" for each index.
const SLayoutRow LAYOUT_ROWS[] = {
    {"L8", {0xFF, 0xFF, 0xFF, 0}, "8/8/8/0", "0/0/0/0", "0/0/0/-"},
    {"L16", {0xFFFF, 0xFFFF, 0xFFFF, 0}, "16/16/16/0", "0/0/0/0", "0/0/0/-"},
    {"A8", {0, 0, 0, 0xFF}, "0/0/0/8", "0/0/0/0", "-/-/-/0"},
    {"L8A8", {0xFF, 0xFF, 0xFF, 0xFF00}, "8/8/8/8", "0/0/0/8", "0/0/0/1"},
    {"R5G6B5", {0xF800, 0x7E0, 0x1F, 0}, "5/6/5/0", "11/5/0/0", "-/-/-/-"},
    {"A4R4G4B4", {0xF00, 0xF0, 0xF, 0xF000}, "4/4/4/4", "8/4/0/12", "-/-/-/-"},
    {"R4G4B4A4", {0xF000, 0xF00, 0xF0, 0xF}, "4/4/4/4", "12/8/4/0", "-/-/-/-"},
    {"B4G4R4A4", {0xF0, 0xF00, 0xF000, 0xF}, "4/4/4/4", "4/8/12/0", "-/-/-/-"},
    {"A1R5G5B5", {0x7C00, 0x3E0, 0x1F, 0x8000}, "5/5/5/1", "10/5/0/15", "-/-/-/-"},
    {"R5G5B5A1", {0xF800, 0x7C0, 0x3E, 0x1}, "5/5/5/1", "11/6/1/0", "-/-/-/-"},
    {"R8G8B8", {0xFF, 0xFF00, 0xFF0000, 0}, "8/8/8/0", "0/8/16/0", "0/1/2/-"},
    {"R8G8B8_SRGB", {0xFF, 0xFF00, 0xFF0000, 0}, "8/8/8/0", "0/8/16/0", "0/1/2/-"},
    {"B8G8R8", {0xFF0000, 0xFF00, 0xFF, 0}, "8/8/8/0", "16/8/0/0", "2/1/0/-"},
    {"A8R8G8B8", {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, "8/8/8/8", "8/16/24/0", "1/2/3/0"},
    {"B8G8R8A8", {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "8/8/8/8", "16/8/0/24", "2/1/0/3"},
    {"R8G8B8A8", {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, "8/8/8/8", "0/8/16/24", "0/1/2/3"},
    {"R8G8B8A8_SRGB", {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, "8/8/8/8", "0/8/16/24", "0/1/2/3"},
    {"A8B8G8R8", {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, "8/8/8/8", "24/16/8/0", "3/2/1/0"},
    {"B8G8R8X8", {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, "8/8/8/8", "16/8/0/24", "2/1/0/3"},
    {"A2B10G10R10", {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, "10/10/10/2", "0/10/20/30", "-/-/-/-"},
    {"RGBA32I", {0, 0, 0, 0}, "32/32/32/32", "0/0/0/0", "0/1/2/3"},
    {"RGB16F", {0, 0, 0, 0}, "16/16/16/0", "0/0/0/0", "0/1/2/-"},
    {"RGBA16F", {0, 0, 0, 0}, "16/16/16/16", "0/0/0/0", "0/1/2/3"},
    {"RGB32F", {0, 0, 0, 0}, "32/32/32/0", "0/0/0/0", "0/1/2/-"},
    {"RGBA32F", {0, 0, 0, 0}, "32/32/32/32", "0/0/0/0", "0/1/2/3"},
    {"EPF_LF", {0xFFFF, 0xFFFF, 0xFFFF, 0}, "32/32/32/0", "0/0/0/0", "0/0/0/-"},
    {"DEPTH16", {0xFFFF, 0, 0, 0}, "16/0/0/0", "0/0/0/0", "0/-/-/-"},
    {"DEPTH16_NONLINEAR", {0xFFFF, 0, 0, 0}, "16/0/0/0", "0/0/0/0", "0/-/-/-"},
    {"DEPTH24", {0xFFFFFF00, 0, 0, 0}, "24/0/0/0", "8/0/0/0", "0/-/-/-"},
    {"DEPTH32", {0xFFFFFFFF, 0, 0, 0}, "32/0/0/0", "0/0/0/0", "0/-/-/-"},
    {"DEPTH32F", {0xFFFFFFFF, 0, 0, 0}, "32/0/0/0", "0/0/0/0", "0/-/-/-"},
    {"DEPTH24_STENCIL8", {0xFFFFFF00, 0xFF, 0, 0}, "24/8/0/0", "8/0/0/0", "-/-/-/-"},
    {"STENCIL1", {0xFFFFFFFE, 0, 0, 0}, "1/0/0/0", "0/0/0/0", "-/-/-/-"},
    {"STENCIL4", {0xFFFFFFF8, 0, 0, 0}, "4/0/0/0", "0/0/0/0", "-/-/-/-"},
    {"STENCIL8", {0xFFFFFFF0, 0, 0, 0}, "8/0/0/0", "0/0/0/0", "0/-/-/-"},
};

// Ors together the bits of the names in the list: "A, C, sRGB" gives 0x01 | 0x08 | 0x80 = 0x89. A
// name that is not in NAMES adds nothing and raises no failure, so a misspelt flag in a row shows
// up only as a difference from the descriptor.
u32 flagsFromText(const std::string& text) {
  // The bits are plain numbers and not the engine's constants, so renumbering a flag in the engine
  // makes the descriptor comparison fail instead of passing unnoticed.
  static const std::pair<const char*, u32> NAMES[] = {{"A", 0x01}, {"F", 0x02}, {"L", 0x04},
                                                       {"C", 0x08}, {"D", 0x10}, {"S", 0x20},
                                                       {"P", 0x40}, {"sRGB", 0x80}};
  u32 flags = 0;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    // Splitting "A, C" at the comma leaves " C", which would match no name. If the item is blank
    // throughout, find_first_not_of() returns npos and the whole item is erased.
    item.erase(0, item.find_first_not_of(' '));
    for (const auto& [name, bit] : NAMES)
      if (item == name) flags |= bit;
  }
  return flags;
}

// Maps the text to the numeric component type. "none" is 255 and not the next number after F32, so
// the list has a gap between 4 and 255.
u32 typeFromText(const std::string& text) {
  static const std::pair<const char*, u32> TYPES[] = {{"U8", 0},  {"U16", 1}, {"U32", 2},
                                                       {"F16", 3}, {"F32", 4}, {"none", 255}};
  for (const auto& [name, type] : TYPES)
    if (text == name) return type;
  // Records a failure without stopping the test. The 0 returned afterwards is also the value of
  // U8, so this message is what tells a wrong table entry from a real U8.
  ADD_FAILURE() << "no component type " << text;
  return 0;
}

// "a/b/c/d" with "-" for 255.
std::vector<u32> quadFromText(const std::string& text) {
  // Collects one number per piece, so "5/6/5/0" becomes {5, 6, 5, 0} and "0/0/0/-" becomes {0, 0,
  // 0, 255}. Text that is neither "-" nor a number makes std::stoul throw, which ends the test as
  // failed.
  std::vector<u32> values;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, '/')) values.push_back(item == "-" ? 255u : std::stoul(item));
  return values;
}

// Widens the bytes so that they compare with the result of quadFromText() and print as numbers in
// a failure, not as characters. The parameter is really a pointer: the caller must supply four
// elements, nothing checks it.
std::vector<u32> quad(const u8 values[4]) { return {values[0], values[1], values[2], values[3]}; }

// Searches the rows from the front, and the index of the hit is the format itself because the rows
// stand in enum order.
u32 formatNamed(const std::string& name) {
  for (u32 format = 0; format < EPF_UNKNOWN; ++format)
    if (name == FORMAT_ROWS[format].name) return format;
  ADD_FAILURE() << "no format " << name;
  // One past the last row, so a failed search cannot be mistaken for an existing format.
  return EPF_UNKNOWN;
}

class PixelFormatRow : public ::testing::TestWithParam<u32> {};

TEST_P(PixelFormatRow, DescriptorMatchesTheTable) {
  const u32 format = GetParam();
  const SFormatRow& row = FORMAT_ROWS[format];
  const SPixelFormatDesc& desc = pf::getDesc(format);
  EXPECT_STREQ(pf::getName(format), row.name);
  EXPECT_EQ(desc.flags, flagsFromText(row.flags));
  EXPECT_EQ(desc.componentType, typeFromText(row.type));
  EXPECT_EQ(desc.componentCount, row.components);
  EXPECT_EQ(desc.bitsPerPixel, row.bitsPerPixel);
  EXPECT_EQ(desc.bytesPerUnit, row.bytesPerUnit);
  // Joined into one text so that it compares with the table's notation and a failure shows all
  // three dimensions at once.
  const std::string block = std::to_string(desc.blockWidth) + "x" + std::to_string(desc.blockHeight) + "x" +
                            std::to_string(desc.blockDepth);
  EXPECT_EQ(block, row.block);
  EXPECT_EQ(desc.minimumSize, row.minimum);

  // Block formats have no component that can be addressed by itself, so the descriptor must hold
  // zeros and the index 255. The return is needed because LAYOUT_ROWS lists no compressed format
  // and the lookup below would fail.
  if (desc.flags & EPFF_COMPRESSED) {
    for (u32 i = 0; i < 4; ++i) {
      EXPECT_EQ(desc.masks[i], 0u);
      EXPECT_EQ(desc.componentBits[i], 0u);
      EXPECT_EQ(desc.componentShift[i], 0u);
      EXPECT_EQ(desc.componentIndex[i], 255u);
    }
    return;
  }
  const SLayoutRow* layout = nullptr;
  for (const SLayoutRow& candidate : LAYOUT_ROWS)
    if (std::string(candidate.name) == row.name) layout = &candidate;
  // ASSERT and not EXPECT, since the lines below dereference the pointer. An uncompressed format
  // added without a layout row stops here with its name.
  ASSERT_NE(layout, nullptr) << row.name;
  // The masks need 32 bits each, so they cannot go through quad(), which takes bytes, and are
  // compared one by one.
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(desc.masks[i], layout->masks[i]) << "component " << i;
  EXPECT_EQ(quad(desc.componentBits), quadFromText(layout->widths));
  EXPECT_EQ(quad(desc.componentShift), quadFromText(layout->shifts));
  EXPECT_EQ(quad(desc.componentIndex), quadFromText(layout->indexes));
}

// Range() leaves out its end, so the last format tested is EPF_UNKNOWN - 1 and each one runs as a
// test of its own.
INSTANTIATE_TEST_SUITE_P(EveryFormat, PixelFormatRow, ::testing::Range(0u, u32(EPF_UNKNOWN)),
                         [](const ::testing::TestParamInfo<u32>& info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores; the printed names meet that, and the number in front
                           // shows the enum value, as in "4_R5G6B5".
                           return std::to_string(info.param) + "_" + FORMAT_ROWS[info.param].name;
                         });

TEST(PixelFormat, UnknownAndOutOfRangeFormatsHaveTheEmptyDescriptor) {
  // The value just after the last format, the next one, and the largest u32: a lookup has to check
  // the range before it indexes a table.
  for (u32 format : {u32(EPF_UNKNOWN), 63u, 0xFFFFFFFFu}) {
    const SPixelFormatDesc& desc = pf::getDesc(format);
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(desc.bytesPerUnit, 0u);
    EXPECT_EQ(quad(desc.componentIndex), (std::vector<u32>{255, 255, 255, 255}));
    // The dimensions cannot be negative, so a sum of 0 proves that all three are 0. A size query
    // must therefore answer 0 for such a format without dividing by the block dimensions.
    EXPECT_EQ(desc.blockWidth + desc.blockHeight + desc.blockDepth, 0);
    EXPECT_STREQ(pf::getName(format), "unknown");
    EXPECT_EQ(pf::computeSize(format, 16, 16), 0u);
  }
}

TEST(PixelFormat, NameTableHoldsTheSixtyTwoPrintedNames) {
  const char* const* names = pf::getNameTable();
  // The enum constant begins with COMPRESSED but the printed name does not. Code that looks a
  // format up by text has to use the printed spelling.
  EXPECT_STREQ(names[EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA], "OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA");
  EXPECT_STREQ(names[EPF_LF], "EPF_LF");
  // The same entries by number, which pins the enum values themselves: moving a format would
  // change these indexes even if constant and name still agreed.
  EXPECT_STREQ(names[44], "OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA");
  EXPECT_STREQ(names[52], "EPF_LF");
  EXPECT_STREQ(names[61], "STENCIL8");
  // The entry after the last format is null, so a caller can walk the table without knowing the
  // count.
  EXPECT_EQ(names[62], nullptr);
  // The members other parts of the system write by name.
  EXPECT_EQ(formatNamed("R8G8B8"), u32(EPF_R8G8B8));
  EXPECT_EQ(formatNamed("R8G8B8A8"), u32(EPF_R8G8B8A8));
  EXPECT_EQ(formatNamed("DEPTH24"), u32(EPF_DEPTH24));
  EXPECT_EQ(formatNamed("DEPTH16"), u32(EPF_DEPTH16));
  // Pins the count of formats. Adding one changes this number together with the rows of
  // FORMAT_ROWS.
  EXPECT_EQ(u32(EPF_UNKNOWN), 62u);
}

// The pitch rounds up to whole blocks for compressed formats: width 5 in DXT5 needs two 4-wide
// blocks of 16 bytes, so 32. For uncompressed formats it works in bits and rounds down: 12 pixels
// of STENCIL1 are 12 / 8 = 1 byte.
TEST(PixelFormat, RowAndImageSizesAtTheirEdges) {
  // A compressed image never takes less than one block, so 1 x 1 in DXT1 is 8 bytes. Where the
  // format has a larger minimum size that one wins: 4 x 4 in PVRTC 4 bpp is one block of 8 bytes,
  // but the answer is 32.
  struct Case {
    const char* what;
    // Each mip level halves the sides and stops at 1. Level 3 of 16 x 4 is 2 x 1 pixels, 8 bytes;
    // with the last argument true the width stays 16, giving 64. Level 40 exceeds the bits of a
    // u32, so a plain shift by the level would be undefined; the sides must still come out as 1.
    u32 result;
    u32 expected;
  } cases[] = {
      {"pitch R8G8B8 width 5", pf::computePitch(EPF_R8G8B8, 5), 15},
      {"pitch DXT5 width 5: two blocks", pf::computePitch(EPF_COMPRESSED_RGBA_S3TC_DXT5, 5), 32},
      {"pitch PVRTC 2 bpp width 8", pf::computePitch(EPF_COMPRESSED_RGB_PVRTC_2BPP, 8), 8},
      {"pitch STENCIL1 width 12 drops the remainder", pf::computePitch(EPF_STENCIL1, 12), 1},
      {"size PVRTC 4 bpp 4 x 4 takes the minimum", pf::computeSize(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 4), 32},
      {"size DXT1 1 x 1", pf::computeSize(EPF_COMPRESSED_RGBA_S3TC_DXT1, 1, 1), 8},
      {"size ETC1 1 x 1", pf::computeSize(EPF_COMPRESSED_RGB8_ETC, 1, 1), 8},
      {"volume R8G8B8A8 4 x 2 x 3", pf::computeVolumeSize(EPF_R8G8B8A8, 4, 2, 3), 96},
      {"level 3 of 16 x 4", pf::computeMipLevelSize(EPF_R8G8B8A8, 16, 4, 3, false), 8},
      {"level 3 of 16 x 4 keeping the width", pf::computeMipLevelSize(EPF_R8G8B8A8, 16, 4, 3, true), 64},
      {"level 1 of a 4 x 4 x 4 volume", pf::computeMipLevelSize(EPF_R8G8B8A8, 4, 4, 4, 1, false), 32},
      {"level 40 is one pixel", pf::computeMipLevelSize(EPF_R8G8B8A8, 16, 4, 40, false), 4},
      {"chain of 3 levels of 4 x 4", pf::computeMipChainSize(EPF_R8G8B8A8, 4, 4, 3, false), 64 + 16 + 4},
      {"chain of no level", pf::computeMipChainSize(EPF_R8G8B8A8, 4, 4, 0, false), 0},
      {"chain of 2 levels of 4 x 4 x 2", pf::computeMipChainSize(EPF_R8G8B8A8, 4, 4, 2, 2, false), 128 + 16},
  };
  // The depth of a volume is halved like the other sides. The chain of 4 x 4 x 2 has 4 * 4 * 2 * 4
  // = 128 bytes and then 2 * 2 * 1 * 4 = 16. A chain of no level is 0, not the size of the base
  // image.
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// A header claiming 65535 x 65535 texels of 16 bytes needs more than 32 bits:
// the 64-bit form says how much, the 32-bit form never wraps to a small size.
TEST(PixelFormat, HostileSizesDoNotWrap) {
  // 68717379600 bytes. The first factor is widened to u64 so that the whole product is computed in
  // 64 bits; 65535 * 65535 alone already overflows an int.
  const u64 exact = u64(65535) * 65535 * 16;
  EXPECT_EQ(pf::computeSize64(EPF_RGBA32F, 65535, 65535), exact);
  // The 32-bit form saturates at the largest u32. A caller can thus take 0xFFFFFFFF as "too
  // large", where a wrapped value would look like a usable allocation size.
  EXPECT_EQ(pf::computeSize(EPF_RGBA32F, 65535, 65535), 0xFFFFFFFFu);
  EXPECT_EQ(pf::computeVolumeSize64(EPF_RGBA32F, 65535, 65535, 2), 2 * exact);
  EXPECT_EQ(pf::computeMipLevelSize64(EPF_RGBA32F, 65535, 65535, 1, 0, false), exact);
  // The base level alone equals exact, so adding the smaller ones must exceed it; a sum that
  // wrapped would not.
  EXPECT_GT(pf::computeMipChainSize64(EPF_RGBA32F, 65535, 65535, 1, 16, false), exact);
  // The sum over the levels saturates as well, not only the size of each level.
  EXPECT_EQ(pf::computeMipChainSize(EPF_RGBA32F, 65535, 65535, 16, false), 0xFFFFFFFFu);
  EXPECT_EQ(pf::computePitch(EPF_RGBA32F, 0xFFFFFFFFu), 0xFFFFFFFFu);
  // About 2 to the power of 100 bytes, too much even for 64 bits: the 64-bit form saturates too,
  // at all ones.
  EXPECT_EQ(pf::computeVolumeSize64(EPF_RGBA32F, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), ~u64(0));
}

TEST(PixelFormat, FindsTheFirstFormatWithTheMasks) {
  EXPECT_EQ(pf::findFormatByMasks(0xF800, 0x7E0, 0x1F, 0), EPF_R5G6B5);
  EXPECT_EQ(pf::findFormatByMasks(0xF0, 0xF00, 0xF000, 0xF), EPF_B4G4R4A4);
  // B8G8R8X8 has the same four masks but a higher number, so the search in enum order must return
  // B8G8R8A8.
  EXPECT_EQ(pf::findFormatByMasks(0xFF0000, 0xFF00, 0xFF, 0xFF000000), EPF_B8G8R8A8);
  // Several formats have four zero masks, both the compressed ones and the wide ones such as
  // RGBA32F. DXT1 without alpha is the first of them, so zero masks do not give EPF_UNKNOWN.
  EXPECT_EQ(pf::findFormatByMasks(0, 0, 0, 0), EPF_COMPRESSED_RGB_S3TC_DXT1);
  EXPECT_EQ(pf::findFormatByMasks(0x1, 0x2, 0x4, 0x8), EPF_UNKNOWN);
}

// The word type is the one that can hold a whole pixel, which differs from the component type:
// L8A8 has byte components but a 16-bit word. The three bytes of R8G8B8 still answer a 32-bit
// word, so a reader stepping by word size would go wrong. RGBA16F with 64 bits has no such word.
TEST(PixelFormat, PixelWordTypes) {
  struct Case {
    E_PIXEL_FORMAT format;
    E_PIXEL_COMPONENT_TYPE word;
  } cases[] = {
      {EPF_L8A8, EPCT_U16},       {EPF_R8G8B8, EPCT_U32},      {EPF_B8G8R8A8, EPCT_U32},
      {EPF_R5G6B5, EPCT_U16},     {EPF_A2B10G10R10, EPCT_U32}, {EPF_RGBA16F, EPCT_NONE},
      {EPF_L8, EPCT_U8},          {EPF_DEPTH32F, EPCT_F32},    {EPF_STENCIL4, EPCT_NONE},
      {EPF_DEPTH24_STENCIL8, EPCT_U32},
  };
  for (const Case& c : cases) EXPECT_EQ(pf::getPixelWordType(c.format), c.word) << pf::getName(c.format);
}

// Entry i of the map names the source element that goes into destination element i. From R8G8B8A8
// to A8R8G8B8, element 0 of the destination is alpha, which is element 3 of the source, so the map
// starts with 3.
TEST(PixelFormat, SwizzleMapsNameTheSourceElementOfEachDestinationElement) {
  // In L8A8 red, green and blue share element 0. If all three were mapped, blue would be written
  // last and leave 2 there; the expected 0 shows that only red counts.
  struct Case {
    E_PIXEL_FORMAT source;
    E_PIXEL_FORMAT destination;
    std::vector<u32> expected;  // the caller filled the map with 9 first
  } cases[] = {
      {EPF_B8G8R8A8, EPF_R8G8B8A8, {2, 1, 0, 3}},
      {EPF_R8G8B8A8, EPF_A8R8G8B8, {3, 0, 1, 2}},
      // Grey is copied into red, green and blue; L8 has no alpha to copy.
      {EPF_L8, EPF_R8G8B8A8, {0, 0, 0, 9}},
      // Into luminance only red and alpha are mapped.
      {EPF_R8G8B8A8, EPF_L8A8, {0, 3, 9, 9}},
      // Packed destinations have no elements: nothing is written.
      {EPF_R8G8B8A8, EPF_R5G6B5, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    // 9 is no element number, so each 9 left afterwards marks an entry that makeSwizzleMap() did
    // not write. A caller has to fill the map with its own defaults first.
    u8 map[4] = {9, 9, 9, 9};
    pf::makeSwizzleMap(c.source, c.destination, map);
    EXPECT_EQ(quad(map), c.expected) << pf::getName(c.source) << " to " << pf::getName(c.destination);
  }
}

TEST(PixelFormat, SwapsSixteenBitElementsInPlace) {
  u8 data[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  // Source and destination are the same buffer, so both bytes of a pair have to be read before
  // either is written.
  EXPECT_TRUE(pf::swapByteOrder(EPF_R5G6B5, data, 6, false, data));
  const u8 expected[6] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05};
  EXPECT_EQ(std::memcmp(data, expected, 6), 0);
}

// The swap unit is the component, not the pixel: RGBA32F has 16-byte pixels, yet 6 bytes already
// contain one 4-byte element to swap. The two bytes that form no full element are copied in their
// order.
TEST(PixelFormat, SwapsThirtyTwoBitElementsAndCopiesTheTail) {
  const u8 source[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  // The filler differs from each source byte, so a tail that was not copied would show as 0xEE.
  u8 destination[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_TRUE(pf::swapByteOrder(EPF_RGBA32F, source, 6, false, destination));
  const u8 expected[6] = {0x04, 0x03, 0x02, 0x01, 0x05, 0x06};
  EXPECT_EQ(std::memcmp(destination, expected, 6), 0);

  // A 16-bit format with an odd byte count: the last byte is copied too.
  u8 odd[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_TRUE(pf::swapByteOrder(EPF_DEPTH16, source, 3, false, odd));
  const u8 expectedOdd[3] = {0x02, 0x01, 0x03};
  EXPECT_EQ(std::memcmp(odd, expectedOdd, 3), 0);
}

// A return of false means that nothing was written, so the caller still has to copy the data
// itself if the destination is a different buffer.
TEST(PixelFormat, DoesNotSwapBytesOfByteOrCompressedFormats) {
  u8 data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(pf::swapByteOrder(EPF_R8G8B8A8, data, 4, false, data));
  EXPECT_FALSE(pf::swapByteOrder(EPF_COMPRESSED_RGBA_S3TC_DXT1, data, 4, false, data));
  // EPF_RGBA32F is swapped when the fourth argument is false; here true alone makes the call
  // refuse.
  EXPECT_FALSE(pf::swapByteOrder(EPF_RGBA32F, data, 4, true, data));
  EXPECT_FALSE(pf::swapByteOrder(EPF_RGBA32F, nullptr, 4, false, data));
  const u8 unchanged[4] = {1, 2, 3, 4};
  // One comparison is enough for the four calls, because each of them was given data as its
  // destination.
  EXPECT_EQ(std::memcmp(data, unchanged, 4), 0);
}

// Widening repeats the bit pattern: binary 10 becomes 1010... = 0xAAAA in 16 bits, and 01 becomes
// 0x55 in 8. The largest narrow value thus gives the largest wide one, which a plain shift would
// not do: 0xF shifted to 8 bits is 0xF0.
TEST(PixelFormat, ExpandsNarrowComponents) {
  EXPECT_EQ(pf::expandComponent(1, 1, 16), 0xFFFF);
  // The target width need not be a power of two: one bit repeated five times is 0x1F.
  EXPECT_EQ(pf::expandComponent(1, 1, 5), 0x1F);
  EXPECT_EQ(pf::expandComponent(2, 2, 16), 0xAAAA);
  EXPECT_EQ(pf::expandComponent(1, 2, 8), 0x55);
  EXPECT_EQ(pf::expandComponent(0xA, 4, 8), 0xAA);
  EXPECT_EQ(pf::expandComponent(0x3, 4, 16), 0x3333);
}

}  // namespace
}  // namespace orvane::video
