// Image files on both roads (texture and image) for every reader, from files
// ImageMagick makes at test time and small hand-made ones; the choice of
// loader and writer; every refusal text; the writers' bytes and read-backs.
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "imageFileTestSupport.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "tbx/core/thread.h"
#include "tbx/io/fs.h"
#include "testSupport.h"
#include "textureTestSupport.h"
#include "video/texturePixelConversion.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using test::CTextureTestDriver;
using test::SPicture;
using test::ScopedLogCapture;

// Runs the readers and writers listed by CTextureManager over files from ImageMagick, from the
// support writers and from literal bytes. The texture road reads a header into an STextureDesc and
// then fills a texture from the same file; the image road gives a CImage. Results are turned into
// R8G8B8A8 by toRgba and compared through near, or compared as raw bytes. The fixture holds the
// driver, its texture manager and a temporary directory for the files. These enumerators index
// getLoaders(), so they must follow that list's order.
enum ELoaderSlot { PVR, DDS, KTX, BMP, JPG, TGA, PNG };
// Indexes getWriters(), whose order differs from the loaders': JPG is 4 there and W_JPG is 0 here.
// The prefix keeps the two unscoped enums from clashing in one namespace.
enum EWriterSlot { W_JPG, W_TGA, W_PNG, W_DDS, W_PVR };

// Pixels of any format as R8G8B8A8 bytes, rows top first.
std::vector<u8> toRgba(u32 format, const void* data, u32 pitch, u32 width, u32 height) {
  // Room for tightly packed rows of four bytes per pixel; the output pitch of 0 passed below goes
  // with that layout.
  std::vector<u8> out(size_t(width) * height * 4);
  // A failed conversion is recorded but does not stop the caller, which still gets a buffer of the
  // full size.
  EXPECT_TRUE(pixel_format::convert(format, data, s32(pitch), EPF_R8G8B8A8, out.data(), 0, width, height))
      << pixel_format::getName(format);
  return out;
}

// Compares channels within a tolerance; alpha only when it matters.
::testing::AssertionResult near(const std::vector<u8>& actual, const std::vector<u8>& expected, int tolerance,
                                bool alpha) {
  // Checked first, because the loop indexes both vectors with one counter.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  for (size_t i = 0; i < actual.size(); ++i) {
    // Alpha is the fourth byte of a pixel, at indices 3, 7, 11 and so on.
    if (!alpha && i % 4 == 3) continue;
    // The bound is inclusive: with a tolerance of 8 a difference of 8 passes and 9 fails.
    if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
      return ::testing::AssertionFailure() << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4
                                           << "): " << int(actual[i]) << " against " << int(expected[i]);
  }
  return ::testing::AssertionSuccess();
}

// The engine's memory write file, refusing every byte past `limit`: a
// write that comes out short.
class CShortImageWriteFile : public io::CMemoryWriteFile {
 public:
  // The limit counts bytes over the whole file, not for one write.
  explicit CShortImageWriteFile(size_t limit) : mLimit(limit) {}
  s32 write(const void* buffer, u32 size) override {
    // The inner min keeps the unsigned subtraction from wrapping once the file is full. With a
    // limit of 30 and 26 bytes stored, room is 4, so a write of 10 bytes passes on 4.
    const size_t room = mLimit - std::min<size_t>(mLimit, getSize());
    return io::CMemoryWriteFile::write(buffer, u32(std::min<size_t>(size, room)));
  }

 private:
  size_t mLimit;
};

// The bytes written into a memory file.
std::string imageFileBytes(const io::CMemoryWriteFile& file) {
  const auto* data = reinterpret_cast<const char*>(file.getData());
  // A null data pointer gives an empty string, which the tests use to show that a refused write
  // left nothing behind.
  return data == nullptr ? std::string() : std::string(data, file.getSize());
}

io::IReadFilePtr memoryFile(const std::string& bytes, const char* name) {
  // The copy makes the file independent of `bytes`, which callers often pass as a temporary. The
  // extra byte is not part of the size handed on.
  u8* copy = new u8[bytes.size() + 1];
  std::memcpy(copy, bytes.data(), bytes.size());
  return io::createMemoryReadFile(copy, u32(bytes.size()), name, true);
}

// Reads a little-endian word. The casts to u8 come first because char may be signed: a byte 0xFF
// would otherwise widen to 0xFFFFFFFF and overwrite the bits of its neighbours. offset + 3 must
// lie inside the string.
u32 u32At(const std::string& s, size_t offset) {
  return u32(u8(s[offset])) | u32(u8(s[offset + 1])) << 8 | u32(u8(s[offset + 2])) << 16 |
         u32(u8(s[offset + 3])) << 24;
}

// gtest builds a new fixture for every test, so textures, names and files do not carry over from
// one to the next.
class ImageFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    tbx::ThreadMgr::Get()->SetMainThread();
    mDriver = new CTextureTestDriver;
    // A borrowed pointer: the manager is reached through the driver, so mDriver must stay alive as
    // long as mManager is used.
    mManager = mDriver->getTextureManager();
    mManager->setFileSystem(new io::CTbxFileSystem());
  }
  // Runs before the members are destroyed, so the textures are dropped while the driver and the
  // directory still exist.
  void TearDown() override { mManager->removeAll(); }

  stdfs::path path(const std::string& name) const { return mDir.path() / name; }
  // Returns the full path, which the loaders take and which shows up in their log lines. Writing
  // the same name again replaces the file.
  std::string write(const std::string& name, const std::string& bytes) const {
    test::writeAll(path(name), bytes);
    return path(name).string();
  }
  // ImageMagick's file of the picture.
  std::string magick(const SPicture& picture, const std::string& options, const std::string& name) {
    // The source file is shared and rewritten by each call, so the picture has to be converted
    // before the next call. If ImageMagick fails, the options are printed and the path is returned
    // all the same.
    test::writePAM(path("source.pam"), picture);
    EXPECT_TRUE(test::runConvert(path("source.pam"), options, path(name))) << options;
    return path(name).string();
  }
  const IImageLoaderPtr& loader(ELoaderSlot slot) const { return mManager->getLoaders()[slot]; }
  const IImageWriterPtr& writer(EWriterSlot slot) const { return mManager->getWriters()[slot]; }

  ITexturePtr loadTexture(const std::string& file) {
    // The counter gives a new texture name per call, so a test may rewrite one file and load it
    // again without asking for a name it has already used.
    return mManager->getTexture(file.c_str(), ("t" + std::to_string(++mNames)).c_str());
  }
  // Takes the first face and first level, with the pitch the texture reports for that level.
  static std::vector<u8> rgbaOf(const ITexturePtr& texture) {
    return toRgba(texture->getPixelFormat(), texture->getClientData(0, 0), texture->getPitch(0),
                  u32(texture->getWidth()), u32(texture->getHeight()));
  }
  static std::vector<u8> rgbaOf(const CImagePtr& image) {
    return toRgba(image->getPixelFormat(), image->getData(), image->getPitch(), image->getWidth(),
                  image->getHeight());
  }
  // A texture of the description's size and format, outside the manager's
  // loading, for a loader to fill.
  ITexturePtr emptyTexture(STextureDesc desc) {
    // desc is a copy, so the usage forced here does not reach the caller, who often goes on to
    // pass the original to loadTextureData.
    desc.Usage = ETU_STATIC;
    ITexturePtr texture = mManager->addTexture(("e" + std::to_string(++mNames)).c_str(), desc, false);
    texture->lock(1, 0, 0);
    texture->unlock();
    return texture;
  }

  tbx::Fs mFs;
  ScopedTempDir mDir{"lanthorn-image-files"};
  boost::intrusive_ptr<CTextureTestDriver> mDriver;
  CTextureManager* mManager = nullptr;
  // Shared by the texture names starting with t, e and m; it only grows during a test, so no name
  // comes up twice.
  int mNames = 0;
};

// Choice of loaders and writers

TEST_F(ImageFilesTest, LoadersAndWritersAreListedInTheirOrder) {
  // These sizes guard the indexing below and in loader() and writer(), which do not check their
  // slot.
  ASSERT_EQ(mManager->getLoaders().size(), 7u);
  ASSERT_EQ(mManager->getWriters().size(), 5u);
  // The names stand in list order, so the loops expect a match only where i equals j: one loader
  // per extension and no overlap.
  const char* loaderNames[] = {"a.pvr", "a.dds", "a.ktx", "a.bmp", "a.jpg", "a.tga", "a.png"};
  for (u32 i = 0; i < 7; ++i)
    for (u32 j = 0; j < 7; ++j)
      EXPECT_EQ(mManager->getLoaders()[i]->canLoadFileExtension(loaderNames[j]), i == j) << i << " " << j;
  const char* writerNames[] = {"a.jpg", "a.tga", "a.png", "a.dds", "a.pvr"};
  for (u32 i = 0; i < 5; ++i)
    for (u32 j = 0; j < 5; ++j)
      EXPECT_EQ(mManager->getWriters()[i]->canWriteFileExtension(writerNames[j]), i == j) << i << " " << j;
}

