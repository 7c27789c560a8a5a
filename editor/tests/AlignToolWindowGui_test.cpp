// The align tool on a display with the main window: command 6064 and
// closing, the controls each mode enables, sources and target from the
// selection with their messages, the plane (target axis or picked face) with
// the anchors' offsets, Apply in pivot and bounding-box mode with its undo
// step, the distance read from a point, and a degenerate face.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "ToolWindows/AlignTool_Window.h"
#include "mainWindowFixture.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace align_tool_window_test {

using lanthorn::test::ScriptedDialogs;
using orvane::core::quaternion;
using orvane::core::vector3df;

// The tool with its form's controls in reach.
class CAlignToolProbe : public CAlignTool_Window {
 public:
  using AlignDlg::m_buttonApply;
  using AlignDlg::m_buttonClose;
  using AlignDlg::m_buttonSourceUseSelection;
  using AlignDlg::m_buttonTargetUseSelection;
  using AlignDlg::m_checkBoxSourceRevertNormals;
  using AlignDlg::m_checkBoxTargetRevertNormals;
  using AlignDlg::m_choiceSourceAnchor;
  using AlignDlg::m_choiceSourceAxis;
  using AlignDlg::m_choiceSourceObjects;
  using AlignDlg::m_choiceTargetAnchor;
  using AlignDlg::m_choiceTargetAxis;
  using AlignDlg::m_radioBoxSourceAlign;
  using AlignDlg::m_radioBoxTargetAlign;
  using AlignDlg::m_textCtrlDistance;
  using AlignDlg::m_textCtrlRotation;
  using AlignDlg::m_textCtrlTargetObject;
  using AlignDlg::m_toggleBtnEdit;
  using AlignDlg::m_toggleBtnSelectFace;
};

// A control used as the user uses it: the value set, then its event sent.
void Pick(wxChoice* choice, int index) {
  // SetSelection sends no event, so the handler would not notice the change without the one built
  // here. ProcessEvent returns after the handlers have run, so a test can check the outcome on its
  // next line.
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
  event.SetInt(index);
  event.SetEventObject(choice);
  choice->GetEventHandler()->ProcessEvent(event);
}
// The event goes straight to the control's handler, past mouse and keyboard, so it works on a
// hidden tool and does not ask whether the control is enabled. Toggle uses the same path with the
// toggle event type.
void Click(wxWindow* control, wxEventType type = wxEVT_BUTTON) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  control->GetEventHandler()->ProcessEvent(event);
}
void Toggle(wxToggleButton* toggle) {
  // The state is flipped before the event goes out, as with a real press, so that a handler
  // reading the button finds the new value.
  toggle->SetValue(!toggle->GetValue());
  Click(toggle, wxEVT_TOGGLEBUTTON);
}

std::vector<wxString> ChoiceEntries(const wxChoice* choice) {
  std::vector<wxString> entries;
  for (unsigned i = 0; i < choice->GetCount(); ++i) entries.push_back(choice->GetString(i));
  return entries;
}

