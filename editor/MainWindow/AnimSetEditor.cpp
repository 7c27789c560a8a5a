// The animation-set editor's model: the files, the engine set built from
// them, the clips' display names, clip animators, the mesh's node tree and
// the set's XML element.
#include "MainWindow/AnimSetEditor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/AnimTreeEditor.h"
#include "Orvane/CustomColladaFactory.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/SCollada.h"
#include "resAccess.h"
#include "tbx/core/assert.h"

namespace {

using orvane::collada::CAnimationSet;
using orvane::collada::CColladaDatabase;
using orvane::collada::SAnimationClipHeader;
using orvane::collada::SNode;
using orvane::collada::STimelineClip;
using orvane::collada::SVisualScene;

// Set by the constructor and cleared by the destructor; GetSingleton returns null outside that
// time.
CAnimSetEditor* sAnimSetEditor = nullptr;

// A file's children arrays can lead back to a node above: the walk goes no
// deeper than the engine builds scenes, and visits no more nodes than the
// file's bytes can hold.
constexpr unsigned kMaxNodeDepth = 256;

// One walk is passed by reference through the whole recursion, so the budget is shared by every
// branch, while the depth is counted separately along each path.
struct SNodeWalk {
  const res::view& view;
  size_t budget;
};

SAnimSetNode ConvertNode(SNodeWalk& walk, const orvane::u8* node, unsigned depth) {
  SAnimSetNode result;
  if (const char* name = walk.view.text(node + SNode::kName)) result.name = name;
  // The root has depth 0, so a node at depth 255 still gets its name but no children: at most 256
  // levels are built.
  if (depth + 1 >= kMaxNodeDepth) return result;
  const res::array children = walk.view.arrayOf(node + SNode::kChildren, SNode::kSize);
  for (orvane::u32 i = 0; i < children.count && walk.budget > 0; ++i) {
    // Paid before the recursion, so the nested calls see what is left. Once it reaches zero, the
    // remaining siblings at every level are left out.
    --walk.budget;
    result.children.push_back(ConvertNode(walk, children.at(i, SNode::kSize), depth + 1));
  }
  return result;
}

bool IsSeparator(wxUniChar c) { return c == '\\' || c == '/'; }

// The position of the first separator, or npos.
size_t FirstSeparator(const wxString& text) {
  for (size_t i = 0; i < text.length(); ++i)
    if (IsSeparator(text[i])) return i;
  return wxString::npos;
}

// Appends a clip name of plain ASCII (every clip name the tools write) to
// the wide text as it is; false, appending nothing, for any other text,
// which then takes the UTF-8 decoder.
bool AppendClipName(std::wstring& text, const char* name) {
  // A null name counts as an empty one: nothing is appended, and the decoder is not needed.
  if (name == nullptr) return true;
  const size_t length = std::strlen(name);
  // The whole name is checked before the text is touched, which is what lets a false result leave
  // it unchanged. The cast matters where char is signed: bytes from 0x80 up would compare as
  // negative numbers.
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(name[i]) >= 0x80) return false;
  // Written in place: appending a range of another character type would
  // build a temporary string first.
  const size_t at = text.length();
  text.resize(at + length);
  for (size_t i = 0; i < length; ++i) text[at + i] = static_cast<wchar_t>(name[i]);
  return true;
}

}  // namespace

CAnimSetEditor::CAnimSetEditor() : m_set(new CAnimationSet) {
  TBX_ASSERT_MSG(sAnimSetEditor == nullptr, "0 == Singleton");
  sAnimSetEditor = this;
}

CAnimSetEditor::~CAnimSetEditor() {
  TBX_ASSERT_MSG(sAnimSetEditor == this, "Singleton");
  if (sAnimSetEditor == this) sAnimSetEditor = nullptr;
}

CAnimSetEditor* CAnimSetEditor::GetSingleton() { return sAnimSetEditor; }

void CAnimSetEditor::SetMesh(const wxString& path) {
  // Lets go of the old mesh before the new file is loaded, so the two are not both held here.
  m_mesh.reset();
  m_mesh = LoadColladaDatabase(path.utf8_str());
}

void CAnimSetEditor::AddAnimationFile(const wxString& path) {
  m_files.push_back(path);
  ++m_filesChanged;
  // The set is built again from all files, not extended. m_libraries and m_fileNames are refilled
  // in the order of m_files, so index i means the same file in all three. A negative library index
  // keeps its place, and the readers skip it.
  m_set = new CAnimationSet;
  m_libraries.clear();
  for (size_t i = 0; i < m_files.size(); ++i) {
    m_libraries.push_back(m_set->addAnimationLibrary(m_files[i].utf8_str()));
    m_fileNames[static_cast<int>(i)] = GetFileName(m_files[i]);
  }
  // A set without clips is neither compiled nor handed on, so the tree editor keeps the set it
  // had.
  if (m_set->getClipCount() == 0) return;
  m_set->compile();
  if (CAnimTreeEditor* tree = CAnimTreeEditor::GetSingleton()) tree->SetAnimationSet(m_set);
}

