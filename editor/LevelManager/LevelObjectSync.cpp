// How a level object's property values reach the engine: the dispatch over
// a property's SYNC flags, the label builders of node, effect and animation
// lists, and the small display nodes (capsules, radius sphere, icon).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/app.h>

#include "Application.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/SpriteInfo.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/CapsuleSceneNode.h"
#include "SpriteManager/SpriteManager.h"
#include "Utils/SceneChangeCount.h"
#include "Utils/Utils.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/scene/CBillboardSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/SShaderParameterDef.h"

namespace {

// Puts a built-in part's node in the object's main node slot and bumps the
// scene change count, so kept tables of object boxes see the new node.
void ReplaceMainNode(orvane::scene::ISceneNodePtr& slot, orvane::scene::ISceneNodePtr node) {
  // The node is taken by value and moved in, so a caller may pass a pointer it read from the same
  // slot. A null node is accepted and leaves the object without a main node.
  slot = std::move(node);
  NoteSceneChange();
}

// The cast gives null both when no application exists and when the running one is of another
// class; either case counts as not being a server run.
bool IsServerRun() {
  const CMainApp* app = dynamic_cast<const CMainApp*>(wxApp::GetInstance());
  return app && app->IsServerMode();
}


// The type test lets callers go straight to AsFloat(), AsBool() and the like. A null element, a
// missing name and a property of another type all give null, which UpdateCapsules takes as "leave
// this setting as it is".
CBaseProperty* FindElementProperty(const CPropertiesContainer* element, const char* name, int type) {
  if (element == nullptr) return nullptr;
  CBaseProperty* property = element->FindProperty(name);
  return property != nullptr && property->GetType() == type ? property : nullptr;
}

// Property values hold degrees while the quaternion is built from radians: 180 in Y becomes about
// 3.14159.
orvane::core::quaternion QuaternionFromDegrees(const orvane::core::vector3df& degrees) {
  return orvane::core::quaternion(degrees.X * orvane::core::DEGTORAD, degrees.Y * orvane::core::DEGTORAD,
                                  degrees.Z * orvane::core::DEGTORAD);
}

// Rewrites a string property's path relative to the working directory. Properties that are not
// strings, empty texts and a run without editor settings are left alone.
void MakeRelativeToWorkingDirectory(CBaseProperty* property) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr || !property->IsString()) return;
  CStringProperty* text = property->AsString();
  if (text->GetValue().empty()) return;
  // A level's objects name a few models each many times, objects of
  // different models taking turns: the paths made relative last are kept
  // with their answers, which depend on the two texts alone.
  struct SRelativePath {
    wxString target;
    wxString relative;
  };
  struct SRelativePaths {
    wxString base;
    std::vector<SRelativePath> known;
    size_t next = 0;
  };
  constexpr size_t kKept = 16;
  // Each thread has its own table, so no lock is needed, and the table outlives the call.
  thread_local SRelativePaths paths;
  const wxString& base = settings->GetWorkingDirectory();
  // The kept answers hold for one working directory only. When it changes they are all dropped,
  // and the replacement position restarts with them.
  if (paths.base != base) {
    paths.base = base;
    paths.known.clear();
    paths.next = 0;
  }
  // This refers to the property's own text, so it must not be used once SetValueString has run;
  // that call is therefore the last step.
  const wxString& value = text->GetValue();
  const auto found = std::find_if(paths.known.begin(), paths.known.end(),
                                  [&value](const SRelativePath& path) { return path.target == value; });
  // The pointer leads into the vector. It is taken again after an insertion, because push_back may
  // move the entries.
  const SRelativePath* path = found != paths.known.end() ? &*found : nullptr;
  if (path == nullptr) {
    SRelativePath made{value, MakeRelativePath(base, value)};
    if (paths.known.size() < kKept) {
      paths.known.push_back(std::move(made));
      path = &paths.known.back();
    } else {
      // A full table replaces its entries in turn. With 16 kept, the 17th different path
      // overwrites entry 0 and next becomes 1; after entry 15 it wraps back to 0.
      paths.known[paths.next] = std::move(made);
      path = &paths.known[paths.next];
      paths.next = (paths.next + 1) % kKept;
    }
  }
  // A text is interned once: a path that is already relative keeps its id.
  if (path->relative != value) text->SetValueString(path->relative);
}

}  // namespace

// ---- Setting and applying ----

CBaseProperty* CLevelObject::SetPropertyValue(const wxString& name, const wxString& componentName,
                                              const wxString& value, bool keepLocked) {
  // A null result means there is no template or SetFoundPropertyValue refused the property.
  if (m_pTemplate == nullptr) return nullptr;
  return SetFoundPropertyValue(m_pTemplate->FindProperty(name, componentName), value, keepLocked);
}

