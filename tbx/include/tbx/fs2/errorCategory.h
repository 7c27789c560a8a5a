// Error codes of the file layers: the generic category (the framework's own
// codes) and the system category (errno values, translated into generic codes
// and the system's texts), and the per-thread last-error record.
#pragma once

#include <cstdint>
#include <string>

namespace tbx::fs2 {

// Generic codes.
enum GenericError : int32_t {
  kErrorNoEquivalent = -1,
  kErrorSuccess = 0,
  kErrorNotFound = 1,
  kErrorNotSupported = 2,
  kErrorAccessDenied = 65,
};

class ErrorCategory {
 public:
  virtual ~ErrorCategory() = default;
  virtual const char* GetName() const = 0;
  virtual std::string GetMessage(int32_t code, const char* context) const = 0;
  virtual int32_t ToGeneric(int32_t code) const { return code; }
};

const ErrorCategory& GetGenericCategory();
// errno values; the back end over POSIX records these.
const ErrorCategory& GetSystemCategory();
// The generic code of an errno value: ENOENT and ENOTDIR 1, ENOTSUP 2,
// EACCES and EPERM 65, 0 0, anything else -1.
int32_t SystemToGeneric(int32_t code);

// Why the last operation of a thread on a file system or a device failed.
struct LastError {
  const ErrorCategory* category = &GetGenericCategory();
  const char* operation = nullptr;
  int32_t code = 0;

  std::string GetMessage() const { return category->GetMessage(code, operation ? operation : ""); }
  int32_t ToGeneric() const { return category->ToGeneric(code); }
};

}  // namespace tbx::fs2
