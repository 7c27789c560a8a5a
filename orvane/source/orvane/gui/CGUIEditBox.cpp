// The edit box: its text and editing state, keys and mouse, the clipboard in
// UTF-8, the lines cut by line feeds and word wrap, line placement under the
// alignments and scrolling, its attributes and its skinned drawing.
#include "CGUIEditBox.h"

#include <algorithm>
#include <string>

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/utf16Text.h"
#include "orvane/os.h"

namespace orvane::gui {

namespace {

// Framework key codes the edit box tests beside the shared ones.
constexpr s32 KEY_A = 10;
constexpr s32 KEY_C = 12;
constexpr s32 KEY_V = 31;
constexpr s32 KEY_X = 33;
constexpr s32 KEY_BACKSPACE = 54;
constexpr s32 KEY_DELETE = 88;
// Function, modifier and lock keys type nothing: they go on to the parent.
constexpr s32 FIRST_UNTYPED_KEY = 40;
constexpr s32 LAST_UNTYPED_KEY = 53;
constexpr s32 UNTYPED_KEY_A = 99;
constexpr s32 UNTYPED_KEY_B = 100;

// Bits of mModifiers, each tested alone, so other modifiers held at the same time do not change
// the result.
constexpr s32 MODIFIER_CONTROL = 1 << 0;
constexpr s32 MODIFIER_SHIFT = 1 << 2;

// lineText() returns a reference, so its answer for a line out of range must be an object that
// outlives the call.
const core::stringw EMPTY_LINE;

}  // namespace

// The text has to be set before it is cut into lines, and the frame has to be inset before the
// scroll is worked out from it. Without an environment or a skin the box is still built, but with
// no inset and no lines. The frame starts from the given rectangle; draw() later recomputes it
// from the absolute one.
CGUIEditBox::CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                         s32 id, const core::rect<s32>& rectangle)
    : IGUIEditBox(environment, parent, id, rectangle), mBorder(border), mFrameRect(rectangle) {
  mText = text ? text : L"";
  mBlinkStart = os::getTime();
  if (environment) mOSServices = environment->getOSOperator();
  setTabStop(true);
  setTabOrder(-1);
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  if (mBorder && skin) {
    // The same inset as in draw(); the two must agree, or the text shifts at the first drawing. A
    // skin distance of 2 gives 3 pixels on each side.
    const s32 dx = skin->getSize(EGDS_TEXT_DISTANCE_X) + 1, dy = skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1;
    mFrameRect.UpperLeftCorner.X += dx;
    mFrameRect.LowerRightCorner.X -= dx;
    mFrameRect.UpperLeftCorner.Y += dy;
    mFrameRect.LowerRightCorner.Y -= dy;
  }
  // Lines first: scrollToCursor() looks up the cursor's line in the starts that wrapText() fills.
  wrapText();
  scrollToCursor();
}

CGUIEditBox::~CGUIEditBox() = default;

// The override font wins over the skin's default one. The result can be null, with no environment,
// skin or font, so callers test it before measuring or drawing.
IGUIFontPtr CGUIEditBox::activeFont() const {
  if (mOverrideFont) return mOverrideFont;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

void CGUIEditBox::setOverrideFont(const IGUIFontPtr& font) {
  // Line breaks depend on character widths, so a new font means cutting the lines again.
  mOverrideFont = font;
  wrapText();
}

void CGUIEditBox::setOverrideColor(video::SColor color) {
  mOverrideColor = color;
  // Setting a colour also switches it on. A caller that wants the colour stored but inactive has
  // to switch it off afterwards, as deserializeAttributes() does.
  mOverrideColorEnabled = true;
}

void CGUIEditBox::setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) {
  mHAlign = horizontal;
  mVAlign = vertical;
}

void CGUIEditBox::setWordWrap(bool enable) {
  mWordWrap = enable;
  wrapText();
}

void CGUIEditBox::setMultiLine(bool enable) {
  mMultiLine = enable;
  // Lines left from an older text would otherwise be drawn and walked.
  wrapText();
}

// Switching the mask off returns early: multi-line and word wrap stay as they are and the old mask
// character is kept. Switching it on turns both off, because draw() uses the first entry of mLines
// for the mask.
void CGUIEditBox::setPasswordBox(bool passwordBox, wchar_t passwordChar) {
  mPasswordBox = passwordBox;
  if (!passwordBox) return;
  mPasswordChar = passwordChar;
  setMultiLine(false);
  setWordWrap(false);
  // draw() refills the mask when its length differs from the text's. Without this clearing, a
  // change from one mask character to another on a text of the same length would go on showing the
  // old one.
  mLines.clear();
  mLineStarts.clear();
}

