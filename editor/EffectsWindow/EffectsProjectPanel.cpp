// The effects editor's project panel: the project tree over the effects
// manager, the file commands, the preview control and the tree's editing.
#include "EffectsWindow/EffectsProjectPanel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "Application.h"
#include "Camera/EditorCamera.h"
#include "EffectsWindow/EffectsProjectXml.h"
#include "EffectsWindow/PSPropertiesPanel.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/OptionsWindow.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Utils/BitmapResources.h"
#include "orvane/io/IFileSystem.h"
#include "platform/dialogs.h"

namespace {

const char kEffectsFileFilter[] = "Effects files (*.xml)|*.xml";
const char kEffectsBinaryFilter[] = "Effects files (*.bin)|*.bin";

CEffectsManagerCQE* ProjectManager() { return CEffectsManagerCQE::GetSingleton(); }

PSPropertiesPanel* ProjectProperties() {
  CEffectsManagerCQE* manager = ProjectManager();
  return manager != nullptr ? manager->PropertiesPanel : nullptr;
}

IEffectInterface* PropertiesEffect() {
  PSPropertiesPanel* properties = ProjectProperties();
  return properties != nullptr ? properties->GetEffect() : nullptr;
}

cindel::CEmitterInstancePtr PropertiesEmitter() {
  PSPropertiesPanel* properties = ProjectProperties();
  return properties != nullptr ? properties->GetEmitter() : cindel::CEmitterInstancePtr();
}

void SetPropertiesEffect(IEffectInterface* effect) {
  if (PSPropertiesPanel* properties = ProjectProperties()) properties->SetEffect(effect);
}

void SetPropertiesEmitter(const cindel::CEmitterInstancePtr& emitter) {
  if (PSPropertiesPanel* properties = ProjectProperties()) properties->SetEmitter(emitter);
}

// The Options window of the main window, when the editor runs with one.
COptionsWindow* ProjectOptionsWindow() {
  auto* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  MainWindow* main = app != nullptr ? app->GetMainWindow() : nullptr;
  return main != nullptr ? main->GetOptionsWindow() : nullptr;
}

orvane::scene::ISceneNode* EffectsSceneRoot() {
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr || !manager->GetEmitterSceneManager()) return nullptr;
  return manager->GetEmitterSceneManager()->getRootSceneNode();
}

// The node new and opened emitters hang under: the Options window's link
// node when one is chosen, else the effects scene's root.
orvane::scene::ISceneNode* EmitterHangingNode() {
  if (COptionsWindow* options = ProjectOptionsWindow())
    if (orvane::scene::ISceneNode* link = options->FindEnvLinkNode()) return link;
  return EffectsSceneRoot();
}

std::string NarrowOf(const wxString& text) { return text.utf8_string(); }

}  // namespace

// ---- the tree control as the project file sees it ----

wxTreeItemId CEffectsTreeCtrlItems::GetRootItem() const { return m_tree->GetRootItem(); }

wxTreeItemId CEffectsTreeCtrlItems::GetItemParent(const wxTreeItemId& item) const {
  return item.IsOk() ? m_tree->GetItemParent(item) : wxTreeItemId();
}

