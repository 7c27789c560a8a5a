// Level files: reading a ".lv" document into the level (solution, plug-ins,
// id range, the object tree with its properties, scripts, arrays, curves and
// built-in data), writing the level back with its autosave and backup copies,
// rewriting the plug-in list, and the lock the open level file is held by.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>
#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include "Application.h"
#include "CinematicEditor/CINED_Manager.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/CodeGenerators.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/LevelTextWriter.h"
#include "LevelWindow/LevelWindow.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/LightBuilder.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "NavMeshManager/NavMeshManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ScriptEditor/ScriptWindow.h"
#include "Solution/Solution.h"
#include "TerrainBuilder/Terrain.h"
#include "ToolWindows/SpawnManagerWindow.h"
#include "UndoRedo/UndoManager.h"
#include "Utils/Utils.h"
#include "platform/dialogs.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/process.h"
#include "tbx/io/paths.h"

namespace {

// The level file's format version, and the title the main window shows.
constexpr char kLevelVersion[] = "1.0";
constexpr char kLevelEditorTitle[] = "Z.O.V.U. 2 - Level Editor";
// A level file written shorter than this is suspicious.
constexpr size_t kSmallFileSize = 140;
constexpr char kBackupFolderName[] = "FieldwrightBackupSaves";
// Backups kept per level name in that folder; older ones are removed.
constexpr size_t kBackupsKept = 10;
// Object elements (and content elements) nested deeper than this stop the
// load: the reader recurses once per level.
constexpr int kMaxNesting = 200;

// False while the objects of a load are read; the level canvas draws nothing
// then.
bool sObjectsReady = true;

// The digest that tells a changed level: 64 bits of the level's text. The
// whole text is digested at each load, save and look for changes, so it is
// read sixteen bytes a step, three steps at a time in lanes of their own:
// each step multiplies two words (the bytes mixed with a lane's constant and
// with the lane so far) into 128 bits and folds the halves together. The
// length and the last bytes (read as overlapping words) are mixed in at the
// end. Nothing stores a digest: only digests of one run are compared.
constexpr uint64_t kDigestKey0 = 0xA0761D6478BD642Full;
constexpr uint64_t kDigestKey1 = 0xE7037ED1A0B428DBull;
constexpr uint64_t kDigestKey2 = 0x8EBC6AF09C88C6E3ull;
constexpr uint64_t kDigestKey3 = 0x589965CC75374CC3ull;

inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

template <typename Word>
Word LoadWord(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
}

size_t TextDigest(std::string_view text) {
  const char* at = text.data();
  size_t left = text.size();
  uint64_t lane0 = FoldedProduct(kDigestKey0 ^ left, kDigestKey1);
  if (left > 48) {
    uint64_t lane1 = lane0, lane2 = lane0;
    for (; left > 48; at += 48, left -= 48) {
      lane0 = FoldedProduct(LoadWord<uint64_t>(at) ^ kDigestKey1, LoadWord<uint64_t>(at + 8) ^ lane0);
      lane1 = FoldedProduct(LoadWord<uint64_t>(at + 16) ^ kDigestKey2, LoadWord<uint64_t>(at + 24) ^ lane1);
      lane2 = FoldedProduct(LoadWord<uint64_t>(at + 32) ^ kDigestKey3, LoadWord<uint64_t>(at + 40) ^ lane2);
    }
    lane0 ^= lane1 ^ lane2;
  }
  for (; left > 16; at += 16, left -= 16)
    lane0 = FoldedProduct(LoadWord<uint64_t>(at) ^ kDigestKey1, LoadWord<uint64_t>(at + 8) ^ lane0);
  // The last one to sixteen bytes, every byte in one of the two words.
  uint64_t first = 0;
  uint64_t last = 0;
  if (left >= 8) {
    first = LoadWord<uint64_t>(at);
    last = LoadWord<uint64_t>(at + left - 8);
  } else if (left >= 4) {
    first = LoadWord<uint32_t>(at);
    last = LoadWord<uint32_t>(at + left - 4);
  } else if (left > 0) {
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(at[i])); };
    first = (byte(0) << 16) | (byte(left / 2) << 8) | byte(left - 1);
  }
  const uint64_t tail = FoldedProduct(first ^ kDigestKey1, last ^ lane0);
  return static_cast<size_t>(FoldedProduct(tail ^ kDigestKey2, text.size() ^ kDigestKey1));
}

// UTF-8 to text and back. Nearly every name and value of a level file is
// ASCII, which is taken character for character; anything else goes through
// the UTF-8 converter.
wxString Wx(const char* text) {
  wxString out;
  AssignUtf8Text(out, text);
  return out;
}

std::string LoadSaveUtf8(const wxString& text) {
  std::string out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar c = *it;
    if (!c.IsAscii()) return text.utf8_string();
    out.push_back(static_cast<char>(c.GetValue()));
  }
  return out;
}

// A path as the operating system takes it ("\" and "/" both separate).
std::string LoadSaveSystemPath(const wxString& path) {
  std::string text = path.utf8_string();
  tbx::NormalizeSeparators(text);
  return text;
}

// The n-th attribute's value (0 or 1), whatever it is called; empty when the
// element has fewer.
const char* AttributeValue(const pugi::xml_node& element, int index) {
  pugi::xml_attribute attribute = element.first_attribute();
  for (int i = 0; i < index && attribute; ++i) attribute = attribute.next_attribute();
  return attribute ? attribute.value() : "";
}

// Every text and CDATA child joined: pugixml writes a text holding "]]>" as
// two CDATA sections.
wxString JoinedText(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  return Wx(text.c_str());
}

bool HasTextChild(const pugi::xml_node& element) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return true;
  return false;
}

// The document's bytes as the level file holds them: declaration, tab
// indentation, UTF-8 without byte-order mark.
struct SLevelStringWriter : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// Counts what the printing writes.
struct SCountingWriter : pugi::xml_writer {
  size_t size = 0;
  void write(const void*, size_t count) override { size += count; }
};

std::string DocumentBytes(const pugi::xml_document& document) {
  // Printed twice: first counted, then into a buffer of that size. Growing
  // the buffer as the text comes copies it again and again, and each larger
  // block is fresh memory the system has to map page by page; the counting
  // pass costs a fraction of that.
  SCountingWriter counter;
  document.save(counter, "\t", pugi::format_indent, pugi::encoding_utf8);
  SLevelStringWriter writer;
  writer.bytes.reserve(counter.size);
  document.save(writer, "\t", pugi::format_indent, pugi::encoding_utf8);
  return std::move(writer.bytes);
}

// Why a file call failed, in the system's words ("Permission denied", "No
// space left on device"), from the error code taken right after the call:
// building texts and allocating may change the code.
wxString FileErrorText(int code) {
  const std::string reason = platform::files::GetErrorText(code);
  return reason.empty() ? wxString("unknown reason") : wxString::FromUTF8(reason);
}

// Where in the file the parser gave up, for a file it could read but not
// parse: " at line L, column C of <path>", both counted from 1, the column
// in characters. Empty for a file that could not be read at all.
wxString ParseErrorPlace(const wxString& path, const pugi::xml_parse_result& parsed) {
  if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error ||
      parsed.status == pugi::status_out_of_memory || parsed.status == pugi::status_internal_error)
    return wxString();
  std::ifstream file(LoadSaveSystemPath(path), std::ios::binary);
  int line = 1;
  int column = 1;
  char byte = 0;
  for (ptrdiff_t at = 0; at < parsed.offset && file.get(byte); ++at) {
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
      // UTF-8 continuation bytes belong to the character before them.
      ++column;
    }
  }
  return wxString::Format(" at line %d, column %d of ", line, column) + path;
}

// Replaces the file at path with the bytes; written receives their count.
// On failure, failure receives " (path: reason)".
bool WriteBytes(const std::string& bytes, const wxString& path, size_t& written, wxString& failure) {
  if (!platform::files::ReplaceFile(LoadSaveSystemPath(path), bytes.data(), bytes.size())) {
    const int code = platform::files::GetLastErrorCode();
    failure = " (" + path + ": " + FileErrorText(code) + ")";
    return false;
  }
  written = bytes.size();
  return true;
}

// What the backups of one level file start with: the level's name, then
// eight hex digits of a hash of the file's full path, so that levels of the
// same name in other folders (other projects share the temporary folder)
// keep their own backups: "city_1f2e3d4c_".
std::string BackupPrefix(const std::string& levelName, const std::string& levelFile) {
  uint32_t hash = 2166136261u;  // 32-bit FNV-1a: stable from run to run
  for (const unsigned char byte : levelFile) hash = (hash ^ byte) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(hash));
  return levelName + "_" + hex + "_";
}

