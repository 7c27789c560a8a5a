// The engine debugger's listings of the engine's resources (scene graph,
// node attributes, resource files, string heap, material renderers, shaders,
// allocation tracker) and its animator watch: the COLLADA animators register
// here, the client picks one and its blend tree's state goes out every frame.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvane/CTbxDevice.h"
#include "orvane/collada/CColladaControllerSceneNode.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CResFile.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBlenderBase.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/core/processBuffer.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/memoryMonitor.h"

namespace orvane::debugger {

namespace {

// These numbers are part of the wire format: the receiver tells the packets apart by them, so a
// change here needs the same change in the client.
constexpr u32 PACKET_SCENE_GRAPH = 41;
constexpr u32 PACKET_NODE_ATTRIBUTES = 42;
constexpr u32 PACKET_RESOURCE_FILES = 52;
constexpr u32 PACKET_STRING_HEAP = 53;
constexpr u32 PACKET_MATERIAL_RENDERERS = 59;
constexpr u32 PACKET_SHADERS = 61;
constexpr u32 PACKET_ALLOCATIONS = 65;
constexpr u32 PACKET_ANIMATORS = 68;
constexpr u32 PACKET_ANIMATOR_DESCRIPTION = 69;
constexpr u32 PACKET_ANIMATOR_STATE = 70;
// Counted in bytes. It limits the names in the animator list; the description's tree sends them
// uncut.
constexpr size_t MAX_ANIMATOR_NAME = 255;
// The smallest weight that makes a blend child active.
constexpr f32 ACTIVE_WEIGHT = 1.1920929e-7f;
// Blend trees are walked no deeper than this (a tree is never a cycle, but
// a peer's choice must not run the stack out should one be).
constexpr u32 MAX_TREE_DEPTH = 64;

// The four characters of a node type code, least significant byte first.
std::string typeCodeText(u32 code) {
  // The code 0x64636261 gives "abcd". A zero byte within the code ends the text early, because it
  // is sent as a C string.
  std::string text(4, '\0');
  for (u32 i = 0; i < 4; ++i) text[i] = char((code >> (8 * i)) & 0xFF);
  return text;
}

// The name of the resource a node shows: a controller's source; "" for
// plain nodes.
const char* sourceNameOf(const scene::ISceneNode& node) {
  if (const auto* controller = dynamic_cast<const collada::CColladaControllerSceneNode*>(&node))
    return controller->getSourceName().c_str();
  return "";
}

// Kinds 0 and 1 play one clip through a timeline controller; 2 to 4 blend
// children.
u32 kindOf(const collada::IColladaSceneNodeAnimator& animator) {
  // Blenders are asked first, since they report their own kind. Of the rest, an animator set is 0
  // and anything else is 1.
  if (const auto* blender = dynamic_cast<const collada::CSceneNodeAnimatorBlenderBase*>(&animator))
    return u32(blender->getKind());
  return dynamic_cast<const collada::CSceneNodeAnimatorSet*>(&animator) ? 0u : 1u;
}

// Non-null exactly for kinds 2 and up. Both tree walks decide by this whether to write children,
// so the kind number sent always agrees with the layout that follows it.
const collada::CSceneNodeAnimatorBlenderBase* blenderOf(const collada::IColladaSceneNodeAnimator& animator) {
  return kindOf(animator) >= 2 ? dynamic_cast<const collada::CSceneNodeAnimatorBlenderBase*>(&animator) : nullptr;
}

// Truly visible (both visibility bits) and linked into a parent's children.
bool isListed(const scene::ISceneNode& node) {
  // A parent pointer alone is not enough: the node must also sit in a child list. A node without a
  // parent is therefore not listed, visible or not.
  const bool linked = node.getParent() && static_cast<const scene::SSceneNodeHook&>(node).is_linked();
  return linked && node.isVisible() && node.isTrulyVisible();
}

std::string fileNameOf(const char* path) {
  // Accepts both separators: "a/b\c.dae" gives "c.dae". A path without any is returned whole, null
  // gives "".
  const std::string text = path ? path : "";
  const size_t slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Converting a negative float to an unsigned type is undefined, so negative values become 0, and
// so does NaN, which fails the comparison. Fractions are cut: 12.7 gives 12.
u32 rangeValue(f32 value) { return value > 0.0f ? u32(value) : 0u; }

}  // namespace

// ---- resource listings ----

void CDebugger::sendSceneGraph() {
  const scene::CSceneManager* sceneManager = getScene();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_SCENE_GRAPH);
  // Without a scene or a root the packet still goes out, with no records in it.
  if (scene::ISceneNode* root = sceneManager ? sceneManager->getRootSceneNode() : nullptr) {
    // Depth-first pre-order without recursion: deep scenes cannot run the
    // stack out.
    std::vector<const scene::ISceneNode*> pending{root};
    while (!pending.empty()) {
      const scene::ISceneNode* node = pending.back();
      pending.pop_back();
      const scene::ISceneNode::ChildList& children = node->getChildren();
      mPacket.WriteString(sourceNameOf(*node));
      mPacket.WriteString(typeCodeText(node->getType()).c_str());
      mPacket.WriteString(node->getName() ? node->getName() : "");
      // The child count lets the receiver rebuild the tree from the flat list: that many subtrees
      // follow this record. No total is sent.
      mPacket.WriteUInt32(u32(children.size()));
      // The stack hands out the last entry first, so the children go in backwards to come out in
      // order. A root with children A and B, where A has a child C, is written as root, A, C, B.
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(&*child);
    }
  }
  Send(mPacket);
}

void CDebugger::sendNodeAttributes(const char* name) {
  scene::CSceneManager* sceneManager = getScene();
  // No scene, no name or no matching node means no answer at all, not an empty packet.
  if (!sceneManager || !name) return;
  const scene::ISceneNodePtr node = sceneManager->findNodeByName(name);
  if (!node) return;
  const video::IVideoDriver* driver = getDriver();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  // The node fills this set first; sendAttributesPacket then begins, renders and sends the packet,
  // so nothing is written to mPacket while the node describes itself.
  io::CAttributes attributes(driver ? video::ITextureLookupPtr(driver->getTextureManager()) : nullptr, true);
  io::SAttributeExchangeOptions options;
  options.m_flags = mSerializationOptions;
  node->serializeAttributes(&attributes, &options);
  sendAttributesPacket(PACKET_NODE_ATTRIBUTES, attributes);
}

void CDebugger::sendResourceFiles() {
  collada::CResFileManager* manager = collada::CResFileManager::getInst();
  if (!manager) return;
  // The list holds references, which keep the files alive while their records are written.
  const std::vector<collada::CResFilePtr> files = manager->getFiles();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_RESOURCE_FILES);
  mPacket.WriteUInt32(u32(files.size()));
  for (const collada::CResFilePtr& file : files) {
    const auto& data = file->getData();
    const u32 size = data.fileSize();
    // The dynamic chunks and the cut-off tail are counted apart.
    const u32 separate = data.dynamicSize() + data.cutSize();
    mPacket.WriteString(file->getName());
    mPacket.WriteBool(file->isValid());
    mPacket.WriteUInt32(size);
    // A file of 1000 bytes with 300 dynamic and 100 cut off reports 600. If the separate parts
    // exceed the size the result is 0, where the plain subtraction would wrap.
    mPacket.WriteUInt32(size > separate ? size - separate : 0);
    mPacket.WriteUInt32(u32(file->getReferenceCount()));
  }
  Send(mPacket);
}

