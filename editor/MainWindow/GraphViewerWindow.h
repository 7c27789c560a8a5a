// The graph viewer: a scrolling canvas of boxes with labelled input ports, at
// most one output port, curved links from outputs to inputs and small
// controls under the boxes. The user selects, drags and deletes boxes and
// draws links with the mouse; every change goes to the owner through
// callbacks, and the owner may refuse a link.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

class wxGraphicsContext;

class CGraphViewerWindow : public wxScrolledWindow {
 public:
  // Outline, selected outline and highlighted edge, title bar, body and
  // slider track, port squares, edges, slider handle.
  using Colours = std::array<wxColour, 7>;
  static Colours DefaultColours();

  // A control drawn under a node; the node owns it.
  class Widget {
   public:
    virtual ~Widget() = default;
    virtual void Draw(wxGraphicsContext& gc) = 0;
    virtual void OnMouse(int x, int y, bool leftPressed, bool leftReleased) = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual wxSize GetSize() const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void SetColours(const Colours& colours) = 0;
    virtual bool HitTest(const wxPoint& point) const = 0;
  };

  // A horizontal slider reporting a value from 0 to 1.
  class Slider : public Widget {
   public:
    void Draw(wxGraphicsContext& gc) override;
    void OnMouse(int x, int y, bool leftPressed, bool leftReleased) override;
    void SetSize(int width, int height) override;
    wxSize GetSize() const override { return wxSize(width, height); }
    void SetPosition(int newX, int newY) override {
      x = newX;
      y = newY;
    }
    void SetColours(const Colours& scheme) override { colours = scheme; }
    bool HitTest(const wxPoint& point) const override;
    virtual void SetCallback(std::function<void(float)> function) { callback = std::move(function); }

    int x = 0, y = 0;
    int width = 20, height = 20;
    float handleWidth = 10.0f;
    float handlePosition = 0.0f;  // the handle's left edge as a fraction of the width
    float value = 0.0f;           // the last value reported
    Colours colours = DefaultColours();
    bool dragging = false;
    wxPoint grabOffset;
    std::function<void(float)> callback;

   private:
    float HandleLeft() const { return static_cast<float>(x) + static_cast<float>(width) * handlePosition; }
  };

  struct HitResult {
    bool hit = false;
    bool onBody = false;
    bool onInput = false;
    int slot = -1;
    bool onOutput = false;
    bool onWidget = false;
  };

  struct Node {
    Node() = default;
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void SetInputs(const std::vector<wxString>& labels);
    void SetOutput(const wxString& label);
    // Takes the widget over (the one attached before is freed); null detaches.
    void SetWidget(Widget* newWidget);
    void SetActivateCallback(std::function<void()> function) { activate = std::move(function); }
    wxPoint GetInputPort(int slot) const;
    wxPoint GetOutputPort() const;
    HitResult HitTest(const wxPoint& point) const;
    void SetPosition(int newX, int newY);
    void Layout();

    int x = 0, y = 0, width = 0, height = 0;
    wxString title;
    wxString output;
    Colours colours = DefaultColours();
    std::vector<wxString> inputs;
    unsigned longestInput = 0;
    bool selected = false;
    Widget* widget = nullptr;
    std::function<void()> activate;

   private:
    void PlaceWidget();
  };

  struct Edge {
    Colours colours = DefaultColours();
    Node* first = nullptr;
    int firstPort = -1;  // -1 is the output, 0 or more an input slot
    Node* second = nullptr;
    int secondPort = -1;
    bool highlighted = false;
  };

  using MouseCallback = std::function<void(wxMouseEvent&)>;
  using NodeCallback = std::function<void(Node*)>;
  using EdgeCallback = std::function<void(Edge*)>;
  using ValidateCallback = std::function<bool(std::vector<Node*>, std::vector<Edge*>)>;

  CGraphViewerWindow(wxWindow* parent, const Colours& colours = DefaultColours());
  ~CGraphViewerWindow() override;

  void SetMouseCallback(MouseCallback callback) { mMouseCallback = std::move(callback); }
  void SetSelectCallback(NodeCallback callback) { mSelectCallback = std::move(callback); }
  void SetDeleteCallback(NodeCallback callback) { mDeleteCallback = std::move(callback); }
  void SetConnectCallback(EdgeCallback callback) { mConnectCallback = std::move(callback); }
  void SetValidateCallback(ValidateCallback callback) { mValidateCallback = std::move(callback); }

  void SetCanvasSize(int width, int height);
  wxSize GetCanvasSize() const { return wxSize(mVirtualWidth, mVirtualHeight); }
  Node* AddNode(const wxString& title, int x, int y, int width, int height);
  void RemoveNode(Node* node);
  bool IsShiftDown() const { return mShiftDown; }

  const std::vector<Node*>& GetNodes() const { return mNodes; }
  const std::vector<Edge*>& GetEdges() const { return mEdges; }
  Node* GetSelectedNode() const { return mSelected; }

  // Draws the graph as the window shows it, in virtual coordinates, over the
  // background filled across the given area.
  void Render(wxGraphicsContext& gc, const wxRect& area) const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  void EnlargeFor(int x, int y);
  void Select(Node* node);
  void Deselect();
  void Link(Node* node, int port);
  bool Contains(const Node* node) const;

  std::vector<Node*> mNodes;
  // The same nodes in address order: whether a node is still the viewer's is
  // answered without reading it, so an edge left naming a freed node is
  // skipped untouched.
  std::vector<const Node*> mNodeAddresses;
  std::vector<Edge*> mEdges;
  Colours mColours;
  MouseCallback mMouseCallback;
  NodeCallback mSelectCallback;
  NodeCallback mDeleteCallback;
  EdgeCallback mConnectCallback;
  ValidateCallback mValidateCallback;
  int mVirtualWidth = 0;
  int mVirtualHeight = 0;
  // The end a link drag started from; port -1 is the output.
  Node* mLinkNode = nullptr;
  int mLinkPort = -1;
  Node* mSelected = nullptr;
  Node* mPressed = nullptr;
  wxPoint mPressPosition;
  wxPoint mDragOffset;
  int mDragState = 0;  // 0 idle, 1 pressed, 2 moving
  wxPoint mLastMouse;  // window coordinates
  bool mShiftDown = false;
  // Counts nodes added and removed: a callback that changed the list ends a
  // walk over it.
  unsigned mNodeChanges = 0;
};