::testing::AssertionResult Near(const vector3df& actual, const vector3df& expected, float tolerance = 1e-5f) {
  // Compared per coordinate, not by length. A coordinate that is not a number fails each
  // comparison and so ends in the failure below, which prints both vectors.
  if (std::fabs(actual.X - expected.X) <= tolerance && std::fabs(actual.Y - expected.Y) <= tolerance &&
      std::fabs(actual.Z - expected.Z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.X << ", " << actual.Y << ", " << actual.Z << ") is not ("
                                       << expected.X << ", " << expected.Y << ", " << expected.Z << ")";
}

class AlignToolWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  ~AlignToolWindowGui() override {
    // The tool is a top-level window and must go through Destroy, not delete. This body runs
    // before the base fixture is torn down, while the main window's side is still in place. The
    // pointer is null in tests that never made a tool or had to stop early.
    if (mTool) mTool->Destroy();
  }

  // The window and a tool of the test's own; false when the test cannot
  // run.
  bool MakeTool() {
    // The tests return early on false, so nothing after MakeTool may be relied on without checking
    // its result. AddBox in particular needs the template that is registered here.
    if (!MakeWindow()) return false;
    mBoxTemplate = AddTemplate("Box", "", lanthorn::test::PARTS_TRANSFORM);
    mTool = new CAlignToolProbe();
    return true;
  }
  // An object with a box node of the given local box at the position.
  CLevelObject* AddBox(const vector3df& position, const orvane::core::aabbox3df& box) {
    CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), mBoxTemplate);
    orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode());
    static_cast<orvane::scene::CEmptySceneNode*>(node.get())->setBoundingBox(box);
    object->SetSceneNode(node.get());
    // A counted pointer kept by the fixture, so the node stays alive for the whole test
    // independently of what the object does with the raw pointer it was given.
    mNodes.push_back(node);
    object->SetPosition(position, true, true);
    return object;
  }
  CLevelObject* AddBox(const vector3df& position) {
    // The default box is 2 wide, 4 high and 2 deep around the object's position, so its lowest and
    // highest points lie 2 below and 2 above it. The anchor tests calculate with this height.
    return AddBox(position, orvane::core::aabbox3df(-1, -2, -1, 1, 2, 1));
  }
  void SelectOnly(std::initializer_list<CLevelObject*> objects) {
    // Cleared first so that nothing from an earlier step remains. The objects are then selected in
    // the order of the list, which is the order the tool's source list is expected to show.
    mSelection.ClearSelection();
    for (CLevelObject* object : objects) mSelection.Select(object);
  }
  // Sources and target taken from the selection through the two buttons.
  void UseAsSourcesAndTarget(std::initializer_list<CLevelObject*> sources, CLevelObject* target) {
    // The tool keeps its own sources: by the time a test presses Apply, the selection holds just
    // the target, yet the sources still move. The order of the two halves therefore matters only
    // for what is selected at the end.
    SelectOnly(sources);
    Click(mTool->m_buttonSourceUseSelection);
    SelectOnly({target});
    Click(mTool->m_buttonTargetUseSelection);
  }
  // ChangeValue sends no text event, so a value set here takes effect when the tool next reads the
  // text, for instance during Apply.
  void SetText(wxTextCtrl* text, const char* value) { text->ChangeValue(value); }

  CGameObjectTemplate* mBoxTemplate = nullptr;
  CAlignToolProbe* mTool = nullptr;
  std::vector<orvane::scene::ISceneNodePtr> mNodes;
};