// True for a backup of the level file: its prefix (see BackupPrefix), the
// time stamp "YYYY_MM_DD_HH_MM_SS" and ".lv".
bool IsBackupOf(const std::string& file, const std::string& prefix) {
  static constexpr std::string_view kStampForm = "0000_00_00_00_00_00";
  static constexpr std::string_view kExtension = ".lv";
  if (file.size() != prefix.size() + kStampForm.size() + kExtension.size()) return false;
  if (file.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string_view stamp = std::string_view(file).substr(prefix.size(), kStampForm.size());
  for (size_t i = 0; i < kStampForm.size(); ++i)
    if (kStampForm[i] == '_' ? stamp[i] != '_' : (stamp[i] < '0' || stamp[i] > '9')) return false;
  return file.compare(file.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

// Every backup save adds a copy: only the newest ones of each level file are
// kept. The time stamps sort as the saves were made.
void RemoveOldBackups(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> backups;
  platform::files::DirectoryListing listing;
  if (!listing.Open(folder, false)) return;
  platform::files::EntryInfo entry;
  while (listing.Next(entry))
    if (!entry.isDirectory && !entry.isLink && IsBackupOf(entry.name, prefix)) backups.push_back(entry.name);
  listing.Close();
  if (backups.size() <= kBackupsKept) return;
  std::sort(backups.begin(), backups.end());
  for (size_t i = 0; i + kBackupsKept < backups.size(); ++i) {
    const std::string path = folder + "/" + backups[i];
    if (!platform::files::RemoveFile(path)) {
      const int code = platform::files::GetLastErrorCode();
      EditorLogWarning("SAVE : Cannot remove the old backup " + Wx(path.c_str()) + " (" +
                       FileErrorText(code) + ")");
    }
  }
}

// A save killed between writing its new file and renaming it over the
// level file (or its autosave copy) leaves that hidden file beside it (see
// platform::files::ReplaceFile). The editor that opens the level removes
// these, and only these, while it holds the level's lock: another editor
// that has the level open for writing may be saving it right now.
void RemoveInterruptedSaves(const wxString& levelFile, const wxString& autosaveFile) {
  const CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr) return;
  const platform::files::FileHandle lock = solution->GetLevelFileLock();
  if (lock == platform::files::kInvalidFile || !platform::files::LockFile(lock, false)) return;
  for (const wxString& file : {levelFile, autosaveFile}) {
    if (file.empty() || platform::files::RemoveInterruptedReplacements(LoadSaveSystemPath(file))) continue;
    const int code = platform::files::GetLastErrorCode();
    EditorLogWarning("LOAD : Cannot remove what an interrupted save of " + file + " left beside it (" +
                     FileErrorText(code) + ")");
  }
}

CMainApp* GetApp() { return dynamic_cast<CMainApp*>(wxApp::GetInstance()); }

MainWindow* GetMainWindow() {
  CMainApp* app = GetApp();
  return app != nullptr ? app->GetMainWindow() : nullptr;
}

// The object is a group whose "BuiltinGroup" component has its "Export"
// property set: it is written as a group with its own content.
bool IsExportedGroup(const CLevelObject* object) {
  const CGameObjectTemplate* copy = object->GetTemplate();
  if (copy == nullptr) return false;
  // Asked for every object a save writes: the names are made, and their ids
  // found, once.
  static const wxString kExport(L"Export");
  static const wxString kGroupComponent(BUILTIN_GROUP);
  static SStringIdCache exportId;
  static SStringIdCache groupId;
  const CStringManager* strings = CStringManager::GetSingleton();
  const StringId nameId = strings->FindStringOnce(STRING_PROPERTY_NAME, kExport, exportId);
  const StringId componentId = strings->FindStringOnce(STRING_COMPONENT_NAME, kGroupComponent, groupId);
  if (nameId == kNoStringId || componentId == kNoStringId) return false;
  CBaseProperty* exportFlag = copy->FindProperty(nameId, kGroupComponent, componentId);
  if (exportFlag == nullptr || !exportFlag->IsBool()) return false;
  wxString value;
  exportFlag->GetValueString(value);
  return value == L"true";
}

// The index of the object's user in the solution's user list; 0 (none) for
// an object without a "User" property or with a user the list lacks.
int UserIndex(const CLevelObject* object) {
  const CBaseProperty* user = object->GetUserProperty();
  const CSolution* solution = CSolution::GetSingleton();
  if (user == nullptr || solution == nullptr || solution->GetSolutionFile() == nullptr) return 0;
  wxString name;
  user->GetValueString(name);
  const std::vector<wxString>& users = solution->GetSolutionFile()->GetUsers();
  const auto found = std::find(users.begin(), users.end(), name);
  return found == users.end() ? 0 : static_cast<int>(found - users.begin());
}

// The element's "user" and "exportto" attributes into the object's "User"
// and "ExportTo" properties, where it has them.
void ApplyOwnerAttributes(CLevelObject* object, const pugi::xml_node& element) {
  if (CBaseProperty* user = object->GetUserProperty())
    if (const pugi::xml_attribute name = element.attribute("user")) user->SetValueString(Wx(name.value()));
  if (CStringProperty* exportTo = object->GetExportToProperty())
    if (const pugi::xml_attribute value = element.attribute("exportto")) exportTo->SetValueString(Wx(value.value()));
}

// A plug-in name from a level file must name a file of the plug-in folder.
bool IsPlainFileName(const wxString& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == wxString::npos &&
         name.find('\\') == wxString::npos && name.find(':') == wxString::npos;
}

}  // namespace

// ---------------------------------------------------------------------------
// Elements the reader did not understand
//
// A save must not lose what a load could not read: an element of an unknown
// name (or one whose object cannot take it) is reported, and a copy stays
// with the object that held it. The save writes the copy back at the place
// it was read from: in a list of children after the same child object, in
// an object's content after the same sibling element. The copy is the
// element as pugixml read it, so a file in the writer's format comes back
// byte for byte.

namespace {

// One step from an object's content element down to an element: its name,
// its first attribute, and how many earlier siblings share both.
struct SElementStep {
  std::string tag;
  std::string attribute;
  std::string value;
  int ordinal = 0;
};

// What a step matches elements on, as one text: the name and the first
// attribute's name and value (an element without attributes has two empty
// ones; XML names are never empty).
std::string StepKey(std::string_view tag, std::string_view attribute, std::string_view value) {
  std::string key;
  key.reserve(tag.size() + attribute.size() + value.size() + 2);
  key.append(tag).append(1, '\0').append(attribute).append(1, '\0').append(value);
  return key;
}

std::string StepKey(const pugi::xml_node& element) {
  const pugi::xml_attribute first = element.first_attribute();
  return StepKey(element.name(), first ? first.name() : "", first ? first.value() : "");
}

std::string StepKey(const SElementStep& step) { return StepKey(step.tag, step.attribute, step.value); }

// The steps of the elements a load keeps. Each parent's children are counted
// in one pass, the first time one of them is asked for: a file may hold tens
// of thousands of kept elements side by side, and counting the earlier
// siblings of each would take the square of that.
class CStepCounter {
 public:
  SElementStep StepOf(const pugi::xml_node& element) {
    SElementStep step;
    step.tag = element.name();
    if (const pugi::xml_attribute first = element.first_attribute()) {
      step.attribute = first.name();
      step.value = first.value();
    }
    const pugi::xml_node parent = element.parent();
    if (m_counted.insert(parent.internal_object()).second) {
      std::unordered_map<std::string, int> seen;
      for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) m_ordinals[child.internal_object()] = seen[StepKey(child)]++;
    }
    step.ordinal = m_ordinals[element.internal_object()];
    return step;
  }

 private:
  std::unordered_set<const pugi::xml_node_struct*> m_counted;
  std::unordered_map<const pugi::xml_node_struct*, int> m_ordinals;
};

// Where the save puts kept content elements back: each parent's elements
// indexed in one pass by what steps match on, the first time the parent is
// asked for, before anything kept goes into it. The steps were counted on
// the file read, kept elements included; a kept element put back is found
// by its own step, and an element the save wrote by its step less the kept
// elements of its kind before it. For a file in the writer's format that
// finds the element the step was counted on.
class CStepIndex {
 public:
  // The child element the step names; empty when there is none.
  pugi::xml_node Find(const pugi::xml_node& parent, const SElementStep& step) {
    SParent& index = Of(parent);
    const std::string key = StepKey(step);
    int keptBefore = 0;
    if (const auto kept = index.kept.find(key); kept != index.kept.end()) {
      const std::vector<SKept>& list = kept->second;
      const auto at = std::lower_bound(list.begin(), list.end(), step.ordinal,
                                       [](const SKept& entry, int ordinal) { return entry.ordinal < ordinal; });
      if (at != list.end() && at->ordinal == step.ordinal) return at->element;
      keptBefore = static_cast<int>(at - list.begin());
    }
    const auto written = index.written.find(key);
    const int rank = step.ordinal - keptBefore;
    if (written == index.written.end() || rank < 0 || static_cast<size_t>(rank) >= written->second.size())
      return pugi::xml_node();
    return written->second[static_cast<size_t>(rank)];
  }

  // Indexes the parent's elements before a kept one goes into it.
  void Prepare(const pugi::xml_node& parent) { Of(parent); }

  // A kept element put back into the parent, found from now on by its step.
  void AddKept(const pugi::xml_node& parent, const SElementStep& step, const pugi::xml_node& element) {
    std::vector<SKept>& list = Of(parent).kept[StepKey(step)];
    const auto at = std::upper_bound(list.begin(), list.end(), step.ordinal,
                                     [](int ordinal, const SKept& entry) { return ordinal < entry.ordinal; });
    list.insert(at, {step.ordinal, element});
  }

 private:
  struct SKept {
    int ordinal;
    pugi::xml_node element;
  };
  struct SParent {
    std::unordered_map<std::string, std::vector<pugi::xml_node>> written;
    std::unordered_map<std::string, std::vector<SKept>> kept;
  };

  SParent& Of(const pugi::xml_node& parent) {
    const auto [found, added] = m_parents.try_emplace(parent.internal_object());
    if (added)
      for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) found->second.written[StepKey(child)].push_back(child);
    return found->second;
  }

  std::unordered_map<const pugi::xml_node_struct*, SParent> m_parents;
};

// The element that holds an object's properties: "object", or "groupobject"
// for an exported group.
bool IsContentElement(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  return name == "object" || name == "groupobject";
}

}  // namespace

struct SUnreadElements {
  // An element of the object's list of children, read after the child
  // `after` (null: before every child).
  // Top-level elements of a file whose root has an element of its own (an
  // object of the IS_ROOT template) stand beside that element instead.
  enum EPlace { AMONG_CHILDREN, BEFORE_ROOT, AFTER_ROOT };
  struct SInList {
    const CLevelObject* after;
    EPlace place;
    pugi::xml_node element;
  };
  // An element of the object's content: below the content element along
  // `path`, after the sibling `after` unless it came first.
  struct SInContent {
    std::vector<SElementStep> path;
    bool first = false;
    SElementStep after;
    // The element's own step, for a later kept element that follows it.
    SElementStep step;
    pugi::xml_node element;
  };
  // The object's whole element as read, when the library held no template
  // of its name: written back unchanged, so that a library mended later
  // finds the object again.
  pugi::xml_node whole;
  // Holds the copies.
  pugi::xml_document store;
  std::vector<SInList> inList;
  std::vector<SInContent> inContent;
};

void SUnreadElementsDeleter::operator()(SUnreadElements* unread) const { delete unread; }

SUnreadElements& CLevelObject::KeepUnreadElements() {
  if (!m_pUnread) m_pUnread.reset(new SUnreadElements);
  return *m_pUnread;
}

// A name the file gives (a property's or a component's) as text, with its id
// in the string table once the table is found to hold it: a level repeats a
// few names for every object, and each is converted and looked up once.
struct SLevelReadName {
  wxString text;
  mutable StringId id = kNoStringId;
};

namespace {

// An "object" element of the library's IS_ROOT template: the level's root.
bool IsRootElement(const pugi::xml_node& element) {
  if (std::string_view(element.name()) != "object") return false;
  const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  const CGameObjectTemplate* found =
      library != nullptr ? library->FindTemplate(Wx(element.attribute("name").value())) : nullptr;
  return found != nullptr && found->IsRoot();
}

// A name of the tables below with its bytes, and the name read after it the
// last time: objects of a level repeat their names in the same order, so the
// next name is mostly known before it is looked up.
struct SReadNameEntry {
  SLevelReadName name;
  const std::string* bytes = nullptr;
  SReadNameEntry* next = nullptr;
};

struct SReadNameTable {
  std::unordered_map<std::string, SReadNameEntry> entries;
  SReadNameEntry* last = nullptr;
};

// What a load learns about the file once and asks again for every kept
// element. Only one level is read at a time; it is emptied before and after
// each read, as node addresses mean nothing beyond their document.
struct SReadIndex {
  CStepCounter steps;
  // The top-level list whose elements' places are known, and those places.
  const pugi::xml_node_struct* placedList = nullptr;
  std::unordered_map<const pugi::xml_node_struct*, SUnreadElements::EPlace> places;
  // Property and component names as read so far.
  SReadNameTable names;
  SReadNameTable components;
  // The value being read, its storage kept from one property to the next.
  wxString value;
  // The last template name and object name read: objects of one template
  // follow each other, mostly under the template's name.
  struct SLastText {
    std::string bytes;
    wxString text;
  };
  SLastText templateName;
  SLastText objectName;
};
SReadIndex sReadIndex;

// The text of an attribute value, converted only when it differs from the
// last one read into the same place.
const wxString& RepeatedText(SReadIndex::SLastText& last, const char* bytes) {
  if (last.bytes != bytes) {
    last.bytes = bytes;
    AssignUtf8Text(last.text, bytes);
  }
  return last.text;
}

// What an object element says of the object itself: the values of its first
// attributes of each name, "" for a missing one.
struct SObjectAttributes {
  const char* name = "";
  const char* editorName = "";
  const char* layer = "";
};

// The attributes in one pass: an object element has each of them, and
// looking them up one by one compares the names again for each.
SObjectAttributes ReadObjectAttributes(const pugi::xml_node& element) {
  SObjectAttributes found;
  bool name = false;
  bool editorName = false;
  bool layer = false;
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
    const char* key = attribute.name();
    if (!name && std::strcmp(key, "name") == 0) {
      found.name = attribute.value();
      name = true;
    } else if (!editorName && std::strcmp(key, "editorname") == 0) {
      found.editorName = attribute.value();
      editorName = true;
    } else if (!layer && std::strcmp(key, "layer") == 0) {
      found.layer = attribute.value();
      layer = true;
    }
  }
  return found;
}

// The entry of a name in one of the tables above; its address stays while
// the table grows.
const SLevelReadName& ReadName(SReadNameTable& table, const char* name) {
  SReadNameEntry* entry = table.last != nullptr ? table.last->next : nullptr;
  if (entry == nullptr || std::strcmp(entry->bytes->c_str(), name) != 0) {
    const auto [found, added] = table.entries.try_emplace(name);
    entry = &found->second;
    if (added) {
      entry->bytes = &found->first;
      AssignUtf8Text(entry->name.text, name);
    }
    if (table.last != nullptr) table.last->next = entry;
  }
  table.last = entry;
  return entry->name;
}

// The name's id in the category; kNoStringId for an empty name and while the
// table does not hold it (asked again next time: it may be added meanwhile).
StringId ReadNameId(const SLevelReadName& name, int category) {
  if (name.id == kNoStringId && !name.text.empty())
    name.id = CStringManager::GetSingleton()->FindString(category, name.text);
  return name.id;
}

// The component of properties outside any "component" element.
const SLevelReadName kNoReadComponent;

// Where an element of the parent's list stood: among the children, or, at
// the top of a file whose root has an element, before or after the first
// such element. The places of the whole list are found in one pass.
SUnreadElements::EPlace PlaceOf(const CLevelObject* parent, const pugi::xml_node& element) {
  const pugi::xml_node list = element.parent();
  if (!parent->IsRoot() || std::string_view(list.name()) != "objects") return SUnreadElements::AMONG_CHILDREN;
  if (sReadIndex.placedList != list.internal_object()) {
    sReadIndex.placedList = list.internal_object();
    sReadIndex.places.clear();
    pugi::xml_node rootElement;
    for (pugi::xml_node sibling = list.first_child(); sibling && !rootElement; sibling = sibling.next_sibling())
      if (IsRootElement(sibling)) rootElement = sibling;
    SUnreadElements::EPlace place = rootElement ? SUnreadElements::BEFORE_ROOT : SUnreadElements::AMONG_CHILDREN;
    for (pugi::xml_node sibling = list.first_child(); sibling; sibling = sibling.next_sibling()) {
      if (sibling == rootElement)
        place = SUnreadElements::AFTER_ROOT;
      else
        sReadIndex.places[sibling.internal_object()] = place;
    }
  }
  const auto found = sReadIndex.places.find(element.internal_object());
  return found != sReadIndex.places.end() ? found->second : SUnreadElements::AMONG_CHILDREN;
}

