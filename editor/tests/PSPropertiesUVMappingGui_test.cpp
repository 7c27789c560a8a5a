// The UV mapper over the particle page's emitter in a frame under openbox:
// the source image it loads, the sets it opens on, the set buttons, the
// mouse grabs on the view, panning, the grid, the alpha view, the zoom and
// what "Apply" writes into the emitter.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/PSPropertiesUVMapping.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

// Publishes the mapper's controls for the tests. The sets, the grab, the zoom and the view
// position are read through the mapper's own public getters.
class CUVMapperUnderTest : public PSPropertiesUVMapping {
 public:
  using PSPropertiesUVMapping::m_buttonApply;
  using PSPropertiesUVMapping::m_buttonNewSet;
  using PSPropertiesUVMapping::m_buttonRemoveSet;
  using PSPropertiesUVMapping::m_buttonResetPosition;
  using PSPropertiesUVMapping::m_checkBoxShowAlpha;
  using PSPropertiesUVMapping::m_choiceSet;
  using PSPropertiesUVMapping::m_choiceZoom;
  using PSPropertiesUVMapping::m_panelView;
  using PSPropertiesUVMapping::m_textGridSize;
  using PSPropertiesUVMapping::m_textLeft;
  using PSPropertiesUVMapping::m_textP1U;
  using PSPropertiesUVMapping::m_textRight;
  using PSPropertiesUVMapping::PSPropertiesUVMapping;
};

// An uncompressed 32-bit TGA, rows from the top; pixel (x, y) has red x,
// green y, blue 7 and alpha x + y.
void WriteTga(const std::string& path, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  // Width and height are split into two bytes, low byte first: the 2000-pixel image used further
  // down is written as 208 and 7.
  const unsigned char header[18] = {0,
                                    0,
                                    2,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    static_cast<unsigned char>(width & 255),
                                    static_cast<unsigned char>(width >> 8),
                                    static_cast<unsigned char>(height & 255),
                                    static_cast<unsigned char>(height >> 8),
                                    32,
                                    0x28};
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The values are cut to one byte. In the 100 by 100 texture x + y reaches at most 198, so
      // each alpha there is exact.
      const unsigned char pixel[4] = {7, static_cast<unsigned char>(y), static_cast<unsigned char>(x),
                                      static_cast<unsigned char>(x + y)};
      out.write(reinterpret_cast<const char*>(pixel), 4);
    }
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // Binary mode keeps the bytes as given; text mode could change line-end bytes on some platforms.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using Set = PSPropertiesUVMapping::Set;

