// The library editors frame: its pages, the far clipping distance of the
// library camera, the frame step, saving the library and closing.
#include "MainWindow/MultiWindow.h"

#include <cmath>

#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "GOLWindow/GOLWindow.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "MainWindow/AnimSetEditorWindow.h"
#include "MainWindow/AnimTreeWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Solution/Solution.h"
#include "platform/dialogs.h"

namespace {

// Null when the editor settings do not exist yet or any more, so callers test the result before
// they touch the camera.
CCameraProperties* LibraryCamera() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(2) : nullptr;
}

// A float cut to an integer: values past the int range stop at its ends.
int CutToInt(double value) {
  // A cast of a double outside the int range is undefined in C++, so both ends are tested first:
  // 3e9 gives 2147483647, and -7.9 is cut to -7. NaN fails both comparisons and would reach the
  // cast, so callers must keep it out.
  if (value >= 2147483647.0) return 2147483647;
  // The lowest int is written as a difference because 2147483648 does not fit an int before the
  // minus sign is applied.
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

void SaveGameObjectsLibrary() {
  if (CSolution* solution = CSolution::GetSingleton()) solution->ExportGameObjectsData(true);
}

}  // namespace

CMultiWindow::CMultiWindow(MainWindow* mainWindow)
    : wxForms_MultiWndBase(mainWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(800, 600),
                           wxDEFAULT_FRAME_STYLE),
      m_pMainWindow(mainWindow) {
  // The stored place and size, where a screen shows them; otherwise the
  // default place, and no more than the screen holds.
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    // A stored place may lie on a screen that is no longer connected; GetFromPoint then finds no
    // display and the frame stays where the system put it.
    const wxPoint position = settings->GetMultiWindowPosition();
    if (position != wxDefaultPosition && wxDisplay::GetFromPoint(position) != wxNOT_FOUND) Move(position);
    wxSize size = settings->GetMultiWindowSize();
    // Looked up after the move, so the size is limited by the screen the frame now lies on;
    // display 0 stands in when none is found.
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    // A stored 2500 x 900 on a client area of 1920 x 1040 becomes 1920 x 900. A zero or negative
    // side leaves the 800 x 600 of the constructor.
    if (size.x > 0 && size.y > 0)
      SetSize(wxSize(std::min(size.x, area.width), std::min(size.y, area.height)));
  }

  // The game-objects page comes first, with its tree loaded, because the states page's library is
  // opened on that page's preview object.
  m_pGolPage = new CGOLWindow(m_notebookEditors);
  m_pGolPage->LoadLibraryTree();
  m_pStatesPage = new CAnimationSelectorLibraryWindow(m_notebookEditors);
  if (CASL_LibraryManager* library = m_pStatesPage->GetLibraryManager()) {
    library->LoadTemplateEnums();
    library->OpenLibrary(m_pGolPage->GetPreviewObject());
  }
  m_pAnimSetPage = new CAnimSetEditorWindow(m_notebookEditors, wxID_ANY, "Animation Set Editor");
  m_pAnimTreePage = new CAnimTreeWindow(m_notebookEditors, wxID_ANY, "Animation Tree Editor");

  // The order must match kGolPage to kAnimTreePage: Tick and ChangePage choose a page by its index
  // alone.
  m_notebookEditors->AddPage(m_pGolPage, "GOL Window");
  m_notebookEditors->AddPage(m_pStatesPage, "States Window");
  m_notebookEditors->AddPage(m_pAnimSetPage, "Animation Sets");
  m_notebookEditors->AddPage(m_pAnimTreePage, "Animation Tree");

  BindFarClip();
  m_pGolPage->AttachPreviewToCanvas();
  Bind(wxEVT_CLOSE_WINDOW, &CMultiWindow::OnClose, this);
}

// A wxFrame deletes the menu bar still attached to it, so the bar is detached here before the base
// destructor runs; otherwise a bar owned by a page would be deleted twice.
CMultiWindow::~CMultiWindow() {
  // The pages own their menu bars.
  SetMenuBar(nullptr);
  // The viewer's callback captures this frame and must not outlive it.
  delete m_pFarClipViewer;
  m_pFarClipViewer = nullptr;
  m_farClipController.Bind(nullptr, nullptr);
}

// Ties the two directions together: the viewer carries changes of the distance to the slider and
// the field, and the controller carries edits of either back to the distance. A second call keeps
// the one viewer and only renews the controller and the display.
void CMultiWindow::BindFarClip() {
  CCameraProperties* camera = LibraryCamera();
  if (camera == nullptr) return;
  LimitedValueFloat& farClip = camera->GetFarClip();
  if (m_pFarClipViewer == nullptr) {
    m_pFarClipViewer =
        new CallbackHolderViewer<SClampedVal>([this](const SClampedVal& value) { OnFarClipChanged(value); });
    farClip.AttachView(m_pFarClipViewer);
  }
  // The setter holds a reference into the camera record, so the record must live as long as this
  // binding; the destructor replaces it with an empty one.
  m_farClipController.Bind(&farClip, [&farClip](const float& value) { farClip.SetValue(value); });
  OnFarClipChanged(farClip.Get());
}

