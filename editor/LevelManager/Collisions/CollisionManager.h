// The registry of the level's collision objects and the segment queries that
// place, snap and drop objects onto the level's geometry.
#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

class ICollisionObject;

class CCollisionManager {
 public:
  CCollisionManager();
  ~CCollisionManager();
  CCollisionManager(const CCollisionManager&) = delete;
  CCollisionManager& operator=(const CCollisionManager&) = delete;

  static CCollisionManager* GetSingleton();

  // Appends the object unless it is already registered. The manager never
  // owns the objects.
  void RegisterObject(ICollisionObject* object);
  // Nothing when the object is not registered.
  void UnregisterObject(ICollisionObject* object);
  bool IsRegistered(const ICollisionObject* object) const;
  int GetObjectCount() const { return static_cast<int>(m_objects.size()); }

  // The registered geometry met first along the segment from start to end,
  // strictly between them. Without a hit, hit is end and triangle unchanged.
  bool GetCollisionPoint(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                         orvane::core::vector3df& hit, orvane::core::triangle3df& triangle) const;
  bool GetCollisionPoint(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                         orvane::core::vector3df& hit) const;
  // Appends every crossing of the whole line through start and end with the
  // registered geometry, object by object in registration order; returns
  // their number (0 when start equals end).
  int GetAllCollisionPoints(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                            std::vector<orvane::core::vector3df>& points) const;

 private:
  // Registration order, with a look-up so registering and leaving stay
  // cheap in levels of many objects.
  std::list<ICollisionObject*> m_objects;
  std::unordered_map<const ICollisionObject*, std::list<ICollisionObject*>::iterator> m_index;
};

// The collision manager, or null.
CCollisionManager* GetCollisionManager();