// The first `count` values: rectangles use four.
void ExpectSet(const Set& actual, const Set& expected, size_t count = 6) {
  // The tolerance allows for float rounding when panel pixels are turned into texture coordinates.
  for (size_t i = 0; i < count; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "value " << i;
}

// The mapper is opened over a particle page and gets its emitter through that page, so the page
// must have the emitter before Open runs. Tests that need particular sets or a particle type store
// them in mEmitter before they call Open, since the mapper reads them when it opens.
class PSPropertiesUVMappingGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    if (IsSkipped()) return;
    mEmitter = emitter_test_support::MakeEditorEmitter();
    mPage = new PSPropertiesParticle(TestFrame(wxSize(1200, 900)));
    mPage->SetEmitter(mEmitter);
    mTexture = (mDir.path() / "square.tga").string();
    WriteTga(mTexture, 100, 100);
  }
  void TearDown() override {
    // The dialog goes first, while its parent page still exists. A wxWidgets parent deletes its
    // children, and the unique_ptr would then delete the dialog a second time.
    mDialog.reset();
    EffectsFormsGui::TearDown();
  }
  CUVMapperUnderTest& Open() {
    // Opening again destroys the former dialog, so references returned by an earlier call must not
    // be used any more.
    mDialog = std::make_unique<CUVMapperUnderTest>(mPage);
    // Prepare stands in for a modal run: the dialog is made ready without blocking, and the test
    // can go on driving it.
    mDialog->Prepare();
    return *mDialog;
  }
  // The dialog over the 100-pixel texture at 100 %, set 0 as given.
  CUVMapperUnderTest& OpenAtZoomOne(const Set& set) {
    Open();
    // EXPECT is used because ASSERT contains a plain return and does not compile in a function
    // that returns a reference.
    EXPECT_TRUE(mDialog->LoadTexture(mTexture));
    // The zoom is set after loading because a load brings its own zoom. At 100 % the 100-pixel
    // texture makes one panel pixel equal 0.01 in texture coordinates, so the mouse positions in
    // the tests can be read directly as hundredths.
    Zoom("100");
    mDialog->SetRectSet(0, set[0], set[1], set[2], set[3]);
    return *mDialog;
  }
  void Zoom(const wxString& entry) {
    mDialog->m_choiceZoom->SetStringSelection(entry);
    lanthorn::test::SendCommand(mDialog->m_choiceZoom, wxEVT_COMMAND_CHOICE_SELECTED);
  }
  // The events go straight to the view's handler, without moving a real pointer. The button flags
  // are filled in as well, since a handler can tell from them whether a movement is a left drag or
  // a right drag.
  void Mouse(wxEventType type, int x, int y, bool rightDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.m_rightDown = rightDown;
    event.m_leftDown = type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && !rightDown);
    event.SetEventObject(mDialog->m_panelView);
    mDialog->m_panelView->GetEventHandler()->ProcessEvent(event);
  }
  // The whole way is covered in a single movement, so results depend on the end points and not on
  // steps between them.
  void Drag(wxPoint from, wxPoint to) {
    Mouse(wxEVT_LEFT_DOWN, from.x, from.y);
    Mouse(wxEVT_MOTION, to.x, to.y);
    Mouse(wxEVT_LEFT_UP, to.x, to.y);
  }
  void Press(wxWindow* button) { lanthorn::test::SendCommand(button); }
  std::vector<std::string> SetChoices() {
    std::vector<std::string> entries;
    for (unsigned i = 0; i < mDialog->m_choiceSet->GetCount(); ++i)
      entries.push_back(mDialog->m_choiceSet->GetString(i).utf8_string());
    return entries;
  }
  wxImage Rendered() {
    wxBitmap target(400, 300, 24);
    wxMemoryDC dc(target);
    mDialog->Render(dc, target.GetSize());
    // The bitmap must be released from the device context before it is converted, because
    // wxWidgets does not allow its use while it is still selected.
    dc.SelectObject(wxNullBitmap);
    return target.ConvertToImage();
  }

  cindel::CEmitterInstancePtr mEmitter;
  PSPropertiesParticle* mPage = nullptr;
  std::string mTexture;
  std::unique_ptr<CUVMapperUnderTest> mDialog;
};