CBaseProperty* CLevelObject::SetFoundPropertyValue(CBaseProperty* property, const wxString& value, bool keepLocked) {
  // The triangle count is computed from the collision data, never set.
  if (property == nullptr || property->HasSync(SYNC_COLLISION_TRIANGLES)) return nullptr;
  // With keepLocked a global property is returned untouched, so a non-null result says that the
  // property was found, not that its value changed.
  if (keepLocked && property->IsGlobal()) return property;
  // The value has to be in the property before the other two calls, since ApplyProperty reads it
  // from there and is not handed the text.
  property->SetValueString(value);
  BindScriptProperty(property);
  ApplyProperty(property);
  return property;
}

// The UTF-8 counterpart of SetFoundPropertyValue, with the same order of steps. It has no
// keepLocked choice, so global properties are written too; a caller that must respect them has to
// check first. The scratch string comes from the caller, who can reuse one across many calls.
CBaseProperty* CLevelObject::SetFoundPropertyUtf8(CBaseProperty* property, const char* value, wxString& scratch) {
  if (property == nullptr || property->HasSync(SYNC_COLLISION_TRIANGLES)) return nullptr;
  property->SetValueUtf8(value, scratch);
  BindScriptProperty(property);
  ApplyProperty(property);
  return property;
}

// Works only on an array marked as changed and takes the mark off first, so a second call does
// nothing until the array is marked again. The sender becomes the fallback for node lists that
// this object cannot fill itself.
void CLevelObject::ApplyArrayProperty(CArrayProperty* array, CLevelObject* sender) {
  if (array == nullptr || !array->IsMarkedChanged()) return;
  array->SetMarkedChanged(false);
  ApplyPropertyRecursive(array, sender);
}

namespace {

// Every array below the properties, those inside elements included, parents
// before their elements' arrays.
void LevelObjectSyncCollectArrays(const std::vector<CBaseProperty*>& properties, std::vector<CArrayProperty*>& out) {
  // A depth-first walk: an array is put in the list, then the arrays found in its elements, before
  // the next property at the same level. Null properties and null elements are skipped.
  for (CBaseProperty* property : properties) {
    CArrayProperty* array = property != nullptr ? property->AsArrayProperty() : nullptr;
    if (array == nullptr) continue;
    out.push_back(array);
    for (const CPropertiesContainer* element : array->GetElements())
      if (element != nullptr) LevelObjectSyncCollectArrays(element->GetProperties(), out);
  }
}

}  // namespace

void CLevelObject::ApplyArrayProperties() {
  if (m_pTemplate == nullptr) return;
  // Collected first: applying an array may rebuild labels, never elements.
  std::vector<CArrayProperty*> arrays;
  LevelObjectSyncCollectArrays(m_pTemplate->GetProperties(), arrays);
  // No sender is given, so a node list is applied on this object even while it has no scene node;
  // ApplyProperty then leaves its labels as they are.
  for (CArrayProperty* array : arrays) ApplyArrayProperty(array, nullptr);
}

// Applies a property and, for an array, everything inside its elements, the array itself first.
// The recursion stays on this object, and the fallback is considered anew for each property.
void CLevelObject::ApplyPropertyRecursive(CBaseProperty* property, CLevelObject* fallback) {
  if (property == nullptr) return;
  CLevelObject* target = this;
  // Node labels are collected from a scene node. An object that has none hands such a list to the
  // fallback object, whose node names then fill it; other properties stay with this object.
  if (property->IsList() && property->HasSync(SYNC_NODE) && !m_pSceneNode && fallback != nullptr) target = fallback;
  target->ApplyProperty(property);
  if (!property->IsArrayProperty()) return;
  for (CPropertiesContainer* element : property->GetElements()) {
    if (element == nullptr) continue;
    for (CBaseProperty* inner : element->GetProperties()) ApplyPropertyRecursive(inner, fallback);
  }
}

// Refreshes the collision data from the current transform and then stores the new triangle count
// in the template. The refresh must come first, because GetTriangleCount is read for the result.
// Listeners are told only if announce is set and the template took the count.
void CLevelObject::RebuildCollisionData(bool announce) {
  if (!IsCollidable()) return;
  RefreshCollisionData(GetCollisionNode(), m_pSceneNode.get(), m_position, m_rotation, m_scale, true);
  if (m_pTemplate == nullptr || !m_pTemplate->SetSyncCollisionTriangles(GetTriangleCount())) return;
  if (announce) NotifyChanged(m_pTemplate->GetSyncCollisionTrianglesProperty());
}