wxTreeItemId CEffectsTreeCtrlItems::GetFirstChild(const wxTreeItemId& item) const {
  if (!item.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue cookie;
  return m_tree->GetFirstChild(item, cookie);
}

wxTreeItemId CEffectsTreeCtrlItems::GetNextSibling(const wxTreeItemId& item) const {
  return item.IsOk() ? m_tree->GetNextSibling(item) : wxTreeItemId();
}

wxString CEffectsTreeCtrlItems::GetItemText(const wxTreeItemId& item) const {
  return item.IsOk() ? m_tree->GetItemText(item) : wxString();
}

CEffectTreeItemData* CEffectsTreeCtrlItems::GetItemData(const wxTreeItemId& item) const {
  return item.IsOk() ? static_cast<CEffectTreeItemData*>(m_tree->GetItemData(item)) : nullptr;
}

wxTreeItemId CEffectsTreeCtrlItems::AppendFilter(const wxTreeItemId& parent, const wxString& label) {
  const wxTreeItemId item =
      m_tree->AppendItem(parent, label, EffectsProjectPanel::kImageFilter,
                         EffectsProjectPanel::kImageFilterSelected, new CEffectTreeItemData());
  m_tree->SetItemImage(item, EffectsProjectPanel::kImageFilterExpanded, wxTreeItemIcon_Expanded);
  return item;
}

// ---- construction and frame steps ----

EffectsProjectPanel::EffectsProjectPanel(wxWindow* parent) : ProjectPanel(parent), m_items(m_treeCtrl) {
  {
    // One busy cursor while both lists are built: the lists' own nest in it,
    // so the cursor of every window is set and restored once, not twice.
    wxBusyCursor busy;
    // Sixteen-pixel images: the explorer trees' five, then the effect's three.
    wxImageList* images = MakeTreeItemIcons(16);
    const wxBitmap effect = GetBitmapResource("folder_icon");
    for (int i = 0; i < 3; ++i)
      images->Add(effect.GetWidth() == 16 ? effect : wxBitmap(effect.ConvertToImage().Rescale(16, 16)));
    m_treeCtrl->AssignImageList(images);
    m_treeCtrl->AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked", "checkedgrey"}));
  }
  AddRootItem();
  Connect(kMenuDelete, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(EffectsProjectPanel::OnDelete));
  Connect(kMenuNewEffect, wxEVT_COMMAND_MENU_SELECTED,
          wxCommandEventHandler(EffectsProjectPanel::OnNewEffect));
  Connect(kMenuNewParticleSystem, wxEVT_COMMAND_MENU_SELECTED,
          wxCommandEventHandler(EffectsProjectPanel::OnNewParticleSystem));
  Connect(kMenuClone, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(EffectsProjectPanel::OnClone));
  if (const CEffectsConfig* config = GetEffectsConfig()) {
    m_checkBoxGrid->SetValue(config->GetShowGrid());
    m_checkBoxLoop->SetValue(config->GetHasLoop());
  }
}

EffectsProjectPanel::~EffectsProjectPanel() {
  // The tree's items go first, so that no selection change reaches a panel
  // that is half destroyed.
  m_connections.DisconnectAll();
  m_treeCtrl->DeleteAllItems();
}

void EffectsProjectPanel::AddRootItem() {
  const wxTreeItemId root = m_treeCtrl->AddRoot("Root", kImageFilter, kImageFilterSelected);
  m_treeCtrl->SetItemImage(root, kImageFilterExpanded, wxTreeItemIcon_Expanded);
}

void EffectsProjectPanel::SetWindowTitle(const wxString& project) {
  if (wxWindow* top = wxGetTopLevelParent(this))
    top->SetLabel(wxString::Format("Cindel Effects Editor v%d.%d - ", 2, 21) + project);
}

void EffectsProjectPanel::ResetParticleCounts() {
  m_particleCountValue = 0;
  m_maxParticleCountValue = 0;
}

void EffectsProjectPanel::UpdateParticleCounts() {
  m_particleCountValue = 0;
  const CEffectTreeItemData* data = GetSelectedItemData();
  if (data == nullptr) return;
  if (data->GetEmitter()) {
    m_particleCountValue = data->GetEmitter()->getParticleCount();
  } else if (auto* effect = dynamic_cast<CPSEffect*>(data->GetEffect())) {
    for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
      m_particleCountValue += emitter->getParticleCount();
  }
  m_maxParticleCountValue = std::max(m_maxParticleCountValue, m_particleCountValue);
  m_particleCount->SetLabel(wxString::Format("%d", m_particleCountValue));
  m_maxParticleCount->SetLabel(wxString::Format("%d", m_maxParticleCountValue));
}

void EffectsProjectPanel::OnFrame() {
  Update();
  if (m_treeChanged) {
    SortTree(m_treeCtrl->GetRootItem(), true);
    m_treeChanged = false;
  }
  const CEffectsConfig* config = GetEffectsConfig();
  const CEffectTreeItemData* data = GetSelectedItemData();
  if (config != nullptr && config->GetHasLoop() && data != nullptr && data->GetEffect() != nullptr &&
      data->GetEffect()->IsFinished())
    data->GetEffect()->Restart(false);
}

// ---- tree helpers ----

CEffectTreeItemData* EffectsProjectPanel::DataOf(const wxTreeItemId& item) const {
  return m_items.GetItemData(item);
}

wxTreeItemId EffectsProjectPanel::GetFirstSelection() const {
  wxArrayTreeItemIds selections;
  if (m_treeCtrl->GetSelections(selections) == 0) return wxTreeItemId();
  return selections[0];
}

CEffectTreeItemData* EffectsProjectPanel::GetSelectedItemData() const {
  const wxTreeItemId first = GetFirstSelection();
  if (!first.IsOk() || first == m_treeCtrl->GetRootItem()) return nullptr;
  return DataOf(first);
}

void EffectsProjectPanel::SortTree(const wxTreeItemId& item, bool recursive) {
  if (!item.IsOk()) return;
  m_treeCtrl->SortChildren(item);
  if (!recursive) return;
  for (wxTreeItemId child = m_items.GetFirstChild(item); child.IsOk(); child = m_items.GetNextSibling(child))
    SortTree(child, true);
}

bool EffectsProjectPanel::HasSelectedAncestor(const wxTreeItemId& item) const {
  for (wxTreeItemId parent = m_treeCtrl->GetItemParent(item); parent.IsOk();
       parent = m_treeCtrl->GetItemParent(parent))
    if (m_treeCtrl->IsSelected(parent)) return true;
  return false;
}

void EffectsProjectPanel::FillTree() {
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr) return;
  const wxTreeItemId root = m_treeCtrl->GetRootItem();
  for (IEffectInterface* listed : manager->Effects) {
    auto* effect = dynamic_cast<CPSEffect*>(listed);
    if (effect == nullptr) continue;
    const wxTreeItemId parent = effect->GetTreeParent().IsOk() ? effect->GetTreeParent() : root;
    const wxTreeItemId item =
        m_treeCtrl->AppendItem(parent, wxString::FromUTF8(effect->GetName()), kImageEffect,
                               kImageEffectSelected, new CEffectTreeItemData(effect));
    m_treeCtrl->SetItemImage(item, kImageEffectExpanded, wxTreeItemIcon_Expanded);
    for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) {
      const wxTreeItemId system =
          m_treeCtrl->AppendItem(item, wxString::FromUTF8(emitter->getName()), kImageParticleSystem,
                                 kImageParticleSystemSelected, new CEffectTreeItemData(emitter, effect));
      m_treeCtrl->SetItemState(system, 1);
    }
  }
  SortTree(root, true);
}

