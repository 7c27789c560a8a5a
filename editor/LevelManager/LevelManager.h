// The level manager: the level being edited, as a tree of level objects under
// one root, the map from object id to object, the generator of object ids in
// the user's id range, and the level file's path.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "lightmapper/lightmapper.h"
#include "orvane/core/SColor.h"
#include "orvane/core/line3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/triangle3d.h"

class BeastJob;
class CBaseProperty;
class CEditorCamera;
class CLevelWindow;
class GameObjectsTree;
class TiXmlElement;
class CLevelInfoText;
class CLevelFileBytes;
class wxDateTime;
class wxTreeItemId;
class CGameObjectTemplate;
class CGroupObject;
class CLevelObject;
class CMemoryStream;
class CMeshInfoText;
class CObjectProperty;
class ObjectsExplorerTree;
class CTerrain;
class CNavMeshObject;
class CNavSpaceObject;
class CPropertiesContainer;
class wxProgressDialog;
class CLevelTextWriter;
struct SLevelTextScratch;
struct SLevelReadName;
namespace orvane::scene {
class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
using ISceneNodePtr = boost::intrusive_ptr<ISceneNode>;
using SSceneNodeArray = std::vector<ISceneNodePtr>;
struct SViewFrustum;
}  // namespace orvane::scene
namespace orvane::video {
class IVideoDriver;
class ITexture;
struct SAtlasBlit;
using ITexturePtr = boost::intrusive_ptr<ITexture>;
}  // namespace orvane::video
namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

class CLevelManager {
 public:
  using ObjectMap = std::map<int, CLevelObject*>;

  // Publishes the instance and starts an empty level (ClearLevel).
  CLevelManager();
  // Switches undo recording off, then destroys the whole level.
  ~CLevelManager();
  CLevelManager(const CLevelManager&) = delete;
  CLevelManager& operator=(const CLevelManager&) = delete;

  static CLevelManager* GetSingleton();
  // Drops the engine resources the level view draws its markers and links
  // with (materials, the arrow mesh), while the driver that made them still
  // lives; the next draw makes them again.
  void ReleaseDrawResources();

  // ---- Ids ----
  // The next id of the user's range. Past the range end the id is still
  // handed out, with a warning box and an error line at every call, or, while
  // a CIdRun lives, once for the whole run when it ends.
  int GenerateObjectId();
  // Many objects made in one go (a layout, a paste): the ids handed out past
  // the range end meanwhile are reported together, in one warning box and
  // one error line, when the outermost run ends.
  class CIdRun {
   public:
    explicit CIdRun(CLevelManager& level);
    ~CIdRun();
    CIdRun(const CIdRun&) = delete;
    CIdRun& operator=(const CIdRun&) = delete;

   private:
    CLevelManager& m_level;
  };
  int GetNextObjectId() const { return m_nextObjectId; }
  // Null when no object of the level has the id.
  CLevelObject* GetObjectById(int id) const;

  // ---- Lightmapper (LevelManager_Render.cpp) ----
  // Copies a light changed in the lightmapper's live preview into the light
  // object: colour, intensities, shadows, falloff, visibility and the
  // kind's settings into its template's `Beast_` properties (a property the
  // template lacks is skipped with a warning), then its position and
  // rotation from the light's frame as one undo step. Library failures
  // throw bex::Exception.
  void ApplyPreviewLight(CLevelObject* object, ILBLightHandle light);
  // The same for the library's sky and ambient lights: colour (as an 8-bit
  // colour), intensity and its two scales into the light builder's sky,
  // respectively ambient, settings.
  void ApplyPreviewSkyLight(ILBLightHandle light);
  void ApplyPreviewAmbientLight(ILBLightHandle light);

  // Bakes the open level: every visible bake object's meshes and every bake
  // light go to the lightmapper with the configuration file; unless
  // noReadBack, the lightmaps are read back into the light builder's export
  // folder, loaded onto the baked meshes' bake materials (levels firstLod to
  // lastLod of LOD nodes; firstLod is the level sent), the lightmap display
  // is switched on and "<level>_LightInfo.xml" is written. Failures are
  // logged; a bake that fails changes nothing in the level.
  void BakeLightmaps(const std::string& configFile, bool ambientOcclusion, bool noReadBack, int firstLod,
                     int lastLod, float texelPerWorldUnit);
  // Sends the object's meshes or light, then those of its children, to the
  // job.
  void SubmitObjectToBake(BeastJob& job, CLevelObject* object, int lod, float texelPerWorldUnit);
  // Loads the lightmaps of the object's and its children's nodes that this
  // bake gave an instance and hands them to their bake materials.
  void AssignBakedLightmaps(BeastJob& job, CLevelObject* object, const std::vector<std::string>& patterns,
                            int firstLod, int lastLod);
  // Starts the lightmapper's live preview of the level seen from the camera
  // (null: the active viewport's); the running job, which the caller owns,
  // or null after a library error (logged).
  BeastJob* StartLightPreview(orvane::scene::ICameraSceneNode* camera = nullptr);
  // Copies the preview's pending light changes into the level until the job
  // ends; with updateCamera its camera changes move the camera (null: the
  // active viewport's). The caller deletes the job afterwards.
  void ApplyLightPreview(BeastJob* job, bool updateCamera, orvane::scene::ICameraSceneNode* camera = nullptr);
  // Drops every pending change unread and deletes the job.
  void DiscardLightPreview(BeastJob* job);
  // Set once a bake has sent a mesh instance; cleared when a bake starts.
  bool IsMeshSent() const { return m_meshSent; }
  const ObjectMap& GetObjects() const { return m_objectsById; }
  // Called by the object whenever its id changes: the map lists it under the
  // new id when it was listed under the former one or is in the level's
  // tree (a duplicate that a later object had taken the id from). Objects
  // outside the level (copies, the insertion preview, objects being read)
  // are left to whoever registers them.
  void NoteIdChange(CLevelObject* object, int formerId);
  // Lists an object made outside the level's own creation (a clone, an
  // object re-created by undo) under its id.
  void RegisterObjectId(CLevelObject* object) { RegisterId(object); }
  // Gives such an object the next id of the user's range and lists it.
  void AssignNewObjectId(CLevelObject* object);

