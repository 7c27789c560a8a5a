// The UV mapper: loading the source image, the working and committed sets,
// painting, the mouse grabs and "Apply".
#include "EffectsWindow/PSPropertiesUVMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PSPropertiesParticle.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/ITexture.h"

namespace {

// Lets the user edit texture coordinate sets over a picture of the emitter's texture. Prepare
// loads the image and the emitter's sets; text fields and mouse drags then change the working
// sets, and ApplySets limits the current one, commits them and writes them to the emitter. A set
// is six floats: left, bottom, right, top for a rectangle, or three u, v pairs for a triangle.
// Painting and hit testing share PanelX and PanelY, while TextureU and TextureV turn mouse
// positions back into coordinates. Triangle mode has to be chosen before Prepare, which reads the
// emitter by it.
constexpr int kGrabReach = 3;
// Smaller grid sizes, zero and negative ones included, are raised to this, which bounds the number
// of lines Render draws.
constexpr int kMinGridSize = 5;
// From this effects version on, rectangles are read from the animation region and written to it as
// well as to the UV rectangle.
constexpr int32_t kSecondRectVersion = 0x20015;
// The particle types whose sets are edited as three points instead of a rectangle.
constexpr int kTriangleTypes[] = {3, 4, 5};

bool IsTriangleType(int32_t type) {
  return std::find(std::begin(kTriangleTypes), std::end(kTriangleTypes), type) != std::end(kTriangleTypes);
}

// Without an effects manager the answer is the threshold itself, so the animation region is used.
int32_t EffectsVersion() {
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  return manager != nullptr ? manager->GetVersion() : kSecondRectVersion;
}

// A panel coordinate of any float, kept far inside the int range.
int ToPixel(double value) {
  if (!std::isfinite(value)) return 0;
  // Casting a double outside the int range is undefined, and the limit of 1.0e9 leaves room for
  // the origin that PanelX and PanelY add.
  return static_cast<int>(std::trunc(std::clamp(value, -1.0e9, 1.0e9)));
}

// The width and height a TGA header gives; false when the file is too
// short to hold the header or, uncompressed, the pixels it announces (the
// toolkit would fill the missing ones with whatever it finds).
bool ReadTgaSize(const std::string& path, int& width, int& height) {
  // Opening at the end makes tellg give the file size; the position then goes back to the start
  // for the header.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  unsigned char header[18] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) return false;
  // TGA stores its sizes as 16-bit numbers, low byte first.
  width = header[12] | (header[13] << 8);
  height = header[14] | (header[15] << 8);
  const int type = header[2];
  if (type == 2 || type == 3) {
    const std::streamoff palette =
        static_cast<std::streamoff>(header[5] | (header[6] << 8)) * ((header[7] + 7) / 8);
    // Bits per pixel are rounded up to whole bytes, so 15 bits count as 2. A 64 by 64 image at 24
    // bits needs 12288 pixel bytes, and with the 18-byte header at least 12306 in all, more with
    // an image ID or a palette.
    const std::streamoff pixels = static_cast<std::streamoff>(width) * height * ((header[16] + 7) / 8);
    if (size < static_cast<std::streamoff>(sizeof(header)) + header[0] + palette + pixels) return false;
  }
  return true;
}

float ClampUnit(float value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also becomes
  // 0.
  if (!(value > 0.0f)) return 0.0f;
  return value >= 1.0f ? 1.0f : value;
}

// Projects the point onto the segment and limits the projection to its ends. For (5, 2) against
// (0, 0) to (10, 0), t is 0.5 and the result 4. A segment of no length gives the distance to a.
// The fraction is cut off, so callers compare with whole squared pixels.
int64_t SquaredDistanceToSegment(const wxPoint& p, const wxPoint& a, const wxPoint& b) {
  const double abx = b.x - a.x, aby = b.y - a.y;
  const double length = abx * abx + aby * aby;
  double t = length > 0.0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = p.x - (a.x + t * abx), dy = p.y - (a.y + t * aby);
  return static_cast<int64_t>(dx * dx + dy * dy);
}

// The sign tells on which side of the line from o to a the point b lies; 0 means on the line. The
// factors are widened before multiplying so that large panel coordinates don't overflow an int.
int64_t Cross(const wxPoint& o, const wxPoint& a, const wxPoint& b) {
  return static_cast<int64_t>(a.x - o.x) * (b.y - o.y) - static_cast<int64_t>(a.y - o.y) * (b.x - o.x);
}

// A point is inside when the three cross products don't have mixed signs, which works for either
// winding and counts the border as inside. Two equal corners are refused first, because otherwise
// every point on the remaining line would pass.
bool InsideTriangle(const wxPoint& p, const wxPoint& a, const wxPoint& b, const wxPoint& c) {
  if (a == b || b == c || c == a) return false;
  const int64_t d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

void DrawCentredSquare(wxDC& dc, const wxPoint& centre, int size) {
  // Integer halving centres odd sizes exactly: size 5 covers two pixels on either side of the
  // centre.
  dc.DrawRectangle(centre.x - size / 2, centre.y - size / 2, size, size);
}

void DrawCross(wxDC& dc, const wxPoint& centre) {
  // DrawLine leaves out its end point, so ending at +6 gives arms of five pixels on both sides.
  dc.DrawLine(centre.x - 5, centre.y, centre.x + 6, centre.y);
  dc.DrawLine(centre.x, centre.y - 5, centre.x, centre.y + 6);
}

}  // namespace

PSPropertiesUVMapping::PSPropertiesUVMapping(PSPropertiesParticle* page)
    : UVMapping(page, 1014, "UV Mapper", wxDefaultPosition, wxSize(997, 744),
                wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_page(page) {
  // The default set spans the whole image: as a rectangle from 0 to 1 both ways, as a triangle the
  // points (0, 0), (1, 1) and (1, 0).
  m_working[0] = {0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
  m_committed = m_working;
  // wxAutoBufferedPaintDC, used in OnViewPaint, requires this background style on the window it
  // paints.
  m_panelView->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_zoomSelection = m_choiceZoom->GetSelection();
  const cindel::CEmitterInstancePtr emitter = m_page != nullptr ? m_page->GetEmitter() : nullptr;
  const int sets = emitter ? std::clamp(emitter->getTextureCoordinatesSets(), 1, kSetCount) : 1;
  for (int i = 2; i <= sets; ++i) m_choiceSet->Append(wxString::Format("%d", i));
  // Prepare picks its getters by this mode, so it has to be settled here, before the sets are
  // read.
  SetTriangleMode(emitter && IsTriangleType(emitter->ParticlesType));
  RefreshFields();
}

// Does nothing without an emitter. An image that can't be loaded doesn't stop the sets from being
// read.
void PSPropertiesUVMapping::Prepare() {
  const cindel::CEmitterInstancePtr emitter = m_page != nullptr ? m_page->GetEmitter() : nullptr;
  if (!emitter) return;
  const orvane::video::CMaterialPtr material = emitter->getMaterial(0);
  if (material && material->getMaterialRenderer()) {
    const orvane::u16 id = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_TEXTURE);
    orvane::video::ITexture* texture = nullptr;
    // The id 0xFFFF is taken as no texture parameter; the image is then left as it was.
    if (id != 0xFFFF && material->getParameter(id, 0, texture) && texture != nullptr)
      LoadTexture(texture->getName());
  }
  // The setters below refresh the fields from the current set, so the index has to be valid before
  // the loop.
  m_current = 0;
  m_setCount = std::clamp(emitter->getTextureCoordinatesSets(), 1, kSetCount);
  const bool second = EffectsVersion() >= kSecondRectVersion;
  for (int i = 0; i < m_setCount; ++i) {
    float uv[6] = {};
    if (m_triangles) {
      emitter->getUVSet(i, uv);
      SetTriangleSet(i, {uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]});
    } else {
      // Stored as left x, left y, right x, right y: the corners are
      // (left x, right y) and (right x, left y).
      if (second)
        emitter->getAnimationRegion(i, uv);
      else
        emitter->getUVSet(i, uv);
      // The y values swap places, since a set keeps bottom before top. Stored values 0.1, 0.2,
      // 0.5, 0.6 become left 0.1, bottom 0.6, right 0.5, top 0.2; ApplySets swaps them back.
      SetRectSet(i, uv[0], uv[3], uv[2], uv[1]);
    }
  }
  m_choiceSet->SetSelection(0);
  RefreshFields();
}

// Maps a converted texture to its source image: "data/_textures_win32/fx/smoke.pvx" becomes
// "data/textures/fx/smoke.tga". Everything from the first ".pvx" on is replaced, and the match is
// case-sensitive. Other names come back unchanged, folder included.
std::string PSPropertiesUVMapping::SourceImageName(const std::string& fullName) {
  std::string name = fullName;
  const size_t pvx = name.find(".pvx");
  if (pvx == std::string::npos) return name;
  name.replace(pvx, std::string::npos, ".tga");
  const std::string folder = "_textures_win32";
  const size_t at = name.find(folder);
  if (at != std::string::npos) name.replace(at, folder.size(), "textures");
  return name;
}

bool PSPropertiesUVMapping::LoadTexture(const std::string& name) {
  if (wxImage::FindHandler(wxBITMAP_TYPE_TGA) == nullptr) wxInitAllImageHandlers();
  CEditorFileSystem* files = GetEditorFileSystem();
  const std::string fullName = files != nullptr ? files->getAbsolutePath(name.c_str()) : name;
  // If the file system gives an empty full name, the name is used as it came.
  const std::string path = SourceImageName(fullName.empty() ? name : fullName);
  int width = 0, height = 0;
  // The header is checked before the toolkit decodes the file, so short files and sides over the
  // limit are refused without allocating the image.
  if (!ReadTgaSize(path, width, height) || width <= 0 || height <= 0 || width > kMaxScaledSide ||
      height > kMaxScaledSide)
    return false;
  wxImage image;
  {
    // Keeps the toolkit from reporting a failed load to the user; the caller gets false instead.
    wxLogNull quiet;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_TGA) || !image.IsOk()) return false;
  }
  // The members change from here on, after the last failure return, so a failed load leaves the
  // former image in place.
  m_texture = image;
  const int w = image.GetWidth(), h = image.GetHeight();
  // The pixels needn't be cleared, as the loop below writes all three channels of each one. An
  // image without alpha comes out white, meaning opaque.
  m_alpha.Create(w, h, false);
  const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
  unsigned char* grey = m_alpha.GetData();
  for (int64_t i = 0, n = static_cast<int64_t>(w) * h; i < n; ++i) {
    const unsigned char a = alpha != nullptr ? alpha[i] : 255;
    grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = a;
  }
  m_zoomSelection = wxNOT_FOUND;
  RebuildScaledBitmaps();
  return true;
}

