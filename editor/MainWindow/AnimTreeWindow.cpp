// The animation-tree page: node placement, links, deletion and editing in
// the graph viewer kept in step with the graph model, the preview of the
// graph, the property grid and the two node dialogs.
#include "MainWindow/AnimTreeWindow.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "Camera/EditorCamera.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/AnimSetEditorWindow.h"
#include "MainWindow/AnimTreeEditor.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"

namespace {

// A relative name: the file is looked up in the current working folder first, and the same name is
// joined to the program's folder when it is not there.
constexpr const char* kTemplatesFile = "AnimNodeTemplates.xml";

// The templates file of the working folder, else the one beside the program.
wxString TemplatesPath() {
  // The error_code overload reports a missing or unreadable path as false instead of throwing. The
  // second path is returned without a check, since LoadTemplates copes with a file it cannot read.
  std::error_code error;
  if (std::filesystem::is_regular_file(kTemplatesFile, error)) return kTemplatesFile;
  return wxString::FromUTF8((std::filesystem::path(platform::files::GetExecutableFolder()) / kTemplatesFile).string());
}

// The node types that get a slider when placed; additive and parametric blends are not among them.
bool IsMixer(int type) { return type == ANT_BLEND || type == ANT_STATE; }

// Of an edge, its output end and its input end; false when it has not one
// of each.
bool EdgeEnds(const CGraphViewerWindow::Edge* edge, CGraphViewerWindow::Node*& output,
              CGraphViewerWindow::Node*& input) {
  // A negative port marks the output end and a port from 0 up is an input slot. A link may be
  // drawn from either end: with firstPort 2 and secondPort -1 the second node is the output and
  // the first the input. On false, output and input are left untouched, so callers must test the
  // result first.
  if (edge->first == nullptr || edge->second == nullptr) return false;
  if (edge->firstPort < 0 && edge->secondPort >= 0) {
    output = edge->first;
    input = edge->second;
    return true;
  }
  if (edge->secondPort < 0 && edge->firstPort >= 0) {
    output = edge->second;
    input = edge->first;
    return true;
  }
  return false;
}

// Two rows of one label under one parent are kept apart by their names.
wxString RowName(const wxString& label, size_t serial) { return wxString::Format("%s#%zu", label, serial); }

// The modeless dialogs' common frame: title, size, styles, name, centred.
constexpr long kDialogStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER;

// The stock ids matter: both dialogs bind their own handler to wxID_OK, while wxID_CANCEL is left
// to wxDialog's default handling.
wxSizer* OkCancelButtons(wxWindow* dialog) {
  auto* buttons = new wxGridSizer(2, 2, 0, 0);
  buttons->Add(new wxButton(dialog, wxID_OK, "Ok"), 0, wxALL, 5);
  buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  return buttons;
}

}  // namespace

// ---------------------------------------------------------------- dialogs

CAnimTreeWindow::InputSelectDialog::InputSelectDialog(CAnimTreeWindow* owner, CAnimTreeNode* node,
                                                      const std::vector<wxString>& sources)
    : wxDialog(owner, wxID_ANY, "Select Animation Source", wxDefaultPosition, wxSize(800, 300), kDialogStyle,
               "dialog"),
      m_owner(owner),
      m_node(node),
      m_sourceNames(sources) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* lists = new wxGridSizer(0, 2, 0, 0);
  wxArrayString names;
  for (const wxString& source : sources) names.Add(source);
  m_sources = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(500, 100), names, 0, wxDefaultValidator,
                            "listBox");
  m_clips = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(500, 100), 0, nullptr, 0, wxDefaultValidator,
                          "listBox");
  lists->Add(m_sources, 0, wxALL, 5);
  lists->Add(m_clips, 0, wxALL, 5);
  column->Add(lists, 0, wxALL, 5);
  column->Add(OkCancelButtons(this), 1, wxEXPAND | wxALL, 5);
  SetSizer(column);
  Layout();
  Centre();
  m_sources->Bind(wxEVT_LISTBOX, &InputSelectDialog::OnSourceSelected, this);
  m_clips->Bind(wxEVT_LISTBOX, &InputSelectDialog::OnClipSelected, this);
  m_clips->Bind(wxEVT_LISTBOX_DCLICK, &InputSelectDialog::OnClipActivated, this);
  Bind(wxEVT_BUTTON, &InputSelectDialog::OnOk, this, wxID_OK);
}

// Keeps the page's dialog list free of dangling pointers however the dialog ends. m_owner is null
// once OnOk has signed off, so the page is not told twice.
CAnimTreeWindow::InputSelectDialog::~InputSelectDialog() {
  if (m_owner != nullptr) m_owner->ForgetDialog(this);
}

