// Texture compression through the outside converter and the local conversion
// cache: the format chosen, the refusals in their order, one conversion for
// one input, in-memory textures through a temporary TGA file, and converters
// that fail leaving no cache entry. The converter is a test script that counts
// its runs and writes a tiny DDS file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CConversionCache.h"
#include "orvane/io/CTbxFileSystem.h"
#include "logCapture.h"
#include "orvane/video/textureConverter.h"
#include "platform/registry.h"
#include "testSupport.h"
#include "textureTestSupport.h"
#include "video/texturePixelFormat.h"

namespace orvane::video {
namespace {

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedEnv;
using lanthorn::test::WriteAll;

// Writes a 4 x 4 DDS of the asked format; TEST_CONVERTER_MODE "fail" writes
// half of it and exits 1, "half" writes half and exits 0, "stale" writes all
// of it and exits 1 (a well-formed file that the failed run leaves).
constexpr const char* kConverterScript = R"(import os, sys
args = sys.argv[1:]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "runs"), "a") as log:
    log.write("|".join(args) + "\n")
out = args[args.index("-o") + 1]
fmt = args[args.index("-f") + 1]
header = bytearray(128)
header[0:4] = b"DDS "
header[4:8] = (124).to_bytes(4, "little")
header[12:16] = (4).to_bytes(4, "little")
header[16:20] = (4).to_bytes(4, "little")
header[76:80] = (32).to_bytes(4, "little")
header[80:84] = (4).to_bytes(4, "little")
header[84:88] = fmt.encode()
data = bytes(header) + bytes(range(8 if fmt == "DXT1" else 16))
mode = os.environ.get("TEST_CONVERTER_MODE", "ok")
with open(out, "wb") as f:
    f.write(data if mode in ("ok", "stale") else data[:64])
sys.exit(1 if mode in ("fail", "stale") else 0)
)";