// The element stood in the parent's list of children, after the children
// read so far.
void KeepUnreadInList(CLevelObject* parent, const pugi::xml_node& element) {
  const SUnreadElements::EPlace place = PlaceOf(parent, element);
  SUnreadElements& unread = parent->KeepUnreadElements();
  const CLevelObject::ChildList& children = parent->GetChildren();
  unread.inList.push_back({children.empty() ? nullptr : children.back(), place, unread.store.append_copy(element)});
}

// The root is written as an element of its own, its children inside it.
bool HasRootElement(const CLevelObject* root) {
  const CGameObjectTemplate* copy = root->GetTemplate();
  return root->IsRoot() && copy != nullptr && copy->IsRoot() && !copy->IsDontSave();
}

// The top-level elements kept beside the root's element go back beside it.
void RestoreBesideRoot(const CLevelObject* root, pugi::xml_node& objects, const pugi::xml_node& rootElement) {
  const SUnreadElements* unread = root->GetUnreadElements();
  if (unread == nullptr) return;
  for (const SUnreadElements::SInList& kept : unread->inList) {
    if (kept.place == SUnreadElements::BEFORE_ROOT)
      objects.insert_copy_before(kept.element, rootElement);
    else if (kept.place == SUnreadElements::AFTER_ROOT)
      objects.append_copy(kept.element);
  }
}

// The element stood in the object's content, or deeper inside it.
void KeepUnreadInContent(CLevelObject* object, const pugi::xml_node& element) {
  SUnreadElements::SInContent kept;
  for (pugi::xml_node parent = element.parent(); parent && !IsContentElement(parent); parent = parent.parent())
    kept.path.insert(kept.path.begin(), sReadIndex.steps.StepOf(parent));
  pugi::xml_node before = element.previous_sibling();
  while (before && before.type() != pugi::node_element) before = before.previous_sibling();
  kept.first = !before;
  if (before) kept.after = sReadIndex.steps.StepOf(before);
  kept.step = sReadIndex.steps.StepOf(element);
  SUnreadElements& unread = object->KeepUnreadElements();
  kept.element = unread.store.append_copy(element);
  unread.inContent.push_back(std::move(kept));
}

// An object read from the root template's element hands what it kept to the
// root, which stands for it.
void HandOverUnread(const CLevelObject& from, CLevelObject& to) {
  const SUnreadElements* source = from.GetUnreadElements();
  if (source == nullptr || &from == &to) return;
  SUnreadElements& target = to.KeepUnreadElements();
  for (SUnreadElements::SInList kept : source->inList) {
    kept.element = target.store.append_copy(kept.element);
    target.inList.push_back(kept);
  }
  for (SUnreadElements::SInContent kept : source->inContent) {
    kept.element = target.store.append_copy(kept.element);
    target.inContent.push_back(std::move(kept));
  }
}

// Puts the kept content elements back into the content element the save
// built, in the order they were read (so one kept element can follow
// another). An element whose parent is no longer written goes to the end of
// the content, where the next load finds and keeps it again.
void RestoreUnreadContent(const CLevelObject* object, pugi::xml_node& content) {
  const SUnreadElements* unread = object->GetUnreadElements();
  if (unread == nullptr) return;
  CStepIndex index;
  index.Prepare(content);
  for (const SUnreadElements::SInContent& kept : unread->inContent) {
    pugi::xml_node parent = content;
    for (const SElementStep& step : kept.path) {
      parent = index.Find(parent, step);
      if (!parent) break;
    }
    if (!parent) {
      content.append_copy(kept.element);
      continue;
    }
    index.Prepare(parent);
    pugi::xml_node copy;
    if (kept.first) {
      copy = parent.prepend_copy(kept.element);
    } else if (const pugi::xml_node anchor = index.Find(parent, kept.after)) {
      copy = parent.insert_copy_after(kept.element, anchor);
    } else {
      copy = parent.append_copy(kept.element);
    }
    index.AddKept(parent, kept.step, copy);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The root's template

bool CLevelObject::TakeRootTemplate(CGameObjectTemplate* libraryTemplate) {
  if (!m_root || libraryTemplate == nullptr || m_pTemplate != nullptr) return false;
  TakeTemplateCopy(libraryTemplate, nullptr);
  return m_pTemplate != nullptr;
}

bool CLevelManager::SetRootTemplate(CGameObjectTemplate* rootTemplate) {
  return rootTemplate != nullptr && CreateRoot()->TakeRootTemplate(rootTemplate);
}

bool CLevelManager::IsObjectsReady() { return sObjectsReady; }

// ---------------------------------------------------------------------------
// The level-file lock

void CLevelManager::LockLevelFile() {
  CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr || solution->GetLevelFileLock() != platform::files::kInvalidFile || m_levelFile.empty())
    return;
  const platform::files::FileHandle file =
      platform::files::OpenFile(LoadSaveSystemPath(m_levelFile), platform::files::kOpenRead);
  if (file == platform::files::kInvalidFile) return;
  // Another editor that holds the file for writing keeps this lock from
  // being taken; the handle is held all the same.
  platform::files::LockFile(file, false);
  solution->SetLevelFileLock(file);
}

void CLevelManager::UnlockLevelFile(bool autosave) {
  // The objects a cinematic plays are written where they stand without it.
  if (CCINED_Manager* cinematic = CCINED_Manager::GetSingleton()) cinematic->RestoreObjects();
  // What the open editing windows hold reaches the level before it is
  // written: the script window's pages (a page that does not compile is
  // reported, not refused) and the open spawn manager's waves. An autosave
  // comes unasked, in the middle of the user's typing: it reports without
  // turning the script window to the failing page.
  if (auto* window = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance())) {
    if (CScriptWindow* scripts = window->GetScriptWindow()) {
      scripts->CheckScripts(true, autosave);
      scripts->SaveScripts(false);
    }
    if (CSpawnManagerWindow* spawns = window->GetSpawnManagerWindow()) spawns->Commit();
  }
  CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr) return;
  if (const CSolutionFile* file = solution->GetSolutionFile()) {
    const std::string folder = LoadSaveSystemPath(GetLevelPath());
    if (!folder.empty()) {
      const wxString& tmpFolder = file->GetLevelTmpDirectory();
      if (!tmpFolder.empty()) {
        if (IsSafeRelativePath(tmpFolder))
          platform::files::MakeDirectories(folder + "/" + LoadSaveSystemPath(tmpFolder));
        else
          EditorLogError("SAVE : The solution's level temp folder \"" + tmpFolder +
                         "\" is refused: it must be a relative path inside the level folder, without \"..\"!!!");
      }
      const std::vector<wxString>& users = file->GetUsers();
      for (size_t i = 1; i < users.size(); ++i)
        if (IsPlainFileName(users[i])) platform::files::MakeDirectories(folder + "/" + LoadSaveSystemPath(users[i]));
    }
  }
  ReleaseLevelFileLock();
}

void CLevelManager::ReleaseLevelFileLock() {
  CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr || solution->GetLevelFileLock() == platform::files::kInvalidFile) return;
  platform::files::CloseFile(solution->GetLevelFileLock());
  solution->SetLevelFileLock(platform::files::kInvalidFile);
}

// ---------------------------------------------------------------------------
// Loading

// The bytes of a level file read whole, for pugixml to parse in place: the
// document it makes points into them. A level of many thousand objects is
// megabytes of text; a file of a few large pages is read into a block that
// starts on one and asks for large pages, so that reading it faults a few of
// them rather than every 4 KiB of it.
class CLevelFileBytes {
 public:
  CLevelFileBytes() = default;
  ~CLevelFileBytes() { Release(); }
  CLevelFileBytes(const CLevelFileBytes&) = delete;
  CLevelFileBytes& operator=(const CLevelFileBytes&) = delete;

  // Parses the file into the document, with what pugixml's load_file reports
  // for the same file, its failures to open or read it included.
  pugi::xml_parse_result Parse(const std::string& path, pugi::xml_document& document) {
    pugi::xml_parse_result parsed;
    parsed.status = Read(path);
    if (parsed.status != pugi::status_ok) {
      document.reset();
      return parsed;
    }
    // load_file parses the bytes it read with a terminating zero after
    // them, except a text it converts from Latin-1: that one goes without.
    // The conversion leaves the bytes as they were, so they are parsed
    // again in that case, and what the parse reports (the place of an
    // error included) is what load_file would report.
    parsed = document.load_buffer_inplace(m_pBytes, m_size + 1, pugi::parse_default, pugi::encoding_auto);
    if (parsed.encoding == pugi::encoding_latin1)
      parsed = document.load_buffer_inplace(m_pBytes, m_size, pugi::parse_default, pugi::encoding_auto);
    return parsed;
  }

 private:
  pugi::xml_parse_status Read(const std::string& path) {
    Release();
    int64_t size = 0;
    const platform::files::FileHandle file =
        platform::files::OpenFile(path, platform::files::kOpenRead, size);
    // A folder opens for load_file, which then fails to read it.
    if (file == platform::files::kInvalidFile)
      return platform::files::IsDirectory(path) ? pugi::status_io_error : pugi::status_file_not_found;
    if (size < 0) {
      platform::files::CloseFile(file);
      return pugi::status_io_error;
    }
    if (static_cast<uint64_t>(size) > SIZE_MAX - 2 * platform::files::kLargePageSize) {
      platform::files::CloseFile(file);
      return pugi::status_out_of_memory;
    }
    const size_t length = static_cast<size_t>(size);
    size_t capacity = length + 1;
    m_alignment = alignof(std::max_align_t);
    if (capacity >= 2 * platform::files::kLargePageSize) {
      m_alignment = platform::files::kLargePageSize;
      capacity = (capacity + m_alignment - 1) & ~(m_alignment - 1);
    }
    m_pBytes = static_cast<char*>(::operator new (capacity, std::align_val_t{m_alignment}, std::nothrow));
    if (m_pBytes == nullptr) {
      platform::files::CloseFile(file);
      return pugi::status_out_of_memory;
    }
    if (m_alignment == platform::files::kLargePageSize) platform::files::AdviseLargePages(m_pBytes, capacity);
    const int64_t read = length > 0 ? platform::files::ReadFileAt(file, m_pBytes, length, 0) : 0;
    platform::files::CloseFile(file);
    if (read != size) return pugi::status_io_error;
    m_pBytes[length] = '\0';
    m_size = length;
    return pugi::status_ok;
  }

  void Release() {
    if (m_pBytes != nullptr) ::operator delete (m_pBytes, std::align_val_t{m_alignment});
    m_pBytes = nullptr;
    m_size = 0;
  }

  char* m_pBytes = nullptr;
  size_t m_size = 0;
  size_t m_alignment = alignof(std::max_align_t);
};

bool CLevelManager::ParseLevelFile(CLevelFileBytes& bytes, pugi::xml_document& document,
                                   pugi::xml_node& level) const {
  return ParseLevelFile(m_levelFile, bytes, document, level);
}

bool CLevelManager::ParseLevelFile(const wxString& path, CLevelFileBytes& bytes, pugi::xml_document& document,
                                   pugi::xml_node& level) {
  const pugi::xml_parse_result parsed = bytes.Parse(LoadSaveSystemPath(path), document);
  if (!parsed) {
    EditorLogError("LOAD : CANNOT OPEN FILE " + wxFileName(path).GetFullName() + " !!! " +
                   Wx(parsed.description()) + ParseErrorPlace(path, parsed));
    return false;
  }
  level = document.child("level");
  if (!level) {
    EditorLogError("LOAD : CANNOT FIND 'LEVEL' TAG!!!");
    return false;
  }
  const pugi::xml_node version = level.child("version");
  if (!version) {
    EditorLogError("LOAD : CANNOT FIND 'VERSION' TAG!!!");
    return false;
  }
  if (std::string(version.attribute("value").value()) != kLevelVersion) {
    EditorLogError("LOAD : FILE VERSION MISMATCH!!!");
    return false;
  }
  if (!level.child("solution")) {
    EditorLogError("LOAD : CANNOT FIND 'SOLUTION' TAG!!!");
    return false;
  }
  return true;
}

