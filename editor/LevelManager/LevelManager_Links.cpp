// The level manager's link chains and their display: the chains built from
// the objects' link properties, the choice of the chains shown, their drawing
// as lines and curves with arrows over the level canvas's scene, and the
// target tests and writes of link mode.
#include <algorithm>
#include <cmath>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/line3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

constexpr const char* kLinkArrowFile = "ConeRed.bdae";
// The geometry of the arrow file.
constexpr const char* kLinkArrowMeshId = "ConeRed-mesh";
// Render sets this width for the link pass and goes back to 1.0 afterwards.
constexpr float kLinkLineWidth = 5.0f;

// The object properties of the template copy that link mode fills.
void GetLinkProperties(const CLevelObject* object, std::vector<CObjectProperty*>& out) {
  // Cleared before the template test, so an object without a template leaves an empty list and not
  // the old one.
  out.clear();
  const CGameObjectTemplate* copy = object->GetTemplate();
  if (!copy) return;
  for (CBaseProperty* property : copy->GetProperties())
    if (CLevelManager::IsLinkProperty(property)) out.push_back(property->AsObject());
}

// Null when there is no device. The driver is asked for anew at each use and not stored, so each
// caller has to test it.
orvane::video::IVideoDriver* LinkDriver() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device ? device->GetVideoDriver() : nullptr;
}

// The pointer does not own the camera; it is meant for use within the calling method, not for
// keeping.
orvane::scene::CCameraSceneNode* LinkCamera() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  return scene ? scene->getActiveCamera().get() : nullptr;
}

// Keeps the list ascending and free of duplicates: 5 put into {2, 7} gives {2, 5, 7}, and a second
// 5 changes nothing. The binary searches and the merge in AddChainsOfObject depend on this order.
void InsertSortedKey(std::vector<int>& keys, int key) {
  const auto at = std::lower_bound(keys.begin(), keys.end(), key);
  if (at == keys.end() || *at != key) keys.insert(at, key);
}

// An absent key is no error, which lets RemoveChain erase the same key more than once.
void EraseSortedKey(std::vector<int>& keys, int key) {
  const auto at = std::lower_bound(keys.begin(), keys.end(), key);
  if (at != keys.end() && *at == key) keys.erase(at);
}

// One object whose pending targets are still being followed.
struct SLinkFrame {
  CLevelObject* object;
  std::vector<std::pair<int, int>> pending;  // (target id, chain key)
  std::vector<CObjectProperty*> properties;
  // The two cursors let BuildLinkChain leave a frame for a deeper object and later go on where it
  // stopped. The pair cursor starts again at 0 for each property.
  size_t property = 0;
  size_t pair = 0;
};

}  // namespace

// What drawing keeps from frame to frame: the arrow mesh and the two
// materials, made once for the driver they belong to.
struct CLevelManager::SLinkDrawCache {
  // Filled by LoadLinkMesh only. While it is null, lines and curves are drawn without arrows.
  orvane::scene::IMeshPtr arrowMesh;
  // Compared at each Render to see whether the material must be made again; it is not owned.
  orvane::video::IVideoDriver* driver = nullptr;
  orvane::video::CMaterialPtr colourMaterial;
  // 0xFFFF means that the material has no such parameter, and SetLinkMaterial then sets no colour
  // on it.
  orvane::u16 colourParameter = 0xFFFF;
  // The width lines are drawn with; a material change takes its pass's
  // width, so it is applied again after each.
  float lineWidth = 1.0f;
};

// The delete stands in this file because the cache type is defined here and must be complete where
// it is deleted.
void CLevelManager::SLinkDrawCacheDeleter::operator()(SLinkDrawCache* cache) const { delete cache; }

// The arrow mesh goes too. Render makes a new cache by itself, but the arrows come back only after
// LoadLinkMesh.
void CLevelManager::ReleaseDrawResources() {
  m_pLinkDraw.reset();
  m_viewDrawState.reset();
}

// ---- Chains ----

int CLevelManager::NextChainKey() const { return m_linkChains.empty() ? 0 : m_linkChains.rbegin()->first + 1; }

// The chains and their indexes are emptied together, since the indexes hold chain keys and
// positions that would point at nothing. Keys start again at 0 afterwards, so no key may be kept
// across this call.
void CLevelManager::ClearLinkChains() {
  m_linkChains.clear();
  m_chainsBySource.clear();
  m_chainsByLastTarget.clear();
  m_chainsByTarget.clear();
  m_missingLinkObjects.clear();
  m_missingLinkKeys.clear();
  m_shownChains.clear();
  m_shownChainSet.clear();
  m_shownChainStarts.clear();
}

// Builds all chains anew from the link properties. A template limits which objects may start a
// chain, but the whole cache is emptied first, so chains started by objects of other templates are
// gone afterwards.
void CLevelManager::RefreshLinks(CGameObjectTemplate* pTemplate) {
  ClearLinkChains();
  m_linkDisplayDirty = true;
  // An object counts as visited when its mark equals the pass number, so one increment clears the
  // marks of all objects without a loop.
  ++m_linkPass;
  // The map may not change while it is walked: the chain building only
  // reads it and writes properties.
  for (const auto& [id, object] : m_objectsById) {
    // A hidden object starts no chain here, but a visible one may still lead to it, as
    // StartLinkChain does not ask for visibility.
    if (!object->IsVisible()) continue;
    if (pTemplate && object->GetTemplateName() != pTemplate->GetName()) continue;
    // Most objects have no link: such an object is only marked visited, as
    // the chain building would mark it, without its frames.
    if (!HasLinkProperty(object)) {
      if (object->GetTemplate() != nullptr) object->SetLinkVisitMark(m_linkPass);
      continue;
    }
    // The key is one that no chain has yet, which tells StartLinkChain to open a new chain.
    BuildLinkChain(object, NextChainKey());
  }
}

