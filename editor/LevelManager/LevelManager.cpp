// The level manager: object ids, the object tree and its id map, clearing the
// level, the per-frame update, and the level path.
#include "LevelManager/LevelManager.h"

#include <algorithm>

#include <wx/filename.h>

#include "Application.h"
#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GeometryBuilder/GeometryBuilderManager.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/LightBuilder.h"
#include "Utils/SceneChangeCount.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/EditorFileSystem.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "ScriptEditor/ScriptWindow.h"
#include "MainWindow/MainWindow.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/scene/ISceneNode.h"
#include "platform/dialogs.h"
#include "tbx/core/assert.h"

namespace {

// The main window's script window, null without one (batch runs, tests of
// the model alone).
CScriptWindow* LevelManagerScriptWindow() {
  auto* window = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance());
  return window != nullptr ? window->GetScriptWindow() : nullptr;
}

CLevelManager* sLevelManager = nullptr;

// Visits start and every object below it, depth first in child order,
// parents before their children. Iterative, so deep chains of objects do not
// exhaust the stack.
template <class Visit>
void WalkTree(CLevelObject* start, Visit visit) {
  std::vector<CLevelObject*> pending{start};
  while (!pending.empty()) {
    CLevelObject* object = pending.back();
    pending.pop_back();
    visit(object);
    const CLevelObject::ChildList& children = object->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

}  // namespace

CLevelManager::CLevelManager()
    : m_saving(false),
      m_nextObjectId(0),
      m_pRoot(nullptr),
      m_linkDisplayDirty(true),
      m_pLinkObject(nullptr),
      m_pLinkProperty(nullptr),
      m_linkMode(false),
      m_alignMode(false),
      m_pInsertPreview(nullptr),
      m_lastPickDistance(0.0f) {
  TBX_ASSERT_MSG(sLevelManager == nullptr, "0 == Singleton");
  sLevelManager = this;
  ClearLevel();
}

CLevelManager::~CLevelManager() {
  // The history refers to the objects about to go.
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->SetEnabled(false);
  DeleteObjectTree(m_pRoot);
  if (m_pRoot) {
    DestroyObject(m_pRoot);
    m_pRoot = nullptr;
  }
  delete m_pInsertPreview;
  m_pInsertPreview = nullptr;
  ReleaseLevelFileLock();
  UnloadPluginLibraries();
  TBX_ASSERT_MSG(sLevelManager != nullptr, "Singleton");
  if (sLevelManager == this) sLevelManager = nullptr;
}

CLevelManager* CLevelManager::GetSingleton() { return sLevelManager; }

int CLevelManager::GenerateObjectId() {
  const int id = m_nextObjectId++;
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!settings) return id;
  const int rangeStart = settings->GetIdRangeMin();
  const int rangeEnd = settings->GetIdRangeMax();
  if (id > rangeEnd) {
    if (m_idRunDepth > 0) {
      if (m_idRunOverflows++ == 0) m_idRunFirstOverflow = id;
      m_idRunLastOverflow = id;
      return id;
    }
    WarnIdOverflow(wxString::Format("Ids range overflow: current id = %d, your ids range is [ %d, %d ]", id,
                                    rangeStart, rangeEnd));
  }
  return id;
}

void CLevelManager::WarnIdOverflow(const wxString& text) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Warning";
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Warning;
  platform::dialogs::ShowMessageBox(request);
  EditorLogError(text);
}

CLevelManager::CIdRun::CIdRun(CLevelManager& level) : m_level(level) {
  if (m_level.m_idRunDepth++ == 0) m_level.m_idRunOverflows = 0;
}

CLevelManager::CIdRun::~CIdRun() {
  if (--m_level.m_idRunDepth > 0 || m_level.m_idRunOverflows == 0) return;
  const int count = m_level.m_idRunOverflows;
  m_level.m_idRunOverflows = 0;
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  WarnIdOverflow(wxString::Format(
      "Ids range overflow: %d ids were handed out past your ids range [ %d, %d ], from %d to %d", count,
      settings->GetIdRangeMin(), settings->GetIdRangeMax(), m_level.m_idRunFirstOverflow,
      m_level.m_idRunLastOverflow));
}

CLevelObject* CLevelManager::GetObjectById(int id) const {
  const auto found = m_objectsById.find(id);
  return found == m_objectsById.end() ? nullptr : found->second;
}

CLevelObject* CLevelManager::CreateRoot() {
  if (!m_pRoot) {
    m_pRoot = new CLevelObject();
    m_objectsById[m_pRoot->GetId()] = m_pRoot;
  }
  return m_pRoot;
}

