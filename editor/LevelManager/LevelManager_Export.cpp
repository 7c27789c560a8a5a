// The level export: the game's level file (".lvc") of the open level, one more
// level file per object with an "ExportTo" value, one file per object of an
// EXPORT_TO template, and the shared resource configuration beside them. The
// live link streams the same records through ExportToStream. The collision
// export writes the level's collision areas for the game's physics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btMaterial.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexMaterialArray.h>
#include <LinearMath/btSerializer.h>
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
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"
#include "NavMeshManager/ExportNodeWalk.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Solution/Solution.h"
#include "TerrainBuilder/Terrain.h"
#include "Utils/Utils.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/SStreamedBatchMeshWithLodCompiler.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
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

// The export works on UTF-8 paths with forward slashes. CanCreateFile looks for '/' alone and
// would take a path with backslashes for a bare file name.
std::string ExportSystemPath(const wxString& path) {
  std::string text = path.utf8_string();
  tbx::NormalizeSeparators(text);
  return text;
}

// Null both without a solution object and without a solution file, so callers need a single test.
const CSolutionFile* GetOpenSolutionFile() {
  const CSolution* solution = CSolution::GetSingleton();
  return solution != nullptr ? solution->GetSolutionFile() : nullptr;
}

// The folder a new file at path would be made in can take it, and an
// existing file there may be replaced.
bool CanCreateFile(const std::string& path) {
  using namespace platform::files;
  // For maps/town.lvc the folder is maps/ with its slash; a bare name is tested against the
  // working folder.
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  if (!IsDirectory(folder) || !IsWritable(folder)) return false;
  return !Exists(path) || (!IsDirectory(path) && IsWritable(path));
}

// Writes the bytes in place of the file, so that the game never finds a cut
// file where the last good one was. Logs the failure with the export's texts.
bool WriteExportFile(const wxString& displayName, const std::string& path, const void* data, size_t size) {
  // Tested before the write so that a missing folder or a protected file gets a message of its
  // own. The replacement can still fail afterwards, which the second branch reports.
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

}  // namespace

// ---------------------------------------------------------------------------
// The export command

void CLevelManager::GetExportFileName(wxString& fileName) const {
  const wxString name = GetLevelName();
  fileName = name.empty() ? wxString("unname.lvc") : name + ".lvc";
}

