// A scene node that runs a cloud of quads through a particle program: it
// keeps the particles in groups of four inside blocks of a shared fixed-block
// pool (one block class per node), kills and emits them at a fixed rate in
// its update, and builds a quad mesh of the live ones every time it is drawn,
// which the plain mesh node then draws.
#pragma once

#include "orvane/scene/CFixedBlockPool.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/IParticleProgram.h"
#include "orvane/video/IBuffer.h"

namespace orvane::scene {

class CParticleSceneNode : public CPlainMeshSceneNode {
 public:
  // The most particles a node holds; 4 x this many vertices stay within
  // 16-bit indices.
  static constexpr u32 MAX_PARTICLES = 10000;
  // New particles per second.
  static constexpr f32 EMISSION_RATE = 10.0f;
  // The longest step one update takes, in seconds.
  static constexpr f32 MAX_STEP = 2.0f;
  // Updates, over all particle nodes, between two "Update time:" lines.
  static constexpr u32 REPORT_INTERVAL = 5000;

  // The program is not owned and must outlive the node. The mesh's buffer 0
  // is drawn: its first vertex stream's buffer takes the vertices, its index
  // buffer the indices (a mesh without them is reported and draws nothing).
  CParticleSceneNode(IParticleProgram* program, const CFixedBlockPoolPtr& blockPool, const IMeshPtr& mesh,
                     s32 id = -1, const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                     const core::quaternion& rotation = core::quaternion(),
                     const core::vector3df& scale = core::vector3df(1.0f, 1.0f, 1.0f));

  // The update, `time` being the seconds since the previous one: kills
  // particles, then emits new ones. The node's animators are not run.
  void onAnimate(f32 time) override;
  // Builds the quad mesh of the live particles, then draws it as the plain
  // mesh node does.
  void render(void* context) override;

  u32 getLiveCount() const { return mLiveCount; }
  u32 getIndexedCount() const { return mIndexedCount; }
  u32 getBlockClass() const { return mBlockClass; }
  const CFixedBlockPoolPtr& getBlockPool() const { return mBlockPool; }
  f32 getEmissionRemainder() const { return mEmissionRemainder; }

  // The updates counted since the last "Update time:" line, over all nodes.
  static u32 getUpdateCounter();
  static void setUpdateCounter(u32 count);

 protected:
  // Gives the node's blocks back to the pool.
  ~CParticleSceneNode() override;

 private:
  void killParticles();
  void emitParticles(u32 count);
  // Fills `count` (1 to 3) lanes of the block's last, partly filled group.
  void completeGroup(u8* data, u32 liveInBlock, u32 count);
  void buildGeometry();

  IParticleProgram* mProgram;
  CFixedBlockPoolPtr mBlockPool;
  u32 mBlockClass = 0;
  u32 mLiveCount = 0;
  u32 mIndexedCount = 0;
  u16 mDtParameter = IParticleProgram::NO_PARAMETER;
  f32 mEmissionRemainder = 0.0f;
  video::IBufferPtr mVertexBuffer;
  video::IBufferPtr mIndexBuffer;
  u32 mVertexSize = 0;
};

using CParticleSceneNodePtr = boost::intrusive_ptr<CParticleSceneNode>;

}  // namespace orvane::scene