CLevelObject* CLevelManager::CreateObject(CLevelObject* parent) { return CreateObject(parent, nullptr); }

CLevelObject* CLevelManager::CreateObject(CLevelObject* parent, CGameObjectTemplate* libraryTemplate) {
  CLevelObject* object = new CLevelObject(GenerateObjectId(), libraryTemplate, false, nullptr);
  if (parent) AttachNewObject(parent, object);
  // Built again now that the object is in the level (its parts read other
  // objects of the level), then the parts meet their owner.
  object->LoadMesh(true);
  object->AttachBuiltinObjects();
  return object;
}

void CLevelManager::AttachNewObject(CLevelObject* parent, CLevelObject* object) {
  parent->AddChild(object);
  RegisterId(object);
}

void CLevelManager::RegisterId(CLevelObject* object) {
  const int id = object->GetId();
  // One search: a file lists its ids mostly rising, and an id past the
  // highest needs none.
  const auto at = !m_objectsById.empty() && m_objectsById.rbegin()->first < id
                      ? m_objectsById.end()
                      : m_objectsById.lower_bound(id);
  if (at == m_objectsById.end() || at->first != id) {
    m_objectsById.emplace_hint(at, id, object);
    return;
  }
  if (at->second != object) {
    EditorLogWarning(wxString::Format("!!! DUPLICATE OBJECT ID %d !!!", id));
    m_sharedIds.insert(id);
  }
  at->second = object;
}

bool CLevelManager::IsInLevel(const CLevelObject* object) const {
  for (; object != m_pRoot; object = object->GetParent()) {
    const CLevelObject* parent = object->GetParent();
    if (parent == nullptr || !parent->HasChild(object)) return false;
  }
  return object != nullptr;
}

void CLevelManager::NoteIdChange(CLevelObject* object, int formerId) {
  if (object == nullptr || object->GetId() == formerId) return;
  // An object a load has just made had no id yet (-1), below every listed
  // one: that needs no search.
  const auto former = m_objectsById.empty() || formerId < m_objectsById.begin()->first
                          ? m_objectsById.end()
                          : m_objectsById.find(formerId);
  const bool listed = former != m_objectsById.end() && former->second == object;
  if (!listed && !IsInLevel(object)) return;
  if (listed) {
    m_objectsById.erase(former);
    HandSharedIdOn(formerId, object);
  }
  RegisterId(object);
}

void CLevelManager::HandSharedIdOn(int id, const CLevelObject* leaving) {
  if (m_sharedIds.erase(id) == 0 || m_pRoot == nullptr) return;
  // Another object of the level still carrying the id owns it now; the id
  // stays marked shared while a third one may carry it too.
  WalkTree(m_pRoot, [this, id, leaving](CLevelObject* each) {
    if (each != leaving && each->GetId() == id && !m_objectsById.count(id)) {
      m_objectsById[id] = each;
      m_sharedIds.insert(id);
    }
  });
}

void CLevelManager::AssignNewObjectId(CLevelObject* object) {
  if (object == nullptr) return;
  object->SetId(GenerateObjectId());
  RegisterId(object);
}

void CLevelManager::DeleteObject(CLevelObject* object) {
  if (!object) return;
  bool hadLink = false;
  WalkTree(object, [&hadLink](CLevelObject* each) { hadLink = hadLink || HasLinkProperty(each); });
  // Every object below goes with it: left alive, they would keep ids in the
  // map while no longer reachable from the root, and a parent pointer to a
  // destroyed object.
  DestroyDescendants(object);
  if (object != m_pRoot) DestroyObject(object);
  if (hadLink) RefreshLinks(nullptr);
}

void CLevelManager::DeleteObjectTree(CLevelObject* object) {
  if (!object) return;
  DestroyDescendants(object);
  if (object != m_pRoot) DestroyObject(object);
}

