// Compiles script text with Lua's parser; the chunk is dropped unexecuted
// with its state.
#include "ScriptEditor/ScriptChecker.h"

#include <cstring>

#include <lua5.2/lua.hpp>

#include "Memory/Memory.h"

void* CScriptChecker::LuaAlloc(void*, void* block, size_t oldSize, size_t newSize) {
  if (block == nullptr) {
    // With a null block the old size is a type tag, not a size.
    return newSize == 0 ? nullptr : OrvaneAlloc(newSize, 0);
  }
  if (newSize == 0) {
    FreeMemory(block);
    return nullptr;
  }
  void* moved = OrvaneAlloc(newSize, 0);
  if (moved == nullptr) {
    // Lua counts on a shrink never failing: the old block is big enough.
    return newSize <= oldSize ? block : nullptr;
  }
  std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
  FreeMemory(block);
  return moved;
}

lua_State* CScriptChecker::NewState() { return lua_newstate(&CScriptChecker::LuaAlloc, nullptr); }

void CScriptChecker::CloseState(lua_State* state) {
  if (state != nullptr) lua_close(state);
}

bool CScriptChecker::Compile(const wxString& text, wxString* error) {
  lua_State* state = NewState();
  if (state == nullptr) {
    if (error != nullptr) *error = "Can not create Lua State";
    return false;
  }
  // UTF-8 holds every character of the text; the length counts NUL bytes too.
  const wxScopedCharBuffer source = text.utf8_str();
  // Text only: precompiled chunks are not verified by Lua and could crash it.
  const bool compiled = luaL_loadbufferx(state, source.data(), source.length(), "", "t") == LUA_OK;
  if (!compiled && error != nullptr) {
    size_t length = 0;
    const char* message = lua_tolstring(state, -1, &length);
    *error = message != nullptr ? wxString::FromUTF8(message, length) : wxString();
    // Lua quotes source bytes; should a quote cut a character, keep the bytes.
    if (error->empty() && length > 0) *error = wxString::From8BitData(message, length);
  }
  CloseState(state);
  return compiled;
}

bool CScriptChecker::Check(const wxString& text) { return Compile(text, nullptr); }

bool CScriptChecker::CheckWithMessage(const wxString& text, wxString& error) { return Compile(text, &error); }