// The rows show when the name changes. A ".pvx" name, with or without ".bin", becomes ".tga", and
// only then does "_textures_win32" turn into "textures". The third row keeps that folder because
// it is a ".tga" already.
TEST(PSPropertiesUVMapping, SourceImageNameMapsConvertedTexturesBack) {
  const struct {
    const char* name;
    const char* loaded;
  } cases[] = {
      {"/data/_textures_win32/fx/spark.pvx", "/data/textures/fx/spark.tga"},
      {"/data/_textures_win32/fx/spark.pvx.bin", "/data/textures/fx/spark.tga"},
      {"/data/_textures_win32/spark.tga", "/data/_textures_win32/spark.tga"},
      {"/data/fx/spark.pvx", "/data/fx/spark.tga"},
      {"spark.png", "spark.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(PSPropertiesUVMapping::SourceImageName(c.name), c.loaded) << c.name;
}

TEST_F(PSPropertiesUVMappingGui, LoadsTheSourceImageWithItsGreyAlphaView) {
  const auto folder = mDir.path() / "textures";
  std::filesystem::create_directories(folder);
  WriteTga((folder / "spark.tga").string(), 8, 4);
  CUVMapperUnderTest& dialog = Open();
  // No file exists under this name. The load can succeed only by finding the image written to the
  // "textures" folder above.
  ASSERT_TRUE(dialog.LoadTexture((mDir.path() / "_textures_win32" / "spark.pvx").string()));
  EXPECT_EQ(dialog.GetTexture().GetSize(), wxSize(8, 4));
  EXPECT_DOUBLE_EQ(dialog.GetZoom(), 2.0);
  const wxImage& alpha = dialog.GetAlphaView();
  // Equal red, green and blue make the view grey, at the brightness of the alpha: 0, 8 and 8 at
  // these three points.
  for (const wxPoint& at : {wxPoint(0, 0), wxPoint(5, 3), wxPoint(7, 1)}) {
    const unsigned char a = static_cast<unsigned char>(at.x + at.y);
    EXPECT_EQ(alpha.GetRed(at.x, at.y), a);
    EXPECT_EQ(alpha.GetGreen(at.x, at.y), a);
    EXPECT_EQ(alpha.GetBlue(at.x, at.y), a);
  }
}

TEST_F(PSPropertiesUVMappingGui, UnreadableTexturesLoadNothing) {
  const std::string corrupt = (mDir.path() / "corrupt.tga").string();
  // By WriteTga's layout this announces 16 by 16 pixels of four bytes, 1024 bytes in all, but only
  // three follow.
  WriteBytes(corrupt, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 32, 0x28, 1, 2, 3});
  const std::string huge = (mDir.path() / "huge.tga").string();
  // This announces 65535 by 65535 pixels, about 17 GB, with no data behind it. The size does not
  // fit into 32 bits either, so it has to be refused before memory is reserved by it.
  WriteBytes(huge, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 32, 0x28});
  const std::string shortFile = (mDir.path() / "short.tga").string();
  WriteBytes(shortFile, {0, 0, 2});
  for (const std::string& name : {corrupt, huge, shortFile, (mDir.path() / "missing.tga").string()}) {
    // A new dialog for each file means that no texture or state is left from the one before.
    Open();
    EXPECT_FALSE(mDialog->LoadTexture(name)) << name;
    EXPECT_FALSE(mDialog->HasTexture()) << name;
    // Without a texture only the set is drawn: a white line on grey.
    const wxImage shown = Rendered();
    EXPECT_EQ(shown.GetRed(200, 200), 50);
  }
}