// The bounding box of all placed lines. It overwrites mLineRect, the working rectangle shared with
// drawing and hit testing, so a caller must place its line again afterwards.
core::dimension2d<u32> CGUIEditBox::getTextDimension() {
  if (!activeFont()) return core::dimension2d<u32>(0, 0);
  placeLine(0);
  core::rect<s32> all = mLineRect;
  for (s32 i = 1; i < static_cast<s32>(mLines.size()); ++i) {
    placeLine(i);
    all.addInternalPoint(mLineRect.UpperLeftCorner.X, mLineRect.UpperLeftCorner.Y);
    all.addInternalPoint(mLineRect.LowerRightCorner.X, mLineRect.LowerRightCorner.Y);
  }
  return core::dimension2d<u32>(static_cast<u32>(all.getWidth()), static_cast<u32>(all.getHeight()));
}

// Zero means no limit. A text already too long loses its end, and the cursor and marks are pulled
// back at once, because wrapText() returns before its own clamping when the box keeps no lines.
void CGUIEditBox::setMaxChars(u32 max) {
  mMaxChars = max;
  if (mMaxChars != 0 && mText.size() > mMaxChars) {
    mText.resize(mMaxChars);
    clampPositions();
    // Lines of the longer text would still draw what was cut.
    wrapText();
  }
}

// Positions lie between characters, so the length itself is valid: in a text of 5 they run from 0
// to 5, and a cursor at 8 becomes 5. The editing code cuts the text at these positions and relies
// on them being in range.
void CGUIEditBox::clampPositions() {
  const s32 length = textLength();
  mCursorPos = std::clamp(mCursorPos, 0, length);
  mMarkStart = std::clamp(mMarkStart, 0, length);
  mMarkEnd = std::clamp(mMarkEnd, 0, length);
}

void CGUIEditBox::setText(const core::stringc& text) {
  IGUIElement::setText(text);
  // Cursor and marks refer to the old text, so they are reset before the new one is cut into
  // lines.
  mCursorPos = 0;
  mScrollX = 0;
  clearSelection();
  wrapText();
}

void CGUIEditBox::setText(const wchar_t* text) {
  IGUIElement::setText(text);
  mCursorPos = 0;
  mScrollX = 0;
  clearSelection();
  wrapText();
}

void CGUIEditBox::updateAbsoluteRect() {
  IGUIElement::updateAbsoluteRect();
  // The wrap width comes from the element's rectangle, so a moved or resized box cuts its lines
  // again.
  wrapText();
}

// Width of the first count characters. A count below zero measures nothing and one past the end
// measures the whole text, so callers may pass a column without checking it.
s32 CGUIEditBox::widthOf(const IGUIFontPtr& font, const core::stringw& text, s32 count) {
  if (!font) return 0;
  const size_t n = static_cast<size_t>(std::clamp<s32>(count, 0, static_cast<s32>(text.size())));
  return static_cast<s32>(font->getDimension(text.substr(0, n).c_str()).Width);
}

// Cuts mText into mLines and records in mLineStarts where each begins. Characters gather in word,
// the blanks before it in whitespace, and both join the line when the word ends. With characters
// 10 wide and 50 available, "aa bb cc" gives "aa bb" (20 + 20 + 10 is not over 50) starting at 0,
// and "cc" starting at 6; the blank at 5 belongs to neither line. A box that keeps no lines
// returns early with mLines untouched, which lets the password mask survive.
void CGUIEditBox::wrapText() {
  if (!linesKept() || !mEnvironment || !mEnvironment->getSkin()) return;
  mLines.clear();
  mLineStarts.clear();
  const IGUIFontPtr font = activeFont();
  if (!font) return;
  // Remembered so that draw() can notice that the active font has changed since the lines were
  // cut.
  mWrapFont = font;

  const s32 available = mRelativeRect.getWidth() - 6;
  core::stringw line, word, whitespace;
  s32 length = 0, start = 0;
  s32 size = textLength();
  for (s32 i = 0; i < size; ++i) {
    wchar_t c = mText[i];
    bool lineBreak = false;
    if (c == L'\r') {
      lineBreak = true;
      // The break becomes a blank in the line's copy, so the line stays as long as its part of the
      // text: "ab", a line feed and "cd" give "ab " from 0 and "cd" from 3. The Home, End, Up and
      // Down keys count on this.
      c = L' ';
      // A CR LF pair is one break: the line feed leaves the text.
      if (i + 1 < size && mText[i + 1] == L'\n') {
        mText.erase(static_cast<size_t>(i) + 1, 1);
        // The loop bound must follow the erased character, or the last step would read past the
        // text.
        --size;
      }
    } else if (c == L'\n') {
      lineBreak = true;
      c = L' ';
    }
    // In a single-line box that wraps words, a break character counts as a plain blank.
    if (!mMultiLine) lineBreak = false;

    if (c == L' ' || c == 0 || i == size - 1) {
      if (!word.empty()) {
        const s32 w = static_cast<s32>(font->getDimension(whitespace.c_str()).Width);
        const s32 v = static_cast<s32>(font->getDimension(word.c_str()).Width);
        if (mWordWrap && length + v + w > available) {
          mLines.push_back(line);
          mLineStarts.push_back(start);
          // The word that did not fit opens the new line, so the start is the index of its first
          // character, counted back from the current one. The blanks before it are dropped.
          start = i - static_cast<s32>(word.size());
          line = word;
          length = v;
        } else {
          line += whitespace;
          line += word;
          length += w + v;
        }
        word.clear();
        whitespace.clear();
      }
      // Besides blanks, the text's very last character comes through here, whatever it is; it is
      // joined to the line after the loop.
      whitespace += c;
      if (lineBreak) {
        line += whitespace;
        line += word;
        mLines.push_back(line);
        mLineStarts.push_back(start);
        start = i + 1;
        line.clear();
        word.clear();
        whitespace.clear();
        length = 0;
      }
    } else {
      word += c;
    }
  }
  line += whitespace;
  line += word;
  // The last line is added even when empty, so an empty text has one line and a text ending in a
  // break has an empty one below it for the cursor.
  mLines.push_back(line);
  mLineStarts.push_back(start);
  // Erased line feeds shorten the text under the cursor and the marks.
  clampPositions();
}

