// The effects editor's property pages as a user meets them: the harbour
// sample open in the running main window under a window manager, the
// effects window shown by the "Effect Editor" tool, a new effect with one
// particle system selected in the project panel, then edits through the
// shape, emitter, particle and force-field pages, the project saved and read
// back with the edits kept, the level saved while the window is open, and
// the window closed and shown again.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "Application.h"
#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/EffectsOrvaneCanvas.h"
#include "EffectsWindow/EffectsProjectPanel.h"
#include "EffectsWindow/EffectsWindow.h"
#include "EffectsWindow/PSPropertiesAffector.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "EffectsWindow/PSPropertiesMaterial.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/PSPropertiesUVMapping.h"
#include "EffectsWindow/SizeAnimDialogImpl.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/CPSEffect.h"
#include "effectsFormsFixture.h"
#include "effectsWindowFixture.h"
#include "messageBoxes.h"
#include "openboxSession.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "sampleViewFixture.h"

namespace effects_pages_end_to_end_test {

using lanthorn::test::sample_view::CSampleViewFixture;

// The first window below the root, depth first, that the test accepts.
template <class Window>
Window* FindBelow(wxWindow* root, const std::function<bool(Window*)>& accept) {
  for (wxWindow* child : root->GetChildren()) {
    if (auto* found = dynamic_cast<Window*>(child); found != nullptr && accept(found)) return found;
    if (Window* deeper = FindBelow<Window>(child, accept)) return deeper;
  }
  return nullptr;
}

// The emitter's box shape (an empty box for another shape).
orvane::core::aabbox3df ShapeBox(cindel::CEmitterInstance& emitter) {
  auto* box = dynamic_cast<cindel::CEmitter_Box*>(emitter.getShape());
  return box != nullptr ? box->getBox() : orvane::core::aabbox3df();
}

wxButton* ButtonLabelled(wxWindow* root, const char* label) {
  return FindBelow<wxButton>(root, [label](wxButton* b) { return b->GetLabel() == label; });
}

class EffectsPagesEndToEndGui : public lanthorn::test::effects_window::CEffectsWindowFixture {
 protected:
  wxAuiNotebook* Notebook() const {
    return dynamic_cast<wxAuiNotebook*>(m_window->GetPropertiesPanel()->FindWindow(1001));
  }
  // The project's only effect, made with "New Effect" and one particle
  // system under it.
  cindel::CEmitterInstancePtr NewEmitterSelected() {
    wxTreeCtrl& tree = *m_window->GetProjectPanel()->GetTreeCtrl();
    tree.SelectItem(tree.GetRootItem());
    PanelCommand(EffectsProjectPanel::kMenuNewEffect);
    if (m_manager->Effects.empty()) return nullptr;
    auto* effect = dynamic_cast<CPSEffect*>(m_manager->Effects.back());
    wxTreeItemIdValue cookie;
    wxTreeItemId effectItem = tree.GetFirstChild(tree.GetRootItem(), cookie);
    tree.SelectItem(effectItem);
    PanelCommand(EffectsProjectPanel::kMenuNewParticleSystem);
    if (effect == nullptr || effect->GetEmitters().empty()) return nullptr;
    // The root clicked, then the particle system: the tree hands it to the
    // property notebook.
    tree.Expand(effectItem);
    wxTreeItemIdValue inner;
    const wxTreeItemId emitterItem = tree.GetFirstChild(effectItem, inner);
    for (const wxTreeItemId& item : {tree.GetRootItem(), emitterItem}) {
      wxRect rect;
      if (!tree.GetBoundingRect(item, rect, true)) return nullptr;
      const wxPoint at = tree.ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
      wxUIActionSimulator mouse;
      mouse.MouseMove(at);
      PumpUntil([&] { return wxGetMousePosition() == at; });
      mouse.MouseClick();
      PumpUntil([&] { return tree.IsSelected(item); });
    }
    PumpUntil([&] { return m_window->GetPropertiesPanel()->GetEmitter() == effect->GetEmitters().back(); });
    return effect->GetEmitters().back();
  }

