// The model layout tool: a layout model (".bdae") whose scene holds marker
// nodes named by a template name, an underscore and a marker name becomes
// level objects of those templates, each showing the mesh file named after
// its marker, at the marker's world position and rotation. "Analyze" lists
// the markers of the placer prefixes in a property grid, one check box per
// marker grouped by template; "Layout" creates the ticked ones in a new
// "Layout" group under the level root; "Apply" removes from the level the
// one object that shows the layout model itself.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/string.h>

#include "Forms/ModelLayout.h"

class CPropertyGridBinder;
class wxPropertyGridEvent;
namespace orvane::scene {
class ISceneNode;
}

class ModelLayoutWindow : public ModelLayout {
 public:
  // The markers of one (prefix, marker name).
  struct SPlacerGroup {
    bool visible = true;  // bound to the group's check boxes
    std::vector<boost::intrusive_ptr<orvane::scene::ISceneNode>> nodes;
  };
  using GroupMap = std::map<std::pair<std::string, std::string>, SPlacerGroup*>;

  explicit ModelLayoutWindow(wxWindow* parent);
  ~ModelLayoutWindow() override;
  ModelLayoutWindow(const ModelLayoutWindow&) = delete;
  ModelLayoutWindow& operator=(const ModelLayoutWindow&) = delete;

  // Empties the grid and forgets every group.
  void ClearGroups();
  // The group of the key, made (ticked, no nodes) when absent.
  SPlacerGroup* GetGroup(const std::string& prefix, const std::string& markerName);
  // Files one marker node: its prefix row, its check box and its group. A
  // name ending in "PIVOT" (any case), without "_" or with nothing before
  // or after it is ignored.
  void AddNode(orvane::scene::ISceneNode* node);

  const GroupMap& GetGroups() const { return m_groups; }
  const wxString& GetModelPath() const { return m_modelPath; }

 protected:
  void OnAnalyzeClick(wxCommandEvent& event) override;
  void OnLayoutClick(wxCommandEvent& event) override;
  void OnApplyClick(wxCommandEvent& event) override;

 private:
  void OnGridChanged(wxPropertyGridEvent& event);

  CPropertyGridBinder* m_pBinder;
  GroupMap m_groups;
  wxString m_modelPath;
};