s32 CGUIEditBox::lineOfPosition(s32 position) const {
  if (!linesKept() || mLineStarts.empty()) return 0;
  for (size_t i = 0; i < mLineStarts.size(); ++i)
    if (mLineStarts[i] > position) return i == 0 ? 0 : static_cast<s32>(i) - 1;
  return static_cast<s32>(mLineStarts.size()) - 1;
}

s32 CGUIEditBox::lineStart(s32 line) const {
  if (!linesKept() || line < 0 || line >= static_cast<s32>(mLineStarts.size())) return 0;
  return mLineStarts[line];
}

// The reference points into mText or mLines and holds until either changes; wrapText() refills
// mLines. A box that keeps no lines returns the whole text for any index.
const core::stringw& CGUIEditBox::lineText(s32 line) const {
  if (!linesKept()) return mText;
  if (line < 0 || line >= static_cast<s32>(mLines.size())) return EMPTY_LINE;
  return mLines[line];
}

// Works out where a line lies, alignment and scrolling included, and leaves it in mLineRect. Each
// call overwrites the last result, so read it before placing another line. Without a font the
// rectangle stays as it was.
void CGUIEditBox::placeLine(s32 line) {
  const IGUIFontPtr font = activeFont();
  if (!font) return;
  s32 n = 1;
  core::dimension2d<u32> d;
  if (linesKept()) {
    n = std::max<s32>(1, static_cast<s32>(mLines.size()));
    d = font->getDimension(lineText(line).c_str());
  } else {
    d = font->getDimension(mText.c_str());
    // A lone line takes the full height of the box instead of the font's.
    d.Height = static_cast<u32>(mAbsoluteRect.getHeight());
  }
  const s32 h = static_cast<s32>(d.Height) + font->getKerningHeight();
  const s32 width = static_cast<s32>(d.Width);
  const s32 W = mFrameRect.getWidth(), H = mFrameRect.getHeight();
  s32 left, right, top;
  switch (mHAlign) {
    case EGUIA_LOWERRIGHT:
      left = W - width;
      right = W;
      break;
    case EGUIA_CENTER:
      left = W / 2 - width / 2;
      right = W / 2 + width / 2;
      break;
    default:
      left = 0;
      right = width;
      break;
  }
  switch (mVAlign) {
    case EGUIA_LOWERRIGHT:
      // Counts up from the bottom edge: with H 100, h 20 and 3 lines the tops are 40, 60 and 80,
      // so the last line ends at 100.
      top = H + h * (line - n);
      break;
    case EGUIA_CENTER:
      // Centres the block of lines as a whole: with H 100, h 20 and 3 lines the tops are 20, 40
      // and 60.
      top = h * line + H / 2 - (h * n) / 2;
      break;
    default:
      top = h * line;
      break;
  }
  // The scroll offsets are taken off here; scrollToCursor() adds them back to get the unscrolled
  // place.
  left -= mScrollX;
  right -= mScrollX;
  top -= mScrollY;
  mLineRect = core::rect<s32>(left, top, right, top + h);
  mLineRect += mFrameRect.UpperLeftCorner;
}

