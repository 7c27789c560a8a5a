// The animation-tree editor's model: templates, nodes, the engine animator
// of the graph and the graph's export.
#include "MainWindow/AnimTreeEditor.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <set>
#include <sstream>
#include <string>

#include "GameObjects/EnumDefinition.h"
#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/AnimSetEditor.h"
#include "Utils/Utils.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"

namespace {

using orvane::collada::IColladaSceneNodeAnimatorPtr;

// Set by the editor's constructor and cleared by its destructor. Node destructors reach the editor
// through it, so it must be null once the editor is gone.
CAnimTreeEditor* sAnimTreeEditor = nullptr;

// The text of the element's first child node.
wxString FirstText(const pugi::xml_node& element) { return wxString::FromUTF8(element.first_child().value()); }

// Trims the right end only: white space or a line break after the text goes, but leading white
// space stays.
wxString TrimmedText(const pugi::xml_node& element) {
  wxString text = FirstText(element);
  text.Trim(true);
  return text;
}

// The type a "Type" word names; false for any other word.
bool TypeOfWord(const wxString& word, int& type) {
  // Words are compared exactly, case included. On false the type is left as the caller had it, so
  // an unknown word in a template keeps the type already there.
  static const struct {
    const char* word;
    int type;
  } kWords[] = {{"Input", ANT_INPUT},       {"Output", ANT_OUTPUT},          {"Blend", ANT_BLEND},
                {"Additive", ANT_ADDITIVE}, {"State", ANT_STATE},            {"TrackBlend", ANT_TRACK_BLEND},
                {"ParametricBlend", ANT_PARAMETRIC_BLEND}};
  for (const auto& entry : kWords)
    if (word == entry.word) {
      type = entry.type;
      return true;
    }
  return false;
}

// The template id of a "Node" element, read as a stream reads an int; false
// (with a warning) for a missing id, one that is no number and one outside
// the ids the names list may hold.
bool ReadTemplateId(const pugi::xml_node& node, int& id) {
  // The stream stops at the first character that is no digit, so "12abc" reads as 12. A missing
  // attribute gives an empty text, which fails, and so does a number too large for long long.
  const char* text = node.attribute("id").value();
  std::istringstream stream(text);
  long long value = -1;
  stream >> value;
  // The upper bound matters beyond the cast to int: GetTemplateNames makes a list as long as the
  // largest id, so this limit also bounds that list.
  if (stream.fail() || value < 0 || value > CAnimTreeEditor::kMaxTemplateId) {
    EditorLogWarning(wxString::Format("Animation node templates: the template id \"%s\" is not a number from 0 to "
                                      "%d; the template is skipped",
                                      wxString::FromUTF8(text), CAnimTreeEditor::kMaxTemplateId));
    return false;
  }
  id = static_cast<int>(value);
  return true;
}

// The text's first length characters in UTF-8, in the buffer, which keeps
// its storage from one call to the next; plain ASCII is copied as it is.
const char* NarrowUtf8(const wxString& text, size_t length, std::string& buffer) {
  // The length must not exceed the text's. The pointer returned is into the buffer and holds only
  // until the buffer is next changed. For "walk(hero.bdae)" and length 4 the result is "walk".
  buffer.clear();
  const wchar_t* wide = text.wc_str();
  for (size_t i = 0; i < length; ++i) {
    // The first character beyond ASCII discards what was copied so far and converts the whole
    // prefix in one go.
    if (static_cast<unsigned>(wide[i]) >= 0x80) {
      buffer = text.substr(0, length).utf8_string();
      return buffer.c_str();
    }
    buffer += static_cast<char>(wide[i]);
  }
  return buffer.c_str();
}

// A name without its folder ("/" and "\" both separate).
wxString WithoutFolder(const char* path) { return path ? GetFileName(wxString::FromUTF8(path)) : wxString(); }

// The value of the last parameter of that name; empty when none.
const SAnimNodeParam* LastParam(const std::vector<SAnimNodeParam>& params, const wchar_t* name) {
  // The result points into the vector passed in, so it is good only while that vector is
  // unchanged. With Weight given as 1.0 and later as 0.3, the 0.3 is found.
  const SAnimNodeParam* found = nullptr;
  for (const SAnimNodeParam& param : params)
    if (param.name == name) found = &param;
  return found;
}

// Builds a graph's animators; a node met a second time (a cycle) builds
// nothing.
class CAnimatorBuilder {
 public:
  explicit CAnimatorBuilder(const orvane::collada::CAnimationSetPtr& set) : m_set(set) {}

