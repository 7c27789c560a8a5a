// The effects window's menu bar. It overrides none of the form's handlers:
// the window serves the commands with handlers of its own.
#pragma once

#include "EffectsWindow/EffectsEditorForms.h"

class CEffectsMenuBar : public MenuBar {
 public:
  explicit CEffectsMenuBar(long style = 0) : MenuBar(style) {}
};
