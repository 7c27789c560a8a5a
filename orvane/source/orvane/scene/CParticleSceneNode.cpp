// The particle scene node: its storage in pooled blocks, the update (kill,
// then fixed-rate emission) and the quad mesh built at draw time.
#include "orvane/scene/CParticleSceneNode.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CVertexStreams.h"
#include "tbx/core/time.h"
#include "tbx/debugger/profiler.h"

namespace orvane::scene {

namespace {
constexpr u16 NONE = CFixedBlockPool::NONE;
// Particles are stored in groups of this many lanes, and a block holds Capacity groups, so it has
// room for Capacity * LANES particles.
constexpr u32 LANES = IParticleProgram::GROUP_LANES;
constexpr u32 DATA_ALIGNMENT = 16;

// Updates of every particle node since the last report; the scene's thread
// runs them, but nodes of several scenes may run on several threads.
std::atomic<u32> gUpdateCounter{0};

// A scratch block of the calling thread's heap aligned to 16, given back
// when it goes.
class CAlignedScratch {
 public:
  explicit CAlignedScratch(u32 size) : mBlock(core::allocProcessBuffer(size + DATA_ALIGNMENT - 1)) {}
  ~CAlignedScratch() { core::releaseProcessBuffer(mBlock); }
  // A copy would release the same block a second time.
  CAlignedScratch(const CAlignedScratch&) = delete;
  CAlignedScratch& operator=(const CAlignedScratch&) = delete;
  u8* get() const {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mBlock);
    // Rounds up to the next multiple of 16, which the 15 spare bytes leave room for: address 1004
    // becomes 1019 / 16 * 16 = 1008. A failed allocation stays null so that callers can test for
    // it.
    return mBlock ? reinterpret_cast<u8*>((at + DATA_ALIGNMENT - 1) / DATA_ALIGNMENT * DATA_ALIGNMENT) : nullptr;
  }

 private:
  // The address as allocated, not the aligned one, because this is what has to be released.
  void* mBlock;
};
}  // namespace

u32 CParticleSceneNode::getUpdateCounter() { return gUpdateCounter.load(std::memory_order_relaxed); }

void CParticleSceneNode::setUpdateCounter(u32 count) { gUpdateCounter.store(count, std::memory_order_relaxed); }

CParticleSceneNode::CParticleSceneNode(IParticleProgram* program, const CFixedBlockPoolPtr& blockPool,
                                       const IMeshPtr& mesh, s32 id, const core::vector3df& position,
                                       const core::quaternion& rotation, const core::vector3df& scale)
    : CPlainMeshSceneNode(mesh, id, position, rotation, scale), mProgram(program), mBlockPool(blockPool) {
  setAnimatesEveryFrame();
  if (mProgram == nullptr || !mBlockPool) {
    os::log("Particle scene node: no particle program or block pool; the node emits nothing.", ELL_ERROR);
    return;
  }
  mBlockClass = mBlockPool->addClass(mProgram->getGroupSize(), DATA_ALIGNMENT);
  mDtParameter = mProgram->findParameter("update.dt");
  CMeshBuffer* buffer = mMesh ? mMesh->getMeshBuffer(0) : nullptr;
  const video::CVertexStreamsPtr streams = buffer ? buffer->getVertexStreams() : nullptr;
  if (!streams || streams->getStreamCount() == 0 || !streams->getStream(0).Buffer ||
      !buffer->getPrimitiveStream().getIndexBuffer()) {
    os::log("Particle scene node: the mesh has no buffer 0 with a vertex stream and an index buffer; nothing is drawn.",
            ELL_ERROR);
    return;
  }
  // These three are set together and last, so a set mVertexBuffer tells render() that the stride
  // and the index buffer are there too. Without them the particles are still updated, but no
  // geometry is built.
  mVertexSize = streams->getStream(0).Stride;
  mVertexBuffer = streams->getStream(0).Buffer;
  mIndexBuffer = buffer->getPrimitiveStream().getIndexBuffer();
}

CParticleSceneNode::~CParticleSceneNode() {
  if (!mBlockPool || mBlockClass >= mBlockPool->getClassCount()) return;
  // The pool outlives the node when other nodes share it: its blocks go back.
  while (mBlockPool->getClass(mBlockClass).head != NONE) {
    // Each release changes the head of the chain, so it is read again on every turn.
    const u16 head = mBlockPool->getClass(mBlockClass).head;
    mBlockPool->release(mBlockPool->getBlock(head), mBlockClass);
  }
}

