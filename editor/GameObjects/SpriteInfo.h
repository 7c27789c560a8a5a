// The sprite information reader: the module, frame and animation names of a
// sprite description file, given as choices to the template properties that
// pick a part of that sprite.
#pragma once

#include <vector>

#include <wx/string.h>

class CBaseProperty;
class CGameObjectTemplate;
class CLevelObject;

// Fills the choice labels of every enumeration property of the template that
// carries FRAMES with the sprite property's name as its source: "None (-1)",
// the module, frame and animation names read from the file the sprite property
// names, then that file name. A file that cannot be opened leaves "None (-1)"
// alone. Sets the sprite manager's load mode from the file name. pObject, when
// given, is the level object whose properties these are.
void LoadBSpriteInfo(CBaseProperty* pSpriteProperty, CGameObjectTemplate* pTemplate, CLevelObject* pObject);
// The same over a plain property list, in the list's order.
void LoadBSpriteInfo(CBaseProperty* pSpriteProperty, const std::vector<CBaseProperty*>& properties,
                     CLevelObject* pObject);

// Empties the property's labels and leaves the single label "None (-1)".
void ResetFramesLabels(CBaseProperty* pEnumProperty);

// The names a sprite description file gives, in file order.
struct SSpriteInfoNames {
  std::vector<wxString> modules;
  std::vector<wxString> frames;
  std::vector<wxString> anims;
};

// Reads a sprite description file; false when it cannot be opened.
bool ReadBSpriteInfo(const wxString& fileName, SSpriteInfoNames& names);
