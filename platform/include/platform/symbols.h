// Call stacks and their symbols: the calling thread's return addresses, the
// function at an address (the dynamic linker's symbols, demangled, else the
// module's own symbol tables) and its source file and line (read with
// binutils' addr2line from the module's debug information).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::symbols {

// The calling thread's return addresses, innermost first: frame 0 is the
// caller of this function; `skip` frames from there are left out, at most
// `count` are stored. Answers the number stored.
int CaptureStackBackTrace(void** frames, int skip, int count);

// The C++ form of a mangled name; any other text comes back as it is.
std::string Demangle(const char* name);

struct SourceLine {
  std::string function;  // empty when unknown
  std::string file;      // empty when unknown
  unsigned line = 0;     // 0 when unknown
};

// The function containing `address`: its exported name when the dynamic
// linker knows one, else the name in the module's symbol tables. False, and
// `name` untouched, when the address is in no loaded module or the module
// names no function there.
bool FindFunctionName(const void* address, std::string& name);

// Function, file and line of `address` from its module's debug information.
// Each address is looked up once (until the tool changes). False when the
// address is in no module, the tool knows no line or it cannot be run; only
// then does `error` (when given) receive a sentence, else it is emptied.
bool FindSourceLine(const void* address, SourceLine& line, std::string* error = nullptr);

// The program's own writable data (its static variables, initialised or
// not, and the tables the loader fills): the writable loaded segments of the
// executable, as [begin, end) ranges in address order. False, and no range,
// when the system does not describe them.
bool GetProgramStaticData(std::vector<std::pair<uintptr_t, uintptr_t>>& ranges);

// The program that reads debug information, "addr2line" (looked for in
// PATH) unless set; a new program forgets every looked-up line.
void SetLineTool(const std::string& program);

}  // namespace platform::symbols
