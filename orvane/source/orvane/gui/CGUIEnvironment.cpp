// The GUI environment: construction with the built-in font and skin, focus,
// look-ups, drawing with tooltips, input routing, the add operations, the
// element factories and the GUI file.
#include "CGUIEnvironment.h"

#include <algorithm>
#include <cstring>

#include "CGUIBuiltInFont.h"
#include "CGUIButton.h"
#include "CGUICheckBox.h"
#include "CGUIColorSelectDialog.h"
#include "CGUIComboBox.h"
#include "CGUIContextMenu.h"
#include "CGUIFileOpenDialog.h"
#include "CGUIImage.h"
#include "CGUIInOutFader.h"
#include "CGUIListBox.h"
#include "CGUITable.h"
#include "CGUIEditBox.h"
#include "CGUISpinBox.h"
#include "CGUIToolBar.h"
#include "CGUIMenu.h"
#include "CGUIMeshViewer.h"
#include "CGUIMessageBox.h"
#include "CGUIModalScreen.h"
#include "CGUIScrollBar.h"
#include "CGUITabControl.h"
#include "CGUIWindow.h"
#include "orvane/gui/GUIEvent.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

// The framework key that moves the focus, and the modifier bits that make it
// jump between tab groups and go backwards.
constexpr s32 KEY_FOCUS_CYCLE = 53;
constexpr s32 MODIFIER_GROUP = 0x1;
constexpr s32 MODIFIER_REVERSE = 0x4;

// Binary search by exact, case-sensitive name. It relies on the list being sorted, an order
// insertNamed keeps, so entries must not be added in any other way. An absent name gives the
// list's end, which callers must test for before they read the entry.
template <class T>
auto findNamed(std::vector<std::pair<std::string, T>>& list, const std::string& name) {
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const std::pair<std::string, T>& entry, const std::string& key) {
                               return entry.first < key;
                             });
  return it != list.end() && it->first == name ? it : list.end();
}

// Inserts behind the entries whose names sort lower or equal, which keeps the order findNamed
// needs. A duplicate name is not refused: the new entry would land after the old one and findNamed
// would still return the old one, so callers look the name up first.
template <class T>
void insertNamed(std::vector<std::pair<std::string, T>>& list, const std::string& name, const T& value) {
  auto it = std::upper_bound(list.begin(), list.end(), name,
                             [](const std::string& key, const std::pair<std::string, T>& entry) {
                               return key < entry.first;
                             });
  list.emplace(it, name, value);
}

// Forwards to the file and remembers whether any write fell short, which
// the XML writer does not report.
class CCheckedWriteFile : public io::IWriteFile {
 public:
  explicit CCheckedWriteFile(io::IWriteFilePtr file) : mFile(std::move(file)) {}
  s32 write(const void* buffer, u32 size) override {
    const s32 written = mFile->write(buffer, size);
    // The mark is sticky: later writes that succeed do not clear it. For a size of 100, a result
    // of 60 or of -1 counts as a failure. The sign is tested before the cast to unsigned.
    if (written < 0 || static_cast<u32>(written) != size) mFailed = true;
    return written;
  }
  void flush() override { mFile->flush(); }
  bool seek(s32 position, bool relative) override { return mFile->seek(position, relative); }
  s32 getPos() const override { return mFile->getPos(); }
  const char* getFileName() const override { return mFile->getFileName(); }
  const char* getFullPath() const override { return mFile->getFullPath(); }
  bool failed() const { return mFailed; }

 private:
  io::IWriteFilePtr mFile;
  bool mFailed = false;
};

}  // namespace

// The order of the steps matters: createSkin takes its font and sprite bank from the built-in
// font, so the font is loaded before the skin is made. The file system and the platform services
// may be null, as one of the createGUIEnvironment functions passes them.
CGUIEnvironment::CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                 CPlatformServices* osOperator)
    : IGUIEnvironment(core::rect<s32>()),
      mDriver(driver),
      mFileSystem(fileSystem),
      mOSOperator(osOperator) {
  SetEnabled(true);
  // The root's rectangle is the screen, also when that is empty.
  mMinSize = core::dimension2d<s32>(0, 0);
  const core::rect<s32> screen = screenRect();
  mRelativeRect = mAbsoluteRect = mAbsoluteClippingRect = mDesiredRect = screen;
  // The root's own count never reaches zero: only the environment's count
  // destroys it.
  intrusive_ptr_add_ref(static_cast<IReferenceCounted*>(this));
  // The built-in factory takes index 0: getDefaultElementFactory returns it, and addElement asks
  // it before any factory added later.
  mFactories.push_back(new CGUIBuiltInElementFactory(this));
  loadBuiltInFont();
  mSkin = createSkin(EGST_WINDOWS_METALLIC);
  mToolTipLastTime = 0;
  // In milliseconds; postRender compares it with the time passed since mToolTipLastTime.
  mToolTipLaunchDelay = 1000;
  mToolTip = nullptr;
  setTabGroup(true);
}

CGUIEnvironment::~CGUIEnvironment() = default;

// Drops the references to elements, driver, skin, fonts and factories, then deletes the object
// whatever its reference counts say. The environment must therefore have been made with new, as
// createGUIEnvironment does, and nothing may touch it after this call.
void CGUIEnvironment::destroyEnvironment() {
  mHovered = nullptr;
  mDriver = nullptr;
  mFocus = nullptr;
  mToolTip = nullptr;
  mOSOperator = nullptr;
  mSkin = nullptr;
  mBanks.clear();
  mFonts.clear();
  mTrueTypeFonts.clear();
  mTrueTypeFaces.clear();
  mFactories.clear();
  delete this;
}

// A current render target takes precedence over the screen, so while one is set drawAll fits the
// root to the target's size. Without a driver the rectangle is empty.
core::rect<s32> CGUIEnvironment::screenRect() const {
  if (!mDriver) return core::rect<s32>();
  const video::IRenderTarget* target = mDriver->getCurrentRenderTarget();
  const core::dimension2d<s32>& size = target ? target->getSize() : mDriver->getScreenSize();
  return core::rect<s32>(0, 0, size.Width, size.Height);
}

