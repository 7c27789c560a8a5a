// The sprite selection window, its page lists and its preview canvas.
#include "SpriteManager/SpriteManagerWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/aui/auibook.h>
#include <wx/clrpicker.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/regex.h>
#include <wx/srchctrl.h>

#include "Camera/EditorCamera.h"
#include "Components/GridProperties.h"
#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "SpriteManager/SpriteFrameProperty.h"
#include "SpriteManager/SpriteManager.h"
#include "orvane/CLanFactory.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"

namespace {

// The edit mode in which the preview's camera follows the mouse.
constexpr int kSpriteWindowSelectionEditMode = 1;
// The value of WXK_ESCAPE; OnListKeyDown closes the window on it without applying the selection.
constexpr int kSpriteWindowEscapeKey = 27;
// The skin font the preview's label is written in.
constexpr int kSpriteWindowLabelFont = orvane::gui::EGDF_MENU;

// Null when there is no instance or it is not a MainWindow, so the constructor and destructor test
// the result before they register or unregister the window.
MainWindow* SpriteWindowMainWindow() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

// The driver belongs to the editor-wide device rather than to this canvas, which is why
// PrepareView sets its size again before drawing.
orvane::video::IVideoDriver* SpriteWindowDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// A null or inconvertible value counts as entry 0. ApplySelection therefore sees a property
// without a value as already set to 0 and does not write a chosen entry 0 into it.
long SpriteWindowIndexOf(const wxVariant& value) {
  long index = 0;
  if (value.IsNull() || !value.Convert(&index)) return 0;
  return index;
}

// DrawPreview passes the size in sprite pixels, not multiplied by the zoom: a 32 by 16 module
// reads "(32,16)" at whatever zoom.
wxString SpriteWindowSizeLabel(int width, int height) { return wxString::Format("(%d,%d)", width, height); }

}  // namespace

// ---- SpriteListCtrl ----

SpriteListCtrl::SpriteListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxListCtrl(parent, id, pos, size, style, wxDefaultValidator, "listCtrl") {
  // A report list shows its rows in its columns: one, as wide as the list.
  InsertColumn(0, wxEmptyString);
  // The column does not follow the list by itself, so its width is set again with each size event.
  Bind(wxEVT_SIZE, &SpriteListCtrl::OnSize, this);
}

void SpriteListCtrl::OnSize(wxSizeEvent& event) {
  // A collapsed list has a client width of 0; the column still gets 1, a plain positive width.
  SetColumnWidth(0, std::max(GetClientSize().x, 1));
  // Skipping lets the list control do its own size handling as well.
  event.Skip();
}

// A virtual list stores no text and asks for a row when it needs to show it. The answer comes from
// the window's index list for this page, so a row's text follows the filter without being copied.
// The cast away from const is there because wxGetTopLevelParent takes a non-const window.
wxString SpriteListCtrl::OnGetItemText(long item, long) const {
  const auto* window =
      dynamic_cast<const CSpriteManagerWindow*>(wxGetTopLevelParent(const_cast<SpriteListCtrl*>(this)));
  return window != nullptr ? window->GetItemText(m_page, item) : wxString();
}

// ---- SpriteCanvas ----

SpriteCanvas::SpriteCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : COrvaneCanvas(parent, 0, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  orvane::CLanFactory* factory = orvane::CLanFactory::getInstance();
  // Leaving here keeps m_sceneManager null; Init then makes no camera and Render draws nothing.
  if (driver == nullptr || factory == nullptr) return;
  m_sceneManager =
      factory->createSceneManager(boost::intrusive_ptr<orvane::video::IVideoDriver>(driver),
                                  boost::intrusive_ptr<orvane::io::IFileSystem>(device->GetFileSystem()));
}

SpriteCanvas::~SpriteCanvas() {
  // The scene holds the camera; the base must not reach it afterwards.
  ClearCamera();
  m_sceneManager.reset();
}

