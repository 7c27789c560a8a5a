// Reading and writing the components library: components with their property
// definitions, enums, and the configuration block.
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/LibraryXml.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "orvane/collada/CColladaDatabase.h"
#include "platform/files.h"
#include "Utils/Utils.h"
#include "tbx/core/assert.h"

namespace {

// Values pass through UTF-8 in both directions. append_attribute adds a new attribute even when
// the name is already present, so call this once per name and node; the order of the calls is the
// order in the file.
void SetAttribute(pugi::xml_node& node, const char* name, const wxString& value) {
  node.append_attribute(name).set_value(value.utf8_string().c_str());
}

// All character data of an element: a text holding "]]>" is written as
// several CDATA sections.
wxString TextOf(const pugi::xml_node& node) {
  // Only direct children count, and text and CDATA are joined in document order. The default parse
  // options drop whitespace-only text, so indentation around a CDATA section does not end up in
  // the script.
  std::string text;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_cdata || child.type() == pugi::node_pcdata) text += child.value();
  }
  return wxString::FromUTF8(text);
}

// Collects the serialized document in memory. pugixml may hand over its output in several chunks,
// so each write appends rather than assigns.
struct SStringWriter : pugi::xml_writer {
  std::string data;
  void write(const void* bytes, size_t size) override { data.append(static_cast<const char*>(bytes), size); }
};

// Writes one "script" child per function, the form LoadComponent reads back with TextOf. A
// property that is no script writes nothing, so callers need no type check. The const_cast is
// there for AsScript alone; the property is only read.
void SaveScriptFunctions(const CBaseProperty* property, pugi::xml_node& element) {
  const CScriptProperty* script = const_cast<CBaseProperty*>(property)->AsScript();
  if (script == nullptr) return;
  for (const SScriptFunction& function : script->GetFunctions()) {
    pugi::xml_node node = element.append_child("script");
    SetAttribute(node, "name", function.GetName());
    node.append_child(pugi::node_cdata).set_value(function.GetScript().utf8_string().c_str());
  }
}

}  // namespace

// Loads the solution's files first and the built-in file last, so a built-in component replaces a
// solution component of the same name. The first solution file that fails ends the load with
// m_componentsLoaded still false, which makes SaveComponentsLibrary refuse to overwrite an
// existing file. A failing built-in file also returns false but leaves the flag true, because the
// solution's own data is complete by then.
bool CGameObjectsManager::LoadComponents() {
  CComponentTemplate::ResetOrderCounter();
  CPropertiesContainer::ResetIdCounter();
  m_comments.Clear();
  m_loadingBuiltin = false;
  m_componentsLoaded = false;
  for (const wxString& name : m_libraryFiles.componentsFiles) {
    if (!LoadComponentsFile(m_libraryFiles.solutionFolder + "/" + name)) return false;
  }
  // Every file of the solution is in: a save cannot lose components now.
  m_componentsLoaded = true;
  // While this is set, new components are marked built-in, enums get ENUM_DONT_SAVE and top-level
  // comments are not collected. It is cleared before the result is returned, so a failed read
  // cannot leave it on.
  m_loadingBuiltin = true;
  wxString folder = m_libraryFiles.builtinFolder;
  if (folder.empty()) folder = wxString::FromUTF8(platform::files::GetExecutableFolder());
  const bool loaded = LoadComponentsFile(folder + "/" + kBuiltinComponentsFile);
  m_loadingBuiltin = false;
  return loaded;
}

bool CGameObjectsManager::LoadComponentsFile(const wxString& path) {
  pugi::xml_document document;
  // parse_comments has to be asked for, since the default options drop comments and m_comments
  // would stay empty. A parse error returns before the walk, so nothing from a half-read document
  // enters the library.
  pugi::xml_parse_result result = document.load_file(
      path.utf8_string().c_str(), pugi::parse_default | pugi::parse_comments, pugi::encoding_auto);
  if (!result) {
    EditorLogError("LOAD : CANNOT OPEN FILE " + path + " !!!" + wxString::FromUTF8(result.description()));
    return false;
  }
  LoadComponentsLibrary(document);
  return true;
}

