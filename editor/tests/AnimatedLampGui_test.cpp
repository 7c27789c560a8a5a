// An animated lamp in the running main window over the harbour sample,
// under a window manager: a lamp template whose model holds a light and
// whose animation file turns that light's diffuse colour from black to red
// is placed on the quay with a click; choosing its clip in the object's
// Animation row of Object Properties starts the clip again on the lamp's
// light while the view draws, the level is saved while it plays, and
// Object Properties shows the clip again once the lamp is selected anew.
// The view goes to screenshots/animatedLampOnTheQuay.png.
#include <string>
#include <vector>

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
#include "../../tbx/tests/debuggerClient.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/video/SLight.h"
#include "sampleViewFixture.h"
#include "tbx/debugger/common.h"
#include "tbx/debugger/debugger.h"
#include "tbx/debugger/packet.h"

namespace animated_lamp_gui {

using orvane::core::vector3df;
namespace bdae = lanthorn::test::bdae;

constexpr int kQuayId = 1001;

// The lamp's model: the node "lamp" holding the white point light
// "lamp-light".
std::string LampModel() {
  orvane::test::SPlayedDocument d{{"lamp"}, {}, {.start = 0, .end = 1000}};
  d.more = [](bdae::DocumentWriter& doc, const bdae::Place& firstNode) {
    bdae::LightDescription light;
    light.kind = 1;
    light.type = orvane::video::ELT_POINT;
    // Constant attenuation.
    light.parameters = {1.0f, 0.0f, 0.0f};
    bdae::Light(doc, doc.library(bdae::format::kRootLights, 1, bdae::format::kLightSize), "lamp-light",
                light);
    doc.instance(doc.instances(firstNode, 1), bdae::kLight, bdae::LightInstance(doc, "#lamp-light", 0));
  };
  return orvane::test::PlayedDocument(d);
}

// The lamp's animation file, whose one clip is named after it: the light's
// diffuse colour goes from black (0 ms) to red (1000 ms) in byte keys.
std::string GlowAnimation() {
  orvane::test::SKeyedChannel colour = orvane::test::Keyed("lamp-light", 19, 3, {0, 1000}, {});
  colour.channel.valueType = 1;
  colour.channel.stride = 3;
  colour.rawValues = std::string("\0\0\0\xFF\0\0", 6);
  return orvane::test::PlayedDocument({{"lamp"}, {colour}, {.start = 0, .end = 1000}});
}

class AnimatedLampGui : public lanthorn::test::sample_view::CSampleViewFixture {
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
  // The row labelled so on the current page of Object Properties.
  wxPGProperty* RowLabelled(const wxString& label) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    if (page == nullptr) return nullptr;
    for (wxPropertyGridIterator it = page->GetIterator(); !it.AtEnd(); ++it)
      if ((*it)->GetLabel() == label) return *it;
    return nullptr;
  }

  CGameObjectTemplate* AddLampTemplate() {
    const std::filesystem::path folder = mFolder.path() / "lamp";
    std::filesystem::create_directories(folder);
    const std::string model = (folder / "lamp.bdae").string();
    const std::string animation = (folder / "Glow.bdae").string();
    EXPECT_TRUE(bdae::WriteFile(model, LampModel()));
    EXPECT_TRUE(bdae::WriteFile(animation, GlowAnimation()));
    auto* tmpl = new CGameObjectTemplate("Lamp", "");
    tmpl->SetId(900);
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
    // In the library's tree, where a user picks it.
    if (GameObjectsTree* tree = mWorld.mObjects.GetGameObjTree())
      tree->AddTemplateItem(tree->GetRootItem(), *tmpl);
    return tmpl;
  }

  static const orvane::video::SLight* LightOf(CLevelObject* lamp) {
    auto* root = dynamic_cast<orvane::collada::CRootSceneNode*>(lamp->GetSceneNode());
    if (root == nullptr || root->getLights().size() != 1) return nullptr;
    auto* light = dynamic_cast<orvane::scene::CLightSceneNode*>(root->getLights().front().get());
    return light != nullptr ? light->getLight().get() : nullptr;
  }