  // ---- Object tree ----
  // The root, made on first use (id 0).
  CLevelObject* CreateRoot();
  CLevelObject* GetRoot() const { return m_pRoot; }
  // A new group with a fresh id. With a parent it is appended to the
  // parent's children and registered; without one it is neither.
  CLevelObject* CreateObject(CLevelObject* parent);
  // A new object of the library template (a group for null) with a fresh id,
  // appended to the parent's children and registered; without a parent it
  // is neither.
  CLevelObject* CreateObject(CLevelObject* parent, CGameObjectTemplate* libraryTemplate);
  // Destroys the object and its whole subtree, descendants first; each
  // leaves the id map. For the root, the root and its id stay and every
  // object below it goes. Rebuilds the links when the object had a link
  // property.
  void DeleteObject(CLevelObject* object);
  // Appends the objects of the level whose template's mesh file has the
  // file name of path (folders and the case of letters do not count) and
  // that show a scene node, in tree order; the list's size afterwards, 0
  // without a root.
  int FindObjectsByMeshFile(const wxString& path, std::vector<CLevelObject*>& list) const;
  // Deletes the object (and its subtree) the way the editor's own deletion
  // does: the tree shown unfiltered without the object's item, nothing
  // selected, the script window emptied first when it shows the object, the
  // properties grid and the script window refreshed afterwards.
  void RemoveObjectFromLevel(CLevelObject* object);
  // The same without the link rebuild: the object's subtree is destroyed;
  // the root itself stays, any other object goes too.
  void DeleteObjectTree(CLevelObject* object);
  // Appends every descendant of start (the root for null), depth first in
  // child order, parents before their children; start itself is excluded.
  void GetAllObjects(std::vector<CLevelObject*>& list, CLevelObject* start) const;
  // Objects of the subtree other than the root and groups.
  int CountExportableObjects(CLevelObject* object) const;
  // The per-frame update of the level's objects (the frame step calls it
  // while "AnimateObjects" is on).
  void UpdateObjects(int elapsedMilliseconds);
  // How often UpdateObjects ran and the time its last call was given.
  // True when an object of the level moves with time: it has an animated
  // object or an effect attached.
  bool HasAnimation() const;
  int GetObjectUpdateCount() const { return m_objectUpdateCount; }
  int GetLastObjectUpdateMs() const { return m_lastObjectUpdateMs; }
  // Sets the boolean property (found by name and component) to false on
  // every object but the excepted one; without a component name only on
  // objects of the named template.
  void ResetSingularity(const wxString& templateName, const wxString& propertyName,
                        const wxString& componentName, int exceptId);

  // Empties the level: the id counter restarts at the configured range, the
  // selection is cleared and every object below the root is destroyed; a
  // root made from an IS_ROOT template goes too.
  void ClearLevel();

  // ---- Link display and modes ----
  // Set whenever the selection changes; the link display recomputes its
  // highlighted links at its next draw.
  void SetLinkDisplayDirty(bool dirty) { m_linkDisplayDirty = dirty; }
  bool IsLinkDisplayDirty() const { return m_linkDisplayDirty; }
  bool IsLinkMode() const { return m_linkMode; }
  bool IsAlignMode() const { return m_alignMode; }
  float GetLastPickDistance() const { return m_lastPickDistance; }
  bool IsSaving() const { return m_saving; }
  // The preview object that follows the mouse while inserting; it is in
  // neither the tree nor the id map.
  CLevelObject* GetInsertPreview() const { return m_pInsertPreview; }

  // Stores the level file's path, made absolute and normalised, and makes
  // its folder the engine's working directory. A path that cannot be made
  // absolute is logged and changes nothing.
  void SetLevelPath(const wxString& fileName);
  void ClearLevelPath() { m_levelFile.clear(); }
  // The folder of the level file.
  wxString GetLevelPath() const;
  // The file name without folder and extension.
  wxString GetLevelName() const;
  // The file name with its extension, without folder.
  wxString GetLevelFileName() const;
  wxString GetLevelFullPath() const { return m_levelFile; }

  // The objects explorer of the main window, set by the objects pane.
  void SetObjectsExplorer(ObjectsExplorerTree* explorer) { m_pObjectsExplorer = explorer; }
  ObjectsExplorerTree* GetObjectsExplorer() const { return m_pObjectsExplorer; }

  // The triangles of a collidable object's model in its own space, with a
  // collision type and a sound type each (the collision exports read them);
  // all three lists are emptied first.
  void CollectObjectGeometry(CLevelObject* object);
  const std::vector<orvane::core::triangle3df>& GetGeometryTriangles() const { return m_geometryTriangles; }
  const std::vector<uint8_t>& GetGeometryCollisionTypes() const { return m_geometryCollisionTypes; }
  const std::vector<uint8_t>& GetGeometrySoundTypes() const { return m_geometrySoundTypes; }
  // Reads the object count of the level file for the progress display.
  void LoadObjectCount();
  // Loads the level file set by SetLevelPath. False, with the reason in the
  // log, when it cannot.
  bool Load(bool exportMode);
  // The exports of the loaded level: the game's level file (with the files of
  // its "ExportTo" objects and EXPORT_TO templates, and the resource
  // configuration), its collision areas (a ".bullet" and a ".mat" file per
  // area of the world grid that holds collidable objects, and the
  // "<level>_Collision.xml" index; nothing without a solution) and its
  // batch-streaming package ("<level>.zip", in the solution's "scene" folder
  // when it names an export path, with "<level>meshNames.txt" listing the
  // batched mesh files in the working folder). False when a file could not
  // be written; the reason is in the log. A failed package leaves an earlier
  // one as it was.
  bool ExportLevel();
  bool ExportCollisions();
  bool ExportBatchStreaming();
  // The scene nodes of the batched objects that have one, in depth-first
  // pre-order from the level's root.
  orvane::scene::SSceneNodeArray CollectBatchNodes() const;
  // Lays a grid of cellSize cells over the nodes' boxes and writes the
  // batch-streaming package of the nodes to outputPath. False (logged) when
  // no node has a valid box, the grid would be too large or the package
  // could not be made.
  bool CompileStreamedBatches(orvane::video::IVideoDriver* driver, orvane::scene::CSceneManager* sceneManager,
                              const orvane::scene::SSceneNodeArray& nodes, const std::string& outputPath,
                              float cellSize);
  // Takes in the transformed boxes of the mesh and LOD mesh nodes of the
  // node's subtree (visible ones only with visibleOnly). A subtree whose box
  // is empty or not finite adds nothing and is named in a warning; false then.
  static bool AddNodeBounds(orvane::scene::ISceneNode* node, orvane::core::aabbox3df& total,
                            bool visibleOnly);
  // The cell counts of the last package's grid.
  const std::array<orvane::u32, 3>& GetLastBatchGrid() const { return m_lastBatchGrid; }
  // Told the steps of the batch-streaming export as they run (tests).
  void SetBatchExportObserver(std::function<void(const char*)> observer) {
    m_batchExportObserver = std::move(observer);
  }