TEST_F(AlignToolWindowGui, CommandOpensTheToolOnceInAlignModeAndCloseLeavesIt) {
  // Only the main window is made here, because the command has to create the tool by itself. mTool
  // stays null and the destructor leaves it alone.
  if (!MakeWindow()) return;
  CGameObjectTemplate* box = AddTemplate("Box", "", lanthorn::test::PARTS_TRANSFORM);
  CLevelObject* first = mLevel.CreateObject(mLevel.CreateRoot(), box);
  CLevelObject* second = mLevel.CreateObject(mLevel.CreateRoot(), box);
  mSelection.Select(first);
  mSelection.Select(second);
  // A mode other than 1, so that the check at the end can tell apart "set to 1 on closing" and
  // "left as it was". The earlier mode 2 is not restored.
  mWindow->SetTransformMode(2);

  wxCommandEvent command(wxEVT_MENU, 6064);
  mWindow->GetEventHandler()->ProcessEvent(command);
  CAlignTool_Window* tool = mWindow->GetAlignToolWindow();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsShown());
  EXPECT_EQ(tool->GetParent(), nullptr);
  EXPECT_EQ(tool->GetTitle(), "Align Tool");
  EXPECT_EQ(tool->GetSize(), wxSize(416, 412));
  EXPECT_FALSE(tool->HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(mLevel.IsAlignMode());
  EXPECT_EQ(mWindow->GetStatusField(0), "Align Mode");
  // The choices in creation order: source mode, source axis, source
  // objects, target mode, target axis.
  std::vector<wxChoice*> choices;
  // The form's members cannot be reached through the plain tool type, so the choices are picked
  // out of the child windows, which come in creation order.
  for (wxWindow* child : tool->GetChildren())
    if (auto* choice = dynamic_cast<wxChoice*>(child)) choices.push_back(choice);
  ASSERT_EQ(choices.size(), 5u);
  // The index encodes the axis: even entries point along the positive axis and the odd one after
  // each along the negative, so 2 is +Y, 3 is -Y and 5 is -Z. The tests below pick by these
  // indices. The leading spaces belong to the entries and are compared too.
  const std::vector<wxString> axes = {"  X(YZ)", " -X(ZY)", "  Y(ZX)", " -Y(XZ)", "  Z(XY)", " -Z(YZ)"};
  EXPECT_EQ(ChoiceEntries(choices[0]), (std::vector<wxString>{"Pivot", "Bounding Box"}));
  EXPECT_EQ(ChoiceEntries(choices[1]), axes);
  EXPECT_EQ(ChoiceEntries(choices[2]), (std::vector<wxString>{first->GetName(), second->GetName()}));
  EXPECT_EQ(choices[2]->GetSelection(), 0);
  EXPECT_EQ(ChoiceEntries(choices[3]), (std::vector<wxString>{"Bounding Box", "Mesh Face"}));
  EXPECT_EQ(ChoiceEntries(choices[4]), axes);
  for (wxChoice* choice : {choices[0], choices[1], choices[3], choices[4]}) EXPECT_EQ(choice->GetSelection(), 0);
  EXPECT_EQ(tool->GetSourceCount(), 2);
  EXPECT_EQ(tool->GetSource(1), second);

  // Shown again: the same tool, reset to the selection of now.
  mSelection.Deselect(first);
  mWindow->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(mWindow->GetAlignToolWindow(), tool);
  EXPECT_EQ(tool->GetSourceCount(), 1);
  EXPECT_EQ(tool->GetSource(0), second);

  Click(wxWindow::FindWindowByLabel("Close", tool));
  EXPECT_FALSE(tool->IsShown());
  // Closing hides the tool but does not destroy it, so the main window still returns the same
  // pointer and can show it again later.
  EXPECT_EQ(mWindow->GetAlignToolWindow(), tool);
  EXPECT_FALSE(mLevel.IsAlignMode());
  EXPECT_EQ(mWindow->GetStatusField(0), "Standard Editor Mode");
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
}

TEST_F(AlignToolWindowGui, EachModeEnablesTheControlsItUses) {
  if (!MakeTool()) return;
  // A row gives the two modes by their index in the choices, then the expected enabled state of
  // each control. The source columns depend on the source mode alone and the target columns on the
  // target mode alone.
  struct Case {
    int sourceMode, targetMode;
    bool sourceAxis, sourceRadio, targetAxis, targetRadio, targetRevert, selectFace;
  } cases[] = {
      {0, 0, false, false, true, true, false, false},
      {1, 0, true, true, true, true, false, false},
      {0, 1, false, false, false, false, true, true},
      {1, 1, true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.sourceMode << ", target " << c.targetMode);
    // The axes are set first: a mode that does not use its axis resets it.
    mTool->m_choiceSourceAxis->SetSelection(3);
    // Selections 3 and 4 differ from 0, so a reset is visible. They are set without an event,
    // leaving the two Pick calls as the only trigger.
    mTool->m_choiceTargetAxis->SetSelection(4);
    Pick(mTool->m_choiceSourceAnchor, c.sourceMode);
    Pick(mTool->m_choiceTargetAnchor, c.targetMode);
    EXPECT_EQ(mTool->m_choiceSourceAxis->IsEnabled(), c.sourceAxis);
    EXPECT_EQ(mTool->m_choiceSourceAxis->GetSelection(), c.sourceAxis ? 3 : 0);
    // Disabled in all four combinations, which is why the table has no column for it.
    EXPECT_FALSE(mTool->m_checkBoxSourceRevertNormals->IsEnabled());
    EXPECT_EQ(mTool->m_radioBoxSourceAlign->IsEnabled(), c.sourceRadio);
    EXPECT_EQ(mTool->m_choiceTargetAxis->IsEnabled(), c.targetAxis);
    EXPECT_EQ(mTool->m_choiceTargetAxis->GetSelection(), c.targetAxis ? 4 : 0);
    EXPECT_EQ(mTool->m_radioBoxTargetAlign->IsEnabled(), c.targetRadio);
    EXPECT_EQ(mTool->m_checkBoxTargetRevertNormals->IsEnabled(), c.targetRevert);
    EXPECT_EQ(mTool->m_toggleBtnSelectFace->IsEnabled(), c.selectFace);
    EXPECT_EQ(mTool->GetSourceMode(), c.sourceMode);
    // The target number is the list index plus one, the source number the index itself. "Bounding
    // Box" is entry 1 of the source list and entry 0 of the target list, so it is mode 1 on both
    // sides, and "Mesh Face" becomes 2.
    EXPECT_EQ(mTool->GetTargetMode(), c.targetMode + 1);
  }
}

