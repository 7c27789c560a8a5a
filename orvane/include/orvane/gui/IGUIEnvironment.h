// The GUI environment: the root of the element tree and the GUI's services.
// It keeps the focus and the hovered element, routes the framework's input
// events to the elements, shows tooltips, owns the skin, the fonts, the
// sprite banks and the element factories, creates elements and saves and
// loads GUI files.
//
// The environment has two reference counts. IGUIEnvironmentPtr counts the
// environment itself, and its last release destroys it. IGUIElementPtr to the
// root counts the root element, which the environment holds one reference of
// for good, so releasing element references never destroys the environment.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"

namespace orvane {
class CPlatformServices;
}

namespace orvane::video {
class IVideoDriver;
class ITexture;
}  // namespace orvane::video

namespace orvane::io {
class IFileSystem;
class IXMLWriter;
template <class CharT>
class IXMLReaderT;
}  // namespace orvane::io

namespace orvane::gui {

class IGUIElementFactory;
class IGUIStaticText;
using IGUIElementFactoryPtr = boost::intrusive_ptr<IGUIElementFactory>;
using IGUIStaticTextPtr = boost::intrusive_ptr<IGUIStaticText>;
// The controls' interfaces (each in its own header).
class IGUIButton;
class IGUIWindow;
class IGUIScrollBar;
class IGUICheckBox;
class IGUIImage;
class IGUIMeshViewer;
class IGUIFileOpenDialog;
class IGUIColorSelectDialog;
class IGUIListBox;
class IGUIInOutFader;
class IGUIToolBar;
class IGUITable;
class IGUIEditBox;
class IGUISpinBox;
class IGUIContextMenu;
class IGUITab;
class IGUITabControl;
class IGUIComboBox;
using IGUIButtonPtr = boost::intrusive_ptr<IGUIButton>;
using IGUIWindowPtr = boost::intrusive_ptr<IGUIWindow>;
using IGUIScrollBarPtr = boost::intrusive_ptr<IGUIScrollBar>;
using IGUICheckBoxPtr = boost::intrusive_ptr<IGUICheckBox>;
using IGUIImagePtr = boost::intrusive_ptr<IGUIImage>;
using IGUIMeshViewerPtr = boost::intrusive_ptr<IGUIMeshViewer>;
using IGUIFileOpenDialogPtr = boost::intrusive_ptr<IGUIFileOpenDialog>;
using IGUIColorSelectDialogPtr = boost::intrusive_ptr<IGUIColorSelectDialog>;
using IGUIListBoxPtr = boost::intrusive_ptr<IGUIListBox>;
using IGUIInOutFaderPtr = boost::intrusive_ptr<IGUIInOutFader>;
using IGUIToolBarPtr = boost::intrusive_ptr<IGUIToolBar>;
using IGUITablePtr = boost::intrusive_ptr<IGUITable>;
using IGUIEditBoxPtr = boost::intrusive_ptr<IGUIEditBox>;
using IGUISpinBoxPtr = boost::intrusive_ptr<IGUISpinBox>;
using IGUIContextMenuPtr = boost::intrusive_ptr<IGUIContextMenu>;
using IGUITabPtr = boost::intrusive_ptr<IGUITab>;
using IGUITabControlPtr = boost::intrusive_ptr<IGUITabControl>;
using IGUIComboBoxPtr = boost::intrusive_ptr<IGUIComboBox>;

class IGUIEnvironment : public IGUIElement {
 public:
  explicit IGUIEnvironment(const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_ELEMENT, this, nullptr, 0, rectangle) {}

  // The environment's own count (see the file comment).
  void grabEnvironment() const { mEnvironmentCount.grab(); }
  // True when this release destroyed the environment.
  bool dropEnvironment() const {
    if (!mEnvironmentCount.release()) return false;
    const_cast<IGUIEnvironment*>(this)->destroyEnvironment();
    return true;
  }
  int32_t getEnvironmentReferenceCount() const { return mEnvironmentCount.getReferenceCount(); }

