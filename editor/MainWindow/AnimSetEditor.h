// The animation-set editor's model: the animation files gathered for one
// mesh into an engine animation set, their clips under display names
// ("walk(hero.bdae)"), an animator playing a chosen clip, the mesh's node
// hierarchy, and the set written as a "library_animation_sets" element.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>
#include <wx/string.h>

#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"

class CLevelObject;

namespace orvane::collada {
class CColladaDatabase;
}

// One node of the mesh's hierarchy.
struct SAnimSetNode {
  std::string name;
  std::vector<SAnimSetNode> children;
};

class CAnimSetEditor {
 public:
  // Registers the single instance.
  CAnimSetEditor();
  virtual ~CAnimSetEditor();
  CAnimSetEditor(const CAnimSetEditor&) = delete;
  CAnimSetEditor& operator=(const CAnimSetEditor&) = delete;

  // Null while no window holds one.
  static CAnimSetEditor* GetSingleton();

  // The mesh whose hierarchy GetNodeTree gives; a path that does not load
  // leaves none.
  void SetMesh(const wxString& path);
  // Appends the file (the same one may come twice) and builds the set again
  // from all of them; a file the engine cannot add is logged by the engine,
  // gives no clips and stays listed.
  void AddAnimationFile(const wxString& path);
  // Keeps the object and adds its template's animation file (the empty text
  // when it names none).
  void SetLevelObject(CLevelObject* object);
  CLevelObject* GetLevelObject() const { return m_object; }

  // Empty (no name, no children) without a mesh or a visual scene.
  SAnimSetNode GetNodeTree() const;
  // Every clip of every file, file by file, as "clip(file name)".
  std::vector<wxString> GetClipNames();
  // Plays that clip of the first library of its file's name; null for a name
  // GetClipNames never gave or whose file is gone.
  orvane::collada::IColladaSceneNodeAnimatorPtr CreateClipAnimator(const wxString& displayName);
  // Appends "library_animation_sets" under the parent, file paths relative
  // to the folder of the document at documentPath.
  void WriteAnimationSets(pugi::xml_node parent, const wxString& documentPath);

  // The file's path relative to the base folder: common leading folders
  // dropped, one "../" for each folder of the base left; "\" and "/" both
  // separate; names compared exactly.
  static wxString MakeRelativePath(const wxString& base, const wxString& file);

  const orvane::collada::CAnimationSetPtr& GetAnimationSet() const { return m_set; }
  const std::vector<wxString>& GetAnimationFiles() const { return m_files; }

  // The clip names of a library of the set, in its order (its clip header's
  // named segments); none for a library without them.
  static std::vector<std::string> LibraryClipNames(const orvane::collada::CAnimationSet& set, int library);

 private:
  // The clips of all libraries the files gave.
  size_t ClipCount() const;

  std::shared_ptr<orvane::collada::CColladaDatabase> m_mesh;
  orvane::collada::CAnimationSetPtr m_set;
  std::vector<wxString> m_files;
  // Display name -> (file name, clip name).
  std::map<wxString, std::pair<wxString, wxString>> m_clips;
  // File index -> the file's name without its folder.
  std::map<int, wxString> m_fileNames;
  // File index -> its library in the set; -1 for a file the engine refused.
  // A file added twice is one library of the set twice.
  std::vector<int> m_libraries;
  CLevelObject* m_object = nullptr;
  // Counts the files' changes; the clips map holds the display names of
  // the files as they were at change m_clipsFilled.
  unsigned m_filesChanged = 0;
  unsigned m_clipsFilled = ~0u;
};
