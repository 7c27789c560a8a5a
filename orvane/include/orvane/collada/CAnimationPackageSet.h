// An animation package set (SAnimationPackageSet, an entry of a document's
// package-set library): it registers its libraries in an animation set of
// its own, then builds its packages in record order, each derived from the
// earlier package its record names as parent, and keeps them for its
// lifetime, and last its parametric controllers, which it owns.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CAnimationPackage.h"
#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaParametricController.h"
#include "resAccess.h"

namespace orvane::collada {

class CAnimationPackageSet : public IReferenceCounted {
 public:
  // The set of entry `index` of the document's package-set library; an
  // entry the document lacks gives an empty set (error line).
  CAnimationPackageSet(const CColladaDatabase& database, s32 index);
  ~CAnimationPackageSet() override;
  CAnimationPackageSet(const CAnimationPackageSet&) = delete;
  CAnimationPackageSet& operator=(const CAnimationPackageSet&) = delete;

  const CColladaDatabase& getDatabase() const { return Database; }
  // Null for an empty set.
  const u8* getRecord() const { return Record; }
  // The library table's entries (SAnimationPackageLibrary).
  const res::array& getLibraryTable() const { return Libraries; }
  // Per library table entry, its index in the animation set (-1: its file
  // did not load).
  const std::vector<s32>& getLibraryIndices() const { return LibraryIndices; }
  const CAnimationSetPtr& getAnimationSet() const { return AnimationSet; }
  const std::vector<CAnimationPackagePtr>& getPackages() const { return Packages; }
  // The controllers its descriptors create, in descriptor order (those not
  // created are left out).
  const std::vector<CColladaParametricControllerPtr>& getControllers() const { return Controllers; }
  // Null: the first package (none without packages); otherwise the first
  // package of that name in creation order, or none.
  CAnimationPackagePtr findPackage(const char* name) const;
  // The path of a library name: beside the document, the document itself
  // for an empty name.
  std::string resolveFileName(const char* name) const;

 private:
  CColladaDatabase Database;
  const u8* Record = nullptr;
  res::array Libraries;
  std::vector<s32> LibraryIndices;
  CAnimationSetPtr AnimationSet;
  std::vector<CAnimationPackagePtr> Packages;
  std::vector<CColladaParametricControllerPtr> Controllers;
};

using CAnimationPackageSetPtr = boost::intrusive_ptr<CAnimationPackageSet>;

}  // namespace orvane::collada