void CParticleSceneNode::onAnimate(f32 time) {
  // A long frame counts as MAX_STEP at most, so a stall does not release a burst of particles.
  const f32 dt = std::min(time, MAX_STEP);
  gUpdateCounter.fetch_add(1, std::memory_order_relaxed);
  if (mProgram == nullptr || !mBlockPool) return;
  // Killing comes before emission, so the freed lanes are reused at once and new particles are
  // first tested in the next update.
  if (mLiveCount > 0) {
    if (mDtParameter != IParticleProgram::NO_PARAMETER)
      mProgram->setParameter(mDtParameter, &dt, IParticleProgram::PARAMETER_F32);
    const u64 start = tbx::GetMicroseconds();
    killParticles();
    const u64 end = tbx::GetMicroseconds();
    // The counter covers the updates of every node, but the time printed is that of this single
    // kill pass, not a sum or a mean.
    if (gUpdateCounter.load(std::memory_order_relaxed) >= REPORT_INTERVAL) {
      std::printf("Update time:%" PRIu64 "\n", end - start);
      std::fflush(stdout);
      gUpdateCounter.store(0, std::memory_order_relaxed);
    }
  }
  // The fraction is carried over so that slow emission is not lost. If each step adds 0.4, the
  // sums are 0.4, 0.8 and 1.2: the third update emits one particle and keeps 0.2.
  const f32 emission = dt * EMISSION_RATE + mEmissionRemainder;
  mEmissionRemainder = emission - std::trunc(emission);
  // At MAX_PARTICLES the surplus is dropped rather than saved up, as the remainder only ever holds
  // a fraction.
  const f64 target = std::min(std::trunc(static_cast<f64>(emission) + mLiveCount), static_cast<f64>(MAX_PARTICLES));
  if (target > mLiveCount) emitParticles(static_cast<u32>(target) - mLiveCount);
}

// Lets the program kill within each block and gives emptied blocks back. kill() has to leave the
// survivors packed in the block's first lanes, because emitParticles() writes new ones from lane
// Live on.
void CParticleSceneNode::killParticles() {
  u16 at = mBlockPool->getClass(mBlockClass).head;
  while (at != NONE) {
    CFixedBlockPool::SBlockHeader header = mBlockPool->getBlockHeader(at);
    // Read before the block may go back to the pool.
    const u16 next = header.Next;
    const u32 count = header.Live;
    // Enough bytes for whole 32-bit words: 33 particles give 64 / 8 = 8 bytes, which is two words.
    const u32 maskBytes = (count + 31) / 8;
    u32* mask = static_cast<u32*>(core::allocProcessBuffer(maskBytes));
    // Without a mask the block is skipped, and its particles live on until the next update.
    if (mask != nullptr) {
      std::memset(mask, 0, maskBytes);
      u32 dead = mProgram->kill(mBlockPool->getBlockData(at, mBlockClass), mask, count);
      core::releaseProcessBuffer(mask);
      if (dead > count) {
        os::logf(ELL_ERROR, "Particle scene node: the program killed %u particles of a block holding %u; %u are taken.",
                 dead, count, count);
        // A larger value would make both subtractions below wrap around.
        dead = count;
      }
      header.Live = static_cast<u16>(count - dead);
      mLiveCount -= dead;
      mBlockPool->setBlockHeader(at, header);
      if (header.Live == 0) mBlockPool->release(mBlockPool->getBlock(at), mBlockClass);
    }
    at = next;
  }
}

// Fills the free lanes of a partly used group. emit() starts at a group's first lane and would
// overwrite living particles, so the new ones are made in scratch memory and only their lanes are
// copied.
void CParticleSceneNode::completeGroup(u8* data, u32 liveInBlock, u32 count) {
  const u32 groupSize = mProgram->getGroupSize();
  CAlignedScratch scratch(groupSize);
  if (scratch.get() == nullptr) return;
  mProgram->emit(scratch.get(), count);
  // The caller keeps count between 1 and LANES - 1, within the group's free lanes. With 4 lanes, 6
  // living and 2 new particles, the group is 6 / 4 = 1, the source mask is binary 11 and the
  // target mask 1100.
  const u32 source = (1u << count) - 1;
  mProgram->writeLanes(data + static_cast<size_t>(liveInBlock / LANES) * groupSize, source << (liveInBlock % LANES),
                       scratch.get(), source);
}

void CParticleSceneNode::emitParticles(u32 remaining) {
  const u32 groupSize = mProgram->getGroupSize();
  // Starting at the head fills the room left by kills before any new block is taken.
  u16 at = mBlockPool->getClass(mBlockClass).head;
  while (remaining > 0) {
    if (at == NONE) {
      // A full pool takes no more: what did not fit is not emitted.
      if (mBlockPool->allocate(mBlockClass) == nullptr) return;
      // The new block is linked in at the end of the chain.
      at = mBlockPool->getClass(mBlockClass).tail;
    }
    CFixedBlockPool::SBlockHeader header = mBlockPool->getBlockHeader(at);
    const u32 count = header.Live;
    const u32 room = header.Capacity * LANES > count ? header.Capacity * LANES - count : 0;
    const u32 m = std::min(room, remaining);
    if (m > 0) {
      u8* data = mBlockPool->getBlockData(at, mBlockClass);
      const u32 wholeGroups = (count + LANES - 1) / LANES;
      // Splits m between the started group and untouched ones. With 4 lanes, count 6 and m 5,
      // wholeGroups is 2, so 2 particles complete the second group and 3 are emitted from the
      // third on. A count that is a multiple of LANES completes nothing.
      const u32 completing = std::min(m, wholeGroups * LANES - count);
      if (m > completing) mProgram->emit(data + static_cast<size_t>(wholeGroups) * groupSize, m - completing);
      if (completing > 0) completeGroup(data, count, completing);
      header.Live = static_cast<u16>(count + m);
      mBlockPool->setBlockHeader(at, header);
      mLiveCount += m;
      remaining -= m;
    }
    at = header.Next;
  }
}

