// The animation-tree editor's model: node templates read from
// "AnimNodeTemplates.xml", the graph nodes made from them (clip leaves,
// blends, states, track blends and one output), the engine animator built
// from the graph for the preview, and the graph exported as XML.
#pragma once

#include <map>
#include <vector>

#include <pugixml.hpp>
#include <wx/string.h>

#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"

// A named value of a node or of an input slot, shown in the property grid.
struct SAnimNodeParam {
  wxString name;
  wxString type;  // "float", "string", "Integer", ...
  wxString value;
};

// Node types, by the word of the template's "Type" element.
enum EAnimNodeType {
  ANT_NONE = -1,  // a template whose first definition named no known type
  ANT_INPUT = 0,  // "Input": plays a clip ("Source", "Clip")
  ANT_OUTPUT = 1,
  ANT_BLEND = 2,
  ANT_ADDITIVE = 3,
  ANT_STATE = 5,  // a blend whose weights are 0 or 1
  ANT_TRACK_BLEND = 6,  // "WeightTable"; builds nothing
  ANT_PARAMETRIC_BLEND = 7,  // builds and exports nothing
};

// The number a parameter's text begins with, read in the C locale; 0 when it
// begins with none.
float AnimParamNumber(const wxString& text);

struct SAnimNodeTemplate {
  int id = 0;
  wxString name;
  std::vector<wxString> inputs;
  std::vector<SAnimNodeParam> inputProperties;  // copied to every slot
  wxString output;  // empty: no output port
  wxString state;   // kept, unused
  int type = ANT_NONE;
};

class CAnimTreeNode {
 public:
  CAnimTreeNode() = default;
  // Leaves its consumer's inputs and lets its own inputs go; the model
  // forgets it as its root.
  ~CAnimTreeNode();
  CAnimTreeNode(const CAnimTreeNode&) = delete;
  CAnimTreeNode& operator=(const CAnimTreeNode&) = delete;

  std::vector<wxString> inputNames;  // one per slot
  wxString output;
  int type = ANT_NONE;
  wxString name;
  std::vector<std::vector<SAnimNodeParam>> inputParams;  // one list per slot
  std::vector<SAnimNodeParam> params;
  // The nodes feeding this one, in the order the links were made.
  std::vector<CAnimTreeNode*> inputs;
  CAnimTreeNode* consumer = nullptr;
};

class CAnimTreeEditor {
 public:
  // The largest template id accepted; the id indexes the names list.
  static constexpr int kMaxTemplateId = 4095;

  CAnimTreeEditor();
  ~CAnimTreeEditor();
  CAnimTreeEditor(const CAnimTreeEditor&) = delete;
  CAnimTreeEditor& operator=(const CAnimTreeEditor&) = delete;

  static CAnimTreeEditor* GetSingleton();

  // Reads the templates; a file that cannot be read leaves them as they
  // were. Ids outside 0 to kMaxTemplateId and ids that are no number are
  // refused with a warning.
  void LoadTemplates(const wxString& path);
  // The same from the file's bytes.
  void LoadTemplates(const void* data, size_t size);
  int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }
  const std::map<int, SAnimNodeTemplate>& GetTemplates() const { return m_templates; }
  // Indexed by template id, one entry more than the largest id (at least
  // the template count plus one); empty where no template has the id.
  std::vector<wxString> GetTemplateNames() const;

  // A node of the template the "New" menu's command id names, or of state
  // type (id − the names list's length) of "StateTypes"; null for an id that
  // names neither, and for a state type without a template 0. The caller
  // owns the node.
  CAnimTreeNode* CreateNode(int commandId);
  void OnNodeRemoved(CAnimTreeNode* node);
  CAnimTreeNode* GetRoot() const { return m_root; }

  void SetAnimationSet(const orvane::collada::CAnimationSetPtr& set) { m_set = set; }
  const orvane::collada::CAnimationSetPtr& GetAnimationSet() const { return m_set; }
  // The animator of the graph from its root; null when the root has nothing
  // to build.
  orvane::collada::IColladaSceneNodeAnimatorPtr BuildAnimator();
  const orvane::collada::IColladaSceneNodeAnimatorPtr& GetAnimator() const { return m_animator; }

  // The libraries' names without their folders.
  std::vector<wxString> GetSourceNames() const;
  // The clip names of the first library of that name.
  std::vector<wxString> GetClipNames(const wxString& sourceName) const;

  // Writes the graph reachable from the root, after the animation-set
  // editor's set; a file that cannot be written is reported.
  void ExportGraph(const wxString& path);

  // Forgets the node wherever the model points at it.
  void Forget(const CAnimTreeNode* node) {
    if (m_root == node) m_root = nullptr;
  }

 private:
  void ReadTemplates(const pugi::xml_document& document);

  std::map<int, SAnimNodeTemplate> m_templates;
  CAnimTreeNode* m_root = nullptr;
  orvane::collada::IColladaSceneNodeAnimatorPtr m_animator;
  orvane::collada::CAnimationSetPtr m_set;
};
