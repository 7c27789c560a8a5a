// The extension's collada factory: its settings file, textures with the
// sampling state of the settings and the texture listener, buffer
// descriptors with and without binding at creation and on the worker, the
// creation-context stacks, compile options of the current context in both
// shader stages and in renderer names, the shadow effects, node layers,
// materials announced to the listener under the lower-cased file name, and
// materials made from descriptors.
#include "commonExtend/CColladaFactory.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/ITextureListener.h"
#include "orvane/collada/CEffectCreationContext.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/SSceneNodeLayer.h"
#include "extTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/SRenderPassDesc.h"
#include "tbx/core/thread.h"

namespace {

using comext::CColladaFactory;
using orvane::collada::SBufferCreationParams;
using orvane::video::SRenderPassDesc;
using Options = std::map<std::string, std::string>;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// Drives the collada factory with small generated documents and settings files, and checks what it
// hands back, logs or tells its listeners. Many tests take the same path: a helper writes a
// document, a database opens it, a table row sets up a factory or a pushed creation context, and
// the result is compared with the row's expectation. The context stack is reached through free
// functions and not through the fixture, so each pushed context is popped again, and factories are
// scoped where their own context must go. Recording classes stand in for listeners and for the
// renderer step.
class ColladaFactoryExtension : public orvane::test::ColladaTest {
 protected:
  // A document with one material "Stone" at `name` under the test folder.
  std::string StoneDocument(const std::string& name) {
    bdae::DocumentWriter doc;
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-stone");
    doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "Stone", 0);
    // Names such as "Models/Rock.BDAE" carry a folder, so it is made ahead of the write. A folder
    // that exists already is no error, which lets two documents share Models.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    return Write(name, doc.finish());
  }

  // GoogleTest builds a new fixture for each test, so every test starts with a driver of its own.
  // Within one test its textures stay registered, which is why the texture tests empty the manager
  // after each row.
  boost::intrusive_ptr<ext_test::CTestDriver> mDriver{new ext_test::CTestDriver};
};

// The answer reaches EXPECT_TRUE as a plain bool, so a failure shows the case name but not the
// field that differs. A field added to the struct would have to be compared here too.
bool Same(const SBufferCreationParams& a, const SBufferCreationParams& b) {
  return a.Usage == b.Usage && a.BindNow == b.BindNow && a.BindArgument == b.BindArgument;
}

// In each expected triple the first number and the flag change together: 0 and true while that
// buffer kind is bound at creation, 4 and false once it is switched off. The last number follows
// the asking thread alone, 6 on the main thread and 4 on the worker. So "vertex off" expects {4,
// false, 6} for vertices and leaves indices at {0, true, 6}.
TEST_F(ColladaFactoryExtension, BufferDescriptorsFollowTheBindingSwitchesAndTheThread) {
  const std::string path = StoneDocument("buffers.bdae");
  orvane::collada::CColladaDatabase database(path.c_str());
  struct Case {
    const char* name;
    bool disableVertex, disableIndex, worker;
    SBufferCreationParams vertex, index;
  } cases[] = {
      {"bound at creation", false, false, false, {0, true, 6}, {0, true, 6}},
      {"vertex off", true, false, false, {4, false, 6}, {0, true, 6}},
      {"index off", false, true, false, {0, true, 6}, {4, false, 6}},
      {"bound at creation on the worker", false, false, true, {0, true, 4}, {0, true, 4}},
      {"both off on the worker", true, true, true, {4, false, 4}, {4, false, 4}},
  };
  // The test's thread owns the rendering context.
  tbx::ThreadMgr::Get()->SetMainThread();
  for (const Case& c : cases) {
    // Each row gets a new factory, so that a switch set by one row cannot carry over into the
    // next.
    CColladaFactory factory(mFileSystem.get());
    if (c.disableVertex) factory.disableVertexBufferBinding();
    if (c.disableIndex) factory.disableIndexBufferBinding();
    SBufferCreationParams vertex, index;
    const auto ask = [&] {
      vertex = factory.getVertexBufferCreationParams(database, nullptr);
      index = factory.getIndexBufferCreationParams(database, nullptr);
    };
    // The join returns only when the lambda has finished, so both results can be read below
    // without a lock.
    if (c.worker)
      std::thread(ask).join();
    else
      ask();
    EXPECT_TRUE(Same(vertex, c.vertex)) << c.name;
    EXPECT_TRUE(Same(index, c.index)) << c.name;
  }
}

TEST_F(ColladaFactoryExtension, CreationContextsStackAndEveryFactoryKeepsOneOfItsOwn) {
  const orvane::core::stringc key = "ShaderCompileOptions";
  orvane::core::stringc value;
  // Shows that the key is absent to begin with. Otherwise the absences checked later would say
  // nothing about the pop.
  EXPECT_FALSE(comext::getCreationContext().tryGet(FixedString(key), value));
  {
    // Made before the push, so that its own empty context lies beneath the pushed one and comes to
    // the top after the pop.
    CColladaFactory factory(mFileSystem.get());
    cpputils::CParamMap context;
    context.set(FixedString(key), orvane::core::stringc("#define A 1"));
    comext::pushCreationContext(context);
    ASSERT_TRUE(comext::getCreationContext().tryGet(FixedString(key), value));
    EXPECT_EQ(value, "#define A 1");
    comext::popCreationContext();
    // The factory's own empty context is the top again.
    EXPECT_FALSE(comext::getCreationContext().tryGet(FixedString(key), value));
  }
  // An empty stack stays empty and answers an empty context.
  comext::popCreationContext();
  // The factory's scope has ended and one pop more has run on the empty stack. The getter must
  // still give a usable map, as tryGet is called on it at once.
  EXPECT_FALSE(comext::getCreationContext().tryGet(FixedString(key), value));
}