// ---- file commands ----

void EffectsProjectPanel::NewProject(bool ask) {
  if (ask) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "New Project";
    request.text = "Are you sure you want to create a new project?";
    request.icon = platform::dialogs::Icon::Question;
    request.buttons = platform::dialogs::Buttons::YesNo;
    request.defaultAnswer = platform::dialogs::Answer::No;
    if (platform::dialogs::ShowMessageBox(request) != platform::dialogs::Answer::Yes) return;
  }
  SetWindowTitle("New Project");
  SetPropertiesEffect(nullptr);
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager != nullptr) manager->ClearEffects();
  m_treeCtrl->DeleteAllItems();
  AddRootItem();
  if (CEffectsConfig* config = GetEffectsConfig()) config->SetLastEffectsFile(wxString());
  if (manager != nullptr) {
    // A new project has no file yet: Save asks for one rather than writing
    // over the previous project.
    manager->SetProjectPath(wxString());
    manager->TakeSnapshot();
  }
}

void EffectsProjectPanel::OpenProject() {
  platform::dialogs::FileDialogRequest request;
  request.title = "Open Effects";
  request.filter = kEffectsFileFilter;
  if (const CEffectsConfig* config = GetEffectsConfig())
    request.folder = NarrowOf(config->GetEffectsDirectory());
  request.owner = this;
  std::string path;
  if (platform::dialogs::ShowFileDialog(request, path)) OpenProjectFile(path);
}

void EffectsProjectPanel::OpenProjectFile(const std::string& path) {
  CEffectsConfig* config = GetEffectsConfig();
  if (config != nullptr) {
    const size_t slash = path.find_last_of("/\\");
    config->SetEffectsDirectory(
        wxString::FromUTF8(slash == std::string::npos ? std::string() : path.substr(0, slash)));
  }
  NewProject(false);
  const bool read = CEffectsProjectXml::LoadProjectXml(path.c_str(), m_items) == 0;
  FillTree();
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager != nullptr) {
    if (orvane::scene::ISceneNode* node = EmitterHangingNode())
      for (IEffectInterface* listed : manager->Effects)
        if (auto* effect = dynamic_cast<CPSEffect*>(listed))
          for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
            node->addChild(emitter.get());
    // A file that was not read names no project: Save asks for a file
    // rather than writing over the one that was refused.
    if (!read) manager->SetProjectPath(wxString());
  }
  SetWindowTitle(wxString::FromUTF8(path));
  if (config != nullptr) config->SetLastEffectsFile(wxString::FromUTF8(path));
  if (manager != nullptr) manager->TakeSnapshot();
}

void EffectsProjectPanel::SaveTo(const std::string& path) {
  SortTree(m_treeCtrl->GetRootItem(), true);
  if (!CEffectsProjectXml::SaveProjectXml(path.c_str(), m_items)) return;
  SetWindowTitle(wxString::FromUTF8(path));
  if (CEffectsConfig* config = GetEffectsConfig()) config->SetLastEffectsFile(wxString::FromUTF8(path));
}

void EffectsProjectPanel::SaveProject() {
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr || manager->GetProjectPath().empty()) {
    SaveProjectAs();
    return;
  }
  SaveTo(NarrowOf(manager->GetProjectPath()));
}

void EffectsProjectPanel::SaveProjectAs() {
  CEffectsManagerCQE* manager = ProjectManager();
  platform::dialogs::FileDialogRequest request;
  request.title = "Save Effects";
  request.filter = kEffectsFileFilter;
  request.save = true;
  request.owner = this;
  if (manager != nullptr) {
    request.folder = NarrowOf(manager->GetProjectFolder());
    request.file = NarrowOf(manager->GetProjectPath());
  }
  std::string path;
  if (platform::dialogs::ShowFileDialog(request, path)) SaveTo(path);
}