// Show must come first: the row GTK selects while showing is then undone, along with the indices
// and clip names a selection may have filled in. A plain Ok after this changes neither "Source"
// nor "Clip".
void CAnimTreeWindow::InputSelectDialog::ShowNothingChosen() {
  Show();
  // GTK selects a list's first row as the dialog comes up: the user has
  // chosen nothing yet.
  m_sources->SetSelection(wxNOT_FOUND);
  m_clips->Clear();
  m_clipNames.clear();
  m_source = -1;
  m_clip = -1;
}

// Keeps m_clipNames in step with the rows of m_clips, because OnOk uses the row number as an index
// into m_clipNames. The old clip index is dropped first, as it would name a different clip in the
// new list.
void CAnimTreeWindow::InputSelectDialog::OnSourceSelected(wxCommandEvent&) {
  m_source = m_sources->GetSelection();
  // Another source: its own clips, none chosen yet.
  m_clip = -1;
  m_clipNames.clear();
  // Without an owner the model is reached through the singleton, and it may be null; the clip list
  // is then simply emptied.
  CAnimTreeEditor* model = m_owner != nullptr ? m_owner->GetModel() : CAnimTreeEditor::GetSingleton();
  if (model != nullptr && m_source >= 0 && m_source < static_cast<int>(m_sourceNames.size()))
    m_clipNames = model->GetClipNames(m_sourceNames[static_cast<size_t>(m_source)]);
  wxArrayString names;
  for (const wxString& clip : m_clipNames) names.Add(clip);
  m_clips->Set(names);
}

void CAnimTreeWindow::InputSelectDialog::OnClipSelected(wxCommandEvent&) { m_clip = m_clips->GetSelection(); }

// A double click counts as choosing the clip and pressing Ok. The selection is read again here, so
// the result does not depend on a selection event having come first.
void CAnimTreeWindow::InputSelectDialog::OnClipActivated(wxCommandEvent& event) {
  m_clip = m_clips->GetSelection();
  OnOk(event);
}

// Writes the choice into the node's existing parameters and adds none. Clip "walk" of source
// "hero.dae" is stored as "walk(hero.dae)" in "Clip" and "hero.dae" in "Source". A clip counts
// only together with a valid source; with a source alone, "Clip" keeps its text.
void CAnimTreeWindow::InputSelectDialog::OnOk(wxCommandEvent&) {
  const bool source = m_source >= 0 && m_source < static_cast<int>(m_sourceNames.size());
  const bool clip = source && m_clip >= 0 && m_clip < static_cast<int>(m_clipNames.size());
  for (SAnimNodeParam& param : m_node->params) {
    if (param.name == "Source" && source) {
      param.value = m_sourceNames[static_cast<size_t>(m_source)];
    } else if (param.name == "Clip" && clip) {
      param.value = m_clipNames[static_cast<size_t>(m_clip)] + "(" + m_sourceNames[static_cast<size_t>(m_source)] + ")";
    } else {
      continue;
    }
    // Reached only when a value was written, as the other branch continues past it. The grid shows
    // the selected node, which need not be the one edited here.
    if (m_owner != nullptr) m_owner->RefreshProperties();
  }
  if (m_owner != nullptr) {
    m_owner->RebuildPreview();
    m_owner->ForgetDialog(this);
    // Cleared so that the destructor does not call the page again. Destroy may delete the dialog
    // later than this handler, and the page could be gone by then.
    m_owner = nullptr;
  }
  Destroy();
}

CAnimTreeWindow::TrackBlenderSelectDialog::TrackBlenderSelectDialog(CAnimTreeWindow* owner, CAnimTreeNode* node,
                                                                    const std::vector<wxString>& tracks)
    : wxDialog(owner, wxID_ANY, "Select Animation Source", wxDefaultPosition, wxSize(800, 300), kDialogStyle,
               "dialog"),
      m_owner(owner),
      m_node(node),
      m_trackNames(tracks),
      m_weights(tracks.size(), 0.0f) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxGridSizer(0, 2, 0, 0);
  wxArrayString names;
  for (const wxString& track : tracks) names.Add(track);
  m_tracks = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(500, 100), names, 0, wxDefaultValidator,
                           "listBox");
  m_tracks->SetMinSize(wxSize(350, 100));
  auto* box = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, "Weight", wxDefaultPosition, wxDefaultSize, 0,
                                                   "groupBox"),
                                   wxVERTICAL);
  // The text field's parent is the static box itself, as wxWidgets expects of controls laid out
  // inside a wxStaticBoxSizer.
  m_weight = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, "0.0", wxDefaultPosition, wxSize(25, 30), 0,
                            wxDefaultValidator, "text");
  m_weight->SetMinSize(wxSize(25, 30));
  box->Add(m_weight, 0, wxALL, 5);
  top->Add(m_tracks, 0, wxALL, 5);
  top->Add(box, 0, wxALL, 5);
  column->Add(top, 0, wxALL, 5);
  column->Add(OkCancelButtons(this), 1, wxEXPAND | wxALL, 5);
  SetSizer(column);
  Layout();
  Centre();
  // Bound after the field was created with "0.0", so the initial text does not count as typing.
  m_weight->Bind(wxEVT_TEXT, &TrackBlenderSelectDialog::OnWeightText, this);
  Bind(wxEVT_BUTTON, &TrackBlenderSelectDialog::OnOk, this, wxID_OK);
}

