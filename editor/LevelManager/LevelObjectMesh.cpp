// The engine side of a level object built from its template copy: the main
// scene node from the mesh file, the selection node, the hidden collision
// node, the animated object; the object's animation events and slow motion;
// the display of the model's collision, occluder and level-of-detail nodes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CEventsManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/scene/CSceneManager.h"

// What a level object keeps for its engine side beyond its scene node. The
// states come from one pool, in the order the objects got them: the
// per-frame update walks them nearly in address order instead of chasing
// blocks spread over the heap. What the update reads comes first; what it
// reads only when the events change comes last.
struct CLevelObject::SAnimationState {
  OBJECT_POOL_DECLARE();
  ~SAnimationState() { delete ownSet; }

  std::unique_ptr<IAnimatedObject> animated;
  CSlowMotionController controller;
  float slowMotionTime = 0.0f;
  // The shared set last found under the key, valid while the manager's
  // generation stays the one noted (the per-frame update looks it up). No
  // manager's generation is 0, and no two managers share one.
  CAnimEventSet* sharedSet = nullptr;
  unsigned sharedSetGeneration = 0;
  // Effects started by effect events, in start order.
  std::vector<std::unique_ptr<CEffectAttached>> attachedEffects;

  // Where the last slow-motion catch-up stopped. The replay from the clip
  // start passes the same states whatever the target time, so a later time
  // of the same clip and event set goes on from here instead of replaying
  // the whole clip every frame.
  struct SCatchUp {
    bool valid = false;
    const CAnimEventSet* set = nullptr;
    unsigned generation = 0;
    const IAnimatedObject* animated = nullptr;
    int start = 0;
    int length = 0;
    int time = 0;
    float c = 0.0f, d = -1.0f, r = 0.0f;
    int steps = 0;
    // A factor of 0 ended the replay for good.
    bool stopped = false;
    CSlowMotionController controller;
  } catchUp;

  // The cinematic events of this object alone, with their events manager.
  CAnimEventSet* ownSet = nullptr;
  orvane::scene::IEventsManagerPtr ownEventsManager;
  // The template name under which the shared state-set events are kept.
  wxString eventKey;

  // A new animated object replays its slow motion from the clip start: a
  // block given back may come out again for the next one.
  void ReplaceAnimated(std::unique_ptr<IAnimatedObject> next) {
    catchUp.valid = false;
    animated = std::move(next);
  }

  CAnimEventSet* SharedSet() {
    CAnimEventManager* manager = CAnimEventManager::GetSingleton();
    if (!manager) return nullptr;
    if (manager->GetGeneration() != sharedSetGeneration) {
      sharedSet = manager->Find(eventKey);
      sharedSetGeneration = manager->GetGeneration();
    }
    return sharedSet;
  }
};

OBJECT_POOL_IMPLEMENT(CLevelObject::SAnimationState)

void CLevelObject::SAnimationStateDeleter::operator()(SAnimationState* state) const { delete state; }

namespace {

// The nodes of the subtree (node first, depth first) whose names begin with
// the prefix.
void CollectNodesByPrefix(orvane::scene::ISceneNode* node, const char* prefix,
                          std::vector<orvane::scene::ISceneNodePtr>& out) {
  if (!node) return;
  const char* name = node->getName();
  if (name && std::strncmp(name, prefix, std::strlen(prefix)) == 0) out.emplace_back(node);
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectNodesByPrefix(&child, prefix, out);
}

void ShowNodesByPrefix(CLevelObject* object, const char* prefix, bool show) {
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  CollectNodesByPrefix(object->GetSceneNode(), prefix, nodes);
  for (const orvane::scene::ISceneNodePtr& node : nodes) node->setVisible(show);
  for (CLevelObject* child : object->GetChildren()) ShowNodesByPrefix(child, prefix, show);
}

}  // namespace

// The editor's loader: its collada factory, the render device's driver.
orvane::scene::ISceneNodePtr CLevelObject::LoadModelFile(const wxString& file) {
  if (file.empty()) return nullptr;
  return LoadColladaScene(file.utf8_str());
}

