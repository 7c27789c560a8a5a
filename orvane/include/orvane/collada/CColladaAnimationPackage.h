// A document's animation package: the animation files it gathers (named
// relative to the folder of the package's own file), the clips it lists
// (each may derive from an earlier clip) and the controllers that play them,
// built by the collada factory's animation-package hook.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CAnimationPackage.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CColladaParametricController.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

// The package record: texts are 4-byte relocated fields, arrays {count,
// self-relative offset}.
struct SAnimationPackage {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 4;
  static constexpr u32 kSetValue = 8;  // given to an animation set the package makes
  static constexpr u32 kFiles = 20;
  static constexpr u32 kClips = 28;
  static constexpr u32 kControllers = 44;
  static constexpr u32 kSize = 52;
};
struct SAnimationPackageFile {
  static constexpr u32 kName = 8;  // relative to the package file's folder; empty: the package's own file
  static constexpr u32 kSize = 24;
};
struct SAnimationPackageClip {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 4;
  static constexpr u32 kBase = 8;  // id of the clip it derives from, or none
  static constexpr u32 kSize = 24;
};
// A controller entry: a parametric controller's descriptor (name, type 0
// to 5 at 8, its data block referenced from 12).
struct SAnimationPackageController {
  static constexpr u32 kType = 8;
  static constexpr u32 kSize = 16;
};

class CColladaAnimationPackage;

// A clip of a package. It keeps what it was made from and plays nothing yet.
class CAnimationPackageClip : public IReferenceCounted {
 public:
  CAnimationPackageClip(const CColladaAnimationPackage* package, const u8* entry,
                        const boost::intrusive_ptr<CAnimationPackageClip>& base, bool owned);

  // Never null: the empty text for none.
  const char* getId() const { return Id; }
  const char* getName() const { return Name; }
  const u8* getEntry() const { return Entry; }
  const boost::intrusive_ptr<CAnimationPackageClip>& getBase() const { return Base; }
  // The package that lists the clip (not held: the package holds its clips).
  const CColladaAnimationPackage* getPackage() const { return Package; }
  bool isOwned() const { return Owned; }

 private:
  const CColladaAnimationPackage* Package;
  const u8* Entry;
  const char* Id;
  const char* Name;
  boost::intrusive_ptr<CAnimationPackageClip> Base;
  bool Owned;
};

using CAnimationPackageClipPtr = boost::intrusive_ptr<CAnimationPackageClip>;

class CColladaAnimationPackage : public IReferenceCounted {
 public:
  // Why the record cannot be read as a package (arrays past their tables,
  // texts outside the document, a clip deriving from itself); empty when it
  // can.
  static std::string checkRecord(const res::view& view, const u8* record);

  // A record that checkRecord refuses is reported (naming the package) and
  // gives an empty package.
  CColladaAnimationPackage(const CColladaDatabase& database, const u8* record);
  ~CColladaAnimationPackage() override;
  CColladaAnimationPackage(const CColladaAnimationPackage&) = delete;
  CColladaAnimationPackage& operator=(const CColladaAnimationPackage&) = delete;

  const u8* getRecord() const { return Record; }
  const CColladaDatabase& getDatabase() const { return Database; }
  bool isValid() const { return Valid; }
  // Never null: the empty text for none.
  const char* getId() const { return Id; }
  const char* getName() const { return Name; }

  // Null: the first clip (none without clips); otherwise the first clip
  // whose id equals the text byte for byte, or none.
  CAnimationPackageClipPtr findClip(const char* id) const;

  const CAnimationSetPtr& getAnimationSet() const { return AnimationSet; }
  // Per file entry, its index in the animation set.
  const std::vector<s32>& getFileIndexes() const { return FileIndexes; }
  const std::vector<CAnimationPackageClipPtr>& getClips() const { return Clips; }
  // The parametric controllers its entries describe (those that cannot be
  // made are left out, with an error line). Their clip ids are indexes into
  // the package's clips, each of which plays the clip of its name in the
  // first of the package's files that has one.
  const std::vector<CColladaParametricControllerPtr>& getControllers() const { return Controllers; }
  // The clips as the controllers see them: (file's library, clip) per clip.
  const IAnimationPackagePtr& getClipTable() const { return ClipTable; }

  // The path of a file entry's name: the package file's own name for an
  // empty name, else the name in the package file's folder.
  std::string resolveFileName(const char* name) const;

 private:
  void buildSources();
  void buildClipTable();

  // Destroyed in reverse order: controllers, the clip table, clips, file indexes, the
  // animation set, the database.
  CColladaDatabase Database;
  const u8* Record;
  const char* Id = "";
  const char* Name = "";
  bool Valid = false;
  CAnimationSetPtr AnimationSet;
  std::vector<s32> FileIndexes;
  std::vector<CAnimationPackageClipPtr> Clips;
  IAnimationPackagePtr ClipTable;
  std::vector<CColladaParametricControllerPtr> Controllers;
};

using CColladaAnimationPackagePtr = boost::intrusive_ptr<CColladaAnimationPackage>;

}  // namespace orvane::collada