CAnimTreeWindow::TrackBlenderSelectDialog::~TrackBlenderSelectDialog() {
  if (m_owner != nullptr) m_owner->ForgetDialog(this);
}

// Show comes before the deselection for the same reason as in the input dialog. The weights need
// no reset, since they are all 0 from construction and change only while a track is selected.
void CAnimTreeWindow::TrackBlenderSelectDialog::ShowNothingChosen() {
  Show();
  // As for the input dialog: no track is chosen yet.
  m_tracks->SetSelection(wxNOT_FOUND);
}

void CAnimTreeWindow::TrackBlenderSelectDialog::OnWeightText(wxCommandEvent&) {
  // A weight typed with no track chosen goes nowhere.
  const int track = m_tracks->GetSelection();
  if (track < 0 || track >= static_cast<int>(m_weights.size())) return;
  // Runs on every edit of the text, so half-typed input is stored too and overwritten by the next
  // keystroke; text that begins with no number gives 0. With row 2 selected, typing "0.5" ends
  // with m_weights[2] at 0.5.
  m_weights[static_cast<size_t>(track)] = AnimParamNumber(m_weight->GetValue());
}

// Builds the table from the weights above 0, in track order. With Hips at 0.5, Spine at 0 and Head
// at 1, it lists Hips and Head, each entry ending in "; ". With no positive weight the table is
// empty, and that empty text replaces the old value.
void CAnimTreeWindow::TrackBlenderSelectDialog::OnOk(wxCommandEvent&) {
  wxString table;
  for (size_t i = 0; i < m_trackNames.size(); ++i)
    if (m_weights[i] > 0.0f) table += m_trackNames[i] + ":" + wxString::FromUTF8(tbx::FormatG(m_weights[i])) + "; ";
  for (SAnimNodeParam& param : m_node->params)
    if (param.name == "WeightTable") {
      // Only the first parameter of this name is written.
      param.value = table;
      break;
    }
  // The owner is told before the dialog goes: first the grid and preview pick up the new table,
  // then the list drops the dialog, and clearing m_owner keeps the destructor from repeating that.
  if (m_owner != nullptr) {
    m_owner->RefreshProperties();
    m_owner->RebuildPreview();
    m_owner->ForgetDialog(this);
    m_owner = nullptr;
  }
  Destroy();
}

// ---------------------------------------------------------------- page

