// A skinned character in the running main window over a copy of the harbour
// sample: the guard skinned to a two-joint skeleton is placed on the quay
// with the "Insert Object Template" tool, selected, and its clip chosen in
// Object Properties; the frames drawn after raise its arm in the
// perspective viewport while the rest of the figure stays. The views go to
// screenshots/skinnedGuardBindPose.png and skinnedGuardArmRaised.png. Twenty
// guards placed along the quay share their skinned buffers and draw as each
// draws alone (twentySkinnedGuards.png, oneSkinnedGuardAlone.png).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/propgrid/manager.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "orvane/collada/CSharedProcessBufferCache.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "sampleViewFixture.h"

namespace skinned_guard_gui {

using orvane::core::vector3df;

// The sample's skinned guard as a template of the library copy: its mesh,
// the same file as its clips, and the clip to play.
constexpr const char* kSkinnedGuardTemplate =
    "\t\t<object name=\"SkinnedGuard\" flags=\"ALLOW_CANVAS_SELECT\" id=\"1090\" go_item_is_bold=\"false\" "
    "go_item_color=\"0, 0, 0, 255\" lo_item_is_bold=\"false\" lo_item_color=\"0, 0, 0, 255\">\n"
    "\t\t\t<component name=\"Base\" />\n"
    "\t\t\t<component name=\"Mesh\">\n"
    "\t\t\t\t<p name=\"MeshFile\" value=\"meshes\\guard_skinned.bdae\" />\n"
    "\t\t\t</component>\n"
    "\t\t\t<property type=\"string\" name=\"AnimFile\" value=\"meshes\\guard_skinned.bdae\" "
    "flags=\"SYNC_ANIMFILE\" />\n"
    "\t\t\t<property type=\"string\" name=\"Animation\" value=\"\" flags=\"SYNC_ANIMATION\" />\n"
    "\t\t</object>\n";

class SkinnedGuardGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  // The template goes into the library copy's "Characters" group.
  void AddTheSkinnedGuardTemplate() {
    const std::filesystem::path library = mFolder.path() / "harbour" / "libraries" / "harbour_objects.xml";
    std::string text = lanthorn::test::ReadAll(library);
    const size_t group = text.find("<group name=\"Characters\">");
    ASSERT_NE(group, std::string::npos);
    const size_t at = text.find('\n', group) + 1;
    text.insert(at, kSkinnedGuardTemplate);
    lanthorn::test::WriteAll(library, text);
  }
  // The quay gets its own model as collision model, so that a click on it
  // places a new object on its walking surface.
  void MakeTheQuayWalkable() {
    CLevelObject* quay = mWorld.mLevel.GetObjectById(1001);
    ASSERT_NE(quay, nullptr);
    CSelectionManager::GetSingleton()->Select(quay);
    wxPGProperty* collision = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (collision = RowEndingWith("Collision.CollisionMesh")) != nullptr; }));
    ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(collision, wxVariant("meshes\\quay.bdae")));
    ASSERT_EQ(quay->GetCollisionCount(), 1) << mWorld.Entries();
    CSelectionManager::GetSingleton()->ClearSelection();
  }
  // A guard placed with the "Insert Object Template" tool by a click where
  // the point shows; null (with a failure) when none was placed.
  CLevelObject* PlaceAGuardAt(const vector3df& point) {
    EXPECT_TRUE(mWorld.mObjects.SelectTemplateByName("SkinnedGuard")) << mWorld.Entries();
    mWorld.mSettings.SetInsertObjectTemplate(true);
    Draw(3);
    LeftClick(ScreenOf(point));
    mWorld.mSettings.SetInsertObjectTemplate(false);
    CLevelObject* guard = CSelectionManager::GetSingleton()->GetFirstSelected();
    EXPECT_NE(guard, nullptr) << mWorld.Entries();
    if (guard == nullptr || guard->GetTemplate() == nullptr ||
        guard->GetTemplate()->GetName() != "SkinnedGuard") {
      ADD_FAILURE() << "no guard placed at " << point.X << ", " << point.Y << ", " << point.Z;
      return nullptr;
    }
    return guard;
  }
  // The skin the guard's scene draws.
  static orvane::collada::CSkinnedMesh* SkinOf(CLevelObject* guard) {
    orvane::scene::ISceneNode* node = guard ? guard->GetSceneNode() : nullptr;
    const orvane::scene::ISceneNodePtr skin =
        node ? node->findNodeByType(orvane::scene::MakeNodeType('d', 'a', 'e', 's')) : nullptr;
    return skin ? dynamic_cast<orvane::collada::CSkinnedMesh*>(orvane::scene::getNodeMesh(skin.get()))
                : nullptr;
  }
  CObjectPropertiesGridManager* Properties() const {
    return mWindow->GetObjectProperties()->GetGridManager();
  }
  // The row whose name ends with the given one, on the current page.
  wxPGProperty* RowEndingWith(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    if (page == nullptr) return nullptr;
    for (wxPropertyGridIterator it = page->GetIterator(); !it.AtEnd(); ++it)
      if ((*it)->GetName() == name || (*it)->GetName().EndsWith("." + name)) return *it;
    return nullptr;
  }
  // The pixels of the perspective viewport that differ between two pictures
  // by more than the rounding of a draw.
  std::vector<wxPoint> Changed(const std::vector<lanthorn::test::Rgb>& a,
                               const std::vector<lanthorn::test::Rgb>& b) const {
    std::vector<wxPoint> changed;
    const wxSize size = Perspective()->GetClientSize();
    if (a.size() != b.size()) return changed;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 6)
        changed.emplace_back(static_cast<int>(i) % size.x, static_cast<int>(i) / size.x);
    return changed;
  }
  // The screen rectangle that holds the world box's corners, as the last
  // draw projected them.
  wxRect ScreenBox(const vector3df& lo, const vector3df& hi) {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    for (int corner = 0; corner < 8; ++corner) {
      const wxPoint p =
          ScreenOf(vector3df(corner & 1 ? hi.X : lo.X, corner & 2 ? hi.Y : lo.Y, corner & 4 ? hi.Z : lo.Z));
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    return wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
  }
};

