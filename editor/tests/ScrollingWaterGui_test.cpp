// A water plane whose texture scrolls, in the running main window over the
// harbour sample, under a window manager: its model is one quad in a
// material whose vertex shader moves the texture coordinates by the texture
// matrix "TexCoord0_transform"; its animation file's clip moves that matrix
// along u (codes 119 and 120) from 0 to 1 in a second. Placed on the quay
// with a click and its clip chosen in Object Properties, the edge between
// the texture's two halves moves, between two read-backs a known time
// apart, by as many pixels as the plane's projection gives. The level is
// saved while it plays. The two views go to screenshots/scrollingWater*.png.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <wx/propgrid/manager.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "animationPlaybackSupport.h"
#include "bdaeWriter.h"
#include "openboxSession.h"
#include "sampleViewFixture.h"
#include "tileSetWriter.h"

namespace scrolling_water_gui {

using orvane::core::vector3df;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

constexpr int kQuayId = 1001;
// The quad's half size and its height over the object's origin.
constexpr float kHalf = 250.0f;
constexpr float kHeight = 1.0f;
// The texture: u below one half dark blue, from one half on light yellow.
constexpr int kDark[3] = {40, 40, 200};
constexpr int kLight[3] = {230, 210, 40};

constexpr const char* kVertexShader =
    "attribute highp vec4 Vertex;\n"
    "attribute mediump vec2 TexCoord0;\n"
    "uniform highp mat4 WorldViewProjectionMatrix;\n"
    "uniform highp mat4 TexCoord0_transform;\n"
    "varying mediump vec2 vTexCoord0;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = WorldViewProjectionMatrix * Vertex;\n"
    "    vTexCoord0 = (TexCoord0_transform * vec4(TexCoord0, 1.0, 0.0)).xy;\n"
    "}\n";
constexpr const char* kFragmentShader =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "ORVANE_UNIFORM_PROPERTIES(DiffuseMap, (semantic=texture, texcoord=TexCoord0))\n"
    "uniform lowp sampler2D DiffuseMap;\n"
    "varying mediump vec2 vTexCoord0;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = texture2D(DiffuseMap, vTexCoord0);\n"
    "}\n";

// The model: the node "water" holding the quad "water-mesh" from (-kHalf,
// -kHalf) to (kHalf, kHalf) at kHeight, u along x, in the material "water"
// of the effect over the shaders at `vertex` and `fragment`.
std::string WaterModel(const std::string& vertex, const std::string& fragment) {
  bdae::DocumentWriter doc;
  bdae::PassDescription pass;
  pass.vertex.source = vertex;
  pass.vertex.binds = {{"TexCoord0_transform", 0}};
  pass.fragment.source = fragment;
  pass.fragment.binds = {{"DiffuseMap", 1}};
  bdae::EffectDescription effect;
  effect.techniques = {{"default", {pass}, 0}};
  bdae::NewParamDescription matrix;
  matrix.name = "TexCoord0_transform";
  matrix.type = bdae::kMatrixTexture;
  matrix.hasDefault = true;
  matrix.defaultValue = bdae::ParamValue::FromFloats({0.0f, 0.0f, 0.0f, 1.0f, 1.0f}, 1);
  bdae::NewParamDescription map;
  map.name = "diffuseMap";
  map.type = bdae::kSampler2D;
  effect.newParams = {matrix, map};
  bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "waterfx", effect);

  const bdae::Place image = doc.library(format::kRootImages, 1, format::kImageSize);
  doc.imageEntry(image, "halves-image", "halves.tga");
  bdae::ParamValue texture;
  texture.count = 1;
  texture.references = {image};
  bdae::Material(doc, doc.library(format::kRootMaterials, 1, format::kMaterialSize), "water", 0,
                 {{"diffuseMap", bdae::kSampler2D, texture}}, 0, "", "#waterfx");

  bdae::MeshDescription mesh;
  mesh.sources = {{12, 0, 6, 3}, {8, 48, 6, 2}};
  bdae::MeshGroup group;
  group.sources[4] = 1;  // texture coordinates 0
  group.firstVertex = 0;
  group.lastVertex = 3;
  group.indexCount = 6;
  group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2, 0, 2, 3}), true);
  mesh.groups = {group};
  const float h = kHeight;
  mesh.vertexChunk = doc.rawChunk(bdae::Floats({-kHalf, -kHalf, h, kHalf, -kHalf, h, kHalf, kHalf, h, -kHalf,
                                                kHalf,  h,      0, 1,     1,      1, 1,     0,     0, 0}),
                                  true);
  const float box[6] = {-kHalf, -kHalf, h, kHalf, kHalf, h};
  std::copy(box, box + 6, mesh.box);
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "water-mesh", "water",
               bdae::DescribedMeshChunk(doc, mesh, true));

  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "scene", 1);
  doc.node(node, "water", "water");
  bdae::MaterialBinding binding = bdae::BoundMaterial(0);
  binding.symbol = "water";
  const bdae::Place instance = bdae::GeometryInstance(doc, "#water-mesh", {binding});
  doc.instance(doc.instances(node, 1), bdae::kGeometry, instance);
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// The animation file, its one clip named after it: the material's texture
// matrix moves along u from 0 (0 ms) to 1 (1000 ms), along v not at all.
std::string ScrollAnimation() {
  orvane::test::SKeyedChannel transform = orvane::test::Keyed("water", 119, 1, {0, 1000}, {0.0f, 1.0f});
  transform.channel.parameter = "TexCoord0_transform";
  transform.channel.samplers = {{.code = 120, .timeSource = 2, .valueSource = 3, .timeType = 4}};
  orvane::test::SPlayedDocument d{{"water"}, {transform}, {.start = 0, .end = 1000}};
  d.moreSources = {orvane::test::BytesOf<int32_t>({0, 1000}), orvane::test::BytesOf<float>({0.0f, 0.0f})};
  return orvane::test::PlayedDocument(d);
}