  // The lamp placed with a click on the middle of the quay's top face and
  // selected; null (with the failure reported) when it is not.
  CLevelObject* PlaceLampOnTheQuay() {
    // The quay gets its own model as collision model, so that a click puts
    // the lamp on its top face.
    CLevelObject* quay = mWorld.mLevel.GetObjectById(kQuayId);
    EXPECT_NE(quay, nullptr);
    if (quay == nullptr) return nullptr;
    CSelectionManager::GetSingleton()->Select(quay);
    EXPECT_TRUE(PumpUntil([&] { return Row("Collision.CollisionMesh") != nullptr; }));
    if (Row("Collision.CollisionMesh") == nullptr) return nullptr;
    EXPECT_TRUE(Properties()->GetGrid()->ChangePropertyValue(Row("Collision.CollisionMesh"),
                                                             wxVariant("meshes\\quay.bdae")));
    EXPECT_EQ(quay->GetCollisionCount(), 1) << mWorld.Entries();
    CSelectionManager::GetSingleton()->ClearSelection();

    // The lamp goes on the middle of the quay's top face.
    EXPECT_TRUE(mWorld.mObjects.SelectTemplateByName("Lamp"));
    mWorld.mSettings.SetInsertObjectTemplate(true);
    EXPECT_TRUE(DrawLaidOut(3)) << "the perspective viewport was never laid out";
    LeftClick(ScreenOf(vector3df(0.0f, 0.0f, 100.0f)));
    mWorld.mSettings.SetInsertObjectTemplate(false);
    CLevelObject* lamp = CSelectionManager::GetSingleton()->GetFirstSelected();
    EXPECT_NE(lamp, nullptr) << mWorld.Entries();
    if (lamp == nullptr || lamp->GetTemplate() == nullptr || lamp->GetTemplate()->GetName() != "Lamp") {
      ADD_FAILURE() << "the click placed no lamp: " << mWorld.Entries();
      return nullptr;
    }
    return lamp;
  }

  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(AnimatedLampGui, ChoosingTheLampsClipTurnsItsLightFromBlackToRedWhileTheViewDraws) {
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  AddLampTemplate();

  CLevelObject* lamp = PlaceLampOnTheQuay();
  ASSERT_NE(lamp, nullptr);
  const orvane::video::SLight* light = LightOf(lamp);
  ASSERT_NE(light, nullptr) << mWorld.Entries();
  ASSERT_NE(lamp->GetAnimatedObject(), nullptr) << mWorld.Entries();
  EXPECT_EQ(lamp->GetAnimatedObject()->GetAnimationCount(), 1);

  EXPECT_NEAR(lamp->GetPosition().Z, 100.0f, 0.01f);
  // The file's one clip plays from the start: the light's red rises from
  // black while the view draws, green and blue stay 0.
  const float first = light->DiffuseColor.r;
  ASSERT_TRUE(DrawUntil([&] { return light->DiffuseColor.r > first; })) << first;
  EXPECT_EQ(light->DiffuseColor.g, 0.0f);
  EXPECT_EQ(light->DiffuseColor.b, 0.0f);

  // The clip chosen in the Animation row starts again from black: one
  // 16 ms frame later the red byte is 255 * 16 / 1000, cut to 4.
  ASSERT_TRUE(PumpUntil([&] { return RowLabelled("Animation") != nullptr; }));
  ASSERT_TRUE(DrawUntil([&] { return light->DiffuseColor.r >= 100.0f / 255.0f; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(RowLabelled("Animation"), wxVariant("Glow")));
  EXPECT_EQ(lamp->GetAnimatedObject()->GetCurrentClip(), 0) << mWorld.Entries();
  Draw(1);
  EXPECT_NEAR(light->DiffuseColor.r, 4.0f / 255.0f, 1e-6f);
  // Red only, rising with the clip's time: half way the red byte is past
  // 127.
  ASSERT_TRUE(DrawUntil([&] { return light->DiffuseColor.r >= 127.0f / 255.0f; }))
      << light->DiffuseColor.r << " " << mWorld.Entries();
  EXPECT_EQ(light->DiffuseColor.g, 0.0f);
  EXPECT_EQ(light->DiffuseColor.b, 0.0f);
  EXPECT_LE(light->DiffuseColor.r, 1.0f);
  Perspective()->RequestDraw();
  Draw(3);
  SaveScreenshot(mWindow, "animatedLampOnTheQuay.png");

  // Saved while it plays, the level keeps the lamp with its clip.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  const size_t at = saved.find("<object name=\"Lamp\"");
  ASSERT_NE(at, std::string::npos) << saved;
  const size_t animation = saved.find("<p name=\"Animation\" value=\"Glow\"", at);
  EXPECT_NE(animation, std::string::npos) << saved.substr(at, 2000);
  // And it goes on playing: the clip loops back through black.
  ASSERT_TRUE(DrawUntil([&] { return light->DiffuseColor.r < 64.0f / 255.0f; })) << light->DiffuseColor.r;
  EXPECT_EQ(light->DiffuseColor.g, 0.0f);

  // The selection let go and taken again, Object Properties shows the clip.
  CSelectionManager::GetSingleton()->ClearSelection();
  ASSERT_TRUE(PumpUntil([&] { return RowLabelled("Animation") == nullptr; }));
  CSelectionManager::GetSingleton()->Select(lamp);
  ASSERT_TRUE(PumpUntil([&] { return RowLabelled("Animation") != nullptr; }));
  EXPECT_EQ(RowLabelled("Animation")->GetValueAsString(), "Glow");
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

// The engine debugger's animator watch on the lamp: a desktop client on the
// loopback lists the watched animators (command 29), finds the lamp's,
// selects it (30) and asks for every frame (31 with -1); each frame step of
// the editor then sends the lamp's animator state, its clock moving on.
TEST_F(AnimatedLampGui, ADebuggerClientWatchesTheLampsAnimatorEveryFrame) {
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  AddLampTemplate();
  CLevelObject* lamp = PlaceLampOnTheQuay();
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(lamp->GetAnimatedObject(), nullptr) << mWorld.Entries();
  orvane::debugger::CDebugger* debugger = orvane::debugger::CDebugger::getInstance();
  ASSERT_NE(debugger, nullptr) << "the editor's device makes the engine debugger";

  // A port of the test's own; COMMON registered when start-up did not.
  tbx_test::DebuggerSockets sockets(tbx::debugger::NetworkSettings{.port = 0});
  tbx_test::ModuleRegistered common(tbx::debugger::CommonModule::GetInstance());
  tbx_test::DebuggerClient client;
  const auto exchange = [&](uint32_t command, const std::vector<uint8_t>& body) {
    return tbx_test::Exchange(client, {tbx_test::MakeFrame("ORVANE", command, body)});
  };
  const auto words = [](std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t value : values) tbx_test::PutLe32(out, value);
    return out;
  };
  tbx_test::Exchange(client, {tbx_test::MakeFrame("COMMON", 3, {})});
  // The lamp's animator, as the debugger's watch knows it.
  const uint32_t lampId = debugger->getAnimatorId(lamp->GetAnimatedObject()->GetAnimator());
  ASSERT_NE(lampId, 0u) << "the lamp's animator did not register";

  // The lamp's animator is listed, under a handle of its own.
  const std::vector<tbx_test::Frame> list = exchange(29, {});
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].type, 68u);
  tbx::debugger::PacketReader names(list[0].body.data(), uint32_t(list[0].body.size()));
  uint32_t id = 0;
  for (uint32_t i = names.ReadUInt32(); i > 0 && names.Available() > 0; --i) {
    const std::string name = names.ReadString();
    const uint32_t handle = names.ReadUInt32();
    if (handle == lampId) id = handle;
    EXPECT_FALSE(name.empty());
  }
  ASSERT_NE(id, 0u) << "the lamp's animator is not in the list";

  // Selected, its description comes back; with every frame asked for, each
  // frame step sends one state, later than the one before.
  std::vector<uint8_t> select{0};
  const std::vector<uint8_t> handle = words({id});
  select.insert(select.end(), handle.begin(), handle.end());
  const std::vector<tbx_test::Frame> described = exchange(30, select);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].type, 69u);
  EXPECT_TRUE(exchange(31, words({0xFFFFFFFFu})).empty());
  uint64_t last = 0;
  for (int frame = 0; frame < 4; ++frame) {
    mDevice.Run();
    Draw(1);
    const std::vector<tbx_test::Frame> sent = tbx_test::Exchange(client, {});
    std::vector<tbx_test::Frame> states;
    for (const tbx_test::Frame& packet : sent)
      if (packet.module == "ORVANE" && packet.type == 70) states.push_back(packet);
    ASSERT_EQ(states.size(), 1u) << "frame " << frame;
    tbx::debugger::PacketReader state(states[0].body.data(), uint32_t(states[0].body.size()));
    const uint64_t low = state.ReadUInt32();
    const uint64_t now = low | (uint64_t(state.ReadUInt32()) << 32);
    EXPECT_GT(now, last);
    last = now;
    EXPECT_EQ(state.ReadUInt8(), 1u) << "the watched animator is active";
  }
  SaveScreenshot(mWindow, "engineDebuggerWatchesTheLamp.png");
  EXPECT_EQ(mWorld.ErrorEntries(), "");
}

}  // namespace animated_lamp_gui