TEST_F(ImageFilesTest, HeaderTestsComeBeforeExtensionTests) {
  const SPicture picture = test::makePicture(5, 3);
  const std::string png = magick(picture, "PNG32:", "x.png");
  // PNG bytes under a TGA name: both loaders have a claim, and the one that knows the header must
  // win.
  io::IReadFilePtr named = memoryFile(test::readAll(png), "x.tga");
  EXPECT_EQ(mManager->findLoader(named.get()), loader(PNG));
  ITexturePtr texture = mManager->loadTexture(named.get(), "x", nullptr);
  ASSERT_TRUE(texture);
  EXPECT_TRUE(near(rgbaOf(texture), picture.Rgba, 0, true));

  // Without its footer a TGA file has no header test: only its name finds it.
  const std::string bare = test::writeTGA(2, 1, 1, 24, 0x20, "abc", 0, 0, false);
  // One 24-bit pixel, with "abc" as its three bytes; the last argument leaves out the footer.
  io::IReadFilePtr tga = memoryFile(bare, "y.tga");
  EXPECT_EQ(mManager->findLoader(tga.get()), loader(TGA));
  EXPECT_EQ(tga->getPos(), 0) << "the tests put the file back";
  io::IReadFilePtr unnamed = memoryFile(bare, "y.bin");
  // The same bytes under an extension that no loader takes give a null loader.
  EXPECT_FALSE(mManager->findLoader(unnamed.get()));
}

TEST_F(ImageFilesTest, ExtensionTestsOfLoadersAndWritersDiffer) {
  // The PNG writer accepts its extension in the middle of a name, while the PNG loader wants it at
  // the end. Both take capitals.
  EXPECT_TRUE(writer(W_PNG)->canWriteFileExtension("a.PNG.bak"));
  EXPECT_FALSE(loader(PNG)->canLoadFileExtension("a.PNG.bak"));
  EXPECT_TRUE(loader(PNG)->canLoadFileExtension("a.PNG"));
  // The JPG writer also takes ".jpeg", at the end of the name only. The JPG loader does not, so a
  // file of that name can be found again only by its content.
  EXPECT_TRUE(writer(W_JPG)->canWriteFileExtension("p.jpeg"));
  EXPECT_TRUE(writer(W_JPG)->canWriteFileExtension("p.JPEG"));
  EXPECT_FALSE(writer(W_JPG)->canWriteFileExtension("p.jpeg.bak"));
  EXPECT_FALSE(loader(JPG)->canLoadFileExtension("p.jpeg"));

  // Written under ".jpeg", found again by its "JFIF" header.
  CImagePtr image = new CImage(EPF_R8G8B8, 8, 8);
  std::memset(image->getData(), 0x80, image->getDataSize());
  const std::string name = path("p.jpeg").string();
  ASSERT_TRUE(mManager->writeImage(name.c_str(), image, 0));
  io::IReadFilePtr file = memoryFile(test::readAll(name), "p.jpeg");
  EXPECT_EQ(mManager->findLoader(file.get()), loader(JPG));
  ITexturePtr texture = loadTexture(name);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getPixelFormat(), u32(EPF_R8G8B8));
}

TEST_F(ImageFilesTest, KtxFilesGiveNoImage) {
  // A KTX file has the texture road alone. The file below is well formed, so the null image comes
  // from this answer and not from bad data.
  EXPECT_FALSE(loader(KTX)->canLoadImage());
  for (u32 slot : {PVR, DDS, BMP, JPG, TGA, PNG}) EXPECT_TRUE(mManager->getLoaders()[slot]->canLoadImage());
  for (const IImageLoaderPtr& l : mManager->getLoaders()) EXPECT_TRUE(l->canLoadTexture());
  test::SKTXFile k;
  k.GlType = 0x1401;
  k.GlFormat = 0x1909;
  k.Width = 2;
  k.Height = 1;
  k.Levels = {{"ab"}};
  EXPECT_FALSE(mManager->getTextureFromFile(write("k.ktx", test::writeKTX(k)).c_str()));
}

// Files made by ImageMagick, on both roads

// ImageMagick stores its pixels top row first whatever orientation bit it
// writes (0x20 only with "-orient TopLeft"): a bottom-first file is the
// picture flipped, under ImageMagick's default bottom-first bit.
struct SMagickCase {
  const char* name;
  const char* options;
  const char* file;
  // 0 colour (8 x 4), 1 grey, 2 black and white, 3 sixteen opaque colours (4 x 4), 4 the same with its
  // last pixel transparent black, 5 colours whose channels are 0 or 255 (exact in 5 bits; ImageMagick
  // dithers others)
  int picture;
  // The two roads may store one file differently: a 24-bit TGA gives B8G8R8 as a texture and
  // R8G8B8 as an image.
  u32 textureFormat;
  // EPF_UNKNOWN leaves out the image road for that row.
  u32 imageFormat;
  // Largest difference allowed per channel; 0 asks for equality, and rows with palettes, 565
  // pixels or JPEG data allow more.
  int tolerance;
  // False where the file carries no alpha: such pixels read back opaque, while colour picture 0
  // alternates between 128 and 255.
  bool alpha;
  // Rewrites ImageMagick's larger BMP header in the 40-byte form.
  bool info40 = false;
};

SPicture pictureOf(int kind) {
  // Kinds 3 and 4 are 4 x 4, one pixel for each of the sixteen colours.
  SPicture p = test::makePicture(kind == 3 || kind == 4 ? 4 : 8, 4);
  for (size_t i = 0; i < p.Rgba.size(); i += 4) {
    if (kind == 1) p.Rgba[i + 1] = p.Rgba[i + 2] = p.Rgba[i];
    // Pixels 0, 3, 6 and so on are black and the others white.
    if (kind == 2) p.Rgba[i] = p.Rgba[i + 1] = p.Rgba[i + 2] = (i / 4 % 3) ? 255 : 0;
    // Pixel n gets green n * 16, from 0 to 240, so the sixteen colours differ whatever the other
    // channels hold.
    if (kind == 3 || kind == 4) p.Rgba[i + 1] = u8((i / 4) * 16);
    if (kind == 5)
      for (u32 c = 0; c < 3; ++c) p.Rgba[i + c] = ((i / 4 + c) % 3) ? 255 : 0;
    // Kind 0 alone keeps the alternating alpha of makePicture.
    if (kind != 0) p.Rgba[i + 3] = 255;
  }
  // Must follow the loop, which has just set this pixel's alpha to 255. The last four bytes are
  // the last pixel.
  if (kind == 4) std::fill(p.Rgba.end() - 4, p.Rgba.end(), 0);
  return p;
}