// preparePass merges the two option texts of the current context into the option map of each stage
// and adds only names that are not there yet. In the last row Quality is 9 beforehand and the
// context says 2, so 9 stays, while "#define Extra" has no value and arrives as an empty text.
TEST_F(ColladaFactoryExtension, ContextCompileOptionsJoinBothStagesWithoutReplacing) {
  const std::string path = StoneDocument("options.bdae");
  orvane::collada::CColladaDatabase database(path.c_str());
  struct Case {
    const char* name;
    const char* internal;  // null: key absent
    const char* options;
    Options before, after;
  } cases[] = {
      {"no options", nullptr, nullptr, {}, {}},
      {"internal then caller's", "\n#define Shader_Fog 1\n#define Shader_Lights 4\n", "#define Quality 2",
       {},
       {{"Shader_Fog", "1"}, {"Shader_Lights", "4"}, {"Quality", "2"}}},
      {"existing names stay", nullptr, "#define Quality 2\n#define Extra\n", {{"Quality", "9"}},
       {{"Quality", "9"}, {"Extra", ""}}},
  };
  CColladaFactory factory(mFileSystem.get());
  for (const Case& c : cases) {
    cpputils::CParamMap context;
    // A null leaves the key out of the map altogether, which is a different case from a key that
    // holds an empty text.
    if (c.internal) context.set(FixedString("InternalShaderCompileOptions"), orvane::core::stringc(c.internal));
    if (c.options) context.set(FixedString("ShaderCompileOptions"), orvane::core::stringc(c.options));
    comext::pushCreationContext(context);
    SRenderPassDesc pass;
    pass.VertexStage.Options = c.before;
    pass.FragmentStage.Options = c.before;
    // The merge needs just the database and the pass here, so the three arguments between them are
    // null.
    factory.preparePass(database, nullptr, nullptr, nullptr, &pass);
    // Popped before the comparisons, so that the next row starts from the factory's own context
    // again.
    comext::popCreationContext();
    EXPECT_EQ(pass.VertexStage.Options, c.after) << c.name;
    EXPECT_EQ(pass.FragmentStage.Options, c.after) << c.name;
  }
}

// Hands out one renderer for every effect and records the effect names it is
// asked for.
class FixedRendererFactory : public CColladaFactory {
 public:
  using CColladaFactory::CColladaFactory;
  // Replaces the step that would build a renderer from the effect, so these tests need no shaders.
  // The request is noted first and the preset renderer is returned whatever the effect is.
  orvane::collada::CMaterialRendererHandle createMaterialRenderer(orvane::collada::CColladaDatabase&,
                                                                  orvane::video::IVideoDriver*, const orvane::u8* effect,
                                                                  const char* effectName, const char*,
                                                                  orvane::collada::CRootSceneNode*) override {
    // A null effect means that the factory found none to build from. It is noted as "(fallback)",
    // which the descriptor test expects for "fx.bdae#Missing".
    asked.push_back(effect ? effectName : "(fallback)");
    return renderer;
  }
  std::vector<std::string> asked;
  // Has to be set before the first material is asked for; until then createMaterialRenderer hands
  // out null.
  orvane::video::CMaterialRendererPtr renderer;
};

// Records what it is told.
class RecordingListener : public comext::IMaterialListener {
 public:
  // The name is copied into a string, so the record does not depend on how long the caller's
  // pointer stays good. Both lists grow by one per call and stay in step until a test trims the
  // names alone.
  void onMaterialCreated(const char* name, const cpputils::CParamMap&,
                         const orvane::video::CMaterialPtr& material) override {
    names.emplace_back(name);
    materials.push_back(material);
  }
  std::vector<std::string> names;
  std::vector<orvane::video::CMaterialPtr> materials;
};