void CParticleSceneNode::render(void* context) {
  if (mVertexBuffer && mProgram != nullptr) buildGeometry();
  CPlainMeshSceneNode::render(context);
}

namespace {
// Half again the need, without data; a buffer that keeps its bytes in client
// memory, or cannot be mapped without, gets new zeroed memory of that size
// (the driver's copy is made anew by the bind).
void growBuffer(video::IBuffer& buffer, u64 need) {
  // The extra half saves growing again at every small rise: a need of 1000 bytes allocates 1500.
  const u32 size = static_cast<u32>(static_cast<f64>(need) * 1.5);
  const bool client = buffer.getData() != nullptr || buffer.getClientDataReason(buffer.getUsage()) != 0;
  buffer.reset(size, client ? new u8[size]() : nullptr, true);
  buffer.bind(6, 0);
}
}  // namespace

void CParticleSceneNode::buildGeometry() {
  // Four vertices per particle, counted in 64 bits so that the product cannot wrap.
  const u64 need = static_cast<u64>(mLiveCount) * 4 * mVertexSize;
  if (mVertexBuffer->getSize() < need) growBuffer(*mVertexBuffer, need);
  const u64 indexNeed = static_cast<u64>(mLiveCount) * 12;
  if (mIndexBuffer->getSize() < indexNeed) growBuffer(*mIndexBuffer, indexNeed);
  // The indices depend only on the quad's number, so they are rewritten only when more particles
  // live than were ever indexed. Growing loses the old ones, but it happens only when mLiveCount
  // exceeds mIndexedCount, so this loop then writes them all anew.
  if (mIndexedCount < mLiveCount) {
    if (auto* indices = static_cast<u16*>(mIndexBuffer->map(video::EBA_WRITE, 0, static_cast<u32>(indexNeed)))) {
      for (u32 k = 0; k < mLiveCount; ++k) {
        const u16 first = static_cast<u16>(4 * k);
        // Two triangles sharing an edge: particle 2 gets 8, 9, 10 and 10, 11, 8.
        u16* quad = indices + 6 * k;
        quad[0] = first;
        quad[1] = static_cast<u16>(first + 1);
        quad[2] = static_cast<u16>(first + 2);
        quad[3] = static_cast<u16>(first + 2);
        quad[4] = static_cast<u16>(first + 3);
        quad[5] = first;
      }
      mIndexBuffer->unmap();
      // Set only after a successful mapping, so a failed one is tried again at the next draw.
      mIndexedCount = mLiveCount;
    }
  }

  CMeshBuffer* buffer = mMesh->getMeshBuffer(0);
  video::CVertexStreams& streams = *buffer->getVertexStreams();
  u32 written = 0;
  // One mapping over the whole walk: the program's own ones nest inside it,
  // and the driver gets the vertices once.
  const bool mapped = need > 0 && mVertexBuffer->map(video::EBA_WRITE, 0, static_cast<u32>(need)) != nullptr;
  for (u16 at = mBlockPool->getClass(mBlockClass).head; mapped && at != NONE;) {
    const CFixedBlockPool::SBlockHeader header = mBlockPool->getBlockHeader(at);
    const u32 expected = 4u * header.Live;
    u32 wrote;
    {
      tbx::debugger::ProfilerScope scope("Output vertex", nullptr, tbx::debugger::DefaultCategory());
      // Each block's vertices follow directly on those before, as the index pattern expects quads
      // without gaps.
      wrote = mProgram->outputVertices(streams, mVertexSize * written, mBlockPool->getBlockData(at, mBlockClass),
                                       header.Live);
    }
    if (wrote != expected) {
      // What follows a short block would not start on its quads.
      os::logf(ELL_ERROR,
               "Particle scene node: the program wrote %u vertices for %u particles; %u vertices are drawn.", wrote,
               static_cast<u32>(header.Live), written + std::min(wrote, expected) / 4 * 4);
      // Only whole quads are kept: 10 vertices written out of 16 count as 8, which is two
      // particles.
      written += std::min(wrote, expected) / 4 * 4;
      break;
    }
    written += expected;
    at = header.Next;
  }
  if (mapped) mVertexBuffer->unmap();

  video::CPrimitiveStream primitives = buffer->getPrimitiveStream();
  // Six indices for every four vertices. If the mapping failed, written is 0 and the ranges become
  // empty, so vertices of an earlier frame are not drawn.
  primitives.setIndexRange(primitives.getFirstIndex(), 6 * (written / 4));
  primitives.setVertexRange(0, written);
  buffer->setPrimitiveStream(primitives);
  streams.setVertexCount(written);
}

}  // namespace orvane::scene