  // The short pane scrolls a control into view as it takes the focus.
  bool ScrollIntoView(wxWindow* control) {
    control->SetFocus();
    return PumpUntil([control] {
      return control->IsShownOnScreen() &&
             control->GetParent()->GetScreenRect().Contains(control->GetScreenRect());
    });
  }
};

TEST_F(EffectsPagesEndToEndGui, EditsThroughThePagesAreKeptThroughSaveAndReopen) {
  MainCommand(6077);
  ASSERT_TRUE(ShowsOnScreen());
  const cindel::CEmitterInstancePtr emitter = NewEmitterSelected();
  ASSERT_TRUE(emitter);
  PSPropertiesPanel* panel = m_window->GetPropertiesPanel();
  ASSERT_EQ(panel->GetEmitter(), emitter);
  wxAuiNotebook* notebook = Notebook();
  ASSERT_NE(notebook, nullptr);
  for (size_t page = 0; page < notebook->GetPageCount(); ++page)
    EXPECT_TRUE(notebook->GetPage(page)->IsEnabled());

  // Shape page: 4 typed into the centre's X moves the box's X edges by 4.
  notebook->SetSelection(0);
  const orvane::core::aabbox3df before = ShapeBox(*emitter);
  auto* centreX = dynamic_cast<wxTextCtrl*>(panel->GetShapePage()->FindWindow(1002));
  auto* centreY = dynamic_cast<wxTextCtrl*>(panel->GetShapePage()->FindWindow(1003));
  ASSERT_NE(centreX, nullptr);
  ASSERT_TRUE(lanthorn::test::TypeAndLeave(centreX, "4", centreY));
  const orvane::core::aabbox3df moved = ShapeBox(*emitter);
  EXPECT_FLOAT_EQ(moved.MinCorner.X, before.MinCorner.X + 4 - (before.MinCorner.X + before.MaxCorner.X) / 2);
  EXPECT_FLOAT_EQ(moved.MaxCorner.X - moved.MinCorner.X, before.MaxCorner.X - before.MinCorner.X);
  EXPECT_FLOAT_EQ((moved.MinCorner.X + moved.MaxCorner.X) / 2, 4.f);
  SaveScreenshot(m_window, "EffectsPagesShapeGui.png");

  // Emitter page: the speed-variation slider dragged by its thumb.
  notebook->SetSelection(1);
  wxSlider* speed =
      FindBelow<wxSlider>(panel->GetEmitterPage(), [](wxSlider* s) { return s->GetMax() == 100; });
  ASSERT_NE(speed, nullptr);
  ASSERT_TRUE(ScrollIntoView(speed));
  const uint32_t speedBefore = emitter->getSpeedVariation();
  {
    const wxRect area = speed->GetScreenRect();
    const int y = area.y + area.height / 2;
    // A press on the trough puts the thumb under the pointer, which then
    // drags it.
    const int fromX = area.x + area.width / 4;
    wxUIActionSimulator mouse;
    mouse.MouseMove(wxPoint(fromX, y));
    PumpUntil([&] { return wxGetMousePosition() == wxPoint(fromX, y); });
    mouse.MouseDown();
    for (int step = 1; step <= 10; ++step) {
      mouse.MouseMove(wxPoint(fromX + step * area.width / 20, y));
      wxTheApp->Yield(true);
    }
    mouse.MouseUp();
  }
  ASSERT_TRUE(PumpUntil([&] { return emitter->getSpeedVariation() != speedBefore; }));
  EXPECT_EQ(emitter->getSpeedVariation(), static_cast<uint32_t>(speed->GetValue()));
  SaveScreenshot(m_window, "EffectsPagesEmitterGui.png");

  // Particle page: "Color Animation" opens its dialog modally; Ok closes it.
  notebook->SetSelection(2);
  wxButton* colour = ButtonLabelled(panel->GetParticlePage(), "&Color animation");
  ASSERT_NE(colour, nullptr);
  ASSERT_TRUE(ScrollIntoView(colour));
  bool opened = false;
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<ColorAnimDialogImpl>(colour, [&](ColorAnimDialogImpl* dialog) {
    opened = dialog->IsModal();
    lanthorn::test::SendCommand(ButtonLabelled(dialog, "Ok"));
  }));
  EXPECT_TRUE(opened);
  SaveScreenshot(m_window, "EffectsPagesParticleGui.png");

