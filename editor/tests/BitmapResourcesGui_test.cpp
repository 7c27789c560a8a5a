// The program's bitmap resources as callers share them: a copy drawn into
// leaves every other lookup as it was, and the explorer trees' item images
// are the resources at the size asked for, the same on every call.
#include <memory>

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include "Utils/BitmapResources.h"
#include "wxGuiTest.h"

namespace {

bool SamePixels(const wxImage& a, const wxImage& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y))
        return false;
  return true;
}

class BitmapResourcesGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override { StopWindows(); }
};

TEST_F(BitmapResourcesGui, ACopyDrawnIntoLeavesTheNextLookUpAsItWas) {
  for (const char* name : {"open", "icon1", "unchecked"}) {
    SCOPED_TRACE(name);
    const wxImage original = GetBitmapResource(name).ConvertToImage();
    ASSERT_TRUE(original.IsOk());
    wxBitmap drawn = GetBitmapResource(name);
    {
      wxMemoryDC dc(drawn);
      dc.SetBackground(*wxRED_BRUSH);
      dc.Clear();
    }
    const wxImage changed = drawn.ConvertToImage();
    ASSERT_EQ(changed.GetRed(0, 0), 255);
    ASSERT_EQ(changed.GetGreen(0, 0), 0);
    EXPECT_FALSE(SamePixels(changed, original));
    EXPECT_TRUE(SamePixels(GetBitmapResource(name).ConvertToImage(), original));
  }
  EXPECT_FALSE(GetBitmapResource("no such resource").IsOk());
  EXPECT_FALSE(GetBitmapResource(nullptr).IsOk());
}

TEST_F(BitmapResourcesGui, TreeItemIconsAreTheResourcesAtTheSizeAskedForOnEveryCall) {
  // "icon1" to "icon5" are drawn at 32 pixels: 16 rescales them, 32 takes
  // them as they are.
  const char* const names[] = {"icon1", "icon2", "icon3", "icon4", "icon5"};
  for (int size : {16, 32, 16}) {
    SCOPED_TRACE(size);
    const std::unique_ptr<wxImageList> list(MakeTreeItemIcons(size));
    ASSERT_EQ(list->GetImageCount(), 5);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(names[i]);
      wxImage want = GetBitmapResource(names[i]).ConvertToImage();
      ASSERT_EQ(want.GetWidth(), 32);
      if (size != 32) want.Rescale(size, size);
      const wxImage got = list->GetBitmap(i).ConvertToImage();
      EXPECT_EQ(got.GetSize(), wxSize(size, size));
      EXPECT_TRUE(SamePixels(got, want));
    }
  }
}

}  // namespace