// Each test gets a directory of its own holding the configuration, the cache and a fake engine
// folder with the script. Tests then judge a call by three things: the texture or error it
// returns, the lines the script logged, and the files left in the cache.
class TextureCompression : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(mConfig);
    fs::create_directories(mEngine / "tools/TextureConverter");
    WriteAll(mEngine / "tools/TextureConverter/TextureConverter.py", kConverterScript);
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", mEngine.string());
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "OrvaneConfigPath", mConfig.string());
    // The cache path is relative and resolves against the configuration directory, which is where
    // cacheEntries() looks.
    WriteAll(mConfig / "Registry.xml",
             "<registry><key id=\"LocalCachePath\"><string>cache</string></key></registry>");
    // The caches take their settings when initialised, so this has to follow the writing of
    // Registry.xml.
    io::reinitializeConversionCaches();

    mDriver = new test::CTextureTestDriver;
    mManager = mDriver->getTextureManager();
    mManager->setFileSystem(new io::CTbxFileSystem());
  }
  void TearDown() override {
    mManager->removeAll();
    // The caches are shared by the whole process. Removing the setting and initialising again
    // stops a later test from using this test's directory. Removing a file that is already gone,
    // as after the test without a cache, is no error.
    fs::remove(mConfig / "Registry.xml");
    io::reinitializeConversionCaches();
  }

  // An uncompressed 4 x 4 texture with client data.
  ITexturePtr makeTexture(u32 format, u8 fill = 0x40, STextureDesc desc = STextureDesc()) {
    // Format and size overwrite whatever the passed description held, so callers use it just for
    // the type, the flags and the render target mark.
    desc.PixelFormat = format;
    desc.Width = desc.Height = 4;
    ITexturePtr texture = mDriver->createTexture("tex", desc);
    // The size follows the format, for example 64 bytes for A8R8G8B8 and 48 for R8G8B8. Textures
    // of one format differ only in the fill byte, which is what decides whether two of them share
    // a cache entry.
    const u32 size = texture->getDataSize();
    u8* data = new u8[size];
    std::fill(data, data + size, fill);
    texture->setClientData(data, true, true);
    return texture;
  }
  // The script appends one line per run to a file beside itself, with its arguments joined by "|".
  // Before the first run the file does not exist, which counts as no runs.
  std::vector<std::string> runs() const {
    std::vector<std::string> lines;
    if (!fs::exists(mEngine / "tools/TextureConverter/runs")) return lines;
    std::istringstream in(ReadAll(mEngine / "tools/TextureConverter/runs"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Counts everything in the directory, so a partial output or other leftover raises the number
  // just as a real entry does. A directory not yet created counts as empty.
  size_t cacheEntries() const {
    size_t n = 0;
    if (fs::exists(mConfig / "cache"))
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mConfig / "cache")) ++n;
    return n;
  }

  // Must stay the first member: the environment values and paths below are built from it, and
  // being destroyed last it outlives them and the driver.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-compress"};
  ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mDir.path().c_str()};
  // The script inherits this from the test process. A test may set another mode in an inner scope.
  ScopedEnv mMode{"TEST_CONVERTER_MODE", "ok"};
  // The system's python3 first: interpreter managers' shims take seconds to start.
  ScopedEnv mPath{"PATH", ("/usr/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str()};
  const fs::path mConfig = mDir.path() / "config";
  // The space in the name makes every run prove that the script path reaches python as one
  // argument.
  const fs::path mEngine = mDir.path() / "engine dir";
  boost::intrusive_ptr<test::CTextureTestDriver> mDriver;
  CTextureManager* mManager = nullptr;
};

TEST_F(TextureCompression, AlphaGivesDxt5AndNoAlphaDxt1) {
  struct Case {
    u32 source, expected;
    const char* formatName;
  };
  const Case cases[] = {
      {pixel_format::EPF_A8R8G8B8, pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT5, "DXT5"},
      // Asked for as RGB DXT1; the DDS loader reads the "DXT1" code back as RGBA DXT1.
      {pixel_format::EPF_R8G8B8, pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT1, "DXT1"},
  };
  for (const Case& c : cases) {
    std::string error;
    // With EPF_UNKNOWN the format is chosen from the source: DXT5 if it has alpha, DXT1 if not.
    ITexturePtr result = mManager->compressTexture(error, makeTexture(c.source), pixel_format::EPF_UNKNOWN);
    ASSERT_TRUE(result) << error;
    EXPECT_EQ(std::string(pixel_format::getName(result->getPixelFormat())), pixel_format::getName(c.expected));
    EXPECT_EQ(result->getWidth(), 4);
    EXPECT_EQ(result->getID(), ITexture::INVALID_ID) << "not registered";
    const u8* block = static_cast<const u8*>(result->getClientData(0));
    ASSERT_NE(block, nullptr);
    // The script writes the bytes 0, 1, 2 and so on after the 128-byte header. Index 7 is the last
    // that both the 8-byte DXT1 block and the 16-byte DXT5 block have, and it differs from the
    // source's fill of 0x40.
    EXPECT_EQ(block[7], 7) << "the converter's block data";
    EXPECT_NE(runs().back().find(std::string("|-f|") + c.formatName + "|"), std::string::npos) << runs().back();
  }
}

TEST_F(TextureCompression, RefusalsComeInTheirOrder) {
  STextureDesc cube;
  cube.Type = ETT_CUBE_MAP;
  STextureDesc target;
  target.IsRenderTarget = 1;
  STextureDesc debug;
  debug.Flags = 1;
  ITexturePtr withAlpha = makeTexture(pixel_format::EPF_A8R8G8B8);
  // The texture is otherwise acceptable, so the linked alpha texture alone causes its refusal.
  withAlpha->setAlphaTexture(makeTexture(pixel_format::EPF_A8), 0);
  ITexturePtr empty = mDriver->createTexture("empty", STextureDesc());
  // Compressed and empty: the compressed refusal comes first.
  STextureDesc dxt;
  dxt.PixelFormat = pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1;
  ITexturePtr compressedEmpty = mDriver->createTexture("dxt", dxt);

  struct Case {
    ITexturePtr texture;
    u32 target;
    const char* error;
  };
  // The first six cases fail on the source texture, the last four on the requested format. Those
  // four go step by step: a target that is not compressed, then four components into three, then
  // equal components but sRGB against linear, and last DXT3, which matches in both and is still
  // not supported.
  const Case cases[] = {
      {compressedEmpty, 62, "Texture is already in compressed format"},
      {empty, 62, "Texture is empty"},
      {makeTexture(pixel_format::EPF_A8R8G8B8, 1, cube), 62, "Texture is not 2D"},
      {makeTexture(pixel_format::EPF_A8R8G8B8, 1, target), 62, "Texture is a render target"},
      {makeTexture(pixel_format::EPF_A8R8G8B8, 1, debug), 62, "Texture is for debug"},
      {withAlpha, 62, "Texture has alpha texture linked"},
      {makeTexture(pixel_format::EPF_A8R8G8B8), pixel_format::EPF_R8G8B8A8, "Unvalid pixel compression format"},
      {makeTexture(pixel_format::EPF_A8R8G8B8), pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1,
       "Uncompatible component count"},
      {makeTexture(pixel_format::EPF_R8G8B8), pixel_format::EPF_COMPRESSED_SRGB_S3TC_DXT1, "Uncompatible flags"},
      {makeTexture(pixel_format::EPF_A8R8G8B8), pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT3,
       "Not supported pixel compression format"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mManager->compressTexture(error, c.texture, c.target)) << c.error;
    EXPECT_EQ(error, c.error);
  }
  // All refusals happen before the converter is started.
  EXPECT_TRUE(runs().empty());
}

TEST_F(TextureCompression, OneSourceFileCompressedTwiceRunsTheConverterOnce) {
  // The semicolon and the space would split the command if the path were not passed as a single
  // argument.
  const fs::path file = mDir.path() / "stone; big.tga";
  WriteAll(file, test::makeTGA(4, 4, std::vector<u8>(64, 0x80)));
  ITexturePtr source = makeTexture(pixel_format::EPF_A8R8G8B8);
  // With a source file set, the converter reads that file directly and no temporary TGA is
  // written. The format still follows the texture, so A8R8G8B8 gives DXT5.
  source->setSource(file.c_str(), 0, -1);
  for (int i = 0; i < 2; ++i) {
    std::string error;
    EXPECT_TRUE(mManager->compressTexture(error, source, pixel_format::EPF_UNKNOWN)) << error;
  }
  // The second call is answered from the cache entry that the first one made.
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_NE(runs()[0].find("|-t|dds|-f|DXT5|" + file.string()), std::string::npos) << runs()[0];
  EXPECT_EQ(cacheEntries(), 1u) << "the entry alone, no converter leftovers";
}

TEST_F(TextureCompression, AnInMemoryTextureGoesThroughATemporaryTgaThatIsRemoved) {
  // This driver feature is what the "-m" at the end of the logged run depends on.
  mDriver->setFeatures({ETDFB_MIPMAP_GENERATION});
  for (int i = 0; i < 2; ++i) {
    std::string error;
    // A new texture object is made on each pass, so only equal content can lead the second one to
    // the first one's entry.
    EXPECT_TRUE(mManager->compressTexture(error, makeTexture(pixel_format::EPF_R8G8B8, 0x11), 62)) << error;
  }
  ASSERT_EQ(runs().size(), 1u) << "the same texels hash to the same entry";
  const std::string run = runs()[0];
  // The input path follows the format in the logged line. 6 is the length of "|DXT1|", and the
  // path runs up to the separator before "-m".
  const size_t input = run.find("|DXT1|") + 6;
  const std::string tga = run.substr(input, run.find('|', input) - input);
  EXPECT_EQ(tga.substr(tga.size() - 4), ".tga");
  // The temporary file is needed only while the converter runs and is gone when compressTexture()
  // returns.
  EXPECT_FALSE(fs::exists(tga));
  EXPECT_EQ(run.substr(run.size() - 3), "|-m");
  for (const auto& entry : fs::directory_iterator(mConfig / "cache"))
    EXPECT_EQ(entry.path().filename().string().rfind("TemporaryFileCached_", 0), 0u);

  std::string error;
  EXPECT_TRUE(mManager->compressTexture(error, makeTexture(pixel_format::EPF_R8G8B8, 0x22), 62));
  EXPECT_EQ(runs().size(), 2u) << "other texels, another entry";
}

TEST_F(TextureCompression, ConvertersThatFailLeaveNoEntry) {
  struct Case {
    const char* mode;
    bool removeScript;
  };
  // "fail" leaves 64 bytes and exit code 1, "stale" a complete file of 128 + 16 bytes and exit
  // code 1, "half" 64 bytes and exit code 0. Success therefore needs both a good exit code and a
  // readable file. The case that deletes the script comes last because the others need it.
  const Case cases[] = {{"fail", false}, {"stale", false}, {"half", false}, {"ok", true}};
  u8 fill = 1;
  for (const Case& c : cases) {
    ScopedEnv mode("TEST_CONVERTER_MODE", c.mode);
    if (c.removeScript) fs::remove(mEngine / "tools/TextureConverter/TextureConverter.py");
    std::string error;
    // A new fill for each case gives new texels, so no case can be answered by what an earlier one
    // did.
    EXPECT_FALSE(mManager->compressTexture(error, makeTexture(pixel_format::EPF_A8R8G8B8, fill++), 62)) << c.mode;
    EXPECT_EQ(error, "Compression failed") << c.mode;
    EXPECT_EQ(cacheEntries(), 0u) << c.mode;
  }
}

TEST_F(TextureCompression, WithoutALocalCacheNothingIsMadeAndTheErrorIsUntouched) {
  fs::remove(mConfig / "Registry.xml");
  // Removing the file has no effect on caches already set up; they must be initialised again to
  // lose the path.
  io::reinitializeConversionCaches();
  std::string error = "before";
  EXPECT_FALSE(mManager->compressTexture(error, makeTexture(pixel_format::EPF_A8R8G8B8), 62));
  // Having no cache gives a null result without a message, so callers must test the returned
  // texture and not the error text.
  EXPECT_EQ(error, "before");
  EXPECT_TRUE(runs().empty());
}

// Runs without the fixture, so it sets up its own search path and configuration directory before
// it writes to the registry.
TEST(TextureConverter, ScriptPathFollowsTheEnginePathAndAMissingPythonScriptFails) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-converter"};
  ScopedEnv path{"PATH", ("/usr/bin:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str()};
  ScopedEnv configHome{"XDG_CONFIG_HOME", dir.path().c_str()};
  platform::registry::SetString("Software\\Hollenby\\Lanthorn", "Path", "/opt/orvane");
  // The path is only put together from the registry value; the directory does not have to exist.
  EXPECT_EQ(getTextureConverterScriptPath(), "/opt/orvane/tools/TextureConverter/TextureConverter.py");
  orvane::test::LogCapture log;
  // The script path comes first, then output, file type, format and input. A missing script
  // returns false and logs a single error with code 2.
  EXPECT_FALSE(runTextureConverter((dir.path() / "missing.py").string(), "out", "dds", "DXT1", "in", false));
  EXPECT_EQ(log.count("Texture conversion failed (2)\n", ELL_ERROR), 1) << "refused without starting python";
}

}  // namespace
}  // namespace orvane::video
