// The editor's keyboard shortcut table: 64 commands with their keys and
// modifiers, saved in and loaded from "config.xml". Stand-in: the table and
// its XML form only; the menu and toolbar labels and the "Shortcuts set up"
// window come with the main window.
#pragma once

class TiXmlElement;
class wxAuiToolBar;
class wxMenu;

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
// The first table index with these four values, -1 when none.
int FindShortcutByKeys(bool ctrl, bool alt, bool shift, int key);

// Appends one "Shortcut" element per entry, in table order, with NAME, CTRL,
// ALT, SHIFT and KEY.
void SaveShortcuts(TiXmlElement* element);
// Reads one "Shortcut" element into the entry its NAME names; a name that
// names no entry (or no NAME) is ignored; an absent number reads as 0.
void LoadShortcut(TiXmlElement* element);