// Builds the scene's one node, the camera, and needs the scene manager made in the constructor.
// The local pointer keeps the camera alive until addChild hands it to the scene; m_camera is then
// the plain way to reach it. The field of view works out at 75 x 320 / 480 = 50 degrees, passed in
// radians.
void SpriteCanvas::Init(int cameraMode) {
  if (!m_sceneManager) return;
  boost::intrusive_ptr<CEditorCamera> camera(EDITOR_NEW CEditorCamera());
  m_camera = camera.get();
  camera->setPosition(orvane::core::vector3df(100.0f, 100.0f, 100.0f));
  camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  // The field of view of a 480-pixel view of 75 degrees, seen 320 high.
  camera->setFOV(75.0f * 320.0f / 480.0f * orvane::core::DEGTORAD);
  camera->SetControlScheme(5);
  camera->setIsDebugObject(true);
  camera->SetMode(cameraMode);
  CCameraProperties* record = GetCameraProperties();
  camera->BindProperties(record);
  // Without editor settings there is no record, and the far value stays as the camera has it.
  if (record != nullptr) SetCameraFarValue(static_cast<int>(record->GetFarClip().GetValue()));
  m_sceneManager->getRootSceneNode()->addChild(camera.get());
  m_sceneManager->setActiveCamera(camera.get());
}

CCameraProperties* SpriteCanvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr ? settings->GetCameraProperties(0) : nullptr;
}

// The canvas sits in the preview panel and the panel in the window, so the window is two parents
// up. Null when either step fails; callers test for it.
CSpriteManagerWindow* SpriteCanvas::Window() const {
  wxWindow* panel = GetParent();
  return dynamic_cast<CSpriteManagerWindow*>(panel != nullptr ? panel->GetParent() : nullptr);
}

// Gives the shared driver this canvas's client size and makes this canvas's camera the active one.
// Mouse handling and Render both call it first, since another view may have left the driver at its
// own size.
void SpriteCanvas::PrepareView() {
  const wxSize client = GetClientSize();
  if (orvane::video::IVideoDriver* driver = SpriteWindowDriver())
    driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  if (m_sceneManager && m_camera != nullptr) m_sceneManager->setActiveCamera(m_camera);
}

// In the selection edit mode a wheel event reaches both the camera and the zoom; in other modes
// just the zoom. The view is prepared before the camera gets the event, and a redraw is requested
// afterwards for whatever changed.
void SpriteCanvas::OnCanvasMouseEvent(const tbx::MouseEvent& event) {
  PrepareView();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings != nullptr && settings->GetEditMode() == kSpriteWindowSelectionEditMode)
    SendCameraEvent(event);
  // ChangeZoom subtracts the steps, so a positive wheel delta lowers the step count and raises the
  // zoom factor.
  if (event.mType == tbx::IET_MOUSE_WHEEL)
    if (CSpriteManagerWindow* window = Window()) window->ChangeZoom(static_cast<int>(event.mWheelDelta));
  RequestDraw();
}

// Plain movement changes nothing in the preview, so it does not ask for a redraw.
void SpriteCanvas::OnCanvasMouseMove(const tbx::MouseEvent&, bool) {}

void SpriteCanvas::Render() {
  // No paint DC here: the frame step draws outside paint events, where the
  // toolkit allows none; the base's OnPaint opens the one a paint request
  // needs.
  if (!IsRenderingEnabled()) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // The constructor and Init may have left the scene or the camera unset, and the frame step also
  // calls for a canvas that is hidden; in those cases nothing is drawn or swapped.
  if (device == nullptr || !device->GetDevice() || !m_sceneManager || m_camera == nullptr ||
      !IsShownOnScreen())
    return;
  PrepareView();
  const orvane::video::SColor clear = BackgroundClearColour();
  // OnDrawn is handed over as the post-draw step, so the preview lands on top of the cleared
  // scene. The buffers are swapped after that, which shows both together.
  device->Draw(this, m_sceneManager.get(), nullptr, &SpriteCanvas::OnDrawn, clear);
  SwapBuffers();
  NoteDrawn();
}

// The callback is static and gets just the canvas, so it finds its way back to the object, and
// from there to the window, by casts.
void SpriteCanvas::OnDrawn(wxGLCanvas* canvas) {
  const auto* self = dynamic_cast<SpriteCanvas*>(canvas);
  if (CSpriteManagerWindow* window = self != nullptr ? self->Window() : nullptr) window->DrawPreview();
}

// ---- CSpriteManagerWindow ----