// Writes only what it finds, so the caller's display type and colour stand for an object without
// these properties. Index 0 of the display type means straight lines; DrawLinkChain takes any
// other for a curve.
void CLevelManager::ReadLinkDisplay(const CLevelObject* object, int& displayType, SColor& colour) {
  const CGameObjectTemplate* copy = object ? object->GetTemplate() : nullptr;
  if (!copy) return;
  for (CBaseProperty* property : copy->GetProperties()) {
    // The kind first: it is cheaper to ask than the name, and runs for every
    // property of every object a load refreshes.
    if (property->IsEnum() && property->GetName() == L"LinkCurveDisplayType")
      displayType = property->AsEnum()->GetValueIndex();
    else if (property->IsColor() && property->GetName() == L"LinkCurveDisplayColor")
      colour = property->AsColor()->GetValue();
  }
}

// True means that the object has a link property, even if none names a target. Targets are added
// in property order. A link to an object that no longer exists is set to -1 on the way, so reading
// the links also tidies the template copy.
bool CLevelManager::CollectLinkTargets(CLevelObject* object, int& displayType, SColor& colour,
                                       std::vector<int>& targets) {
  bool hasLinks = false;
  const CGameObjectTemplate* copy = object ? object->GetTemplate() : nullptr;
  if (!copy) return false;
  for (CBaseProperty* property : copy->GetProperties()) {
    if (!IsLinkProperty(property)) continue;
    hasLinks = true;
    CObjectProperty* link = property->AsObject();
    if (link->GetValue() == -1) continue;
    if (GetObjectById(link->GetValue()))
      targets.push_back(link->GetValue());
    else
      link->SetValue(-1);
  }
  // How the chain looks matters only to an object with links: most objects
  // of a level have none.
  if (hasLinks) ReadLinkDisplay(object, displayType, colour);
  return hasLinks;
}

// Chains grow only here, which keeps the three indexes in step with them. If chain 3 ends at
// object 7 and 7 to 9 is added, key 3 moves from 7 to 9 in the last-target index but stays under 7
// in the target index. The entry must not lie inside the chain that grows, because it is read
// again after the chain's storage may have moved.
void CLevelManager::AppendToChainIndex(int key, const SLinkEntry& entry) {
  LinkChain& chain = m_linkChains[key];
  if (!chain.empty()) EraseSortedKey(m_chainsByLastTarget[chain.back().targetId], key);
  chain.push_back(entry);
  // Entries copied from another chain may carry that chain's hidden flag.
  chain.back().hidden = false;
  std::vector<std::pair<int, int>>& sources = m_chainsBySource[entry.sourceId];
  // Positions start at 0, so the pair with -1 sorts just before any pair of this key and the
  // search lands on it. Only the first position is stored: a source that leaves the chain twice
  // keeps its earlier one.
  const auto at = std::lower_bound(sources.begin(), sources.end(), std::make_pair(key, -1));
  if (at == sources.end() || at->first != key)
    sources.insert(at, std::make_pair(key, static_cast<int>(chain.size()) - 1));
  InsertSortedKey(m_chainsByLastTarget[entry.targetId], key);
  InsertSortedKey(m_chainsByTarget[entry.targetId], key);
}

void CLevelManager::AddLinkEntry(const SLinkEntry& entry, int key) { AppendToChainIndex(key, entry); }

// The chain's own links say which index entries to erase, so the chain itself goes last. Other
// chains keep their keys. After the largest key is removed, NextChainKey hands it out again, so
// lists of shown keys must be dropped too, as ForgetShownChains does.
void CLevelManager::RemoveChain(int key) {
  const auto found = m_linkChains.find(key);
  if (found == m_linkChains.end()) return;
  for (const SLinkEntry& link : found->second) {
    std::vector<std::pair<int, int>>& sources = m_chainsBySource[link.sourceId];
    const auto at = std::lower_bound(sources.begin(), sources.end(), std::make_pair(key, -1));
    if (at != sources.end() && at->first == key) sources.erase(at);
    EraseSortedKey(m_chainsByTarget[link.targetId], key);
  }
  if (!found->second.empty()) EraseSortedKey(m_chainsByLastTarget[found->second.back().targetId], key);
  m_linkChains.erase(found);
}

// A chain also counts as a duplicate when another one merely begins with it: A-B, B-C repeats A-B,
// B-C, C-D, but not the other way round. Only the ids are compared, not colour or display type.
bool CLevelManager::IsDuplicateLinkChain(int key) const {
  const auto found = m_linkChains.find(key);
  if (found == m_linkChains.end() || found->second.empty()) return false;
  const LinkChain& chain = found->second;
  for (const auto& [otherKey, other] : m_linkChains) {
    if (otherKey == key || other.empty()) continue;
    size_t equal = 0;
    while (equal < chain.size() && equal < other.size() && chain[equal].sourceId == other[equal].sourceId &&
           chain[equal].targetId == other[equal].targetId)
      ++equal;
    if (equal == chain.size()) return true;
  }
  return false;
}

