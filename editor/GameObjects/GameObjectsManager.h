// The game-objects manager: the components, enums, configuration tables and
// object templates of the open solution's libraries, their loading and saving,
// and the lookups by name and id.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/EnumDefinition.h"
#include "GameObjects/TemplateMap.h"

namespace pugi {
class xml_node;
class xml_document;
}  // namespace pugi

class CBaseProperty;
class CPropertiesContainer;
class CGameObjectTemplate;
class CMemoryStream;
class GameObjectsTree;

// What SavePropertyXML writes: the components-library form, the short
// templates-library form, or nothing (calling it then is an error).
enum ESaveState { ESS_NONE = 0, ESS_COMPONENTS = 1, ESS_TEMPLATES = 2 };

// The library files of the open solution. The solution hands them over before
// it runs the load; the built-in components file is read from builtinFolder
// (the editor's own folder unless set otherwise).
struct SLibraryFiles {
  wxString solutionFolder;
  std::vector<wxString> componentsFiles;
  std::vector<wxString> templatesFiles;
  wxString builtinFolder;
  // The game exports: the export files, the export file of each templates
  // library (by position in exportFiles), and the generated header files.
  std::vector<wxString> exportFiles;
  std::vector<int> exportIndices;
  std::vector<wxString> headerFiles;
};

// A function that game scripts can call, with its place among the script
// functions of one scripting-library load.
struct SScriptLibraryFunction {
  wxString name;
  int index = 0;
};

class CGameObjectsManager {
 public:
  static constexpr const char* kBuiltinComponentsFile = "builtin_object_components.xml";

  CGameObjectsManager();
  ~CGameObjectsManager();
  CGameObjectsManager(const CGameObjectsManager&) = delete;
  CGameObjectsManager& operator=(const CGameObjectsManager&) = delete;

  static CGameObjectsManager* GetSingleton();

  // Forgets every library: templates, components, element definitions, enums,
  // configuration tables and comments.
  void Clear();

  void SetLibraryFiles(const SLibraryFiles& files) { m_libraryFiles = files; }
  const SLibraryFiles& GetLibraryFiles() const { return m_libraryFiles; }
  // The solution folder joined with the name at that index; empty outside the list.
  wxString GetTemplatesLibraryPath(int index) const;

  // ---- Components library (components, enums, configuration) ----
  // The solution's components files in order, then the built-in file. False
  // at the first file that cannot be read.
  bool LoadComponents();
  bool LoadComponentsFile(const wxString& path);
  void LoadComponentsLibrary(const pugi::xml_node& node);
  void LoadComponent(const pugi::xml_node& node);
  bool LoadComponentProperty(const pugi::xml_node& node);
  void LoadEnum(const pugi::xml_node& node);
  void LoadConfig(const pugi::xml_node& node);
  // Writes the solution's components library (built-in components left out).
  // False, with the file untouched, when it cannot be written or when the
  // last load did not finish (saving then would lose what was not read).
  bool SaveComponentsLibrary(const wxString& path);
  void SaveConfig(pugi::xml_document& document);
  void SaveCinematics(pugi::xml_document& document);
  void SaveEnums(pugi::xml_document& document);
  // Fills the values of a USE_FILE enum from the text file it names (the
  // reader is in TemplateMaintenance.cpp).
  void LoadEnumFromFile(const wxString& fileName, const wxString& param1, const wxString& param2,
                        CEnumDefinition* enumDefinition);
  // True when the last LoadComponents read every file.
  bool AreComponentsLoaded() const { return m_componentsLoaded; }

  void SetSaveState(ESaveState state) { m_saveState = state; }
  ESaveState GetSaveState() const { return m_saveState; }