TEST_F(ColladaFactoryExtension, MaterialsAreAnnouncedUnderTheLowerCasedFileName) {
  const std::string path = StoneDocument("Models/Rock.BDAE");
  orvane::collada::CColladaDatabase database(path.c_str());
  ASSERT_TRUE(database.getResFile());
  const orvane::video::CMaterialRendererPtr renderer =
      orvane::video::test::defineRenderer(mDriver.get(), "Stone Renderer", nullptr, {{"only", 1, 1}}, {});
  ASSERT_TRUE(renderer);
  FixedRendererFactory factory(mFileSystem.get());
  factory.renderer = renderer;
  RecordingListener listener;
  factory.setMaterialListener(&listener);
  const orvane::collada::CMaterialHandle material =
      factory.createMaterial(database, mDriver.get(), renderer, database.getMaterial(0), nullptr);
  ASSERT_TRUE(material);
  // The expectation starts from the database's own file name, not from the path passed in, and the
  // extension is lowered along with the rest: ".BDAE" is expected as ".bdae".
  std::string lower = database.getFileName();
  // tolower is undefined for negative values other than EOF, so the lambda takes an unsigned char;
  // a plain char above 127 would be negative where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(listener.names, std::vector<std::string>{lower});
  ASSERT_EQ(listener.materials.size(), 1u);
  EXPECT_EQ(listener.materials[0], material);
  // The second form asks the database's factory for the renderer and is
  // announced the same way.
  orvane::collada::CColladaDatabase own(path.c_str(), &factory);
  // This database was opened with the factory, which is how its material comes to use
  // factory.renderer without being handed one. The first database was opened without a factory and
  // needed the renderer as an argument.
  const orvane::collada::CMaterialHandle second =
      factory.createMaterial(own, mDriver.get(), own.getMaterial(0), nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(listener.names, (std::vector<std::string>{lower, lower}));
  EXPECT_EQ(listener.materials.back(), second);
  // Leaves one name, so that an announcement made by the refused call below would show as a
  // second.
  listener.names.pop_back();
  // Nothing made, nothing announced; null puts back the quiet listener.
  EXPECT_FALSE(factory.createMaterial(database, mDriver.get(), nullptr, database.getMaterial(0), nullptr));
  EXPECT_EQ(listener.names.size(), 1u);
  // The listener is declared after the factory and is therefore destroyed first. Detaching it here
  // keeps the factory from holding a pointer to an object that is gone.
  factory.setMaterialListener(nullptr);
  EXPECT_NE(factory.getMaterialListener(), &listener);
}

// Takes the text by value, so that it can be lowered in place while the database's file name stays
// as it was.
std::string LowerCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Materials of files made one after another, and one made by the listener
// while it is told about another, are each announced under their own file.
TEST_F(ColladaFactoryExtension, MaterialsOfFilesInTurnAreAnnouncedEachUnderItsOwnFile) {
  // The temporary path lives until the end of the full expression, so c_str() stays good for the
  // whole constructor call. Both databases are kept open together, because the factory is asked
  // for their materials in turn.
  orvane::collada::CColladaDatabase rock(StoneDocument("Models/Rock.BDAE").c_str());
  orvane::collada::CColladaDatabase cliff(StoneDocument("Models/Cliff.bdae").c_str());
  ASSERT_TRUE(rock.getResFile());
  ASSERT_TRUE(cliff.getResFile());
  const orvane::video::CMaterialRendererPtr renderer =
      orvane::video::test::defineRenderer(mDriver.get(), "Stone Renderer", nullptr, {{"only", 1, 1}}, {});
  ASSERT_TRUE(renderer);
  FixedRendererFactory factory(mFileSystem.get());
  factory.renderer = renderer;
  // Told about a material of the rock the first time, it makes one of the
  // cliff before it notes the name it was given.
  class NestingListener : public RecordingListener {
   public:
    void onMaterialCreated(const char* name, const cpputils::CParamMap& context,
                           const orvane::video::CMaterialPtr& material) override {
      // Copied before the nested createMaterial, so that the note taken afterwards does not depend
      // on the pointer staying good while another material is announced.
      const std::string given = name;
      if (nest) {
        // Cleared before the nested call, because that call announces its material through this
        // same method. Left set, the two would call each other without end.
        nest = false;
        factory->createMaterial(*cliff, driver, renderer, cliff->getMaterial(0), nullptr);
      }
      RecordingListener::onMaterialCreated(given.c_str(), context, material);
    }
    bool nest = false;
    CColladaFactory* factory = nullptr;
    orvane::collada::CColladaDatabase* cliff = nullptr;
    orvane::video::IVideoDriver* driver = nullptr;
    orvane::video::CMaterialRendererPtr renderer;
  } listener;
  listener.factory = &factory;
  listener.cliff = &cliff;
  listener.driver = mDriver.get();
  listener.renderer = renderer;
  factory.setMaterialListener(&listener);
  const std::string rockName = LowerCased(rock.getFileName());
  const std::string cliffName = LowerCased(cliff.getFileName());
  // The rock twice running, then the cliff, then the rock again: this covers a repeated file and a
  // change in both directions, so a name left over from the previous material would show.
  for (orvane::collada::CColladaDatabase* database : {&rock, &rock, &cliff, &rock})
    ASSERT_TRUE(factory.createMaterial(*database, mDriver.get(), renderer, database->getMaterial(0), nullptr));
  EXPECT_EQ(listener.names, (std::vector<std::string>{rockName, rockName, cliffName, rockName}));
  listener.names.clear();
  listener.nest = true;
  for (orvane::collada::CColladaDatabase* database : {&rock, &rock, &cliff})
    ASSERT_TRUE(factory.createMaterial(*database, mDriver.get(), renderer, database->getMaterial(0), nullptr));
  // Three calls give four names. The first rock announcement makes the nested cliff material,
  // which is noted first because the override hands on to the recorder only afterwards. The three
  // outer calls then follow as rock, rock and cliff.
  EXPECT_EQ(listener.names, (std::vector<std::string>{cliffName, rockName, rockName, cliffName}));
  factory.setMaterialListener(nullptr);
}

}  // namespace