CSpriteManagerWindow::CSpriteManagerWindow(wxWindow* parent, wxWindowID id, const wxString&,
                                           const wxArrayString& choices)
    : CSpritesWindowForm(parent, id, "Sprite selection", wxDefaultPosition, wxSize(899, 445),
                         wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_choices(choices) {
  // The sprite must be known before RefillLists runs, because its module, frame and animation
  // counts divide the choices among the pages.
  LoadSprite();
  // The page number has to be set before the lists get rows: OnGetItemText and OnListItemSelected
  // use it to choose the index list.
  for (int page = 0; page < kPageCount; ++page) m_lists[page]->SetPage(page);

  m_canvas =
      new SpriteCanvas(m_previewPanel, kCanvasId, wxDefaultPosition, wxDefaultSize, 0, "Sprite Editor");
  m_canvas->CreateControlCanvas();
  m_canvas->SetSize(m_previewPanel->GetClientSize());
  m_canvas->SetPosition(wxPoint(0, 0));
  // The canvas fills the preview panel as the window is resized.
  m_previewPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // The destructor sets m_canvas to null while the panel still exists, so a late size event
    // finds nothing to resize.
    if (m_canvas != nullptr) m_canvas->SetSize(m_previewPanel->GetClientSize());
    event.Skip();
  });
  // Init comes after the control canvas is created and sized, and before the window is registered
  // for drawing.
  m_canvas->Init(1);

  RefillLists();
  // Registration comes last: from then on the frame step may call Tick, which needs the canvas and
  // lists complete.
  if (MainWindow* main = SpriteWindowMainWindow()) main->SetSpriteWindow(this);
}

CSpriteManagerWindow::~CSpriteManagerWindow() {
  // Unregistering comes first, so that no frame step reaches a window already being taken apart.
  if (MainWindow* main = SpriteWindowMainWindow()) main->ClearSpriteManagerWindow(this);
  // The texture user this window's load counted goes back, while the
  // manager still holds the sprite.
  if (m_holdsTextures && m_sprite != nullptr)
    if (CSpriteManager* sprites = CSpriteManager::GetSingleton())
      if (sprites->FindSprite(m_spritePath.c_str()) == m_sprite) m_sprite->UnloadTextures();
  m_filterExpression.reset();
  // The canvas goes with the preview panel; nothing may draw through it now.
  m_canvas = nullptr;
}

// Loads the sprite named by the last choice and leaves m_sprite null when that fails; the window
// then opens with empty lists. A list of one choice or none has no room for both entry 0 and a
// file name, so nothing is loaded for it.
void CSpriteManagerWindow::LoadSprite() {
  if (m_choices.size() <= 1) return;
  const wxString name = m_choices.Last();
  const std::string path = name.utf8_string();
  if (CSpriteManager* sprites = CSpriteManager::GetSingleton()) {
    // Result 1 alone marks the textures as held, and the destructor gives back just what is
    // marked. The sprite is looked up whatever the result was.
    m_holdsTextures = sprites->LoadSprite(path.c_str(), false, true, sprites->UsesTextSprites()) == 1;
    m_sprite = sprites->FindSprite(path.c_str());
    m_spritePath = path;
  }
  if (name.empty() || m_sprite != nullptr) {
    if (m_sprite == nullptr) return;
    // The 2 stands for entry 0 and the file name. With 3 modules, 2 frames and 1 animation the
    // list should hold 3 + 2 + 1 + 2 = 8 choices. A different count is logged and the sprite is
    // still used; RefillLists keeps its indices within the choices.
    const size_t expected = static_cast<size_t>(m_sprite->GetModuleCount()) + m_sprite->GetFrameCount() +
                            m_sprite->GetAnimCount() + 2;
    if (expected != m_choices.size())
      EditorLogError(
          "Sprite " + name +
          " is out of sync with the .bsprite. Close the editor, rebuild the sprites by running makeData "
          "and try again.");
  } else {
    EditorLogWarning("Couldn't load sprite " + name + " - rebuild the sprites by running makeData");
    // The manager remembers the missing file of its last load only, so it is read here, before
    // another load can replace it.
    const CSpriteManager* sprites = CSpriteManager::GetSingleton();
    if (sprites != nullptr && !sprites->GetMissingFile().empty())
      EditorLogWarning(CSpriteManager::MissingFileMessage(path, sprites->GetMissingFile(), WantedBy()));
  }
}

