// The scene manager: it owns the root of the scene graph, the active camera,
// the cullers that register the visible nodes, the node factories, the render
// lists of one frame and the scene clock. One frame is update (animation)
// followed by drawAll: drawInit, the camera's registration, the cullers'
// registration, the shadow receivers, then the lists pass by pass.
#pragma once

#include <vector>

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/io/IAttributeExchangingObject.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/ICuller.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/ISceneNodeFactory.h"
#include "orvane/scene/ISceneUserDataCallback.h"

namespace orvane::io {
class IFileSystem;
}

namespace orvane::video {
class IVideoDriver;
class CMaterial;
}

namespace orvane::scene {

class IBatchCompiler;
class IShadowReceiverTarget;

// The type code of the scene manager's root node.
constexpr u32 ESNT_SCENE_MANAGER = MakeNodeType('s', 'm', 'g', 'r');

// A node that hears of every draw before anything registers.
class IRegistrableMeshSceneNode : public ISceneNode {
 public:
  using ISceneNode::ISceneNode;
  virtual void onDrawInit() = 0;
};

// Objects animated after the scene's own animation pass of update.
class IPostAnimateObject : public IReferenceCounted {
 public:
  virtual void animate(void* context, f32 deltaMilliseconds) = 0;
};

// Objects that finish their work once every render list has been drawn.
class IEndOfRenderObject : public IReferenceCounted {
 public:
  virtual void onEndOfRender() = 0;
};

// The root of a scene manager's graph: an empty node that knows its manager.
class CSceneManagerRootNode : public CEmptySceneNode {
 public:
  explicit CSceneManagerRootNode(CSceneManager* sceneManager);
  u32 getType() const override { return ESNT_SCENE_MANAGER; }
  CSceneManager* getOwner() const { return mOwner; }

 private:
  CSceneManager* mOwner;
};

// The entries of the render lists. Node pointers are not counted: whoever
// registers a node keeps it alive for the frame.
struct SRenderNodeEntry {
  ISceneNode* Node = nullptr;
  u32 Argument = 0;
};
struct SRenderLightEntry {
  ISceneNode* Node = nullptr;
  u32 Argument = 0;
  // Squared distance to the camera less half the squared extent of the
  // node's box: big lights count as nearer.
  f64 Distance = 0.0;
};
struct SRenderMaterialEntry {
  ISceneNode* Node = nullptr;
  u32 Argument = 0;
  video::CMaterial* Material = nullptr;
  s32 Layer = 0;
};
struct SRenderDistanceEntry : SRenderMaterialEntry {
  // Squared distance to the camera plus the node's camera offset.
  f32 Distance = 0.0f;
};

// Sorts solid and alpha-test lists in the material entries' order
// (CSceneManager::isMaterialEntryBefore) in time that grows with the list:
// each distinct material is ranked once, each entry gets a key of its layer,
// its material's rank and its node's reserved index, and the keys go through
// a stable radix sort. Entries the order ties keep their registration order.
// The working arrays keep their capacity from one sort to the next.
class CMaterialEntrySorter {
 public:
  void sort(std::vector<SRenderMaterialEntry>& list);

 private:
  struct SKeyed {
    u64 High;  // the layer, highest first, then the material's rank
    u32 Low;   // the node's reserved index
    u32 Index;
  };
  // The index of the material in Distinct, added when new.
  u32 distinctIndex(video::CMaterial* material);

  static constexpr u32 NO_CLASS = 0xFFFFFFFF;

  std::vector<video::CMaterial*> Slots;
  std::vector<u32> SlotIndices;
  std::vector<video::CMaterial*> Distinct;
  // Per distinct material: the technique it draws with and its class of
  // one render state. Per class: its first material and state signature,
  // found through an open-addressed table of class indices.
  std::vector<u8> Techniques;
  std::vector<u32> MaterialClasses;
  std::vector<u32> ClassFirsts;
  std::vector<u64> ClassSignatures;
  std::vector<u32> ClassSlots;
  std::vector<u32> Order;
  std::vector<u32> Ranks;
  std::vector<u32> EntryMaterials;
  std::vector<SKeyed> Keys;
  std::vector<SKeyed> Scratch;
  std::vector<SRenderMaterialEntry> Sorted;
};

// One side of the render window: the entry being rendered or the next one.
struct SRenderWindowEntry {
  ISceneNode* Node = nullptr;
  u32 Argument = 0;
  s32 Key = 0;
};

class CSceneManager : public INodeRegisterer, public io::IAttributeExchangingObject {
 public:
  // The culler becomes the first of the list (none when null). The driver
  // and the file system are referenced; either may be null (headless use),
  // drawAll needs the driver.
  explicit CSceneManager(const ICullerPtr& culler = nullptr, video::IVideoDriver* driver = nullptr,
                         io::IFileSystem* fileSystem = nullptr);
  CSceneManager(const CSceneManager&) = delete;
  CSceneManager& operator=(const CSceneManager&) = delete;
  ~CSceneManager() override;