bool Near(const lanthorn::test::Rgb& pixel, const int (&colour)[3]) {
  return std::abs(pixel.r - colour[0]) + std::abs(pixel.g - colour[1]) + std::abs(pixel.b - colour[2]) < 60;
}

class ScrollingWaterGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
  }
  void TearDown() override {
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  CObjectPropertiesGridManager* Properties() const {
    return mWindow->GetObjectProperties()->GetGridManager();
  }
  wxPGProperty* Row(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    return page != nullptr ? page->GetPropertyByName(name) : nullptr;
  }
  wxPGProperty* RowLabelled(const wxString& label) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    if (page == nullptr) return nullptr;
    for (wxPropertyGridIterator it = page->GetIterator(); !it.AtEnd(); ++it)
      if ((*it)->GetLabel() == label) return *it;
    return nullptr;
  }

  void AddWaterTemplate() {
    const std::filesystem::path folder = mFolder.path() / "water";
    std::filesystem::create_directories(folder);
    const std::string vertex = (folder / "ScrollVS.glsl").string();
    const std::string fragment = (folder / "ScrollFS.glsl").string();
    std::ofstream(vertex) << kVertexShader;
    std::ofstream(fragment) << kFragmentShader;
    const std::string model = (folder / "water.bdae").string();
    const std::string animation = (folder / "Scroll.bdae").string();
    EXPECT_TRUE(bdae::WriteFile(model, WaterModel(vertex, fragment)));
    EXPECT_TRUE(bdae::WriteFile(animation, ScrollAnimation()));
    EXPECT_TRUE(bdae::WriteFile(
        (folder / "halves.tga").string(),
        bdae::TileSetTga(64, [](uint32_t x, uint32_t) -> std::array<uint8_t, 4> {
          const int(&c)[3] = x < 32 ? kDark : kLight;
          return {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]), 255};
        })));
    auto* tmpl = new CGameObjectTemplate("Water", "");
    tmpl->SetId(901);
    const auto add = [tmpl](const char* name, const char* type, const wxString& value, const char* flags) {
      tmpl->AddProperty(CreateProperty(name, type, value, flags, "", "", ""));
    };
    add("Position", "vector3d", "0, 0, 0", "SYNC_POSITION");
    add("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION");
    add("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE");
    add("Mesh", "string", wxString::FromUTF8(model), "SYNC_MESHFILE");
    add("AnimFile", "string", wxString::FromUTF8(animation), "SYNC_ANIMFILE");
    add("Animation", "string", "", "SYNC_ANIMATION");
    mWorld.mObjects.AddTemplate(tmpl);
    if (GameObjectsTree* tree = mWorld.mObjects.GetGameObjTree())
      tree->AddTemplateItem(tree->GetRootItem(), *tmpl);
  }

  // Where, along the row through the plane's middle, the dark half gives
  // way to the light one, scanning the plane from its -x side to its +x
  // side; none when the row shows no such edge.
  std::optional<int> EdgeColumn(const vector3df& origin) {
    const wxPoint left = ScreenOf(origin + vector3df(-kHalf * 0.95f, 0.0f, kHeight));
    const wxPoint right = ScreenOf(origin + vector3df(kHalf * 0.95f, 0.0f, kHeight));
    const wxPoint middle = ScreenOf(origin + vector3df(0.0f, 0.0f, kHeight));
    const std::vector<lanthorn::test::Rgb> pixels = lanthorn::test::sample_view::CanvasPixels(Perspective());
    const int width = Perspective()->GetClientSize().x;
    const int step = right.x >= left.x ? 1 : -1;
    std::optional<int> lastDark;
    for (int x = left.x; x != right.x; x += step) {
      const lanthorn::test::Rgb& pixel = pixels[static_cast<size_t>(middle.y) * width + x];
      if (Near(pixel, kDark)) lastDark = x;
      if (Near(pixel, kLight) && lastDark) return (*lastDark + x) / 2;
    }
    return std::nullopt;
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(ScrollingWaterGui, ChoosingTheClipScrollsTheTextureByThePixelsItsTimeGives) {
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  AddWaterTemplate();

  // The quay gets its own model as collision model, so that a click puts
  // the water on its top face.
  CLevelObject* quay = mWorld.mLevel.GetObjectById(kQuayId);
  ASSERT_NE(quay, nullptr);
  CSelectionManager::GetSingleton()->Select(quay);
  ASSERT_TRUE(PumpUntil([&] { return Row("Collision.CollisionMesh") != nullptr; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(Row("Collision.CollisionMesh"),
                                                           wxVariant("meshes\\quay.bdae")));
  ASSERT_EQ(quay->GetCollisionCount(), 1) << mWorld.Entries();
  CSelectionManager::GetSingleton()->ClearSelection();

  ASSERT_TRUE(mWorld.mObjects.SelectTemplateByName("Water"));
  mWorld.mSettings.SetInsertObjectTemplate(true);
  ASSERT_TRUE(DrawLaidOut(3)) << "the perspective viewport was never laid out";
  LeftClick(ScreenOf(vector3df(0.0f, 0.0f, 100.0f)));
  mWorld.mSettings.SetInsertObjectTemplate(false);
  CLevelObject* water = CSelectionManager::GetSingleton()->GetFirstSelected();
  ASSERT_NE(water, nullptr) << mWorld.Entries();
  ASSERT_NE(water->GetTemplate(), nullptr);
  ASSERT_EQ(water->GetTemplate()->GetName(), "Water");
  ASSERT_NE(water->GetAnimatedObject(), nullptr) << mWorld.Entries();
  EXPECT_EQ(water->GetAnimatedObject()->GetAnimationCount(), 1);
  const vector3df origin(water->GetPosition().X, water->GetPosition().Y, water->GetPosition().Z);
  EXPECT_NEAR(origin.Z, 100.0f, 0.01f);

  // The clip chosen in the Animation row starts from u = 0; after the first
  // 16 ms frame the texture has moved by 0.016 along u.
  ASSERT_TRUE(PumpUntil([&] { return RowLabelled("Animation") != nullptr; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(RowLabelled("Animation"), wxVariant("Scroll")));
  EXPECT_EQ(water->GetAnimatedObject()->GetCurrentClip(), 0) << mWorld.Entries();
  // The selection let go, so that no outline covers the plane.
  CSelectionManager::GetSingleton()->ClearSelection();
  // A frame step draws the viewports before it animates, and the pictures
  // between steps come with the frame clock's real-time ticks: each reading
  // draws the view as the steps left it.
  const auto drawNow = [&] { mWindow->GetLevelWindow(0)->RenderCanvas(); };
  Draw(1);
  drawNow();
  const float firstU = 0.016f;
  const std::optional<int> first = EdgeColumn(origin);
  SaveScreenshot(mWindow, "scrollingWaterFirst.png");
  // Twenty frames (320 ms) later it has moved by 0.32 more.
  Draw(20);
  drawNow();
  const float secondU = firstU + 0.320f;
  const std::optional<int> second = EdgeColumn(origin);
  SaveScreenshot(mWindow, "scrollingWaterSecond.png");
  ASSERT_TRUE(first.has_value()) << mWorld.Entries();
  ASSERT_TRUE(second.has_value()) << mWorld.Entries();

  // Texture coordinate u + t shows the texture's edge (u = 1/2) where u is
  // 1/2 - t, at x = -2 kHalf t on the quad.
  const auto edgeAt = [&](float t) {
    return ScreenOf(origin + vector3df(-2.0f * kHalf * t, 0.0f, kHeight)).x;
  };
  const int expected = edgeAt(secondU) - edgeAt(firstU);
  EXPECT_GE(std::abs(expected), 20) << "the plane shows too small for the check";
  EXPECT_NEAR(*second - *first, expected, 2) << *first << " -> " << *second;
  EXPECT_NEAR(*first, edgeAt(firstU), 3);
  EXPECT_NEAR(*second, edgeAt(secondU), 3);

  // Saved while it plays, the level keeps the water with its clip.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  const size_t at = saved.find("<object name=\"Water\"");
  ASSERT_NE(at, std::string::npos) << saved;
  EXPECT_NE(saved.find("<p name=\"Animation\" value=\"Scroll\"", at), std::string::npos)
      << saved.substr(at, 2000);
  // And it goes on scrolling.
  Draw(5);
  drawNow();
  const std::optional<int> third = EdgeColumn(origin);
  ASSERT_TRUE(third.has_value());
  EXPECT_NEAR(*third, edgeAt(secondU + 0.080f), 3);

  // Selected anew, Object Properties shows the clip.
  CSelectionManager::GetSingleton()->Select(water);
  ASSERT_TRUE(PumpUntil([&] { return RowLabelled("Animation") != nullptr; }));
  EXPECT_EQ(RowLabelled("Animation")->GetValueAsString(), "Scroll");
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

}  // namespace scrolling_water_gui