// Runs the engine-side step for each flag the property carries. Several flags may be set at once,
// so the order of the blocks is part of the behaviour: the model is handled before its animation,
// for example. Some steps come back here for other properties, as ApplySpriteFrameRect does for
// "Origin" and "Rect".
void CLevelObject::ApplyProperty(CBaseProperty* property) {
  if (property == nullptr) return;
  // Every step below asks for a sync flag, but for the singularity and the
  // array labels: most properties of a level (plain values) have none of
  // them.
  if (property->GetSyncFlags() == 0 && !property->IsSingularity() && !property->IsArrayLabels()) return;
  // A batch run skips transforms, animation files and draw layers, and reloads a mesh only for a
  // collidable object.
  const bool batch = IBuiltinObject::IsBatchRun();

  // 1-2: sprite labels and the frame rectangle.
  if (property->HasSync(SYNC_SPRITE)) {
    // The labels are filled before the frame rectangle step, which takes the sprite's file name
    // from the last label when a property carries both flags.
    LoadBSpriteInfo(property, m_pTemplate, this);
    NotifyChanged(property);
  }
  if (property->HasSync(SYNC_FRAME_RECT)) {
    // A library whose frame property lacks FRAMES is inconsistent; it is
    // reported instead of stopping the program.
    if (!property->HasPropertyFlags(PROPERTY_FRAMES))
      EditorLogError("OBJECT(" + wxString::Format("%d", m_id) + "): property \"" + property->GetName() +
                     "\" has SYNC_FRAME_RECT without FRAMES");
    else
      ApplySpriteFrameRect(property);
  }

  // 3: built-in parts handle their own component's properties, and nothing
  // else runs for those.
  if (!m_builtinObjects.empty() && property->HasSync(SYNC_BUILTIN)) {
    for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
      // This must be noted before OnPropertyChanged, which may give the part another node. Two
      // null pointers also compare equal: when neither the object nor the part has a node yet, the
      // first one the part makes becomes the main node.
      const bool wasMain = part->GetSceneNode().get() == m_pSceneNode.get();
      if (part->OwnsProperty(property)) part->OnPropertyChanged(property);
      orvane::scene::ISceneNodePtr node = part->GetSceneNode();
      if (node.get() != m_pSceneNode.get()) {
        if (wasMain) {
          // The new main node takes over the object's id before it enters the slot. If the part
          // has given up its node, the slot is emptied instead.
          if (node) node->setID(m_id);
          ReplaceMainNode(m_pSceneNode, node);
        } else if (node && m_pSceneNode) {
          // A part that did not hold the main node has its node placed below the main one, so that
          // it moves along with the object.
          m_pSceneNode->addChild(node.get());
        }
        RetargetSelectionNode();
      }
      if (property->HasSync(SYNC_MESHFILE)) {
        ReplaceMainNode(m_pSceneNode, part->GetSceneNode());
        RetargetSelectionNode();
        MakeRelativeToWorkingDirectory(property);
      }
    }
    // The collision data is refreshed once, after all parts have reacted, and not for each part.
    RebuildCollisionData(true);
    return;
  }

  // 4-5
  if (property->HasSync(SYNC_FILE)) MakeRelativeToWorkingDirectory(property);
  if (property->HasSync(SYNC_ID) && m_pTemplate != nullptr) {
    // Starting from the current id matters only for the call below; without an id in the template,
    // ChangeId is not reached. It runs ahead of the name, the built-in parts and the script
    // bindings, so these are renewed with the id already settled.
    int id = m_id;
    if (m_pTemplate->GetSyncId(id)) ChangeId(id);
    NoteSceneChange();
    UpdateEditorName(true, false);
    RebuildBuiltinObjects();
    VisitProperties(
        m_pTemplate->GetProperties(),
        [](CLevelObject* object, CBaseProperty* each, void*) { object->BindScriptProperty(each); }, nullptr,
        nullptr);
  }

  // 6: transforms, from the template's values.
  if (!batch && m_pTemplate != nullptr) {
    // The property only tells which part of the transform changed. The value is read back from the
    // template, and if the template has none the object keeps its present one.
    if (property->HasSync(SYNC_POSITION)) {
      orvane::core::vector3df position;
      if (m_pTemplate->GetSyncPosition(position)) SetPosition(position, true, true);
    }
    if (property->HasSync(SYNC_ROTATION)) {
      orvane::core::quaternion rotation;
      if (m_pTemplate->GetSyncRotation(rotation)) SetRotation(rotation, true, true);
    }
    if (property->HasSync(SYNC_SCALE)) {
      orvane::core::vector3df scale;
      if (m_pTemplate->GetSyncScale(scale)) SetScale(scale, true, true);
    }
  }

  // 7
  if (property->HasSync(SYNC_EFFECT)) FillEffectLabels(property);

  // 8-11: the model and its animation.
  if (property->HasSync(SYNC_MESHFILE) && (!batch || IsCollidable())) ReloadMesh();
  if (property->HasSync(SYNC_ANIMFILE) && !batch) LoadAnimation();
  if (property->HasSync(SYNC_ANIMATION) || property->HasSync(SYNC_ANIMATION_LENGTH)) ApplyAnimationProperty(property);

  // 12
  if (property->HasSync(SYNC_WIREFRAME) && property->IsBool()) {
    m_wireframe = property->AsBool()->GetValue();
    SetNodeRenderMode(m_pSceneNode.get(), m_wireframe ? 32 : 0);
  }

  // 13-15
  if (property->HasSync(SYNC_BATCH)) SetBatched(true);
  if (property->HasSync(SYNC_BEAST_LIGHTMAP)) ApplyLightmapTexelResolution();
  if (property->HasSync(SYNC_ICON) && !IsServerRun()) CreateIconBillboard();

  // 16: one object of the level keeps a SINGULARITY flag set.
  if (property->IsSingularity() && property->IsBool() && property->AsBool()->GetValue() && m_pTemplate != nullptr) {
    // This runs only when the flag is switched on; switching it off leaves the other objects
    // alone. The object's own id goes along to tell the manager which one has just claimed the
    // flag.
    if (CLevelManager* manager = CLevelManager::GetSingleton())
      manager->ResetSingularity(m_pTemplate->GetName(), property->GetName(), property->GetComponentName(), m_id);
  }

  // 17
  if (property->HasSync(SYNC_COLLISION))
    ReloadCollisionNode(property->IsString() ? property->AsString()->GetValue() : wxString());

  // 18-19: array labels.
  if (property->IsArrayLabels()) RefreshArrayElementLabels(property);
  // A field inside an array element can serve as that element's label, so changing the field has
  // to refresh the array that holds it.
  if (property->HasSync(SYNC_ARRAY_LABEL) && property->GetOwner() != nullptr) {
    // Two steps up: the property's owner is the element container, and that container's owner is
    // the array property. A property outside any array fails the test below.
    CBaseProperty* owner = property->GetOwner()->GetOwner();
    if (owner != nullptr && owner->IsArrayProperty()) {
      // The labels are marked out of date before the refresh asks for them.
      owner->AsArrayProperty()->SetLabelsDirty(true);
      RefreshArrayElementLabels(owner);
    }
  }

  // 20-22
  if (property->HasSync(SYNC_RADIUS)) UpdateRadiusSphere(property);
  if (property->HasSync(SYNC_CAPSULE)) {
    // The flag may sit on the array or on a field of one of its elements. In both cases the whole
    // array is updated, as the capsules are matched to elements by position.
    if (property->IsArrayProperty()) {
      UpdateCapsules(property);
    } else if (property->GetOwner() != nullptr) {
      CBaseProperty* owner = property->GetOwner()->GetOwner();
      if (owner != nullptr && owner->IsArrayProperty() && owner->HasSync(SYNC_CAPSULE)) UpdateCapsules(owner);
    }
  }
  if (property->HasSync(SYNC_NODE) && m_pSceneNode) {
    // The list starts with one empty text, which becomes the first label and lets the user choose
    // no node.
    std::vector<wxString> names(1, wxString());
    CollectNodeNames(m_pSceneNode.get(), names);
    SetNodeLabels(property, names);
  }

  // 23: main light, then the light properties in flag order.
  if (property->HasSync(SYNC_MAIN_LIGHT)) ApplyMainLight();
  if (property->HasSync(SYNC_LIGHT_DIFFUSE | SYNC_LIGHT_AMBIENT | SYNC_LIGHT_SPECULAR | SYNC_LIGHT_ATTENUATION |
                        SYNC_LIGHT_RADIUS | SYNC_LIGHT_MOD_RADIUS | SYNC_LIGHT_MULTIPLIER))
    ApplyLightProperty(property);

  // 24
  if (property->HasSync(SYNC_DRAW_LAYER) && !batch && m_pSceneNode && property->IsInt())
    m_pSceneNode->setRenderingLayer(property->AsInt()->GetValue(), true);

  // 25
  ApplyLocalMaterialProperty(property);
  ApplyGlobalMaterialProperty(property, true);
  ApplyFogProperty(property);

  // 26
  if (property->HasSync(SYNC_STRINGS) && property->IsString()) {
    if (CLevelManager* manager = CLevelManager::GetSingleton())
      manager->SetStringLibraryName(property->AsString()->GetValue());
  }
}