void EffectsProjectPanel::ExportEffects() {
  SortTree(m_treeCtrl->GetRootItem(), true);
  CEffectsManagerCQE* manager = ProjectManager();
  platform::dialogs::FileDialogRequest request;
  request.title = "Export Effects";
  request.filter = kEffectsBinaryFilter;
  request.save = true;
  request.owner = this;
  if (manager != nullptr) request.folder = NarrowOf(manager->GetProjectFolder());
  std::string path;
  if (manager == nullptr || !platform::dialogs::ShowFileDialog(request, path)) return;
  // The file lists the effects in the order they were made, not the tree's.
  std::vector<const CPSEffect*> effects;
  for (IEffectInterface* listed : manager->Effects)
    if (const auto* effect = dynamic_cast<const CPSEffect*>(listed)) effects.push_back(effect);
  CEffectsManager::Export(path, effects, NarrowOf(manager->GetBaseFolder()));
}

void EffectsProjectPanel::ImportEffects() {
  platform::dialogs::FileDialogRequest request;
  request.title = "Import Effects";
  request.filter = kEffectsBinaryFilter;
  request.owner = this;
  std::string path;
  if (!platform::dialogs::ShowFileDialog(request, path)) return;
  NewProject(false);
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr) return;
  // The file's paths are read relative to its folder; afterwards the project
  // names no file, so that Save asks for one instead of writing a project
  // over the binary file.
  manager->SetProjectPath(wxString::FromUTF8(path));
  manager->SetSceneManager(manager->GetEmitterSceneManager());
  std::vector<std::unique_ptr<CPSEffect>> effects;
  orvane::scene::ISceneNodePtr parent(EffectsSceneRoot());
  manager->Import(path, parent, effects);
  for (std::unique_ptr<CPSEffect>& effect : effects) manager->Effects.push_back(effect.release());
  manager->SetProjectPath(wxString());
  FillTree();
}

void EffectsProjectPanel::ConvertProject(bool inMeters) {
  (void)inMeters;
  if (CLogManager* log = CLogManager::GetSingleton())
    log->LogError("Convert feature not present. Recompile the editor using: __CQE_COMPILE_WITH_DEPRECATED__");
}

// ---- selection and preview ----

void EffectsProjectPanel::OnTreeSelChanged(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  CEffectTreeItemData* data = DataOf(item);
  SetPropertiesEffect(nullptr);
  SetPropertiesEmitter(cindel::CEmitterInstancePtr());
  if (data != nullptr && !data->IsFilter() && data->GetEffect() != nullptr) {
    if (CEffectsManagerCQE* manager = ProjectManager()) manager->ShowEffect(data->GetEffect(), true);
    SetPropertiesEffect(data->GetEffect());
    SetPropertiesEmitter(m_treeCtrl->GetItemState(item) >= 1 ? data->GetEmitter()
                                                             : cindel::CEmitterInstancePtr());
  }
  ResetParticleCounts();
  ApplyVisibility(data != nullptr && data->GetEmitter() ? m_treeCtrl->GetItemParent(item) : item);
}

void EffectsProjectPanel::ApplyVisibility(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  CEffectTreeItemData* data = DataOf(item);
  if (data == nullptr || data->IsFilter() || (data->IsEffect() && data->GetEffect()->IsVisible())) {
    for (wxTreeItemId child = m_items.GetFirstChild(item); child.IsOk();
         child = m_items.GetNextSibling(child))
      ApplyVisibility(child);
    return;
  }
  if (const cindel::CEmitterInstancePtr& emitter = data->GetEmitter()) {
    emitter->setVisible(m_treeCtrl->GetItemState(item) == 1);
    if (emitter->isTrulyVisible() && data->GetEffect() != nullptr) data->GetEffect()->Restart(false);
  }
}

void EffectsProjectPanel::OnTreeStateImageClick(wxTreeEvent& event) { ToggleItemCheck(event.GetItem()); }

void EffectsProjectPanel::ToggleItemCheck(const wxTreeItemId& item) {
  const CEffectTreeItemData* selected = GetSelectedItemData();
  if (selected == nullptr || !item.IsOk()) return;
  if (selected->GetEmitter()) m_treeCtrl->SetItemState(item, m_treeCtrl->GetItemState(item) == 0 ? 1 : 0);
  SetPropertiesEmitter(m_treeCtrl->GetItemState(item) > 0 ? selected->GetEmitter()
                                                          : cindel::CEmitterInstancePtr());
  ApplyVisibility(item);
}

void EffectsProjectPanel::OnTreeItemActivated(wxTreeEvent& event) {
  const CEffectTreeItemData* data = DataOf(event.GetItem());
  if (data != nullptr) {
    if (data->GetEffect() == PropertiesEffect()) {
      auto* effect = dynamic_cast<CPSEffect*>(data->GetEffect());
      CEditorCamera* camera = m_previewHost != nullptr ? m_previewHost->GetPreviewCamera() : nullptr;
      if (effect != nullptr && camera != nullptr) {
        orvane::core::vector3df centre(0, 0, 0);
        if (!effect->GetEmitters().empty()) {
          for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
            centre += emitter->getAbsolutePosition();
          centre /= static_cast<float>(effect->GetEmitters().size());
        }
        camera->setTarget(centre);
        camera->setPosition(centre + orvane::core::vector3df(-5.0f, -5.0f, 5.0f));
      }
    } else {
      SetPropertiesEffect(data->GetEffect());
      SetPropertiesEmitter(data->GetEmitter());
      if (data->GetEffect() != nullptr) {
        data->GetEffect()->Restart(true);
        ResetParticleCounts();
      }
    }
  }
  m_treeChanged = true;
}

