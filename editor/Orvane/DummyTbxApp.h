// The editor's framework application object: the editor hosts the framework
// and handles every framework event itself, so this app claims them all.
#pragma once

#include "tbx/app/app.h"

class CDummyTbxApp : public tbx::App {
 public:
  CDummyTbxApp() : tbx::App(0) {}
  ~CDummyTbxApp() override;

  // True for every event, except the engine's log events while the editor has
  // no log manager to take them. Engine warnings and errors go to that log;
  // other log levels are dropped.
  bool OnEvent(const tbx::CoreEvent& event) override;
};
