// The animation-tree editor's model: node templates from their file (bad ids
// refused), nodes made from templates and state types, the engine animator
// built from a graph, and the graph's export with the animation set.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/EnumDefinition.h"
#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/AnimTreeEditor.h"
#include "animationEditorsModelFixture.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"

namespace lanthorn::test::anim_editors {
namespace {

using orvane::collada::CSceneNodeAnimatorBlender;

// Makes a link in both directions, as the model expects to find it. Inputs are appended, so the
// order of Link calls decides the slots: the first input linked gets slot 0 and its weight. A node
// has one consumer, so linking it a second time overwrites that field but leaves it in the earlier
// consumer's inputs.
void Link(CAnimTreeNode* from, CAnimTreeNode* to) {
  to->inputs.push_back(from);
  from->consumer = to;
}

// Gives a node a new list of inputs with the links kept in pairs, as the page
// keeps them: the old inputs let go of it, the new ones name it.
void Feed(CAnimTreeNode* node, std::vector<CAnimTreeNode*> inputs) {
  // Letting go comes before the new links are made, so a node found in both lists ends up with
  // this consumer. The test on the consumer leaves alone an input that another node has taken over
  // since.
  for (CAnimTreeNode* old : node->inputs)
    if (old != nullptr && old->consumer == node) old->consumer = nullptr;
  node->inputs = std::move(inputs);
  for (CAnimTreeNode* input : node->inputs)
    if (input != nullptr) input->consumer = node;
}

// Finds the first parameter of that name, or null. The pointer goes into the vector and is good
// only until the vector grows. With two parameters of one name the later one is out of reach here,
// although the export uses the later "Clip".
SAnimNodeParam* Param(std::vector<SAnimNodeParam>& params, const char* name) {
  for (SAnimNodeParam& param : params)
    if (param.name == name) return &param;
  return nullptr;
}

// Holds both models and the nodes a test makes. The usual path is LoadTemplates, then LoadClips
// where clips are to play, Node or Clip to make nodes, Link or Feed to join them, and
// BuildAnimator or ExportGraph to read the result. The node numbers used with kTemplates are its
// template ids: 1 clip input, 2 output, 3 blend, 4 additive, 5 track blend.
class AnimTreeEditorTest : public CAnimationModelFixture {
 protected:
  // The body runs before the members are destroyed, so both models still exist while the nodes go.
  // A node lets go of its links when it is deleted, which works in any order only if the links are
  // kept in pairs.
  ~AnimTreeEditorTest() override {
    for (CAnimTreeNode* node : m_nodes) delete node;
  }
  void LoadTemplates(const std::string& text) {
    const std::string path = PathOf("AnimNodeTemplates.xml");
    WriteAll(path, text);
    m_tree.LoadTemplates(wxString::FromUTF8(path));
  }
  // Makes a node by menu command and takes it into the fixture's ownership. Commands that name
  // nothing give null, which is passed on for the test to check and is not stored.
  CAnimTreeNode* Node(int command) {
    CAnimTreeNode* node = m_tree.CreateNode(command);
    if (node) m_nodes.push_back(node);
    return node;
  }
  // A clip leaf: Source and Clip as the input dialog writes them.
  CAnimTreeNode* Clip(const char* source, const char* clip) {
    // Needs kTemplates loaded first, since command 1 must give a node with the parameters "Source"
    // and "Clip"; neither pointer is checked here.
    CAnimTreeNode* node = Node(1);
    Param(node->params, "Source")->value = source;
    Param(node->params, "Clip")->value = clip;
    return node;
  }
  // Two animation files in the set: hero.bdae (walk, run) and odd.bdae (x,
  // a(b)).
  void LoadClips() {
    // The order fixes the indexes that the tests expect from Playing: hero.bdae is library 0 and
    // odd.bdae library 1.
    m_sets.AddAnimationFile(Write("anims/hero.bdae", ClipsDocument({"walk", "run"})));
    m_sets.AddAnimationFile(Write("anims/odd.bdae", ClipsDocument({"x", "a(b)"})));
    // A failed ASSERT returns from this helper only; the calling test would go on.
    ASSERT_EQ(m_tree.GetAnimationSet(), m_sets.GetAnimationSet());
  }
  void Delete(CAnimTreeNode* node) {
    // The model must hear of the removal while the node is still alive, to take it out of its
    // neighbours' links and out of the root. Striking it from m_nodes then keeps the destructor
    // from deleting it a second time.
    m_tree.OnNodeRemoved(node);
    std::erase(m_nodes, node);
    delete node;
  }