// Builds the batches, writes the level's main file and then one file per queued object.
// ExportObject fills m_exportQueue while a file is being written, and m_levelExportRunning tells
// ExportToStream to leave that queue alone. A file that fails does not stop the ones after it, but
// makes the result false.
bool CLevelManager::ExportLevel() {
  BuildBatches();
  wxString fileName;
  GetExportFileName(fileName);
  m_exportQueue.clear();
  m_exportQueued.clear();
  m_exportNames.clear();
  if (!IsSafeFileNamePart(fileName)) {
    EditorLogError("Export: the level name \"" + GetLevelName() + "\" cannot be a file name; nothing is exported.");
    return false;
  }
  // Set after the name check, whose return would otherwise leave it on; later live-link streams
  // would then keep old queue entries.
  m_levelExportRunning = true;

  m_pExportFileRoot = m_pRoot;
  bool succeeded = ExportLevelFile(fileName, wxString(), m_pRoot);
  m_pExportFileRoot = nullptr;

  const wxFileName split(fileName);
  const wxString namePart = split.GetName();
  const wxString extension = split.GetExt();
  // Files written for queued objects may queue further objects at the back.
  for (size_t next = 0; next < m_exportQueue.size(); ++next) {
    // The loop counts by index because writing this object's file can append to the queue, which
    // could leave an iterator dangling.
    CLevelObject* object = m_exportQueue[next];
    // The entry in m_exportNames stays, so the object is not queued a second time when the walk
    // for a later file meets it.
    m_exportQueued.erase(object);
    // ExportObject leaves out an object with an "ExportTo" value unless it is this root. Without
    // the assignment the object's own file would come out without the object.
    m_pExportFileRoot = object;
    const CStringProperty* exportTo = object->GetExportToProperty();
    const wxString value = exportTo != nullptr ? exportTo->GetValue() : wxString();
    // With town.lvc and the value night the file is town_night.lvc. The call stands left of the &&
    // so that an earlier failure does not skip it.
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

// Composes the whole file in memory and replaces files on disk once the stream is complete: level
// file, template files, then resource configuration. The early returns drop the collected template
// files, so that the next export does not write them. A failed template file makes the result
// false even though the level file is in place.
bool CLevelManager::ExportLevelFile(wxString fileName, const wxString& suffix, CLevelObject* root) {
  if (const CSolutionFile* solution = GetOpenSolutionFile(); solution != nullptr) {
    wxString folder = solution->GetExportLvcPath();
    if (!folder.empty()) {
      folder.Replace("\\", "/");
      // The export folder is taken relative to the solution folder. Without one the bare name
      // stays relative to the working folder.
      fileName = solution->GetSolutionFolder() + "/" + folder + "/" + fileName;
    }
  }
  const std::string path = ExportSystemPath(fileName);
  const wxString shown = wxString::FromUTF8(path);

  // Template files that cannot be made fail this file's export, not the
  // files before it.
  m_exportFilesFailed = false;
  CMemoryStream stream(1024);
  // The string table is opened before the first record and closed before the buffer is read, since
  // the file is taken from the buffer as it stands then.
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

  // Has to follow ExportToStream for the same file: it lists the mesh files that stream has just
  // collected, and the next stream clears them.
  const bool configured = WriteResConfig(suffix);
  if (m_exportFilesFailed) return false;
  EditorLogMessage("Exported level to file \"" + shown + "\"");
  return configured;
}

// ---------------------------------------------------------------------------
// The object walk

bool CLevelManager::ExportToStream(CMemoryStream& stream, CLevelObject* root) {
  // A null root means the whole level.
  if (root == nullptr) root = m_pRoot;
  // The names belong to one stream. WriteResConfig lists them for the file this stream becomes, so
  // leftovers would list the meshes of the previous file as well.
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
  // The stream is laid out as tag, templates version, object count, the records of both passes and
  // a closing -1. A change here changes the level file and the live link alike.
  stream.WriteUShort(kLevelFileTag);
  stream.WriteUShort(static_cast<unsigned short>(objects != nullptr ? objects->GetTemplatesVersion() : 0));
  stream.WriteInt(CountExportableObjects(root));
  // Two walks over the same tree: the first writes the objects whose template is marked to be
  // exported first, the second the rest, so the marked ones stand in front whatever their place in
  // the level.
  ExportObject(stream, root, true);
  ExportObject(stream, root, false);
  // A record begins with its template id; -1 in that place ends the list.
  stream.WriteInt(-1);

  // A mesh property left blank puts an empty name into the set, which would otherwise become an
  // empty entry in the configuration.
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

// Writes the object's record if it belongs to this pass, then goes on to the children in either
// case, since a child may belong to the pass its parent does not. A template marked as not
// exported, an object with its own file and a refused object end the walk for their whole subtree.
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
      // Both passes come here for a bad name; reporting in the first one avoids the same error
      // twice.
      if (firstPass)
        RefuseObject(object, "its \"ExportTo\" value \"" + value + "\" is not a plain file name part");
      return;
    }
    // m_exportNames maps a value to the id of the object that claimed it first. If object 7 has
    // claimed night and object 9 asks for it too, 9 gets no file of its own and, since it returns
    // here as well, no record in this one.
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

  // The template's flag equals firstPass in exactly one of the two walks, so an object is not
  // written twice. An object without a template has no record, but its children are still walked.
  bool written = copy != nullptr && copy->IsExportFirst() == firstPass;
  const CGroupObject* groupPart = nullptr;
  if (written && object->IsGroup()) {
    // A group whose template has no "BuiltinGroup" has no export flag to set.
    groupPart = dynamic_cast<const CGroupObject*>(object->GetBuiltinObject(BUILTIN_GROUP));
    written = groupPart != nullptr && groupPart->IsExported();
  }

  if (written) {
    // The record goes into a stream of its own, and the level's stream receives nothing for the
    // object itself. Its children still follow in the level's stream below.
    if (copy->IsExportTo()) {
      CMemoryStream own(1024);
      if (!WriteObjectRecord(own, object, groupPart)) return;
      if (!WriteTemplateFile(object, own)) return;
    } else if (!WriteObjectRecord(stream, object, groupPart)) {
      return;
    }
  }

  const CLevelObject* parent = object->GetParent();
  // A container directly below the root, other than a group, puts the byte length of its
  // children's records in front of them. The length is known after they are written, so a
  // placeholder holds its place until then.
  const bool lengthPrefix = written && object->AllowsChildren() && !object->IsGroup() && parent != nullptr &&
                            parent->IsRoot();
  const int lengthAt = stream.GetPosition();
  if (lengthPrefix) stream.WriteInt(kChildrenLengthPlaceholder);
  for (CLevelObject* child : object->GetChildren()) ExportObject(stream, child, firstPass);
  if (lengthPrefix) {
    const int end = stream.GetPosition();
    stream.Seek(lengthAt);
    // The four bytes of the length itself are not counted: with the length at 100 and the stream
    // ending at 164, the value is 60.
    stream.WriteInt(end - lengthAt - 4);
    // Back to the end, or the next record would overwrite the children just written.
    stream.Seek(end);
  }
}

// The record is the template id, the exported properties in the order GetProperties gives them,
// then the data of the builtin parts: child ids of a group, navigation mesh, navigation space,
// terrain. On false, part of the record may already be in the stream, so a refused stream must not
// be used.
bool CLevelManager::WriteObjectRecord(CMemoryStream& stream, CLevelObject* object, const CGroupObject* groupPart) {
  CGameObjectTemplate* copy = object->GetTemplate();
  // A refused object marks the stream refused: no file is made from it.
  const CSolutionFile* solution = GetOpenSolutionFile();
  const bool noCollision = solution != nullptr && solution->IsNoCollision();
  // Without collision blocks the one-byte shape count is never written.
  if (copy->HasCollision() && !noCollision && object->GetCollisionCount() > kMaxCollisionShapes) {
    // Refused instead of cut: 256 shapes would be written as the count 0, and a reader would lose
    // its place in the triangles that follow.
    RefuseObject(object, wxString::Format("it has %d collision shapes; a level file holds at most %d",
                                          object->GetCollisionCount(), kMaxCollisionShapes));
    return false;
  }

  // The game loads a batched object's mesh with its batch, not on its own.
  const bool batched = m_batchMemberIds.count(object->GetId()) != 0;

  stream.WriteInt(copy->GetId());
  for (CBaseProperty* property : copy->GetProperties()) {
    if (property->IsDontExport()) continue;
    const wxString& component = property->GetComponentName();
    // Most templates have no global component: the search by name is skipped.
    const bool global = !copy->GetGlobalComponents().empty() && copy->IsComponentGlobal(component);
    // The value of a global component is left out of the record, but its mesh files are still
    // collected below.
    if (!global) {
      // The parent's id is put into the property just before it is written, because the property
      // would otherwise carry whatever it last held. An object without a parent gets -1.
      if (property->HasSync(SYNC_PARENT) && property->IsInt()) {
        const CLevelObject* parent = object->GetParent();
        property->AsInt()->SetValue(parent != nullptr ? parent->GetId() : -1);
      }
      property->ExportValue(stream, copy, copy->GetParent());
      // The triangles follow directly on the value of the property that asks for them, so the
      // order of the template's properties decides where the block stands.
      if (property->HasSync(SYNC_COLLISION_TRIANGLES) && !noCollision && copy->HasCollision())
        WriteCollisionBlock(stream, object, property);
    }
    if (!batched && property->HasSync(SYNC_MESHFILE | SYNC_ANIMFILE)) {
      wxString text;
      property->GetValueString(text);
      const std::string name = text.utf8_string();
      // The set keeps one entry per name, so a mesh used by many objects is listed once in the
      // configuration.
      m_exportMeshFiles.insert(name);
      if (!m_animStreamComponent.empty() && component == m_animStreamComponent) {
        // The flag is looked up in the component the file comes from, and WriteResConfig then
        // marks the file with anim_stream. The mark goes by file name, so one object that asks for
        // streaming marks the file for the others that use it.
        CBaseProperty* streamed = copy->FindProperty(m_animStreamProp, component);
        if (streamed != nullptr && streamed->IsBool() && streamed->AsBool()->GetValue())
          m_exportAnimStreams.insert(name);
      }
    }
  }

  // ExportObject has already looked the part up and tested its export flag; for anything but a
  // group the pointer is null.
  if (groupPart != nullptr) groupPart->WriteChildIds(stream);
  // A navigation kind without its part has nothing to write.
  wxString tooBig;
  if (copy->IsNavMesh()) {
    const CNavMeshObject* mesh = FindNavMeshPart(object);
    // The part puts the reason into tooBig when it cannot be written, and RefuseObject passes it
    // to the log.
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
  if (copy->IsTerrain()) {
    auto* terrain = dynamic_cast<CTerrain*>(object->GetBuiltinObject("BuiltinTerrain"));
    // Stricter than for the navigation parts: a terrain template without its part refuses the
    // object instead of being passed over.
    if (terrain == nullptr) {
      RefuseObject(object, "it has no terrain part");
      return false;
    }
    if (!terrain->Export(stream)) {
      RefuseObject(object, "its terrain could not be exported (see the errors above)");
      return false;
    }
  }
  return true;
}

// One byte holds the number of shapes, then come per shape its name, a triangle count and the
// triangles. A triangle takes 36 bytes for its nine floats, plus one byte each for the collision
// type and the colour type if the property asks for them, so 38 with both. The shape count must
// fit the byte, which WriteObjectRecord checks before it starts the record.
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
      // A triangle past the end of the type list gets type 0. The byte is written in either case,
      // so the triangles of a block stay equal in size.
      if (withTypes) stream.WriteUChar(t < shape.collisionTypes.size() ? shape.collisionTypes[t] : 0);
      if (withColorTypes) stream.WriteUChar(t < shape.soundTypes.size() ? shape.soundTypes[t] : 0);
    }
  }
  return true;
}

