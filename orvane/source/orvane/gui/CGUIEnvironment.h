// The engine's GUI environment: the root element with focus, hover and
// tooltips, the input router, the skin, fonts, sprite banks and element
// factories, the add operations and the GUI file.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CGUITrueTypeFont.h"
#include "orvane/CPlatformServices.h"
#include "orvane/gui/IGUIElementFactory.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/IFileSystem.h"

namespace orvane::gui {

// Is at once the environment and the root of its own element tree, so getRootElement returns this
// object and events that climb from child to parent end here. Events enter through OnEvent and are
// split between mouse and key routing, which work with the shared hovered and focused elements.
// Time enters through postRender, which uses the same hover state for the tooltip. Fonts, faces,
// sprite banks and factories are kept in flat lists owned by the object. The driver and the file
// system may both be absent, and the helpers allow for that.
class CGUIEnvironment : public IGUIEnvironment {
 public:
  // GUI files nest elements at most this deep; deeper ones are skipped.
  static constexpr s32 MAX_FILE_DEPTH = 64;

  // The three services come in as raw pointers and are kept in smart pointer members. The getters
  // hand out raw pointers again, which stay good only as long as somebody holds the service.
  CGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver, CPlatformServices* osOperator);
  ~CGUIEnvironment() override;

  void drawAll() override;
  bool setFocus(IGUIElement* element) override;
  // Returns a smart pointer by value, so the caller's copy keeps the element alive even if the
  // focus moves on while it is in use. The result is null while nothing has the focus.
  IGUIElementPtr getFocus() const override { return mFocus; }
  bool removeFocus(IGUIElement* element) override;
  bool hasFocus(const IGUIElement* element) const override;
  video::IVideoDriver* getVideoDriver() const override { return mDriver.get(); }
  // Can be null. CGUIFileOpenDialog, for example, stores the result unchecked and tests it before
  // each use.
  io::IFileSystem* getFileSystem() const override { return mFileSystem.get(); }
  CPlatformServices* getOSOperator() const override { return mOSOperator.get(); }
  void clear() override;
  IGUISkinPtr getSkin() const override { return mSkin; }
  // Stores whatever it is given, null included, so code that draws or picks icons has to test
  // getSkin. CGUIFileOpenDialog::fillListBox returns early when there is no skin.
  void setSkin(const IGUISkinPtr& skin) override { mSkin = skin; }
  IGUISkinPtr createSkin(s32 type) override;
  // The add operations give elements the id -1 by default, so several elements can share it and a
  // search for -1 does not single one out.
  IGUIElementPtr findElementById(s32 id, IGUIElement* start = nullptr) override;
  IGUIElementPtr findElementByName(const char* name, IGUIElement* start = nullptr) override;
  IGUIFontPtr getBuiltInFont() const override;
  IGUIFontPtr getFont(const io::IReadFilePtr& file) override;
  IGUIFontPtr getFont(const char* fileName) override;
  // The size is part of a font's identity but not of its face's. A face key f used at sizes 12 and
  // 18 is one face entry, f, and two font entries, f@12 and f@18.
  IGUIFontPtr getTrueTypeFont(const io::IReadFilePtr& file, u32 size) override;
  IGUIFontPtr getTrueTypeFont(const char* fileName, u32 size) override;
  bool removeTrueTypeFont(const io::IReadFilePtr& file, u32 size) override;
  bool removeTrueTypeFont(const char* fileName, u32 size) override;
  bool removeTrueTypeFace(const io::IReadFilePtr& file) override;
  bool removeTrueTypeFace(const char* fileName) override;
  IGUISpriteBankPtr getSpriteBank(const char* fileName) override;
  IGUISpriteBankPtr addSpriteBank(const char* name) override;
  IGUIElement* getRootElement() override { return this; }