// The range is set before the value, since a slider cannot hold a value outside its present range.
// ChangeValue, unlike SetValue on a text control, sends no text event, so showing a value does not
// count as an edit.
void CMultiWindow::OnFarClipChanged(const SClampedVal& value) {
  m_sliderFarClip->SetRange(CutToInt(value.min), CutToInt(value.max));
  m_sliderFarClip->SetValue(CutToInt(value.value));
  m_textCtrlFarClip->ChangeValue(wxString::Format("%d", CutToInt(value.value)));
}

void CMultiWindow::OnFarClipScroll(wxScrollEvent&) {
  m_farClipController.SetValue(static_cast<float>(m_sliderFarClip->GetValue()));
}

void CMultiWindow::OnFarClipEnter(wxCommandEvent&) {
  double number = 0.0;
  // A text that is no number reads as 0; one that reads as NaN or an
  // infinity is ignored, and the field shows the value again.
  if (!m_textCtrlFarClip->GetValue().Trim().Trim(false).ToCDouble(&number)) number = 0.0;
  // Tested before CutToInt, which cannot handle NaN. Nothing is set here; the stored distance is
  // only shown again in place of the typed text.
  if (!std::isfinite(number)) {
    if (CCameraProperties* camera = LibraryCamera()) OnFarClipChanged(camera->GetFarClip().Get());
    return;
  }
  // Typed distances are cut to whole numbers like those of the slider: "250.7" sets 250.
  m_farClipController.SetValue(static_cast<float>(CutToInt(number)));
}

void CMultiWindow::OnCameraSettingsClick(wxCommandEvent&) { m_pMainWindow->ShowCameraPropertiesDialog(); }

// Without the focus the method returns before it touches m_lastTick, so the time away is part of
// the next focused step: focused steps at 1000 and 6000 ms give a step of 5000.
void CMultiWindow::Tick() {
  if (!MainWindow::ContainsFocus(this)) return;
  const uint64_t now = MainWindow::GetFrameClockMs();
  // A clock that stands still or runs back gives 0; the plain unsigned subtraction would wrap to a
  // huge step.
  const uint64_t elapsed = m_hasTicked && now > m_lastTick ? now - m_lastTick : 0;
  m_lastTick = now;
  m_hasTicked = true;
  // The pages take a 32-bit step, so a longer time stops at the largest value instead of losing
  // its high bits.
  const uint32_t step = elapsed > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(elapsed);
  switch (GetSelectedPage()) {
    case kGolPage:
      m_pGolPage->Tick(step);
      break;
    case kStatesPage:
      m_pStatesPage->Tick(step);
      break;
    case kAnimSetPage:
      // The two animation pages are null once DeleteAnimationPages has run, while the frame itself
      // still waits for its end.
      if (m_pAnimSetPage != nullptr) m_pAnimSetPage->Update();
      break;
    case kAnimTreePage:
      if (m_pAnimTreePage != nullptr) m_pAnimTreePage->Tick(step);
      break;
    default:
      break;
  }
}

void CMultiWindow::SelectPage(int page) {
  if (page < 0 || page >= static_cast<int>(m_notebookEditors->GetPageCount())) return;
  m_notebookEditors->SetSelection(static_cast<size_t>(page));
  // The notebook tells no one of a change made here.
  if (page != m_currentPage) {
    // m_currentPage is set before ChangePage, as in OnPageChanged. The comparison above makes the
    // switch run once, even if the event handler has already recorded this page.
    const int left = m_currentPage;
    m_currentPage = page;
    ChangePage(left, page);
  }
}

int CMultiWindow::GetSelectedPage() const { return m_notebookEditors->GetSelection(); }

void CMultiWindow::OnPageChanged(wxAuiNotebookEvent& event) {
  // Notebook events travel up through parent windows, so one from a notebook inside a page can
  // arrive here; it is passed on and changes nothing.
  if (event.GetEventObject() != m_notebookEditors) {
    event.Skip();
    return;
  }
  const int entered = event.GetSelection();
  // Deleting pages moves the selection, and while closing that must not run ChangePage on pages
  // that are going away.
  if (entered == m_currentPage || m_closing) return;
  const int left = m_currentPage;
  m_currentPage = entered;
  ChangePage(left, entered);
}

