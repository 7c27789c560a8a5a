// The mix-in that gives a window one reference grid in its 3D view: the grid
// node under the root of the window's scene (the render device's by default).
#pragma once

#include "Orvane/SceneNodes/GridSceneNode.h"

class CCustomSceneManager;

class IGrid {
 public:
  IGrid() = default;
  // The grid stays in its scene: windows that do not remove it leave it to
  // their canvas's scene.
  virtual ~IGrid() = default;

  // A grid of cells of the given size (truncated to whole units), 10000 cells
  // wide, under the root of the scene manager (null: the render device's).
  void CreateGrid(float cellSize, CCustomSceneManager* sceneManager = nullptr);
  // Takes the grid out of its scene and forgets it; nothing without one.
  void RemoveGrid();
  // Null without a grid.
  CGridSceneNode* GetGrid() const { return m_grid.get(); }

 private:
  // Holds its own reference, so a scene cleared under the window never
  // leaves it pointing at a destroyed node.
  CGridSceneNodePtr m_grid;
};
