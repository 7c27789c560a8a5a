/*
 * Turns the package records of a document into lists of library and clip index pairs, and
 * exchanges those pairs between packages on request. On construction each entry's file name and
 * clip name are resolved to indices; a package with a parent starts from the parent's list and
 * replaces just the entries its own record names. Entries runs parallel to the rows of NameTable,
 * which is searched by animation name, so an index means the same animation in all packages
 * sharing that table. Overrides holds the replaced indices, and applyPackage touches no others.
 */
#include "orvane/collada/CAnimationPackage.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "orvane/collada/CAnimationPackageSet.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

const char* packageTextOr(const res::view& view, const u8* field, const char* fallback) {
  const char* text = view.text(field);
  return text ? text : fallback;
}

// The entries of a package record; a table that does not fit the document
// is reported and read as empty.
res::array packageEntries(const res::view& view, const u8* record) {
  const res::array entries = view.arrayOf(record + SAnimationPackageRecord::kEntries, SAnimationPackageEntry::kSize);
  // A count that reads as zero while the stored one is not marks a table that was refused. A
  // stored zero is simply a package without entries and is not reported.
  if (entries.count == 0 && view.holds(record + SAnimationPackageRecord::kEntries, 8) &&
      res::read32(record + SAnimationPackageRecord::kEntries) != 0)
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - the entries of package \"%s\" lie outside the document",
             packageTextOr(view, record + SAnimationPackageRecord::kName, ""));
  return entries;
}

}  // namespace

// Both base versions only assert and report failure, so a concrete package has to override the two
// of them.
bool IAnimationPackage::applyPackage(const IAnimationPackagePtr&, s32) {
  TBX_ASSERT_MSG(false, "an animation package without its own applyPackage");
  return false;
}

bool IAnimationPackage::applyPackage(const char*, s32) {
  TBX_ASSERT_MSG(false, "an animation package without its own applyPackage");
  return false;
}

// A matching row is translated through the library indices: if row 2 matches and the indices are
// 0, 3, 5, the result is 5. A null or unknown name is logged and falls back to library 0, or to -1
// when the set has no clips.
s32 findAnimationLibraryIndex(const CAnimationPackageSet& set, const char* bdaeName) {
  const res::view view = set.getDatabase().getView();
  const res::array& table = set.getLibraryTable();
  for (u32 i = 0; i < table.count && i < set.getLibraryIndices().size(); ++i) {
    const char* name = view.text(table.at(i, SAnimationPackageLibrary::kSize) + SAnimationPackageLibrary::kName);
    if (name && bdaeName && std::strcmp(name, bdaeName) == 0) return set.getLibraryIndices()[i];
  }
  os::logf(ELL_ERROR,
           "[Orvane / Animation Package] - BDAE \"%s\" not found. First Animation in the whole set will be used.",
           bdaeName ? bdaeName : "");
  // Without any library, "the first" names none.
  const CAnimationSet* animations = set.getAnimationSet().get();
  return animations && animations->getClipCount() > 0 ? 0 : -1;
}

// Only a library out of range gives -1. A null or empty clip name asks for the first clip, and an
// unknown one is logged and gets it too, so a result of 0 does not prove that the name was found.
s32 findAnimationClipIndex(const CAnimationSet& animations, s32 library, const char* clipName) {
  if (library < 0 || library >= animations.getClipCount()) return -1;
  if (!clipName || !*clipName) return 0;
  const CColladaDatabase& database = animations.Libraries[static_cast<size_t>(library)];
  const res::view view = database.getView();
  // The library's named clips are its segment table, which lies in start
  // order: searched through, not halved.
  if (const u8* header = animations.getClipHeader(library)) {
    const res::array clips = view.arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
    for (u32 i = 0; i < clips.count; ++i) {
      const char* name = view.text(clips.at(i, STimelineClip::kSize) + STimelineClip::kName);
      if (name && std::strcmp(name, clipName) == 0) return static_cast<s32>(i);
    }
  }
  os::logf(ELL_ERROR, "[Orvane / Animation Package] - Clip \"%s\" not found in BDAE \"%s\". First clip will be used.",
           clipName, database.getFileName() ? database.getFileName() : "");
  return 0;
}

// Name and NameTable point into the document rather than copying it, so its data must outlive the
// package.
CAnimationPackage::CAnimationPackage(const CAnimationPackageSet* set, const u8* record,
                                     const CAnimationPackagePtr& parent)
    : Database(set->getDatabase()), Set(set), Record(record), NameTable(record), Parent(parent) {
  const res::view view = Database.getView();
  Name = packageTextOr(view, record + SAnimationPackageRecord::kName, "");
  // Has to come before any call to resolve, which dereferences the animation set without a test.
  if (!Set->getAnimationSet()) {
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\" built without an animation set: no entries",
             Name);
    return;
  }
  const res::array own = packageEntries(view, record);
  if (!Parent) {
    Entries.reserve(own.count);
    // An entry that cannot be resolved is still stored, as a default reference. Dropping it would
    // shift the later entries away from their rows in the name table.
    for (u32 i = 0; i < own.count; ++i) Entries.push_back(resolve(own.at(i, SAnimationPackageEntry::kSize)));
    return;
  }
  // The parent's names and entries must be in place before the loop, because getAnimationIndex
  // searches them to find which entry each row replaces.
  NameTable = Parent->NameTable;
  Entries = Parent->Entries;
  // The set keeps the indices unique and in order, the parent's included. If the parent replaced 1
  // and 4 and this record replaces 4 and 2, the result is 1, 2, 4.
  std::set<s32> overrides(Parent->Overrides.begin(), Parent->Overrides.end());
  for (u32 i = 0; i < own.count; ++i) {
    const u8* entry = own.at(i, SAnimationPackageEntry::kSize);
    const char* animation = packageTextOr(view, entry + SAnimationPackageEntry::kAnimation, "");
    const s32 index = getAnimationIndex(animation);
    if (index < 0 || static_cast<size_t>(index) >= Entries.size()) {
      os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\" replaces \"%s\", which its base lacks: skipped",
               Name, animation);
      continue;
    }
    Entries[static_cast<size_t>(index)] = resolve(entry);
    overrides.insert(index);
  }
  Overrides.assign(overrides.begin(), overrides.end());
}