// Keeps the finished bytes in m_exportTemplateFiles and tests the target at once; the writing is
// left to WriteTemplateFiles. The bytes are copied because the stream is a local of ExportObject
// and ends with its record.
bool CLevelManager::WriteTemplateFile(CLevelObject* object, const CMemoryStream& stream) {
  const CGameObjectTemplate* copy = object->GetTemplate();
  const wxString levelName = GetLevelName();
  wxString fileName = copy->GetExportTarget();
  fileName.Replace("{LEVEL_NAME}", levelName.empty() ? wxString("unnamed") : levelName);
  fileName.Replace("{OBJECT_NAME}", copy->GetName());
  // Tested after the placeholders are filled in, because a level or template name can bring in
  // characters a file name must not have.
  if (!IsSafeFileNamePart(fileName)) {
    RefuseObject(object, "the EXPORT_TO file name \"" + fileName + "\" of its template \"" + copy->GetName() +
                             "\" is not a plain file name");
    return false;
  }
  const std::string path = fileName.utf8_string();
  if (!CanCreateFile(path)) {
    EditorLogError("Export: Cannot create file \"" + fileName + "\"");
    // This does not refuse the stream: the level file is still written, and ExportLevelFile
    // returns false at its end.
    m_exportFilesFailed = true;
    return false;
  }
  m_exportTemplateFiles.push_back(
      {fileName, path,
       std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize()))});
  return true;
}

// One failed file does not keep the rest from being written; the failure is remembered in
// m_exportFilesFailed. The list is emptied so that the files are not written again with a later
// stream.
void CLevelManager::WriteTemplateFiles() {
  for (const STemplateFile& file : m_exportTemplateFiles)
    if (!WriteExportFile(file.shown, file.path, file.bytes.data(), file.bytes.size())) m_exportFilesFailed = true;
  m_exportTemplateFiles.clear();
}

// Marks the whole stream, not just the object. The walk goes on with the object's siblings, so
// further refusals are logged in the same run.
void CLevelManager::RefuseObject(const CLevelObject* object, const wxString& reason) {
  EditorLogError(wxString::Format("Export: object %d (", object->GetId()) + object->GetObjectName() +
                 ") is refused: " + reason + "; the export fails.");
  m_exportStreamRefused = true;
}

// ---------------------------------------------------------------------------
// The resource configuration

bool CLevelManager::WriteResConfig(const wxString& suffix) {
  // Without a configuration file there is nothing to update, which counts as success.
  if (m_resConfigFile.empty()) return true;

  std::string path = ExportSystemPath(m_resConfigFile);
  // A file made for an object with an "ExportTo" value gets a configuration of its own: res.xml
  // with the suffix night becomes res_night.xml.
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
    // An unreadable file may still hold the entries of other levels, which saving a fresh document
    // in its place would wipe out.
    if (!parsed) {
      EditorLogError("Res Config: cannot read \"" + wxString::FromUTF8(path) + "\" (" + parsed.description() +
                     "); it is left as it is and the export fails.");
      return false;
    }
  }

  // The default parsing of pugixml drops the XML declaration and comments, so the first child is
  // the root element even when the file starts with those.
  pugi::xml_node root = document.first_child();
  if (root.type() != pugi::node_element || std::string(root.name()) != "resconfig")
    root = document.append_child("resconfig");

  const std::string levelName = GetLevelName().utf8_string();
  // Several levels can share the file: the entry with this level's name is rebuilt and the other
  // entries pass through as they were read.
  pugi::xml_node level = root.find_child_by_attribute("level", "name", levelName.c_str());
  if (!level) {
    level = root.append_child("level");
    level.append_attribute("name").set_value(levelName.c_str());
  }

  pugi::xml_node meshes = level.child("meshes_used");
  if (!meshes) meshes = level.append_child("meshes_used");
  // Emptied first, or meshes the level has stopped using would stay listed.
  meshes.remove_children();
  for (const std::string& file : m_exportMeshFiles) {
    pugi::xml_node entry = meshes.append_child("f");
    entry.text().set(file.c_str());
    if (m_exportAnimStreams.count(file) != 0) entry.append_attribute("anim_stream").set_value("true");
  }

  pugi::xml_node batches = level.child("batches");
  if (!batches) batches = level.append_child("batches");
  batches.remove_children();
  // ExportLevel builds the batches once before its first file, so the configurations written by
  // one export list the same batches.
  for (const SBatch& batch : m_batches) {
    pugi::xml_node batchNode = batches.append_child("batch");
    batchNode.append_attribute("name").set_value(batch.fileName.c_str());
    for (const CBatchMember& member : batch.members) {
      pugi::xml_node obj = batchNode.append_child("obj");
      obj.append_attribute("id").set_value(member.id);
      obj.append_attribute("state").set_value(member.state);
      obj.append_child("mesh").text().set(member.meshFile.c_str());
      const float* m = member.transform;
      // The 16 values stand in the order they have in the matrix's memory, as BuildBatches copied
      // them. %g keeps six significant digits, so 1234.5678 is written as 1234.57.
      const std::string transform =
          tbx::FormatC("%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                       m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
      obj.append_child("transf").text().set(transform.c_str());
    }
  }

  std::ostringstream text;
  document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  if (!platform::files::ReplaceFile(path, bytes.data(), bytes.size())) {
    // Read at once, since building the message below may make calls that change the last error.
    const int error = platform::files::GetLastErrorCode();
    EditorLogError("SAVE Res Config  : CANNOT CREATE FILE!!!" + FileFailureText(wxString::FromUTF8(path), error));
  }
  return true;
}

// ---------------------------------------------------------------------------
// The collision export: per area of a fixed world grid one Bullet triangle
// mesh (".bullet") and its materials (".mat"), and the level's index of areas.