  CComponentTemplate* FindComponent(const wxString& name) const;
  CComponentTemplate* FindComponentById(int id) const;
  const std::map<wxString, CComponentTemplate*>& GetComponents() const { return m_components; }
  CEnumDefinition* FindEnum(const wxString& name) const;
  const std::map<wxString, CEnumDefinition*>& GetEnums() const { return m_enums; }
  // Takes ownership; replaces (and deletes) an enum of the same name.
  void AddEnum(CEnumDefinition* enumDefinition);
  // A new definition with the values in order and the flags (when not 0),
  // stored under the name in place of any earlier one.
  CEnumDefinition* AddEnum(const wxString& name, const std::vector<wxString>& values, int flags);
  // Deletes every enum definition.
  void ClearEnums() { DeleteEnums(); }
  CPropertiesContainer* FindElementDefinition(const wxString& name) const;
  const std::map<wxString, wxString>& GetStateSetConfig() const { return m_stateSets; }
  const std::map<wxString, wxString>& GetCinematicConfig() const { return m_cinematics; }
  // The value of the key; an empty text when the key is absent.
  const wxString& GetStateSetConfig(const wxString& key) const;
  const wxString& GetCinematicConfig(const wxString& key) const;
  const std::map<wxString, bool>& GetConfigFlags() const { return m_configFlags; }
  // False for a flag that is not configured.
  bool GetConfigFlag(const wxString& id) const;
  const wxArrayString& GetComments() const { return m_comments; }

  // ---- Templates libraries ----
  void ResetTemplateIds();
  // Reads / writes the templates library file at that index of the list.
  void LoadObjectTemplates(int libraryIndex);
  // False, with the reason logged, when the file is not written.
  bool SaveObjectTemplates(int libraryIndex);
  // Gives templates without an id one, resolves child templates, sorts, and
  // marks the templates loaded.
  void FinishTemplatesLoad();

  CGameObjectTemplate* FindTemplate(const wxString& name) const;
  // The template selected in the game-objects tree: selecting selects the
  // first template item of that name. A name the library has no template
  // of, or the tree shows no item of, answers false and leaves the
  // selection. Without a tree (batch runs) the name is kept here.
  bool SelectTemplateByName(const wxString& name);
  // The label of the tree's selected template item; empty when none is
  // selected or the selection is a folder.
  wxString GetSelectedTemplateName() const;
  // The selected template, null when none is selected.
  CGameObjectTemplate* GetSelectedTemplate() const;
  bool HasSelectedTemplate() const { return GetSelectedTemplate() != nullptr; }
  // The first, in name order, with that id.
  CGameObjectTemplate* FindTemplateById(int id) const;
  // In name order.
  const CTemplateMap& GetTemplates() const { return m_templates; }
  // Takes ownership; replaces (and deletes) a template of the same name and
  // answers true when it did.
  bool AddTemplate(CGameObjectTemplate* pTemplate);
  // Takes the template of that name out of the library without destroying
  // it: level objects and other templates may still point at it, so it
  // lives on until the library is cleared or reloaded. Null when no
  // template has the name.
  CGameObjectTemplate* RetireTemplate(const wxString& name);
  // The templates taken out since the library was last cleared.
  const std::vector<CGameObjectTemplate*>& GetRetiredTemplates() const { return m_retiredTemplates; }

  // ---- Template maintenance ----
  // The base name, or the base followed by 1, 2, ... : the first that no
  // template has and no item below the parent item of the templates layout has.
  wxString MakeUniqueTemplateName(const wxString& base, int parentItem) const;
  // Enters the template (taking ownership) and appends its item below the
  // parent item. A name already in the library is shown and logged as an
  // error and the template is not entered: false, the caller keeps it.
  bool AddTemplate(int parentItem, CGameObjectTemplate* pTemplate);
  // Nothing when no template has the old name.
  void RenameTemplate(const wxString& oldName, const wxString& newName);
  // Nothing when no component has the old name or the names are equal.
  void RenameComponent(const wxString& oldName, const wxString& newName);
  // The components editor's changes to the library. A component is entered
  // under its name; false (nothing entered) when the name is taken.
  bool AddComponent(CComponentTemplate* component);
  // Takes the component of that name out of the library, null when there is
  // none. Templates, level objects and previews may still point at it, so it
  // is kept alive until the library is cleared.
  CComponentTemplate* RetireComponent(const wxString& name);
  // The name, or the name followed by as many "_" as make it free in the map
  // of array element containers.
  wxString MakeUniqueElementDefinitionName(const wxString& name) const;
  // Enters a container under its name; false (nothing entered) when taken.
  bool RegisterElementDefinition(CPropertiesContainer* container);
  // Takes the name out of the container map; the container stays alive until
  // the library is cleared, since arrays may still describe their elements
  // with it.
  void UnregisterElementDefinition(const wxString& name);
  // Keeps a property taken out of its component or container alive until the
  // library is cleared: template copies link to it.
  void RetireProperty(CBaseProperty* property);
  void SetComments(const wxArrayString& comments) { m_comments = comments; }
  // The template of that name, else every template of that group (name
  // order); the answer is remembered until the library changes.
  void GetTemplatesByNameOrGroup(const wxString& name, std::vector<CGameObjectTemplate*>& out);
  // The remembered answer for one name or group only: dropped, or given one
  // more template (nothing when none is remembered).
  void ForgetCachedTemplates(const wxString& nameOrGroup) { m_nameOrGroupCache.erase(nameOrGroup); }
  void AppendCachedTemplate(const wxString& nameOrGroup, CGameObjectTemplate* pTemplate);