// Leaves the old page, then enters the new one. Only the states page has work to do on leaving,
// and it comes first because entering may open a library again.
void CMultiWindow::ChangePage(int left, int entered) {
  Freeze();
  CASL_LibraryManager* states = m_pStatesPage->GetLibraryManager();
  if (left == kStatesPage && states != nullptr) {
    // The order matters: edits are committed while the library is open, the main window is told
    // about the library object while it can still be fetched, and only then is the library closed.
    states->CommitAllStateSets();
    m_pMainWindow->OnObjectDeleted(states->GetLibraryObject());
    states->CloseLibrary(true);
  }
  CLevelObject* object = m_pGolPage->GetPreviewObject();
  switch (entered) {
    case kGolPage:
      SetMenuBar(nullptr);
      m_pGolPage->AttachPreviewToCanvas();
      break;
    case kStatesPage:
      if (states != nullptr) states->OpenLibrary(object);
      SetMenuBar(nullptr);
      m_pGolPage->FocusPreview();
      break;
    case kAnimSetPage:
      if (m_pAnimSetPage == nullptr) break;
      m_pAnimSetPage->SetLevelObject(object);
      // The frame shows the page's own menu bar; pages without one set null, so no bar of a page
      // left behind stays attached.
      SetMenuBar(m_pAnimSetPage->GetMenuBar());
      break;
    case kAnimTreePage:
      if (m_pAnimTreePage == nullptr) break;
      SetMenuBar(m_pAnimTreePage->GetMenuBar());
      m_pAnimTreePage->ShowObjectMesh(object);
      break;
    default:
      break;
  }
  Thaw();
}

// Sets m_closing before the first deletion, so that OnPageChanged ignores the selection changes
// that follow, and detaches the menu bar before the page that owns it is deleted.
void CMultiWindow::DeleteAnimationPages() {
  m_closing = true;
  SetMenuBar(nullptr);
  const auto remove = [this](wxWindow* page) {
    // The index is looked up for each removal, because deleting a page shifts those behind it. A
    // null page is skipped, so a second call removes nothing.
    const int index = page != nullptr ? m_notebookEditors->GetPageIndex(page) : wxNOT_FOUND;
    if (index != wxNOT_FOUND) m_notebookEditors->DeletePage(static_cast<size_t>(index));
  };
  remove(m_pAnimTreePage);
  m_pAnimTreePage = nullptr;
  remove(m_pAnimSetPage);
  m_pAnimSetPage = nullptr;
}

void CMultiWindow::RefreshLibraryObjects() {
  CLevelObject* object = m_pGolPage->GetPreviewObject();
  if (object == nullptr) return;
  // The game-objects page's object is the states page's library when one is
  // open: what either page changed in it goes into the library first (not
  // while a template edit is about to rebuild it from the library).
  if (!m_pGolPage->IsNextApplySkipped()) object->WriteBackToLibraryTemplate();
  if (CASL_LibraryManager* states = CASL_LibraryManager::GetSingleton()) states->CommitStateSetObjects();
}

void CMultiWindow::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key != 'S' && key != 's') {
    event.Skip();
    return;
  }
  // Ctrl+S needs a preview object. The objects are written into the templates before the export,
  // so the saved library holds the latest edits.
  if (!event.ControlDown() || m_pGolPage->GetPreviewObject() == nullptr) return;
  RefreshLibraryObjects();
  SaveGameObjectsLibrary();
}

// Closing cannot be refused: either answer to the question leads on to Destroy. The steps run from
// storing and saving, through closing the library, to deleting pages, since each needs what the
// next ones take away.
void CMultiWindow::OnClose(wxCloseEvent& event) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetMultiWindowPage(GetSelectedPage());
  // Done before the question, so that a Yes exports the current state of the objects. The
  // templates are brought up to date even when the answer is No.
  RefreshLibraryObjects();
  if (MainWindow::IsSolutionLoaded()) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "V.R.E.L";
    request.text = "Save Game Objects Library?";
    request.icon = platform::dialogs::Icon::Information;
    request.buttons = platform::dialogs::Buttons::YesNo;
    request.defaultAnswer = platform::dialogs::Answer::No;
    request.owner = this;
    if (platform::dialogs::ShowMessageBox(request) == platform::dialogs::Answer::Yes)
      SaveGameObjectsLibrary();
  }
  m_pMainWindow->CloseScriptWindow();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetMultiWindowPosition(GetPosition());
    settings->SetMultiWindowSize(GetSize());
  }
  if (CASL_LibraryManager* states = m_pStatesPage->GetLibraryManager()) states->CloseLibrary(false);
  // The states page lets go of its manager now; its panes stay until the
  // frame's delayed end.
  wxCloseEvent pageClose(wxEVT_CLOSE_WINDOW, m_pStatesPage->GetId());
  pageClose.SetEventObject(m_pStatesPage);
  // Called directly instead of through the event queue, so the page has finished closing before
  // the next line runs.
  m_pStatesPage->OnClose(pageClose);
  m_pMainWindow->ClearMultiWindow();
  // The animation pages' editors are single instances: they go now, not at
  // the frame's delayed end, so a frame opened at once makes its own.
  DeleteAnimationPages();
  // Destroy on a top-level window only queues the deletion, so the destructor runs later, after
  // this handler has returned.
  Destroy();
  (void)event;
}