// Descends from the document node until it meets a section it knows, then leaves that whole
// subtree to the section's loader. Comments inside components, enums or config therefore never
// reach m_comments; those collected here are written back at the top of the saved file.
void CGameObjectsManager::LoadComponentsLibrary(const pugi::xml_node& node) {
  if (node.type() == pugi::node_comment) {
    // The built-in file's comments describe that file, not the solution's.
    if (!m_loadingBuiltin) m_comments.Add(wxString::FromUTF8(node.value()));
  } else if (IsElement(node, "components")) {
    // The two read stacks and the current component are shared by the recursive LoadComponent
    // calls. Clearing them on both sides keeps one components section from adding properties to an
    // owner left over from another.
    ClearReadStacks();
    m_pCurrentComponent = nullptr;
    for (pugi::xml_node child : node.children()) LoadComponent(child);
    ClearReadStacks();
    m_pCurrentComponent = nullptr;
  } else if (IsElement(node, "enums")) {
    m_pCurrentEnum = nullptr;
    LoadEnum(node);
    m_pCurrentEnum = nullptr;
  } else if (IsElement(node, "config")) {
    LoadConfig(node);
  } else {
    for (pugi::xml_node child : node.children()) LoadComponentsLibrary(child);
  }
}

// Handles one node and then its children, with the current component and the two stacks saying
// where a nested property belongs. The locals record what this very call opened, so that it closes
// exactly that at the end. A component nested in another is not created, but its children are
// still walked and its properties go to the outer component. Properties of a component without a
// name are reported as outside and skipped.
void CGameObjectsManager::LoadComponent(const pugi::xml_node& node) {
  CComponentTemplate* created = nullptr;
  CBaseProperty* createdProperty = nullptr;
  bool openedDefinition = false;
  bool walkChildren = true;

  if (IsElement(node, "component")) {
    const wxString name = Attribute(node, "name");
    if (m_pCurrentComponent != nullptr) {
      EditorLogWarning("Load Components: Component \"" + name + "\" is inside component \"" +
                       m_pCurrentComponent->GetName());
    } else if (name.empty()) {
      EditorLogWarning("Load Components: Component without name");
    } else {
      created = new CComponentTemplate(name, m_loadingBuiltin);
      m_pCurrentComponent = created;
      // Looked up before the maps change, as the old component is needed for the id comparison and
      // for the delete. Equal names give equal ids, so a reloaded component also takes the warning
      // path. When two different names share an id, the id map keeps the first one and the
      // newcomer is found by name only.
      CComponentTemplate* replaced = FindComponent(name);
      auto byId = m_componentsById.find(created->GetId());
      if (byId != m_componentsById.end()) {
        EditorLogWarning(
            wxString::Format("Load Components: Component \"%s\" and component \"%s\" have the same hash",
                             name, byId->second->GetName()));
        // A component of the same name is replaced below; the id map must not
        // keep pointing at the deleted one.
        if (byId->second == replaced) byId->second = created;
      } else {
        m_componentsById[created->GetId()] = created;
      }
      // Destroys the old component together with its properties. Its entry in m_components dangles
      // until the next statement overwrites it, so nothing may look up the name in between.
      delete replaced;
      m_components[name] = created;
    }
  } else if (IsElement(node, "property")) {
    if (m_pCurrentComponent == nullptr) {
      EditorLogWarning("Load Components: Property \"" + Attribute(node, "name") + "\" is outside component");
    } else if (LoadComponentProperty(node)) {
      // A successful LoadComponentProperty has just pushed the new property, so the top of the
      // stack is that property. The matching pop is at the end of this call.
      createdProperty = GetTopProperty();
      if (createdProperty->IsArrayProperty()) {
        // The definition is opened only after the array itself has found its owner; the other way
        // round the array would be added to its own element definition. An array without child
        // nodes gets no element definition here.
        if (node.first_child()) {
          OpenElementDefinition(createdProperty);
          openedDefinition = true;
        }
      } else {
        // Only arrays hold nested definitions; a script property keeps its
        // default functions as "script" children.
        walkChildren = false;
        for (pugi::xml_node child : node.children()) {
          if (IsElement(child, "script") && createdProperty->IsScript()) {
            createdProperty->AsScript()->AddFunction(Attribute(child, "name"), TextOf(child));
          } else if (IsElement(child, "property")) {
            EditorLogWarning("Load Components: Property \"" + Attribute(child, "name") +
                             "\" is inside property \"" + createdProperty->GetName() +
                             "\", which is no array; it is skipped");
          }
        }
      }
    }
  }

  if (walkChildren) {
    for (pugi::xml_node child : node.children()) LoadComponent(child);
  }

  // Unwinding starts here, after all children are done. ApplySize has to wait until now because
  // the nested properties have only just completed the element definition. With arrays inside
  // arrays, the inner one is finished before the outer one.
  if (created != nullptr) m_pCurrentComponent = nullptr;
  if (createdProperty != nullptr) {
    if (CArrayProperty* array = createdProperty->AsArrayProperty()) array->ApplySize();
    PopProperty();
  }
  if (openedDefinition) PopElementDefinition();
}

