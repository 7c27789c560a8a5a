// Call stacks through glibc's backtrace, symbols through dladdr and the C++
// ABI's demangler, source lines through binutils' addr2line run on the
// module that holds the address.
#include "platform/symbols.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include "platform/process.h"

namespace platform::symbols {
namespace {

struct LineEntry {
  bool found = false;
  SourceLine line;
  std::string error;
};

struct LineCache {
  std::mutex mutex;
  std::string tool = "addr2line";
  std::map<uintptr_t, LineEntry> entries;
};

LineCache& GetLineCache() {
  static LineCache* cache = new LineCache;  // lives until the process ends
  return *cache;
}

std::string ExecutablePath() {
  char path[4096];
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  return size > 0 ? std::string(path, static_cast<size_t>(size)) : std::string();
}

// The file of the module holding `address` and the address as that file
// gives it (what addr2line expects): the address less the module's load
// bias.
bool LocateModule(const void* address, std::string& path, uintptr_t& offset) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return false;
  // The main program's entry has an empty name.
  path = map->l_name && map->l_name[0] ? map->l_name : ExecutablePath();
  offset = reinterpret_cast<uintptr_t>(address) - map->l_addr;
  return !path.empty();
}

// addr2line -f prints the function, then "file:line", "??" and "?" standing
// for what it does not know; a line may be followed by " (discriminator n)".
void ParseLineToolOutput(const std::string& output, SourceLine& line) {
  const size_t firstEnd = output.find('\n');
  std::string function = output.substr(0, firstEnd);
  if (function != "??") line.function = function;
  if (firstEnd == std::string::npos) return;
  std::string location = output.substr(firstEnd + 1, output.find('\n', firstEnd + 1) - firstEnd - 1);
  const size_t colon = location.rfind(':');
  if (colon == std::string::npos) return;
  const std::string file = location.substr(0, colon);
  if (file != "??") line.file = file;
  line.line = static_cast<unsigned>(std::strtoul(location.c_str() + colon + 1, nullptr, 10));
}

LineEntry LookUp(const std::string& tool, const void* address) {
  LineEntry entry;
  std::string path;
  uintptr_t offset = 0;
  if (!LocateModule(address, path, offset)) return entry;
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(offset));
  std::string output;
  const process::RunResult run = process::RunCollectingOutput(tool, {"-f", "-C", "-e", path, hex}, output, 64 * 1024);
  if (!run.Succeeded()) {
    entry.error = run.error.empty() ? "\"" + tool + "\" failed with status " + std::to_string(run.exitCode) : run.error;
    return entry;
  }
  ParseLineToolOutput(output, entry.line);
  entry.found = !entry.line.file.empty() && entry.line.line != 0;
  return entry;
}

}  // namespace

__attribute__((noinline)) int CaptureStackBackTrace(void** frames, int skip, int count) {
  constexpr int kMaxFrames = 1024;
  if (frames == nullptr || skip < 0 || count <= 0) return 0;
  void* buffer[kMaxFrames];
  // The trace begins inside this function (buffer[0]), after one more frame
  // where a sanitizer wraps backtrace: the caller's frame is the one that
  // returns to where this function was called from.
  constexpr int kLeadingMost = 4;
  void* const caller = __builtin_return_address(0);
  const int wanted =
      static_cast<int>(std::min<int64_t>(kMaxFrames, int64_t{kLeadingMost} + std::min(skip, kMaxFrames) + count));
  const int captured = backtrace(buffer, wanted);
  int callerAt = 1;
  for (int i = 0; i < std::min(captured, kLeadingMost); ++i)
    if (buffer[i] == caller) {
      callerAt = i;
      break;
    }
  const int first = std::min(captured, callerAt + std::min(skip, kMaxFrames));
  const int stored = std::clamp(captured - first, 0, count);
  std::copy(buffer + first, buffer + first + stored, frames);
  return stored;
}

std::string Demangle(const char* name) {
  if (name == nullptr) return std::string();
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && demangled ? demangled : name;
  std::free(demangled);
  return result;
}

bool FindFunctionName(const void* address, std::string& name) {
  // The module's own symbol tables know local functions too; the dynamic
  // linker only the exported ones (and names the nearest one below any
  // address).
  SourceLine line;
  FindSourceLine(address, line);
  if (!line.function.empty()) {
    name = line.function;
    return true;
  }
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return false;
  name = Demangle(info.dli_sname);
  return true;
}

bool FindSourceLine(const void* address, SourceLine& line, std::string* error) {
  LineCache& cache = GetLineCache();
  const uintptr_t key = reinterpret_cast<uintptr_t>(address);
  std::string tool;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.entries.find(key);
    if (found != cache.entries.end()) {
      line = found->second.line;
      if (error) *error = found->second.error;
      return found->second.found;
    }
    tool = cache.tool;
  }
  // The tool runs outside the lock; two threads asking for one address at
  // once both run it and store the same answer.
  const LineEntry entry = LookUp(tool, address);
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.tool == tool) cache.entries.emplace(key, entry);
  }
  line = entry.line;
  if (error) *error = entry.error;
  return entry.found;
}

void SetLineTool(const std::string& program) {
  LineCache& cache = GetLineCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.tool = program.empty() ? "addr2line" : program;
  cache.entries.clear();
}

namespace {

int FindStaticData(dl_phdr_info* info, size_t, void* data) {
  auto* ranges = static_cast<std::vector<std::pair<uintptr_t, uintptr_t>>*>(data);
  // The first object the linker lists is the program itself.
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_LOAD && (header.p_flags & PF_W) && header.p_memsz > 0) {
      const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
      ranges->emplace_back(begin, begin + header.p_memsz);
    }
  }
  return 1;
}

}  // namespace

bool GetProgramStaticData(std::vector<std::pair<uintptr_t, uintptr_t>>& ranges) {
  ranges.clear();
  dl_iterate_phdr(FindStaticData, &ranges);
  std::sort(ranges.begin(), ranges.end());
  return !ranges.empty();
}

}  // namespace platform::symbols