void CDebugger::sendStringHeap() {
  const u32 count = core::CSharedStringHeap::getCount();
  const u32 size = core::CSharedStringHeap::getDumpSize();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_STRING_HEAP);
  core::SProcessBufferPtr scratch(size);
  // Stays 0 when the scratch buffer could not be had, so the copy below is skipped.
  const u32 dumped = scratch.get() ? core::CSharedStringHeap::dump(scratch.get(), size) : 0;
  // The count is reported if the dump worked or there was nothing to dump. After a failed dump it
  // is 0, so the receiver does not wait for strings whose bytes are not there.
  mPacket.WriteUInt32(dumped > 0 || size == 0 ? count : 0);
  mPacket.WriteUInt32(dumped);
  if (dumped > 0) mPacket.Write(scratch.get(), dumped);
  Send(mPacket);
}

void CDebugger::sendMaterialRenderers() {
  const video::IVideoDriver* driver = getDriver();
  const video::CMaterialRendererManager* manager = driver ? driver->getMaterialRendererManager() : nullptr;
  std::vector<video::CMaterialRendererPtr> renderers;
  // Gathered before the packet begins because the count goes out first and empty slots are
  // skipped. The bound of 0xFFFF keeps the cast to u16 from wrapping round to slot 0 again.
  if (manager)
    for (u32 id = 0; id < manager->getRendererSlotCount() && id < 0xFFFF; ++id)
      if (video::CMaterialRendererPtr renderer = manager->getMaterialRenderer(u16(id))) renderers.push_back(renderer);
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_MATERIAL_RENDERERS);
  mPacket.WriteUInt32(u32(renderers.size()));
  for (const video::CMaterialRendererPtr& renderer : renderers) {
    // The renderer's identity: its slot in the manager's table, as a handle.
    mPacket.WriteUInt32(u32(renderer->getID()) + 1);
    // The list's own reference is not the renderer's.
    mPacket.WriteUInt32(u32(renderer->getReferenceCount() - 1));
    mPacket.WriteUInt32(renderer->getID());
    mPacket.WriteString(renderer->getName() ? renderer->getName() : "");
    mPacket.WriteUInt32(renderer->getBlockSize());
  }
  Send(mPacket);
}