namespace {

// One step of the slow-motion catch-up: 30 steps a second of real time.
constexpr float kSlowMotionStep = 33.333332f;
// The catch-up replays at most ten minutes of real time: tiny factors would
// otherwise take unbounded steps.
constexpr int kMaxSlowMotionSteps = 30 * 600;

}  // namespace

namespace {

struct SAnimationStateHolders {
  std::unordered_set<const CLevelObject*> objects;
  uint64_t changes = 0;
};

SAnimationStateHolders& AnimationStateHolders() {
  static SAnimationStateHolders holders;
  return holders;
}

}  // namespace

CLevelObject::SAnimationState& CLevelObject::AnimationState() const {
  if (!m_pAnimationState) {
    m_pAnimationState.reset(new SAnimationState);
    SAnimationStateHolders& holders = AnimationStateHolders();
    holders.objects.insert(this);
    ++holders.changes;
  }
  return *m_pAnimationState;
}

void CLevelObject::UnlistAnimationState() {
  if (!m_pAnimationState) return;
  SAnimationStateHolders& holders = AnimationStateHolders();
  holders.objects.erase(this);
  ++holders.changes;
}

const std::unordered_set<const CLevelObject*>& CLevelObject::GetObjectsWithAnimationState() {
  return AnimationStateHolders().objects;
}

uint64_t CLevelObject::GetAnimationStateChangeCount() { return AnimationStateHolders().changes; }

// ---- Mesh ----

void CLevelObject::LoadMesh(bool refreshArrayLabels) {
  if (!m_pTemplate) return;
  const bool batch = IBuiltinObject::IsBatchRun();
  orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot();

  wxString meshFile;
  if (m_pTemplate->GetSyncMeshFile(meshFile) && (!batch || IsCollidable())) {
    // Without a scene (no render device: a level read or written headless)
    // there is nowhere to put a model and no loader to make one: the file
    // name stays in the template, and nothing is loaded or reported missing.
    if (!meshFile.empty() && root) {
      SetSceneNode(nullptr);
      const orvane::scene::ISceneNodePtr node = LoadModelFile(meshFile);
      if (!node) {
        EditorLogError(wxString::Format(wxT("OBJECT(%d):Mesh loading: Cannot load mesh \"%s\""), m_id, meshFile));
      } else {
        SetupLodNodes(node.get());
        if (root) root->addChild(node.get());
        m_pTemplate->GetSyncPosition(m_position);
        m_pTemplate->GetSyncRotation(m_rotation);
        m_pTemplate->GetSyncScale(m_scale);
        SetSceneNode(node.get());
        m_pSceneNode->refreshAbsoluteTransformation(false);
        ApplyProperty(m_pTemplate->GetSyncLightDiffuseProperty());
        ApplyProperty(m_pTemplate->GetSyncLightMultiplierProperty());
        ApplyProperty(m_pTemplate->GetSyncLightModRadiusProperty());
        ApplyProperty(m_pTemplate->GetSyncWireframeProperty());
        LoadAnimation();
      }
    }
    if (m_pSceneNode && !batch) {
      RemoveSelectionNode();
      CreateSelectionNode();
      m_pSelectionNode->setVisible(false);
    }
  }

  wxString icon;
  if (m_pTemplate->GetSyncIcon(icon) && !batch) CreateIconBillboard();

  wxString collisionFile;
  if (m_pTemplate->GetSyncCollision(collisionFile) && !collisionFile.empty()) ReloadCollisionNode(collisionFile);

  RebuildBuiltinObjects();
  RefreshEffectLabels();
  WriteParentIdToGroupProperty();
  if (refreshArrayLabels) RefreshAllArrayElementLabels();
  if (!batch) {
    for (CBaseProperty* property : m_pTemplate->GetProperties()) {
      if (property->HasSync(SYNC_CAPSULE)) UpdateCapsules(property);
      if (property->HasSync(SYNC_RADIUS)) UpdateRadiusSphere(property);
      ApplyLocalMaterialProperty(property);
      ApplyGlobalMaterialProperty(property, false);
      ApplyFogProperty(property);
    }
    if (!m_pendingMaterialParameters.empty()) {
      SetSceneMaterialParameters(root, m_pendingMaterialParameters, true);
      m_pendingMaterialParameters.clear();
    }
  }
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void*) { object->BindScriptProperty(property); }, nullptr,
      nullptr);
}

