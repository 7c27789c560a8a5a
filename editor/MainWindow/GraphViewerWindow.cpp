// The graph viewer: layout and hit tests of its nodes, the mouse and key
// editing of the graph, its drawing, and the slider widget.
#include "MainWindow/GraphViewerWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include <wx/dcbuffer.h>
#include <wx/font.h>
#include <wx/graphics.h>

namespace {

// Text is measured at 8 pixels a character rather than with the font.
constexpr int kCharWidth = 8;
// EnlargeFor adds kAreaStep to a side once a position comes within kAreaMargin of its end.
constexpr int kAreaStep = 300;
constexpr int kAreaMargin = 200;
constexpr int kAreaCap = 3000;
const wxColour kBackground(255, 255, 230);
const wxColour kTitleText(100, 150, 50);

// A port's square: 8 by 8 around the port.
wxRect PortSquare(const wxPoint& port) { return wxRect(port.x - 4, port.y - 4, 8, 8); }

// DrawPath both fills with the current brush and outlines with the current pen, so callers set the
// two first. The points must run around the shape in order, as they are joined one after another.
void FillPolygon(wxGraphicsContext& gc, const wxPoint2DDouble (&points)[4]) {
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(points[0]);
  for (int i = 1; i < 4; ++i) path.AddLineToPoint(points[i]);
  path.CloseSubpath();
  gc.DrawPath(path);
}

wxPen SolidPen(const wxColour& colour) { return wxPen(colour, 2, wxPENSTYLE_SOLID); }

// A cubic curve with control points c1 and c2. StrokePath uses the pen alone; DrawPath would also
// fill the area between the curve and its chord.
void DrawCurve(wxGraphicsContext& gc, const wxPoint& from, const wxPoint& c1, const wxPoint& c2,
               const wxPoint& to) {
  wxGraphicsPath path = gc.CreatePath();
  path.MoveToPoint(from.x, from.y);
  path.AddCurveToPoint(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
  gc.StrokePath(path);
}

}  // namespace

// The entries are picked by index: 0 outline, 1 outline of a selected node and highlighted edge, 2
// title bar, 3 node body and slider bar, 4 port squares, 5 edges, 6 slider handle. A change of
// order here must be matched in Render and Slider::Draw.
CGraphViewerWindow::Colours CGraphViewerWindow::DefaultColours() {
  return {wxColour(0, 0, 0),       wxColour(255, 128, 0), wxColour(230, 230, 230), wxColour(192, 192, 192),
          wxColour(255, 100, 100), wxColour(0, 128, 64),  wxColour(0, 0, 0)};
}

// ---------------------------------------------------------------- Slider

void CGraphViewerWindow::Slider::Draw(wxGraphicsContext& gc) {
  gc.SetPen(SolidPen(colours[0]));
  gc.SetBrush(wxBrush(colours[3]));
  const double left = x, top = y, right = x + width, bottom = y + height;
  FillPolygon(gc, {{left, top}, {left, bottom}, {right, bottom}, {right, top}});
  const double hx = HandleLeft();
  gc.SetPen(SolidPen(colours[6]));
  gc.SetBrush(wxBrush(colours[6]));
  FillPolygon(gc,
              {{hx, top + 2}, {hx, bottom - 2}, {hx + handleWidth, bottom - 2}, {hx + handleWidth, top + 2}});
  std::wostringstream text;
  // Precision counts significant digits, not decimals: 0.456 is shown as 0.46. The text starts at
  // the bar's lower edge, outside the rectangle that HitTest accepts.
  text.precision(2);
  text << value;
  gc.DrawText(wxString(text.str()), left, bottom);
}

// The viewer passes on mouse events from anywhere on the canvas, so a drag goes on when the
// pointer leaves the bar and ends on a release at any place. A drag starts only with a press on
// the handle itself, not elsewhere on the bar.
void CGraphViewerWindow::Slider::OnMouse(int mouseX, int mouseY, bool leftPressed, bool leftReleased) {
  if (leftReleased) {
    dragging = false;
    return;
  }
  const float hx = HandleLeft();
  if (!dragging && leftPressed && mouseX >= hx && mouseX < hx + handleWidth && mouseY >= y &&
      mouseY < y + height) {
    dragging = true;
    // Keeping the point where the handle was gripped stops it from jumping its left edge to the
    // pointer on the first move.
    grabOffset = wxPoint(mouseX - static_cast<int>(hx), mouseY - y);
  }
  if (!dragging) return;
  // A slider no wider than its handle has no travel: it stays at 0.
  const float travel = static_cast<float>(width) - handleWidth;
  if (width <= 0 || travel <= 0.0f) {
    handlePosition = 0.0f;
  } else {
    // handlePosition is the handle's left edge as a fraction of the full width, while value is a
    // fraction of the travel. With width 100 and a handle of 10, an edge 45 pixels in gives
    // position 0.45, and 100 * 0.45 / 90 gives value 0.5. The clamp at travel / width, here 0.9,
    // keeps the handle inside the bar and value within 0 to 1.
    const float position = static_cast<float>(mouseX - grabOffset.x - x) / static_cast<float>(width);
    handlePosition = std::clamp(position, 0.0f, travel / static_cast<float>(width));
  }
  const float v = travel > 0.0f ? static_cast<float>(width) * handlePosition / travel : 0.0f;
  // The handle follows each move, but value and the callback wait until the change exceeds 0.01,
  // so tiny moves cause no calls.
  if (std::fabs(v - value) > 0.01f) {
    value = v;
    if (callback) callback(v);
  }
}

// Resizing keeps value and derives the handle position from it, the inverse of the sum in OnMouse:
// width 200, a handle of 10 and value 0.5 give 190 * 0.5 / 200 = 0.475. The callback isn't called,
// as the value hasn't changed.
void CGraphViewerWindow::Slider::SetSize(int newWidth, int newHeight) {
  width = newWidth;
  height = newHeight;
  const float travel = static_cast<float>(width) - handleWidth;
  handlePosition = width > 0 && travel > 0.0f ? travel * value / static_cast<float>(width) : 0.0f;
}

bool CGraphViewerWindow::Slider::HitTest(const wxPoint& point) const {
  return wxRect(x, y, width, height).Contains(point);
}

// ---------------------------------------------------------------- Node

CGraphViewerWindow::Node::~Node() { delete widget; }

void CGraphViewerWindow::Node::SetInputs(const std::vector<wxString>& labels) {
  inputs = labels;
  Layout();
}

void CGraphViewerWindow::Node::SetOutput(const wxString& label) {
  output = label;
  Layout();
}

// The node takes ownership of the widget: it frees the former one here and the last one in its
// destructor. Passing the current widget again is allowed and just recolours and places it; null
// removes it.
void CGraphViewerWindow::Node::SetWidget(Widget* newWidget) {
  if (newWidget != widget) delete widget;
  widget = newWidget;
  if (widget == nullptr) return;
  widget->SetColours(colours);
  PlaceWidget();
}

// The widget sits 3 pixels below the body, takes the node's width and keeps its own height. Layout
// calls this after each recalculation because the node may have grown.
void CGraphViewerWindow::Node::PlaceWidget() {
  if (widget == nullptr) return;
  widget->SetPosition(x, y + height + 3);
  widget->SetSize(width, widget->GetSize().y);
}

// The port lies 4 pixels left of the body, so its 8-pixel square ends where the body begins and
// the two don't overlap. Slots are 14 pixels apart: slot 0 is at y + 31, slot 1 at y + 45.
wxPoint CGraphViewerWindow::Node::GetInputPort(int slot) const { return wxPoint(x - 4, y + 31 + 14 * slot); }

wxPoint CGraphViewerWindow::Node::GetOutputPort() const {
  // Layout keeps the height at 25 or more, so the halving never meets a
  // negative number.
  return wxPoint(x + width + 4, y + (height - 14) / 2 + 18);
}

// Body and ports exclude each other, and the first matching port wins. The widget is tested on its
// own, outside that choice, because it lies below the body. slot is set here only for an input
// hit.
CGraphViewerWindow::HitResult CGraphViewerWindow::Node::HitTest(const wxPoint& point) const {
  HitResult result;
  if (wxRect(x, y, width, height).Contains(point)) {
    result.hit = result.onBody = true;
  } else {
    for (size_t slot = 0; slot < inputs.size(); ++slot) {
      if (PortSquare(GetInputPort(static_cast<int>(slot))).Contains(point)) {
        result.hit = result.onInput = true;
        result.slot = static_cast<int>(slot);
        break;
      }
    }
    if (!result.hit && !output.empty() && PortSquare(GetOutputPort()).Contains(point))
      result.hit = result.onOutput = true;
  }
  if (widget != nullptr && widget->HitTest(point)) result.hit = result.onWidget = true;
  return result;
}

void CGraphViewerWindow::Node::SetPosition(int newX, int newY) {
  x = newX;
  y = newY;
  if (widget != nullptr) widget->SetPosition(x, y + height + 3);
}

// Sizes only grow: the present width and height act as minimums, so shorter or fewer labels don't
// shrink a node. Title "Blend" needs 8 * 5 + 8 = 48 pixels of width. Two labelled inputs need a
// height of 25 + 28 = 53.
void CGraphViewerWindow::Node::Layout() {
  width = std::max(width, kCharWidth * static_cast<int>(title.length()) + 8);
  int shown = 0;
  longestInput = 0;
  for (const wxString& label : inputs) {
    if (!label.empty()) ++shown;
    longestInput = std::max<unsigned>(longestInput, static_cast<unsigned>(label.length()));
  }
  // An output shares the rows of the inputs and needs a row of its own only when there are none,
  // giving a height of at least 39.
  const int outputRow = !output.empty() && inputs.empty() ? 14 : 0;
  height = std::max(height, 25 + 14 * shown + outputRow);
  width = std::max(width, kCharWidth * static_cast<int>(longestInput + output.length()) + 8);
  PlaceWidget();
}

// ---------------------------------------------------------------- Viewer

CGraphViewerWindow::CGraphViewerWindow(wxWindow* parent, const Colours& colours)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      mColours(colours) {
  // OnPaint covers the whole client area through a buffer, so the toolkit must not erase the
  // background first; that would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CGraphViewerWindow::OnPaint, this);
  Bind(wxEVT_KEY_DOWN, &CGraphViewerWindow::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &CGraphViewerWindow::OnKeyUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGraphViewerWindow::OnCaptureLost, this);
  // One handler serves all these events, so OnMouse tells them apart by querying the event.
  for (const wxEventTypeTag<wxMouseEvent>& type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL})
    Bind(type, &CGraphViewerWindow::OnMouse, this);
}

