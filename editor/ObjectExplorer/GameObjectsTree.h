// The tree of the game-object templates that the "Game Objects" pane shows
// and the game-objects manager fills. This build is the bare tree with its
// root item; filtering, check states and the template items come later.
#pragma once

#include <wx/treectrl.h>

class GameObjectsTree : public wxTreeCtrl {
 public:
  GameObjectsTree(wxWindow* parent, wxWindowID id, long style = wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
};
