// The animation-selector library manager without a window: reading a library
// out of its templates, the lookups by configuration key, states and state
// sets, animations and triggers, opening, closing, the frame step and the
// commits into the game-objects library, and the level object's preview of
// a state set.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "aslLibraryFixture.h"
#include "platform/dialogs.h"
#include "quietAsserts.h"

namespace lanthorn::test::asl {
namespace {

using Names = std::vector<wxString>;

// Builds the standard library before each test: SetA with the states A1 and A2, SetB with B1, and
// the library's own Idle and Walk. Tests about reading change the templates before Open(). The
// others edit through the manager, or write straight into the opened objects' arrays to see when a
// commit carries the edit into the templates.
class AslLibraryManager : public CAslLibraryFixture {
 protected:
  void SetUp() override { BuildLibrary(); }
  // This array belongs to the opened object's copy of the template, not to m_library. A change
  // made here shows in m_library only after a commit.
  CArrayProperty* OwnStates() {
    return m_libraryObject->GetTemplate()->FindProperty("States", "ASel")->AsArrayProperty();
  }
  // Works for the library's own set too, because index 2 answers the library object itself. As
  // with OwnStates(), the array is the object's, so a Put() on it leaves the set's template as it
  // was until a commit.
  CArrayProperty* ObjectStates(int set) {
    return m_manager->GetStateSetObject(set)
        ->GetTemplate()
        ->FindProperty("States", "ASel")
        ->AsArrayProperty();
  }
  // Selects the state by name in the set, and its first animation.
  void SelectStateAndAnimation(const wxString& set, const wxString& state) {
    // The state has to be selected first, because an animation index counts within the selected
    // state. An empty set name leads to the library's own states.
    m_manager->SelectStateByName(set, state);
    m_manager->SelectAnimation(0);
  }
};

// ---- Reading ----

TEST_F(AslLibraryManager, TheSequenceIsTheListedSetsInOrderThenTheLibrarysOwn) {
  CASL_LibraryManager& manager = Open();
  ASSERT_EQ(manager.GetStateSetCount(), 3);
  const Names expected[3] = {{"A1", "A2"}, {"B1"}, {"Idle", "Walk"}};
  const char* names[3] = {"SetA", "SetB", ""};
  for (int set = 0; set < 3; ++set) {
    EXPECT_EQ(ModelStates(set), expected[set]) << set;
    // The old text shows that the name is overwritten even for the library's own set, whose name
    // is empty.
    wxString name = "stale";
    manager.GetStateSetName(set, name);
    EXPECT_EQ(name, names[set]) << set;
  }
  // Each listed set has an object of its own, marked; the last is the library.
  EXPECT_EQ(manager.GetStateSetObject(2), m_libraryObject.get());
  // An index past the end falls back to the library object, while GetStateSetName() below answers
  // an empty name for it. A non-null object therefore does not prove that the index is in range.
  EXPECT_EQ(manager.GetStateSetObject(7), m_libraryObject.get());
  for (int set = 0; set < 2; ++set) {
    ASSERT_NE(manager.GetStateSetObject(set), m_libraryObject.get());
    EXPECT_TRUE(manager.GetStateSetObject(set)->IsStateSetObject());
  }
  EXPECT_EQ(manager.GetStateSetObject(0)->GetTemplate()->GetName(), "SetA");
  // Filled beforehand to show that -1 and 3, the indexes just outside 0 to 2, clear the text
  // instead of leaving it alone.
  wxString outside = "x";
  manager.GetStateSetName(-1, outside);
  EXPECT_TRUE(outside.empty());
  manager.GetStateSetName(3, outside);
  EXPECT_TRUE(outside.empty());
}

// Mended: a listed template without states takes no entry, and every entry
// after it keeps its own object.
TEST_F(AslLibraryManager, ASetWithoutStatesTakesNoEntryAndTheNextKeepsItsObject) {
  // The template is in the game-objects library before ListSets() names it, so the name does
  // resolve. What keeps it out of the sequence is its lack of a states array.
  auto* empty = new CGameObjectTemplate("Bare", "");
  m_objects.AddTemplate(m_setsFolder, empty);
  ListSets({"Bare", "SetB"});
  CASL_LibraryManager& manager = Open();
  // Two listed names and the library's own states would make three entries. Bare takes none, so
  // SetB stands at 0 and the library's own at 1.
  ASSERT_EQ(manager.GetStateSetCount(), 2);
  wxString name;
  manager.GetStateSetName(0, name);
  EXPECT_EQ(name, "SetB");
  EXPECT_EQ(ModelStates(0), (Names{"B1"}));
  EXPECT_EQ(manager.GetStateSetObject(0)->GetTemplate()->GetName(), "SetB");
  // An edit of SetB's state goes into SetB, and nowhere else.
  manager.SetCurrentStateSet(0);
  manager.SetStateName(0, "B1x", true);
  EXPECT_EQ(LibraryStates(m_setB), (Names{"B1x"}));
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_WARNING, "\"Bare\" has no states array")) << Entries();
}

TEST_F(AslLibraryManager, ALibraryWithoutItsOwnStatesEndsWithTheLastListedSet) {
  // A template without a states array stands in for the library, so no entry of its own closes the
  // sequence.
  auto* plain = new CGameObjectTemplate("Plain", "");
  m_objects.AddTemplate(m_libsFolder, plain);
  m_library = plain;
  ListSets({"SetA", "SetB"});
  CASL_LibraryManager& manager = Open();
  ASSERT_EQ(manager.GetStateSetCount(), 2);
  EXPECT_EQ(ModelStates(1), (Names{"B1"}));
  // The fallback for an empty or unknown name is the last entry, whatever it is: here SetB at 1,
  // not the library. An index from FindStateSet() does not prove that the name is listed;
  // HasStateSet() answers that.
  EXPECT_EQ(manager.FindStateSet(""), 1);
  EXPECT_EQ(manager.FindStateSet("Unknown"), 1);
  // The last set is SetB's own object, not the library object.
  EXPECT_EQ(manager.GetStateSetObject(1)->GetTemplate()->GetName(), "SetB");
}

TEST_F(AslLibraryManager, NoSetsAndNoStatesGiveAnEmptySequenceWhereNothingCanBeSelectedOrAdded) {
  auto* plain = new CGameObjectTemplate("Plain", "");
  m_objects.AddTemplate(m_libsFolder, plain);
  m_library = plain;
  CASL_LibraryManager& manager = Open();
  EXPECT_EQ(manager.GetStateSetCount(), 0);
  // With no entries there is no last one to fall back on, so this is the case where the lookup
  // answers -1.
  EXPECT_EQ(manager.FindStateSet(""), -1);
  EXPECT_EQ(manager.GetStateCount(), 0);
  wxString name = "x";
  // The first argument is a template index, and -1 asks for none. With no current states array to
  // grow, both calls leave the count at 0.
  manager.AddState(-1, name);
  manager.InsertState(-1, -1, name);
  EXPECT_EQ(manager.GetStateCount(), 0);
  // State 0 does not exist here, so the request ends as no selection rather than as an index that
  // later calls would trust.
  manager.SelectState(0);
  EXPECT_EQ(manager.GetSelectedState(), -1);
  EXPECT_EQ(manager.GetAnimationCount(), 0);
}