  // The level's named lists of texts (the lists USE_ENUM and "anim_labels"
  // name); an unknown name adds an empty list under it.
  wxArrayString& GetEnumValues(const wxString& name) { return m_enumValues[name]; }
  // Shows the object's new editor name in the objects explorer.
  void RefreshObjectItem(CLevelObject* object);

  // Value of the last applied SYNC_STRINGS property: the strings library
  // the level names.
  void SetStringLibraryName(const wxString& name) { m_stringLibraryName = name; }
  const wxString& GetStringLibraryName() const { return m_stringLibraryName; }
  // Mesh files of the objects marked for batch streaming, each once.
  void AddBatchedMeshFile(const std::string& file);
  const std::vector<std::string>& GetBatchedMeshFiles() const { return m_batchedMeshFiles; }

 private:
  // Registers a new object under the parent; a duplicate id is warned about
  // and the newer object takes the id.
  void AttachNewObject(CLevelObject* parent, CLevelObject* object);
  // Lists the object under its id; a duplicate is warned about and the
  // object takes the id.
  void RegisterId(CLevelObject* object);
  // True when the object hangs below the root, listed by every parent on
  // the way up.
  bool IsInLevel(const CLevelObject* object) const;
  // Destroys the subtree below object, descendants first.
  void DestroyDescendants(CLevelObject* object);
  // Erases the object's id from the map (when it maps to this object) and
  // destroys it; another object of the level still carrying the id then
  // owns it.
  void DestroyObject(CLevelObject* object);
  // The id leaves an object that listed it: when another object of the
  // level (not the leaving one) still carries it, that one owns it now.
  void HandSharedIdOn(int id, const CLevelObject* leaving);
  // The warning box and error line of ids handed out past the range end.
  static void WarnIdOverflow(const wxString& text);

  bool m_saving;
  wxString m_levelFile;
  int m_nextObjectId;
  // The runs of object creation open now (CIdRun), and the ids their
  // creations handed out past the range end: how many, the first and last.
  int m_idRunDepth = 0;
  int m_idRunOverflows = 0;
  int m_idRunFirstOverflow = 0;
  int m_idRunLastOverflow = 0;
  CLevelObject* m_pRoot;
  ObjectMap m_objectsById;
  // Ids that two objects of the level have had at once: when the one listed
  // gives its id up, the other one is looked for.
  std::unordered_set<int> m_sharedIds;
  bool m_linkDisplayDirty;
  CLevelObject* m_pLinkObject;
  CObjectProperty* m_pLinkProperty;
  bool m_linkMode;
  bool m_alignMode;
  CLevelObject* m_pInsertPreview;
  float m_lastPickDistance;
  std::map<wxString, wxArrayString> m_enumValues;
  ObjectsExplorerTree* m_pObjectsExplorer = nullptr;
  std::vector<orvane::core::triangle3df> m_geometryTriangles;
  std::vector<uint8_t> m_geometryCollisionTypes;
  std::vector<uint8_t> m_geometrySoundTypes;
  wxString m_stringLibraryName;
  std::vector<std::string> m_batchedMeshFiles;
  std::array<orvane::u32, 3> m_lastBatchGrid{0, 0, 0};
  std::function<void(const char*)> m_batchExportObserver;
  bool m_meshSent = false;

  // ---- Level file: load, save, plug-ins and the file lock ----
 public:
  // The folder the save writes its backups to: $TMPDIR (else /tmp), then
  // "FieldwrightBackupSaves".
  static std::string GetBackupFolder();
  // Writes the level: the level file and its autosave copy; with autosave
  // only the autosave copy; with the "BackupOnSave" setting the level file
  // and a time-stamped backup instead of the autosave copy (the backup pass
  // is the save's call to itself), named after the level and a hash of its
  // file's path, of which the ten newest are kept. Every file is replaced
  // atomically, so a failed write leaves the old file; problems go to the
  // log.
  // True when every file the save meant to write was written.
  bool Save(bool autosave, bool backupPass = false);
  // Whether the level differs from what the last load or save of its file
  // held: the text a save would write now is compared with that one's, so
  // an edit taken back leaves the level unmodified. A level never loaded or
  // saved is modified.
  bool IsModified();
  // Replaces the file at path with the document as a level file holds it
  // (declaration, tab indentation, UTF-8 without byte-order mark); written
  // receives the byte count. False, the old file kept, when it cannot;
  // failure then receives " (path: the system's reason)".
  static bool WriteLevelDocument(const pugi::xml_document& document, const wxString& path, size_t& written,
                                 wxString& failure);
  // Rewrites only the plug-in list of the level file.
  void SavePlugins();
  // Reads the plug-in list of the level file without loading a library.
  void LoadPlugins();
  // The same for the level file at path, which need not be the open one:
  // the names come from and go to that file only, read under a shared lock
  // on it and written through the atomic replace. False (logged, names and
  // file untouched) when the file cannot be read or written.
  bool LoadPlugins(const wxString& path, std::vector<wxString>& names) const;
  bool SavePlugins(const wxString& path, const std::vector<wxString>& names) const;
  const std::vector<wxString>& GetPluginNames() const { return m_pluginNames; }
  void SetPluginNames(const std::vector<wxString>& names) { m_pluginNames = names; }
  // Takes the lock on the level file when it is not held: a read handle
  // with a shared advisory lock, kept by the solution.
  void LockLevelFile();
  // Makes the solution's level-temp folder and the users' folders beside the
  // level, then gives the lock back.
  void UnlockLevelFile(bool autosave);
  // Gives the root a copy of the template when it has none yet.
  bool SetRootTemplate(CGameObjectTemplate* rootTemplate);
  // "Z.O.V.U. 2 - Level Editor - <version> - opened level: <name>".
  wxString BuildWindowTitle() const;
  // False while the objects of a load are being read.
  static bool IsObjectsReady();
  bool IsExportMode() const { return m_exportMode; }