// Reads the font from a byte array in memory, so no file system is needed. A failed load is only
// logged: called from the constructor, it leaves mFonts empty, getBuiltInFont then returns null,
// and createSkin sets a null font and no sprite bank.
void CGUIEnvironment::loadBuiltInFont() {
  // The option is off while the font loads and is put back below on success and on failure alike,
  // so the driver leaves with the setting it came with.
  const bool forceCommit = mDriver && mDriver->getOption(video::EVDO_FORCE_COMMIT_TEXTURE);
  if (forceCommit) mDriver->setOption(video::EVDO_FORCE_COMMIT_TEXTURE, false);
  io::IReadFilePtr file = io::createMemoryReadFile(const_cast<u8*>(BUILT_IN_FONT_DATA), BUILT_IN_FONT_DATA_SIZE,
                                                   "#DefaultFont", false);
  boost::intrusive_ptr<CGUIFont> font(new CGUIFont(this, "#DefaultFont"));
  if (font->load(file.get())) {
    insertNamed(mFonts, std::string("#DefaultFont"), IGUIFontPtr(font));
  } else {
    os::log("Error: Could not load built-in Font. Did you compile without the BMP loader?", ELL_ERROR);
  }
  if (mDriver && mDriver->getOption(video::EVDO_FORCE_COMMIT_TEXTURE) != forceCommit)
    mDriver->setOption(video::EVDO_FORCE_COMMIT_TEXTURE, forceCommit);
}

std::vector<std::string> CGUIEnvironment::getFontNames() const {
  std::vector<std::string> names;
  for (const auto& entry : mFonts) names.push_back(entry.first);
  return names;
}

// Takes the first entry of the sorted list instead of looking a name up. '#' sorts before '.',
// '/', digits and letters, so "#DefaultFont" stays ahead of fonts whose names start with one of
// those. Null is returned when no font is cached.
IGUIFontPtr CGUIEnvironment::getBuiltInFont() const { return mFonts.empty() ? nullptr : mFonts.front().second; }

// ---- font cache ----

namespace {

// A null name becomes the empty key. Lowering makes names that differ only in case share one cache
// entry.
std::string lowerKey(const char* name) {
  std::string key = name ? name : "";
  core::makeLower(key);
  return key;
}

// Unlike lowerKey this keeps the case of the name the file reports; a null file or a null name
// gives the empty key.
std::string fileKey(const io::IReadFilePtr& file) {
  const char* name = file ? file->getFileName() : nullptr;
  return name ? name : "";
}

}  // namespace

// The name the file reports is the cache key, so a second file with the same name yields the
// cached font and is not read. A failed load caches nothing, and a later call tries again.
IGUIFontPtr CGUIEnvironment::getFont(const io::IReadFilePtr& file) {
  if (!file) return nullptr;
  const std::string key = fileKey(file);
  auto it = findNamed(mFonts, key);
  if (it != mFonts.end()) return it->second;
  boost::intrusive_ptr<CGUIFont> font(new CGUIFont(this, key.c_str()));
  if (!font->load(file.get())) return nullptr;
  insertNamed(mFonts, key, IGUIFontPtr(font));
  return font;
}

// Caches under the lowered name but opens the file by the name as given. The file is tried as an
// XML font description first and loaded directly by name if that gives no font. Null is returned,
// and nothing cached, when there is no file system, no such file, or both ways fail.
IGUIFontPtr CGUIEnvironment::getFont(const char* fileName) {
  const std::string name = fileName ? fileName : "";
  const std::string key = lowerKey(fileName);
  auto it = findNamed(mFonts, key);
  if (it != mFonts.end()) return it->second;
  if (!mFileSystem || !mFileSystem->existFile(name)) {
    os::logWithHint("Could not load font because the file does not exist", key.c_str(), ELL_ERROR);
    return nullptr;
  }
  boost::intrusive_ptr<CGUIFont> font;
  if (boost::intrusive_ptr<io::IXMLReader> reader = mFileSystem->createXMLReader(name.c_str())) {
    bool bitmap = false;
    while (reader->read()) {
      // The search ends at the first font element whatever its type and leaves the reader standing
      // on it for the load below. A first font element of another type leaves bitmap false, even
      // if a bitmap one follows.
      if (reader->getNodeType() == io::EXN_ELEMENT && std::wstring(reader->getNodeName()) == L"font") {
        bitmap = std::wstring(reader->getAttributeValueSafe(L"type")) == L"bitmap";
        break;
      }
    }
    if (bitmap) {
      font = new CGUIFont(this, name.c_str());
      // The textures are named relative to the font file: they are looked
      // up in its folder. The file system's working directory is shared with
      // the loading threads and stays as it is.
      const std::string folder = mFileSystem->getFileDir(name.c_str());
      if (!font->load(reader.get(), folder.c_str())) font = nullptr;
    }
  }
  // Reached without a font in three cases: no XML reader could be made, the file has no leading
  // font element of type bitmap, or loading from the XML failed.
  if (!font) {
    font = new CGUIFont(this, key.c_str());
    if (!font->load(name.c_str())) return nullptr;
  }
  insertNamed(mFonts, key, IGUIFontPtr(font));
  return font;
}

// Works on two caches: faces by faceKey, and fonts by fontKey and size that draw from a face. The
// load callback runs only when the face is not cached yet, so asking for sizes 12 and 16 of one
// file loads the face once. A face stays cached even if attaching a font to it fails.
IGUIFontPtr CGUIEnvironment::findOrMakeTrueTypeFont(const std::string& faceKey, const std::string& fontKey, u32 size,
                                             const std::function<bool(CGUITrueTypeFace&)>& load) {
  CGUITrueTypeFacePtr face;
  auto found = findNamed(mTrueTypeFaces, faceKey);
  if (found != mTrueTypeFaces.end()) {
    face = found->second;
  } else {
    face = new CGUITrueTypeFace();
    if (!load(*face)) return nullptr;
    insertNamed(mTrueTypeFaces, faceKey, face);
  }
  // Orders by name first and by size within a name, for example ("a", 12), ("a", 16), ("b", 8).
  // The fonts' list must stay in this order for the binary search to work.
  const auto byKey = [](const STrueTypeFontEntry& entry, const std::pair<const std::string&, u32>& key) {
    return entry.Name < key.first || (entry.Name == key.first && entry.Size < key.second);
  };
  // The pair holds a reference to fontKey, not a copy, which is fine because the parameter
  // outlives the search.
  const std::pair<const std::string&, u32> key(fontKey, size);
  auto it = std::lower_bound(mTrueTypeFonts.begin(), mTrueTypeFonts.end(), key, byKey);
  // lower_bound gives the first entry not below the key, which may be another font: a search for
  // ("a", 14) in the example above stops at ("a", 16). Hence the test of both name and size.
  if (it != mTrueTypeFonts.end() && it->Name == fontKey && it->Size == size) return it->Font;
  CGUITrueTypeFontPtr font(new CGUITrueTypeFont(mDriver.get()));
  if (!font->attach(face, size, 0, video::SColor(0))) return nullptr;
  // The iterator from the search is still valid, as the list has not changed since, and it marks
  // the place that keeps the order.
  mTrueTypeFonts.insert(it, STrueTypeFontEntry{fontKey, size, font});
  return font;
}

