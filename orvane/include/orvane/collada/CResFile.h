// A loaded resource file: the relocated image of one inner document of a
// ".bdae", the bookkeeping of its dynamic chunks and the other resource files
// its records point into.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IReadFile.h"
#include "resFile.h"

namespace orvane::collada {

class CColladaDatabase;
class CResFile;
struct SCollada;
using CResFilePtr = boost::intrusive_ptr<CResFile>;

class CResFile : public IReferenceCounted {
 public:
  // Loads the inner document of `file` (located through the manager's
  // container rules) into the arena and relocates it. `name` is the absolute
  // path the manager caches it under. With inPlace, a memory file whose bytes
  // already are a relocated image in the arena is used where it lies. Failures
  // leave the file invalid and are logged.
  CResFile(const char* name, const io::IReadFilePtr& file, bool inPlace);
  ~CResFile() override;

  // Read and relocated.
  bool isValid() const { return mData.valid() && mRoot; }
  const char* getName() const { return mName.c_str(); }
  u32 getInnerPosition() const { return mInnerPosition; }
  u32 getInnerSize() const { return mInnerSize; }
  const res::fileData& getData() const { return mData; }
  // The document root, null when the file is not valid.
  SCollada* getRoot() const { return mRoot; }
  // An inflated copy of the inner document when the archive stores it
  // compressed (dynamic chunks are then read from it), else null.
  const io::IReadFilePtr& getInnerFile() const { return mInnerFile; }

  // Where this file's records may lead: its own image first, then the images
  // of the files it depends on (also those added after the view was taken).
  res::view getView() const { return res::view(mSpans); }
  const std::vector<CResFilePtr>& getDependencies() const { return mDependencies; }
  // Records that this file's records point into the database's file (once;
  // the file itself needs no record). False, and nothing recorded, when that
  // file depends on this one: neither could ever be freed.
  bool addDependency(const CColladaDatabase& database);
  bool addDependency(const CResFilePtr& file);
  // Whether this file depends on `file`, directly or through other files.
  bool dependsOn(const CResFile* file) const;

 private:
  class CLinker;
  void load(const io::IReadFilePtr& file, bool inPlace);
  bool findRoot();
  void releaseDynamicData();
  void rebuildSpans();

  io::IReadFilePtr mFile;  // only for an image used in place
  std::string mName;
  u32 mInnerPosition = 0;
  u32 mInnerSize = 0;
  res::fileData mData;
  SCollada* mRoot = nullptr;
  io::IReadFilePtr mInnerFile;
  std::vector<CResFilePtr> mDependencies;
  std::vector<res::span> mSpans;
};

}  // namespace orvane::collada
