// Documents with a morph controller: geometries of one triangle each and the
// controller "morph" (named "Morph") over them.
#pragma once

#include <vector>

#include "colladaTestSupport.h"

namespace orvane::test {

using SMorphShape = bdae::TriangleShape;

inline void MorphShapes(bdae::DocumentWriter& doc, const std::vector<SMorphShape>& shapes) {
  bdae::TriangleShapes(doc, shapes);
}

inline void MorphController(bdae::DocumentWriter& doc, const bdae::DocumentWriter::MorphRecord& morph) {
  namespace format = bdae::format;
  const bdae::Place entry = doc.library(format::kRootControllers, 1, format::kControllerSize);
  doc.controller(entry, 1, "morph", "Morph", doc.morphChunk(morph, false));
}

}  // namespace orvane::test
