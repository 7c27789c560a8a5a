// The behaviour behind a built-in component of a level object (a navigation
// mesh, a navigation space, ...): it owns the editor scene node that shows the
// part and turns the component's property values into the node's settings.
#pragma once

#include <wx/string.h>

#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

class CBaseProperty;
class CGameObjectTemplate;
class CLevelObject;

class IBuiltinObject {
 public:
  virtual ~IBuiltinObject() = default;
  IBuiltinObject(const IBuiltinObject&) = delete;
  IBuiltinObject& operator=(const IBuiltinObject&) = delete;

  // Applies one property value of the owner; every kind ignores null and
  // names it does not know.
  virtual void OnPropertyChanged(CBaseProperty* property) = 0;
  virtual orvane::scene::ISceneNodePtr GetSceneNode() const { return nullptr; }
  virtual void SetOwner(CLevelObject* owner) { m_pOwner = owner; }
  // Called after SetOwner.
  virtual void Init() {}

  void SetOwnerId(int id) { m_ownerId = id; }
  int GetOwnerId() const { return m_ownerId; }
  void SetTemplate(CGameObjectTemplate* pTemplate) { m_pTemplate = pTemplate; }
  CGameObjectTemplate* GetTemplate() const { return m_pTemplate; }
  CLevelObject* GetOwner() const { return m_pOwner; }
  void SetComponentName(const wxString& name) { m_componentName = name; }
  const wxString& GetComponentName() const { return m_componentName; }
  // The property belongs to this object's component, directly or inside an
  // element of one of its array properties.
  bool OwnsProperty(const CBaseProperty* property) const;

  // Builds one part for each built-in component of the object's template,
  // in component order, sets each up from the template's values of its own
  // component and appends it to the object. SetOwner and Init are the
  // object's to call.
  static void CreateBuiltinObjects(CLevelObject* object);
  // The colour the template's "BuiltinColors" component gives the label of
  // the enumeration's current value; opaque red when there is none.
  orvane::video::SColor GetTypeColor(CBaseProperty* property) const;

  // An "empty" node of the render device's scene carrying the owner's id, in
  // the scene root; a plain empty node without a scene.
  static orvane::scene::ISceneNodePtr CreateAnchorNode(int ownerId);
  // The render device's scene root; null without one.
  static orvane::scene::ISceneNode* GetSceneRoot();
  // The editor runs from the command line, without a window to show to.
  static bool IsBatchRun();

 protected:
  explicit IBuiltinObject(int ownerId) : m_ownerId(ownerId), m_pTemplate(nullptr), m_pOwner(nullptr) {}
  // Hangs the part's node below the scene root of the render device, when
  // the device has a scene.
  static void AddToSceneRoot(orvane::scene::ISceneNode* node);
  // The corners (W/2, H/2, 0), (-W/2, H/2, 0), (-W/2, -H/2, 0), (W/2, -H/2, 0)
  // of a portal quad, transformed.
  static void MakePortalCorners(float width, float height, const orvane::core::matrix4& transform,
                                orvane::core::vector3df corners[4]);
  // The first object up from start (start included) whose parent is the
  // level root and which allows children; null when there is none.
  static CLevelObject* FindAreaObject(CLevelObject* start);

 private:
  int m_ownerId;
  CGameObjectTemplate* m_pTemplate;
  CLevelObject* m_pOwner;
  wxString m_componentName;
};
