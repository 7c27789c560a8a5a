// The extension's collada factory: buffer descriptors with and without
// binding at creation and on the worker, the creation-context stack,
// compile options of the current context in both shader stages, and
// materials announced to the listener under the lower-cased file name.
#include "commonExtend/CColladaFactory.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "commonExtend/CMaterialParams.h"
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

class ColladaFactoryExtension : public orvane::test::ColladaTest {
 protected:
  // A document with one material "Stone" at `name` under the test folder.
  std::string StoneDocument(const std::string& name) {
    bdae::DocumentWriter doc;
    doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect-stone");
    doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "Stone", 0);
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    return Write(name, doc.finish());
  }

  boost::intrusive_ptr<ext_test::CTestDriver> mDriver{new ext_test::CTestDriver};
};

bool Same(const SBufferCreationParams& a, const SBufferCreationParams& b) {
  return a.Usage == b.Usage && a.BindNow == b.BindNow && a.BindArgument == b.BindArgument;
}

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
      {"both off on the worker", true, true, true, {4, false, 4}, {4, false, 4}},
  };
  // The test's thread owns the rendering context.
  tbx::ThreadMgr::Get()->SetMainThread();
  for (const Case& c : cases) {
    CColladaFactory factory(mFileSystem.get());
    if (c.disableVertex) factory.disableVertexBufferBinding();
    if (c.disableIndex) factory.disableIndexBufferBinding();
    SBufferCreationParams vertex, index;
    const auto ask = [&] {
      vertex = factory.getVertexBufferCreationParams(database, nullptr);
      index = factory.getIndexBufferCreationParams(database, nullptr);
    };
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
  EXPECT_FALSE(comext::getCreationContext().tryGet(FixedString(key), value));
  {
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
  EXPECT_FALSE(comext::getCreationContext().tryGet(FixedString(key), value));
}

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
    if (c.internal) context.set(FixedString("InternalShaderCompileOptions"), orvane::core::stringc(c.internal));
    if (c.options) context.set(FixedString("ShaderCompileOptions"), orvane::core::stringc(c.options));
    comext::pushCreationContext(context);
    SRenderPassDesc pass;
    pass.VertexStage.Options = c.before;
    pass.FragmentStage.Options = c.before;
    factory.preparePass(database, nullptr, nullptr, nullptr, &pass);
    comext::popCreationContext();
    EXPECT_EQ(pass.VertexStage.Options, c.after) << c.name;
    EXPECT_EQ(pass.FragmentStage.Options, c.after) << c.name;
  }
}

// Records what it is told.
class RecordingListener : public comext::IMaterialListener {
 public:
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
  CColladaFactory factory(mFileSystem.get());
  RecordingListener listener;
  factory.setMaterialListener(&listener);
  const orvane::collada::CMaterialHandle material =
      factory.createMaterial(database, mDriver.get(), renderer, database.getMaterial(0), nullptr);
  ASSERT_TRUE(material);
  std::string lower = database.getFileName();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(listener.names, std::vector<std::string>{lower});
  ASSERT_EQ(listener.materials.size(), 1u);
  EXPECT_EQ(listener.materials[0], material);
  // Nothing made, nothing announced; null puts back the quiet listener.
  EXPECT_FALSE(factory.createMaterial(database, mDriver.get(), nullptr, database.getMaterial(0), nullptr));
  EXPECT_EQ(listener.names.size(), 1u);
  factory.setMaterialListener(nullptr);
  EXPECT_NE(factory.getMaterialListener(), &listener);
}

}  // namespace