// An index out of range is ignored. Slots 4 and 5, which a rectangle doesn't use, keep their
// values.
void PSPropertiesUVMapping::SetRectSet(int index, float x0, float y0, float x1, float y1) {
  if (index < 0 || index >= kSetCount) return;
  Set& set = m_committed[static_cast<size_t>(index)];
  set[0] = x0;
  set[1] = y0;
  set[2] = x1;
  set[3] = y1;
  // Copies the whole array, so edits of other sets that weren't applied yet are lost as well.
  m_working = m_committed;
  RefreshFields();
}

void PSPropertiesUVMapping::SetTriangleSet(int index, const Set& values) {
  if (index < 0 || index >= kSetCount) return;
  m_committed[static_cast<size_t>(index)] = values;
  m_working = m_committed;
  RefreshFields();
}

void PSPropertiesUVMapping::SetTriangleMode(bool triangles) {
  m_triangles = triangles;
  m_panelControls->GetSizer()->Show(m_sizerBorders, !triangles, true);
  m_panelControls->GetSizer()->Show(m_sizerPoints, triangles, true);
  // Showing or hiding the sizers doesn't move anything by itself; the layout gives the freed space
  // to the visible group.
  m_panelControls->Layout();
}

// Fills both field groups from the same slots, though one group is hidden. ChangeValue sends no
// text event, so refreshing during a drag doesn't set off handlers.
void PSPropertiesUVMapping::RefreshFields() {
  const Set& set = m_working[static_cast<size_t>(m_current)];
  auto show = [](wxTextCtrl* field, float value) { field->ChangeValue(wxString::Format("%f", value)); };
  show(m_textLeft, set[0]);
  show(m_textBottom, set[1]);
  show(m_textRight, set[2]);
  show(m_textTop, set[3]);
  show(m_textP1U, set[0]);
  show(m_textP1V, set[1]);
  show(m_textP2U, set[2]);
  show(m_textP2V, set[3]);
  show(m_textP3U, set[4]);
  show(m_textP3V, set[5]);
}