  // Writes into the caller's slot, and leaves it alone when the node builds nothing. The node is
  // marked before its inputs are followed, which is what ends a cycle; a node shared by two
  // consumers is therefore built for the first one reached only.
  void Build(const CAnimTreeNode* node, IColladaSceneNodeAnimatorPtr& slot) {
    if (!m_visited.insert(node).second) return;
    switch (node->type) {
      case ANT_OUTPUT:
        // All inputs write to the same slot, so of several that build something the last one
        // stays.
        for (const CAnimTreeNode* input : node->inputs)
          if (input != nullptr) Build(input, slot);
        break;
      case ANT_BLEND:
      case ANT_ADDITIVE:
      case ANT_STATE:
        slot = BuildBlender(node);
        break;
      case ANT_INPUT:
        // Tested before it is stored, so a clip that cannot be built does not wipe out what an
        // earlier input put in the slot.
        if (IColladaSceneNodeAnimatorPtr animator = BuildClip(node)) slot = animator;
        break;
      default:
        break;
    }
  }

 private:
  // Returns a blender even when none of its inputs built anything. Weights are read by slot but
  // set by child place: with slot 1 empty, slots 0 and 2 become children 0 and 1, and child 1 gets
  // slot 2's weight.
  IColladaSceneNodeAnimatorPtr BuildBlender(const CAnimTreeNode* node) {
    boost::intrusive_ptr<orvane::collada::CSceneNodeAnimatorBlender> blender(
        new orvane::collada::CSceneNodeAnimatorBlender);
    blender->setAdditive(node->type == ANT_ADDITIVE);
    for (size_t k = 0; k < node->inputs.size(); ++k) {
      if (node->inputs[k] == nullptr) continue;
      IColladaSceneNodeAnimatorPtr child;
      Build(node->inputs[k], child);
      if (!child || !blender->addAnimator(child)) continue;
      // Slot k's weight, though the inputs are in the order they were linked.
      const SAnimNodeParam* weight = k < node->inputParams.size() ? LastParam(node->inputParams[k], L"Weight") : nullptr;
      // A slot without a Weight parameter counts as 0, so its child is added but has no weight.
      float value = weight ? AnimParamNumber(weight->value) : 0.0f;
      // A state input is either on or off: 0.7 becomes 1, while exactly 0.5 becomes 0.
      if (node->type == ANT_STATE) value = value > 0.5f ? 1.0f : 0.0f;
      // The child just added: inputs that built nothing took no child place.
      blender->setWeight(blender->getAnimatorCount() - 1, value);
    }
    return blender;
  }

  // Null without a set or with an empty one. getClipCount and setCurrentClip deal in the set's
  // libraries here; the clip inside a library is chosen afterwards by name, through the timeline
  // controller.
  IColladaSceneNodeAnimatorPtr BuildClip(const CAnimTreeNode* node) {
    if (!m_set || m_set->getClipCount() == 0) return nullptr;
    orvane::collada::CSceneNodeAnimatorSetPtr animator(new orvane::collada::CSceneNodeAnimatorSet(m_set));
    animator->getTimelineController()->setLooping(true);
    int library = 0;
    const SAnimNodeParam* clip = nullptr;
    for (const SAnimNodeParam& param : node->params) {
      if (param.name == L"Source") {
        // A Source that matches no library leaves this 0, the set's first library. The value may
        // be the bare file name or the full path the engine holds.
        library = 0;
        const std::vector<SLibraryName>& names = LibraryNames();
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i].withoutFolder == param.value || (names[i].named && names[i].path == param.value))
            library = static_cast<int>(i);
      } else if (param.name == L"Clip") {
        clip = &param;
      }
    }
    // The library first: a clip is looked up among its own clips.
    animator->setCurrentClip(library);
    if (clip != nullptr) {
      // The clip's name is the text before the last "(".
      const size_t open = clip->value.rfind(L'(');
      animator->getTimelineController()->setClipByName(
          NarrowUtf8(clip->value, open == wxString::npos ? clip->value.length() : open, m_clipName));
    }
    return animator;
  }

  // The set's library file names, read once a build: each as the engine
  // holds it and without its folder.
  struct SLibraryName {
    bool named = false;
    wxString path;
    wxString withoutFolder;
  };
  // Needs a set, which BuildClip has checked before calling. Filled at the first call and reused
  // for the builder's other clips.
  const std::vector<SLibraryName>& LibraryNames() {
    if (m_libraryNames.empty())
      for (int i = 0; i < m_set->getClipCount(); ++i) {
        const char* name = m_set->Libraries[static_cast<size_t>(i)].getFileName();
        // The entry is added before the null check so that a library without a file name keeps its
        // place: an index in this list must equal the library's index in the set.
        SLibraryName& entry = m_libraryNames.emplace_back();
        if (name == nullptr) continue;
        entry.named = true;
        entry.path = wxString::FromUTF8(name);
        entry.withoutFolder = GetFileName(entry.path);
      }
    return m_libraryNames;
  }

  std::vector<SLibraryName> m_libraryNames;
  std::string m_clipName;
  orvane::collada::CAnimationSetPtr m_set;
  // The visited nodes' entries come from a buffer of the builder's own
  // (a graph of a few hundred nodes asks the heap for nothing).
  alignas(std::max_align_t) std::byte m_visitedBuffer[16384];
  // The member order is needed: the set uses the pool and the pool uses the buffer, so they are
  // made in that order and destroyed in reverse. When the 16384 bytes run out, the pool takes
  // further memory from the default resource.
  std::pmr::monotonic_buffer_resource m_visitedPool{m_visitedBuffer, sizeof m_visitedBuffer};
  std::pmr::set<const CAnimTreeNode*> m_visited{&m_visitedPool};
};

