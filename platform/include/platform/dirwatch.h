// Directory-change notification: a watch on a folder (and, when recursive,
// on every sub-folder, also those created later) that is polled for the
// changes made since the last poll. Names are UTF-8 with '/'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dirwatch {

// What a watch reports; any combination.
enum Filter : uint32_t {
  kFileName = 0x1,       // files created, deleted or renamed
  kDirectoryName = 0x2,  // folders created, deleted or renamed
  kSize = 0x8,           // files written to
  kCreation = 0x40,      // files created
};

// Change codes, numbered like the original platform's so that callers can
// keep their mapping.
enum Action : uint32_t {
  kAdded = 1,
  kRemoved = 2,
  kModified = 3,
  kRenamedOldName = 4,
  kRenamedNewName = 5,
};

struct Change {
  std::string name;  // relative to the watched folder: "file.png", "sub/file.png"
  uint32_t action = kModified;
};

class Watch;

// Starts watching `directory`; null when it is not a folder or cannot be
// watched. Changes made before the call are not reported.
Watch* Open(const std::string& directory, bool recursive, uint32_t filter);
// Appends the changes reported since the last poll, in order; never blocks.
// False when the watched folder itself is gone (the watch then stays silent).
bool Poll(Watch* watch, std::vector<Change>& changes);
// Stops watching; null is ignored.
void Close(Watch* watch);

}  // namespace platform::dirwatch