void CDebugger::sendShaders() {
  const video::IVideoDriver* driver = getDriver();
  const video::IShaderManager* shaders = driver ? driver->getShaderManager() : nullptr;
  const std::vector<video::IShaderPtr> list = shaders ? shaders->getShaders() : std::vector<video::IShaderPtr>();
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_SHADERS);
  mPacket.WriteUInt32(u32(list.size()));
  for (const video::IShaderPtr& shader : list) {
    // Handle and reference count follow the scheme of the material renderers: id plus one, and the
    // reference held by this list taken off.
    mPacket.WriteUInt32(u32(shader->getID()) + 1);
    mPacket.WriteUInt32(u32(shader->getReferenceCount() - 1));
    mPacket.WriteUInt32(shader->getID());
    mPacket.WriteString(shader->getName());
    // The mode that command 19 sets.
    mPacket.WriteUInt32(shader->getDebuggerMode());
  }
  Send(mPacket);
}

// ---- the allocation tracker ----

CAllocationTracker& CAllocationTracker::getInstance() {
  // A local static is built on the first call, so code that runs before this file's own globals
  // are set up still gets a finished tracker.
  static CAllocationTracker tracker;
  return tracker;
}

namespace {
// Made with the process, as the tracker's writers expect.
[[maybe_unused]] const CAllocationTracker& gTrackerAtStart = CAllocationTracker::getInstance();
}  // namespace

// Adds one record under the tracker's lock. The tag is kept as a pointer and read later by
// sendAllocationSnapshot, so it must stay valid and point to at least four readable bytes for as
// long as the record exists.
void CAllocationTracker::record(const void* tag, u64 time, const void* const* addresses, u32 count) {
  std::lock_guard<std::timed_mutex> lock(mMutex);
  SAllocation& allocation = mAllocations.emplace_back();
  allocation.tag = tag;
  allocation.time = time;
  // The copy ends at the first null address because the snapshot counts up to the first null as
  // well. A null array gives a record without addresses.
  for (u32 i = 0; i < count && i < MAX_RETURN_ADDRESSES && addresses && addresses[i]; ++i)
    allocation.addresses[i] = addresses[i];
}

void CAllocationTracker::clear() {
  std::lock_guard<std::timed_mutex> lock(mMutex);
  mAllocations.clear();
}

namespace {

// Locks the tracker within `wait`. The thread sanitizer of this toolchain
// does not see locks taken with a steady-clock limit (pthread_mutex_clocklock)
// and reports their unlock as one of an unlocked mutex; under it the limit is
// a system-clock time (pthread_mutex_timedlock), which it sees.
std::unique_lock<std::timed_mutex> lockWithin(std::timed_mutex& mutex, std::chrono::milliseconds wait) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return std::unique_lock<std::timed_mutex>(mutex, std::chrono::system_clock::now() + wait);
#endif
#endif
  // The lock may come back without owning the mutex once the time is up, so the caller has to ask
  // owns_lock() before touching the tracker.
  return std::unique_lock<std::timed_mutex>(mutex, wait);
}

}  // namespace