TEST_F(AslLibraryManager, DummyPositionsAreFoundOnceAndDummiesAreCollectedByNodeName) {
  CASL_LibraryManager& manager = Open();
  EXPECT_TRUE(manager.HasDummies());
  // These are positions of the properties inside one dummy element, not of elements in the array:
  // the name comes first and the colour second.
  EXPECT_EQ(manager.GetDummyNamePosition(), 0);
  EXPECT_EQ(manager.GetDummyColorPosition(), 1);
  std::vector<orvane::core::vector3df> positions;
  std::vector<orvane::video::SColor> colours;
  // The two outputs run in parallel. A dummy whose node is not found is left out of both, so one
  // index means the same dummy in either list.
  manager.CollectDummies(positions, colours);
  // "missing" names no node.
  ASSERT_EQ(positions.size(), 1u);
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(positions[0], orvane::core::vector3df(5.0f, 6.0f, 7.0f));
  EXPECT_EQ(colours[0], orvane::video::SColor(255, 255, 0, 0));
}

TEST_F(AslLibraryManager, TheModesFollowTheTemplateKeyAndTheStateSetGroup) {
  CASL_LibraryManager& manager = Open();
  // No StateTemplateName: the group of the first set's template is found.
  EXPECT_TRUE(manager.UsesStateSets());
  // The available sets are the members of the group, counted whether or not the library lists
  // them. CreateStateSet() raises this number before the new set is listed.
  EXPECT_EQ(manager.GetAvailableStateSetCount(), 2);
  wxString name;
  EXPECT_EQ(manager.GetAvailableStateSetName(name, 1), "SetB");
  EXPECT_FALSE(manager.IsLibraryInStateSetGroup());
}

class AslTemplateMode : public CAslLibraryFixture {
 protected:
  // The true argument configures the StateTemplateName key, which the default fixture leaves out.
  // That key switches the manager from state sets to the list of templates.
  AslTemplateMode() : CAslLibraryFixture(true) {}
  void SetUp() override { BuildLibrary(); }
};

TEST_F(AslTemplateMode, WithTheTemplateKeyTheLibraryUsesTheListAndNamesTemplates) {
  CASL_LibraryManager& manager = Open();
  EXPECT_FALSE(manager.UsesStateSets());
  manager.SetCurrentStateSet(2);
  // Gives state 1 the template at index 2, "Attack". The state's own name stays "Walk", which
  // matters for the unique name worked out below.
  manager.SetStateTemplate(1, 2);
  EXPECT_EQ(manager.GetStateTemplateName(1), "Attack");
  EXPECT_EQ(manager.GetStateTemplateName(0), "Idle");
  EXPECT_EQ(manager.GetStateTemplateName(9), "");
  wxString name;
  // Template 1 offers the name "Walk". State 1 already has it without a number, so the new state
  // becomes "Walk0", while its template is stored as plain "Walk".
  manager.AddState(1, name);
  EXPECT_EQ(name, "Walk0");
  EXPECT_EQ(manager.GetStateTemplateName(2), "Walk");
  // The template reaches the library.
  EXPECT_EQ(Text(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 2, "Template"), "Walk");
}

// Does not call BuildLibrary() as the other fixtures do, so the test alone decides where the
// library stands in the layout.
class AslWithoutGroup : public CAslLibraryFixture {};

TEST_F(AslWithoutGroup, WithoutTheTemplateKeyOrAGroupTheListHasNoTemplateColumn) {
  // Lib alone, outside any folder naming the component: no group.
  m_library = AddStatesTemplate("Lib", 1000, CTemplatesLayout::kNone);
  CASL_LibraryManager& manager = Open();
  // The same answer as in template mode, for another reason: there is neither a template key nor a
  // group. The count of 0 available sets goes with the missing group.
  EXPECT_FALSE(manager.UsesStateSets());
  EXPECT_EQ(manager.GetAvailableStateSetCount(), 0);
}

// ---- Lookups ----

const std::vector<std::string> kAslWarnedKeys = {
    "Animation", "Animations", "Triggers", "TrackEvents", "TriggerEvent", "TriggerParam", "TriggerNextState"};

class AslMissingKeys : public CAslLibraryFixture {
 protected:
  // The second argument lists the keys to leave out of the configuration. StateName is among them
  // as a counter-example: it is missing too, but its lookup must stay silent.
  AslMissingKeys() : CAslLibraryFixture(false, WithPrefix()) {}
  // Static because it runs while the base constructor's arguments are worked out, before this
  // object exists.
  static std::vector<std::string> WithPrefix() {
    std::vector<std::string> keys = kAslWarnedKeys;
    keys.push_back("TracksPrefix");
    keys.push_back("StateName");
    return keys;
  }
  void SetUp() override { BuildLibrary(); }
};

TEST_F(AslMissingKeys, MissingKeysWarnOnEveryLookupAndOtherKeysFindNothingSilently) {
  CASL_LibraryManager& manager = Open();
  CArrayProperty* states = m_libraryObject->GetTemplate()->FindProperty("States", "ASel")->AsArrayProperty();
  for (const std::string& key : kAslWarnedKeys) {
    SCOPED_TRACE(key);
    const wxString warning =
        wxString(key) + " attribute missing from <config> element of the components file";
    // The count is taken as a difference, so warnings logged while the library was opened do not
    // disturb it.
    const int before = Warnings(warning);
    EXPECT_EQ(manager.GetElementProperty(key, states, 0), nullptr);
    EXPECT_EQ(manager.GetElementProperty(key, states, 0), nullptr);
    // Two lookups give two warnings: the message is not held back after the first time.
    EXPECT_EQ(Warnings(warning) - before, 2);
  }
  const wxString prefix = "TracksPrefix attribute missing from <config> element of the components file";
  EXPECT_EQ(manager.GetTrackList(0, states, 0), nullptr);
  EXPECT_EQ(manager.GetTrackList(0, states, 0), nullptr);
  // An absolute count, unlike the ones above: it also says that opening the library did not look
  // the prefix up.
  EXPECT_EQ(Warnings(prefix), 2);
  // A key outside the seven finds nothing and says nothing.
  const size_t before = m_log.GetEntries().size();
  EXPECT_EQ(manager.GetElementProperty("StateName", states, 0), nullptr);
  EXPECT_EQ(manager.GetElementProperty("NoSuchKey", states, 0), nullptr);
  // Compares the number of entries of all kinds, so a message below warning level would fail the
  // test as well.
  EXPECT_EQ(m_log.GetEntries().size(), before);
  // What the keys name is then out of reach, without a crash.
  manager.SelectStateByName("", "");
  EXPECT_EQ(manager.GetAnimationCount(), 0);
  EXPECT_EQ(manager.GetTriggerCount(), 0);
}

