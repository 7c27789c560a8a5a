// The layers window, which lists the layers of the level below its root
// object. Its lists are not built yet: the window says so and only keeps the
// root it was given.
#pragma once

#include "WxEx/PendingFrame.h"

class CLevelObject;

class CLayers_Window : public CPendingFrame {
 public:
  explicit CLayers_Window(wxWindow* parent)
      : CPendingFrame(parent, wxID_ANY, "Layers", "Solution and level periphery") {}

  void SetRoot(CLevelObject* root) { m_pRoot = root; }
  CLevelObject* GetRoot() const { return m_pRoot; }

 private:
  CLevelObject* m_pRoot = nullptr;
};
