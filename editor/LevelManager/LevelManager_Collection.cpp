// Object collection for picking, the marker overlay, the statistics text and
// the display switches of the level view.
#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MeshInfoWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/video/CMaterialRendererManager.h"

using orvane::core::aabbox3df;
using orvane::core::position2di;
using orvane::core::rect;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::scene::ISceneNode;
using orvane::scene::MakeNodeType;
using orvane::video::SColor;

// Kept between frames by UseUnlitMaterial. The material is made through one driver, so that driver
// is remembered to notice a change.
struct CLevelManager::SViewDrawState {
  orvane::video::IVideoDriver* driver = nullptr;
  orvane::video::CMaterialPtr unlit;
};

namespace {

const uint32_t kSkyNode = MakeNodeType('s', 'k', 'y', '_');
const uint32_t kNavMeshNode = MakeNodeType('n', 'n', 'a', 'v');
const uint32_t kMeshNode = MakeNodeType('d', 'a', 'e', 'm');
// Markers are squares of 4 pixels around a point; labels stand 13 pixels
// beside the band.
constexpr int kMarkerRadius = 4;
constexpr int kLabelGap = 13;
// Screen points are kept within this before they become integers.
constexpr float kScreenLimit = 1000000.0f;

const SColor kGreen(255, 0, 255, 0);
const SColor kYellow(255, 255, 255, 0);
const SColor kBlack(255, 0, 0, 0);

orvane::video::IVideoDriver* Driver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device ? device->GetVideoDriver() : nullptr;
}

// Null without a device, scene or camera. ActiveViewFrustum passes that on, and
// CollectPickableObject then collects nothing.
orvane::scene::CCameraSceneNode* ActiveCamera() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  return scene ? scene->getActiveCamera().get() : nullptr;
}

// The skin's menu font, which labels the objects.
orvane::gui::IGUIFontPtr LabelFont() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::gui::IGUIEnvironment* environment = device ? device->GetGUIEnvironment() : nullptr;
  const orvane::gui::IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  return skin ? skin->getFont(orvane::gui::EGDF_MENU) : nullptr;
}

// The object's pivot on the screen of the active camera, within the limits;
// false behind the camera.
bool ScreenPointOf(const CLevelObject* object, int& x, int& y) {
  vector3df pivot;
  vector2df screen;
  if (!ProjectToScreen(object->GetPivot(pivot), screen)) return false;
  // Converting a float beyond the int range is undefined in C++, and a pivot close to the camera
  // plane can project very far out. The clamp also leaves room for the marker and label offsets
  // added later.
  x = static_cast<int>(std::clamp(screen.X, -kScreenLimit, kScreenLimit));
  y = static_cast<int>(std::clamp(screen.Y, -kScreenLimit, kScreenLimit));
  return true;
}

void DrawMarker(int x, int y, SColor color) {
  Draw2DRectangle(color, rect<orvane::s32>(x - kMarkerRadius, y - kMarkerRadius, x + kMarkerRadius,
                                           y + kMarkerRadius));
}

// Compares without regard to case and stops at the end of the name: Collide_wall matches, while
// collide fails because its eighth character is missing. A null name is no match. The loop leaves
// out the terminator of the prefix.
bool StartsWithCollide(const char* name) {
  static const char kPrefix[] = "collide_";
  for (size_t i = 0; i + 1 < sizeof(kPrefix); ++i) {
    if (name == nullptr || name[i] == '\0') return false;
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  }
  return true;
}

// The node and its subtree in order, parents first, without recursion.
template <class Visit>
void WalkNodes(ISceneNode* node, Visit visit) {
  std::vector<ISceneNode*> pending{node};
  while (!pending.empty()) {
    ISceneNode* current = pending.back();
    pending.pop_back();
    visit(current);
    // The children are pushed in order and then reversed, so the first one ends on top of the
    // stack: A and B lie as B, A, and A is visited with its whole subtree before B.
    const size_t mark = pending.size();
    for (ISceneNode& child : current->getChildren()) pending.push_back(&child);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  }
}

