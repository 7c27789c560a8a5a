// The animation streaming manager: keeps the animation blocks of documents
// exported for streaming. Blocks are not part of this engine build yet, so it
// keeps none and forgetting a file's data has nothing to do.
#pragma once

#include <string>

#include "orvane/IReferenceCounted.h"

namespace orvane::collada {

class CColladaAnimationStreamingManager : public IReferenceCounted {
 public:
  // The instance, null before the engine device made it.
  static CColladaAnimationStreamingManager* getInst();

  // Publishes the instance; the destructor clears it.
  CColladaAnimationStreamingManager();
  ~CColladaAnimationStreamingManager() override;

  // Drops every cached block of the file.
  void removeFileData(const std::string& fileName);
};

}  // namespace orvane::collada