// Adds the links of one object to the chains and lists in pending which targets to follow, each
// with the chain it continues. With a key not yet in use, the first target opens that chain and
// each further target gets a branch of its own.
void CLevelManager::StartLinkChain(CLevelObject* object, int key, std::vector<std::pair<int, int>>& pending) {
  pending.clear();
  if (!object || !object->GetTemplate()) return;
  // Read before the new mark is set. An object met before in this pass still has its dead links
  // cleared by CollectLinkTargets, but adds no links, which also ends walks around a circle.
  const int previousMark = object->GetLinkVisitMark();
  object->SetLinkVisitMark(m_linkPass);
  int displayType = 0;
  SColor colour(0);
  std::vector<int> targets;
  if (!CollectLinkTargets(object, displayType, colour, targets)) return;
  if (previousMark == m_linkPass) return;
  for (const int target : targets) {
    SLinkEntry entry;
    entry.color = colour;
    entry.targetId = target;
    entry.parentId = -1;
    entry.sourceId = object->GetId();
    entry.displayType = displayType;
    // Looked up for each target, as the step before may have just created the chain.
    const auto chain = m_linkChains.find(key);
    if (chain == m_linkChains.end() || chain->second.empty()) {
      const int newKey = NextChainKey();
      AddLinkEntry(entry, newKey);
      pending.emplace_back(entry.targetId, newKey);
      continue;
    }
    // A copy, because AddLinkEntry grows this chain and the source id is still needed after that.
    const SLinkEntry last = chain->second.back();
    if (last.targetId == object->GetId()) {
      AddLinkEntry(entry, key);
      // No walk straight back along a two-way link.
      if (last.sourceId != entry.targetId) pending.emplace_back(entry.targetId, key);
      continue;
    }
    // The object lies inside that chain, or leaves its start a second time:
    // a branch that repeats the chain up to the object.
    const int branchKey = NextChainKey();
    const LinkChain& base = chain->second;
    size_t start = 0;
    // Suppose B links to C and D, and the chain A-B exists. C extends it to A-B, B-C. For D, the
    // first link leaving B is at 1, so the prefix is A-B and the branch becomes A-B, B-D.
    for (size_t i = 0; i < base.size(); ++i)
      if (base[i].sourceId == entry.sourceId) {
        start = i;
        break;
      }
    const LinkChain prefix(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(start));
    for (const SLinkEntry& link : prefix) AddLinkEntry(link, branchKey);
    AddLinkEntry(entry, branchKey);
    // An existing chain already covers this branch, so it is dropped and its target is not
    // followed again.
    if (IsDuplicateLinkChain(branchKey)) {
      RemoveChain(branchKey);
      continue;
    }
    if (CLevelObject* target = GetObjectById(entry.targetId); target && target->GetId() >= 0) {
      // Visited again for the branch, whatever pass marked it before.
      target->SetLinkVisitMark(m_linkPass - 1);
      pending.emplace_back(entry.targetId, branchKey);
    }
  }
}

void CLevelManager::BuildLinkChain(CLevelObject* object, int key) {
  // The targets are followed with a list of frames rather than recursion:
  // paths of links can be as long as the level is large.
  std::vector<SLinkFrame> frames;
  frames.push_back(SLinkFrame{object, {}, {}});
  StartLinkChain(object, key, frames.back().pending);
  // Without a target to follow, the links of this object are already in place and no walk is
  // needed.
  if (frames.back().pending.empty()) return;
  GetLinkProperties(object, frames.back().properties);
  while (!frames.empty()) {
    const size_t top = frames.size() - 1;
    // This reference is lost once a child frame is pushed, because the list may move; nothing
    // after the push may use it.
    SLinkFrame& frame = frames[top];
    if (frame.property >= frame.properties.size()) {
      frames.pop_back();
      continue;
    }
    CObjectProperty* property = frame.properties[frame.property];
    CLevelObject* named = property->GetValue() == -1 ? nullptr : GetObjectById(property->GetValue());
    // A property that names no object is set to -1 and passed over, so only living targets are
    // followed.
    if (!named || named->GetId() < 0) {
      property->SetValue(-1);
      ++frame.property;
      frame.pair = 0;
      continue;
    }
    CLevelObject* next = nullptr;
    int nextKey = 0;
    while (frame.pair < frame.pending.size()) {
      // The cursor moves on before the target is followed, so the frame resumes behind this pair
      // and does not take it twice.
      const std::pair<int, int> pair = frame.pending[frame.pair++];
      if (pair.first == named->GetId() && named->GetLinkVisitMark() != m_linkPass) {
        next = named;
        nextKey = pair.second;
        break;
      }
    }
    if (!next) {
      ++frame.property;
      frame.pair = 0;
      continue;
    }
    SLinkFrame child{next, {}, {}};
    StartLinkChain(next, nextKey, child.pending);
    // A child without targets of its own needs no frame; its links were added by StartLinkChain,
    // and this frame tries its next pair.
    if (child.pending.empty()) continue;
    GetLinkProperties(next, child.properties);
    frames.push_back(std::move(child));
  }
}

