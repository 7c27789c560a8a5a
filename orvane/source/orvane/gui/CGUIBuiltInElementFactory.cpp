// The built-in element factory: each of the toolkit's kinds through its add
// operation, with a (0, 0, 100, 100) rectangle, id -1 and no texts.
#include <cstring>

#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUICheckBox.h"
#include "orvane/gui/IGUIColorSelectDialog.h"
#include "orvane/gui/IGUIComboBox.h"
#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIElementFactory.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFileOpenDialog.h"
#include "orvane/gui/IGUIImage.h"
#include "orvane/gui/IGUIInOutFader.h"
#include "orvane/gui/IGUIEditBox.h"
#include "orvane/gui/IGUIListBox.h"
#include "orvane/gui/IGUITable.h"
#include "orvane/gui/IGUISpinBox.h"
#include "orvane/gui/IGUIToolBar.h"
#include "orvane/gui/IGUIMeshViewer.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/gui/IGUITabControl.h"
#include "orvane/gui/IGUIWindow.h"

namespace orvane::gui {

// Creates GUI elements from a type name or number and lists the types that can be asked for. A
// name is looked up in the shared name table, and its position there is the type number that the
// switch in addElement acts on, so the table must keep the order of the enumeration and end with a
// null entry. The listing methods go the other way, from an index to a type or its name. A null or
// unlisted name yields EGUIET_UNKNOWN.
s32 CGUIBuiltInElementFactory::typeFromName(const char* typeName) {
  if (!typeName) return EGUIET_UNKNOWN;
  const char* const* names = getElementTypeNameTable();
  for (s32 i = 0; names[i]; ++i)
    if (std::strcmp(names[i], typeName) == 0) return i;
  return EGUIET_UNKNOWN;
}

IGUIElementPtr CGUIBuiltInElementFactory::addElement(const char* typeName, IGUIElement* parent) {
  const s32 type = typeFromName(typeName);
  // An unknown name becomes the plain element type, which has no case in the switch below, so the
  // caller gets null.
  return addElement(type == EGUIET_UNKNOWN ? s32(EGUIET_ELEMENT) : type, parent);
}

IGUIElementPtr CGUIBuiltInElementFactory::addElement(s32 type, IGUIElement* parent) {
  IGUIEnvironment* e = mEnvironment;
  if (!e) return nullptr;
  const core::rect<s32> r(0, 0, 100, 100);
  switch (type) {
    case EGUIET_BUTTON:
      return e->addButton(r, parent, -1, nullptr, nullptr);
    case EGUIET_CHECK_BOX:
      return e->addCheckBox(false, r, parent, -1, nullptr);
    case EGUIET_COMBO_BOX:
      return e->addComboBox(r, parent, -1);
    case EGUIET_CONTEXT_MENU:
      return e->addContextMenu(r, parent, -1);
    // The menu's add operation takes no rectangle, so r has no effect on it. The same holds for
    // the two dialogs, the fader, the image, the message box, the modal screen and the tool bar.
    case EGUIET_MENU:
      return e->addMenu(parent, -1);
    case EGUIET_EDIT_BOX:
      return e->addEditBox(nullptr, r, true, parent, -1);
    case EGUIET_FILE_OPEN_DIALOG:
      return e->addFileOpenDialog(nullptr, true, parent, -1);
    case EGUIET_COLOR_SELECT_DIALOG:
      return e->addColorSelectDialog(nullptr, true, parent, -1);
    case EGUIET_IN_OUT_FADER:
      return e->addInOutFader(nullptr, parent, -1);
    case EGUIET_IMAGE:
      return e->addImage(nullptr, core::position2d<s32>(0, 0), true, parent, -1, nullptr);
    case EGUIET_LIST_BOX:
      return e->addListBox(r, parent, -1, false);
    case EGUIET_MESH_VIEWER:
      return e->addMeshViewer(r, parent, -1, nullptr);
    case EGUIET_MESSAGE_BOX:
      return e->addMessageBox(nullptr, nullptr, false, 0, parent, -1);
    case EGUIET_MODAL_SCREEN:
      return e->addModalScreen(parent);
    case EGUIET_SCROLL_BAR:
      return e->addScrollBar(false, r, parent, -1);
    case EGUIET_SPIN_BOX:
      // The spin box is the exception among these kinds: it starts with a text instead of null.
      return e->addSpinBox(L"0.0", r, parent, -1);
    case EGUIET_STATIC_TEXT:
      return e->addStaticText(nullptr, r, false, true, parent, -1, false);
    case EGUIET_TAB:
      return e->addTab(r, parent, -1);
    case EGUIET_TAB_CONTROL:
      return e->addTabControl(r, parent, false, true, -1);
    case EGUIET_TABLE:
      return e->addTable(r, parent, -1, false);
    case EGUIET_TOOL_BAR:
      return e->addToolbar(parent, -1);
    case EGUIET_WINDOW:
      return e->addWindow(r, false, nullptr, parent, -1);
    default:
      return nullptr;
  }
}

// Index and type number are the same thing here, so 0 to EGUIET_COUNT - 1 map to themselves.
// Anything else, such as -1, gives the plain element type.
s32 CGUIBuiltInElementFactory::getCreatableType(s32 index) const {
  return index >= 0 && index < EGUIET_COUNT ? index : s32(EGUIET_ELEMENT);
}

// The index goes straight to getTypeName without the fallback of getCreatableType: for -1 the name
// is null although the type is EGUIET_ELEMENT.
const char* CGUIBuiltInElementFactory::getCreatableTypeName(s32 index) const { return getTypeName(index); }

const char* CGUIBuiltInElementFactory::getTypeName(s32 type) const {
  // The range test comes before the table access, so the table must hold at least EGUIET_COUNT
  // entries.
  return type >= 0 && type < EGUIET_COUNT ? getElementTypeNameTable()[type] : nullptr;
}

}  // namespace orvane::gui
