// The geometry builder's tools and its objects.
#include "GeometryBuilder/GeometryBuilderManager.h"

#include <algorithm>
#include <cmath>

#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/core/plane3d.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "tbx/core/assert.h"
#include "tbx/core/event.h"

using orvane::core::line3df;
using orvane::core::vector3df;

namespace {
// Set by the constructor and cleared by the destructor, so GetSingleton returns null while no
// manager exists.
GeometryBuilderManager* sGeometryBuilderManager = nullptr;
// The objects' scene nodes all carry this id.
constexpr orvane::u32 kGeometryNodeId = 1;
}  // namespace

GeometryBuilderManager::GeometryBuilderManager() {
  TBX_ASSERT_MSG(sGeometryBuilderManager == nullptr, "0 == Singleton");
  sGeometryBuilderManager = this;
}

// The pointer is cleared only if it still names this instance: were a second manager made,
// destroying the first would leave the second registered.
GeometryBuilderManager::~GeometryBuilderManager() {
  TBX_ASSERT_MSG(sGeometryBuilderManager != nullptr, "Singleton");
  if (sGeometryBuilderManager == this) sGeometryBuilderManager = nullptr;
  Clear();
}

GeometryBuilderManager* GeometryBuilderManager::GetSingleton() { return sGeometryBuilderManager; }

// The current object is a bare pointer into m_objects, so it is dropped before the objects it may
// point to are freed.
void GeometryBuilderManager::Clear() {
  m_pCurrentGeometryObject = nullptr;
  m_dragging = false;
  m_objects.clear();
}

// Fails without a device, scene manager, active camera or collision manager, and also for a ray of
// no length, which has no direction to pick along. In that last case ray has already been
// overwritten.
bool GeometryBuilderManager::GetMouseRay(int x, int y, line3df& ray) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || !scene->getActiveCamera() || scene->getSceneCollisionManager() == nullptr) return false;
  ray = scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
  return ray.start != ray.end;
}

void GeometryBuilderManager::SendToCamera(const tbx::MouseEvent& event) {
  if (CLevelCanvas* canvas = GetActiveLevelCanvas()) canvas->SendCameraEvent(event);
}

// The tool is looked up anew for each event, so a tool changed between press and release gets the
// release. Without settings the cursor tool is assumed.
void GeometryBuilderManager::OnEvent(const tbx::MouseEvent& event) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  OnEvent(event, settings != nullptr ? settings->GetGeometryMode() : TOOL_CURSOR);
}

void GeometryBuilderManager::OnEvent(const tbx::MouseEvent& event, int tool) {
  const int x = event.mPosition.x;
  const int y = event.mPosition.y;
  const bool left = event.mButton == 0;
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (tool == TOOL_CURSOR) {
        SendToCamera(event);
      } else if (tool == TOOL_RECTANGLE && left) {
        StartRectangle(x, y);
      } else if (tool == TOOL_EXTRUDE && left && m_pCurrentGeometryObject != nullptr) {
        StartExtrude(x, y);
        m_dragging = true;
      }
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (tool == TOOL_CURSOR) {
        SendToCamera(event);
        // The camera gets the release first, so the pick's ray is taken after the camera has
        // handled it.
        if (left) PickObject(x, y);
      } else if (tool == TOOL_RECTANGLE && left) {
        DragRectangle(x, y, true);
      } else if (tool == TOOL_EXTRUDE && left) {
        m_dragging = false;
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      if (tool == TOOL_CURSOR) {
        SendToCamera(event);
      } else if (tool == TOOL_RECTANGLE) {
        // No button is checked here: DragRectangle ignores moves unless the current object is
        // still being created.
        DragRectangle(x, y, false);
      } else if (tool == TOOL_EXTRUDE) {
        // Between drags, moving the mouse keeps picking the object and face under it, and that
        // pick is what the next press extrudes.
        if (m_dragging && m_pCurrentGeometryObject != nullptr) {
          DragExtrude(x, y);
        } else {
          PickObject(x, y);
        }
      }
      break;
    default:
      break;
  }
}