// Brings one new link into the cached chains without a rebuild. It writes no property, so the link
// lasts past the next RefreshLinks only if the source's property names the target as well.
void CLevelManager::AddLink(int sourceId, int targetId) {
  SLinkEntry link;
  link.sourceId = sourceId;
  link.targetId = targetId;
  link.parentId = -1;
  // Every branch goes into the one chain after the largest key in use.
  const int branchKey = NextChainKey();
  // Only the chains the source is in can match; their keys, in order.
  std::vector<int> keys;
  if (const auto sources = m_chainsBySource.find(sourceId); sources != m_chainsBySource.end())
    for (const auto& [key, first] : sources->second) keys.push_back(key);
  if (const auto reaching = m_chainsByTarget.find(sourceId); reaching != m_chainsByTarget.end())
    keys.insert(keys.end(), reaching->second.begin(), reaching->second.end());
  // An object in the middle of a chain is found both as source and as target, so its key comes up
  // twice. Sorting makes unique work and visits the chains in key order. The keys are a copy,
  // since adding links changes the index lists.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  bool matched = false;
  for (const int key : keys) {
    if (key >= branchKey) break;
    // A copy: the chain may grow below.
    const LinkChain chain = m_linkChains[key];
    for (size_t j = 0; j < chain.size(); ++j) {
      if (chain[j].targetId != sourceId && chain[j].sourceId != sourceId) continue;
      matched = true;
      SLinkEntry added = link;
      added.color = chain[j].color;
      added.displayType = chain[j].displayType;
      if (j + 1 == chain.size()) {
        AddLinkEntry(added, key);
      } else {
        // With A-B, B-C, C-D and source B, the first link that touches B is A-B, where B is the
        // target, so one link is kept and the branch is A-B plus the new link. With source A
        // nothing is kept.
        const size_t kept = chain[j].targetId == sourceId ? j + 1 : j;
        for (size_t k = 0; k < kept; ++k) AddLinkEntry(chain[k], branchKey);
        AddLinkEntry(added, branchKey);
      }
      break;
    }
  }
  if (!matched) {
    // No chain touches the source, so nothing has been changed yet and an unknown source can be
    // refused without undoing anything.
    const CLevelObject* source = GetObjectById(sourceId);
    if (!source) {
      EditorLogError(wxString::Format("Cannot add the link from object %d: it does not exist.", sourceId));
      return;
    }
    ReadLinkDisplay(source, link.displayType, link.color);
    AddLinkEntry(link, branchKey);
  }
  // DrawLinks draws the collected objects' links when all links are shown without the
  // visible-links setting; this lets the new target pass that filter.
  m_collectedObjectIds.push_back(targetId);
  m_linkDisplayDirty = true;
}

// Needed after chains are removed, because the shown list holds keys that may be gone or soon
// belong to another chain. The dirty flag makes the next Render choose again.
void CLevelManager::ForgetShownChains() {
  m_shownChains.clear();
  m_shownChainSet.clear();
  m_shownChainStarts.clear();
  m_linkDisplayDirty = true;
}

// With rebuild, the object is ignored and all chains are built anew. Otherwise only the chains
// that start at the object, or at the leaves under it, are removed; chains that merely pass
// through stay.
void CLevelManager::RemoveObjectLinks(CLevelObject* object, bool rebuild) {
  if (rebuild) {
    RefreshLinks(nullptr);
    return;
  }
  if (!object) return;
  // The leaves under the object; groups can nest as deep as the tree.
  std::vector<CLevelObject*> pending{object};
  while (!pending.empty()) {
    CLevelObject* next = pending.back();
    pending.pop_back();
    if (!next->GetChildren().empty()) {
      // Pushed in reverse, so the first child is taken from the stack first.
      for (auto child = next->GetChildren().rbegin(); child != next->GetChildren().rend(); ++child)
        pending.push_back(*child);
      continue;
    }
    const auto sources = m_chainsBySource.find(next->GetId());
    if (sources == m_chainsBySource.end()) continue;
    // The keys are gathered before any removal, because RemoveChain erases from the very list
    // being walked. Position 0 means that the chain starts at this object.
    std::vector<int> starting;
    for (const auto& [key, first] : sources->second)
      if (first == 0) starting.push_back(key);
    for (const int key : starting) RemoveChain(key);
  }
  ForgetShownChains();
}

void CLevelManager::RemoveTemplateLinks(CGameObjectTemplate* pTemplate, bool rebuild) {
  // A template shown again brings its chains back beside the others: the
  // whole cache is rebuilt, the objects still hidden (those of unchecked
  // templates among them) staying out of it.
  if (rebuild) {
    RefreshLinks(nullptr);
    return;
  }
  if (!pTemplate) return;
  // Gathered first, as RemoveChain would erase from the map during the walk.
  std::vector<int> dropped;
  for (const auto& [key, chain] : m_linkChains) {
    if (chain.empty()) continue;
    // A chain whose first source is gone names no template: it stays.
    const CLevelObject* source = GetObjectById(chain.front().sourceId);
    if (source && source->GetTemplateName() == pTemplate->GetName()) dropped.push_back(key);
  }
  for (const int key : dropped) RemoveChain(key);
  ForgetShownChains();
}

// ---- Choosing the chains shown ----

void CLevelManager::ChooseShownChain(int key, int startId) {
  // The first choice wins: a chain chosen again keeps its place in the list and the start it was
  // first chosen for.
  if (!m_shownChainSet.insert(key).second) return;
  m_shownChains.push_back(key);
  // The list of starts runs parallel to the shown chains only if each choice names a start. Chains
  // chosen by view name none, and DrawLinks does not read the starts in that mode.
  if (startId != kNoChainStart) m_shownChainStarts.push_back(startId);
}

