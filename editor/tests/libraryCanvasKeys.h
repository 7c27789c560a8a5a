// The keys of the library editors' canvases (the game-objects and the
// animation-selector previews) by the control scheme of camera record 2:
// the flight keys reach the camera in the flying schemes 4 to 6 and go on
// to the parent window in the others; Shift only marks itself, Alt and
// Ctrl reach the camera in every scheme; other keys go on to the parent.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "LevelWindow/OrvaneCanvas.h"
#include "MainWindow/CameraProperties.h"

namespace lanthorn::test::library_canvas_keys {

inline constexpr int kNoKey = -1;

struct SKeyCase {
  int scheme;
  int key;
  int sent;     // framework key the camera gets, or kNoKey
  bool parent;  // the key goes on to the parent window
};

inline const std::vector<SKeyCase>& KeyCases() {
  static const std::vector<SKeyCase> cases = {
      {4, 'A', 10, false},          {5, 'a', 10, false},          {6, 'D', 13, false},
      {4, 'd', 13, false},          {5, 'd', 13, false},          {5, 'E', 14, false},
      {6, 'q', 26, false},          {5, 'q', 26, false},          {5, 'S', 28, false},
      {4, 'W', 32, false},          {5, 'W', 32, false},          {6, 'w', 32, false},
      {0, 'W', kNoKey, true},       {3, 'a', kNoKey, true},       {1, 's', kNoKey, true},
      {2, 's', kNoKey, true},       {2, 'E', kNoKey, true},       {0, 'Q', kNoKey, true},
      {3, 'D', kNoKey, true},       {0, WXK_SHIFT, kNoKey, false}, {5, WXK_SHIFT, kNoKey, false},
      {0, WXK_ALT, 95, false},      {5, WXK_ALT, 95, false},      {0, WXK_CONTROL, 93, false},
      {1, WXK_CONTROL, 93, false},  {6, WXK_CONTROL, 93, false},  {5, 'X', kNoKey, true},
      {0, WXK_F5, kNoKey, true},
  };
  return cases;
}

// Presses each case's key on the canvas under its scheme: `cameraKeys` are
// the keys the canvas handed its camera, `parentKeys` those its parent got.
inline void CheckKeysByControlScheme(COrvaneCanvas* canvas, CCameraProperties* record, std::vector<int>& cameraKeys,
                                     std::vector<int>& parentKeys, const std::function<void(int)>& press) {
  ASSERT_NE(record, nullptr);
  for (const SKeyCase& c : KeyCases()) {
    SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " key " << c.key);
    record->SetScheme(c.scheme);
    cameraKeys.clear();
    parentKeys.clear();
    press(c.key);
    EXPECT_EQ(cameraKeys, c.sent == kNoKey ? std::vector<int>{} : std::vector<int>{c.sent});
    EXPECT_EQ(parentKeys, c.parent ? std::vector<int>{c.key} : std::vector<int>{});
  }
  EXPECT_TRUE(canvas->IsShiftDown());
  EXPECT_TRUE(canvas->IsAltDown());
  EXPECT_TRUE(canvas->IsCtrlDown());
}

}  // namespace lanthorn::test::library_canvas_keys
