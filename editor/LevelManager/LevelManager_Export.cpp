// The level export: the game's level file (".lvc") of the open level, one more
// level file per object with an "ExportTo" value, one file per object of an
// EXPORT_TO template, and the shared resource configuration beside them. The
// live link streams the same records through ExportToStream.
#include <filesystem>
#include <memory>
#include <sstream>

#include <pugixml.hpp>
#include <wx/filename.h>

#include "Components/BaseProperty.h"
#include "Components/CodeGenerators.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/GroupObject.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Solution/Solution.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"
#include "tbx/io/paths.h"

namespace {

// The second field of the header, after the string table's nine bytes.
constexpr unsigned short kLevelFileTag = 20054;
// Stands where a children block's byte length goes until it is known.
constexpr int kChildrenLengthPlaceholder = 0x0FF00FF0;
// The collision block counts its shapes in one byte.
constexpr int kMaxCollisionShapes = 255;

std::string ExportSystemPath(const wxString& path) {
  std::string text = path.utf8_string();
  tbx::NormalizeSeparators(text);
  return text;
}

const SLevelExportConfig* GetExportConfig() {
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  return objects != nullptr ? &objects->GetLevelExportConfig() : nullptr;
}

const CSolutionFile* GetOpenSolutionFile() {
  const CSolution* solution = CSolution::GetSingleton();
  return solution != nullptr ? solution->GetSolutionFile() : nullptr;
}

// The folder a new file at path would be made in can take it, and an
// existing file there may be replaced.
bool CanCreateFile(const std::string& path) {
  using namespace platform::files;
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  if (!IsDirectory(folder) || !IsWritable(folder)) return false;
  return !Exists(path) || (!IsDirectory(path) && IsWritable(path));
}

// Writes the bytes in place of the file, so that the game never finds a cut
// file where the last good one was. Logs the failure with the export's texts.
bool WriteExportFile(const wxString& displayName, const std::string& path, const void* data, size_t size) {
  if (!CanCreateFile(path)) {
    EditorLogError("Export: Cannot create file \"" + displayName + "\"");
    return false;
  }
  if (!platform::files::ReplaceFile(path, data, size)) {
    EditorLogError("Export: Cannot write in file \"" + displayName + "\"");
    return false;
  }
  return true;
}

// The group part of a group object: its own when it keeps one, otherwise
// one made here (into made) and told the object's "BuiltinGroup" values.
const CGroupObject* FindGroupPart(CLevelObject* object, std::unique_ptr<CGroupObject>& made) {
  if (const auto* own = dynamic_cast<const CGroupObject*>(object->GetBuiltinObject(BUILTIN_GROUP))) return own;
  made = std::make_unique<CGroupObject>(object->GetId());
  made->SetOwner(object);
  made->SetTemplate(object->GetTemplate());
  made->SetComponentName(BUILTIN_GROUP);
  if (CGameObjectTemplate* copy = object->GetTemplate())
    for (CBaseProperty* property : copy->GetProperties())
      if (property->GetComponentName() == BUILTIN_GROUP) made->OnPropertyChanged(property);
  return made.get();
}

}  // namespace

// ---------------------------------------------------------------------------
// The export command

void CLevelManager::GetExportFileName(wxString& fileName) const {
  const wxString name = GetLevelName();
  fileName = name.empty() ? wxString("unname.lvc") : name + ".lvc";
}

