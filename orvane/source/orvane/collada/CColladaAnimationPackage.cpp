/*
 * Turns one animation package record into an animation set, a list of clips and the parametric
 * controllers that play them. The constructor has checkRecord examine the whole record first and
 * builds nothing from a refused one, which leaves Valid unset. After that the order matters:
 * buildSources fills the animation set, FileIndexes and Clips, buildClipTable combines these into
 * ClipTable, and the controllers receive that table. FileIndexes is the link between the two
 * numberings, giving for each file of the record its library in the animation set.
 */
#include "orvane/collada/CColladaAnimationPackage.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "tbx/io/paths.h"

namespace orvane::collada {
namespace {

// The library of 64-byte entries whose objects are animation sets, by id.
constexpr u32 kAnimationSetLibrary = 100;
constexpr u32 kAnimationSetEntrySize = 64;
// The path buffers of a file entry.
constexpr size_t kPackagePathSize = 512;

// A text field of a package record: "" for none.
const char* packageText(const res::view& view, const u8* field) {
  // A field of zero means the text is not set, which differs from a text that is set but
  // unreadable; textOutside detects the latter.
  const char* text = res::read32(field) ? view.text(field) : nullptr;
  return text ? text : "";
}

// Why a text field cannot be read: set but outside the document.
bool textOutside(const res::view& view, const u8* field) {
  return res::read32(field) != 0 && !view.text(field);
}

// The array, or why its elements lie past their table.
bool arrayFits(const res::view& view, const u8* field, u32 elementSize, res::array& out) {
  // The record's own count is compared with the count the view grants, and any difference means
  // the table was not accepted as a whole.
  out = view.arrayOf(field, elementSize);
  return out.count == res::read32(field);
}

// The clip index of that name in the library's segment table; -1 when it
// has none.
s32 findClipOfName(const CAnimationSet& animations, s32 library, const char* clipName) {
  // Two meanings of clip meet here: the animation set calls each library a clip, so getClipHeader
  // takes the library index, while the result counts the named segments inside that library.
  if (library < 0 || library >= animations.getClipCount() || !clipName) return -1;
  const res::view view = animations.Libraries[static_cast<size_t>(library)].getView();
  const u8* header = animations.getClipHeader(library);
  if (!header) return -1;
  const res::array clips = view.arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
  for (u32 i = 0; i < clips.count; ++i) {
    const char* name = view.text(clips.at(i, STimelineClip::kSize) + STimelineClip::kName);
    if (name && std::strcmp(name, clipName) == 0) return static_cast<s32>(i);
  }
  return -1;
}

// Clip ids of the package's controllers: indexes into its clips, by id for
// names.
class CPackageClipTable : public IAnimationPackage {
 public:
  // The entries must be in the same order as the clips, since Ids[i] is the id of Entries[i]. The
  // ids are copied as strings, so lookups need nothing from the clip objects later.
  CPackageClipTable(const CAnimationSetPtr& animations, std::vector<SAnimationClipRef> entries,
                    const std::vector<CAnimationPackageClipPtr>& clips)
      : Animations(animations), Entries(std::move(entries)) {
    Ids.reserve(clips.size());
    for (const CAnimationPackageClipPtr& clip : clips) Ids.emplace_back(clip->getId());
  }
  s32 getAnimationIndex(const char* name) const override {
    // The first clip of a repeated id wins, and a null name finds nothing.
    for (size_t i = 0; name && i < Ids.size(); ++i)
      if (Ids[i] == name) return static_cast<s32>(i);
    return -1;
  }
  const SAnimationClipRef* getAnimation(s32 index) const override {
    return index >= 0 && static_cast<size_t>(index) < Entries.size() ? &Entries[static_cast<size_t>(index)]
                                                                      : nullptr;
  }
  // An unknown name becomes -1, which the range check of the index overload turns into null.
  const SAnimationClipRef* getAnimation(const char* name) const override {
    return getAnimation(getAnimationIndex(name));
  }
  CAnimationSetPtr getAnimationSet() const override { return Animations; }