// Reads the zoom entry as a whole percentage, with 100 for no selection or other text. At 250, a
// 256-pixel side becomes 640.
void PSPropertiesUVMapping::RebuildScaledBitmaps() {
  long percent = 100;
  const int selection = m_choiceZoom->GetSelection();
  if (selection == wxNOT_FOUND || !m_choiceZoom->GetString(static_cast<unsigned>(selection)).ToLong(&percent))
    percent = 100;
  const double zoom = static_cast<double>(percent) * 0.01;
  if (m_texture.IsOk()) {
    const double w = m_texture.GetWidth() * zoom, h = m_texture.GetHeight() * zoom;
    // A zoom of zero or less, or one that makes a side too long, is refused before m_zoom changes.
    // The choice goes back to the last accepted entry, so that it agrees with the bitmaps still in
    // use.
    if (!(zoom > 0.0) || w > kMaxScaledSide || h > kMaxScaledSide) {
      if (m_zoomSelection != wxNOT_FOUND) m_choiceZoom->SetSelection(m_zoomSelection);
      return;
    }
    // Scaling needs at least one pixel a side: 3 pixels at 25 percent would be cut to 0.
    const int sw = std::max(1, static_cast<int>(w)), sh = std::max(1, static_cast<int>(h));
    m_scaledTexture = wxBitmap(m_texture.Scale(sw, sh, wxIMAGE_QUALITY_NORMAL));
    m_scaledAlpha = wxBitmap(m_alpha.Scale(sw, sh, wxIMAGE_QUALITY_NORMAL));
  }
  m_zoom = zoom;
  m_zoomSelection = selection;
}

// Ends a pan in progress too; the zoom stays as it is.
void PSPropertiesUVMapping::ResetView() {
  m_origin = wxPoint(0, 0);
  m_panOffset = wxPoint(0, 0);
  m_panning = false;
}

wxSize PSPropertiesUVMapping::ImageSize() const {
  return m_texture.IsOk() ? m_texture.GetSize() : wxSize(kBareSide, kBareSide);
}