  // Force fields: "+Gravity" adds a tab.
  notebook->SetSelection(3);
  const size_t fields = emitter->getForceFields().size();
  wxButton* gravity = ButtonLabelled(panel->GetForceFieldsPage(), "+Gravity");
  ASSERT_NE(gravity, nullptr);
  ASSERT_TRUE(ScrollIntoView(gravity));
  ASSERT_TRUE(lanthorn::test::ClickAt(gravity));
  ASSERT_TRUE(PumpUntil([&] { return emitter->getForceFields().size() == fields + 1; }));
  auto* tabs = FindBelow<wxAuiNotebook>(panel->GetForceFieldsPage(), [](wxAuiNotebook*) { return true; });
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetPageCount(), fields + 1);
  SaveScreenshot(m_window, "EffectsPagesForceFieldsGui.png");

  notebook->SetSelection(4);
  EXPECT_EQ(panel->GetMaterialPage()->GetEmitter(), emitter);
  SaveScreenshot(m_window, "EffectsPagesMaterialGui.png");

  // The level saved while the window is open.
  wxCommandEvent save;
  mWindow->OnSaveLevel(save);
  EXPECT_TRUE(m_window->IsShown());

  // Saved and read back: the edits are kept.
  const std::filesystem::path project = mFolder.path() / "pages.xml";
  m_manager->SetProjectPath(wxString::FromUTF8(project.string()));
  m_window->GetProjectPanel()->SaveProject();
  ASSERT_TRUE(std::filesystem::exists(project));
  const uint32_t speedSaved = emitter->getSpeedVariation();
  m_window->GetProjectPanel()->OpenProjectFile(project.string());
  ASSERT_EQ(m_manager->Effects.size(), 1u);
  auto* effect = dynamic_cast<CPSEffect*>(m_manager->Effects[0]);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->GetEmitters().size(), 1u);
  const cindel::CEmitterInstancePtr read = effect->GetEmitters()[0];
  EXPECT_NE(read, emitter);
  const orvane::core::aabbox3df box = ShapeBox(*read);
  EXPECT_FLOAT_EQ((box.MinCorner.X + box.MaxCorner.X) / 2, 4.f);
  EXPECT_EQ(read->getSpeedVariation(), speedSaved);
  EXPECT_EQ(read->getForceFields().size(), fields + 1);

  // Closed and shown again: the pages are there, ready for an emitter.
  m_window->Close();
  ASSERT_TRUE(PumpUntil([this] { return !m_window->IsShown(); }));
  MainCommand(6077);
  ASSERT_TRUE(ShowsOnScreen());
  EXPECT_EQ(Notebook()->GetPageCount(), 5u);
}

// A mesh picked on the emitter page hangs under the emitter, named by its
// path from the working folder.
TEST_F(EffectsPagesEndToEndGui, APickedMeshIsAttachedUnderItsPathFromTheWorkingFolder) {
  MainCommand(6077);
  ASSERT_TRUE(ShowsOnScreen());
  const cindel::CEmitterInstancePtr emitter = NewEmitterSelected();
  ASSERT_TRUE(emitter);
  Notebook()->SetSelection(1);
  PSPropertiesEmitter* page = m_window->GetPropertiesPanel()->GetEmitterPage();
  auto* picker = FindBelow<wxFilePickerCtrl>(page, [](wxFilePickerCtrl*) { return true; });
  ASSERT_NE(picker, nullptr);
  const std::filesystem::path crate =
      mFolder.path() / "harbour" / "content" / "common" / "meshes" / "crate.bdae";
  picker->SetPath(wxString::FromUTF8(crate.string()));
  wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
  picker->GetEventHandler()->ProcessEvent(picked);
  ASSERT_NE(GetEditorFileSystem(), nullptr);
  // The working folder is the sample's level folder, beside "content": the
  // relative name goes up with a backslash and keeps the picked path's
  // slashes, in lower case.
  const std::filesystem::path working = GetEditorFileSystem()->getWorkingDirectory();
  ASSERT_EQ(std::filesystem::weakly_canonical(working),
            std::filesystem::weakly_canonical(mFolder.path() / "harbour" / "levels"));
  EXPECT_EQ(emitter->getAttachedNodeName(), "..\\content/common/meshes/crate.bdae");
  ASSERT_NE(emitter->getAttachedNode(), nullptr);
  EXPECT_EQ(emitter->getAttachedNode()->getParent(), emitter.get());
  SaveScreenshot(m_window, "EffectsPagesAttachedMeshGui.png");
}