 private:
  void ReleaseLevelFileLock();
  // Parses the level file and checks "level", "version" and "solution". The
  // document points into the file's bytes, which `bytes` keeps: it must
  // outlive the document.
  bool ParseLevelFile(CLevelFileBytes& bytes, pugi::xml_document& document, pugi::xml_node& level) const;
  static bool ParseLevelFile(const wxString& path, CLevelFileBytes& bytes, pugi::xml_document& document,
                             pugi::xml_node& level);
  // Replaces the level file's plugins element (before objects) with the names.
  static bool RewritePluginList(const wxString& path, const std::vector<wxString>& names);
  bool ReadLevel(bool exportMode);
  void ApplyLevelIdRange();
  void ShowLoadProgress(int percent, const wxString& message);
  static void ReadPluginList(const pugi::xml_node& plugins, std::vector<wxString>& names);
  void LoadPluginLibraries();
  void UnloadPluginLibraries();
  void ReadObjects(CLevelObject* parent, const pugi::xml_node& element, bool inFragment);
  void LoadObject(CLevelObject* parent, const pugi::xml_node& element, bool inFragment);
  void RaiseNextIdPast(int id);
  // True when a fragment file supplied the object's content.
  bool LoadFragment(CLevelObject* object, const pugi::xml_node& element, bool inFragment);
  void ReadObjectContent(CLevelObject* object, const pugi::xml_node& element, const SLevelReadName& component,
                         CPropertiesContainer* container);
  void ReadObjectElement(CLevelObject* object, const pugi::xml_node& element, const SLevelReadName& component,
                         CPropertiesContainer* container);
  void ReadPropertyElement(CLevelObject* object, const pugi::xml_node& element, const SLevelReadName& component,
                           CPropertiesContainer* container);
  CBaseProperty* SetLoadedPropertyValue(CLevelObject* object, const SLevelReadName& name,
                                        const SLevelReadName& component, const char* value);
  static CTerrain* FindTerrainPart(CLevelObject* object);
  CNavMeshObject* FindNavMeshPart(CLevelObject* object);
  CNavSpaceObject* FindNavSpacePart(CLevelObject* object);
  void AttachAllBuiltinObjects(CLevelObject* object);
  void SaveObject(CLevelObject* object, pugi::xml_node& parentElement, bool inFragment, bool copyOnly);
  // The object's children into its list element, with the elements the
  // loader could not read back where they stood among them.
  void SaveChildren(CLevelObject* object, pugi::xml_node& list, bool copyOnly);
  // True when the object's content went to a fragment file.
  bool SaveFragment(CLevelObject* object, pugi::xml_node& element, bool inFragment, bool copyOnly,
                    bool groupMark);
  // The "user", "hasfile" and "exportto" attributes of an object written
  // inline, in their order.
  std::vector<std::pair<const char*, std::string>> FragmentAttributes(CLevelObject* object);
  void WriteProperty(CBaseProperty* property, pugi::xml_node& parentElement);
  static void WritePluginList(pugi::xml_node& plugins, const std::vector<wxString>& names);
  // The level file's text, written straight from the objects; false when an
  // object cannot be written (nothing is saved then).
  bool BuildLevelText(std::string& text, bool copyOnly);
  // An object's element into the text; an object holding elements that are
  // built as documents (kept unknown elements, navigation data) goes
  // through SaveObject and is printed in place.
  void WriteObjectText(CLevelObject* object, CLevelTextWriter& out, SLevelTextScratch& scratch, bool copyOnly);
  void WritePropertyText(CBaseProperty* property, CLevelTextWriter& out, SLevelTextScratch& scratch);
  // The fragment file of a user's object: the level folder, the solution's
  // level temp folder, the user's folder, "<level>_<id>.lvf". False (with
  // the reason) when the user, id or temp folder would lead elsewhere.
  bool GetFragmentPath(const wxString& user, const wxString& id, wxString& path, wxString& reason) const;
  // Writes the fragment files the last document build made; false at the
  // first that cannot be written.
  bool WritePendingFragments();
  // After the level file was written: the former users' fragments go, and
  // new fragment files are added to version control.
  void FinishFragmentSave();
  // Closes the editor after a load that missed a fragment file.
  void LeaveForMissingFragment();
  // A digest of the level's text with every object inline, as the autosave
  // copy holds it; built without a word in the log.
  size_t DigestLevelText();
  // The level as it is now is the one its file holds.
  void MarkUnmodified() { m_savedDigest = DigestLevelText(); }

  struct SPendingFragment {
    CLevelObject* object;
    wxString path;
    std::string bytes;
    bool existed = false;
  };
  std::vector<SPendingFragment> m_pendingFragments;
  // Fragment files that did not parse at load, by owner: never saved over.
  std::unordered_map<const CLevelObject*, wxString> m_damagedFragments;
  bool m_fragmentMissing = false;

  std::vector<wxString> m_pluginNames;
  std::vector<void*> m_pluginModules;
  bool m_exportMode = false;
  int m_loadedCount = 0;
  int m_objectUpdateCount = 0;
  int m_lastObjectUpdateMs = 0;
  // The objects UpdateObjects visits, in the tree's order, and what the list
  // was made from.
  std::vector<CLevelObject*> m_updateList;
  bool m_updateListValid = false;
  const CLevelObject* m_updateListRoot = nullptr;
  uint64_t m_updateListSceneChanges = 0;
  uint64_t m_updateListStateChanges = 0;
  int m_objectCount = 0;
  int m_loadDepth = 0;
  bool m_loadFailed = false;
  bool m_saveFailed = false;
  // Set while a text is built for a comparison, or a second time for a
  // backup: the objects' warnings were given by the save's own build.
  bool m_quietSave = false;
  // DigestLevelText of the level when its file was last loaded or saved;
  // nullopt when it never was.
  std::optional<size_t> m_savedDigest;
  // The last text save's size: the next one reserves about that much.
  size_t m_lastLevelTextSize = 0;
  // The memory of the last save's text, kept for the next: a large level's
  // text would otherwise be mapped afresh, page by page, at every autosave.
  std::string m_levelTextBuffer;
  wxProgressDialog* m_pProgress = nullptr;