TEST_F(AslLibraryManager, AnimationNamesAreTheLevelListOfAnimLabelsOtherwiseTheLabels) {
  CASL_LibraryManager& manager = Open();
  CBaseProperty* animation = m_libraryObject->GetTemplate()->GetSyncAnimationProperty();
  ASSERT_NE(animation, nullptr);
  // A reference to the level's own list, filled here by hand. The manager finds it through the
  // second label, "clips.bdae".
  wxArrayString& list = m_level.GetEnumValues("clips.bdae");
  list.Clear();
  list.Add("-- NONE --");
  list.Add("idle");
  // The level's list is used when there are exactly two labels and the first is "anim_labels". A
  // third label, or another first one, makes the labels themselves the names, and no labels give
  // no names.
  const struct {
    Names labels;
    Names names;
  } cases[] = {
      {{"anim_labels", "clips.bdae"}, {"-- NONE --", "idle"}},
      {{"anim_labels", "clips.bdae", "extra"}, {"anim_labels", "clips.bdae", "extra"}},
      {{"labels", "clips.bdae"}, {"labels", "clips.bdae"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // The labels change after the library was opened, so the names have to be worked out at each
    // call and not kept from opening.
    animation->SetLabels(c.labels);
    wxArrayString out;
    manager.GetAnimationNames(out);
    EXPECT_EQ(Names(out.begin(), out.end()), c.names) << c.labels.size();
  }
}

// ---- States ----

TEST_F(AslLibraryManager, UniqueStateNamesTakeTheNumberAfterTheLargestTaken) {
  CASL_LibraryManager& manager = Open();
  // The new number is the largest one found after the name, plus one. "Idle" and "Idle1" give
  // "Idle2", and "Idle4" alone gives "Idle5" although "Idle" is free. The bare name alone leads to
  // 0. Endings such as "x" or "-3" are no numbers, and a number too long to hold is passed over,
  // so "Idle" then counts as free.
  const struct {
    Names states;
    const char* name;
    const char* unique;
  } cases[] = {
      {{"Idle", "Idle1"}, "Idle", "Idle2"},
      {{"Idle"}, "Idle", "Idle0"},
      {{"Idle4"}, "Idle", "Idle5"},
      {{"Walk"}, "Idle", "Idle"},
      {{"Idle", "Idlex", "Idle-3"}, "Idle", "Idle0"},
      {{"Idle99999999999999999999999"}, "Idle", "Idle"},
  };
  // Names are made unique within the current set, so the set whose array the cases rewrite has to
  // be the current one.
  manager.SetCurrentStateSet(2);
  for (const auto& c : cases) {
    // The array is resized and its names all rewritten, so no state of the previous case is left
    // to count.
    CArrayProperty* states = Sized(OwnStates(), static_cast<int>(c.states.size()));
    for (size_t i = 0; i < c.states.size(); ++i) Put(states, static_cast<int>(i), "Name", c.states[i]);
    wxString name = c.name;
    manager.MakeUniqueStateName(name);
    EXPECT_EQ(name, c.unique) << c.states.front();
  }
}

TEST_F(AslLibraryManager, DefaultStateNamesComeFromTheTemplateTheLabelAtThePositionTheFirstLabelOrTheArray) {
  CASL_LibraryManager& manager = Open();
  manager.SetCurrentStateSet(2);
  CArrayProperty* states = OwnStates();
  // Labels are given to the object's array after opening, and the inserts below take their default
  // names from them.
  states->SetLabels({"First", "Second", "Third"});
  wxString name;
  // The position is that of the state to insert after: 1 puts the new state at index 2. The same
  // number picks label 1, "Second".
  manager.InsertState(-1, 1, name);
  EXPECT_EQ(name, "Second");
  EXPECT_EQ(ModelStates(2), (Names{"Idle", "Walk", "Second"}));
  // Position -1 inserts at the front. There is no label at -1, so the first one is taken.
  manager.InsertState(-1, -1, name);
  EXPECT_EQ(name, "First");
  EXPECT_EQ(ModelStates(2).front(), "First");
  manager.InsertState(-1, 9, name);  // past the end: nothing
  EXPECT_EQ(manager.GetStateCount(), 4);
  // AddState() takes no position and so starts from the first label. "First" is taken by now,
  // which makes it "First0".
  manager.AddState(-1, name);
  EXPECT_EQ(name, "First0");
  // With no labels left, the name of the array itself, "States", is the last resort.
  states->SetLabels({});
  manager.AddState(-1, name);
  EXPECT_EQ(name, "States");
  // Every add is committed at once.
  EXPECT_EQ(LibraryStates(m_library), (Names{"First", "Idle", "Walk", "Second", "First0", "States"}));
}

TEST_F(AslLibraryManager, CloneKeepsTheNameAndDeleteWaitsForTheNextCommit) {
  CASL_LibraryManager& manager = Open();
  manager.SetCurrentStateSet(0);
  wxString name;
  // Unlike an added state, a clone is not given a unique name, so the set may hold the same name
  // twice. A lookup by name cannot tell the two apart.
  manager.CloneState(1, name);
  EXPECT_EQ(name, "A2");
  EXPECT_EQ(ModelStates(0), (Names{"A1", "A2", "A2"}));
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A1", "A2", "A2"}));
  // Takes the state out of the object's array only. The template still has three states until
  // CommitAllStateSets(), so code that reads templates after a delete must commit first.
  manager.DeleteState(0);
  EXPECT_EQ(ModelStates(0), (Names{"A2", "A2"}));
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A1", "A2", "A2"}));
  manager.CommitAllStateSets();
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A2", "A2"}));
}

TEST_F(AslLibraryManager, FindStateSetOfAnUnknownNameAnswersTheLibrarysOwn) {
  CASL_LibraryManager& manager = Open();
  EXPECT_EQ(manager.FindStateSet("SetB"), 1);
  // "States" is the name of the array, not of a set, so this is one more unknown name that ends at
  // the last entry.
  EXPECT_EQ(manager.FindStateSet("States"), 2);
  EXPECT_EQ(manager.FindStateSet(""), 2);
  // The state is looked for in the set the fallback gives, and that set becomes current. "Walk" is
  // state 1 there.
  manager.SelectStateByName("NoSuchSet", "Walk");
  EXPECT_EQ(manager.GetCurrentStateSet(), 2);
  EXPECT_EQ(manager.GetSelectedState(), 1);
}

TEST_F(AslLibraryManager, MoveStateWithinASetAndAcrossSets) {
  CASL_LibraryManager& manager = Open();
  // The moves build on each other: the sets expected after one row are the start of the next. A
  // moved state lands after its target. A1 onto A2 gives A2, A1; then A2 goes to SetB, where the
  // unknown target counts as B1, giving B1, A2. In the last row the state to move is unknown, and
  // nothing changes.
  const struct {
    const char* fromSet;
    const char* fromState;
    const char* toSet;
    const char* toState;
    Names setA;
    Names setB;
  } moves[] = {
      {"SetA", "A1", "SetA", "A2", {"A2", "A1"}, {"B1"}},
      // A target not found counts as the first state.
      {"SetA", "A2", "SetB", "SetB", {"A1"}, {"B1", "A2"}},
      {"SetB", "B1", "SetA", "A1", {"A1", "B1"}, {"A2"}},
      {"SetA", "nope", "SetB", "A2", {"A1", "B1"}, {"A2"}},
  };
  for (const auto& move : moves) {
    manager.MoveState(move.fromSet, move.fromState, move.toSet, move.toState);
    EXPECT_EQ(ModelStates(0), move.setA) << move.fromState;
    EXPECT_EQ(ModelStates(1), move.setB) << move.fromState;
  }
  // The rows above compare the objects' arrays. The templates are compared after this commit, with
  // the result of all the moves together.
  manager.CommitAllStateSets();
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A1", "B1"}));
  EXPECT_EQ(LibraryStates(m_setB), (Names{"A2"}));
}

TEST_F(AslLibraryManager, NewStateSetsAreNamedAfterTheComponentWithTheNextIdAndLockedProperties) {
  CASL_LibraryManager& manager = Open();
  // The component's own name is free at first and is used bare. The numbers after it start at 1,
  // unlike those of states, which start at 0.
  const char* expected[] = {"ASel", "ASel1", "ASel2"};
  for (const char* want : expected) {
    // Read again on each round, because the set made in the round before has raised the highest
    // id.
    const int highest = m_objects.GetMaxTemplateId();
    wxString name;
    manager.CreateStateSet(name);
    ASSERT_EQ(name, want);
    CGameObjectTemplate* made = m_objects.FindTemplate(name);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), highest + 1);
    for (CBaseProperty* property : made->GetProperties())
      EXPECT_TRUE(property->IsGlobal()) << property->GetName();
    // The new template also needs an entry in the layout, in the folder of the other sets. The
    // group count of 5 below includes the three made here.
    EXPECT_NE(GetTemplatesLayout().FindItem(m_setsFolder, name), CTemplatesLayout::kNone);
    // Made only: the library lists it once it is added.
    EXPECT_FALSE(manager.HasStateSet(name));
  }
  EXPECT_EQ(manager.GetAvailableStateSetCount(), 5);
}