// ---- Built-in parts ----

void CLevelObject::RebuildBuiltinObjects() {
  if (!m_pTemplate || !m_pTemplate->IsBuiltin()) return;
  // Held so that a node made anew cannot take the old one's address.
  const orvane::scene::ISceneNodePtr formerNode = m_pSceneNode;
  CLevelObject* formerParent = nullptr;
  for (std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
    if (m_pSceneNode && part->GetSceneNode().get() == m_pSceneNode.get()) {
      SetSceneNode(nullptr);
      RemoveSelectionNode();
    }
    if (!formerParent && m_pParent && m_pParent->RemoveChild(this)) formerParent = m_pParent;
    part.reset();
  }
  m_builtinObjects.clear();

  IBuiltinObject::CreateBuiltinObjects(this);
  // A terrain needs its owner before its node is placed; the other kinds get
  // it once their node hangs in place.
  const bool terrain = m_pTemplate->IsTerrain();
  for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
    if (terrain) part->SetOwner(this);
    const orvane::scene::ISceneNodePtr node = part->GetSceneNode();
    if (!m_pSceneNode)
      SetSceneNode(node.get());
    else if (node)
      m_pSceneNode->addChild(node.get());
    if (!terrain) part->SetOwner(this);
  }

  if (m_pSceneNode) {
    m_pTemplate->GetSyncPosition(m_position);
    m_pTemplate->GetSyncRotation(m_rotation);
    m_pTemplate->GetSyncScale(m_scale);
    ApplyNodeTransform();
    ApplyProperty(m_pTemplate->GetSyncLightDiffuseProperty());
    ApplyProperty(m_pTemplate->GetSyncLightMultiplierProperty());
    ApplyProperty(m_pTemplate->GetSyncLightModRadiusProperty());
    ApplyProperty(m_pTemplate->GetSyncWireframeProperty());
    if (!IBuiltinObject::IsBatchRun()) {
      CreateSelectionNode();
      m_pSelectionNode->setVisible(false);
    }
    RebuildCollisionData(true);
  }
  if (formerParent) {
    formerParent->AddChild(this);
    // Joining the parent hangs the node below the scene root again; the
    // parts hang theirs where their settings say (an effect's "LinkTo").
    if (!terrain)
      for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) part->SetOwner(this);
  }
  if (m_pAnimationState && m_pSceneNode != formerNode) {
    // The attached effects and the animated object hung on the old node.
    RemoveAttachedEffects();
    if (m_pAnimationState->animated) {
      m_pAnimationState->ReplaceAnimated(nullptr);
      LoadAnimation();
    }
  }
}

// ---- Selection, collision and special nodes ----

void CLevelObject::CreateSelectionNode() {
  if (IBuiltinObject::IsBatchRun()) return;
  if (!m_pSelectionNode) {
    m_pSelectionNode = new CSelectionSceneNode(-1);
    m_pSelectionNode->setIsDebugObject(true);
    if (orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot())
      root->addChild(m_pSelectionNode.get());
    m_pSelectionNode->Init(m_pSceneNode.get());
  }
  RetargetSelectionNode();
  m_pSelectionNode->setVisible(m_selected);
}

void CLevelObject::RemoveSelectionNode() {
  if (!m_pSelectionNode) return;
  m_pSelectionNode->remove();
  m_pSelectionNode.reset();
}

void CLevelObject::RetargetSelectionNode() {
  if (m_pSelectionNode) m_pSelectionNode->SetTarget(m_pSceneNode.get());
}