bool CLevelManager::ExportLevel() {
  CollectBatches();
  wxString fileName;
  GetExportFileName(fileName);
  m_exportQueue.clear();
  m_exportQueued.clear();
  m_exportNames.clear();
  if (!IsSafeFileNamePart(fileName)) {
    EditorLogError("Export: the level name \"" + GetLevelName() + "\" cannot be a file name; nothing is exported.");
    return false;
  }
  m_levelExportRunning = true;

  m_pExportFileRoot = m_pRoot;
  bool succeeded = ExportLevelFile(fileName, wxString(), m_pRoot);
  m_pExportFileRoot = nullptr;

  const wxFileName split(fileName);
  const wxString namePart = split.GetName();
  const wxString extension = split.GetExt();
  // Files written for queued objects may queue further objects at the back.
  for (size_t next = 0; next < m_exportQueue.size(); ++next) {
    CLevelObject* object = m_exportQueue[next];
    m_exportQueued.erase(object);
    m_pExportFileRoot = object;
    const CStringProperty* exportTo = object->GetExportToProperty();
    const wxString value = exportTo != nullptr ? exportTo->GetValue() : wxString();
    if (!value.empty())
      succeeded = ExportLevelFile(namePart + "_" + value + "." + extension, value, object) && succeeded;
    m_pExportFileRoot = nullptr;
  }

  m_exportQueue.clear();
  m_exportQueued.clear();
  m_exportNames.clear();
  m_levelExportRunning = false;
  return succeeded;
}

bool CLevelManager::ExportLevelFile(wxString fileName, const wxString& suffix, CLevelObject* root) {
  if (const CSolutionFile* solution = GetOpenSolutionFile(); solution != nullptr) {
    wxString folder = solution->GetExportLvcPath();
    if (!folder.empty()) {
      folder.Replace("\\", "/");
      fileName = solution->GetSolutionFolder() + "/" + folder + "/" + fileName;
    }
  }
  const std::string path = ExportSystemPath(fileName);
  const wxString shown = wxString::FromUTF8(path);

  // Template files that cannot be made fail this file's export, not the
  // files before it.
  m_exportFilesFailed = false;
  CMemoryStream stream(1024);
  stream.BeginStringTable(false);
  const bool written = ExportToStream(stream, root);
  stream.EndStringTable();
  if (!written || stream.HasError()) {
    m_exportTemplateFiles.clear();
    EditorLogError("Export: the level file \"" + shown + "\" is not written; the file already there is kept.");
    return false;
  }
  // The template files replace theirs only next to a level file that was
  // replaced too.
  if (!WriteExportFile(shown, path, stream.GetBuffer(), static_cast<size_t>(stream.GetSize()))) {
    m_exportTemplateFiles.clear();
    return false;
  }
  WriteTemplateFiles();

  const bool configured = WriteResConfig(suffix);
  if (m_exportFilesFailed) return false;
  EditorLogMessage("Exported level to file \"" + shown + "\"");
  return configured;
}

// ---------------------------------------------------------------------------
// The object walk

bool CLevelManager::ExportToStream(CMemoryStream& stream, CLevelObject* root) {
  if (root == nullptr) root = m_pRoot;
  m_exportMeshFiles.clear();
  m_exportAnimStreams.clear();
  // Outside a level export (the live link) no earlier stream's queue counts.
  if (!m_levelExportRunning) {
    m_exportQueue.clear();
    m_exportQueued.clear();
    m_exportNames.clear();
  }
  m_exportStreamRefused = false;
  m_exportTemplateFiles.clear();

  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  stream.WriteUShort(kLevelFileTag);
  stream.WriteUShort(static_cast<unsigned short>(objects != nullptr ? objects->GetTemplatesVersion() : 0));
  stream.WriteInt(CountExportableObjects(root));
  ExportObject(stream, root, true);
  ExportObject(stream, root, false);
  stream.WriteInt(-1);

  m_exportMeshFiles.erase(std::string());
  m_exportAnimStreams.erase(std::string());
  const bool written = !m_exportStreamRefused && !stream.HasError();
  // A level export writes the template files once its level file is in
  // place; the live link's stream is the product itself.
  if (!written)
    m_exportTemplateFiles.clear();
  else if (!m_levelExportRunning)
    WriteTemplateFiles();
  return written;
}