// The viewer owns its edges and nodes, and each node's destructor frees its widget. Pointers
// handed out by AddNode or to the callbacks end here.
CGraphViewerWindow::~CGraphViewerWindow() {
  for (Edge* edge : mEdges) delete edge;
  for (Node* node : mNodes) delete node;
}

void CGraphViewerWindow::SetCanvasSize(int width, int height) {
  mVirtualWidth = width;
  mVirtualHeight = height;
  SetMinSize(wxSize(width, height));
  SetVirtualSize(width, height);
}

// The given size is a minimum that Layout may raise. The viewer owns the returned node until
// RemoveNode or its own destruction.
CGraphViewerWindow::Node* CGraphViewerWindow::AddNode(const wxString& title, int x, int y, int width,
                                                      int height) {
  Node* node = new Node;
  node->title = title;
  node->x = x;
  node->y = y;
  node->width = width;
  node->height = height;
  node->Layout();
  mNodes.push_back(node);
  // mNodes keeps the drawing order, while mNodeAddresses holds the same pointers sorted by address
  // for Contains. Both lists must change together, and std::less gives unrelated pointers a
  // well-defined order.
  mNodeAddresses.insert(std::upper_bound(mNodeAddresses.begin(), mNodeAddresses.end(), node,
                                         std::less<const Node*>()),
                        node);
  // Loops that run callbacks compare this counter with an earlier copy to learn that nodes were
  // added or removed meanwhile.
  ++mNodeChanges;
  EnlargeFor(x, y);
  return node;
}

