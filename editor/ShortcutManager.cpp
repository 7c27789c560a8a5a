// The keyboard shortcut table with its defaults, its "config.xml" form and
// the menu items and tools that show its keys.
#include "ShortcutManager.h"

#include <cstring>
#include <optional>

#include <tinyxml.h>
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/string.h>

#include "MainWindow/SettingsXml.h"

namespace {

// Keeps one static table of commands, each with its modifiers, its key and the menu item and tool
// that show them, and searches it by linear scan. Look-ups by command, name or key combination
// give a table index, which SetShortcutKeys and UpdateShortcutLabel take. Loading overwrites
// entries by name, and saving writes them out in table order. The Bind functions store window
// pointers in the same entries, so a key changed through SetShortcutKeys shows on those windows at
// once. The pointers are not owned: ClearShortcutRegistrations has to run before a later call
// could reach a destroyed window.
constexpr int kNoKey = -2;


// Pairs a stored key code with its display text. A choice control filled from the list gives back
// a position, not a code, so GetShortcutKeyCode and GetShortcutKeyIndex convert between the two.
struct SShortcutKey {
  int code;
  const char* name;
};

// The key list of the set-up window. The special keys keep the codes stored
// in "config.xml" files: they equal the toolkit's from 312 to 395, and 396
// stands for "WXK_COMMAND" (which the toolkit now maps to its Ctrl key).
constexpr SShortcutKey kShortcutKeys[] = {
    {'0', "0"}, {'1', "1"}, {'2', "2"}, {'3', "3"}, {'4', "4"}, {'5', "5"}, {'6', "6"}, {'7', "7"}, {'8', "8"},
    {'9', "9"}, {'A', "A"}, {'B', "B"}, {'C', "C"}, {'D', "D"}, {'E', "E"}, {'F', "F"}, {'G', "G"}, {'H', "H"},
    {'I', "I"}, {'J', "J"}, {'K', "K"}, {'L', "L"}, {'M', "M"}, {'N', "N"}, {'O', "O"}, {'P', "P"}, {'Q', "Q"},
    {'R', "R"}, {'S', "S"}, {'T', "T"}, {'U', "U"}, {'V', "V"}, {'W', "W"}, {'X', "X"}, {'Y', "Y"}, {'Z', "Z"},
    {27, "WXK_ESCAPE"}, {32, "WXK_SPACE"}, {127, "WXK_DELETE"},
    {312, "WXK_END"}, {313, "WXK_HOME"}, {314, "WXK_LEFT"}, {315, "WXK_UP"}, {316, "WXK_RIGHT"},
    {317, "WXK_DOWN"}, {318, "WXK_SELECT"}, {319, "WXK_PRINT"}, {320, "WXK_EXECUTE"}, {321, "WXK_SNAPSHOT"},
    {322, "WXK_INSERT"}, {323, "WXK_HELP"}, {324, "WXK_NUMPAD0"}, {325, "WXK_NUMPAD1"}, {326, "WXK_NUMPAD2"},
    {327, "WXK_NUMPAD3"}, {328, "WXK_NUMPAD4"}, {329, "WXK_NUMPAD5"}, {330, "WXK_NUMPAD6"}, {331, "WXK_NUMPAD7"},
    {332, "WXK_NUMPAD8"}, {333, "WXK_NUMPAD9"}, {334, "WXK_MULTIPLY"}, {335, "WXK_ADD"}, {336, "WXK_SEPARATOR"},
    {337, "WXK_SUBTRACT"}, {338, "WXK_DECIMAL"}, {339, "WXK_DIVIDE"}, {340, "WXK_F1"}, {341, "WXK_F2"},
    {342, "WXK_F3"}, {343, "WXK_F4"}, {344, "WXK_F5"}, {345, "WXK_F6"}, {346, "WXK_F7"}, {347, "WXK_F8"},
    {348, "WXK_F9"}, {349, "WXK_F10"}, {350, "WXK_F11"}, {351, "WXK_F12"}, {352, "WXK_F13"}, {353, "WXK_F14"},
    {354, "WXK_F15"}, {355, "WXK_F16"}, {356, "WXK_F17"}, {357, "WXK_F18"}, {358, "WXK_F19"}, {359, "WXK_F20"},
    {360, "WXK_F21"}, {361, "WXK_F22"}, {362, "WXK_F23"}, {363, "WXK_F24"}, {364, "WXK_NUMLOCK"},
    {365, "WXK_SCROLL"}, {366, "WXK_PAGEUP"}, {367, "WXK_PAGEDOWN"}, {368, "WXK_NUMPAD_SPACE"},
    {369, "WXK_NUMPAD_TAB"}, {370, "WXK_NUMPAD_ENTER"}, {371, "WXK_NUMPAD_F1"}, {372, "WXK_NUMPAD_F2"},
    {373, "WXK_NUMPAD_F3"}, {374, "WXK_NUMPAD_F4"}, {375, "WXK_NUMPAD_HOME"}, {376, "WXK_NUMPAD_LEFT"},
    {377, "WXK_NUMPAD_UP"}, {378, "WXK_NUMPAD_RIGHT"}, {379, "WXK_NUMPAD_DOWN"}, {380, "WXK_NUMPAD_PAGEUP"},
    {381, "WXK_NUMPAD_PAGEDOWN"}, {382, "WXK_NUMPAD_END"}, {383, "WXK_NUMPAD_BEGIN"}, {384, "WXK_NUMPAD_INSERT"},
    {385, "WXK_NUMPAD_DELETE"}, {386, "WXK_NUMPAD_EQUAL"}, {387, "WXK_NUMPAD_MULTIPLY"}, {388, "WXK_NUMPAD_ADD"},
    {389, "WXK_NUMPAD_SEPARATOR"}, {390, "WXK_NUMPAD_SUBTRACT"}, {391, "WXK_NUMPAD_DECIMAL"},
    {392, "WXK_NUMPAD_DIVIDE"}, {393, "WXK_WINDOWS_LEFT"}, {394, "WXK_WINDOWS_RIGHT"}, {395, "WXK_WINDOWS_MENU"},
    {396, "WXK_COMMAND"}, {kNoKey, "NO SHORTCUT"},
};
// The header's count bounds the loops over this array and is also the "not found" position, so a
// key added without raising it must not compile.
static_assert(sizeof(kShortcutKeys) / sizeof(kShortcutKeys[0]) == kShortcutKeyCount, "the key list has 125 keys");
// Defaults below use the toolkit's constants while files hold plain numbers. If the toolkit
// renumbered its keys, a saved 344 would no longer be F5.
static_assert(WXK_END == 312 && WXK_WINDOWS_MENU == 395, "the toolkit's special key codes are unchanged");

// The position of a name is the context number that entries hold and look-ups compare, so a new
// context belongs at the end.
constexpr const char* kShortcutContexts[] = {"Main window", "Object tree"};

// Fills SShortcut by position: after the key come context 0, no menu, no menu item, no toolbar and
// no tool. A field added to the struct has to be added here in the same place.
SShortcut Entry(int command, const char* name, bool ctrl, bool alt, bool shift, int key) {
  return SShortcut{command, ctrl, alt, shift, key, 0, nullptr, 0, nullptr, 0, name};
}
SShortcut Plain(int command, const char* name, int key) {
  return Entry(command, name, false, false, false, key);
}
SShortcut Ctrl(int command, const char* name, int key) {
  return Entry(command, name, true, false, false, key);
}
// Entries made here share one combination, no modifiers and -2. A search for it would answer the
// first of them, "Open solution" at index 5, so callers must treat -2 apart from real keys.
SShortcut None(int command, const char* name) { return Entry(command, name, false, false, false, kNoKey); }

// In table order; the look-ups answer the first match. "Export obj file" has
// no default key: it used to share Ctrl+V with "Paste selection" and, being
// first, took every paste.
SShortcut s_shortcuts[] = {
    Ctrl(12, "New level", 'N'),
    Ctrl(13, "Open level", 'O'),
    Ctrl(14, "Save", 'S'),
    Entry(15, "Save as..", true, false, true, 'S'),
    Ctrl(16, "Reopen level", 'R'),
    None(17, "Open solution"),
    None(18, "Close solution"),
    Ctrl(19, "Export level", 'E'),
    Ctrl(20, "Export collisions", 'L'),
    Ctrl(21, "Export navmesh", 'M'),
    Ctrl(22, "Export dynamic occlusion", 'D'),
    None(23, "Export obj file"),
    None(24, "Export game obj lib & header"),
    None(25, "Edit game obj lib"),
    None(26, "Edit component lib"),
    Entry(27, "Exit", false, true, false, WXK_F4),
    Ctrl(10, "Undo", 'Z'),
    Ctrl(11, "Redo", 'Y'),
    Plain(8, "Render viewport", WXK_F9),
    Plain(9, "Bake lightmap", WXK_F10),
    None(28, "Toggle level objects"),
    None(29, "Toggle solution browser"),
    None(30, "Toggle game objects"),
    None(31, "Toggle object properties"),
    None(32, "Toggle console"),
    None(33, "Toggle curve editor"),
    Plain(2, "Start Game", WXK_F5),
    Plain(4, "Send level to device", WXK_F6),
    Plain(6, "Cycle windows resolution", WXK_F7),
    Plain(0, "Cycle display modes", WXK_F4),
    Ctrl(1, "Irradiance Simulator 1", WXK_F5),
    Ctrl(3, "Irradiance Simulator 2", WXK_F6),
    Ctrl(5, "Irradiance Simulator 3", WXK_F7),
    Ctrl(7, "Irradiance Simulator 4", WXK_F8),
    Plain(34, "Selection mode", 'Q'),
    Plain(35, "Translation mode", 'W'),
    Plain(36, "Rotation mode", 'E'),
    Plain(37, "Uniform scale mode", 'R'),
    None(38, "Non uniform scale mode"),
    None(39, "Object align tool"),
    Plain(40, "Toggle camera mode", 'C'),
    None(41, "Toggle geometry mode"),
    Plain(42, "Toggle terrain mode", 'B'),
    Plain(43, "View left", 'L'),
    Plain(44, "View perspective", 'P'),
    Plain(45, "View top", 'T'),
    Plain(46, "View front", 'F'),
    Plain(47, "Toggle animations", WXK_SPACE),
    Plain(48, "Deselect", 'D'),
    Plain(49, "Delete", WXK_DELETE),
    Plain(50, "Delete alternative", WXK_NUMPAD_DELETE),
    Ctrl(56, "Copy Selected Object ID", 'I'),
    Entry(51, "Clone selection", false, true, false, 'C'),
    Ctrl(52, "Copy selection", 'C'),
    Ctrl(53, "Copy selection alternative", WXK_INSERT),
    Ctrl(54, "Paste selection", 'V'),
    Entry(55, "Paste selection alternative", false, false, true, WXK_INSERT),
    Plain(57, "Reset tools", WXK_ESCAPE),
    Plain(58, "Toggle select on right click", 'J'),
    Plain(59, "Toggle select menu", 'U'),
    Plain(60, "Insert object template", 'I'),
    Plain(61, "Insert object clone", 'Y'),
    Plain(62, "Script", 'S'),
    Plain(63, "Mesh Info Window", 'M'),
};

constexpr int kShortcutCount = static_cast<int>(sizeof(s_shortcuts) / sizeof(s_shortcuts[0]));
// Ties the table to the 0..63 index range that the header promises; a new entry means changing
// both.
static_assert(kShortcutCount == 64, "the shortcut table has 64 entries");

// The writable way to an entry by command number, null when no entry has it. The pointer stays
// good for the whole run, as the table is static and never resized.
SShortcut* FindByCommand(int command) {
  const int index = FindShortcutByCommand(command);
  return index >= 0 ? &s_shortcuts[index] : nullptr;
}

// The first table index with these keys, of the context when one is given;
// -1 when none.
int FindKeys(bool ctrl, bool alt, bool shift, int key, std::optional<int> context) {
  for (int i = 0; i < kShortcutCount; ++i) {
    const SShortcut& entry = s_shortcuts[i];
    // All three modifiers must be equal, not merely present. Ctrl+S gives "Save" at index 2,
    // Ctrl+Shift+S "Save as.." at 3 and S alone "Script" at 62. Without a context the last test
    // passes for every entry.
    if (entry.ctrl == ctrl && entry.alt == alt && entry.shift == shift && entry.key == key &&
        (!context || entry.context == *context))
      return i;
  }
  return -1;
}

// Letters and digits name themselves; other keys of the key list take the
// toolkit's names, which its menus read back as accelerators; a code outside
// the list is "BAD KEY".
wxString KeyName(int key) {
  // These codes equal their characters, so 83 becomes "S" by a plain cast.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return wxString(static_cast<wchar_t>(key));
  if (GetShortcutKeyIndex(key) == kShortcutKeyCount) return "BAD KEY";
  // wxACCEL_NORMAL adds no modifier, so the result is the bare key name; GetShortcutKeyText puts
  // the modifiers in front.
  return wxAcceleratorEntry(wxACCEL_NORMAL, key).ToString();
}

}  // namespace

