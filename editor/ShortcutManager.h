// The editor's keyboard shortcut table: 64 commands with their keys and
// modifiers, saved in and loaded from "config.xml", and the menu items and
// tools bound to them, whose labels and tool tips show the keys.
#pragma once

class TiXmlElement;
class wxAuiToolBar;
class wxKeyEvent;
class wxMenu;
class wxString;

// One entry of the table.
struct SShortcut {
  int command;
  bool ctrl;
  bool alt;
  bool shift;
  // The toolkit's key code, or -2 for no shortcut.
  int key;
  int context;
  wxMenu* menu;
  int menuItem;
  wxAuiToolBar* toolbar;
  int tool;
  // The command's description, also its key in "config.xml".
  const char* name;
};

// 64.
int GetShortcutCount();
// 2: "Main window" (0) and "Object tree" (1).
int GetShortcutContextCount();
// The context's name, "" outside 0..1.
const char* GetShortcutContextName(int context);
// The table entry at this index; null outside 0..63.
const SShortcut* GetShortcut(int index);
// The table index of the command's entry, -1 when none.
int FindShortcutByCommand(int command);
// The table index of the entry with exactly this name, -1 when none.
int FindShortcutByName(const char* name);
// The name of the command numbered so ("" outside 0..63).
const char* GetShortcutName(int command);
// The first table index with these four values, -1 when none.
int FindShortcutByKeys(bool ctrl, bool alt, bool shift, int key);

// Appends one "Shortcut" element per entry, in table order, with NAME, CTRL,
// ALT, SHIFT and KEY.
void SaveShortcuts(TiXmlElement* element);
// Reads one "Shortcut" element into the entry its NAME names; a name that
// names no entry (or no NAME) is ignored; an absent number reads as 0.
void LoadShortcut(TiXmlElement* element);

// The command number (0..63) of the first entry, in table order, of the
// context (0 is the main window) whose key, Ctrl, Alt and Shift equal the
// event's; -1 when none has them.
int FindShortcutCommand(int context, const wxKeyEvent& event);

// The key list the set-up window offers: 125 codes, the last being -2
// ("NO SHORTCUT").
inline constexpr int kShortcutKeyCount = 125;
// The code at a position of the key list; -2 outside it.
int GetShortcutKeyCode(int index);
// The display name at a position of the key list; "BAD KEY" at 125 and
// outside the list.
const char* GetShortcutKeyName(int index);
// The position of the code in the key list; 125 ("BAD KEY") when it is not
// there.
int GetShortcutKeyIndex(int key);

// Stores the four values in the entry at this table index and relabels its
// menu item and tool. Indices outside 0..63 are ignored.
void SetShortcutKeys(int index, bool ctrl, bool alt, bool shift, int key);

// The key text a label shows for a command: "Ctrl-", "Alt-", "Shift-" as
// flagged and the key's name ("Ctrl-Shift-S", "F9"); empty without a key or
// for a number outside 0..63.
wxString GetShortcutKeyText(int command);

// Keeps the menu item for the command and relabels it (UpdateShortcutLabel).
// A command without an entry is ignored.
void BindShortcutMenuItem(int command, int menuId, wxMenu* menu);
// Keeps the tool for the command and relabels it (UpdateShortcutLabel).
void BindShortcutTool(int command, int toolId, wxAuiToolBar* toolbar);
// Rewrites the bound menu item's label and the bound tool's short help of
// the entry at this table index: the text without mnemonics and before any
// tab, then a tab and the key text when the entry has a key. The key text
// uses the toolkit's accelerator names ("Save\tCtrl-S"), which it reads back
// as the item's accelerator.
void UpdateShortcutLabel(int index);
// Forgets every bound menu item and tool (their windows are going).
void ClearShortcutRegistrations();
// Inverts the check mark of the command's bound menu item and answers the
// new state; false when no item is bound.
bool ToggleShortcutCheck(int command);
// The id of the command's registered menu item while that item is enabled;
// -1 when none is registered or it is disabled.
int GetEnabledShortcutMenuItem(int command);