  // Makes each template the parent of the templates it lists as children
  // (the first in name order wins a child listed twice) and refreshes the
  // array labels.
  void LinkTemplates();
  // After templates left or joined the library: every template's child
  // templates resolved again from its child names, then LinkTemplates.
  void RelinkTemplates();
  // -1 for an empty library.
  int GetMaxTemplateId() const;
  // Carries a template edit to every level object made from the template:
  // removed components are confirmed first (No changes nothing), added ones
  // announced. False when the user declined.
  bool UpdateLevelObjects(CGameObjectTemplate* oldTemplate, CGameObjectTemplate* newTemplate);

  // ---- Game exports ----
  // Writes the solution folder + "/" + the export file at that index from the
  // templates of the libraries assigned to it. False, with an error logged,
  // when the file cannot be written.
  bool ExportGameObjectsLibrary(int exportIndex);
  // The body of the binary library into a stream in string-table mode; -1
  // for every template.
  void WriteGameObjectsLibrary(CMemoryStream& stream, int exportIndex);
  // The locations and levels of the solution; false, logged, when the file
  // cannot be written.
  bool ExportLocations(const wxString& path);
  // The references of the templates flagged for object-reference export
  // (levelIndex -1: all levels), for the live link. Not part of this editor
  // yet: writes nothing, logs that and answers false.
  bool ExportObjectReferences(CMemoryStream& stream, int levelIndex);
  // The main header at that index of the solution's header files, its source
  // file and the side headers, into the folder. False, with an error logged,
  // when a file cannot be written.
  bool ExportTemplatesHeader(const wxString& folder, int headerIndex);
  int16_t GetTemplatesVersion() const { return m_templatesVersion; }
  void SetTemplatesVersion(int16_t version) { m_templatesVersion = version; }
  bool AreTemplatesLoaded() const { return m_templatesLoaded; }
  CGameObjectTemplate* GetRootTemplate() const { return m_pRootTemplate; }
  void SetRootTemplate(CGameObjectTemplate* pTemplate) { m_pRootTemplate = pTemplate; }
  int GetCurrentLibraryIndex() const { return m_currentLibraryIndex; }
  void SetCurrentLibraryIndex(int index) { m_currentLibraryIndex = index; }

  // ---- Reading state shared by the library readers ----
  CComponentTemplate* GetCurrentComponent() const { return m_pCurrentComponent; }
  void SetCurrentComponent(CComponentTemplate* component) { m_pCurrentComponent = component; }
  CGameObjectTemplate* GetCurrentTemplate() const { return m_pCurrentTemplate; }
  void SetCurrentTemplate(CGameObjectTemplate* pTemplate) { m_pCurrentTemplate = pTemplate; }
  void PushProperty(CBaseProperty* property);
  void PopProperty();
  // Null when the stack is empty.
  CBaseProperty* GetTopProperty() const;
  void PushElementDefinition(CPropertiesContainer* container);
  void PopElementDefinition();
  CPropertiesContainer* GetTopElementDefinition() const;
  void ClearReadStacks();