TEST_F(ImageFilesTest, ImageMagickFilesLoadOnBothRoads) {
  const SMagickCase cases[] = {
      {"TGA 32 bottom first", "-flip TGA:", "a.tga", 0, EPF_B8G8R8A8, EPF_B8G8R8A8, 0, true},
      {"TGA 32 top first", "-orient TopLeft TGA:", "b.tga", 0, EPF_B8G8R8A8, EPF_B8G8R8A8, 0, true},
      {"TGA 24", "-flip -alpha off TGA:", "c.tga", 0, EPF_B8G8R8, EPF_R8G8B8, 0, false},
      {"TGA 16", "-flip -depth 5 -alpha off TGA:", "d.tga", 5, EPF_A1R5G5B5, EPF_A1R5G5B5, 0, false},
      {"TGA 8 grey", "-flip -colorspace gray -alpha off TGA:", "e.tga", 1, EPF_L8, EPF_L8, 0, false},
      {"TGA 32 run-length", "-flip -compress RLE TGA:", "f.tga", 0, EPF_B8G8R8A8, EPF_B8G8R8A8, 0, true},
      {"TGA 24 run-length", "-scale 400% -flip -alpha off -compress RLE TGA:", "g.tga", 0, EPF_B8G8R8, EPF_R8G8B8, 0,
       false},
      {"BMP3 1 bit", "-type Bilevel BMP3:", "a.bmp", 2, EPF_R5G5B5A1, EPF_R5G5B5A1, 0, true},
      {"BMP3 4 bits", "-type Palette BMP3:", "b.bmp", 3, EPF_R5G5B5A1, EPF_R5G5B5A1, 8, false},
      {"BMP3 8 bits", "-type Palette BMP3:", "c.bmp", 0, EPF_R5G5B5A1, EPF_R5G5B5A1, 8, false},
      {"BMP3 8 bits run-length", "-scale 400% -type Palette -compress RLE BMP3:", "d.bmp", 0, EPF_R5G5B5A1,
       EPF_R5G5B5A1, 8, false},
      {"BMP3 24 bits", "-alpha off BMP3:", "e.bmp", 0, EPF_B8G8R8, EPF_R8G8B8, 0, false},
      {"BMP3 32 bits without masks", "-define bmp3:alpha=true BMP3:", "f.bmp", 0, EPF_B8G8R8A8, EPF_B8G8R8A8, 0,
       true},
      {"BMP 16 bits 565, 40-byte header", "-alpha off -define bmp:subtype=RGB565 BMP:", "g.bmp", 0, EPF_R5G6B5,
       EPF_R5G6B5, 8, false, true},
      {"BMP 32 bits with masks, 40-byte header", "-define bmp:subtype=ARGB8888 BMP:", "h.bmp", 0, EPF_B8G8R8A8,
       EPF_B8G8R8A8, 0, true, true},
      {"BMP 8 bits", "-type Palette BMP:", "i.bmp", 0, EPF_R5G5B5A1, EPF_R5G5B5A1, 8, false},
      {"BMP 16 bits 565", "-alpha off -define bmp:subtype=RGB565 BMP:", "j.bmp", 0, EPF_R5G6B5, EPF_R5G6B5, 8,
       false},
      {"BMP 24 bits", "-alpha off BMP:", "k.bmp", 0, EPF_B8G8R8, EPF_R8G8B8, 0, false},
      {"BMP 32 bits with masks", "-define bmp:subtype=ARGB8888 BMP:", "l.bmp", 0, EPF_B8G8R8A8, EPF_B8G8R8A8, 0,
       true},
      {"PNG grey", "-colorspace gray -alpha off -depth 8 PNG:", "a.png", 1, EPF_L8, EPF_R8G8B8, 0, false},
      {"PNG grey 16 bits", "-colorspace gray -alpha off -depth 16 PNG:", "b.png", 1, EPF_L8, EPF_R8G8B8, 1, false},
      {"PNG palette with transparency", "PNG8:", "c.png", 4, EPF_R8G8B8A8, EPF_R8G8B8A8, 0, true},
      {"PNG RGBA", "PNG32:", "d.png", 0, EPF_R8G8B8A8, EPF_R8G8B8A8, 0, true},
      {"JPEG colour", "-alpha off -quality 100 -sampling-factor 1x1 JPG:", "a.jpg", 0, EPF_R8G8B8, EPF_R8G8B8, 12,
       false},
      {"JPEG grey", "-colorspace gray -alpha off -quality 100 JPG:", "b.jpg", 1, EPF_L8, EPF_R8G8B8, 4, false},
      {"DDS uncompressed", "-define dds:compression=none -define dds:mipmaps=0 DDS:", "a.dds", 0, EPF_B8G8R8A8,
       EPF_UNKNOWN, 0, true},
  };
  for (const SMagickCase& c : cases) {
    SCOPED_TRACE(c.name);
    SPicture picture = pictureOf(c.picture);
    std::string file = magick(picture, c.options, c.file);
    // The rewritten file goes back under the same name, so `file` already points at it.
    if (c.info40) write(c.file, test::toInfo40(test::readAll(file)));
    // The option string itself decides whether the expected picture has to be enlarged, so the two
    // cannot drift apart. The scaling gives the run-length rows repeats of at least four pixels.
    const bool scaled = std::strstr(c.options, "-scale 400%") != nullptr;
    if (scaled) {
      // Every pixel four times across and down.
      SPicture big{picture.Width * 4, picture.Height * 4, {}};
      // Pixel (9, 5) of the large picture comes from (2, 1) of the small one.
      for (u32 y = 0; y < big.Height; ++y)
        for (u32 x = 0; x < big.Width; ++x)
          for (u32 b = 0; b < 4; ++b) big.Rgba.push_back(picture.Rgba[((y / 4) * picture.Width + x / 4) * 4 + b]);
      picture = big;
    }
    ITexturePtr texture = loadTexture(file);
    ASSERT_TRUE(texture);
    // Names are compared instead of numbers so that a failure prints readable formats.
    EXPECT_EQ(pixel_format::getName(texture->getPixelFormat()), std::string(pixel_format::getName(c.textureFormat)));
    EXPECT_EQ(u32(texture->getWidth()), picture.Width);
    EXPECT_EQ(u32(texture->getHeight()), picture.Height);
    EXPECT_TRUE(near(rgbaOf(texture), picture.Rgba, c.tolerance, c.alpha));
    // Only the image half is skipped; the texture checks above have already run for this row.
    if (c.imageFormat == EPF_UNKNOWN) continue;
    CImagePtr image = mManager->getTextureFromFile(file.c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel_format::getName(image->getPixelFormat()), std::string(pixel_format::getName(c.imageFormat)));
    EXPECT_TRUE(near(rgbaOf(image), picture.Rgba, c.tolerance, c.alpha));
  }
}

// Run-length BMP files of odd widths, their rows' padding coded as packets
// (as ImageMagick and other common encoders write them) or not: both roads
// give the pixels Pillow decodes.
TEST_F(ImageFilesTest, RunLengthBmpRowsWithOrWithoutCodedPaddingDecodeAsPillowDoes) {
  // Colours far apart, channels 0, 128 or 255.
  std::vector<u32> palette;
  // The digits of i in base three pick the levels of blue, green and red. For i = 5 the digits are
  // 2, 1, 0, which gives blue 255, green 128 and red 0, or 0x0080FF.
  for (u32 i = 0; palette.size() < 16; ++i) {
    const u32 level[] = {0, 128, 255};
    palette.push_back(level[i % 3] | level[i / 3 % 3] << 8 | level[i / 9 % 3] << 16);
  }
  struct Case {
    const char* name;
    u32 bits;
    bool magick;  // made by ImageMagick (which always codes the padding)
    bool codePadding;
  };
  const Case cases[] = {
      {"8 bits by ImageMagick", 8, true, true},
      {"8 bits, padding coded", 8, false, true},
      {"8 bits, padding not coded", 8, false, false},
      {"4 bits, padding coded", 4, false, true},
      {"4 bits, padding not coded", 4, false, false},
  };
  for (const Case& c : cases) {
    // None of these widths fills a padded row. At 8 bits they leave 3, 1, 3 and 3 fill pixels, and
    // at 4 bits 7, 5, 3 and 7.
    for (u32 width : {1u, 3u, 13u, 17u}) {
      const u32 height = 5;
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
      // Runs on the left, neighbours that differ (literal packets) on the right.
      const u32 colours = c.bits == 4 ? 16 : 8;
      std::vector<u8> indices;
      SPicture picture{width, height, {}};
      for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
          // For width 13 at 8 bits, row 0 starts 0, 0, 0, 1, 1, 1 on the left and goes on 6, 3, 0,
          // 5 from x = 6, so one row holds both runs and literals.
          const u8 index = u8((x < width / 2 ? x / 3 + y : x * 5 + y * 3) % colours);
          indices.push_back(index);
          // A palette entry holds blue in its low byte, so red is taken from bits 16 to 23.
          const u32 bgr = palette[index];
          picture.Rgba.insert(picture.Rgba.end(), {u8(bgr >> 16), u8(bgr >> 8), u8(bgr), 255});
        }
      // Kind, depth, padding and width go into the name, as in "h8p13.bmp", so the cases do not
      // overwrite each other's files.
      const std::string name = std::string(c.magick ? "m" : "h") + std::to_string(c.bits) +
                               (c.codePadding ? "p" : "u") + std::to_string(width) + ".bmp";
      std::string file;
      if (c.magick) {
        file = magick(picture, "-alpha off -type Palette -compress RLE BMP3:", name);
        // The word at offset 30 is the compression mode. Without this check the case could pass on
        // an uncompressed file and prove nothing about runs.
        ASSERT_EQ(u32At(test::readAll(file), 30), 1u) << "ImageMagick wrote no 8-bit run-length file";
      } else {
        file = write(name, test::writeRunLengthBMP(width, height, c.bits,
                                                   std::vector<u32>(palette.begin(), palette.begin() + colours),
                                                   indices, c.codePadding));
      }
      const std::string decoded = test::pillowRgb(file, path("pillow.rgb"));
      // An empty result means that Pillow failed. The check also guards the loop below, which
      // reads three bytes at a time.
      ASSERT_EQ(decoded.size(), size_t(width) * height * 3) << "Pillow could not read " << file;
      std::vector<u8> expected;
      for (size_t i = 0; i < decoded.size(); i += 3)
        expected.insert(expected.end(), {u8(decoded[i]), u8(decoded[i + 1]), u8(decoded[i + 2]), 255});
      // Settles first that the test file itself holds the picture, so that a later mismatch points
      // at the loader.
      ASSERT_TRUE(near(expected, picture.Rgba, 0, false)) << "Pillow and the picture differ";

      ITexturePtr texture = loadTexture(file);
      ASSERT_TRUE(texture);
      // Palette files load as R5G5B5A1 in the ImageMagick cases above. Five bits cannot hold every
      // 8-bit level, hence the tolerance of 8.
      EXPECT_TRUE(near(rgbaOf(texture), expected, 8, false));
      CImagePtr image = mManager->getTextureFromFile(file.c_str());
      ASSERT_TRUE(image);
      EXPECT_TRUE(near(rgbaOf(image), expected, 8, false));
    }
  }
}

