// Compiles script text in a fresh Lua state that allocates through the
// editor's allocator; the chunk is dropped with the state unexecuted.
#include "ScriptEditor/ScriptSyntax.h"

#include <cstdlib>
#include <cstring>

#include <lua5.2/lua.hpp>

#include "Memory/Memory.h"

namespace {

void* LuaAllocate(void*, void* block, size_t oldSize, size_t newSize) {
  if (newSize == 0) {
    FreeMemory(block);
    return nullptr;
  }
  void* grown = AllocateMemory(newSize, "Lua");
  if (grown == nullptr) {
    // Lua counts on a shrink never failing; a failed growth keeps the old block.
    return block != nullptr && newSize <= oldSize ? block : nullptr;
  }
  if (block != nullptr) {
    std::memcpy(grown, block, oldSize < newSize ? oldSize : newSize);
    FreeMemory(block);
  }
  return grown;
}

// Lua messages start with "<chunk>:<line>:".
int LineOfMessage(const char* message) {
  const char* colon = std::strchr(message, ':');
  if (colon == nullptr) return 0;
  return std::atoi(colon + 1);
}

}  // namespace

bool CheckScriptSyntax(const wxString& text, wxString* pError, int* pLine) {
  if (pLine != nullptr) *pLine = 0;
  lua_State* state = lua_newstate(LuaAllocate, nullptr);
  if (state == nullptr) {
    if (pError != nullptr) *pError = "cannot create a Lua state";
    return false;
  }
  const wxScopedCharBuffer source = text.utf8_str();
  const int result = luaL_loadbuffer(state, source.data(), source.length(), "=script");
  const bool compiled = result == LUA_OK;
  if (!compiled) {
    const char* message = lua_tostring(state, -1);
    if (message == nullptr) message = "unknown error";
    if (pError != nullptr) *pError = wxString::FromUTF8(message);
    if (pLine != nullptr) *pLine = LineOfMessage(message);
  }
  lua_close(state);
  return compiled;
}