// Chooses the chains that the object leaves and, with the visible-links setting, also those that
// end at it.
void CLevelManager::AddChainsOfObject(int id) {
  static const std::vector<std::pair<int, int>> kNone;
  static const std::vector<int> kNoKeys;
  const auto sources = m_chainsBySource.find(id);
  const std::vector<std::pair<int, int>>& leaving = sources == m_chainsBySource.end() ? kNone : sources->second;
  const std::vector<int>* ending = &kNoKeys;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton(); settings && settings->IsShowVisibleLinks()) {
    const auto found = m_chainsByLastTarget.find(id);
    if (found != m_chainsByLastTarget.end()) ending = &found->second;
  }
  // Both lists are in key order: merge them.
  size_t a = 0, b = 0;
  while (a < leaving.size() || b < ending->size()) {
    int key;
    if (b >= ending->size() || (a < leaving.size() && leaving[a].first <= (*ending)[b])) {
      key = leaving[a++].first;
      // A key in both lists is taken once: {1, 4} and {2, 4} give 1, 2, 4.
      if (b < ending->size() && (*ending)[b] == key) ++b;
    } else {
      key = (*ending)[b++];
    }
    ChooseShownChain(key, id);
  }
}

// Follows the path onward from the object. With A-B, B-C, C-D shown and A given, the chains of B
// and C are added as well. Chains added on the way are examined too, so the list of shown chains
// has to be filled by AddChainsOfObject first.
void CLevelManager::AddChainsAfterObject(int id) {
  const auto sources = m_chainsBySource.find(id);
  if (sources == m_chainsBySource.end()) return;
  // Walked by index, with the size read at each turn, because the list grows inside the loop and
  // iterators would not survive that.
  for (size_t i = 0; i < m_shownChains.size(); ++i) {
    const int key = m_shownChains[i];
    const auto chain = m_linkChains.find(key);
    if (chain == m_linkChains.end() || chain->second.empty()) continue;
    // The index is re-read at every chain: AddChainsOfObject does not
    // change it, but the list of shown chains grows.
    const std::vector<std::pair<int, int>>& leaving = m_chainsBySource[id];
    const auto at = std::lower_bound(leaving.begin(), leaving.end(), std::make_pair(key, -1));
    if (at == leaving.end() || at->first != key) continue;
    const size_t first = static_cast<size_t>(at->second);
    for (size_t k = first + 1; k < chain->second.size(); ++k) AddChainsOfObject(chain->second[k].sourceId);
  }
}

// One link in view is enough to choose the whole chain. Without an active camera no chain is
// chosen.
void CLevelManager::AddChainsInView() {
  orvane::scene::CCameraSceneNode* camera = LinkCamera();
  if (!camera) return;
  const orvane::scene::SViewFrustum& frustum = camera->getViewFrustum();
  for (const auto& [key, chain] : m_linkChains) {
    for (const SLinkEntry& link : chain) {
      CLevelObject* source = GetObjectById(link.sourceId);
      if (!source) continue;
      orvane::core::aabbox3df box;
      if (orvane::scene::testBoxAgainstFrustumPlanes(source->GetNodeBoundingBox(box), frustum, 0x3Fu) !=
          orvane::scene::ECR_OUTSIDE) {
        ChooseShownChain(key, kNoChainStart);
        break;
      }
      CLevelObject* target = GetObjectById(link.targetId);
      if (!target) continue;
      vector3df from, to;
      source->GetPivot(from);
      target->GetPivot(to);
      // Catches links that cross the view while the source lies outside it. The test uses the box
      // around the frustum, so a link slightly out of view may pass.
      if (frustum.m_boundingBox.intersectsWithLine(orvane::core::line3df(from, to))) {
        ChooseShownChain(key, kNoChainStart);
        break;
      }
    }
  }
}

// ---- Drawing ----

void CLevelManager::Render() {
  ++m_linkPass;
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!settings) return;
  // Without a driver the choice and the hiding still follow the selection;
  // nothing is drawn.
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (driver) {
    // The cache may already exist with only the arrow mesh in it, or be missing after
    // ReleaseDrawResources.
    if (!m_pLinkDraw) m_pLinkDraw.reset(new SLinkDrawCache());
    SLinkDrawCache& cache = *m_pLinkDraw;
    if (cache.driver != driver) {
      // Materials belong to the driver that made them.
      cache.driver = driver;
      cache.colourMaterial = driver->getMaterialRendererManager()->createMaterialInstance(
          driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, 0,
          "Unlit Non Textured Blend Material Color");
      cache.colourParameter = 0xFFFF;
      if (cache.colourMaterial)
        cache.colourParameter =
            cache.colourMaterial->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_DIFFUSE_COLOR);
    }
    UseUnlitMaterial(driver);
    // Set after the material, because a material change brings its own line width. SetLinkMaterial
    // applies this value again whenever it changes the material.
    cache.lineWidth = kLinkLineWidth;
    driver->setLineWidth(cache.lineWidth);
  }
  // While nothing has marked the display as changed, the earlier choice and its hidden flags are
  // drawn again as they are.
  if (m_linkDisplayDirty) {
    m_shownChains.clear();
    m_shownChainSet.clear();
    m_shownChainStarts.clear();
    if (settings->IsShowAllLinks()) {
      AddChainsInView();
    } else if (CSelectionManager* selection = CSelectionManager::GetSingleton()) {
      for (const SSelectionEntry& entry : selection->GetSelection()) {
        if (!entry.object->IsVisible()) continue;
        // The order matters: AddChainsAfterObject looks only at chains already shown, which this
        // call supplies.
        AddChainsOfObject(entry.object->GetId());
        AddChainsAfterObject(entry.object->GetId());
      }
    }
  }
  DrawLinks();
  if (driver) {
    m_pLinkDraw->lineWidth = 1.0f;
    driver->setLineWidth(1.0f);
  }
}