namespace collide_export {

// The world grid, in world units; X and Y are horizontal, Z is up.
constexpr int kGridMinX = -1000000;
constexpr int kGridMinY = -1000000;
constexpr int kGridMaxX = 1000000;
constexpr int kGridMaxY = 1000000;
constexpr int kAreaSize = 20000;
// 2000000 / 20000 gives 100 columns and, below, 100 rows, so 10000 areas. The division has to stay
// exact, or the last strip of the grid would have no area.
constexpr int kColumns = (kGridMaxX - kGridMinX) / kAreaSize;
constexpr int kRows = (kGridMaxY - kGridMinY) / kAreaSize;
// A vertex outside these two heights ends the export of its node in BuildCollideNode. They also
// bound the box handed to Bullet, so the two uses have to agree.
constexpr int kLowestHeight = -1000;
constexpr int kHighestHeight = 100000;
// World units per unit of the index file.
constexpr int kMeasure = 100;
// Bullet's quantized hierarchy keeps a part's index in 10 bits and a
// triangle's in the 21 bits left.
constexpr int kMaxParts = 1 << 10;
// 2 to the power of 21 is 2097152. BuildCollideNode skips a buffer with that many triangles or
// more, and a part beyond the 1024 that 10 bits can number.
constexpr uint32_t kMaxPartTriangles = 1u << 21;

// One cell of the grid with the objects placed in it. Both file names start out without an
// extension; ExportCollisions adds it when the area has objects.
struct SCollideArea {
  std::vector<CLevelObject*> objects;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  wxString bulletFile;
  wxString materialFile;
};

// One exported mesh buffer. Bullet points into these arrays, so a part
// never moves once added (the parts live in a deque).
struct SCollidePart {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<uint16_t> indices;
  // Held by value, so its address changes when the part is moved; it must be taken after the part
  // is in the deque.
  btMaterial material;
  std::vector<int32_t> triangleMaterials;
};

// The parts are declared before the Bullet array that points into them, so they are destroyed
// after it.
struct SCollideData {
  std::deque<SCollidePart> parts;
  btTriangleIndexVertexMaterialArray meshes;
};

// The lowest row (or column) whose closed range holds the value: a value on
// a border belongs to the range met first.
int FirstCellHolding(float value, int gridMin) {
  // The division gives a first guess and the two loops correct rounding at a border. With the grid
  // starting at -1000000, the value 0 gives 50 - 1 = 49, whose range is -20000 to 0, while 1 gives
  // 51 - 1 = 50. The lower end, -1000000, gives -1 and is raised to 0.
  int cell = static_cast<int>(std::ceil((static_cast<double>(value) - gridMin) / kAreaSize)) - 1;
  cell = std::max(cell, 0);
  while (cell > 0 && value <= static_cast<float>(gridMin + kAreaSize * cell)) --cell;
  while (value > static_cast<float>(gridMin + kAreaSize * (cell + 1))) ++cell;
  return cell;
}

// The borders belong to the grid. Infinite and not-a-number coordinates fail too, which
// FirstCellHolding needs: it converts the value to an int without a test of its own.
bool InsideGrid(const orvane::core::vector3df& point) {
  return std::isfinite(point.X) && std::isfinite(point.Y) && point.X >= kGridMinX && point.X <= kGridMaxX &&
         point.Y >= kGridMinY && point.Y <= kGridMaxY;
}

// Puts every collidable object of the subtree in the first area, row by row
// and column by column, whose closed box holds its node's position. The tree
// is walked once; its depth is the level's, so the walk keeps its own stack.
void CollectCollideObjects(CLevelObject* root, std::vector<SCollideArea>& areas) {
  std::vector<CLevelObject*> stack{root};
  while (!stack.empty()) {
    CLevelObject* object = stack.back();
    stack.pop_back();
    if (object == nullptr) continue;
    const CGameObjectTemplate* copy = object->GetTemplate();
    orvane::scene::ISceneNode* node = object->GetSceneNode();
    if (copy != nullptr && copy->HasCollision() && node != nullptr) {
      const orvane::core::vector3df position = node->getAbsolutePosition();
      // An object outside the grid is reported and left out, but its children below are still
      // placed.
      if (!InsideGrid(position)) {
        EditorLogError(wxString::Format("[EXPORT COLLISION]: Object'position Exceed BoundBox!\" (object %d)",
                                        object->GetId()));
      } else {
        const int row = FirstCellHolding(position.Y, kGridMinY);
        const int column = FirstCellHolding(position.X, kGridMinX);
        // A position of (0, 0) gives row 49 and column 49, so the index is 49 * 100 + 49 = 4949,
        // which is also the ID in the index file. The test above keeps row and column between 0
        // and 99.
        areas[static_cast<size_t>(row * kColumns + column)].objects.push_back(object);
      }
    }
    // The children are placed by their own positions and can land in another area than their
    // parent. They are pushed in reverse so that the first child is taken next.
    const auto& children = object->GetChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
}

// The name the node is known by in the export, as the lines show it.
std::string NodeLabel(const orvane::scene::ISceneNode& node) {
  const char* name = GetExportNodeName(node);
  if (name != nullptr && *name != '\0') return name;
  const char* uid = node.getUID();
  return uid != nullptr ? uid : "";
}

// The diffuse colour of the buffer's material, black when it has none.
orvane::video::SColorf DiffuseColour(const orvane::scene::IMesh& mesh, orvane::u32 buffer) {
  orvane::video::SColorf colour(0.0f, 0.0f, 0.0f, 0.0f);
  const boost::intrusive_ptr<orvane::video::CMaterial> material = mesh.getMaterial(buffer);
  if (!material || !material->getMaterialRenderer()) return colour;
  const orvane::u16 id = material->getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_DIFFUSE_COLOR);
  // The parameter can be held as a colour or as four floats: the second read is tried when the
  // first fails, and without either the colour stays black.
  if (id == 0xFFFF || material->getParameter(id, 0, colour)) return colour;
  orvane::core::vector4df values;
  if (material->getParameter(id, 0, values)) colour = orvane::video::SColorf(values.X, values.Y, values.Z, values.W);
  return colour;
}

// A colour component times 255, truncated toward zero, kept within a byte.
uint32_t ColourKeyByte(float component) {
  // 1.0 gives 255 and 0.5 gives 127.5, so 127. Both limits are tested before the conversion,
  // because converting a float outside the range of uint32_t is undefined.
  const float scaled = component * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also NaN
  return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// What the walk over one area carries along. objectId changes with the object and is used in the
// messages. tooManyParts stays set once a buffer found no room, and makes ExportCollideArea return
// false.
struct SCollideWalk {
  int objectId = 0;
  SCollideData* data = nullptr;
  const std::map<uint32_t, SBulletMaterial>* materials = nullptr;
  bool tooManyParts = false;
};

void SkipCollideBuffer(const SCollideWalk& walk, const std::string& node, const wxString& reason) {
  EditorLogWarning(wxString::Format("[EXPORT COLLISION] object %d: a buffer of the collision node \"", walk.objectId) +
                   wxString::FromUTF8(node) + "\" is skipped: " + reason + ".");
}

// Adds the buffers of one collision node to the area's data. False when a
// vertex lies outside the grid or the allowed heights (the node's remaining
// buffers are left out; its earlier ones stay).
bool BuildCollideNode(SCollideWalk& walk, orvane::scene::ISceneNode& node, const orvane::core::matrix4& parent) {
  const std::string label = NodeLabel(node);
  auto* meshNode = dynamic_cast<orvane::scene::IMeshSceneNode*>(&node);
  orvane::scene::IMesh* mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
  if (mesh == nullptr) {
    EditorLogWarning(wxString::Format("[EXPORT COLLISION] object %d: the collision node \"", walk.objectId) +
                     wxString::FromUTF8(label) + "\" has no mesh; it is skipped.");
    return true;
  }
  // The vertices are stored already transformed, so the Bullet file needs no placement for its
  // parts.
  const orvane::core::matrix4 transform = parent * node.getRelativeTransformation();
  // A holder with PIVOT in its name leads to a console line and nothing more; the node is exported
  // all the same.
  if (const orvane::scene::ISceneNode* holder = node.getParent()) {
    wxString holderName = wxString::FromUTF8(holder->getName() != nullptr ? holder->getName() : "");
    if (holderName.Upper().Contains("PIVOT"))
      std::printf("[BuildCollideNode] obj( %d ) Exception: %s include PIVOT\n", walk.objectId, label.c_str());
  }

  for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
    const orvane::video::SColorf colour = DiffuseColour(*mesh, b);
    const CExportBufferReader reader(mesh->getMeshBuffer(b));
    if (!reader.IsValid()) {
      SkipCollideBuffer(walk, label, "it is not a list of triangles with 16-bit indices over float positions");
      continue;
    }
    if (reader.GetTriangleCount() == 0) continue;
    if (reader.GetTriangleCount() >= kMaxPartTriangles) {
      SkipCollideBuffer(walk, label, wxString::Format("it has %u triangles", reader.GetTriangleCount()));
      continue;
    }
    bool inside = true;
    // An index past the vertices would make Bullet read outside the array while it builds the
    // hierarchy, so a single bad triangle drops the whole buffer.
    for (uint32_t t = 0; t < reader.GetTriangleCount() && inside; ++t) inside = reader.IsTriangleInside(t);
    if (!inside) {
      SkipCollideBuffer(walk, label, wxString::Format("an index passes its %u vertices", reader.GetVertexCount()));
      continue;
    }

    // Filled as a local first: a vertex outside the bounds returns before the part reaches the
    // area's data, so no half-filled part is left there.
    SCollidePart part;
    part.vertices.resize(static_cast<size_t>(reader.GetVertexCount()) * 3);
    for (uint32_t v = 0; v < reader.GetVertexCount(); ++v) {
      orvane::core::vector3df point = reader.GetPosition(v);
      transform.transformVect(point);
      if (!InsideGrid(point)) {
        std::printf("[BuildCollideNode] obj( %d ) Exception: %s area exceed bound: %f (%d, %d), %f(%d, %d)\n",
                    walk.objectId, label.c_str(), point.X, kGridMinX, kGridMaxX, point.Y, kGridMinY, kGridMaxY);
        return false;
      }
      if (!(point.Z >= kLowestHeight && point.Z <= kHighestHeight)) {
        std::printf("[BuildCollideNode] obj( %d ) Exception: %s height exceed bound: %f (%d, %d)\n", walk.objectId,
                    label.c_str(), point.Z, kLowestHeight, kHighestHeight);
        return false;
      }
      part.vertices[v * 3] = point.X;
      part.vertices[v * 3 + 1] = point.Y;
      part.vertices[v * 3 + 2] = point.Z;
    }
    if (static_cast<int>(walk.data->parts.size()) >= kMaxParts) {
      SkipCollideBuffer(walk, label, wxString::Format("its area already holds %d parts", kMaxParts));
      // The loop goes on after this, so further buffers that find no room are named in the log
      // too.
      walk.tooManyParts = true;
      continue;
    }
    const uint32_t triangles = reader.GetTriangleCount();
    part.indices.resize(static_cast<size_t>(triangles) * 3);
    for (uint32_t i = 0; i < triangles * 3; ++i) part.indices[i] = reader.GetIndex(i);

    // Red is the lowest byte, then green, then blue: the colour (1.0, 0.5, 0) gives 255 + 256 *
    // 127 + 0 = 32767. The keys of the solution's material map must be built the same way.
    const uint32_t key =
        ColourKeyByte(colour.r) + 256 * ColourKeyByte(colour.g) + 65536 * ColourKeyByte(colour.b);
    const auto found = walk.materials->find(key);
    part.material = btMaterial(0.0f, 0.0f);
    // The material id travels in a spare field of Bullet's own structure, while friction and
    // restitution stay 0. A colour without an entry in the map gets id 0.
    part.material.pad[0] = found != walk.materials->end() ? found->second.id : 0;
    part.material.pad[1] = 0;
    // These are indices into the part's material table, which has one entry, so each triangle
    // refers to entry 0.
    part.triangleMaterials.assign(triangles, 0);

    // From here on the pointers must come from kept, as moving the part gave its material a new
    // address. A deque does not move its elements when it grows at the end, so they stay valid as
    // more parts follow.
    SCollidePart& kept = walk.data->parts.emplace_back(std::move(part));
    btIndexedMesh indexed;
    indexed.m_numTriangles = static_cast<int>(triangles);
    indexed.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(kept.indices.data());
    indexed.m_triangleIndexStride = 3 * sizeof(uint16_t);
    indexed.m_numVertices = static_cast<int>(reader.GetVertexCount());
    indexed.m_vertexBase = reinterpret_cast<const unsigned char*>(kept.vertices.data());
    indexed.m_vertexStride = 3 * sizeof(float);
    indexed.m_vertexType = PHY_FLOAT;
    // PHY_SHORT tells Bullet that the indices have 16 bits; with its default of 32 bits it would
    // read two of them as one.
    walk.data->meshes.addIndexedMesh(indexed, PHY_SHORT);
    btMaterialProperties properties;
    properties.m_numMaterials = 1;
    properties.m_materialBase = reinterpret_cast<const unsigned char*>(&kept.material);
    properties.m_materialStride = sizeof(btMaterial);
    properties.m_materialType = PHY_FLOAT;
    properties.m_numTriangles = static_cast<int>(triangles);
    properties.m_triangleMaterialsBase = reinterpret_cast<const unsigned char*>(kept.triangleMaterials.data());
    properties.m_triangleMaterialStride = sizeof(int32_t);
    // Bullet finds the materials of a mesh by the mesh's position, so the two add calls have to
    // stay paired, one of each per part and in the same order.
    walk.data->meshes.addMaterialProperties(properties, PHY_INTEGER);
  }
  return true;
}

// Depth first over the object's node tree with the transformation from the
// object's node down; each collision mesh node adds its buffers. The depth
// is the model's, so the walk keeps its own stack.
void CollectCollideNodes(SCollideWalk& walk, orvane::scene::ISceneNode& root) {
  // accumulated is the product of the transformations above the node, starting from identity at
  // the root. It leaves out the node's own, which BuildCollideNode multiplies in itself.
  struct SPending {
    orvane::scene::ISceneNode* node;
    orvane::core::matrix4 accumulated;
  };
  std::vector<SPending> stack{{&root, orvane::core::matrix4()}};
  while (!stack.empty()) {
    // Copied because the pop destroys the entry, and pushing the children below can move the
    // storage of the stack.
    const SPending pending = stack.back();
    stack.pop_back();
    orvane::scene::ISceneNode& node = *pending.node;
    // The children of a matching node are visited as well, whatever became of the node itself.
    if (orvane::scene::isColladaMeshType(node.getType()) && NameHasExportPrefix(GetExportNodeName(node), "collide_"))
      BuildCollideNode(walk, node, pending.accumulated);
    const orvane::core::matrix4 accumulated = pending.accumulated * node.getRelativeTransformation();
    std::vector<orvane::scene::ISceneNode*> ordered;
    for (orvane::scene::ISceneNode& child : node.getChildren()) ordered.push_back(&child);
    for (auto child = ordered.rbegin(); child != ordered.rend(); ++child) stack.push_back({*child, accumulated});
  }
}

// Writes the bytes in place of the file; logs the failure with the text.
bool WriteCollideFile(const std::string& path, const void* data, size_t size, const wxString& failure) {
  if (!CanCreateFile(path) || !platform::files::ReplaceFile(path, data, size)) {
    EditorLogError(failure);
    return false;
  }
  return true;
}

bool WriteCollideFile(const std::string& path, const std::string& bytes, const wxString& failure) {
  return WriteCollideFile(path, bytes.data(), bytes.size(), failure);
}

std::string SaveXml(const pugi::xml_document& document) {
  std::ostringstream text;
  document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
  return text.str();
}

// Writes the area's ".bullet" and ".mat" files; an area without collision
// geometry writes nothing. False when a file cannot be written or a part
// had to be left out.
bool ExportCollideArea(const std::string& folder, const SCollideArea& area,
                       const std::map<uint32_t, SBulletMaterial>& materials) {
  // Declared outside the block that makes the Bullet shape, which keeps a pointer to data.meshes
  // instead of a copy. The parts are read again for the materials file after the shape is gone.
  SCollideData data;
  SCollideWalk walk;
  walk.data = &data;
  walk.materials = &materials;
  for (CLevelObject* object : area.objects) {
    walk.objectId = object->GetId();
    if (orvane::scene::ISceneNode* node = object->GetSceneNode()) CollectCollideNodes(walk, *node);
    // A separate collision model hangs under the scene root, placed where
    // the object stands; its collide_ nodes belong to the object as well.
    if (orvane::scene::ISceneNode* node = object->GetCollisionNode()) CollectCollideNodes(walk, *node);
  }
  if (data.parts.empty()) return !walk.tooManyParts;

  // The box of the whole grid, the same for each area. Bullet quantizes the boxes of its hierarchy
  // over this range, and BuildCollideNode has turned away vertices outside it.
  const btVector3 boxMin(kGridMinX, kGridMinY, kLowestHeight);
  const btVector3 boxMax(kGridMaxX, kGridMaxY, kHighestHeight);
  bool written = !walk.tooManyParts;
  {
    // The first true asks for the quantized hierarchy, the last one builds it in the constructor,
    // so that it is there to be serialized with the shape.
    btBvhTriangleMeshShape shape(&data.meshes, true, boxMin, boxMax, true);
    // The serializer grows with the shape: a fixed buffer would overflow on
    // a large area.
    btDefaultSerializer serializer;
    // finishSerialization joins the collected pieces into one buffer, so pointer and size are
    // valid after it and not before.
    serializer.startSerialization();
    shape.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    // The write stands left of the && so that the file is made even when parts had to be left out;
    // the result is false all the same.
    written = WriteCollideFile(ExportSystemPath(folder + area.bulletFile), serializer.getBufferPointer(),
                               static_cast<size_t>(serializer.getCurrentBufferSize()),
                               "[EXPORT COLLISION] Cannot create BulletFile \"" + area.bulletFile + "\"") &&
              written;
  }

  pugi::xml_document document;
  pugi::xml_node root = document.append_child("materials");
  // The id is the part's position, the same number the part has in Bullet's mesh, which links a
  // material to its triangles. The order of the parts must therefore not change between the two
  // files.
  for (size_t i = 0; i < data.parts.size(); ++i) {
    const SCollidePart& part = data.parts[i];
    pugi::xml_node material = root.append_child("material");
    material.append_attribute("id").set_value(static_cast<int>(i));
    material.append_attribute("triangles").set_value(static_cast<int>(part.indices.size() / 3));
    material.append_attribute("friction").set_value(tbx::FormatC("%g", part.material.m_friction).c_str());
    material.append_attribute("restitution").set_value(tbx::FormatC("%g", part.material.m_restitution).c_str());
    material.append_attribute("pad0").set_value(part.material.pad[0]);
    material.append_attribute("pad1").set_value(part.material.pad[1]);
  }
  written = WriteCollideFile(ExportSystemPath(folder + area.materialFile), SaveXml(document),
                             "[EXPORT COLLISION] Cannot create MaterialFile \"" + area.materialFile + "\"") &&
            written;
  return written;
}

}  // namespace collide_export