TEST_F(ImageFilesTest, DdsDxtFilesLoadTheirBlocksAndSmallerTexturesStartLower) {
  const SPicture picture = test::makePicture(8, 4);
  const std::string dxt1 =
      magick(picture, "-scale 200% -define dds:compression=dxt1 -define dds:mipmaps=0 DDS:", "a.dds");
  const std::string bytes1 = test::readAll(dxt1);
  ITexturePtr texture = loadTexture(dxt1);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getPixelFormat(), u32(EPF_COMPRESSED_RGBA_S3TC_DXT1));
  // The scaled picture is 16 x 8, and DXT1 takes half a byte per pixel: 64 bytes.
  ASSERT_EQ(texture->getLevelDataSize(0), 16u * 8 / 2);
  // The blocks follow the 128 bytes of signature and header and must arrive unchanged.
  EXPECT_EQ(std::memcmp(texture->getClientData(0, 0), bytes1.data() + 128, 64), 0);
  CImagePtr image = mManager->getTextureFromFile(dxt1.c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getPixelFormat(), u32(EPF_COMPRESSED_RGBA_S3TC_DXT1));

  // DXT5 with its chain: 16 x 16, 8 x 8, 4 x 4, 2 x 2, 1 x 1 (256, 64, 16, 16, 16 bytes).
  const std::string dxt5 = magick(picture, "-resize 16x16! -define dds:compression=dxt5 DDS:", "b.dds");
  const std::string bytes5 = test::readAll(dxt5);
  // The word at offset 28 is the level count. The offsets used below rely on a full chain of five.
  ASSERT_EQ(u32At(bytes5, 28), 5u);
  STextureDesc desc;
  io::IReadFilePtr file = memoryFile(bytes5, "b.dds");
  ASSERT_TRUE(loader(DDS)->loadTextureHeader(file.get(), desc));
  EXPECT_TRUE(desc.HasMipmaps);
  STextureDesc half = desc;
  // The loader gets the file's description together with a smaller texture and finds the starting
  // level from the two: 8 x 8 is the file's second level.
  half.Width = half.Height = 8;
  ITexturePtr small = emptyTexture(half);
  // 8, 4, 2 and 1: one level fewer than in the file.
  ASSERT_EQ(small->getMipmapCount(), 4u);
  ASSERT_TRUE(loader(DDS)->loadTextureData(file.get(), desc, small.get()));
  EXPECT_EQ(std::memcmp(small->getClientData(0, 0), bytes5.data() + 128 + 256, 64), 0);
  // Level 3 of the small texture is the file's 1 x 1 level, behind the levels of 256, 64, 16 and
  // 16 bytes.
  EXPECT_EQ(std::memcmp(small->getClientData(0, 3), bytes5.data() + 128 + 256 + 64 + 16 + 16, 16), 0);
  CImagePtr chain = mManager->getTextureFromFile(dxt5.c_str());
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->getLevelCount(), 5u);
  EXPECT_EQ(std::memcmp(chain->getLevelData(1), bytes5.data() + 128 + 256, 64), 0);
}

TEST_F(ImageFilesTest, HandMadeTgaFormsLoad) {
  // A 256-entry colour map before true-colour pixels is skipped.
  const std::string mapped = test::writeTGA(2, 2, 1, 24, 0x20, std::string("\x01\x02\x03\x04\x05\x06", 6), 256, 24);
  CImagePtr image = mManager->getTextureFromFile(write("map.tga", mapped).c_str());
  ASSERT_TRUE(image);
  // Pixels are stored as blue, green, red, so the bytes 1, 2, 3 come back as 3, 2, 1 with full
  // alpha.
  EXPECT_EQ(rgbaOf(image), (std::vector<u8>{3, 2, 1, 255, 6, 5, 4, 255}));

  // One run packet of five pixels crosses the end of the first 3-pixel row;
  // then a raw packet of one pixel. Rows are stored bottom first.
  std::string rle = "\x84";
  rle += std::string("\x10\x20\x30", 3);
  // The packet byte 0 means one raw pixel. It is added as a char because a string literal would
  // end at the zero.
  rle += '\0';
  rle += std::string("\x40\x50\x60", 3);
  const std::string file = write("run.tga", test::writeTGA(10, 3, 2, 24, 0x00, rle));
  // Top row first: the last two pixels of the run and the raw pixel, then the three run pixels
  // that the file stores first.
  const std::vector<u8> expected = {0x30, 0x20, 0x10, 255, 0x30, 0x20, 0x10, 255, 0x60, 0x50, 0x40, 255,
                                    0x30, 0x20, 0x10, 255, 0x30, 0x20, 0x10, 255, 0x30, 0x20, 0x10, 255};
  image = mManager->getTextureFromFile(file.c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(rgbaOf(image), expected);
  ITexturePtr texture = loadTexture(file);
  ASSERT_TRUE(texture);
  EXPECT_EQ(rgbaOf(texture), expected);
}

// Pixels of a picture (R, G, B, A top first) as a TGA stores them: rows in
// the order the descriptor says, each pixel B, G, R (and A at 32 bits); run-
// length data as run packets for repeats and raw packets between them.
std::string tgaPixels(const std::vector<u8>& rgba, u32 width, u32 height, u32 depth, bool topFirst, bool runLength) {
  // Pixels are gathered in file order before packing, so packets can run across the end of a row.
  std::vector<std::string> pixels;
  for (u32 row = 0; row < height; ++row) {
    // For three rows stored bottom first, y takes the values 2, 1, 0.
    const u32 y = topFirst ? row : height - 1 - row;
    for (u32 x = 0; x < width; ++x) {
      const u8* p = &rgba[(size_t(y) * width + x) * 4];
      std::string bytes{char(p[2]), char(p[1]), char(p[0])};
      if (depth == 32) bytes += char(p[3]);
      pixels.push_back(bytes);
    }
  }
  if (!runLength) {
    std::string out;
    for (const std::string& p : pixels) out += p;
    return out;
  }
  std::string out;
  for (size_t i = 0; i < pixels.size();) {
    // The packet byte has seven bits for the count less one, so a picture passed here must not
    // repeat a pixel more than 128 times in a row. The pictures in use have twelve pixels.
    size_t run = 1;
    while (i + run < pixels.size() && pixels[i + run] == pixels[i]) ++run;
    if (run > 1) {
      out += char(0x80 | (run - 1));
      out += pixels[i];
      i += run;
      continue;
    }
    size_t raw = 1;
    // The raw packet grows while the next pixel differs from the one before it and does not itself
    // begin a run. For A B C C it stops after A B, so that the two C go into a run packet.
    while (i + raw < pixels.size() && pixels[i + raw] != pixels[i + raw - 1] &&
           (i + raw + 1 >= pixels.size() || pixels[i + raw + 1] != pixels[i + raw]))
      ++raw;
    // With the top bit clear the byte marks a raw packet, again with the count less one.
    out += char(raw - 1);
    for (size_t k = 0; k < raw; ++k) out += pixels[i + k];
    i += raw;
  }
  return out;
}

TEST_F(ImageFilesTest, TgaFormsLoadTheSameFromFilesAndFromMemory) {
  // 4 x 3, top row first; repeats give the run-length files run packets.
  const std::vector<u8> picture = {
      10, 20, 30, 40,    10, 20, 30, 40,    50, 60, 70, 80,    90, 100, 110, 120,
      130, 140, 150, 160, 170, 180, 190, 200, 170, 180, 190, 200, 170, 180, 190, 200,
      1, 2, 3, 4,         5, 6, 7, 8,         9, 10, 11, 12,      13, 14, 15, 255,
  };
  struct SForm {
    const char* name;
    u8 type;
    u8 depth;
    bool topFirst;
  };
  const SForm forms[] = {
      {"uncompressed 32 bottom first", 2, 32, false}, {"uncompressed 32 top first", 2, 32, true},
      {"uncompressed 24 bottom first", 2, 24, false}, {"uncompressed 24 top first", 2, 24, true},
      {"run-length 32 bottom first", 10, 32, false},  {"run-length 32 top first", 10, 32, true},
      {"run-length 24 bottom first", 10, 24, false},  {"run-length 24 top first", 10, 24, true},
  };
  for (const SForm& f : forms) {
    SCOPED_TRACE(f.name);
    // Bit 0x20 says top row first, and the low bits give the number of alpha bits: 0x28 for 32
    // bits top first, 0x00 for 24 bits bottom first.
    const u8 descriptor = u8((f.topFirst ? 0x20 : 0x00) | (f.depth == 32 ? 8 : 0));
    const std::string bytes =
        test::writeTGA(f.type, 4, 3, f.depth, descriptor, tgaPixels(picture, 4, 3, f.depth, f.topFirst, f.type == 10));
    std::vector<u8> expected = picture;
    // 24-bit files drop the alpha, so their pixels are expected to be opaque.
    if (f.depth == 24)
      for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    const std::string file = write("form.tga", bytes);

    ITexturePtr fromFile = loadTexture(file);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(rgbaOf(fromFile), expected) << "read through the file system";
    // The same bytes without the file system: a difference between the two textures would lie in
    // how the loader reads its file.
    io::IReadFilePtr memory = memoryFile(bytes, "form.tga");
    ITexturePtr fromMemory = mManager->loadTexture(memory.get(), ("m" + std::to_string(++mNames)).c_str(), nullptr,
                                                   nullptr);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(rgbaOf(fromMemory), expected) << "read from memory";
    CImagePtr image = mManager->getTextureFromFile(file.c_str());
    ASSERT_TRUE(image);
    EXPECT_EQ(rgbaOf(image), expected) << "as an image";
  }
}

TEST_F(ImageFilesTest, TruncatedTgaFilesGiveNoTextureAndTheirLogLine) {
  struct SCut {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Without the footer the name finds the loader; a footer after cut
  // run-length data would be read as packets.
  const SCut cuts[] = {
      {"uncompressed pixels cut short", test::writeTGA(2, 4, 4, 32, 0x28, std::string(60, 'p'), 0, 0, false),
       "loading %s: read error"},
      {"run-length packets ending early",
       test::writeTGA(10, 3, 2, 24, 0x00, std::string("\x81\x01\x02\x03\x00\x04\x05", 7), 0, 0, false),
       "loading %s: corrupt run-length data"},
  };
  // The first file has 60 bytes where 4 x 4 pixels of four bytes need 64. The second has a run of
  // two pixels and then a raw pixel with two of its three bytes, for an image of six pixels.
  for (const SCut& c : cuts) {
    SCOPED_TRACE(c.name);
    const std::string file = write("cut.tga", c.bytes);
    std::string message = c.message;
    message.replace(message.find("%s"), 2, file);
    // Made anew for each case, so the counts below start from zero.
    ScopedLogCapture log;
    EXPECT_FALSE(loadTexture(file));
    EXPECT_EQ(log->count(message, ELL_ERROR), 1) << message;
    EXPECT_FALSE(mManager->getTextureFromFile(file.c_str()));
    // The count is cumulative: one line from the texture road and a second, with the same text,
    // from the image road.
    EXPECT_EQ(log->count(message, ELL_ERROR), 2) << message;
  }
}

TEST_F(ImageFilesTest, KtxFilesOfBothByteOrdersLoad) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    // Two 16-bit luminance values, stored in the file's order.
    test::SKTXFile k;
    k.BigEndian = bigEndian;
    k.GlType = 0x1403;
    k.GlTypeSize = 2;
    k.GlFormat = 0x1909;
    k.Width = 2;
    k.Height = 1;
    // A block of key and value data stands between header and levels. The loader has to step over
    // it, or it would take these bytes for the first level's size.
    k.KeyValue = std::string(8, 'k');
    k.Levels = {{bigEndian ? std::string("\x12\x34\xAB\xCD", 4) : std::string("\x34\x12\xCD\xAB", 4)}};
    ITexturePtr texture = loadTexture(write(bigEndian ? "b.ktx" : "l.ktx", test::writeKTX(k)));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getPixelFormat(), u32(EPF_L16));
    // Read as native 16-bit values, so both files must give the same numbers although their bytes
    // are stored in opposite order.
    const u16* values = static_cast<const u16*>(texture->getClientData(0, 0));
    EXPECT_EQ(values[0], 0x1234);
    EXPECT_EQ(values[1], 0xABCD);
  }
  // Packed 8-8-8-8 RGBA depends on the byte order.
  for (bool bigEndian : {false, true}) {
    test::SKTXFile k;
    k.BigEndian = bigEndian;
    k.GlType = 0x8035;
    k.GlFormat = 0x1908;
    k.Width = k.Height = 1;
    k.Levels = {{"abcd"}};
    STextureDesc desc;
    io::IReadFilePtr file = memoryFile(test::writeKTX(k), "p.ktx");
    // The format is settled by the header step alone, so no texture is made here.
    ASSERT_TRUE(loader(KTX)->loadTextureHeader(file.get(), desc));
    EXPECT_EQ(desc.PixelFormat, u32(bigEndian ? EPF_R8G8B8A8 : EPF_A8B8G8R8));
  }
}

