// "config.xml": the editor settings written in a fixed order of elements and
// attributes, and read back by element name wherever the elements stand.
#include <algorithm>
#include <cctype>
#include <string>

#include <tinyxml.h>
#include <wx/filename.h>

#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/SettingsXml.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ShortcutManager.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"

using namespace settings_xml;

namespace {

// LoadConfig and Save both join this name to the application directory, so the file that is read
// is also the one written back.
const char kConfigFileName[] = "config.xml";

// Walks both strings together and stops at the first difference or at the end of the shorter one.
// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char above 127 can be.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  // Both strings must end at the same place, otherwise a mere prefix would match: "LastUsed"
  // against "LastUsedEmulator" leaves the loop with i = 8, where b still holds 'E', and so gives
  // false.
  return i == a.size() && b[i] == '\0';
}

// LinkEndChild hands the new element to its parent, which frees it together with the tree. The
// returned pointer is for filling the element in and must not be deleted or kept beyond the
// document's life.
TiXmlElement* AddElement(TiXmlNode* parent, const char* name) {
  TiXmlElement* element = new TiXmlElement(name);
  parent->LinkEndChild(element);
  return element;
}

// Placements beyond these no screen shows: a window there would stay out of
// reach for good, so the setting keeps its default instead. Even wall-sized
// desktops of several monitors stay below 16384 pixels; a window needs at
// least one pixel each way.
constexpr int kMaxWindowCoordinate = 16384;
// Used for width and height alike; an extent of 0 or a negative one is refused.
constexpr int kMinWindowExtent = 1;
constexpr int kMaxWindowExtent = 16384;

// Negative coordinates are allowed because a monitor left of or above the primary one has them.
// The limits themselves still count as usable: -16384 passes, -16385 does not. The pair of
// wxDefaultCoord values leaves the placement to the system.
bool IsUsablePosition(int x, int y) {
  return (x == wxDefaultCoord && y == wxDefaultCoord) ||
         (x >= -kMaxWindowCoordinate && x <= kMaxWindowCoordinate && y >= -kMaxWindowCoordinate &&
          y <= kMaxWindowCoordinate);
}

// Both ends are included, so 1 and 16384 pass while 0 and 16385 fail.
bool IsUsableExtent(int extent) { return extent >= kMinWindowExtent && extent <= kMaxWindowExtent; }

// A window's frame: the position only when both coordinates are given, the
// size only when both extents are, and either only when a screen can show it.
void ReadWindow(const TiXmlElement* element, wxPoint& position, wxSize& size) {
  int x = 0;
  int y = 0;
  // Attribute gives null for a missing attribute. Testing both before reading keeps a lone posX
  // from being paired with the 0 that y starts with.
  if (element->Attribute("posX") != nullptr && element->Attribute("posY") != nullptr) {
    ReadInt(element, "posX", x);
    ReadInt(element, "posY", y);
    if (IsUsablePosition(x, y))
      position = wxPoint(x, y);
    else
      EditorLogWarning(wxString::Format(
          "config.xml: the position (%d, %d) of \"%s\" is off any screen; the default position is used.", x, y,
          element->Value()));
  }
  // The size is judged apart from the position, so a window whose position was refused can still
  // get its stored size, and the other way round.
  if (element->Attribute("width") != nullptr && element->Attribute("height") != nullptr) {
    ReadInt(element, "width", x);
    ReadInt(element, "height", y);
    if (IsUsableExtent(x) && IsUsableExtent(y))
      size = wxSize(x, y);
    else
      EditorLogWarning(wxString::Format(
          "config.xml: the size %d x %d of \"%s\" is more than a screen can show; the default size is used.", x,
          y, element->Value()));
  }
}

// Returns the new element so that the caller can add attributes of its own, as SaveTo does for
// "GOLWindow" and "ASLWindow". The values are written unchecked; the range test takes place in
// ReadWindow when the file is loaded.
TiXmlElement* WriteWindow(TiXmlNode* parent, const char* name, const wxPoint& position, const wxSize& size) {
  TiXmlElement* element = AddElement(parent, name);
  WriteInt(element, "posX", position.x);
  WriteInt(element, "posY", position.y);
  WriteInt(element, "width", size.GetWidth());
  WriteInt(element, "height", size.GetHeight());
  return element;
}