TEST_F(AlignToolWindowGui, PivotModePutsSourcesOnThePlaneThroughTheTargetAndTheAnchorsShiftIt) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(10, 5, -3));
  // The box reaches from -2 to 2 in y, scaled by 3 from -6 to 6. Around the target's y of 5 this
  // puts Min at -1 and Max at 11.
  target->SetScale(vector3df(1, 3, 1), true, true);  // scaled height 12
  CLevelObject* a = AddBox(vector3df(1, 20, 2));
  CLevelObject* b = AddBox(vector3df(-4, -7, 8));
  // The target is among the sources on purpose: Apply has to leave it out, or it would move off
  // the very plane that it defines.
  UseAsSourcesAndTarget({a, b, target}, target);
  Pick(mTool->m_choiceTargetAxis, 2);  // "  Y(ZX)"
  // The expected y is the target's 5, shifted by the anchor and then by the distance: Max gives 5
  // + 6 = 11, Min 5 - 6 = -1, and a distance of 2.5 gives 7.5. "plane" is no number and counts as
  // 0.
  struct Case {
    int targetAnchor;
    const char* distance;
    float y;
  } cases[] = {{0, "0", 5}, {2, "0", 11}, {1, "0", -1}, {0, "2.5", 7.5f}, {0, "plane", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << c.targetAnchor << ", distance " << c.distance);
    mTool->m_radioBoxTargetAlign->SetSelection(c.targetAnchor);
    SetText(mTool->m_textCtrlDistance, c.distance);
    Click(mTool->m_buttonApply);
    // Only the part along the normal changes; x and z keep their values. The cases run on the same
    // objects one after another, so this also shows that shifts do not add up from one Apply to
    // the next.
    EXPECT_TRUE(Near(a->GetPosition(), vector3df(1, c.y, 2)));
    EXPECT_TRUE(Near(b->GetPosition(), vector3df(-4, c.y, 8)));
    // The target itself is never moved.
    EXPECT_TRUE(Near(target->GetPosition(), vector3df(10, 5, -3)));
  }
}