TEST_F(ImageFilesTest, KtxLevelsArePaddedAndSmallerTexturesSkipLevels) {
  // 2 x 1 RGB: a 6-byte first level followed by 2 fill bytes, then 1 x 1.
  test::SKTXFile rgb;
  rgb.GlType = 0x1401;
  rgb.GlFormat = 0x1907;
  rgb.Width = 2;
  rgb.Height = 1;
  rgb.MipLevels = 2;
  rgb.Levels = {{"ABCDEF"}, {"xyz"}};
  const std::string bytes = test::writeKTX(rgb);
  // Header 64, size word 4 and pixels 6: the fill starts at offset 74 and brings the level to 8
  // bytes.
  EXPECT_EQ(bytes.substr(64 + 4 + 6, 2), std::string(2, '\0'));
  ITexturePtr texture = loadTexture(write("rgb.ktx", bytes));
  ASSERT_TRUE(texture);
  EXPECT_EQ(std::memcmp(texture->getClientData(0, 0), "ABCDEF", 6), 0);

  // An 8 x 8 L8 chain read into a 2 x 2 texture starts at the third level.
  test::SKTXFile chain;
  chain.GlType = 0x1401;
  chain.GlFormat = 0x1909;
  chain.Width = chain.Height = 8;
  chain.MipLevels = 4;
  // 64, 16, 4 and 1 bytes. Each level has its own letters, so a wrong starting level shows at
  // once.
  chain.Levels = {{std::string(64, 'a')}, {std::string(16, 'b')}, {"cdef"}, {"g"}};
  io::IReadFilePtr file = memoryFile(test::writeKTX(chain), "chain.ktx");
  STextureDesc desc;
  ASSERT_TRUE(loader(KTX)->loadTextureHeader(file.get(), desc));
  STextureDesc quarter = desc;
  // From 8 to 2 is two halvings, so two levels are skipped.
  quarter.Width = quarter.Height = 2;
  ITexturePtr small = emptyTexture(quarter);
  ASSERT_TRUE(loader(KTX)->loadTextureData(file.get(), desc, small.get()));
  EXPECT_EQ(std::memcmp(small->getClientData(0, 0), "cdef", 4), 0);
  EXPECT_EQ(*static_cast<const u8*>(small->getClientData(0, 1)), 'g');
}