void CLevelObject::ReloadCollisionNode(const wxString& file) {
  if (m_pCollisionNode) {
    m_pCollisionNode->remove();
    m_pCollisionNode.reset();
  }
  // As in LoadMesh: no scene, no model to load.
  if (!file.empty() && IBuiltinObject::GetSceneRoot()) {
    m_pCollisionNode = LoadModelFile(file);
    if (!m_pCollisionNode) {
      EditorLogError(wxString::Format(wxT("OBJECT(%d):Mesh loading: Cannot load mesh \"%s\""), m_id, file));
    } else {
      if (orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot())
        root->addChild(m_pCollisionNode.get());
      m_pCollisionNode->refreshAbsoluteTransformation(true);
      m_pCollisionNode->setVisible(false);
    }
  }
  RebuildCollisionData(true);
  RefreshCollisionNodeLabels();
}

void CLevelObject::SetupLodNodes(orvane::scene::ISceneNode* node) {
  if (!node) return;
  node->refreshAbsoluteTransformation(true);
  std::vector<orvane::scene::ISceneNodePtr> nodes;
  CollectNodesByPrefix(node, "objlod_", nodes);
  if (nodes.empty()) return;
  comext::BuildLODMeshSceneNode(nodes, orvane::scene::MakeNodeType('r', 'a', 'n', 'g'),
                                {5000.0f, 20000.0f, 50000.0f, 100000.0f}, {1000.0f, 2000.0f, 5000.0f, 10000.0f},
                                "lod_", 2);
}

void CLevelObject::ShowCollisionNodes(bool show) { ShowNodesByPrefix(this, "collide_", show); }

void CLevelObject::ShowOccluderNodes(bool show) { ShowNodesByPrefix(this, "occluder_", show); }

// ---- Animation ----

void CLevelObject::LoadAnimation() {
  if (!m_pTemplate) return;
  wxString file;
  if (!m_pTemplate->GetSyncAnimFile(file)) return;
  SAnimationState& state = AnimationState();
  if (!file.empty()) {
    const std::shared_ptr<orvane::collada::CColladaDatabase> database = LoadColladaDatabase(file.utf8_str());
    if (!database) {
      EditorLogError(
          wxString::Format(wxT("OBJECT(%d): Animation loading: Cannot load animation from \"%s\""), m_id, file));
    } else {
      state.ReplaceAnimated(nullptr);
      if (m_pSceneNode) {
        // A file without clips leaves the node its own animator.
        const orvane::scene::ISceneNodeAnimatorPtr animator = database->constructAnimator();
        auto* set = dynamic_cast<orvane::collada::CSceneNodeAnimatorSet*>(animator.get());
        state.ReplaceAnimated(std::make_unique<IAnimatedObject>(
            m_pSceneNode.get(), set && GetAnimatorClipCount(*set) > 0 ? set : nullptr));
      }
    }
  } else if (!m_pSceneNode || m_pSceneNode->getAnimators().empty()) {
    state.ReplaceAnimated(nullptr);
    if (m_pSceneNode) state.ReplaceAnimated(std::make_unique<IAnimatedObject>(m_pSceneNode.get(), nullptr));
  }

  wxString animationName;
  if (CStringProperty* animation = m_pTemplate->GetSyncAnimationProperty()) {
    animationName = animation->GetValue();
    if (state.animated) {
      const int index = state.animated->GetAnimationIndex(animationName.utf8_str());
      if (index >= 0) state.animated->PlayAnimation(index, 1.0f, true);
    }
  }
  LoadStateSetEvents(wxEmptyString, true);
  LoadCinematicEvents();
}

IAnimatedObject* CLevelObject::GetAnimatedObject() const {
  return m_pAnimationState ? m_pAnimationState->animated.get() : nullptr;
}

void CLevelObject::PlayAnimation(int clip, float speed, bool loop) {
  if (IAnimatedObject* animated = GetAnimatedObject()) animated->PlayAnimation(clip, speed, loop);
}

void CLevelObject::SetAnimation(int clip, bool loop) {
  if (IAnimatedObject* animated = GetAnimatedObject()) animated->SetAnimation(clip, loop);
}

// ---- Animation events ----