TEST_F(AslLibraryManager, AnAddedSetStandsBeforeTheLibrarysOwnAndAnUnknownNameIsRefused) {
  CASL_LibraryManager& manager = Open();
  wxString name;
  // The set has to be made first: AddStateSet() lists an existing template and refuses a name that
  // none has.
  manager.CreateStateSet(name);
  // The library's own set is made current to see its index follow: the added set takes index 2 and
  // pushes it to 3. Had the index stayed, later edits would go into the new set.
  manager.SetCurrentStateSet(2);
  EXPECT_EQ(manager.AddStateSet(name), 2);
  EXPECT_EQ(manager.GetStateSetCount(), 4);
  EXPECT_TRUE(manager.HasStateSet(name));
  EXPECT_EQ(ModelStates(3), (Names{"Idle", "Walk"}));
  // The library's own set stays current.
  EXPECT_EQ(manager.GetCurrentStateSet(), 3);
  wxString listed;
  manager.GetStateSetName(2, listed);
  EXPECT_EQ(listed, name);
  // Mended: a name no template has is refused.
  EXPECT_EQ(manager.AddStateSet("Nothing"), -1);
  EXPECT_EQ(manager.GetStateSetCount(), 4);
  EXPECT_FALSE(manager.HasStateSet("Nothing"));
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_WARNING, "no template \"Nothing\"")) << Entries();
}

TEST_F(AslLibraryManager, RenamingASetRenamesItsTemplateAndTheLists) {
  CASL_LibraryManager& manager = Open();
  manager.RenameStateSet("SetA", "Patrol");
  EXPECT_EQ(m_objects.FindTemplate("SetA"), nullptr);
  // The same template as before, renamed in place, so pointers to it stay good. The name is kept
  // in the game-objects library, the library's list, the set's own object and the layout, and the
  // checks here follow it through all four.
  ASSERT_EQ(m_objects.FindTemplate("Patrol"), m_setA);
  EXPECT_EQ(m_libraryObject->GetTemplate()->GetChildNames()[0], "Patrol");
  EXPECT_EQ(manager.GetStateSetObject(0)->GetTemplate()->GetName(), "Patrol");
  EXPECT_EQ(manager.FindStateSet("Patrol"), 0);
  EXPECT_NE(GetTemplatesLayout().FindItem(m_setsFolder, "Patrol"), CTemplatesLayout::kNone);
  // A name a template has already is refused, before anything changes.
  manager.RenameStateSet("Patrol", "SetB");
  EXPECT_EQ(m_objects.FindTemplate("Patrol"), m_setA);
  EXPECT_EQ(m_libraryObject->GetTemplate()->GetChildNames()[0], "Patrol");
  // A commit after the rename writes into the renamed template.
  manager.SetCurrentStateSet(0);
  manager.SetStateName(0, "Renamed", false);
  // A commit finds its target by the name of the object's template. It reaches m_setA because the
  // object and the template were renamed together.
  EXPECT_EQ(LibraryStates(m_setA), (Names{"Renamed", "A2"}));
}

// Mended: lists of different lengths make the library invalid for a rename.
TEST_F(AslLibraryManager, RenamingWithListsOfDifferentLengthsIsRefused) {
  // Adds a third name with no template behind it, before Open(), so the opened object's lists
  // differ in length as well: three names for two templates.
  m_library->AddChildName("Unresolved");
  CASL_LibraryManager& manager = Open();
  manager.RenameStateSet("SetA", "Patrol");
  EXPECT_NE(m_objects.FindTemplate("SetA"), nullptr);
  EXPECT_EQ(m_libraryObject->GetTemplate()->GetChildNames()[0], "SetA");
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_ERROR, "differ in length")) << Entries();
  EXPECT_EQ(manager.AddStateSet("SetB"), -1);
}

TEST_F(AslLibraryManager, RemovingASetTakesItFromTheLibraryOnly) {
  CASL_LibraryManager& manager = Open();
  std::vector<CGameObjectTemplate*> cached;
  m_objects.GetTemplatesByNameOrGroup("ASelSets", cached);
  // A state of the set to be removed is selected, so the removal has a selection to drop. An index
  // kept from SetA would mean another state in SetB.
  manager.SelectStateByName("SetA", "A2");
  manager.RemoveStateSet(0);
  EXPECT_EQ(manager.GetSelectedState(), -1);
  EXPECT_EQ(manager.GetStateSetCount(), 2);
  wxString name;
  manager.GetStateSetName(0, name);
  EXPECT_EQ(name, "SetB");
  EXPECT_FALSE(manager.HasStateSet("SetA"));
  EXPECT_EQ(m_libraryObject->GetTemplate()->GetChildTemplates().size(), 1u);
  // The set's template stays in the game-objects library under its name, so the same set can still
  // be found and listed by others.
  EXPECT_EQ(m_objects.FindTemplate("SetA"), m_setA);
  manager.RemoveStateSet(1);  // the library's own: not listed
  EXPECT_EQ(manager.GetStateSetCount(), 2);
  manager.CommitAllStateSets();
  EXPECT_EQ(m_library->GetChildNames().size(), 1u);
}

// ---- Animations and triggers ----