// A node that isn't in the viewer is ignored, so a second call for the same pointer does nothing.
// Edges at either end of the node are freed before it.
void CGraphViewerWindow::RemoveNode(Node* node) {
  const auto found = std::find(mNodes.begin(), mNodes.end(), node);
  if (found == mNodes.end()) return;
  mNodes.erase(found);
  mNodeAddresses.erase(
      std::lower_bound(mNodeAddresses.begin(), mNodeAddresses.end(), node, std::less<const Node*>()));
  ++mNodeChanges;
  std::erase_if(mEdges, [node](Edge* edge) {
    if (edge->first != node && edge->second != node) return false;
    delete edge;
    return true;
  });
  // Nothing the viewer keeps may go on naming the node once it is freed.
  if (mSelected == node) mSelected = nullptr;
  if (mPressed == node) {
    mPressed = nullptr;
    mDragState = 0;
  }
  if (mLinkNode == node) mLinkNode = nullptr;
  delete node;
}

// Looks up the address without following the pointer, so it can be asked about a node that may
// already be freed.
bool CGraphViewerWindow::Contains(const Node* node) const {
  return std::binary_search(mNodeAddresses.begin(), mNodeAddresses.end(), node, std::less<const Node*>());
}

// A side grows by one step per call, however far out the position lies: a width of 1000 with x at
// 850 becomes 1300, because 850 is beyond 1000 - 200.
void CGraphViewerWindow::EnlargeFor(int x, int y) {
  if (x > mVirtualWidth - kAreaMargin) mVirtualWidth = std::min(mVirtualWidth + kAreaStep, kAreaCap);
  if (y > mVirtualHeight - kAreaMargin) mVirtualHeight = std::min(mVirtualHeight + kAreaStep, kAreaCap);
  // A canvas made larger than the cap by its owner never shrinks.
  SetVirtualSize(mVirtualWidth, mVirtualHeight);
}