void CAnimSetEditor::SetLevelObject(CLevelObject* object) {
  m_object = object;
  // Passing null only forgets the object. The files added for earlier objects stay, and a new
  // object's file joins them.
  if (object == nullptr) return;
  wxString file;
  if (const CGameObjectTemplate* tmpl = object->GetTemplate()) tmpl->GetSyncAnimFile(file);
  AddAnimationFile(file);
}

SAnimSetNode CAnimSetEditor::GetNodeTree() const {
  // Without a loaded mesh, a scene or a root node, the result is one node with no name and no
  // children.
  if (!m_mesh || !m_mesh->getResFile()) return {};
  const orvane::u8* scene = m_mesh->getVisualScene(0);
  if (scene == nullptr) return {};
  const res::view view = m_mesh->getView();
  const res::array roots = view.arrayOf(scene + SVisualScene::kNodes, SNode::kSize);
  if (roots.count == 0) return {};
  // Only the first root of the first scene is converted. The budget is the number of node records
  // the file image could hold, plus one: an image ten records long allows 11 nodes below the root.
  SNodeWalk walk{view, m_mesh->getResFile()->getData().imageSize() / SNode::kSize + 1};
  return ConvertNode(walk, roots.at(0, SNode::kSize), 0);
}

std::vector<std::string> CAnimSetEditor::LibraryClipNames(const CAnimationSet& set, int library) {
  std::vector<std::string> names;
  const orvane::u8* header = set.getClipHeader(library);
  if (header == nullptr) return names;
  const res::view view = set.Libraries[static_cast<size_t>(library)].getView();
  const res::array clips = view.arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
  names.reserve(clips.count);
  for (orvane::u32 j = 0; j < clips.count; ++j) {
    const char* name = view.text(clips.at(j, STimelineClip::kSize) + STimelineClip::kName);
    // A clip without a name keeps its place as an empty string, so an index into the result is
    // also the clip's index in the library.
    names.emplace_back(name ? name : "");
  }
  return names;
}

std::vector<wxString> CAnimSetEditor::GetClipNames() {
  // Every display name is built afresh from the set's clip headers; the
  // clips map is written only when the files changed since it was last
  // filled (the same writes again would change nothing).
  const bool fillClips = m_clipsFilled != m_filesChanged;
  std::vector<wxString> result;
  // ClipCount skips the same libraries as the loop below, so the reserved size is the final one.
  result.reserve(ClipCount());
  std::wstring display;
  for (size_t i = 0; i < m_libraries.size(); ++i) {
    const int library = m_libraries[i];
    if (library < 0) continue;
    const orvane::u8* header = m_set->getClipHeader(library);
    if (header == nullptr) continue;
    const wxString& file = m_fileNames[static_cast<int>(i)];
    const res::view view = m_set->Libraries[static_cast<size_t>(library)].getView();
    const res::array clips = view.arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
    for (orvane::u32 j = 0; j < clips.count; ++j) {
      const char* name = view.text(clips.at(j, STimelineClip::kSize) + STimelineClip::kName);
      if (!AppendClipName(display, name)) {
        // AppendClipName left the text empty here, so assigning the decoded name loses nothing.
        display.assign(wxString::FromUTF8(name ? name : "").wc_str());
      }
      // Marks where the bare clip name ends. Clip "walk" from file name "hero" is shown as
      // "walk(hero)"; the length 4 cuts "walk" out again for the map.
      const size_t clipLength = display.length();
      display += L'(';
      display.append(file.wc_str(), file.length());
      display += L')';
      result.emplace_back(display.data(), display.length());
      // Clips that share a display name are each listed in the result but have a single map entry,
      // which the last one writes.
      if (fillClips) m_clips[result.back()] = {file, wxString(display.data(), clipLength)};
      // The buffer is reused for the next clip and must be empty, since AppendClipName adds to
      // what is there.
      display.clear();
    }
  }
  m_clipsFilled = m_filesChanged;
  return result;
}

size_t CAnimSetEditor::ClipCount() const {
  size_t count = 0;
  for (const int library : m_libraries) {
    if (library < 0) continue;
    if (const orvane::u8* header = m_set->getClipHeader(library))
      count += m_set->Libraries[static_cast<size_t>(library)]
                   .getView()
                   .arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize)
                   .count;
  }
  return count;
}