  // Resizes the root to the screen when that changed, draws the tree and
  // launches the tooltip.
  virtual void drawAll() = 0;
  // False when the element already has the focus or a focus event was
  // vetoed. The root (or null) clears the focus.
  virtual bool setFocus(IGUIElement* element) = 0;
  virtual IGUIElementPtr getFocus() const = 0;
  // Clears the focus, whichever element holds it; false when the focus is the
  // element and refuses to lose it.
  virtual bool removeFocus(IGUIElement* element) = 0;
  virtual bool hasFocus(const IGUIElement* element) const = 0;
  // Not counted; may be null.
  virtual video::IVideoDriver* getVideoDriver() const = 0;
  virtual io::IFileSystem* getFileSystem() const = 0;
  virtual CPlatformServices* getOSOperator() const = 0;
  // Removes every child of the root; the focus and hover go without events.
  virtual void clear() = 0;
  virtual IGUISkinPtr getSkin() const = 0;
  virtual void setSkin(const IGUISkinPtr& skin) = 0;
  // A skin of the type (EGUI_SKIN_TYPE) with the built-in font; not installed.
  virtual IGUISkinPtr createSkin(s32 type) = 0;
  // Depth first, parents before children, from the start (the root when
  // null); null when nothing matches.
  virtual IGUIElementPtr findElementById(s32 id, IGUIElement* start = nullptr) = 0;
  virtual IGUIElementPtr findElementByName(const char* name, IGUIElement* start = nullptr) = 0;
  virtual IGUIFontPtr getBuiltInFont() const = 0;
  // The font cache: each font file is loaded once and handed out again.
  // Bitmap fonts by open file (filed under its name) or by file name (filed
  // lower-cased; an XML bitmap font or an image); null when none loads.
  virtual IGUIFontPtr getFont(const io::IReadFilePtr& file) = 0;
  virtual IGUIFontPtr getFont(const char* fileName) = 0;
  // TrueType fonts (EGFT_TRUETYPE) of a pixel size: one face per file, one
  // font per file and size.
  virtual IGUIFontPtr getTrueTypeFont(const io::IReadFilePtr& file, u32 size) = 0;
  virtual IGUIFontPtr getTrueTypeFont(const char* fileName, u32 size) = 0;
  // True when an entry was removed; removing a file's last size also
  // removes its face. Removed fonts live on while someone holds them.
  virtual bool removeTrueTypeFont(const io::IReadFilePtr& file, u32 size) = 0;
  virtual bool removeTrueTypeFont(const char* fileName, u32 size) = 0;
  // False while a cached font of any size uses the face.
  virtual bool removeTrueTypeFace(const io::IReadFilePtr& file) = 0;
  virtual bool removeTrueTypeFace(const char* fileName) = 0;
  // A bank added under the lower-cased name; null otherwise.
  virtual IGUISpriteBankPtr getSpriteBank(const char* fileName) = 0;
  // A new, empty bank registered under the name; null when the name is taken.
  virtual IGUISpriteBankPtr addSpriteBank(const char* name) = 0;
  virtual IGUIElement* getRootElement() = 0;