// Sorts the collidable objects into the grid, exports the areas that have objects and writes the
// index naming their files last. A failed area makes the result false but stops neither the other
// areas nor the index.
bool CLevelManager::ExportCollisions() {
  using namespace collide_export;
  const CSolutionFile* solution = GetOpenSolutionFile();
  if (solution == nullptr) return false;
  const std::map<uint32_t, SBulletMaterial> materials = solution->GetBulletMaterials();
  const wxString levelName = GetLevelName();
  if (!IsSafeFileNamePart(levelName + "_Collision.xml") || levelName.empty()) {
    EditorLogError("[EXPORT COLLISION] the level name \"" + levelName +
                   "\" cannot be part of a file name; nothing is exported.");
    return false;
  }
  const wxString folder =
      solution->GetExportLvcPath().empty() ? wxString() : solution->GetSolutionFolder() + "/scene/";
  const wxString indexFile = folder + levelName + "_Collision.xml";

  // The areas are made up front, row by row, so that an index computed from a position leads
  // straight to its area. Those left without objects are skipped later and do not appear in the
  // index.
  std::vector<SCollideArea> areas(static_cast<size_t>(kRows * kColumns));
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      SCollideArea& area = areas[static_cast<size_t>(row * kColumns + column)];
      area.minX = kGridMinX + kAreaSize * column;
      area.minY = kGridMinY + kAreaSize * row;
      area.maxX = area.minX + kAreaSize;
      area.maxY = area.minY + kAreaSize;
      // Row and column take at least two digits: row 49 and column 7 of level town give
      // town_49x07.
      area.bulletFile = levelName + wxString::Format("_%02dx%02d", row, column);
      area.materialFile = area.bulletFile;
    }
  CollectCollideObjects(m_pRoot, areas);

  pugi::xml_document document;
  pugi::xml_node root = document.append_child("CollideAreas");
  int total = 0;
  int areaCount = 0;
  bool succeeded = true;
  for (size_t index = 0; index < areas.size(); ++index) {
    SCollideArea& area = areas[index];
    if (area.objects.empty()) continue;
    total += static_cast<int>(area.objects.size());
    ++areaCount;
    area.bulletFile += ".bullet";
    area.materialFile += ".mat";
    succeeded = ExportCollideArea(folder.utf8_string(), area, materials) && succeeded;
    pugi::xml_node element = root.append_child("CollideArea");
    element.append_attribute("ID").set_value(static_cast<int>(index));
    // The index uses units of 100: area 4949 reaches from -20000 to 0 and is written as -200 to 0.
    // The integer division loses nothing because the grid limits and the area size are multiples
    // of 100.
    element.append_attribute("BoundMinX").set_value(area.minX / kMeasure);
    element.append_attribute("BoundMinY").set_value(area.minY / kMeasure);
    element.append_attribute("BoundMaxX").set_value(area.maxX / kMeasure);
    element.append_attribute("BoundMaxY").set_value(area.maxY / kMeasure);
    element.append_attribute("ObjectNum").set_value(static_cast<int>(area.objects.size()));
    element.append_attribute("BulletFile").set_value(area.bulletFile.utf8_string().c_str());
    element.append_attribute("MaterialFile").set_value(area.materialFile.utf8_string().c_str());
  }
  // Attributes go before the children whatever the order they are added in.
  root.append_attribute("Measure").set_value(kMeasure);
  root.append_attribute("MinBoundX").set_value(kGridMinX / kMeasure);
  root.append_attribute("MinBoundY").set_value(kGridMinY / kMeasure);
  root.append_attribute("MaxBoundX").set_value(kGridMaxX / kMeasure);
  root.append_attribute("MaxBoundY").set_value(kGridMaxY / kMeasure);
  root.append_attribute("MinFloor").set_value(kLowestHeight / kMeasure);
  root.append_attribute("MaxCeil").set_value(kHighestHeight / kMeasure);
  root.append_attribute("UnitSizeX").set_value(kAreaSize / kMeasure);
  root.append_attribute("UnitSizeY").set_value(kAreaSize / kMeasure);
  root.append_attribute("ObjectNum").set_value(total);
  const std::string indexPath = ExportSystemPath(indexFile);
  const bool indexWritten = WriteCollideFile(indexPath, SaveXml(document),
                                             "[EXPORT COLLISION] save file failed. \"" + indexFile + "\"");
  if (indexWritten) {
    // Without an export folder the files go to the working folder: the line
    // names it.
    std::error_code error;
    // If the absolute path cannot be formed, error is set and the line shows the path that was
    // used for writing.
    const std::filesystem::path shown = std::filesystem::absolute(std::filesystem::path(indexPath), error);
    EditorLogMessage("Exported collisions to file \"" + wxString::FromUTF8(error ? indexPath : shown.string()) +
                     wxString::Format("\": %d objects in %d areas", total, areaCount));
  }
  return indexWritten && succeeded;
}