// Gives a message instead of a list when the scene node or its mesh nodes are missing. Buffers are
// shown with their index in the mesh, so a null buffer leaves a gap in the numbers.
wxString MeshStatistics(const CLevelObject* object) {
  ISceneNode* root = object->GetSceneNode();
  if (root == nullptr) return "Object has no scene node !";
  std::vector<ISceneNode*> meshNodes;
  WalkNodes(root, [&meshNodes](ISceneNode* node) {
    if (node->getType() == kMeshNode) meshNodes.push_back(node);
  });
  if (meshNodes.empty()) return "Object has no mesh nodes !";
  const wxString line = "-------------------------------------------------\n";
  wxString text = "Statistics for object : " + object->GetObjectName() + "\n" + line;
  text << meshNodes.size() << " mesh child nodes\n" << line;
  for (ISceneNode* node : meshNodes) {
    text << "-Child: " << wxString::FromUTF8(node->getName()) << "\n";
    // A mesh node without a mesh lists no buffers.
    const orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node);
    const unsigned count = mesh ? mesh->getMeshBufferCount() : 0;
    for (unsigned b = 0; b < count; ++b) {
      const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(b);
      if (buffer == nullptr) continue;
      const orvane::video::CVertexStreamsPtr& streams = buffer->getVertexStreams();
      const unsigned stride = streams ? streams->getPositionStream().getStride() : 0;
      text << "--Buffer: " << b << " : " << "Vertex count: " << buffer->getVertexCount() << " | " << "Stride: "
           << stride << "\n";
    }
  }
  return text;
}

}  // namespace

// Adds to the collected lists without clearing them, so the caller empties them first, as
// DrawObjectMarkers does. The walk uses the shared m_pickWalk, so this method must not be entered
// again while its loop runs.
void CLevelManager::CollectPickableObjects(CLevelObject* parent, bool byScreen, int templateId) {
  if (parent == nullptr) return;
  // The children of parent and everything below them, in child order;
  // deep trees are walked without recursion.
  std::vector<CLevelObject*>& objects = m_pickWalk;
  // GetAllObjects adds to the vector it is given, so the objects of the last walk have to go
  // first.
  objects.clear();
  GetAllObjects(objects, parent);
  for (CLevelObject* object : objects) CollectPickableObject(object, byScreen, templateId);
}

// Hidden, frozen and sky objects are out in either case. With a template chosen (templateId other
// than -1) the template alone decides, so even a container can be picked. Without one, an object
// that may hold children is passed over unless its template allows canvas selection, it has a
// cinematic, or its node is of the kNavMeshNode type.
bool CLevelManager::IsPickCandidate(const CLevelObject* object, int templateId) {
  const ISceneNode* node = object->GetSceneNode();
  if (node == nullptr || object->IsFrozen() || !object->IsVisible()) return false;
  const uint32_t type = node->getType();
  if (type == kSkyNode) return false;
  const CGameObjectTemplate* objectTemplate = object->GetTemplate();
  if (templateId != -1) return objectTemplate != nullptr && objectTemplate->GetId() == templateId;
  if (!object->AllowsChildren()) return true;
  return (objectTemplate && objectTemplate->IsAllowCanvasSelect()) || object->HasCinematic() || type == kNavMeshNode;
}

const orvane::scene::SViewFrustum* CLevelManager::ActiveViewFrustum() {
  const orvane::scene::CCameraSceneNode* camera = ActiveCamera();
  return camera ? &camera->getViewFrustum() : nullptr;
}

// A box that merely crosses the frustum counts as inside; it is dropped when the test reports it
// as outside.
void CLevelManager::CollectInFrustum(int id, const aabbox3df& worldBox, const orvane::scene::SViewFrustum& frustum) {
  if (orvane::scene::testBoxAgainstFrustumPlanes(worldBox, frustum, 0x3Fu) != orvane::scene::ECR_OUTSIDE)
    m_collectedObjectIds.push_back(id);
}