CAnimTreeWindow::CAnimTreeWindow(wxWindow* parent, int id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(1400, 800), wxTAB_TRAVERSAL, name) {
  // The model and its templates must be in place before BuildMenus, which makes the "New" menu
  // from the template names. The animation set is taken over only when it holds at least one clip;
  // otherwise the model starts without one.
  m_model = std::make_unique<CAnimTreeEditor>();
  m_model->LoadTemplates(TemplatesPath());
  // The animation files the animation-set page gathered so far.
  if (CAnimSetEditor* sets = CAnimSetEditor::GetSingleton())
    if (sets->GetAnimationSet() && sets->GetAnimationSet()->getClipCount() > 0)
      m_model->SetAnimationSet(sets->GetAnimationSet());

  // The viewer reports through these callbacks, and the page mirrors each change in the model. All
  // but the validation capture this, which is why the destructor clears them.
  m_viewer = new CGraphViewerWindow(this, CGraphViewerWindow::DefaultColours());
  m_viewer->SetScrollRate(5, 5);
  m_viewer->SetCanvasSize(1000, 800);
  // The page fits its frame: the viewer scrolls what it cannot show.
  m_viewer->SetMinSize(wxSize(300, 300));
  m_viewer->SetMouseCallback([this](wxMouseEvent& event) { OnCanvasMouse(event); });
  m_viewer->SetSelectCallback([this](ViewerNode* node) { OnNodeSelected(node); });
  m_viewer->SetDeleteCallback([this](ViewerNode* node) { OnNodeDeleted(node); });
  m_viewer->SetConnectCallback([this](ViewerEdge* edge) { OnEdgeAdded(edge); });
  m_viewer->SetValidateCallback(
      [](std::vector<ViewerNode*> nodes, std::vector<ViewerEdge*> edges) { return ValidateGraph(nodes, edges); });

  m_propertiesPanel =
      new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel");
  m_propertiesPanel->SetScrollRate(5, 5);
  m_grid = new wxPropertyGrid(m_propertiesPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "wxPropertyGrid");
  m_grid->SetMinSize(wxSize(280, 250));

  m_preview = new CAnimPreview(this, 5, wxDefaultPosition, wxDefaultSize, 0, "GOL Editor");
  // The control canvas is made only when the preview has a scene manager; the grid further down is
  // guarded by the same test.
  if (m_preview->GetSceneManager() != nullptr) m_preview->CreateControlCanvas();
  m_preview->SetMinSize(wxSize(300, 250));
  m_preview->Init(0);

  BuildMenus();

  auto* properties = new wxBoxSizer(wxVERTICAL);
  properties->Add(m_grid, 1, wxEXPAND | wxALL, 5);
  m_propertiesPanel->SetSizer(properties);
  m_propertiesPanel->Layout();
  auto* grid = new wxFlexGridSizer(1, 2, 0, 0);
  // Only the first column and the only row grow, so extra width goes to the graph viewer while the
  // preview and property grid beside it keep theirs.
  grid->AddGrowableCol(0, 1);
  grid->AddGrowableRow(0, 1);
  grid->SetFlexibleDirection(wxBOTH);
  grid->Add(m_viewer, 1, wxEXPAND | wxALL, 5);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(m_preview, 0, wxALL, 5);
  side->Add(m_propertiesPanel, 1, wxEXPAND | wxALL, 5);
  grid->Add(side, 1, wxEXPAND | wxALL, 5);
  SetSizer(grid);
  Layout();

  m_grid->Bind(wxEVT_PG_CHANGED, &CAnimTreeWindow::OnPropertyChanged, this);
  Bind(wxEVT_CLOSE_WINDOW, &CAnimTreeWindow::OnClose, this);
  // Presses on the panel itself do nothing.
  for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    Bind(type, [](wxMouseEvent&) {});

  // The settings may not exist: the grid then uses a unit of 1 and the camera stays where the
  // preview put it.
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (CCustomSceneManager* scene = m_preview->GetSceneManager())
    CreateGrid(settings != nullptr ? settings->GetUnit() : 1.0f, scene);
  if (CEditorProperties* stored = CEditorProperties::GetSingleton())
    if (CEditorCamera* camera = m_preview->GetCamera()) camera->setPosition(stored->GetGOLCameraPos());
}

// Tears down in order of dependence: dialogs, viewer callbacks, model nodes, grid, then the model.
// The child windows are deleted by the wxWindow base only after this body and the members'
// destructors have run.
CAnimTreeWindow::~CAnimTreeWindow() {
  // Open dialogs name model nodes: they go first.
  const std::vector<wxDialog*> dialogs = m_dialogs;
  // Cleared before the deletions, with the loop walking a copy, so nothing a dialog does while
  // being deleted can disturb the iteration.
  m_dialogs.clear();
  for (wxDialog* dialog : dialogs) {
    if (auto* input = dynamic_cast<InputSelectDialog*>(dialog)) input->Detach();
    if (auto* tracks = dynamic_cast<TrackBlenderSelectDialog*>(dialog)) tracks->Detach();
    delete dialog;
  }
  // The viewer outlives this body; it must not call back into it.
  m_viewer->SetMouseCallback({});
  m_viewer->SetSelectCallback({});
  m_viewer->SetDeleteCallback({});
  m_viewer->SetConnectCallback({});
  m_viewer->SetValidateCallback({});
  for (const auto& [viewerNode, node] : m_modelOf) {
    // The widget and activation callbacks hold the raw model node, so they are taken off before
    // that node is deleted.
    viewerNode->SetWidget(nullptr);
    viewerNode->SetActivateCallback({});
    delete node;
  }
  m_modelOf.clear();
  m_viewerOf.clear();
  RemoveGrid();
  // The model goes after the nodes, because a node's destructor makes the model forget it as its
  // root.
  m_model.reset();
  // The page owns the menu bar, and deleting it also deletes the File and New menus appended to
  // it, submenu included.
  delete m_menuBar;
}

