// The binary game-objects library and the locations file the game reads: both
// are memory-stream images with a narrow string table, written in one piece.
#include <string>

#include "Components/BaseProperty.h"
#include "Components/CodeGenerators.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "platform/files.h"
#include "tbx/io/paths.h"

namespace {

constexpr short kLibraryMagic = 0x474F;  // "OG"
constexpr short kEndOfFile = -1;

// Writes the stream's bytes in one piece; the three texts are followed by
// the path in double quotes.
bool WriteExportFile(const wxString& path, const CMemoryStream& stream, const char* written) {
  // Separators are normalized on the UTF-8 copy that is opened; the messages show the path as it
  // was passed in.
  std::string systemPath = path.utf8_string();
  tbx::NormalizeSeparators(systemPath);
  using namespace platform::files;
  // Opening truncates an existing file, so the stream must be complete before this function is
  // called.
  const FileHandle file = OpenFile(systemPath, kOpenWrite | kOpenCreate | kOpenTruncate);
  if (file == kInvalidFile) {
    EditorLogError("Export: Cannot create file \"" + path + "\"");
    return false;
  }
  const size_t size = static_cast<size_t>(stream.GetSize());
  // A short write counts as a failure: the number of bytes written must equal the whole size.
  bool ok = WriteFileAt(file, stream.GetBuffer(), size, 0) == static_cast<int64_t>(size);
  // CloseFile stands first so that && cannot skip it after a failed write. A failed close also
  // turns the result to false.
  ok = CloseFile(file) && ok;
  if (ok)
    EditorLogMessage(written + ("\"" + path + "\""));
  else
    EditorLogError("Export: Cannot write in file \"" + path + "\"");
  return ok;
}

}  // namespace

bool CGameObjectsManager::ExportGameObjectsLibrary(int exportIndex) {
  const std::vector<wxString>& exportFiles = m_libraryFiles.exportFiles;
  if (exportIndex < 0 || exportIndex >= static_cast<int>(exportFiles.size())) {
    EditorLogError(wxString::Format("Export: the solution has no export file %d", exportIndex));
    return false;
  }
  const wxString& name = exportFiles[static_cast<size_t>(exportIndex)];
  // The name is checked before it is joined, so a rejected one never reaches the file system and
  // an existing export stays as it was.
  if (!IsSafeRelativePath(name)) {
    EditorLogError("Export: the export file \"" + name + "\" does not lie inside the solution folder");
    return false;
  }
  std::string joined = JoinFolder(m_libraryFiles.solutionFolder, name).utf8_string();
  tbx::NormalizeSeparators(joined);
  const wxString path = wxString::FromUTF8(joined);
  CMemoryStream stream(1024);
  // The body uses WriteString and so has to lie between the begin and end of the string table. The
  // output file is opened only after the table is ended.
  stream.BeginStringTable(false);
  WriteGameObjectsLibrary(stream, exportIndex);
  stream.EndStringTable();
  return WriteExportFile(path, stream, "Exported Game Objects Library to file ");
}

void CGameObjectsManager::WriteGameObjectsLibrary(CMemoryStream& stream, int exportIndex) {
  stream.WriteShort(kLibraryMagic);
  stream.WriteShort(GetTemplatesVersion());

  // The same filter chooses the records and numbers the offset table, so
  // entry j always points at the j-th record.
  const std::vector<int>& exportIndices = m_libraryFiles.exportIndices;
  // With exportIndices {0, 1, 0} and export 0, templates of libraries 0 and 2 pass and those of
  // library 1 do not. A library index that is negative or beyond the list is left out before it
  // can be used as a position.
  const auto selected = [&](const CGameObjectTemplate* tmpl) {
    if (exportIndex == -1) return true;
    const int library = tmpl->GetLibraryIndex();
    return library >= 0 && library < static_cast<int>(exportIndices.size()) &&
           exportIndices[static_cast<size_t>(library)] == exportIndex;
  };
  int count = 0;
  for (const auto& [name, tmpl] : m_templates) count += selected(tmpl) ? 1 : 0;
  stream.WriteInt(count);
  // The record positions are not known yet, so one zero per record holds the place and is
  // overwritten in the loop below. A count of 3 reserves 12 bytes.
  const int offsetTable = stream.GetPosition();
  for (int i = 0; i < count; ++i) stream.WriteInt(0);

  const bool withReferences = GetConfigFlag("EXPORT_OBJECT_REFERENCES");
  int j = 0;
  for (const auto& [name, tmpl] : m_templates) {
    if (!selected(tmpl)) continue;
    // The library's templates are not changed by the export's updates.
    CGameObjectTemplate* clone = tmpl->Clone(true);
    clone->UpdateProperties();
    const int record = stream.GetPosition();
    // Each entry is 4 bytes wide, so record 2 patches offsetTable + 8. The second seek returns to
    // the record start; without it the record would be written over the rest of the table.
    stream.Seek(offsetTable + 4 * j);
    stream.WriteInt(record);
    stream.Seek(record);

    stream.WriteInt(clone->GetId());
    // The flag changes the record layout: the child count and ids stand between the template id
    // and the component count only when it is set. No marker is written here, so the reader has to
    // know the setting.
    if (withReferences) {
      const CGameObjectTemplate::TemplateList& children = clone->GetChildTemplates();
      stream.WriteInt(static_cast<int>(children.size()));
      for (const CGameObjectTemplate* child : children) stream.WriteInt(child->GetId());
    }
    const CGameObjectTemplate::ComponentList& components = clone->GetComponents();
    // The component count comes before the name, while the pairs of id and global flag follow it.
    // A template with two components gives id, 2, name, id, flag, id, flag.
    stream.WriteShort(static_cast<short>(components.size()));
    stream.WriteString(clone->GetName());
    for (const CComponentTemplate* component : components) {
      stream.WriteInt(component->GetId());
      stream.WriteShort(clone->IsComponentGlobal(component) ? 1 : 0);
    }
    // Neither a property count nor property names are written here, so the reader depends on the
    // order of GetProperties and on which properties are marked as not exported.
    for (const CBaseProperty* property : clone->GetProperties())
      if (!property->IsDontExport()) property->ExportValue(stream, clone, clone->GetParent());
    // The clone was never entered in the library, so it is freed here, once its record is
    // complete.
    delete clone;
    ++j;
  }
  stream.WriteShort(kEndOfFile);
}

bool CGameObjectsManager::ExportLocations(const wxString& path) {
  CMemoryStream stream(1024);
  stream.BeginStringTable(false);
  // Locations come before levels. A missing enum writes nothing, not even a zero count, whereas an
  // enum without values writes the count 0.
  for (const char* enumName : {"SolutionLocations", "SolutionLevels"}) {
    const CEnumDefinition* definition = FindEnum(enumName);
    if (definition == nullptr) continue;
    stream.WriteInt(definition->GetValueCount());
    for (const wxString& value : definition->GetValues()) stream.WriteString(MakeEnumEntryText(value));
  }
  stream.EndStringTable();
  return WriteExportFile(path, stream, "Exported Locations to file ");
}

bool CGameObjectsManager::ExportObjectReferences(CMemoryStream&, int) {
  EditorLogError("Exporting the game-objects references is not part of this editor yet; nothing is sent.");
  return false;
}
