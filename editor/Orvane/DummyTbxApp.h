// The editor's framework application object: the editor hosts the framework
// and handles every framework event itself, so this app claims them all.
#pragma once

#include "tbx/app/app.h"

class CDummyTbxApp : public tbx::App {
 public:
  static constexpr int kKeepWorkingDirectory = 1;

  // Platform flag 1 keeps the working directory: the editor's entry has
  // already made the program's folder current (and rewritten relative file
  // arguments to match), so the framework must not move it again.
  CDummyTbxApp() : tbx::App(kKeepWorkingDirectory) {}
  ~CDummyTbxApp() override;

  // True for every event, except the engine's log events while the editor has
  // no log manager to take them. Engine warnings and errors go to that log;
  // other log levels are dropped.
  bool OnEvent(const tbx::CoreEvent& event) override;
};