namespace {

// While a level's objects load, the engine's driver compiles no shader by
// force: the objects' materials share a handful of programs, which the
// first frame compiles, and each forced commit draws a degenerate triangle
// for every technique of every object's material.
class CScopedLoadWithoutForcedShaders {
 public:
  CScopedLoadWithoutForcedShaders() {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    m_driver = device ? device->GetVideoDriver() : nullptr;
    if (m_driver && m_driver->getOption(orvane::video::EVDO_FORCE_COMMIT_SHADER))
      m_driver->setOption(orvane::video::EVDO_FORCE_COMMIT_SHADER, false);
    else
      m_driver = nullptr;
  }
  ~CScopedLoadWithoutForcedShaders() {
    if (m_driver) m_driver->setOption(orvane::video::EVDO_FORCE_COMMIT_SHADER, true);
  }
  CScopedLoadWithoutForcedShaders(const CScopedLoadWithoutForcedShaders&) = delete;
  CScopedLoadWithoutForcedShaders& operator=(const CScopedLoadWithoutForcedShaders&) = delete;

 private:
  orvane::video::IVideoDriver* m_driver = nullptr;
};

}  // namespace

bool CLevelManager::Load(bool exportMode) {
  CUndoManager* undo = CUndoManager::GetSingleton();
  if (undo != nullptr) undo->SetEnabled(false);
  ClearLevel();
  const wxString levelFile = m_levelFile;
  LockLevelFile();
  RemoveInterruptedSaves(levelFile, GetLevelPath() + "/" + GetLevelName() + ".autosave");
  GetEditorFileSystem()->changeWorkingDirectoryTo(LoadSaveSystemPath(GetLevelPath()).c_str());

  bool loaded = false;
  {
    const CScopedLoadWithoutForcedShaders shadersAtTheFirstFrame;
    loaded = ReadLevel(exportMode);
  }

  if (m_pProgress != nullptr) {
    m_pProgress->Destroy();
    m_pProgress = nullptr;
  }
  if (undo != nullptr) undo->SetEnabled(true);
  m_exportMode = false;
  sObjectsReady = true;
  // A level without one of its fragments must never be saved over the
  // real one: it is not kept, and the editor closes.
  const bool fragmentMissing = loaded && m_fragmentMissing;
  if (fragmentMissing) LeaveForMissingFragment();
  if (!loaded || fragmentMissing) {
    // What was read before the load stopped goes; an empty level under the
    // file's name would be written over the file by the next save or
    // autosave.
    ClearLevel();
    ClearLevelPath();
    // The empty level has its root, as a level after a load always has:
    // clearing drops a root that took the root template.
    CreateRoot();
    EditorLogError("LOAD : The level " + levelFile +
                   " was not loaded; the empty level has no file name, so saving cannot replace the file.");
    return false;
  }
  // The next save's text is about as long as the file read: its buffer is
  // reserved at once rather than grown by copies.
  if (const CSolution* solution = CSolution::GetSingleton())
    if (solution->GetLevelFileLock() != platform::files::kInvalidFile)
      if (const int64_t size = platform::files::GetFileSize(solution->GetLevelFileLock()); size > 0)
        m_lastLevelTextSize = static_cast<size_t>(size);
  if (MainWindow* window = GetMainWindow()) {
    if (!exportMode) {
      window->SetTitle(BuildWindowTitle());
      window->RebuildLaunchMenu();
    }
  }
  if (m_pObjectsExplorer) m_pObjectsExplorer->ShowLevel();
  // The loaded nodes are all shown: the active viewport's switches say
  // which stay so.
  const CMainApp* app = GetApp();
  // The level is open in this editor until it is let go properly.
  if ((app == nullptr || (!app->IsBatchMode() && !app->IsExportBatchStreaming())) && !GetLevelName().empty()) {
    SaveLevelState("opened");
    // Reopen finds it again after a restart.
    if (CEditorProperties* settings = CEditorProperties::GetSingleton(); settings != nullptr && !exportMode)
      settings->AddRecentLevel(m_levelFile);
  }
  if (!exportMode && (app == nullptr || (!app->IsBatchMode() && !app->IsExportBatchStreaming())))
    ApplyActiveDisplaySwitches();
  CNavMeshManager::GetInstance()->LoadLevelTiles(exportMode);
  CDynamicOcclusionBuilder::GetInstance()->LoadLevelOccluders(exportMode);
  MarkUnmodified();
  return true;
}

wxString CLevelManager::BuildWindowTitle() const {
  return wxString(kLevelEditorTitle) + " - " + kEditorVersion + " - opened level: " + GetLevelName();
}

void CLevelManager::ShowLoadProgress(int percent, const wxString& message) {
  if (m_pProgress != nullptr) m_pProgress->Update(percent, message);
}

bool CLevelManager::ReadLevel(bool exportMode) {
  CLevelFileBytes bytes;
  pugi::xml_document document;
  pugi::xml_node level;
  if (!ParseLevelFile(bytes, document, level)) return false;

  MainWindow* window = GetMainWindow();
  const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (window != nullptr && loop != nullptr && loop->IsRunning())
    m_pProgress = new wxProgressDialog("Loading level...", "Loading solution...", 100, window,
                                       wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                           wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME);

  CSolution* solution = CSolution::GetSingleton();
  const wxString solutionName = Wx(level.child("solution").attribute("name").value());
  if (!solutionName.empty() && solution != nullptr) {
    wxFileName solutionFile(wxString::FromUTF8(LoadSaveSystemPath(solutionName)));
    solutionFile.MakeAbsolute(GetLevelPath());
    solution->OpenIfDifferent(solutionFile.GetFullPath());
  }

  // The list belongs to this level: the previous level's names go.
  m_pluginNames.clear();
  if (const pugi::xml_node plugins = level.child("plugins")) {
    ReadPluginList(plugins, m_pluginNames);
    LoadPluginLibraries();
  }

  ApplyLevelIdRange();
  SetStringLibraryName(wxString());

  const pugi::xml_node objects = level.child("objects");
  if (!objects) {
    EditorLogError("LOAD : CANNOT FIND 'OBJECTS' TAG!!!");
    return false;
  }

  m_objectsById.clear();
  m_sharedIds.clear();
  m_exportMode = exportMode;
  CreateRoot();
  m_objectsById[m_pRoot->GetId()] = m_pRoot;
  m_loadedCount = 0;
  m_loadDepth = 0;
  m_loadFailed = false;
  m_fragmentMissing = false;
  m_damagedFragments.clear();
  sObjectsReady = false;

  sReadIndex = SReadIndex();
  {
    // The level's instances of one model share their lightmap measurements:
    // nothing edits vertex data while the objects are read.
    const CLightBuilder::CSharedMeasurements sharedMeasurements(CLightBuilder::GetSingleton());
    ReadObjects(m_pRoot, objects, false);
  }
  sReadIndex = SReadIndex();
  if (m_loadFailed) return false;

  if (CGameObjectsManager* objectsManager = CGameObjectsManager::GetSingleton()) {
    SetRootTemplate(objectsManager->GetRootTemplate());
    objectsManager->LinkTemplates();
  }
  sObjectsReady = true;
  ShowLoadProgress(85, "Populating and sorting object tree...");
  AttachAllBuiltinObjects(m_pRoot);
  // The view states of an interactive load; the objects tree is filled from
  // them afterwards.
  if (!exportMode) LoadLevelInfo();
  ShowLoadProgress(92, "Load level's paths...");
  RefreshLinks(nullptr);
  ShowLoadProgress(95, "Load strings...");
  if (!GetStringLibraryName().empty()) {
    // A relative name is the level folder's, as the level's other files are.
    wxFileName strings(wxString::FromUTF8(SystemFilePath(GetStringLibraryName())));
    if (strings.IsRelative()) strings.MakeAbsolute(GetLevelPath());
    if (CGameObjectsManager* objectsManager = CGameObjectsManager::GetSingleton())
      objectsManager->LoadStringLibrary(strings.GetFullPath());
  }
  // Export runs leave the lighting data alone.
  const CMainApp* app = GetApp();
  if (app == nullptr || !app->IsBatchMode()) {
    ShowLoadProgress(98, "Load LightInfo...");
    if (CLightBuilder* lights = CLightBuilder::GetSingleton()) {
      lights->LoadSettings(GetLevelName() + "_LightBuilder.xml");
      lights->LoadLightInfo((GetLevelName() + "_LightInfo.xml").utf8_string());
      bool applied = false;
      lights->ApplyLightmaps(GetRoot(), &applied);
      if (applied)
        if (const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
          SetUseLightmap(device->GetVideoDriver(), true);
    }
  }
  ShowLoadProgress(100, "Done.");
  return true;
}

void CLevelManager::ApplyLevelIdRange() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const CSolution* solution = CSolution::GetSingleton();
  if (settings == nullptr || solution == nullptr || solution->GetSolutionFile() == nullptr) return;
  const CSolutionFile* file = solution->GetSolutionFile();
  const std::string levelPath = platform::files::MakeAbsolutePath(LoadSaveSystemPath(m_levelFile));
  for (const SSolutionLevel& entry : file->GetLevels()) {
    const wxString path = file->GetSolutionFolder() + "\\" + entry.location + "\\" + entry.name + ".lv";
    if (platform::files::MakeAbsolutePath(LoadSaveSystemPath(path)) != levelPath) continue;
    settings->SetIdRangeMin(settings->GetConfiguredIdMin() + entry.baseId);
    settings->SetIdRangeMax(settings->GetConfiguredIdMax() + entry.baseId);
    m_nextObjectId = settings->GetIdRangeMin();
  }
}

void CLevelManager::ReadPluginList(const pugi::xml_node& plugins, std::vector<wxString>& names) {
  for (pugi::xml_node plugin = plugins.child("plugin"); plugin; plugin = plugin.next_sibling("plugin")) {
    const wxString name = Wx(plugin.attribute("name").value());
    if (!IsPlainFileName(name)) {
      EditorLogError("LOAD : Plug-in name \"" + name +
                     "\" refused: a plug-in is named by its file name in the plugins folder!!!");
      continue;
    }
    names.push_back(name);
  }
}

void CLevelManager::LoadPluginLibraries() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const wxString folder = settings != nullptr ? settings->GetApplicationDirectory() : wxString(".");
  for (const wxString& name : m_pluginNames)
    m_pluginModules.push_back(platform::modules::LoadModule(LoadSaveSystemPath(folder + "/plugins/" + name)));
}

void CLevelManager::UnloadPluginLibraries() {
  for (void* module : m_pluginModules) platform::modules::UnloadModule(module);
  m_pluginModules.clear();
}

void CLevelManager::LoadPlugins() {
  // The lock is taken afresh for the read and given back as it was found.
  const CSolution* lockOwner = CSolution::GetSingleton();
  const bool wasLocked =
      lockOwner != nullptr && lockOwner->GetLevelFileLock() != platform::files::kInvalidFile;
  ReleaseLevelFileLock();
  LockLevelFile();
  GetEditorFileSystem()->changeWorkingDirectoryTo(LoadSaveSystemPath(GetLevelPath()).c_str());
  CLevelFileBytes bytes;
  pugi::xml_document document;
  pugi::xml_node level;
  if (ParseLevelFile(bytes, document, level)) {
    m_pluginNames.clear();
    if (const pugi::xml_node plugins = level.child("plugins")) ReadPluginList(plugins, m_pluginNames);
  }
  if (!wasLocked) ReleaseLevelFileLock();
}

namespace {

// A read handle on a level file with a shared advisory lock, as the open
// level's file is held, for the length of one read or rewrite.
class CSharedLevelFileLock {
 public:
  explicit CSharedLevelFileLock(const std::string& path)
      : m_file(platform::files::OpenFile(path, platform::files::kOpenRead)) {
    if (m_file != platform::files::kInvalidFile) platform::files::LockFile(m_file, false);
  }
  ~CSharedLevelFileLock() {
    if (m_file != platform::files::kInvalidFile) platform::files::CloseFile(m_file);
  }
  CSharedLevelFileLock(const CSharedLevelFileLock&) = delete;
  CSharedLevelFileLock& operator=(const CSharedLevelFileLock&) = delete;

 private:
  platform::files::FileHandle m_file;
};

}  // namespace

bool CLevelManager::LoadPlugins(const wxString& path, std::vector<wxString>& names) const {
  const CSharedLevelFileLock lock(LoadSaveSystemPath(path));
  CLevelFileBytes bytes;
  pugi::xml_document document;
  pugi::xml_node level;
  if (!ParseLevelFile(path, bytes, document, level)) return false;
  std::vector<wxString> read;
  if (const pugi::xml_node plugins = level.child("plugins")) ReadPluginList(plugins, read);
  names = std::move(read);
  return true;
}

