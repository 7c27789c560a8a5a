// The terrain's texture pages, drawn flat from above into a render target
// page by page, and the level's minimap, the whole level seen from above;
// both read back and written as image files beside the level. Everything
// the passes change in the editor is put back afterwards.
#include <algorithm>
#include <map>
#include <string>

#include <wx/app.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/GridSceneNode.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/directory.h"
#include "platform/files.h"

using orvane::core::matrix4;
using orvane::core::vector3df;
using orvane::video::CImage;
using orvane::video::CImagePtr;
using orvane::video::ITexturePtr;

namespace {

// The application's main window, else the first main window open, or none.
MainWindow* RttMainWindow() {
  auto* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  if (app != nullptr && app->GetMainWindow() != nullptr) return app->GetMainWindow();
  // A main window made without the application's start-up.
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* main = dynamic_cast<MainWindow*>(window)) return main;
  return nullptr;
}

constexpr orvane::u32 kRttFormatR8G8B8 = 10;
constexpr orvane::u32 kRttFormatR8G8B8A8 = 15;

std::string RttPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The page projection: x from 0 to P, y from 0 at the top to P at the
// bottom, shifted by three eighths of a pixel.
matrix4 RttPageProjection(float pixels) {
  matrix4 m;
  m.makeIdentity();
  const float left = 0, right = pixels, bottom = pixels, top = 0, nearZ = 1, farZ = -1;
  m[0] = 2 / (right - left);
  m[5] = 2 / (top - bottom);
  m[10] = 2 / (nearZ - farZ);
  m[12] = -(right + left) / (right - left);
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = (nearZ + farZ) / (nearZ - farZ);
  m[12] += 0.375f * m[0];
  m[13] += 0.375f * m[5];
  return m;
}

// A render-target texture of the name and size, made anew when the one held
// has another size.
ITexturePtr RttTargetTexture(orvane::video::CTextureManager* textures, ITexturePtr& held, const char* name,
                             int width, int height) {
  if (held && (held->getWidth() != width || held->getHeight() != height)) {
    textures->removeTexture(held.get());
    held.reset();
  }
  if (!held) {
    orvane::video::STextureDesc desc;
    desc.PixelFormat = kRttFormatR8G8B8A8;
    desc.Width = static_cast<orvane::u32>(width);
    desc.Height = static_cast<orvane::u32>(height);
    desc.IsRenderTarget = 1;
    if (ITexturePtr existing = textures->getTexture(std::string(name)))
      textures->removeTexture(existing.get());
    held = textures->addTexture(name, desc, false);
  }
  return held;
}

}  // namespace

// Old pages: "<level>_RTT" ... ".tga" in the folder, matched by name, so
// that no character of the level's name acts as a pattern.
void CTerrain::DeleteRenderedPages(const std::string& folder, const std::string& level) {
  platform::files::DirectoryListing listing;
  if (!listing.Open(folder)) return;
  const std::string prefix = level + "_RTT";
  std::vector<std::string> doomed;
  std::string name;
  bool isDirectory = false;
  while (listing.NextName(name, isDirectory)) {
    if (isDirectory || name.size() < prefix.size() + 4) continue;
    if (name.compare(0, prefix.size(), prefix) == 0 && name.compare(name.size() - 4, 4, ".tga") == 0)
      doomed.push_back(name);
  }
  listing.Close();
  for (const std::string& file : doomed) platform::files::RemoveFile(RttPath(folder, file));
}