// Hidden flags live in the chains and outlast a choice, so those of the chains now shown are
// cleared before DrawLinks works them out anew.
void CLevelManager::ResetLinkHiding() {
  for (const int key : m_shownChains) {
    const auto chain = m_linkChains.find(key);
    if (chain == m_linkChains.end()) continue;
    for (SLinkEntry& link : chain->second) link.hidden = false;
  }
}

void CLevelManager::DrawLinks() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool showPath = settings && settings->IsShowVisibleLinks();
  const bool showAll = settings && settings->IsShowAllLinks();
  // Held for the whole call, so all shown chains are treated alike even though the flag itself is
  // cleared at the end.
  const bool hiding = m_linkDisplayDirty;
  if (hiding) ResetLinkHiding();
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  bool anySelectedVisible = false;
  if (selection)
    for (const SSelectionEntry& entry : selection->GetSelection())
      anySelectedVisible = anySelectedVisible || entry.object->IsVisible();
  const bool selectionEmpty = !selection || selection->GetSelection().empty();
  // Links drawn by a chain shown earlier, as (source, target): a later
  // chain hides its copies of them.
  std::set<std::pair<int, int>> shownEarlier;
  // The collected objects as a set, for the filter of "Show All Links".
  std::unordered_set<int> collected;
  // An empty collection hides links, whereas no collection means no filter; the set is handed on
  // only under this same condition.
  if (showAll && !showPath) collected.insert(m_collectedObjectIds.begin(), m_collectedObjectIds.end());
  bool processed = false;
  for (size_t i = 0; i < m_shownChains.size(); ++i) {
    const auto found = m_linkChains.find(m_shownChains[i]);
    if (found == m_linkChains.end()) continue;
    LinkChain& chain = found->second;
    if (hiding) {
      const bool byPath = showAll || showPath;
      if (byPath || !selectionEmpty) processed = true;
      // A chain chosen from a selected object is shown from that object onward: for A-B, B-C, C-D
      // chosen from B, the link A-B is hidden.
      if (!byPath && anySelectedVisible && i < m_shownChainStarts.size()) {
        const int start = m_shownChainStarts[i];
        for (size_t k = 0; k < chain.size(); ++k)
          if (chain[k].sourceId == start) {
            for (size_t j = 0; j < k; ++j) chain[j].hidden = true;
            break;
          }
      }
      if ((byPath || anySelectedVisible) && i > 0)
        for (SLinkEntry& link : chain)
          if (!link.hidden && shownEarlier.count({link.sourceId, link.targetId})) link.hidden = true;
      // Entered only after the chain has been tested, so links repeated within one chain do not
      // hide each other.
      for (const SLinkEntry& link : chain)
        if (!link.hidden) shownEarlier.insert({link.sourceId, link.targetId});
    }
    DrawLinkChain(i, showAll && !showPath ? &collected : nullptr);
  }
  for (SMissingLinkObject& missing : m_missingLinkObjects) {
    if (missing.reported) continue;
    EditorLogError(wxString::Format("Object %d does not exist, parent_object %d \n", missing.id, missing.parentId));
    missing.reported = true;
  }
  // If no chain was processed, the flag stays set and the next Render chooses again.
  if (hiding && processed) m_linkDisplayDirty = false;
}