// ---- Labels ----

void CLevelObject::CollectNodeNames(orvane::scene::ISceneNode* node, std::vector<wxString>& names) {
  // Adds names depth first, a parent before its children. Nodes without a name add nothing, but
  // their children are still visited: "body" with an unnamed child that holds "hand" adds "body"
  // and "hand". The names already in the list stay, and repeats are not removed.
  if (node == nullptr) return;
  const char* name = node->getName();
  if (name != nullptr && name[0] != '\0') names.push_back(wxString::FromUTF8(name));
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectNodeNames(&child, names);
}

// The flag test lets RefreshNodeLabels offer every visited property without sorting them out
// first. Existing labels are replaced, not added to.
void CLevelObject::SetNodeLabels(CBaseProperty* property, const std::vector<wxString>& names) {
  if (property == nullptr || !property->HasSync(SYNC_NODE)) return;
  property->ClearLabels();
  for (const wxString& name : names) property->AddLabel(name);
  NotifyChanged(property);
}

// Does the same as SetNodeLabels for the separate collision flag, so the two lists can come from
// different node trees.
void CLevelObject::SetCollisionNodeLabels(CBaseProperty* property, const std::vector<wxString>& names) {
  if (property == nullptr || !property->HasSync(SYNC_NODE_COLLISION)) return;
  property->ClearLabels();
  for (const wxString& name : names) property->AddLabel(name);
  NotifyChanged(property);
}