namespace {

using orvane::video::ITexture;
using orvane::video::ITexturePtr;

// A settings file of parameter-set groups.
orvane::io::IReadFilePtr SettingsFile(const std::string& groups) {
  // The groups are pasted in unescaped, so a value has to bring its own entities, as "&#10;" does
  // for a line break in the test of refused option lines. An empty text gives a well-formed file
  // without settings.
  return ext_test::readFileOf(
      ext_test::utf16le("<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + groups + "</attributes>\r\n", true),
      "factory.xml");
}

// The fallback text tells a missing key from one that holds an empty text, which a plain empty
// default could not do.
orvane::core::stringc ContextString(const char* key) {
  return comext::getCreationContext().valueOr(FixedString(key), orvane::core::stringc("(absent)"));
}

// init turns each int of the Shader group into a line "#define Shader_<key> <value>" and stores
// the joined text in the context it shares. Here Fog 1 and Lights 4 give two lines behind a
// leading line break, ordered by key hash and not as the file has them.
TEST_F(ColladaFactoryExtension, InitWritesShaderDefinesInKeyOrderAndSharesTheContextOnce) {
  CColladaFactory factory(mFileSystem.get());
  ASSERT_TRUE(factory.init(SettingsFile(
      "<group name=\"Shader\"><int name=\"Fog\" value=\"1\" /><int name=\"Lights\" value=\"4\" /></group>"
      "<group name=\"Context\"><string name=\"Quality\" value=\"High\" /></group>")));
  // Keys in the order of their hashes as unsigned numbers: Lights (0x68B64017)
  // before Fog (0xFB51A91E).
  EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "\n#define Shader_Lights 4\n#define Shader_Fog 1\n");
  EXPECT_EQ(ContextString("Quality"), "High");
  // The file does not mention Shadow, so init itself adds it as the int 0, both to the shared
  // context and to the Context group. A missing key would show as -1.
  EXPECT_EQ(comext::getCreationContext().valueOr<orvane::s32>(FixedString("Shadow"), -1), 0);
  EXPECT_EQ(factory.getSettingsGroup("Context").valueOr<orvane::s32>(FixedString("Shadow"), -1), 0);

  // A second init changes nothing, given a file or not.
  EXPECT_FALSE(factory.init(SettingsFile("<group name=\"Context\"><string name=\"Quality\" value=\"Low\" /></group>")));
  EXPECT_EQ(mLog.count("Already initialized.", orvane::ELL_ERROR), 1);
  EXPECT_FALSE(factory.init(nullptr));
  EXPECT_EQ(mLog.count("Already initialized.", orvane::ELL_ERROR), 2);
  // The check for a repeated init comes before the check for a file, so a null on an initialised
  // factory logs the repeat and not the missing file.
  EXPECT_EQ(mLog.count("comext::CColladaFactory::init: no settings file"), 0);
  EXPECT_EQ(ContextString("Quality"), "High");
  // The context was shared once: a pushed and popped context leaves it on top.
  comext::pushCreationContext(cpputils::CParamMap());
  comext::popCreationContext();
  EXPECT_EQ(ContextString("Quality"), "High");
}

TEST_F(ColladaFactoryExtension, ShadowedBecomesShadowAndTheContextGoesWithTheFactory) {
  {
    CColladaFactory factory(mFileSystem.get());
    ASSERT_TRUE(factory.init(SettingsFile("<group name=\"Shader\"><int name=\"Shadowed\" value=\"1\" /></group>")));
    // An int "Shadowed" of 1 in the Shader group also becomes "Shadow" 1 in the context, beside
    // its ordinary define. Without it the value is 0, as the test before this one shows.
    EXPECT_EQ(comext::getCreationContext().valueOr<orvane::s32>(FixedString("Shadow"), -1), 1);
    EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "\n#define Shader_Shadowed 1\n");
    // Another factory may not be initialised while this one lives.
    CColladaFactory other(mFileSystem.get());
    // The second factory is refused although its own init was never called before: one initialised
    // factory may live at a time. The later blocks can initialise theirs because the earlier ones
    // have left scope.
    EXPECT_FALSE(other.init(SettingsFile("")));
  }
  EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "(absent)");
  // Shader keys that are not ints give no define (warned).
  {
    CColladaFactory factory(mFileSystem.get());
    ASSERT_TRUE(factory.init(SettingsFile(
        "<group name=\"Shader\"><string name=\"Fog\" value=\"on\" /><int name=\"Lights\" value=\"4\" /></group>")));
    // Only the string-valued key is dropped. The int beside it still gets its define, and init
    // still succeeds.
    EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "\n#define Shader_Lights 4\n");
    EXPECT_EQ(mLog.count("collada factory settings: \"Shader\" \"Fog\" is not an int; no define", orvane::ELL_WARNING),
              1);
  }
  // Without a file nothing is read and the factory stays uninitialised.
  CColladaFactory factory(mFileSystem.get());
  // A call without a file must not use up the single init, as the same factory is initialised with
  // success two lines further on.
  EXPECT_FALSE(factory.init(nullptr));
  EXPECT_FALSE(factory.isInitialized());
  EXPECT_TRUE(factory.init(SettingsFile("")));
  // Without Shader keys the text is the bare leading line break; the key itself is still there.
  EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "\n");
}

TEST_F(ColladaFactoryExtension, ContextKeysOfAnotherTypeInTheSettingsAreReplacedWithAWarning) {
  orvane::test::AssertRecorder asserts;
  CColladaFactory factory(mFileSystem.get());
  ASSERT_TRUE(factory.init(SettingsFile(
      "<group name=\"Shader\"><int name=\"Shadowed\" value=\"1\" /></group>"
      "<group name=\"Context\"><int name=\"InternalShaderCompileOptions\" value=\"3\" />"
      "<string name=\"Shadow\" value=\"yes\" /><string name=\"Quality\" value=\"High\" /></group>")));
  // A map key keeps the type of its first value, so storing a string over the int from the file
  // would trip the map's assertion. The empty record shows that init deals with the clash before
  // it stores.
  EXPECT_EQ(asserts.texts(), std::vector<std::string>{});
  EXPECT_EQ(ContextString("InternalShaderCompileOptions"), "\n#define Shader_Shadowed 1\n");
  // The text "yes" is not converted. The 1 comes from Shadowed in the Shader group, just as it
  // does without a clash.
  EXPECT_EQ(comext::getCreationContext().valueOr<orvane::s32>(FixedString("Shadow"), -1), 1);
  // Quality clashes with nothing and keeps the file's value, so the replacement works key by key
  // and not on the whole group.
  EXPECT_EQ(ContextString("Quality"), "High");
  for (const char* key : {"InternalShaderCompileOptions", "Shadow"})
    EXPECT_EQ(mLog.count(std::string("collada factory settings: \"Context\" \"") + key +
                             "\" has another type than expected; replaced",
                         orvane::ELL_WARNING),
              1)
        << key;
}