void CGraphViewerWindow::Deselect() {
  if (mSelected == nullptr) return;
  mSelected->selected = false;
  // Port -1 stands for a node's output, so this clears the edges that leave the node, the same
  // ones Select highlights.
  for (Edge* edge : mEdges)
    if ((edge->first == mSelected && edge->firstPort == -1) ||
        (edge->second == mSelected && edge->secondPort == -1))
      edge->highlighted = false;
  mSelected = nullptr;
}

// The former selection isn't cleared here; callers run Deselect first, or two nodes would be
// marked. The node must not be null.
void CGraphViewerWindow::Select(Node* node) {
  mSelected = node;
  node->selected = true;
  for (Edge* edge : mEdges)
    if ((edge->first == node && edge->firstPort == -1) || (edge->second == node && edge->secondPort == -1))
      edge->highlighted = true;
}

void CGraphViewerWindow::OnMouse(wxMouseEvent& event) {
  // The toolkit still sees every event: focus and the wheel's scrolling.
  event.Skip();
  // Nodes are stored in canvas coordinates, so the pointer position is freed from the scroll
  // offset before any hit test.
  const wxPoint mouse = CalcUnscrolledPosition(event.GetPosition());
  const bool pressed = event.LeftDown();
  const bool released = event.LeftUp();

  if (event.LeftDClick()) {
    // An activate callback may add or remove nodes, so the loop walks a copy and stops at the
    // first change, when the copy may hold freed nodes. Without a change, every node under the
    // pointer is activated, not just the top one.
    const std::vector<Node*> nodes = mNodes;
    const unsigned changes = mNodeChanges;
    for (Node* node : nodes) {
      const HitResult hit = node->HitTest(mouse);
      if ((hit.onBody || hit.onWidget) && node->activate) node->activate();
      if (mNodeChanges != changes) break;
    }
  } else if (pressed) {
    SetFocus();
    mPressed = nullptr;
    bool onBody = false;
    // Nodes are drawn in list order, so walking backwards meets the topmost first, and the walk
    // ends at the first body or widget hit.
    for (size_t i = mNodes.size(); i-- > 0;) {
      Node* node = mNodes[i];
      const HitResult hit = node->HitTest(mouse);
      if (hit.onBody || hit.onWidget) {
        mPressed = node;
        // A press on the widget selects the node but starts no node drag, leaving the movement to
        // the widget.
        onBody = hit.onBody;
        if (mSelected != nullptr) {
          Deselect();
          if (mSelectCallback) mSelectCallback(nullptr);
        }
        // The callback may have removed the node.
        if (mPressed != nullptr) {
          Select(node);
          if (mSelectCallback) mSelectCallback(node);
        }
        break;
      }
      // A press on an input starts a link only if none is pending, while an output takes over a
      // pending one. mLinkPort holds the input's slot, or -1 for an output.
      if (hit.onInput && mLinkNode == nullptr) {
        mLinkNode = node;
        mLinkPort = hit.slot;
      } else if (hit.onOutput) {
        mLinkNode = node;
        mLinkPort = -1;
      }
    }
    if (mPressed == nullptr) {
      Deselect();
      if (mSelectCallback) mSelectCallback(nullptr);
    } else if (onBody) {
      // Drag states: 0 is none, 1 is pressed but not yet moved, 2 is moving.
      mDragState = 1;
      mPressPosition = mouse;
    }
  } else if (released && mDragState != 0) {
    // A press that never moved the node leaves the area as it is.
    if (mDragState == 2) EnlargeFor(mouse.x - mDragOffset.x, mouse.y - mDragOffset.y);
    mDragState = 0;
  } else if (event.Dragging() && mDragState != 0) {
    if (mPressed == nullptr) {
      mDragState = 0;
    } else {
      if (mDragState == 1) {
        // Moves of up to 2 pixels on both axes count as a still click. Pressed at (100, 100) on a
        // node at (90, 80), the pointer must reach 103 in x, say; the offset is then (10, 20) and
        // the node goes to (93, 80).
        if (std::abs(mouse.x - mPressPosition.x) <= 2 && std::abs(mouse.y - mPressPosition.y) <= 2) return;
        mDragState = 2;
        mDragOffset = wxPoint(mPressPosition.x - mPressed->x, mPressPosition.y - mPressed->y);
      }
      mPressed->SetPosition(mouse.x - mDragOffset.x, mouse.y - mDragOffset.y);
    }
  }

  if (released) {
    // Link can run callbacks that remove nodes, hence the copy and the stop on a change. A link
    // needs opposite ends: one begun at an output must end on an input, and the reverse.
    const std::vector<Node*> nodes = mNodes;
    const unsigned changes = mNodeChanges;
    for (Node* node : nodes) {
      if (mLinkNode == nullptr) break;
      const HitResult hit = node->HitTest(mouse);
      if (hit.onInput && !hit.onBody && mLinkPort == -1)
        Link(node, hit.slot);
      else if (hit.onOutput && mLinkPort >= 0)
        Link(node, -1);
      if (mNodeChanges != changes) break;
    }
    // The pending link ends with the release, whether or not it reached a port.
    mLinkNode = nullptr;
  }

  {
    const std::vector<Node*> nodes = mNodes;
    const unsigned changes = mNodeChanges;
    for (Node* node : nodes) {
      // Widgets may run callbacks too. After a change, the nodes left in the copy are checked by
      // address before use, so surviving ones still get the event.
      if (mNodeChanges != changes && !Contains(node)) continue;
      if (node->widget != nullptr) node->widget->OnMouse(mouse.x, mouse.y, pressed, released);
    }
  }

  // Kept in window coordinates; Render converts it with the scroll offset in force when it draws
  // the pending link.
  mLastMouse = event.GetPosition();
  if (mMouseCallback) mMouseCallback(event);
  Refresh();
  Update();
}