// ---------------------------------------------------------------------------
// The batch-streaming export

namespace batch_export {

// Grid cells along X and Y; past this the package's offsets table alone
// would outgrow what the game reads.
constexpr double kMaxGridCells = 16777216.0;

// Also false for a box turned inside out, with a minimum above its maximum.
bool IsFiniteBox(const orvane::core::aabbox3df& box) {
  const float values[6] = {box.MinCorner.X, box.MinCorner.Y, box.MinCorner.Z,
                           box.MaxCorner.X, box.MaxCorner.Y, box.MaxCorner.Z};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return box.MinCorner.X <= box.MaxCorner.X && box.MinCorner.Y <= box.MaxCorner.Y &&
         box.MinCorner.Z <= box.MaxCorner.Z;
}

// Takes in the transformed boxes of the mesh and LOD mesh nodes of the
// subtree; bad is set by a box that is not finite.
void AddMeshBoxes(orvane::scene::ISceneNode& node, orvane::core::aabbox3df& box, bool visibleOnly,
                  bool& bad) {
  // A hidden node ends the search in its subtree. ExportBatchStreaming hides the collision and
  // occluder parts beforehand, so they do not widen the box.
  if (visibleOnly && !node.isTrulyVisible()) return;
  const orvane::u32 type = node.getType();
  if (type == orvane::scene::ESNT_MESH || type == orvane::scene::ESNT_LOD_MESH) {
    const orvane::core::aabbox3df& nodeBox = node.getTransformedBoundingBox();
    if (!nodeBox.isEmpty() && !IsFiniteBox(nodeBox))
      bad = true;
    else if (!nodeBox.isEmpty())
      box.includeBox(nodeBox);
  }
  for (orvane::scene::ISceneNode& child : node.getChildren()) AddMeshBoxes(child, box, visibleOnly, bad);
}

// Adds parents before their children. An object that is not batched or has no scene node is passed
// over, but the walk still goes below it.
void CollectBatchNodesOf(CLevelObject* object, orvane::scene::SSceneNodeArray& nodes) {
  if (object == nullptr) return;
  if (object->IsBatched() && object->GetSceneNode() != nullptr) nodes.emplace_back(object->GetSceneNode());
  for (CLevelObject* child : object->GetChildren()) CollectBatchNodesOf(child, nodes);
}

}  // namespace batch_export