// Returns true only when the property has an owner and lies on the property stack, which the
// caller must then pop. Each false return leaves the stack untouched and no property behind.
bool CGameObjectsManager::LoadComponentProperty(const pugi::xml_node& node) {
  const wxString name = Attribute(node, "name");
  const wxString type = Attribute(node, "type");
  const wxString componentName = m_pCurrentComponent != nullptr ? m_pCurrentComponent->GetName() : wxString();
  if (name.empty()) {
    EditorLogWarning("Load Components: Property without name from component \"" + componentName + "\"");
    return false;
  }
  if (!IsPropertyType(type)) {
    EditorLogWarning("Load Components: Invalid property type \"" + type + "\" from component " +
                     componentName + "\"");
    return false;
  }
  CBaseProperty* property =
      CreateProperty(name, type, Attribute(node, "value"), Attribute(node, "flags"), Attribute(node, "unit"),
                     Attribute(node, "description"), Attribute(node, "visible"));
  if (property == nullptr) return false;
  // The innermost open element definition goes before the component. For a component holding an
  // array "items" with a child "count", "items" is added to the component and "count" to the
  // definition of "items".
  if (CPropertiesContainer* definition = GetTopElementDefinition()) {
    definition->AddProperty(property);
  } else if (m_pCurrentComponent != nullptr) {
    m_pCurrentComponent->AddProperty(property);
  } else {
    delete property;
    return false;
  }
  PushProperty(property);
  return true;
}

// Creates the container that describes one element of the array, registers it by name and makes it
// the target for the nested properties. The name is the property's first label or, without one,
// the name the container gives itself. With "Item" and "Item_" already taken, a label "Item" ends
// up as "Item__". The caller must pop the definition once the children are read.
void CGameObjectsManager::OpenElementDefinition(CBaseProperty* property) {
  const std::vector<wxString>& labels = property->GetLabels();
  CPropertiesContainer* container = nullptr;
  wxString name;
  if (labels.empty() || labels.front().empty()) {
    container = new CPropertiesContainer();
    if (m_elementDefinitions.count(container->GetName()) != 0) {
      name = container->GetName();
      delete container;
      container = nullptr;
    }
  } else {
    name = labels.front();
  }
  if (container == nullptr) {
    // Names are unique: a taken one gets "_" appended until it is free.
    while (m_elementDefinitions.count(name) != 0) name += "_";
    container = new CPropertiesContainer(name);
  }
  m_elementDefinitions[container->GetName()] = container;
  PushElementDefinition(container);
  property->SetElementTemplate(container);
}

namespace {

// The animation names of the COLLADA file a USE_ANIMS enum names, in the
// file's order, as its values; a file that cannot be read is logged and
// leaves the enum without values.
void LoadEnumAnimationNames(CEnumDefinition* definition) {
  const wxString& file = definition->GetValueText();
  // An empty file name skips the load and ends in the same warning as an unreadable file. The
  // shared pointer keeps the database alive while the names are read from it.
  const std::shared_ptr<orvane::collada::CColladaDatabase> database =
      file.empty() ? nullptr : LoadColladaDatabase(file.utf8_string().c_str());
  if (!database || database->getCollada() == nullptr) {
    EditorLogWarning("Load Components: Enum \"" + definition->GetName() + "\": cannot read the animations of \"" +
                     file + "\"");
    return;
  }
  const int count = GetDatabaseAnimationCount(*database);
  for (int i = 0; i < count; ++i) {
    wxString animation;
    GetDatabaseAnimationName(*database, i, animation);
    definition->AddValue(animation);
  }
}

}  // namespace

