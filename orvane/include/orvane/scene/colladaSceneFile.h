// The scene of a binary COLLADA file (".bdae") built for a scene manager
// through a given collada factory.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {
class CColladaFactory;
}

namespace orvane::scene {

class CSceneManager;
class ISceneNode;

// Loads the file through the resource-file manager with `options` as load
// flags, opens its database with the factory (the engine's default factory
// when null) and constructs its scene with the owner's video driver (none
// when the owner is null) and `options` as construction flags (0x40 gives
// the root the document's animator). Empty, logged by the manager, when the
// file cannot be loaded; empty without a resource-file manager.
boost::intrusive_ptr<ISceneNode> constructColladaSceneFromFile(CSceneManager* owner, const char* fileName,
                                                               u32 options, collada::CColladaFactory* factory);

}  // namespace orvane::scene