wxSize PSPropertiesUVMapping::ScaledSize() const {
  // The bitmap's own size is preferred because its sides were cut to whole pixels and kept at 1 or
  // more.
  if (m_scaledTexture.IsOk()) return m_scaledTexture.GetSize();
  const wxSize size = ImageSize();
  return wxSize(static_cast<int>(size.x * m_zoom), static_cast<int>(size.y * m_zoom));
}

// Rounds to a whole image pixel before zooming, so shapes sit on pixel borders at high zoom. With
// a width of 256, a zoom of 2 and u at 0.3, 76.8 rounds to 77 and the result is 154 past the
// origin.
int PSPropertiesUVMapping::PanelX(float u) const {
  const double pixel = std::trunc(static_cast<double>(ImageSize().x) * u + 0.5);
  return Origin().x + ToPixel(pixel * m_zoom);
}

int PSPropertiesUVMapping::PanelY(float v) const {
  const double pixel = std::trunc(static_cast<double>(ImageSize().y) * v + 0.5);
  return Origin().y + ToPixel(pixel * m_zoom);
}

// Goes back from the panel without rounding to image pixels. Positions off the image give values
// outside 0 to 1.
double PSPropertiesUVMapping::TextureU(int x) const { return (x - Origin().x) / (ImageSize().x * m_zoom); }
double PSPropertiesUVMapping::TextureV(int y) const { return (y - Origin().y) / (ImageSize().y * m_zoom); }

// A text that isn't a whole number gives 0, which means no grid. At zoom 2, "16" gives 32 panel
// pixels, while "2" is raised to 5 and gives 10.
double PSPropertiesUVMapping::GridStep() const {
  long size = 0;
  if (!m_textGridSize->GetValue().ToLong(&size)) return 0.0;
  return static_cast<double>(std::max<long>(size, kMinGridSize)) * m_zoom;
}

// Sorts the sides by where they appear and remembers which slot each came from, so a mirrored
// rectangle can still be grabbed by the edge the user sees. On a 100-pixel image with left 0.8 and
// right 0.2, x0 is 20 and belongs to slot 2, x1 is 80 and belongs to slot 0.
PSPropertiesUVMapping::SSides PSPropertiesUVMapping::RectSides() const {
  const Set& set = m_working[static_cast<size_t>(m_current)];
  const int left = PanelX(set[0]), right = PanelX(set[2]);
  const int bottom = PanelY(set[1]), top = PanelY(set[3]);
  SSides sides{};
  // On a tie the first side takes Right (or Bottom).
  const bool leftFirst = left < right;
  sides.x0 = std::min(left, right);
  sides.x1 = std::max(left, right);
  sides.valueX0 = leftFirst ? 0 : 2;
  sides.valueX1 = leftFirst ? 2 : 0;
  const bool topFirst = top < bottom;
  sides.y0 = std::min(top, bottom);
  sides.y1 = std::max(top, bottom);
  sides.valueY0 = topFirst ? 3 : 1;
  sides.valueY1 = topFirst ? 1 : 3;
  return sides;
}

wxPoint PSPropertiesUVMapping::TrianglePoint(int point) const {
  const Set& set = m_working[static_cast<size_t>(m_current)];
  return wxPoint(PanelX(set[static_cast<size_t>(2 * point)]),
                 PanelY(set[static_cast<size_t>(2 * point + 1)]));
}