// The face key is lowered but the font key keeps its case. A file named "Main.ttf" and a request
// by the name "main.ttf" thus share one face, yet at the same size make two font entries,
// "Main.ttf" and "main.ttf".
IGUIFontPtr CGUIEnvironment::getTrueTypeFont(const io::IReadFilePtr& file, u32 size) {
  if (!file) return nullptr;
  const std::string name = fileKey(file);
  return findOrMakeTrueTypeFont(lowerKey(name.c_str()), name, size,
                         [&file](CGUITrueTypeFace& face) { return face.load(file.get()); });
}

IGUIFontPtr CGUIEnvironment::getTrueTypeFont(const char* fileName, u32 size) {
  const std::string name = fileName ? fileName : "";
  const std::string key = lowerKey(fileName);
  // The key files the face; the file is opened by the name as given, which
  // a case-sensitive file system needs.
  return findOrMakeTrueTypeFont(key, key, size, [&name](CGUITrueTypeFace& face) { return face.load(name.c_str()); });
}

// Removes one cached font and then tries to remove its face. The keys must be built as in the
// matching getTrueTypeFont, or the entry is not found. False means that the face or the font of
// that size was not cached.
bool CGUIEnvironment::removeTrueTypeFontEntry(const std::string& faceKey, const std::string& fontKey, u32 size,
                                         bool byFile, const io::IReadFilePtr& file, const char* fileName) {
  if (findNamed(mTrueTypeFaces, faceKey) == mTrueTypeFaces.end()) return false;
  auto it = std::find_if(mTrueTypeFonts.begin(), mTrueTypeFonts.end(), [&](const STrueTypeFontEntry& entry) {
    return entry.Name == fontKey && entry.Size == size;
  });
  if (it == mTrueTypeFonts.end()) return false;
  // The font has to go first: removeTrueTypeFaceEntry refuses while a cached font still uses the
  // face.
  mTrueTypeFonts.erase(it);
  if (byFile)
    removeTrueTypeFace(file);
  else
    removeTrueTypeFace(fileName);
  // The result tells of the font only. With sizes 12 and 16 cached, removing 12 returns true
  // although the face stays for 16.
  return true;
}

bool CGUIEnvironment::removeTrueTypeFont(const io::IReadFilePtr& file, u32 size) {
  if (!file) return false;
  const std::string name = fileKey(file);
  return removeTrueTypeFontEntry(lowerKey(name.c_str()), name, size, true, file, nullptr);
}

bool CGUIEnvironment::removeTrueTypeFont(const char* fileName, u32 size) {
  const std::string key = lowerKey(fileName);
  return removeTrueTypeFontEntry(key, key, size, false, nullptr, fileName);
}

// Returns false both when the face is unknown and when it is still in use; in either case the
// cache is unchanged.
bool CGUIEnvironment::removeTrueTypeFaceEntry(const std::string& faceKey) {
  auto found = findNamed(mTrueTypeFaces, faceKey);
  if (found == mTrueTypeFaces.end()) return false;
  // In use while a cached font of any size, asked for by file or by name,
  // draws from the face.
  const CGUITrueTypeFacePtr& face = found->second;
  if (std::any_of(mTrueTypeFonts.begin(), mTrueTypeFonts.end(),
                  [&face](const STrueTypeFontEntry& entry) { return entry.Font->getFace() == face; }))
    return false;
  // The reference face points into this entry, so it must not be used after the erase.
  mTrueTypeFaces.erase(found);
  return true;
}

bool CGUIEnvironment::removeTrueTypeFace(const io::IReadFilePtr& file) {
  return file && removeTrueTypeFaceEntry(lowerKey(fileKey(file).c_str()));
}

bool CGUIEnvironment::removeTrueTypeFace(const char* fileName) { return removeTrueTypeFaceEntry(lowerKey(fileName)); }

std::vector<std::string> CGUIEnvironment::getTrueTypeFaceNames() const {
  std::vector<std::string> names;
  for (const auto& entry : mTrueTypeFaces) names.push_back(entry.first);
  return names;
}

// Name and size are joined by '@', so a cached "main.ttf" at size 16 is listed as "main.ttf@16".
// The order is that of the cache: by name, then by size.
std::vector<std::string> CGUIEnvironment::getTrueTypeFontNames() const {
  std::vector<std::string> names;
  for (const STrueTypeFontEntry& entry : mTrueTypeFonts)
    names.push_back(entry.Name + "@" + std::to_string(entry.Size));
  return names;
}

// Only builds the skin; the caller must set it to make it current. The built-in font has to be
// loaded before, since the skin takes its default font and its sprite bank from it.
IGUISkinPtr CGUIEnvironment::createSkin(s32 type) {
  IGUISkinPtr skin(new CGUISkin(type, mDriver.get()));
  IGUIFontPtr font = getBuiltInFont();
  skin->setFont(font, EGDF_DEFAULT);
  // With no built-in font the cast of a null pointer gives null, and the test of bitmap comes
  // first in the next line, so the font is not dereferenced then.
  auto* bitmap = dynamic_cast<CGUIFont*>(font.get());
  skin->setSpriteBank(bitmap && font->getFontKind() == EGFT_BITMAP ? bitmap->getSpriteBank() : nullptr);
  return skin;
}

// ---- focus and look-ups ----

bool CGUIEnvironment::sendGUIEvent(IGUIElement* to, IGUIElement* caller, IGUIElement* element, s32 kind) {
  // The event is delivered by a direct call, so the answer is known on return. For the focus
  // events true means that the receiver refuses the change.
  GUIEvent event;
  event.setCaller(caller);
  event.setElement(element);
  event.Kind = kind;
  return to->OnEvent(event);
}

// Asks both sides before anything changes: the element that loses the focus and the one that gains
// it may each refuse by handling its event, and mFocus then keeps its value. False is also
// returned when the element already has the focus.
bool CGUIEnvironment::setFocus(IGUIElement* element) {
  if (mFocus.get() == element) return false;
  // The root stands for no focus: passing it takes the focus from the current element and leaves
  // mFocus null.
  IGUIElementPtr next(element == this ? nullptr : element);
  // Both elements are held by counted pointers while their handlers run, so a handler that removes
  // its element does not destroy it during the call.
  const IGUIElementPtr current = mFocus;
  if (current && sendGUIEvent(current.get(), current.get(), next.get(), EGEK_ELEMENT_FOCUS_LOST)) return false;
  if (next && sendGUIEvent(next.get(), next.get(), current.get(), EGEK_ELEMENT_FOCUSED)) return false;
  mFocus = next;
  return true;
}

