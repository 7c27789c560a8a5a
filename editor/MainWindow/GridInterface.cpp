// The window grid: creating it in a scene and taking it out again.
#include "MainWindow/GridInterface.h"

#include <cmath>

#include "Memory/Memory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"

void IGrid::CreateGrid(float cellSize, CCustomSceneManager* sceneManager) {
  orvane::scene::CSceneManager* scene = sceneManager;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (scene == nullptr && device != nullptr && device->GetSceneManager()) scene = &*device->GetSceneManager();
  if (scene == nullptr) return;
  m_grid = EDITOR_NEW CGridSceneNode(-1);
  scene->getRootSceneNode()->addChild(m_grid.get());
  // Cell sizes outside what a u32 holds (and NaN) count as 1.
  const double whole = std::trunc(static_cast<double>(cellSize));
  const orvane::u32 cells = whole >= 1.0 && whole <= 4294967295.0 ? static_cast<orvane::u32>(whole) : 1;
  m_grid->SetGrid(cells, 10000, orvane::video::SColor(128, 200, 200, 200), 5,
                  orvane::video::SColor(255, 190, 255, 190));
}

void IGrid::RemoveGrid() {
  if (!m_grid) return;
  m_grid->remove();
  m_grid = nullptr;
}