void CLevelManager::ExportObject(CMemoryStream& stream, CLevelObject* object, bool firstPass) {
  if (object == nullptr) return;
  CGameObjectTemplate* copy = object->GetTemplate();
  if (copy != nullptr && copy->IsDontExport()) return;

  // An object with its own file is left out of every other file.
  if (const CStringProperty* exportTo = object->GetExportToProperty();
      exportTo != nullptr && object != m_pExportFileRoot && !exportTo->GetValue().empty()) {
    const wxString& value = exportTo->GetValue();
    if (m_exportQueued.count(object) != 0) return;
    if (!IsSafeFileNamePart(value)) {
      if (firstPass)
        RefuseObject(object, "its \"ExportTo\" value \"" + value + "\" is not a plain file name part");
      return;
    }
    const auto found = m_exportNames.find(value);
    if (found == m_exportNames.end()) {
      m_exportQueue.push_back(object);
      m_exportQueued.insert(object);
      m_exportNames.emplace(value, object->GetId());
    } else if (firstPass && found->second != object->GetId()) {
      const wxString text = wxString::Format(
          "Error: Object %d Has The Same Export To File Name With Object %d! Object %d Will Not Be Exported!",
          object->GetId(), found->second, object->GetId());
      if (CLogManager* log = CLogManager::GetSingleton()) log->ShowError(text);
    }
    return;
  }

  bool written = copy != nullptr && copy->IsExportFirst() == firstPass;
  std::unique_ptr<CGroupObject> madeGroupPart;
  const CGroupObject* groupPart = nullptr;
  if (written && object->IsGroup()) {
    groupPart = FindGroupPart(object, madeGroupPart);
    written = groupPart->IsExported();
  }

  if (written) {
    if (copy->IsExportTo()) {
      CMemoryStream own(1024);
      if (!WriteObjectRecord(own, object, groupPart)) return;
      if (!WriteTemplateFile(object, own)) return;
    } else if (!WriteObjectRecord(stream, object, groupPart)) {
      return;
    }
  }

  const CLevelObject* parent = object->GetParent();
  const bool lengthPrefix = written && object->AllowsChildren() && !object->IsGroup() && parent != nullptr &&
                            parent->IsRoot();
  const int lengthAt = stream.GetPosition();
  if (lengthPrefix) stream.WriteInt(kChildrenLengthPlaceholder);
  for (CLevelObject* child : object->GetChildren()) ExportObject(stream, child, firstPass);
  if (lengthPrefix) {
    const int end = stream.GetPosition();
    stream.Seek(lengthAt);
    stream.WriteInt(end - lengthAt - 4);
    stream.Seek(end);
  }
}

bool CLevelManager::WriteObjectRecord(CMemoryStream& stream, CLevelObject* object, const CGroupObject* groupPart) {
  CGameObjectTemplate* copy = object->GetTemplate();
  // A refused object marks the stream refused: no file is made from it.
  if (copy->IsTerrain()) {
    RefuseObject(object, "terrain export is not built yet");
    return false;
  }
  const CSolutionFile* solution = GetOpenSolutionFile();
  const bool noCollision = solution != nullptr && solution->IsNoCollision();
  // Without collision blocks the one-byte shape count is never written.
  if (copy->HasCollision() && !noCollision && object->GetCollisionCount() > kMaxCollisionShapes) {
    RefuseObject(object, wxString::Format("it has %d collision shapes; a level file holds at most %d",
                                          object->GetCollisionCount(), kMaxCollisionShapes));
    return false;
  }

  const SLevelExportConfig* config = GetExportConfig();
  const bool batchMember = m_batchMemberIds.count(object->GetId()) != 0;

  stream.WriteInt(copy->GetId());
  for (CBaseProperty* property : copy->GetProperties()) {
    if (property->IsDontExport()) continue;
    const wxString& component = property->GetComponentName();
    // Most templates have no global component: the search by name is skipped.
    const bool global = !copy->GetGlobalComponents().empty() && copy->IsComponentGlobal(component);
    if (!global) {
      if (property->HasSync(SYNC_PARENT) && property->IsInt()) {
        const CLevelObject* parent = object->GetParent();
        property->AsInt()->SetValue(parent != nullptr ? parent->GetId() : -1);
      }
      property->ExportValue(stream, copy, copy->GetParent());
      if (property->HasSync(SYNC_COLLISION_TRIANGLES) && !noCollision && copy->HasCollision())
        WriteCollisionBlock(stream, object, property);
    }
    if (batchMember && property->HasSync(SYNC_MESHFILE | SYNC_ANIMFILE)) {
      wxString text;
      property->GetValueString(text);
      const std::string name = text.utf8_string();
      m_exportMeshFiles.insert(name);
      if (config != nullptr && !config->animComponent.empty() && component == config->animComponent) {
        CBaseProperty* streamed = copy->FindProperty(config->animStreamProp, component);
        if (streamed != nullptr && streamed->IsBool() && streamed->AsBool()->GetValue())
          m_exportAnimStreams.insert(name);
      }
    }
  }

  if (groupPart != nullptr) groupPart->WriteChildIds(stream);
  // A navigation kind without its part has nothing to write.
  wxString tooBig;
  if (copy->IsNavMesh()) {
    const CNavMeshObject* mesh = FindNavMeshPart(object);
    if (mesh != nullptr && !mesh->ExportNavMesh(stream, &tooBig)) {
      RefuseObject(object, tooBig);
      return false;
    }
  }
  if (copy->IsNavSpace()) {
    const CNavSpaceObject* space = FindNavSpacePart(object);
    if (space != nullptr && !space->ExportNavSpace(stream, &tooBig)) {
      RefuseObject(object, tooBig);
      return false;
    }
  }
  return true;
}