  // ---- Level information file: view states, level state and recovery ----
 public:
  // The level name and ".lvi", or "unname.lvi" for a level without a name.
  void GetLevelInfoFileName(wxString& fileName) const;
  // Writes "opened" or "closed" into the level information file beside the
  // level, keeping the rest of the file; nothing when the file is missing or
  // not well-formed, or when the level's folder is not there.
  void SaveLevelState(const wxString& state);
  // The level state in the information file; "closed" when the file, the
  // element or its value is missing.
  wxString LoadLevelState() const;
  // Results of CheckRecovery.
  enum { RECOVERY_FROM_AUTOSAVE = 2, RECOVERY_LOAD = 8, RECOVERY_CANCELLED = 16 };
  // Before an interactive load: a level whose information file still says
  // "opened" was not let go properly. With an autosave copy the user chooses
  // between recovering it (stamped backups of both files first, then the
  // copy replaces the level file), loading the level as it is (backups
  // made) and not loading; without one, between a forced load and not
  // loading. Not loading clears the level and its file name.
  int CheckRecovery();
  // The local time that stamps the recovery backups; null restores the
  // system clock.
  using Clock = wxDateTime (*)();
  static void SetClock(Clock clock);
  // Writes the whole information file: template and object tree states, the
  // level windows with their cameras, the object count and "opened". False,
  // with "SAVE INFO : CANNOT CREATE FILE!!!" in the log, when it could not
  // be written (the old file stays).
  bool SaveLevelInfo();
  // Restores the view states from the information file after an interactive
  // load; a missing file changes nothing, a broken one is logged and
  // ignored.
  void LoadLevelInfo();
  // The object count that LoadObjectCount read.
  int GetObjectCount() const { return m_objectCount; }

 private:
  // The folder of the level's side files (the working directory for a level
  // without a file); false when it is not a folder.
  bool LevelSideFolder(std::string& folder) const;
  static std::string LevelSidePath(const std::string& folder, const wxString& name);
  // The attribute as a whole decimal int; false when it is absent, not a
  // number or out of range.
  static bool ReadInfoInt(const TiXmlElement* element, const char* name, int& value);
  // The same for an attribute's text (null when absent).
  static bool ParseInfoInt(const char* text, int& value);
  // The writers add their elements below the element the text has open.
  void SaveTemplateTreeStates(CLevelInfoText& text, const GameObjectsTree& tree, const wxTreeItemId& item) const;
  void LoadTemplateTreeStates(const TiXmlElement* first, GameObjectsTree& tree, int depth);
  void SaveObjectTreeStates(CLevelInfoText& text, const CLevelObject* object) const;
  // `last` is where the previous element's object was found (or end).
  void LoadObjectTreeStates(const TiXmlElement* first, int depth, ObjectMap::const_iterator& last);
  void SaveLevelWindows(CLevelInfoText& text) const;
  void LoadLevelWindows(const TiXmlElement* levelWindows);
  void SaveCameraState(CLevelInfoText& text, CEditorCamera* camera) const;
  void LoadCameraState(const TiXmlElement* camera, CLevelWindow* window);

 public:
  // The loader stopped on a problem in the last load.
  bool HasLoadProblem() const { return m_loadFailed; }

  // ---- Game level files and the resource configuration ----
 public:
  // One member of a batch as the resource configuration lists it: state 1,
  // or 2 for objects removed on low-end devices; the object's own placement
  // (rotation rows scaled by x, y, z, position in 12-14) in the engine's
  // element order.
  struct CBatchMember {
    int id = -1;
    int state = 1;
    std::string meshFile;
    float transform[16] = {};
  };
  struct SBatch {
    std::string fileName;
    std::vector<CBatchMember> members;
  };

  // The level name and ".lvc", or "unname.lvc" for a level without a name.
  void GetExportFileName(wxString& fileName) const;
  // Writes one level file (into the solution's export_lvc_path folder when
  // it has one) with root as its root object, then the resource
  // configuration for the suffix. False, with the reason in the log, when the
  // file or one of its template files is not written, or the configuration
  // cannot be updated; a file that cannot be written whole leaves the
  // previous one in place.
  bool ExportLevelFile(wxString fileName, const wxString& suffix, CLevelObject* root);
  // The header after the string table's, both passes of objects and the
  // terminator; root null is the level's root. The caller begins and ends the
  // string table. False when an object was refused (named in the log): the
  // stream must not be used then.
  bool ExportToStream(CMemoryStream& stream, CLevelObject* root);
  // The recursive writer of one object and its children for one pass.
  void ExportObject(CMemoryStream& stream, CLevelObject* object, bool firstPass);
  // Updates this level's entry of the resource configuration file (the
  // file of the suffix when one is given). False, with the reason in the log,
  // when the file exists but cannot be read: it is left as it is and the
  // export fails. A file that cannot be saved is logged and the export goes
  // on: the level file it describes is already in place.
  bool WriteResConfig(const wxString& suffix);
  std::vector<SBatch>& GetBatches() { return m_batches; }
  std::set<int>& GetBatchMemberIds() { return m_batchMemberIds; }
  // The mesh and animation files met while the last level stream was
  // written, and those of them that stream.
  const std::set<std::string>& GetExportMeshFiles() const { return m_exportMeshFiles; }
  const std::set<std::string>& GetExportAnimStreams() const { return m_exportAnimStreams; }

 private:
  // The object's record: template id, property values with collision blocks,
  // built-in data (groupPart writes a group's child ids). False (with the
  // object named in the log) when the object cannot be written.
  bool WriteObjectRecord(CMemoryStream& stream, CLevelObject* object, const CGroupObject* groupPart);
  bool WriteCollisionBlock(CMemoryStream& stream, CLevelObject* object, const CBaseProperty* property);
  // Checks the file an EXPORT_TO object's template pattern names and keeps
  // the object's stream for it; the file is written (WriteTemplateFiles) once
  // the level file is, so a refusal later in the walk or a level file that
  // cannot be written leaves the files already there as they were.
  bool WriteTemplateFile(CLevelObject* object, const CMemoryStream& stream);
  void WriteTemplateFiles();
  // Logs the error naming the object and marks the current stream refused.
  void RefuseObject(const CLevelObject* object, const wxString& reason);

  std::vector<CLevelObject*> m_exportQueue;
  std::set<const CLevelObject*> m_exportQueued;
  // "ExportTo" value -> id of the object first queued with it.
  std::map<wxString, int> m_exportNames;
  CLevelObject* m_pExportFileRoot = nullptr;
  bool m_levelExportRunning = false;
  bool m_exportStreamRefused = false;
  bool m_exportFilesFailed = false;
  std::set<std::string> m_exportMeshFiles;
  std::set<std::string> m_exportAnimStreams;
  struct STemplateFile {
    wxString shown;
    std::string path;
    std::string bytes;
  };
  std::vector<STemplateFile> m_exportTemplateFiles;
  std::vector<SBatch> m_batches;
  std::set<int> m_batchMemberIds;