int GetShortcutCount() { return kShortcutCount; }

int GetShortcutContextCount() { return static_cast<int>(sizeof(kShortcutContexts) / sizeof(kShortcutContexts[0])); }

const char* GetShortcutContextName(int context) {
  return context >= 0 && context < GetShortcutContextCount() ? kShortcutContexts[context] : "";
}

// Gives the live entry, not a copy, so a later key change is seen through the same pointer. It is
// const because changes should go through SetShortcutKeys, which also relabels.
const SShortcut* GetShortcut(int index) { return index >= 0 && index < kShortcutCount ? &s_shortcuts[index] : nullptr; }

// Command numbers are not table indices: command 12, "New level", is at index 0, while command 0,
// "Cycle display modes", is at index 29.
int FindShortcutByCommand(int command) {
  for (int i = 0; i < kShortcutCount; ++i)
    if (s_shortcuts[i].command == command) return i;
  return -1;
}

// Position 125, the answer for an unknown code, falls outside the list and so turns into "no
// shortcut".
int GetShortcutKeyCode(int index) { return index >= 0 && index < kShortcutKeyCount ? kShortcutKeys[index].code : kNoKey; }

const char* GetShortcutKeyName(int index) {
  return index >= 0 && index < kShortcutKeyCount ? kShortcutKeys[index].name : "BAD KEY";
}