bool CLevelManager::WriteCollisionBlock(CMemoryStream& stream, CLevelObject* object,
                                        const CBaseProperty* property) {
  const bool withTypes = property->HasSync(SYNC_COLLISION_TYPE);
  const bool withColorTypes = property->HasSync(SYNC_COLLISION_COLOR_TYPE);
  const int shapes = object->GetCollisionCount();
  stream.WriteUChar(static_cast<unsigned char>(shapes));
  for (int i = 0; i < shapes; ++i) {
    const SCollisionPart& shape = object->GetCollision(i);
    // The game takes the first shape's name from the object.
    stream.WriteString(i == 0 ? std::string() : shape.name);
    stream.WriteInt(static_cast<int>(shape.triangles.size()));
    for (size_t t = 0; t < shape.triangles.size(); ++t) {
      const orvane::core::triangle3df& triangle = shape.triangles[t];
      for (const orvane::core::vector3df& corner : {triangle.pointA, triangle.pointB, triangle.pointC}) {
        stream.WriteFloat(corner.X);
        stream.WriteFloat(corner.Y);
        stream.WriteFloat(corner.Z);
      }
      if (withTypes) stream.WriteUChar(t < shape.collisionTypes.size() ? shape.collisionTypes[t] : 0);
      if (withColorTypes) stream.WriteUChar(t < shape.soundTypes.size() ? shape.soundTypes[t] : 0);
    }
  }
  return true;
}

bool CLevelManager::WriteTemplateFile(CLevelObject* object, const CMemoryStream& stream) {
  const CGameObjectTemplate* copy = object->GetTemplate();
  const wxString levelName = GetLevelName();
  wxString fileName = copy->GetExportTarget();
  fileName.Replace("{LEVEL_NAME}", levelName.empty() ? wxString("unnamed") : levelName);
  fileName.Replace("{OBJECT_NAME}", copy->GetName());
  if (!IsSafeFileNamePart(fileName)) {
    RefuseObject(object, "the EXPORT_TO file name \"" + fileName + "\" of its template \"" + copy->GetName() +
                             "\" is not a plain file name");
    return false;
  }
  const std::string path = fileName.utf8_string();
  if (!CanCreateFile(path)) {
    EditorLogError("Export: Cannot create file \"" + fileName + "\"");
    m_exportFilesFailed = true;
    return false;
  }
  m_exportTemplateFiles.push_back(
      {fileName, path,
       std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize()))});
  return true;
}

