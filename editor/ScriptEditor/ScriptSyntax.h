// The Lua syntax check of the script editor: a script is compiled, never run.
#pragma once

#include <wx/string.h>

// True when the text compiles as a Lua 5.2 chunk. On false the first error
// goes to the optional outputs: Lua's message (with "script:<line>:" in front)
// and its line, 0 when the error has no line (no Lua state could be made).
bool CheckScriptSyntax(const wxString& text, wxString* pError = nullptr, int* pLine = nullptr);
