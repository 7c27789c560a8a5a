// The factory through which a collada database builds engine objects. Its
// creation hooks are not part of this engine build yet: the class only exists
// so that databases can name their factory, with one process-wide default.
#pragma once

namespace orvane::collada {

class CColladaFactory {
 public:
  virtual ~CColladaFactory() = default;

  // The engine's default factory, alive until the process ends.
  static CColladaFactory* getDefault();
};

}  // namespace orvane::collada