// Joins the pending link's end to the given port, -1 being an output. OnMouse calls it with one
// input and one output, and the search for the input end relies on that.
void CGraphViewerWindow::Link(Node* node, int port) {
  Edge* edge = new Edge;
  edge->colours = mColours;
  edge->first = mLinkNode;
  edge->firstPort = mLinkPort;
  edge->second = node;
  edge->secondPort = port;
  for (const Edge* other : mEdges) {
    const bool same = other->first == edge->first && other->firstPort == edge->firstPort &&
                      other->second == edge->second && other->secondPort == edge->secondPort;
    // An edge keeps the direction of the drag: from A's output to B's input 2 is stored as A/-1,
    // B/2, and drawn the other way as B/2, A/-1. Both are the same connection, so both orders are
    // compared.
    const bool swapped = other->first == edge->second && other->firstPort == edge->secondPort &&
                         other->second == edge->first && other->secondPort == edge->firstPort;
    if (same || swapped) {
      delete edge;
      return;
    }
  }
  // The input end of the new edge: one input takes one edge.
  Node* const inputNode = port >= 0 ? node : mLinkNode;
  const int inputSlot = port >= 0 ? port : mLinkPort;
  Edge* replaced = nullptr;
  for (auto it = mEdges.begin(); it != mEdges.end(); ++it) {
    Edge* other = *it;
    if ((other->first == inputNode && other->firstPort == inputSlot) ||
        (other->second == inputNode && other->secondPort == inputSlot)) {
      // The old edge leaves the list but isn't freed yet, so that it can return if the new one is
      // refused. The loop must stop here, as the erase invalidates the iterator.
      replaced = other;
      mEdges.erase(it);
      break;
    }
  }
  mEdges.push_back(edge);
  bool kept = true;
  if (mValidateCallback) {
    const unsigned changes = mNodeChanges;
    // The callback judges the graph as it would become, with the new edge in and the replaced one
    // out. It gets copies of the lists, but the pointers in them are the live objects.
    kept = mValidateCallback(std::vector<Node*>(mNodes), std::vector<Edge*>(mEdges));
    if (mNodeChanges != changes) {
      // The callback removed nodes: the new edge may be gone with them, and
      // the replaced one may end at a freed node.
      if (std::find(mEdges.begin(), mEdges.end(), edge) == mEdges.end()) {
        edge = nullptr;
        kept = false;
      }
      // RemoveNode frees edges found in mEdges, and the replaced edge is no longer there, so its
      // ends must be checked here.
      if (replaced != nullptr && (!Contains(replaced->first) || !Contains(replaced->second))) {
        delete replaced;
        replaced = nullptr;
      }
    }
  }
  if (!kept) {
    if (edge != nullptr) {
      mEdges.erase(std::find(mEdges.begin(), mEdges.end(), edge));
      delete edge;
    }
    if (replaced != nullptr) mEdges.push_back(replaced);
    return;
  }
  // The new edge is accepted, so the old one can go; deleting null is harmless when the input was
  // free.
  delete replaced;
  if (mConnectCallback) mConnectCallback(edge);
}

