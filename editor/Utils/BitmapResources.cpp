/*
 * Draws the editor's small icons in code and returns them by name. A fixed table ties a name to a
 * drawing function, a colour depth and a size; the lookup runs that function on a fresh bitmap the
 * first time and keeps the result in the slot with the row's index. Both image list builders get
 * their bitmaps through this lookup, and the tree item builder also keeps a set per requested
 * size. All kept bitmaps sit in one function-local static, filled without a lock and emptied by a
 * toolkit module at shutdown.
 */
#include "Utils/BitmapResources.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/module.h>
#include <wx/pen.h>
#include <wx/utils.h>

namespace {

// Default side in pixels. DrawInitials also centres with it, so a row using INITIALS has to keep
// the default size or its frame and text no longer fit the bitmap.
constexpr int kSize = 16;

using Glyph = void (*)(wxDC& dc);

void DrawMenu(wxDC& dc) {
  for (int y : {4, 8, 12}) dc.DrawLine(3, y, 13, y);
}
void DrawMaximize(wxDC& dc) {
  dc.DrawRectangle(2, 2, 12, 12);
  // DrawLine leaves out its end point: ending at 14 stops on pixel 13, the right edge of a
  // rectangle that starts at 2 and is 12 wide.
  dc.DrawLine(2, 4, 14, 4);
}
void DrawMinimize(wxDC& dc) {
  dc.DrawRectangle(4, 6, 8, 6);
  dc.DrawLine(4, 8, 12, 8);
}
void DrawGrid(wxDC& dc) {
  // Lines fall on 2, 6, 10 and 14. They end at 15 because the end point is not drawn, so they
  // still reach pixel 14, where the last crossing line runs.
  for (int i = 2; i <= 14; i += 4) {
    dc.DrawLine(i, 2, i, 15);
    dc.DrawLine(2, i, 15, i);
  }
}
void DrawCovers(wxDC& dc) {
  dc.DrawRectangle(2, 8, 12, 6);
  dc.DrawLine(5, 8, 5, 14);
  dc.DrawLine(11, 8, 11, 14);
}
void DrawCollision(wxDC& dc) {
  dc.DrawRectangle(2, 2, 12, 12);
  dc.DrawLine(2, 2, 14, 14);
  // Starts at 13, the last column inside the frame, and so mirrors the other diagonal, which
  // covers (2, 2) to (13, 13).
  dc.DrawLine(13, 2, 1, 14);
}
void DrawGeometry(wxDC& dc) {
  const wxPoint points[] = {{8, 2}, {14, 13}, {2, 13}};
  dc.DrawPolygon(3, points);
}
void DrawNavmesh(wxDC& dc) {
  const wxPoint points[] = {{2, 13}, {8, 3}, {14, 13}};
  dc.DrawPolygon(3, points);
  dc.DrawLine(5, 8, 11, 8);
  dc.DrawLine(5, 8, 8, 13);
  dc.DrawLine(11, 8, 8, 13);
}
void DrawCamera(wxDC& dc) {
  dc.DrawRectangle(1, 5, 11, 8);
  dc.DrawCircle(6, 9, 2);
  dc.DrawRectangle(3, 3, 4, 2);
  const wxPoint lens[] = {{12, 7}, {15, 5}, {15, 12}, {12, 10}};
  dc.DrawPolygon(4, lens);
}
// The status bar's three snapping modes: the pivot to the grid, vertices to
// the grid, vertices to vertices.
void DrawSnapPivot(wxDC& dc) {
  DrawGrid(dc);
  dc.SetBrush(*wxBLACK_BRUSH);
  // (6, 6) is a crossing of the grid's lines, so the dot sits on a grid point.
  dc.DrawCircle(6, 6, 2);
}
void DrawSnapVertexGrid(wxDC& dc) {
  DrawGrid(dc);
  dc.SetBrush(*wxBLACK_BRUSH);
  // Covers pixels 4 to 8 both ways, which centres the square on the grid crossing at (6, 6).
  dc.DrawRectangle(4, 4, 5, 5);
}
void DrawSnapVertexVertex(wxDC& dc) {
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(2, 2, 5, 5);
  dc.DrawRectangle(9, 9, 5, 5);
  dc.DrawLine(6, 6, 10, 10);
}
void DrawOccluder(wxDC& dc) {
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.DrawRectangle(4, 2, 8, 12);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawLine(1, 8, 4, 8);
}
// The main window's tool bitmaps: the tool's initials in a frame.
void DrawInitials(wxDC& dc, const char* text) {
  dc.DrawRectangle(0, 0, kSize, kSize);
  dc.SetFont(wxFontInfo(6).Family(wxFONTFAMILY_SWISS));
  const wxSize extent = dc.GetTextExtent(text);
  // Text wider or taller than the bitmap gets a negative offset and is cut on both sides. An
  // extent of 10 gives (16 - 10) / 2 = 3.
  dc.DrawText(text, (kSize - extent.GetWidth()) / 2, (kSize - extent.GetHeight()) / 2);
}
// The lambda captures nothing, which is what lets it convert to the plain function pointer Glyph;
// the text therefore has to be a literal, not a local variable.
#define INITIALS(text) [](wxDC& dc) { DrawInitials(dc, text); }

// The explorer trees' item images (drawn at 32 x 32, shown scaled) and
// check images (13 x 13).
void DrawObject(wxDC& dc) {
  dc.DrawRectangle(8, 8, 16, 16);
  dc.DrawLine(8, 8, 14, 2);
  dc.DrawLine(24, 8, 30, 2);
  dc.DrawLine(14, 2, 30, 2);
}
void DrawSelectedObject(wxDC& dc) {
  // DrawObject sets no brush of its own, so the one chosen here fills its rectangle.
  dc.SetBrush(*wxBLUE_BRUSH);
  DrawObject(dc);
}
void DrawGroup(wxDC& dc) {
  const wxPoint folder[] = {{2, 8}, {12, 8}, {15, 11}, {30, 11}, {30, 28}, {2, 28}};
  dc.DrawPolygon(6, folder);
}
void DrawSelectedGroup(wxDC& dc) {
  dc.SetBrush(*wxBLUE_BRUSH);
  DrawGroup(dc);
}
void DrawOpenGroup(wxDC& dc) {
  DrawGroup(dc);
  // The brush is still transparent here, so the folder's outline stays visible through the flap.
  const wxPoint flap[] = {{6, 16}, {31, 16}, {27, 28}, {2, 28}};
  dc.DrawPolygon(4, flap);
}
void DrawUnchecked(wxDC& dc) { dc.DrawRectangle(0, 0, 13, 13); }
void DrawChecked(wxDC& dc) {
  DrawUnchecked(dc);
  // Set after the box is drawn, so the frame keeps its one-pixel line and the tick alone is
  // thicker.
  dc.SetPen(wxPen(*wxBLACK, 2));
  dc.DrawLine(3, 6, 5, 10);
  dc.DrawLine(5, 10, 10, 3);
}
void DrawCheckedGrey(wxDC& dc) {
  DrawUnchecked(dc);
  dc.SetPen(wxPen(wxColour(128, 128, 128), 2));
  dc.DrawLine(3, 6, 5, 10);
  dc.DrawLine(5, 10, 10, 3);
}
// The level objects pane's sort tools.
void DrawNumerical(wxDC& dc) { DrawInitials(dc, "12"); }
void DrawAlphabetical(wxDC& dc) { DrawInitials(dc, "AZ"); }
void DrawReverse(wxDC& dc) {
  dc.DrawLine(5, 2, 5, 14);
  dc.DrawLine(2, 11, 5, 14);
  dc.DrawLine(8, 11, 5, 14);
  dc.DrawLine(11, 14, 11, 2);
  dc.DrawLine(8, 5, 11, 2);
  dc.DrawLine(14, 5, 11, 2);
}

// One table row. The defaults let a row stop after the glyph; a row with its own size must spell
// out the depth too, as in {"unchecked", DrawUnchecked, 32, 13}.
struct SResource {
  const char* name;
  Glyph glyph;
  int depth = 32;
  int size = kSize;
};

// A row's index is also its slot in SDrawnBitmaps::Resources. Names are matched exactly, including
// case, and the first match wins, so a second row with the same name would never be reached.
const SResource kResources[] = {
    {"statusbar_menu", DrawMenu},
    {"maximize", DrawMaximize},
    {"minimize", DrawMinimize},
    {"grid", DrawGrid},
    {"covers", DrawCovers},
    {"collision", DrawCollision},
    {"geometry", DrawGeometry},
    {"navmesh", DrawNavmesh},
    {"occluder", DrawOccluder},
    {"statusbar_snap1", DrawSnapPivot},
    {"statusbar_snap2", DrawSnapVertexGrid},
    {"statusbar_snap3", DrawSnapVertexVertex},
    // The multi-window's camera-settings button: a 24-bit image.
    {"camera_settings", DrawCamera, 24},
    // The main window's tool bars.
    {"new", INITIALS("N")},
    {"open", INITIALS("O")},
    {"save", INITIALS("S")},
    {"saveas", INITIALS("SA")},
    {"reopen", INITIALS("RO")},
    {"undo", INITIALS("<")},
    {"redo", INITIALS(">")},
    {"cursor", INITIALS("Q")},
    {"move", INITIALS("W")},
    {"rotate", INITIALS("E")},
    {"scale", INITIALS("R")},
    {"scale2", INITIALS("R2")},
    {"align", INITIALS("AL")},
    {"cameramode", INITIALS("CM")},
    {"geometrymode", INITIALS("GM")},
    {"terrainmode", INITIALS("TM")},
    {"play", INITIALS(">")},
    {"pause", INITIALS("||")},
    {"menuon", INITIALS("M+")},
    {"menuoff", INITIALS("M-")},
    {"rclickselon", INITIALS("R+")},
    {"rclickseloff", INITIALS("R-")},
    {"contentbrowser", INITIALS("CB")},
    {"scriptwindow", INITIALS("SC")},
    {"effecteditor", INITIALS("FX")},
    {"goleditor", INITIALS("GO")},
    {"states", INITIALS("ST")},
    {"cinematiceditor", INITIALS("CI")},
    {"lightmapres", INITIALS("LM")},
    {"sound_brum_logo", INITIALS("SB")},
    {"gm_cursor", INITIALS("C")},
    {"gm_rectangle", INITIALS("[]")},
    {"gm_circle", INITIALS("()")},
    {"gm_extrude", INITIALS("EX")},
    {"cm_insertobject", INITIALS("IT")},
    {"cm_insertobjectclone", INITIALS("IC")},
    {"cm_snaptocollision", INITIALS("SN")},
    {"cm_insertpreview", INITIALS("PV")},
    {"cm_randomrotation", INITIALS("RR")},
    {"cm_randomscale", INITIALS("RS")},
    {"cm_insertboxtrigger", INITIALS("BT")},
    {"cm_insertwaypoint", INITIALS("WP")},
    {"cm_insertenemy", INITIALS("EN")},
    {"cm_insertairegion", INITIALS("AI")},
    {"cm_insertspawnpoint", INITIALS("SP")},
    {"icon1", DrawObject, 32, 32},
    {"icon2", DrawSelectedObject, 32, 32},
    {"icon3", DrawGroup, 32, 32},
    {"icon4", DrawSelectedGroup, 32, 32},
    {"icon5", DrawOpenGroup, 32, 32},
    // The effects editor's effect items.
    {"folder_icon", INITIALS("fx")},
    {"unchecked", DrawUnchecked, 32, 13},
    {"checked", DrawChecked, 32, 13},
    {"checkedgrey", DrawCheckedGrey, 32, 13},
    {"numerical", DrawNumerical},
    {"alphabetical", DrawAlphabetical},
    {"reverse", DrawReverse},
    // The script window's tools.
    {"refresh", INITIALS("RF")},
    {"checkscript", INITIALS("CK")},
    {"prev", INITIALS("<<")},
    {"next", INITIALS(">>")},
    // The sound browser's buttons.
    {"sound_play", INITIALS(">")},
    {"sound_stop", INITIALS("[]")},
    {"sound_refresh", INITIALS("RF")},
    // The terrain builder's brush commands.
    {"tb_height_brush_0", INITIALS("H+")},
    {"tb_height_brush_2", INITIALS("HS")},
    {"tb_height_brush_1", INITIALS("HD")},
    {"tb_cliff_brush_1", INITIALS("CL")},
    {"tb_ramp_brush", INITIALS("RA")},
    {"tb_cliff_brush_2", INITIALS("CR")},
    {"tb_tile_erase", INITIALS("ER")},
    {"tb_vertex_paint", INITIALS("VP")},
    {"tb_vertex_picker", INITIALS("VC")},
    {"tb_tile_collisions", INITIALS("CO")},
    {"tb_tile_export", INITIALS("EX")},
};

// Every glyph starts from the same state: white ground, black one-pixel pen, no fill. Glyphs may
// change pen, brush and font freely, because the device context is used for this one bitmap.
wxBitmap Draw(Glyph glyph, int depth, int size) {
  wxBitmap bitmap(size, size, depth);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(*wxBLACK, 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  glyph(dc);
  // The bitmap must be out of the device context before it is returned, as the toolkit does not
  // allow one that is still selected to be used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

constexpr size_t kTreeItemIconCount = 5;

// Every resource is drawn once and handed out as shared copies: a copy that
// is drawn into or changed is unshared first, so no caller sees another's
// changes. The explorer trees' rescaled item images are kept the same way,
// per size. Both go when the toolkit shuts down.
struct SDrawnBitmaps {
  wxBitmap Resources[std::size(kResources)];
  // Each entry pairs a side length in pixels with the five images at that size.
  std::vector<std::pair<int, std::array<wxBitmap, kTreeItemIconCount>>> TreeItemIcons;
};

// Built on the first call, not during static initialisation, so no bitmap member exists before
// something asks for it.
SDrawnBitmaps& DrawnBitmaps() {
  static SDrawnBitmaps drawn;
  return drawn;
}

class CDrawnBitmapResourcesModule : public wxModule {
 public:
  bool OnInit() override { return true; }
  // Runs during the toolkit's cleanup, whereas the static itself is destroyed later, at program
  // exit; by then it holds no bitmap data that would need the toolkit.
  void OnExit() override {
    SDrawnBitmaps& drawn = DrawnBitmaps();
    for (wxBitmap& bitmap : drawn.Resources) bitmap = wxBitmap();
    drawn.TreeItemIcons.clear();
  }

 private:
  wxDECLARE_DYNAMIC_CLASS(CDrawnBitmapResourcesModule);
};

// The toolkit finds modules through this class information; without it OnExit would not be called.
wxIMPLEMENT_DYNAMIC_CLASS(CDrawnBitmapResourcesModule, wxModule);

}  // namespace

wxBitmap GetBitmapResource(const char* name) {
  if (name == nullptr) return wxBitmap();
  for (size_t i = 0; i < std::size(kResources); ++i) {
    const SResource& resource = kResources[i];
    if (std::strcmp(resource.name, name) != 0) continue;
    wxBitmap& drawn = DrawnBitmaps().Resources[i];
    // An invalid bitmap marks a slot not drawn yet, so a drawing that failed is tried again on the
    // next request.
    if (!drawn.IsOk()) drawn = Draw(resource.glyph, resource.depth, resource.size);
    return drawn;
  }
  return wxBitmap();
}

wxImageList* MakeTreeItemIcons(int size) {
  wxBusyCursor busy;
  auto& kept = DrawnBitmaps().TreeItemIcons;
  auto icons =
      std::find_if(kept.begin(), kept.end(), [size](const auto& entry) { return entry.first == size; });
  if (icons == kept.end()) {
    // This order fixes the image indices in the list: "icon1" is 0 and "icon5" is 4.
    static const char* const kNames[kTreeItemIconCount] = {"icon1", "icon2", "icon3", "icon4", "icon5"};
    std::array<wxBitmap, kTreeItemIconCount> made;
    for (size_t i = 0; i < kTreeItemIconCount; ++i) made[i] = GetBitmapResource(kNames[i]);
    // The first image stands for all five, so they must share one size. At 32 they are used as
    // drawn; at 16 each is rescaled, and assigning to `made` leaves the kept 32-pixel originals
    // alone.
    if (made[0].GetWidth() != size)
      for (wxBitmap& bitmap : made) bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(size, size));
    kept.emplace_back(size, made);
    // Adding an entry may move the vector's storage, so the iterator is taken anew.
    icons = kept.end() - 1;
  }
  auto* list = new wxImageList(size, size, true);
  for (const wxBitmap& bitmap : icons->second) list->Add(bitmap);
  return list;
}

wxImageList* MakeTreeStateIcons(std::initializer_list<const char*> names) {
  wxBusyCursor busy;
  // The size test keeps an empty list from being dereferenced; that case, like an unknown first
  // name, yields a 16 x 16 list.
  const wxBitmap first = names.size() > 0 ? GetBitmapResource(*names.begin()) : wxBitmap();
  auto* list = new wxImageList(first.IsOk() ? first.GetWidth() : 16, first.IsOk() ? first.GetHeight() : 16, true);
  for (const char* name : names) list->Add(GetBitmapResource(name));
  return list;
}
