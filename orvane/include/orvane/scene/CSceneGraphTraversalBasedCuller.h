// The culler that walks the scene graph from a start node and tests each
// truly visible node against the active camera's frustum by its culling mode.
// Fully inside: the node and its visible subtree are taken without further
// tests; partly inside: the node's parts are tested one by one and its
// children are walked. Traits add rules to the test (the editor hides small
// distant objects) and hear of culling modes the test does not know.
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ICuller.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/sceneTreeWalk.h"

namespace orvane::scene {

// Results of a culling test.
enum ECullingResult : u32 {
  ECR_OUTSIDE = 0,
  ECR_INSIDE = 1,
  // Partly inside, or not tested: the children decide for themselves.
  ECR_PARTIAL = 2,
};

// One pass: the camera it culls for and what it counted.
struct SCameraContext {
  const ICameraSceneNode* Camera = nullptr;
  core::vector3df CameraPosition;
  u32 Tested = 0;
  u32 Culled = 0;
};

// The box against the planes of the frustum whose bits are set in planeMask:
// per plane the corner nearest inside (smallest n.p) and its opposite; the
// first outside culls, only the opposite outside makes it partial.
inline u32 testBoxAgainstFrustumPlanes(const core::aabbox3df& box, const SViewFrustum& frustum, u32 planeMask) {
  u32 result = ECR_INSIDE;
  for (u32 i = 0; i < SViewFrustum::EVFP_COUNT; ++i) {
    if ((planeMask & (1u << i)) == 0) continue;
    const core::plane3df& plane = frustum.m_planes[i];
    // Member by member: the checked index operator would cost more than the
    // whole test (this runs per node and per pick candidate).
    const core::vector3df& normal = plane.Normal;
    const core::vector3df& lo = box.MinCorner;
    const core::vector3df& hi = box.MaxCorner;
    const core::vector3df nearCorner(normal.X >= 0.0f ? lo.X : hi.X, normal.Y >= 0.0f ? lo.Y : hi.Y,
                                     normal.Z >= 0.0f ? lo.Z : hi.Z);
    const core::vector3df farCorner(normal.X >= 0.0f ? hi.X : lo.X, normal.Y >= 0.0f ? hi.Y : lo.Y,
                                    normal.Z >= 0.0f ? hi.Z : lo.Z);
    if (plane.getDistanceTo(nearCorner) > 0.0f) return ECR_OUTSIDE;
    if (plane.getDistanceTo(farCorner) > 0.0f) result = ECR_PARTIAL;
  }
  return result;
}

// What the engine's test adds nothing to.
struct SSceneGraphCullingTraversalTraits {
  // True when a rule of the traits culls the object before its mode is looked at.
  static bool isCulledByRule(const SCameraContext&, u32, const core::aabbox3df&) { return false; }
  // Modes 3, 6 and 7 are no modes of this test; they count as 0.
  static void onInvalidCullingMode(u32) {}
};

// The test of a node or part by culling mode (0 never culled, 1 box against
// the frustum's box, 2 box then all six planes, 4 box then the far, left and
// right planes, 5 always culled); modes other than 0 and 5 count as tested.
template <class Traits>
u32 testCulling(SCameraContext& context, u32 mode, const core::aabbox3df& box) {
  const SViewFrustum& frustum = context.Camera->getViewFrustum();
  const bool counted = mode != 0 && mode != 5;
  u32 result = ECR_PARTIAL;
  if (mode != 0 && Traits::isCulledByRule(context, mode, box)) {
    result = ECR_OUTSIDE;
  } else {
    switch (mode) {
      case 0:
        break;
      case 1:
        // An empty box (minimum above maximum) would pass as inside.
        result = box.MinCorner.X > box.MaxCorner.X || box.MinCorner.Y > box.MaxCorner.Y ||
                         box.MinCorner.Z > box.MaxCorner.Z
                     ? ECR_OUTSIDE
                     : static_cast<u32>(box.classify(frustum.m_boundingBox));
        break;
      case 2:
        result = box.overlaps(frustum.m_boundingBox) ? testBoxAgainstFrustumPlanes(box, frustum, 0x3F) : ECR_OUTSIDE;
        break;
      case 4:
        result = box.overlaps(frustum.m_boundingBox)
                     ? testBoxAgainstFrustumPlanes(
                           box, frustum,
                           (1u << SViewFrustum::EVFP_FAR) | (1u << SViewFrustum::EVFP_LEFT) |
                               (1u << SViewFrustum::EVFP_RIGHT))
                     : ECR_OUTSIDE;
        break;
      case 5:
        result = ECR_OUTSIDE;
        break;
      default:
        Traits::onInvalidCullingMode(mode);
        return ECR_PARTIAL;
    }
  }
  if (counted) {
    ++context.Tested;
    if (result == ECR_OUTSIDE) ++context.Culled;
  }
  return result;
}

// A node's part travels to its per-part queries (visibility, culling mode,
// world box, registration) as their context pointer; part 0 is the null
// context, so a node with one part answers for it as for itself.
inline void* cullingPartToContext(u32 part) { return reinterpret_cast<void*>(static_cast<uintptr_t>(part)); }
inline u32 cullingPartFromContext(const void* context) {
  return static_cast<u32>(reinterpret_cast<uintptr_t>(context));
}

// Registers a part for drawing with the node's render delegate. Drawing
// takes the delegate's own registration; registration through the delegate
// is the compile walk's (registerSubtree), where nodes with levels of detail
// register every level.
inline void registerCullingPart(ISceneNode* node, u32 part) {
  if (IRenderable* renderable = node->getRenderable())
    renderable->onRegisterSceneNode(cullingPartToContext(part));
}

// Takes every visible part it is handed without a test.
struct SFlattenCuller : ICullingDataConsumer {
  void consume(ISceneNode* node, u32 part) override {
    if (node != nullptr && node->isTrulyVisible(cullingPartToContext(part))) registerCullingPart(node, part);
  }
};

// Tests each part it is handed by the part's own mode and world box before
// taking it. The box starts empty, so a part whose query writes nothing
// fails every box test.
template <class Traits>
struct SProcess : ICullingDataConsumer {
  explicit SProcess(SCameraContext& context) : Context(context) {}
  void consume(ISceneNode* node, u32 part) override {
    void* const partContext = cullingPartToContext(part);
    if (node == nullptr || !node->isTrulyVisible(partContext)) return;
    const u32 mode = node->getAutomaticCulling(partContext);
    core::aabbox3df box(core::vector3df(3.4028235e38f), core::vector3df(-3.4028235e38f));
    if (mode != 0 && mode != 5) node->getTransformedBoundingBox(partContext, box);
    if (testCulling<Traits>(Context, mode, box) != ECR_OUTSIDE && node->isTrulyVisible(partContext))
      registerCullingPart(node, part);
  }
  SCameraContext& Context;
};

template <class Traits>
class CSceneGraphTraversalBasedCuller : public ICullerBase {
 public:
  void cullNodeList(CSceneManager* sceneManager, const SSceneNodeArray& startNodes) override {
    u32 traversed = 0, tested = 0, culled = 0;
    for (const ISceneNodePtr& start : startNodes) {
      cullNodes(sceneManager, start.get());
      traversed += TraversedNodes;
      tested += CullingTests;
      culled += CulledNodes;
    }
    TraversedNodes = traversed;
    CullingTests = tested;
    CulledNodes = culled;
  }