void CLevelObject::LoadStateSetEvents(const wxString& animationName, bool rebuild) {
  RemoveAttachedEffects();
  SAnimationState& state = AnimationState();
  if (!state.animated) return;
  CAnimEventManager* manager = CAnimEventManager::GetSingleton();
  CAnimEventSet* set = BuildStateSetEventSet(m_pTemplate, animationName, rebuild, state.animated.get(),
                                             state.eventKey);
  state.sharedSetGeneration = 0;
  if (!set) return;
  CAnimEventTrack* track = set->BuildTrack();
  if (track && manager) {
    state.animated->SetEventsTrack(&CLevelObject::FireStateSetEvent, track, this);
    manager->Register(state.eventKey, set);
  } else if (!manager || manager->Find(state.eventKey) != set) {
    // Neither registered nor kept anywhere else.
    delete set;
  }
}

void CLevelObject::SetSceneManager(orvane::scene::CSceneManager* scene) { m_pSceneManager = scene; }

orvane::scene::CSceneManager* CLevelObject::GetSceneManager() const { return m_pSceneManager.get(); }

void CLevelObject::PreviewStateSet(const wxString& stateSetName, bool restart) {
  if (GetAnimatedObject() == nullptr) return;
  LoadStateSetEvents(stateSetName, restart);
}

bool CLevelObject::LoadCinematicEvents() {
  SAnimationState& state = AnimationState();
  delete state.ownSet;
  state.ownSet = nullptr;
  RemoveAttachedEffects();
  CAnimEventSet* set = BuildCinematicEventSet(m_pTemplate);
  if (!set) return false;
  CAnimEventTrack* track = set->BuildTrack();
  if (!track) {
    delete set;
    return false;
  }
  state.ownSet = set;
  state.ownEventsManager = new orvane::collada::CEventsManager(track->GetData(), track);
  state.ownEventsManager->setEventsCallback(&CLevelObject::FireCinematicEvent, this);
  return true;
}

void CLevelObject::RefreshEffects(bool rebuild) {
  RemoveAttachedEffects();
  LoadStateSetEvents(wxEmptyString, rebuild);
  LoadCinematicEvents();
}

namespace {

void SetPartTimes(orvane::scene::ISceneNode& node, const orvane::collada::CSceneNodeAnimatorBase* player, float time) {
  for (const orvane::scene::ISceneNodeAnimatorPtr& animator : node.getAnimators()) {
    auto* part = dynamic_cast<orvane::collada::CSceneNodeAnimatorBase*>(animator.get());
    if (!part || part == player || !part->getTimelineController()) continue;
    part->getTimelineController()->setTime(time);
  }
  for (orvane::scene::ISceneNode& child : node.getChildren()) SetPartTimes(child, player, time);
}

}  // namespace

void CLevelObject::SetTimeRange(int previous, int current) {
  if (previous == current || !m_pSceneNode) return;
  const IAnimatedObject* animated = GetAnimatedObject();
  SetPartTimes(*m_pSceneNode, animated ? animated->GetAnimator() : nullptr, static_cast<float>(current));
}

void CLevelObject::FireEvent(const orvane::scene::SEvent* record, bool own) {
  if (!record) return;
  const int id = record->name ? std::atoi(record->name) : 0;
  // The shared set comes from the look-up kept by the key: a name look-up
  // per fired event costs more than the rest of the frame's update.
  CAnimEventSet* set = nullptr;
  if (own)
    set = m_pAnimationState ? m_pAnimationState->ownSet : nullptr;
  else
    set = AnimationState().SharedSet();
  if (IAnimEvent* event = set ? set->GetEvent(id) : nullptr) event->Trigger(this, !own);
}

void CLevelObject::FireStateSetEvent(const orvane::scene::SEvent* record, void* object) {
  if (object) static_cast<CLevelObject*>(object)->FireEvent(record, false);
}

void CLevelObject::FireCinematicEvent(const orvane::scene::SEvent* record, void* object) {
  if (object) static_cast<CLevelObject*>(object)->FireEvent(record, true);
}

