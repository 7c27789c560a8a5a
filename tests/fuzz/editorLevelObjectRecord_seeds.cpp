// Writes seed records of editorLevelObjectRecord_fuzz into a folder:
//   editorLevelObjectRecord_seeds <folder>
// The records of the fuzz target's level objects (a parent with two children,
// a child, a group without template) and transform undo payloads.
#include <cstdio>
#include <string>

#include "IO/MemoryStream.h"
#include "levelObjectRecordLevel.h"

namespace {

bool WriteFile(const std::string& path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  lanthorn::fuzz::SRecordLevel level;
  level.members[0]->SetPosition(orvane::core::vector3df(1, 2, 3), true, true);
  CLevelObject group(1500, nullptr, false, nullptr);
  CLevelObject* records[] = {level.members[0], level.members[1], &group};
  int index = 0;
  for (CLevelObject* object : records) {
    CMemoryStream stream(256);
    if (!object->Serialize(stream)) return 1;
    if (!WriteFile(folder + "/record" + std::to_string(index++), stream.GetBuffer(),
                   static_cast<size_t>(stream.GetSize())))
      return 1;
  }
  // Key byte, then the payload: position, scale, rotation.
  const unsigned char undo[3][17] = {{0, 0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64},
                                     {1, 0, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0, 64},
                                     {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 63}};
  const size_t sizes[3] = {13, 13, 17};
  for (int i = 0; i < 3; ++i) {
    if (!WriteFile(folder + "/undo" + std::to_string(i), undo[i], sizes[i])) return 1;
  }
  return 0;
}