 private:
  CAnimationSetPtr Animations;
  std::vector<SAnimationClipRef> Entries;
  std::vector<std::string> Ids;
};

}  // namespace

// Id and Name are never null: they start empty, and packageText gives an empty string for a
// missing text. findClip relies on this when it compares ids.
CAnimationPackageClip::CAnimationPackageClip(const CColladaAnimationPackage* package, const u8* entry,
                                             const CAnimationPackageClipPtr& base, bool owned)
    : Package(package), Entry(entry), Id(""), Name(""), Base(base), Owned(owned) {
  if (!package || !entry) return;
  const res::view view = package->getDatabase().getView();
  Id = packageText(view, entry + SAnimationPackageClip::kId);
  Name = packageText(view, entry + SAnimationPackageClip::kName);
}

// Returns the reason for a refusal, or an empty string when the record can be used. The record's
// own range is tested before its fields are read, and each table's extent before its elements are.
std::string CColladaAnimationPackage::checkRecord(const res::view& view, const u8* record) {
  if (!record || !view.holds(record, SAnimationPackage::kSize)) return "its record lies outside the document";
  if (textOutside(view, record + SAnimationPackage::kId) ||
      textOutside(view, record + SAnimationPackage::kName))
    return "its id or name lies outside the document";
  res::array files, clips, controllers;
  if (!arrayFits(view, record + SAnimationPackage::kFiles, SAnimationPackageFile::kSize, files))
    return "its files lie past their table";
  if (!arrayFits(view, record + SAnimationPackage::kClips, SAnimationPackageClip::kSize, clips))
    return "its clips lie past their table";
  if (!arrayFits(view, record + SAnimationPackage::kControllers, SAnimationPackageController::kSize,
                 controllers))
    return "its controllers lie past their table";
  for (u32 i = 0; i < files.count; ++i)
    if (textOutside(view, files.at(i, SAnimationPackageFile::kSize) + SAnimationPackageFile::kName))
      return "the name of file " + std::to_string(i) + " lies outside the document";
  for (u32 i = 0; i < clips.count; ++i) {
    const u8* clip = clips.at(i, SAnimationPackageClip::kSize);
    if (textOutside(view, clip + SAnimationPackageClip::kId) ||
        textOutside(view, clip + SAnimationPackageClip::kName) ||
        textOutside(view, clip + SAnimationPackageClip::kBase))
      return "a text of clip " + std::to_string(i) + " lies outside the document";
    const char* id = packageText(view, clip + SAnimationPackageClip::kId);
    // Only direct derivation is tested here; longer loops cannot form because buildSources looks
    // for a base among the clips already made. An unset id counts as empty, so a clip without an
    // id whose base is set to an empty text is refused as well.
    if (res::read32(clip + SAnimationPackageClip::kBase) &&
        std::strcmp(id, packageText(view, clip + SAnimationPackageClip::kBase)) == 0)
      return std::string("clip \"") + id + "\" derives from itself";
  }
  return {};
}

CColladaAnimationPackage::CColladaAnimationPackage(const CColladaDatabase& database, const u8* record)
    : Database(database), Record(record) {
  const res::view view = Database.getView();
  const std::string refusal = checkRecord(view, record);
  if (!refusal.empty()) {
    // The refusal may be that the record itself lies outside the document, so its start is checked
    // again before the id is read for the message.
    const char* id = record && view.holds(record, 8) && view.text(record + SAnimationPackage::kId)
                         ? view.text(record + SAnimationPackage::kId)
                         : "";
    os::logf(ELL_ERROR, "The animation package \"%s\" of %s is refused: %s", id,
             Database.getFileName() ? Database.getFileName() : "no file", refusal.c_str());
    return;
  }
  Valid = true;
  Id = packageText(view, record + SAnimationPackage::kId);
  Name = packageText(view, record + SAnimationPackage::kName);
  buildSources();
  const res::array controllers =
      view.arrayOf(record + SAnimationPackage::kControllers, SAnimationPackageController::kSize);
  // Needs the Clips and FileIndexes made by buildSources, and must run before the loop below hands
  // ClipTable to the controllers.
  buildClipTable();
  Controllers.reserve(controllers.count);
  for (u32 i = 0; i < controllers.count; ++i)
    if (CColladaParametricControllerPtr controller =
            createParametricController(Database, controllers.at(i, SAnimationPackageController::kSize), ClipTable))
      Controllers.push_back(controller);
}

CColladaAnimationPackage::~CColladaAnimationPackage() = default;

std::string CColladaAnimationPackage::resolveFileName(const char* name) const {
  const char* own = Database.getFileName() ? Database.getFileName() : "";
  // A file entry without a name stands for the document itself, so a package can use animations
  // stored beside it.
  if (!name || !*name) return own;
  char joined[kPackagePathSize];
  char resolved[kPackagePathSize];
  if (!tbx::JoinPaths(joined, own, "..", name)) return {};
  const size_t length = tbx::ResolvePath(resolved, sizeof resolved, joined);
  // A path that does not fit the buffer gives an empty string, as does one that cannot be joined.
  if (length == 0 || length > sizeof resolved) return {};
  return resolved;
}

void CColladaAnimationPackage::buildSources() {
  const res::view view = Database.getView();
  const res::array files = view.arrayOf(Record + SAnimationPackage::kFiles, SAnimationPackageFile::kSize);
  CColladaFactory* factory = Database.getFactory() ? Database.getFactory() : CColladaFactory::getDefault();
  // A set that the document defines under the package's id is preferred to one gathered from the
  // files. If the factory returns nothing or an object of another type, the cast gives null and
  // the files are gathered below instead.
  if (const u8* entry = Database.findInLibrary(kAnimationSetLibrary, kAnimationSetEntrySize, 0, Id)) {
    const IReferenceCountedPtr built = factory->createAnimationSet(Database, entry);
    AnimationSet = dynamic_cast<CAnimationSet*>(built.get());
  }
  FileIndexes.assign(files.count, 0);
  if (AnimationSet) {
    // The set the document builds holds the files: each entry finds its
    // file among the set's by the loaded file; one not there is the first.
    for (u32 i = 0; i < files.count; ++i) {
      const std::string path = resolveFileName(
          packageText(view, files.at(i, SAnimationPackageFile::kSize) + SAnimationPackageFile::kName));
      const CColladaDatabase file(path.c_str(), nullptr);
      if (!file.getResFile()) continue;
      // For a set holding libraries run and walk, the files walk, idle and run get the indexes 1,
      // 0 and 0: idle is not in the set and keeps the 0 assigned above.
      for (size_t k = 0; k < AnimationSet->Libraries.size(); ++k) {
        if (AnimationSet->Libraries[k].getResFile() != file.getResFile()) continue;
        FileIndexes[i] = static_cast<s32>(k);
        break;
      }
    }
  } else {
    AnimationSet = new CAnimationSet;
    // Must be set before compile, which reads it when deciding whether to drop a track that some
    // clip lacks.
    AnimationSet->setKeepMissingTracks(res::readS32(Record + SAnimationPackage::kSetValue));
    for (u32 i = 0; i < files.count; ++i) {
      const std::string path = resolveFileName(
          packageText(view, files.at(i, SAnimationPackageFile::kSize) + SAnimationPackageFile::kName));
      // A file that does not load (reported by the set) plays as the first.
      const s32 index = AnimationSet->addAnimationLibrary(path.c_str());
      // The index may repeat, either because a file failed to load or because two entries lead to
      // the same resource file.
      FileIndexes[i] = index < 0 ? 0 : index;
    }
    // A package without files has nothing to gather.
    if (!AnimationSet->Libraries.empty()) AnimationSet->compile();
  }
  const res::array clips = view.arrayOf(Record + SAnimationPackage::kClips, SAnimationPackageClip::kSize);
  Clips.reserve(clips.count);
  for (u32 j = 0; j < clips.count; ++j) {
    // The base field is tested for zero first, so an unset base gives none. A base that is set but
    // matches no earlier clip also gives none, without a message.
    const u8* clip = clips.at(j, SAnimationPackageClip::kSize);
    // Only the clips made before this one are searched.
    const CAnimationPackageClipPtr base =
        res::read32(clip + SAnimationPackageClip::kBase)
            ? findClip(packageText(view, clip + SAnimationPackageClip::kBase))
            : nullptr;
    Clips.push_back(new CAnimationPackageClip(this, clip, base, true));
  }
}

CAnimationPackageClipPtr CColladaAnimationPackage::findClip(const char* id) const {
  // A null id asks for the first clip, if there is one; an empty id is compared like any other.
  if (!id) return Clips.empty() ? nullptr : Clips.front();
  for (const CAnimationPackageClipPtr& clip : Clips)
    if (std::strcmp(clip->getId(), id) == 0) return clip;
  return nullptr;
}

void CColladaAnimationPackage::buildClipTable() {
  std::vector<SAnimationClipRef> entries(Clips.size());
  for (size_t j = 0; j < Clips.size(); ++j) {
    const char* name = Clips[j]->getName();
    SAnimationClipRef& entry = entries[j];
    // The files are searched in record order and the first one with a segment of the clip's name
    // wins. With FileIndexes 0 and 2 and the name found only as segment 3 of library 2, the entry
    // becomes {2, 3}.
    for (const s32 library : FileIndexes) {
      const s32 clip = AnimationSet ? findClipOfName(*AnimationSet, library, name) : -1;
      if (clip < 0) continue;
      entry = {library, clip};
      break;
    }
    // A library index still negative means no file had the name. A package without files keeps
    // that negative index and logs nothing.
    if (entry.libraryIndex < 0 && !FileIndexes.empty()) {
      os::logf(ELL_ERROR, "animation package \"%s\": no file has the clip \"%s\", the first file's first clip plays",
               Id, name);
      entry = {FileIndexes.front(), 0};
    }
  }
  // The entries follow the order of Clips, so the index the table returns for an id is also the
  // clip's position in Clips.
  ClipTable = new CPackageClipTable(AnimationSet, std::move(entries), Clips);
}

}  // namespace orvane::collada