// Turns a mouse point into a text position. A point above the first line or below the last counts
// as being on that line, so a drag that leaves the box still selects.
s32 CGUIEditBox::positionAtPoint(s32 x, s32 y) {
  const IGUIFontPtr font = activeFont();
  if (!font) return 0;
  x += 3;
  const s32 count = linesKept() ? static_cast<s32>(mLines.size()) : 1;
  if (count == 0) return 0;
  s32 hit = count - 1;
  for (s32 i = 0; i < count; ++i) {
    placeLine(i);
    if (i == 0 && y < mLineRect.UpperLeftCorner.Y) y = mLineRect.UpperLeftCorner.Y;
    if (i == count - 1 && y > mLineRect.LowerRightCorner.Y) y = mLineRect.LowerRightCorner.Y;
    // Both edges count as inside, so a point on the border of two lines goes to the upper one.
    if (y >= mLineRect.UpperLeftCorner.Y && y <= mLineRect.LowerRightCorner.Y) {
      hit = i;
      break;
    }
  }
  placeLine(hit);
  const core::stringw& text = lineText(hit);
  const s32 start = lineStart(hit);
  x = std::max(x, mLineRect.UpperLeftCorner.X);
  const s32 index = font->getCharacterIndexAt(text.c_str(), x - mLineRect.UpperLeftCorner.X);
  // An index of -1 is taken as a point past the last character and gives the end of the line. The
  // column is then shifted by the line's start: column 1 of a line starting at 6 is position 7.
  const s32 column = index == -1 ? static_cast<s32>(text.size()) : index;
  return std::clamp(column + start, 0, textLength());
}

// Chooses the offsets that bring the cursor into the frame, and returns to zero when the
// unscrolled text already shows it. Wrapped text is not scrolled sideways.
void CGUIEditBox::scrollToCursor() {
  if (!mAutoScroll) return;
  const IGUIFontPtr font = activeFont();
  if (!font) return;
  const s32 line = lineOfPosition(mCursorPos);
  placeLine(line);
  if (!mWordWrap) {
    const core::stringw& text = mMultiLine ? lineText(line) : mText;
    const s32 column = mMultiLine ? mCursorPos - lineStart(line) : mCursorPos;
    const s32 cStart = mLineRect.UpperLeftCorner.X + mScrollX + widthOf(font, text, column);
    // Room for the underscore that draw() uses as the cursor. With a frame from 10 to 110, a
    // cursor at 120 and a width of 12, the end is 132 and the text scrolls by 22.
    const s32 cEnd = cStart + static_cast<s32>(font->getDimension(L"_ ").Width);
    if (mFrameRect.LowerRightCorner.X < cEnd)
      mScrollX = cEnd - mFrameRect.LowerRightCorner.X;
    else if (mFrameRect.UpperLeftCorner.X > cStart)
      mScrollX = cStart - mFrameRect.UpperLeftCorner.X;
    else
      mScrollX = 0;
  }
  // The same choice for the cursor's line: a frame ending at 110 and a line whose unscrolled
  // bottom is 130 give an offset of 20.
  if (mFrameRect.LowerRightCorner.Y < mLineRect.LowerRightCorner.Y + mScrollY)
    mScrollY = mLineRect.LowerRightCorner.Y - mFrameRect.LowerRightCorner.Y + mScrollY;
  else if (mFrameRect.UpperLeftCorner.Y > mLineRect.UpperLeftCorner.Y + mScrollY)
    mScrollY = mLineRect.UpperLeftCorner.Y - mFrameRect.UpperLeftCorner.Y + mScrollY;
  else
    mScrollY = 0;
}

// Types one character at the cursor or over the selection. A zero character or a full text inserts
// nothing. The lines are cut again here, so handleKey() need not do it after typing.
void CGUIEditBox::insertChar(wchar_t c) {
  if (!isEnabled()) return;
  clampPositions();
  if (c != 0 && (mText.size() < mMaxChars || mMaxChars == 0)) {
    if (hasSelection()) {
      // The marks may stand in either order. In "hello" with marks 4 and 1, typing x gives "hxo"
      // with the cursor at 2.
      const s32 lo = std::min(mMarkStart, mMarkEnd), hi = std::max(mMarkStart, mMarkEnd);
      mText = mText.substr(0, lo) + c + mText.substr(hi);
      mCursorPos = lo + 1;
    } else {
      mText.insert(static_cast<size_t>(mCursorPos), 1, c);
      ++mCursorPos;
    }
    mBlinkStart = os::getTime();
    clearSelection();
  }
  wrapText();
}

// Callers make sure that there is a selection and that mOSServices is set; neither is tested here.
void CGUIEditBox::copySelection() {
  const s32 lo = std::min(mMarkStart, mMarkEnd), hi = std::max(mMarkStart, mMarkEnd);
  // The clipboard carries UTF-8; the text holds 16-bit characters.
  const std::string copied = io::utf16ToUtf8(mText.substr(lo, hi - lo));
  mOSServices->copyTextToClipboard(copied.c_str());
}