// By screen, the point and the id are added together, so index m in one list belongs to index m in
// the other, which DrawObjectMarkers relies on. By frustum the ids alone are added, so the two
// ways must not fill the same lists without clearing in between.
void CLevelManager::CollectPickableObject(CLevelObject* object, bool byScreen, int templateId) {
  if (!IsPickCandidate(object, templateId)) return;
  if (byScreen) {
    int x = 0;
    int y = 0;
    if (!ScreenPointOf(object, x, y)) return;
    m_collectedScreenPoints.emplace_back(x, y);
    m_collectedObjectIds.push_back(object->GetId());
    return;
  }
  const orvane::scene::SViewFrustum* frustum = ActiveViewFrustum();
  if (frustum == nullptr) return;
  aabbox3df box;
  GetSceneNodeBox(object->GetSceneNode(), box);
  CollectInFrustum(object->GetId(), box, *frustum);
}

// Makes the material once per driver and reuses it in later frames; another driver, or an earlier
// failure to make it, leads to a new attempt. The world transform is reset because one left over
// from 3D drawing could move what is drawn next.
void CLevelManager::UseUnlitMaterial(orvane::video::IVideoDriver* driver) {
  if (driver == nullptr) return;
  if (!m_viewDrawState) m_viewDrawState = std::make_shared<SViewDrawState>();
  SViewDrawState& state = *m_viewDrawState;
  if (state.driver != driver || !state.unlit) {
    state.driver = driver;
    state.unlit = driver->getMaterialRendererManager()->createMaterialInstance(
        driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured");
  }
  orvane::core::matrix4 identity;
  identity.makeIdentity();
  driver->setTransform(orvane::video::ETS_WORLD, identity);
  if (state.unlit) driver->setMaterial(state.unlit);
}

// Rebuilds the pick lists while it draws: screen points are collected, tested against the band or
// the cursor, and the hits marked yellow and named. m_pickHits holds indices into the collected
// lists, not object ids, so it is valid until those lists are next changed.
void CLevelManager::DrawObjectMarkers(bool bandActive, int bandStartX, int bandStartY, int cursorX, int cursorY) {
  orvane::video::IVideoDriver* driver = Driver();
  if (driver == nullptr) return;
  driver->begin2D();
  UseUnlitMaterial(driver);
  ClearPickState();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  CollectPickableObjects(m_pRoot, true, settings ? settings->GetPickedTemplate() : -1);

  // Without a band the rectangle shrinks to the cursor point, so the label code below can use the
  // same four edges.
  int x1 = cursorX;
  int x2 = cursorX;
  int y1 = cursorY;
  int y2 = cursorY;
  if (bandActive) {
    x1 = bandStartX;
    y1 = bandStartY;
    // A band can be dragged towards smaller coordinates: 100 to 40 becomes 40 to 100, as the range
    // tests need.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
  }
  driver->draw2DLine(position2di(x1, y1), position2di(x2, y1), kGreen);
  driver->draw2DLine(position2di(x2, y1), position2di(x2, y2), kGreen);
  driver->draw2DLine(position2di(x2, y2), position2di(x1, y2), kGreen);
  driver->draw2DLine(position2di(x1, y2), position2di(x1, y1), kGreen);

  for (size_t m = 0; m < m_collectedScreenPoints.size(); ++m) {
    const auto [x, y] = m_collectedScreenPoints[m];
    // Half a marker is added on each side, so touching the square is enough: a band from 40 to 100
    // takes markers with x from 36 to 104.
    const bool hit = bandActive ? (x1 - kMarkerRadius <= x && x <= x2 + kMarkerRadius && y1 - kMarkerRadius <= y &&
                                   y <= y2 + kMarkerRadius)
                                : (std::abs(cursorX - x) <= kMarkerRadius && std::abs(cursorY - y) <= kMarkerRadius);
    if (hit) m_pickHits.push_back(static_cast<int>(m));
    DrawMarker(x, y, hit ? kYellow : kGreen);
  }

  if (const CSelectionManager* selection = CSelectionManager::GetSingleton()) {
    for (const SSelectionEntry& entry : selection->GetSelection()) {
      CLevelObject* object = entry.object;
      // Selected objects are drawn after the markers above, so their framed squares lie on top.
      // Containers are left out here, even if one got a plain marker above through its template.
      if (object->GetSceneNode() == nullptr || object->IsFrozen() || !object->IsVisible() ||
          object->AllowsChildren())
        continue;
      int x = 0;
      int y = 0;
      if (!ScreenPointOf(object, x, y)) continue;
      DrawMarker(x, y, kYellow);
      driver->draw2DLine(position2di(x - 4, y - 4), position2di(x + 4, y - 4), kBlack);
      driver->draw2DLine(position2di(x + 3, y - 4), position2di(x + 3, y + 3), kBlack);
      driver->draw2DLine(position2di(x - 4, y + 3), position2di(x + 3, y + 3), kBlack);
      driver->draw2DLine(position2di(x - 4, y - 4), position2di(x - 4, y + 3), kBlack);
    }
  }

  // The names of the objects hit, beside the band, as green text with a
  // black shadow; without the GUI font there are no labels.
  if (const orvane::gui::IGUIFontPtr font = LabelFont()) {
    // The labels stand on the cursor's side of the band. With a band from (100, 100) to a cursor
    // at (200, 300) neither flag is set: names start at x 213 and, at a height of 12, take y 288,
    // then 276, upwards.
    const bool left = bandActive && x2 != cursorX;
    const bool down = y2 != cursorY;
    int y = cursorY;
    for (int hit : m_pickHits) {
      const CLevelObject* object = GetObjectById(m_collectedObjectIds[hit]);
      if (object == nullptr) continue;
      const wxString& name = object->GetName();
      const orvane::core::dimension2d<orvane::u32> size = font->getDimension(name.wc_str());
      const int width = static_cast<int>(size.Width);
      const int height = static_cast<int>(size.Height);
      const int x = left ? x1 - kLabelGap - width : x2 + kLabelGap;
      if (!down) y -= height;
      const rect<orvane::s32> box(x, y, x + width, y + height);
      font->draw(name.wc_str(), box, kBlack);
      font->draw(name.wc_str(), rect<orvane::s32>(x - 1, y - 1, x - 1 + width, y - 1 + height), kGreen);
      if (down) y += height;
    }
  }
  driver->end2D();
}

// The text is set when the state changes, not on each call. m_statisticsState is 0 for no
// selection, 1 for one object, 2 for several, and -1 after ForgetObject, which matches none of
// them and so forces new text.
void CLevelManager::UpdateObjectStatistics(CMeshInfoText* window) {
  if (window == nullptr) return;
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  const int count = selection ? selection->GetSelectionCount() : 0;
  if (count == 1) {
    const CLevelObject* object = selection->GetFirstSelected();
    if (object == m_pStatisticsObject && m_statisticsState == 1) return;
    m_statisticsState = 1;
    m_pStatisticsObject = object;
    window->SetText(MeshStatistics(object));
  } else if (count > 1) {
    if (m_statisticsState == 2) return;
    m_statisticsState = 2;
    window->SetText("More than one level objects are selected !");
  } else {
    if (m_statisticsState == 0) return;
    m_statisticsState = 0;
    window->SetText("No level objects are selected !");
  }
}

void CLevelManager::ForgetObject(const CLevelObject* object) {
  // Pool addresses come back for new objects: a forgotten object must not
  // look like the one whose statistics are shown.
  if (object == m_pStatisticsObject) {
    m_pStatisticsObject = nullptr;
    m_statisticsState = -1;
  }
  // Link mode would go on holding a pointer to the forgotten object, so it is ended here.
  if (object == m_pLinkObject && m_linkMode) SetAddLinkMode(false);
}

void CLevelManager::ShowCollisionNodes(CLevelObject* object, bool show) {
  if (object) object->ShowCollisionNodes(show);
}

void CLevelManager::ShowOccluderNodes(CLevelObject* object, bool show) {
  if (object) object->ShowOccluderNodes(show);
}

// Switching on does not reveal a navigation node whose object is hidden; switching off hides it in
// either case. The root is left out even when it is passed in.
void CLevelManager::ShowNavMeshNodes(CLevelObject* object, bool show) {
  if (object == nullptr) return;
  std::vector<CLevelObject*> objects{object};
  GetAllObjects(objects, object);
  for (CLevelObject* current : objects) {
    ISceneNode* node = current->GetSceneNode();
    if (current == m_pRoot || node == nullptr) continue;
    const CGameObjectTemplate* objectTemplate = current->GetTemplate();
    if (objectTemplate && objectTemplate->IsNavMesh()) node->setVisible(show && current->IsVisible());
  }
}

void CLevelManager::ShowGeometryNodes(CLevelObject* object, bool show) {
  // Depth first; an invisible object keeps its whole subtree as it is.
  std::vector<CLevelObject*> pending;
  if (object) pending.push_back(object);
  while (!pending.empty()) {
    CLevelObject* current = pending.back();
    pending.pop_back();
    if (!current->IsVisible()) continue;
    if (ISceneNode* node = current->GetSceneNode()) SetGeometryNodeVisible(node, show);
    const CLevelObject::ChildList& children = current->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

// Visibility is set at the highest nodes whose subtree holds no collide_ node. A hidden parent
// hides what is below it, so a parent of collision nodes is just passed through: for a root with
// wall and collide_wall, wall is switched, while the root and collide_wall stay as they are.
void CLevelManager::SetGeometryNodeVisible(ISceneNode* node, bool show) {
  if (node == nullptr) return;
  // Which nodes have a collision node in their subtree (themselves included),
  // children before parents.
  std::vector<ISceneNode*> order;
  WalkNodes(node, [&order](ISceneNode* current) { order.push_back(current); });
  std::unordered_map<const ISceneNode*, bool> hasCollide;
  // The walk lists parents first, so going through it backwards finds the children's answers
  // already in the map.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    bool found = StartsWithCollide((*it)->getName());
    for (ISceneNode& child : (*it)->getChildren()) found = found || hasCollide[&child];
    hasCollide[*it] = found;
  }
  std::vector<ISceneNode*> pending{node};
  while (!pending.empty()) {
    ISceneNode* current = pending.back();
    pending.pop_back();
    if (StartsWithCollide(current->getName())) continue;
    if (!hasCollide[current]) {
      current->setVisible(show);
      continue;
    }
    for (ISceneNode& child : current->getChildren()) pending.push_back(&child);
  }
}

// An unknown kind, missing settings or another text gives 0.
int CLevelManager::GetDisplayType(int kind) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  wxString text;
  if (settings) {
    if (kind == 0) text = settings->GetGeometryDisplayType();
    if (kind == 1) text = settings->GetCollisionDisplayType();
    if (kind == 2) text = settings->GetNavmeshDisplayType();
  }
  if (text == "Wireframe") return 1;
  if (text == "Overlay") return 2;
  return 0;
}

// choice uses the numbers GetDisplayType returns: 1 becomes mode 32, 2 becomes mode 8 and anything
// else 0.
void CLevelManager::ApplyDisplayType(int kind, int choice) {
  const int mode = choice == 1 ? 32 : choice == 2 ? 8 : 0;
  std::vector<CLevelObject*> objects;
  GetAllObjects(objects, m_pRoot);
  for (CLevelObject* object : objects) object->ApplyViewMode(kind, mode);
}

// Without an active canvas the parts count as shown. ExportBatchStreaming asks this before it
// hides them, to know what to restore.
bool CLevelManager::IsCollisionShown() {
  const CLevelCanvas* canvas = GetActiveLevelCanvas();
  return canvas == nullptr || canvas->GetShowCollision();
}

bool CLevelManager::IsOccluderShown() {
  const CLevelCanvas* canvas = GetActiveLevelCanvas();
  return canvas == nullptr || canvas->GetShowOccluder();
}