TEST_F(ImageFilesTest, PvrChainsAndTwiddledPvrtcLoad) {
  // 256 x 256 PVRTC 4 bpp, twiddled, with its full chain (count 8 below the first).
  const u32 chainBytes = pixel_format::computeMipChainSize(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 256, 256, 9, false);
  std::string data(chainBytes, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  const std::string file = write("t.pvr", test::writePVR(256, 256, 8, 0x19 | 0x100 | 0x200 | 0x8000, chainBytes, 1, data));
  STextureDesc desc;
  io::IReadFilePtr read = memoryFile(test::readAll(file), "t.pvr");
  ASSERT_TRUE(loader(PVR)->loadTextureHeader(read.get(), desc));
  EXPECT_EQ(desc.PixelFormat, u32(EPF_COMPRESSED_RGBA_PVRTC_4BPP));
  EXPECT_EQ(desc.Layout, u32(ETL_SWIZZLED));
  EXPECT_TRUE(desc.HasMipmaps);
  STextureDesc half = desc;
  half.Width = half.Height = 128;
  ITexturePtr small = emptyTexture(half);
  ASSERT_TRUE(loader(PVR)->loadTextureData(read.get(), desc, small.get()));
  // At four bits per pixel the first level takes 256 * 256 / 2 = 32768 bytes, and the 128 x 128
  // level behind it 8192.
  EXPECT_EQ(std::memcmp(small->getClientData(0, 0), data.data() + 256 * 256 / 2, 128 * 128 / 2), 0);

  // The image road keeps the chain.
  CImagePtr image = mManager->getTextureFromFile(file.c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getPixelFormat(), u32(EPF_COMPRESSED_RGBA_PVRTC_4BPP));
  // The eight levels counted by the header plus the first.
  EXPECT_EQ(image->getLevelCount(), 9u);

  // DXT1 without the alpha flag.
  const std::string dxt = test::writePVR(4, 4, 0, 0x20, 8, 1, std::string(8, 'd'));
  read = memoryFile(dxt, "d.pvr");
  ASSERT_TRUE(loader(PVR)->loadTextureHeader(read.get(), desc));
  EXPECT_EQ(desc.PixelFormat, u32(EPF_COMPRESSED_RGB_S3TC_DXT1));
}

// Refusals

struct SRefusal {
  const char* name;
  ELoaderSlot loader;
  // A function, so a row can build its file in several steps. The KTX rows refer to a local helper
  // of the test and must be called while that test runs.
  std::function<std::string()> bytes;
  std::string message;  // "%s" stands for the file name
  bool textureData = false;  // the refusal comes from the data step
  bool imageToo = true;      // the image road refuses the file as well
};

// Builds a DDS file whose data is all zero, which is enough for rows that are refused at the
// header. A null code gives 32-bit pixels described by the four masks instead of a named format.
std::string dds(u32 width, u32 height, u32 mipCount, u32 caps2, const char* code, u32 dataBytes) {
  std::string s = "DDS ";
  const bool hasCode = code != nullptr;
  // After the 4-byte signature, word n lies at offset 4 + 4 * n: the level count, word 6, at 28
  // and the code, word 20, at 84.
  u32 words[31] = {};
  words[0] = 124;
  words[1] = 0x1007 | (mipCount > 1 ? 0x20000 : 0);
  words[2] = height;
  words[3] = width;
  words[6] = mipCount;
  words[18] = 32;
  words[19] = hasCode ? 0x4 : 0x41;
  // putU32 writes the low byte first, so on a little-endian host the four letters come out in
  // their order.
  if (hasCode) std::memcpy(&words[20], code, 4);
  words[21] = 32;
  words[22] = 0xFF0000;
  words[23] = 0xFF00;
  words[24] = 0xFF;
  words[25] = 0xFF000000;
  words[27] = caps2;
  for (u32 w : words) test::putU32(s, w);
  return s + std::string(dataBytes, '\0');
}

TEST_F(ImageFilesTest, EveryRefusalIsLogged) {
  // A valid 2 x 2 file with one byte per pixel. The KTX rows change it just enough to meet one
  // refusal each.
  test::SKTXFile ktx;
  ktx.GlType = 0x1401;
  ktx.GlFormat = 0x1909;
  ktx.Width = ktx.Height = 2;
  ktx.Levels = {{"abcd"}};
  // Each call edits a fresh copy, so a change made for one row does not show up in another.
  auto ktxWith = [ktx](const std::function<void(test::SKTXFile&)>& change) {
    test::SKTXFile k = ktx;
    change(k);
    return test::writeKTX(k);
  };
  const std::string twiddledRgba = test::writePVR(2, 2, 0, 0x12 | 0x200, 16, 1, std::string(16, 'x'));
  // Several rows turn on the length of a full chain. 256 x 256 needs nine levels: the DDS row has
  // five, and the PVR row states 7 below the first, which makes eight. The 2 x 2 KTX file needs
  // two and states three.
  const SRefusal refusals[] = {
      {"DDS incomplete chain", DDS, [] { return dds(256, 256, 5, 0, "DXT1", 32768 + 8192 + 2048 + 512 + 128); },
       "loading %s: only complete mipmap chains are supported; expected 9, got 5"},
      {"DDS partial cube", DDS, [] { return dds(4, 4, 1, 0x200 | 0x7C00, "DXT1", 48); },
       "loading %s: partial cube map not supported"},
      {"DDS NPOT PVRTC", DDS, [] { return dds(200, 200, 1, 0, "PTC4", 20000); },
       "loading %s: NPOT PVRTC tetures not supported"},
      {"DDS unknown code", DDS, [] { return dds(4, 4, 1, 0, "ABCD", 16); }, "loading %s: unknown FourCC -- ABCD"},
      {"PVR size mismatch", PVR,
       [] { return test::writePVR(2, 2, 0, 0x12, 16, 1, std::string(17, 'x')); },
       "loading %s: file size mismatches header info"},
      {"PVR twiddled uncompressed", PVR, [twiddledRgba] { return twiddledRgba; },
       "loading %s: twiddled format not supported", false, false},
      {"PVR NPOT PVRTC", PVR, [] { return test::writePVR(24, 8, 0, 0x19, 96, 1, std::string(96, 'x')); },
       "loading %s: NPOT PVRTC tetures not supported", false, false},
      {"PVR incomplete chain", PVR,
       [] { return test::writePVR(256, 256, 7, 0x19 | 0x100, 43704, 1, std::string(43704, 'x')); },
       "loading %s: incomplete mipmap chain not supported"},
      {"KTX cube of height 0", KTX, [&] { return ktxWith([](auto& k) { k.Faces = 6; k.Height = 0; }); },
       "loading %s: invalid cube map dimensions"},
      {"KTX arrays", KTX, [&] { return ktxWith([](auto& k) { k.ArrayElements = 2; }); },
       "loading %s: texture arrays not supported"},
      {"KTX width 0", KTX, [&] { return ktxWith([](auto& k) { k.Width = 0; }); }, "loading %s: null width in file"},
      {"KTX depth without height", KTX, [&] { return ktxWith([](auto& k) { k.Height = 0; k.Depth = 2; }); },
       "loading %s: invalid dimensions in file (height == 0 while detph > 0)"},
      {"KTX three faces", KTX, [&] { return ktxWith([](auto& k) { k.Faces = 3; }); },
       "loading %s: invalid number of faces in file"},
      {"KTX incomplete chain", KTX, [&] { return ktxWith([](auto& k) { k.MipLevels = 3; }); },
       "loading %s: incomplete mipmap chain not supported"},
      {"KTX NPOT PVRTC", KTX,
       [&] { return ktxWith([](auto& k) { k.GlFormat = 0; k.GlType = 0; k.GlInternalFormat = 0x8C02; k.Width = 12; }); },
       "loading %s: NPOT PVRTC textures not supported"},
      {"KTX unknown format", KTX, [&] { return ktxWith([](auto& k) { k.GlType = 0x1234; }); },
       "loading %s: unsupported format (glFormat 0x1909, glType 0x1234, glInternalFormat 0x0000)"},
      {"KTX image larger than its level", KTX,
       [&] { return ktxWith([](auto& k) { k.Levels = {{"abcdefgh"}}; }); },
       "loading %s: image size 8 of level 0 differs from the level's size 4", true},
      {"TGA short pixels", TGA, [] { return test::writeTGA(2, 4, 4, 32, 0x20, std::string(40, 'p'), 0, 0, false); },
       "loading %s: read error"},
      {"TGA run past the image", TGA,
       [] { return test::writeTGA(10, 2, 1, 24, 0x20, std::string("\x85\x01\x02\x03", 4)); },
       "loading %s: corrupt run-length data", true},
      {"BMP compression 4", BMP,
       [] {
         std::string b = "BM";
         // 70 bytes in all: 54 of headers and 16 of pixels, for a 2 x 2 image. The mode 4 is the
         // first word after the bit depth.
         for (u32 w : {70u, 0u, 54u, 40u, 2u, 2u}) test::putU32(b, w);
         test::putU16(b, 1);
         test::putU16(b, 24);
         for (u32 w : {4u, 0u, 0u, 0u, 0u, 0u}) test::putU32(b, w);
         return b + std::string(16, 'p');
       },
       "loading %s: compression 4 mode not supported"},
      {"BMP 32 bits with an 8-byte table", BMP,
       [] {
         std::string b = "BM";
         // Pixels start at 62, which leaves 62 - 54 = 8 bytes for the masks: two of them, where
         // toInfo40 writes four.
         for (u32 w : {78u, 0u, 62u, 40u, 2u, 1u}) test::putU32(b, w);
         test::putU16(b, 1);
         test::putU16(b, 32);
         for (u32 w : {3u, 0u, 0u, 0u, 0u, 0u, 0xFF0000u, 0xFF00u}) test::putU32(b, w);
         return b + std::string(8, 'p');
       },
       "loading %s: corrupt BMP header"},
      {"BMP run past the image", BMP,
       [] {
         std::string b = "BM";
         // Pixels start at 62 because two palette entries of four bytes follow the 54 header
         // bytes.
         for (u32 w : {0u, 0u, 62u, 40u, 2u, 2u}) test::putU32(b, w);
         test::putU16(b, 1);
         test::putU16(b, 8);
         for (u32 w : {1u, 4u, 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu}) test::putU32(b, w);
         // A run of nine pixels in an image of four, then the end-of-bitmap escape. The header is
         // well formed, so the refusal has to come from the data step.
         return b + std::string("\x09\x01\x00\x01", 4);
       },
       "loading %s: corrupt BMP file", true},
  };
  for (const SRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The name has no extension, and the loader is taken by its slot below, so the manager's
    // choice plays no part.
    const std::string file = write("refused", r.bytes());
    std::string message = r.message;
    const size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, file);
    ScopedLogCapture log;
    // The memory file carries the full path as its name, because the expected message contains
    // that path.
    io::IReadFilePtr read = memoryFile(test::readAll(file), file.c_str());
    STextureDesc desc;
    const bool header = loader(r.loader)->loadTextureHeader(read.get(), desc);
    if (r.textureData) {
      // For these rows the header must be accepted, otherwise the data step would not be reached.
      ASSERT_TRUE(header);
      ITexturePtr texture = emptyTexture(desc);
      EXPECT_FALSE(loader(r.loader)->loadTextureData(read.get(), desc, texture.get()));
    } else {
      EXPECT_FALSE(header);
    }
    // Counted before the image road runs on the same file, since that could log the message again.
    EXPECT_EQ(log->count(message, ELL_ERROR), 1) << message;
    // KTX has no image road, and two PVR rows are not expected to be refused there.
    if (r.loader != KTX && r.imageToo) {
      EXPECT_FALSE(loader(r.loader)->loadImage(read.get()));
    }
  }
}

TEST_F(ImageFilesTest, TgaTypeOneIsRefusedWithItsText) {
  const std::string file = magick(test::makePicture(5, 3), "-type Palette TGA:", "pal.tga");
  ScopedLogCapture log;
  EXPECT_FALSE(loadTexture(file));
  EXPECT_FALSE(mManager->getTextureFromFile(file.c_str()));
  // One line per road. The file name is matched apart from the text.
  EXPECT_EQ(log->count("Unsupported TGA file type", file, ELL_ERROR), 2);
}