TEST_F(SkinnedGuardGui, ChoosingTheClipRaisesTheArmInTheLevelView) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  AddTheSkinnedGuardTemplate();
  ASSERT_FALSE(HasFatalFailure());
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());

  // Two notches of the wheel bring the camera from 27 m to about 15 m of
  // the quay's middle, where the guard goes.
  const wxSize size = Perspective()->GetClientSize();
  for (int notch = 0; notch < 2; ++notch) {
    const vector3df before = Camera()->getPosition();
    Mouse(wxEVT_MOUSEWHEEL, wxPoint(size.x / 2, size.y / 2), 120);
    ASSERT_TRUE(DrawUntil([&] { return Camera()->getPosition() != before; }));
  }

  MakeTheQuayWalkable();
  ASSERT_FALSE(HasFatalFailure());
  CLevelObject* guard = PlaceAGuardAt(vector3df(0.0f, 0.0f, 100.0f));
  ASSERT_NE(guard, nullptr);
  const vector3df at = guard->GetPosition();
  EXPECT_NEAR(at.Z, 100.0f, 0.01f) << "on the quay's walking surface";
  EXPECT_EQ(mWorld.ErrorEntries(), "");

  // The bind pose: the arm hangs beside the body, 70 to 130 cm above the
  // guard's feet. The pictures are taken without the selection's display,
  // which follows the figure's box.
  CSelectionManager::GetSingleton()->ClearSelection();
  Perspective()->RequestDraw();
  Draw(3);
  const std::vector<lanthorn::test::Rgb> bind = lanthorn::test::sample_view::CanvasPixels(Perspective());
  SaveScreenshot(mWindow, "skinnedGuardBindPose.png");
  const wxRect figure =
      ScreenBox(at + vector3df(-40.0f, -20.0f, -5.0f), at + vector3df(45.0f, 20.0f, 200.0f));
  ASSERT_TRUE(wxRect(size).Contains(figure)) << "the guard is in view: " << figure.x << ", " << figure.y
                                             << " " << figure.width << " x " << figure.height;
  ASSERT_GT(figure.width, 12) << "the guard is large enough to be seen";

  // The clip chosen in Object Properties, as a user picks it.
  CSelectionManager::GetSingleton()->Select(guard);
  wxPGProperty* row = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (row = RowEndingWith("Animation")) != nullptr; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(row, wxVariant(wxString("guard_skinned"))));
  IAnimatedObject* animated = guard->GetAnimatedObject();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->GetCurrentClip(), 0);
  CSelectionManager::GetSingleton()->ClearSelection();

  // The clip lifts the shoulder 60 cm over its second: a few frames later
  // the arm stands higher, and the pixels that changed lie where the arm
  // moves; the legs, the body's middle and the head stay.
  std::vector<lanthorn::test::Rgb> posed;
  const wxRect armSweep =
      ScreenBox(at + vector3df(20.0f, -10.0f, 65.0f), at + vector3df(42.0f, 10.0f, 195.0f));
  // Above the hanging arm's top, where only a raised arm can show.
  const wxPoint raisedTop = ScreenOf(at + vector3df(31.0f, -6.0f, 145.0f));
  const size_t topIndex = static_cast<size_t>(raisedTop.y) * size.x + raisedTop.x;
  ASSERT_TRUE(DrawUntil([&] {
    if (animated->GetElapsed() < 600) return false;
    posed = lanthorn::test::sample_view::CanvasPixels(Perspective());
    return posed.size() == bind.size() && Changed({bind[topIndex]}, {posed[topIndex]}).size() == 1;
  })) << "the arm's place above its hanging top did not change; the clip's time is "
      << animated->GetElapsed() << " ms";
  SaveScreenshot(mWindow, "skinnedGuardArmRaised.png");
  const std::vector<wxPoint> changed = Changed(bind, posed);
  EXPECT_GT(changed.size(), 10u);
  size_t outside = 0;
  for (const wxPoint& p : changed) outside += wxRect(armSweep).Inflate(2).Contains(p) ? 0 : 1;
  EXPECT_EQ(outside, 0u) << "of " << changed.size() << " changed pixels, outside the arm's sweep "
                         << armSweep.x << ", " << armSweep.y << " " << armSweep.width << " x "
                         << armSweep.height;
  for (const vector3df& still :
       {vector3df(0.0f, -15.0f, 40.0f), vector3df(-10.0f, -15.0f, 100.0f), vector3df(0.0f, -15.0f, 160.0f)}) {
    const wxPoint p = ScreenOf(at + still);
    const size_t i = static_cast<size_t>(p.y) * size.x + p.x;
    EXPECT_TRUE(Changed({bind[i]}, {posed[i]}).empty()) << still.X << ", " << still.Y << ", " << still.Z;
  }

  // Saved while open, the level keeps the chosen clip.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  EXPECT_NE(saved.find("<p name=\"Animation\" value=\"guard_skinned\" />"), std::string::npos);
}