// The attribute names are the contract with WriteView: a name changed on one side only would make
// that setting no longer survive a save and a load.
void ReadView(const TiXmlElement* element, SViewSettings& view) {
  ReadInt(element, "CameraType", view.CameraType);
  ReadFlag(element, "ShowGrid", view.ShowGrid);
  ReadFlag(element, "ShowCovers", view.ShowCovers);
  ReadFlag(element, "ShowCollision", view.ShowCollision);
  ReadFlag(element, "ShowNavmesh", view.ShowNavmesh);
  ReadFlag(element, "ShowGeometry", view.ShowGeometry);
}

// Used for the four views inside "LevelWindow". The element name is what Load later uses to pick
// the view to fill, so it has to match a branch there.
void WriteView(TiXmlNode* parent, const char* name, const SViewSettings& view) {
  TiXmlElement* element = AddElement(parent, name);
  WriteInt(element, "CameraType", view.CameraType);
  WriteFlag(element, "ShowGrid", view.ShowGrid);
  WriteFlag(element, "ShowCovers", view.ShowCovers);
  WriteFlag(element, "ShowCollision", view.ShowCollision);
  WriteFlag(element, "ShowNavmesh", view.ShowNavmesh);
  WriteFlag(element, "ShowGeometry", view.ShowGeometry);
}

// "x, y, z": split at the first comma and the next one after it; with fewer
// than two commas the position is the origin. A part that is not a number
// reads as its leading number, or 0.
orvane::core::vector3d<float> ParseCameraPos(const std::string& text) {
  // For "1.5, -2, 30" the commas stand at 3 and 7, which gives the parts "1.5", " -2" and " 30".
  // The blank after each comma stays in the part and is left to ParseDecimal.
  const size_t first = text.find(',');
  const size_t second = first == std::string::npos ? std::string::npos : text.find(',', first + 1);
  // This one test covers both short forms: without a first comma, second is set to npos as well.
  if (second == std::string::npos) return orvane::core::vector3d<float>(0.0f, 0.0f, 0.0f);
  const std::string x = text.substr(0, first);
  const std::string y = text.substr(first + 1, second - first - 1);
  // The last part runs to the end of the text, so a third comma and what follows it stay in z.
  const std::string z = text.substr(second + 1);
  return orvane::core::vector3d<float>(static_cast<float>(ParseDecimal(x.c_str())),
                                       static_cast<float>(ParseDecimal(y.c_str())),
                                       static_cast<float>(ParseDecimal(z.c_str())));
}

// The key of a "SelectionMap" attribute named "_<key>"; false for names of
// any other form, which are skipped.
bool ParseSelectionKey(const char* name, int& key) {
  // An XML name cannot begin with a digit, which is why SaveTo puts an underscore before the key.
  // An empty name also ends here, since its first character is the terminating zero.
  if (name[0] != '_') return false;
  const char* digits = name + 1;
  // Only the digit test steps over the sign. ParseInt below starts again at name + 1 and so sees
  // it: "_-3" is passed on as "-3".
  if (*digits == '-' || *digits == '+') ++digits;
  // Just the first character after the sign is tested, so "_", "_-" and "_abc" are refused, while
  // whatever follows a first digit is left to ParseInt.
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  key = ParseInt(name + 1);
  return true;
}

}  // namespace

// Reads the file into a temporary document and lets LoadTree spread it over the members. If the
// document cannot be loaded, the members keep the values they had and SetAsideUnreadableConfig
// decides what becomes of the file.
void CEditorProperties::LoadConfig() {
  m_effectsElementSeen = false;
  // Cleared on each load, because Save refuses to write config.xml for as long as this flag is
  // set.
  m_keepUnreadableConfig = false;
  const std::string path = ToFileText(m_applicationDirectory) + "/" + kConfigFileName;
  TiXmlDocument document;
  if (LoadDocument(document, path))
    LoadTree(&document);
  else
    SetAsideUnreadableConfig(path);
  // The effects settings are loaded in any case: from their element if the walk met one, otherwise
  // with a null element. The latter happens when config.xml could not be loaded, when it has no
  // "EffectsConfig", or when its version stopped the walk at the root.
  if (!m_effectsElementSeen) m_pEffectsConfig->Load(nullptr);
}