// Works like LoadComponent: an enum inside another enum is reported and not created, yet its
// values are added to the outer one. Values of an enum without a name are reported as outside and
// skipped.
void CGameObjectsManager::LoadEnum(const pugi::xml_node& node) {
  bool created = false;
  if (IsElement(node, "enum")) {
    const wxString name = Attribute(node, "name");
    if (m_pCurrentEnum != nullptr) {
      EditorLogWarning("Load Components: Enum \"" + name + "\" is inside enum \"" +
                       m_pCurrentEnum->GetName());
    } else if (name.empty()) {
      EditorLogWarning("Load Components: Enum without name");
    } else {
      CEnumDefinition* definition = new CEnumDefinition(name);
      AddEnum(definition);
      m_pCurrentEnum = definition;
      created = true;
      const wxString flags = Attribute(node, "flags");
      if (!flags.empty()) definition->ParseFlags(flags);
      // The built-in file brings its enums with every load: they are never
      // written into the solution's file, as the solution's own lists.
      if (m_loadingBuiltin) definition->AddFlags(ENUM_DONT_SAVE);
      // Flags and value text must be set before the tests below: the flags choose the source, and
      // both sources take their file name from the value text. If both flags are set, the
      // animation file wins. Values listed as child elements are added afterwards, when the
      // children are walked.
      definition->SetValueText(Attribute(node, "value"));
      if (definition->HasFlags(ENUM_USE_ANIMS)) {
        LoadEnumAnimationNames(definition);
      } else if (definition->HasFlags(ENUM_USE_FILE)) {
        LoadEnumFromFile(definition->GetValueText(), Attribute(node, "param1"), Attribute(node, "param2"),
                         definition);
      }
    }
  } else if (IsElement(node, "enumvalue")) {
    const wxString value = Attribute(node, "value");
    if (m_pCurrentEnum == nullptr) {
      EditorLogWarning("Load Components: Enum value \"" + value + "\" is outside enum");
    } else if (value.empty()) {
      EditorLogWarning("Load Components: Enum value without value in enum " + m_pCurrentEnum->GetName());
    } else {
      // The value is added before its constant is looked at, so a missing constvalue costs only
      // the constant and the value stays in the enum.
      m_pCurrentEnum->AddValue(value);
      if (m_pCurrentEnum->HasFlags(ENUM_WITH_CONST_VALUE)) {
        const wxString constant = Attribute(node, "constvalue");
        if (!constant.empty()) {
          int number = 0;
          StringToInt(constant, number);  // 0 when not entirely a decimal integer
          m_pCurrentEnum->SetConstValue(value, number);
        } else {
          EditorLogWarning("Load Components: Enum value \"" + value +
                           "\" has no constvalue but with FLAG_WITH_CONST_VALUE flag");
        }
      }
    }
  }
  for (pugi::xml_node child : node.children()) LoadEnum(child);
  if (created) m_pCurrentEnum = nullptr;
}

// Reads settings at any depth below a config element. Entries are keyed by id, so a later file
// overrides an earlier one, and the built-in file, read last, overrides the solution's files.
void CGameObjectsManager::LoadConfig(const pugi::xml_node& node) {
  if (IsElement(node, "flag")) {
    const wxString id = Attribute(node, "id");
    const wxString value = Attribute(node, "value");
    // The comparison is exact: "true" gives true, while "True" or "1" is stored as false. An entry
    // with an empty id or value is ignored and leaves an earlier setting as it was.
    if (!id.empty() && !value.empty()) m_configFlags[id] = value == "true";
  } else if (IsElement(node, "stateset") || IsElement(node, "cinematic")) {
    const wxString id = Attribute(node, "id");
    const wxString name = Attribute(node, "name");
    if (!id.empty() && !name.empty()) (IsElement(node, "stateset") ? m_stateSets : m_cinematics)[id] = name;
  } else if (CLevelManager* level = CLevelManager::GetSingleton(); level != nullptr && IsElement(node, "resconfig")) {
    level->SetResConfigFileName(Attribute(node, "filename"));
  } else if (level != nullptr && IsElement(node, "batchconfig")) {
    const wxString folder = Attribute(node, "batchFolder");
    const wxString batchFileProp = Attribute(node, "vrelBatchFileProp");
    const wxString meshComp = Attribute(node, "meshComp");
    const wxString canBatchProp = Attribute(node, "meshCanBatchProp");
    level->SetResConfig(folder, batchFileProp, meshComp, canBatchProp, Attribute(node, "meshRmOnLowDeviceProp"),
                        Attribute(node, "objCompExclude"));
    // Unlike the flags above, this ignores case, so "TRUE" switches batching on. The names have
    // already been handed to the level manager, whether or not batching ends up enabled.
    bool enabled = Attribute(node, "enabled").CmpNoCase("true") == 0;
    if (enabled) {
      // Without these names no group or mesh could ever be found: batching
      // stays off rather than export levels whose batches are all empty.
      const std::pair<const char*, const wxString*> required[] = {{"batchFolder", &folder},
                                                                   {"vrelBatchFileProp", &batchFileProp},
                                                                   {"meshComp", &meshComp},
                                                                   {"meshBatchDataProp", &canBatchProp}};
      // The loop does not stop at the first gap, so every empty name gets its own warning in one
      // load. A single one is enough to turn batching off.
      for (const auto& [attribute, text] : required) {
        if (!text->empty()) continue;
        EditorLogWarning(wxString("batchconfig: empty attribute ") + attribute + "; batching is off.");
        enabled = false;
      }
    }
    level->SetResConfigEnabled(enabled);
  } else if (level != nullptr && IsElement(node, "animstream")) {
    level->SetAnimStreamConfig(Attribute(node, "animComponent"), Attribute(node, "animStreamProp"));
  }
  for (pugi::xml_node child : node.children()) LoadConfig(child);
}

