// Animation packages: named tables that map animation names to one clip of
// one library of an animation set. A base package lists the names (sorted);
// a derived package starts from its parent's entries and replaces some, so
// the same names lead to other clips. At run time the entries another
// package replaced can be copied onto a package, restored from the first
// package of its name, or cleared: a whole group of animations swaps at
// once. The packages of a set are built by the set (CAnimationPackageSet).
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CAnimationPackageSet;

// One package entry: a library of the set's animation set and a clip of
// that library's segment table; {-1, -1} is no animation.
struct SAnimationClipRef {
  s32 libraryIndex = -1;
  s32 clipIndex = -1;
  bool operator==(const SAnimationClipRef&) const = default;
};

enum E_PACKAGE_APPLY_MODE : s32 { EPAM_COPY = 0, EPAM_RESTORE = 1, EPAM_CLEAR = 2 };

class IAnimationPackage : public virtual IReferenceCounted {
 public:
  // -1 when the name table has no such name.
  virtual s32 getAnimationIndex(const char* name) const = 0;
  // Null outside the table.
  virtual const SAnimationClipRef* getAnimation(s32 index) const = 0;
  virtual const SAnimationClipRef* getAnimation(const char* name) const = 0;
  virtual CAnimationSetPtr getAnimationSet() const = 0;
  // Nothing here; false.
  virtual bool applyPackage(const boost::intrusive_ptr<IAnimationPackage>& other, s32 mode);
  virtual bool applyPackage(const char* name, s32 mode);

 protected:
  ~IAnimationPackage() override = default;
};

using IAnimationPackagePtr = boost::intrusive_ptr<IAnimationPackage>;

class CAnimationPackage : public IAnimationPackage {
 public:
  // Built by the set, which already holds its animation set. A derived
  // record's name that the name table lacks is skipped with an error line.
  CAnimationPackage(const CAnimationPackageSet* set, const u8* record,
                    const boost::intrusive_ptr<CAnimationPackage>& parent);

  s32 getAnimationIndex(const char* name) const override;
  const SAnimationClipRef* getAnimation(s32 index) const override;
  const SAnimationClipRef* getAnimation(const char* name) const override;
  CAnimationSetPtr getAnimationSet() const override;
  // Changes this package's entries at the other package's overrides (see
  // E_PACKAGE_APPLY_MODE; another mode changes nothing and answers true).
  // Refused with an error line: no package, one of another set, or one
  // with another name table.
  bool applyPackage(const IAnimationPackagePtr& other, s32 mode) override;
  // The set's package of that name (null: its first package).
  bool applyPackage(const char* name, s32 mode) override;

  // Never null.
  const char* getName() const { return Name; }
  const u8* getRecord() const { return Record; }
  const u8* getNameTable() const { return NameTable; }
  const boost::intrusive_ptr<CAnimationPackage>& getParent() const { return Parent; }
  const std::vector<SAnimationClipRef>& getEntries() const { return Entries; }
  const std::vector<s32>& getOverrides() const { return Overrides; }
  const CAnimationPackageSet* getSet() const { return Set; }

 protected:
  ~CAnimationPackage() override = default;

 private:
  SAnimationClipRef resolve(const u8* entry) const;

  const char* Name = "";
  CColladaDatabase Database;
  const CAnimationPackageSet* Set;
  const u8* Record;
  const u8* NameTable;
  boost::intrusive_ptr<CAnimationPackage> Parent;
  std::vector<SAnimationClipRef> Entries;
  std::vector<s32> Overrides;
};

using CAnimationPackagePtr = boost::intrusive_ptr<CAnimationPackage>;

// The set's registered index of the library table's first entry of that
// BDAE name; none: an error line and 0 (-1 when the set has no library).
s32 findAnimationLibraryIndex(const CAnimationPackageSet& set, const char* bdaeName);
// The index of the named clip in the library's segment table; a null or
// empty name is 0 silently, an unknown one 0 with an error line; -1 for a
// library the animation set does not have.
s32 findAnimationClipIndex(const CAnimationSet& animations, s32 library, const char* clipName);

}  // namespace orvane::collada
