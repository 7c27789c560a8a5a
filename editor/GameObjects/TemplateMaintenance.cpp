// Keeping the templates library consistent while it is loaded and edited:
// unique names, adding and renaming templates and components, look-ups by name
// or group, relinking parents and children, configuration and enum look-ups,
// enums read from text files, and carrying a template edit to the level.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/progdlg.h>
#include <wx/regex.h>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tbx/io/paths.h"

namespace {

// Changes the in-memory templates library and keeps what depends on it in step: the name map, the
// layout, the visible tree, cached name-or-group look-ups and parent links. Edits that add, retire
// or rename a template drop the cached look-ups. Relinking resolves children for the whole library
// first and then derives the parents from them. Enum files are read completely before a
// definition's values are replaced. A template edit reaches the level by comparing the old and new
// component lists, asking before data is lost, and then updating the objects whose template has
// the old name.
platform::dialogs::Answer ShowBox(const char* caption, const wxString& text, platform::dialogs::Icon icon,
                                  platform::dialogs::Buttons buttons,
                                  platform::dialogs::Answer defaultAnswer) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption;
  request.text = text.utf8_string();
  request.icon = icon;
  request.buttons = buttons;
  request.defaultAnswer = defaultAnswer;
  return platform::dialogs::ShowMessageBox(request);
}

// The components of `from` whose names `other` lacks, in `from`'s order.
std::vector<CComponentTemplate*> ComponentsMissingFrom(const CGameObjectTemplate& from,
                                                       const CGameObjectTemplate& other) {
  // Components are matched by name, not by pointer. Calling this twice with the arguments swapped
  // gives the added and the removed components of an edit.
  std::vector<CComponentTemplate*> missing;
  for (CComponentTemplate* component : from.GetComponents())
    if (other.FindComponent(component->GetName()) == nullptr) missing.push_back(component);
  return missing;
}

// The modal progress of the level update; shown only where a person sees it
// (an interactive run with a display and a top window).
class CUpdateProgress {
 public:
  // Without a person, a display or a top window the pointer stays null, and the level update runs
  // the same way with no dialog.
  CUpdateProgress() : m_pDialog(nullptr) {
    if (!platform::dialogs::IsInteractive() || !platform::dialogs::HasDisplay() || wxTheApp == nullptr) return;
    wxWindow* top = wxTheApp->GetTopWindow();
    if (top == nullptr) return;
    m_pDialog = new wxProgressDialog("Updating level objects...", "Update level Objects...", 100, top,
                                     wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                         wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);
  }
  ~CUpdateProgress() { delete m_pDialog; }
  // The object owns its dialog through a raw pointer, so a copy would delete the same dialog
  // twice.
  CUpdateProgress(const CUpdateProgress&) = delete;
  CUpdateProgress& operator=(const CUpdateProgress&) = delete;

  void Update(int value, const wxString& text) {
    if (m_pDialog != nullptr) m_pDialog->Update(value, text);
  }

 private:
  wxProgressDialog* m_pDialog;
};