// The old selection goes even when the ray finds no ground, leaving no current object for the
// moves that follow.
void GeometryBuilderManager::StartRectangle(int x, int y) {
  if (m_pCurrentGeometryObject != nullptr) m_pCurrentGeometryObject->Deselect();
  m_pCurrentGeometryObject = nullptr;
  line3df ray;
  vector3df ground;
  if (!GetMouseRay(x, y, ray) || !GroundPoint(ray, ground)) return;
  m_objects.push_back(std::make_unique<GeometryObject>(kGeometryNodeId));
  m_pCurrentGeometryObject = m_objects.back().get();
  m_pCurrentGeometryObject->Create(ground, vector3df(0.0f, 0.0f, 1.0f));
}

bool GeometryBuilderManager::GroundPoint(const line3df& ray, vector3df& ground) {
  const vector3df& S = ray.start;
  const vector3df& E = ray.end;
  // A ray parallel to the ground never meets it.
  if (S.Z == E.Z) return false;
  const float t = S.Z / (S.Z - E.Z);
  const vector3df point(S.X - (S.X - E.X) * t, S.Y - (S.Y - E.Y) * t, 0.0f);
  // A nearly level ray divides by a tiny height difference, which can overflow; ground is left
  // untouched then.
  if (!std::isfinite(point.X) || !std::isfinite(point.Y)) return false;
  ground = point;
  return true;
}

void GeometryBuilderManager::DragRectangle(int x, int y, bool finish) {
  GeometryObject* object = m_pCurrentGeometryObject;
  if (object == nullptr || !object->IsCreating()) return;
  line3df ray;
  if (!GetMouseRay(x, y, ray)) return;
  const orvane::core::plane3df plane(object->GetStart(), object->GetNormal());
  vector3df hit;
  // The end point stays in the plane through the start point. When the ray misses that plane
  // nothing is set, not even by a release.
  if (plane.intersectSegment(ray.start, ray.end, hit)) object->SetEndPoint(hit, finish);
  // Checked only once creation has ended, since a rectangle still being dragged may have no area
  // yet. The object is freed here, so it must not be used afterwards.
  if (finish && !object->IsCreating() && object->IsDegenerate()) RemoveObject(object);
}

void GeometryBuilderManager::RemoveObject(GeometryObject* object) {
  if (m_pCurrentGeometryObject == object) m_pCurrentGeometryObject = nullptr;
  m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                 [object](const std::unique_ptr<GeometryObject>& o) { return o.get() == object; }),
                  m_objects.end());
}

void GeometryBuilderManager::StartExtrude(int x, int y) {
  TBX_ASSERT_MSG(m_pCurrentGeometryObject != nullptr, "m_pCurrentGeometryObject");
  line3df ray;
  if (m_pCurrentGeometryObject == nullptr || !GetMouseRay(x, y, ray)) return;
  m_pCurrentGeometryObject->StartExtrude(ray);
}

void GeometryBuilderManager::DragExtrude(int x, int y) {
  TBX_ASSERT_MSG(m_pCurrentGeometryObject != nullptr, "m_pCurrentGeometryObject");
  line3df ray;
  if (m_pCurrentGeometryObject == nullptr || !GetMouseRay(x, y, ray)) return;
  m_pCurrentGeometryObject->DragExtrude(ray);
}

// Makes the nearest object hit the current one and selects its face; a miss, or no ray, leaves
// nothing selected. On equal distances the earlier object wins: with 8, 5 and 5 the second is
// taken.
void GeometryBuilderManager::PickObject(int x, int y) {
  line3df ray;
  const bool hasRay = GetMouseRay(x, y, ray);
  GeometryObject* best = nullptr;
  GeometryFace* bestFace = nullptr;
  float bestDistance = -1.0f;
  for (const std::unique_ptr<GeometryObject>& object : m_objects) {
    vector3df hit;
    float distance = -1.0f;
    GeometryFace* face = nullptr;
    if (hasRay && object->Pick(ray, hit, distance, face) && (best == nullptr || distance < bestDistance)) {
      best = object.get();
      bestFace = face;
      bestDistance = distance;
    }
    // Every object is deselected, the nearest so far included, so the winner's face can be
    // selected only after the loop.
    object->Deselect();
  }
  m_pCurrentGeometryObject = best;
  if (best != nullptr) best->SelectFace(bestFace);
}