void CLevelObject::RefreshNodeLabels() {
  if (!m_pSceneNode || m_pTemplate == nullptr) return;
  std::vector<wxString> names(1, wxString());
  CollectNodeNames(m_pSceneNode.get(), names);
  // The names are collected once and shared by all the properties visited. They travel as an
  // untyped pointer, so the cast in the visitor must match the type passed here.
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void* context) {
        object->SetNodeLabels(property, *static_cast<std::vector<wxString>*>(context));
      },
      nullptr, &names);
}

void CLevelObject::RefreshCollisionNodeLabels() {
  if (GetCollisionNode() == nullptr || m_pTemplate == nullptr) return;
  std::vector<wxString> names(1, wxString());
  CollectNodeNames(GetCollisionNode(), names);
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void* context) {
        object->SetCollisionNodeLabels(property, *static_cast<std::vector<wxString>*>(context));
      },
      nullptr, &names);
}

void CLevelObject::FillEffectLabels(CBaseProperty* property) {
  if (property == nullptr || !property->IsString() || !property->HasSync(SYNC_EFFECT)) return;
  // The old labels go before the manager is asked for, so without a manager the property ends up
  // with none.
  property->ClearLabels();
  CLevelManager* manager = CLevelManager::GetSingleton();
  if (manager == nullptr) return;
  // This must stay a reference: the names added below are kept in the manager's own list, and the
  // next property finds them there.
  wxArrayString& effects = manager->GetEnumValues("BuiltinEffects");
  // Made once: the empty choice, then the effects manager's effects in its
  // order.
  if (effects.empty()) {
    effects.Add(wxString());
    if (const CEffectsManagerCQE* effectsManager = CEffectsManagerCQE::GetSingleton())
      for (const std::string& name : effectsManager->GetEffectNames()) effects.Add(wxString::FromUTF8(name));
  }
  property->SetLabels(std::vector<wxString>(effects.begin(), effects.end()));
}

void CLevelObject::RefreshEffectLabels() {
  if (m_pTemplate == nullptr) return;
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void*) { object->FillEffectLabels(property); }, nullptr,
      nullptr);
}

// Offers the clips of the object's animation file as labels. It needs a scene node, an animated
// object, a template and the manager; if one is missing, the existing labels stay.
void CLevelObject::RefreshAnimationLabels() {
  IAnimatedObject* animated = GetAnimatedObject();
  CLevelManager* manager = CLevelManager::GetSingleton();
  if (!m_pSceneNode || animated == nullptr || m_pTemplate == nullptr || manager == nullptr) return;
  wxString file;
  m_pTemplate->GetSyncAnimFile(file);
  // The clip names are kept under the file's name, so objects that use the same animation file
  // share one list and only the first of them has to ask for the names.
  wxArrayString& clips = manager->GetEnumValues(file);
  if (clips.empty()) {
    // The first entry stands for no animation, so clip i is found at position i + 1: the clips
    // "idle" and "walk" make a list of three with "idle" at 1.
    clips.Add("-- NONE --");
    for (int i = 0; i < animated->GetAnimationCount(); ++i) {
      wxString name;
      animated->GetAnimationName(i, name);
      clips.Add(name);
    }
  }
  // The visitor captures nothing and receives one pointer, so what it needs is gathered here. The
  // struct lives on this stack frame and must not be kept beyond the visit.
  struct SContext {
    wxString file;
    wxString first;
    bool fill;
  } context{file, clips.empty() ? wxString() : clips[0], !file.empty() && !clips.empty()};
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void* data) {
        if (!property->HasSync(SYNC_ANIMATION)) return;
        const SContext& c = *static_cast<SContext*>(data);
        // Only an empty value is given the first entry; a clip already chosen is kept. Without an
        // animation file nothing is filled in.
        if (c.fill && property->IsString() && property->AsString()->GetValue().empty())
          property->SetValueString(c.first);
        object->SetAnimationLabels(property, {"anim_labels", c.file});
      },
      nullptr, &context);
}

void CLevelObject::RefreshAllArrayElementLabels() {
  if (m_pTemplate == nullptr) return;
  VisitProperties(
      m_pTemplate->GetProperties(),
      [](CLevelObject* object, CBaseProperty* property, void*) { object->RefreshArrayElementLabels(property); },
      nullptr, nullptr);
}