void CLevelManager::ReadObjects(CLevelObject* parent, const pugi::xml_node& element, bool inFragment) {
  if (m_loadFailed) return;
  if (++m_loadDepth > kMaxNesting) {
    EditorLogError(wxString::Format("LOAD : Objects nested deeper than %d levels!!!", kMaxNesting));
    m_loadFailed = true;
  } else {
    for (pugi::xml_node child = element.first_child(); child && !m_loadFailed; child = child.next_sibling())
      if (child.type() == pugi::node_element) LoadObject(parent, child, inFragment);
  }
  --m_loadDepth;
}

void CLevelManager::RaiseNextIdPast(int id) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  if (id >= const_cast<CEditorProperties*>(settings)->GetIdRangeMin() &&
      id <= const_cast<CEditorProperties*>(settings)->GetIdRangeMax())
    m_nextObjectId = std::max(m_nextObjectId, id + 1);
}

bool CLevelManager::LoadFragment(CLevelObject* object, const pugi::xml_node& element, bool inFragment) {
  // Inside its fragment the owner's own element points nowhere.
  if (inFragment) return false;
  ApplyOwnerAttributes(object, element);
  // Nearly every object has no file of its own: the mark is looked at first.
  if (std::string_view(element.attribute("hasfile").value()) != "T") return false;
  const wxString user = Wx(element.attribute("user").value());
  const wxString id = Wx(element.attribute("id").value());
  if (id.empty()) return false;
  wxString path, reason;
  if (!GetFragmentPath(user, id, path, reason)) {
    EditorLogError("LOAD : The fragment file of object " + id + " is refused: " + reason + "!!!");
    return false;
  }
  pugi::xml_document fragment;
  const pugi::xml_parse_result parsed =
      fragment.load_file(LoadSaveSystemPath(path).c_str(), pugi::parse_default, pugi::encoding_auto);
  if (parsed) {
    ReadObjects(object, fragment.child("level_fragment"), true);
    return true;
  }
  wxString message = "LOAD : CANNOT OPEN SUB LEVEL FILE " + path + " !!! " + Wx(parsed.description());
  if (parsed.status != pugi::status_file_not_found) {
    // A damaged file may still be mended by hand: the save leaves it, and
    // the object keeps the id that names it.
    EditorLogError(message);
    int number = 0;
    if (object->GetId() < 0 && AsciiToInt(LoadSaveUtf8(id), number)) object->SetId(number);
    m_damagedFragments[object] = path;
    return false;
  }
  message += ".  Ask " + user +
             " To Commit it to SVN ! Editor will EXIT to prevent lost of data, and ALL Export Will Fail!";
  EditorLogError(message);
  platform::dialogs::MessageBoxRequest box;
  box.caption = "Error";
  box.text = message.utf8_string();
  box.icon = platform::dialogs::Icon::Error;
  platform::dialogs::ShowMessageBox(box);
  m_fragmentMissing = true;
  return false;
}

void CLevelManager::LoadObject(CLevelObject* parent, const pugi::xml_node& element, bool inFragment) {
  ++m_loadedCount;
  const int step = m_objectCount > 10 ? m_objectCount / 10 : 1;
  if (m_pProgress != nullptr && element.attribute("name") && m_objectCount > 0) {
    const int percent = m_loadedCount * 85 / m_objectCount + 5;
    if (percent <= 90 && m_loadedCount % step == 0) {
      const pugi::xml_attribute shown =
          element.attribute("editorname") ? element.attribute("editorname") : element.attribute("name");
      ShowLoadProgress(percent, "Loading object " + Wx(shown.value()) + "...");
    }
  }

  const std::string_view tag = element.name();
  if (tag == "groupobject") {
    ReadObjectContent(parent, element, kNoReadComponent, nullptr);
    RaiseNextIdPast(parent->GetId());
  } else if (tag == "group" && inFragment) {
    ReadObjects(parent, element, false);
  } else if (tag == "group") {
    CLevelObject* group = new CLevelObject(-1, nullptr, false, nullptr);
    const char* idText = element.attribute("id").value();
    if (*idText != '\0') {
      int id = 0;
      if (AsciiToInt(idText, id))
        group->SetId(id);
      else
        EditorLogError("LOAD : Group \"" + Wx(element.attribute("name").value()) + "\" has no decimal id (\"" +
                       Wx(idText) + "\")!!!");
    }
    const wxString name = Wx(element.attribute("name").value());
    if (!name.empty()) group->SetObjectName(name, false, false);
    parent->AddChild(group);
    RegisterId(group);
    if (!LoadFragment(group, element, false)) ReadObjects(group, element, false);
    RaiseNextIdPast(group->GetId());
  } else if (tag == "object") {
    CLevelObject* object = parent;
    if (!inFragment) {
      const SObjectAttributes attributes = ReadObjectAttributes(element);
      object = new CLevelObject(RepeatedText(sReadIndex.objectName, attributes.editorName),
                                RepeatedText(sReadIndex.templateName, attributes.name));
      int layer = 0;
      const char* layerText = attributes.layer;
      if (*layerText != '\0' && !AsciiToInt(layerText, layer)) {
        EditorLogError("LOAD : Object \"" + object->GetObjectName() + "\" has no decimal layer (\"" +
                       Wx(layerText) + "\"); layer 0 is used!!!");
        layer = 0;
      }
      object->SetLayer(layer);
      if (object->GetTemplate() == nullptr) {
        // Nothing of the element can be read without its template: it is
        // kept whole, in its place among its siblings.
        SUnreadElements& unread = object->KeepUnreadElements();
        unread.whole = unread.store.append_copy(element);
        parent->AddChild(object);
        return;
      }
      // The parts come with the template, before the content: its values and
      // built-in data are read into them. A terrain takes its owner at once,
      // so that the values read (its size, its tile set) reach it before its
      // "terrain_data" element, whose tiles need them.
      IBuiltinObject::CreateBuiltinObjects(object);
      if (object->GetTemplate()->IsTerrain())
        for (const std::unique_ptr<IBuiltinObject>& part : object->GetBuiltinObjects())
          part->SetOwner(object);
    }
    if (!LoadFragment(object, element, inFragment)) ReadObjectContent(object, element, kNoReadComponent, nullptr);
    // The id is read with the content, after the parts were made.
    for (const std::unique_ptr<IBuiltinObject>& part : object->GetBuiltinObjects()) part->SetOwnerId(object->GetId());
    if (!inFragment) {
      CGameObjectTemplate* copy = object->GetTemplate();
      if (copy != nullptr && copy->IsRoot()) {
        SetRootTemplate(copy);
        // The root keeps the user and export target the file gives it.
        ApplyOwnerAttributes(m_pRoot, element);
        // Children the object collected before its "children" element
        // reached the root stay with it: hand them over.
        std::vector<CLevelObject*> orphans(object->GetChildren().begin(), object->GetChildren().end());
        for (CLevelObject* child : orphans) {
          object->RemoveChild(child);
          m_pRoot->AddChild(child);
        }
        HandOverUnread(*object, *m_pRoot);
        delete object;
        object = m_pRoot;
      } else {
        parent->AddChild(object);
        RegisterId(object);
        // A baked object's meshes get their bake materials and measurements
        // now that its model is loaded; the light-info step at the end of
        // the load puts the recorded lightmaps on them.
        CLightBuilder* lights = CLightBuilder::GetSingleton();
        if (lights != nullptr && copy != nullptr && copy->IsBeastObject() && object->GetSceneNode() != nullptr) {
          lights->SetupObjectMaterials(object);
          lights->RegisterObject(object);
        }
      }
      // An object the file gives no model (a lantern) has no node of its
      // own: its icon, when its template has one, becomes its node.
      object->ShowTemplateIcon();
    }
    RaiseNextIdPast(object->GetId());
  } else {
    EditorLogError("LOAD : WRONG TAG FOUND - expected 'group' or 'object'!!!");
    KeepUnreadInList(parent, element);
  }
}

void CLevelManager::ReadObjectContent(CLevelObject* object, const pugi::xml_node& element,
                                      const SLevelReadName& component, CPropertiesContainer* container) {
  if (m_loadFailed) return;
  if (++m_loadDepth > kMaxNesting) {
    EditorLogError(wxString::Format("LOAD : Object content nested deeper than %d levels!!!", kMaxNesting));
    m_loadFailed = true;
  } else {
    for (pugi::xml_node child = element.first_child(); child && !m_loadFailed; child = child.next_sibling())
      if (child.type() == pugi::node_element) ReadObjectElement(object, child, component, container);
  }
  --m_loadDepth;
}

CBaseProperty* CLevelManager::SetLoadedPropertyValue(CLevelObject* object, const SLevelReadName& name,
                                                     const SLevelReadName& component, const char* value) {
  const CGameObjectTemplate* copy = object->GetTemplate();
  if (copy == nullptr) return nullptr;
  CBaseProperty* property = object->SetFoundPropertyUtf8(
      copy->FindProperty(ReadNameId(name, STRING_PROPERTY_NAME), component.text,
                         ReadNameId(component, STRING_COMPONENT_NAME)),
      value, sReadIndex.value);
  if (property == nullptr || !property->HasSync(SYNC_ID)) return property;
  // An ASCII id is read from the file's bytes; any other text as its widened
  // form converts back, as the message shows it.
  int id = 0;
  const bool ascii = std::all_of(value, value + std::strlen(value),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii && AsciiToInt(value, id)) return property;
  const wxString& text = AssignUtf8Text(sReadIndex.value, value);
  if (ascii || !AsciiToInt(LoadSaveUtf8(text).c_str(), id))
    EditorLogError("LOAD : Object \"" + object->GetObjectName() + "\" has no decimal id (\"" + text + "\")!!!");
  return property;
}

void CLevelManager::ReadPropertyElement(CLevelObject* object, const pugi::xml_node& element,
                                        const SLevelReadName& component, CPropertiesContainer* container) {
  const SLevelReadName& readName = ReadName(sReadIndex.names, AttributeValue(element, 0));
  const wxString& name = readName.text;
  const char* value = AttributeValue(element, 1);
  CBaseProperty* property = nullptr;
  if (container != nullptr) {
    property = container->FindProperty(name);
    // A locked element property keeps the value its global component gives
    // it; its sub-elements are still read.
    if (property != nullptr && !property->IsGlobal()) property->SetValueUtf8(value, sReadIndex.value);
  } else {
    property = SetLoadedPropertyValue(object, readName, component, value);
  }
  if (property == nullptr) return;

  if (property->IsScript()) {
    CScriptProperty* script = property->AsScript();
    script->SetFunctions({});
    for (pugi::xml_node entry = element.first_child(); entry; entry = entry.next_sibling()) {
      if (entry.type() != pugi::node_element || !HasTextChild(entry)) continue;
      const wxString function = Wx(AttributeValue(entry, 0));
      if (function.empty()) {
        EditorLogError("LOAD : Object \"" + object->GetObjectName() + "\": a script of \"" + name +
                       "\" has no function name; it is left out!!!");
        continue;
      }
      script->AddFunction(function, JoinedText(entry));
    }
    if (object->GetId() > 0) script->SetOwnerId(object->GetId());
  } else if (property->IsCurveProperty()) {
    property->AsCurveProperty()->ReadXml(element);
  } else if (property->IsArrayProperty()) {
    CArrayProperty* array = property->AsArrayProperty();
    for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element) continue;
      int index = 0;
      const char* indexText = item.attribute("index").value();
      CPropertiesContainer* elementContainer = nullptr;
      if (AsciiToInt(indexText, index) && index >= 0 && index < array->GetElementCount())
        elementContainer = array->GetElement(index);
      if (elementContainer == nullptr) {
        EditorLogError("LOAD : Object \"" + object->GetObjectName() + "\": array \"" + name +
                       "\" has no element \"" + Wx(indexText) + "\"!!!");
        KeepUnreadInContent(object, item);
        continue;
      }
      ReadObjectContent(object, item, component, elementContainer);
    }
    if (array->HasSync(SYNC_BUILTIN)) object->ApplyProperty(array);
  }
}

