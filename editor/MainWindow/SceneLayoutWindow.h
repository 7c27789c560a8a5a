// The scene layout tool: for every mesh node of the level's objects whose
// name begins with a tag, a new level object of a chosen template at the
// node's world position, gathered in a new group under the level root. The
// object excretion map, an XML file per level, records which group holds
// the objects made from which source object, so that a later run skips the
// sources already processed and removes what the file marks for removal.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Forms/SceneLayout.h"

class CLevelManager;
class CLevelObject;
class CSolutionFile;
namespace orvane::scene {
class ISceneNode;
}

// Group object id -> source object id -> ids of the objects made from that
// source, in creation order.
using ObjectExcretionMap = std::map<int, std::map<int, std::vector<int>>>;

class SceneLayoutWindow : public SceneLayout {
 public:
  // Lists an empty entry and every template of the game-objects library.
  explicit SceneLayoutWindow(wxWindow* parent);

  // The run of "Apply" once tag and template are known: the map read (its
  // marked entries removed from the level), the sources processed into a
  // new group, the map written back. Nothing without a level manager or an
  // open solution.
  static void ApplyLayout(const wxString& tag, const wxString& templateName);
  // "<level>_Excretion.xml" in the "scene" folder beside the solution when
  // the solution names an export folder, else in the current folder.
  static wxString GetExcretionMapPath(const CLevelManager& level, const CSolutionFile& solution);
  // Reads the file into the map and removes from the level what its flags
  // mark. Only objects that belong to the file's groups are removed: an
  // excretion that is a child of its group, a group directly under the
  // root. False when the file cannot be read or has no root element.
  static bool LoadExcretionMap(CLevelManager* level, const wxString& path, ObjectExcretionMap& map);
  // Writes the map (groups and objects without entries left out); false,
  // logged, when the file cannot be written.
  static bool SaveExcretionMap(CLevelManager* level, const wxString& path, const ObjectExcretionMap& map);
  // Creates the objects of the tagged nodes of the object's scene node in
  // the group and goes on with the object's children; sources the map
  // already lists are skipped with their subtrees, and so is the group.
  // A source object and its tagged nodes, in walk order.
  struct SExcretionSource {
    CLevelObject* source;
    std::vector<orvane::scene::ISceneNode*> nodes;
  };
  // The walk of ExcreteObjects: from object down, depth first, each object
  // before its children, the tagged nodes of every object that has a
  // template and a scene node; the group and the sources the map lists
  // are skipped with their subtrees.
  static void CollectExcretionSources(const CLevelObject* group, CLevelObject* object, const std::string& tag,
                                      const ObjectExcretionMap& map, std::vector<SExcretionSource>& out);
  static void ExcreteObjects(CLevelManager* level, CLevelObject* group, CLevelObject* object, const wxString& tag,
                             const wxString& templateName, ObjectExcretionMap& map);

 protected:
  // Choosing a template does nothing until "Apply".
  void OnTemplateCombo(wxCommandEvent&) override {}
  void OnApplyClick(wxCommandEvent& event) override;
};