void CLevelManager::DestroyDescendants(CLevelObject* object) {
  // Post order without recursion: an object goes once its children have
  // gone, in the order they were listed. A parent's list is emptied at once
  // when its children are about to go, rather than unlinked child by child.
  struct SFrame {
    CLevelObject* parent;
    std::vector<CLevelObject*> children;
    size_t next;
  };
  std::vector<SFrame> frames;
  const auto open = [&frames](CLevelObject* parent) {
    const CLevelObject::ChildList& children = parent->GetChildren();
    frames.push_back(SFrame{parent, std::vector<CLevelObject*>(children.begin(), children.end()), 0});
    parent->DetachChildren();
  };
  open(object);
  while (!frames.empty()) {
    SFrame& top = frames.back();
    if (top.next == top.children.size()) {
      CLevelObject* parent = top.parent;
      frames.pop_back();
      if (!frames.empty()) {
        parent->SetParent(nullptr);
        DestroyObject(parent);
      }
      continue;
    }
    CLevelObject* child = top.children[top.next++];
    if (!child->GetChildren().empty()) {
      open(child);
      continue;
    }
    // Out of the tree before it goes: its destruction looks for no parent.
    child->SetParent(nullptr);
    DestroyObject(child);
  }
}

void CLevelManager::DestroyObject(CLevelObject* object) {
  const auto found = m_objectsById.find(object->GetId());
  const bool listed = found != m_objectsById.end() && found->second == object;
  if (listed) m_objectsById.erase(found);
  if (CLevelObject* parent = object->GetParent()) parent->RemoveChild(object);
  // Out of the tree first: the search for the id's other holder must not
  // find the object going.
  if (listed) HandSharedIdOn(object->GetId(), object);
  ForgetObject(object);
  m_damagedFragments.erase(object);
  if (object == m_pLinkObject) {
    m_pLinkObject = nullptr;
    m_pLinkProperty = nullptr;
  }
  delete object;
}

void CLevelManager::GetAllObjects(std::vector<CLevelObject*>& list, CLevelObject* start) const {
  if (!start) start = m_pRoot;
  if (!start) return;
  WalkTree(start, [&list, start](CLevelObject* object) {
    if (object != start) list.push_back(object);
  });
}

int CLevelManager::CountExportableObjects(CLevelObject* object) const {
  if (!object) return 0;
  int count = 0;
  WalkTree(object, [&count](CLevelObject* each) {
    if (!each->IsRoot() && !each->IsGroup()) ++count;
  });
  return count;
}

namespace {
// How many objects ahead of the one updated each prefetch step runs.
constexpr size_t kUpdatePrefetchObject = 12;
constexpr size_t kUpdatePrefetchState = 8;
constexpr size_t kUpdatePrefetchParts = 4;
}  // namespace

void CLevelManager::UpdateObjects(int elapsedMilliseconds) {
  ++m_objectUpdateCount;
  m_lastObjectUpdateMs = elapsedMilliseconds;
  if (m_pRoot == nullptr) return;
  // Only objects with animation state do anything in Update: they are
  // listed in the tree's order once, and listed again after the tree or
  // the set of such objects changed.
  const uint64_t sceneChanges = GetSceneChangeCount();
  const uint64_t stateChanges = CLevelObject::GetAnimationStateChangeCount();
  if (!m_updateListValid || m_updateListRoot != m_pRoot || m_updateListSceneChanges != sceneChanges ||
      m_updateListStateChanges != stateChanges) {
    m_updateList.clear();
    if (!CLevelObject::GetObjectsWithAnimationState().empty())
      WalkTree(m_pRoot, [this](CLevelObject* object) {
        if (object->HasAnimationState()) m_updateList.push_back(object);
      });
    m_updateListValid = true;
    m_updateListRoot = m_pRoot;
    m_updateListSceneChanges = sceneChanges;
    m_updateListStateChanges = stateChanges;
  }
  // Each update chases pointers through objects spread over the heap; asking
  // for them a few objects ahead keeps large levels from waiting on memory at
  // every step.
  const size_t count = m_updateList.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kUpdatePrefetchObject < count) m_updateList[i + kUpdatePrefetchObject]->PrefetchUpdate(0);
    if (i + kUpdatePrefetchState < count) m_updateList[i + kUpdatePrefetchState]->PrefetchUpdate(1);
    if (i + kUpdatePrefetchParts < count) m_updateList[i + kUpdatePrefetchParts]->PrefetchUpdate(2);
    m_updateList[i]->Update(elapsedMilliseconds);
  }
}

bool CLevelManager::HasAnimation() const {
  for (const CLevelObject* object : CLevelObject::GetObjectsWithAnimationState()) {
    if (object->GetAnimatedObject() == nullptr && object->GetAttachedEffects().empty()) continue;
    const auto found = m_objectsById.find(object->GetId());
    if ((found != m_objectsById.end() && found->second == object) || object->IsDescendantOf(m_pRoot)) return true;
  }
  return false;
}