void EffectsProjectPanel::OnLoop(wxCommandEvent& event) {
  if (CEffectsConfig* config = GetEffectsConfig()) config->SetHasLoop(m_checkBoxLoop->GetValue());
  event.Skip();
}

void EffectsProjectPanel::OnRestart(wxCommandEvent& event) {
  if (const cindel::CEmitterInstancePtr emitter = PropertiesEmitter())
    emitter->restart(true);
  else if (IEffectInterface* effect = PropertiesEffect())
    effect->Restart(true);
  if (COptionsWindow* options = ProjectOptionsWindow())
    if (IAnimatedObject* environment = options->GetEnvAnimation()) environment->Rewind();
  ResetParticleCounts();
  event.Skip();
}

void EffectsProjectPanel::OnPause(wxCommandEvent& event) {
  const bool paused = m_buttonPause->GetLabel() == "Pause";
  m_buttonPause->SetLabel(paused ? "Play" : "Pause");
  if (const cindel::CEmitterInstancePtr emitter = PropertiesEmitter())
    emitter->setPaused(paused);
  else if (IEffectInterface* effect = PropertiesEffect())
    effect->SetPaused(paused);
  event.Skip();
}

void EffectsProjectPanel::OnGrid(wxCommandEvent& event) {
  const bool show = m_checkBoxGrid->GetValue();
  if (CEffectsConfig* config = GetEffectsConfig()) config->SetShowGrid(show);
  if (m_previewHost != nullptr)
    if (orvane::scene::ISceneNode* grid = m_previewHost->GetPreviewGridNode()) grid->setVisible(show);
  event.Skip();
}

void EffectsProjectPanel::OnAxes(wxCommandEvent& event) {
  if (m_previewHost != nullptr) m_previewHost->SetPreviewShowAxes(m_checkBoxAxes->GetValue());
  event.Skip();
}

// ---- editing ----

void EffectsProjectPanel::OnAddFilter(wxCommandEvent& event) {
  AddFilter();
  event.Skip();
}

void EffectsProjectPanel::AddFilter() {
  const wxTreeItemId item = GetFirstSelection();
  if (!item.IsOk()) return;
  const CEffectTreeItemData* data = DataOf(item);
  if (item == m_treeCtrl->GetRootItem() || (data != nullptr && data->IsFilter())) {
    const wxTreeItemId filter = m_items.AppendFilter(item, "New Filter");
    m_treeCtrl->SelectItem(filter, true);
    m_treeCtrl->EnsureVisible(filter);
  }
  SortTree(item, false);
}

wxMenu* EffectsProjectPanel::MakeItemMenu(const wxTreeItemId& item) const {
  auto* menu = new wxMenu();
  wxArrayTreeItemIds selections;
  const size_t count = m_treeCtrl->GetSelections(selections);
  const CEffectTreeItemData* data = DataOf(item);
  const bool root = item == m_treeCtrl->GetRootItem();
  if (count == 1 && (root || (data != nullptr && data->IsFilter()))) {
    menu->Append(kMenuNewEffect, "&New Effect");
    menu->AppendSeparator();
  }
  if (count == 1 && data != nullptr && data->GetEffect() != nullptr) {
    menu->Append(kMenuNewParticleSystem, "&New Particle System");
    menu->AppendSeparator();
  }
  if (!root) {
    if (data != nullptr && (data->GetEffect() != nullptr || data->GetEmitter())) {
      menu->Append(kMenuClone, "&Clone");
      menu->AppendSeparator();
    }
    menu->Append(kMenuDelete, "&Delete");
  }
  return menu;
}

void EffectsProjectPanel::OnTreeItemMenu(wxTreeEvent& event) {
  std::unique_ptr<wxMenu> menu(MakeItemMenu(event.GetItem()));
  if (menu->GetMenuItemCount() > 0) PopupMenu(menu.get(), event.GetPoint());
  event.Skip();
}

void EffectsProjectPanel::MakeUniqueName(std::string& name) const {
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr) return;
  auto named = [manager](const std::string& text, bool prefix) {
    size_t count = 0;
    for (IEffectInterface* listed : manager->Effects)
      if (const auto* effect = dynamic_cast<const CPSEffect*>(listed)) {
        const std::string& own = effect->GetName();
        if (prefix ? own.compare(0, text.size(), text) == 0 : own == text) ++count;
      }
    return count;
  };
  size_t count = named(name, true);
  if (count == 0) return;
  // The count of names that begin with the base, counted on while another
  // effect has that name already.
  std::string candidate = name + " " + std::to_string(count);
  while (named(candidate, false) > 0) candidate = name + " " + std::to_string(++count);
  name = candidate;
}