// Writes the components that are not built-in into this one path, whichever of the solution's
// files they came from. After an incomplete load an existing file is refused, but a path where no
// file exists yet can still be written.
bool CGameObjectsManager::SaveComponentsLibrary(const wxString& path) {
  const std::string narrowPath = path.utf8_string();
  if (!m_componentsLoaded && platform::files::Exists(narrowPath)) {
    // What the failed load did not read would be lost from the file.
    EditorLogError(
        "SAVE Component Templates Library  : the components library was not loaded completely, \"" + path +
        "\" is left as it is");
    return false;
  }
  // SavePropertyXML picks its format from this state and writes nothing under ESS_NONE, so it must
  // be set before any component is saved. There is no return between here and the reset at the
  // end; an early exit added later has to reset it as well.
  SetSaveState(ESS_COMPONENTS);
  pugi::xml_document document;
  for (const wxString& comment : m_comments)
    document.append_child(pugi::node_comment).set_value(comment.utf8_string().c_str());
  SaveConfig(document);
  SaveCinematics(document);
  SaveEnums(document);
  if (!m_components.empty()) {
    pugi::xml_node components = document.append_child("components");
    for (const auto& entry : m_components) {
      if (!entry.second->IsBuiltin()) SaveComponentTemplateXML(components, *entry.second);
    }
  }
  // The whole document is serialized in memory first, so the file is replaced in one step with
  // complete data.
  SStringWriter writer;
  document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
  const bool saved = platform::files::ReplaceFile(narrowPath, writer.data.data(), writer.data.size());
  // Taken at once: building the texts may change it.
  const int error = platform::files::GetLastErrorCode();
  if (saved)
    EditorLogMessage("SAVE: Saved \"" + path + "\"");
  else
    EditorLogError("SAVE Component Templates Library  : CANNOT CREATE FILE!!!" + FileFailureText(path, error));
  SetSaveState(ESS_NONE);
  return saved;
}

// Writes a config element even when there is nothing to put in it. The flag texts are exactly the
// ones LoadConfig compares with, so a flag keeps its value over a save and a load.
void CGameObjectsManager::SaveConfig(pugi::xml_document& document) {
  pugi::xml_node config = document.append_child("config");
  for (const auto& [id, value] : m_configFlags) {
    pugi::xml_node flag = config.append_child("flag");
    SetAttribute(flag, "id", id);
    SetAttribute(flag, "value", value ? "true" : "false");
  }
  for (const auto& [id, name] : m_stateSets) {
    pugi::xml_node stateSet = config.append_child("stateset");
    SetAttribute(stateSet, "id", id);
    SetAttribute(stateSet, "name", name);
  }
  if (const CLevelManager* level = CLevelManager::GetSingleton()) level->SaveBatchConfig(config);
}

// Cinematics get a config element of their own, and none when there are none. Loading copes with
// several, because each config element is read into the same maps.
void CGameObjectsManager::SaveCinematics(pugi::xml_document& document) {
  if (m_cinematics.empty()) return;
  pugi::xml_node config = document.append_child("config");
  for (const auto& [id, name] : m_cinematics) {
    pugi::xml_node cinematic = config.append_child("cinematic");
    SetAttribute(cinematic, "id", id);
    SetAttribute(cinematic, "name", name);
  }
}

