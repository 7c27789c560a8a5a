// The generated game-side sources of a templates library: the main header that
// numbers templates and components and carries the binary library's constants,
// its companion source with the component factory, and one class header per
// exported template beside the component and element container headers.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/CodeGenerators.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"
#include "platform/files.h"
#include "tbx/io/paths.h"

namespace {

// Builds C++ source text in memory from the loaded templates, components, element containers and
// enums, and writes it to disk. ExportTemplatesHeader drives the run: it opens the main header
// first, collects that header's text while the side headers go out beside it, then appends the
// text and derives the companion source's path from the header's. NumberElementContainers gives
// the order for the container headers, and WriteTemplateHeader does one template's class. A failed
// side header is remembered, not fatal at once, so the run ends in false only after the remaining
// files were tried.
std::string HeaderUtf8(const wxString& text) { return text.utf8_string(); }

// Template names may hold spaces but C++ identifiers may not: "Big Rock" becomes "BigRock". Only
// the space character is removed; a tab would stay.
wxString WithoutBlanks(const wxString& name) {
  wxString joined = name;
  joined.Replace(" ", "");
  return joined;
}

// Also reports files that opened but could not be fully written or closed, so the message does not
// prove that the open itself failed.
void LogCannotOpen(const wxString& path) { EditorLogError("Export Object Templates: Cannot open file\"" + path + "\""); }

// Appends the text to the end of the file.
bool AppendToFile(platform::files::FileHandle file, const std::string& text) {
  // A negative size means the size could not be read and counts as failure, as does a write
  // shorter than the text.
  const int64_t end = platform::files::GetFileSize(file);
  return end >= 0 && platform::files::WriteFileAt(file, text.data(), text.size(), static_cast<uint64_t>(end)) ==
                         static_cast<int64_t>(text.size());
}

// The export splits its paths at '/', so names must pass through here before a folder, file name
// or extension is cut from them.
std::string SystemPath(const wxString& path) {
  std::string text = HeaderUtf8(path);
  tbx::NormalizeSeparators(text);
  return text;
}

}  // namespace

// Orders the defined containers depth first. If A is visited first and its elements hold B, then B
// gets 0 and A gets 1, and the next unvisited container starts from 2, so B's header is written
// before A's.
std::vector<CPropertiesContainer*> CGameObjectsManager::NumberElementContainers() const {
  std::map<const CPropertiesContainer*, int> numbers;
  std::set<const CPropertiesContainer*> started;
  int counter = 0;
  // Nested containers take their numbers first, so they are written before
  // the containers whose elements hold them.
  const auto number = [&](const CPropertiesContainer* container, auto& self) -> void {
    // Marked before its properties are visited, so containers that hold each other in a cycle end
    // the recursion instead of looping forever.
    started.insert(container);
    for (const CBaseProperty* property : container->GetProperties()) {
      const CPropertiesContainer* nested = property->GetElementTemplate();
      if (nested == nullptr || started.count(nested) != 0) continue;
      self(nested, self);
      ++counter;
    }
    numbers[container] = counter;
  };
  std::vector<CPropertiesContainer*> ordered;
  for (const auto& [name, container] : m_elementDefinitions) {
    // Containers already numbered as somebody's nested container still belong in the result; just
    // their numbering is skipped.
    ordered.push_back(container);
    if (started.count(container) != 0) continue;
    number(container, number);
    ++counter;
  }
  std::stable_sort(ordered.begin(), ordered.end(), [&](const CPropertiesContainer* a, const CPropertiesContainer* b) {
    return numbers[a] < numbers[b];
  });
  return ordered;
}