bool CGUIEnvironment::removeFocus(IGUIElement* element) {
  if (mFocus && mFocus.get() == element) {
    const IGUIElementPtr focus = mFocus;
    if (sendGUIEvent(focus.get(), focus.get(), nullptr, EGEK_ELEMENT_FOCUS_LOST)) return false;
  }
  mFocus = nullptr;
  return true;
}

bool CGUIEnvironment::hasFocus(const IGUIElement* element) const { return mFocus.get() == element; }

// Focus and hover are dropped first and without events, so no handler can refuse. The loop takes
// the last child each time rather than iterating, because remove() changes the list, and holds the
// child until the call has returned.
void CGUIEnvironment::clear() {
  mFocus = nullptr;
  mHovered = nullptr;
  while (!mChildren.empty()) {
    const IGUIElementPtr child = mChildren.back();
    child->remove();
  }
}

namespace {

// Tests the start element itself, then each child's whole subtree in list order. With several
// matches the first one met wins, so a parent comes before its descendants, and a child's
// descendants before the child's next sibling.
template <class Match>
IGUIElementPtr findPreOrder(IGUIElement* start, const Match& match) {
  if (match(start)) return start;
  for (const IGUIElementPtr& child : start->getChildren())
    if (IGUIElementPtr found = findPreOrder(child.get(), match)) return found;
  return nullptr;
}

}  // namespace

IGUIElementPtr CGUIEnvironment::findElementById(s32 id, IGUIElement* start) {
  return findPreOrder(start ? start : this, [id](IGUIElement* e) { return e->getID() == id; });
}

// A null name is searched for as the empty name, so it matches the first element that has no name.
// A null start searches from the root.
IGUIElementPtr CGUIEnvironment::findElementByName(const char* name, IGUIElement* start) {
  const std::string wanted = name ? name : "";
  return findPreOrder(start ? start : this, [&wanted](IGUIElement* e) { return wanted == e->getName(); });
}

IGUISpriteBankPtr CGUIEnvironment::getSpriteBank(const char* fileName) {
  std::string key = fileName ? fileName : "";
  core::makeLower(key);
  auto it = findNamed(mBanks, key);
  if (it != mBanks.end()) return it->second;
  if (!mFileSystem || !mFileSystem->existFile(key))
    os::logWithHint("Could not load sprite bank because the file does not exist", fileName ? fileName : "",
                    ELL_ERROR);
  return nullptr;
}

IGUISpriteBankPtr CGUIEnvironment::addSpriteBank(const char* name) {
  const std::string key = name ? name : "";
  // A name already taken gives null, not the existing bank.
  if (findNamed(mBanks, key) != mBanks.end()) return nullptr;
  IGUISpriteBankPtr bank(new CGUISpriteBank(this));
  insertNamed(mBanks, key, bank);
  return bank;
}

// ---- drawing and tooltips ----

void CGUIEnvironment::drawAll() {
  if (mDriver) {
    // The size is checked at each call, so a resized screen or another render target reaches the
    // elements before they are drawn.
    const core::rect<s32> screen = screenRect();
    // Only the lower right corner is compared and moved; the root's upper left corner stays where
    // the constructor put it.
    if (screen.LowerRightCorner != mAbsoluteRect.LowerRightCorner) {
      mDesiredRect.LowerRightCorner = screen.LowerRightCorner;
      mAbsoluteClippingRect = mDesiredRect;
      mAbsoluteRect = mDesiredRect;
      updateAbsoluteRect();
    }
  }
  // Elements added since the tooltip appeared would otherwise come after it among the root's
  // children.
  if (mToolTip) bringToFront(mToolTip);
  draw();
  // Runs after the drawing, so a tooltip made in it is drawn for the first time by the next
  // drawAll.
  postRender(os::getTime());
}

// Makes a tooltip for the hovered element once mToolTipLaunchDelay has passed since
// mToolTipLastTime. None is made for the root, for an empty tooltip text, while one already
// exists, or without a tooltip font. The block uses mSkin untested because font can be non-null
// only when there is a skin.
void CGUIEnvironment::postRender(u32 timeMs) {
  IGUIFontPtr font = mSkin ? mSkin->getFont(EGDF_TOOLTIP) : nullptr;
  if (timeMs - mToolTipLastTime >= mToolTipLaunchDelay && mHovered && mHovered.get() != this && !mToolTip &&
      !mHovered->getToolTipText().empty() && font) {
    const core::stringw text = mHovered->getToolTipText();
    const core::dimension2d<u32> size = font->getDimension(text.c_str());
    // The static text wraps at its width less 6 pixels: narrower, the
    // tooltip would break its text onto a line below, over the pointer.
    const s32 w = static_cast<s32>(size.Width) + std::max(2 * mSkin->getSize(EGDS_TEXT_DISTANCE_X), 7);
    const s32 h = static_cast<s32>(size.Height) + 2 * mSkin->getSize(EGDS_TEXT_DISTANCE_Y);
    const s32 x = mLastHoveredPosition.X, y = mLastHoveredPosition.Y;
    // The box sits just above the pointer. With the pointer at (100, 50), w = 40 and h = 12, it
    // spans (100, 37) to (140, 48), which leaves the pointer itself uncovered.
    core::rect<s32> r(x, y - h - 1, x + w, y - 2);
    const core::rect<s32>& bounds = mAbsoluteRect;
    // A tooltip larger than the screen stays where it was computed.
    if (r.getWidth() <= bounds.getWidth() && r.getHeight() <= bounds.getHeight()) {
      core::position2d<s32> shift(0, 0);
      // Moves the box back from the right and bottom edges first; the next step does the same for
      // the left and top edges. On a root 800 wide, a box from 780 to 840 is shifted by -40 to 740
      // to 800. With the pointer at y = 5 and h = 12, the box from -8 to 3 is then shifted down by
      // 8.
      shift.X -= std::max(0, r.LowerRightCorner.X - bounds.LowerRightCorner.X);
      shift.Y -= std::max(0, r.LowerRightCorner.Y - bounds.LowerRightCorner.Y);
      r += shift;
      shift = core::position2d<s32>(std::max(0, bounds.UpperLeftCorner.X - r.UpperLeftCorner.X),
                                    std::max(0, bounds.UpperLeftCorner.Y - r.UpperLeftCorner.Y));
      r += shift;
    }
    mToolTip = addStaticText(text.c_str(), r, true, true, this, -1, true);
    mToolTip->setOverrideColor(mSkin->getColor(EGDC_TOOLTIP));
    mToolTip->setBackgroundColor(mSkin->getColor(EGDC_TOOLTIP_BACKGROUND));
    mToolTip->setOverrideFont(font);
    // Marks the tooltip as part of the environment's own workings, so writeElement leaves it out
    // of a saved GUI file.
    mToolTip->setSubElement(true);
    core::rect<s32> placed = mToolTip->getRelativeRect();
    // The height is taken from the finished label, because its text height is known only after the
    // font is set and the text broken into lines.
    placed.LowerRightCorner.Y = placed.UpperLeftCorner.Y + mToolTip->getTextHeight();
    mToolTip->setRelativeRect(placed);
  }
  IGUIElement::postRender(timeMs);
}