orvane::collada::IColladaSceneNodeAnimatorPtr CAnimSetEditor::CreateClipAnimator(const wxString& displayName) {
  // The map is filled by GetClipNames, so a clip of a newly added file is found only after that
  // has run; until then the result is null.
  const auto clip = m_clips.find(displayName);
  if (clip == m_clips.end()) return nullptr;
  // The first library that came from a file of that name.
  int library = -1;
  for (size_t i = 0; i < m_libraries.size() && library < 0; ++i)
    if (m_libraries[i] >= 0 && m_fileNames[static_cast<int>(i)] == clip->second.first) library = m_libraries[i];
  if (library < 0 || library >= m_set->getClipCount()) return nullptr;
  orvane::collada::CSceneNodeAnimatorSetPtr animator(new orvane::collada::CSceneNodeAnimatorSet(m_set));
  animator->setCurrentClip(library);
  // Takes the bare clip name kept in the map, without the file name in brackets that the display
  // name carries.
  animator->getTimelineController()->setClipByName(clip->second.second.utf8_str());
  return animator;
}

void CAnimSetEditor::WriteAnimationSets(pugi::xml_node parent, const wxString& documentPath) {
  size_t separator = wxString::npos;
  // The index is tested before it is decremented, so the unsigned count ends at zero and an empty
  // path skips the loop. "levels/one.xml" gives the base "levels"; a path with no separator gives
  // an empty base, and the files are then written as they are.
  for (size_t i = documentPath.length(); i-- > 0;)
    if (IsSeparator(documentPath[i])) {
      separator = i;
      break;
    }
  const wxString base = separator == wxString::npos ? wxString() : documentPath.substr(0, separator);

  pugi::xml_node set = parent.append_child("library_animation_sets").append_child("animation_set");
  set.append_attribute("id") = "TestSet";
  set.append_child("template");
  pugi::xml_node animations = set.append_child("animations");
  for (const wxString& file : m_files) {
    const std::string relative = MakeRelativePath(base, file).utf8_string();
    pugi::xml_node animation = animations.append_child("animation");
    animation.append_attribute("name") = relative.c_str();
    animation.append_attribute("url") = relative.c_str();
  }
  pugi::xml_node clips = set.append_child("clips");
  // GetClipNames also brings m_clips up to date, so the lookup below finds an entry for each name.
  // Without that call, operator[] would insert empty pairs, and empty attributes would be written.
  for (const wxString& display : GetClipNames()) {
    const std::pair<wxString, wxString>& clip = m_clips[display];
    pugi::xml_node element = clips.append_child("clip");
    element.append_attribute("name") = display.utf8_string().c_str();
    element.append_attribute("animation") = clip.first.utf8_string().c_str();
    element.append_attribute("clip") = clip.second.utf8_string().c_str();
  }
}

// Strips the leading folders both paths share, then climbs out of what is left of the base. Base
// "a/b/c" and file "a/d/x.dae" share "a", leaving "b/c" and "d/x.dae"; two folders remain, so the
// result is "../../d/x.dae". Names are compared with their case, while either kind of slash
// separates them.
wxString CAnimSetEditor::MakeRelativePath(const wxString& base, const wxString& file) {
  // Without a base folder the path stays as it is.
  if (base.empty()) return file;
  wxString b = base;
  wxString f = file;
  for (;;) {
    const size_t inBase = FirstSeparator(b);
    const size_t inFile = FirstSeparator(f);
    const wxString fileFirst = f.substr(0, inFile);
    // The last folder of the base matches, so the file lies below the base and needs no "../":
    // base "a" and file "a/x.dae" give "x.dae".
    if (inBase == wxString::npos && b == fileFirst) {
      f = inFile == wxString::npos ? wxString() : f.substr(inFile + 1);
      b.clear();
      break;
    }
    // Stops at the first differing folder, or when either path has no further separator; b and f
    // then hold the parts not shared.
    if (inFile == wxString::npos || inBase == wxString::npos || b.substr(0, inBase) != fileFirst) break;
    b = b.substr(inBase + 1);
    f = f.substr(inFile + 1);
  }
  // One "../" for each folder of the base left.
  while (!b.empty()) {
    size_t last = wxString::npos;
    for (size_t i = b.length(); i-- > 0;)
      if (IsSeparator(b[i])) {
        last = i;
        break;
      }
    b = last == wxString::npos ? wxString() : b.substr(0, last);
    f = "../" + f;
  }
  return f;
}