// The leading decimal integer of a text, 0 when it starts with none.
int MaintenanceLeadingInt(const wxString& text) {
  // "12abc" gives 12 and "abc" gives 0. The value is clamped because long can be wider than int,
  // and a plain cast could turn a huge number into an unrelated one.
  const std::string narrow = text.utf8_string();
  const long value = std::strtol(narrow.c_str(), nullptr, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Text of a file: UTF-8 when it is valid, else taken as Latin-1 so that no
// byte is lost.
wxString FileText(const char* bytes, size_t length) {
  // Empty input leaves early so that an empty result from FromUTF8 below can only mean that the
  // bytes are not valid UTF-8.
  if (length == 0) return wxString();
  wxString text = wxString::FromUTF8(bytes, length);
  if (text.empty()) text = wxString(bytes, wxConvISO8859_1, length);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Names and look-ups

wxString CGameObjectsManager::MakeUniqueTemplateName(const wxString& base, int parentItem) const {
  // Tries "Rock", "Rock1", "Rock2" and so on until neither the library nor, when a parent is
  // given, the items found under it have the name. Nothing is reserved, so the name is free only
  // until another template takes it.
  const CTemplatesLayout& layout = GetTemplatesLayout();
  for (unsigned counter = 0;; ++counter) {
    const wxString candidate = counter == 0 ? base : wxString::Format("%s%u", base, counter);
    const bool inTree = parentItem != CTemplatesLayout::kNone &&
                        layout.FindItem(parentItem, candidate) != CTemplatesLayout::kNone;
    if (!inTree && FindTemplate(candidate) == nullptr) return candidate;
  }
}

bool CGameObjectsManager::AddTemplate(int parentItem, CGameObjectTemplate* pTemplate) {
  if (pTemplate == nullptr) return false;
  // One search serves both the test and the insertion.
  CGameObjectTemplate*& slot = m_templates[pTemplate->GetName()];
  if (slot != nullptr) {
    const wxString text = wxString::Format("Object Already Exists %s !!!!", pTemplate->GetName());
    EditorLogError(text);
    ShowBox("Error", text, platform::dialogs::Icon::Error, platform::dialogs::Buttons::Ok,
            platform::dialogs::Answer::Ok);
    // On refusal the library has stored no pointer to pTemplate, so it remains the caller's to
    // deal with.
    return false;
  }
  slot = pTemplate;
  // Look-ups cached earlier may have been answered without this template.
  ForgetCachedTemplates();
  if (parentItem != CTemplatesLayout::kNone) {
    CTemplatesLayout& layout = GetTemplatesLayout();
    // The generation is read after the template is in the map, so the layout's note belongs to the
    // state in which the name finds it.
    layout.NoteTemplate(layout.AppendTemplate(parentItem, pTemplate->GetName()), pTemplate, m_templates.Generation());
  }
  return true;
}

// Takes the template out of the library but does not delete it: it moves to the retired list, so
// pointers still held elsewhere remain usable. An unknown name gives null and changes nothing.
CGameObjectTemplate* CGameObjectsManager::RetireTemplate(const wxString& name) {
  if (m_templates.count(name) == 0) return nullptr;
  CGameObjectTemplate* retired = m_templates.Find(name);
  m_templates.Erase(name);
  m_retiredTemplates.push_back(retired);
  ForgetCachedTemplates();
  return retired;
}

void CGameObjectsManager::RenameTemplate(const wxString& oldName, const wxString& newName) {
  if (m_templates.count(oldName) == 0 || oldName == newName) return;
  if (m_templates.count(newName) != 0) {
    // Moving the entry would drop the other template from the library.
    EditorLogError("Object Templates: cannot rename \"" + oldName + "\" to \"" + newName +
                   "\": a template of that name exists");
    return;
  }
  // The pointer is fetched before the old entry goes, as the map is the place it is looked up by
  // name.
  CGameObjectTemplate* renamed = m_templates.Find(oldName);
  renamed->SetName(newName);
  // Parents refer to children by name, so the whole library is told. This walk must end before the
  // Erase and insertion below, because the map does not support changes during a walk.
  for (const auto& [name, tmpl] : m_templates) tmpl->RenameChildTemplate(oldName, newName);
  m_templates.Erase(oldName);
  m_templates[newName] = renamed;
  ForgetCachedTemplates();
  CTemplatesLayout& layout = GetTemplatesLayout();
  // Layout and tree control are separate copies of the name and are updated one by one; the tree
  // may not exist, and an item missing from either is passed over.
  const int item = layout.FindItem(CTemplatesLayout::kRoot, oldName);
  if (item != CTemplatesLayout::kNone) layout.SetText(item, newName);
  if (m_pGameObjTree != nullptr) {
    const wxTreeItemId treeItem = m_pGameObjTree->FindTemplateItem(oldName);
    if (treeItem.IsOk()) m_pGameObjTree->SetItemText(treeItem, newName);
  }
}

void CGameObjectsManager::RenameComponent(const wxString& oldName, const wxString& newName) {
  auto found = m_components.find(oldName);
  if (found == m_components.end() || oldName == newName) return;
  if (m_components.count(newName) != 0) {
    EditorLogError("Object Templates: cannot rename component \"" + oldName + "\" to \"" + newName +
                   "\": a component of that name exists");
    return;
  }
  // Saved before the erase, which invalidates the iterator it is read from.
  CComponentTemplate* component = found->second;
  m_components.erase(found);
  m_components[newName] = component;
  component->SetName(newName);
  // Templates hold the component itself; their copies of its properties carry
  // its name, through which they are found.
  for (const auto& [name, tmpl] : m_templates) {
    for (CBaseProperty* property : tmpl->GetProperties())
      if (property->GetComponentName() == oldName) property->SetComponentName(newName);
  }
}

void CGameObjectsManager::GetTemplatesByNameOrGroup(const wxString& name, std::vector<CGameObjectTemplate*>& out) {
  // The result replaces the content of out, both here and on the slow path.
  auto cached = m_nameOrGroupCache.find(name);
  if (cached != m_nameOrGroupCache.end()) {
    out = cached->second;
    return;
  }
  out.clear();
  // A template's own name wins over a group of the same name; groups are searched only when no
  // template matches.
  if (CGameObjectTemplate* named = FindTemplate(name)) {
    out.push_back(named);
  } else {
    for (const auto& [templateName, tmpl] : m_templates)
      if (tmpl->GetGroup() == name) out.push_back(tmpl);
  }
  // An empty result is cached too, so a template added later stays unseen under this key until the
  // cache is dropped or AppendCachedTemplate adds it.
  m_nameOrGroupCache[name] = out;
}

// Extends an answer that is already cached. A key not yet cached is left alone, since its first
// look-up will search the library anyway. Duplicates are not checked for.
void CGameObjectsManager::AppendCachedTemplate(const wxString& nameOrGroup, CGameObjectTemplate* pTemplate) {
  auto cached = m_nameOrGroupCache.find(nameOrGroup);
  if (cached != m_nameOrGroupCache.end() && pTemplate != nullptr) cached->second.push_back(pTemplate);
}

// Works in passes over the whole library: collect which parent claims which child name, set the
// parents, then refresh the labels. It expects the child templates to be resolved already, as
// RelinkTemplates does.
void CGameObjectsManager::LinkTemplates() {
  m_parentClaims.clear();
  for (const auto& [name, tmpl] : m_templates) {
    // Names and resolved children can differ in number; taking the smaller count keeps the index
    // inside both lists.
    const size_t resolved = std::min(tmpl->GetChildTemplates().size(), tmpl->GetChildNames().size());
    for (size_t i = 0; i < resolved; ++i) m_parentClaims.emplace(tmpl->GetChildNames()[i], tmpl);
  }
  for (const auto& [name, tmpl] : m_templates) {
    // A template that nobody claims keeps the parent it had, as SetParent is not called for it.
    auto claim = m_parentClaims.find(name);
    if (claim != m_parentClaims.end()) tmpl->SetParent(claim->second);
  }
  // Every template is marked and refreshed once. Those whose mark is still set afterwards are
  // unmarked and refreshed again, at a time when the whole library has had its first refresh.
  for (const auto& [name, tmpl] : m_templates) {
    tmpl->SetRelinking(true);
    tmpl->RefreshArrayLabels();
  }
  for (const auto& [name, tmpl] : m_templates) {
    if (!tmpl->IsRelinking()) continue;
    tmpl->SetRelinking(false);
    tmpl->RefreshArrayLabels();
  }
  m_parentClaims.clear();
}

void CGameObjectsManager::RelinkTemplates() {
  // Old child pointers are cleared before resolving so that none from an earlier state remain. All
  // templates must be resolved before LinkTemplates reads their children.
  for (const auto& [name, tmpl] : m_templates) {
    tmpl->GetChildTemplates().clear();
    tmpl->ResolveChildTemplates();
  }
  LinkTemplates();
}

int CGameObjectsManager::GetMaxTemplateId() const {
  // Returns -1 for an empty library. The flag lets the first id count whatever its value, so a
  // library holding just id -5 gives -5 and not -1.
  int highest = -1;
  bool any = false;
  for (const auto& [name, tmpl] : m_templates) {
    if (!any || tmpl->GetId() > highest) highest = tmpl->GetId();
    any = true;
  }
  return highest;
}

const wxString& CGameObjectsManager::GetStateSetConfig(const wxString& key) const {
  // Static because a reference is returned: a local string would be gone by the time the caller
  // reads it.
  static const wxString empty;
  auto found = m_stateSets.find(key);
  return found == m_stateSets.end() ? empty : found->second;
}

const wxString& CGameObjectsManager::GetCinematicConfig(const wxString& key) const {
  static const wxString empty;
  auto found = m_cinematics.find(key);
  return found == m_cinematics.end() ? empty : found->second;
}

CEnumDefinition* CGameObjectsManager::AddEnum(const wxString& name, const std::vector<wxString>& values,
                                              int flags) {
  // The returned pointer is the same object that was handed to the library, filled with flags and
  // values before it was entered.
  CEnumDefinition* definition = new CEnumDefinition(name);
  if (flags != 0) definition->AddFlags(flags);
  for (const wxString& value : values) definition->AddValue(value);
  AddEnum(definition);
  return definition;
}

// ---------------------------------------------------------------------------
// Enums read from text files

void CGameObjectsManager::LoadEnumFromFile(const wxString& fileName, const wxString& param1,
                                           const wxString& param2, CEnumDefinition* enumDefinition) {
  if (enumDefinition == nullptr) return;
  std::string relative = fileName.utf8_string();
  tbx::NormalizeSeparators(relative);
  // File names are taken relative to the solution folder.
  const wxString path = m_libraryFiles.solutionFolder + "/" + wxString::FromUTF8(relative);
  std::string bytes;
  const platform::files::FileHandle file = platform::files::OpenFile(path.utf8_string(), platform::files::kOpenRead);
  bool read = file != platform::files::kInvalidFile;
  if (read) {
    const int64_t size = platform::files::GetFileSize(file);
    // A negative size or a short read counts as failure, and the file is closed in either case.
    read = size >= 0;
    if (read) {
      bytes.resize(static_cast<size_t>(size));
      read = platform::files::ReadFileAt(file, bytes.data(), bytes.size(), 0) == size;
    }
    platform::files::CloseFile(file);
  }
  if (!read) {
    EditorLogError("Load Enum From File: Cannot open file\"" + path + "\"");
    // Leaves before ClearValues, so an enum whose file cannot be read keeps the values it had.
    return;
  }
  std::vector<wxString> values;
  // The leading number of param2 selects the match: "1" takes the first parenthesized group, while
  // text without a number gives 0, the whole match.
  ReadEnumFileValues(bytes, param1, MaintenanceLeadingInt(param2), values);
  enumDefinition->ClearValues();
  for (const wxString& value : values) enumDefinition->AddValue(value);
}

void ReadEnumFileValues(const std::string& bytes, const wxString& pattern, int matchIndex,
                    std::vector<wxString>& values) {
  // Two ways of reading: with a pattern that compiles, each piece of a line gives at most one
  // value, from its first match; otherwise each word is a value. Values are appended, so the
  // caller supplies an empty list.
  wxRegEx expression;
  bool usePattern = false;
  if (!pattern.empty()) {
    wxLogNull quiet;  // a pattern that does not compile falls back to words
    usePattern = expression.Compile(pattern, wxRE_EXTENDED);
  }
  if (usePattern) {
    // Lines are matched in pieces of at most 1022 characters, without their
    // line ends.
    constexpr size_t kPiece = 1022;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      const size_t lineEnd = end == std::string::npos ? bytes.size() : end;
      size_t piece = start;
      do {
        // A line of 2500 bytes is tested as 1022, 1022 and 456, and a match cannot span two
        // pieces. The carriage return is left out of the tested text but still counted in length,
        // so the walk reaches the line end.
        const size_t length = std::min(kPiece, lineEnd - piece);
        size_t used = length;
        if (used > 0 && piece + used == lineEnd && bytes[lineEnd - 1] == '\r') --used;
        const wxString text = FileText(bytes.data() + piece, used);
        if (expression.Matches(text)) {
          // The match count includes the whole match (number 0).
          const int count = static_cast<int>(expression.GetMatchCount());
          // For a pattern with two groups the count is 3, so 0 to 2 are usable. A matchIndex of 5
          // becomes 3 and is rejected by the next test, as is a negative one.
          const int index = std::min(matchIndex, count);
          if (index >= 0 && index < count) {
            const wxString match = expression.GetMatch(text, static_cast<size_t>(index));
            if (!match.empty()) values.push_back(match);
          }
        }
        piece += length;
      } while (piece < lineEnd);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return;
  }
  // Blank-separated words of at most 1023 characters; a longer word comes as
  // several values.
  constexpr size_t kWord = 1023;
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && isBlank(bytes[i])) ++i;
    // A word of 1500 bytes gives values of 1023 and 477, because the next round starts right at
    // the cut. Trailing blanks leave end equal to i and add nothing.
    size_t end = i;
    while (end < bytes.size() && !isBlank(bytes[end]) && end - i < kWord) ++end;
    if (end > i) values.push_back(FileText(bytes.data() + i, end - i));
    i = end;
  }
}

// ---------------------------------------------------------------------------
// Level update

bool CGameObjectsManager::UpdateLevelObjects(CGameObjectTemplate* oldTemplate, CGameObjectTemplate* newTemplate) {
  if (oldTemplate == nullptr || newTemplate == nullptr) return false;
  std::vector<CLevelObject*> objects;
  // Without a level manager the object list stays empty; the questions below are still asked and
  // the update succeeds.
  CLevelManager* levels = CLevelManager::GetSingleton();
  if (levels != nullptr) levels->GetAllObjects(objects, nullptr);

  const std::vector<CComponentTemplate*> added = ComponentsMissingFrom(*newTemplate, *oldTemplate);
  const std::vector<CComponentTemplate*> removed = ComponentsMissingFrom(*oldTemplate, *newTemplate);
  using platform::dialogs::Answer;
  using platform::dialogs::Buttons;
  using platform::dialogs::Icon;
  // Removal decides which box appears: if components were both removed and added, just the
  // question is shown. Any answer but Yes returns false before an object is touched, so the caller
  // can tell that the edit was refused.
  if (!removed.empty()) {
    const Answer answer = ShowBox(
        "Template modified",
        "Components were removed from template, all their corresponding data will be ERASED from all level "
        "objects having this template !!!\n Are you sure you want this?\nIf you choose Yes, please contact a "
        "programmer for a new game executable !",
        Icon::Warning, Buttons::YesNo, Answer::No);
    if (answer != Answer::Yes) return false;
  } else if (!added.empty()) {
    ShowBox("Warning", "Template was modified ! Please contact a programmer for a new game executable !",
            Icon::Warning, Buttons::Ok, Answer::Ok);
  }

  // Created after the boxes are answered, so a refused edit does not open the progress dialog.
  CUpdateProgress progress;
  const size_t count = objects.size();
  for (size_t i = 0; i < count; ++i) {
    CLevelObject* object = objects[i];
    const CGameObjectTemplate* copy = object->GetTemplate();
    // Objects hold their own template, so it is matched by name. The old name is used because
    // objects still carry it if the edit also changed the name.
    if (copy != nullptr && copy->GetName() == oldTemplate->GetName()) {
      // Percentage of the objects passed: number 50 of 200 shows 25. The division is reached only
      // inside the loop, where count is above 0.
      progress.Update(static_cast<int>(i * 100 / count), object->GetName());
      object->UpdateTemplateComponents(oldTemplate, newTemplate, added, removed);
    } else {
      progress.Update(static_cast<int>(i * 100 / count), "...");
    }
  }
  // Reaching the maximum of 100 lets the auto-hide style close the dialog.
  progress.Update(100, "Done.");
  return true;
}