TEST_F(ColladaFactoryExtension, ASharedContextReadOnAnotherThreadOutlivesItsFactory) {
  // Held by a unique_ptr so that the test can choose the moment of destruction while the reader
  // thread is still running.
  auto factory = std::make_unique<CColladaFactory>(mFileSystem.get());
  ASSERT_TRUE(factory->init(SettingsFile("<group name=\"Context\"><string name=\"Quality\" value=\"High\" /></group>")));
  // The two promises fix the order: the reader reads, this thread destroys the factory, the reader
  // reads again. Without them the second read could run ahead of the reset and prove nothing.
  std::promise<void> read, destroyed;
  std::future<void> destroyedSeen = destroyed.get_future();
  std::string before, after;
  std::thread reader([&] {
    // Nothing is pushed on this thread: it reads the factory's shared context.
    const cpputils::CParamMap& context = comext::getCreationContext();
    before = context.valueOr(FixedString("Quality"), orvane::core::stringc("-")).c_str();
    read.set_value();
    destroyedSeen.wait();
    // Goes through the reference taken before the reset, so the map behind it has to stay alive
    // after its factory for "High" to come back.
    after = context.valueOr(FixedString("Quality"), orvane::core::stringc("-")).c_str();
  });
  read.get_future().wait();
  factory.reset();
  destroyed.set_value();
  // The reader writes both strings, so they may be compared only after the join, which also has to
  // happen before the thread object is destroyed.
  reader.join();
  EXPECT_EQ(before, "High");
  EXPECT_EQ(after, "High");
  // Read anew, the context went with its factory.
  EXPECT_EQ(ContextString("Quality"), "(absent)");
}

// Records the texture listener's calls and may supply textures.
class RecordingTextureListener : public comext::ITextureListener {
 public:
  // Null means that the listener has nothing to offer, and the factory goes on to the texture
  // manager. A supplied texture ends the search, and no "loaded" call follows it.
  ITexturePtr findTexture(const char* path, const char* name, const cpputils::CParamMap&) override {
    calls.push_back(std::string("find ") + path + " " + name);
    return supplied;
  }
  void onTextureLoaded(const char* path, const char* name, const cpputils::CParamMap&,
                       const ITexturePtr& texture) override {
    // A lookup that found nothing is reported here as well, with a null texture, before
    // onTextureMissing is called. The suffix makes that case visible in the expected calls.
    calls.push_back(std::string("loaded ") + path + " " + name + (texture ? "" : " (null)"));
  }
  void onTextureMissing(const char* fileName, const char* name) override {
    calls.push_back(std::string("missing ") + fileName + " " + name);
  }
  std::vector<std::string> calls;
  ITexturePtr supplied;
};

class ColladaFactoryTextures : public ColladaFactoryExtension {
 protected:
  // A document with one image at the path.
  std::string ImageDocument(const std::string& name, const std::string& imagePath) {
    bdae::DocumentWriter doc;
    doc.imageEntry(doc.library(format::kRootImages, 1, format::kImageSize), "image", imagePath);
    return Write(name, doc.finish());
  }
  // A mipmapped texture under the name, its sampling state far from the
  // factory's defaults.
  ITexturePtr Texture(const char* name) {
    orvane::video::STextureDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.HasMipmaps = 1;
    ITexturePtr texture = mDriver->getTextureManager()->addTexture(name, desc, true);
    // No row expects min filter 0, wrap 4 or anisotropy 1, so a value that the factory left alone
    // shows as a mismatch. Mag filter 0 is also what the "nearest" rows expect, so it is the rows
    // expecting 1 that prove the mag filter is written.
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    texture->setWrap(4);
    texture->setAnisotropy(1.f);
    return texture;
  }
  // The rows list the values in this order: min filter, mag filter, three wraps, anisotropy. The
  // defaulted comparison is exact for the float too, which suits values such as 1, 2 and 8 that a
  // float holds exactly.
  struct SSampling {
    orvane::u32 min, mag, wrapU, wrapV, wrapW;
    float anisotropy;
    bool operator==(const SSampling&) const = default;
  };
  static SSampling SamplingOf(const ITexture& texture) {
    return {static_cast<orvane::u32>(texture.getMinFilter()), static_cast<orvane::u32>(texture.getMagFilter()),
            static_cast<orvane::u32>(texture.getWrap(0)), static_cast<orvane::u32>(texture.getWrap(1)),
            static_cast<orvane::u32>(texture.getWrap(2)), texture.getAnisotropy()};
  }
};