// Writes the nodes and edges reachable from the root, depth first; a node
// met a second time is not written again.
class CGraphWriter {
 public:
  CGraphWriter(pugi::xml_node nodes, pugi::xml_node edges) : m_nodes(nodes), m_edges(edges) {}

  // An output node gets no node element of its own, but its edges are still written. Edges come
  // from the consumer's side, and a consumer is walked once, so an input shared by two consumers
  // gives two edges and one node element.
  void Walk(const CAnimTreeNode* node) {
    if (!m_visited.insert(node).second) return;
    switch (node->type) {
      case ANT_OUTPUT:
        break;
      case ANT_BLEND:
      case ANT_STATE:
      case ANT_ADDITIVE: {
        pugi::xml_node element = m_nodes.append_child("node");
        element.append_attribute("name") = node->name.utf8_string().c_str();
        element.append_attribute("type") = "animator_blender";
        element.append_attribute("blender_mode") = node->type == ANT_ADDITIVE ? "additive" : "average";
        break;
      }
      case ANT_INPUT: {
        pugi::xml_node element = m_nodes.append_child("node");
        element.append_attribute("name") = node->name.utf8_string().c_str();
        element.append_attribute("type") = "animator_set";
        const SAnimNodeParam* clip = LastParam(node->params, L"Clip");
        // Written whole, with the file name in parentheses; BuildClip cuts that part off, the
        // export keeps it.
        element.append_attribute("clip") = clip ? clip->value.utf8_string().c_str() : "";
        break;
      }
      default:
        return;
    }
    for (const CAnimTreeNode* input : node->inputs) {
      if (input == nullptr) continue;
      pugi::xml_node edge = m_edges.append_child("edge");
      // The attributes name the ends of the link: "output" is the node that feeds, "input" the one
      // that is fed. A clip Run feeding Mix gives output="Run" input="Mix".
      edge.append_attribute("output") = input->name.utf8_string().c_str();
      edge.append_attribute("input") = node->name.utf8_string().c_str();
    }
    for (const CAnimTreeNode* input : node->inputs)
      if (input != nullptr) Walk(input);
  }

 private:
  pugi::xml_node m_nodes;
  pugi::xml_node m_edges;
  std::set<const CAnimTreeNode*> m_visited;
};