TEST_F(PSPropertiesUVMappingGui, OpensOnTheEmittersSetsInTheModeOfItsParticleType) {
  // The manager is not passed to the dialog, yet its version decides which rectangle is read. It
  // must therefore exist before Open and live as long as the test.
  CEffectsManagerCQE manager;
  mEmitter->setTextureCoordinatesSets(3);
  mEmitter->setUVSet(1, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
  // The region differs from the UV set in each value, so the numbers shown reveal which of the two
  // was read.
  mEmitter->setAnimationRegion(1, orvane::core::rectf(0.15f, 0.25f, 0.35f, 0.45f));
  // Type 1 at version 0x20015 opens on the animation region, type 0 at 0x20014 on the UV set. The
  // triangle types take all six UV values at either version.
  const struct {
    int32_t type;
    int32_t version;
    bool triangles;
    Set set1;
  } cases[] = {
      // Rectangles take (left x, right y) and (right x, left y).
      {1, 0x20015, false, {0.15f, 0.45f, 0.35f, 0.25f, 0, 0}},
      {0, 0x20014, false, {0.1f, 0.4f, 0.3f, 0.2f, 0, 0}},
      {3, 0x20015, true, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {4, 0x20015, true, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {5, 0x20014, true, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Version and type must be set before Open, because the mode and the sets are chosen while the
    // dialog opens.
    manager.SetVersion(c.version);
    mEmitter->ParticlesType = c.type;
    CUVMapperUnderTest& dialog = Open();
    // The entries count from 1 and the sets from 0, so the set checked below as 1 is the entry
    // "2".
    EXPECT_EQ(SetChoices(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(dialog.GetSetCount(), 3);
    EXPECT_EQ(dialog.IsTriangleMode(), c.triangles);
    EXPECT_EQ(dialog.m_textP1U->IsShown(), c.triangles);
    EXPECT_EQ(dialog.m_textLeft->IsShown(), !c.triangles);
    Set expected = c.set1;
    if (!c.triangles) {
      const Set& opened = dialog.GetWorkingSet(1);
      // Rectangles use only the first four values, so the last two are copied from the result and
      // cannot fail the comparison.
      expected[4] = opened[4];
      expected[5] = opened[5];
    }
    ExpectSet(dialog.GetWorkingSet(1), expected);
  }
}

TEST_F(PSPropertiesUVMappingGui, NewSetStopsAtSixteenAndRemoveSetKeepsOne) {
  CUVMapperUnderTest& dialog = Open();
  mDialog->SetRectSet(0, 0.1f, 0.2f, 0.3f, 0.4f);
  // With a single set left the button does nothing, so the mapper never runs out of sets to show.
  Press(dialog.m_buttonRemoveSet);
  EXPECT_EQ(SetChoices(), (std::vector<std::string>{"1"}));
  // One set is there already, so fifteen presses fill the sixteen places and the other five must
  // be ignored.
  for (int i = 0; i < 20; ++i) Press(dialog.m_buttonNewSet);
  EXPECT_EQ(dialog.GetSetCount(), 16);
  EXPECT_EQ(SetChoices().size(), 16u);
  EXPECT_EQ(SetChoices().back(), "16");
  EXPECT_EQ(dialog.GetCurrentSet(), 15);
  // A new set starts as a copy, so the values of set 0 have been handed on to the last one.
  ExpectSet(dialog.GetWorkingSet(15), dialog.GetWorkingSet(0));
  // Removing set 2 moves the later sets down.
  dialog.m_choiceSet->SetSelection(1);
  lanthorn::test::SendCommand(dialog.m_choiceSet, wxEVT_COMMAND_CHOICE_SELECTED);
  Press(dialog.m_buttonRemoveSet);
  EXPECT_EQ(dialog.GetSetCount(), 15);
  EXPECT_EQ(SetChoices().back(), "15");
  // The current index stays 1 and now names the set that was third before.
  EXPECT_EQ(dialog.GetCurrentSet(), 1);
}

TEST_F(PSPropertiesUVMappingGui, DraggingACornerPastTheOppositeSideSwapsTheSides) {
  // Left 0.2 at x 20, Bottom 0.8 at y 80, Right 0.6 at x 60, Top 0.3 at y 30.
  CUVMapperUnderTest& dialog = OpenAtZoomOne({0.2f, 0.8f, 0.6f, 0.3f, 0, 0});
  EXPECT_EQ(dialog.PanelX(0.6f), 60);
  // This grabs the corner of Right and Top. Right goes to 0.1, to the left of Left at 0.2, and the
  // values are stored crossed, without being sorted.
  Drag({60, 30}, {10, 30});
  ExpectSet(dialog.GetWorkingSet(0), {0.2f, 0.8f, 0.1f, 0.3f, 0, 0}, 4);
  EXPECT_EQ(dialog.m_textRight->GetValue(), "0.100000");
  // Right now lies at x 10 and Left at x 20: the corner at (20, 30) is Left's.
  Drag({20, 30}, {50, 30});
  ExpectSet(dialog.GetWorkingSet(0), {0.5f, 0.8f, 0.1f, 0.3f, 0, 0}, 4);
  // An edge takes one value, a move shifts all four.
  Drag({10, 55}, {15, 60});
  // Only Right changed. The grab at (10, 55) lay on its edge, so the vertical part of the drag was
  // dropped.
  ExpectSet(dialog.GetWorkingSet(0), {0.5f, 0.8f, 0.15f, 0.3f, 0, 0}, 4);
  Drag({30, 50}, {40, 60});
  // The grab at (30, 50) was inside the shape, so each value grew by 0.1.
  ExpectSet(dialog.GetWorkingSet(0), {0.6f, 0.9f, 0.25f, 0.4f, 0, 0}, 4);
}

TEST_F(PSPropertiesUVMappingGui, ClicksOutsideTheImageDoNothingAndOutsideTheShapeStartANewOne) {
  CUVMapperUnderTest& dialog = OpenAtZoomOne({0.2f, 0.8f, 0.6f, 0.3f, 0, 0});
  // The image ends at x 100, so a press at 150 grabs nothing and the movement after it is ignored.
  Drag({150, 40}, {170, 60});
  ExpectSet(dialog.GetWorkingSet(0), {0.2f, 0.8f, 0.6f, 0.3f, 0, 0}, 4);
  Mouse(wxEVT_LEFT_DOWN, 90, 10);
  EXPECT_EQ(dialog.GetGrab(), PSPropertiesUVMapping::EGrab::NewShape);
  // The press alone already replaces the old shape by one of no size at the mouse position.
  ExpectSet(dialog.GetWorkingSet(0), {0.9f, 0.1f, 0.9f, 0.1f, 0, 0}, 4);
  // The first movement takes the whole new shape along, so its fixed corner ends up at (0.8, 0.12)
  // and not at the press. Only later movements stretch it.
  Mouse(wxEVT_MOTION, 80, 12);
  Mouse(wxEVT_MOTION, 95, 40);
  Mouse(wxEVT_LEFT_UP, 95, 40);
  // From the first movement on the grab is the (Right, Top) corner.
  ExpectSet(dialog.GetWorkingSet(0), {0.8f, 0.12f, 0.95f, 0.4f, 0, 0}, 4);
}

TEST_F(PSPropertiesUVMappingGui, TriangleGrabsFollowThePoints) {
  mEmitter->ParticlesType = 3;
  mEmitter->setUVSet(0, 0.1f, 0.1f, 0.5f, 0.1f, 0.1f, 0.5f);
  CUVMapperUnderTest& dialog = Open();
  // OpenAtZoomOne would store a rectangle over the triangle, so the loading and the zoom are done
  // here one by one.
  ASSERT_TRUE(dialog.LoadTexture(mTexture));
  Zoom("100");
  Drag({50, 10}, {60, 20});  // P2
  ExpectSet(dialog.GetWorkingSet(0), {0.1f, 0.1f, 0.6f, 0.2f, 0.1f, 0.5f});
  Drag({10, 30}, {12, 33});  // the edge P3-P1
  // The edge moved by (0.02, 0.03) and took its two end points along; P2 stayed.
  ExpectSet(dialog.GetWorkingSet(0), {0.12f, 0.13f, 0.6f, 0.2f, 0.12f, 0.53f});
  Drag({20, 20}, {30, 20});  // inside
  // A grab inside moves all three points, here by 0.1 to the right.
  ExpectSet(dialog.GetWorkingSet(0), {0.22f, 0.13f, 0.7f, 0.2f, 0.22f, 0.53f});
  Mouse(wxEVT_LEFT_DOWN, 90, 90);  // a new triangle
  Mouse(wxEVT_MOTION, 80, 80);
  Mouse(wxEVT_MOTION, 90, 85);
  Mouse(wxEVT_LEFT_UP, 90, 85);
  // In a new triangle P1 is where the first movement went, P2 follows the mouse, and P3 mirrors P2
  // across P1: 0.8 - 0.1 = 0.7 at the same height.
  ExpectSet(dialog.GetWorkingSet(0), {0.8f, 0.8f, 0.9f, 0.85f, 0.7f, 0.85f});
}

TEST_F(PSPropertiesUVMappingGui, ApplyClampsOnlyTheCurrentSetAndWritesBothRectangles) {
  CEffectsManagerCQE manager;
  CUVMapperUnderTest& dialog = Open();
  Press(dialog.m_buttonNewSet);
  // This set is out of range and not the current one when Apply is pressed, so it has to reach the
  // emitter unclamped.
  dialog.SetRectSet(1, -0.5f, 2.0f, 0.5f, 0.25f);
  dialog.SetRectSet(0, 0.1f, 0.9f, 0.4f, 0.6f);
  dialog.m_choiceSet->SetSelection(0);
  lanthorn::test::SendCommand(dialog.m_choiceSet, wxEVT_COMMAND_CHOICE_SELECTED);
  dialog.m_textLeft->ChangeValue("-0.2");
  // The field takes its text over when it loses the focus, so that event is sent by hand. The -0.2
  // and the 1.3 are accepted here and limited only by Apply.
  wxFocusEvent lost(wxEVT_KILL_FOCUS, dialog.m_textLeft->GetId());
  dialog.m_textLeft->GetEventHandler()->ProcessEvent(lost);
  dialog.m_textRight->ChangeValue("1.3");
  wxFocusEvent lostRight(wxEVT_KILL_FOCUS, dialog.m_textRight->GetId());
  dialog.m_textRight->GetEventHandler()->ProcessEvent(lostRight);
  Press(dialog.m_buttonApply);

  EXPECT_EQ(mEmitter->getTextureCoordinatesSets(), 2);
  // Apply also refreshes the texts, so the field shows the clamped value.
  EXPECT_EQ(dialog.m_textLeft->GetValue(), "0.000000");
  const struct {
    int set;
    float left, bottom, right, top;
  } cases[] = {{0, 0.f, 0.9f, 1.f, 0.6f}, {1, -0.5f, 2.0f, 0.5f, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const orvane::core::rectf rect = mEmitter->getUVRect(c.set);
    EXPECT_FLOAT_EQ(rect.UpperLeftCorner.X, c.left);
    EXPECT_FLOAT_EQ(rect.UpperLeftCorner.Y, c.bottom);
    EXPECT_FLOAT_EQ(rect.LowerRightCorner.X, c.right);
    EXPECT_FLOAT_EQ(rect.LowerRightCorner.Y, c.top);
    float region[6] = {};
    mEmitter->getAnimationRegion(c.set, region);
    // The region keeps the two vertical values the other way round from the UV rectangle: Top is
    // at index 1 and Bottom at index 3. Reading the sets on opening relies on the same order.
    EXPECT_FLOAT_EQ(region[0], c.left);
    EXPECT_FLOAT_EQ(region[3], c.bottom);
    EXPECT_FLOAT_EQ(region[2], c.right);
    EXPECT_FLOAT_EQ(region[1], c.top);
  }
  // An older version leaves the second rectangle alone.
  manager.SetVersion(0x20014);
  float before[6] = {};
  mEmitter->getAnimationRegion(0, before);
  dialog.SetRectSet(0, 0.3f, 0.3f, 0.7f, 0.7f);
  Press(dialog.m_buttonApply);
  float after[6] = {};
  mEmitter->getAnimationRegion(0, after);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(after[i], before[i]);
  // The first rectangle is still written for the older version; only the animation region is left
  // out.
  EXPECT_FLOAT_EQ(mEmitter->getUVRect(0).UpperLeftCorner.X, 0.3f);
}

TEST_F(PSPropertiesUVMappingGui, FieldTextsThatAreNoNumberKeepTheValue) {
  CUVMapperUnderTest& dialog = Open();
  dialog.SetRectSet(0, 0.1f, 0.2f, 0.3f, 0.4f);
  const struct {
    const char* typed;
    // "nan" parses as a number and "1e60" is too large for a float, so both need a check of their
    // own beyond parsing. "-3" is stored, as the field itself does not hold values to 0-1.
    float stored;
  } cases[] = {{"abc", 0.1f}, {"", 0.1f}, {"nan", 0.1f}, {"1e60", 0.1f}, {"0.75xyz", 0.75f}, {"-3", -3.f}};
  for (const auto& c : cases) {
    // The set is restored for each row, so a result of 0.1 means that the text was refused and not
    // that an earlier value remained.
    dialog.SetRectSet(0, 0.1f, 0.2f, 0.3f, 0.4f);
    dialog.m_textLeft->ChangeValue(c.typed);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, dialog.m_textLeft->GetId());
    dialog.m_textLeft->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FLOAT_EQ(dialog.GetWorkingSet(0)[0], c.stored) << c.typed;
  }
}

TEST_F(PSPropertiesUVMappingGui, GridStepPanningAndZoom) {
  CUVMapperUnderTest& dialog = OpenAtZoomOne({0, 1, 1, 0, 0, 0});
  const struct {
    const char* zoom;
    const char* grid;
    // The step is the grid size times the zoom: 64 at 200 % gives 128. Sizes below 5, even
    // negative ones, count as 5, and a text without a number gives 0, which means no grid.
    double step;
  } cases[] = {{"100", "3", 5.0},    {"100", "-40", 5.0}, {"100", "12", 12.0},
               {"200", "64", 128.0}, {"100", "", 0.0},    {"100", "ab", 0.0}};
  for (const auto& c : cases) {
    Zoom(c.zoom);
    dialog.m_textGridSize->SetValue(c.grid);
    EXPECT_DOUBLE_EQ(dialog.GridStep(), c.step) << c.grid << " at " << c.zoom;
  }
  Zoom("100");
  dialog.m_textGridSize->SetValue("3");
  // Red lines every 5 pixels from the image's corner.
  const wxImage grid = Rendered();
  EXPECT_EQ(grid.GetRed(5, 50), 255);
  EXPECT_EQ(grid.GetRed(10, 52), 255);
  // The point (7, 52) lies on neither a vertical nor a horizontal line, as neither number is a
  // multiple of 5.
  EXPECT_NE(grid.GetRed(7, 52), 255);

  Mouse(wxEVT_RIGHT_DOWN, 50, 50, true);
  Mouse(wxEVT_MOTION, 70, 45, true);
  // While the button is down the movement is kept apart as an offset. Releasing the button adds it
  // to the view origin and clears it, so it is not counted twice.
  EXPECT_EQ(dialog.GetPanOffset(), wxPoint(20, -5));
  Mouse(wxEVT_RIGHT_UP, 70, 45);
  EXPECT_EQ(dialog.GetViewOrigin(), wxPoint(20, -5));
  EXPECT_EQ(dialog.GetPanOffset(), wxPoint(0, 0));
  // Half of the 100 pixels plus the origin's 20.
  EXPECT_EQ(dialog.PanelX(0.5f), 70);
  Press(dialog.m_buttonResetPosition);
  EXPECT_EQ(dialog.GetViewOrigin(), wxPoint(0, 0));

  // 1000 % of a 2000-pixel-wide image would be 20,000 pixels: refused.
  const std::string wide = (mDir.path() / "wide.tga").string();
  WriteTga(wide, 2000, 4);
  ASSERT_TRUE(dialog.LoadTexture(wide));
  Zoom("200");
  Zoom("1000");
  EXPECT_DOUBLE_EQ(dialog.GetZoom(), 2.0);
  // The choice must go back to the zoom that is still in use, or it would show 1000 over a view
  // drawn at 200 %.
  EXPECT_EQ(dialog.m_choiceZoom->GetStringSelection(), "200");
}

TEST_F(PSPropertiesUVMappingGui, ShowAlphaOnlyDrawsTheGreyAlphaImage) {
  // A rectangle without size in the corner keeps its outline away from the pixels sampled below,
  // and the empty grid text keeps grid lines off them.
  CUVMapperUnderTest& dialog = OpenAtZoomOne({0, 0, 0, 0, 0, 0});
  dialog.m_textGridSize->SetValue("");
  // The texture is drawn over the grey background through its alpha, 70
  // at (40, 30).
  const wxImage colour = Rendered();
  // The background counts 50 and keeps the share 255 - 70 = 185. Red is 40 there, so the result is
  // 12050 / 255, about 47. The tolerance of 1 allows for rounding in the drawing.
  EXPECT_NEAR(colour.GetRed(40, 30), (40 * 70 + 50 * 185) / 255, 1);
  EXPECT_NEAR(colour.GetGreen(40, 30), (30 * 70 + 50 * 185) / 255, 1);
  dialog.m_checkBoxShowAlpha->SetValue(true);
  lanthorn::test::SendCommand(dialog.m_checkBoxShowAlpha, wxEVT_COMMAND_CHECKBOX_CLICKED);
  const wxImage alpha = Rendered();
  // The alpha image is drawn opaque. Blended like the texture, the value would come out near 55
  // and not 70.
  EXPECT_EQ(alpha.GetRed(40, 30), 70);
  EXPECT_EQ(alpha.GetGreen(40, 30), 70);
  EXPECT_EQ(alpha.GetBlue(40, 30), 70);
  // Outside the image the background stays.
  EXPECT_EQ(alpha.GetRed(300, 200), 50);
}

}  // namespace