bool CGameObjectsManager::ExportTemplatesHeader(const wxString& folder, int headerIndex) {
  const std::vector<wxString>& headerFiles = m_libraryFiles.headerFiles;
  if (headerIndex < 0 || headerIndex >= static_cast<int>(headerFiles.size())) {
    EditorLogError(wxString::Format("Export Object Templates: the solution has no header file %d", headerIndex));
    return false;
  }
  const wxString& headerName = headerFiles[static_cast<size_t>(headerIndex)];
  // The name comes from the library's data, so a path leading out of the headers folder is refused
  // before anything is created.
  if (!IsSafeRelativePath(headerName)) {
    EditorLogError("Export Object Templates: the header file \"" + headerName +
                   "\" does not lie inside the headers folder");
    return false;
  }
  const wxString path = wxString::FromUTF8(SystemPath(JoinFolder(folder, headerName)));
  using namespace platform::files;
  const FileHandle header = OpenFile(SystemPath(path), kOpenWrite | kOpenCreate);
  if (header == kInvalidFile) {
    LogCannotOpen(path);
    return false;
  }

  const std::string& separator = GetHeaderSeparator();
  std::string text = GeneratedHeaderOpening("GAME_OBJECT", "TEMPLATES_H");
  text += separator + "\n";
  text += HeaderUtf8(wxString::Format("#define GAME_OBJECT_TEMPLATES_VERSION ((short)%d)\n\n\n",
                                static_cast<int>(GetTemplatesVersion())));

  // The library walks in name order, but the enum is listed by id. The stable sort keeps name
  // order among equal ids, so the same library gives the same text each time.
  std::vector<CGameObjectTemplate*> byId;
  for (const auto& [name, tmpl] : m_templates) byId.push_back(tmpl);
  std::stable_sort(byId.begin(), byId.end(),
                   [](const CGameObjectTemplate* a, const CGameObjectTemplate* b) { return a->GetId() < b->GetId(); });
  text += "enum EGameObjectTemplate\n{\n";
  // Blanks are taken out to make a valid enumerator. The 32 in the format is a minimum width that
  // lines up the values; longer names are not cut.
  for (const CGameObjectTemplate* tmpl : byId)
    text += HeaderUtf8(wxString::Format("\tGAME_OBJECT_TEMPLATE_%-32s = %d,\n", WithoutBlanks(tmpl->GetName()), tmpl->GetId()));
  text += "};\n\n";
  // With highest id 7 this writes 8. An empty library reports -1, which gives 0.
  text += HeaderUtf8(wxString::Format("#define GAME_OBJECT_TEMPLATE_FIRST_UNUSED %d\n", GetMaxTemplateId() + 1));
  text +=
      "\n"
      "#define GAME_OBJECT_TEMPLATE_COMMAND_SET_PARENT ((short)0xFFFE)\n"
      "#define GAME_OBJECT_TEMPLATE_END_OF_FILE ((short)0xFFFF)\n"
      "\n";
  text += separator + "\n";

  text += "enum EComponentTemplate\n{\n";
  for (const auto& [name, component] : m_components)
    text += HeaderUtf8(wxString::Format("\tCOMPONENT_TEMPLATE_%-32s = %u,\n", name, static_cast<unsigned>(component->GetId())));
  text += "};\n";
  text += HeaderUtf8(wxString::Format("#define NO_COMPONENT_TEMPLATES %d\n", static_cast<int>(m_components.size())));
  for (const auto& [name, container] : m_elementDefinitions) container->WriteEnums(text);
  for (const auto& [name, component] : m_components) component->WriteEnums(text);

  // The side files; each one that cannot be written is reported, and the
  // export fails, but the others are still written.
  bool sideFilesWritten = true;
  const wxString mainFolder = wxString::FromUTF8(SystemPath(path)).BeforeLast('/');
  // Takes the result of a write that has already run, so one failure marks the export as failed
  // without stopping the calls that follow.
  const auto sideFile = [&](bool written, const wxString& fileName) {
    if (written) return;
    // An unsafe name was reported by its generator already.
    if (IsSafeFileNamePart(fileName)) LogCannotOpen(JoinFolder(mainFolder, fileName));
    sideFilesWritten = false;
  };
  sideFile(WriteComponentBaseHeader(mainFolder), "IComponentBase.h");
  for (const CPropertiesContainer* container : NumberElementContainers())
    sideFile(container->WriteHeader(mainFolder), "Container" + container->GetName() + ".h");
  for (const auto& [name, component] : m_components)
    sideFile(component->WriteHeader(mainFolder), "Component" + name + ".h");
  // The call stands left of && on purpose: with the operands swapped, the first failure would keep
  // the remaining templates from being written.
  for (const auto& [name, tmpl] : m_templates) sideFilesWritten = tmpl->WriteTemplateHeader(mainFolder) && sideFilesWritten;

  for (const auto& [name, definition] : m_enums) definition->WriteHeader(text);
  text += separator;
  text += "\n#endif //__GAME_OBJECT_TEMPLATES_H__\n\n";
  text += separator + separator;
  const bool headerWritten = AppendToFile(header, text);
  // CloseFile comes first in the condition so that the handle is released even when the append
  // failed.
  if (!CloseFile(header) || !headerWritten) {
    LogCannotOpen(path);
    return false;
  }

  // The source lies in the same folder as the header, so its include needs the bare file name
  // without the subfolder.
  const wxString headerFileName = wxString::FromUTF8(SystemPath(headerName)).AfterLast('/');
  wxString sourcePath = wxString::FromUTF8(SystemPath(path));
  // A dot counts as the start of an extension only after the last slash: "gen/lib.h" becomes
  // "gen/lib.cpp", while "gen.v2/lib" keeps its folder name and becomes "gen.v2/lib.cpp".
  const size_t dot = sourcePath.rfind('.');
  const size_t slash = sourcePath.rfind('/');
  if (dot != wxString::npos && (slash == wxString::npos || dot > slash)) sourcePath.Truncate(dot);
  sourcePath += ".cpp";
  std::string source = "\n" + separator + separator;
  source += "\n#include <stdafx.h>";
  source += "\n#include \"" + HeaderUtf8(headerFileName) + "\"";
  for (const auto& [name, component] : m_components) source += "\n#include \"Component" + HeaderUtf8(name) + ".h\" ";
  source += "\n\n" + separator + "\n";
  source +=
      "IComponentBase* GenerateComponentTemplate(int componentID, CMemoryStream* pStream)\n"
      "{\n"
      "\tIComponentBase* pComponent = 0;\n"
      "\tswitch(componentID)\n"
      "\t{\n";
  // The case labels repeat the enumerators written to the main header's EComponentTemplate, so
  // both formats must change together.
  for (const auto& [name, component] : m_components)
    source += HeaderUtf8(wxString::Format("\t\tcase COMPONENT_TEMPLATE_%-32s:\tpComponent = new CComponent%-32s;\tbreak;\n",
                                    name, name));
  source +=
      "\t}\n"
      "\t\n"
      "\tpComponent->Load(pStream);\n"
      "\treturn pComponent;\n"
      "}\n"
      "\n";
  source += separator + "\n";
  source +=
      "IComponentBase* ReloadComponentTemplate(IComponentBase* pData, CMemoryStream* pStream)\n"
      "{\n"
      "\tpData->Load(pStream);\n"
      "\treturn pData;\n"
      "}\n"
      "\n"
      "\n";
  source += separator + separator + "\n";
  if (!WriteGeneratedFile(sourcePath, source)) {
    LogCannotOpen(sourcePath);
    return false;
  }
  // Checked last, so the main header and the source exist on disk even when a side header failed
  // and the result is false.
  if (!sideFilesWritten) return false;
  EditorLogMessage("Exported Game Objects Library header to file \"" + path + "\"");
  return true;
}