// Menu ids carry the meaning that CreateNode decodes. Ids below the names list's length are
// template ids, and state type j gets the length plus j: with 5 names, state 2 has id 7. The two
// ranges therefore cannot collide.
void CAnimTreeWindow::BuildMenus() {
  m_menuBar = new wxMenuBar;
  m_fileMenu = new wxMenu;
  m_fileNewId = m_fileMenu->Append(wxID_ANY, "New")->GetId();
  m_importId = m_fileMenu->Append(wxID_ANY, "Import")->GetId();
  m_exportId = m_fileMenu->Append(wxID_ANY, "Export")->GetId();
  m_selectMeshId = m_fileMenu->Append(wxID_ANY, "Select Mesh")->GetId();

  m_newMenu = new wxMenu;
  const std::vector<wxString> names = m_model->GetTemplateNames();
  // Template ids may have gaps; an empty name marks an id without a template and gets no menu
  // item.
  for (size_t id = 0; id < names.size(); ++id)
    if (!names[id].empty()) m_newMenu->Append(static_cast<int>(id), names[id]);
  // The last id the "New" menu may send. It starts at the last template slot and moves on with
  // each state item, so that one range binding covers both kinds.
  int lastId = static_cast<int>(names.size()) - 1;
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const CEnumDefinition* states = objects ? objects->FindEnum("StateTypes") : nullptr;
  // State nodes are made from template 0.
  if (states != nullptr && m_model->GetTemplates().count(0) != 0) {
    auto* stateMenu = new wxMenu;
    for (int j = 0; j < states->GetValueCount(); ++j) {
      lastId = static_cast<int>(names.size()) + j;
      stateMenu->Append(lastId, states->GetValue(j));
    }
    m_newMenu->AppendSubMenu(stateMenu, "State Nodes");
  }
  m_menuBar->Append(m_fileMenu, "File");
  m_menuBar->Append(m_newMenu, "New");

  // The frame shows the bar, so its commands reach the frame.
  wxWindow* frame = wxGetTopLevelParent(this);
  // Falls back to the page itself when there is no top-level window to bind to.
  wxEvtHandler* commands = frame != nullptr ? static_cast<wxEvtHandler*>(frame) : this;
  // The range starts at 0 and can also catch other commands of the frame with such ids;
  // OnNewNodeCommand sorts those out and skips them.
  if (lastId >= 0) commands->Bind(wxEVT_MENU, &CAnimTreeWindow::OnNewNodeCommand, this, 0, lastId);
  commands->Bind(wxEVT_MENU, &CAnimTreeWindow::OnImport, this, m_importId);
  commands->Bind(wxEVT_MENU, &CAnimTreeWindow::OnExport, this, m_exportId);
  commands->Bind(wxEVT_MENU, &CAnimTreeWindow::OnSelectMesh, this, m_selectMeshId);
}

// Uses find rather than operator[], so asking for an unknown or null node returns null and adds no
// entry to the map.
CAnimTreeNode* CAnimTreeWindow::GetModelNode(ViewerNode* node) const {
  const auto found = m_modelOf.find(node);
  return found == m_modelOf.end() ? nullptr : found->second;
}

CGraphViewerWindow::Node* CAnimTreeWindow::GetViewerNode(CAnimTreeNode* node) const {
  const auto found = m_viewerOf.find(node);
  return found == m_viewerOf.end() ? nullptr : found->second;
}

// Does nothing when the dialog is not in the list, so repeated calls for one dialog do no harm.
void CAnimTreeWindow::ForgetDialog(wxDialog* dialog) { std::erase(m_dialogs, dialog); }

// An object without a template, or no object at all, leaves the name empty, and LoadMesh is still
// called with it. The animator is set again after the load so that it is applied to the mesh now
// shown.
void CAnimTreeWindow::ShowObjectMesh(CLevelObject* object) {
  m_object = object;
  wxString mesh;
  if (object != nullptr)
    if (const CGameObjectTemplate* tmpl = object->GetTemplate()) tmpl->GetSyncMeshFile(mesh);
  m_preview->LoadMesh(mesh.utf8_str());
  RebuildPreview();
}

// The animation advances before the redraw, so the frame drawn shows the new pose and not the
// previous one.
void CAnimTreeWindow::Tick(uint32_t elapsedMs) {
  m_preview->Animate(elapsedMs);
  m_preview->Redraw();
}

// Called after the edits that can change the animation. BuildAnimator returns null for a graph
// with nothing to build, and that null is passed on to the preview.
void CAnimTreeWindow::RebuildPreview() { m_preview->SetAnimator(m_model->BuildAnimator()); }

void CAnimTreeWindow::OnNewNodeCommand(wxCommandEvent& event) {
  // Only the "New" menu's own items arm a placement.
  if (m_newMenu->FindItem(event.GetId()) == nullptr) {
    // Lets the frame's other handlers see a command that merely falls into the bound id range.
    event.Skip();
    return;
  }
  // Arms only; the node is made at the next left press on the canvas. -1 means nothing is armed,
  // since 0 is a valid template id.
  m_armed = event.GetId();
}