// Called when the document could not be loaded. It tries to move the file out of the way so that a
// later Save cannot destroy its content, and blocks saving when the move does not succeed.
void CEditorProperties::SetAsideUnreadableConfig(const std::string& path) {
  // A missing file is a fresh start, an empty one holds no settings to lose.
  const platform::files::FileHandle file = platform::files::OpenFile(path, platform::files::kOpenRead);
  // A size of -1 stands for a file that could not be opened. Whether it is missing or merely
  // locked is settled by the Exists call below.
  const int64_t size = file != platform::files::kInvalidFile ? platform::files::GetFileSize(file) : -1;
  // Closed before the renaming, since Windows can refuse to rename a file that still has an open
  // handle.
  if (file != platform::files::kInvalidFile) platform::files::CloseFile(file);
  // A file that exists but cannot be opened has size -1 and passes this test, so it is treated
  // like one with broken content.
  if (size == 0 || (size < 0 && !platform::files::Exists(path))) return;
  // The names tried are "config.xml.unreadable", then "config.xml.unreadable.1" and so on up to
  // ".99", so copies set aside earlier are kept.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string aside = path + ".unreadable" + (attempt == 0 ? "" : "." + std::to_string(attempt));
    if (platform::files::RenameNoReplace(path, aside)) {
      EditorLogWarning(wxString::Format(
          "The editor settings file '%s' cannot be read; it is kept as '%s' and the default settings are used.",
          FromFileText(path.c_str()), FromFileText(aside.c_str())));
      return;
    }
    // The renaming failed although the name is free, so the name was not the obstacle and further
    // numbers would not help.
    if (!platform::files::Exists(aside)) break;
  }
  // Reached when all 100 names are taken or the renaming failed for another reason. The file is
  // still in its place, and the flag makes Save leave it alone.
  m_keepUnreadableConfig = true;
  EditorLogWarning(wxString::Format(
      "The editor settings file '%s' cannot be read; the default settings are used and will not be saved over "
      "it.",
      FromFileText(path.c_str())));
}

// Visits the nodes depth first in file order. ToElement gives null for the document itself,
// comments, the declaration and text, so these are not offered to Load, but their children are
// still visited.
void CEditorProperties::LoadTree(TiXmlNode* node) {
  if (TiXmlElement* element = node->ToElement()) {
    // False from Load skips only what lies below this element; the loop in the calling LoadTree
    // goes on with its siblings.
    if (!Load(element)) return;
  }
  for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) LoadTree(child);
}

