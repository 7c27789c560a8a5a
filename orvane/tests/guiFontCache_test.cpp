// The GUI environment's font cache over files in a temporary folder: bitmap
// fonts by file and by name (XML and image roads), TrueType faces and fonts
// by file and by name with sizes, and their removal.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUIEnvironment.h"
#include "gui/CGUITrueTypeFont.h"
#include "guiTestSupport.h"
#include "logCapture.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"
#include "textureTestSupport.h"
#include "trueTypeTestSupport.h"

namespace orvane::gui::ttf_test {
namespace {

namespace fs = std::filesystem;

// Lower-cases the letters A to Z and leaves other bytes alone. The cases use it to spell the key a
// font asked for by name is filed under.
std::string lowerCopy(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the bytes are written
  // out before a case opens the file. Binary mode keeps image and font bytes unaltered.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 12 x 8 font image of two glyphs marked in its corners, as a TGA file.
std::string markedFontImage() {
  // The marks agree with the rectangles in Font.xml: (3,5) ends the first glyph, 0,0,3,5, while
  // (4,0) and (8,6) bound the second, 4,0,8,6. Move one and the other has to follow.
  video::CImagePtr image = test::markedImage(video::EPF_A8R8G8B8, 12, 8,
                                             {{4, 0, test::UPPER_LEFT}, {3, 5, test::LOWER_RIGHT},
                                              {8, 6, test::LOWER_RIGHT}});
  // A8R8G8B8 texels are B, G, R, A bytes in memory, as TGA keeps them.
  const u8* data = image->getData();
  // Takes 12 * 8 * 4 = 384 bytes in one run, which relies on the image's rows having no padding
  // between them.
  return video::test::makeTGA(12, 8, std::vector<u8>(data, data + 12 * 8 * 4));
}

// Files in a folder with capitals in its name (a case-sensitive file system
// tells the name as given from its lower-cased key), an environment over the
// engine's file system and a recording driver whose textures load from it.
struct SFontCacheWorld {
  // The members are already built when this body runs. The files come first, then the driver gets
  // its size and file system, and the environment is made last from both.
  SFontCacheWorld() {
    writeFile(Folder / "DejaVuSans.ttf", readFontBytes());
    writeFile(Folder / "Marks.tga", markedFontImage());
    writeFile(Folder / "Bitmap" / "Glyphs.tga", markedFontImage());
    writeFile(Folder / "Bitmap" / "Font.xml",
              "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
              "<Texture index=\"0\" filename=\"Glyphs.tga\" hasAlpha=\"true\" />\n"
              "<c c=\"A\" r=\"0,0,3,5\" />\n<c c=\"B\" r=\"4,0,8,6\" />\n</font>\n");
    writeFile(Folder / "Vector.xml", "<?xml version=\"1.0\"?>\n<font type=\"vector\" />\n");
    writeFile(Folder / "Untyped.xml", "<?xml version=\"1.0\"?>\n<font />\n");
    Driver->onResize(core::dimension2d<s32>(640, 480));
    // Textures have to load through the same file system as the fonts, since a bitmap font's image
    // is fetched by the driver's texture manager.
    Driver->getTextureManager()->setFileSystem(FileSystem);
    Environment = new CGUIEnvironment(FileSystem.get(), Driver.get(), nullptr);
  }
  std::string path(const char* name) const { return (Folder / name).string(); }
  // Opens the file called name on disk but makes it report the name given in as, so a case can
  // choose the name the cache sees. Gives null if the file can't be opened.
  io::IReadFilePtr open(const char* name, const char* as) const {
    io::IReadFilePtr file = FileSystem->createAndOpenFile(path(name).c_str());
    if (file) file->setFileName(as);
    return file;
  }

  // Declaration order matters: Folder is derived from Temp, and destruction runs backwards, so the
  // environment, made from plain pointers to the file system and driver, lets go before they do,
  // and the folder goes last.
  lanthorn::test::ScopedTempDir Temp{"lanthorn-fontcache"};
  fs::path Folder = Temp.path() / "Fonts";
  orvane::test::LogCapture Log;
  io::IFileSystemPtr FileSystem{new io::CTbxFileSystem()};
  boost::intrusive_ptr<test::CGUIRecordingDriver> Driver{new test::CGUIRecordingDriver()};
  boost::intrusive_ptr<CGUIEnvironment> Environment;
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores.
struct SFontCacheCase {
  const char* name;
  std::function<void(SFontCacheWorld&)> body;
};

class GUIFontCache : public ::testing::TestWithParam<SFontCacheCase> {};

TEST_P(GUIFontCache, Case) {
  SFontCacheWorld world;
  ASSERT_TRUE(fs::exists(DEJAVU_SANS)) << "DejaVu Sans (fonts-dejavu-core) is missing";
  // A failed ASSERT inside a body returns from that lambda alone. Each case has a fresh world, so
  // no cache entry carries over to the next.
  GetParam().body(world);
}

const SFontCacheCase FONT_CACHE_CASES[] = {
    {"OneBitmapFontForTwoLetterCasesUnderTheLowerCaseKey",
     [](SFontCacheWorld& w) {
       const std::string name = w.path("Marks.tga");
       IGUIFontPtr font = w.Environment->getFont(name.c_str());
       ASSERT_TRUE(font);
       EXPECT_EQ(font->getFontKind(), EGFT_BITMAP);
       std::string other = name;
       // "Marks.tga" has nine characters, so this changes the file name and leaves the folder as
       // it was. On a case-sensitive file system no such file exists, and the font can come from
       // the cache alone.
       other.replace(other.size() - 9, 9, "MARKS.tga");
       EXPECT_EQ(w.Environment->getFont(other.c_str()), font);
       const std::vector<std::string> names = w.Environment->getFontNames();
       EXPECT_EQ(std::count(names.begin(), names.end(), lowerCopy(name)), 1);
       EXPECT_EQ(names.size(), 2u);  // and the built-in font
     }},
    {"OneTrueTypeFontForTwoLetterCasesUnderTheLowerCaseKey",
     [](SFontCacheWorld& w) {
       const std::string name = w.path("DejaVuSans.ttf");
       IGUIFontPtr font = w.Environment->getTrueTypeFont(name.c_str(), 13);
       ASSERT_TRUE(font);
       EXPECT_EQ(font->getFontKind(), EGFT_TRUETYPE);
       EXPECT_EQ(w.Environment->getTrueTypeFont(lowerCopy(name).c_str(), 13), font);
       // The key of a TrueType font is the lower-cased name, then "@" and the size; the face is
       // filed under the lower-cased name without a size.
       EXPECT_EQ(w.Environment->getTrueTypeFontNames(), std::vector<std::string>{lowerCopy(name) + "@13"});
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames(), std::vector<std::string>{lowerCopy(name)});
     }},
    {"AReadFileWithCapitalsGetsAnEntryOfItsOwn",
     [](SFontCacheWorld& w) {
       IGUIFontPtr byName = w.Environment->getFont(w.path("Marks.tga").c_str());
       IGUIFontPtr byFile = w.Environment->getFont(w.open("Marks.tga", "Marks.tga"));
       ASSERT_TRUE(byName);
       ASSERT_TRUE(byFile);
       EXPECT_NE(byFile, byName);
       // Each open() makes a new read file, so getting the same font back shows that the lookup
       // goes by the file's name and not by the object.
       EXPECT_EQ(w.Environment->getFont(w.open("Marks.tga", "Marks.tga")), byFile);
       const std::vector<std::string> names = w.Environment->getFontNames();
       EXPECT_EQ(std::count(names.begin(), names.end(), "Marks.tga"), 1);
       // TrueType: the face is filed lower-cased, the font under the file's name.
       IGUIFontPtr trueType = w.Environment->getTrueTypeFont(w.open("DejaVuSans.ttf", "DejaVuSans.ttf"), 13);
       ASSERT_TRUE(trueType);
       EXPECT_EQ(w.Environment->getTrueTypeFont(w.open("DejaVuSans.ttf", "DejaVuSans.ttf"), 13), trueType);
       EXPECT_EQ(w.Environment->getTrueTypeFontNames(), std::vector<std::string>{"DejaVuSans.ttf@13"});
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames(), std::vector<std::string>{"dejavusans.ttf"});
       // A missing file or a read file that is not a font gives nothing.
       EXPECT_FALSE(w.Environment->getFont(io::IReadFilePtr()));
       // The XML file can't be read as a face, and the failed try must not file one: the count
       // below stays at the one DejaVu face.
       EXPECT_FALSE(w.Environment->getTrueTypeFont(w.open("Vector.xml", "Vector.xml"), 13));
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
     }},
    {"TheBuiltInFontAskedForByNameIsAMissingFile",
     [](SFontCacheWorld& w) {
       EXPECT_FALSE(w.Environment->getFont("#DefaultFont"));
       // The name is lower-cased before it is looked up as a file, so the log shows "#defaultfont"
       // and not the spelling asked for.
       EXPECT_EQ(w.Log.count("Could not load font because the file does not exist", "#defaultfont", ELL_ERROR), 1);
       EXPECT_TRUE(w.Environment->getBuiltInFont());
       EXPECT_FALSE(w.Environment->getFont(w.path("Missing.tga").c_str()));
       EXPECT_EQ(w.Log.count("Could not load font because the file does not exist", lowerCopy(w.path("Missing.tga")),
                             ELL_ERROR),
                 1);
       // The cast selects the by-name form, as getFont also takes a read file. A null name gives
       // no font.
       EXPECT_FALSE(w.Environment->getFont(static_cast<const char*>(nullptr)));
     }},
    {"AnXMLFontOfAnotherOrNoTypeIsLoadedAsAnImage",
     [](SFontCacheWorld& w) {
       for (const char* file : {"Vector.xml", "Untyped.xml"}) {
         const std::string name = w.path(file);
         EXPECT_FALSE(w.Environment->getFont(name.c_str())) << file;
         // The image road's font was made under the key; no XML font under the name.
         EXPECT_TRUE(w.Environment->getSpriteBank(lowerCopy(name).c_str())) << file;
         // Adding a bank fails for a name already taken and succeeds for a free one. The two calls
         // together show that the failed load left its bank under the lower-cased name and nothing
         // under the name as given.
         EXPECT_FALSE(w.Environment->addSpriteBank(lowerCopy(name).c_str())) << file;
         EXPECT_TRUE(w.Environment->addSpriteBank(name.c_str())) << file;
       }
       EXPECT_EQ(w.Environment->getFontNames().size(), 1u);
     }},
    {"ABitmapXMLFontLoadsItsTexturesFromItsFolder",
     [](SFontCacheWorld& w) {
       // Font.xml names its texture without a folder, so it has to be found beside the XML file.
       // Comparing the directory before and after shows that loading leaves it unchanged, on
       // success and on failure.
       const std::string before = w.FileSystem->getWorkingDirectory();
       const std::string name = w.path("Bitmap/Font.xml");
       IGUIFontPtr font = w.Environment->getFont(name.c_str());
       ASSERT_TRUE(font);
       EXPECT_EQ(w.FileSystem->getWorkingDirectory(), before);
       // This plain pointer holds no reference of its own; font keeps the object alive.
       auto* bitmap = dynamic_cast<CGUIFont*>(font.get());
       ASSERT_NE(bitmap, nullptr);
       ASSERT_TRUE(bitmap->getSpriteBank());
       EXPECT_TRUE(bitmap->getSpriteBank()->getTexture(0));
       // The widths add up, 3 - 0 and 8 - 4, giving 7, and the height is that of the taller glyph,
       // 6 rather than 5.
       EXPECT_EQ(font->getDimension(L"AB"), core::dimension2d<u32>(3 + 4, 6));
       EXPECT_EQ(w.Environment->getFont(lowerCopy(name).c_str()), font);
       // A font whose texture is missing loads nothing, and the directory stays.
       writeFile(w.Folder / "Broken" / "Font.xml",
                 "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                 "<Texture index=\"0\" filename=\"Absent.tga\" hasAlpha=\"true\" />\n</font>\n");
       EXPECT_FALSE(w.Environment->getFont(w.path("Broken/Font.xml").c_str()));
       EXPECT_EQ(w.FileSystem->getWorkingDirectory(), before);
     }},
    {"RemovingOneSizeKeepsTheFaceAndTheLastSizeRemovesIt",
     [](SFontCacheWorld& w) {
       const std::string name = w.path("DejaVuSans.ttf");
       IGUIFontPtr small = w.Environment->getTrueTypeFont(name.c_str(), 13);
       IGUIFontPtr large = w.Environment->getTrueTypeFont(name.c_str(), 20);
       ASSERT_TRUE(small);
       ASSERT_TRUE(large);
       EXPECT_NE(small, large);
       // Both sizes must share one face object, not merely two faces loaded from the same file.
       EXPECT_EQ(static_cast<CGUITrueTypeFont*>(small.get())->getFace(),
                 static_cast<CGUITrueTypeFont*>(large.get())->getFace());
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
       // The list is compared in order, 13 before 20. The outer parentheses keep the macro from
       // splitting its arguments at the comma inside the braces.
       EXPECT_EQ(w.Environment->getTrueTypeFontNames(),
                 (std::vector<std::string>{lowerCopy(name) + "@13", lowerCopy(name) + "@20"}));
       // Size 14 was never asked for, so nothing is removed, even though the face is there.
       EXPECT_FALSE(w.Environment->removeTrueTypeFont(name.c_str(), 14));
       // Asked for by the mixed-case name, removed by the same name.
       EXPECT_TRUE(w.Environment->removeTrueTypeFont(name.c_str(), 13));
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
       // With size 13 already gone this is the face's last font, so the face leaves the cache with
       // it.
       EXPECT_TRUE(w.Environment->removeTrueTypeFont(lowerCopy(name).c_str(), 20));
       EXPECT_TRUE(w.Environment->getTrueTypeFaceNames().empty());
       EXPECT_TRUE(w.Environment->getTrueTypeFontNames().empty());
       EXPECT_FALSE(w.Environment->removeTrueTypeFont(name.c_str(), 20));
       // The fonts live on with their holders, and still measure.
       EXPECT_GT(large->getDimension(L"Lanthorn").Width, small->getDimension(L"Lanthorn").Width);
       // The read-file forms remove what they filed.
       ASSERT_TRUE(w.Environment->getTrueTypeFont(w.open("DejaVuSans.ttf", "DejaVuSans.ttf"), 13));
       // A second read file of the same name is enough to find the entry, and the face goes too,
       // as no other size uses it.
       EXPECT_TRUE(w.Environment->removeTrueTypeFont(w.open("DejaVuSans.ttf", "DejaVuSans.ttf"), 13));
       EXPECT_TRUE(w.Environment->getTrueTypeFaceNames().empty());
     }},
    {"AFaceWithALiveFontIsKept",
     [](SFontCacheWorld& w) {
       const std::string name = w.path("DejaVuSans.ttf");
       // The returned pointer is dropped at once, so the cache's own entry is what keeps the face
       // in use below.
       ASSERT_TRUE(w.Environment->getTrueTypeFont(name.c_str(), 13));
       EXPECT_FALSE(w.Environment->removeTrueTypeFace(name.c_str()));
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
       // Also when the live font was asked for by read file of the same name.
       ASSERT_TRUE(w.Environment->getTrueTypeFont(w.open("DejaVuSans.ttf", name.c_str()), 20));
       // This leaves size 20, filed under the name with its capitals while the face's key is
       // lower-cased. The face must still count as used despite the different spelling.
       ASSERT_TRUE(w.Environment->removeTrueTypeFont(name.c_str(), 13));
       EXPECT_FALSE(w.Environment->removeTrueTypeFace(name.c_str()));
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
       EXPECT_TRUE(w.Environment->removeTrueTypeFont(w.open("DejaVuSans.ttf", name.c_str()), 20));
       EXPECT_TRUE(w.Environment->getTrueTypeFaceNames().empty());
       // The last removal already took the face, so there is none left to remove.
       EXPECT_FALSE(w.Environment->removeTrueTypeFace(name.c_str()));
     }},
    {"AFailedAttachLeavesTheFaceAndAddsNoFont",
     [](SFontCacheWorld& w) {
       const std::string name = w.path("DejaVuSans.ttf");
       // One pixel over the limit: the face loads and is filed first, then the font fails to
       // attach. The face stays cached with no font using it.
       EXPECT_FALSE(w.Environment->getTrueTypeFont(name.c_str(), CGUITrueTypeFont::MAX_PIXEL_SIZE + 1));
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames(), std::vector<std::string>{lowerCopy(name)});
       EXPECT_TRUE(w.Environment->getTrueTypeFontNames().empty());
       // Without a driver no font attaches either.
       boost::intrusive_ptr<CGUIEnvironment> bare(new CGUIEnvironment(w.FileSystem.get(), nullptr, nullptr));
       EXPECT_FALSE(bare->getTrueTypeFont(name.c_str(), 13));
       // The face loads without a driver, and as before it outlives the failed attach.
       EXPECT_EQ(bare->getTrueTypeFaceNames().size(), 1u);
       EXPECT_TRUE(bare->getTrueTypeFontNames().empty());
       // A missing file caches nothing.
       EXPECT_FALSE(w.Environment->getTrueTypeFont(w.path("Missing.ttf").c_str(), 13));
       // The one face is still DejaVu's from the oversized request at the top; the missing file
       // added none.
       EXPECT_EQ(w.Environment->getTrueTypeFaceNames().size(), 1u);
     }},
};

// Runs the table's cases one by one and uses each case's own name in the test output in place of
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, GUIFontCache, ::testing::ValuesIn(FONT_CACHE_CASES),
                         [](const ::testing::TestParamInfo<SFontCacheCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::gui::ttf_test