// Without settings a texture ends up at {5, 1, 0, 0, 0, 8}, and each row changes at most one value
// of that. "MAG=Nearest" takes the mag filter from 1 to 0, so letter case does not matter.
// "Anisotropy=2" inside SamplerState leaves the 8, while the int key of that name gives 2. A
// nearest min filter with linear mips gives 3 in place of 5.
TEST_F(ColladaFactoryTextures, SamplerStateAndAnisotropyOfTheSettingsReachEveryCreatedTexture) {
  const std::string path = ImageDocument("sampled.bdae", "rock.tga");
  struct Case {
    const char* name;
    const char* texture;  // the "Texture" group; null: no settings file
    SSampling expected;
  } cases[] = {
      {"no settings file", nullptr, {5, 1, 0, 0, 0, 8.f}},
      {"mag nearest, second item not a sampler key",
       "<string name=\"SamplerState\" value=\"MAG=Nearest, Anisotropy=2\" />", {5, 0, 0, 0, 0, 8.f}},
      {"anisotropy key", "<int name=\"Anisotropy\" value=\"2\" />", {5, 1, 0, 0, 0, 2.f}},
      {"min nearest, mip linear", "<string name=\"SamplerState\" value=\"min=nearest, mip=linear\" />",
       {3, 1, 0, 0, 0, 8.f}},
      {"min linear, mip nearest", "<string name=\"SamplerState\" value=\"min=linear, mip=nearest\" />",
       {5, 1, 0, 0, 0, 8.f}},
      {"mag linear alone", "<string name=\"SamplerState\" value=\"mag=linear\" />", {5, 1, 0, 0, 0, 8.f}},
      {"later item wins", "<string name=\"SamplerState\" value=\"min=nearest min=linear\" />",
       {5, 1, 0, 0, 0, 8.f}},
      {"wrap keeps repeat", "<string name=\"SamplerState\" value=\"wrap=clamp\" />", {5, 1, 0, 0, 0, 8.f}},
      {"malformed items skipped", "<string name=\"SamplerState\" value=\"mag, min=linear=x, =, mag=nearest\" />",
       {5, 0, 0, 0, 0, 8.f}},
      {"empty sampler state", "<string name=\"SamplerState\" value=\"\" />", {5, 1, 0, 0, 0, 8.f}},
  };
  for (const Case& c : cases) {
    // The factory has to end with its row: init works once per factory, and a second factory
    // cannot be initialised while this one lives.
    CColladaFactory factory(mFileSystem.get());
    if (c.texture) {
      ASSERT_TRUE(factory.init(SettingsFile(std::string("<group name=\"Texture\">") + c.texture + "</group>")));
    }
    orvane::collada::CColladaDatabase database(path.c_str(), &factory);
    // Registered under the document's image path before the image is created, so that the lookup
    // finds this very object and the test can compare identity as well as state.
    const ITexturePtr texture = Texture("rock.tga");
    const orvane::collada::ITextureHandle created = factory.createImage(database, mDriver.get(), database.getImage(0));
    ASSERT_EQ(created, texture) << c.name;
    EXPECT_TRUE(SamplingOf(*created) == c.expected) << c.name;
    // Empties the manager, so that the next row registers a new "rock.tga" whose sampling state
    // the factory has not touched yet.
    mDriver->getTextureManager()->removeAll();
  }
  // The counts span the whole loop, but only the malformed row holds these items. Each is refused
  // with one warning, and "mag=nearest" behind them still applies, which gives that row its mag
  // filter 0.
  EXPECT_EQ(mLog.count("collada factory settings: sampler item \"mag\" is not key=value; ignored",
                       orvane::ELL_WARNING),
            1);
  EXPECT_EQ(mLog.count("collada factory settings: sampler item \"min=linear=x\" is not key=value; ignored",
                       orvane::ELL_WARNING),
            1);
}

// The calls carry the lower-cased path, except "missing", which reports the file name as the
// document spells it. With Basename_Hash on, "Textures\Rock.TGA" is looked up as "rock", without
// folder and extension; with it off, the whole lower-cased path is the name.
TEST_F(ColladaFactoryTextures, ImagesAreAskedForByLowerCasedPathAndNameAndTheListenerIsTold) {
  const std::string path = ImageDocument("named.bdae", "Textures\\Rock.TGA");
  struct Case {
    const char* name;
    bool basenameHash;
    const char* registered;  // the texture manager's texture, null: none
    bool supplied;           // the listener supplies one
    std::vector<std::string> calls;
  } cases[] = {
      {"hashed base name", true, "rock", false,
       {"find textures\\rock.tga rock", "loaded textures\\rock.tga rock"}},
      {"path as name", false, "textures\\rock.tga", false,
       {"find textures\\rock.tga textures\\rock.tga", "loaded textures\\rock.tga textures\\rock.tga"}},
      {"supplied by the listener", true, nullptr, true, {"find textures\\rock.tga rock"}},
      {"missing", true, nullptr, false,
       {"find textures\\rock.tga rock", "loaded textures\\rock.tga rock (null)", "missing Textures\\Rock.TGA rock"}},
  };
  for (const Case& c : cases) {
    CColladaFactory factory(mFileSystem.get());
    ASSERT_TRUE(factory.init(SettingsFile(std::string("<group name=\"Texture\"><bool name=\"Basename_Hash\" value=\"") +
                                          (c.basenameHash ? "true" : "false") + "\" /></group>")));
    RecordingTextureListener listener;
    factory.setTextureListener(&listener);
    ITexturePtr expected;
    // Registered under the exact name that the row expects to be looked up, so a lookup under
    // another name would come back null and fail the comparison.
    if (c.registered) expected = Texture(c.registered);
    // No row looks up the name "supplied", so this texture can become the result only by way of
    // the listener.
    if (c.supplied) expected = listener.supplied = Texture("supplied");
    orvane::collada::CColladaDatabase database(path.c_str(), &factory);
    const orvane::collada::ITextureHandle created = factory.createImage(database, mDriver.get(), database.getImage(0));
    // In the "missing" row the expected handle is still null, so this also checks that nothing is
    // handed back.
    EXPECT_EQ(created, expected) << c.name;
    EXPECT_EQ(listener.calls, c.calls) << c.name;
    // Supplied textures get the settings too.
    if (created) {
      EXPECT_TRUE(SamplingOf(*created) == (SSampling{5, 1, 0, 0, 0, 8.f})) << c.name;
    }
    // Detached within the row, because the listener is destroyed ahead of the factory that was
    // given it.
    factory.setTextureListener(nullptr);
    mDriver->getTextureManager()->removeAll();
  }
}