// Takes the settings of one element and returns whether LoadTree shall go down to its children. An
// element without a branch is no error: it falls through to the camera records, and unless one of
// them claims it, its children are visited. If a setting occurs twice, the later one in the file
// is read last.
bool CEditorProperties::Load(TiXmlElement* element) {
  const std::string name = element->Value();

  if (name == "EffectsConfig") {
    // Its children belong to the effects settings alone: a "WorkingDirectory"
    // in there is theirs, not the editor's.
    m_pEffectsConfig->Load(element);
    // Tells LoadConfig that the effects settings have had their element, so that it does not load
    // them again with null.
    m_effectsElementSeen = true;
    return false;
  }

  if (name == "Config") {
    // Only the whole part counts: with m_versionMajor at 2, "1.9" gives 1 and ends the walk, while
    // "2.0" and "3.1" are read. A root without a version is read too.
    if (const char* version = element->Attribute("version")) {
      // A file of an older major version is not read below its root.
      if (TruncateToInt(ParseDecimal(version)) < m_versionMajor) return false;
    }
  } else if (name == "WorkingDirectory") {
    ReadText(element, "path", m_workingDirectory);
  } else if (name == "RecentLevels") {
    // The list in the file replaces the present one, so loading again does not pile up entries.
    m_recentLevels.clear();
    for (const TiXmlElement* level = element->FirstChildElement("Level"); level != nullptr;
         level = level->NextSiblingElement("Level")) {
      wxString path;
      // A relative path would depend on the current directory of the process, so it is dropped, as
      // are entries beyond kMaxRecentLevels. The order of the file is kept, with the most recent
      // level first.
      if (ReadText(level, "path", path) && wxFileName(path).IsAbsolute() &&
          m_recentLevels.size() < kMaxRecentLevels)
        m_recentLevels.push_back(path);
    }
    // The "Level" children have been read here, so LoadTree need not offer them to Load one by
    // one.
    return false;
  } else if (EqualsIgnoringCase(name, "LastUsedEmulator")) {
    // The only element name matched without regard to case; SaveTo writes it in the spelling used
    // above.
    ReadInt(element, "value", m_lastUsedEmulator);
  } else if (name == "LastDevice") {
    ReadText(element, "value", m_lastDevice);
  } else if (name == "EditMode") {
    ReadInt(element, "value", m_editMode);
  } else if (name == "GeometryMode") {
    ReadInt(element, "value", m_geometryMode);
  } else if (name == "InsertPreview") {
    ReadFlag(element, "value", m_insertPreview);
  } else if (name == "Unit") {
    ReadFloat(element, "value", m_unit);
  } else if (name == "SnapMovement") {
    ReadFlag(element, "value", m_snapMovement);
  } else if (name == "SnapMovementMode") {
    ReadInt(element, "value", m_snapMovementMode);
  } else if (name == "SnapMovementUnits") {
    ReadInt(element, "value", m_snapMovementUnits);
  } else if (name == "EditorCameraPosX" || name == "EditorCameraPosY" || name == "EditorCameraPosZ" ||
             name == "GOLEditorCameraPosX" || name == "GOLEditorCameraPosY" ||
             name == "GOLEditorCameraPosZ") {
    // The order of this table matters: the last letter of the name gives 0, 1 or 2, and a leading
    // 'G' adds 3. "GOLEditorCameraPosY" thus gives 3 + 1 = 4, which is m_GOLEditorCameraPosY. The
    // exact names tested above keep the index within the table.
    float* const targets[] = {&m_editorCameraPosX,    &m_editorCameraPosY,    &m_editorCameraPosZ,
                              &m_GOLEditorCameraPosX, &m_GOLEditorCameraPosY, &m_GOLEditorCameraPosZ};
    const size_t axis = static_cast<size_t>(name.back() - 'X');
    int value = 0;
    // SaveTo writes these positions as whole numbers, so reading an int loses nothing more. The
    // member is changed only when the reading succeeds.
    if (ReadInt(element, "value", value))
      *targets[(name[0] == 'G' ? 3 : 0) + axis] = static_cast<float>(value);
  } else if (name == "EditorPerspectiveString") {
    ReadText(element, "value", m_editorPerspectiveString);
  } else if (name == "MainWindow") {
    ReadWindow(element, m_mainWindowPosition, m_mainWindowSize);
  } else if (name == "LevelWindow") {
    // Only the attributes are taken here. The four views are child elements, which LoadTree brings
    // to the branches below because this branch does not return false.
    ReadColour(element, "activeColor", m_activeColor);
    ReadColour(element, "inactiveColor", m_inactiveColor);
    ReadInt(element, "maximizedWindow", m_maximizedWindow);
  } else if (name == "FirstWindow") {
    ReadView(element, m_firstWindow);
  } else if (name == "SecondWindow") {
    ReadView(element, m_secondWindow);
  } else if (name == "ThirdWindow") {
    ReadView(element, m_thirdWindow);
  } else if (name == "FourthWindow") {
    ReadView(element, m_fourthWindow);
  } else if (name == "GOLWindow") {
    ReadWindow(element, m_GOLWindowPosition, m_GOLWindowSize);
    ReadText(element, "Selected", m_GOLSelected);
    // A missing attribute keeps the present camera position, whereas one that is there but has
    // fewer than two commas sets it to the origin.
    if (const char* pos = element->Attribute("CameraPos")) m_GOLCameraPos = ParseCameraPos(pos);
    ReadText(element, "Perspective", m_GOLWindowPerspective);
  } else if (name == "MultiWindow") {
    ReadWindow(element, m_multiWindowPosition, m_multiWindowSize);
  } else if (name == "ScriptWindow") {
    ReadWindow(element, m_scriptWindowPosition, m_scriptWindowSize);
  } else if (name == "ASLWindow") {
    ReadWindow(element, m_ASLWindowPosition, m_ASLWindowSize);
    ReadText(element, "ASLPerspective", m_ASLPerspective);
  } else if (name == "CINEDWindow") {
    ReadWindow(element, m_CINEDWindowPosition, m_CINEDWindowSize);
    ReadText(element, "CINEDPerspective", m_CINEDPerspective);
  } else if (name == "SpawnManagerWindow") {
    ReadWindow(element, m_spawnManagerWindowPosition, m_spawnManagerWindowSize);
  } else if (name == "Options") {
    ReadFlag(element, "BoxWireframe", m_boxWireframe);
    ReadFlag(element, "CollisionWireframe", m_collisionWireframe);
    ReadFlag(element, "SelectBoundingBox", m_selectBoundingBox);
    ReadFlag(element, "GridHideSmallCells", m_gridHideSmallCells);
    ReadFlag(element, "GridShowFull", m_gridShowFull);
    ReadInt(element, "GridSize", m_gridSize);
    ReadInt(element, "GridCellSize", m_gridCellSize);
    ReadInt(element, "GridGroupSize", m_gridGroupSize);
    ReadFlag(element, "AutolinkWaypoints", m_autolinkWaypoints);
    ReadFlag(element, "ShowAllLinks", m_showAllLinks);
    ReadFlag(element, "ShowWpLineWithDepthTest", m_showWpLineWithDepthTest);
    ReadFloat(element, "WpLineWithWidth", m_wpLineWithWidth);
    ReadFlag(element, "ShowVisibleLinks", m_showVisibleLinks);
    ReadFlag(element, "DisableMipmaps", m_disableMipmaps);
    ReadFlag(element, "DisableFog", m_disableFog);
    ReadFlag(element, "CenterOnDblClickWndw", m_centerOnDblClickWndw);
    ReadFlag(element, "CenterOnDblClickTree", m_centerOnDblClickTree);
    ReadFlag(element, "ShowMenuOnSelect", m_showMenuOnSelect);
    ReadFlag(element, "RightClickSelect", m_rightClickSelect);
    ReadFlag(element, "AnimateObjects", m_animateObjects);
    ReadFlag(element, "BackupOnSave", m_backupOnSave);
    ReadFlag(element, "AllowForceLevelLoad", m_allowForceLevelLoad);
    ReadFlag(element, "AutoSave", m_autoSave);
    ReadInt(element, "AutoSaveInterval", m_autoSaveInterval);
    ReadInt(element, "RandomScaleOffset", m_randomScaleOffset);
    ReadInt(element, "RandomRotateOffset", m_randomRotateOffset);
    ReadInt(element, "SnapCollisionOffset", m_snapCollisionOffset);
    ReadFlag(element, "UsePvx", m_usePvx);
    ReadFlag(element, "ViewHiddenProperties", m_viewHiddenProperties);
    ReadFlag(element, "ViewSelectionProjection", m_viewSelectionProjection);
    ReadText(element, "CollisionDisplayType", m_collisionDisplayType);
    ReadText(element, "GeometryDisplayType", m_geometryDisplayType);
    ReadText(element, "NavmeshDisplayType", m_navmeshDisplayType);
    ReadFlag(element, "OpenNetworkTools", m_openNetworkTools);
    // Read into a local first, so that a number outside the 16-bit range of TCP ports never
    // reaches m_liveLinkPort. Both 0 and 65535 are accepted, 65536 is not.
    int port = 0;
    if (ReadInt(element, "LiveLinkPort", port)) {
      if (port >= 0 && port <= 65535)
        m_liveLinkPort = port;
      else
        EditorLogWarning(
            wxString::Format("config.xml: the live link port %d is no TCP port; port %d is used.", port,
                             kDefaultLiveLinkPort));
    }
    ReadColour(element, "EditorBGColor", m_editorBGColor);
    ReadColour(element, "GolBGColor", m_golBGColor);
    ReadInt(element, "GridUnits", m_gridUnits);
    ReadInt(element, "SystemUnits", m_systemUnits);
    ReadFloat(element, "SystemUnitsScale", m_systemUnitsScale);
    ReadFloat(element, "MinCenterCameraDistance", m_minCenterCameraDistance);
    ReadFloat(element, "GOLMinCenterCameraDistance", m_GOLMinCenterCameraDistance);
  } else if (name == "SceneOptimize") {
    ReadFlag(element, "HideSmallObjects", m_hideSmallObjects);
    ReadFloat(element, "HideSmallObjectsSize", m_hideSmallObjectsSize);
  } else if (name == "TerrainGridDetail") {
    ReadInt(element, "detail", m_terrainGridDetail);
    ReadColour(element, "lowColor", m_terrainLowColor);
    ReadColour(element, "medColor", m_terrainMedColor);
    ReadColour(element, "highColor", m_terrainHighColor);
  } else if (name == "Shortcut") {
    // Called once for each "Shortcut" element. Their parent "Shortcutmap" has no branch here and
    // is simply walked through.
    LoadShortcut(element);
  } else if (name == "SelectionMap") {
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
      // The entries are attributes, not child elements, with the key in the attribute's name.
      // Assigning by key overwrites an entry already there and leaves entries with other keys in
      // place.
      int key = 0;
      if (ParseSelectionKey(attribute->Name(), key)) m_selectionMap[key] = FromFileText(attribute->Value());
    }
  }

  // A camera record takes its own element and reads the children itself.
  for (const auto& record : m_cameraProperties) {
    // Every element that has not returned above is offered to the records in turn. The first one
    // to answer false ends the search and also keeps LoadTree from visiting the children that
    // record has read.
    if (!record->Load(element)) return false;
  }
  return true;
}