TEST_F(AlignToolWindowGui, BoundingBoxModeTurnsTheSourceAxisOntoTheWorldNormal) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(0, 0, 0));
  quaternion tilt;
  // A quarter of pi, 45 degrees about x. The target's own y axis then points to about (0, 0.707,
  // 0.707), so a tool that took the world's y for the normal would fail the checks below.
  tilt.fromAngleAxis(0.25f * 3.1415927f, vector3df(1, 0, 0));
  target->SetRotation(tilt, true, true);
  CLevelObject* source = AddBox(vector3df(3, 4, 5));
  UseAsSourcesAndTarget({source}, target);
  Pick(mTool->m_choiceSourceAnchor, 1);
  Pick(mTool->m_choiceSourceAxis, 5);  // " -Z(YZ)"
  Pick(mTool->m_choiceTargetAxis, 2);  // "  Y(ZX)"
  const vector3df normal = tilt.rotateVector(vector3df(0, 1, 0));
  Click(mTool->m_buttonApply);
  EXPECT_TRUE(Near(source->GetRotation().rotateVector(vector3df(0, 0, -1)), normal));
  quaternion expected;
  // The direct turn from one direction to the other. Comparing the whole rotation goes further
  // than the check above, which would accept an extra spin about the axis.
  expected.rotationFromTo(vector3df(0, 0, -1), normal);
  EXPECT_EQ(source->GetRotation(), expected);
  // On the plane: no distance left along the normal.
  EXPECT_NEAR(source->GetPosition().dotProduct(normal), 0.0f, 1e-5f);

  // A turn of 90 degrees about the source axis keeps the axis on the normal
  // and turns the object's x onto where its -y was.
  SetText(mTool->m_textCtrlRotation, "90");
  // The source axis is -z, and 90 degrees about -z equals -90 degrees about z, which takes (1, 0,
  // 0) to (0, -1, 0). The alignment then carries that vector into the world, hence the expected
  // value below.
  Click(mTool->m_buttonApply);
  EXPECT_TRUE(Near(source->GetRotation().rotateVector(vector3df(0, 0, -1)), normal));
  EXPECT_TRUE(Near(source->GetRotation().rotateVector(vector3df(1, 0, 0)),
                   expected.rotateVector(vector3df(0, -1, 0))));
}

TEST_F(AlignToolWindowGui, ApplyIsOneUndoStepAndASecondBoundingBoxApplyRecordsNothing) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(0, 10, 0));
  CLevelObject* a = AddBox(vector3df(1, 2, 3));
  CLevelObject* b = AddBox(vector3df(4, 5, 6));
  UseAsSourcesAndTarget({a, b}, target);
  Pick(mTool->m_choiceTargetAxis, 2);
  // Drops whatever the set-up recorded, so that the final Undo returning false proves that the two
  // presses made two steps and no more.
  mUndo.Reset();

  Click(mTool->m_buttonApply);
  EXPECT_TRUE(Near(a->GetPosition(), vector3df(1, 10, 3)));
  EXPECT_TRUE(Near(b->GetPosition(), vector3df(4, 10, 6)));
  // Pivot mode sets the positions again.
  uint32_t written = mUndo.GetWritePosition();
  Click(mTool->m_buttonApply);
  EXPECT_NE(mUndo.GetWritePosition(), written);
  // The first Undo takes back the repeated Apply, which had left the positions where they were;
  // the second returns to the start. Both sources come back together, so one press is one step
  // however many objects it moves.
  ASSERT_TRUE(mUndo.Undo());
  ASSERT_TRUE(mUndo.Undo());
  EXPECT_TRUE(Near(a->GetPosition(), vector3df(1, 2, 3)));
  EXPECT_TRUE(Near(b->GetPosition(), vector3df(4, 5, 6)));
  EXPECT_FALSE(mUndo.Undo());

  // Bounding-box mode: the second press finds nothing to change.
  Pick(mTool->m_choiceSourceAnchor, 1);
  Pick(mTool->m_choiceSourceAxis, 5);
  // The undo above put the sources back, so this press has real work to do: it moves and turns
  // them. Only the next one finds them in place already.
  Click(mTool->m_buttonApply);
  written = mUndo.GetWritePosition();
  Click(mTool->m_buttonApply);
  EXPECT_EQ(mUndo.GetWritePosition(), written);
  EXPECT_TRUE(Near(a->GetPosition(), vector3df(1, 10, 3)));
}