// Gathers into a box of its own first, so a rejected node leaves total as it was. One box that is
// not finite is enough to reject the node with its whole subtree.
bool CLevelManager::AddNodeBounds(orvane::scene::ISceneNode* node, orvane::core::aabbox3df& total,
                                  bool visibleOnly) {
  if (node == nullptr) return false;
  orvane::core::aabbox3df box;
  bool bad = false;
  batch_export::AddMeshBoxes(*node, box, visibleOnly, bad);
  if (!bad && !box.isEmpty() && batch_export::IsFiniteBox(box)) {
    total.includeBox(box);
    return true;
  }
  const orvane::scene::ISceneNode* parent = node->getParent();
  const char* parentName = parent != nullptr && parent->getName() != nullptr ? parent->getName() : "";
  const char* name = node->getName() != nullptr ? node->getName() : "";
  EditorLogWarning(wxString::Format("Invalid BBox counted at node %s.%s", parentName, name));
  return false;
}

orvane::scene::SSceneNodeArray CLevelManager::CollectBatchNodes() const {
  orvane::scene::SSceneNodeArray nodes;
  batch_export::CollectBatchNodesOf(m_pRoot, nodes);
  return nodes;
}

// Fits the grid to the box around the visible meshes of the nodes. A span of 12000 by 800 with a
// cell size of 5000 gives 3 by 1 cells: 2.4 and 0.16 are rounded up, and a span of 0 still gets
// one cell.
bool CLevelManager::CompileStreamedBatches(orvane::video::IVideoDriver* driver,
                                           orvane::scene::CSceneManager* sceneManager,
                                           const orvane::scene::SSceneNodeArray& nodes,
                                           const std::string& outputPath, float cellSize) {
  if (driver == nullptr || sceneManager == nullptr) {
    EditorLogError("Cannot export the batch-streaming data: there is no engine to draw the batches with.");
    return false;
  }
  orvane::core::aabbox3df total;
  bool valid = false;
  // A node with a bad box is left out with a warning; one good node is enough to go on.
  for (const orvane::scene::ISceneNodePtr& node : nodes)
    valid = AddNodeBounds(node.get(), total, true) || valid;
  if (!valid || total.isEmpty()) {
    EditorLogError("Cannot export the batch-streaming data: no batched node has a valid box.");
    return false;
  }
  const double spanX = double(total.MaxCorner.X) - double(total.MinCorner.X);
  const double spanY = double(total.MaxCorner.Y) - double(total.MinCorner.Y);
  const double cellsX = std::max(1.0, std::ceil(spanX / cellSize));
  const double cellsY = std::max(1.0, std::ceil(spanY / cellSize));
  // The negated form also refuses an infinite product, as a cell size of 0 would give, before the
  // conversion to 32-bit numbers below. The limit equals 4096 by 4096 cells.
  if (!(cellsX * cellsY <= batch_export::kMaxGridCells)) {
    EditorLogError(
        wxString::Format("Cannot export the batch-streaming data: the batched nodes span %g x %g units, "
                         "a grid of more than %g cells.",
                         spanX, spanY, batch_export::kMaxGridCells));
    return false;
  }
  orvane::scene::SStreamedBatchMeshWithLodCompiler compiler(
      orvane::video::IVideoDriverPtr(driver), sceneManager, 0xC800000u, 0x3200000u, outputPath,
      static_cast<orvane::u32>(cellsX), static_cast<orvane::u32>(cellsY), 1, 1, 4, 4);
  m_lastBatchGrid = {static_cast<orvane::u32>(cellsX), static_cast<orvane::u32>(cellsY), 1u};
  sceneManager->compile(nodes, &compiler);
  // A compiler that reports no failure but has written nothing counts as failed too.
  if (compiler.hasFailed() || !compiler.wasWritten()) {
    EditorLogError("Cannot create streamed batch \"" + wxString::FromUTF8(outputPath) +
                   "\": " + wxString::FromUTF8(compiler.getError()));
    return false;
  }
  return true;
}