// Builds the whole tree in memory and does not touch the disk. What is written here has to agree
// with Load in element and attribute names; the nesting is free, since LoadTree looks at every
// level.
void CEditorProperties::SaveTo(TiXmlNode* document) const {
  document->LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* config = AddElement(document, "Config");
  // Written as "major.minor"; Load compares only the major part, so raising the minor number keeps
  // existing files readable.
  config->SetAttribute("version",
                       (std::to_string(m_versionMajor) + "." + std::to_string(m_versionMinor)).c_str());

  WriteText(AddElement(config, "WorkingDirectory"), "path", m_workingDirectory);
  WriteInt(AddElement(config, "LastUsedEmulator"), "value", m_lastUsedEmulator);
  WriteText(AddElement(config, "LastDevice"), "value", m_lastDevice);
  WriteInt(AddElement(config, "EditMode"), "value", m_editMode);
  WriteInt(AddElement(config, "GeometryMode"), "value", m_geometryMode);
  WriteFlag(AddElement(config, "InsertPreview"), "value", m_insertPreview);
  WriteDecimal(AddElement(config, "Unit"), "value", m_unit);

  // A grouping element only: Load has no branch for "Snap" and finds the three settings by their
  // own names.
  TiXmlElement* snap = AddElement(config, "Snap");
  WriteFlag(AddElement(snap, "SnapMovement"), "value", m_snapMovement);
  WriteInt(AddElement(snap, "SnapMovementMode"), "value", m_snapMovementMode);
  WriteInt(AddElement(snap, "SnapMovementUnits"), "value", m_snapMovementUnits);

  // The camera start positions are kept as whole numbers.
  WriteInt(AddElement(config, "EditorCameraPosX"), "value", TruncateToInt(m_editorCameraPosX));
  WriteInt(AddElement(config, "GOLEditorCameraPosX"), "value", TruncateToInt(m_GOLEditorCameraPosX));
  WriteInt(AddElement(config, "EditorCameraPosY"), "value", TruncateToInt(m_editorCameraPosY));
  WriteInt(AddElement(config, "GOLEditorCameraPosY"), "value", TruncateToInt(m_GOLEditorCameraPosY));
  WriteInt(AddElement(config, "EditorCameraPosZ"), "value", TruncateToInt(m_editorCameraPosZ));
  WriteInt(AddElement(config, "GOLEditorCameraPosZ"), "value", TruncateToInt(m_GOLEditorCameraPosZ));
  WriteText(AddElement(config, "EditorPerspectiveString"), "value", m_editorPerspectiveString);

  WriteWindow(config, "MainWindow", m_mainWindowPosition, m_mainWindowSize);
  // Written without attributes or children; Load has no branch for this name.
  AddElement(config, "Camera");

  TiXmlElement* levelWindow = AddElement(config, "LevelWindow");
  WriteColour(levelWindow, "activeColor", m_activeColor);
  WriteColour(levelWindow, "inactiveColor", m_inactiveColor);
  WriteInt(levelWindow, "maximizedWindow", m_maximizedWindow);
  // The views become children of "LevelWindow", so that branch of Load must go on letting LoadTree
  // descend.
  WriteView(levelWindow, "FirstWindow", m_firstWindow);
  WriteView(levelWindow, "SecondWindow", m_secondWindow);
  WriteView(levelWindow, "ThirdWindow", m_thirdWindow);
  WriteView(levelWindow, "FourthWindow", m_fourthWindow);

  TiXmlElement* golWindow = WriteWindow(config, "GOLWindow", m_GOLWindowPosition, m_GOLWindowSize);
  WriteText(golWindow, "Selected", m_GOLSelected);
  // This is the form ParseCameraPos splits. The formatted numbers must contain no comma
  // themselves, because "1,5, 2, 3" would be split after the 1.
  golWindow->SetAttribute("CameraPos",
                          (tbx::FormatF(m_GOLCameraPos.X) + ", " + tbx::FormatF(m_GOLCameraPos.Y) + ", " +
                           tbx::FormatF(m_GOLCameraPos.Z))
                              .c_str());
  WriteText(golWindow, "Perspective", m_GOLWindowPerspective);

  WriteWindow(config, "MultiWindow", m_multiWindowPosition, m_multiWindowSize);
  WriteWindow(config, "ScriptWindow", m_scriptWindowPosition, m_scriptWindowSize);
  TiXmlElement* aslWindow = WriteWindow(config, "ASLWindow", m_ASLWindowPosition, m_ASLWindowSize);
  WriteText(aslWindow, "ASLPerspective", m_ASLPerspective);
  WriteWindow(config, "SpawnManagerWindow", m_spawnManagerWindowPosition, m_spawnManagerWindowSize);

  TiXmlElement* options = AddElement(config, "Options");
  WriteFlag(options, "BoxWireframe", m_boxWireframe);
  WriteFlag(options, "CollisionWireframe", m_collisionWireframe);
  WriteFlag(options, "SelectBoundingBox", m_selectBoundingBox);
  WriteFlag(options, "GridHideSmallCells", m_gridHideSmallCells);
  WriteFlag(options, "GridShowFull", m_gridShowFull);
  WriteInt(options, "GridSize", m_gridSize);
  WriteInt(options, "GridCellSize", m_gridCellSize);
  WriteInt(options, "GridGroupSize", m_gridGroupSize);
  WriteFlag(options, "AutolinkWaypoints", m_autolinkWaypoints);
  WriteFlag(options, "ShowAllLinks", m_showAllLinks);
  WriteFlag(options, "ShowWpLineWithDepthTest", m_showWpLineWithDepthTest);
  WriteDecimal(options, "WpLineWithWidth", m_wpLineWithWidth);
  WriteFlag(options, "ShowVisibleLinks", m_showVisibleLinks);
  WriteFlag(options, "DisableMipmaps", m_disableMipmaps);
  WriteFlag(options, "DisableFog", m_disableFog);
  WriteFlag(options, "CenterOnDblClickWndw", m_centerOnDblClickWndw);
  WriteFlag(options, "CenterOnDblClickTree", m_centerOnDblClickTree);
  WriteFlag(options, "ShowMenuOnSelect", m_showMenuOnSelect);
  WriteFlag(options, "RightClickSelect", m_rightClickSelect);
  WriteFlag(options, "AnimateObjects", m_animateObjects);
  WriteFlag(options, "BackupOnSave", m_backupOnSave);
  WriteFlag(options, "AllowForceLevelLoad", m_allowForceLevelLoad);
  WriteFlag(options, "AutoSave", m_autoSave);
  WriteInt(options, "AutoSaveInterval", m_autoSaveInterval);
  WriteInt(options, "RandomScaleOffset", m_randomScaleOffset);
  WriteInt(options, "RandomRotateOffset", m_randomRotateOffset);
  WriteInt(options, "SnapCollisionOffset", m_snapCollisionOffset);
  WriteFlag(options, "UsePvx", m_usePvx);
  WriteFlag(options, "ViewHiddenProperties", m_viewHiddenProperties);
  WriteFlag(options, "ViewSelectionProjection", m_viewSelectionProjection);
  WriteText(options, "CollisionDisplayType", m_collisionDisplayType);
  WriteText(options, "GeometryDisplayType", m_geometryDisplayType);
  WriteText(options, "NavmeshDisplayType", m_navmeshDisplayType);
  WriteColour(options, "EditorBGColor", m_editorBGColor);
  WriteColour(options, "GolBGColor", m_golBGColor);
  WriteInt(options, "GridUnits", m_gridUnits);
  WriteInt(options, "SystemUnits", m_systemUnits);
  WriteDecimal(options, "SystemUnitsScale", m_systemUnitsScale);
  WriteDecimal(options, "MinCenterCameraDistance", m_minCenterCameraDistance);
  WriteDecimal(options, "GOLMinCenterCameraDistance", m_GOLMinCenterCameraDistance);
  // Not settings of the original file: written last, after its own; the live
  // link's port only when it is not the usual one, so that the file of an
  // editor with the usual settings keeps the original's form.
  WriteFlag(options, "OpenNetworkTools", m_openNetworkTools);
  if (m_liveLinkPort != kDefaultLiveLinkPort) WriteInt(options, "LiveLinkPort", m_liveLinkPort);
  // With an empty list the element is left out altogether.
  if (!m_recentLevels.empty()) {
    TiXmlElement* recent = AddElement(config, "RecentLevels");
    // Written from front to back, so the most recent level comes first and gets the same place
    // again on loading.
    for (const wxString& path : m_recentLevels) WriteText(AddElement(recent, "Level"), "path", path);
  }

  TiXmlElement* sceneOptimize = AddElement(config, "SceneOptimize");
  WriteFlag(sceneOptimize, "HideSmallObjects", m_hideSmallObjects);
  WriteDecimal(sceneOptimize, "HideSmallObjectsSize", m_hideSmallObjectsSize);

  TiXmlElement* terrainGrid = AddElement(config, "TerrainGridDetail");
  WriteInt(terrainGrid, "detail", m_terrainGridDetail);
  WriteColour(terrainGrid, "lowColor", m_terrainLowColor);
  WriteColour(terrainGrid, "medColor", m_terrainMedColor);
  WriteColour(terrainGrid, "highColor", m_terrainHighColor);

  SaveShortcuts(AddElement(config, "Shortcutmap"));

  TiXmlElement* selectionMap = AddElement(config, "SelectionMap");
  // Key 7 becomes the attribute "_7" and key -7 becomes "_-7", the forms ParseSelectionKey
  // accepts. Keys in the map are unique, so no attribute overwrites another.
  for (const auto& [key, name] : m_selectionMap)
    WriteText(selectionMap, ("_" + std::to_string(key)).c_str(), name);

  for (const auto& record : m_cameraProperties) record->Save(config);
  // Adds the effects settings to this tree, below "Config". Save calls the same method with null
  // for their separate file.
  m_pEffectsConfig->Save(config);
}

