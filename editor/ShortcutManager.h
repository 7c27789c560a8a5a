// The editor's keyboard shortcut table: 64 commands with their keys and
// modifiers, saved in and loaded from "config.xml", and the menu items and
// tools registered under them, whose labels and tool tips show the keys.
// The "Shortcuts set-up" window is not built yet.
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

// What GetShortcutCommand answers for a key that no command has: above the
// last command number.
inline constexpr int kNoShortcutCommand = 64;

// The command number (0..63) of the first entry, in table order, of the
// context (0 is global) whose key, Ctrl, Alt and Shift equal the event's;
// kNoShortcutCommand when none has them.
int GetShortcutCommand(const wxKeyEvent& event, int context = 0);

// The key text a label shows for a command: "Ctrl-", "Alt-", "Shift-" as
// flagged and the key's name ("Ctrl-Shift-S", "F9"); empty without a key or
// for a number outside 0..63.
wxString GetShortcutKeyText(int command);

// Keeps the menu item for the command and relabels it: its text without
// mnemonics and accelerator, then a tab and the key text when the command has
// a key. Numbers outside 0..63 are ignored.
void RegisterMenuShortcut(int command, int menuId, wxMenu* menu);
// Keeps the tool for the command and sets its tool tip to the part before
// the first tab, then a tab and the key text when the command has a key.
void RegisterToolShortcut(int command, int toolId, wxAuiToolBar* toolbar);
// Forgets every registered menu item and tool (their windows are going).
void ClearShortcutRegistrations();
// Inverts the check mark of the command's registered menu item and answers
// the new state; false when no item is registered.
bool ToggleShortcutMenuItem(int command);
// The id of the command's registered menu item while that item is enabled;
// -1 when none is registered or it is disabled.
int GetEnabledShortcutMenuItem(int command);