// ---- Display nodes ----

namespace {

// Writes (x, y) into a 2D vector property of either kind, or as its text.
void LevelObjectSyncSetPair(CBaseProperty* property, int x, int y) {
  // Integer vectors keep the numbers as they are and float vectors convert them. Any other type
  // gets a text, such as "12,-3" for 12 and -3.
  if (property->GetType() == PROPERTY_VECTOR2DI)
    property->AsVector2di()->SetValue(orvane::core::vector2d<int32_t>(x, y));
  else if (property->GetType() == PROPERTY_VECTOR2D)
    property->AsVector2d()->SetValue(orvane::core::vector2d<float>(static_cast<float>(x), static_cast<float>(y)));
  else
    property->SetValueString(wxString::Format("%d,%d", x, y));
}

// The value index of the component's enumeration of that name; 0 without one.
int LevelObjectSyncAnchorIndex(CGameObjectTemplate* tmpl, const wxString& name, const wxString& component) {
  // A missing property, one that is not an enumeration and an enumeration at its first value all
  // give 0, so the caller can test for an anchor with "> 0".
  CBaseProperty* anchor = tmpl->FindProperty(name, component);
  if (anchor == nullptr || anchor->GetType() != PROPERTY_ENUM) return 0;
  return anchor->AsEnum()->GetValueIndex();
}

// The texture user a sprite load took for an object that only measures the
// sprite, given back when the measuring is over.
class LevelObjectSyncSpriteUser {
 public:
  // With taken false the object holds null and its destructor does nothing, so a load that added
  // no user gives none back.
  LevelObjectSyncSpriteUser(CSprite* sprite, bool taken) : m_sprite(taken ? sprite : nullptr) {}
  ~LevelObjectSyncSpriteUser() {
    if (m_sprite != nullptr) m_sprite->UnloadTextures();
  }
  // A copy would give the same texture user back twice.
  LevelObjectSyncSpriteUser(const LevelObjectSyncSpriteUser&) = delete;
  LevelObjectSyncSpriteUser& operator=(const LevelObjectSyncSpriteUser&) = delete;

 private:
  CSprite* m_sprite;
};

}  // namespace

// Turns the sprite part chosen in the property into the "Origin" and "Rect" values of the same
// component. Fewer than two labels means there is no file name to work with.
void CLevelObject::ApplySpriteFrameRect(CBaseProperty* property) {
  if (property == nullptr || property->GetLabels().size() < 2 || m_pTemplate == nullptr) return;
  CSpriteManager* sprites = CSpriteManager::GetSingleton();
  if (sprites == nullptr) return;
  // The last label names the sprite file, as the sprite list gave it.
  const std::string file = SystemFilePath(property->GetLabels().back());
  const int loaded = sprites->LoadSprite(file.c_str(), false, true, sprites->UsesTextSprites());
  CSprite* sprite = sprites->FindSprite(file.c_str());
  if (sprite == nullptr) return;
  // A successful load counted this object among the texture users; the
  // object keeps no textures, so each update gives its user back.
  const LevelObjectSyncSpriteUser user(sprite, loaded == 1);

  const wxString& component = property->GetComponentName();
  CBaseProperty* origin = m_pTemplate->FindProperty("Origin", component);
  CBaseProperty* rect = m_pTemplate->FindProperty("Rect", component);
  if (origin == nullptr || rect == nullptr) return;
  // An anchor set in either direction means the origin is governed by it, so only the size is
  // written below.
  const bool keepOrigin = LevelObjectSyncAnchorIndex(m_pTemplate, "OriginAnchorH", component) > 0 ||
                          LevelObjectSyncAnchorIndex(m_pTemplate, "OriginAnchorV", component) > 0;

  if (property->GetType() != PROPERTY_ENUM) return;
  // Value 0 is the choice of nothing. From 1 on, the values run through modules, frames and
  // animations in that order. With 3 modules, 2 frames and 1 animation, values 1 to 3 are modules,
  // 4 and 5 are frames, 6 is the animation, and 7 matches nothing and changes nothing.
  const int v = property->AsEnum()->GetValueIndex();
  if (v < 1) return;
  const int i = v - 1;
  const int modules = sprite->GetModuleCount(), frames = sprite->GetFrameCount(), anims = sprite->GetAnimCount();
  // A module has no offset of its own, so its origin stays at 0, 0.
  int originX = 0, originY = 0, width = 0, height = 0;
  if (i < modules) {
    width = sprite->GetModuleWidth(i);
    height = sprite->GetModuleHeight(i);
  } else if (i < modules + frames || i < modules + frames + anims) {
    CSprite::Rect16 box;
    if (i < modules + frames) {
      sprite->GetFrameRect(box, i - modules, 0, 0, 0, 0, 0);
    } else {
      // The animation's box: every animation frame's rectangle together.
      const int anim = i - modules - frames;
      box = CSprite::Rect16(0, 0, 0, 0);
      for (int k = 0; k < sprite->GetAnimFrameCount(anim); ++k) {
        CSprite::Rect16 each;
        sprite->GetAFrameRect(each, anim, k, 0, 0, 0, 0, 0);
        // The first rectangle is taken whole; merging it with the zero box would pull the point 0,
        // 0 into the result. Rectangles from (5,5) to (20,20) and from (8,2) to (30,15) give (5,2)
        // to (30,20). An animation without frames keeps the zero box.
        if (k == 0) {
          box = each;
          continue;
        }
        box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, each.UpperLeftCorner.X);
        box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, each.UpperLeftCorner.Y);
        box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, each.LowerRightCorner.X);
        box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, each.LowerRightCorner.Y);
      }
    }
    // The origin is the shift that brings the box's upper left corner to 0, 0: a corner at
    // (-10,-20) gives the origin (10,20).
    originX = -box.UpperLeftCorner.X;
    originY = -box.UpperLeftCorner.Y;
    width = box.getWidth();
    height = box.getHeight();
  } else {
    return;
  }
  if (!keepOrigin) {
    LevelObjectSyncSetPair(origin, originX, originY);
    ApplyProperty(origin);
    NotifyChanged(origin);
  }
  LevelObjectSyncSetPair(rect, width, height);
  ApplyProperty(rect);
  NotifyChanged(rect);
}

