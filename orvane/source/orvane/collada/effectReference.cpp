// Resolving "file#effect" references into effect lists.
#include "orvane/collada/effectReference.h"

#include <cstring>
#include <optional>
#include <string>

#include "orvane/os.h"

namespace orvane::collada {

// The part before the first '#' names the file, the part after it the effect: "a#b" looks up "b"
// in "a", while "a" alone appends all of that file's effects. Each false return comes before the
// first push_back, so a failed call leaves the list as it was.
bool appendEffects(CEffectList& effects, const char* reference) {
  if (!reference) return false;
  const char* hash = std::strchr(reference, '#');
  const std::string filePart = hash ? std::string(reference, hash) : std::string(reference);
  const char* effectName = hash ? hash + 1 : nullptr;

  std::optional<CColladaDatabase> database;
  if (!filePart.empty()) {
    database.emplace(filePart.c_str());
    if (!database->getResFile()) {
      os::logWithHint("effect file not file", filePart.c_str(), ELL_ERROR);
      return false;
    }
  } else if (!effects.empty()) {
    // A bare "#b" means the database of the list's last entry, so the order of earlier calls
    // decides where it is looked up.
    database.emplace(effects.back().Database);
  } else {
    // "#effect" with nothing named before: there is no archive to look in.
    return false;
  }

  if (effectName) {
    const u8* effect = database->findEffect(effectName);
    if (!effect) {
      const std::string text = std::string("effect not found in ") + database->getFileName();
      os::logWithHint(text.c_str(), effectName, ELL_ERROR);
      return false;
    }
    effects.push_back({*database, effect});
    return true;
  }
  // An empty reference after earlier entries also gets here and appends the last entry's whole
  // database.
  const u32 count = database->getEffectCount();
  for (u32 i = 0; i < count; ++i) effects.push_back({*database, database->getEffect(static_cast<s32>(i))});
  return true;
}

}  // namespace orvane::collada