bool CGameObjectTemplate::WriteTemplateHeader(const wxString& folder) const {
  // A template not marked for export is a success, since false would fail the whole export in the
  // caller.
  if (!IsExport()) return true;
  const wxString path = JoinFolder(folder, "Template" + m_name + ".h");
  if (!IsSafeFileNamePart(m_name)) {
    EditorLogError("Export Object Templates: the template name \"" + m_name + "\" cannot be part of a file name.");
    return false;
  }
  // Blanks are dropped for the class name and guard, whereas the file name above keeps the
  // template's name as it is.
  const std::string name = HeaderUtf8(WithoutBlanks(m_name));
  const std::string& separator = GetHeaderSeparator();
  std::string text = GeneratedHeaderOpening("TEMPLATE", name);
  text += separator + "\n\n" + separator + "\n";
  for (const CComponentTemplate* component : m_components)
    text += "#include \"Component" + HeaderUtf8(component->GetName()) + ".h\"\n";
  text += "\n" + separator + "\n";
  text += "class CTemplate" + name + "\n";
  // Makes each component a public base class: the first line starts with a colon, the others with
  // a comma. Without components no base list is written.
  for (size_t i = 0; i < m_components.size(); ++i)
    text += std::string(i == 0 ? "\t:\t" : "\t,\t") + "public CComponent" + HeaderUtf8(m_components[i]->GetName()) + "\n";
  text += "{\npublic:\n";
  // Properties that carry a component name reach the class through that component's base, so just
  // the template's own exported ones become members.
  for (const CBaseProperty* property : m_properties)
    if (property->GetComponentName().empty() && !property->IsDontExport()) property->WriteHeaderMember(text);
  text += "\n\tvoid Load(CMemoryStream* pStream)\n\t{\n";
  // Loading follows property order, with one base Load for each run of neighbouring properties of
  // a component. Physics, Physics, own, Sound gives Physics::Load, the own member, Sound::Load. A
  // component's properties must stay adjacent, because a second run would write a second Load and
  // read the stream again.
  wxString remembered;
  for (const CBaseProperty* property : m_properties) {
    const wxString& component = property->GetComponentName();
    if (component != remembered && !component.empty())
      text += "\t\tCComponent" + HeaderUtf8(component) + "::Load(pStream);\n";
    remembered = component;
    if (component.empty() && !property->IsDontExport()) property->WriteHeaderLoad(text, "pStream");
  }
  text += "\t};\n};\n\n";
  text += "#endif //__TEMPLATE_" + name + "__\n\n";
  text += separator + "\n";
  if (!WriteGeneratedFile(path, text)) {
    LogCannotOpen(path);
    return false;
  }
  return true;
}