TEST_F(AslLibraryManager, AnIntegerSpeedIsReadAndWrittenAsATruncatedInteger) {
  CArrayProperty* anims =
      Prop(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 1, "Anims")->AsArrayProperty();
  CPropertiesContainer* animation = anims->GetElement(0);
  CBaseProperty* speed = animation->FindProperty("Speed");
  // RemoveProperty() only takes the property out of the element. It then belongs to the caller,
  // which is why it is deleted here.
  animation->RemoveProperty(speed);
  delete speed;
  // An int property takes the place of the speed under the same name, before Open(), so the
  // manager meets the other kind when it reads and writes.
  CBaseProperty* whole = CreateProperty("Speed", "int", "3", "", "", "", "");
  whole->SetComponentName(animation->GetName());
  animation->AddProperty(whole);
  CASL_LibraryManager& manager = Open();
  SelectStateAndAnimation("", "Walk");
  EXPECT_FLOAT_EQ(manager.GetAnimationSpeed(0), 3.0f);
  // The fraction is cut off towards zero: 2.7 is stored as 2 and 0.4 as 0. The negative case tells
  // this from rounding down, which would store -1.9 as -2 and not -1.
  for (const auto& [speedIn, stored] :
       std::vector<std::pair<float, int>>{{2.7f, 2}, {-1.9f, -1}, {0.4f, 0}}) {
    manager.SetSelectedAnimationSpeed(speedIn);
    // The manager goes on answering the exact speed asked for, while the stored text holds the
    // whole number. The two may differ until the library is read again.
    EXPECT_FLOAT_EQ(manager.GetSelectedAnimationSpeed(), speedIn);
    EXPECT_EQ(Text(anims, 0, "Speed"), wxString::Format("%d", stored)) << speedIn;
  }
}

TEST_F(AslLibraryManager, SelectingAnAnimationBindsTheFirstTrackListAndPlaysItLoopingAtItsSpeed) {
  CArrayProperty* anims =
      Prop(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 0, "Anims")->AsArrayProperty();
  // Written into the library's template before Open(), so the selection below has a clip that the
  // player knows, at index 1.
  Put(anims, 0, "Clip", "run");
  CASL_LibraryManager& manager = Open();
  manager.SelectStateByName("", "Idle");
  manager.SelectAnimation(0);
  IAnimatedObject* animated = m_libraryObject->GetAnimatedObject();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->GetCurrentClip(), 1);
  EXPECT_TRUE(animated->IsLooping());
  EXPECT_FLOAT_EQ(animated->GetSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(manager.GetSelectedAnimationLength(), 500.0f);
  ASSERT_NE(manager.GetBoundTrackList(), nullptr);
  EXPECT_EQ(manager.GetBoundTrackList()->GetName(), "Tracks_Effect");
  // Binding a track list selects no track in it: both the track and its type stay at -1.
  EXPECT_EQ(manager.GetSelectedTrack(), -1);
  EXPECT_EQ(manager.GetSelectedTrackType(), -1);
  // A changed speed restarts the clip at it.
  manager.SetSelectedAnimationSpeed(-0.5f);
  // The sign of the speed becomes the direction and the player gets the size: -0.5 plays in
  // reverse at 0.5.
  EXPECT_TRUE(animated->IsReverse());
  EXPECT_FLOAT_EQ(animated->GetSpeed(), 0.5f);
  // Selecting -1 undoes both halves of a selection: the player has no current clip and no track
  // list is bound.
  manager.SelectAnimation(-1);
  EXPECT_EQ(animated->GetCurrentClip(), -1);
  EXPECT_EQ(manager.GetBoundTrackList(), nullptr);
  // A name the player does not have plays nothing.
  Put(ObjectStates(2), 0, "Name", "Idle");
  Put(Prop(ObjectStates(2), 0, "Anims")->AsArrayProperty(), 0, "Clip", "jump");
  manager.SelectAnimation(0);
  EXPECT_EQ(animated->GetCurrentClip(), -1);
}

TEST_F(AslLibraryManager, TriggerTextsAndClampedSelection) {
  CASL_LibraryManager& manager = Open();
  manager.SelectStateByName("", "Idle");
  CArrayProperty* triggers = manager.GetTriggersArray();
  ASSERT_NE(triggers, nullptr);
  // Four triggers, so that one complete and one incomplete element can be compared by their texts.
  Sized(triggers, 4);
  Put(triggers, 0, "Param", "2");
  Put(triggers, 0, "Next", "Run");
  // Trigger 3 loses its parameter.
  CPropertiesContainer* third = triggers->GetElement(3);
  CBaseProperty* param = third->FindProperty("Param");
  third->RemoveProperty(param);
  delete param;
  wxString text;
  manager.GetTriggerText(0, text);
  // The text is put together from the event, the parameter and the next state, here "Hit", "2" and
  // "Run". An element that lacks one of the properties falls back to "Trigger" and its index, and
  // an index past the end gives an empty text.
  EXPECT_EQ(text, "Hit 2 -> Run");
  manager.GetTriggerText(3, text);
  EXPECT_EQ(text, "Trigger3");
  manager.GetTriggerText(4, text);
  EXPECT_EQ(text, "");
  Sized(triggers, 3);
  // A request past the end becomes the last index, so 7 of three triggers selects 2. Negative
  // requests all become -1, no selection.
  const std::pair<int, int> selections[] = {{7, 2}, {1, 1}, {-1, -1}, {-9, -1}};
  for (const auto& [asked, selected] : selections) {
    manager.SelectTrigger(asked);
    EXPECT_EQ(manager.GetSelectedTrigger(), selected) << asked;
  }
  // In an empty array the last index is -1, so asking for 0 comes out as no selection through the
  // same limit.
  Sized(triggers, 0);
  manager.SelectTrigger(0);
  EXPECT_EQ(manager.GetSelectedTrigger(), -1);
}

TEST_F(AslLibraryManager, CloneMoveAndDeleteCommitBeforeTheyChangeTheArrayInsertAndAnimationsAfter) {
  CASL_LibraryManager& manager = Open();
  manager.SelectStateByName("", "Idle");
  // The same triggers array twice: "library" in the template and "triggers" in the opened object.
  // Their different counts show on which side of the change an operation commits.
  CArrayProperty* library =
      Prop(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 0, "Triggers")->AsArrayProperty();
  CArrayProperty* triggers = manager.GetTriggersArray();
  // Answers the index of the new trigger, right after 0. The library has two elements at once,
  // because an insert commits after its change.
  EXPECT_EQ(manager.InsertTrigger(0), 1);
  EXPECT_EQ(library->GetElementCount(), 2);
  // Written past the manager, so it stays uncommitted. The next operation that commits first
  // carries it into the library.
  Put(triggers, 1, "Event", "Seen");
  // Cloning trigger 1 first commits the two triggers, then makes three, so the library still has
  // 2. The next row's commit brings it to 3. Moving the last one down answers its old index, and a
  // negative index answers -1.
  const struct {
    const char* name;
    int (CASL_LibraryManager::*operation)(int);
    int index;
    int result;
    int libraryCount;
  } before[] = {
      {"clone", &CASL_LibraryManager::CloneTrigger, 1, 2, 2},
      {"move up", &CASL_LibraryManager::MoveTriggerUp, 1, 0, 3},
      {"move down", &CASL_LibraryManager::MoveTriggerDown, 0, 1, 3},
      {"move down the last", &CASL_LibraryManager::MoveTriggerDown, 2, 2, 3},
      {"negative", &CASL_LibraryManager::CloneTrigger, -1, -1, 3},
  };
  for (const auto& step : before) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ((manager.*step.operation)(step.index), step.result);
    // The edit before the operation is in the library, the operation not yet.
    EXPECT_EQ(Text(library, 1, "Event"), step.libraryCount == 2 ? "Seen" : Text(library, 1, "Event"));
    EXPECT_EQ(library->GetElementCount(), step.libraryCount);
  }
  // Commits three triggers, then removes one, so the object has two while the library keeps three.
  manager.DeleteTrigger(0);
  EXPECT_EQ(triggers->GetElementCount(), 2);
  EXPECT_EQ(library->GetElementCount(), 3);
  CArrayProperty* anims =
      Prop(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 0, "Anims")->AsArrayProperty();
  // Adding an animation commits after its change. That commit covers the whole set, so it also
  // brings over the trigger deletion still waiting, and the library's triggers fall to two.
  manager.AddAnimation("run");
  EXPECT_EQ(anims->GetElementCount(), 2);
  EXPECT_EQ(Text(anims, 1, "Clip"), "run");
  EXPECT_EQ(library->GetElementCount(), 2);
  manager.DeleteAnimation(0);
  EXPECT_EQ(anims->GetElementCount(), 1);
  EXPECT_EQ(Text(anims, 0, "Clip"), "run");
}

