// The base of every GUI element and of the GUI environment, the root of the
// element tree: children and their ownership, placement relative to the
// parent with edge alignment and size limits, clipping, visibility, texts,
// tab order, event routing to the parent, drawing of the children in order
// and the attributes every kind writes and reads.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "tbx/core/event.h"

namespace orvane::gui {

class IGUIEnvironment;
class IGUIElement;
using IGUIElementPtr = boost::intrusive_ptr<IGUIElement>;

// How an edge follows a change of the parent's width or height by d.
enum EGUIAlignment : s32 {
  EGUIA_UPPERLEFT = 0,   // stays
  EGUIA_LOWERRIGHT = 1,  // moves by d
  EGUIA_CENTER = 2,      // moves by d / 2
  EGUIA_SCALE = 3,       // keeps its fraction of the parent's size
};

enum EGUI_ELEMENT_TYPE : s32 {
  EGUIET_BUTTON = 0,
  EGUIET_CHECK_BOX,
  EGUIET_COMBO_BOX,
  EGUIET_CONTEXT_MENU,
  EGUIET_MENU,
  EGUIET_EDIT_BOX,
  EGUIET_FILE_OPEN_DIALOG,
  EGUIET_COLOR_SELECT_DIALOG,
  EGUIET_IN_OUT_FADER,
  EGUIET_IMAGE,
  EGUIET_LIST_BOX,
  EGUIET_MESH_VIEWER,
  EGUIET_MESSAGE_BOX,
  EGUIET_MODAL_SCREEN,
  EGUIET_SCROLL_BAR,
  EGUIET_SPIN_BOX,
  EGUIET_STATIC_TEXT,
  EGUIET_TAB,
  EGUIET_TAB_CONTROL,
  EGUIET_TABLE,
  EGUIET_TOOL_BAR,
  EGUIET_WINDOW,
  EGUIET_COUNT,
  // The plain element: the environment's root, which no factory creates.
  EGUIET_ELEMENT = 23,
  EGUIET_UNKNOWN = 255,
};

// The names of the kinds 0 to 21, in code order, and a closing null: the
// "type" texts of GUI files.
const char* const* getElementTypeNameTable();

// "upperLeft", "lowerRight", "center", "scale" and a closing null: the
// texts of the alignment attributes.
const char* const* getAlignmentNameTable();

class IGUIElement : public tbx::EventReceiver, public virtual io::IAttributeExchangingObject {
 public:
  // Drawing order: the first is drawn first, the last on top.
  using ChildList = std::vector<IGUIElementPtr>;

  // Keeps an element alive while its own code runs, for kinds that may remove
  // themselves (and so drop their last reference) inside OnEvent.
  class SKeepAlive {
   public:
    explicit SKeepAlive(IGUIElement* element) : mElement(element) {}

   private:
    IGUIElementPtr mElement;
  };

  IGUIElement(s32 type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
              const core::rect<s32>& rectangle);
  ~IGUIElement() override;
  IGUIElement(const IGUIElement&) = delete;
  IGUIElement& operator=(const IGUIElement&) = delete;

  // Passes the event to the parent; false without parent.
  bool OnEvent(const tbx::CoreEvent& event) override;
  virtual void updateAbsoluteRect();
  // Inside the clipping rectangle, all four edges included.
  virtual bool isPointInside(const core::position2d<s32>& point) const;
  // Moves the child here from any other parent. The element itself and its
  // ancestors are refused: they would make the tree a cycle.
  virtual void addChild(const IGUIElementPtr& child);
  virtual void removeChild(const IGUIElementPtr& child);
  virtual void remove();
  virtual void draw();
  virtual void postRender(u32 timeMs);
  virtual void move(const core::position2d<s32>& offset);
  virtual bool isVisible() const { return mVisible; }
  virtual void setVisible(bool visible) { mVisible = visible; }
  virtual bool isSubElement() const { return mSubElement; }
  virtual void setSubElement(bool subElement) { mSubElement = subElement; }
  virtual bool isEnabled() const { return mEnabled; }
  virtual void setEnabled(bool enabled) { mEnabled = enabled; }
  // Each byte becomes one character as a signed 8-bit value (0xE9 becomes 0xFFE9).
  virtual void setText(const core::stringc& text);
  virtual void setText(const wchar_t* text);
  virtual const wchar_t* getText() const { return mText.c_str(); }
  virtual void setToolTipText(const wchar_t* text);
  virtual const core::stringw& getToolTipText() const { return mToolTipText; }
  virtual s32 getID() const { return mID; }
  virtual void setID(s32 id) { mID = id; }
  virtual const char* getName() const { return mName.c_str(); }
  virtual void setName(const char* name);
  virtual bool bringToFront(const IGUIElementPtr& child);
  virtual const ChildList& getChildren() const { return mChildren; }
  virtual IGUIElementPtr findChildById(s32 id, bool searchDescendants = false) const;
  // The kind's name; "unknown" for a code without one.
  virtual const char* getTypeName() const;

  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  void setRelativeRect(const core::rect<s32>& rectangle);
  void setAlignment(EGUIAlignment left, EGUIAlignment right, EGUIAlignment top, EGUIAlignment bottom);
  void setTabOrder(s32 index);
  IGUIElement* findTabGroup();
  bool findNextTabStop(s32 startOrder, bool reverse, bool group, IGUIElementPtr& first,
                       IGUIElementPtr& closest, bool includeInvisible = false) const;
  IGUIElementPtr findElementAt(const core::position2d<s32>& point);
  bool isAncestorOf(const IGUIElement* element) const;