  // ---- Export texture atlas (LevelManager_Atlas.cpp) ----
 public:
  // Whether the two textures are the same file: their names, lower-cased and
  // without folder and extension, are equal. False when either is missing.
  static bool IsSameAtlasTexture(orvane::video::ITexturePtr first, orvane::video::ITexturePtr second);
  // folder, a backslash, the atlas texture's name and the atlas file counter
  // (counted on by one), then ".tga": "textures\atlas0.tga".
  static std::string MakeAtlasFileName(const std::string& folder, const orvane::video::ITexturePtr& texture);
  // Sets the atlas file counter back to 0: each atlas build numbers its
  // files from 0.
  static void StartAtlasFiles();
  // The atlas pass's sink: writes the finished atlas texture's texels into the
  // folder of the settings (userData, an SExportAtlasSettings) as a TGA file
  // and answers the texture manager's texture of that file, which the
  // materials then use. A texture that cannot be written (empty, of a format
  // no image writer takes, named with a separator or "..", or a file that
  // cannot be replaced) is logged, marks the settings failed and is answered
  // itself.
  static orvane::video::ITexturePtr WriteAtlasTexture(orvane::video::IVideoDriver* driver,
                                                      const std::vector<orvane::video::SAtlasBlit>& blits,
                                                      orvane::video::ITexturePtr texture, void* userData);
  // Packs the textures the nodes' meshes draw with into atlases, writes each
  // into the level's "textures" folder (WriteAtlasTexture), points the
  // materials at their atlas regions and then remaps the meshes' texture
  // coordinates (RemapAtlasTexCoords). The texture manager's options and the
  // file system's texture look-up are as before afterwards. False (logged)
  // when an atlas file could not be made or a mesh could not be remapped:
  // the export fails.
  bool BuildExportAtlas(orvane::scene::CSceneManager* sceneManager, const orvane::scene::SSceneNodeArray& nodes);
  // For each mesh buffer of the plain mesh nodes and of every level of the
  // level-of-detail mesh nodes at or below the nodes whose material's
  // "DiffuseMapSampler" is a region of an atlas: the buffer gets its own copy
  // of its vertex data, and when the material carries user data, texture
  // coordinates 0 become uv x scale + offset of the region. Each mesh buffer
  // once. False (logged) when a buffer could not be copied or read.
  static bool RemapAtlasTexCoords(const orvane::scene::SSceneNodeArray& nodes);

  // ---- Batch configuration (LevelManager_Batches.cpp) ----
 public:
  // The settings travel in the components library's "config" element: its
  // loader hands them over, its saver asks for them back (SaveBatchConfig).
  void SetResConfigEnabled(bool enabled) { m_batchEnabled = enabled; }
  bool IsResConfigEnabled() const { return m_batchEnabled; }
  // The batch folder, the name of the group property (of no component) that
  // receives a group's batch file, the mesh component with its can-batch and
  // low-device properties, and the excluded components as one text split at
  // every comma, each piece trimmed (an empty text is one empty name, which
  // matches no component).
  void SetResConfig(const wxString& batchFolder, const wxString& batchFileProp, const wxString& meshComp,
                    const wxString& canBatchProp, const wxString& lowDeviceProp, const wxString& excluded);
  void SetResConfigFileName(const wxString& fileName) { m_resConfigFile = fileName; }
  const wxString& GetResConfigFileName() const { return m_resConfigFile; }
  void SetAnimStreamConfig(const wxString& component, const wxString& property);
  const wxString& GetAnimStreamComponent() const { return m_animStreamComponent; }
  const wxString& GetAnimStreamProperty() const { return m_animStreamProp; }
  const std::vector<wxString>& GetExcludedComponents() const { return m_excludedComponents; }
  // Appends "resconfig", "batchconfig" and "animstream" to the library's
  // "config" element.
  void SaveBatchConfig(pugi::xml_node& config) const;
  // Rebuilds the batches and the batched ids: one batch per top-level group
  // whose template has the batch-file property and which holds batchable
  // meshes. Each such group's property is set to its batch file name, or to
  // the empty text when nothing below it is batchable. Nothing when batching
  // is off.
  void BuildBatches();
  // Appends the batchable objects at and below object, each with its state
  // (1 batched, 2 batched and removed on low-end devices), in walk order.
  void CollectBatchMeshes(CLevelObject* object, std::vector<std::pair<CLevelObject*, int>>& out);

 private:
  bool m_batchEnabled = false;
  wxString m_batchFolder;
  wxString m_batchFileProp;
  wxString m_meshComp;
  wxString m_canBatchProp;
  wxString m_lowDeviceProp;
  std::vector<wxString> m_excludedComponents;
  wxString m_resConfigFile;
  wxString m_animStreamComponent;
  wxString m_animStreamProp;

  // ---- Link chains, the link display and link targets ----
 public:
  // One link of a chain: the source object holds a link property naming the
  // target. Curves are asked for by a display type other than 0.
  struct SLinkEntry {
    orvane::video::SColor color{0};
    int targetId = -1;
    int parentId = -1;
    int sourceId = -1;
    int displayType = 0;
    bool hidden = false;
    int reserved = 0;
  };
  using LinkChain = std::vector<SLinkEntry>;
  // An object a drawn link needed that does not exist, logged once.
  struct SMissingLinkObject {
    int id;
    int parentId;
    bool reported;
  };