void CLevelObject::FireEventsInRange(int from, int to) {
  orvane::scene::IEventsManager* manager = GetOwnEventsManager();
  if (!manager || from == to) return;
  manager->dispatchLooped(static_cast<float>(from), static_cast<float>(to), static_cast<float>(from),
                          static_cast<float>(to));
}

bool CLevelObject::IsEffectTrackProperty(const CBaseProperty* property) {
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (!manager) return false;
  const wxString name = manager->GetCinematicConfig(wxT("TracksPrefix")) + wxT("_Effect");
  for (const CBaseProperty* at = property; at;) {
    if (at->IsArrayProperty() && at->GetName() == name) return true;
    const CPropertiesContainer* container = at->GetOwner();
    at = container ? container->GetOwner() : nullptr;
  }
  return false;
}

const wxString& CLevelObject::GetAnimEventKey() const { return AnimationState().eventKey; }

CAnimEventSet* CLevelObject::GetOwnEventSet() const {
  return m_pAnimationState ? m_pAnimationState->ownSet : nullptr;
}

orvane::scene::IEventsManager* CLevelObject::GetOwnEventsManager() const {
  return m_pAnimationState ? m_pAnimationState->ownEventsManager.get() : nullptr;
}

// ---- Slow motion ----

void CLevelObject::EnableSlowMotion(bool enable) { AnimationState().controller.SetEnabled(enable); }

CSlowMotionController& CLevelObject::GetSlowMotionController() const { return AnimationState().controller; }

float CLevelObject::GetSlowMotionTime() const {
  return m_pAnimationState ? m_pAnimationState->slowMotionTime : 0.0f;
}

int CLevelObject::CatchUpSlowMotion(int time) {
  SAnimationState& state = AnimationState();
  CAnimEventSet* set = state.SharedSet();
  const CAnimEventSet::EventList* list = set ? set->GetKindList(IAnimEvent::KIND_SLOW_MOTION) : nullptr;
  if (!set || !state.animated || !state.controller.IsEnabled() || !list || list->empty()) return time;

  CSlowMotionController& controller = state.controller;
  const IAnimatedObject* animated = state.animated.get();
  SAnimationState::SCatchUp& last = state.catchUp;
  const bool resume = last.valid && last.set == set && last.generation == state.sharedSetGeneration &&
                      last.animated == animated && last.start == animated->GetStart() &&
                      last.length == animated->GetLength() && time >= last.time;
  const float start = static_cast<float>(animated->GetStart());
  float c = 0.0f, d = -1.0f, r = 0.0f;
  int step = 0;
  bool stopped = false;
  if (resume) {
    controller = last.controller;
    c = last.c;
    d = last.d;
    r = last.r;
    step = last.steps;
    stopped = last.stopped;
  } else {
    controller.Reset(0.0f, 0);
  }
  // A factor of 0 stops the animation time: the catch-up ends there.
  for (; !stopped && c < static_cast<float>(time) && step < kMaxSlowMotionSteps; ++step) {
    ApplySlowMotionEvents(start + d, start + c, &controller, list);
    const float factor = controller.GetFactor();
    if (factor <= 0.0f) {
      stopped = true;
      break;
    }
    const float m = factor * kSlowMotionStep;
    controller.Advance(m);
    d = c;
    c += m;
    r += kSlowMotionStep;
  }
  last = {true, set, state.sharedSetGeneration, animated, animated->GetStart(), animated->GetLength(), time, c, d, r,
          step, stopped, controller};
  state.slowMotionTime = r;
  return static_cast<int>(r);
}