// The "not there" answer is one past the end, so it can go straight to GetShortcutKeyName, which
// then says "BAD KEY". The digits take positions 0 to 9, so 'A' gives 10 and -2 gives 124.
int GetShortcutKeyIndex(int key) {
  for (int i = 0; i < kShortcutKeyCount; ++i)
    if (kShortcutKeys[i].code == key) return i;
  return kShortcutKeyCount;
}

// Replaces the whole combination without checking whether another entry holds it; a caller that
// wants combinations unique asks FindShortcutByKeys first.
void SetShortcutKeys(int index, bool ctrl, bool alt, bool shift, int key) {
  if (index < 0 || index >= kShortcutCount) return;
  SShortcut& entry = s_shortcuts[index];
  entry.ctrl = ctrl;
  entry.alt = alt;
  entry.shift = shift;
  entry.key = key;
  // Comes after the four stores because the label text is read back from the entry.
  UpdateShortcutLabel(index);
}

int FindShortcutByName(const char* name) {
  // TinyXML answers null for a missing attribute, and strcmp must not be given null.
  if (name == nullptr) return -1;
  for (int i = 0; i < kShortcutCount; ++i) {
    // The match is exact, case included, so renaming a table entry cuts it off from keys saved
    // under the old name.
    if (std::strcmp(s_shortcuts[i].name, name) == 0) return i;
  }
  return -1;
}

