// A font of chosen text widths and one height for the menu, tab and combo
// box tests, which record what it is asked to draw.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "orvane/gui/IGUIFont.h"

namespace orvane::gui::test {

class CMeasuredFont : public IGUIFont {
 public:
  struct SDraw {
    std::wstring Text;
    core::rect<s32> Position;
    video::SColor Color;
    bool HCenter, VCenter;
  };

  explicit CMeasuredFont(u32 height) : mHeight(height) {}

  void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter,
            const core::rect<s32>*) override {
    Draws.push_back({text ? text : L"", position, color, hcenter, vcenter});
  }
  using IGUIFont::draw;
  // A text given a width has it; any other is 6 pixels a character.
  core::dimension2d<u32> getDimension(const wchar_t* text) const override {
    const std::wstring t = text ? text : L"";
    const auto it = Widths.find(t);
    return {it != Widths.end() ? it->second : static_cast<u32>(6 * t.size()), mHeight};
  }
  using IGUIFont::getDimension;
  s32 getCharacterIndexAt(const wchar_t*, s32) const override { return -1; }

  std::vector<SDraw> drawsOf(const std::wstring& text) const {
    std::vector<SDraw> result;
    for (const SDraw& d : Draws)
      if (d.Text == text) result.push_back(d);
    return result;
  }

  std::map<std::wstring, u32> Widths;
  std::vector<SDraw> Draws;

 private:
  u32 mHeight;
};

using CMeasuredFontPtr = boost::intrusive_ptr<CMeasuredFont>;

}  // namespace orvane::gui::test