CLevelObject* CSpriteManagerWindow::WantedBy() const {
  // Opened from a row of an object's property page: the page names the
  // object.
  const auto* grid = dynamic_cast<const wxPropertyGrid*>(GetParent());
  // The grid's current state is the page itself when it is a CGridProperties; with another parent
  // or another kind of page there is no object to name.
  const auto* page = grid != nullptr ? dynamic_cast<const CGridProperties*>(grid->GetState()) : nullptr;
  return page != nullptr ? page->GetLevelObject() : nullptr;
}

void CSpriteManagerWindow::SetOwner(wxSpriteFrameProperty* property, wxPropertyGrid* grid) {
  m_owner = property != nullptr ? property->GetLifeline() : std::weak_ptr<wxSpriteFrameProperty*>();
  m_ownerGrid = grid;
  // A weak reference that is null cannot tell a grid that has been destroyed from one that was
  // never given. This flag keeps the two apart for GetOwner.
  m_hasOwnerGrid = grid != nullptr;
}

// Returns null once the given grid is destroyed or the property's lifeline has expired.
// ApplySelection asks again each time instead of keeping the pointer.
wxSpriteFrameProperty* CSpriteManagerWindow::GetOwner() const {
  if (m_hasOwnerGrid && !m_ownerGrid) return nullptr;
  const std::shared_ptr<wxSpriteFrameProperty*> owner = m_owner.lock();
  return owner ? *owner : nullptr;
}

// The two kinds of match differ in case: the filter "run" compiles and also finds "Run_01", while
// "[ru" does not compile and is looked for exactly as typed.
bool CSpriteManagerWindow::MatchesFilter(const wxString& text) const {
  if (m_filter.empty()) return true;
  if (m_filterExpression) return m_filterExpression->Matches(text);
  return text.find(m_filter) != wxString::npos;
}