// Moves the path to the front: with A, B, C in the list, adding C gives C, A, B. Paths are
// compared as plain text, so two spellings of one file count as two entries. The path has to be a
// string outside m_recentLevels, because the erase shifts the entries before the insert reads it.
void CEditorProperties::AddRecentLevel(const wxString& path) {
  m_recentLevels.erase(std::remove(m_recentLevels.begin(), m_recentLevels.end(), path), m_recentLevels.end());
  m_recentLevels.insert(m_recentLevels.begin(), path);
  // Cut from the back, where the level opened longest ago stands. Since a known path was removed
  // first, opening it again pushes no other level out.
  if (m_recentLevels.size() > kMaxRecentLevels) m_recentLevels.resize(kMaxRecentLevels);
}

// Writes config.xml and the effects settings independently of each other and returns true only if
// both succeeded. Each failure is logged separately, so the caller need not tell them apart.
bool CEditorProperties::Save() {
  TiXmlDocument document;
  SaveTo(&document);
  const std::string path = ToFileText(m_applicationDirectory) + "/" + kConfigFileName;
  bool saved = false;
  // Tested before anything else, because the file may well be writable and would then be replaced.
  // The flag stays set until the next LoadConfig.
  if (m_keepUnreadableConfig) {
    EditorLogError(wxString::Format(
        "The editor settings are not saved: '%s' could not be read and is kept as it is.",
        FromFileText(path.c_str())));
  } else if (platform::files::Exists(path) && !platform::files::IsWritable(path)) {
    EditorLogError(wxString::Format("The editor settings are not saved: '%s' is read-only.",
                                    FromFileText(path.c_str())));
  } else {
    // Reached for a file that is writable or does not exist yet; the latter is the normal case on
    // a first start.
    saved = SaveDocument(document, path);
    if (!saved)
      EditorLogError(wxString::Format("Cannot save the editor settings to '%s'; the previous file is kept.",
                                      FromFileText(path.c_str())));
  }
  // Done even when config.xml was not saved, so trouble with one file does not cost the changes
  // meant for the other.
  const bool effectsSaved = m_pEffectsConfig->Save(nullptr);
  if (!effectsSaved) {
    // The log manager may not exist, for instance outside its lifetime; the failure then shows
    // only in the return value.
    if (CLogManager* log = CLogManager::GetSingleton())
      log->LogError(
          wxString::Format("Cannot save the effects editor settings to '%s/eff_config.xml'; the "
                           "previous file is kept.",
                           m_pEffectsConfig->GetSettingsFolder()));
  }
  return saved && effectsSaved;
}