void EffectsProjectPanel::OnNewEffect(wxCommandEvent& event) {
  (void)event;
  const wxTreeItemId parent = GetFirstSelection();
  CEffectsManagerCQE* manager = ProjectManager();
  if (!parent.IsOk() || manager == nullptr) return;
  std::string name = "New Effect";
  MakeUniqueName(name);
  auto* effect = new CPSEffect(wxString::FromUTF8(name));
  manager->Effects.push_back(effect);
  const wxTreeItemId item = m_treeCtrl->AppendItem(parent, wxString::FromUTF8(name), kImageEffect,
                                                   kImageEffectSelected, new CEffectTreeItemData(effect));
  m_treeCtrl->SetItemImage(item, kImageEffectExpanded, wxTreeItemIcon_Expanded);
  m_treeCtrl->EnsureVisible(item);
  m_treeCtrl->SelectItem(item, true);
  m_treeCtrl->SelectItem(parent, false);
  SortTree(parent, false);
}

void EffectsProjectPanel::OnNewParticleSystem(wxCommandEvent& event) {
  (void)event;
  const wxTreeItemId parent = GetFirstSelection();
  const CEffectTreeItemData* parentData = DataOf(parent);
  auto* effect = parentData != nullptr ? dynamic_cast<CPSEffect*>(parentData->GetEffect()) : nullptr;
  if (effect == nullptr) return;
  const orvane::core::vector3df origin(0, 0, 0);
  cindel::CEmitterInstancePtr emitter(
      new cindel::CEmitterInstance(true, -1, origin, origin, orvane::core::vector3df(1, 1, 1)));
  emitter->setName("ps");
  if (orvane::scene::ISceneNode* node = EmitterHangingNode()) node->addChild(emitter.get());
  emitter->createRenderData();
  emitter->setVisible(false);
  const wxTreeItemId item =
      m_treeCtrl->AppendItem(parent, wxString::FromUTF8(emitter->getName()), kImageParticleSystem,
                             kImageParticleSystemSelected, new CEffectTreeItemData(emitter, effect));
  m_treeCtrl->SetItemState(item, 1);
  effect->AddEmitter(emitter);
  m_treeCtrl->EnsureVisible(item);
  m_treeCtrl->SelectItem(item, true);
  m_treeCtrl->SelectItem(parent, false);
  SortTree(parent, false);
}

void EffectsProjectPanel::OnClone(wxCommandEvent& event) {
  (void)event;
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr) return;
  wxArrayTreeItemIds selections;
  m_treeCtrl->GetSelections(selections);
  const std::vector<wxTreeItemId> remembered(selections.begin(), selections.end());
  m_treeCtrl->UnselectAll();
  orvane::scene::ISceneNode* sceneRoot = EffectsSceneRoot();
  for (const wxTreeItemId& item : remembered) {
    const CEffectTreeItemData* data = DataOf(item);
    if (data == nullptr || data->IsFilter()) continue;
    const wxTreeItemId parent = m_treeCtrl->GetItemParent(item);
    if (data->GetEmitter()) {
      const CEffectTreeItemData* parentData = DataOf(parent);
      auto* effect = parentData != nullptr ? dynamic_cast<CPSEffect*>(parentData->GetEffect()) : nullptr;
      if (effect == nullptr) continue;
      cindel::CEmitterInstancePtr copy = data->GetEmitter()->clone(false);
      if (sceneRoot != nullptr) sceneRoot->addChild(copy.get());
      effect->AddEmitter(copy);
      const wxTreeItemId system =
          m_treeCtrl->AppendItem(parent, wxString::FromUTF8(copy->getName()), kImageParticleSystem,
                                 kImageParticleSystemSelected, new CEffectTreeItemData(copy, effect));
      m_treeCtrl->SetItemState(system, m_treeCtrl->GetItemState(item));
      continue;
    }
    const auto* effect = dynamic_cast<const CPSEffect*>(data->GetEffect());
    if (effect == nullptr) continue;
    std::string name = "Copy of " + effect->GetName();
    MakeUniqueName(name);
    CPSEffect* copy = effect->Clone(false);
    copy->SetName(name);
    copy->SetParent(orvane::scene::ISceneNodePtr(sceneRoot));
    manager->Effects.push_back(copy);
    const wxTreeItemId copied = m_treeCtrl->AppendItem(parent, wxString::FromUTF8(name), kImageEffect,
                                                       kImageEffectSelected, new CEffectTreeItemData(copy));
    m_treeCtrl->SetItemImage(copied, kImageEffectExpanded, wxTreeItemIcon_Expanded);
    m_treeCtrl->EnsureVisible(copied);
    m_treeCtrl->SelectItem(copied, true);
    for (const cindel::CEmitterInstancePtr& emitter : copy->GetEmitters()) {
      const wxTreeItemId system =
          m_treeCtrl->AppendItem(copied, wxString::FromUTF8(emitter->getName()), kImageParticleSystem,
                                 kImageParticleSystemSelected, new CEffectTreeItemData(emitter, copy));
      m_treeCtrl->SetItemState(system, emitter->isTrulyVisible() ? 1 : 0);
      for (int32_t set = 0; set < emitter->getTextureCoordinatesSets(); ++set) {
        float uv[6] = {};
        emitter->getUVSet(set, uv);
        emitter->setUVSet(set, uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
      }
    }
  }
  m_treeChanged = true;
}