// ---- The manager ----

TEST(AslLibraryManagerSingleton, OneInstanceAndTheAssertionsOfASecond) {
  // Takes the place of the assertion box: it stores the text in the vector passed as user data and
  // answers Cancel, so the test runs on without a window.
  struct Shown {
    static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest& request,
                                             void* user) {
      static_cast<std::vector<std::string>*>(user)->push_back(request.text);
      return platform::dialogs::Answer::Cancel;
    }
  };
  // The test needs a start without an instance. One left behind by an earlier test would fail
  // here, not in a confusing way further down.
  EXPECT_FALSE(CASL_LibraryManager::Exists());
  CASL_LibraryManager::CreateSingleton(nullptr);
  CASL_LibraryManager* first = CASL_LibraryManager::GetSingleton();
  ASSERT_NE(first, nullptr);
  // A second call keeps the existing instance. Destroying twice is harmless in the same way, as
  // the second DestroySingleton() finds nothing to do.
  CASL_LibraryManager::CreateSingleton(nullptr);
  EXPECT_EQ(CASL_LibraryManager::GetSingleton(), first);
  CASL_LibraryManager::DestroySingleton();
  EXPECT_FALSE(CASL_LibraryManager::Exists());
  CASL_LibraryManager::DestroySingleton();

  std::vector<std::string> shown;
  lanthorn::test::ScopedEnv display("DISPLAY", ":asl-test");
  // The assertion behaviour holds for the whole process, so the old value is kept and put back
  // below for the tests that follow.
  const int behaviour = tbx::GetAssertBehaviour();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
  platform::dialogs::SetPresenter(&Shown::Present, &shown);
  platform::dialogs::SetInteractive(true);
  {
    // Constructing directly goes round the check in CreateSingleton(). The second constructor
    // finds an instance and raises the first assertion. Its destructor clears the pointer, so the
    // destructor of the first object finds none and raises the second.
    CASL_LibraryManager one(nullptr);
    { CASL_LibraryManager two(nullptr); }
  }
  // All settings are put back before the assertions below, since a failed ASSERT_EQ leaves the
  // test at once. The presenter also has to let go of the local vector before it goes out of
  // scope.
  platform::dialogs::SetInteractive(false);
  platform::dialogs::SetPresenter(nullptr, nullptr);
  tbx::SetAssertBehaviour(behaviour);
  ASSERT_EQ(shown.size(), 2u);
  // rfind() with position 0 looks at the start of the text only, so this is a test for the prefix
  // and ignores what follows the expression.
  EXPECT_EQ(shown[0].rfind("0 == Singleton\n", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1].rfind("Singleton\n", 0), 0u) << shown[1];
  EXPECT_FALSE(CASL_LibraryManager::Exists());
}

TEST_F(AslLibraryManager, OpeningNoneIsRefusedAndOpeningAgainResetsTheSelection) {
  CASL_LibraryManager& manager = Open();
  // A null object is refused with -1, and the library already open is left open.
  EXPECT_EQ(manager.OpenLibrary(nullptr), -1);
  EXPECT_TRUE(manager.IsLibraryOpen());
  CLevelObject* setObject = manager.GetStateSetObject(0);
  // State, animation, track and trigger are all put to use first, so the -1 values after opening
  // again come from the reset and not from an untouched start.
  manager.SelectStateByName("", "Idle");
  manager.SelectAnimation(0);
  wxString track;
  ASSERT_GE(manager.AddTrack(0, track), 0);
  manager.SetSelectedTrack(0, 0, -1, -1);
  manager.SelectTrigger(0);
  ASSERT_EQ(manager.GetSelectedTrigger(), 0);
  EXPECT_EQ(manager.OpenLibrary(m_libraryObject.get()), 0);
  EXPECT_NE(manager.GetStateSetObject(0), nullptr);
  EXPECT_NE(manager.GetStateSetObject(0), m_libraryObject.get());
  (void)setObject;
  EXPECT_EQ(manager.GetSelectedState(), -1);
  EXPECT_EQ(manager.GetSelectedAnimation(), -1);
  EXPECT_EQ(manager.GetSelectedTrack(), -1);
  EXPECT_EQ(manager.GetSelectedEvent(), -1);
  EXPECT_EQ(manager.GetSelectedTrigger(), -1);
  EXPECT_EQ(manager.GetStateSetCount(), 3);
}

// Mended: a set beyond the new sequence is brought back into it.
TEST_F(AslLibraryManager, OpeningAnotherLibraryBringsTheCurrentSetBackIntoItsSequence) {
  CASL_LibraryManager& manager = Open();
  manager.SetCurrentStateSet(2);
  // Empties the library's list before the second object is made from it, so the new sequence holds
  // nothing but the library's own states.
  ListSets({});
  boost::intrusive_ptr<CLevelObject> other(new CLevelObject(0, m_library, true, nullptr));
  EXPECT_EQ(manager.OpenLibrary(other.get()), 0);
  EXPECT_EQ(manager.GetStateSetCount(), 1);
  // Index 2 was valid in the old sequence of three. In one entry the only index left is 0.
  EXPECT_EQ(manager.GetCurrentStateSet(), 0);
  EXPECT_EQ(ModelStates(0), (Names{"Idle", "Walk"}));
  // The second object is a local and goes before the fixture does, so the library is closed while
  // the object still lives.
  manager.CloseLibrary(false);
}

TEST_F(AslLibraryManager, ClosingEmptiesTheSequenceAndKeepsTheSetTheEnumerationsAndTheGroup) {
  CASL_LibraryManager& manager = Open();
  manager.SelectStateByName("SetB", "B1");
  manager.CloseLibrary(true);
  EXPECT_FALSE(manager.IsLibraryOpen());
  EXPECT_EQ(manager.GetStateSetCount(), 0);
  EXPECT_EQ(manager.GetSelectedState(), -1);
  EXPECT_EQ(manager.GetDummiesArray(), nullptr);
  // The index outlives the sequence it belonged to. It points at nothing while the library is
  // closed, which is why opening has to bring it into range again.
  EXPECT_EQ(manager.GetCurrentStateSet(), 1);
  EXPECT_NE(manager.GetStateTemplatesEnum(), nullptr);
  EXPECT_TRUE(manager.UsesStateSets());
  manager.CloseLibrary(false);  // nothing open: nothing happens
  // With no library open there is no library object to fall back on, so this lookup answers null
  // where it otherwise would not.
  EXPECT_EQ(manager.GetStateSetObject(0), nullptr);
}