void CLevelManager::ReadObjectElement(CLevelObject* object, const pugi::xml_node& element,
                                      const SLevelReadName& component, CPropertiesContainer* container) {
  const std::string_view tag = element.name();
  CGameObjectTemplate* copy = object->GetTemplate();
  if (tag == "component") {
    ReadObjectContent(object, element, ReadName(sReadIndex.components, AttributeValue(element, 0)), nullptr);
  } else if (tag == "p" || tag == "property") {
    ReadPropertyElement(object, element, component, container);
  } else if (tag == "children") {
    // An object of the root's template stands for the root, which always
    // holds the level's objects.
    if (!object->AllowsChildren() && (copy == nullptr || !copy->IsRoot())) {
      EditorLogError("LOAD : Object does not allow children!!!");
      KeepUnreadInContent(object, element);
    } else if (copy != nullptr && copy->IsRoot() && object != m_pRoot && SetRootTemplate(copy)) {
      ReadObjects(m_pRoot, element, false);
    } else {
      ReadObjects(object, element, false);
    }
  } else if (tag == "navmesh_data") {
    if (copy == nullptr || !copy->IsNavMesh()) {
      EditorLogError("LOAD : 'navmesh_data' tag found on an object that isn't a navmesh!!!");
      KeepUnreadInContent(object, element);
    } else if (CNavMeshObject* navMesh = FindNavMeshPart(object)) {
      navMesh->ReadNavMeshData(element);
    } else {
      // Dropping the data would lose it at the next save.
      EditorLogError("LOAD : Object \"" + object->GetObjectName() +
                     "\" has no navigation-mesh part to read 'navmesh_data' into!!!");
      m_loadFailed = true;
    }
  } else if (tag == "navspace_data") {
    if (copy == nullptr || !copy->IsNavSpace()) {
      // Not a navigation space: the data means nothing here, and is kept.
      KeepUnreadInContent(object, element);
    } else if (CNavSpaceObject* navSpace = FindNavSpacePart(object)) {
      navSpace->ReadNavSpaceData(element);
    } else {
      EditorLogError("LOAD : Object \"" + object->GetObjectName() +
                     "\" has no navigation-space part to read 'navspace_data' into!!!");
      m_loadFailed = true;
    }
  } else if (tag == "terrain_data") {
    if (copy == nullptr || !copy->IsTerrain()) {
      EditorLogError("LOAD : 'terrain_data' tag found on an object that isn't a terrain!!!");
      KeepUnreadInContent(object, element);
    } else if (CTerrain* terrain = FindTerrainPart(object)) {
      // A terrain file that does not load leaves the level loading: the
      // terrain keeps its tiles and the file is not written over.
      terrain->LoadTerrain(element);
    } else {
      EditorLogError("LOAD : Object \"" + object->GetObjectName() +
                     "\" has no terrain part to read 'terrain_data' into!!!");
      m_loadFailed = true;
    }
  } else {
    EditorLogError("LOAD : WRONG TAG FOUND - expected 'component' or 'property'!!!");
    KeepUnreadInContent(object, element);
  }
}

CTerrain* CLevelManager::FindTerrainPart(CLevelObject* object) {
  return dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN));
}

CNavMeshObject* CLevelManager::FindNavMeshPart(CLevelObject* object) {
  IBuiltinObject* part = object->GetBuiltinObject(BUILTIN_NAV_MESH);
  if (part == nullptr) part = object->GetBuiltinObject(BUILTIN_NAV_MESH_AUTO);
  return dynamic_cast<CNavMeshObject*>(part);
}

CNavSpaceObject* CLevelManager::FindNavSpacePart(CLevelObject* object) {
  return dynamic_cast<CNavSpaceObject*>(object->GetBuiltinObject(BUILTIN_NAV_SPACE));
}