void CLevelObject::ApplySlowMotionEvents(float from, float to, CSlowMotionController* controller,
                                         const std::vector<IAnimEvent*>* list) {
  SAnimationState& state = AnimationState();
  if (!controller) controller = &state.controller;
  if (!list) {
    CAnimEventSet* set = state.SharedSet();
    list = set ? set->GetKindList(IAnimEvent::KIND_SLOW_MOTION) : nullptr;
  }
  if (!state.animated || !list || list->empty()) return;
  for (size_t i = 0; i < list->size(); ++i) {
    const IAnimEvent* event = (*list)[i];
    const float s = static_cast<float>(event->GetStart());
    if (!(from < s && s <= to)) continue;
    const float e = static_cast<float>(event->GetEnd());
    const float h = i + 1 < list->size() ? static_cast<float>((*list)[i + 1]->GetStart()) - e
                                         : static_cast<float>(state.animated->GetLength()) - e;
    const auto* slowMotion = dynamic_cast<const CSlowMotionEvent*>(event);
    const float startFactor = slowMotion ? slowMotion->GetStartFactor() : 1.0f;
    const float factor = slowMotion ? slowMotion->GetFactor() : 1.0f;
    controller->Start(startFactor, 0.0f, -1.0f, 0.0f, 0, 0);
    controller->Start(factor, e - s, h, 0.0f, 0, 0);
    return;
  }
}

// ---- Attached effects ----

void CLevelObject::AddAttachedEffect(CEffectAttached* effect) {
  if (effect) AnimationState().attachedEffects.emplace_back(effect);
}

CEffectAttached* CLevelObject::FindAttachedEffect(int eventId) const {
  if (!m_pAnimationState) return nullptr;
  for (const std::unique_ptr<CEffectAttached>& effect : m_pAnimationState->attachedEffects)
    if (effect->GetEventId() == eventId) return effect.get();
  return nullptr;
}

const std::vector<std::unique_ptr<CEffectAttached>>& CLevelObject::GetAttachedEffects() const {
  static const std::vector<std::unique_ptr<CEffectAttached>> none;
  return m_pAnimationState ? m_pAnimationState->attachedEffects : none;
}

void CLevelObject::RemoveAttachedEffects() {
  if (m_pAnimationState) m_pAnimationState->attachedEffects.clear();
}

void CLevelObject::RemoveEndedEffects() {
  if (!m_pAnimationState) return;
  std::vector<std::unique_ptr<CEffectAttached>>& effects = m_pAnimationState->attachedEffects;
  std::erase_if(effects, [](const std::unique_ptr<CEffectAttached>& effect) {
    if (effect->HasEvent() && !effect->IsStopWithAnim()) return false;
    effect->ClampToStopDelay();
    return effect->GetRemainingTime() <= 0;
  });
}

void CLevelObject::UpdateAttachedEffects(int elapsedMilliseconds) {
  if (!m_pAnimationState || m_pAnimationState->attachedEffects.empty()) return;
  const IAnimatedObject* animated = m_pAnimationState->animated.get();
  const int scaled =
      animated ? static_cast<int>(static_cast<float>(elapsedMilliseconds) * animated->GetSpeed()) : elapsedMilliseconds;
  // The end of a clip that does not loop stops the effects that follow it.
  const bool over = animated && !animated->IsLooping() && animated->IsFinished();
  std::erase_if(m_pAnimationState->attachedEffects, [&](const std::unique_ptr<CEffectAttached>& effect) {
    if (!effect->IsScaledTime()) return !effect->Update(elapsedMilliseconds);
    if (over) effect->ClampToStopDelay();
    return !effect->Update(scaled);
  });
}

// ---- Property application and update ----