namespace {

// The current render target's viewport read back into the image (at least
// as large), rows as the frame buffer holds them: the image's first row is
// its bottom row. False when nothing could be read.
bool ReadFrameInto(const CImagePtr& image) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr || !image || image->getLevelCount() == 0) return false;
  orvane::core::rect<orvane::s32> area = driver->getViewPort();
  // Never past the image.
  area.LowerRightCorner.X = std::min<orvane::s32>(area.LowerRightCorner.X - area.UpperLeftCorner.X,
                                                  static_cast<orvane::s32>(image->getWidth()));
  area.LowerRightCorner.Y = std::min<orvane::s32>(area.LowerRightCorner.Y - area.UpperLeftCorner.Y,
                                                  static_cast<orvane::s32>(image->getHeight()));
  area.UpperLeftCorner = orvane::core::position2d<orvane::s32>(0, 0);
  if (area.getWidth() <= 0 || area.getHeight() <= 0) return false;
  driver->readPixels(area, static_cast<orvane::u8>(kRttFormatR8G8B8A8),
                     static_cast<orvane::s32>(image->getPitch()), 2, 1, image->getData());
  return true;
}

}  // namespace

bool CTerrain::SaveFrameToImageFile(const CImagePtr& image, const wxString& path) {
  if (!ReadFrameInto(image)) return false;
  CImagePtr converted(new CImage(kRttFormatR8G8B8, *image));
  return WriteImageFile(path, converted);
}