// The caller's options are joined to the effect name with a bar, so one effect compiled with
// different options gets different renderer names. An empty text counts as no options and leaves
// no bar behind.
TEST_F(ColladaFactoryExtension, RendererNamesCarryTheCallersCompileOptions) {
  const std::string path = StoneDocument("names.bdae");
  orvane::collada::CColladaDatabase database(path.c_str());
  CColladaFactory factory(mFileSystem.get());
  struct Case {
    const char* options;  // null: key absent
    const char* effect;
    const char* expected;
  } cases[] = {
      {nullptr, "Glow", "Glow"},
      {"", "Glow", "Glow"},
      {"#define Shader_Fog 1", "Glow", "Glow|#define Shader_Fog 1"},
  };
  for (const Case& c : cases) {
    cpputils::CParamMap context;
    if (c.options) context.set(FixedString("ShaderCompileOptions"), orvane::core::stringc(c.options));
    comext::pushCreationContext(context);
    EXPECT_EQ(factory.getMaterialRendererName(database, c.effect, nullptr), c.expected);
    comext::popCreationContext();
  }
}

TEST_F(ColladaFactoryExtension, ASettingsFileOptionLineThatIsNoDefineIsRefusedAndTheRestKept) {
  const std::string path = StoneDocument("refused.bdae");
  orvane::collada::CColladaDatabase database(path.c_str());
  orvane::test::AssertRecorder asserts;
  CColladaFactory factory(mFileSystem.get());
  ASSERT_TRUE(factory.init(SettingsFile(
      "<group name=\"Shader\"><int name=\"Fog\" value=\"1\" /></group>"
      "<group name=\"Context\"><string name=\"ShaderCompileOptions\" value=\"#define Good 1&#10;#pragma once&#10;\" "
      "/></group>")));
  SRenderPassDesc pass;
  factory.preparePass(database, nullptr, nullptr, nullptr, &pass);
  // One report is expected although both stages receive the options.
  EXPECT_EQ(asserts.count("unsupported GLSL compiler options; must only include \"#define MACRO def\" lines"), 1);
  EXPECT_EQ(pass.VertexStage.Options, (Options{{"Shader_Fog", "1"}, {"Good", "1"}}));
  EXPECT_EQ(pass.FragmentStage.Options, pass.VertexStage.Options);
}

TEST_F(ColladaFactoryExtension, ShadowEffectsJoinOnlyWhenCastShadowAndShadowAreBothSet) {
  // The shadow effect file lies in the working folder, where effect
  // references are looked up.
  bdae::DocumentWriter shadows;
  shadows.effect(shadows.library(format::kRootEffects, 1, format::kEffectSize), "effect-shadow");
  Write("chd_colored.bdae", shadows.finish());
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working folder belongs to the whole process, so the previous one is kept and put back at
  // the end for the tests that follow.
  std::filesystem::current_path(mRoot);
  const std::string path = StoneDocument("lit.bdae");
  orvane::collada::CColladaDatabase database(path.c_str());
  CColladaFactory factory(mFileSystem.get());
  struct Case {
    int castShadow, shadow;  // -1: key absent
    size_t expected;
  } cases[] = {{1, 1, 2}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 1}, {1, -1, 1}};
  // Only {1, 1} expects two sources, the effect itself and the shadow effect. A missing key has
  // the same result as 0: {1, -1} and {1, 0} both stay at one source.
  for (const Case& c : cases) {
    cpputils::CParamMap context;
    if (c.castShadow >= 0) context.set(FixedString("CastShadow"), orvane::s32(c.castShadow));
    if (c.shadow >= 0) context.set(FixedString("Shadow"), orvane::s32(c.shadow));
    comext::pushCreationContext(context);
    orvane::collada::SEffectSourceList list;
    // The effect goes in beforehand because addEffectSources appends to the list, so a final size
    // of 1 means that nothing was added.
    list.push_back({database, database.getEffect(0)});
    factory.addEffectSources(database, database.getEffect(0), &list);
    comext::popCreationContext();
    EXPECT_EQ(list.size(), c.expected) << c.castShadow << " " << c.shadow;
  }
  std::filesystem::current_path(previous);
}