// ---- input routing ----

bool CGUIEnvironment::OnEvent(const tbx::CoreEvent& event) {
  // An element that does not handle an event passes it up to the root,
  // which must not route it a second time.
  if (!mEventStack.empty() && mEventStack.back() == &event) return false;
  // The stack holds the addresses of the events being routed, and only the top one is compared. A
  // different event raised by a handler is therefore still routed in a nested call. Each push
  // needs its pop before the function returns, or later comparisons would meet a stale address.
  mEventStack.push_back(&event);
  bool handled = false;
  const s32 type = event.mType;
  if (type == getGUIEventType()) {
    // A GUI event that no element handled leaves the GUI here, through the global event manager.
    // Without a manager it counts as not handled.
    if (tbx::EventManager* manager = tbx::GetEventManager())
      handled = manager->SendEvent(const_cast<tbx::CoreEvent&>(event));
  } else if (type >= tbx::IET_MOUSE_BTN_DOWN && type <= tbx::IET_MOUSE_WHEEL) {
    handled = routeMouse(static_cast<const tbx::MouseEvent&>(event));
  } else if (type >= tbx::IET_TOUCHPAD_BEGAN && type <= tbx::IET_TOUCHPAD_ENDED) {
    const auto& touch = static_cast<const tbx::TouchEvent&>(event);
    // Touches take the path of the mouse: began becomes button down, moved becomes a move, and the
    // remaining type, ended, becomes button up.
    tbx::MouseEvent mouse(type == tbx::IET_TOUCHPAD_BEGAN   ? tbx::IET_MOUSE_BTN_DOWN
                          : type == tbx::IET_TOUCHPAD_MOVED ? tbx::IET_MOUSE_MOVED
                                                            : tbx::IET_MOUSE_BTN_UP);
    // Button 0 is the one routeMouse lets change the focus, so a touch focuses the element under
    // it.
    mouse.mButton = 0;
    mouse.mPosition = touch.mPosition;
    // The elements receive the mouse event: it is on the stack as well.
    mEventStack.push_back(&mouse);
    handled = routeMouse(mouse);
    mEventStack.pop_back();
  } else if (type == tbx::IET_KEY_PRESSED || type == tbx::IET_KEY_RELEASED) {
    handled = routeKey(static_cast<const tbx::KeyboardEvent&>(event));
  }
  mEventStack.pop_back();
  return handled;
}

// Updates the hovered element first, because both the focus change and the delivery below depend
// on it. The focused element gets the event before the hovered one, which is what lets it follow a
// drag beyond its own area.
bool CGUIEnvironment::routeMouse(const tbx::MouseEvent& event) {
  updateHoveredElement(core::position2d<s32>(event.mPosition.x, event.mPosition.y));
  // A press on another element moves the focus to it. A press on the bare root ends in setFocus
  // with the root, which clears the focus. If a handler refuses the change, the old focus stays
  // and receives the press.
  if (event.mType == tbx::IET_MOUSE_BTN_DOWN && event.mButton == 0 && ((mHovered && mHovered != mFocus) || !mFocus))
    setFocus(mHovered.get());
  // The receiver is held until its call returns: it may remove itself.
  if (const IGUIElementPtr focus = mFocus) {
    if (focus->OnEvent(event)) return true;
    // If the focus is still set after an unhandled call, the event ends here and the hovered
    // element does not see it. It goes on to the hovered element only when there was no focus or
    // the call gave it up.
    if (mFocus) return false;
  }
  if (const IGUIElementPtr hovered = mHovered) return hovered->OnEvent(event);
  return false;
}

// The cycle key moves the focus on press only; its release goes to the focused element like any
// other key.
bool CGUIEnvironment::routeKey(const tbx::KeyboardEvent& event) {
  if (event.mType == tbx::IET_KEY_PRESSED && event.mKeyCode == KEY_FOCUS_CYCLE) {
    const IGUIElementPtr next =
        getNextElement((event.mModifiers & MODIFIER_REVERSE) != 0, (event.mModifiers & MODIFIER_GROUP) != 0);
    // When there is no other element to go to, or a handler refuses the change, the key falls
    // through to the focused element.
    if (next && next != mFocus && setFocus(next.get())) return true;
  }
  if (const IGUIElementPtr focus = mFocus) return focus->OnEvent(event);
  return false;
}

// Records the pointer's position, which postRender uses to place the tooltip, and tells the
// elements when the hover moves. When nothing lies under the point, or the same element as before,
// no event is sent and the tooltip is left alone.
void CGUIEnvironment::updateHoveredElement(const core::position2d<s32>& position) {
  // Held because the element has to receive its "left" event after mHovered already points
  // elsewhere.
  const IGUIElementPtr previous = mHovered;
  mLastHoveredPosition = position;
  mHovered = findElementAt(position);
  if (!mHovered || mHovered == previous) return;
  const u32 now = os::getTime();
  if (previous) sendGUIEvent(previous.get(), previous.get(), nullptr, EGEK_ELEMENT_LEFT);
  if (mToolTip) {
    mToolTip->remove();
    mToolTip = nullptr;
    mToolTipLastTime += 500;
  } else if (now - mToolTipLastTime >= mToolTipLastTime) {
    // Long after the last launch the delay starts now; soon after it the
    // next tooltip comes sooner.
    mToolTipLastTime = now;
  } else {
    mToolTipLastTime += 500;
  }
  // A second counted pointer keeps the receiver alive even if its handler changes mHovered.
  const IGUIElementPtr hovered = mHovered;
  sendGUIEvent(hovered.get(), hovered.get(), nullptr, EGEK_ELEMENT_HOVERED);
}