bool CTerrain::RenderTextures(const STerrainExportPlace& place) {
  const std::string texturesFolder = RttPath(place.folder, "textures");
  const std::string spritesFolder = RttPath(place.folder, "sprites");
  const std::string minimapPath = RttPath(spritesFolder, place.levelName + "_minimap.tga");
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  orvane::scene::CSceneManager* scene = device != nullptr ? device->GetSceneManager() : nullptr;
  CTiledTerrainSceneNode* node = GetTerrainNode();
  // The null driver (command-line exports) draws nothing: the files on disk
  // are used.
  if (driver == nullptr || driver->getDriverType() == 0 || scene == nullptr || node == nullptr ||
      driver->getTextureManager() == nullptr) {
    if (m_RttDirty)
      EditorLogWarning(wxString::FromUTF8("Export terrain: the pages cannot be rendered here; the files \"" +
                                          place.levelName + "_RTT_*.tga\" in \"" + texturesFolder +
                                          "\" are used and may be stale."));
    EditorLogWarning(wxString::FromUTF8("Export terrain: the minimap cannot be rendered here; \"" +
                                        minimapPath + "\" is left as it is."));
    return true;
  }
  orvane::video::CTextureManager* textures = driver->getTextureManager();
  const orvane::scene::CCameraSceneNodePtr camera = scene->getActiveCamera();
  bool written = true;
  const int P = m_RttTextureSize;
  const int T = m_RttTileSize;
  const int D = GetRttTilesPerPage();
  const int pagesX = GetRttPagesX();
  const int pagesY = GetRttPagesY();

  // Set-up.
  RttTargetTexture(textures, m_RttTexture, "TerrainRTT", P, P);
  const matrix4 pageProjection = RttPageProjection(static_cast<float>(P));
  matrix4 cameraProjection;
  bool cameraOrthogonal = false;
  float cameraAspect = 1;
  float cameraHalfHeight = 1;
  float cameraFar = 1;
  vector3df cameraUp, cameraPosition, cameraTarget;
  if (camera) {
    cameraFar = camera->getFarValue();
    cameraProjection = camera->getProjectionMatrix();
    cameraOrthogonal = camera->isOrthogonal();
    cameraAspect = camera->getAspectRatio();
    cameraHalfHeight = camera->getOrthoHalfHeight();
    cameraUp = camera->getUpVector();
    cameraPosition = camera->getPosition();
    cameraTarget = camera->getTarget();
  }
  const matrix4 driverProjection = driver->getTransform(0);
  const matrix4 driverWorld = driver->getTransform(2);
  const matrix4 driverView = driver->getTransform(1);
  matrix4 identity;
  identity.makeIdentity();
  driver->setTransform(0, pageProjection);
  driver->setTransform(2, identity);
  const int gridDetail = GetGridDetail();
  const bool vertexPaintOnly = IsVertexPaintOnly();
  const bool wireframe = IsWireframe();
  const auto C = static_cast<float>(static_cast<double>(P) / (static_cast<double>(D) * m_TileSize));
  SetGridDetail(0);
  SetVertexPaintOnly(false);
  SetWireframe(false);

  // Pages.
  m_PageProgress.clear();
  if (m_RttDirty && m_RttTexture) {
    node->MarkAllRenderListsDirty();
    m_NormalWinding = false;
    node->onAnimate(10);
    m_NormalWinding = true;
    node->BuildFlatGeometry();
    DeleteRenderedPages(texturesFolder, place.levelName);
    wxProgressDialog* dialog = nullptr;
    if (wxTheApp != nullptr && wxTheApp->IsMainLoopRunning())
      dialog = new wxProgressDialog("Rendering terrain textures...", "Rendering terrain textures...", 100,
                                    RttMainWindow(),
                                    wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                        wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
    CImagePtr page(new CImage(kRttFormatR8G8B8A8, static_cast<orvane::u32>(P), static_cast<orvane::u32>(P)));
    // A page read back is written to its file while the rasteriser draws
    // the next one: on a software renderer the two take turns otherwise.
    wxString pendingPath;
    auto writePending = [&] {
      if (pendingPath.empty()) return;
      CImagePtr converted(new CImage(kRttFormatR8G8B8, *page));
      written = WriteImageFile(pendingPath, converted) && written;
      pendingPath.clear();
    };
    for (int i = 0; i < pagesX && written; ++i)
      for (int j = 0; j < pagesY && written; ++j) {
        const int value = (i * pagesY + j) * 100 / (pagesX * pagesY);
        if (dialog != nullptr) dialog->Update(value, "");
        m_PageProgress.push_back(value);
        orvane::video::IRenderTargetPtr target;
        if (!driver->createRenderTargetFromTexture(target, m_RttTexture) || !target) {
          EditorLogError("Export terrain error: the terrain's pages cannot be rendered into a texture.");
          writePending();
          written = false;
          break;
        }
        driver->pushRenderTarget(target);
        matrix4 view;
        view.makeIdentity();
        view[12] = static_cast<float>(m_Width / 2 - i * D) * m_TileSize * C;
        view[13] = static_cast<float>(m_Height / 2 - j * D) * m_TileSize * C;
        view[0] = C;
        view[5] = C;
        driver->setTransform(1, view);
        driver->clearBuffers(7);
        // Flat tiles stay inside their cells: a tile beside the page's
        // cells ends on its edge, one further off lies wholly outside it.
        // The indices keep the pages' winding.
        m_NormalWinding = false;
        node->WriteIndicesWithin(i * D, i * D + D + 1, j * D, j * D + D + 1);
        m_NormalWinding = true;
        node->render(orvane::scene::renderArgumentToContext(0));
        driver->flush(3);
        writePending();
        if (written && ReadFrameInto(page))
          pendingPath =
              wxString::FromUTF8(RttPath(texturesFolder, place.levelName + "_RTT_" + std::to_string(i) + "_" +
                                                             std::to_string(j) + ".tga"));
        else
          written = false;
        driver->popRenderTarget();
      }
    writePending();
    if (dialog != nullptr) {
      dialog->Update(100, "Done.");
      dialog->Destroy();
    }
    m_PageProgress.push_back(100);
    (void)T;
  }

  // Back to the editor's geometry.
  MarkAllDirty();
  SetVertexPaintOnly(false);
  node->MarkAllRenderListsDirty();
  node->onAnimate(10);

  // Minimap.
  const int mw = std::max(1, m_MinimapResolution.X);
  const int mh = std::max(1, m_MinimapResolution.Y);
  RttTargetTexture(textures, m_MinimapTexture, "MinimapRTT", mw, mh);
  const float E = static_cast<float>(std::max(m_Width, m_Height)) * m_TileSize;
  if (camera) {
    camera->setProjectionMatrix(pageProjection, true);
    camera->setAspectRatio(1.0f);
    camera->setOrthoHalfHeight(E * 0.5f);
    camera->setTarget(vector3df(0, 0, 0));
    camera->setPosition(vector3df(0, 0, E));
    camera->setUpVector(vector3df(0, 1, 0));
    // Seen from E above the origin, the ground lies E away: a view that
    // ends before it shows nothing of the level. The depth reaches as far
    // below the ground as the camera stands above it.
    if (cameraFar < 2 * E) camera->setFarValue(2 * E);
  }
  MainWindow* window = RttMainWindow();
  CGridSceneNode* grid = window != nullptr ? window->GetGrid() : nullptr;
  // The nodes' own flags are kept and put back: a node shown under a hidden
  // parent keeps its flag.
  const bool gridVisible = grid != nullptr && grid->isVisible();
  if (grid != nullptr) grid->setVisible(false);
  std::map<int, bool> visibility;
  if (CLevelManager* level = CLevelManager::GetSingleton()) {
    const CLevelManager::ObjectMap objects = level->GetObjects();
    for (const auto& [id, object] : objects) {
      if (object == nullptr || object->GetSceneNode() == nullptr) continue;
      if (CSelectionSceneNode* selection = object->GetSelectionNode()) selection->setVisible(false);
      bool shown = false;
      if (CGameObjectTemplate* copy = object->GetTemplate();
          copy != nullptr && copy->FindComponent("Visibility") != nullptr) {
        CBaseProperty* property = copy->FindProperty("RenderInMinimap", "Visibility");
        shown = property != nullptr && property->IsBool() && property->AsBool()->GetValue();
      }
      visibility[id] = object->GetSceneNode()->isVisible();
      object->GetSceneNode()->setVisible(shown);
    }
  }
  node->setVisible(true);
  scene->update(10.0f, false);
  if (m_MinimapTexture && driver->beginScene(0)) {
    orvane::video::IRenderTargetPtr target;
    if (driver->createRenderTargetFromTexture(target, m_MinimapTexture) && target) {
      driver->pushRenderTarget(target);
      driver->clearBuffers(7);
      scene->drawAll();
      CImagePtr minimap(
          new CImage(kRttFormatR8G8B8A8, static_cast<orvane::u32>(mw), static_cast<orvane::u32>(mh)));
      written = SaveFrameToImageFile(minimap, wxString::FromUTF8(minimapPath)) && written;
      driver->popRenderTarget();
    } else {
      EditorLogError("Export terrain error: the minimap cannot be rendered into a texture.");
      written = false;
    }
    driver->endScene();
  }

  // Restore.
  node->setVisible(true);
  if (CLevelManager* level = CLevelManager::GetSingleton())
    for (const auto& [id, wasVisible] : visibility) {
      const auto found = level->GetObjects().find(id);
      if (found != level->GetObjects().end() && found->second != nullptr &&
          found->second->GetSceneNode() != nullptr)
        found->second->GetSceneNode()->setVisible(wasVisible);
    }
  if (grid != nullptr) grid->setVisible(gridVisible);
  driver->setTransform(1, driverView);
  driver->setTransform(2, driverWorld);
  driver->setTransform(0, driverProjection);
  if (camera) {
    camera->setProjectionMatrix(cameraProjection, cameraOrthogonal);
    camera->setAspectRatio(cameraAspect);
    camera->setOrthoHalfHeight(cameraHalfHeight);
    camera->setUpVector(cameraUp);
    camera->setPosition(cameraPosition);
    camera->setTarget(cameraTarget);
    camera->setFarValue(cameraFar);
  }
  SetGridDetail(gridDetail);
  SetVertexPaintOnly(vertexPaintOnly);
  SetWireframe(wireframe);
  MarkAllDirty();
  return written;
}
