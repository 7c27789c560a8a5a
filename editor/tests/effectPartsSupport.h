// Shared pieces of the particle-effect model tests: the editor's effects
// manager for the axis flags, a copy of the engine's random sequence to
// count draws against, and an emitter view of test-made parts.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/EmitterView.h"
#include "ParticlesSystem/ForceField.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/os.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace effect_parts_test {

// The engine's sequence (x 40692 mod 2147483399), continued from a value
// drawn from it: what the next draws must be.
class CSequenceCopy {
 public:
  CSequenceCopy() : m_seed(orvane::os::random()) {}
  int32_t next() {
    m_seed = static_cast<int32_t>(static_cast<int64_t>(m_seed) * 40692 % 2147483399);
    return m_seed;
  }
  // The number of draws made from the shared sequence since the copy was
  // taken (or last counted), up to a limit.
  int drawsSince() {
    const int32_t now = orvane::os::random();
    for (int n = 0; n < 64; ++n) {
      if (next() == now) return n;
    }
    return -1;
  }

 private:
  int32_t m_seed;
};

// A stream of the bytes another stream wrote, positioned at its start.
inline std::unique_ptr<CMemoryStream> ReadBack(const CMemoryStream& written) {
  auto copy = std::make_unique<CMemoryStream>(written.GetSize() > 0 ? written.GetSize() : 1);
  copy->Write(written.GetBuffer(), written.GetSize());
  copy->Seek(0);
  return copy;
}

inline std::vector<float> Floats(const CMemoryStream& stream) {
  std::vector<float> values(static_cast<size_t>(stream.GetSize()) / 4);
  for (size_t i = 0; i < values.size(); ++i) {
    float v;
    std::memcpy(&v, stream.GetBuffer() + 4 * i, 4);
    values[i] = v;
  }
  return values;
}

// The manager whose flags the readers and writers consult.
class CManagerScope {
 public:
  CEffectsManagerCQE& operator*() { return m_manager; }
  CEffectsManagerCQE* operator->() { return &m_manager; }

 private:
  CEffectsManagerCQE m_manager;
};

// An emitter of test-made parts, its node under a parent that may scale it.
class CTestEmitterView : public cindel::IEmitterView {
 public:
  CTestEmitterView() { parent->addChild(node.get()); }
  orvane::scene::ISceneNode* getEmitterNode() override { return node.get(); }
  cindel::CPSAnim_Color* getColorAnimation() override { return color.get(); }
  cindel::CPSAnim_Size* getSizeAnimation() override { return size.get(); }
  cindel::CPSAnim_Dir* getDirectionAnimation() override { return direction.get(); }
  cindel::CPSAnim_CSInfluences* getCSInfluences() override { return influences.get(); }
  const std::vector<cindel::IForceFieldPtr>& getForceFields() override { return fields; }
  cindel::IEmitterShape* getShape() override { return shape.get(); }
  bool isGlobalParticles() override { return global; }
  std::string getMeshFile() override { return meshFile; }
  void addToBoundingBox(const orvane::core::vector3df& point) override {
    if (boxEmpty) {
      box = orvane::core::aabbox3df(point);
      boxEmpty = false;
    } else {
      box.addInternalPoint(point);
    }
  }

  orvane::scene::CEmptySceneNodePtr parent{new orvane::scene::CEmptySceneNode()};
  orvane::scene::CEmptySceneNodePtr node{new orvane::scene::CEmptySceneNode()};
  std::unique_ptr<cindel::CPSAnim_Color> color;
  std::unique_ptr<cindel::CPSAnim_Size> size;
  std::unique_ptr<cindel::CPSAnim_Dir> direction;
  std::unique_ptr<cindel::CPSAnim_CSInfluences> influences;
  std::vector<cindel::IForceFieldPtr> fields;
  cindel::IEmitterShapePtr shape;
  bool global = false;
  std::string meshFile;
  orvane::core::aabbox3df box;
  bool boxEmpty = true;
};

}  // namespace effect_parts_test