// Keeps one capsule for each array element, matched by index, and then copies the element's values
// into it.
void CLevelObject::UpdateCapsules(CBaseProperty* arrayProperty) {
  if (!m_capsulesEnabled || !m_pSceneNode || arrayProperty == nullptr || !arrayProperty->IsArrayProperty()) return;
  const std::vector<CPropertiesContainer*>& elements = arrayProperty->GetElements();
  while (m_capsuleNodes.size() < elements.size()) {
    CCapsuleSceneNodePtr capsule(new CCapsuleSceneNode(-1));
    // The debug mark is set before the capsule joins the scene.
    capsule->setIsDebugObject(true);
    m_capsuleNodes.push_back(capsule);
    m_pSceneNode->addChild(capsule.get());
    capsule->Init();
  }
  // Surplus capsules go from the end: with 5 nodes and 3 elements, nodes 4 and 3 are removed. Each
  // must leave its parent first, because popping the pointer only drops this object's hold on it.
  while (m_capsuleNodes.size() > elements.size()) {
    m_capsuleNodes.back()->remove();
    m_capsuleNodes.pop_back();
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    CCapsuleSceneNode* capsule = m_capsuleNodes[i].get();
    const CPropertiesContainer* element = elements[i];
    // Properties are looked up by name and type, and one that is missing leaves the capsule's
    // present setting alone. A null element therefore changes nothing.
    if (CBaseProperty* radius = FindElementProperty(element, "Radius", PROPERTY_FLOAT))
      capsule->SetRadius(radius->AsFloat()->GetValue());
    if (CBaseProperty* height = FindElementProperty(element, "Height", PROPERTY_FLOAT))
      capsule->SetHeight(height->AsFloat()->GetValue());
    CBaseProperty* linked = FindElementProperty(element, "LinkedNode", PROPERTY_STRING);
    if (linked != nullptr && linked->HasSync(SYNC_NODE) && !linked->AsString()->GetValue().empty()) {
      orvane::scene::ISceneNodePtr node =
          m_pSceneNode->findNodeByName(linked->AsString()->GetValue().utf8_str().data());
      // Under the linked node the capsule follows that node's movement, and the position and
      // rotation set below count relative to it.
      if (node) node->addChild(capsule);
    }
    if (CBaseProperty* visible = FindElementProperty(element, "IsVisible", PROPERTY_BOOL))
      capsule->setVisible(visible->AsBool()->GetValue());
    if (CBaseProperty* position = FindElementProperty(element, "Position", PROPERTY_VECTOR3D))
      capsule->setPosition(position->AsVector3d()->GetValue());
    if (CBaseProperty* rotation = FindElementProperty(element, "Rotation", PROPERTY_VECTOR3D))
      capsule->setRotation(QuaternionFromDegrees(rotation->AsVector3d()->GetValue()));
  }
}