  // Nothing is taken without an active camera: there is no frustum to test.
  void cullNodes(CSceneManager* sceneManager, ISceneNode* start) override {
    TraversedNodes = CullingTests = CulledNodes = 0;
    if (sceneManager == nullptr) return;
    ISceneNode* root = start != nullptr ? start : sceneManager->getRootSceneNode();
    const CCameraSceneNodePtr& camera = sceneManager->getActiveCamera();
    if (root == nullptr || !camera) return;
    SCameraContext context;
    context.Camera = camera.get();
    context.CameraPosition = camera->getAbsolutePosition();
    SVisitor visitor(context);
    walkSceneTree(*root, visitor);
    TraversedNodes = visitor.Visited;
    CullingTests = context.Tested;
    CulledNodes = context.Culled;
  }

 private:
  struct STakeSubtree : SSceneTreeVisitor {
    bool visit(ISceneNode& node) {
      if (!node.isTrulyVisible()) return false;
      node.sendCullingData(Flatten);
      return true;
    }
    SFlattenCuller Flatten;
  };

  struct SVisitor : SSceneTreeVisitor {
    explicit SVisitor(SCameraContext& context) : Context(context) {}
    bool visit(ISceneNode& node) {
      ++Visited;
      if (!node.isTrulyVisible()) return false;
      const u32 result = testCulling<Traits>(Context, node.getAutomaticCulling(), node.getTransformedBoundingBox());
      if (result == ECR_OUTSIDE) return false;
      if (result == ECR_INSIDE) {
        STakeSubtree take;
        walkSceneTree(node, take);
        return false;
      }
      SProcess<Traits> process(Context);
      node.sendCullingData(process);
      return true;
    }
    SCameraContext& Context;
    u32 Visited = 0;
  };
};

}  // namespace orvane::scene
