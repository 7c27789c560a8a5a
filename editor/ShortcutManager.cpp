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

constexpr int kNoKey = -2;

SShortcut Entry(int command, const char* name, bool ctrl, bool alt, bool shift, int key) {
  return SShortcut{command, ctrl, alt, shift, key, 0, nullptr, 0, nullptr, 0, name};
}
SShortcut Plain(int command, const char* name, int key) {
  return Entry(command, name, false, false, false, key);
}
SShortcut Ctrl(int command, const char* name, int key) {
  return Entry(command, name, true, false, false, key);
}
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
static_assert(kShortcutCount == 64, "the shortcut table has 64 entries");

SShortcut* FindByCommand(int command) {
  if (command < 0 || command >= kShortcutCount) return nullptr;
  for (SShortcut& entry : s_shortcuts)
    if (entry.command == command) return &entry;
  return nullptr;
}

// The first table index with these keys, of the context when one is given;
// -1 when none.
int FindKeys(bool ctrl, bool alt, bool shift, int key, std::optional<int> context) {
  for (int i = 0; i < kShortcutCount; ++i) {
    const SShortcut& entry = s_shortcuts[i];
    if (entry.ctrl == ctrl && entry.alt == alt && entry.shift == shift && entry.key == key &&
        (!context || entry.context == *context))
      return i;
  }
  return -1;
}

// Letters and digits name themselves; other keys take the toolkit's names,
// which its menus read back as accelerators.
wxString KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return wxString(static_cast<wchar_t>(key));
  return wxAcceleratorEntry(wxACCEL_NORMAL, key).ToString();
}

}  // namespace

int GetShortcutCount() { return kShortcutCount; }

int FindShortcutByName(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i < kShortcutCount; ++i) {
    if (std::strcmp(s_shortcuts[i].name, name) == 0) return i;
  }
  return -1;
}

const char* GetShortcutName(int command) {
  const SShortcut* entry = FindByCommand(command);
  return entry ? entry->name : "";
}

int FindShortcutByKeys(bool ctrl, bool alt, bool shift, int key) { return FindKeys(ctrl, alt, shift, key, {}); }

void SaveShortcuts(TiXmlElement* element) {
  for (const SShortcut& entry : s_shortcuts) {
    TiXmlElement* shortcut = new TiXmlElement("Shortcut");
    shortcut->SetAttribute("NAME", entry.name);
    settings_xml::WriteFlag(shortcut, "CTRL", entry.ctrl);
    settings_xml::WriteFlag(shortcut, "ALT", entry.alt);
    settings_xml::WriteFlag(shortcut, "SHIFT", entry.shift);
    settings_xml::WriteInt(shortcut, "KEY", entry.key);
    element->LinkEndChild(shortcut);
  }
}

void LoadShortcut(TiXmlElement* element) {
  const int index = FindShortcutByName(element->Attribute("NAME"));
  if (index < 0) return;
  SShortcut& entry = s_shortcuts[index];
  entry.ctrl = settings_xml::ParseInt(element->Attribute("CTRL")) != 0;
  entry.alt = settings_xml::ParseInt(element->Attribute("ALT")) != 0;
  entry.shift = settings_xml::ParseInt(element->Attribute("SHIFT")) != 0;
  entry.key = settings_xml::ParseInt(element->Attribute("KEY"));
}

int GetShortcutCommand(const wxKeyEvent& event, int context) {
  const int index = FindKeys(event.ControlDown(), event.AltDown(), event.ShiftDown(), event.GetKeyCode(), context);
  return index >= 0 ? s_shortcuts[index].command : kNoShortcutCommand;
}

wxString GetShortcutKeyText(int command) {
  const SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || entry->key == kNoKey) return wxString();
  wxString text;
  if (entry->ctrl) text += "Ctrl-";
  if (entry->alt) text += "Alt-";
  if (entry->shift) text += "Shift-";
  return text + KeyName(entry->key);
}

void RegisterMenuShortcut(int command, int menuId, wxMenu* menu) {
  SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || menu == nullptr) return;
  entry->menu = menu;
  entry->menuItem = menuId;
  wxMenuItem* item = menu->FindItem(menuId);
  if (item == nullptr) return;
  wxString label = wxMenuItem::GetLabelText(item->GetItemLabel());
  const wxString keys = GetShortcutKeyText(command);
  if (!keys.empty()) label += "\t" + keys;
  item->SetItemLabel(label);
}

void RegisterToolShortcut(int command, int toolId, wxAuiToolBar* toolbar) {
  SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || toolbar == nullptr) return;
  entry->toolbar = toolbar;
  entry->tool = toolId;
  wxString tip = toolbar->GetToolShortHelp(toolId).BeforeFirst('\t');
  const wxString keys = GetShortcutKeyText(command);
  if (!keys.empty()) tip += "\t" + keys;
  toolbar->SetToolShortHelp(toolId, tip);
}

void ClearShortcutRegistrations() {
  for (SShortcut& entry : s_shortcuts) {
    entry.menu = nullptr;
    entry.menuItem = 0;
    entry.toolbar = nullptr;
    entry.tool = 0;
  }
}

bool ToggleShortcutMenuItem(int command) {
  SShortcut* entry = FindByCommand(command);
  if (entry == nullptr || entry->menu == nullptr) return false;
  wxMenuItem* item = entry->menu->FindItem(entry->menuItem);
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