void CDebugger::sendAllocationSnapshot() {
  CAllocationTracker& tracker = CAllocationTracker::getInstance();
  const u64 reference = tbx::debugger::MemoryMonitor::GetInstance()->GetStartTime();
  // The packet lock is taken first and the tracker's second; record() and clear() take the
  // tracker's alone.
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  mPacket.Begin(PACKET_ALLOCATIONS);
  // A writer that never lets go must not hold the frame: after the wait the
  // snapshot is empty.
  std::unique_lock<std::timed_mutex> trackerLock = lockWithin(tracker.getMutex(), tracker.getSnapshotWait());
  if (!trackerLock.owns_lock()) {
    os::logf(ELL_WARNING, "debugger: the allocation tracker stayed locked; its snapshot is sent empty");
    // The two zeros are the number of allocations and the number of tags, so an empty snapshot has
    // the layout of a full one.
    mPacket.WriteUInt32(0);
    mPacket.WriteUInt32(0);
    Send(mPacket);
    return;
  }
  TBX_ASSERT_MSG(!tracker.isBusy(), "the allocation tracker is busy");
  tracker.setBusy(true);
  // Collects each tag once while the allocations are walked; emplace ignores a tag that is already
  // there. The table can be written only after the walk, when its size is known.
  std::map<const void*, u32> tags;
  mPacket.WriteUInt32(u32(tracker.getAllocations().size()));
  for (const CAllocationTracker::SAllocation& allocation : tracker.getAllocations()) {
    // Handles start at 1, so 0 can stand for a missing tag.
    mPacket.WriteUInt32(allocation.tag ? registerHandle(allocation.tag) : 0);
    // Times are sent relative to the monitor's start: with a start of 1000, a time of 1500 is sent
    // as 500. Anything earlier becomes 0 instead of wrapping to a huge number.
    mPacket.WriteUInt64(allocation.time > reference ? allocation.time - reference : 0);
    u32 count = 0;
    while (count < CAllocationTracker::MAX_RETURN_ADDRESSES && allocation.addresses[count]) ++count;
    mPacket.WriteUInt32(count);
    for (u32 i = 0; i < count; ++i) mPacket.WriteUInt32(registerHandle(allocation.addresses[i]));
    if (allocation.tag) {
      u32 first = 0;
      // Takes the tag's first four bytes as a number. The copy works for any alignment, which a
      // cast to u32 would not.
      std::memcpy(&first, allocation.tag, sizeof first);
      tags.emplace(allocation.tag, first);
    }
  }
  tracker.setBusy(false);
  // What is left to write comes from the local map, so threads waiting to record an allocation can
  // go on from here.
  trackerLock.unlock();
  mPacket.WriteUInt32(u32(tags.size()));
  for (const auto& [tag, first] : tags) {
    mPacket.WriteUInt32(registerHandle(tag));
    mPacket.WriteString("?");
    mPacket.WriteUInt32(first);
  }
  Send(mPacket);
}

// Gives an object a small number that stays the same from packet to packet. It takes no lock
// itself; the snapshot calls it with the packet lock held.
u32 CDebugger::registerHandle(const void* object) {
  const auto found = mInspection.handles.find(object);
  if (found != mInspection.handles.end()) return found->second;
  // The first object gets 1, the third 3. This gives distinct numbers as long as entries are not
  // removed singly: with one taken out, the size would lead to a handle that is still in use.
  const u32 handle = u32(mInspection.handles.size()) + 1;
  mInspection.handles.emplace(object, handle);
  return handle;
}

// ---- the animator watch ----