TEST_F(AslLibraryManager, WhilePausedTheFrameStepHoldsTheTimeAndAdvancesByNothing) {
  CASL_LibraryManager& manager = Open();
  manager.SelectStateByName("", "Walk");
  manager.SelectAnimation(0);
  IAnimatedObject* animated = m_libraryObject->GetAnimatedObject();
  manager.Update(300);
  EXPECT_EQ(animated->GetElapsed(), 300);
  // A paused step sets the clip to the time of the cursor and then advances by 0. The 300 already
  // played is therefore replaced, not held.
  manager.SetPaused(true);
  manager.Update(200);
  // No timeline: the cursor stands at 0.
  EXPECT_EQ(animated->GetElapsed(), 0);
  manager.SetPaused(false);
  manager.Update(250);
  // Counts on from the 0 set while paused: 250, not 300 plus 250.
  EXPECT_EQ(animated->GetElapsed(), 250);
  // Unpausing an ended clip that does not loop starts it again.
  manager.SetLooping(false);
  EXPECT_FALSE(animated->IsLooping());
  // Far longer than the clip, so that without looping it ends within one step.
  manager.Update(5000);
  EXPECT_TRUE(animated->IsFinished());
  // Pausing has to come first, because it is the change from paused to running that restarts the
  // ended clip.
  manager.SetPaused(true);
  manager.SetPaused(false);
  EXPECT_EQ(animated->GetElapsed(), 0);
  // With no library open the step touches no object.
  manager.CloseLibrary(false);
  manager.Update(100);
  EXPECT_EQ(animated->GetElapsed(), 0);
}

TEST_F(AslLibraryManager, CommitsCopyTheObjectsIntoTheSameNamedTemplates) {
  CASL_LibraryManager& manager = Open();
  // Written directly into the objects' arrays, so that no call of the manager commits them on the
  // way.
  Put(ObjectStates(0), 0, "Name", "A1x");
  Put(ObjectStates(1), 0, "Name", "B1x");
  Put(ObjectStates(2), 0, "Name", "Idlex");
  // Covers the listed sets only: "Idlex" is not in the library until CommitAllStateSets(), which
  // adds the library's own states.
  manager.CommitStateSetObjects();
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A1x", "A2"}));
  EXPECT_EQ(LibraryStates(m_setB), (Names{"B1x"}));
  EXPECT_EQ(LibraryStates(m_library), (Names{"Idle", "Walk"}));
  manager.CommitAllStateSets();
  EXPECT_EQ(LibraryStates(m_library), (Names{"Idlex", "Walk"}));
}

TEST_F(AslLibraryManager, PropertiesEditedElsewhereAreTheSelectionsArraysAndAnimationName) {
  CASL_LibraryManager& manager = Open();
  // Starts with one null entry to show that the list is emptied first and not added to.
  std::vector<CBaseProperty*> out{nullptr};
  manager.GetPropertiesEditedElsewhere(out);
  EXPECT_TRUE(out.empty());
  manager.SelectStateByName("", "Idle");
  manager.GetPropertiesEditedElsewhere(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->GetName(), "Anims");
  EXPECT_EQ(out[1]->GetName(), "Triggers");
  manager.SelectAnimation(0);
  // With an animation selected, its name property "Clip" takes index 1, where "Triggers" stood
  // before. The order depends on the selection, so fixed positions are no use to a caller.
  manager.GetPropertiesEditedElsewhere(out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1]->GetName(), "Clip");
}

// The configured dummy name is a colour's: the wrong kind, never found.
class AslDummyNameOfAColour : public CAslLibraryFixture {
 protected:
  // The third argument points a configuration key at another property. The key DummyName now names
  // the colour property, which is refused for its kind, while the colour's own key still finds
  // position 1.
  AslDummyNameOfAColour() : CAslLibraryFixture(false, {}, {{"DummyName", "DummyColor"}}) {}
  void SetUp() override { BuildLibrary(); }
};

TEST_F(AslDummyNameOfAColour, NoDummiesWhenANamePositionWasNeverFound) {
  CASL_LibraryManager& manager = Open();
  EXPECT_EQ(manager.GetDummyNamePosition(), -1);
  EXPECT_EQ(manager.GetDummyColorPosition(), 1);
  // Both lists start with an entry, so the test also shows that they are emptied when no name
  // position is known.
  std::vector<orvane::core::vector3df> positions{orvane::core::vector3df()};
  std::vector<orvane::video::SColor> colours{orvane::video::SColor()};
  manager.CollectDummies(positions, colours);
  EXPECT_TRUE(positions.empty());
  EXPECT_TRUE(colours.empty());
}

// ---- The level object's additions ----

TEST_F(AslLibraryManager, APreviewOfASetBuildsTheEventsOfItsAnimations) {
  CArrayProperty* setA = m_setA->FindProperty("States", "ASel")->AsArrayProperty();
  CArrayProperty* anims = Prop(setA, 0, "Anims")->AsArrayProperty();
  // One slow-motion track with one event in SetA's first animation, and below it one effect track
  // with two events. The different counts keep the kinds apart in the checks.
  CArrayProperty* slow = Sub(anims, 0, "Tracks_SlowMotion", 1);
  CArrayProperty* events = Sub(slow, 0, "Events", 1);
  Put(events, 0, "End", "300");
  CArrayProperty* effects = Sub(Sub(anims, 0, "Tracks_Effect", 1), 0, "Events", 2);
  Put(effects, 0, "Start", "100");
  Put(effects, 1, "Start", "400");
  CArrayProperty* ownAnims =
      Prop(m_library->FindProperty("States", "ASel")->AsArrayProperty(), 1, "Anims")->AsArrayProperty();
  // The library's own Walk gets a single effect, so a preview that mixed in SetA's events would
  // show a wrong count.
  Put(Sub(Sub(ownAnims, 0, "Tracks_Effect", 1), 0, "Events", 1), 0, "Start", "50");
  // Made after the templates are filled, so that the object starts out with these tracks.
  CLevelObject* object = MakeLibraryObject();
  object->PreviewStateSet("SetA", true);
  EXPECT_EQ(object->GetAnimEventKey(), "SetA");
  CAnimEventSet* set = m_events.Find("SetA");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetKindList(IAnimEvent::KIND_EFFECT)->size(), 2u);
  EXPECT_EQ(set->GetKindList(IAnimEvent::KIND_SLOW_MOTION)->size(), 1u);
  // Without a name: the object's own states, with their one effect.
  object->PreviewStateSet("", true);
  EXPECT_EQ(object->GetAnimEventKey(), "Lib");
  ASSERT_NE(m_events.Find("Lib"), nullptr);
  EXPECT_EQ(m_events.Find("Lib")->GetKindList(IAnimEvent::KIND_EFFECT)->size(), 1u);
  EXPECT_TRUE(m_events.Find("Lib")->GetKindList(IAnimEvent::KIND_SLOW_MOTION)->empty());
  // An object without an animated part does nothing.
  boost::intrusive_ptr<CLevelObject> still(new CLevelObject(0, m_setB, true, nullptr));
  still->PreviewStateSet("SetB", true);
  // No set is entered under this name, not even an empty one.
  EXPECT_EQ(m_events.Find("SetB"), nullptr);
}