TEST_F(AlignToolWindowGui, MissingSourcesOrTargetAndASecondTargetAreRefusedWithAMessage) {
  if (!MakeTool()) return;
  ScriptedDialogs dialogs;
  CLevelObject* target = AddBox(vector3df(0, 0, 0));
  CLevelObject* a = AddBox(vector3df(1, 2, 3));
  // Never given a scene node, unlike the objects from AddBox, so it can be selected but is not
  // valid as a target.
  CLevelObject* bare = mLevel.CreateObject(mLevel.CreateRoot(), mBoxTemplate);
  struct Case {
    const char* name;
    std::vector<CLevelObject*> sources;
    CLevelObject* target;
    const char* message;
  } cases[] = {
      {"no sources", {}, target, "No (valid) object(s) found to align !"},
      {"no target", {a}, nullptr, "No (valid) target object found to align to!"},
      {"target without a node", {a}, bare, "No (valid) target object found to align to!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mSelection.ClearSelection();
    for (CLevelObject* source : c.sources) mSelection.Select(source);
    Click(mTool->m_buttonSourceUseSelection);
    SelectOnly({});
    // With a null target the selection stays empty, and the button then leaves the tool without a
    // target.
    if (c.target) mSelection.Select(c.target);
    Click(mTool->m_buttonTargetUseSelection);
    // Cleared just before Apply, so that a box raised by the two buttons is not counted as Apply's
    // own.
    dialogs.boxes.clear();
    Click(mTool->m_buttonApply);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, c.message);
    EXPECT_EQ(dialogs.boxes[0].icon, platform::dialogs::Icon::Error);
    EXPECT_EQ(dialogs.boxes[0].buttons, platform::dialogs::Buttons::Ok);
    EXPECT_TRUE(Near(a->GetPosition(), vector3df(1, 2, 3)));
  }

  // Two objects for the target: refused, the target stays empty.
  SelectOnly({target});
  Click(mTool->m_buttonTargetUseSelection);
  EXPECT_EQ(mTool->GetTarget(), target);
  EXPECT_EQ(mTool->m_textCtrlTargetObject->GetValue(), target->GetName());
  // A valid target was taken first, so the check below shows that a refused selection clears it
  // and does not keep the old one.
  SelectOnly({target, a});
  dialogs.boxes.clear();
  Click(mTool->m_buttonTargetUseSelection);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Select only one object !");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::dialogs::Icon::Error);
  EXPECT_EQ(mTool->GetTarget(), nullptr);
  EXPECT_EQ(mTool->m_textCtrlTargetObject->GetValue(), "");
}

TEST_F(AlignToolWindowGui, AnEmptyTargetSelectionClearsThePickedFace) {
  if (!MakeTool()) return;
  Pick(mTool->m_choiceTargetAnchor, 1);
  Toggle(mTool->m_toggleBtnSelectFace);
  // The face is handed to the tool directly, in place of a pick in the view.
  mTool->SetTargetFace(orvane::core::triangle3df(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)));
  // Both states must really be on before the button is pressed, or the checks for false below
  // would prove nothing.
  ASSERT_TRUE(mTool->IsSelectFace());
  ASSERT_TRUE(mTool->IsFacePicked());
  SelectOnly({});
  Click(mTool->m_buttonTargetUseSelection);
  EXPECT_FALSE(mTool->IsFacePicked());
  EXPECT_FALSE(mTool->IsSelectFace());
  EXPECT_FALSE(mTool->m_toggleBtnSelectFace->GetValue());
}

