// Batched particle systems in the running main window over the harbour
// sample, under a window manager: three objects of a model holding two
// particle systems of one vertex format in two materials are placed on the
// quay with clicks; with a fixed update step the level view shows the same
// pixels with the driver's "Particle System batching" on and off, and with
// it on a frame takes fewer draws; the particles mark the view, facing the
// perspective camera whichever view's camera animated the scene. The
// properties pane is closed and opened again, and the level saved with it
// open. The views go to screenshots/particleBatchingOn.png and
// particleBatchingOff.png.
#include <string>
#include <vector>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "bdaeWriter.h"
#include "openboxSession.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/driverTweakables.h"
#include "sampleViewFixture.h"

namespace particle_batching_gui {

using orvane::core::vector3df;
namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

constexpr int kBatchingQuayId = 1001;

// An emitter of up to 64 particles from a point, all born in the first
// steps (10,000 a second), living 100 s, standing still, 30 units across.
void WriteStillEmitter(bdae::DocumentWriter& doc, const bdae::Place& entry, const char* id, const char* node) {
  bdae::ImageWriter& image = doc.image();
  doc.idEntry(entry, id);
  image.text(entry.at(8), node);
  image.put32(entry.at(56), 64);
  // A seed of its own: every restart emits the same particles.
  image.put32(entry.at(60), 7);
  image.put32(entry.at(64), 3);
  image.putF32(entry.at(72), 10000.0f);
  image.putF32(entry.at(88), 100.0f);
  image.putF32(entry.at(172), 1.0f);
  image.putF32(entry.at(180), 1.0f);
  for (orvane::u32 i = 0; i < 3; ++i) {
    image.putF32(entry.at(108 + 4 * i), 30.0f);
    // The first size is the drawn one.
    image.putF32(entry.at(144 + 4 * i), 1.0f);
  }
  // Opaque white, without variation.
  image.put32(entry.at(20), 0xFFFFFFFFu);
  // No fading with the distance: the far fade starts and ends at the
  // largest distance.
  image.putF32(entry.at(356), -1.0f);
  image.putF32(entry.at(360), -1.0f);
  // Batched through the buffer pool.
  image.put8(entry.at(376), 1);
}

// The model: the node "far" holding the emitter "sparkA" in material
// "amber" and the node "near", moved by `toward`, holding "sparkB" in
// material "ember"; the materials are two of the engine's effects that
// read positions, texture coordinates and colours, so the systems share a
// vertex format. Blended, they draw back to front: moved well towards the
// camera, every "near" system draws after every "far" one.
std::string SparksModel(const std::string& effects, const vector3df& toward) {
  bdae::DocumentWriter doc;
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  doc.material(materials, "amber", -1, effects, "#Unlit Textured Blend No Depth");
  doc.material(materials.at(format::kMaterialSize), "ember", -1, effects,
               "#Unlit Textured Blend Texture Alpha No Culling");
  const bdae::Place systems = doc.library(format::kRootParticleSystems, 2, format::kParticleSystemSize);
  WriteStillEmitter(doc, systems, "sparkA", "SparkA");
  WriteStillEmitter(doc, systems.at(format::kParticleSystemSize), "sparkB", "SparkB");
  const bdae::Place far =
      doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 2);
  const bdae::Place near = far.at(format::kNodeSize);
  doc.node(far, "far", "Far");
  doc.node(near, "near", "Near");
  bdae::NodeTransform moved;
  moved.position[0] = toward.X;
  moved.position[1] = toward.Y;
  moved.position[2] = toward.Z;
  bdae::SetNodeTransform(doc, near, moved);
  doc.instance(doc.instances(far, 1), bdae::kParticleSystem, bdae::ParticleSystemInstance(doc, "#sparkA", {0}, {}));
  doc.instance(doc.instances(near, 1), bdae::kParticleSystem, bdae::ParticleSystemInstance(doc, "#sparkB", {1}, {}));
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

class ParticleBatchingGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
  }
  void TearDown() override {
    SetTweakables(0.0f, true);
    CSampleViewFixture::TearDown();
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
  }
  CObjectPropertiesGridManager* Properties() const { return mWindow->GetObjectProperties()->GetGridManager(); }
  wxPGProperty* Row(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    return page != nullptr ? page->GetPropertyByName(name) : nullptr;
  }

  void AddSparksTemplate(const vector3df& toward) {
    const std::filesystem::path folder = mFolder.path() / "sparks";
    std::filesystem::create_directories(folder);
    const std::string model = (folder / "sparks.bdae").string();
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, folder / "DefaultEffects.bdae");
    ASSERT_TRUE(bdae::WriteFile(model, SparksModel((folder / "DefaultEffects.bdae").string(), toward)));
    auto* tmpl = new CGameObjectTemplate("Sparks", "");
    tmpl->SetId(901);
    const auto add = [tmpl](const char* name, const char* type, const wxString& value, const char* flags) {
      tmpl->AddProperty(CreateProperty(name, type, value, flags, "", "", ""));
    };
    add("Position", "vector3d", "0, 0, 0", "SYNC_POSITION");
    add("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION");
    add("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE");
    add("Mesh", "string", wxString::FromUTF8(model), "SYNC_MESHFILE");
    mWorld.mObjects.AddTemplate(tmpl);
    if (GameObjectsTree* tree = mWorld.mObjects.GetGameObjTree()) tree->AddTemplateItem(tree->GetRootItem(), *tmpl);
  }

  // The driver's debug settings as its tweakables file gives them.
  static void SetTweakables(float step, bool batching) {
    orvane::video::CVideoDriverTweakable* tweakables = orvane::video::getDriverTweakables();
    if (tweakables == nullptr) return;
    tweakables->LoadFromText("<attributes><float name=\"Simulated Update DT\" value=\"" + std::to_string(step) +
                             "\"/><bool name=\"Particle System batching\" value=\"" +
                             (batching ? "true" : "false") + "\"/></attributes>");
  }

  // With batching as given, the systems start again and run 30 fixed steps;
  // the pixels of the view and the draws of its last frame.
  std::vector<lanthorn::test::Rgb> ViewAfterThirtySteps(bool batching, orvane::u32& draws) {
    // Switched over and back, so that the systems start again even where
    // the switch already stood as asked.
    SetTweakables(0.016f, !batching);
    SetTweakables(0.016f, batching);
    Draw(30);
    Perspective()->RequestDraw();
    Draw(1);
    draws = mDevice.GetVideoDriver()->getDrawCallCount(0xF);
    return lanthorn::test::sample_view::CanvasPixels(Perspective());
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(ParticleBatchingGui, BatchingDrawsTheSystemsInFewerDrawsAndLeavesTheViewAsItWas) {
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(orvane::video::getDriverTweakables(), nullptr);
  ASSERT_TRUE(DrawLaidOut(3)) << "the perspective viewport was never laid out";
  orvane::u32 emptyDraws = 0;
  const std::vector<lanthorn::test::Rgb> empty = ViewAfterThirtySteps(true, emptyDraws);
  // Half way from the quay's top to the camera.
  const vector3df onTheQuay(0.0f, 0.0f, 100.0f);
  ASSERT_NO_FATAL_FAILURE(AddSparksTemplate((Camera()->getAbsolutePosition() - onTheQuay) * 0.5f));

  // The quay gets its own model as collision model, so that a click puts an
  // object on its top face.
  CLevelObject* quay = mWorld.mLevel.GetObjectById(kBatchingQuayId);
  ASSERT_NE(quay, nullptr);
  CSelectionManager::GetSingleton()->Select(quay);
  ASSERT_TRUE(PumpUntil([&] { return Row("Collision.CollisionMesh") != nullptr; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(Row("Collision.CollisionMesh"),
                                                           wxVariant("meshes\\quay.bdae")));
  CSelectionManager::GetSingleton()->ClearSelection();

  ASSERT_TRUE(mWorld.mObjects.SelectTemplateByName("Sparks"));
  mWorld.mSettings.SetInsertObjectTemplate(true);
  std::vector<CLevelObject*> placed;
  for (float x : {-60.0f, 0.0f, 60.0f}) {
    LeftClick(ScreenOf(onTheQuay + vector3df(x, 0.0f, 0.0f)));
    CLevelObject* sparks = CSelectionManager::GetSingleton()->GetFirstSelected();
    ASSERT_NE(sparks, nullptr) << mWorld.Entries();
    ASSERT_NE(sparks->GetTemplate(), nullptr);
    ASSERT_EQ(sparks->GetTemplate()->GetName(), "Sparks");
    placed.push_back(sparks);
  }
  mWorld.mSettings.SetInsertObjectTemplate(false);
  CSelectionManager::GetSingleton()->ClearSelection();
  EXPECT_NE(placed[0], placed[1]);
  EXPECT_NE(placed[1], placed[2]);


  orvane::u32 batchedDraws = 0, ownDraws = 0;
  const std::vector<lanthorn::test::Rgb> batched = ViewAfterThirtySteps(true, batchedDraws);
  SaveScreenshot(mWindow, "particleBatchingOn.png");
  const std::vector<lanthorn::test::Rgb> own = ViewAfterThirtySteps(false, ownDraws);
  SaveScreenshot(mWindow, "particleBatchingOff.png");
  ASSERT_EQ(batched.size(), own.size());
  ASSERT_FALSE(batched.empty());
  size_t differing = 0;
  for (size_t i = 0; i < batched.size(); ++i)
    differing += batched[i].r != own[i].r || batched[i].g != own[i].g || batched[i].b != own[i].b ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_LT(batchedDraws, ownDraws);
  // The particles show: the view differs from the one before the objects
  // were placed.
  ASSERT_EQ(empty.size(), batched.size());
  size_t marked = 0;
  for (size_t i = 0; i < batched.size(); ++i)
    marked += batched[i].r != empty[i].r || batched[i].g != empty[i].g || batched[i].b != empty[i].b ? 1 : 0;
  EXPECT_GT(marked, 100u);
  std::printf("draws: batched %u, own %u; differing pixels %zu; pixels the particles mark %zu\n", batchedDraws,
              ownDraws, differing, marked);

  // The "Object Properties" pane, closed and opened again from the View
  // menu, shows a placed object's rows again, and the level saves while it is
  // open.
  const auto viewItem = [&](bool checked) {
    wxCommandEvent toggle(wxEVT_MENU, 6022);
    toggle.SetInt(checked ? 1 : 0);
    mWindow->GetEventHandler()->ProcessEvent(toggle);
  };
  const auto paneShown = [&] { return mWindow->GetAuiManager().GetPane("Object Properties").IsShown(); };
  CSelectionManager::GetSingleton()->Select(placed[1]);
  ASSERT_TRUE(PumpUntil([&] { return paneShown() && Row("Mesh") != nullptr; }));
  viewItem(false);
  ASSERT_TRUE(PumpUntil([&] { return !paneShown() && !mWindow->GetObjectProperties()->IsShownOnScreen(); }));
  viewItem(true);
  ASSERT_TRUE(PumpUntil([&] { return paneShown() && mWindow->GetObjectProperties()->IsShownOnScreen(); }));
  ASSERT_TRUE(PumpUntil([&] { return Row("Mesh") != nullptr; }));
  EXPECT_EQ(Row("Mesh")->GetValueAsString(), wxString::FromUTF8((mFolder.path() / "sparks" / "sparks.bdae").string()));
  SaveScreenshot(mWindow, "particleBatchingPropertiesReopened.png");
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  CSelectionManager::GetSingleton()->ClearSelection();

  // Without the fixed step and batching on again, the level still saves.
  SetTweakables(0.0f, true);
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  // Each system is set up before the model's material is bound to it, and
  // says then that it has none; nothing else goes wrong.
  wxString errors = mWorld.ErrorEntries();
  errors.Replace("particle system \"\" has no material with a video driver, it is not drawn.\n", "");
  EXPECT_EQ(errors, "");
}

}  // namespace particle_batching_gui