// Rebuilds the index lists, then the rows and highlights. With 3 modules, 2 frames and 1
// animation, page 0 gets choices 0 to 3, page 1 gets 4 and 5, page 2 gets 6, and 7 is the file
// name. Entry 0 is listed with the modules and is filtered like them. Without a sprite the lists
// are empty.
void CSpriteManagerWindow::RefillLists() {
  m_moduleIndices.clear();
  m_frameIndices.clear();
  m_animIndices.clear();
  if (m_sprite != nullptr) {
    const int modules = m_sprite->GetModuleCount();
    const int frames = m_sprite->GetFrameCount();
    const int anims = m_sprite->GetAnimCount();
    // The last choice is the sprite's file name: no list reaches it, whatever
    // counts a stale choice list was made for.
    const int end = static_cast<int>(m_choices.size()) - 1;
    // The upper limit is the smaller of the section's end and the file name's index, so too short
    // a choice list cuts sections off instead of being read past its end. An empty choice list
    // makes the limit -1 and nothing is added.
    const auto fill = [&](std::vector<int>& indices, int first, int last) {
      for (int index = first; index < std::min(last, end); ++index)
        if (MatchesFilter(m_choices[index])) indices.push_back(index);
    };
    fill(m_moduleIndices, 0, modules + 1);
    fill(m_frameIndices, modules + 1, modules + 1 + frames);
    fill(m_animIndices, modules + 1 + frames, modules + 1 + frames + anims);
  }
  for (int page = 0; page < kPageCount; ++page) {
    SpriteListCtrl* list = m_lists[page];
    const std::vector<int>& indices = GetPageIndices(page);
    // The new count is set before rows are highlighted, because the chosen entry's row number
    // refers to the new index list.
    list->SetItemCount(static_cast<long>(indices.size()));
    // A filter moves entries to other rows: the highlighted row stays the
    // chosen entry, or no row is highlighted while that entry is hidden.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    // A choice belongs to one page's section, so at most one list finds it. Hiding the chosen
    // entry removes its highlight but leaves m_selection, so OK still applies it.
    const auto chosen = std::find(indices.begin(), indices.end(), m_selection);
    if (m_selection >= 0 && chosen != indices.end())
      list->SetItemState(static_cast<long>(chosen - indices.begin()), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->Refresh();
  }
}

const std::vector<int>& CSpriteManagerWindow::GetPageIndices(int page) const {
  if (page == 0) return m_moduleIndices;
  if (page == 2) return m_animIndices;
  return m_frameIndices;
}

// Rows are positions in the filtered list, selections are positions in m_choices. With frame
// indices 4 and 5, row 1 is choice 5. The toolkit's -1 for "no row" comes through as -1.
int CSpriteManagerWindow::ChoiceIndex(int page, long item) const {
  const std::vector<int>& indices = GetPageIndices(page);
  if (item < 0 || static_cast<size_t>(item) >= indices.size()) return -1;
  const int index = indices[static_cast<size_t>(item)];
  return static_cast<size_t>(index) < m_choices.size() ? index : -1;
}

wxString CSpriteManagerWindow::GetItemText(int page, long item) const {
  const int index = ChoiceIndex(page, item);
  return index >= 0 ? m_choices[static_cast<size_t>(index)] : wxString();
}

// An empty notebook reports -1, which must not be used to index m_lists.
int CSpriteManagerWindow::GetCurrentPage() const {
  const int page = m_notebook->GetSelection();
  return page >= 0 && page < kPageCount ? page : 0;
}

// Label and selection are set together from one index, so row -1 clears both.
void CSpriteManagerWindow::SelectRow(int page, long item) {
  const int index = ChoiceIndex(page, item);
  m_selectionLabel = index >= 0 ? m_choices[static_cast<size_t>(index)] : wxString();
  m_selection = index;
}

// Entry 0 is a real choice and can be written; a selection of -1 is not. The value goes in as a
// long, the type SpriteWindowIndexOf reads back. An equal value is left alone, so the property
// sees no needless change.
void CSpriteManagerWindow::ApplySelection() {
  wxSpriteFrameProperty* owner = GetOwner();
  // Nothing chosen leaves the property's value as it was.
  if (owner == nullptr || m_selection < 0) return;
  if (SpriteWindowIndexOf(owner->GetValue()) != m_selection)
    owner->SetValue(wxVariant(static_cast<long>(m_selection)));
}

void CSpriteManagerWindow::ChangeZoom(int steps) {
  // The subtraction is done in a wider type, so a large step count cannot overflow before the
  // clamp. From 0, two steps forward give -2; from -9, more steps forward stay at -9.
  const long long zoom = static_cast<long long>(m_zoomSteps) - steps;
  m_zoomSteps = static_cast<int>(std::clamp<long long>(zoom, kMinZoomSteps, kMaxZoomSteps));
}

double CSpriteManagerWindow::ZoomFactor(int zoomSteps) {
  // Steps 0 give 1, steps 10 give 0.5 and steps -9 give 10. Raising lower values to -9 keeps the
  // divisor above zero.
  return 1.0 / (std::max(zoomSteps, kMinZoomSteps) * 0.1 + 1.0);
}

int CSpriteManagerWindow::GridSpacing(int zoomSteps, int width) {
  // At steps 0 the spacing is 20 and at -9 it is 200, or 150 in a canvas 300 wide. Far zoomed out
  // the product truncates to 0; the lower limit of 1 matters because DrawPreview advances its grid
  // loop by this value, which would not end with 0.
  const int spacing = static_cast<int>(20.0 * ZoomFactor(zoomSteps));
  return std::max(1, std::min(spacing, width / 2));
}

void CSpriteManagerWindow::RenderCanvas() {
  if (m_canvas != nullptr) m_canvas->Render();
}

// Paints in layers: background, grid, the selected module or frame, then the size label. After
// begin2D there is no early return, so end2D is reached even when the sprite, skin or font is
// missing.
void CSpriteManagerWindow::DrawPreview() {
  orvane::video::IVideoDriver* driver = SpriteWindowDriver();
  if (driver == nullptr) return;
  const wxSize size = m_canvas != nullptr ? m_canvas->GetClientSize() : wxSize(0, 0);
  const int width = size.x;
  const int height = size.y;
  driver->begin2D();

  const wxColour background = m_colourPicker->GetColour();
  const orvane::video::SColor fill(255, background.Red(), background.Green(), background.Blue());
  const orvane::video::SColor corners[4] = {fill, fill, fill, fill};
  driver->get2DMaterial(nullptr, true);
  // No texture and an empty source rectangle are passed; the quad takes its look from the four
  // equal corner colours.
  driver->draw2DImageQuad(orvane::core::rect<orvane::s32>(0, 0, width, height),
                          orvane::core::rect<orvane::s32>(0, 0, 0, 0), corners, nullptr);

  const double zoom = ZoomFactor(m_zoomSteps);
  // The width sets the spacing in both directions, which keeps the grid cells square.
  const int spacing = GridSpacing(m_zoomSteps, width);
  const orvane::video::SColor green(255, 0, 255, 0);
  // Lines at the centre and every spacing to either side of it.
  const auto drawLines = [spacing](int extent, const auto& line) {
    // An extent of 100 with spacing 20 has its centre at 50 and offsets 0, 20 and 40, giving lines
    // at 50, 30, 70, 10 and 90. The test for 0 keeps the centre line from being drawn twice. An
    // extent of 0 draws none.
    const int centre = extent / 2;
    for (int offset = 0; offset < centre; offset += spacing) {
      line(centre - offset);
      if (offset != 0) line(centre + offset);
    }
  };
  drawLines(width, [&](int x) {
    driver->draw2DLine(orvane::core::position2d<orvane::s32>(x, 0),
                       orvane::core::position2d<orvane::s32>(x, height), green);
  });
  drawLines(height, [&](int y) {
    driver->draw2DLine(orvane::core::position2d<orvane::s32>(0, y),
                       orvane::core::position2d<orvane::s32>(width, y), green);
  });

  wxString label;
  // Entry 0 and "nothing chosen" (-1) show just the background and grid.
  if (m_selection > 0 && m_sprite != nullptr) {
    // The clip object lives until the end of this block, so it is gone before the label is drawn.
    CSpriteClipScope clip(1, orvane::core::rect<orvane::s32>(0, 0, width, height));
    const int modules = m_sprite->GetModuleCount();
    // The page decides how the selection is turned back into a sprite index; OnPageChanged keeps
    // the two in step.
    switch (GetCurrentPage()) {
      case 0: {
        // Choice 0 comes before the module names, so choice 1 is module 0.
        const int module = m_selection - 1;
        if (module >= modules) break;
        const int w = m_sprite->GetModuleWidth(module);
        const int h = m_sprite->GetModuleHeight(module);
        m_sprite->DrawModule(module, static_cast<float>((width - static_cast<int>(w * zoom)) / 2),
                             static_cast<float>((height - static_cast<int>(h * zoom)) / 2), 0, 255);
        label = SpriteWindowSizeLabel(w, h);
        break;
      }
      case 1: {
        // Reverses the layout of RefillLists: with 3 modules, choice 4 is frame 0. A result
        // outside the sprite's frames, as a stale choice list can give, is skipped.
        const int frame = m_selection - modules - 1;
        if (frame < 0 || frame >= m_sprite->GetFrameCount()) break;
        CSprite::Rect16 r;
        m_sprite->GetFrameRect(r, frame, 0, 0, 0, 0, 0);
        const int w = r.getWidth();
        const int h = r.getHeight();
        // A frame's rectangle need not start at its origin, so its corner is subtracted: a
        // rectangle starting at (-10, -20) moves the paint position 10 right and 20 down.
        m_sprite->PaintFrame(frame, (width - static_cast<int>(w * zoom)) / 2 - r.UpperLeftCorner.X,
                             (height - static_cast<int>(h * zoom)) / 2 - r.UpperLeftCorner.Y, 0, 255);
        label = SpriteWindowSizeLabel(w, h);
        break;
      }
      // The animations page has no preview and leaves the label empty.
      default:
        break;
    }
  }

  if (!label.empty()) {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    orvane::gui::IGUIEnvironment* environment = device != nullptr ? device->GetGUIEnvironment() : nullptr;
    const orvane::gui::IGUISkinPtr skin = environment != nullptr ? environment->getSkin() : nullptr;
    // Each step may yield null; the label is then left out and the rest of the preview stays.
    const orvane::gui::IGUIFontPtr font = skin ? skin->getFont(kSpriteWindowLabelFont) : nullptr;
    if (font) {
      const std::wstring text = label.ToStdWstring();
      const orvane::core::dimension2d<orvane::u32> extent = font->getDimension(text.c_str());
      orvane::core::rect<orvane::s32> area(10, 10, 10 + static_cast<orvane::s32>(extent.Width),
                                           10 + static_cast<orvane::s32>(extent.Height));
      // The black text goes first and the red one over it, one pixel up and to the left, so the
      // black shows as a shadow that keeps the label readable on most backgrounds.
      font->draw(text.c_str(), area, orvane::video::SColor(255, 0, 0, 0));
      area -= orvane::core::position2d<orvane::s32>(1, 1);
      font->draw(text.c_str(), area, orvane::video::SColor(255, 255, 0, 0));
    }
  }
  driver->end2D();
}

// ---- Handlers ----

void CSpriteManagerWindow::OnMouseWheel(wxMouseEvent& event) {
  // Rotation is counted in units of the wheel delta, commonly 120: a rotation of -240 is -2 steps,
  // and one smaller than the delta truncates to 0. The test for zero guards the division.
  const int delta = event.GetWheelDelta();
  if (delta != 0) ChangeZoom(event.GetWheelRotation() / delta);
}

void CSpriteManagerWindow::OnSearchText(wxCommandEvent&) {
  const wxString text = m_searchCtrl->GetValue();
  // An unchanged text would give the same rows, so the expression and lists are not rebuilt.
  if (text == m_filter) return;
  m_filter = text;
  // The old expression is dropped before the new text is compiled; if compiling fails, none is
  // left and MatchesFilter falls back to the literal search.
  m_filterExpression.reset();
  if (!text.empty()) {
    auto expression = std::make_unique<wxRegEx>();
    // A text that is no valid expression is matched literally: the toolkit's
    // complaint about it is not shown.
    wxLogNull quiet;
    if (expression->Compile(text, wxRE_ICASE)) m_filterExpression = std::move(expression);
  }
  RefillLists();
}

void CSpriteManagerWindow::OnSearchCancel(wxCommandEvent&) {
  if (m_filter.empty()) return;
  m_filter.clear();
  // ChangeValue sends no text event, so OnSearchText does not run and the lists are refilled here.
  m_searchCtrl->ChangeValue(wxEmptyString);
  m_filterExpression.reset();
  RefillLists();
}

void CSpriteManagerWindow::OnOK(wxCommandEvent&) {
  ApplySelection();
  Close();
}

void CSpriteManagerWindow::OnPageChanged(wxAuiNotebookEvent& event) {
  int page = event.GetSelection();
  if (page < 0 || page >= kPageCount) page = 0;
  // The selection becomes the row highlighted on the new page, or none. This keeps DrawPreview
  // from reading a module's choice as a frame.
  SelectRow(page, m_lists[page]->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CSpriteManagerWindow::OnListKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == kSpriteWindowEscapeKey) {
    Close();
    return;
  }
  // Arrows, Tab and other keys outside printable ASCII, and combinations with Ctrl or Alt, go on
  // to the list. Shift is not counted by HasModifiers, so capitals can be typed.
  if (code < 32 || code > 126 || event.HasModifiers()) {
    event.Skip();
    return;
  }
  // Key codes of letters are upper case; the letter typed is lower case
  // unless Shift is held.
  wxChar typed = static_cast<wxChar>(code);
  if (wxIsalpha(typed) && !event.ShiftDown()) typed = static_cast<wxChar>(wxTolower(typed));
  // Typing in a list extends the search text while the list keeps the focus.
  m_searchCtrl->AppendText(wxString(typed));
}

void CSpriteManagerWindow::OnListDoubleClick(wxMouseEvent& event) {
  const int page = GetCurrentPage();
  int flags = 0;
  const long item = m_lists[page]->HitTest(event.GetPosition(), flags);
  // A double click beside the rows must not apply an earlier selection and close the window.
  if (item < 0 || (flags & wxLIST_HITTEST_ONITEM) == 0) {
    event.Skip();
    return;
  }
  // The row under the pointer is selected here directly, so what is applied does not depend on an
  // earlier selection event.
  SelectRow(page, item);
  ApplySelection();
  Close();
}

void CSpriteManagerWindow::OnListItemSelected(wxListEvent& event) {
  const auto* list = dynamic_cast<const SpriteListCtrl*>(event.GetEventObject());
  // The page comes from the list that sent the event, since RefillLists can highlight a row in a
  // list that is not on the current page.
  SelectRow(list != nullptr ? list->GetPage() : GetCurrentPage(), event.GetIndex());
}