// Finds the next stop in tab order, or the next tab group when group is set. The closest stop
// after the current order wins; failing that, the first one found is used, which makes the cycle
// start over. Without a group to go to, the root is returned, and setFocus takes that as clearing
// the focus.
IGUIElementPtr CGUIEnvironment::getNextElement(bool reverse, bool group) {
  IGUIElement* startGroup = mFocus ? mFocus->findTabGroup() : nullptr;
  // -1 means that there is no current order. It stays so when nothing has the focus, or when the
  // focus is on a tab group itself and its members are to be walked.
  s32 startOrder = -1;
  if (group && startGroup) {
    startOrder = startGroup->getTabOrder();
  } else if (!group && mFocus && !mFocus->isTabGroup()) {
    startOrder = mFocus->getTabOrder();
    // A focused element without an order of its own takes that of the nearest ancestor that has
    // one. For example, an inner part with order -1 in a control with order 3 continues from 3.
    for (IGUIElement* e = mFocus->getParent(); startOrder == -1 && e; e = e->getParent())
      startOrder = e->getTabOrder();
  }
  // Moving between groups searches the whole tree; moving within a group stays below the group of
  // the focused element.
  IGUIElement* start = group || !startGroup ? this : startGroup;
  IGUIElementPtr first, closest;
  start->findNextTabStop(startOrder, reverse, group, first, closest);
  if (closest) return closest;
  if (first) return first;
  return group ? IGUIElementPtr(this) : nullptr;
}

// ---- add operations ----

IGUIElement* CGUIEnvironment::dialogParent(IGUIElement* parent, bool modal) {
  // Resolves a null parent to the root, so callers can pass theirs on untested. For a modal dialog
  // a new modal screen is put between the parent and the dialog, and the dialog becomes the
  // screen's child.
  if (!parent) parent = this;
  if (!modal) return parent;
  // The parent holds the screen among its children.
  const IGUIElementPtr screen(new CGUIModalScreen(this, parent, -1));
  return screen.get();
}

// As in the other add operations, a null parent means the root. Null texts are not passed on, so
// the button keeps the values it was constructed with.
IGUIButtonPtr CGUIEnvironment::addButton(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                         const wchar_t* text, const wchar_t* toolTipText) {
  IGUIButtonPtr button(new CGUIButton(this, parent ? parent : this, id, rectangle));
  if (text) button->setText(text);
  if (toolTipText) button->setToolTipText(toolTipText);
  return button;
}

IGUIWindowPtr CGUIEnvironment::addWindow(const core::rect<s32>& rectangle, bool modal, const wchar_t* text,
                                         IGUIElement* parent, s32 id) {
  IGUIWindowPtr window(new CGUIWindow(this, dialogParent(parent, modal), id, rectangle));
  if (text) window->setText(text);
  return window;
}

IGUIElementPtr CGUIEnvironment::addModalScreen(IGUIElement* parent) {
  return new CGUIModalScreen(this, parent ? parent : this, -1);
}

IGUIWindowPtr CGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal, s32 flags,
                                             IGUIElement* parent, s32 id) {
  // The box takes its size from the skin, so without one there is no message box and null is
  // returned.
  if (!mSkin) return nullptr;
  if (!parent) parent = this;
  const core::rect<s32>& area = parent->getAbsoluteRect();
  const s32 w = mSkin->getSize(EGDS_MESSAGE_BOX_WIDTH), h = mSkin->getSize(EGDS_MESSAGE_BOX_HEIGHT);
  // Centres the box in the parent, in coordinates relative to it. With a parent of 800 by 600 and
  // a box of 300 by 100, the upper left corner is at (250, 250). A box larger than its parent
  // starts at a negative position.
  const s32 x = (area.getWidth() - w) / 2, y = (area.getHeight() - h) / 2;
  return new CGUIMessageBox(this, caption, text, flags, dialogParent(parent, modal), id,
                            core::rect<s32>(x, y, x + w, y + h));
}

IGUIScrollBarPtr CGUIEnvironment::addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                               IGUIElement* parent, s32 id) {
  return new CGUIScrollBar(horizontal, this, parent ? parent : this, id, rectangle);
}

IGUIImagePtr CGUIEnvironment::addImage(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                       const wchar_t* text) {
  IGUIImagePtr image(new CGUIImage(this, parent ? parent : this, id, rectangle));
  if (text) image->setText(text);
  return image;
}

IGUIImagePtr CGUIEnvironment::addImage(video::ITexture* texture, core::position2d<s32> position,
                                       bool useAlphaChannel, IGUIElement* parent, s32 id, const wchar_t* text) {
  // The image is as large as its texture; without a texture it is an element of size 0 by 0 that
  // can be given one later.
  const core::dimension2d<s32> size =
      texture ? core::dimension2d<s32>(texture->getWidth(), texture->getHeight()) : core::dimension2d<s32>(0, 0);
  IGUIImagePtr image(new CGUIImage(this, parent ? parent : this, id, core::rect<s32>(position, size)));
  if (text) image->setText(text);
  if (useAlphaChannel) image->setUseAlphaChannel(true);
  if (texture) image->setImage(video::ITexturePtr(texture));
  return image;
}

IGUICheckBoxPtr CGUIEnvironment::addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent,
                                             s32 id, const wchar_t* text) {
  IGUICheckBoxPtr box(new CGUICheckBox(checked, this, parent ? parent : this, id, rectangle));
  if (text) box->setText(text);
  return box;
}