TEST_F(AlignToolWindowGui, MeshFaceNormalAndReferencePointComeFromThePickedFace) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(7, 7, 7));
  // The normal follows the corner order, as the cross product of b - a and c - a scaled to length
  // one. In the third case (2, 0, 0) x (0, 0, 3) = (0, -6, 0), which becomes (0, -1, 0). Reverting
  // flips the sign.
  struct Case {
    vector3df a, b, c;
    bool revert;
    vector3df normal;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false, {0, 0, 1}},
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, {0, 0, -1}},
      {{1, 1, 1}, {3, 1, 1}, {1, 1, 4}, false, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "revert " << c.revert << ", normal " << c.normal.X << c.normal.Y << c.normal.Z);
    // Chosen anew in each pass, since the end of the previous one switched back to bounding-box
    // mode.
    Pick(mTool->m_choiceTargetAnchor, 1);
    mTool->m_checkBoxTargetRevertNormals->SetValue(c.revert);
    mTool->SetTargetFace(orvane::core::triangle3df(c.a, c.b, c.c));
    EXPECT_TRUE(Near(mTool->GetTargetNormal(), c.normal));
    // The plane is anchored at the first corner of the face, not at its centre or at the target's
    // position (7, 7, 7).
    EXPECT_TRUE(Near(mTool->GetTargetReferencePoint(target), c.a));
    // Bounding-box mode: the axis entry and the target's position.
    Pick(mTool->m_choiceTargetAnchor, 0);
    Pick(mTool->m_choiceTargetAxis, 3);
    // The picked face no longer counts in this mode: entry 3 gives -Y and the target's position
    // the point, in the pass with the reverted normal too.
    EXPECT_TRUE(Near(mTool->GetTargetNormal(), vector3df(0, -1, 0)));
    EXPECT_TRUE(Near(mTool->GetTargetReferencePoint(target), vector3df(7, 7, 7)));
  }
}

TEST_F(AlignToolWindowGui, DistanceFromAPointIsItsDistanceFromThePlane) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(10, 5, -3));
  SelectOnly({target});
  Click(mTool->m_buttonTargetUseSelection);
  Pick(mTool->m_choiceTargetAxis, 2);  // "  Y(ZX)"
  mTool->SetDistanceFromPoint(vector3df(3, 12, 7));
  // The plane lies at the target's y of 5 and the point at 12, so the distance is 7, whatever its
  // x and z. The text is written with six decimals.
  EXPECT_EQ(mTool->m_textCtrlDistance->GetValue(), "7.000000");
  EXPECT_FLOAT_EQ(mTool->GetDistance(), 7.0f);
  Pick(mTool->m_choiceTargetAxis, 3);  // " -Y(XZ)"
  mTool->SetDistanceFromPoint(vector3df(0, 4, 0));
  // The point is 1 below the target, and the normal now points down, so the distance along it is
  // (4 - 5) * -1 = 1.
  EXPECT_FLOAT_EQ(mTool->GetDistance(), 1.0f);
  // A turned target carries its normal: y turned onto z.
  quaternion turn;
  turn.fromAngleAxis(0.5f * 3.1415927f, vector3df(1, 0, 0));
  target->SetRotation(turn, true, true);
  Pick(mTool->m_choiceTargetAxis, 2);
  mTool->SetDistanceFromPoint(vector3df(0, 100, 1));
  // Along z the point is 1 - (-3) = 4 away. Its y lies 95 off the target and multiplies the small
  // rounding error left in the turned normal, hence the wider tolerance.
  EXPECT_NEAR(mTool->GetDistance(), 4.0f, 1e-4f);
  // Without a target nothing is written.
  SelectOnly({});
  Click(mTool->m_buttonTargetUseSelection);
  mTool->SetDistanceFromPoint(vector3df(0, 0, 50));
  EXPECT_NEAR(mTool->GetDistance(), 4.0f, 1e-4f);
}