  // ---- Scripting and strings libraries (the script editor's vocabulary) ----
  // Reads the files in order; the first unreadable one ends the load.
  void LoadScriptingLibrary(const wxString& folder, const std::vector<wxString>& files);
  // Replaces the string words; an unreadable file changes nothing.
  void LoadStringLibrary(const wxString& path);
  void ClearScriptingLibrary();
  void ClearStringLibrary();
  const std::vector<SScriptLibraryFunction>& GetScriptFunctions() const { return m_scriptFunctions; }
  const std::vector<wxString>& GetGameFunctions() const { return m_gameFunctions; }
  const std::vector<wxString>& GetDeclarations() const { return m_declarations; }
  const wxString& GetGameFunctionWords() const { return m_gameFunctionWords; }
  const wxString& GetStringWords() const { return m_stringWords; }

  // ---- The game objects tree of the main window ----
  // Handed over by the main window at start-up and taken back (null) when it
  // closes; not owned. A tree handed over while templates are loaded is
  // filled at once.
  void SetGameObjTree(GameObjectsTree* tree);
  GameObjectsTree* GetGameObjTree() const { return m_pGameObjTree; }
  // Refills the tree with the folders and templates of the libraries read,
  // in reading order (a group reuses the first folder of its name below the
  // current one), each template keeping its item; templates entered since
  // go under the root. Nothing without a tree.
  void FillGameObjTree();

 private:
  // The element containers in header order: nested containers first.
  std::vector<CPropertiesContainer*> NumberElementContainers() const;
  void ForgetCachedTemplates() { m_nameOrGroupCache.clear(); }
  void DeleteTemplates();
  void DeleteComponents();
  void DeleteEnums();
  // Opens the element definition of the array property just read.
  void OpenElementDefinition(CBaseProperty* property);
  // One scripting file's elements, depth first without recursion.
  void WalkScriptingLibrary(const pugi::xml_node& document);
  void StartScriptFunction(const pugi::xml_node& function);
  void AddScriptParameter(const pugi::xml_node& param);
  void CloseDeclaration();

  bool m_loadingBuiltin;
  CComponentTemplate* m_pCurrentComponent;
  CGameObjectTemplate* m_pCurrentTemplate;
  CEnumDefinition* m_pCurrentEnum;
  std::map<wxString, wxString> m_stateSets;
  std::map<wxString, wxString> m_cinematics;
  std::map<wxString, bool> m_configFlags;
  std::vector<CBaseProperty*> m_propertyStack;
  std::vector<CPropertiesContainer*> m_elementDefinitionStack;
  std::map<wxString, CPropertiesContainer*> m_elementDefinitions;
  std::map<wxString, CComponentTemplate*> m_components;
  std::map<int32_t, CComponentTemplate*> m_componentsById;
  CTemplateMap m_templates;
  std::vector<CGameObjectTemplate*> m_retiredTemplates;
  std::vector<CComponentTemplate*> m_retiredComponents;
  std::vector<CPropertiesContainer*> m_retiredElementDefinitions;
  std::vector<CBaseProperty*> m_retiredProperties;
  std::map<wxString, CEnumDefinition*> m_enums;
  std::vector<SScriptLibraryFunction> m_scriptFunctions;
  std::vector<wxString> m_gameFunctions;
  std::vector<wxString> m_declarations;
  wxString m_gameFunctionWords;
  wxString m_stringWords;
  // The narrow copies handed to the script editor, kept until replaced.
  std::string m_gameFunctionKeywords;
  std::string m_stringKeywords;
  bool m_inScriptSection = false;
  bool m_inGameSection = false;
  int m_scriptCounter = 0;
  int m_parameterCounter = 0;
  wxString m_currentDeclaration;
  int16_t m_templatesVersion;
  bool m_templatesLoaded;
  wxString m_selectedTemplateName;
  int m_currentLibraryIndex;
  wxArrayString m_comments;
  CGameObjectTemplate* m_pRootTemplate;
  ESaveState m_saveState;
  bool m_componentsLoaded;
  SLibraryFiles m_libraryFiles;
  std::map<wxString, std::vector<CGameObjectTemplate*>> m_nameOrGroupCache;
  // Only during LinkTemplates.
  std::map<wxString, CGameObjectTemplate*> m_parentClaims;
  GameObjectsTree* m_pGameObjTree = nullptr;
};

// The writers of one component and of one property (the form follows the
// manager's save state).
void SaveComponentTemplateXML(pugi::xml_node& parent, const CComponentTemplate& component);
void SavePropertyXML(const CBaseProperty* property, pugi::xml_node& parent);