void CLevelObject::ReloadMesh() {
  wxString meshFile;
  // As in LoadMesh: no scene, no model to load. The scene is asked first:
  // without one the file name is not copied at all.
  if (m_pTemplate && IBuiltinObject::GetSceneRoot() && m_pTemplate->GetSyncMeshFile(meshFile) && !meshFile.empty()) {
    const orvane::scene::ISceneNodePtr node = LoadModelFile(meshFile);
    SetSceneNode(nullptr);
    // Only an object that has animation state has an animated object to
    // delete: making the state here would list every model for the updates.
    if (m_pAnimationState) m_pAnimationState->ReplaceAnimated(nullptr);
    if (!node) {
      EditorLogError(wxString::Format(wxT("OBJECT(%d):Mesh loading: Cannot load mesh \"%s\""), m_id, meshFile));
      RemoveSelectionNode();
    } else {
      SetupLodNodes(node.get());
      if (orvane::scene::ISceneNode* root = IBuiltinObject::GetSceneRoot()) root->addChild(node.get());
      m_pTemplate->GetSyncPosition(m_position);
      m_pTemplate->GetSyncRotation(m_rotation);
      m_pTemplate->GetSyncScale(m_scale);
      SetSceneNode(node.get());
      ApplyProperty(m_pTemplate->GetSyncLightDiffuseProperty());
      ApplyProperty(m_pTemplate->GetSyncLightMultiplierProperty());
      ApplyProperty(m_pTemplate->GetSyncLightModRadiusProperty());
      ApplyProperty(m_pTemplate->GetSyncWireframeProperty());
      LoadAnimation();
      CreateSelectionNode();
      for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
        const orvane::scene::ISceneNodePtr partNode = part->GetSceneNode();
        if (partNode && partNode.get() != m_pSceneNode.get()) m_pSceneNode->addChild(partNode.get());
      }
      // The icon hung under the model just let go.
      wxString icon;
      if (m_pTemplate->GetSyncIcon(icon) && !IBuiltinObject::IsBatchRun()) CreateIconBillboard();
    }
  }
  RebuildCollisionData(true);
}

void CLevelObject::ApplyAnimationProperty(CBaseProperty* property) {
  IAnimatedObject* animated = GetAnimatedObject();
  if (!property || !animated) return;
  if (property->HasSync(SYNC_ANIMATION) && property->IsString()) {
    const int index = animated->GetAnimationIndex(property->AsString()->GetValue().utf8_str());
    if (index >= 0 && !property->HasPropertyFlags(PROPERTY_DONT_PLAY_ANIMATION)) {
      animated->PlayAnimation(index, 1.0f, true);
      RemoveEndedEffects();
    }
    // The length goes to the first integer SYNC_ANIMATION_LENGTH property
    // beside it.
    const std::vector<CBaseProperty*>& siblings =
        property->GetOwner() ? property->GetOwner()->GetProperties() : m_pTemplate->GetProperties();
    for (CBaseProperty* sibling : siblings)
      if (sibling->HasSync(SYNC_ANIMATION_LENGTH) && sibling->IsInt()) {
        sibling->AsInt()->SetValue(animated->GetClipLength(index));
        break;
      }
  }
  if (property->HasSync(SYNC_ANIMATION_LENGTH) && property->IsInt())
    property->AsInt()->SetValue(animated->GetClipLength(animated->GetCurrentClip()));
}

void CLevelObject::PrefetchUpdate(int step) const {
  switch (step) {
    case 0:
      __builtin_prefetch(&m_updateEnabled);
      __builtin_prefetch(&m_pAnimationState);
      break;
    case 1:
      if (const SAnimationState* state = m_pAnimationState.get()) {
        // Only the part the update reads: the events' members come last.
        const char* at = reinterpret_cast<const char*>(state);
        const char* end = reinterpret_cast<const char*>(&state->ownSet);
        for (; at < end; at += 64) __builtin_prefetch(at);
        __builtin_prefetch(end - 1);
      }
      break;
    default:
      if (const SAnimationState* state = m_pAnimationState.get())
        if (const IAnimatedObject* animated = state->animated.get()) {
          __builtin_prefetch(animated);
          animated->Prefetch();
        }
      break;
  }
}

void CLevelObject::UpdateAnimation(int elapsedMilliseconds) {
  if (IAnimatedObject* animated = GetAnimatedObject()) {
    CSlowMotionController& controller = AnimationState().controller;
    if (controller.IsEnabled()) {
      CatchUpSlowMotion(animated->GetElapsed());
      const float scaled = controller.GetFactor() * static_cast<float>(elapsedMilliseconds);
      controller.Advance(scaled);
      elapsedMilliseconds = static_cast<int>(scaled);
    }
    animated->Advance(elapsedMilliseconds);
  }
  UpdateAttachedEffects(elapsedMilliseconds);
}