void CAnimTreeWindow::OnCanvasMouse(wxMouseEvent& event) {
  if (event.LeftDown()) {
    // Ends a run of placements made with Shift held. Press with Shift: a node is placed and
    // m_repeat set. Press again with Shift: another node. Press without Shift: the command is
    // disarmed here, before the placement test, so that press places nothing.
    if (m_repeat && !m_viewer->IsShiftDown()) {
      m_armed = -1;
      m_repeat = false;
    }
    if (m_armed != -1) {
      // A null node places nothing, but the press still uses up the armed command unless Shift is
      // held.
      if (CAnimTreeNode* node = m_model->CreateNode(m_armed)) {
        // Where the press landed in the graph, also when it is scrolled.
        const wxPoint at = m_viewer->CalcUnscrolledPosition(event.GetPosition());
        ViewerNode* shown = m_viewer->AddNode(node->name, at.x, at.y, 10, 10);
        shown->SetOutput(node->output);
        shown->SetInputs(node->inputNames);
        // The two maps are inverses of each other and must change together; deletion and link
        // handling look nodes up in both directions.
        m_modelOf[shown] = node;
        m_viewerOf[node] = shown;
        if (IsMixer(node->type)) {
          auto* slider = new CGraphViewerWindow::Slider;
          // The callbacks capture the model node by raw pointer, so they must not fire once that
          // node has been deleted.
          slider->SetCallback([this, node](float value) { OnSliderChanged(node, value); });
          shown->SetWidget(slider);
        } else if (node->type == ANT_INPUT) {
          shown->SetActivateCallback([this, node] { OnEditInputNode(node); });
        } else if (node->type == ANT_TRACK_BLEND) {
          shown->SetActivateCallback([this, node] { OnEditTrackBlendNode(node); });
        }
        RebuildPreview();
      }
      if (m_viewer->IsShiftDown()) {
        m_repeat = true;
      } else {
        m_armed = -1;
        m_repeat = false;
      }
    }
  } else if (event.RightDown()) {
    m_armed = -1;
    m_repeat = false;
  }
}

void CAnimTreeWindow::OnNodeSelected(ViewerNode* node) {
  m_selected = node;
  RefreshProperties();
}

// The model node is deleted last, after the model, both maps and its dialogs have let go of it.
// The selection is dropped whichever node was deleted, so the refresh at the end leaves the grid
// empty.
void CAnimTreeWindow::OnNodeDeleted(ViewerNode* node) {
  m_selected = nullptr;
  const auto found = m_modelOf.find(node);
  if (found != m_modelOf.end()) {
    CAnimTreeNode* model = found->second;
    m_model->OnNodeRemoved(model);
    m_modelOf.erase(found);
    m_viewerOf.erase(model);
    // Its dialogs go with it.
    const std::vector<wxDialog*> dialogs = m_dialogs;
    for (wxDialog* dialog : dialogs) {
      auto* input = dynamic_cast<InputSelectDialog*>(dialog);
      auto* tracks = dynamic_cast<TrackBlenderSelectDialog*>(dialog);
      if ((input != nullptr && input->GetNode() == model) || (tracks != nullptr && tracks->GetNode() == model)) {
        if (input != nullptr) input->Detach();
        if (tracks != nullptr) tracks->Detach();
        ForgetDialog(dialog);
        // Destroy instead of delete: wxWidgets postpones the deletion of a top-level window until
        // its pending events are handled.
        dialog->Destroy();
      }
    }
    delete model;
  }
  RefreshProperties();
}