  // ---- registration (render passes and lists) ----
  // False, storing nothing, for a pass above 10, a null node and a second
  // registration of one node in the view pass.
  bool registerNode(ISceneNode* node, void* context, boost::intrusive_ptr<video::CMaterial>& material,
                    u32 argument, u32 pass, const core::vector3df* sortPosition, s32 layerOverride) override;
  // A second registerer's entry point; the engine's manager accepts nothing.
  virtual bool registerNodeSecondary(ISceneNode* node, void* context,
                                     boost::intrusive_ptr<video::CMaterial>& material, u32 argument, u32 pass,
                                     const core::vector3df* sortPosition, s32 layerOverride);
  // Forwards to the registerer set with setNodeRegisterer (this manager by
  // default).
  bool drawNodeBuffer(ISceneNode* node, void* context, boost::intrusive_ptr<video::CMaterial>& material,
                      u32 argument, u32 pass, const core::vector3df* sortPosition, s32 layerOverride);
  INodeRegisterer* getNodeRegisterer() const { return NodeRegisterer; }
  void setNodeRegisterer(INodeRegisterer* registerer) { NodeRegisterer = registerer; }

  // ---- lookups: depth first from start (the root when null), ignoring case ----
  virtual ISceneNodePtr findNodeById(s32 id, ISceneNode* start = nullptr);
  virtual ISceneNodePtr findNodeByUID(const char* uid, ISceneNode* start = nullptr);
  virtual ISceneNodePtr findNodeByName(const char* name, ISceneNode* start = nullptr);
  // ESNT_ANY matches every node.
  virtual ISceneNodePtr findNodeByType(u32 type, ISceneNode* start = nullptr);
  // Appends the matches; answers the number of nodes visited.
  virtual u32 collectNodesOfType(u32 type, std::vector<ISceneNodePtr>& out, ISceneNode* start = nullptr);

  // ---- one frame ----
  // Lets every culler register the visible nodes below start (the root when
  // null); nothing without an active camera.
  virtual void registerSceneNodes(ISceneNode* start);
  virtual void registerSceneNodes(const SSceneNodeArray& startNodes);
  // Registers the truly visible nodes below each node of the array through
  // their own registration, without the cullers.
  virtual void registerSubtrees(const SSceneNodeArray& nodes);
  virtual void registerSubtree(ISceneNode* node);
  // With reuseLists the lists kept by the previous drawAll (clearLists false)
  // are drawn again without the camera and the cullers.
  virtual void drawAll(ISceneNode* start = nullptr, bool reuseLists = false, bool clearLists = true);
  virtual void drawAll(const SSceneNodeArray& startNodes, bool reuseLists, bool clearLists);
  virtual void drawInit(video::IVideoDriver* driver);
  virtual void setupCamera();
  virtual void renderLists(video::IVideoDriver* driver, bool clearLists);
  virtual void renderListsForCompile(video::IVideoDriver* driver);
  virtual void drawShadowReceivers();
  // The delta in milliseconds; MEASURE_DELTA reads it from the engine clock.
  virtual void update(f32 delta = MEASURE_DELTA, bool timedAnimation = false);
  // Removes every node below the root and the shadow-receiver targets.
  virtual void clear();
  // Null when no factory knows the type; the node is attached to parent
  // (the root when null).
  virtual ISceneNodePtr addSceneNode(const char* typeName, ISceneNode* parent = nullptr);
  // A null node is refused.
  virtual void addRegistrableMeshSceneNode(IRegistrableMeshSceneNode* node);
  // Removes the first entry of the node.
  virtual void removeRegistrableMeshSceneNode(IRegistrableMeshSceneNode* node);

  // Renders the subtrees of the nodes into the batch compiler's driver
  // (transparent registrations go to the solid list), then finalizes it.
  void compile(const SSceneNodeArray& nodes, IBatchCompiler* compiler);

  // ---- the scene file ----
  // The graph as XML: a "lan_scene" element standing for the root, with each
  // node's attributes and, nested, a "node" element per child that is not a
  // debug object. Materials are not carried. False without a file or an XML
  // writer for it.
  bool saveScene(const io::IWriteFilePtr& file, ISceneUserDataCallback* userData = nullptr);
  // The whole file is made in memory and then put in place of the old one,
  // which is left as it was when that fails (false).
  bool saveScene(const char* fileName, ISceneUserDataCallback* userData = nullptr);
  // Adds the file's nodes under the root (nothing is removed first) and gives
  // the root the file's root attributes. False, logged, without a file or
  // when it is no XML; nodes read before a truncation stay.
  bool loadScene(const io::IReadFilePtr& file, ISceneUserDataCallback* userData = nullptr);
  bool loadScene(const char* fileName, ISceneUserDataCallback* userData = nullptr);