TEST_F(ImageFilesTest, SingleLevelFormatsRefuseSmallerTextures) {
  const SPicture picture = test::makePicture(8, 4);
  const struct {
    const char* options;
    const char* file;
    ELoaderSlot loader;
    const char* message;
  } cases[] = {
      {"-flip TGA:", "a.tga", TGA, "loading %s: TGA Format does not support loading of low res mipmap"},
      {"PNG32:", "a.png", PNG, "loading %s: PNG Format does not support loading of low res mipmap"},
      {"-alpha off JPG:", "a.jpg", JPG, "loading %s: JPG Format does not support loading of low res mipmap"},
      {"-alpha off BMP3:", "a.bmp", BMP, "loading %s: BMP Format does not support loading of low res mipmap"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = magick(picture, c.options, c.file);
    io::IReadFilePtr read = memoryFile(test::readAll(file), c.file);
    STextureDesc desc;
    ASSERT_TRUE(loader(c.loader)->loadTextureHeader(read.get(), desc));
    // `desc` still describes the whole file, while the texture is half as wide and high. These
    // files hold a single level, so there is no smaller one to start from.
    STextureDesc half = desc;
    half.Width /= 2;
    half.Height /= 2;
    ITexturePtr texture = emptyTexture(half);
    ScopedLogCapture log;
    EXPECT_FALSE(loader(c.loader)->loadTextureData(read.get(), desc, texture.get()));
    std::string message = c.message;
    // Here the message holds the short name, since that is what the memory file was given.
    message.replace(message.find("%s"), 2, c.file);
    EXPECT_EQ(log->count(message, ELL_ERROR), 1);
  }
}

// Writers

TEST_F(ImageFilesTest, TgaWriterStoresRowsTopFirstWithTheFooter) {
  CImagePtr rgba = new CImage(EPF_R8G8B8A8, 2, 1);
  std::memcpy(rgba->getData(), "\x10\x20\x30\x40\x50\x60\x70\x80", 8);
  io::CMemoryWriteFile out;
  ASSERT_TRUE(writer(W_TGA)->writeImage(&out, rgba, 0));
  // Header 18, two pixels of four bytes, footer 26.
  ASSERT_EQ(imageFileBytes(out).size(), 18u + 8 + 26);
  EXPECT_EQ(u8(imageFileBytes(out)[2]), 2);
  EXPECT_EQ(u8(imageFileBytes(out)[16]), 32);
  // 0x20 for top row first plus 8 alpha bits.
  EXPECT_EQ(u8(imageFileBytes(out)[17]), 0x28);
  // Red and blue change places in each pixel: 10 20 30 40 is stored as 30 20 10 40.
  EXPECT_EQ(imageFileBytes(out).substr(18, 8), std::string("\x30\x20\x10\x40\x70\x60\x50\x80", 8));
  // Skips the header, the pixels and the footer's first 8 bytes. The explicit length keeps the
  // closing zero in the comparison.
  EXPECT_EQ(imageFileBytes(out).substr(18 + 8 + 8), std::string("TRUEVISION-XFILE.\0", 18));

  const struct {
    u32 format;
    u8 depth;
    // The low bits count alpha: R5G6B5 is written with one alpha bit, hence 0x21. L8 is widened to
    // 32 bits with eight.
    u8 descriptor;
  } layouts[] = {{EPF_R5G6B5, 16, 0x21}, {EPF_R8G8B8, 24, 0x20}, {EPF_L8, 32, 0x28}, {EPF_B8G8R8A8, 32, 0x28}};
  for (const auto& l : layouts) {
    CImagePtr image = new CImage(l.format, 3, 2);
    io::CMemoryWriteFile file;
    ASSERT_TRUE(writer(W_TGA)->writeImage(&file, image, 0)) << pixel_format::getName(l.format);
    EXPECT_EQ(u8(imageFileBytes(file)[16]), l.depth) << pixel_format::getName(l.format);
    EXPECT_EQ(u8(imageFileBytes(file)[17]), l.descriptor) << pixel_format::getName(l.format);
  }

  // Sizes the header cannot hold are refused, not cut to 16 bits.
  CImagePtr wide = new CImage(EPF_L8, 65536, 1);
  io::CMemoryWriteFile refused;
  // 65536 needs 17 bits; cut to 16 it would be stored as a width of 0.
  EXPECT_FALSE(writer(W_TGA)->writeImage(&refused, wide, 0));
  // A short write fails.
  CShortImageWriteFile full(30);
  EXPECT_FALSE(writer(W_TGA)->writeImage(&full, rgba, 0));
}

TEST_F(ImageFilesTest, TgaWriterWritesTheFirstLevelOfAMipmappedTexture) {
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 4;
  desc.HasMipmaps = 1;
  ITexturePtr texture = emptyTexture(desc);
  // The warning below depends on there being more than one level.
  ASSERT_GT(texture->getMipmapCount(), 1u);
  std::memset(texture->getClientData(0, 0), 0x11, texture->getLevelDataSize(0));
  ScopedLogCapture log;
  io::CMemoryWriteFile out;
  ASSERT_TRUE(writer(W_TGA)->writeTexture(&out, texture, 0));
  EXPECT_EQ(log->count("Trying to save texture with mipmaps in TGA: only the first level will be used.",
                       ELL_WARNING),
            1);
  // 4 x 4 pixels of four bytes are 64, so no smaller level was added.
  EXPECT_EQ(imageFileBytes(out).size(), 18u + 64 + 26);
}

TEST_F(ImageFilesTest, PngWriterWritesRgbaFromItsSourceFormats) {
  const SPicture picture = test::makePicture(5, 3);
  CImagePtr source = new CImage(EPF_R8G8B8A8, 5, 3);
  std::memcpy(source->getData(), picture.Rgba.data(), picture.Rgba.size());
  // The list mixes channel orders, a 4-bit format and a grey one.
  for (u32 format : {EPF_B8G8R8A8, EPF_A4R4G4B4, EPF_A8R8G8B8, EPF_R8G8B8A8, EPF_L8}) {
    SCOPED_TRACE(pixel_format::getName(format));
    CImagePtr image = new CImage(format, 5, 3);
    ASSERT_TRUE(pixel_format::convert(EPF_R8G8B8A8, source->getData(), 0, format, image->getData(), 0, 5, 3));
    const std::string name = path("w.png").string();
    ASSERT_TRUE(mManager->writeImage(name.c_str(), image, 0));
    EXPECT_TRUE(test::identifyAccepts(name));
    CImagePtr back = mManager->getTextureFromFile(name.c_str());
    ASSERT_TRUE(back);
    // Compared with the converted image, not with the picture: A4R4G4B4 and L8 have already lost
    // detail before the writer sees them.
    EXPECT_EQ(rgbaOf(back), rgbaOf(image));
  }
  CImagePtr dxt = new CImage(EPF_COMPRESSED_RGBA_S3TC_DXT1, 4, 4);
  ScopedLogCapture log;
  io::CMemoryWriteFile out;
  EXPECT_FALSE(writer(W_PNG)->writeImage(&out, dxt, 0));
  EXPECT_EQ(log->count("PGNWriter: can only handle fixed bit width RGB/L+A formats", ELL_ERROR), 1);
}

TEST_F(ImageFilesTest, JpegWriterUsesQuality75ForSettingZero) {
  const SPicture picture = test::makePicture(16, 16);
  CImagePtr image = new CImage(EPF_R8G8B8A8, 16, 16);
  std::memcpy(image->getData(), picture.Rgba.data(), picture.Rgba.size());
  io::CMemoryWriteFile zero, q75, q95;
  ASSERT_TRUE(writer(W_JPG)->writeImage(&zero, image, 0));
  ASSERT_TRUE(writer(W_JPG)->writeImage(&q75, image, 75));
  ASSERT_TRUE(writer(W_JPG)->writeImage(&q95, image, 95));
  EXPECT_EQ(imageFileBytes(zero), imageFileBytes(q75));
  // Shows that the setting changes the output at all; without that, the equality above would say
  // nothing about 75.
  EXPECT_NE(imageFileBytes(zero), imageFileBytes(q95));
  const std::string name = write("w.jpg", imageFileBytes(zero));
  EXPECT_TRUE(test::identifyAccepts(name));
  CImagePtr back = mManager->getTextureFromFile(name.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getWidth(), 16u);
  // Too small for this JPEG, so the writer has to notice that not all of its bytes were taken.
  CShortImageWriteFile full(100);
  EXPECT_FALSE(writer(W_JPG)->writeImage(&full, image, 0));
}

TEST_F(ImageFilesTest, DdsWriterHeadersAndReadBack) {
  const SPicture picture = test::makePicture(4, 4);
  CImagePtr rgba = new CImage(EPF_R8G8B8A8, 4, 4);
  std::memcpy(rgba->getData(), picture.Rgba.data(), picture.Rgba.size());
  const std::string name = path("w.dds").string();
  ASSERT_TRUE(mManager->writeImage(name.c_str(), rgba, 0));
  const std::string bytes = test::readAll(name);
  EXPECT_EQ(u32At(bytes, 80), 0x43u);
  EXPECT_EQ(u32At(bytes, 88), 32u);
  // The masks for red, green, blue and alpha follow one another from offset 92. Red lies in the
  // lowest byte, the order in which R8G8B8A8 is held in memory, so pixels need no swap.
  EXPECT_EQ(u32At(bytes, 92), 0xFFu);
  EXPECT_EQ(u32At(bytes, 96), 0xFF00u);
  EXPECT_EQ(u32At(bytes, 100), 0xFF0000u);
  EXPECT_EQ(u32At(bytes, 104), 0xFF000000u);
  EXPECT_TRUE(test::identifyAccepts(name));
  ITexturePtr texture = loadTexture(name);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->getPixelFormat(), u32(EPF_R8G8B8A8));
  EXPECT_EQ(rgbaOf(texture), picture.Rgba);

  // DXT5 with its chain: the code, the linear-size flag and the first level's size.
  STextureDesc desc;
  desc.PixelFormat = EPF_COMPRESSED_RGBA_S3TC_DXT5;
  desc.Width = desc.Height = 8;
  desc.HasMipmaps = 1;
  ITexturePtr dxt = emptyTexture(desc);
  // Level l is filled with the byte l + 1, which tells the levels apart.
  for (u32 l = 0; l < dxt->getMipmapCount(); ++l)
    std::memset(dxt->getClientData(0, l), int(l + 1), dxt->getLevelDataSize(l));
  io::CMemoryWriteFile out;
  ASSERT_TRUE(writer(W_DDS)->writeTexture(&out, dxt, 0));
  EXPECT_EQ(imageFileBytes(out).substr(84, 4), "DXT5");
  EXPECT_TRUE(u32At(imageFileBytes(out), 8) & 0x80000);
  // DXT5 takes one byte per pixel: 8 x 8 = 64.
  EXPECT_EQ(u32At(imageFileBytes(out), 20), 64u);
  EXPECT_EQ(u32At(imageFileBytes(out), 28), 4u);
  const std::string dxtName = write("dxt.dds", imageFileBytes(out));
  EXPECT_TRUE(test::identifyAccepts(dxtName));
  ITexturePtr back = loadTexture(dxtName);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back->getClientData(0, 0), dxt->getClientData(0, 0), 64), 0);

  // A cube map from the writer reads back with its six faces.
  desc.Type = ETT_CUBE_MAP;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 2;
  desc.HasMipmaps = 0;
  ITexturePtr cube = emptyTexture(desc);
  // Faces get 0x10 to 0x60 in their 16 bytes, so a swapped or repeated face is seen in its first
  // byte.
  for (u32 f = 0; f < 6; ++f) std::memset(cube->getClientData(f, 0), int(0x10 * (f + 1)), 16);
  io::CMemoryWriteFile cubeOut;
  ASSERT_TRUE(writer(W_DDS)->writeTexture(&cubeOut, cube, 0));
  // 0x200 together with all six face bits, 0xFC00. The partial cube among the refusals lacks one
  // of them.
  EXPECT_EQ(u32At(imageFileBytes(cubeOut), 112), 0xFE00u);
  ITexturePtr cubeBack = loadTexture(write("cube.dds", imageFileBytes(cubeOut)));
  ASSERT_TRUE(cubeBack);
  EXPECT_EQ(cubeBack->getType(), ETT_CUBE_MAP);
  for (u32 f = 0; f < 6; ++f) EXPECT_EQ(*static_cast<const u8*>(cubeBack->getClientData(f, 0)), 0x10 * (f + 1));

  // Every write is checked.
  for (size_t limit : {size_t(0), size_t(100), size_t(128 + 64 + 10)}) {
    CShortImageWriteFile shortFile(limit);
    EXPECT_FALSE(writer(W_DDS)->writeTexture(&shortFile, dxt, 0)) << limit;
  }
}