TEST_F(ColladaFactoryExtension, ResolvingANodesLayerSetsBitSix) {
  CColladaFactory factory(mFileSystem.get());
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> node(new orvane::scene::CEmptySceneNode(0));
  boost::intrusive_ptr<orvane::scene::SSceneNodeLayer> layer(new orvane::scene::SSceneNodeLayer);
  layer->LayerMask = 0x3;
  // The layer record is found through the node's attached object, so this link is what makes the
  // mask reachable for the factory.
  node->setAttachedObject(layer);
  // Unnamed: refused.
  factory.resolveSceneNodeLayer(nullptr, node.get());
  // The refusal comes before the mask is touched, and the node keeps its record, so the same pair
  // can be tried again once it has a name.
  EXPECT_EQ(layer->LayerMask, 0x3u);
  EXPECT_EQ(mLog.count("comext::CColladaFactory::resolveSceneNodeLayer : SceneNode should have a name."), 1);
  node->setName("crate");
  factory.resolveSceneNodeLayer(nullptr, node.get());
  // Bit six is 0x40, and 0x3 | 0x40 is 0x43: the bits already set are kept.
  EXPECT_EQ(layer->LayerMask, 0x43u);
  // A node without a layer record is left as it is.
  boost::intrusive_ptr<orvane::scene::CEmptySceneNode> plain(new orvane::scene::CEmptySceneNode(0));
  plain->setName("plain");
  factory.resolveSceneNodeLayer(nullptr, plain.get());
  // The factory does not create a layer record for a node that lacks one.
  EXPECT_FALSE(plain->getAttachedObject());
}

// A descriptor is a file name, then optionally "#" and an effect, then optionally a comma and a
// technique. "fx.bdae#Glow, HighQuality" gives Glow with technique 1. Without an effect the first
// of the file, Plain, is taken; the unknown technique Fast gives 0, and a leading space is
// ignored. A missing file, a missing effect or a file without effects still yields a material,
// made with a null effect.
TEST_F(ColladaFactoryExtension, MaterialDescriptorsNameFileEffectAndTechnique) {
  bdae::DocumentWriter doc;
  const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
  doc.effect(effects, "Plain");
  doc.effect(bdae::DocumentWriter::entry(effects, 1, format::kEffectSize), "Glow");
  Write("fx.bdae", doc.finish());
  // A document that loads but holds no effect.
  bdae::DocumentWriter images;
  images.imageEntry(images.library(format::kRootImages, 1, format::kImageSize), "image", "rock.tga");
  Write("noeffect.bdae", images.finish());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(mRoot);
  FixedRendererFactory factory(mFileSystem.get());
  // HighQuality is the second technique, index 1, so finding it can be told apart from the default
  // 0.
  factory.renderer = orvane::video::test::defineRenderer(mDriver.get(), "Descriptor Renderer", nullptr,
                                                         {{"Base", 1, 1}, {"HighQuality", 1, 2}}, {});
  ASSERT_TRUE(factory.renderer);
  RecordingListener listener;
  factory.setMaterialListener(&listener);
  struct Case {
    const char* descriptor;
    const char* effect;
    orvane::u8 technique;
  } cases[] = {
      {"fx.bdae", "Plain", 0},
      {"fx.bdae#Glow", "Glow", 0},
      {"fx.bdae#Glow, HighQuality", "Glow", 1},
      {"fx.bdae, Fast", "Plain", 0},
      {" fx.bdae#Glow", "Glow", 0},
      {"noeffect.bdae", "(fallback)", 0},
      {"fx.bdae#Missing", "(fallback)", 0},
      {"missing.bdae#Glow", "(fallback)", 0},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that the comparison below also shows that exactly one renderer was
    // asked for per material.
    factory.asked.clear();
    const orvane::video::CMaterialPtr material = factory.createMaterial(mDriver.get(), c.descriptor, "MyMaterial");
    ASSERT_TRUE(material) << c.descriptor;
    EXPECT_EQ(factory.asked, std::vector<std::string>{c.effect}) << c.descriptor;
    EXPECT_EQ(material->getBaseTechnique(), c.technique) << c.descriptor;
    // Checked first because back() on an empty vector is undefined.
    ASSERT_FALSE(listener.names.empty());
    // A material made from a descriptor is announced under the name the caller gave, with its
    // capitals kept, unlike the lower-cased file name used for materials of a database.
    EXPECT_EQ(listener.names.back(), "MyMaterial");
    EXPECT_EQ(listener.materials.back(), material);
  }
  // Counts the log lines that contain the part, so that a message can be checked without spelling
  // out the text around it.
  const auto logged = [&](const std::string& part) {
    int n = 0;
    for (const auto& line : mLog.lines()) n += line.text.find(part) != std::string::npos ? 1 : 0;
    return n;
  };
  // Counted here, before the plain factory below asks for the missing effect a second time.
  EXPECT_EQ(logged("Effect \"Missing\" not found in databease"), 1);
  EXPECT_EQ(logged("Material \"missing.bdae#Glow\": cannot load \"missing.bdae\", using pink wireframe."), 1);
  EXPECT_EQ(logged("\"noeffect.bdae\" holds no effect, using pink wireframe."), 1);

  // Without a renderer of its own the factory hands out the engine's pink
  // wireframe, as for an effect the file lacks.
  orvane::video::test::addFallbackShader(mDriver.get());
  CColladaFactory plain(mFileSystem.get());
  // Serves as the reference: the renderer used for an effect that the file lacks is the one the
  // next two descriptors must share.
  const orvane::video::CMaterialPtr pink = plain.createMaterial(mDriver.get(), "fx.bdae#Missing", "Pink");
  ASSERT_TRUE(pink);
  for (const char* descriptor : {"noeffect.bdae", "missing.bdae"}) {
    const orvane::video::CMaterialPtr material = plain.createMaterial(mDriver.get(), descriptor, "Fallback");
    ASSERT_TRUE(material) << descriptor;
    // Comparing the renderers shows that a file without effects and a file that cannot be loaded
    // end in the same fallback as an unknown effect name.
    EXPECT_EQ(material->getMaterialRenderer(), pink->getMaterialRenderer()) << descriptor;
  }
  std::filesystem::current_path(previous);
}

}  // namespace
