// The Lua syntax check of the script editor: a script is compiled in a Lua
// state of its own, never run, and the first error is reported.
#pragma once

#include <cstddef>

#include <wx/string.h>

struct lua_State;

class CScriptChecker {
 public:
  // True when the text compiles as a Lua 5.2 source chunk; false when it
  // does not, when it is a precompiled chunk, or when no Lua state could be
  // made.
  bool Check(const wxString& text);
  // As Check; on failure the reason goes to `error`: "Can not create Lua
  // State", or Lua's message unchanged ("[string \"\"]:<line>: ..."). On
  // success `error` is left as it was.
  bool CheckWithMessage(const wxString& text, wxString& error);

  // Lua's allocation callback over the editor's tracked allocation. A failed
  // growth answers null and leaves the old block to Lua; a failed shrink
  // answers the old block, which still holds the bytes asked for.
  static void* LuaAlloc(void* userData, void* block, size_t oldSize, size_t newSize);
  static lua_State* NewState();
  static void CloseState(lua_State* state);

 private:
  // Compiles; on failure writes the message when `error` is not null.
  static bool Compile(const wxString& text, wxString* error);
};