void CDebugger::registerAnimator(collada::IColladaSceneNodeAnimator* animator, collada::CRootSceneNode* root) {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  TBX_ASSERT_MSG(!mWatch.animatorNodes.count(animator), "the animator is registered already");
  // Repeats the assertion's test, so a second registration is also turned away where assertions
  // are compiled out. Null arguments are dropped without a message.
  if (!animator || !root || mWatch.animatorNodes.count(animator)) return;
  // Stored as the base type because unregisterNode looks nodes up by that pointer, and a derived
  // pointer need not have the same address.
  scene::ISceneNode* node = root;
  // The four tables describe the same animators and must change together: the sending code uses
  // at() on them and relies on the entry being there.
  mWatch.animatorNodes.emplace(animator, node);
  mWatch.nodeAnimators.emplace(node, animator);
  // The counter just moves forward, so an id the client still holds for a removed animator does
  // not lead to a newer one at the same address.
  const u32 id = mWatch.nextId++;
  mWatch.ids.emplace(animator, id);
  mWatch.byId.emplace(id, animator);
}

void CDebugger::unregisterAnimator(collada::IColladaSceneNodeAnimator* animator) {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  const auto found = mWatch.animatorNodes.find(animator);
  if (found == mWatch.animatorNodes.end()) return;
  // Kept for the end of the method: by then the selection is cleared, but the client still has to
  // be told.
  const bool wasSelected = mWatch.selectedAnimator == animator;
  if (wasSelected) {
    mWatch.selectedAnimator = nullptr;
    mWatch.selectedNode = nullptr;
    mWatch.framesLeft = 0;
  }
  // A node can have several animators, so just the pair naming this one is removed. The loop must
  // stop after the erase, which invalidates its iterator.
  const auto range = mWatch.nodeAnimators.equal_range(found->second);
  for (auto pair = range.first; pair != range.second; ++pair)
    if (pair->second == animator) {
      mWatch.nodeAnimators.erase(pair);
      break;
    }
  mWatch.animatorNodes.erase(found);
  if (const auto id = mWatch.ids.find(animator); id != mWatch.ids.end()) {
    mWatch.byId.erase(id->second);
    mWatch.ids.erase(id);
  }
  // Sent after the tables are cleaned up, since the list reads the name of each animator it finds
  // there and this one must no longer be among them.
  if (wasSelected) sendAnimatorList();
}

void CDebugger::unregisterNode(scene::ISceneNode* node) {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  bool cleared = false;
  // Removes every animator registered under the node. A later unregisterAnimator for one of them
  // finds nothing and returns.
  const auto range = mWatch.nodeAnimators.equal_range(node);
  for (auto pair = range.first; pair != range.second; ++pair) {
    collada::IColladaSceneNodeAnimator* animator = pair->second;
    if (mWatch.selectedAnimator == animator) {
      mWatch.selectedAnimator = nullptr;
      mWatch.selectedNode = nullptr;
      mWatch.framesLeft = 0;
      cleared = true;
    }
    // The loop takes entries out of the other three tables only; the range it walks is erased in
    // one go afterwards, which keeps its iterators valid.
    mWatch.animatorNodes.erase(animator);
    if (const auto id = mWatch.ids.find(animator); id != mWatch.ids.end()) {
      mWatch.byId.erase(id->second);
      mWatch.ids.erase(id);
    }
  }
  mWatch.nodeAnimators.erase(range.first, range.second);
  if (cleared) sendAnimatorList();
}

// Returns 0 for an animator that is not registered, the number selectAnimator takes as "none".
u32 CDebugger::getAnimatorId(const collada::IColladaSceneNodeAnimator* animator) const {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  const auto found = mWatch.ids.find(animator);
  return found == mWatch.ids.end() ? 0 : found->second;
}

void CDebugger::sendAnimatorList() {
  // The watch lock comes before the packet lock, here as in selectAnimator and sendAnimatorState.
  // Taking them the other way round elsewhere could leave two threads waiting for each other.
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  std::lock_guard<std::recursive_mutex> packet(mPacketLock);
  std::vector<const collada::IColladaSceneNodeAnimator*> listed;
  // Animators on hidden or unlinked nodes are left out of the list but stay registered, so their
  // ids can still be selected.
  for (const auto& [animator, node] : mWatch.animatorNodes)
    if (node && isListed(*node)) listed.push_back(animator);
  mPacket.Begin(PACKET_ANIMATORS);
  mPacket.WriteUInt32(u32(listed.size()));
  for (const collada::IColladaSceneNodeAnimator* animator : listed) {
    const std::string& name = animator->getName();
    mPacket.WriteString(name.substr(0, MAX_ANIMATOR_NAME).c_str());
    mPacket.WriteUInt32(mWatch.ids.at(animator));
  }
  Send(mPacket);
}