// Draws back to front: image, shape, image border, grid. The shape comes from the working set, so
// edits show before they are applied.
void PSPropertiesUVMapping::Render(wxDC& dc, const wxSize& area) {
  dc.SetBackground(wxBrush(wxColour(50, 50, 50)));
  dc.Clear();
  const wxPoint origin = Origin();
  const wxBitmap& shown = m_alphaOnly ? m_scaledAlpha : m_scaledTexture;
  if (m_texture.IsOk() && shown.IsOk()) dc.DrawBitmap(shown, origin.x, origin.y, false);
  (void)area;

  dc.SetPen(wxPen(*wxWHITE, 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  if (!m_triangles) {
    const SSides s = RectSides();
    // The added 1 puts the right and bottom outlines on x1 and y1 themselves, where FindGrab looks
    // for them.
    dc.DrawRectangle(s.x0, s.y0, s.x1 - s.x0 + 1, s.y1 - s.y0 + 1);
    const Set& set = m_working[static_cast<size_t>(m_current)];
    const wxPoint leftBottom(PanelX(set[0]), PanelY(set[1]));
    // The larger square marks the left-bottom corner, which tells the orientation of a mirrored
    // rectangle.
    DrawCentredSquare(dc, leftBottom, 5);
    for (const wxPoint& corner :
         {wxPoint(PanelX(set[0]), PanelY(set[3])), wxPoint(PanelX(set[2]), PanelY(set[1])),
          wxPoint(PanelX(set[2]), PanelY(set[3]))})
      DrawCentredSquare(dc, corner, 3);
    const wxPoint centre((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2);
    DrawCentredSquare(dc, centre, 5);
    DrawCross(dc, centre);
  } else {
    const wxPoint p1 = TrianglePoint(0), p2 = TrianglePoint(1), p3 = TrianglePoint(2);
    dc.DrawLine(p1, p2);
    dc.DrawLine(p2, p3);
    dc.DrawLine(p3, p1);
    // The sizes 7, 5 and 3 tell points 1, 2 and 3 apart.
    DrawCentredSquare(dc, p1, 7);
    DrawCentredSquare(dc, p2, 5);
    DrawCentredSquare(dc, p3, 3);
    const wxPoint centroid((p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3);
    DrawCentredSquare(dc, centroid, 5);
    DrawCross(dc, centroid);
  }

  const wxSize scaled = ScaledSize();
  dc.SetPen(wxPen(*wxBLACK, 1));
  dc.DrawRectangle(origin.x, origin.y, scaled.x, scaled.y);

  const double step = GridStep();
  // A step of 0 would keep the loops below from ending.
  if (step > 0.0) {
    dc.SetPen(wxPen(*wxRED, 1));
    // Adding in double keeps fractional steps from drifting: size 5 at 25 percent steps by 1.25
    // and draws at 0, 1, 2, 3 and 5 past the origin.
    for (double x = origin.x; x < origin.x + scaled.x; x += step)
      dc.DrawLine(static_cast<int>(x), origin.y, static_cast<int>(x), origin.y + scaled.y);
    for (double y = origin.y; y < origin.y + scaled.y; y += step)
      dc.DrawLine(origin.x, static_cast<int>(y), origin.x + scaled.x, static_cast<int>(y));
  }
}

// Asks for a repaint without erasing; the drawing happens later, in OnViewPaint.
void PSPropertiesUVMapping::Redraw() { m_panelView->Refresh(false); }

// Decides what a press takes hold of, from the smallest target to the largest: corner or point,
// edge, inside, and otherwise a new shape. The result is kept as slot numbers for OnViewMotion.
void PSPropertiesUVMapping::FindGrab(const wxPoint& at) {
  Set& set = m_working[static_cast<size_t>(m_current)];
  m_grabX = m_grabY = m_grabIndex = -1;
  m_newShapeMoved = false;
  if (!m_triangles) {
    const SSides s = RectSides();
    const struct {
      int x, y, valueX, valueY;
    } corners[] = {{s.x0, s.y0, s.valueX0, s.valueY0},
                   {s.x0, s.y1, s.valueX0, s.valueY1},
                   {s.x1, s.y0, s.valueX1, s.valueY0},
                   {s.x1, s.y1, s.valueX1, s.valueY1}};
    // Corners come before edges because a press near a corner can be within reach of an edge as
    // well.
    for (const auto& corner : corners)
      if (std::abs(at.x - corner.x) <= kGrabReach && std::abs(at.y - corner.y) <= kGrabReach) {
        m_grab = EGrab::Corner;
        m_grabX = corner.valueX;
        m_grabY = corner.valueY;
        return;
      }
    const bool betweenY = at.y > s.y0 && at.y<s.y1, betweenX = at.x> s.x0 && at.x < s.x1;
    // The chain sets one axis at most, and the other stays at -1, so an edge drag changes a single
    // value.
    if (betweenY && std::abs(at.x - s.x0) <= kGrabReach)
      m_grabX = s.valueX0;
    else if (betweenY && std::abs(at.x - s.x1) <= kGrabReach)
      m_grabX = s.valueX1;
    else if (betweenX && std::abs(at.y - s.y0) <= kGrabReach)
      m_grabY = s.valueY0;
    else if (betweenX && std::abs(at.y - s.y1) <= kGrabReach)
      m_grabY = s.valueY1;
    if (m_grabX >= 0 || m_grabY >= 0) {
      m_grab = EGrab::Edge;
      return;
    }
    if (betweenX && betweenY) {
      m_grab = EGrab::Move;
      return;
    }
    m_grab = EGrab::NewShape;
    // The new rectangle starts with no size at the pressed point, replacing the current working
    // set at once. A new triangle waits for the first movement instead.
    set[0] = set[2] = static_cast<float>(TextureU(at.x));
    set[1] = set[3] = static_cast<float>(TextureV(at.y));
    RefreshFields();
    m_panelView->SetCursor(wxCursor(wxCURSOR_CROSS));
    return;
  }
  const wxPoint points[] = {TrianglePoint(0), TrianglePoint(1), TrianglePoint(2)};
  for (int i = 0; i < 3; ++i)
    if (std::abs(at.x - points[i].x) <= kGrabReach && std::abs(at.y - points[i].y) <= kGrabReach) {
      m_grab = EGrab::Point;
      m_grabIndex = i;
      return;
    }
  for (int i = 0; i < 3; ++i)
    if (SquaredDistanceToSegment(at, points[i], points[(i + 1) % 3]) < 9) {
      m_grab = EGrab::TriangleEdge;
      m_grabIndex = i;
      return;
    }
  m_grab = InsideTriangle(at, points[0], points[1], points[2]) ? EGrab::Move : EGrab::NewShape;
}

// Tests in the same order and with the same reach as FindGrab, so the cursor announces what a
// press would grab. A change to one has to be made in the other.
void PSPropertiesUVMapping::SetCursorFor(const wxPoint& at) {
  wxStockCursor cursor = wxCURSOR_ARROW;
  if (!m_triangles) {
    const SSides s = RectSides();
    auto near = [&](int x, int y) {
      return std::abs(at.x - x) <= kGrabReach && std::abs(at.y - y) <= kGrabReach;
    };
    const bool betweenY = at.y > s.y0 && at.y<s.y1, betweenX = at.x> s.x0 && at.x < s.x1;
    if (near(s.x0, s.y0) || near(s.x1, s.y1))
      cursor = wxCURSOR_SIZENWSE;
    else if (near(s.x0, s.y1) || near(s.x1, s.y0))
      cursor = wxCURSOR_SIZENESW;
    else if (betweenY && (std::abs(at.x - s.x0) <= kGrabReach || std::abs(at.x - s.x1) <= kGrabReach))
      cursor = wxCURSOR_SIZEWE;
    else if (betweenX && (std::abs(at.y - s.y0) <= kGrabReach || std::abs(at.y - s.y1) <= kGrabReach))
      cursor = wxCURSOR_SIZENS;
    else if (betweenX && betweenY)
      cursor = wxCURSOR_SIZING;
  } else {
    const wxPoint points[] = {TrianglePoint(0), TrianglePoint(1), TrianglePoint(2)};
    bool hand = false;
    for (int i = 0; i < 3; ++i)
      hand = hand ||
             (std::abs(at.x - points[i].x) <= kGrabReach && std::abs(at.y - points[i].y) <= kGrabReach) ||
             SquaredDistanceToSegment(at, points[i], points[(i + 1) % 3]) < 9;
    if (hand)
      cursor = wxCURSOR_HAND;
    else if (InsideTriangle(at, points[0], points[1], points[2]))
      cursor = wxCURSOR_SIZING;
  }
  m_panelView->SetCursor(wxCursor(cursor));
}

void PSPropertiesUVMapping::ApplySets() {
  Set& current = m_working[static_cast<size_t>(m_current)];
  // A rectangle uses the first four slots, so the last two are left alone.
  const int clamped = m_triangles ? 6 : 4;
  for (int i = 0; i < clamped; ++i)
    current[static_cast<size_t>(i)] = ClampUnit(current[static_cast<size_t>(i)]);
  m_committed = m_working;
  // Without an emitter the sets are still committed in the mapper, but nothing is written out.
  const cindel::CEmitterInstancePtr emitter = m_page != nullptr ? m_page->GetEmitter() : nullptr;
  if (emitter) {
    emitter->setTextureCoordinatesSets(m_setCount);
    const bool second = EffectsVersion() > 0x20014;
    for (int i = 0; i < m_setCount; ++i) {
      const Set& set = m_committed[static_cast<size_t>(i)];
      if (m_triangles) {
        emitter->setUVSet(i, set[0], set[1], set[2], set[3], set[4], set[5]);
        continue;
      }
      // Left, top, right, bottom: the order Prepare takes apart when it reads a rectangle.
      const orvane::core::rectf rect(set[0], set[3], set[2], set[1]);
      emitter->setUVRect(i, rect);
      if (second) emitter->setAnimationRegion(i, rect);
    }
    // Runs once, after the loop has written the regions of all sets.
    if (!m_triangles && second) emitter->recomputeAnimationUVs();
  }
  // Shows the values after limiting, which can differ from what was typed or dragged.
  RefreshFields();
  Redraw();
}

// Takes the number at the start of the text, so "0.5abc" stores 0.5 and "abc" keeps the old value.
// Values outside 0 to 1 are accepted here.
void PSPropertiesUVMapping::StoreField(wxTextCtrl* field, int index) {
  const std::string text = field->GetValue().utf8_string();
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The bound lies below the largest float, so the cast can't overflow: "1e39" is refused.
  if (end != text.c_str() && std::isfinite(value) && std::fabs(value) <= 3.0e38)
    m_working[static_cast<size_t>(m_current)][static_cast<size_t>(index)] = static_cast<float>(value);
  Redraw();
}

void PSPropertiesUVMapping::OnLeftKillFocus(wxFocusEvent& event) {
  StoreField(m_textLeft, 0);
  event.Skip();
}
void PSPropertiesUVMapping::OnBottomKillFocus(wxFocusEvent& event) {
  StoreField(m_textBottom, 1);
  event.Skip();
}
void PSPropertiesUVMapping::OnRightKillFocus(wxFocusEvent& event) {
  StoreField(m_textRight, 2);
  event.Skip();
}
void PSPropertiesUVMapping::OnTopKillFocus(wxFocusEvent& event) {
  StoreField(m_textTop, 3);
  event.Skip();
}
// The point fields write the same slots as the rectangle fields, with P1 in 0 and 1, P2 in 2 and
// 3, and P3 in 4 and 5.
void PSPropertiesUVMapping::OnP1UKillFocus(wxFocusEvent& event) {
  StoreField(m_textP1U, 0);
  event.Skip();
}
void PSPropertiesUVMapping::OnP1VKillFocus(wxFocusEvent& event) {
  StoreField(m_textP1V, 1);
  event.Skip();
}
void PSPropertiesUVMapping::OnP2UKillFocus(wxFocusEvent& event) {
  StoreField(m_textP2U, 2);
  event.Skip();
}
void PSPropertiesUVMapping::OnP2VKillFocus(wxFocusEvent& event) {
  StoreField(m_textP2V, 3);
  event.Skip();
}
void PSPropertiesUVMapping::OnP3UKillFocus(wxFocusEvent& event) {
  StoreField(m_textP3U, 4);
  event.Skip();
}
void PSPropertiesUVMapping::OnP3VKillFocus(wxFocusEvent& event) {
  StoreField(m_textP3V, 5);
  event.Skip();
}

void PSPropertiesUVMapping::OnSetChoice(wxCommandEvent& event) {
  const int selected = m_choiceSet->GetSelection();
  // No selection (-1) keeps the current set. Edits of the set being left stay in the working
  // array.
  if (selected >= 0 && selected < m_setCount) m_current = selected;
  RefreshFields();
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnNewSet(wxCommandEvent& event) {
  if (m_setCount < kSetCount) {
    // The old count is also the index of the new set. With two sets, the current one is copied to
    // index 2, which becomes current and is listed as "3". At the limit nothing happens.
    m_working[static_cast<size_t>(m_setCount)] = m_working[static_cast<size_t>(m_current)];
    m_current = m_setCount;
    ++m_setCount;
    m_choiceSet->Append(wxString::Format("%d", m_setCount));
    m_choiceSet->SetSelection(m_current);
    RefreshFields();
    Redraw();
  }
  event.Skip();
}

void PSPropertiesUVMapping::OnRemoveSet(wxCommandEvent& event) {
  // The last remaining set can't be removed, so the current index stays valid.
  if (m_choiceSet->GetCount() >= 2 && m_setCount >= 2) {
    // Closes the gap by moving the later sets down one place. The emitter keeps its sets until the
    // next ApplySets.
    for (int i = m_current; i + 1 < kSetCount; ++i)
      m_working[static_cast<size_t>(i)] = m_working[static_cast<size_t>(i + 1)];
    --m_setCount;
    m_choiceSet->Clear();
    for (int i = 1; i <= m_setCount; ++i) m_choiceSet->Append(wxString::Format("%d", i));
    // Removing the last of three sets leaves index 2 out of range, so the second becomes current;
    // otherwise the following set takes the removed one's place.
    m_current = std::min(m_current, m_setCount - 1);
    m_choiceSet->SetSelection(m_current);
    RefreshFields();
    Redraw();
  }
  event.Skip();
}

void PSPropertiesUVMapping::OnResetPosition(wxCommandEvent& event) {
  ResetView();
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnZoomWheel(wxMouseEvent& event) {
  // The choice changes its entry after the wheel event is handled.
  CallAfter([this] {
    RebuildScaledBitmaps();
    Redraw();
  });
  event.Skip();
}

void PSPropertiesUVMapping::OnZoomChoice(wxCommandEvent& event) {
  RebuildScaledBitmaps();
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnShowAlphaOnly(wxCommandEvent& event) {
  m_alphaOnly = m_checkBoxShowAlpha->GetValue();
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnGridSizeText(wxCommandEvent& event) {
  // The size isn't stored: GridStep reads the text again at each paint.
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnApply(wxCommandEvent& event) {
  ApplySets();
  event.Skip();
}

// Left empty, without Skip, so the toolkit doesn't erase the panel first; Render clears it anyway
// and an extra erase would flicker.
void PSPropertiesUVMapping::OnViewEraseBackground(wxEraseEvent&) {}

void PSPropertiesUVMapping::OnViewLeaveWindow(wxMouseEvent& event) {
  // Drops a pan that wasn't finished inside the panel, leaving the origin where it was before.
  m_panOffset = wxPoint(0, 0);
  m_panning = false;
  m_panelView->SetCursor(wxCursor(wxCURSOR_ARROW));
  event.Skip();
}

void PSPropertiesUVMapping::OnViewLeftDown(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  const wxPoint origin = Origin();
  const wxSize scaled = ScaledSize();
  // Presses count only with an image loaded and on it, borders included, so handles lying off the
  // image can't be grabbed there.
  if (m_texture.IsOk() && at.x >= origin.x && at.y >= origin.y && at.x <= origin.x + scaled.x &&
      at.y <= origin.y + scaled.y) {
    FindGrab(at);
    // The first movement measures its step from here.
    m_last = at;
    m_dragging = true;
    Redraw();
  }
  event.Skip();
}

void PSPropertiesUVMapping::OnViewLeftUp(wxMouseEvent& event) {
  m_grab = EGrab::Idle;
  if (m_dragging) {
    Redraw();
    m_dragging = false;
  }
  event.Skip();
}

void PSPropertiesUVMapping::OnViewMotion(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  // Both the flag and the held button are required, so a flag left behind by a release the panel
  // didn't get moves nothing.
  if (m_panning && event.RightIsDown()) {
    // Measured from where the button went down, not added up per event, so no rounding builds up.
    m_panOffset = at - m_panStart;
    Redraw();
    event.Skip();
    return;
  }
  if (!m_dragging) {
    SetCursorFor(at);
    event.Skip();
    return;
  }
  Set& set = m_working[static_cast<size_t>(m_current)];
  const float u = static_cast<float>(TextureU(at.x)), v = static_cast<float>(TextureV(at.y));
  // The step since the last position, in texture units: 8 pixels at zoom 2 on a 256-pixel width is
  // 8 / 512, or 0.015625.
  const float du = static_cast<float>((at.x - m_last.x) / (ImageSize().x * m_zoom));
  const float dv = static_cast<float>((at.y - m_last.y) / (ImageSize().y * m_zoom));
  switch (m_grab) {
    case EGrab::Corner:
    case EGrab::Edge:
      // The grabbed value follows the mouse itself, not its step. The slot was fixed at the press,
      // so dragging left past right mirrors the rectangle instead of switching sides.
      if (m_grabX >= 0) set[static_cast<size_t>(m_grabX)] = u;
      if (m_grabY >= 0) set[static_cast<size_t>(m_grabY)] = v;
      if (m_grab == EGrab::Edge) m_last = at;
      break;
    // The shape may leave the image while it moves. ApplySets cuts it then: a rectangle moved to
    // -0.1 to 0.3 becomes 0 to 0.3.
    case EGrab::Move:
      if (m_triangles) {
        for (int i = 0; i < 3; ++i) {
          set[static_cast<size_t>(2 * i)] += du;
          set[static_cast<size_t>(2 * i + 1)] += dv;
        }
      } else {
        set[0] += du;
        set[2] += du;
        set[1] += dv;
        set[3] += dv;
      }
      m_last = at;
      break;
    case EGrab::NewShape:
      if (!m_triangles) {
        set[0] = set[2] = u;
        set[1] = set[3] = v;
        // The first movement sets the starting corner, then turns the grab into a corner drag of
        // right and top, while left and bottom stay put.
        m_grab = EGrab::Corner;
        m_grabX = 2;
        m_grabY = 3;
      } else if (!m_newShapeMoved) {
        for (int i = 0; i < 3; ++i) {
          set[static_cast<size_t>(2 * i)] = u;
          set[static_cast<size_t>(2 * i + 1)] = v;
        }
        m_newShapeMoved = true;
      } else {
        // Point 1 stays, point 2 follows the mouse and point 3 mirrors it across point 1. With
        // point 1 at (0.5, 0.2) and the mouse at (0.7, 0.6), point 3 lands on (0.3, 0.6).
        set[2] = u;
        set[3] = v;
        set[4] = 2 * set[0] - set[2];
        set[5] = set[3];
      }
      break;
    case EGrab::Point:
      set[static_cast<size_t>(2 * m_grabIndex)] = u;
      set[static_cast<size_t>(2 * m_grabIndex + 1)] = v;
      break;
    case EGrab::TriangleEdge: {
      // Both ends of the edge move by the step and the third point stays; the edge from point 2
      // ends at point 0.
      const int other = (m_grabIndex + 1) % 3;
      for (int point : {m_grabIndex, other}) {
        set[static_cast<size_t>(2 * point)] += du;
        set[static_cast<size_t>(2 * point + 1)] += dv;
      }
      m_last = at;
      break;
    }
    case EGrab::Idle:
      break;
  }
  RefreshFields();
  Redraw();
  event.Skip();
}

void PSPropertiesUVMapping::OnViewPaint(wxPaintEvent&) {
  // Draws through a buffer where the platform has none of its own, so clearing and redrawing don't
  // show as flicker.
  wxAutoBufferedPaintDC dc(m_panelView);
  Render(dc, m_panelView->GetClientSize());
}

void PSPropertiesUVMapping::OnViewRightDown(wxMouseEvent& event) {
  m_panStart = event.GetPosition();
  m_panning = true;
  m_panelView->SetCursor(wxCursor(wxCURSOR_SIZING));
  event.Skip();
}

void PSPropertiesUVMapping::OnViewRightUp(wxMouseEvent& event) {
  // The offset becomes part of the origin before it is reset: origin (10, 0) with offset (5, 3)
  // ends as (15, 3). After the mouse has left the panel the offset is zero and the origin stays.
  m_origin += m_panOffset;
  const bool moved = m_panOffset != wxPoint(0, 0);
  m_panOffset = wxPoint(0, 0);
  if (moved) Redraw();
  m_panning = false;
  m_panelView->SetCursor(wxCursor(wxCURSOR_ARROW));
  event.Skip();
}