// Shows a sphere as large as the property's radius. A failed load leaves the pointer null, so the
// next call tries again.
void CLevelObject::UpdateRadiusSphere(CBaseProperty* property) {
  if (!m_pSceneNode || property == nullptr) return;
  // The unit sphere of the editor's data, loaded on first use; without it
  // nothing is shown.
  if (!m_pRadiusSphereNode) {
    m_pRadiusSphereNode = LoadColladaScene("Sphere.bdae");
    if (!m_pRadiusSphereNode) return;
    m_pRadiusSphereNode->setIsDebugObject(true);
  }
  // The sphere is kept between calls and joined to the main node again whenever it has no parent.
  if (m_pRadiusSphereNode->getParent() == nullptr) m_pSceneNode->addChild(m_pRadiusSphereNode.get());
  if (property->IsFloat()) {
    const CEditorProperties* settings = CEditorProperties::GetSingleton();
    const float unit = settings != nullptr ? settings->GetUnit() : 1.0f;
    // The radius is scaled by the editor's unit: a value of 2.5 with a unit of 100 gives a scale
    // of 250. Without settings the unit counts as 1.
    const float r = property->AsFloat()->GetValue() * unit;
    m_pRadiusSphereNode->setScale(orvane::core::vector3df(r, r, r));
  }
  // A property that is not a float still shows the sphere, at the scale it already has.
  m_pRadiusSphereNode->setVisible(true);
}

// Adds the icon only if there is none yet, unlike CreateIconBillboard, which replaces an existing
// one. Batch and server runs show no icons.
void CLevelObject::ShowTemplateIcon() {
  wxString icon;
  if (m_pTemplate == nullptr || !m_pTemplate->GetSyncIcon(icon) || IBuiltinObject::IsBatchRun() || IsServerRun())
    return;
  if (m_pSceneNode) {
    // The icon can be the main node itself, when the object had no other node, or a direct child
    // of it; deeper nodes are not searched.
    if (m_pSceneNode->getType() == orvane::scene::ESNT_BILLBOARD) return;
    for (const orvane::scene::ISceneNode& child : m_pSceneNode->getChildren())
      if (child.getType() == orvane::scene::ESNT_BILLBOARD) return;
  }
  CreateIconBillboard();
}

// Every check that can fail comes before the scene is touched, so an icon that cannot be made
// leaves the previous one in place.
void CLevelObject::CreateIconBillboard() {
  if (m_pTemplate == nullptr) return;
  CBaseProperty* icon = m_pTemplate->FindProperty("IconTexture", "Icon");
  if (icon == nullptr) {
    EditorLogError(wxString::Format("OBJECT(%d): the template \"%s\" has SYNC_ICON without \"IconTexture\"", m_id,
                                    m_pTemplate->GetName()));
    return;
  }
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr) return;
  wxString file;
  icon->GetValueString(file);
  orvane::video::CTextureManager* textures = driver->getTextureManager();
  const orvane::video::ITexturePtr texture =
      textures != nullptr && !file.empty() ? textures->getTexture(file.utf8_string().c_str(), nullptr) : nullptr;
  if (!texture) {
    EditorLogError(wxString::Format("OBJECT(%d): the icon texture \"%s\" cannot be loaded", m_id, file));
    return;
  }
  const orvane::video::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_TEXTURED_BLEND, 1,
      orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_TEXTURED_BLEND));
  // 0xFFFF marks that no parameter has been found. The loop ends at the first texture parameter; a
  // null material skips the loop, keeps the mark and leaves through the error below, so
  // setParameter is not reached with it.
  uint16_t textureParameter = 0xFFFF;
  for (uint16_t id = 0; material && id < material->getParameterCount(); ++id) {
    const orvane::video::SShaderParameterDef* definition = material->getParameterDef(id);
    if (definition != nullptr && definition->Type == orvane::video::ESPT_TEXTURE) {
      textureParameter = id;
      break;
    }
  }
  if (textureParameter == 0xFFFF) {
    EditorLogError(wxString::Format("OBJECT(%d): the icon material has no texture parameter", m_id));
    return;
  }
  material->setParameter(textureParameter, 0, texture);
  const orvane::scene::ISceneNodePtr billboard(
      new orvane::scene::CBillboardSceneNode(driver, nullptr, orvane::core::vector3df(0, 0, 0),
                                             orvane::core::dimension2df(100, 100), orvane::video::SColor(0xFFFFFFFF),
                                             orvane::video::SColor(0xFFFFFFFF)));
  static_cast<orvane::scene::CBillboardSceneNode*>(billboard.get())->setMaterial(material);
  // An object without a node uses the billboard as its main node. It then has no parent to hang
  // from, so it goes under the scene's root.
  if (!m_pSceneNode) {
    SetSceneNode(billboard.get());
    if (orvane::scene::CSceneManager* scene = device->GetSceneManager())
      scene->getRootSceneNode()->addChild(billboard.get());
    return;
  }
  // One icon an object: a new one replaces the last.
  for (orvane::scene::ISceneNode& child : m_pSceneNode->getChildren()) {
    if (child.getType() == orvane::scene::ESNT_BILLBOARD) {
      // Removing a child changes the list being walked, so the loop must end here.
      child.remove();
      break;
    }
  }
  m_pSceneNode->addChild(billboard.get());
}