SAnimationClipRef CAnimationPackage::resolve(const u8* entry) const {
  const res::view view = Database.getView();
  const s32 library =
      findAnimationLibraryIndex(*Set, packageTextOr(view, entry + SAnimationPackageEntry::kBdae, nullptr));
  const s32 clip = findAnimationClipIndex(*Set->getAnimationSet(), library,
                                          packageTextOr(view, entry + SAnimationPackageEntry::kClip, nullptr));
  if (library < 0 || clip < 0) return {};
  return {library, clip};
}

// A binary search, so the rows must be sorted by name in strcmp order; otherwise existing names
// can be missed. Looking for "run" among "idle", "run", "walk" tests row 1, which lowers high to
// 1, then row 0, which raises low to 1, where the name matches. Among equal names the first row
// wins.
s32 CAnimationPackage::getAnimationIndex(const char* name) const {
  if (!name) return -1;
  const res::view view = Database.getView();
  const res::array table = view.arrayOf(NameTable + SAnimationPackageRecord::kEntries, SAnimationPackageEntry::kSize);
  // Capping at the size of Entries keeps any index found usable there. A package built without an
  // animation set has no entries and finds nothing.
  const u32 count = std::min<u32>(table.count, static_cast<u32>(Entries.size()));
  const auto nameOf = [&](u32 i) {
    return packageTextOr(view, table.at(i, SAnimationPackageEntry::kSize) + SAnimationPackageEntry::kAnimation, "");
  };
  u32 low = 0;
  u32 high = count;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    if (std::strcmp(nameOf(middle), name) < 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low < count && std::strcmp(nameOf(low), name) == 0 ? static_cast<s32>(low) : -1;
}

// The pointer refers to the live entry, so a later applyPackage can change what it shows. An index
// out of range gives null.
const SAnimationClipRef* CAnimationPackage::getAnimation(s32 index) const {
  if (index < 0 || static_cast<size_t>(index) >= Entries.size()) return nullptr;
  return &Entries[static_cast<size_t>(index)];
}

const SAnimationClipRef* CAnimationPackage::getAnimation(const char* name) const {
  const s32 index = getAnimationIndex(name);
  return index < 0 ? nullptr : getAnimation(index);
}

CAnimationSetPtr CAnimationPackage::getAnimationSet() const { return Set->getAnimationSet(); }

// False means the request was refused; an unknown mode changes nothing and still returns true. The
// Overrides of this package stay as they are, whatever gets copied in.
bool CAnimationPackage::applyPackage(const IAnimationPackagePtr& other, s32 mode) {
  const auto* from = dynamic_cast<const CAnimationPackage*>(other.get());
  if (!from || from->Set != Set) {
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\" applies only a package of its own set",
             Name);
    return false;
  }
  // The other's override indices name entries of its own name table.
  if (from->NameTable != NameTable) {
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\" applies only a package of its name table",
             Name);
    return false;
  }
  const CAnimationPackage* source = from;
  // When restoring, the other package only selects which indices to reset. The values come from
  // the package the set finds under this one's own name; if there is none, the entries stay as
  // they are and the call succeeds.
  if (mode == EPAM_RESTORE) {
    const CAnimationPackagePtr first = Set->findPackage(Name);
    if (!first) return true;
    if (first->NameTable != NameTable) {
      os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\" restores only from its name table", Name);
      return false;
    }
    source = first.get();
  } else if (mode != EPAM_COPY && mode != EPAM_CLEAR) {
    return true;
  }
  // If the other package overrides 1 and 4, only those two entries change here. A package built
  // without a parent has no overrides, so applying it has no effect.
  for (const s32 i : from->Overrides) {
    const auto at = static_cast<size_t>(i);
    Entries[at] = mode == EPAM_CLEAR ? SAnimationClipRef{} : source->Entries[at];
  }
  return true;
}

// Looks the name up in this package's set, then leaves the mode and name table rules to the
// overload above.
bool CAnimationPackage::applyPackage(const char* name, s32 mode) {
  const CAnimationPackagePtr other = Set->findPackage(name);
  if (!other) {
    os::logf(ELL_ERROR, "[Orvane / Animation Package] - package \"%s\": no package \"%s\" to apply", Name,
             name ? name : "");
    return false;
  }
  return applyPackage(IAnimationPackagePtr(other.get()), mode);
}

}  // namespace orvane::collada