// Draws each link as the middle piece of a curve through four points, or as a line where a display
// type or an object rules that out. The points are o[0] to o[n], one more than there are links. A
// null entry stands for a missing object, and nothing may take its position.
void CLevelManager::DrawLinkChain(size_t position, const std::unordered_set<int>* collected) {
  const LinkChain& e = m_linkChains[m_shownChains[position]];
  const size_t n = e.size();
  if (n == 0) return;
  // O(k) for k < n is the source of link k, O(n) the last link's target.
  std::vector<CLevelObject*> o(n + 1);
  for (size_t k = 0; k < n; ++k) o[k] = GetObjectById(e[k].sourceId);
  o[n] = GetObjectById(e[n - 1].targetId);
  auto pos = [&o](size_t k) { return o[k]->GetPosition(); };
  auto curveCapable = [&e](size_t k) { return e[k].displayType != 0; };
  // Reads the ids of both objects, so when there is a filter they must exist; the calls therefore
  // test that first.
  auto passes = [&](size_t a, size_t b) {
    return !collected || collected->count(o[a]->GetId()) != 0 || collected->count(o[b]->GetId()) != 0;
  };
  // Lines and curves only where every object they use exists.
  auto line = [&](size_t k) {
    if (!e[k].hidden && o[k] && o[k + 1]) DrawLinkLine(pos(k), pos(k + 1), e[k].color);
  };
  // Draws link k between the points b and c; a and d only bend it. A curve takes the colour of the
  // chain's first link, a line that of its own link.
  auto curve = [&](size_t k, size_t a, size_t b, size_t c, size_t d) {
    if (!e[k].hidden) DrawLinkCurve(pos(a), pos(b), pos(c), pos(d), e[0].color);
  };
  // The pair (a, a + 1) of a window; a missing one is recorded, the second
  // first.
  auto pairExists = [&](size_t a) {
    if (o[a] && o[a + 1]) return true;
    // Callers pass at most n - 2, so this index always names a real link.
    const size_t missing = o[a + 1] ? a : a + 1;
    AddMissingLinkObject(nullptr, e[missing].sourceId, e[missing].parentId);
    return false;
  };
  // One or two links are too few for the windows below, so they are drawn as straight lines.
  if (n < 3) {
    for (size_t k = 0; k < n; ++k)
      if (o[k] && GetObjectById(e[k].targetId))
        DrawLinkLine(pos(k), GetObjectById(e[k].targetId)->GetPosition(), e[0].color);
    return;
  }
  // Head.
  if (pairExists(0) && passes(0, 1)) {
    // There is no point before the first object, so it serves twice. The curve needs the third
    // object as its far neighbour.
    if (curveCapable(0) && curveCapable(1) && curveCapable(2) && o[2]) {
      curve(0, 0, 0, 1, 2);
    } else {
      line(0);
      line(1);
    }
  }
  // Middle windows.
  for (size_t w = 0; w + 4 <= n; ++w) {
    // Window w draws link w + 1. With n = 5 the head draws link 0, the windows links 1 and 2, the
    // tail link 3 and the last part link 4. With n = 3 there is no window, and the loop test
    // avoids n - 4, which would wrap around.
    if (!pairExists(w + 1) || !passes(w + 1, w + 2)) continue;
    if (curveCapable(w) && curveCapable(w + 1) && curveCapable(w + 2) && curveCapable(w + 3) && o[w] && o[w + 3]) {
      curve(w + 1, w, w + 1, w + 2, w + 3);
    } else {
      line(w);
      line(w + 1);
      line(w + 2);
    }
  }
  // Tail. When the last link follows, its target is the curve's fourth
  // point, so the curve runs on smoothly into the last link's.
  if (pairExists(n - 2) && passes(n - 2, n - 1)) {
    const size_t after = e[n - 1].targetId != -1 && o[n] ? n : n - 1;
    if (curveCapable(n - 3) && curveCapable(n - 2) && curveCapable(n - 1) && o[n - 3]) {
      curve(n - 2, n - 3, n - 2, n - 1, after);
    } else {
      line(n - 3);
      line(n - 2);
    }
  }
  // The last link.
  if (e[n - 1].targetId == -1) return;
  if (!o[n - 1] || !o[n]) {
    if (!o[n])
      AddMissingLinkObject(nullptr, e[n - 1].targetId, e[n - 1].sourceId);
    else
      AddMissingLinkObject(nullptr, e[n - 1].sourceId, e[n - 1].parentId);
    return;
  }
  if (!passes(n - 1, n)) return;
  if (curveCapable(n - 2) && curveCapable(n - 1) && o[n - 2]) {
    // Nothing follows the last target, so it serves twice, as the first object does at the head.
    curve(n - 1, n - 2, n - 1, n, n);
  } else {
    line(n - 2);
    line(n - 1);
  }
}

// Drawing meets the same gap in every frame, so a pair of ids is recorded only once and DrawLinks
// logs it once. A non-null object skips that check; DrawLinkChain passes null.
void CLevelManager::AddMissingLinkObject(CLevelObject* object, int id, int parentId) {
  if (!m_missingLinkKeys.insert({id, parentId}).second && !object) return;
  m_missingLinkObjects.push_back({id, parentId, false});
}

bool CLevelManager::IsObjectCollected(int id) const {
  return std::find(m_collectedObjectIds.begin(), m_collectedObjectIds.end(), id) != m_collectedObjectIds.end();
}

// Without a cached material the driver keeps the one in use, and lines still carry their own
// colour.
void CLevelManager::SetLinkMaterial(SColor colour) {
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (!driver || !m_pLinkDraw || !m_pLinkDraw->colourMaterial) return;
  SLinkDrawCache& cache = *m_pLinkDraw;
  // Channels go from 0..255 to 0..1, so 51 becomes 0.2; alpha is fixed at 1.
  if (cache.colourParameter != 0xFFFF)
    cache.colourMaterial->setParameter(cache.colourParameter, 0,
                                       orvane::core::vector4df(colour.getRed() / 255.0f, colour.getGreen() / 255.0f,
                                                               colour.getBlue() / 255.0f, 1.0f));
  driver->setMaterial(cache.colourMaterial);
  driver->setLineWidth(cache.lineWidth);
}

void CLevelManager::DrawLinkLine(const vector3df& from, const vector3df& to, SColor colour) {
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (!driver) return;
  SetLinkMaterial(colour);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool overGeometry = settings && settings->IsShowWpLineWithDepthTest();
  const bool depthTest = driver->getDepthTestEnable();
  // Set after the material, which brings its own depth state. With the setting on, the test is off
  // and the line shows over the geometry.
  driver->setDepthTestEnable(!overGeometry);
  driver->draw3DLine(from, to, colour);
  driver->setDepthTestEnable(depthTest);
  const vector3df d = to - from;
  // The arrow sits at the midpoint. For a link from x = 0 to x = 9 it stands at 4.5, and its
  // direction is taken between 0 and 8.
  DrawLinkArrow(from, from + d / 2.0f, to - d / 9.0f);
}

