// The generic and the system error categories of the file layers, and the
// table that gives errno values their generic meaning.
#include "tbx/fs2/errorCategory.h"

#include <cerrno>

#include "platform/files.h"

namespace tbx::fs2 {
namespace {

struct ErrorRow {
  int32_t generic;
  int32_t systemCode;
  const char* text;
};

// Only the rows with a generic meaning: every other code has none (-1).
const ErrorRow kErrorTable[] = {
    {kErrorSuccess, 0, "success"},
    {kErrorNotFound, ENOENT, "file not found"},
    {kErrorNotFound, ENOTDIR, "path not found"},
    {kErrorNotSupported, ENOTSUP, "%s not supported"},
    {kErrorAccessDenied, EACCES, nullptr},
    {kErrorAccessDenied, EPERM, nullptr},
};

class GenericCategory : public ErrorCategory {
 public:
  const char* GetName() const override { return ""; }
  std::string GetMessage(int32_t, const char* context) const override { return context ? context : ""; }
};

class SystemCategory : public ErrorCategory {
 public:
  const char* GetName() const override { return "FileSystemPosixError"; }

  std::string GetMessage(int32_t code, const char* context) const override {
    std::string message;
    if (code == 0) return message;
    const std::string text = platform::files::GetErrorText(code);
    if (text.empty()) return message;
    const std::string prefix = context ? context : "";
    message.reserve(prefix.size() + text.size() + 2);
    message += prefix;
    message += ": ";
    message += text;
    return message;
  }

  int32_t ToGeneric(int32_t code) const override { return SystemToGeneric(code); }
};

}  // namespace

const ErrorCategory& GetGenericCategory() {
  static const GenericCategory category;
  return category;
}

const ErrorCategory& GetSystemCategory() {
  static const SystemCategory category;
  return category;
}

int32_t SystemToGeneric(int32_t code) {
  for (const ErrorRow& row : kErrorTable)
    if (row.systemCode == code) return row.generic;
  return kErrorNoEquivalent;
}

}  // namespace tbx::fs2
