// The geometry builder of the level view: while the editor is in geometry
// building (edit mode 2), the level canvas hands it every mouse event, and
// the tool of the editor setting "GeometryMode" (0 Cursor, 1 Rectangle,
// 2 Circle, 3 Extrude) drags out rectangles on the ground, picks faces and
// extrudes or pushes and pulls them. The objects live in memory only; the
// manager owns them and frees them when the level is cleared and at exit.
#pragma once

#include <memory>
#include <vector>

#include "GeometryBuilder/GeometryObject.h"
#include "orvane/core/line3d.h"

namespace tbx {
struct MouseEvent;
}

class GeometryBuilderManager {
 public:
  enum ETool { TOOL_CURSOR = 0, TOOL_RECTANGLE = 1, TOOL_CIRCLE = 2, TOOL_EXTRUDE = 3 };

  // Registers the single instance.
  GeometryBuilderManager();
  // Frees the objects and leaves the single instance.
  ~GeometryBuilderManager();
  GeometryBuilderManager(const GeometryBuilderManager&) = delete;
  GeometryBuilderManager& operator=(const GeometryBuilderManager&) = delete;

  static GeometryBuilderManager* GetSingleton();

  // One framework mouse event of the active level canvas, handled by the
  // tool of the editor settings (Cursor without them).
  void OnEvent(const tbx::MouseEvent& event);
  void OnEvent(const tbx::MouseEvent& event, int tool);

  // The mouse position (x, y) in canvas pixels of the active camera.
  void StartRectangle(int x, int y);
  void DragRectangle(int x, int y, bool finish);
  void StartExtrude(int x, int y);
  void DragExtrude(int x, int y);
  void PickObject(int x, int y);

  // Where the line through the ray meets the ground Z = 0, in front of the
  // camera or not; false for a ray parallel to the ground or one that gives
  // no finite point.
  static bool GroundPoint(const orvane::core::line3df& ray, orvane::core::vector3df& ground);

  // Frees every object (their nodes leave the scene).
  void Clear();

  const std::vector<std::unique_ptr<GeometryObject>>& GetObjects() const { return m_objects; }
  GeometryObject* GetCurrentObject() const { return m_pCurrentGeometryObject; }
  bool IsDragging() const { return m_dragging; }

 private:
  // The segment from the active camera into the scene through the canvas
  // point; false without a scene, camera or screen.
  static bool GetMouseRay(int x, int y, orvane::core::line3df& ray);
  // The event goes to the camera of the active level canvas.
  static void SendToCamera(const tbx::MouseEvent& event);
  void RemoveObject(GeometryObject* object);

  std::vector<std::unique_ptr<GeometryObject>> m_objects;
  GeometryObject* m_pCurrentGeometryObject = nullptr;
  bool m_dragging = false;
};