  // Draws the chosen link chains over the scene of the canvas being
  // rendered; the level canvas calls it once per frame after the scene.
  void Render();
  // Loads the arrow drawn at the middle of every link ("ConeRed.bdae" from
  // the editor's data). Links are drawn without arrows when it cannot load.
  void LoadLinkMesh();
  bool HasLinkMesh() const;
  // Rebuilds the chains from the link properties of every visible object
  // (only those of the template's name when one is given), in id order.
  void RefreshLinks(CGameObjectTemplate* pTemplate);
  // Adds the link to every chain the source is in: a chain whose last link
  // involves the source is extended, any other gets a branch (the chain up
  // to the source, then the new link) in one new chain. A source in no
  // chain starts a chain with its display type and colour. The target
  // counts as collected.
  void AddLink(int sourceId, int targetId);
  // Drops the chains that start at the object or, for an object with
  // children, at its leaf descendants; with rebuild, rebuilds every chain.
  void RemoveObjectLinks(CLevelObject* object, bool rebuild);
  // Drops the chains whose first source has the template's name; with
  // rebuild, only that template's chains are built.
  void RemoveTemplateLinks(CGameObjectTemplate* pTemplate, bool rebuild);
  // Follows the links of the object (and on, along its targets) into the
  // chain of that key, branching where an object starts a second link.
  void BuildLinkChain(CLevelObject* object, int key);
  // The targets of the object's link properties; a property naming no
  // object of the level is reset to -1. False when the template has no link
  // property at all; the display type and colour are read only when true.
  bool CollectLinkTargets(CLevelObject* object, int& displayType, orvane::video::SColor& colour,
                          std::vector<int>& targets);
  // Appends a copy (not hidden) to the chain of the key, made when new.
  void AddLinkEntry(const SLinkEntry& entry, int key);
  // The chain is the start of (or equal to) another chain.
  bool IsDuplicateLinkChain(int key) const;
  // Chooses the chains that leave the object (and, with "Show Path", those
  // that end at it).
  void AddChainsOfObject(int id);
  // Chooses, transitively, the chains that leave the objects downstream of
  // the object in the chosen chains.
  void AddChainsAfterObject(int id);
  // Chooses the chains with a source in the active camera's view.
  void AddChainsInView();
  void ResetLinkHiding();
  void DrawLinks();
  void DrawLinkLine(const orvane::core::vector3df& from, const orvane::core::vector3df& to,
                    orvane::video::SColor colour);
  // A Catmull-Rom piece from p1 to p2 as ten lines, with the arrow at the
  // middle.
  void DrawLinkCurve(const orvane::core::vector3df& p0, const orvane::core::vector3df& p1,
                     const orvane::core::vector3df& p2, const orvane::core::vector3df& p3,
                     orvane::video::SColor colour);
  static void EvaluateLinkCurve(const orvane::core::vector3df& p0, const orvane::core::vector3df& p1,
                                const orvane::core::vector3df& p2, const orvane::core::vector3df& p3, float t,
                                orvane::core::vector3df& out);
  // The arrow at m, its +X axis along a -> b; nothing without the mesh or
  // for a zero-length direction.
  void DrawLinkArrow(const orvane::core::vector3df& a, const orvane::core::vector3df& m,
                     const orvane::core::vector3df& b);
  void SetLinkMaterial(orvane::video::SColor colour);
  void AddMissingLinkObject(CLevelObject* object, int id, int parentId);
  bool IsObjectCollected(int id) const;

  const std::map<int, LinkChain>& GetLinkChains() const { return m_linkChains; }
  const std::vector<int>& GetShownChains() const { return m_shownChains; }
  const std::vector<int>& GetShownChainStarts() const { return m_shownChainStarts; }
  const std::vector<SMissingLinkObject>& GetMissingLinkObjects() const { return m_missingLinkObjects; }
  int GetLinkPass() const { return m_linkPass; }

 private:
  // The chain was chosen by view: no object started it.
  static constexpr int kNoChainStart = -2147483647 - 1;
  struct SLinkDrawCache;
  struct SLinkDrawCacheDeleter {
    void operator()(SLinkDrawCache* cache) const;
  };
  // The key a new chain takes: one past the largest in use.
  int NextChainKey() const;
  // Runs the chain building of one object up to its pending targets.
  void StartLinkChain(CLevelObject* object, int key, std::vector<std::pair<int, int>>& pending);
  void AppendToChainIndex(int key, const SLinkEntry& entry);
  void RemoveChain(int key);
  // After chains were dropped: the shown chains are chosen again.
  void ForgetShownChains();
  // The source's "LinkCurveDisplayType" index and "LinkCurveDisplayColor".
  static void ReadLinkDisplay(const CLevelObject* object, int& displayType, orvane::video::SColor& colour);
  void ChooseShownChain(int key, int startId);
  // Draws the shown chain at the position; with a set, only the windows
  // with a collected object.
  void DrawLinkChain(size_t position, const std::unordered_set<int>* collected);
  void ClearLinkChains();

  std::map<int, LinkChain> m_linkChains;
  // Per source id, the (key, first position) of every chain it is in, in
  // key order; per id, the keys of the chains whose last link ends there.
  std::unordered_map<int, std::vector<std::pair<int, int>>> m_chainsBySource;
  std::unordered_map<int, std::vector<int>> m_chainsByLastTarget;
  // Per id, the keys of the chains with a link that ends there.
  std::unordered_map<int, std::vector<int>> m_chainsByTarget;
  std::vector<int> m_shownChains;
  std::unordered_set<int> m_shownChainSet;
  std::vector<int> m_shownChainStarts;
  std::vector<SMissingLinkObject> m_missingLinkObjects;
  std::set<std::pair<int, int>> m_missingLinkKeys;
  int m_linkPass = 0;
  std::unique_ptr<SLinkDrawCache, SLinkDrawCacheDeleter> m_pLinkDraw;

  // ---- Level view: link mode, picking, object collection, markers, display
  // switches, insertion, duplication and snapping ----
 public:
  // The largest float: the distance of "no hit yet".
  static constexpr float kNoHitDistance = 3.4028235e38f;
  // Id of the insert preview.
  static constexpr int kPreviewId = -1000;

  // A property that link mode fills by clicking: an object reference with the
  // link flag.
  static bool IsLinkProperty(const CBaseProperty* property);
  // The object's template copy has such a property.
  static bool HasLinkProperty(const CLevelObject* object);

  // Link mode: the object whose links are edited and the link being filled.
  void SetLinkObject(CLevelObject* object) { m_pLinkObject = object; }
  CLevelObject* GetLinkObject() const { return m_pLinkObject; }
  void SetLinkProperty(CObjectProperty* property) { m_pLinkProperty = property; }
  CObjectProperty* GetLinkProperty() const { return m_pLinkProperty; }
  // Enters link mode (from a move, rotate or scale tool the editor returns to
  // the select tool first) or leaves it; always 0.
  int SetAddLinkMode(bool on);
  void SetAlignMode(bool on);
  // Whether the object may be the target of the edited link.
  bool CanLinkTo(CLevelObject* target) const;
  // Writes the target's id into the edited link and moves on to the next
  // free link.
  void SetLinkTarget(CLevelObject* target);