  IGUIButtonPtr addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                           const wchar_t* text = nullptr, const wchar_t* toolTipText = nullptr) override;
  // A plain window is not modal unless asked, while the message box and the file and colour
  // dialogs are modal by default. When the flag is set, the parent comes from dialogParent and is
  // a modal screen, not the element that was passed in.
  IGUIWindowPtr addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                           IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIElementPtr addModalScreen(IGUIElement* parent) override;
  IGUIWindowPtr addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                               s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIScrollBarPtr addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1) override;
  IGUIImagePtr addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                          const wchar_t* text = nullptr) override;
  IGUIImagePtr addImage(video::ITexture* texture, core::position2d<s32> position, bool useAlphaChannel = true,
                          IGUIElement* parent = nullptr, s32 id = -1, const wchar_t* text = nullptr) override;
  IGUICheckBoxPtr addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                             s32 id = -1, const wchar_t* text = nullptr) override;
  IGUIListBoxPtr addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                            bool drawBackground = false) override;
  IGUIMeshViewerPtr addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                               const wchar_t* text = nullptr) override;
  IGUIFileOpenDialogPtr addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                   IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIColorSelectDialogPtr addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                IGUIElement* parent = nullptr, s32 id = -1) override;
  // The flags stand on both sides of the parent, and a pointer converts to bool without complaint.
  // A call with text, rectangle and parent alone therefore compiles, but takes the pointer as
  // border = true and leaves parent null. Spell out border and wordWrap whenever a parent is
  // given.
  IGUIStaticTextPtr addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                  bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  bool fillBackground = false) override;
  IGUIEditBoxPtr addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUISpinBoxPtr addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                            s32 id = -1) override;
  IGUIInOutFaderPtr addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                               s32 id = -1) override;
  IGUITabControlPtr addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                               bool fillBackground = false, bool border = true, s32 id = -1) override;
  IGUITabPtr addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIContextMenuPtr addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) override;
  IGUIContextMenuPtr addMenu(IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIToolBarPtr addToolbar(IGUIElement* parent = nullptr, s32 id = -1) override;
  IGUIComboBoxPtr addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                             s32 id = -1) override;
  IGUITablePtr addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        bool drawBackground = false) override;

  IGUIElementFactoryPtr getDefaultElementFactory() const override;
  void addElementFactory(const IGUIElementFactoryPtr& factory) override;
  // Factories are numbered from 0, so with three of them the indexes for getElementFactory are 0,
  // 1 and 2.
  u32 getElementFactoryCount() const override { return static_cast<u32>(mFactories.size()); }
  IGUIElementFactoryPtr getElementFactory(u32 index) const override;
  IGUIElementPtr addElement(const char* typeName, IGUIElement* parent = nullptr) override;

  bool saveGUI(const io::IWriteFilePtr& file, IGUIElement* start = nullptr) override;
  bool saveGUI(const char* fileName, IGUIElement* start = nullptr) override;
  bool loadGUI(const io::IReadFilePtr& file, IGUIElement* parent = nullptr) override;
  bool loadGUI(const char* fileName, IGUIElement* parent = nullptr) override;
  void writeElement(io::IXMLWriter* writer, IGUIElement* element) override;
  void readElement(io::IXMLReader* reader, IGUIElement* parent) override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  // The input router: framework events to the hovered and focused elements,
  // GUI events passed up to the root on to the framework's receivers.
  bool OnEvent(const tbx::CoreEvent& event) override;
  // Launches the tooltip, then passes the time to the children.
  void postRender(u32 timeMs) override;

  // The font list's names, in list order.
  std::vector<std::string> getFontNames() const;
  // The TrueType lists' keys, in list order ("name" and "name@size").
  std::vector<std::string> getTrueTypeFaceNames() const;
  std::vector<std::string> getTrueTypeFontNames() const;
  // Null while the pointer is over no element. Like getFocus, it returns an owning copy.
  IGUIElementPtr getHovered() const { return mHovered; }
  IGUIStaticTextPtr getToolTip() const { return mToolTip; }

 protected:
  void destroyEnvironment() override;

 private:
  // A plain vector of name and value pairs. The type enforces neither order nor unique names, so
  // code that inserts must search first and choose the place itself. Inserting or erasing may move
  // the entries, so do not hold a reference to one across such a change.
  template <class T>
  using NamedList = std::vector<std::pair<std::string, T>>;

  void loadBuiltInFont();
  // The TrueType cache under a face key and a font key.
  IGUIFontPtr findOrMakeTrueTypeFont(const std::string& faceKey, const std::string& fontKey, u32 size,
                              const std::function<bool(CGUITrueTypeFace&)>& load);
  // Takes the file and the file name side by side because the public removal exists in both forms;
  // byFile tells which one the caller used.
  bool removeTrueTypeFontEntry(const std::string& faceKey, const std::string& fontKey, u32 size, bool byFile,
                          const io::IReadFilePtr& file, const char* fileName);
  bool removeTrueTypeFaceEntry(const std::string& faceKey);
  // The screen: the current render target, (0, 0, 0, 0) without a driver.
  core::rect<s32> screenRect() const;
  bool routeMouse(const tbx::MouseEvent& event);
  bool routeKey(const tbx::KeyboardEvent& event);
  void updateHoveredElement(const core::position2d<s32>& position);
  IGUIElementPtr getNextElement(bool reverse, bool group);
  // Sends a GUI event of the kind to the element's OnEvent.
  static bool sendGUIEvent(IGUIElement* to, IGUIElement* caller, IGUIElement* element, s32 kind);
  // The parent of a window or dialog: the given one (the root when none),
  // or a new modal screen under it when modal.
  IGUIElement* dialogParent(IGUIElement* parent, bool modal);
  // Carries the nesting depth, for which the public readElement has no parameter, so that
  // MAX_FILE_DEPTH can be applied on the way down. A nested call has to pass a larger depth than
  // its own, or the limit would not take effect.
  void readElementAt(io::IXMLReader* reader, IGUIElement* parent, s32 depth);
  // Reads past the end of the element the reader stands on.
  static void skipElement(io::IXMLReader* reader);
  // Through the file system when there is one; with the driver's textures.
  boost::intrusive_ptr<io::CAttributes> newAttributes(bool withTextures) const;

  u32 mToolTipLastTime = 0;
  // In milliseconds, the unit of postRender's timeMs. With 1000, an element hovered since time
  // 5000 gets its tooltip at about 6000.
  u32 mToolTipLaunchDelay = 1000;
  IGUIStaticTextPtr mToolTip;
  std::vector<IGUIElementFactoryPtr> mFactories;
  NamedList<IGUIFontPtr> mFonts;
  // A struct and not a NamedList pair, because the size takes part in the ordering and needs a
  // field of its own.
  struct STrueTypeFontEntry {
    std::string Name;
    u32 Size;
    CGUITrueTypeFontPtr Font;
  };
  NamedList<CGUITrueTypeFacePtr> mTrueTypeFaces;
  // Sorted by name, then size.
  std::vector<STrueTypeFontEntry> mTrueTypeFonts;
  NamedList<IGUISpriteBankPtr> mBanks;
  // Members are destroyed in reverse order of declaration, so this reference is dropped before the
  // banks, fonts and faces declared above it, unless the destructor has emptied those lists by
  // then.
  boost::intrusive_ptr<video::IVideoDriver> mDriver;
  // An owning pointer, as is mFocus: an element taken out of the tree lives on while either still
  // points to it. Removing elements therefore has to reset both as well.
  IGUIElementPtr mHovered;
  IGUIElementPtr mFocus;
  core::position2d<s32> mLastHoveredPosition{0, 0};
  IGUISkinPtr mSkin;
  io::IFileSystemPtr mFileSystem;
  CPlatformServicesPtr mOSOperator;
  // Holds bare addresses of events that belong to the callers. An entry is good only while the
  // call that delivered the event is still running, so it must be taken off before that call
  // returns.
  std::vector<const tbx::CoreEvent*> mEventStack;
  bool mReportedDepth = false;
};

}  // namespace orvane::gui