// Twenty guards along the quay draw from one shared set of skinned buffers,
// each as it draws alone at its place: the figure's middle (its body, away
// from the neighbours' arms) compared per guard, with the others hidden.
TEST_F(SkinnedGuardGui, TwentyGuardsAlongTheQuayShareTheirSkinnedBuffersAndDrawAsEachAlone) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  AddTheSkinnedGuardTemplate();
  ASSERT_FALSE(HasFatalFailure());
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  MakeTheQuayWalkable();
  ASSERT_FALSE(HasFatalFailure());
  Draw(3);

  // The row runs along the level's axis that spreads widest across the
  // view, 80 cm apart, over the quay's middle.
  const wxSize size = Perspective()->GetClientSize();
  const auto spread = [&](const vector3df& axis) {
    return std::abs(ScreenOf(axis * 600.0f + vector3df(0, 0, 100)).x -
                    ScreenOf(axis * -600.0f + vector3df(0, 0, 100)).x);
  };
  const vector3df along =
      spread(vector3df(1, 0, 0)) >= spread(vector3df(0, 1, 0)) ? vector3df(1, 0, 0) : vector3df(0, 1, 0);
  const float first = along.X > 0 ? -760.0f : -380.0f;
  const float step = along.X > 0 ? 80.0f : 40.0f;
  std::vector<CLevelObject*> guards;
  for (int i = 0; i < 20; ++i) {
    CLevelObject* guard =
        PlaceAGuardAt(along * (first + step * static_cast<float>(i)) + vector3df(0, 0, 100));
    ASSERT_NE(guard, nullptr) << i;
    EXPECT_NEAR(guard->GetPosition().Z, 100.0f, 0.01f) << i;
    guards.push_back(guard);
  }
  CSelectionManager::GetSingleton()->ClearSelection();
  Perspective()->RequestDraw();
  Draw(3);
  EXPECT_EQ(mWorld.ErrorEntries(), "");

  // One configuration: every guard's skin holds the same key, whose entry
  // the twenty share.
  orvane::collada::CSkinnedMesh* skin = SkinOf(guards[0]);
  ASSERT_NE(skin, nullptr);
  ASSERT_TRUE(skin->isSharingProcessBuffers());
  const orvane::collada::SSharedProcessBufferKey key = skin->getSharedProcessBufferKey();
  for (CLevelObject* guard : guards) {
    ASSERT_NE(SkinOf(guard), nullptr);
    EXPECT_TRUE(SkinOf(guard)->getSharedProcessBufferKey() == key);
    EXPECT_EQ(SkinOf(guard)->getMeshBuffer(0), skin->getMeshBuffer(0));
  }
  EXPECT_EQ(orvane::collada::CSharedProcessBufferCache::instance().getUserCount(key), 20);
  const std::vector<lanthorn::test::Rgb> all = lanthorn::test::sample_view::CanvasPixels(Perspective());
  SaveScreenshot(mWindow, "twentySkinnedGuards.png");

  // The quay without guards, to tell that each one shows.
  for (CLevelObject* guard : guards) guard->SetVisible(false, true);
  Perspective()->RequestDraw();
  Draw(2);
  const std::vector<lanthorn::test::Rgb> empty = lanthorn::test::sample_view::CanvasPixels(Perspective());
  for (CLevelObject* guard : guards) guard->SetVisible(true, true);

  for (size_t i = 0; i < guards.size(); ++i) {
    SCOPED_TRACE(i);
    // The row as it shows now, then where the others show: the row without
    // this guard.
    Perspective()->RequestDraw();
    Draw(2);
    const std::vector<lanthorn::test::Rgb> row = lanthorn::test::sample_view::CanvasPixels(Perspective());
    guards[i]->SetVisible(false, true);
    Perspective()->RequestDraw();
    Draw(2);
    const std::vector<lanthorn::test::Rgb> others = lanthorn::test::sample_view::CanvasPixels(Perspective());
    for (CLevelObject* other : guards) other->SetVisible(other == guards[i], true);
    Perspective()->RequestDraw();
    Draw(2);
    const std::vector<lanthorn::test::Rgb> alone = lanthorn::test::sample_view::CanvasPixels(Perspective());
    if (i == 0) SaveScreenshot(mWindow, "oneSkinnedGuardAlone.png");
    const vector3df at = guards[i]->GetPosition();
    const wxRect body = ScreenBox(at + vector3df(-15.0f, -15.0f, 5.0f), at + vector3df(15.0f, 15.0f, 185.0f))
                            .Intersect(wxRect(size));
    ASSERT_FALSE(body.IsEmpty());
    // The guard's own pixels that no other guard covers: in the row each
    // shows the guard, and in the guard's colour there. The guard's head
    // and uniform meet in coplanar faces at the neck, whose winner may
    // follow the draw order: a few pixels may show the other part's colour.
    size_t own = 0, differ = 0, missing = 0;
    for (int y = body.GetTop(); y <= body.GetBottom(); ++y)
      for (int x = body.GetLeft(); x <= body.GetRight(); ++x) {
        const size_t p = static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x);
        if (Changed({empty[p]}, {alone[p]}).empty() || !Changed({empty[p]}, {others[p]}).empty()) continue;
        ++own;
        differ += Changed({row[p]}, {alone[p]}).size();
        missing += Changed({row[p]}, {empty[p]}).empty() ? 1 : 0;
      }
    EXPECT_EQ(missing, 0u) << "of the guard's " << own << " pixels, those the row leaves empty";
    EXPECT_LE(differ, own / 25) << "of the guard's " << own << " pixels in its body's " << body.width << " x "
                                << body.height;
    EXPECT_GT(own, static_cast<size_t>(body.width * body.height) / 4) << "the guard shows at its place";
    for (CLevelObject* other : guards) other->SetVisible(true, true);
  }

  // Saved while they show, the level keeps the twenty.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  size_t count = 0;
  for (size_t at = saved.find("SkinnedGuard"); at != std::string::npos;
       at = saved.find("SkinnedGuard", at + 1))
    ++count;
  EXPECT_GE(count, 20u);
}

}  // namespace skinned_guard_gui