// The Catmull-Rom form: t = 0 gives p1 and t = 1 gives p2 exactly, while p0 and p3 only shape the
// bend. Neighbouring windows thus meet at the objects without a gap.
void CLevelManager::EvaluateLinkCurve(const vector3df& p0, const vector3df& p1, const vector3df& p2,
                                      const vector3df& p3, float t, vector3df& out) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  out = p0 * (-0.5f * t3 + t2 - 0.5f * t) + p1 * (1.5f * t3 - 2.5f * t2 + 1.0f) +
        p2 * (-1.5f * t3 + 2.0f * t2 + 0.5f * t) + p3 * (0.5f * t3 - 0.5f * t2);
}

void CLevelManager::DrawLinkCurve(const vector3df& p0, const vector3df& p1, const vector3df& p2,
                                  const vector3df& p3, SColor colour) {
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (!driver) return;
  vector3df q;
  EvaluateLinkCurve(p0, p1, p2, p3, 0.0f, q);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool overGeometry = settings && settings->IsShowWpLineWithDepthTest();
  const bool depthTest = driver->getDepthTestEnable();
  driver->setDepthTestEnable(!overGeometry);
  int step = 0;
  // Adding 0.1 gathers rounding errors, so the step at 1.0 may or may not run. The closing line
  // after the loop reaches p2 in either case.
  for (float t = 0.1f; t <= 1.0f; t += 0.1f) {
    ++step;
    vector3df p;
    EvaluateLinkCurve(p0, p1, p2, p3, t, p);
    if (step == 1) {
      // The material brings its own depth state: the choice is made again.
      SetLinkMaterial(colour);
      driver->setDepthTestEnable(!overGeometry);
    }
    driver->draw3DLine(q, p, colour);
    // Step 5 is near t = 0.5, so the arrow stands about halfway and points along the piece just
    // drawn.
    if (step == 5) {
      SetLinkMaterial(colour);
      DrawLinkArrow(q, p, p);
      // DrawLinkArrow puts back the depth state it found, which is the material's, so the choice
      // is made once more for the remaining pieces.
      driver->setDepthTestEnable(!overGeometry);
    }
    q = p;
  }
  vector3df end;
  EvaluateLinkCurve(p0, p1, p2, p3, 1.0f, end);
  driver->draw3DLine(q, end, colour);
  driver->setDepthTestEnable(depthTest);
}

void CLevelManager::DrawLinkArrow(const vector3df& a, const vector3df& m, const vector3df& b) {
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (!driver || !m_pLinkDraw || !m_pLinkDraw->arrowMesh || m_pLinkDraw->arrowMesh->getMeshBufferCount() == 0)
    return;
  // Points back from the target side to the source; the turn below lays the mesh's negative X axis
  // along it.
  const vector3df direction = a - b;
  // A zero-length link has no direction to point in.
  if (direction.getLengthSQ() <= 0.0f || !std::isfinite(direction.getLengthSQ())) return;
  orvane::scene::CCameraSceneNode* camera = LinkCamera();
  const vector3df eye = camera ? camera->getAbsolutePosition() : vector3df(0.0f, 0.0f, 0.0f);
  // The size follows the distance, so an arrow looks about equally large near and far. In an
  // orthogonal view distance does not change the size on screen, so the height of the view is used
  // instead.
  float s = camera && camera->isOrthogonal() ? camera->getOrthoHalfHeight() : eye.getDistanceFrom(m);
  // At a distance of 1000 the scale is 0.6.
  s *= 0.002f * 0.3f;
  orvane::core::matrix4 t;
  t.setTranslation(m);
  orvane::core::matrix4 scale;
  scale.setScale(vector3df(s, s, s));
  // The negative factor shifts the arrow away from the camera, further as the scale and distance
  // grow.
  scale.setTranslation((eye - m) * s * -0.09f);
  orvane::core::quaternion turn;
  turn.rotationFromTo(vector3df(-1.0f, 0.0f, 0.0f), direction);
  const orvane::core::matrix4 world = t * (scale * turn.getMatrix());
  // The world transform and the depth test belong to the driver that all drawing shares, so both
  // are put back after the arrow.
  const orvane::core::matrix4 saved = driver->getTransform(orvane::video::ETS_WORLD);
  const bool depthTest = driver->getDepthTestEnable();
  driver->setTransform(orvane::video::ETS_WORLD, world);
  driver->setDepthTestEnable(false);
  driver->drawMeshBuffer(m_pLinkDraw->arrowMesh->getMeshBuffer(0));
  driver->setTransform(orvane::video::ETS_WORLD, saved);
  driver->setDepthTestEnable(depthTest);
}

// The old mesh is dropped before loading, so a failed load leaves no arrow and not one from
// before. The cache is created even without a driver.
void CLevelManager::LoadLinkMesh() {
  orvane::video::IVideoDriver* driver = LinkDriver();
  if (!m_pLinkDraw) m_pLinkDraw.reset(new SLinkDrawCache());
  m_pLinkDraw->arrowMesh = nullptr;
  if (!driver) return;
  orvane::collada::CColladaDatabase database(kLinkArrowFile);
  if (!database.getResFile()) {
    EditorLogWarning(wxString::Format("Cannot load the link arrow \"%s\": links are drawn without arrows.",
                                      kLinkArrowFile));
    return;
  }
  m_pLinkDraw->arrowMesh = database.constructGeometryById(driver, kLinkArrowMeshId);
}

// False before LoadLinkMesh, after a failed load and after ReleaseDrawResources.
bool CLevelManager::HasLinkMesh() const { return m_pLinkDraw && m_pLinkDraw->arrowMesh; }
