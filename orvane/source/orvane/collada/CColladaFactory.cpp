// The engine's default collada factory.
#include "orvane/collada/CColladaFactory.h"

namespace orvane::collada {

CColladaFactory* CColladaFactory::getDefault() {
  // Never destroyed: databases may outlive the static destructors.
  static CColladaFactory* factory = new CColladaFactory;
  return factory;
}

}  // namespace orvane::collada