const char* GetShortcutName(int command) {
  const SShortcut* entry = FindByCommand(command);
  return entry ? entry->name : "";
}

// The empty optional switches the context test off, so an entry of any context counts, unlike in
// FindShortcutCommand.
int FindShortcutByKeys(bool ctrl, bool alt, bool shift, int key) { return FindKeys(ctrl, alt, shift, key, {}); }

void SaveShortcuts(TiXmlElement* element) {
  for (const SShortcut& entry : s_shortcuts) {
    TiXmlElement* shortcut = new TiXmlElement("Shortcut");
    shortcut->SetAttribute("NAME", entry.name);
    settings_xml::WriteFlag(shortcut, "CTRL", entry.ctrl);
    settings_xml::WriteFlag(shortcut, "ALT", entry.alt);
    settings_xml::WriteFlag(shortcut, "SHIFT", entry.shift);
    // Entries without a key are written too, as -2, so a default key that the user removed stays
    // removed after loading.
    settings_xml::WriteInt(shortcut, "KEY", entry.key);
    // The parent takes ownership of the linked element, so nothing is deleted here.
    element->LinkEndChild(shortcut);
  }
}

// Changes the table only. Items bound afterwards show the loaded keys, because the Bind functions
// relabel.
void LoadShortcut(TiXmlElement* element) {
  const int index = FindShortcutByName(element->Attribute("NAME"));
  if (index < 0) return;
  SShortcut& entry = s_shortcuts[index];
  entry.ctrl = settings_xml::ParseInt(element->Attribute("CTRL")) != 0;
  entry.alt = settings_xml::ParseInt(element->Attribute("ALT")) != 0;
  entry.shift = settings_xml::ParseInt(element->Attribute("SHIFT")) != 0;
  entry.key = settings_xml::ParseInt(element->Attribute("KEY"));
}