void EffectsProjectPanel::ReleaseFromProperties(IEffectInterface* effect,
                                                const cindel::CEmitterInstance* emitter) {
  PSPropertiesPanel* properties = ProjectProperties();
  if (properties == nullptr) return;
  if (effect != nullptr && properties->GetEffect() == effect) {
    properties->SetEffect(nullptr);
    properties->SetEmitter(cindel::CEmitterInstancePtr());
  }
  if (emitter != nullptr && properties->GetEmitter().get() == emitter)
    properties->SetEmitter(cindel::CEmitterInstancePtr());
}

void EffectsProjectPanel::OnDelete(wxCommandEvent& event) {
  (void)event;
  CEffectsManagerCQE* manager = ProjectManager();
  if (manager == nullptr) return;
  wxArrayTreeItemIds selections;
  m_treeCtrl->GetSelections(selections);
  // Items under another selected item go with it.
  std::vector<wxTreeItemId> doomed;
  for (const wxTreeItemId item : selections)
    if (DataOf(item) != nullptr && !HasSelectedAncestor(item)) doomed.push_back(item);
  for (const wxTreeItemId& item : doomed) {
    const CEffectTreeItemData* data = DataOf(item);
    if (data->GetEmitter()) {
      const CEffectTreeItemData* parentData = DataOf(m_treeCtrl->GetItemParent(item));
      IEffectInterface* effect = parentData != nullptr ? parentData->GetEffect() : nullptr;
      const cindel::CEmitterInstancePtr emitter = data->GetEmitter();
      ReleaseFromProperties(nullptr, emitter.get());
      m_treeCtrl->Delete(item);
      manager->DeleteEmitter(effect, emitter.get());
    } else if (data->IsFilter()) {
      DeleteFilterContents(m_items.GetFirstChild(item));
      m_treeCtrl->Delete(item);
    } else {
      IEffectInterface* effect = data->GetEffect();
      ReleaseFromProperties(effect, nullptr);
      m_treeCtrl->Delete(item);
      manager->DeleteEffect(effect);
    }
  }
}

void EffectsProjectPanel::DeleteFilterContents(const wxTreeItemId& item) {
  CEffectsManagerCQE* manager = ProjectManager();
  // The siblings one after another, each with its subtree first.
  for (wxTreeItemId current = item; current.IsOk();) {
    const wxTreeItemId next = m_items.GetNextSibling(current);
    DeleteFilterContents(m_items.GetFirstChild(current));
    IEffectInterface* effect = DataOf(current) != nullptr ? DataOf(current)->GetEffect() : nullptr;
    m_treeCtrl->Delete(current);
    if (effect != nullptr && manager != nullptr) {
      ReleaseFromProperties(effect, nullptr);
      manager->DeleteEffect(effect);
    }
    current = next;
  }
}

void EffectsProjectPanel::OnTreeEndLabelEdit(wxTreeEvent& event) {
  const wxString label = event.GetLabel();
  if (event.IsEditCancelled() || label.empty()) return;
  const CEffectTreeItemData* data = DataOf(event.GetItem());
  const std::string narrow = NarrowOf(label);
  if (data != nullptr && data->GetEmitter()) {
    data->GetEmitter()->setName(narrow.c_str());
  } else if (data != nullptr && data->GetEffect() != nullptr) {
    auto* effect = dynamic_cast<CPSEffect*>(data->GetEffect());
    CEffectsManagerCQE* manager = ProjectManager();
    if (manager != nullptr)
      for (IEffectInterface* listed : manager->Effects) {
        const auto* other = dynamic_cast<const CPSEffect*>(listed);
        if (other != nullptr && listed != data->GetEffect() && other->GetName() == narrow) {
          platform::dialogs::MessageBoxRequest request;
          request.caption = "Error";
          request.text = "Duplicate name!";
          request.icon = platform::dialogs::Icon::Error;
          request.owner = this;
          platform::dialogs::ShowMessageBox(request);
          event.Veto();
          return;
        }
      }
    if (effect != nullptr) effect->SetName(narrow);
  }
  m_treeChanged = true;
  event.Skip();
}

void EffectsProjectPanel::OnTreeBeginDrag(wxTreeEvent& event) {
  wxArrayTreeItemIds selections;
  m_treeCtrl->GetSelections(selections);
  m_draggedItems.clear();
  for (const wxTreeItemId item : selections) {
    const CEffectTreeItemData* data = DataOf(item);
    if (data == nullptr || (data->GetEffect() == nullptr && !data->GetEmitter() && !data->IsFilter()))
      continue;
    // Items under another dragged item move with it; checking every
    // ancestor keeps a deeper item from being moved after its old place was
    // deleted with its ancestor's.
    if (HasSelectedAncestor(item)) continue;
    m_draggedItems.push_back(item);
  }
  event.Allow();
}

