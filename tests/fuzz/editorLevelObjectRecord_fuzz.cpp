// libFuzzer target for the stream form of level objects, as drag-and-drop,
// duplication and the explorers' undo records carry it: any bytes are read
// into a fresh object of a small level, which is then written back; the
// transform undo records of the same bytes are applied to a level object.
// None of it may read or write out of bounds, loop or grow without limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "IO/MemoryStream.h"
#include "levelObjectRecordLevel.h"

namespace {

lanthorn::fuzz::SRecordLevel* level = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  level = new lanthorn::fuzz::SRecordLevel();
  // The level objects and the template live in their classes' pools, which
  // give their memory back at exit without destroying what is in them: the
  // level goes first (handlers registered later run earlier), and the leak
  // check comes after both.
  std::atexit([] {
    delete level;
    level = nullptr;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  {
    CLevelObject copy(-1, level->crate, false, nullptr);
    CMemoryStream stream(const_cast<uint8_t*>(data), static_cast<int>(size), false);
    if (copy.Deserialize(stream)) {
      CMemoryStream written(256);
      copy.Serialize(written);
    }
    // The copy lists level objects as children without being their parent.
    copy.DetachChildren();
  }
  if (size >= 1) {
    CLevelObject* target = level->members.back();
    target->ApplyUndoRedo(data[0] % 4, data + 1, static_cast<int>(size - 1));
  }
  level->log.Clear();
  return 0;
}