// The UV mapper's drawing panel and choices, reached as the dialog's own
// members.
struct SUVMapperParts : PSPropertiesUVMapping {
  static wxPanel* View(PSPropertiesUVMapping* d) { return d->*(&SUVMapperParts::m_panelView); }
  static wxChoice* Sets(PSPropertiesUVMapping* d) { return d->*(&SUVMapperParts::m_choiceSet); }
};

// A 128-pixel square TGA, opaque, a gradient of red and green.
void WriteSquareTga(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 32, 0x28};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const unsigned char pixel[4] = {60, static_cast<unsigned char>(2 * y),
                                      static_cast<unsigned char>(2 * x), 255};
      out.write(reinterpret_cast<const char*>(pixel), 4);
    }
}

// The particle page's "UV &mapping" opens the UV mapper over the emitter's
// texture at 200 %; a corner dragged with the mouse and "Apply" change the
// emitter's first set, and the mapper opened again shows what was applied.
TEST_F(EffectsPagesEndToEndGui, TheUVMapperEditsTheEmittersSetsWithTheMouse) {
  MainCommand(6077);
  ASSERT_TRUE(ShowsOnScreen());
  const cindel::CEmitterInstancePtr emitter = NewEmitterSelected();
  ASSERT_TRUE(emitter);
  emitter->ParticlesType = 1;
  // The emitter's material gets a texture made from a TGA of the test.
  const std::string file = (mFolder.path() / "uvsquare.tga").string();
  WriteSquareTga(file);
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  ASSERT_NE(driver, nullptr);
  const orvane::video::ITexturePtr texture = driver->getTextureManager()->addTexture(
      file.c_str(), orvane::video::CImagePtr(new orvane::video::CImage(orvane::video::EPF_R8G8B8A8, 4, 4)));
  ASSERT_TRUE(texture);
  orvane::video::CMaterial* material = emitter->getMaterial(0).get();
  ASSERT_NE(material, nullptr);
  const orvane::u16 slot = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_TEXTURE);
  ASSERT_NE(slot, 0xFFFF) << "the new emitter's material takes no texture";
  ASSERT_TRUE(material->setParameter(slot, 0, texture));
  emitter->setUVRect(0, orvane::core::rectf(0.f, 1.f, 1.f, 0.f));
  emitter->setAnimationRegion(0, orvane::core::rectf(0.f, 1.f, 1.f, 0.f));
  emitter->setTextureCoordinatesSets(1);

  PSPropertiesPanel* panel = m_window->GetPropertiesPanel();
  Notebook()->SetSelection(2);
  wxButton* mapping = ButtonLabelled(panel->GetParticlePage(), "UV &mapping");
  ASSERT_NE(mapping, nullptr);
  ASSERT_TRUE(ScrollIntoView(mapping));
  ASSERT_TRUE(
      lanthorn::test::ClickIntoModal<PSPropertiesUVMapping>(mapping, [&](PSPropertiesUVMapping* dialog) {
        ASSERT_TRUE(dialog->HasTexture());
        EXPECT_DOUBLE_EQ(dialog->GetZoom(), 2.0);
        wxPanel* view = SUVMapperParts::View(dialog);
        // The window manager makes the dialog full screen after it shows: the
        // view's place on the display is read once it has stayed put a while.
        wxPoint placed(-1, -1);
        int still = 0;
        ASSERT_TRUE(PumpUntil([&] {
          const wxPoint now = view->IsShownOnScreen() ? view->GetScreenPosition() : wxPoint(-1, -1);
          still = now == placed && now != wxPoint(-1, -1) ? still + 1 : 0;
          placed = now;
          return still >= 20;
        }));
        // The set spans the image: its lower-right corner is at (256, 256).
        // Dragged to (192, 128): Right 0.75, and the value on the lower side 0.5.
        const wxPoint from = view->ClientToScreen(wxPoint(256, 256)),
                      to = view->ClientToScreen(wxPoint(192, 128));
        wxUIActionSimulator mouse;
        mouse.MouseMove(from);
        ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == from; }));
        mouse.MouseDown();
        ASSERT_TRUE(PumpUntil([&] { return dialog->GetGrab() == PSPropertiesUVMapping::EGrab::Corner; }));
        mouse.MouseMove(wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        mouse.MouseMove(to);
        // The corner follows the motions the view handles. The server makes a
        // motion only where the pointer moves, for the window under it then:
        // once it has the pointer at the drag's end and a round of the event
        // loop has handled what it sent before, a view still without that
        // motion will not get it, and the pointer goes a pixel aside and back
        // from where the view is now.
        wxPoint sent = to;
        bool seenThere = false;
        EXPECT_TRUE(PumpUntil([&] {
          if (dialog->GetWorkingSet(0)[2] == 0.75f) return true;
          const wxPoint target = view->ClientToScreen(wxPoint(192, 128));
          const bool there = wxGetMousePosition() == target;
          if (target == sent && (!there || !seenThere)) {
            seenThere = there;
            return false;
          }
          if (there) mouse.MouseMove(target + wxPoint(1, 0));
          mouse.MouseMove(target);
          sent = target;
          seenThere = false;
          return false;
        })) << "the view never had a motion at the drag's end";
        mouse.MouseUp();
        ASSERT_TRUE(PumpUntil([&] { return dialog->GetGrab() == PSPropertiesUVMapping::EGrab::Idle; }));
        EXPECT_FLOAT_EQ(dialog->GetWorkingSet(0)[2], 0.75f);
        lanthorn::test::SendCommand(ButtonLabelled(dialog, "Apply"));
        // A second set for the picture: the grid and two sets over the texture.
        lanthorn::test::SendCommand(ButtonLabelled(dialog, "New set"));
        // Out of full screen the whole dialog lies on the display for the
        // picture.
        dialog->ShowFullScreen(false);
        dialog->SetSize(wxRect(0, 0, 1000, 760));
        view->Refresh();
        SaveScreenshot(dialog, "UVMapperGui.png");
        // The level saved while the mapper is open.
        wxCommandEvent save;
        mWindow->OnSaveLevel(save);
        dialog->EndModal(wxID_CANCEL);
      }));
  const orvane::core::rectf applied = emitter->getUVRect(0);
  EXPECT_FLOAT_EQ(applied.LowerRightCorner.X, 0.75f);
  EXPECT_TRUE(applied.UpperLeftCorner.Y == 0.5f || applied.LowerRightCorner.Y == 0.5f);
  // The set made after "Apply" was not applied.
  EXPECT_EQ(emitter->getTextureCoordinatesSets(), 1);

  // Opened again: the applied set is there.
  ASSERT_TRUE(
      lanthorn::test::ClickIntoModal<PSPropertiesUVMapping>(mapping, [&](PSPropertiesUVMapping* dialog) {
        EXPECT_EQ(SUVMapperParts::Sets(dialog)->GetCount(), 1u);
        EXPECT_FLOAT_EQ(dialog->GetWorkingSet(0)[2], 0.75f);
        dialog->EndModal(wxID_CANCEL);
      }));

  // The particle page's size animation: the new emitter has none, so the
  // dialog opens on two keys at time 0; a third typed below them at 50 %
  // and "Apply" store three keys, the last at half the particle's life.
  wxButton* size = ButtonLabelled(panel->GetParticlePage(), "&Size animation");
  ASSERT_NE(size, nullptr);
  ASSERT_TRUE(ScrollIntoView(size));
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<SizeAnimDialogImpl>(size, [&](SizeAnimDialogImpl* dialog) {
    wxGrid* grid = FindBelow<wxGrid>(dialog, [](wxGrid*) { return true; });
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCellValue(0, 0), "0");
    EXPECT_EQ(grid->GetCellValue(1, 0), "0");
    grid->SetCellValue(2, 0, "50");
    grid->SetCellValue(2, 1, "3");
    grid->SetCellValue(2, 2, "6");
    lanthorn::test::SendCommand(ButtonLabelled(dialog, "Apply"));
    lanthorn::test::SendCommand(ButtonLabelled(dialog, "Ok"));
  }));
  const cindel::CPSAnim_Size* sizes = emitter->getSizeAnim();
  ASSERT_NE(sizes, nullptr);
  ASSERT_EQ(sizes->getNumKeyFrames(), 3);
  float time = 0, width = 0, height = 0;
  sizes->getKeyFrame(2, time, width, height);
  EXPECT_FLOAT_EQ(time, 0.5f);
  EXPECT_FLOAT_EQ(width, 3.f);
  EXPECT_FLOAT_EQ(height, 6.f);
}

}  // namespace effects_pages_end_to_end_test