void CDebugger::selectAnimator(u32 animatorId) {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  // The old selection goes first, whatever the id: 0 or an unknown id thus deselects, and the
  // client gets the current list as its answer. The frame count is reset too, so no state is sent
  // until command 31 sets a new one.
  mWatch.selectedAnimator = nullptr;
  mWatch.selectedNode = nullptr;
  mWatch.framesLeft = 0;
  const auto found = animatorId != 0 ? mWatch.byId.find(animatorId) : mWatch.byId.end();
  if (found == mWatch.byId.end()) {
    sendAnimatorList();
    return;
  }
  mWatch.selectedAnimator = found->second;
  mWatch.selectedNode = mWatch.animatorNodes.at(found->second);
  sendAnimatorDescription(*found->second);
}

void CDebugger::setAnimatorFrames(s32 frames) {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  // Without a selection the number is dropped, so the client has to select before it sets the
  // frames. 3 asks for three state packets, 0 stops them, a negative number keeps them coming.
  if (mWatch.selectedAnimator) mWatch.framesLeft = frames;
}

namespace {

void writeAnimatorTree(tbx::debugger::PacketWriter& packet, const collada::IColladaSceneNodeAnimator& animator,
                       u32 depth) {
  const u32 kind = kindOf(animator);
  packet.WriteString(animator.getName().c_str());
  packet.WriteUInt32(kind);
  const collada::CSceneNodeAnimatorBlenderBase* blender = blenderOf(animator);
  // A record of kind 0 or 1 ends here, after name and kind. The kind thus tells the receiver
  // whether a child count follows.
  if (!blender) return;
  // Null children are skipped, so they are gathered before the count is written. At the depth
  // limit a blender gets a count of 0, which keeps the layout intact.
  std::vector<const collada::IColladaSceneNodeAnimator*> children;
  if (depth < MAX_TREE_DEPTH)
    for (s32 i = 0; i < blender->getAnimatorCount(); ++i)
      if (const collada::IColladaSceneNodeAnimator* child = blender->getAnimator(i)) children.push_back(child);
  packet.WriteUInt32(u32(children.size()));
  for (const collada::IColladaSceneNodeAnimator* child : children) writeAnimatorTree(packet, *child, depth + 1);
}

// The controller part of a state record: flag, time.
void writeControllerState(tbx::debugger::PacketWriter& packet, const collada::ITimelineController* controller) {
  // The looping flag is true only with a clip chosen and a positive duration. The time is written
  // in any case, with -1 standing for a missing controller.
  const bool valid = controller && controller->getClip() >= 0 && controller->getDuration() > 0.0f;
  packet.WriteBool(valid && controller->isLooping());
  packet.WriteFloat(controller ? controller->getCurrentTime() : -1.0f);
}

// Writes the records in the same pre-order, with the same child filter and depth limit, as
// writeAnimatorTree, so the receiver can match them to the described tree by position. A change to
// one walk needs the same change in the other.
u32 writeStateRecords(tbx::debugger::PacketWriter& packet, const collada::IColladaSceneNodeAnimator& animator,
                      bool active, f32 weight, u32 depth) {
  packet.WriteBool(active);
  packet.WriteFloat(weight);
  const collada::ITimelineController* controller = animator.getTimelineController().get();
  const collada::CSceneNodeAnimatorBlenderBase* blender = blenderOf(animator);
  if (!blender) {
    const collada::CAnimationTargetPtr& binding = animator.getBinding();
    // The animator's tracked value: how often it updated its target.
    packet.WriteUInt32(binding ? u32(binding->AnimateCount) : 0);
    // A missing controller reports clip -1, which arrives as 0xFFFFFFFF.
    packet.WriteUInt32(u32(controller ? controller->getClip() : -1));
    writeControllerState(packet, controller);
    // Two zeros fill the places of a blender's additive flag and child count, so each record has
    // the same eight fields.
    packet.WriteUInt32(0);
    packet.WriteUInt32(0);
    return 1;
  }
  // A blender plays no clip itself: -1 fills the places of a leaf's update count and clip.
  packet.WriteUInt32(u32(-1));
  packet.WriteUInt32(u32(-1));
  writeControllerState(packet, controller);
  packet.WriteUInt32(blender->isAdditive() ? 1 : 0);
  const s32 count = depth < MAX_TREE_DEPTH ? blender->getAnimatorCount() : 0;
  std::vector<std::pair<const collada::IColladaSceneNodeAnimator*, f32>> children;
  for (s32 i = 0; i < count; ++i)
    if (const collada::IColladaSceneNodeAnimator* child = blender->getAnimator(i))
      children.emplace_back(child, blender->getWeight(i));
  packet.WriteUInt32(u32(children.size()));
  u32 records = 1;
  for (size_t i = 0; i < children.size(); ++i) {
    const f32 childWeight = children[i].second;
    // The first child of a track blender counts as active at any weight. Other children need a
    // product above the threshold: under a weight of 0.5, a child of 0.4 gives 0.2 and is active,
    // a child of 0 is not. The product covers one level only, because the child's own weight is
    // what is passed down.
    const bool childActive =
        (blender->getKind() == collada::CSceneNodeAnimatorBlenderBase::EK_TRACK_BLENDER && i == 0) ||
        childWeight * weight > ACTIVE_WEIGHT;
    records += writeStateRecords(packet, *children[i].first, childActive, childWeight, depth + 1);
  }
  // Counts this record and those below it: a blender with two leaves returns 3.
  return records;
}

}  // namespace