TEST_F(AslLibraryManager, ApplyingArrayPropertiesTakesExactlyTheMarkedArraysAndClearsTheirMarks) {
  CLevelObject* object = MakeLibraryObject();
  CArrayProperty* states = object->GetTemplate()->FindProperty("States", "ASel")->AsArrayProperty();
  CArrayProperty* dummies = object->GetTemplate()->FindProperty("Dummies", "ASel")->AsArrayProperty();
  CArrayProperty* triggers = Prop(states, 1, "Triggers")->AsArrayProperty();
  CArrayProperty* anims = Prop(states, 0, "Anims")->AsArrayProperty();
  // The marks are cleared first, so those found below come from the two edits alone.
  for (CArrayProperty* array : {states, dummies, triggers, anims}) array->SetMarkedChanged(false);
  // An edit marks the array it is made in and not the one around it: "states" stays unmarked
  // although it holds these triggers. ApplyArrayProperties() therefore has to look inside unmarked
  // arrays too.
  triggers->InsertElement(0);
  dummies->MoveElementUp(1);
  EXPECT_TRUE(triggers->IsMarkedChanged());
  EXPECT_TRUE(dummies->IsMarkedChanged());
  EXPECT_FALSE(states->IsMarkedChanged());
  object->ApplyArrayProperties();
  for (CArrayProperty* array : {states, dummies, triggers, anims})
    EXPECT_FALSE(array->IsMarkedChanged()) << array->GetName();
  anims->RemoveElement(0);
  EXPECT_TRUE(anims->IsMarkedChanged());
  // Applying one array leaves the marks of the others alone, even of one that sits in the same
  // states array.
  object->ApplyArrayProperty(triggers, nullptr);
  EXPECT_TRUE(anims->IsMarkedChanged());
  object->ApplyArrayProperty(anims, nullptr);
  EXPECT_FALSE(anims->IsMarkedChanged());
}

// ---- Bad input ----

TEST_F(AslLibraryManager, ListsOfDifferentLengthsAndUnknownNamesAreWarnedAndTheResolvedSetsEdited) {
  ListSets({"SetA", "Ghost", "SetB"});
  // The unresolved name moves to the end: two templates for three names.
  ASSERT_EQ(m_library->GetChildTemplates().size(), 2u);
  CASL_LibraryManager& manager = Open();
  // The three entries are SetA, SetB and the library's own. That this equals the number of listed
  // names is chance, as Ghost takes no entry.
  EXPECT_EQ(manager.GetStateSetCount(), 3);
  wxString name;
  manager.GetStateSetName(1, name);
  EXPECT_EQ(name, "SetB");
  EXPECT_TRUE(LoggedContaining(SLogEntry::KIND_WARNING, "lists 3 state sets but 2 templates")) << Entries();
  manager.SetCurrentStateSet(1);
  manager.SetStateName(0, "B1y", false);
  // The edit at index 1 reaches SetB, so the index still pairs the right name and template after
  // the unresolved name has moved.
  EXPECT_EQ(LibraryStates(m_setB), (Names{"B1y"}));
  EXPECT_EQ(LibraryStates(m_setA), (Names{"A1", "A2"}));
}

TEST_F(AslLibraryManager, DummyElementsLackingTheirPropertiesAreSkipped) {
  CASL_LibraryManager& manager = Open();
  CArrayProperty* dummies = manager.GetDummiesArray();
  ASSERT_NE(dummies, nullptr);
  // Gives the second dummy a node that exists, so that it can be collected while the first one is
  // broken.
  Put(dummies, 1, "DummyName", "box");
  CPropertiesContainer* element = dummies->GetElement(0);
  // Property 0 is the dummy's name. Once it is gone the colour moves up to position 0, so a known
  // position does not prove that the right kind of property stands there.
  CBaseProperty* name = element->GetProperties()[0];
  element->RemoveProperty(name);
  delete name;
  std::vector<orvane::core::vector3df> positions;
  std::vector<orvane::video::SColor> colours;
  manager.CollectDummies(positions, colours);
  ASSERT_EQ(positions.size(), 1u);
  // The colour tells which dummy is left: the first one is 255, 0, 0, as in the collecting test
  // above, and this is the second.
  EXPECT_EQ(colours[0], orvane::video::SColor(255, 0, 255, 0));
}

class AslKeysOfTheWrongKind : public CAslLibraryFixture {
 protected:
  // Points three keys at existing properties of another kind: the animations at a state's name,
  // the state name at its array of animations, and the speed at an animation's clip name.
  AslKeysOfTheWrongKind()
      : CAslLibraryFixture(false, {},
                           {{"Animations", "Name"}, {"StateName", "Anims"}, {"AnimationSpeed", "Clip"}}) {}
  void SetUp() override { BuildLibrary(); }
};

TEST_F(AslKeysOfTheWrongKind, KeysNamingPropertiesOfTheWrongKindFindNothing) {
  CASL_LibraryManager& manager = Open();
  manager.SetCurrentStateSet(2);
  wxString name = "x";
  manager.GetStateName(0, name);
  EXPECT_TRUE(name.empty());
  manager.SelectState(0);
  EXPECT_EQ(manager.GetAnimationsArray(), nullptr);
  EXPECT_EQ(manager.GetAnimationCount(), 0);
  // Without a readable speed the answer is 1, so a caller can go on without a check of its own.
  EXPECT_FLOAT_EQ(manager.GetAnimationSpeed(0), 1.0f);
  // There is no name property of the right kind to write to, so the call changes nothing and the
  // library keeps both names.
  manager.SetStateName(0, "Nothing", true);
  EXPECT_EQ(LibraryStates(m_library), (Names{"Idle", "Walk"}));
}

TEST_F(AslLibraryManager, FiveThousandStatesAreReadNamedAndCommitted) {
  std::vector<wxString> names;
  for (int i = 0; i < 5000; ++i) names.push_back(wxString::Format("S%d", i));
  PutStates(m_setA, names);
  CASL_LibraryManager& manager = Open();
  EXPECT_EQ(manager.GetStateCount(0), 5000);
  manager.SetCurrentStateSet(0);
  // "S1999" is "S1" and 999: the highest number after "S1".
  wxString name = "S1";
  manager.MakeUniqueStateName(name);
  // 999 plus one is 1000, put after "S1". The result is "S1" followed by "1000", not a count of
  // the states.
  EXPECT_EQ(name, "S11000");
  EXPECT_EQ(manager.FindState("S4999"), 4999);
  // Renames the last of the 5000, so the commit has to carry the whole array to its end.
  manager.SetStateName(4999, "Last", true);
  EXPECT_EQ(LibraryStates(m_setA).back(), "Last");
}

}  // namespace
}  // namespace lanthorn::test::asl