IGUIListBoxPtr CGUIEnvironment::addListBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                           bool drawBackground) {
  IGUIListBoxPtr box(new CGUIListBox(this, parent ? parent : this, id, rectangle, true, drawBackground, false));
  // The skin's sprite bank comes first, then that of the built-in font if it is a bitmap font. If
  // neither exists, the list box is returned without a bank being set.
  IGUISpriteBankPtr bank = mSkin ? mSkin->getSpriteBank() : nullptr;
  if (!bank) {
    const IGUIFontPtr font = getBuiltInFont();
    if (auto* bitmap = dynamic_cast<CGUIFont*>(font.get()); bitmap && font->getFontKind() == EGFT_BITMAP)
      bank = bitmap->getSpriteBank();
  }
  if (bank) box->setSpriteBank(bank);
  return box;
}
IGUIMeshViewerPtr CGUIEnvironment::addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                                 const wchar_t* text) {
  IGUIMeshViewerPtr viewer(new CGUIMeshViewer(this, parent ? parent : this, id, rectangle));
  if (text) viewer->setText(text);
  return viewer;
}
IGUIFileOpenDialogPtr CGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal, IGUIElement* parent,
                                                         s32 id) {
  return new CGUIFileOpenDialog(title, this, dialogParent(parent, modal), id);
}
IGUIColorSelectDialogPtr CGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal, IGUIElement* parent,
                                                               s32 id) {
  return new CGUIColorSelectDialog(title, this, dialogParent(parent, modal), id);
}
IGUIEditBoxPtr CGUIEnvironment::addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                           IGUIElement* parent, s32 id) {
  return new CGUIEditBox(text, border, this, parent ? parent : this, id, rectangle);
}
IGUISpinBoxPtr CGUIEnvironment::addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle, IGUIElement* parent,
                                           s32 id) {
  return new CGUISpinBox(text, this, parent ? parent : this, id, rectangle);
}
IGUIInOutFaderPtr CGUIEnvironment::addInOutFader(const core::rect<s32>* rectangle, IGUIElement* parent, s32 id) {
  // A null rectangle makes the fader cover the whole screen or render target.
  return new CGUIInOutFader(this, parent ? parent : this, id, rectangle ? *rectangle : screenRect());
}
IGUITabControlPtr CGUIEnvironment::addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent,
                                                bool fillBackground, bool border, s32 id) {
  return new CGUITabControl(this, parent ? parent : this, rectangle, fillBackground, border, id);
}
IGUITabPtr CGUIEnvironment::addTab(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id) {
  return new CGUITab(-1, this, parent ? parent : this, rectangle, id);
}
IGUIContextMenuPtr CGUIEnvironment::addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id) {
  return new CGUIContextMenu(this, parent ? parent : this, id, rectangle, true, true);
}
IGUIContextMenuPtr CGUIEnvironment::addMenu(IGUIElement* parent, s32 id) {
  if (!parent) parent = this;
  // Only the parent's width and height are used: the menu's rectangle is relative to the parent
  // and so starts at (0, 0) wherever the parent lies.
  const core::rect<s32>& area = parent->getAbsoluteRect();
  return new CGUIMenu(this, parent, id, core::rect<s32>(0, 0, area.getWidth(), area.getHeight()));
}
IGUIToolBarPtr CGUIEnvironment::addToolbar(IGUIElement* parent, s32 id) {
  return new CGUIToolBar(this, parent ? parent : this, id, core::rect<s32>(0, 0, 10, 10));
}
IGUIComboBoxPtr CGUIEnvironment::addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id) {
  return new CGUIComboBox(this, parent ? parent : this, id, rectangle);
}
IGUITablePtr CGUIEnvironment::addTable(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                       bool drawBackground) {
  return new CGUITable(this, parent ? parent : this, id, rectangle, true, drawBackground, false);
}

IGUIStaticTextPtr CGUIEnvironment::addStaticText(const wchar_t* text, const core::rect<s32>& rectangle,
                                                 bool border, bool wordWrap, IGUIElement* parent, s32 id,
                                                 bool fillBackground) {
  IGUIStaticTextPtr label(
      new CGUIStaticText(text, border, this, parent ? parent : this, id, rectangle, fillBackground));
  label->setWordWrap(wordWrap);
  return label;
}

// ---- element factories ----

IGUIElementFactoryPtr CGUIEnvironment::getDefaultElementFactory() const {
  return mFactories.empty() ? nullptr : mFactories.front();
}

void CGUIEnvironment::addElementFactory(const IGUIElementFactoryPtr& factory) {
  // A null factory is ignored, which lets addElement call each entry untested.
  if (factory) mFactories.push_back(factory);
}

IGUIElementFactoryPtr CGUIEnvironment::getElementFactory(u32 index) const {
  return index < mFactories.size() ? mFactories[index] : nullptr;
}

// Asks the factories in the order they were added, and the first one that returns an element wins.
// A later factory therefore cannot replace a type that the built-in one makes. Null means that no
// factory knows the type.
IGUIElementPtr CGUIEnvironment::addElement(const char* typeName, IGUIElement* parent) {
  if (!parent) parent = this;
  // A factory may add factories while it creates: index, do not iterate.
  for (size_t i = 0; i < mFactories.size(); ++i) {
    // Held by a counted pointer of its own, because growth of the vector during the call would
    // move its entries.
    const IGUIElementFactoryPtr factory = mFactories[i];
    if (IGUIElementPtr element = factory->addElement(typeName, parent)) return element;
  }
  return nullptr;
}

// ---- GUI file ----

void CGUIEnvironment::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  // Without a skin no attribute is written, and writeElement then leaves out the root's tag and
  // writes only the children.
  if (!mSkin) return;
  out->addEnum("Skin", mSkin->getType(), getSkinTypeNames());
  mSkin->serializeAttributes(out, options);
}

void CGUIEnvironment::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  if (in->existsAttribute("Skin")) {
    const s32 type = in->getAttributeAsEnumeration("Skin", getSkinTypeNames());
    // A new skin is made only when the type differs. Otherwise the current one is kept and the
    // attributes that follow are read into it.
    if (!mSkin || mSkin->getType() != type) setSkin(createSkin(type));
    mSkin->deserializeAttributes(in, options);
  }
  // The root's rectangle follows the screen, so it is set again whatever the attributes held.
  mRelativeRect = mAbsoluteRect = screenRect();
}

bool CGUIEnvironment::saveGUI(const char* fileName, IGUIElement* start) {
  io::IWriteFilePtr file = mFileSystem ? mFileSystem->createAndWriteFile(fileName, false) : nullptr;
  return file && saveGUI(file, start);
}

// Goes through CCheckedWriteFile because the writer's calls do not tell whether the bytes arrived.
// The result is true only if no write fell short. A null start saves the whole GUI, including the
// environment's own attributes.
bool CGUIEnvironment::saveGUI(const io::IWriteFilePtr& file, IGUIElement* start) {
  if (!file) return false;
  boost::intrusive_ptr<CCheckedWriteFile> checked(new CCheckedWriteFile(file));
  io::IXMLWriterPtr writer =
      mFileSystem ? mFileSystem->createXMLWriter(checked) : io::IXMLWriterPtr(new io::CXMLWriter(checked, false));
  if (!writer) return false;
  writer->writeXMLHeader();
  writeElement(writer.get(), start ? start : this);
  // The writer is released before the flush and the check, so that anything it still writes on its
  // destruction is counted too.
  writer = nullptr;
  checked->flush();
  return !checked->failed();
}