// Puts the clipboard's text at the cursor or over the selection. The caller has tested mOSServices
// and cuts the lines again afterwards. The selection is cleared even if nothing was pasted.
void CGUIEditBox::paste() {
  const char* clip = mOSServices->getClipboardText();
  if (clip && *clip) {
    const core::stringw pasted = io::utf8ToUtf16(clip);
    const s32 clipLength = static_cast<s32>(pasted.size());
    core::stringw candidate;
    s32 cursor;
    if (hasSelection()) {
      const s32 lo = std::min(mMarkStart, mMarkEnd), hi = std::max(mMarkStart, mMarkEnd);
      candidate = mText.substr(0, lo) + pasted + mText.substr(hi);
      cursor = lo + clipLength;
    } else {
      candidate = mText.substr(0, mCursorPos) + pasted + mText.substr(mCursorPos);
      cursor = mCursorPos + clipLength;
    }
    // All or nothing, judged by the final length: with a limit of 10 and a text of 8, pasting 5
    // over a selection of 3 gives 10 and is accepted, while without a selection 13 is refused.
    if (mMaxChars == 0 || candidate.size() <= mMaxChars) {
      mText = std::move(candidate);
      mCursorPos = cursor;
    }
  }
  clearSelection();
}

// True means the key was used up; false lets OnEvent() hand it to the base class. length, lo and
// hi describe the text before the key acts and are out of date once a branch edits it.
bool CGUIEditBox::handleKey(const tbx::KeyboardEvent& event) {
  if (event.mType != tbx::IET_KEY_PRESSED) return false;
  clampPositions();
  const s32 key = event.mKeyCode;
  const bool shift = (event.mModifiers & MODIFIER_SHIFT) != 0;
  const s32 length = textLength();
  const s32 lo = std::min(mMarkStart, mMarkEnd), hi = std::max(mMarkStart, mMarkEnd);
  const u32 now = os::getTime();
  bool textChanged = false;

  if (event.mModifiers & MODIFIER_CONTROL) {
    switch (key) {
      case KEY_A:
        mMarkStart = 0;
        mMarkEnd = length;
        break;
      case KEY_C:
        // A masked text is neither copied nor cut, so it does not reach the clipboard by these
        // keys.
        if (!mPasswordBox && mOSServices && hasSelection()) copySelection();
        break;
      case KEY_X:
        if (!mPasswordBox && mOSServices && hasSelection()) {
          copySelection();
          if (isEnabled()) {
            mText.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
            mCursorPos = lo;
            clearSelection();
            textChanged = true;
          }
        }
        break;
      case KEY_V:
        if (isEnabled() && mOSServices) {
          paste();
          textChanged = true;
        }
        break;
      case control::KEY_HOME:
        if (shift) {
          // The marks are set from the cursor before it moves; the other way round the selection
          // would be empty.
          mMarkStart = 0;
          mMarkEnd = mCursorPos;
        } else {
          clearSelection();
        }
        mCursorPos = 0;
        break;
      case control::KEY_END:
        if (shift) {
          mMarkStart = mCursorPos;
          mMarkEnd = length;
        } else {
          clearSelection();
        }
        mCursorPos = length;
        break;
      default:
        // Other keys held with Control are not typed as characters.
        return false;
    }
  } else {
    switch (key) {
      case control::KEY_END:
      case control::KEY_HOME: {
        const s32 line = lineOfPosition(mCursorPos);
        s32 p;
        if (key == control::KEY_HOME) {
          p = linesKept() ? lineStart(line) : 0;
        } else {
          p = length;
          if (linesKept()) {
            p = lineStart(line) + static_cast<s32>(lineText(line).size());
            // A line's text includes the blank standing for its break. For "ab", a line feed and
            // "cd", End on the first line computes 3 and steps back to 2; position 3 would already
            // be on the next line.
            if (p > 0 && p <= length && (mText[p - 1] == L'\r' || mText[p - 1] == L'\n')) --p;
          }
        }
        p = std::clamp(p, 0, length);
        if (shift) {
          // The first shifted key fixes the start at the old cursor and later ones move just the
          // end: from 3, Shift and Left twice gives marks 3 and 1.
          if (!hasSelection()) mMarkStart = mCursorPos;
          mMarkEnd = p;
        } else {
          clearSelection();
        }
        mCursorPos = p;
        mBlinkStart = now;
        break;
      }
      case control::KEY_RETURN:
        if (mMultiLine) {
          insertChar(L'\n');
        } else {
          control::postToParent(this, EGEK_EDITBOX_ENTER);
        }
        break;
      case control::KEY_LEFT:
        if (shift) {
          if (mCursorPos > 0) {
            if (!hasSelection()) mMarkStart = mCursorPos;
            mMarkEnd = mCursorPos - 1;
          }
        } else {
          clearSelection();
        }
        if (mCursorPos > 0) --mCursorPos;
        mBlinkStart = now;
        break;
      case control::KEY_RIGHT:
        if (shift) {
          if (mCursorPos < length) {
            if (!hasSelection()) mMarkStart = mCursorPos;
            mMarkEnd = mCursorPos + 1;
          }
        } else {
          clearSelection();
        }
        if (mCursorPos < length) ++mCursorPos;
        mBlinkStart = now;
        break;
      case control::KEY_UP:
      case control::KEY_DOWN: {
        // With no lines to move between, the arrows are left to the base class.
        if (!mMultiLine && !(mWordWrap && mLines.size() > 1)) return false;
        const bool up = key == control::KEY_UP;
        const s32 line = lineOfPosition(mCursorPos);
        // Taken before the cursor moves, since without a selection the anchor is the cursor's old
        // position.
        const s32 anchor = !hasSelection() ? mCursorPos : up ? hi : lo;
        const s32 target = up ? line - 1 : line + 1;
        if (target >= 0 && target < static_cast<s32>(mLines.size())) {
          // The column counts characters, not pixels. From column 8 to a line starting at 10 with
          // 4 characters, break included, the cursor lands at 13.
          const s32 column = mCursorPos - lineStart(line);
          const s32 start = lineStart(target);
          const s32 size = static_cast<s32>(lineText(target).size());
          // A shorter line puts the cursor before its break, never before
          // its start (an empty last line has no break).
          mCursorPos = size < column ? std::max(start, start + size - 1) : start + column;
          mCursorPos = std::clamp(mCursorPos, 0, length);
        }
        if (shift) {
          mMarkStart = anchor;
          mMarkEnd = mCursorPos;
        } else {
          clearSelection();
        }
        break;
      }
      case KEY_BACKSPACE:
      case KEY_DELETE:
        // Nothing to delete, yet the key still counts as handled.
        if (!isEnabled() || mText.empty()) break;
        if (hasSelection()) {
          mText.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
          mCursorPos = lo;
        } else if (key == KEY_BACKSPACE) {
          if (mCursorPos > 0) {
            mText.erase(static_cast<size_t>(mCursorPos) - 1, 1);
            --mCursorPos;
          }
        } else {
          if (mCursorPos < length) mText.erase(static_cast<size_t>(mCursorPos), 1);
          // Needs the new length, as length was read before the erasing.
          mCursorPos = std::min(mCursorPos, textLength());
        }
        mBlinkStart = now;
        clearSelection();
        wrapText();
        break;
      default:
        if ((key >= FIRST_UNTYPED_KEY && key <= LAST_UNTYPED_KEY) || key == UNTYPED_KEY_A || key == UNTYPED_KEY_B)
          return false;
        insertChar(static_cast<wchar_t>(event.mChar));
        break;
    }
  }
  // The order matters: cutting the lines may erase line feeds, so positions are clamped next and
  // the scroll comes last. Pasting "a", CR, LF, "b" into an empty multi-line box puts the cursor
  // at 4, but the text then shrinks to 3.
  if (textChanged) wrapText();
  clampPositions();
  scrollToCursor();
  return true;
}