void CGameObjectsManager::SaveEnums(pugi::xml_document& document) {
  pugi::xml_node enums = document.append_child("enums");
  for (const auto& [name, definition] : m_enums) {
    // This skips the enums of the built-in file, which LoadEnum marks with the flag, and any enum
    // whose own flags ask for it.
    if (definition->HasFlags(ENUM_DONT_SAVE)) continue;
    pugi::xml_node element = enums.append_child("enum");
    SetAttribute(element, "name", name);
    wxString flags;
    definition->FormatFlags(flags);
    if (!flags.empty()) SetAttribute(element, "flags", flags);
    if (!definition->GetValueText().empty()) SetAttribute(element, "value", definition->GetValueText());
    // An animation enum's values are read from its file at every load:
    // written too, they would come back twice.
    if (definition->HasFlags(ENUM_USE_ANIMS)) continue;
    const bool withConstant = definition->HasFlags(ENUM_WITH_CONST_VALUE);
    for (const wxString& value : definition->GetValues()) {
      pugi::xml_node valueElement = element.append_child("enumvalue");
      SetAttribute(valueElement, "value", value);
      if (withConstant)
        valueElement.append_attribute("constvalue").set_value(definition->GetConstValue(value));
    }
  }
}

// Only the name and the properties are written. The id is left out because the constructor
// computes it from the name again, and the properties keep their order because they are written in
// the order they were added.
void SaveComponentTemplateXML(pugi::xml_node& parent, const CComponentTemplate& component) {
  pugi::xml_node element = parent.append_child("component");
  SetAttribute(element, "name", component.GetName());
  for (const CBaseProperty* property : component.GetProperties()) SavePropertyXML(property, element);
}

// Writes one property in one of two forms, chosen by the manager's save state: a full "property"
// definition for the components library, or a short "p" with name and value for any other save.
// Nested properties recurse under the same state and so take the same form. Without a manager the
// state counts as ESS_NONE, which asserts and writes nothing.
void SavePropertyXML(const CBaseProperty* property, pugi::xml_node& parent) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const ESaveState state = manager != nullptr ? manager->GetSaveState() : ESS_NONE;
  if (state == ESS_NONE) {
    TBX_ASSERT_MSG(false, "ESS_NONE set but SavePropertyXML is called.");
    return;
  }
  wxString value;
  property->GetValueString(value);
  if (state == ESS_COMPONENTS) {
    pugi::xml_node element = parent.append_child("property");
    SetAttribute(element, "type", GetPropertyTypeName(property->GetType()));
    SetAttribute(element, "name", property->GetName());
    SetAttribute(element, "value", value);
    // Written only for hidden properties, so a missing attribute has to be read as visible.
    if (!property->IsVisible()) SetAttribute(element, "visible", "0");
    const wxString flags = FormatPropertyFlags(*property);
    if (!flags.empty()) SetAttribute(element, "flags", flags);
    if (!property->GetDescription().empty()) SetAttribute(element, "description", property->GetDescription());
    // Written after the attributes the game's tools know, and only when set,
    // so that a unit survives a save.
    if (!property->GetUnit().empty()) SetAttribute(element, "unit", property->GetUnit());
    // The components library stores what an element looks like, not the elements themselves. The
    // children become nested "property" nodes, which LoadComponent turns back into an element
    // definition.
    if (property->IsArrayProperty()) {
      if (const CPropertiesContainer* definition = property->GetElementTemplate()) {
        for (const CBaseProperty* child : definition->GetProperties()) SavePropertyXML(child, element);
      }
    }
    SaveScriptFunctions(property, element);
    return;
  }
  // The short form carries no type, flags, unit or description, so a reader has to take those from
  // the component's definition.
  pugi::xml_node element = parent.append_child("p");
  SetAttribute(element, "name", property->GetName());
  SetAttribute(element, "value", value);
  if (!property->IsVisible()) SetAttribute(element, "visible", "0");
  if (property->IsArrayProperty()) {
    const std::vector<CPropertiesContainer*>& elements = property->GetElements();
    // Here the actual elements are written. An array of two elements gives "element_array" nodes
    // with index 0 and 1, each holding one "p" per property of that element; an empty array gives
    // just the "p" itself.
    for (size_t i = 0; i < elements.size(); ++i) {
      pugi::xml_node arrayElement = element.append_child("element_array");
      arrayElement.append_attribute("index").set_value(static_cast<int>(i));
      for (const CBaseProperty* child : elements[i]->GetProperties()) SavePropertyXML(child, arrayElement);
    }
  }
  SaveScriptFunctions(property, element);
}