int FindShortcutCommand(int context, const wxKeyEvent& event) {
  // The table holds letters as upper-case codes, the form key-down events carry; a char event
  // would bring Ctrl+S as a control code and match nothing.
  const int index = FindKeys(event.ControlDown(), event.AltDown(), event.ShiftDown(), event.GetKeyCode(), context);
  // 0 is a real command, so callers have to test for a negative answer, not for zero.
  return index >= 0 ? s_shortcuts[index].command : -1;
}

wxString GetShortcutKeyText(int command) {
  const SShortcut* entry = FindByCommand(command);
  // -2 is itself in the key list, so KeyName would not answer "BAD KEY" for it but ask the toolkit
  // to name it.
  if (entry == nullptr || entry->key == kNoKey) return wxString();
  wxString text;
  if (entry->ctrl) text += "Ctrl-";
  if (entry->alt) text += "Alt-";
  if (entry->shift) text += "Shift-";
  return text + KeyName(entry->key);
}

// An entry holds one menu item, so a second call for the same command replaces the first binding.
void BindShortcutMenuItem(int command, int menuId, wxMenu* menu) {
  const int index = FindShortcutByCommand(command);
  if (index < 0) return;
  s_shortcuts[index].menu = menu;
  s_shortcuts[index].menuItem = menuId;
  UpdateShortcutLabel(index);
}

void BindShortcutTool(int command, int toolId, wxAuiToolBar* toolbar) {
  const int index = FindShortcutByCommand(command);
  if (index < 0) return;
  s_shortcuts[index].toolbar = toolbar;
  s_shortcuts[index].tool = toolId;
  UpdateShortcutLabel(index);
}

void UpdateShortcutLabel(int index) {
  const SShortcut* entry = GetShortcut(index);
  if (entry == nullptr) return;
  const wxString keys = GetShortcutKeyText(entry->command);
  if (entry->menu != nullptr) {
    // Only the menu and the id are kept, so the item is looked up on each call and may be gone
    // from the menu.
    if (wxMenuItem* item = entry->menu->FindItem(entry->menuItem)) {
      // GetLabelText drops the mnemonic mark and everything from the tab on, so key texts do not
      // pile up: "&Save\tCtrl-S" becomes "Save" before the new text is added.
      wxString label = wxMenuItem::GetLabelText(item->GetItemLabel());
      if (!keys.empty()) label += "\t" + keys;
      item->SetItemLabel(label);
    }
  }
  if (entry->toolbar != nullptr && entry->toolbar->FindTool(entry->tool) != nullptr) {
    // BeforeFirst answers the whole text when there is no tab, so a tip that never showed a key is
    // kept as it is.
    wxString tip = entry->toolbar->GetToolShortHelp(entry->tool).BeforeFirst('\t');
    if (!keys.empty()) tip += "\t" + keys;
    entry->toolbar->SetToolShortHelp(entry->tool, tip);
  }
}

// Drops the window links alone; the keys and modifiers stay and show again once new windows bind.
void ClearShortcutRegistrations() {
  for (SShortcut& entry : s_shortcuts) {
    entry.menu = nullptr;
    entry.menuItem = 0;
    entry.toolbar = nullptr;
    entry.tool = 0;
  }
}

// False means either "now unchecked" or "nothing to toggle", so the answer alone does not tell the
// two apart.
bool ToggleShortcutCheck(int command) {
  SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || entry->menu == nullptr) return false;
  wxMenuItem* item = entry->menu->FindItem(entry->menuItem);
  // The toolkit asserts when a check mark is set on an item that is not checkable.
  if (item == nullptr || !item->IsCheckable()) return false;
  item->Check(!item->IsChecked());
  return item->IsChecked();
}

int GetEnabledShortcutMenuItem(int command) {
  const SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || entry->menu == nullptr) return -1;
  const wxMenuItem* item = entry->menu->FindItem(entry->menuItem);
  return item != nullptr && item->IsEnabled() ? entry->menuItem : -1;
}