// The order matters: parts are hidden, batches built, their nodes collected, the atlas made, the
// materials converted and then the archive compiled. If the atlas fails, conversion and archive
// are skipped; the names file is still written and the result is false.
bool CLevelManager::ExportBatchStreaming() {
  const CSolutionFile* solution = GetOpenSolutionFile();
  if (solution == nullptr) return false;
  EditorLogMessage("Exporting Batch Streaming data..");
  const wxString levelName = GetLevelName();
  if (levelName.empty() || !IsSafeFileNamePart(levelName + "meshNames.txt")) {
    EditorLogError("Cannot export the batch-streaming data: the level name \"" + levelName +
                   "\" cannot be part of a file name.");
    return false;
  }
  const wxString folder =
      solution->GetExportLvcPath().empty() ? wxString() : solution->GetSolutionFolder() + "/scene/";
  const std::string archive = ExportSystemPath(folder + levelName + ".zip");

  // Collision and occluder parts stay out of the batches; they are shown
  // again as they were however the export ends.
  struct SShownAgain {
    CLevelManager* levels;
    bool collision;
    bool occluder;
    ~SShownAgain() {
      levels->ShowCollisionNodes(levels->m_pRoot, collision);
      levels->ShowOccluderNodes(levels->m_pRoot, occluder);
    }
  } shownAgain{this, IsCollisionShown(), IsOccluderShown()};
  ShowCollisionNodes(m_pRoot, false);
  ShowOccluderNodes(m_pRoot, false);

  BuildBatches();
  const orvane::scene::SSceneNodeArray nodes = CollectBatchNodes();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* sceneManager = device != nullptr ? device->GetSceneManager() : nullptr;
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  bool exported = true;
  // A level with nothing to batch makes no atlas and no archive, which is not a failure; its
  // materials are still converted.
  if (!nodes.empty()) exported = BuildExportAtlas(sceneManager, nodes);
  if (exported && sceneManager != nullptr) {
    if (CLightBuilder* lights = CLightBuilder::GetSingleton())
      lights->ConvertSceneMaterials(sceneManager->getRootSceneNode());
    if (m_batchExportObserver) m_batchExportObserver("ConvertSceneMaterials");
  }
  if (exported && !nodes.empty())
    exported = CompileStreamedBatches(driver, sceneManager, nodes, archive, 5000.0f);

  // The names file is written even when there was nothing to batch, in the
  // engine file system's working folder (the level's, once one is open).
  std::string names;
  // One name per line, with a line end after the last one as well.
  for (const std::string& name : m_batchedMeshFiles) names += name + '\n';
  const wxString namesFile = levelName + "meshNames.txt";
  std::string namesPath = ExportSystemPath(namesFile);
  if (const CEditorFileSystem* files = GetEditorFileSystem();
      files != nullptr && files->getWorkingDirectory() != nullptr && *files->getWorkingDirectory() != '\0') {
    std::string folderPath = files->getWorkingDirectory();
    // The slash is added when it is missing, or the folder and the file name would run together.
    if (folderPath.back() != '/') folderPath += '/';
    namesPath = folderPath + namesPath;
  }
  if (!platform::files::ReplaceFile(namesPath, names.data(), names.size())) {
    EditorLogError("Cannot write the batched mesh names into \"" + namesFile + "\".");
    exported = false;
  }
  if (exported) EditorLogMessage("Done");
  return exported;
}