void EffectsProjectPanel::OnTreeEndDrag(wxTreeEvent& event) {
  const wxTreeItemId root = m_treeCtrl->GetRootItem();
  wxTreeItemId target = event.GetItem().IsOk() ? event.GetItem() : root;
  const CEffectTreeItemData* targetData = DataOf(target);
  CLogManager* log = CLogManager::GetSingleton();
  const wxString refused = "Can not move item(s) in \"Project Tree\", ";
  if ((targetData == nullptr && target != root) ||
      (targetData != nullptr && targetData->GetEffect() == nullptr && !targetData->IsFilter())) {
    if (log != nullptr) log->LogMessage(refused + "destination must be root or a filter");
    return;
  }
  if (targetData != nullptr && targetData->GetEmitter()) target = m_treeCtrl->GetItemParent(target);
  for (wxTreeItemId at = target; at.IsOk() && at != root; at = m_treeCtrl->GetItemParent(at))
    if (std::find(m_draggedItems.begin(), m_draggedItems.end(), at) != m_draggedItems.end()) {
      if (log != nullptr) log->LogMessage(refused + "destination is child of selection");
      return;
    }
  const std::vector<wxTreeItemId> dragged = std::move(m_draggedItems);
  m_draggedItems.clear();
  for (const wxTreeItemId& item : dragged) {
    if (m_treeCtrl->GetItemParent(item) == target) continue;
    const CEffectTreeItemData* data = DataOf(item);
    const bool system = data != nullptr && data->GetEmitter();
    if (targetData != nullptr && targetData->GetEffect() != nullptr) {
      if (!system) {
        // An effect or a filter dropped on an effect lands beside it.
        target = m_treeCtrl->GetItemParent(target);
        targetData = DataOf(target);
        if (targetData == nullptr || targetData->IsFilter()) MoveItem(item, target);
      } else {
        const CEffectTreeItemData* from = DataOf(m_treeCtrl->GetItemParent(item));
        auto* source = from != nullptr ? dynamic_cast<CPSEffect*>(from->GetEffect()) : nullptr;
        auto* destination = dynamic_cast<CPSEffect*>(targetData->GetEffect());
        const cindel::CEmitterInstancePtr emitter = data->GetEmitter();
        if (source != nullptr) source->RemoveEmitter(emitter.get());
        if (destination != nullptr) destination->AddEmitter(emitter);
        // Taken out of its node by the old effect: it goes back where new
        // emitters hang.
        if (destination != nullptr && !destination->GetParent())
          if (orvane::scene::ISceneNode* node = EmitterHangingNode()) node->addChild(emitter.get());
        MoveItem(item, target);
      }
    } else if (data != nullptr && !system && (targetData == nullptr || targetData->IsFilter())) {
      MoveItem(item, target);
    }
  }
  m_treeChanged = true;
}

wxTreeItemId EffectsProjectPanel::RecreateItem(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  const CEffectTreeItemData* data = DataOf(item);
  const CEffectTreeItemData* parentData = DataOf(newParent);
  CEffectTreeItemData* moved = nullptr;
  if (data != nullptr && data->GetEmitter())
    moved = new CEffectTreeItemData(data->GetEmitter(),
                                    parentData != nullptr ? parentData->GetEffect() : nullptr);
  else if (data != nullptr && data->GetEffect() != nullptr)
    moved = new CEffectTreeItemData(data->GetEffect());
  else
    moved = new CEffectTreeItemData(data);
  const wxTreeItemId created =
      m_treeCtrl->AppendItem(newParent, m_treeCtrl->GetItemText(item), m_treeCtrl->GetItemImage(item),
                             m_treeCtrl->GetItemImage(item, wxTreeItemIcon_Selected), moved);
  m_treeCtrl->SetItemImage(created, m_treeCtrl->GetItemImage(item, wxTreeItemIcon_Expanded),
                           wxTreeItemIcon_Expanded);
  m_treeCtrl->SetItemState(created, m_treeCtrl->GetItemState(item));
  return created;
}

wxTreeItemId EffectsProjectPanel::MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  const wxTreeItemId created = RecreateItem(item, newParent);
  MoveSiblings(m_items.GetFirstChild(item), created);
  m_treeCtrl->Delete(item);
  m_treeCtrl->Expand(newParent);
  return created;
}

void EffectsProjectPanel::MoveSiblings(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  for (wxTreeItemId current = item; current.IsOk();) {
    const wxTreeItemId next = m_items.GetNextSibling(current);
    const wxTreeItemId created = RecreateItem(current, newParent);
    MoveSiblings(m_items.GetFirstChild(current), created);
    m_treeCtrl->Delete(current);
    current = next;
  }
}