// Parents before their children, without recursion.
void CLevelManager::AttachAllBuiltinObjects(CLevelObject* start) {
  std::vector<CLevelObject*> pending{start};
  while (!pending.empty()) {
    CLevelObject* object = pending.back();
    pending.pop_back();
    object->AttachBuiltinObjects();
    const CLevelObject::ChildList& children = object->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

// ---------------------------------------------------------------------------
// Saving

void CLevelManager::WritePluginList(pugi::xml_node& plugins, const std::vector<wxString>& names) {
  for (const wxString& name : names)
    plugins.append_child("plugin").append_attribute("name").set_value(LoadSaveUtf8(name).c_str());
}

bool CLevelManager::WriteLevelDocument(const pugi::xml_document& document, const wxString& path,
                                       size_t& written, wxString& failure) {
  return WriteBytes(DocumentBytes(document), path, written, failure);
}

std::string CLevelManager::GetBackupFolder() {
  const char* temp = std::getenv("TMPDIR");
  return std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/" + kBackupFolderName;
}

bool CLevelManager::Save(bool autosave, bool backupPass) {
  m_saving = true;
  UnlockLevelFile(autosave);
  const wxString levelFile = m_levelFile;
  const wxString autosavePath = GetLevelPath() + "/" + GetLevelName() + ".autosave";
  // Taken and given back: the backup pass below saves inside this save.
  std::string bytes = std::move(m_levelTextBuffer);
  bool written = false;
  size_t size = 0;
  wxString failure;
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool backupOnSave = settings != nullptr && settings->IsBackupOnSave();

  // The backup pass builds the text the outer call built: its warnings
  // were given then.
  const bool quiet = m_quietSave;
  m_quietSave = quiet || backupPass;
  const bool built = !levelFile.empty() && BuildLevelText(bytes, autosave || backupPass);
  m_quietSave = quiet;
  // With every object inline the level file's text is the one compared.
  const bool inlineOnly = m_pendingFragments.empty() && m_damagedFragments.empty();
  if (levelFile.empty()) {
    EditorLogError("SAVE : The level has no file name; it is not saved!!!");
  } else if (!built) {
    EditorLogError("SAVE : CANNOT CREATE FILE!!!");
  } else if (autosave) {
    written = WriteBytes(bytes, autosavePath, size, failure);
    if (!written)
      EditorLogError("SAVE : CANNOT CREATE AUTOSAVE FILE!!!" + failure);
    else
      EditorLogMessage("SAVE : Saved \"" + GetLevelName() + ".autosave\".");
  } else if (!backupOnSave || !backupPass) {
    // The fragments first (the autosave copy takes the level's bytes): a
    // level file pointing to fragments not written would lose their
    // objects' edits.
    if (!WritePendingFragments()) {
      EditorLogError("SAVE : CANNOT CREATE FILE!!! (a fragment file cannot be written; " + GetLevelFileName() +
                     " is left as it was)");
    } else if (written = WriteBytes(bytes, levelFile, size, failure); !written) {
      EditorLogError("SAVE : CANNOT CREATE FILE!!!" + failure);
    } else {
      FinishFragmentSave();
      m_savedDigest = inlineOnly ? TextDigest(bytes) : DigestLevelText();
      if (CEditorProperties* recent = CEditorProperties::GetSingleton()) recent->AddRecentLevel(levelFile);
      if (backupOnSave) {
        Save(false, true);
      } else {
        EditorLogMessage("SAVE : Saved \"" + GetLevelFileName() + "\".");
        size_t autosaveSize = 0;
        if (!WriteBytes(bytes, autosavePath, autosaveSize, failure))
          EditorLogError("SAVE : CANNOT CREATE AUTOSAVE FILE!!!" + failure);
      }
    }
  } else {
    const std::string folder = GetBackupFolder();
    const wxString stamp = wxDateTime::Now().Format("%Y_%m_%d_%H_%M_%S");
    const std::string prefix = BackupPrefix(LoadSaveUtf8(GetLevelName()), LoadSaveUtf8(levelFile));
    size_t backupSize = 0;
    if (!platform::files::MakePrivateDirectory(folder)) {
      EditorLogWarning("SAVE : CANNOT CREATE BACKUP FILE!!! (the folder " + Wx(folder.c_str()) +
                       " cannot be made, belongs to another user or is open to others)");
    } else if (const wxString backup = Wx((folder + "/" + prefix).c_str()) + stamp + ".lv";
               !WriteBytes(bytes, backup, backupSize, failure)) {
      EditorLogWarning("SAVE : CANNOT CREATE BACKUP FILE!!!" + failure);
    } else {
      EditorLogMessage("SAVE : Saved backup and file \"" + GetLevelFileName() + "\".");
      RemoveOldBackups(folder, prefix);
    }
    // The level file itself was written by the outer call.
    written = true;
  }

  if (written && size > 0 && size < kSmallFileSize)
    EditorLogWarning(
        "SAVE : Size of save file is pretty small - if you have any objects in the level this might indicate an "
        "error - please check the saved file for errors.");
  m_saving = false;
  m_levelTextBuffer = std::move(bytes);
  LockLevelFile();
  if (written && !backupPass)
    if (CLightBuilder* lights = CLightBuilder::GetSingleton())
      lights->SaveSettings(GetLevelPath() + "/" + GetLevelName() + "_LightBuilder.xml");
  return written;
}

void CLevelManager::SaveObject(CLevelObject* object, pugi::xml_node& parentElement, bool inFragment,
                               bool copyOnly) {
  if (object == nullptr || m_saveFailed) return;
  CGameObjectTemplate* copy = object->GetTemplate();
  // The root stands for the whole level: its children are written even when
  // its template says DONT_SAVE.
  if (object->IsRoot() && !HasRootElement(object)) {
    SaveChildren(object, parentElement, copyOnly);
    return;
  }
  if (copy != nullptr && copy->IsDontSave()) return;
  const bool exportedGroup = IsExportedGroup(object);

  if (object->IsGroup() && !exportedGroup) {
    pugi::xml_node group = parentElement.append_child("group");
    group.append_attribute("name").set_value(LoadSaveUtf8(object->GetObjectName()).c_str());
    group.append_attribute("id").set_value(object->GetId());
    if (!SaveFragment(object, group, inFragment, copyOnly, true)) SaveChildren(object, group, copyOnly);
    return;
  }
  if (copy == nullptr) {
    const SUnreadElements* unread = object->GetUnreadElements();
    const bool kept = unread != nullptr && unread->whole;
    if (kept) parentElement.append_copy(unread->whole);
    if (!m_quietSave)
      EditorLogWarning("SAVE : Object " + object->GetObjectName() + " Has No Template !!!!" +
                       (kept ? " It is written as it was read." : ""));
    return;
  }

  pugi::xml_node element;
  if (exportedGroup) {
    element = parentElement.append_child("group");
    element.append_attribute("name").set_value(LoadSaveUtf8(object->GetObjectName()).c_str());
    element.append_attribute("id").set_value(object->GetId());
  } else {
    element = parentElement.append_child("object");
    element.append_attribute("name").set_value(LoadSaveUtf8(object->GetTemplateName()).c_str());
    element.append_attribute("editorname").set_value(LoadSaveUtf8(object->GetObjectName()).c_str());
    element.append_attribute("layer").set_value(object->GetLayer());
  }
  if (SaveFragment(object, element, inFragment, copyOnly, exportedGroup)) return;
  pugi::xml_node content = exportedGroup ? element.append_child("groupobject") : element;

  wxString currentComponent;
  bool global = false;
  pugi::xml_node componentElement;
  const std::vector<CBaseProperty*> properties(copy->GetProperties().begin(), copy->GetProperties().end());
  for (CBaseProperty* property : properties) {
    if (property->GetComponentName() != currentComponent) {
      currentComponent = property->GetComponentName();
      global = copy->IsComponentGlobal(currentComponent);
      if (currentComponent.empty()) {
        componentElement = pugi::xml_node();
      } else {
        componentElement = content.append_child("component");
        componentElement.append_attribute("name").set_value(LoadSaveUtf8(currentComponent).c_str());
      }
    }
    if (global) continue;
    pugi::xml_node target = componentElement ? componentElement : content;
    WriteProperty(property, target);
  }

  if (copy->IsNavMesh())
    if (const CNavMeshObject* navMesh = FindNavMeshPart(object)) navMesh->WriteNavMeshData(content);
  if (copy->IsNavSpace())
    if (const CNavSpaceObject* navSpace = FindNavSpacePart(object)) navSpace->WriteNavSpaceData(content);
  // The terrain's tiles go to its side file; the copies (autosave, backups)
  // only name it.
  if (copy->IsTerrain())
    if (CTerrain* terrain = FindTerrainPart(object))
      if (!terrain->SaveTerrain(content, object->GetId(), object->GetObjectName(), !copyOnly))
        m_saveFailed = true;

  if (exportedGroup) {
    SaveChildren(object, element, copyOnly);
  } else if (object->AllowsChildren()) {
    pugi::xml_node children = content.append_child("children");
    SaveChildren(object, children, copyOnly);
  }
  RestoreUnreadContent(object, content);
  if (object->IsRoot()) RestoreBesideRoot(object, parentElement, element);
}

void CLevelManager::SaveChildren(CLevelObject* object, pugi::xml_node& list, bool copyOnly) {
  const SUnreadElements* unread = object->GetUnreadElements();
  if (unread == nullptr || unread->inList.empty()) {
    for (CLevelObject* child : object->GetChildren()) SaveObject(child, list, false, copyOnly);
    return;
  }
  // Elements kept beside the root's element are written there when it has
  // one, else first and last in this list.
  const bool besideElement = HasRootElement(object);
  std::vector<pugi::xml_node> front, back;
  std::unordered_map<const CLevelObject*, std::vector<pugi::xml_node>> byChild;
  for (const SUnreadElements::SInList& kept : unread->inList) {
    if (kept.place == SUnreadElements::AMONG_CHILDREN)
      byChild[kept.after].push_back(kept.element);
    else if (!besideElement)
      (kept.place == SUnreadElements::BEFORE_ROOT ? front : back).push_back(kept.element);
  }
  for (const pugi::xml_node& element : front) list.append_copy(element);
  auto writeAfter = [&byChild, &list](const CLevelObject* child) {
    const auto found = byChild.find(child);
    if (found == byChild.end()) return;
    for (const pugi::xml_node& element : found->second) list.append_copy(element);
    byChild.erase(found);
  };
  writeAfter(nullptr);
  for (CLevelObject* child : object->GetChildren()) {
    SaveObject(child, list, false, copyOnly);
    writeAfter(child);
  }
  // Elements whose child has left the list go last, in the order read.
  for (const SUnreadElements::SInList& kept : unread->inList)
    if (kept.place == SUnreadElements::AMONG_CHILDREN && byChild.count(kept.after) != 0)
      list.append_copy(kept.element);
  for (const pugi::xml_node& element : back) list.append_copy(element);
}

bool CLevelManager::SaveFragment(CLevelObject* object, pugi::xml_node& element, bool inFragment, bool copyOnly,
                                 bool groupMark) {
  bool toFile = false;
  wxString path;
  if (CBaseProperty* userProperty = object->GetUserProperty()) {
    wxString user;
    userProperty->GetValueString(user);
    const wxString id = wxString::Format("%d", object->GetId());
    toFile = UserIndex(object) > 0 && !copyOnly;
    wxString reason;
    if (toFile && !GetFragmentPath(user, id, path, reason)) {
      EditorLogError("SAVE : The fragment file of object " + id + " is refused: " + reason +
                     "; its content stays in the level file!!!");
      toFile = false;
    }
    element.append_attribute("user").set_value(LoadSaveUtf8(user).c_str());
    element.append_attribute("hasfile").set_value(toFile ? "T" : "F");
    if (toFile && !groupMark) element.append_attribute("id").set_value(object->GetId());
  }
  if (const CStringProperty* exportTo = object->GetExportToProperty()) {
    wxString value;
    exportTo->GetValueString(value);
    if (!value.empty()) element.append_attribute("exportto").set_value(LoadSaveUtf8(value).c_str());
  }
  if (!toFile || inFragment) return false;
  if (const auto damaged = m_damagedFragments.find(object);
      damaged != m_damagedFragments.end() && damaged->second == path) {
    EditorLogError("SAVE : The fragment file " + path +
                   " could not be read when the level was loaded; it is left as it is, so that it can be mended!!!");
    return true;
  }
  pugi::xml_document fragment;
  pugi::xml_node root = fragment.append_child("level_fragment");
  SaveObject(object, root, true, copyOnly);
  m_pendingFragments.push_back({object, path, DocumentBytes(fragment)});
  return true;
}

bool CLevelManager::GetFragmentPath(const wxString& user, const wxString& id, wxString& path,
                                    wxString& reason) const {
  int number = 0;
  if (!AsciiToInt(LoadSaveUtf8(id), number) || number < 0) {
    reason = "the id \"" + id + "\" is not a decimal number";
    return false;
  }
  if (!IsPlainFileName(user)) {
    reason = "the user name \"" + user + "\" is not a plain folder name";
    return false;
  }
  path = GetLevelPath();
  if (const CSolution* solution = CSolution::GetSingleton())
    if (const CSolutionFile* file = solution->GetSolutionFile())
      if (const wxString& tmpFolder = file->GetLevelTmpDirectory(); !tmpFolder.empty()) {
        if (!IsSafeRelativePath(tmpFolder)) {
          reason = "the level temp folder \"" + tmpFolder + "\" leaves the level folder";
          return false;
        }
        path += "/" + Wx(LoadSaveSystemPath(tmpFolder).c_str());
      }
  path += "/" + user + "/" + GetLevelName() + "_" + wxString::Format("%d", number) + ".lvf";
  return true;
}

bool CLevelManager::WritePendingFragments() {
  for (SPendingFragment& pending : m_pendingFragments) {
    pending.existed = platform::files::Exists(LoadSaveSystemPath(pending.path));
    size_t written = 0;
    wxString failure;
    if (!WriteBytes(pending.bytes, pending.path, written, failure)) {
      EditorLogError("SAVE : CANNOT SAVE  FILE !!!" + pending.path + failure);
      m_pendingFragments.clear();
      return false;
    }
    pending.bytes.clear();
  }
  return true;
}

void CLevelManager::FinishFragmentSave() {
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution != nullptr ? solution->GetSolutionFile() : nullptr;
  for (const SPendingFragment& pending : m_pendingFragments) {
    CLevelObject* object = pending.object;
    if (file != nullptr) {
      const std::vector<wxString>& users = file->GetUsers();
      wxString current;
      object->GetUserProperty()->GetValueString(current);
      for (const int former : object->GetFormerUsers()) {
        // Back with the user it has now: that file is the one just written.
        if (former <= 0 || static_cast<size_t>(former) >= users.size() || users[former] == current) continue;
        wxString old, reason;
        if (GetFragmentPath(users[former], wxString::Format("%d", object->GetId()), old, reason))
          platform::files::RemoveFile(LoadSaveSystemPath(old));
      }
    }
    object->ClearFormerUsers();
    if (pending.existed) continue;
    EditorLogMessage("Try svn add: " + pending.path);
    // No shell: blanks or ";" in a name stay part of the path.
    const platform::process::RunResult added = platform::process::Run("svn", {"add", LoadSaveSystemPath(pending.path)});
    platform::dialogs::MessageBoxRequest box;
    if (added.Succeeded()) {
      box.caption = "Info";
      box.text = (pending.path + " added to svn, please commit with level!").utf8_string();
      platform::dialogs::ShowMessageBox(box);
      continue;
    }
    if (!added.error.empty()) EditorLogError(wxString::FromUTF8(added.error));
    box.caption = "Error";
    box.icon = platform::dialogs::Icon::Error;
    box.text = ("Adding " + pending.path +
                " to svn from command line FAILED! Please contact Dev, and add this file manually!!!")
                   .utf8_string();
    platform::dialogs::ShowMessageBox(box);
    platform::dialogs::ShowMessageBox(box);
  }
  m_pendingFragments.clear();
}

void CLevelManager::LeaveForMissingFragment() {
  if (MainWindow* window = GetMainWindow()) {
    // Once the events run: a load at start-up comes before the event loop.
    window->CallAfter([window] { window->Close(true); });
    return;
  }
  EditorLogError("lvf File missing!");
}

// The "user", "hasfile" and "exportto" attributes an object written inline
// carries, in their order; objects whose content goes to a fragment file
// are written through SaveObject.
std::vector<std::pair<const char*, std::string>> CLevelManager::FragmentAttributes(CLevelObject* object) {
  std::vector<std::pair<const char*, std::string>> attributes;
  if (CBaseProperty* userProperty = object->GetUserProperty()) {
    wxString user;
    userProperty->GetValueString(user);
    attributes.emplace_back("user", LoadSaveUtf8(user));
    attributes.emplace_back("hasfile", "F");
  }
  if (const CStringProperty* exportTo = object->GetExportToProperty()) {
    wxString value;
    exportTo->GetValueString(value);
    if (!value.empty()) attributes.emplace_back("exportto", LoadSaveUtf8(value));
  }
  return attributes;
}

void CLevelManager::WriteProperty(CBaseProperty* property, pugi::xml_node& parentElement) {
  pugi::xml_node p = parentElement.append_child("p");
  wxString value;
  property->GetValueString(value);
  p.append_attribute("name").set_value(LoadSaveUtf8(property->GetName()).c_str());
  p.append_attribute("value").set_value(LoadSaveUtf8(value).c_str());
  if (property->IsCurveProperty()) {
    property->AsCurveProperty()->WriteXml(p);
  } else if (property->IsScript()) {
    for (const SScriptFunction& function : property->AsScript()->GetFunctions()) {
      pugi::xml_node script = p.append_child("script");
      script.append_attribute("name").set_value(LoadSaveUtf8(function.GetName()).c_str());
      script.append_child(pugi::node_cdata).set_value(LoadSaveUtf8(function.GetScript()).c_str());
    }
  } else if (property->IsArrayProperty()) {
    CArrayProperty* array = property->AsArrayProperty();
    for (int j = 0; j < array->GetSize(); ++j) {
      pugi::xml_node item = p.append_child("element_array");
      item.append_attribute("index").set_value(j);
      if (CPropertiesContainer* container = array->GetElement(j))
        for (CBaseProperty* member : container->GetProperties()) WriteProperty(member, item);
    }
  }
}

// ---------------------------------------------------------------------------
// Saving as text: the same elements as SaveObject builds, written straight
// into the file's text.

constexpr std::string_view kNumberAttributeStart = " value=\"";
constexpr size_t kNumberTextSize = kNumberAttributeStart.size() + CBaseProperty::kAsciiValueSize + 1;

// A number's attribute text before its value is written in.
constexpr std::array<char, kNumberTextSize> NumberTextStart() {
  std::array<char, kNumberTextSize> text{};
  for (size_t i = 0; i < kNumberAttributeStart.size(); ++i) text[i] = kNumberAttributeStart[i];
  return text;
}

// What the text save reuses from one property to the next: the value's text
// in both forms, and each property name's UTF-8 bytes by its id.
struct SLevelTextScratch {
  wxString value;
  std::string bytes;
  // Property names' bytes by id, each converted once a save.
  std::vector<std::string> names;
  std::vector<uint8_t> nameKnown;
  // Interned string values' bytes by id, each converted once a save: a level
  // repeats its object names and many of its values.
  std::vector<std::string> values;
  std::vector<uint8_t> valueKnown;
  // The attributes of a property element made for it alone; a number's
  // keeps its start from one to the next.
  std::string nameAttribute;
  std::string valueAttribute;
  std::string numberAttribute{kNumberAttributeStart};
  // The same for a kind that writes its value's text in place: the start,
  // the value's room and the closing quote.
  std::array<char, kNumberTextSize> numberText = NumberTextStart();
  // The same values' ` value="..."` attributes, made once a save.
  std::vector<std::string> valueAttributes;
  std::vector<uint8_t> valueAttributeKnown;
  // Enumeration values' ` value="..."` attributes by the choice's id: a
  // level's objects share a few choices.
  std::vector<std::string> choiceAttributes;
  std::vector<uint8_t> choiceAttributeKnown;
  // Components' ` name="..."` attributes by the component's id.
  std::vector<std::string> components;
  std::vector<uint8_t> componentKnown;
  // Template names met last and their ` name="..."` attributes: a level's
  // objects are mostly of a few templates, often alternating.
  struct STemplateName {
    wxString name;
    std::string attribute;
  };
  std::array<STemplateName, 8> templates;
  size_t nextTemplate = 0;
};

namespace {

// The text as UTF-8 into out, which keeps its memory from one call to the
// next.
void AssignUtf8(std::string& out, const wxString& text) {
  const wchar_t* wide = text.wc_str();
  const size_t length = text.length();
  out.resize(length);
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<uint32_t>(wide[i]) >= 0x80) {
      out = text.utf8_string();
      return;
    }
    out[i] = static_cast<char>(wide[i]);
  }
}

// The text's UTF-8 bytes in the scratch buffer.
const std::string& ScratchUtf8(SLevelTextScratch& scratch, const wxString& text) {
  AssignUtf8(scratch.bytes, text);
  return scratch.bytes;
}

// A string property's value as UTF-8; good until the next call.
const std::string& ValueBytes(SLevelTextScratch& scratch, const CStringProperty* property) {
  const StringId id = property->GetValueId();
  if (id == kNoStringId) return ScratchUtf8(scratch, property->GetValue());
  if (id >= scratch.values.size()) {
    scratch.values.resize(static_cast<size_t>(id) + 1);
    scratch.valueKnown.resize(static_cast<size_t>(id) + 1, 0);
  }
  if (scratch.valueKnown[id] == 0) {
    AssignUtf8(scratch.values[id], property->GetValue());
    scratch.valueKnown[id] = 1;
  }
  return scratch.values[id];
}

// The object's name as UTF-8; good until the next call. Converted each time
// rather than kept by id: most objects have a name of their own.
const std::string& ObjectNameBytes(SLevelTextScratch& scratch, const CLevelObject* object) {
  static const std::string none;
  const CStringProperty* property = object->GetObjectNameProperty();
  return property != nullptr ? ScratchUtf8(scratch, property->GetValue()) : none;
}

// The attribute kept in a table by id, made by `make` the first time.
template <typename Make>
const std::string& KeptAttribute(std::vector<std::string>& kept, std::vector<uint8_t>& known, StringId id,
                                 Make make) {
  if (id >= kept.size()) {
    kept.resize(static_cast<size_t>(id) + 1);
    known.resize(static_cast<size_t>(id) + 1, 0);
  }
  if (known[id] == 0) {
    kept[id] = make();
    known[id] = 1;
  }
  return kept[id];
}

// The object element's ` name="..."`: its template's name.
const std::string& TemplateNameAttribute(SLevelTextScratch& scratch, const wxString& name) {
  for (const SLevelTextScratch::STemplateName& kept : scratch.templates)
    if (!kept.attribute.empty() && kept.name == name) return kept.attribute;
  SLevelTextScratch::STemplateName& kept = scratch.templates[scratch.nextTemplate];
  scratch.nextTemplate = (scratch.nextTemplate + 1) % scratch.templates.size();
  kept.name = name;
  AssignUtf8(scratch.bytes, name);
  kept.attribute = CLevelTextWriter::FormatAttribute("name", scratch.bytes);
  return kept.attribute;
}

// A property element's ` name="..."`; good until the next call.
std::string_view NameAttribute(SLevelTextScratch& scratch, const CBaseProperty* property) {
  const StringId id = property->GetNameId();
  // A name never interned has no place in the table.
  if (id == kNoStringId) {
    scratch.nameAttribute =
        CLevelTextWriter::FormatAttribute("name", ScratchUtf8(scratch, property->GetName()));
    return scratch.nameAttribute;
  }
  return KeptAttribute(scratch.names, scratch.nameKnown, id, [&] {
    return CLevelTextWriter::FormatAttribute("name", LoadSaveUtf8(property->GetName()));
  });
}

// A property element's ` value="..."`, the property being of kind `type`;
// good until the next call.
std::string_view ValueAttribute(SLevelTextScratch& scratch, CBaseProperty* property, int type) {
  // A text value's attribute is made once a save, not converted each time.
  if (type == PROPERTY_STRING) {
    const CStringProperty* text = static_cast<const CStringProperty*>(property);
    const StringId id = text->GetValueId();
    if (id != kNoStringId)
      return KeptAttribute(scratch.valueAttributes, scratch.valueAttributeKnown, id, [&] {
        return CLevelTextWriter::FormatAttribute("value", ValueBytes(scratch, text));
      });
    scratch.valueAttribute =
        CLevelTextWriter::FormatAttribute("value", ScratchUtf8(scratch, text->GetValue()));
    return scratch.valueAttribute;
  }
  // So is a choice's: its text form is the chosen text.
  if (type == PROPERTY_ENUM) {
    const CEnumProperty* choice = static_cast<const CEnumProperty*>(property);
    if (const StringId id = choice->GetValueId(); id != kNoStringId)
      return KeptAttribute(scratch.choiceAttributes, scratch.choiceAttributeKnown, id, [&] {
        return CLevelTextWriter::FormatAttribute("value", ScratchUtf8(scratch, choice->GetValue()));
      });
  }
  // A number's text needs no escape: it is written after the kept start of
  // the attribute.
  char* const digits = scratch.numberText.data() + kNumberAttributeStart.size();
  if (const size_t length = property->WriteAsciiValue(digits); length != CBaseProperty::kNoAsciiValue) {
    digits[length] = '"';
    return std::string_view(scratch.numberText.data(), kNumberAttributeStart.size() + length + 1);
  }
  std::string& number = scratch.numberAttribute;
  number.resize(kNumberAttributeStart.size());
  if (property->AppendAsciiValue(number)) {
    number.push_back('"');
    return number;
  }
  scratch.value.clear();
  property->GetValueString(scratch.value);
  AssignUtf8(scratch.bytes, scratch.value);
  scratch.valueAttribute = CLevelTextWriter::FormatAttribute("value", scratch.bytes);
  return scratch.valueAttribute;
}

// A component element's ` name="..."`.
void WriteComponentAttribute(CLevelTextWriter& out, SLevelTextScratch& scratch, StringId id,
                             const wxString& component) {
  if (id == kNoStringId) {
    out.Attribute("name", ScratchUtf8(scratch, component));
    return;
  }
  out.AttributeText(KeptAttribute(scratch.components, scratch.componentKnown, id, [&] {
    return CLevelTextWriter::FormatAttribute("name", ScratchUtf8(scratch, component));
  }));
}

// The pugixml elements the DOM save builds below a holder, printed in place.
void PrintChildren(CLevelTextWriter& out, const pugi::xml_node& holder) {
  for (pugi::xml_node child = holder.first_child(); child; child = child.next_sibling()) out.Node(child);
}

}  // namespace