  // Declared first: the set editor hands its set to the tree's model.
  CAnimTreeEditor m_tree;
  CAnimSetEditor m_sets;
  // The nodes still to be deleted at the end of the test, in the order they were made.
  std::vector<CAnimTreeNode*> m_nodes;
};

TEST_F(AnimTreeEditorTest, TemplatesByIdWithTrimmedNamesAndLaterNodesReplacingEarlierOnes) {
  // Covers several rules at once: the root element's name is free, an unknown element such as
  // "Skipped" makes no template, unknown attributes and children are passed over, and id 0 occurs
  // twice.
  LoadTemplates(R"(<anything>
    <Node id="0"><Name>Walk  </Name><Input><Name>Left	</Name><Name>Right</Name><Other>x</Other></Input>
      <InputProperty type="float"> Speed </InputProperty><Output>Out </Output><State>s</State><Type>Blend</Type></Node>
    <Node id="1"><Name>Mix</Name><Type>blend</Type></Node>
    <Node id="2" extra="y"><Name>Leaf</Name><Type>Input</Type></Node>
    <Skipped id="3"><Name>No</Name></Skipped>
    <Node id="0"><Name>Run</Name><Input><Name>Only</Name></Input><InputProperty type="int">Depth</InputProperty><Type>Walk</Type></Node>
  </anything>)");
  EXPECT_EQ(m_tree.GetTemplateCount(), 3);
  // The names list is indexed by id and so can be longer than the template count: there are three
  // templates, and index 3 has none and holds an empty text.
  EXPECT_EQ(Texts(m_tree.GetTemplateNames()), (std::vector<std::string>{"Run", "Mix", "Leaf", ""}));
  const SAnimNodeTemplate& run = m_tree.GetTemplates().at(0);
  // The second node with id 0 replaces the input list and does not append to it. It has no Output
  // or State, and these become empty instead of keeping "Out" and "s".
  EXPECT_EQ(Texts(run.inputs), std::vector<std::string>{"Only"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.state, "");
  // The later node's unknown word keeps the type; its input property is
  // appended, the first one's text untrimmed.
  EXPECT_EQ(run.type, ANT_BLEND);
  ASSERT_EQ(run.inputProperties.size(), 2u);
  EXPECT_EQ(run.inputProperties[0].name, " Speed ");
  EXPECT_EQ(run.inputProperties[0].type, "float");
  EXPECT_EQ(run.inputProperties[0].value, "");
  EXPECT_EQ(run.inputProperties[1].name, "Depth");
  // Type words are exact: "blend" is none.
  EXPECT_EQ(m_tree.GetTemplates().at(1).type, ANT_NONE);
  EXPECT_EQ(m_tree.GetTemplates().at(2).type, ANT_INPUT);

  // The first node of an id gives its name, inputs and output, trimmed.
  LoadTemplates(R"(<t><Node id="7"><Name>Walk  </Name><Input><Name>Left	</Name><Name>Right</Name></Input>
                   <Output>Out </Output><State>s </State><Type>State</Type></Node></t>)");
  const SAnimNodeTemplate& walk = m_tree.GetTemplates().at(7);
  EXPECT_EQ(walk.name, "Walk");
  EXPECT_EQ(Texts(walk.inputs), (std::vector<std::string>{"Left", "Right"}));
  EXPECT_EQ(walk.output, "Out");
  // The state text keeps its trailing space, unlike the name, the inputs and the output.
  EXPECT_EQ(walk.state, "s ");
  EXPECT_EQ(walk.type, ANT_STATE);
  // One entry for each index from 0 to 7, although no template has the ids 1 to 6.
  EXPECT_EQ(m_tree.GetTemplateNames().size(), 8u);
}

TEST_F(AnimTreeEditorTest, IdsOutsideTheNamesListOrNoNumbersAreRefusedWithAWarning) {
  // The refused ids cover the edges: one below 0, one just past the last allowed 4095, one that is
  // 1 more than a signed 32-bit integer can hold, a word, and no id at all.
  LoadTemplates(R"(<t>
    <Node id="-1"><Name>Negative</Name></Node>
    <Node id="4096"><Name>TooLarge</Name></Node>
    <Node id="2147483648"><Name>Huge</Name></Node>
    <Node id="abc"><Name>Word</Name></Node>
    <Node><Name>NoId</Name></Node>
    <Node id="4095"><Name>Last</Name><Type>Output</Type></Node>
  </t>)");
  EXPECT_EQ(m_tree.GetTemplateCount(), 1);
  // A single template with id 4095 stretches the list to 4096 entries. The upper limit on ids
  // therefore also limits the size of this list.
  EXPECT_EQ(m_tree.GetTemplateNames().size(), 4096u);
  EXPECT_EQ(m_tree.GetTemplateNames()[4095], "Last");
  // The node without an id attribute is reported with an empty text between the quotes.
  for (const char* id : {"-1", "4096", "2147483648", "abc", ""})
    EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING,
                       wxString::Format("Animation node templates: the template id \"%s\" is not a number from 0 "
                                        "to 4095; the template is skipped",
                                        id)))
        << id;
  // A file that cannot be read leaves the templates as they were.
  m_tree.LoadTemplates(wxString::FromUTF8(PathOf("none.xml")));
  EXPECT_EQ(m_tree.GetTemplateCount(), 1);
}

TEST_F(AnimTreeEditorTest, TemplatesWithoutTypeNestedElementsAndLongNamesMakeInertNodes) {
  // 1 << 20 makes a name of 1,048,576 characters, to show that long names arrive whole.
  const std::string longName(1 << 20, 'n');
  LoadTemplates("<t><Node id=\"0\"><Name>" + longName + "</Name></Node>" +
                "<Node id=\"1\"><Name><Name>Inner</Name></Name><Input><Name><b>x</b></Name></Input>"
                "<Type><Type>Blend</Type></Type></Node>" +
                "<Node id=\"2\"><Name>Out</Name><Input><Name>In</Name></Input><Type>Output</Type></Node></t>");
  ASSERT_EQ(m_tree.GetTemplateCount(), 3);
  EXPECT_EQ(m_tree.GetTemplateNames()[0].length(), longName.size());
  // A nested element is no text.
  EXPECT_EQ(m_tree.GetTemplates().at(1).name, "");
  // The input whose name is nested still makes a slot; only its name is empty.
  EXPECT_EQ(Texts(m_tree.GetTemplates().at(1).inputs), std::vector<std::string>{""});
  // Template 0 has no Type and template 1 has a nested one. Both come out as ANT_NONE and still
  // make nodes, without parameters.
  for (int id : {0, 1}) {
    CAnimTreeNode* node = Node(id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type, ANT_NONE);
    EXPECT_TRUE(node->params.empty());
  }
  // Nodes of no type build nothing.
  CAnimTreeNode* root = Node(2);
  Link(Node(1), root);
  // The root has an input here, so the missing animator comes from that input's type and not from
  // an empty root.
  EXPECT_FALSE(m_tree.BuildAnimator());
  // Bytes that are no XML read nothing.
  const std::string junk = "\xff\xfe<\0N\0o";
  m_tree.LoadTemplates(junk.data(), junk.size());
  // The failed read leaves the three templates from before in place.
  EXPECT_EQ(m_tree.GetTemplateCount(), 3);
}

TEST_F(AnimTreeEditorTest, NodesTakeTheirTemplatesSlotsParametersAndWeights) {
  LoadTemplates(kTemplates);
  // Two state types, so that the first two commands after the names list have a name and the next
  // one has none.
  m_objects.AddEnum("StateTypes", {"Walk", "Run"}, 0);
  // One command and the node expected from it. The weights have one entry per input slot, which
  // also checks that inputParams runs parallel to the inputs.
  struct Row {
    int command;
    const char* name;
    std::vector<std::string> inputs;
    int type;
    const char* output;
    std::vector<std::string> params;
    std::vector<std::string> weights;  // the last parameter of each slot, "" for none
  };
  // A template node is called "New", the template's name and "Node". A state node takes its name
  // and both inputs from the state type: command 7 is 7 - 7 = 0, "Walk", giving "Blend by Walk"
  // with "Walk" and "Not Walk". Where slots have weights, slot 0 starts at 1.0 and the others at
  // 0.0, so a new blend shows its first input alone.
  const std::vector<Row> rows = {
      {1, "NewClipNode", {}, ANT_INPUT, "Out", {"Source", "Clip"}, {}},
      {2, "NewResultNode", {"In"}, ANT_OUTPUT, "", {}, {""}},
      {3, "NewBlendNode", {"A", "B", "C"}, ANT_BLEND, "Out", {}, {"1.0", "0.0", "0.0"}},
      {4, "NewAdditiveNode", {"Base", "Layer"}, ANT_ADDITIVE, "Out", {}, {"1.0", "0.0"}},
      {5, "NewTracksNode", {"A", "B", "C"}, ANT_TRACK_BLEND, "Out", {"WeightTable"}, {"", "", ""}},
      // State types from the names list's length (7) on, of template 0.
      {7, "Blend by Walk", {"Walk", "Not Walk"}, ANT_STATE, "Out", {}, {"1.0", "0.0"}},
      {8, "Blend by Run", {"Run", "Not Run"}, ANT_STATE, "Out", {}, {"1.0", "0.0"}},
      {0, "NewStateNode", {"On", "Off"}, ANT_STATE, "Out", {}, {"1.0", "0.0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CAnimTreeNode* node = Node(row.command);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, row.name);
    EXPECT_EQ(Texts(node->inputNames), row.inputs);
    EXPECT_EQ(node->type, row.type);
    EXPECT_EQ(node->output, row.output);
    std::vector<std::string> params;
    for (const SAnimNodeParam& param : node->params) {
      params.push_back(param.name.utf8_string());
      EXPECT_EQ(param.type, "string");
      EXPECT_EQ(param.value, "");
    }
    EXPECT_EQ(params, row.params);
    ASSERT_EQ(node->inputParams.size(), row.weights.size());
    for (size_t slot = 0; slot < row.weights.size(); ++slot) {
      const std::vector<SAnimNodeParam>& slotParams = node->inputParams[slot];
      // The output and the track blend have slots without a weight; the parameter must be absent
      // there, not just empty.
      if (row.weights[slot].empty()) {
        EXPECT_EQ(Param(node->inputParams[slot], "Weight"), nullptr);
        continue;
      }
      ASSERT_FALSE(slotParams.empty());
      // The weight comes after any parameters copied from the template. Other tests rely on this
      // when they set a weight through back().
      EXPECT_EQ(slotParams.back().name, "Weight");
      EXPECT_EQ(slotParams.back().type, "float");
      EXPECT_EQ(slotParams.back().value, row.weights[slot]);
    }
  }
  // The track blend's slots each have a copy of its input property.
  CAnimTreeNode* tracks = Node(5);
  // Changing the mask of one input must not change the others, so the property is held per slot.
  for (const std::vector<SAnimNodeParam>& slot : tracks->inputParams) {
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_EQ(slot[0].name, "Mask");
    EXPECT_EQ(slot[0].type, "float");
  }
  // Past the enumeration: an empty state type.
  EXPECT_EQ(Node(9)->name, "Blend by ");
  // Index 6 lies inside the names list, so it is not taken for a state type, and no template has
  // that id.
  EXPECT_EQ(Node(6), nullptr);
  EXPECT_EQ(Node(-1), nullptr);
}

TEST_F(AnimTreeEditorTest, StateItemsFollowTheMenusNumberingAndNeedTemplateZero) {
  m_objects.AddEnum("StateTypes", {"Walk", "Run"}, 0);
  LoadTemplates(R"(<t><Node id="0"><Name>Zero</Name><Type>State</Type></Node>
                  <Node id="5"><Name>Five</Name><Type>Blend</Type></Node>
                  <Node id="9"><Name>Nine</Name><Type>Input</Type></Node></t>)");
  // Three templates but ten names, because the highest id is 9. State commands start at the length
  // of this list, here 10.
  ASSERT_EQ(m_tree.GetTemplateNames().size(), 10u);
  // Template ids above the template count are templates, not states.
  EXPECT_EQ(Node(5)->name, "NewFiveNode");
  // Id 9 is well above the count of 3. Starting the states at the count would make this command a
  // state node.
  EXPECT_EQ(Node(9)->name, "NewNineNode");
  EXPECT_EQ(Node(10)->name, "Blend by Walk");
  EXPECT_EQ(Node(11)->name, "Blend by Run");
  // An id between them names nothing.
  EXPECT_EQ(Node(3), nullptr);
}

TEST_F(AnimTreeEditorTest, WithoutTemplateZeroThereAreNoStateNodes) {
  m_objects.AddEnum("StateTypes", {"Walk", "Run"}, 0);
  LoadTemplates(R"(<t><Node id="1"><Name>One</Name><Type>Blend</Type></Node></t>)");
  ASSERT_EQ(m_tree.GetTemplateNames().size(), 2u);
  EXPECT_EQ(Node(1)->name, "NewOneNode");
  // With two names the states would start at 2, but a state node is made from template 0, which
  // this file lacks.
  EXPECT_EQ(Node(2), nullptr);
  EXPECT_EQ(Node(3), nullptr);
  EXPECT_EQ(Node(0), nullptr);
  // Asking for templates that do not exist must not add empty ones to the map as a side effect.
  EXPECT_EQ(m_tree.GetTemplateCount(), 1);
}

TEST_F(AnimTreeEditorTest, TheLastOutputIsTheRootAndDeletedNodesLeaveTheGraph) {
  LoadTemplates(kTemplates);
  CAnimTreeNode* first = Node(2);
  // Making an output node is enough to set the root; no link is needed.
  EXPECT_EQ(m_tree.GetRoot(), first);
  CAnimTreeNode* root = Node(2);
  EXPECT_EQ(m_tree.GetRoot(), root);
  CAnimTreeNode* blend = Node(3);
  CAnimTreeNode* a = Node(1);
  CAnimTreeNode* b = Node(1);
  Link(blend, root);
  Link(a, blend);
  Link(b, blend);
  // A node with a consumer but no inputs: it must vanish from the blend's inputs, and b moves up
  // from position 1 to 0.
  Delete(a);
  EXPECT_EQ(blend->inputs, std::vector<CAnimTreeNode*>{b});
  // A node in the middle has to be unhooked on both sides, from the root's inputs and as the
  // consumer of b.
  Delete(blend);
  EXPECT_TRUE(root->inputs.empty());
  EXPECT_EQ(b->consumer, nullptr);
  Delete(root);
  // The older output still exists but does not become the root again.
  EXPECT_EQ(m_tree.GetRoot(), nullptr);
}

TEST_F(AnimTreeEditorTest, SourcesAreTheLibrariesNamesAndTheirClips) {
  // Before any file is added both lists are empty, so they can be asked for at any time.
  EXPECT_TRUE(m_tree.GetSourceNames().empty());
  EXPECT_TRUE(m_tree.GetClipNames("hero.bdae").empty());
  LoadClips();
  EXPECT_EQ(Texts(m_tree.GetSourceNames()), (std::vector<std::string>{"hero.bdae", "odd.bdae"}));
  // These are the clips' plain names, without the file name in brackets that the set editor's
  // display names carry.
  EXPECT_EQ(Texts(m_tree.GetClipNames("odd.bdae")), (std::vector<std::string>{"x", "a(b)"}));
  EXPECT_TRUE(m_tree.GetClipNames("other.bdae").empty());
}

TEST_F(AnimTreeEditorTest, ClipInputsSelectTheirLibraryAndClipByNamesInAnyScript) {
  LoadClips();
  // The literal is split before "e(x)" because a hex escape takes in all hex digits that follow,
  // and "e" is one. The file is added after the two of LoadClips and becomes library 2.
  const std::string intl = Write("anims/intl.bdae", ClipsDocument({"idle", "l\xc3\xa4ufer", "gr\xc3\xb6\xc3\x9f" "e(x)"}));
  m_sets.AddAnimationFile(wxString::FromUTF8(intl));
  LoadTemplates(kTemplates);
  CAnimTreeNode* root = Node(2);
  // Source and clip are the texts put into the input node's parameters; playing is the library and
  // clip index they should lead to.
  struct Row {
    std::string source;
    const char* clip;
    std::pair<int, int> playing;
  };
  // The clip is the text before the last "("; the source is a library's
  // name without its folder or as the set holds it.
  for (const Row& row : {Row{"intl.bdae", "l\xc3\xa4ufer(intl.bdae)", {2, 1}},
                         Row{"intl.bdae", "gr\xc3\xb6\xc3\x9f" "e(x)(intl.bdae)", {2, 2}},
                         Row{"intl.bdae", "l\xc3\xa4ufer", {2, 1}}, Row{intl, "idle(intl.bdae)", {2, 0}},
                         Row{"odd.bdae", "a(b)(odd.bdae)", {1, 1}}}) {
    SCOPED_TRACE(row.clip);
    CAnimTreeNode* input = Node(1);
    Param(input->params, "Source")->value = wxString::FromUTF8(row.source);
    Param(input->params, "Clip")->value = wxString::FromUTF8(row.clip);
    // Replaces the input of the round before, so the root has exactly one input and the animator
    // can only come from this row.
    Feed(root, {input});
    // For the second row the cut at the last "(" takes off "(intl.bdae)" and leaves the name that
    // itself ends in "(x)", clip 2 of library 2. A text without brackets is used whole, as the
    // third row shows.
    EXPECT_EQ(Playing(m_tree.BuildAnimator().get()), row.playing);
  }
}

TEST_F(AnimTreeEditorTest, AnimatorOfTheGraphFromBlendWeightsStatesAndClips) {
  LoadTemplates(kTemplates);
  LoadClips();
  CAnimTreeNode* root = Node(2);
  // Nothing to build: an empty root, a root whose first input is gone.
  EXPECT_FALSE(m_tree.BuildAnimator());
  CAnimTreeNode* blend = Node(3);
  Link(blend, root);
  CAnimTreeNode* run = Clip("hero.bdae", "run(hero.bdae)");
  // Cut at the last "(", this gives "a(b)", clip 1 of odd.bdae. The text in the last brackets need
  // not match the source.
  CAnimTreeNode* odd = Clip("odd.bdae", "a(b)(c)");
  CAnimTreeNode* tracks = Node(5);
  // Linked in this order: tracks (builds nothing), odd, run.
  Link(tracks, blend);
  Link(odd, blend);
  Link(run, blend);
  // The last parameter of a slot is its weight. The three values differ so that a weight given to
  // the wrong child shows up.
  blend->inputParams[0].back().value = "0.25";
  blend->inputParams[1].back().value = "0.75";
  // Only the leading number counts: this is read as 0.5.
  blend->inputParams[2].back().value = "0.5abc";
  const orvane::collada::IColladaSceneNodeAnimatorPtr animator = m_tree.BuildAnimator();
  auto* blender = dynamic_cast<CSceneNodeAnimatorBlender*>(animator.get());
  ASSERT_NE(blender, nullptr);
  // The model keeps the animator it built, not just the caller.
  EXPECT_EQ(m_tree.GetAnimator(), animator);
  EXPECT_FALSE(blender->isAdditive());
  // Three inputs but two children, since the track blend makes no animator and gets no place in
  // the blender.
  ASSERT_EQ(blender->getAnimatorCount(), 2);
  // Weight k from slot k, given to the child the input made.
  EXPECT_EQ(Playing(blender->getAnimator(0)), std::make_pair(1, 1));
  // Child 0 came from slot 1 and must carry that slot's 0.75. Counting weights by child would give
  // it 0.25, the weight of the track blend that was left out.
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.75f);
  EXPECT_EQ(Playing(blender->getAnimator(1)), std::make_pair(0, 1));
  EXPECT_FLOAT_EQ(blender->getWeight(1), 0.5f);

  // States: 0.5 is off, 0.51 on; additive blends add.
  struct Row {
    int command;
    const char* weight;
    float engine;
    bool additive;
  };
  for (const Row& row : {Row{7, "0.5", 0.0f, false}, Row{7, "0.51", 1.0f, false}, Row{4, "0.3", 0.3f, true},
                         Row{3, "none", 0.0f, false}}) {
    SCOPED_TRACE(row.weight);
    CAnimTreeNode* mixer = Node(row.command);
    ASSERT_NE(mixer, nullptr);
    Feed(root, {mixer});
    // Starts the mixer with no inputs, so the clip linked next takes slot 0, the slot whose weight
    // is set below.
    Feed(mixer, {});
    Link(Clip("hero.bdae", "walk(hero.bdae)"), mixer);
    mixer->inputParams[0].back().value = row.weight;
    // The returned pointer is gone after this line. The raw one stays good because the model still
    // holds the animator, until the next build.
    auto* built = dynamic_cast<CSceneNodeAnimatorBlender*>(m_tree.BuildAnimator().get());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->isAdditive(), row.additive);
    ASSERT_EQ(built->getAnimatorCount(), 1);
    EXPECT_FLOAT_EQ(built->getWeight(0), row.engine);
    EXPECT_EQ(Playing(built->getAnimator(0)), std::make_pair(0, 0));
  }

  // An output with several inputs keeps the last that builds; a source that
  // names no library plays library 0.
  Feed(root, {Clip("odd.bdae", "x(odd.bdae)"), Clip("other.bdae", "run(other.bdae)"), tracks});
  EXPECT_EQ(Playing(m_tree.BuildAnimator().get()), std::make_pair(0, 1));
  // A first input that is null ends the build, although the second one could play.
  Feed(root, {nullptr, run});
  EXPECT_FALSE(m_tree.BuildAnimator());
  // No root.
  Delete(root);
  EXPECT_FALSE(m_tree.BuildAnimator());
}

TEST_F(AnimTreeEditorTest, ACycleBuildsAndExportsOnce) {
  LoadTemplates(kTemplates);
  LoadClips();
  CAnimTreeNode* root = Node(2);
  CAnimTreeNode* a = Node(3);
  CAnimTreeNode* b = Node(3);
  Link(a, root);
  Link(b, a);
  // b fed back by a, behind the viewer's back.
  b->inputs.push_back(a);
  Link(Clip("hero.bdae", "walk(hero.bdae)"), b);
  auto* outer = dynamic_cast<CSceneNodeAnimatorBlender*>(m_tree.BuildAnimator().get());
  ASSERT_NE(outer, nullptr);
  // The outer blender is a and its one child is b. Below, b has a single child too, the clip: the
  // way back to a adds nothing, which is what ends the recursion.
  ASSERT_EQ(outer->getAnimatorCount(), 1);
  auto* inner = dynamic_cast<CSceneNodeAnimatorBlender*>(outer->getAnimator(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getAnimatorCount(), 1);
  const std::string path = PathOf("cycle.xml");
  m_tree.ExportGraph(wxString::FromUTF8(path));
  const std::string text = ReadAll(path);
  // Both blends still have the name they were made with, so this text fits the edge from b to a as
  // well as the one back.
  EXPECT_NE(text.find("<edge output=\"NewBlendNode\" input=\"NewBlendNode\" />"), std::string::npos);
  // The back link has no pair (a's consumer is the root): it goes before the
  // nodes do, or b would let go of a after a was freed.
  std::erase(b->inputs, a);
}

TEST_F(AnimTreeEditorTest, ExportWritesTheSetAndTheGraphReachableFromTheRoot) {
  LoadTemplates(kTemplates);
  m_sets.AddAnimationFile(Write("anims/hero.bdae", ClipsDocument({"walk", "run"})));
  CAnimTreeNode* out = Node(2);
  CAnimTreeNode* mix = Node(3);
  // Nodes are told apart in the export by name only, so the test gives them different ones.
  mix->name = "mix";
  CAnimTreeNode* walker = Clip("hero.bdae", "walk(hero.bdae)");
  walker->name = "walker";
  // The last "Clip" parameter counts.
  walker->params.push_back({"Clip", "string", "run(hero.bdae)"});
  CAnimTreeNode* adder = Node(4);
  adder->name = "adder";
  CAnimTreeNode* runner = Clip("hero.bdae", "run(hero.bdae)");
  runner->name = "runner";
  CAnimTreeNode* tracks = Node(5);
  tracks->name = "tracks";
  CAnimTreeNode* hidden = Clip("hero.bdae", "walk(hero.bdae)");
  // Linked, but only behind the track blend, so it shows whether the export goes on past a node
  // that it does not write.
  hidden->name = "hidden";
  CAnimTreeNode* loose = Node(3);
  // Linked to nothing, so it must not appear at all.
  loose->name = "loose";
  Link(mix, out);
  Link(walker, mix);
  Link(adder, mix);
  Link(tracks, mix);
  Link(runner, adder);
  Link(hidden, tracks);
  // The export needs an existing folder. Placed beside "anims", it also makes the expected path to
  // the file "../anims/hero.bdae", one step up and down again.
  std::filesystem::create_directories(m_dir.path() / "sets");
  const std::string path = PathOf("sets/graph.xml");
  m_tree.ExportGraph(wxString::FromUTF8(path));
  // The output and the track blend have no node element, yet edges name them; "hidden" is missing
  // from both lists. In an edge, output is the node that feeds and input the one that is fed. A
  // node's own input edges come together before those further down: "tracks" into "mix" stands
  // ahead of "runner" into "adder".
  EXPECT_EQ(ReadAll(path),
            "<COLLADA>\n"
            "\t<extra>\n"
            "\t\t<library_animation_sets>\n"
            "\t\t\t<animation_set id=\"TestSet\">\n"
            "\t\t\t\t<template />\n"
            "\t\t\t\t<animations>\n"
            "\t\t\t\t\t<animation name=\"../anims/hero.bdae\" url=\"../anims/hero.bdae\" />\n"
            "\t\t\t\t</animations>\n"
            "\t\t\t\t<clips>\n"
            "\t\t\t\t\t<clip name=\"walk(hero.bdae)\" animation=\"hero.bdae\" clip=\"walk\" />\n"
            "\t\t\t\t\t<clip name=\"run(hero.bdae)\" animation=\"hero.bdae\" clip=\"run\" />\n"
            "\t\t\t\t</clips>\n"
            "\t\t\t</animation_set>\n"
            "\t\t</library_animation_sets>\n"
            "\t\t<animation_graphs>\n"
            "\t\t\t<animation_graph name=\"TestGraph\">\n"
            "\t\t\t\t<nodes>\n"
            "\t\t\t\t\t<node name=\"mix\" type=\"animator_blender\" blender_mode=\"average\" />\n"
            "\t\t\t\t\t<node name=\"walker\" type=\"animator_set\" clip=\"run(hero.bdae)\" />\n"
            "\t\t\t\t\t<node name=\"adder\" type=\"animator_blender\" blender_mode=\"additive\" />\n"
            "\t\t\t\t\t<node name=\"runner\" type=\"animator_set\" clip=\"run(hero.bdae)\" />\n"
            "\t\t\t\t</nodes>\n"
            "\t\t\t\t<edges>\n"
            "\t\t\t\t\t<edge output=\"mix\" input=\"NewResultNode\" />\n"
            "\t\t\t\t\t<edge output=\"walker\" input=\"mix\" />\n"
            "\t\t\t\t\t<edge output=\"adder\" input=\"mix\" />\n"
            "\t\t\t\t\t<edge output=\"tracks\" input=\"mix\" />\n"
            "\t\t\t\t\t<edge output=\"runner\" input=\"adder\" />\n"
            "\t\t\t\t</edges>\n"
            "\t\t\t</animation_graph>\n"
            "\t\t</animation_graphs>\n"
            "\t</extra>\n"
            "</COLLADA>\n");
}

TEST_F(AnimTreeEditorTest, ExportWithoutRootOrFilesWritesEmptyElements) {
  // The set editor exists, with no files; the graph has no root.
  const std::string path = PathOf("empty.xml");
  m_tree.ExportGraph(wxString::FromUTF8(path));
  // The frame of the document does not depend on its content: lists without entries are written as
  // closed elements, not left out.
  EXPECT_EQ(ReadAll(path),
            "<COLLADA>\n"
            "\t<extra>\n"
            "\t\t<library_animation_sets>\n"
            "\t\t\t<animation_set id=\"TestSet\">\n"
            "\t\t\t\t<template />\n"
            "\t\t\t\t<animations />\n"
            "\t\t\t\t<clips />\n"
            "\t\t\t</animation_set>\n"
            "\t\t</library_animation_sets>\n"
            "\t\t<animation_graphs>\n"
            "\t\t\t<animation_graph name=\"TestGraph\">\n"
            "\t\t\t\t<nodes />\n"
            "\t\t\t\t<edges />\n"
            "\t\t\t</animation_graph>\n"
            "\t\t</animation_graphs>\n"
            "\t</extra>\n"
            "</COLLADA>\n");
  // A file that cannot be written is reported by its path.
  const std::string unwritable = PathOf("no-such-folder/graph.xml");
  // The folder does not exist and the export does not create it, which makes the write fail.
  m_tree.ExportGraph(wxString::FromUTF8(unwritable));
  bool reported = false;
  // Other entries may be in the log as well, so one error that contains the path is enough.
  for (const SLogEntry* entry : m_log.GetEntries())
    reported |= entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.Contains(wxString::FromUTF8(unwritable));
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace lanthorn::test::anim_editors