  static constexpr const wchar_t* SceneElementName = L"lan_scene";
  static constexpr const wchar_t* NodeElementName = L"node";
  static constexpr const wchar_t* TypeAttributeName = L"type";

  // ---- root, camera, cullers, factories ----
  ISceneNode* getRootSceneNode() const { return Root.get(); }
  // The manager's own driver; null without one.
  video::IVideoDriver* getVideoDriver() const { return Driver.get(); }
  // The driver of the draw in progress (the manager's own outside a draw).
  video::IVideoDriver* getCurrentDriver() const { return CurrentDriver; }
  io::IFileSystem* getFileSystem() const { return FileSystem.get(); }
  CScenePicker* getSceneCollisionManager() const { return CollisionManager.get(); }

  // Null while there is none.
  const CCameraSceneNodePtr& getActiveCamera() const { return ActiveCamera; }
  // Tells every culler, in list order, when the camera changes.
  void setActiveCamera(const CCameraSceneNodePtr& camera);
  const core::vector3df& getCameraPosition() const { return CameraPosition; }

  const std::vector<ICullerPtr>& getCullers() const { return Cullers; }
  // Replaces the culler at an index below the list's size; false otherwise
  // or for a null culler.
  bool setCuller(u32 index, const ICullerPtr& culler);
  void addCuller(const ICullerPtr& culler);

  // The newest factory is asked first.
  void addSceneNodeFactory(const ISceneNodeFactoryPtr& factory);
  const std::vector<ISceneNodeFactoryPtr>& getSceneNodeFactories() const { return SceneNodeFactories; }
  // Null when no factory knows the code.
  const char* getTypeName(u32 type) const;

  // ---- the render window ----
  // The entry being rendered; its argument and key through the outputs that
  // are given. Null outside a list.
  ISceneNode* getCurrentRenderedNode(u32* argument = nullptr, s32* key = nullptr) const;
  // The entry rendered after it; null at the end of a list.
  ISceneNode* getNextRenderedNode(u32* argument = nullptr, s32* key = nullptr) const;
  // 11 (ESNRP_COUNT) while no list renders.
  s32 getCurrentRenderPass() const { return CurrentRenderPass; }

  // ---- queues, targets, settings ----
  void queuePostAnimate(const boost::intrusive_ptr<IPostAnimateObject>& object);
  void queueEndOfRender(const boost::intrusive_ptr<IEndOfRenderObject>& object);
  // Not owned; the caller keeps each target alive while it is listed.
  std::vector<IShadowReceiverTarget*>& getShadowReceiverTargets() { return ShadowReceiverTargets; }
  const video::SColorf& getAmbientLight() const { return AmbientLight; }
  void setAmbientLight(const video::SColorf& colour) { AmbientLight = colour; }
  void setShadowColors(const video::SColor colours[4]);
  bool getTransparentAsSolid() const { return TransparentAsSolid; }
  void setTransparentAsSolid(bool on) { TransparentAsSolid = on; }
  // Animates the root's children in parallel tasks; off by default.
  bool getParallelAnimation() const { return ParallelAnimation; }
  void setParallelAnimation(bool on) { ParallelAnimation = on; }
  // The serial animation pass leaves out the subtrees with no work for it
  // (ISceneNode::markAnimationPending); off by default: every node's
  // onAnimate runs every frame.
  bool getQuietSubtreesSkipped() const { return QuietSubtreesSkipped; }
  void setQuietSubtreesSkipped(bool on) { QuietSubtreesSkipped = on; }

  // ---- clock and statistics ----
  f32 getTime() const { return Time; }
  f32 getDeltaTime() const { return DeltaTime; }
  u32 getFrameCount() const { return FrameCount; }
  // The sums of the cullers' counts since drawInit.
  u32 getTraversedNodeCount() const { return CullerStatisticA; }
  u32 getCullingTestCount() const { return CullerStatisticB; }
  u32 getCulledNodeCount() const { return CullerStatisticC; }
  u32 getTimedAnimationCount() const { return TimedAnimationCount; }
  u32 getAnimationCount() const { return AnimationCount; }

  // The lists of the frame, for those who inspect what was registered.
  const std::vector<SRenderNodeEntry>& getViewList() const { return ViewList; }
  const std::vector<SRenderLightEntry>& getLightList() const { return LightList; }
  const std::vector<SRenderMaterialEntry>& getSolidList() const { return SolidList; }
  const std::vector<SRenderMaterialEntry>& getAlphaTestList() const { return AlphaTestList; }
  const std::vector<SRenderDistanceEntry>& getTransparentList() const { return TransparentList; }
  const std::vector<SRenderNodeEntry>& getShadowReceiverList() const { return ShadowReceiverList; }