bool CGUIEditBox::handleMouse(const tbx::MouseEvent& event) {
  // Moves carry no button (-1); presses and releases count for the left one.
  if (event.mType != tbx::IET_MOUSE_MOVED && event.mButton != 0) return false;
  const s32 x = event.mPosition.x, y = event.mPosition.y;
  const bool focused = mEnvironment && mEnvironment->hasFocus(this);
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      // A press that finds the box unfocused starts a new, empty selection at the point, without
      // testing the clipping rectangle.
      if (!focused) {
        mBlinkStart = os::getTime();
        mMouseMarking = true;
        mCursorPos = positionAtPoint(x, y);
        mMarkStart = mMarkEnd = mCursorPos;
      } else {
        const core::rect<s32>& clip = mAbsoluteClippingRect;
        if (x < clip.UpperLeftCorner.X || x > clip.LowerRightCorner.X || y < clip.UpperLeftCorner.Y ||
            y > clip.LowerRightCorner.Y)
          return false;
        mCursorPos = positionAtPoint(x, y);
        // A press while a drag is still marked as running keeps the old start and so extends the
        // selection.
        if (!mMouseMarking) mMarkStart = mCursorPos;
        mMouseMarking = true;
        mMarkEnd = mCursorPos;
      }
      scrollToCursor();
      return true;
    case tbx::IET_MOUSE_BTN_UP:
      if (!focused) return false;
      mCursorPos = positionAtPoint(x, y);
      if (mMouseMarking) mMarkEnd = mCursorPos;
      mMouseMarking = false;
      scrollToCursor();
      return true;
    case tbx::IET_MOUSE_MOVED:
      // Moves matter just during a drag; otherwise they go on to the base class.
      if (!mMouseMarking) return false;
      mCursorPos = positionAtPoint(x, y);
      mMarkEnd = mCursorPos;
      scrollToCursor();
      return true;
    default:
      return false;
  }
}