TEST_F(ImageFilesTest, PvrWriterCubeMapsAndFlags) {
  STextureDesc desc;
  desc.Type = ETT_CUBE_MAP;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = desc.Height = 2;
  ITexturePtr cube = emptyTexture(desc);
  for (u32 f = 0; f < 6; ++f) std::memset(cube->getClientData(f, 0), int(f + 1), 16);
  io::CMemoryWriteFile out;
  ASSERT_TRUE(writer(W_PVR)->writeTexture(&out, cube, 0));
  // The surface count is the last header word, at offset 48; a cube map has six.
  EXPECT_EQ(u32At(imageFileBytes(out), 48), 6u);
  EXPECT_EQ(u32At(imageFileBytes(out), 16), 0x8012u | 0x1000u);
  // Header 52, then six faces of 2 x 2 pixels with four bytes each.
  EXPECT_EQ(imageFileBytes(out).size(), 52u + 6 * 16);
  ITexturePtr back = loadTexture(write("cube.pvr", imageFileBytes(out)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getType(), ETT_CUBE_MAP);
  for (u32 f = 0; f < 6; ++f) EXPECT_EQ(*static_cast<const u8*>(back->getClientData(f, 0)), f + 1);

  // PVRTC 2 bpp RGB is written twiddled and reads back as RGBA, swizzled.
  desc.Type = ETT_2D;
  desc.PixelFormat = EPF_COMPRESSED_RGB_PVRTC_2BPP;
  desc.Width = desc.Height = 16;
  ITexturePtr pvrtc = emptyTexture(desc);
  io::CMemoryWriteFile pvrtcOut;
  ASSERT_TRUE(writer(W_PVR)->writeTexture(&pvrtcOut, pvrtc, 0));
  // 0x200 is the twiddled flag, as in the refusal rows; the remaining bits give the format.
  EXPECT_EQ(u32At(imageFileBytes(pvrtcOut), 16), 0x20Cu);
  STextureDesc read;
  io::IReadFilePtr file = memoryFile(imageFileBytes(pvrtcOut), "p.pvr");
  ASSERT_TRUE(loader(PVR)->loadTextureHeader(file.get(), read));
  EXPECT_EQ(read.PixelFormat, u32(EPF_COMPRESSED_RGBA_PVRTC_2BPP));
  EXPECT_EQ(read.Layout, u32(ETL_SWIZZLED));

  desc.PixelFormat = EPF_B8G8R8;
  ITexturePtr unsupported = emptyTexture(desc);
  ScopedLogCapture log;
  io::CMemoryWriteFile refused;
  EXPECT_FALSE(writer(W_PVR)->writeTexture(&refused, unsupported, 0));
  // The format is refused before anything is written, so not even a header is left.
  EXPECT_TRUE(imageFileBytes(refused).empty());
  char message[64];
  std::snprintf(message, sizeof(message), "Pixel format %0x04u not supported by PVR", u32(EPF_B8G8R8));
  EXPECT_EQ(log->count(message, ELL_ERROR), 1);
  // Lets the header and the first face of 16 bytes through and stops 4 bytes into the second face.
  CShortImageWriteFile shortFile(52 + 20);
  EXPECT_FALSE(writer(W_PVR)->writeTexture(&shortFile, cube, 0));
}

TEST_F(ImageFilesTest, TgaFilesTheWriterMakesReadBackAndPassIdentify) {
  const SPicture picture = test::makePicture(7, 5);
  CImagePtr image = new CImage(EPF_R8G8B8A8, 7, 5);
  std::memcpy(image->getData(), picture.Rgba.data(), picture.Rgba.size());
  const std::string name = path("w.tga").string();
  ASSERT_TRUE(mManager->writeImage(name.c_str(), image, 0));
  EXPECT_TRUE(test::identifyAccepts(name));
  CImagePtr back = mManager->getTextureFromFile(name.c_str());
  ASSERT_TRUE(back);
  // Equality without a tolerance, alpha included: the swap of red and blue made on writing is
  // undone on reading.
  EXPECT_EQ(rgbaOf(back), picture.Rgba);
  ITexturePtr texture = loadTexture(name);
  ASSERT_TRUE(texture);
  EXPECT_EQ(rgbaOf(texture), picture.Rgba);
}

TEST_F(ImageFilesTest, ColorKeysWorkOnSixteenBitTextures) {
  ITexturePtr texture = mManager->addTexture(3, 1, "keyed16", EPF_A1R5G5B5, false);
  u16* texels = static_cast<u16*>(texture->lock(1));
  texels[0] = 0x7C1F;  // magenta, alpha bit clear
  texels[1] = 0x0421;
  texels[2] = 0xFC1F;  // magenta, alpha bit set
  texture->unlock();
  mManager->makeColorKeyTexture(texture.get(), SColor(0, 255, 0, 255));
  const u16* keyed = static_cast<const u16*>(texture->getClientData());
  // The key is matched without regard to the alpha bit, so both magentas become 0. The other texel
  // gets its alpha bit set: 0x0421 | 0x8000 = 0x8421.
  EXPECT_EQ(std::vector<u16>(keyed, keyed + 3), (std::vector<u16>{0, 0x8421, 0}));
}

TEST_F(ImageFilesTest, AddTextureFromAnImageRegistersIt) {
  CImagePtr image = new CImage(EPF_R8G8B8A8, 2, 2);
  bool isNew = false;
  ITexturePtr texture = mManager->addTexture("from-image", image, 0, false, &isNew);
  ASSERT_TRUE(texture);
  // isNew is false beforehand, so true must come from the call.
  EXPECT_TRUE(isNew);
  EXPECT_EQ(mManager->getTexture("from-image"), texture);
  ITexturePtr second = mManager->addTexture("from-image", image, 0, false, &isNew);
  ASSERT_TRUE(second);
  // The name is already taken. The call still succeeds, but the texture it returns goes by another
  // name.
  EXPECT_NE(second->getName(), "from-image");
}

}  // namespace
}  // namespace orvane::video