void CGraphViewerWindow::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_DELETE && mSelected != nullptr) {
    Node* node = mSelected;
    Deselect();
    // The callback runs before the removal, so it can still read the node, which is by then no
    // longer selected.
    if (mDeleteCallback) mDeleteCallback(node);
    // The callback may have removed it already.
    RemoveNode(node);
    mSelected = nullptr;
    Refresh();
    Update();
  } else if (event.GetKeyCode() == WXK_SHIFT) {
    mShiftDown = true;
  }
}

void CGraphViewerWindow::OnKeyUp(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_SHIFT) mShiftDown = false;
}

void CGraphViewerWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // A drag whose button release went elsewhere ends here.
  mDragState = 0;
}

// ---------------------------------------------------------------- Drawing

void CGraphViewerWindow::OnPaint(wxPaintEvent&) {
  // The paint DC is made before the early return below, because a paint handler must create one
  // even if it draws nothing.
  wxBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
  if (!gc) return;
  const wxSize client = GetClientSize();
  // DoPrepareDC has shifted the origin by the scroll offset, so the visible area is passed in
  // canvas coordinates.
  Render(*gc, wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), client));
}

void CGraphViewerWindow::Render(wxGraphicsContext& gc, const wxRect& area) const {
  gc.SetAntialiasMode(wxANTIALIAS_DEFAULT);
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.SetBrush(wxBrush(kBackground));
  gc.DrawRectangle(area.x, area.y, area.width, area.height);

  // The two fonts are made once for the whole picture.
  const wxGraphicsFont titleFont =
      gc.CreateFont(wxFont(10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), kTitleText);
  const wxGraphicsFont labelFont =
      gc.CreateFont(wxFont(9, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL), *wxBLACK);
  for (const Node* node : mNodes) {
    const Colours& c = node->colours;
    gc.SetPen(SolidPen(c[4]));
    gc.SetBrush(wxBrush(c[4]));
    for (size_t slot = 0; slot < node->inputs.size(); ++slot) {
      if (node->inputs[slot].empty()) continue;
      const wxRect square = PortSquare(node->GetInputPort(static_cast<int>(slot)));
      gc.DrawRectangle(square.x, square.y, square.width, square.height);
    }
    if (!node->output.empty()) {
      const wxRect square = PortSquare(node->GetOutputPort());
      gc.DrawRectangle(square.x, square.y, square.width, square.height);
    }
    gc.SetPen(SolidPen(node->selected ? c[1] : c[0]));
    const double left = node->x, top = node->y, right = node->x + node->width,
                 bottom = node->y + node->height;
    gc.SetBrush(wxBrush(c[2]));
    // The title bar is 20 pixels high, and a gap of 3 separates it from the body.
    FillPolygon(gc, {{left, top}, {left, top + 20}, {right, top + 20}, {right, top}});
    gc.SetBrush(wxBrush(c[3]));
    FillPolygon(gc, {{left, top + 23}, {left, bottom}, {right, bottom}, {right, top + 23}});
    gc.SetFont(titleFont);
    // The widget is drawn while the title font is set, so the slider's number appears in that
    // font.
    if (node->widget != nullptr) node->widget->Draw(gc);
    gc.DrawText(node->title, left + 4, top);
    gc.SetFont(labelFont);
    int row = 0;
    for (const wxString& label : node->inputs) {
      if (label.empty()) continue;
      gc.DrawText(label, left + 2, top + 24 + 14 * row);
      ++row;
    }
    if (!node->output.empty())
      gc.DrawText(node->output, right - kCharWidth * static_cast<double>(node->output.length()),
                  node->GetOutputPort().y - 7);
  }

  for (const Edge* edge : mEdges) {
    // The ends are looked up before they are followed. An edge also needs exactly one input and
    // one output, since the curve is drawn from the one to the other.
    if (!Contains(edge->first) || !Contains(edge->second)) continue;
    if (edge->firstPort >= 0 && edge->secondPort >= 0) continue;
    if (edge->firstPort < 0 && edge->secondPort < 0) continue;
    const bool firstIsInput = edge->firstPort >= 0;
    const Node* input = firstIsInput ? edge->first : edge->second;
    const Node* output = firstIsInput ? edge->second : edge->first;
    // The port is the middle of its square; 4 pixels further left is the square's outer edge,
    // where the arrow's tip touches it.
    const wxPoint p0 = input->GetInputPort(firstIsInput ? edge->firstPort : edge->secondPort) - wxPoint(4, 0);
    const wxPoint p3 = output->GetOutputPort();
    const int d = std::abs(p0.x - p3.x);
    const wxColour& colour = edge->highlighted ? edge->colours[1] : edge->colours[5];
    gc.SetPen(SolidPen(colour));
    gc.SetBrush(wxBrush(colour));
    // The control points lie a fifth of the horizontal distance outside each port, so the curve
    // leaves both ends level. With p0.x at 300 and p3.x at 100, d is 200 and they are at x 260 and
    // 140.
    DrawCurve(gc, p0, wxPoint(static_cast<int>(p0.x - 0.2 * d), p0.y),
              wxPoint(static_cast<int>(p3.x + 0.2 * d), p3.y), p3);
    wxGraphicsPath arrow = gc.CreatePath();
    arrow.MoveToPoint(p0.x, p0.y);
    arrow.AddLineToPoint(p0.x - 8, p0.y + 3);
    arrow.AddLineToPoint(p0.x - 8, p0.y - 3);
    arrow.CloseSubpath();
    gc.DrawPath(arrow);
  }

  // The unfinished link follows the pointer, bending right from an output and left from an input,
  // as a finished edge does.
  if (mLinkNode != nullptr && Contains(mLinkNode)) {
    const wxPoint p = mLinkPort < 0 ? mLinkNode->GetOutputPort() : mLinkNode->GetInputPort(mLinkPort);
    const wxPoint m = CalcUnscrolledPosition(mLastMouse);
    const int d = std::abs(p.x - m.x);
    const int k = static_cast<int>(0.2 * d);
    gc.SetPen(SolidPen(mColours[5]));
    if (mLinkPort < 0)
      DrawCurve(gc, p, wxPoint(p.x + k, p.y), wxPoint(m.x - k, m.y), m);
    else
      DrawCurve(gc, p, wxPoint(p.x - k, p.y), wxPoint(m.x + k, m.y), m);
  }
}