  // Picks at the canvas point; add keeps the current selection.
  void SelectObjectAt(int x, int y, bool add);
  // The ids of the last pick's remaining hits, nearest first.
  std::vector<int> GetPickCandidates() const;
  // Hits of the object and its subtree along the picking segment.
  void CollectHits(CLevelObject* object, const orvane::core::line3df& ray, float* nearestDistance,
                   CLevelObject** nearestObject, float minimumDistance);
  // True when the segment hits the node or one below it closer than
  // *distance, which is then lowered.
  bool HitTestMeshNode(orvane::scene::ISceneNode* node, const orvane::core::line3df& ray, float* distance,
                       bool enabled);
  void AddHit(CLevelObject* object, CLevelObject** nearestObject, float* nearestDistance, float distance,
              float minimumDistance);
  void SortHits();
  // Position of the object's hit in the hit list; -1 when absent or null.
  int FindHitIndex(const CLevelObject* object) const;
  void ChooseHit(CLevelObject* current, bool add, float* distance);
  // Selects one object and its explorer item.
  void SelectObject(CLevelObject* object);
  // False when the object was not selected.
  bool DeselectObject(CLevelObject* object);
  const std::vector<int>& GetCollectedObjectIds() const { return m_collectedObjectIds; }
  const std::vector<std::pair<int, int>>& GetCollectedScreenPoints() const { return m_collectedScreenPoints; }
  const std::vector<int>& GetPickHits() const { return m_pickHits; }
  const std::vector<float>& GetPickDistances() const { return m_pickDistances; }
  int GetTerrainHitIndex() const { return m_terrainHitIndex; }
  // Empties the collected objects, the hits and their distances.
  void ClearPickState();

  // Appends the pickable objects below parent: by their screen points, or
  // those in the camera's view frustum; templateId -1 takes any template.
  void CollectPickableObjects(CLevelObject* parent, bool byScreen, int templateId);
  // The marker overlay of the active level canvas.
  void DrawObjectMarkers(bool bandActive, int bandStartX, int bandStartY, int cursorX, int cursorY);
  // Writes the statistics of the selection into the window when the shown
  // state changes.
  void UpdateObjectStatistics(CMeshInfoText* window);
  int GetStatisticsState() const { return m_statisticsState; }
  // The display mode the main window cycles through (0, 8, 32).
  int GetDisplayMode() const { return m_displayMode; }
  void SetDisplayMode(int mode) { m_displayMode = mode; }
  void ShowCollisionNodes(CLevelObject* object, bool show);
  void ShowOccluderNodes(CLevelObject* object, bool show);
  void ShowNavMeshNodes(CLevelObject* object, bool show);
  void ShowGeometryNodes(CLevelObject* object, bool show);
  static void SetGeometryNodeVisible(orvane::scene::ISceneNode* node, bool show);
  // 0 normal, 1 wireframe, 2 overlay, from the settings text of the kind (0
  // geometry, 1 collision, 2 navigation mesh).
  static int GetDisplayType(int kind);
  void ApplyDisplayType(int kind, int choice);
  // Makes the built-in material "Unlit Non Textured" current with the
  // identity world transformation; the material is made once per driver.
  void UseUnlitMaterial(orvane::video::IVideoDriver* driver);
  // The active canvas's flags; true without one.
  static bool IsCollisionShown();
  static bool IsOccluderShown();

  // Insertion and duplication at a canvas point.
  void UpdateInsertPreview(int x, int y, CGameObjectTemplate* libraryTemplate, bool randomRotation,
                           bool randomScale);
  void ClearInsertPreview();
  void SetPreviewFromObject(CLevelObject* object);
  CLevelObject* InsertObjectAt(int x, int y, CGameObjectTemplate* libraryTemplate, bool randomRotation,
                               bool randomScale);
  CLevelObject* CreateObjectAt(CGameObjectTemplate* libraryTemplate, const orvane::core::vector3df& position,
                               const orvane::core::quaternion& rotation, const orvane::core::vector3df& scale);
  // The template looked up by name; null (logged) for an unknown name.
  CLevelObject* CreateObjectAt(const wxString& templateName, const orvane::core::vector3df& position,
                               const orvane::core::quaternion& rotation, const orvane::core::vector3df& scale);
  CLevelObject* DuplicateSelectionAt(int x, int y, bool randomRotation, bool randomScale);
  void SnapSelectionToCollision();
  // The point under the canvas point: the collision hit, else the ground
  // plane crossing, else the middle of the picking segment.
  orvane::core::vector3df GetPointUnderMouse(int x, int y);
  // A turn about Z by a whole number of degrees within the setting's offset
  // of a full turn, and a uniform scale within its percentage of 1.
  static orvane::core::quaternion MakeRandomRotation();
  static orvane::core::vector3df MakeRandomScale();

 private:
  // The picking segment through the canvas point for the active camera;
  // false without a camera.
  static bool GetPickingRay(int x, int y, orvane::core::line3df& ray);
  // Clears what refers to an object about to be destroyed.
  void ForgetObject(const CLevelObject* object);
  void AutoLinkWaypoint(CLevelObject* object);
  // worldBox, when given, is the node's box in the world (GetSceneNodeBox).
  void CollectHitsOfObject(CLevelObject* object, const orvane::core::line3df& ray, float* nearestDistance,
                           CLevelObject** nearestObject, float minimumDistance,
                           const orvane::core::aabbox3df* worldBox = nullptr);
  void CollectPickableObject(CLevelObject* object, bool byScreen, int templateId);
  // Whether a visible, unfrozen object with a node that is no sky is taken
  // by the collection (templateId -1 takes any template).
  static bool IsPickCandidate(const CLevelObject* object, int templateId);
  // The view frustum of the active camera; null without one.
  static const orvane::scene::SViewFrustum* ActiveViewFrustum();
  // Appends the candidate's id unless its world box lies outside the
  // frustum.
  void CollectInFrustum(int id, const orvane::core::aabbox3df& worldBox, const orvane::scene::SViewFrustum& frustum);
  // Position of the id in m_collectedObjectIds; -1 when absent.
  int FindCollectedIndex(int id);
  // Deselects everything, then selects the new object and its item.
  void SelectCreatedObject(CLevelObject* object);

  std::vector<int> m_collectedObjectIds;
  std::vector<std::pair<int, int>> m_collectedScreenPoints;
  // The objects of the last walk of picking or collection, kept to spare
  // the allocations.
  std::vector<CLevelObject*> m_pickWalk;
  // Where the last look-up in m_collectedObjectIds found its id: hits come
  // in the order the objects were collected, so the next look-up starts
  // there.
  size_t m_collectedCursor = 0;
  std::vector<int> m_pickHits;
  std::vector<float> m_pickDistances;
  int m_terrainHitIndex = -1;
  int m_statisticsState = -1;
  const CLevelObject* m_pStatisticsObject = nullptr;
  int m_displayMode = 0;
  // Drawing resources of the level view, made on first use.
  struct SViewDrawState;
  std::shared_ptr<SViewDrawState> m_viewDrawState;
  // The objects a click can hit, in walk order, with their world boxes;
  // made again after any scene change (Utils/SceneChangeCount.h).
  struct SPickTable;
  std::shared_ptr<SPickTable> m_pickTable;
  const SPickTable& CurrentPickTable();
};
