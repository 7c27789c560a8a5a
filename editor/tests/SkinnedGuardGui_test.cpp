// A skinned character in the running main window over a copy of the harbour
// sample: the guard skinned to a two-joint skeleton is placed on the quay
// with the "Insert Object Template" tool, selected, and its clip chosen in
// Object Properties; the frames drawn after raise its arm in the
// perspective viewport while the rest of the figure stays. The views go to
// screenshots/skinnedGuardBindPose.png and skinnedGuardArmRaised.png.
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

  // The quay gets its own model as collision model, so that a click on it
  // places the new object on its walking surface.
  CLevelObject* quay = mWorld.mLevel.GetObjectById(1001);
  ASSERT_NE(quay, nullptr);
  CSelectionManager::GetSingleton()->Select(quay);
  wxPGProperty* collision = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (collision = RowEndingWith("Collision.CollisionMesh")) != nullptr; }));
  ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(collision, wxVariant("meshes\\quay.bdae")));
  ASSERT_EQ(quay->GetCollisionCount(), 1) << mWorld.Entries();
  CSelectionManager::GetSingleton()->ClearSelection();

  ASSERT_TRUE(mWorld.mObjects.SelectTemplateByName("SkinnedGuard")) << mWorld.Entries();
  mWorld.mSettings.SetInsertObjectTemplate(true);
  Draw(3);
  LeftClick(ScreenOf(vector3df(0.0f, 0.0f, 100.0f)));
  mWorld.mSettings.SetInsertObjectTemplate(false);
  CLevelObject* guard = CSelectionManager::GetSingleton()->GetFirstSelected();
  ASSERT_NE(guard, nullptr) << mWorld.Entries();
  ASSERT_NE(guard->GetTemplate(), nullptr);
  ASSERT_EQ(guard->GetTemplate()->GetName(), "SkinnedGuard");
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

}  // namespace skinned_guard_gui