bool CGUIEditBox::OnEvent(const tbx::CoreEvent& event) {
  if (isEnabled()) {
    if (control::isGUIEvent(event)) {
      const GUIEvent& gui = control::asGUIEvent(event);
      // The caller is compared so that focus lost by another element does not end this box's drag.
      // The event still goes on to the base class.
      if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST && gui.getCaller() == this) {
        mMouseMarking = false;
        clearSelection();
      }
    } else if (event.mType == tbx::IET_KEY_PRESSED || event.mType == tbx::IET_KEY_RELEASED) {
      if (handleKey(control::asKey(event))) return true;
    } else if (event.mType >= tbx::IET_MOUSE_BTN_DOWN && event.mType <= tbx::IET_MOUSE_MOVED) {
      if (handleMouse(control::asMouse(event))) return true;
    }
  }
  return IGUIElement::OnEvent(event);
}

void CGUIEditBox::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  const bool focus = mEnvironment->hasFocus(this);

  // Rebuilt at each drawing from the absolute rectangle. Mouse handling and scrolling between
  // drawings work with the frame left here.
  mFrameRect = mAbsoluteRect;
  if (mBorder) {
    skin->drawSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, mFrameRect, &mAbsoluteClippingRect);
    const s32 dx = skin->getSize(EGDS_TEXT_DISTANCE_X) + 1, dy = skin->getSize(EGDS_TEXT_DISTANCE_Y) + 1;
    mFrameRect.UpperLeftCorner.X += dx;
    mFrameRect.LowerRightCorner.X -= dx;
    mFrameRect.UpperLeftCorner.Y += dy;
    mFrameRect.LowerRightCorner.Y -= dy;
  }
  core::rect<s32> localClip = mFrameRect;
  localClip.clipAgainst(mAbsoluteClippingRect);

  const IGUIFontPtr font = activeFont();
  if (font) {
    // Catches a font changed through the skin, which setOverrideFont() does not see. Wrapping
    // comes before the clamping and the line lookups below, which depend on its result.
    if (font != mWrapFont) wrapText();
    clampPositions();
    const bool ml = !mPasswordBox && linesKept();
    const s32 lo = std::min(mMarkStart, mMarkEnd), hi = std::max(mMarkStart, mMarkEnd);
    const s32 firstMarked = ml ? lineOfPosition(lo) : 0, lastMarked = ml ? lineOfPosition(hi) : 0;
    const s32 lineCount = ml ? static_cast<s32>(mLines.size()) : 1;
    const core::stringw* shown = &mText;
    if (mPasswordBox) {
      // The mask lives in mLines[0], one mask character for each character of the text, and is
      // rebuilt when the lengths differ. The cursor is measured on it too, so it stands where the
      // masked text shows it.
      if (mLines.size() != 1) {
        mLines.assign(1, core::stringw());
        mLineStarts.assign(1, 0);
      }
      if (mLines[0].size() != mText.size()) mLines[0].assign(mText.size(), mPasswordChar);
      shown = &mLines[0];
    }

    if (!mText.empty()) {
      // A disabled box borrows the override colour for the gray text, unless it has an override of
      // its own; both fields are restored after the loop.
      const bool grayed = !isEnabled() && !mOverrideColorEnabled;
      const video::SColor savedOverride = mOverrideColor;
      if (grayed) {
        mOverrideColorEnabled = true;
        mOverrideColor = skin->getColor(EGDC_GRAY_TEXT);
      }
      const video::SColor ink = mOverrideColorEnabled ? mOverrideColor : skin->getColor(EGDC_BUTTON_TEXT);
      const video::SColor markedInk = mOverrideColorEnabled ? mOverrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT);
      for (s32 i = 0; i < lineCount; ++i) {
        placeLine(i);
        core::rect<s32> visible = localClip;
        visible.clipAgainst(mLineRect);
        if (visible.getWidth() <= 0 || visible.getHeight() <= 0) continue;
        const core::stringw& text = mPasswordBox ? *shown : ml ? mLines[i] : mText;
        shown = &text;
        const s32 start = ml ? mLineStarts[i] : 0;
        font->draw(text.c_str(), mLineRect, ink, false, true, &localClip);

        if (focus && lo != hi && i >= firstMarked && i <= lastMarked) {
          const s32 size = static_cast<s32>(text.size());
          // The first marked line starts at the lower mark, the last ends at the upper one, and
          // lines between are marked whole. With lines "ab " from 0 and "cd" from 3, marks 1 and 4
          // cover columns 1 to 3 and then 0 to 1.
          const s32 from = i == firstMarked ? std::clamp(lo - start, 0, size) : 0;
          const s32 to = i == lastMarked ? std::clamp(hi - start, 0, size) : size;
          // Saved first, because both new edges are measured from the old left edge that the next
          // line overwrites.
          const s32 left = mLineRect.UpperLeftCorner.X;
          mLineRect.UpperLeftCorner.X = left + widthOf(font, text, from);
          mLineRect.LowerRightCorner.X = left + widthOf(font, text, to);
          skin->drawRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), mLineRect, &localClip);
          if (to > from) {
            const core::stringw marked = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            font->draw(marked.c_str(), mLineRect, markedInk, false, true, &localClip);
          }
        }
      }
      if (grayed) {
        mOverrideColorEnabled = false;
        mOverrideColor = savedOverride;
      }
    }

    // The cursor, an underscore after its column, while the blink shows it.
    const s32 cursorLine = lineOfPosition(mCursorPos);
    const core::stringw& cursorText = linesKept() ? lineText(cursorLine) : *shown;
    const s32 cursorStart = linesKept() ? lineStart(cursorLine) : 0;
    const s32 offset = widthOf(font, cursorText, mCursorPos - cursorStart);
    // Shown in the first half of each period and hidden in the second. Edits and cursor moves that
    // reset mBlinkStart make it visible at once.
    if (focus && (os::getTime() - mBlinkStart) % (2 * BLINK_HALF_PERIOD_MS) < BLINK_HALF_PERIOD_MS) {
      // Placed again because the loop above may have left mLineRect on another line or narrowed to
      // a selection.
      placeLine(cursorLine);
      mLineRect.UpperLeftCorner.X += offset;
      font->draw(L"_", mLineRect, mOverrideColorEnabled ? mOverrideColor : skin->getColor(EGDC_BUTTON_TEXT), false,
                 true, &localClip);
    }
  }
  IGUIElement::draw();
}

void CGUIEditBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  out->addBool("OverrideColorEnabled", mOverrideColorEnabled);
  out->addColor("OverrideColor", mOverrideColor);
  out->addInt("MaxChars", static_cast<s32>(mMaxChars));
  out->addBool("WordWrap", mWordWrap);
  out->addBool("MultiLine", mMultiLine);
  out->addBool("AutoScroll", mAutoScroll);
  out->addBool("PasswordBox", mPasswordBox);
  // addString() takes a terminated string, so the single character gets a zero behind it.
  const wchar_t mask[2] = {mPasswordChar, 0};
  out->addString("PasswordChar", mask);
  const char* const* alignments = getAlignmentNameTable();
  out->addEnum("HTextAlign", mHAlign, alignments);
  out->addEnum("VTextAlign", mVAlign, alignments);
  IGUIElement::serializeAttributes(out, options);
}

void CGUIEditBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  setOverrideColor(in->getAttributeAsColor("OverrideColor"));
  // Has to follow setOverrideColor(), which switches the colour on whatever the stored flag says.
  enableOverrideColor(in->getAttributeAsBool("OverrideColorEnabled"));
  // A negative limit becomes 0, meaning none; cast directly it would turn into a huge unsigned
  // number.
  setMaxChars(static_cast<u32>(std::max(0, in->getAttributeAsInt("MaxChars"))));
  setWordWrap(in->getAttributeAsBool("WordWrap"));
  setMultiLine(in->getAttributeAsBool("MultiLine"));
  setAutoScroll(in->getAttributeAsBool("AutoScroll"));
  const bool passwordBox = in->getAttributeAsBool("PasswordBox");
  const std::wstring mask = in->getAttributeAsStringW("PasswordChar");
  // Comes after word wrap and multi-line, because switching the mask on turns both off; the other
  // order could switch them on again for a password box.
  setPasswordBox(passwordBox, mask.empty() ? L'*' : mask[0]);
  const char* const* alignments = getAlignmentNameTable();
  const s32 vertical = in->getAttributeAsEnumeration("VTextAlign", alignments);
  const s32 horizontal = in->getAttributeAsEnumeration("HTextAlign", alignments);
  // A name outside the table keeps the alignment the box has.
  setTextAlignment(horizontal < 0 ? mHAlign : static_cast<EGUIAlignment>(horizontal),
                   vertical < 0 ? mVAlign : static_cast<EGUIAlignment>(vertical));
}

}  // namespace orvane::gui