void CLevelManager::WriteTemplateFiles() {
  for (const STemplateFile& file : m_exportTemplateFiles)
    if (!WriteExportFile(file.shown, file.path, file.bytes.data(), file.bytes.size())) m_exportFilesFailed = true;
  m_exportTemplateFiles.clear();
}

void CLevelManager::RefuseObject(const CLevelObject* object, const wxString& reason) {
  EditorLogError(wxString::Format("Export: object %d (", object->GetId()) + object->GetObjectName() +
                 ") is refused: " + reason + "; the export fails.");
  m_exportStreamRefused = true;
}

// ---------------------------------------------------------------------------
// Batches

void CLevelManager::CollectBatches() {
  m_batches.clear();
  m_batchMemberIds.clear();
  const SLevelExportConfig* config = GetExportConfig();
  if (config != nullptr && config->batchEnabled)
    EditorLogWarning("Export: collecting the level's batches is not built yet; the level is exported without "
                     "batches.");
}

// ---------------------------------------------------------------------------
// The resource configuration

bool CLevelManager::WriteResConfig(const wxString& suffix) {
  const SLevelExportConfig* config = GetExportConfig();
  if (config == nullptr || config->resConfigFile.empty()) return true;

  std::string path = ExportSystemPath(config->resConfigFile);
  if (!suffix.empty()) {
    const wxFileName file(wxString::FromUTF8(path), wxPATH_UNIX);
    wxString name = file.GetName() + "_" + suffix;
    if (file.HasExt()) name += "." + file.GetExt();
    path = name.utf8_string();
  }

  pugi::xml_document document;
  std::error_code sizeError;
  // An empty file holds no entry to keep: it is written anew like a missing one.
  if (platform::files::Exists(path) && std::filesystem::file_size(path, sizeError) != 0) {
    // Files the Windows tool wrote may be UTF-16: the encoding is taken from
    // the file's own marks.
    const pugi::xml_parse_result parsed = document.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
      EditorLogError("Res Config: cannot read \"" + wxString::FromUTF8(path) + "\" (" + parsed.description() +
                     "); it is left as it is and the export fails.");
      return false;
    }
  }

  pugi::xml_node root = document.first_child();
  if (root.type() != pugi::node_element || std::string(root.name()) != "resconfig")
    root = document.append_child("resconfig");

  const std::string levelName = GetLevelName().utf8_string();
  pugi::xml_node level = root.find_child_by_attribute("level", "name", levelName.c_str());
  if (!level) {
    level = root.append_child("level");
    level.append_attribute("name").set_value(levelName.c_str());
  }

  pugi::xml_node meshes = level.child("meshes_used");
  if (!meshes) meshes = level.append_child("meshes_used");
  meshes.remove_children();
  for (const std::string& file : m_exportMeshFiles) {
    pugi::xml_node entry = meshes.append_child("f");
    entry.text().set(file.c_str());
    if (m_exportAnimStreams.count(file) != 0) entry.append_attribute("anim_stream").set_value("true");
  }

  pugi::xml_node batches = level.child("batches");
  if (!batches) batches = level.append_child("batches");
  batches.remove_children();
  for (const SBatch& batch : m_batches) {
    pugi::xml_node batchNode = batches.append_child("batch");
    batchNode.append_attribute("name").set_value(batch.fileName.c_str());
    for (const CBatchMember& member : batch.members) {
      pugi::xml_node obj = batchNode.append_child("obj");
      obj.append_attribute("id").set_value(member.id);
      obj.append_attribute("state").set_value(member.state);
      obj.append_child("mesh").text().set(member.meshFile.c_str());
      const float* m = member.transform;
      const std::string transform =
          tbx::FormatC("%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                       m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
      obj.append_child("transf").text().set(transform.c_str());
    }
  }

  std::ostringstream text;
  document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  if (!platform::files::ReplaceFile(path, bytes.data(), bytes.size()))
    EditorLogError("SAVE Res Config  : CANNOT CREATE FILE!!!");
  return true;
}