// Writes an element's tag, its attributes and then its children inside that tag, in list order. An
// element that yields no attributes gets no tag, and its children then appear directly at the
// level of its parent.
void CGUIEnvironment::writeElement(io::IXMLWriter* writer, IGUIElement* element) {
  if (!writer || !element) return;
  boost::intrusive_ptr<io::CAttributes> attributes = newAttributes(false);
  element->serializeAttributes(attributes.get());
  const bool written = attributes->getAttributeCount() != 0;
  const wchar_t* name = element == this ? L"orvane_gui" : L"element";
  if (written) {
    const char* typeName = element->getTypeName();
    // Widens the type name character by character, which is right for the ASCII names that
    // readElementAt narrows again in the same way.
    const std::wstring type(typeName, typeName + std::strlen(typeName));
    if (element == this)
      writer->writeElement(name, false);
    else
      writer->writeElement(name, false, L"type", type.c_str());
    writer->writeLineBreak();
    writer->writeLineBreak();
    io::CXMLAttributesWriter attributeWriter(writer, true);
    attributeWriter.write(attributes.get());
    writer->writeLineBreak();
  }
  for (const IGUIElementPtr& child : element->getChildren())
    if (!child->isSubElement()) writeElement(writer, child.get());
  if (written) {
    writer->writeClosingTag(name);
    writer->writeLineBreak();
    writer->writeLineBreak();
  }
}

bool CGUIEnvironment::loadGUI(const char* fileName, IGUIElement* parent) {
  io::IReadFilePtr file = mFileSystem ? mFileSystem->createAndOpenFile(fileName) : nullptr;
  if (!file) {
    os::logWithHint("Unable to open gui file", fileName ? fileName : "", ELL_ERROR);
    return false;
  }
  return loadGUI(file, parent);
}

// Reads nodes until the file ends and hands each one to readElement, which consumes the subtree
// below it. True means only that the file could be read as XML: elements of unknown type are
// logged and do not make the load fail.
bool CGUIEnvironment::loadGUI(const io::IReadFilePtr& file, IGUIElement* parent) {
  if (!file) {
    os::log("Unable to open GUI file", ELL_ERROR);
    return false;
  }
  boost::intrusive_ptr<io::IXMLReader> reader =
      mFileSystem ? mFileSystem->createXMLReader(file) : io::createWideXMLReader(file);
  if (!reader) {
    os::logWithHint("GUI is not a valid XML file", file->getFileName(), ELL_ERROR);
    return false;
  }
  // Reset for each load, so that the message about nesting appears at most once per file.
  mReportedDepth = false;
  while (reader->read()) readElement(reader.get(), parent);
  return true;
}

void CGUIEnvironment::readElement(io::IXMLReader* reader, IGUIElement* parent) {
  readElementAt(reader, parent, 0);
}

// Creates the element for the node the reader stands on, then reads on to the matching end tag,
// calling itself for nested elements. Reader and recursion move together: each call must consume
// exactly its own subtree, or the caller would go on at the wrong level.
void CGUIEnvironment::readElementAt(io::IXMLReader* reader, IGUIElement* parent, s32 depth) {
  if (!reader) return;
  const io::EXML_NODE kind = reader->getNodeType();
  if (kind == io::EXN_NONE || kind == io::EXN_ELEMENT_END || kind == io::EXN_UNKNOWN) return;
  // A hostile file could otherwise nest elements until the stack runs out.
  if (depth >= MAX_FILE_DEPTH) {
    if (!mReportedDepth) {
      mReportedDepth = true;
      os::log("GUI file nests elements too deeply; the deeper ones are skipped", ELL_ERROR);
    }
    skipElement(reader);
    return;
  }
  IGUIElementPtr current;
  const std::wstring nodeName = reader->getNodeName();
  // The environment takes the root tag's attributes itself only when the GUI is loaded without a
  // parent. Loading below a given parent thus leaves the environment's skin alone.
  if (!parent && nodeName == L"orvane_gui") {
    current = this;
  } else if (nodeName == L"element") {
    const std::wstring wideType = reader->getAttributeValueSafe(L"type");
    std::string type;
    for (const wchar_t c : wideType) type.push_back(static_cast<char>(c));
    current = addElement(type.c_str(), parent);
    if (!current) os::logWithHint("Could not create GUI element of unknown type", type.c_str(), ELL_INFORMATION);
  }
  while (reader->read()) {
    const io::EXML_NODE node = reader->getNodeType();
    const std::wstring name = reader->getNodeName();
    if (node == io::EXN_ELEMENT) {
      if (name == L"attributes") {
        boost::intrusive_ptr<io::CAttributes> attributes = newAttributes(true);
        io::CXMLAttributesReader attributeReader(reader, true);
        // The attributes are read even when no element could be created, since the reader has to
        // get past them.
        attributeReader.read(attributes.get());
        if (current) current->deserializeAttributes(attributes.get());
      } else if (name == L"element" || name == L"orvane_gui") {
        readElementAt(reader, current.get(), depth + 1);
      } else {
        const std::string narrow(name.begin(), name.end());
        os::logWithHint("Found unknown element in orvane GUI file", narrow.c_str(), ELL_INFORMATION);
      }
    } else if (node == io::EXN_ELEMENT_END && (name == L"element" || name == L"orvane_gui")) {
      // This is the end of the element this call was made for: the end tags of nested ones are
      // consumed by the nested calls.
      return;
    }
  }
}

boost::intrusive_ptr<io::CAttributes> CGUIEnvironment::newAttributes(bool withTextures) const {
  // Textures are looked up only when attributes are read from a file and there is a driver; for
  // writing, the lookup stays null.
  video::ITextureLookup* textures = withTextures && mDriver ? mDriver->getTextureManager() : nullptr;
  if (mFileSystem) return mFileSystem->createEmptyAttributes(textures);
  return new io::CAttributes(video::ITextureLookupPtr(textures));
}

void CGUIEnvironment::skipElement(io::IXMLReader* reader) {
  s32 open = 1;
  while (open > 0 && reader->read()) {
    if (reader->getNodeType() == io::EXN_ELEMENT)
      ++open;
    else if (reader->getNodeType() == io::EXN_ELEMENT_END)
      --open;
  }
}

// ---- creation ----

IGUIEnvironmentPtr createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                        CPlatformServices* osOperator) {
  return new CGUIEnvironment(fileSystem, driver, osOperator);
}

// The environment made here has no file system, so getFont finds by name only fonts already
// cached, and loading or saving a GUI by file name fails. Loading from or saving to a file that is
// already open still works.
IGUIEnvironmentPtr createGUIEnvironment(video::IVideoDriver* driver, s32 skinType) {
  IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, driver, nullptr);
  // The constructor has already set a metallic skin, so another is made only when a different type
  // is asked for.
  if (environment->getSkin()->getType() != skinType) environment->setSkin(environment->createSkin(skinType));
  return environment;
}

}  // namespace orvane::gui