void CLevelManager::AddBatchedMeshFile(const std::string& file) {
  if (std::find(m_batchedMeshFiles.begin(), m_batchedMeshFiles.end(), file) == m_batchedMeshFiles.end())
    m_batchedMeshFiles.push_back(file);
}

void CLevelManager::ResetSingularity(const wxString& templateName, const wxString& propertyName,
                                     const wxString& componentName, int exceptId) {
  if (!m_pRoot) return;
  WalkTree(m_pRoot, [&](CLevelObject* object) {
    CGameObjectTemplate* copy = object->GetTemplate();
    if (object->GetId() == exceptId || !copy) return;
    CBaseProperty* property = copy->FindProperty(propertyName, componentName);
    if (property && property->IsBool() && (!componentName.empty() || copy->GetName() == templateName))
      property->SetValueString("false");
  });
}

void CLevelManager::ClearLevel() {
  m_damagedFragments.clear();
  m_savedDigest.reset();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetIdRangeMin(settings->GetConfiguredIdMin());
    settings->SetIdRangeMax(settings->GetConfiguredIdMax());
    m_nextObjectId = settings->GetIdRangeMin();
  }
  m_lastPickDistance = 0.0f;
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
  // The geometry builder's objects belong to the level in the views.
  if (GeometryBuilderManager* geometry = GeometryBuilderManager::GetSingleton()) geometry->Clear();
  // The explorer's items go before their objects.
  if (m_pObjectsExplorer) m_pObjectsExplorer->ForgetLevel();
  if (CScriptWindow* scripts = LevelManagerScriptWindow()) scripts->ForgetLevel();
  // Every object goes: no id is handed on to another.
  m_sharedIds.clear();
  DeleteObjectTree(m_pRoot);
  if (m_pRoot) m_pRoot->ForgetUnreadElements();
  if (m_pRoot) {
    const CGameObjectTemplate* copy = m_pRoot->GetTemplate();
    if (copy && copy->IsRoot()) {
      DestroyObject(m_pRoot);
      m_pRoot = nullptr;
    } else {
      m_pRoot->UnmarkSelected();
    }
  }
  m_pLinkObject = nullptr;
  m_pLinkProperty = nullptr;
  m_linkMode = false;
  m_alignMode = false;
  // The chains name objects that are gone: the next level builds its own.
  ClearLinkChains();
  // The light records go with their level; export runs leave the lighting
  // data alone, as their loads do.
  const auto* app = dynamic_cast<const CMainApp*>(wxApp::GetInstance());
  if (app == nullptr || !app->IsBatchMode())
    if (CLightBuilder* lights = CLightBuilder::GetSingleton()) lights->ForgetLevel();
  m_linkDisplayDirty = true;
  ReleaseLevelFileLock();
  // The kept text belongs to the level's saves: a large level closed gives
  // its memory back.
  std::string().swap(m_levelTextBuffer);
  m_lastLevelTextSize = 0;
  if (m_pObjectsExplorer) m_pObjectsExplorer->ShowLevel();
}

void CLevelManager::SetLevelPath(const wxString& fileName) {
  wxFileName file(fileName);
  if (!file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE)) {
    EditorLogError("Level load: unable to construct the absolute level path with " + fileName);
    return;
  }
  m_levelFile = file.GetFullPath();
  GetEditorFileSystem()->changeWorkingDirectoryTo(GetLevelPath().utf8_string().c_str());
}

wxString CLevelManager::GetLevelPath() const {
  return wxFileName(m_levelFile).GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE);
}

wxString CLevelManager::GetLevelName() const { return wxFileName(m_levelFile).GetName(); }

wxString CLevelManager::GetLevelFileName() const { return wxFileName(m_levelFile).GetFullName(); }

void CLevelManager::CollectObjectGeometry(CLevelObject* object) {
  m_geometryTriangles.clear();
  m_geometryCollisionTypes.clear();
  m_geometrySoundTypes.clear();
  if (object == nullptr || object->GetTemplate() == nullptr || !object->IsCollidable()) return;
  // Objects have no separate collision node until their models load; the
  // scene node carries the collision parts.
  if (orvane::scene::ISceneNode* node = object->GetSceneNode())
    object->AddNodeTriangles(node, true, m_geometryTriangles, m_geometryCollisionTypes, m_geometrySoundTypes,
                             orvane::core::matrix4());
}

void CLevelManager::RefreshObjectItem(CLevelObject* object) {
  if (m_pObjectsExplorer) m_pObjectsExplorer->RefreshObjectName(object);
}