// Collects what pugixml prints.
struct SStringWriter : pugi::xml_writer {
  std::string text;
  // pugixml may hand over its output in several pieces, so each one is appended.
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

float AnimParamNumber(const wxString& text) {
  std::string narrow;
  return tbx::ParseFloat(NarrowUtf8(text, text.length(), narrow));
}

// Unlinks the node on both sides, since Build and Walk would otherwise follow a pointer to a
// deleted node. The inputs are not deleted, only released.
CAnimTreeNode::~CAnimTreeNode() {
  if (consumer != nullptr) {
    std::vector<CAnimTreeNode*>& fed = consumer->inputs;
    const auto self = std::find(fed.begin(), fed.end(), this);
    if (self != fed.end()) fed.erase(self);
  }
  for (CAnimTreeNode* input : inputs)
    if (input != nullptr && input->consumer == this) input->consumer = nullptr;
  if (CAnimTreeEditor* editor = CAnimTreeEditor::GetSingleton()) editor->Forget(this);
}

CAnimTreeEditor::CAnimTreeEditor() {
  TBX_ASSERT_MSG(sAnimTreeEditor == nullptr, "0 == Singleton");
  sAnimTreeEditor = this;
}

CAnimTreeEditor::~CAnimTreeEditor() {
  TBX_ASSERT_MSG(sAnimTreeEditor == this, "Singleton");
  // Only the registered instance clears the pointer; any other leaves the registration alone.
  if (sAnimTreeEditor == this) sAnimTreeEditor = nullptr;
}

CAnimTreeEditor* CAnimTreeEditor::GetSingleton() { return sAnimTreeEditor; }

// A file that cannot be read or parsed changes nothing. The templates are keyed by id, so a second
// load adds new ids to those already there.
void CAnimTreeEditor::LoadTemplates(const wxString& path) {
  pugi::xml_document document;
  if (document.load_file(SystemFilePath(path).c_str())) ReadTemplates(document);
}

void CAnimTreeEditor::LoadTemplates(const void* data, size_t size) {
  pugi::xml_document document;
  if (document.load_buffer(data, size)) ReadTemplates(document);
}

void CAnimTreeEditor::ReadTemplates(const pugi::xml_document& document) {
  for (const pugi::xml_node& node : document.document_element().children("Node")) {
    int id = 0;
    if (!ReadTemplateId(node, id)) continue;
    SAnimNodeTemplate& entry = m_templates[id];
    entry.id = id;
    entry.name.clear();
    entry.inputs.clear();
    entry.output.clear();
    entry.state.clear();
    for (const pugi::xml_node& child : node.children()) {
      const std::string name = child.name();
      if (name == "Name") {
        entry.name = TrimmedText(child);
      } else if (name == "Input") {
        // One Input element may hold several Name children. Each becomes one input slot, in
        // document order.
        for (const pugi::xml_node& input : child.children("Name")) entry.inputs.push_back(TrimmedText(input));
      } else if (name == "Output") {
        entry.output = TrimmedText(child);
      } else if (name == "InputProperty") {
        entry.inputProperties.push_back({FirstText(child), wxString::FromUTF8(child.attribute("type").value()), ""});
      } else if (name == "State") {
        entry.state = FirstText(child);
      } else if (name == "Type") {
        TypeOfWord(FirstText(child), entry.type);
      }
    }
  }
}

// The list is indexed by template id, with empty names in the gaps, and has at least one entry
// more than there are templates. Ids 0, 1 and 2 give 4 names, the last one empty; ids 0, 1 and 5
// give 6.
std::vector<wxString> CAnimTreeEditor::GetTemplateNames() const {
  size_t length = m_templates.size() + 1;
  if (!m_templates.empty()) length = std::max(length, static_cast<size_t>(m_templates.rbegin()->first) + 1);
  std::vector<wxString> names(length);
  for (const auto& [id, entry] : m_templates) names[static_cast<size_t>(id)] = entry.name;
  return names;
}

// A command id is either a template id or, from the length of the names list up, a value of the
// StateTypes enum. With templates 0, 1 and 2 the list has 4 names: command 3 makes nothing, 4 is
// the first state and 5 the second. The node is allocated here, and the editor itself keeps a
// pointer to it only when it is an output node.
CAnimTreeNode* CAnimTreeEditor::CreateNode(int commandId) {
  if (commandId < 0) return nullptr;
  const SAnimNodeTemplate* tmpl = nullptr;
  wxString stateType;
  const auto named = m_templates.find(commandId);
  // Taken from the names list and not from the number of templates, because the ids may have gaps.
  const int firstState = static_cast<int>(GetTemplateNames().size());
  if (named != m_templates.end()) {
    tmpl = &named->second;
  } else if (commandId >= firstState) {
    // State nodes are made from template 0; without one there are none.
    const auto zero = m_templates.find(0);
    if (zero == m_templates.end()) return nullptr;
    tmpl = &zero->second;
    const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
    const CEnumDefinition* states = objects ? objects->FindEnum("StateTypes") : nullptr;
    if (states != nullptr) stateType = states->GetValue(commandId - firstState);
  } else {
    return nullptr;
  }

  auto* node = new CAnimTreeNode;
  if (named != m_templates.end()) {
    node->name = "New" + tmpl->name + "Node";
    node->inputNames = tmpl->inputs;
  } else {
    node->name = "Blend by " + stateType;
    node->inputNames = {stateType, "Not " + stateType};
  }
  node->output = tmpl->output;
  node->type = tmpl->type;
  // Each slot gets its own copy of the template's input properties. This must come before the
  // switch, which adds a Weight to each slot.
  node->inputParams.assign(node->inputNames.size(), tmpl->inputProperties);
  switch (node->type) {
    case ANT_OUTPUT:
      // The newest output node becomes the root that BuildAnimator and ExportGraph start from.
      m_root = node;
      break;
    case ANT_INPUT:
      node->params.push_back({"Source", "string", ""});
      node->params.push_back({"Clip", "string", ""});
      break;
    case ANT_BLEND:
    case ANT_ADDITIVE:
    case ANT_STATE:
      // The first slot starts at full weight and the others at none, so a new blender shows its
      // first input alone. The default is added after the template's properties, so LastParam
      // finds it even if a property is called Weight too.
      for (size_t slot = 0; slot < node->inputParams.size(); ++slot)
        node->inputParams[slot].push_back({"Weight", "float", slot == 0 ? "1.0" : "0.0"});
      break;
    case ANT_TRACK_BLEND:
      node->params.push_back({"WeightTable", "string", ""});
      break;
    default:
      break;
  }
  return node;
}

void CAnimTreeEditor::OnNodeRemoved(CAnimTreeNode*) {}

// Each call uses a fresh builder, so its visited nodes and library names never outlast one build.
// A build that gives nothing returns null and leaves the last good animator in m_animator.
IColladaSceneNodeAnimatorPtr CAnimTreeEditor::BuildAnimator() {
  if (m_root == nullptr || m_root->type != ANT_OUTPUT || m_root->inputs.empty() || m_root->inputs[0] == nullptr)
    return nullptr;
  IColladaSceneNodeAnimatorPtr result;
  CAnimatorBuilder(m_set).Build(m_root, result);
  if (result) m_animator = result;
  return result;
}

// One name for each library, in the set's order, empty for a library without a file name.
// BuildClip compares a node's Source value with names of this form.
std::vector<wxString> CAnimTreeEditor::GetSourceNames() const {
  std::vector<wxString> names;
  if (!m_set) return names;
  for (const orvane::collada::CColladaDatabase& library : m_set->Libraries)
    names.push_back(WithoutFolder(library.getFileName()));
  return names;
}

std::vector<wxString> CAnimTreeEditor::GetClipNames(const wxString& sourceName) const {
  std::vector<wxString> names;
  if (!m_set) return names;
  for (int i = 0; i < m_set->getClipCount(); ++i) {
    if (WithoutFolder(m_set->Libraries[static_cast<size_t>(i)].getFileName()) != sourceName) continue;
    for (const std::string& clip : CAnimSetEditor::LibraryClipNames(*m_set, i))
      names.push_back(wxString::FromUTF8(clip));
    // Stops at the first library of that name, so a file added twice does not list its clips
    // twice.
    break;
  }
  return names;
}

// Without a root the graph is still written, with empty nodes and edges. The sets are written
// first and are given the path because their file paths are made relative to the exported
// document's folder.
void CAnimTreeEditor::ExportGraph(const wxString& path) {
  pugi::xml_document document;
  pugi::xml_node extra = document.append_child("COLLADA").append_child("extra");
  if (CAnimSetEditor* sets = CAnimSetEditor::GetSingleton()) sets->WriteAnimationSets(extra, path);
  pugi::xml_node graph = extra.append_child("animation_graphs").append_child("animation_graph");
  graph.append_attribute("name") = "TestGraph";
  pugi::xml_node nodes = graph.append_child("nodes");
  pugi::xml_node edges = graph.append_child("edges");
  if (m_root != nullptr) CGraphWriter(nodes, edges).Walk(m_root);

  SStringWriter out;
  // Prints the COLLADA element rather than saving the document, so no XML declaration is written
  // before it.
  document.first_child().print(out, "\t", pugi::format_indent, pugi::encoding_utf8);
  // The whole text is ready in memory before the file is touched. A failure is logged and not
  // reported to the caller.
  if (!platform::files::ReplaceFile(SystemFilePath(path), out.text.data(), out.text.size()))
    EditorLogError("Cannot write the animation graph" +
                   FileFailureText(path, platform::files::GetLastErrorCode()));
}
