// The current user's registry: keys with "\"-separated paths
// ("Software\Hollenby\Lanthorn") holding named string values, kept in one XML
// file under the user's configuration folder.
#pragma once

#include <cstdint>
#include <string>

namespace platform::registry {

enum class Status {
  kOk,
  kNoKey,        // the key does not exist (nor, perhaps, the registry file)
  kNoValue,      // the key exists but holds no value of that name
  kUnreadable,   // the registry file cannot be read or is not a registry; it is left as it is
  kWriteFailed,  // the registry file could not be written; the old one is untouched
};

// "$XDG_CONFIG_HOME/hollenby/registry.xml", with ~/.config in place of
// $XDG_CONFIG_HOME when that is not set (or not absolute); empty when the
// user has no home folder.
std::string GetStorePath();

// Key paths and value names compare without regard to ASCII case, as on
// Windows; empty path parts ("\Software\\Hollenby\") are skipped. On any
// status but kOk, `error` (when given) receives a sentence for a log.
Status GetString(const std::string& key, const std::string& name, std::string& value,
                 std::string* error = nullptr);
// Stores a value, making the key and the file when they are missing. Other
// keys and values in the file, and anything in it this layer does not know,
// are kept; a file that cannot be read is never overwritten.
Status SetString(const std::string& key, const std::string& name, const std::string& value,
                 std::string* error = nullptr);

// What a reader that keeps a value it read compares to know whether the
// store may hold another one now: where the store lies, its file's
// modification time (-1 without a file) and how many values this process has
// stored. The count covers writes that come faster than the file system's
// clock ticks; the time covers other processes' writes.
struct Revision {
  std::string path;
  int64_t modified = -1;
  uint64_t writes = 0;
  bool operator==(const Revision&) const = default;
};
Revision GetRevision();

}  // namespace platform::registry