// Takes the viewer's edges as the truth and removes each model input that no edge backs any more.
// A null input, or one the viewer does not show, matches no edge and is removed as well.
void CAnimTreeWindow::DropUnlinkedInputs(CAnimTreeNode* fed) {
  ViewerNode* shownFed = GetViewerNode(fed);
  std::vector<CAnimTreeNode*>& inputs = fed->inputs;
  for (size_t i = 0; i < inputs.size();) {
    CAnimTreeNode* input = inputs[i];
    ViewerNode* shownInput = input != nullptr ? GetViewerNode(input) : nullptr;
    bool linked = false;
    for (const ViewerEdge* edge : m_viewer->GetEdges()) {
      ViewerNode* output = nullptr;
      ViewerNode* fedEnd = nullptr;
      if (EdgeEnds(edge, output, fedEnd) && output == shownInput && fedEnd == shownFed) linked = true;
    }
    if (linked) {
      // The index moves on only for a kept entry; after an erase the next input has slid into
      // position i.
      ++i;
      continue;
    }
    // The consumer is cleared only while it still points here, so a source that already feeds
    // another node keeps that link.
    if (input != nullptr && input->consumer == fed) input->consumer = nullptr;
    inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Mirrors a new viewer link in both directions, in the source's consumer and the fed node's
// inputs. With inputs [A, B], a link from C that takes A's place drops A and then appends C,
// giving [B, C]: the list follows link order, not slot order.
void CAnimTreeWindow::OnEdgeAdded(ViewerEdge* edge) {
  ViewerNode* output = nullptr;
  ViewerNode* input = nullptr;
  if (!EdgeEnds(edge, output, input)) return;
  CAnimTreeNode* source = GetModelNode(output);
  CAnimTreeNode* fed = GetModelNode(input);
  if (source == nullptr || fed == nullptr) return;
  // A link that took the place of another on the same input: the source it
  // replaced no longer feeds the node.
  DropUnlinkedInputs(fed);
  fed->inputs.push_back(source);
  source->consumer = fed;
  RebuildPreview();
}

// Judges a proposed graph from the viewer's lists alone and touches no model state. It refuses a
// second link from one output and any cycle; edges without one output and one input end are
// ignored.
bool CAnimTreeWindow::ValidateGraph(const std::vector<ViewerNode*>& nodes, const std::vector<ViewerEdge*>& edges) {
  std::map<const ViewerNode*, std::vector<const ViewerNode*>> fed;
  for (const ViewerEdge* edge : edges) {
    ViewerNode* output = nullptr;
    ViewerNode* input = nullptr;
    if (!EdgeEnds(edge, output, input)) continue;
    std::vector<const ViewerNode*>& targets = fed[output];
    // One link from each output.
    if (!targets.empty()) return false;
    targets.push_back(input);
  }
  // A cycle anywhere in the graph as it would be.
  std::map<const ViewerNode*, int> state;  // 1 on the walk's path, 2 done
  for (const ViewerNode* start : nodes) {
    // Nodes finished in an earlier walk are not walked again, so the check visits each node once.
    if (state[start] != 0) continue;
    std::vector<std::pair<const ViewerNode*, size_t>> path{{start, 0}};
    state[start] = 1;
    while (!path.empty()) {
      // These are references into the path's last element. The push_back below may move the
      // elements, so next is advanced before it and neither name is used after it.
      auto& [node, next] = path.back();
      const auto targets = fed.find(node);
      if (targets == fed.end() || next >= targets->second.size()) {
        state[node] = 2;
        path.pop_back();
        continue;
      }
      const ViewerNode* target = targets->second[next++];
      // Reaching a node that is still on the path closes a cycle. With A feeding B and B feeding
      // A, the walk marks A, then B, and finds A marked 1. A node marked 2 is only a place where
      // branches meet.
      if (state[target] == 1) return false;
      if (state[target] == 0) {
        state[target] = 1;
        path.push_back({target, 0});
      }
    }
  }
  return true;
}

void CAnimTreeWindow::OnSliderChanged(CAnimTreeNode* node, float value) {
  std::vector<float> weights(node->inputParams.size(), 0.0f);
  for (size_t slot = 0; slot < weights.size(); ++slot)
    for (const SAnimNodeParam& param : node->inputParams[slot])
      if (param.name == "Weight") weights[slot] = AnimParamNumber(param.value);
  // The size tests cover nodes with no slot or just one.
  if (!weights.empty()) weights[0] = value;
  if (weights.size() > 1) weights[1] = 1.0f - value;
  for (size_t slot = 0; slot < weights.size(); ++slot)
    for (SAnimNodeParam& param : node->inputParams[slot])
      if (param.name == "Weight") param.value = wxString::FromUTF8(tbx::FormatG(weights[slot], 2));
  RefreshProperties();
  RebuildPreview();
}

void CAnimTreeWindow::OnEditInputNode(CAnimTreeNode* node) {
  auto* dialog = new InputSelectDialog(this, node, m_model->GetSourceNames());
  // Listed before it is shown, so the page can detach and remove the dialog if its node or the
  // page goes while it is open.
  m_dialogs.push_back(dialog);
  dialog->ShowNothingChosen();
}

// The tracks offered are the node names the preview reports at the moment the dialog opens.
void CAnimTreeWindow::OnEditTrackBlendNode(CAnimTreeNode* node) {
  std::vector<wxString> tracks;
  for (const std::string& name : m_preview->GetNodeNames()) tracks.push_back(wxString::FromUTF8(name));
  auto* dialog = new TrackBlenderSelectDialog(this, node, tracks);
  m_dialogs.push_back(dialog);
  dialog->ShowNothingChosen();
}

// Picks the editor by the type word in the spellings listed. Any other type gets no row and
// returns null, so its value is not editable in the grid.
wxPGProperty* CAnimTreeWindow::AddParamRow(wxPGProperty* parent, const SAnimNodeParam& param, const SRow& row) {
  const wxString& type = param.type;
  // m_rows gains one entry per row, so its size is a fresh serial: the "Name" row is entry 0, and
  // a first parameter "Source" is named "Source#1" while its label stays "Source".
  const wxString name = RowName(param.name, m_rows.size());
  wxPGProperty* property = nullptr;
  if (type == "Float" || type == "float")
    property = new wxFloatProperty(param.name, name);
  else if (type == "Integer" || type == "integer" || type == "int" || type == "Int")
    property = new wxIntProperty(param.name, name);
  else if (type == "String" || type == "string")
    property = new wxStringProperty(param.name, name);
  else if (type == "Boolean" || type == "boolean" || type == "Bool" || type == "bool")
    property = new wxBoolProperty(param.name, name);
  if (property == nullptr) return nullptr;
  property->SetValueFromString(param.value, wxPG_PROGRAMMATIC_VALUE);
  // The grid owns the property from here on; m_rows only borrows the pointer as a key.
  m_grid->AppendIn(parent, property);
  m_rows[property] = row;
  return property;
}

// Rebuilds the grid from the selected node. The rows are cleared together with the grid, because
// their keys point to properties that Clear deletes.
void CAnimTreeWindow::RefreshProperties() {
  m_grid->Clear();
  m_rows.clear();
  CAnimTreeNode* node = m_selected != nullptr ? GetModelNode(m_selected) : nullptr;
  if (node == nullptr) {
    m_grid->Refresh();
    return;
  }
  wxPGProperty* name = m_grid->Append(new wxStringProperty("Name", "Name", node->name));
  m_rows[name] = {SRow::NAME, 0, 0};
  // The index stored is the position in the node's params, so a parameter that gets no row does
  // not shift those after it.
  for (size_t i = 0; i < node->params.size(); ++i) AddParamRow(name, node->params[i], {SRow::PARAM, 0, i});
  for (size_t slot = 0; slot < node->inputParams.size(); ++slot) {
    // The label comes from the viewer's box, where renamed inputs are kept; a slot the box does
    // not have gets an empty label.
    const wxString label = slot < m_selected->inputs.size() ? m_selected->inputs[slot] : wxString();
    wxPGProperty* input =
        m_grid->AppendIn(name, new wxStringProperty("Input Name", RowName("Input Name", m_rows.size()), label));
    m_rows[input] = {SRow::INPUT_NAME, slot, 0};
    for (size_t i = 0; i < node->inputParams[slot].size(); ++i)
      AddParamRow(input, node->inputParams[slot][i], {SRow::SLOT_PARAM, slot, i});
  }
  m_grid->Refresh();
}

// Finds through m_rows which value the edited property stands for and writes the text back. The
// grid is not rebuilt here: it already shows the new text, and the event still refers to one of
// its properties.
void CAnimTreeWindow::OnPropertyChanged(wxPropertyGridEvent& event) {
  CAnimTreeNode* node = m_selected != nullptr ? GetModelNode(m_selected) : nullptr;
  const auto row = m_rows.find(event.GetProperty());
  if (node == nullptr || row == m_rows.end()) return;
  const wxString text = event.GetProperty()->GetValueAsString();
  switch (row->second.kind) {
    case SRow::NAME:
      node->name = text;
      m_selected->title = text;
      break;
    case SRow::INPUT_NAME:
      // The box keeps its size; the model keeps its slot names.
      if (row->second.slot < m_selected->inputs.size()) m_selected->inputs[row->second.slot] = text;
      break;
    case SRow::PARAM:
      // Indices are checked against the node's current lists before they are used.
      if (row->second.index < node->params.size()) node->params[row->second.index].value = text;
      break;
    case SRow::SLOT_PARAM:
      if (row->second.slot < node->inputParams.size() && row->second.index < node->inputParams[row->second.slot].size())
        node->inputParams[row->second.slot][row->second.index].value = text;
      break;
  }
  m_viewer->Refresh();
  RebuildPreview();
}

void CAnimTreeWindow::OnImport(wxCommandEvent&) {}

void CAnimTreeWindow::OnExport(wxCommandEvent&) {
  platform::dialogs::FileDialogRequest request;
  request.title = "Choose a file";
  request.filter = "*.*";
  // The graph goes to a new file as often as to an old one.
  request.save = true;
  request.owner = this;
  std::string path;
  // A cancelled dialog returns false and nothing is written.
  if (platform::dialogs::ShowFileDialog(request, path)) m_model->ExportGraph(wxString::FromUTF8(path));
}

// Loads a mesh straight into the preview without changing m_object. Cancelling leaves the mesh as
// it was; otherwise the animator is set again for the new one.
void CAnimTreeWindow::OnSelectMesh(wxCommandEvent&) {
  platform::dialogs::FileDialogRequest request;
  request.title = "Choose a file";
  request.filter = "*.*";
  request.owner = this;
  std::string path;
  if (!platform::dialogs::ShowFileDialog(request, path)) return;
  m_preview->LoadMesh(path.c_str());
  RebuildPreview();
}

// The event is not skipped, so the page is hidden rather than destroyed and its graph is kept.
void CAnimTreeWindow::OnClose(wxCloseEvent&) { Hide(); }