bool CLevelManager::BuildLevelText(std::string& text, bool copyOnly) {
  text.reserve(m_lastLevelTextSize + m_lastLevelTextSize / 16);
  // The previous text's bytes are written over rather than cleared and
  // filled again.
  CLevelTextWriter out(text, 0);
  SLevelTextScratch scratch;
  out.Declaration();
  out.Open("level");
  out.Open("version");
  out.Attribute("value", kLevelVersion);
  out.Close();
  wxString solutionPath;
  if (const CSolution* solution = CSolution::GetSingleton())
    if (const CSolutionFile* file = solution->GetSolutionFile()) solutionPath = file->GetRelativePath();
  out.Open("solution");
  out.Attribute("name", LoadSaveUtf8(solutionPath));
  out.Close();
  out.Open("plugins");
  for (const wxString& name : m_pluginNames) {
    out.Open("plugin");
    out.Attribute("name", LoadSaveUtf8(name));
    out.Close();
  }
  out.Close();
  out.Open("objects");
  m_saveFailed = false;
  m_pendingFragments.clear();
  WriteObjectText(m_pRoot, out, scratch, copyOnly);
  out.Close();
  out.Close();
  m_lastLevelTextSize = text.size();
  return !m_saveFailed;
}

size_t CLevelManager::DigestLevelText() {
  const bool quiet = m_quietSave;
  m_quietSave = true;
  // Built in the kept text buffer: a large level's text is not mapped afresh
  // for each digest, and the next save finds the memory ready.
  std::string text = std::move(m_levelTextBuffer);
  BuildLevelText(text, true);
  m_quietSave = quiet;
  const size_t digest = TextDigest(text);
  m_levelTextBuffer = std::move(text);
  return digest;
}

bool CLevelManager::IsModified() { return !m_savedDigest || *m_savedDigest != DigestLevelText(); }

void CLevelManager::WriteObjectText(CLevelObject* object, CLevelTextWriter& out, SLevelTextScratch& scratch,
                                    bool copyOnly) {
  if (object == nullptr || m_saveFailed) return;
  CGameObjectTemplate* copy = object->GetTemplate();
  const bool builtinData = copy != nullptr && ((copy->IsNavMesh() && FindNavMeshPart(object) != nullptr) ||
                                               (copy->IsNavSpace() && FindNavSpacePart(object) != nullptr) ||
                                               (copy->IsTerrain() && FindTerrainPart(object) != nullptr));
  // Kept unknown elements, navigation data and content that goes to a
  // fragment file are built as documents.
  const bool toFragment = object->GetUserProperty() != nullptr && UserIndex(object) > 0 && !copyOnly;
  if (object->GetUnreadElements() != nullptr || builtinData || toFragment) {
    pugi::xml_document document;
    pugi::xml_node holder = document.append_child("objects");
    SaveObject(object, holder, false, copyOnly);
    PrintChildren(out, holder);
    return;
  }
  if (object->IsRoot() && !HasRootElement(object)) {
    for (CLevelObject* child : object->GetChildren()) WriteObjectText(child, out, scratch, copyOnly);
    return;
  }
  if (copy != nullptr && copy->IsDontSave()) return;
  const bool exportedGroup = IsExportedGroup(object);

  if (object->IsGroup() && !exportedGroup) {
    out.Open("group");
    out.Attribute("name", ObjectNameBytes(scratch, object));
    out.Attribute("id", object->GetId());
    for (const auto& [name, value] : FragmentAttributes(object)) out.Attribute(name, value);
    for (CLevelObject* child : object->GetChildren()) WriteObjectText(child, out, scratch, copyOnly);
    out.Close();
    return;
  }
  if (copy == nullptr) {
    if (!m_quietSave) EditorLogWarning("SAVE : Object " + object->GetObjectName() + " Has No Template !!!!");
    return;
  }

  if (exportedGroup) {
    out.Open("group");
    out.Attribute("name", ObjectNameBytes(scratch, object));
    out.Attribute("id", object->GetId());
  } else {
    out.Open("object");
    out.AttributeText(TemplateNameAttribute(scratch, copy->GetName()));
    out.Attribute("editorname", ObjectNameBytes(scratch, object));
    out.Attribute("layer", object->GetLayer());
  }
  for (const auto& [name, value] : FragmentAttributes(object)) out.Attribute(name, value);
  if (exportedGroup) out.Open("groupobject");
  const size_t contentDepth = out.Depth();

  const wxString* currentComponent = nullptr;
  bool global = false;
  // A property whose component id is its predecessor's has its component
  // name too: only a new id looks at the name.
  bool firstProperty = true;
  StringId currentId = kNoStringId;
  for (CBaseProperty* property : copy->GetProperties()) {
    if (firstProperty || property->GetComponentId() != currentId) {
      firstProperty = false;
      currentId = property->GetComponentId();
      const wxString& component = property->GetComponentName();
      if (currentComponent == nullptr ? !component.empty() : component != *currentComponent) {
        currentComponent = &component;
        global = copy->IsComponentGlobal(component);
        if (out.Depth() > contentDepth) out.Close();
        if (!component.empty()) {
          out.Open("component");
          WriteComponentAttribute(out, scratch, currentId, component);
        }
      }
    }
    if (global) continue;
    WritePropertyText(property, out, scratch);
  }
  if (out.Depth() > contentDepth) out.Close();

  if (exportedGroup) {
    out.Close();
    for (CLevelObject* child : object->GetChildren()) WriteObjectText(child, out, scratch, copyOnly);
  } else if (object->AllowsChildren()) {
    out.Open("children");
    for (CLevelObject* child : object->GetChildren()) WriteObjectText(child, out, scratch, copyOnly);
    out.Close();
  }
  out.Close();
}

void CLevelManager::WritePropertyText(CBaseProperty* property, CLevelTextWriter& out, SLevelTextScratch& scratch) {
  const int type = property->GetType();
  if (type == PROPERTY_CURVE || type == PROPERTY_SCRIPT) {
    pugi::xml_document document;
    pugi::xml_node holder = document.append_child("holder");
    WriteProperty(property, holder);
    PrintChildren(out, holder);
    return;
  }
  const std::string_view name = NameAttribute(scratch, property);
  const std::string_view value = ValueAttribute(scratch, property, type);
  if (type != PROPERTY_ARRAY) {
    out.EmptyElement("p", name, value);
    return;
  }
  out.Open("p");
  out.AttributeText(name);
  out.AttributeText(value);
  CArrayProperty* array = property->AsArrayProperty();
  for (int j = 0; j < array->GetSize(); ++j) {
    out.Open("element_array");
    out.Attribute("index", j);
    if (CPropertiesContainer* container = array->GetElement(j))
      for (CBaseProperty* member : container->GetProperties()) WritePropertyText(member, out, scratch);
    out.Close();
  }
  out.Close();
}

bool CLevelManager::RewritePluginList(const wxString& path, const std::vector<wxString>& names) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_file(LoadSaveSystemPath(path).c_str(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    EditorLogError("LOAD : CANNOT OPEN FILE " + wxFileName(path).GetFullName() + " !!! " +
                   Wx(parsed.description()));
    return false;
  }
  pugi::xml_node level = document.child("level");
  if (!level) {
    EditorLogError("LOAD : CANNOT FIND 'LEVEL' TAG!!!");
    return false;
  }
  level.remove_child("plugins");
  if (const pugi::xml_node objects = level.child("objects")) {
    pugi::xml_node plugins = level.insert_child_before("plugins", objects);
    WritePluginList(plugins, names);
  }
  size_t size = 0;
  wxString failure;
  if (!WriteLevelDocument(document, path, size, failure)) {
    EditorLogError("SAVE PLUGINS: CANNOT CREATE FILE!!!" + failure);
    return false;
  }
  return true;
}

void CLevelManager::SavePlugins() {
  UnlockLevelFile(false);
  GetEditorFileSystem()->changeWorkingDirectoryTo(LoadSaveSystemPath(GetLevelPath()).c_str());
  RewritePluginList(m_levelFile, m_pluginNames);
  LockLevelFile();
}

bool CLevelManager::SavePlugins(const wxString& path, const std::vector<wxString>& names) const {
  const CSharedLevelFileLock lock(LoadSaveSystemPath(path));
  return RewritePluginList(path, names);
}