  // "Name" and "Id" of the root and "AmbientLight".
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  // Also puts the root back at the origin, unrotated, unscaled and visible.
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // The material that darkens the stencil-shadow overlay and its base
  // technique (255 until somebody sets them), shared by every manager.
  static boost::intrusive_ptr<video::CMaterial>& stencilShadowMaterial();
  static u8& stencilShadowTechnique();

  static constexpr f32 MEASURE_DELTA = -123456.0f;
  // The sort orders of the lists, exposed for measuring them.
  static void sortSolidList(std::vector<SRenderMaterialEntry>& list);
  static bool isMaterialEntryBefore(const SRenderMaterialEntry& a, const SRenderMaterialEntry& b);

 private:
  using RootListType = boost::intrusive::list<ISceneNode, boost::intrusive::base_hook<SSceneNodeHook>,
                                              boost::intrusive::constant_time_size<false>>;

  template <class Entry>
  void renderList(u32 pass, std::vector<Entry>& list, bool clearLists, bool throughDelegate);
  // Sorts the list, then renders it, inside a profiler scope when a label is given.
  template <class Entry, class Before>
  void sortAndRenderList(u32 pass, std::vector<Entry>& list, Before before, bool clearLists, bool throughDelegate,
                         const char* profilerLabel);
  void renderShadowVolumes(video::IVideoDriver* driver, bool clearLists, bool throughDelegate);
  void setupLights(video::IVideoDriver* driver, bool clearLists, bool throughDelegate);
  void runEndOfRenderQueue();
  void runPostAnimateQueue();
  void animateInParallel();
  void notifyCameraChanged();
  // Makes the camera active as setActiveCamera does.
  void switchCamera(const CCameraSceneNodePtr& camera) { setActiveCamera(camera); }
  void addCullerStatistics(const ICuller& culler);
  void updateDynamicBufferPool();
  void clearRenderLists();

  ISceneNodePtr Root;
  std::vector<IRegistrableMeshSceneNode*> RegisterableMeshSceneNodes;
  RootListType RootList;
  video::IVideoDriver* CurrentDriver;
  boost::intrusive_ptr<video::IVideoDriver> Driver;
  boost::intrusive_ptr<io::IFileSystem> FileSystem;
  CScenePickerPtr CollisionManager;
  std::vector<ICullerPtr> Cullers;
  INodeRegisterer* NodeRegisterer;
  std::vector<SRenderNodeEntry> ShadowReceiverList;
  std::vector<SRenderNodeEntry> ViewList;
  std::vector<SRenderLightEntry> LightList;
  std::vector<SRenderNodeEntry> ShadowVolumeList;
  std::vector<SRenderNodeEntry> ShadowList;
  std::vector<SRenderNodeEntry> SkyBoxList;
  std::vector<SRenderNodeEntry> PreViewList;
  std::vector<SRenderMaterialEntry> SolidList;
  std::vector<SRenderMaterialEntry> AlphaTestList;
  std::vector<SRenderDistanceEntry> TransparentList;
  CMaterialEntrySorter MaterialEntrySorter;
  std::vector<IShadowReceiverTarget*> ShadowReceiverTargets;
  std::vector<boost::intrusive_ptr<IPostAnimateObject>> PostAnimateQueue;
  SRenderWindowEntry CurrentEntry;
  SRenderWindowEntry NextEntry;
  std::vector<boost::intrusive_ptr<IEndOfRenderObject>> EndOfRenderQueue;
  std::vector<ISceneNodeFactoryPtr> SceneNodeFactories;
  CCameraSceneNodePtr ActiveCamera;
  core::vector3df CameraPosition{0.0f, 0.0f, 0.0f};
  video::SColor ShadowColors[4];
  video::SColorf AmbientLight{0.0f, 0.0f, 0.0f, 0.0f};
  s32 CurrentRenderPass = ESNRP_COUNT;
  f32 Time;
  u32 FrameCount = 0;
  f32 DeltaTime = 0.0f;
  u32 CullerStatisticB = 0;
  u32 CullerStatisticC = 0;
  u32 TimedAnimationCount = 0;
  u32 AnimationCount = 0;
  u32 CullerStatisticA = 0;
  bool TransparentAsSolid = false;
  bool ParallelAnimation = false;
  bool QuietSubtreesSkipped = false;
  s32 OwnerThreadId;
};

using CSceneManagerPtr = boost::intrusive_ptr<CSceneManager>;

}  // namespace orvane::scene