  const core::rect<s32>& getRelativeRect() const { return mRelativeRect; }
  const core::rect<s32>& getAbsoluteRect() const { return mAbsoluteRect; }
  const core::rect<s32>& getAbsoluteClippingRect() const { return mAbsoluteClippingRect; }
  const core::rect<s32>& getDesiredRect() const { return mDesiredRect; }
  IGUIElement* getParent() const { return mParent; }
  IGUIEnvironment* getEnvironment() const { return mEnvironment; }
  bool isTabStop() const { return mTabStop; }
  void setTabStop(bool tabStop) { mTabStop = tabStop; }
  bool isTabGroup() const { return mTabGroup; }
  void setTabGroup(bool tabGroup) { mTabGroup = tabGroup; }
  s32 getTabOrder() const { return mTabOrder; }
  bool isNotClipped() const { return mNoClip; }
  void setNotClipped(bool noClip) { mNoClip = noClip; }
  bool isIgnoringAllClipping() const { return mIgnoreAllClipping; }
  void setIgnoreAllClipping(bool ignore) { mIgnoreAllClipping = ignore; }
  const core::dimension2d<s32>& getMaxSize() const { return mMaxSize; }
  void setMaxSize(const core::dimension2d<s32>& size) { mMaxSize = size; }
  const core::dimension2d<s32>& getMinSize() const { return mMinSize; }
  void setMinSize(const core::dimension2d<s32>& size) { mMinSize = size; }
  EGUIAlignment getAlignLeft() const { return mAlignLeft; }
  EGUIAlignment getAlignRight() const { return mAlignRight; }
  EGUIAlignment getAlignTop() const { return mAlignTop; }
  EGUIAlignment getAlignBottom() const { return mAlignBottom; }
  s32 getType() const { return mType; }
  // This element's entry in the table of live elements (GUI events carry it).
  u32 getHandle() const { return mHandle; }

 protected:
  // The fraction of the parent's size that each "scale" edge keeps.
  void storeScaleFractions(const core::rect<s32>& rectangle);
  static void clipTo(core::rect<s32>& rectangle, const core::rect<s32>& clip);

  ChildList mChildren;
  core::stringc mName;
  IGUIElement* mParent = nullptr;
  core::rect<s32> mRelativeRect;
  core::rect<s32> mAbsoluteRect;
  core::rect<s32> mAbsoluteClippingRect;
  core::rect<s32> mDesiredRect;
  core::rect<s32> mLastParentRect;
  f32 mScaleRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
  core::dimension2d<s32> mMaxSize{0, 0};
  core::dimension2d<s32> mMinSize{1, 1};
  bool mVisible = true;
  bool mEnabled = true;
  bool mSubElement = false;
  bool mNoClip = false;
  bool mIgnoreAllClipping = false;
  core::stringw mText;
  core::stringw mToolTipText;
  s32 mID;
  bool mTabStop = false;
  s32 mTabOrder = -1;
  bool mTabGroup = false;
  EGUIAlignment mAlignLeft = EGUIA_UPPERLEFT;
  EGUIAlignment mAlignRight = EGUIA_UPPERLEFT;
  EGUIAlignment mAlignTop = EGUIA_UPPERLEFT;
  EGUIAlignment mAlignBottom = EGUIA_UPPERLEFT;
  IGUIEnvironment* mEnvironment;
  s32 mType;

 private:
  u32 mHandle;
};

}  // namespace orvane::gui