  // The add operations: a null parent is the root. Kinds whose element class
  // this build does not have yet give null and log once. A modal window or
  // dialog stands on a modal screen made under the parent first; a message
  // box needs a skin.
  virtual IGUIButtonPtr addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                   s32 id = -1, const wchar_t* text = nullptr,
                                   const wchar_t* toolTipText = nullptr) = 0;
  virtual IGUIWindowPtr addWindow(const core::rect<s32>& rectangle, bool modal = false,
                                   const wchar_t* text = nullptr, IGUIElement* parent = nullptr,
                                   s32 id = -1) = 0;
  virtual IGUIElementPtr addModalScreen(IGUIElement* parent) = 0;
  virtual IGUIWindowPtr addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                       s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIScrollBarPtr addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                      IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIImagePtr addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                  s32 id = -1, const wchar_t* text = nullptr) = 0;
  virtual IGUIImagePtr addImage(video::ITexture* texture, core::position2d<s32> position,
                                  bool useAlphaChannel = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr) = 0;
  virtual IGUICheckBoxPtr addCheckBox(bool checked, const core::rect<s32>& rectangle,
                                     IGUIElement* parent = nullptr, s32 id = -1,
                                     const wchar_t* text = nullptr) = 0;
  virtual IGUIListBoxPtr addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                    s32 id = -1, bool drawBackground = false) = 0;
  virtual IGUIMeshViewerPtr addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                       s32 id = -1, const wchar_t* text = nullptr) = 0;
  virtual IGUIFileOpenDialogPtr addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                           IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIColorSelectDialogPtr addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIStaticTextPtr addStaticText(const wchar_t* text, const core::rect<s32>& rectangle,
                                          bool border = false, bool wordWrap = true,
                                          IGUIElement* parent = nullptr, s32 id = -1,
                                          bool fillBackground = false) = 0;
  virtual IGUIEditBoxPtr addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUISpinBoxPtr addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
  // Without a rectangle the fader covers the screen.
  virtual IGUIInOutFaderPtr addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                                       s32 id = -1) = 0;
  virtual IGUITabControlPtr addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                       bool fillBackground = false, bool border = true, s32 id = -1) = 0;
  virtual IGUITabPtr addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) = 0;
  // The menu takes the focus and closes when it loses it.
  virtual IGUIContextMenuPtr addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                        s32 id = -1) = 0;
  virtual IGUIContextMenuPtr addMenu(IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIToolBarPtr addToolbar(IGUIElement* parent = nullptr, s32 id = -1) = 0;
  virtual IGUIComboBoxPtr addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                     s32 id = -1) = 0;
  virtual IGUITablePtr addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1, bool drawBackground = false) = 0;

  // The first registered factory (the built-in one), or null.
  virtual IGUIElementFactoryPtr getDefaultElementFactory() const = 0;
  // Null is ignored; a factory added twice is asked twice.
  virtual void addElementFactory(const IGUIElementFactoryPtr& factory) = 0;
  virtual u32 getElementFactoryCount() const = 0;
  virtual IGUIElementFactoryPtr getElementFactory(u32 index) const = 0;
  // The first element a factory makes of that type name, in registration
  // order; null when none knows it.
  virtual IGUIElementPtr addElement(const char* typeName, IGUIElement* parent = nullptr) = 0;

  // The tree from the start (the root when null) as a GUI file. False when
  // the file could not be opened or a write failed.
  virtual bool saveGUI(const io::IWriteFilePtr& file, IGUIElement* start = nullptr) = 0;
  virtual bool saveGUI(const char* fileName, IGUIElement* start = nullptr) = 0;
  // Creates the file's elements under the parent (the root when null).
  virtual bool loadGUI(const io::IReadFilePtr& file, IGUIElement* parent = nullptr) = 0;
  virtual bool loadGUI(const char* fileName, IGUIElement* parent = nullptr) = 0;
  virtual void writeElement(io::IXMLWriter* writer, IGUIElement* element) = 0;
  virtual void readElement(io::IXMLReaderT<wchar_t>* reader, IGUIElement* parent) = 0;

 protected:
  // Runs when the environment's own count reaches zero.
  virtual void destroyEnvironment() = 0;

 private:
  IReferenceCountedBase mEnvironmentCount;
};

inline void intrusive_ptr_add_ref(const IGUIEnvironment* environment) { environment->grabEnvironment(); }
inline void intrusive_ptr_release(const IGUIEnvironment* environment) { environment->dropEnvironment(); }

using IGUIEnvironmentPtr = boost::intrusive_ptr<IGUIEnvironment>;

// The engine's environment over the file system, the driver and the OS
// operator, each of which may be null.
IGUIEnvironmentPtr createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                        CPlatformServices* osOperator);
// An environment without file system and OS operator, with a skin of the
// type installed.
IGUIEnvironmentPtr createGUIEnvironment(video::IVideoDriver* driver, s32 skinType = EGST_WINDOWS_CLASSIC);

}  // namespace orvane::gui