void CDebugger::sendAnimatorDescription(collada::IColladaSceneNodeAnimator& animator) {
  // Takes the packet lock alone; selectAnimator calls it with the watch lock held, which keeps the
  // animator registered meanwhile.
  std::lock_guard<std::recursive_mutex> packet(mPacketLock);
  mPacket.Begin(PACKET_ANIMATOR_DESCRIPTION);
  const collada::CAnimationSetPtr& set = animator.getAnimationSet();
  const collada::ITimelineController* controller = animator.getTimelineController().get();
  // Without an animation set the count is 0 and the tree follows at once.
  const s32 sources = set ? set->getClipCount() : 0;
  mPacket.WriteUInt32(u32(sources));
  for (s32 i = 0; i < sources; ++i) {
    // Each source document of the set holds one clip.
    const size_t index = size_t(i);
    mPacket.WriteString(fileNameOf(set->Libraries[index].getFileName()).c_str());
    mPacket.WriteUInt32(1);
    mPacket.WriteString(controller ? controller->getClipName(i) : "");
    // The time lists may be shorter than the clip list; a clip without an entry gets 0.
    mPacket.WriteUInt32(index < set->StartTimes.size() ? rangeValue(set->StartTimes[index]) : 0);
    mPacket.WriteUInt32(index < set->EndTimes.size() ? rangeValue(set->EndTimes[index]) : 0);
  }
  writeAnimatorTree(mPacket, animator, 0);
  Send(mPacket);
}

void CDebugger::sendAnimatorState() {
  std::lock_guard<std::recursive_mutex> lock(mWatch.lock);
  if (!mWatch.selectedAnimator || mWatch.framesLeft == 0) return;
  // Only positive numbers are counted down, so 2 gives two packets and then silence, while -1
  // stays as it is and has no end.
  if (mWatch.framesLeft > 0) --mWatch.framesLeft;
  std::lock_guard<std::recursive_mutex> packet(mPacketLock);
  mPacket.Begin(PACKET_ANIMATOR_STATE);
  mPacket.WriteUInt64(now());
  // The root counts as active with full weight. The number of records is known only after the
  // walk, so it follows them in the packet.
  const u32 records = writeStateRecords(mPacket, *mWatch.selectedAnimator, true, 1.0f, 0);
  mPacket.WriteUInt32(records);
  Send(mPacket);
}

}  // namespace orvane::debugger