TEST_F(AlignToolWindowGui, ValueTextsThatAreNoFiniteNumbersReadAsZero) {
  if (!MakeTool()) return;
  // A number at the start is read and the rest ignored, so "12abc" gives 12. Text without one
  // gives 0, and so do "1e999", which overflows to infinity, and "nan", so neither can spread into
  // an object's position or rotation.
  struct Case {
    const char* text;
    float value;
  } cases[] = {{"2.5", 2.5f}, {"-3", -3.0f}, {"12abc", 12.0f}, {"abc", 0.0f}, {"", 0.0f}, {"1e999", 0.0f},
               {"nan", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(mTool->m_textCtrlDistance, c.text);
    SetText(mTool->m_textCtrlRotation, c.text);
    EXPECT_FLOAT_EQ(mTool->GetDistance(), c.value);
    EXPECT_FLOAT_EQ(mTool->GetRotationAngle(), c.value);
  }
  mTool->SetRotationAngle(-45.5f);
  // Written with six decimals like the distance; -45.5 has an exact binary form, so no rounding
  // shows in the text.
  EXPECT_EQ(mTool->m_textCtrlRotation->GetValue(), "-45.500000");
}

TEST_F(AlignToolWindowGui, ADegenerateFaceStopsApplyBeforeAnyChange) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(0, 0, 0));
  CLevelObject* source = AddBox(vector3df(1, 2, 3));
  UseAsSourcesAndTarget({source}, target);
  Pick(mTool->m_choiceTargetAnchor, 1);
  // Three points on one line: no normal.
  mTool->SetTargetFace(orvane::core::triangle3df(vector3df(0, 0, 0), vector3df(1, 1, 1), vector3df(2, 2, 2)));
  // Taken after all the set-up, so the comparison at the end covers the two Apply calls alone.
  const uint32_t written = mUndo.GetWritePosition();
  const quaternion before = source->GetRotation();
  // Both source modes depend on the normal: pivot mode for moving onto the plane, bounding-box
  // mode for the turn as well. With corners on one line the edges are parallel and their cross
  // product is zero, leaving no direction to use.
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Pick(mTool->m_choiceSourceAnchor, mode);
    // Called directly to see its return value. Sources and target are valid here, so the refusal
    // comes from the face.
    EXPECT_FALSE(mTool->Apply());
    EXPECT_EQ(source->GetRotation(), before);
    EXPECT_TRUE(Near(source->GetPosition(), vector3df(1, 2, 3)));
  }
  EXPECT_EQ(mUndo.GetWritePosition(), written);
}

TEST_F(AlignToolWindowGui, EditSelectsTheTargetAndSwitchesToTheAlignGizmo) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(0, 0, 0));
  CLevelObject* other = AddBox(vector3df(1, 2, 3));
  SelectOnly({target});
  Click(mTool->m_buttonTargetUseSelection);
  SelectOnly({other});
  // Another object selected and mode 1 set, so that both effects of the button, the new selection
  // and mode 6, can be seen as changes.
  mWindow->SetTransformMode(1);
  Toggle(mTool->m_toggleBtnEdit);
  EXPECT_EQ(mSelection.GetSelectionCount(), 1);
  EXPECT_EQ(mSelection.GetFirstSelected(), target);
  EXPECT_EQ(mSettings.GetTransformMode(), 6);
  // Released as well.
  mWindow->SetTransformMode(1);
  Toggle(mTool->m_toggleBtnEdit);
  // The switch to mode 6 happens on either press, whatever state the button ends in.
  EXPECT_EQ(mSettings.GetTransformMode(), 6);
}

TEST_F(AlignToolWindowGui, ToolWithSourcesAndATarget) {
  if (!MakeTool()) return;
  CLevelObject* target = AddBox(vector3df(0, 0, 0));
  CLevelObject* a = AddBox(vector3df(1, 2, 3));
  CLevelObject* b = AddBox(vector3df(4, 5, 6));
  UseAsSourcesAndTarget({a, b}, target);
  Pick(mTool->m_choiceSourceAnchor, 1);
  Pick(mTool->m_choiceSourceAxis, 5);
  // Entry 2 is "Max". The call sends no event and Apply is not pressed, so the picture shows the
  // settings with the objects still unmoved.
  mTool->m_radioBoxSourceAlign->SetSelection(2);
  Pick(mTool->m_choiceTargetAxis, 2);
  SetText(mTool->m_textCtrlDistance, "1.5");
  EXPECT_EQ(ChoiceEntries(mTool->m_choiceSourceObjects), (std::vector<wxString>{a->GetName(), b->GetName()}));
  EXPECT_EQ(mTool->m_textCtrlTargetObject->GetValue(), target->GetName());
  SaveScreenshot(mTool, "AlignToolWindow.png");
}

}  // namespace align_tool_window_test
