// The selection manager: selecting and deselecting with duplicate entries,
// selection passes, inspector notifications (order, sender, registering and
// unregistering while a notification runs), the selection centre and the
// end of an interactive transform.
#include "LevelManager/SelectionManager.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/SpriteInfo.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "buildPaths.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;

// Writes what it is told into a shared journal, prefixed with its name.
class CJournalInspector : public CLevelObjectInspector {
 public:
  // The journal is held by reference, so it must outlive the inspector. Sharing one journal is
  // what lets the tests check the order in which different inspectors are told.
  CJournalInspector(std::string name, std::vector<std::string>& journal)
      : mName(std::move(name)), mJournal(journal) {}
  // As every inspector does.
  ~CJournalInspector() override {
    // An inspector may outlive the manager, so the singleton is asked for only while it exists. An
    // inspector destroyed earlier must leave the list, or the manager would keep a dangling
    // pointer.
    if (CSelectionManager::Exists()) CSelectionManager::GetSingleton()->RemoveInspector(this);
  }
  void OnSelectionChanged() override {
    // The entry is written before the hook runs, so the journal shows this inspector as told even
    // when the hook unregisters it.
    mJournal.push_back(mName + ":selection");
    if (mOnSelection) mOnSelection();
  }
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override {
    mJournal.push_back(mName + ":property");
    mLastObject = object;
    mLastProperty = property;
    mLastSender = sender;
  }

  std::string mName;
  std::vector<std::string>& mJournal;
  // Optional hook run inside the selection notification; tests use it to change the inspector list
  // while the manager is walking it.
  std::function<void()> mOnSelection;
  // These three hold the arguments of the latest property notification only; earlier ones survive
  // just as journal entries.
  CLevelObject* mLastObject = nullptr;
  CBaseProperty* mLastProperty = nullptr;
  const void* mLastSender = nullptr;
};

// Each test starts with a root, two selectable objects below it and one registered inspector, with
// nothing selected and an empty journal.
class SelectionManagerTest : public testing::Test {
 protected:
  SelectionManagerTest() {
    mLog.EnableConsole(false);
    // With this setting off, the selection centre is the mean of object positions instead of the
    // middle of the selection box; the centre tests depend on it.
    mSettings.SetSelectBoundingBox(false);
    mRoot = mLevel.CreateRoot();
    mA = mLevel.CreateObject(mRoot);
    mB = mLevel.CreateObject(mRoot);
    // Registered after the objects are made, so the journal holds only what the test itself
    // causes.
    mSelection.AddInspector(&mFirst);
  }

  // Counts journal entries of both kinds and from all inspectors, so with two inspectors one
  // change adds two.
  int Notified() const { return static_cast<int>(mJournal.size()); }

  // The user's range is in place before the level starts.
  struct SSettings : CEditorProperties {
    // The base class is constructed first, then the range is written, so these values replace
    // whatever the base set up.
    SSettings() {
      GetConfiguredIdMin() = 1000;
      GetConfiguredIdMax() = 1999;
    }
  };

  // Declaration order matters here: members are built from top to bottom and destroyed in reverse.
  // The settings and the selection manager exist before the level, and mFirst goes while the
  // journal and the manager it unregisters from are still alive.
  CLogManager mLog;
  SSettings mSettings;
  CSelectionManager mSelection;
  CLevelManager mLevel;
  std::vector<std::string> mJournal;
  CJournalInspector mFirst{"first", mJournal};
  CLevelObject* mRoot = nullptr;
  CLevelObject* mA = nullptr;
  CLevelObject* mB = nullptr;
};

TEST_F(SelectionManagerTest, SelectingTwiceGivesTwoEntriesThatDeselectAndRemoveTakeApart) {
  mSelection.Select(mA);
  mSelection.Select(mA);
  EXPECT_EQ(mSelection.GetSelectionCount(), 2);
  EXPECT_EQ(Notified(), 2);
  EXPECT_TRUE(mA->IsSelected());

  // Deselect takes one of the two entries, so the object still counts as selected.
  // RemoveFromSelection below takes both entries at once and clears the mark.
  mSelection.Deselect(mA);
  EXPECT_EQ(mSelection.GetSelectionCount(), 1);
  EXPECT_TRUE(mSelection.IsSelected(mA));
  mSelection.Select(mA);
  mSelection.RemoveFromSelection(mA);
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
  EXPECT_FALSE(mA->IsSelected());
  EXPECT_EQ(mSelection.GetFirstSelected(), nullptr);
}

// Deselecting takes an object's first entry; a pass confirms an object's
// first entry and drops the rest, duplicates included.
TEST_F(SelectionManagerTest, DuplicateEntriesGoOneByOneAndAPassKeepsOnlyTheFirst) {
  // Reads the entries in selection order, duplicates included, so a test can check which entry
  // went and not just how many.
  const auto order = [this] {
    std::vector<CLevelObject*> objects;
    for (const SSelectionEntry& entry : mSelection.GetSelection()) objects.push_back(entry.object);
    return objects;
  };
  mSelection.Select(mA);
  mSelection.Select(mB);
  mSelection.Select(mA);
  // The entries are A, B, A; taking the first A leaves B, A. Had the last one gone, the order
  // would be A, B.
  mSelection.Deselect(mA);
  EXPECT_EQ(order(), (std::vector<CLevelObject*>{mB, mA}));
  EXPECT_TRUE(mSelection.IsSelected(mA));

  mSelection.Select(mA);
  // The entries are now B, A, A. The pass confirms only A, so B is dropped for not being named and
  // the second A for being a duplicate.
  mSelection.BeginSelectionPass();
  mSelection.SelectInPass(mA);
  mSelection.EndSelectionPass();
  EXPECT_EQ(order(), (std::vector<CLevelObject*>{mA}));
  EXPECT_FALSE(mSelection.IsSelected(mB));

  // A single Deselect empties the list, which confirms that the pass left no hidden second entry.
  mSelection.Deselect(mA);
  EXPECT_FALSE(mSelection.IsSelected(mA));
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
  // Starting from an empty selection, a pass adds objects in the order they are named, here B
  // before A.
  mSelection.BeginSelectionPass();
  mSelection.SelectInPass(mB);
  mSelection.SelectInPass(mA);
  mSelection.EndSelectionPass();
  EXPECT_EQ(order(), (std::vector<CLevelObject*>{mB, mA}));
}

TEST_F(SelectionManagerTest, HiddenFrozenAndNullObjectsAreNotSelected) {
  mA->SetVisible(false, true);
  mB->SetFrozen(true);
  // The cast gives all three elements the same type; a bare nullptr would keep the list's element
  // type from being deduced.
  for (CLevelObject* object : {mA, mB, static_cast<CLevelObject*>(nullptr)}) {
    mSelection.Select(object);
    // A pass has to refuse the same objects as Select. Since it then changes nothing, it must not
    // notify either.
    mSelection.BeginSelectionPass();
    mSelection.SelectInPass(object);
    mSelection.EndSelectionPass();
  }
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
  EXPECT_EQ(Notified(), 0);
}

TEST_F(SelectionManagerTest, DeselectingAnUnselectedObjectClearsItsMarkSilently) {
  // Sets the mark on the object alone, without an entry in the manager, so the two disagree.
  // Deselect has to clear the mark even though it finds no entry to take.
  mA->MarkSelected();
  mSelection.Deselect(mA);
  EXPECT_FALSE(mA->IsSelected());
  EXPECT_EQ(Notified(), 0);
}

TEST_F(SelectionManagerTest, ClearingNotifiesOnlyWhenSomethingWasSelected) {
  mSelection.ClearSelection();
  EXPECT_EQ(Notified(), 0);
  mSelection.Select(mA);
  mSelection.Select(mB);
  mSelection.ClearSelection();
  // Two selections and one clear of both objects: the clear notifies once, not once per object.
  EXPECT_EQ(Notified(), 3);
  EXPECT_FALSE(mA->IsSelected());
  EXPECT_FALSE(mB->IsSelected());
}

TEST_F(SelectionManagerTest, ChangedFlagOutlivesAClearUntilTheNextPass) {
  mSelection.Select(mA);
  mSelection.Select(mB);
  mSelection.Deselect(mB);
  mSelection.ClearSelection();
  mSelection.Select(mB);
  // Only the difference from this count matters below, so the test does not depend on how many
  // notifications the preparation raised.
  const int before = Notified();
  // Nothing of mA is selected, yet the flag the clear left still notifies.
  mSelection.RemoveFromSelection(mA);
  EXPECT_EQ(Notified(), before + 1);
  // This pass confirms exactly what is selected, so it raises nothing itself but resets the flag.
  // The same removal of the unselected mA is then silent, and the count stays at before + 1.
  mSelection.BeginSelectionPass();
  mSelection.SelectInPass(mB);
  mSelection.EndSelectionPass();
  mSelection.RemoveFromSelection(mA);
  EXPECT_EQ(Notified(), before + 1);
}

TEST_F(SelectionManagerTest, PassNotifiesOnceAndOnlyWhenTheSelectionChanges) {
  mSelection.Select(mA);
  mSelection.Select(mB);
  const int before = Notified();

  // Naming the same objects in the same order leaves the selection as it was, so the pass ends
  // silently.
  mSelection.BeginSelectionPass();
  mSelection.SelectInPass(mA);
  mSelection.SelectInPass(mB);
  mSelection.EndSelectionPass();
  EXPECT_EQ(Notified(), before);
  EXPECT_EQ(mSelection.GetSelectionCount(), 2);

  // Leaving mA out drops it, and the pass reports that with one notification at most, however many
  // objects it named.
  mSelection.BeginSelectionPass();
  mSelection.SelectInPass(mB);
  mSelection.EndSelectionPass();
  EXPECT_EQ(Notified(), before + 1);
  EXPECT_EQ(mSelection.GetFirstSelected(), mB);
  EXPECT_FALSE(mA->IsSelected());
}

TEST_F(SelectionManagerTest, PropertyChangeReachesEveryInspectorInOrderUnlessTheManagerSentIt) {
  CJournalInspector second("second", mJournal);
  mSelection.AddInspector(&second);
  mSelection.AddInspector(&mFirst);  // registered twice: told twice
  CBaseProperty* property = mA->GetObjectNameProperty();

  // The manager as sender suppresses the notification for every inspector, not just for one.
  mSelection.NotifyPropertyChanged(mA, property, &mSelection);
  EXPECT_EQ(Notified(), 0);

  // An inspector given as sender is still told about its own change; only the manager's address is
  // treated specially. An inspector that wants to ignore its own changes has to compare the sender
  // itself.
  mSelection.NotifyPropertyChanged(mA, property, &second);
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:property", "second:property", "first:property"}));
  EXPECT_EQ(second.mLastObject, mA);
  EXPECT_EQ(second.mLastProperty, property);
  EXPECT_EQ(second.mLastSender, &second);

  // One removal takes one registration away.
  mJournal.clear();
  // The list is first, second, first. Removing each once leaves a single registration of first,
  // which is told once.
  mSelection.RemoveInspector(&mFirst);
  mSelection.RemoveInspector(&second);
  mSelection.NotifyPropertyChanged(mA, property, nullptr);
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:property"}));
  EXPECT_EQ(mSelection.GetInspectorCount(), 1);
}

TEST_F(SelectionManagerTest, InspectorsMayRegisterAndUnregisterWhileBeingNotified) {
  CJournalInspector second("second", mJournal);
  CJournalInspector third("third", mJournal);
  CJournalInspector late("late", mJournal);
  mSelection.AddInspector(&second);
  mSelection.AddInspector(&third);
  // The first inspector drops itself and the third, and brings a late one.
  mFirst.mOnSelection = [&] {
    mSelection.RemoveInspector(&mFirst);
    mSelection.RemoveInspector(&third);
    mSelection.AddInspector(&late);
  };

  mSelection.Select(mA);
  // Removing first does not make the walk skip second; third is gone before its turn and is not
  // told; late joined during the walk and has to wait for the next change.
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:selection", "second:selection"}));
  // Left are second and late, in that order, as the next selection shows.
  EXPECT_EQ(mSelection.GetInspectorCount(), 2);

  mJournal.clear();
  mSelection.Select(mB);
  EXPECT_EQ(mJournal, (std::vector<std::string>{"second:selection", "late:selection"}));
}

TEST_F(SelectionManagerTest, InspectorMayBeDestroyedFromInsideANotification) {
  // Allocated on the heap because the hook deletes it before the test ends.
  auto* doomed = new CJournalInspector("doomed", mJournal);
  mSelection.AddInspector(doomed);
  CJournalInspector after("after", mJournal);
  mSelection.AddInspector(&after);
  mFirst.mOnSelection = [&] {
    // The hook would run again on a later selection change, when the object is already gone.
    if (!doomed) return;
    mSelection.RemoveInspector(doomed);  // as its destructor would
    // The destructor asks for removal once more, so removing an inspector that is no longer
    // registered must do no harm.
    delete doomed;
    doomed = nullptr;
  };
  mSelection.Select(mA);
  // The destroyed inspector was next in line; the walk must pass over it without touching it and
  // still reach the one behind it.
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:selection", "after:selection"}));
}

TEST_F(SelectionManagerTest, NullInspectorIsIgnored) {
  // The count stays at 1, for mFirst alone, and the selection below shows that the walk meets no
  // null entry.
  mSelection.AddInspector(nullptr);
  EXPECT_EQ(mSelection.GetInspectorCount(), 1);
  mSelection.Select(mA);
  EXPECT_EQ(Notified(), 1);
}

TEST_F(SelectionManagerTest, SelectionChangeMarksTheLinkDisplayForRecomputation) {
  // Cleared first, so that a set flag can only come from the call that follows. A property change,
  // even one without a property, leaves it clear.
  mLevel.SetLinkDisplayDirty(false);
  mSelection.Select(mA);
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
  mLevel.SetLinkDisplayDirty(false);
  mSelection.NotifyPropertyChanged(mA, nullptr, nullptr);
  EXPECT_FALSE(mLevel.IsLinkDisplayDirty());
}

// An object whose scene node has the given box around its position.
void GiveBox(CLevelObject* object, const vector3df& position, const aabbox3df& box) {
  auto* node = new orvane::scene::CEmptySceneNode();
  // The box is relative to the object's position: corners at -1 and 1 on an object at x = 10 give
  // 9 to 11 in the selection box.
  node->setBoundingBox(box);
  object->SetSceneNode(node);
  object->SetPosition(position, false, false);
}

TEST_F(SelectionManagerTest, EmptySelectionHasThePointBoxAtTheOrigin) {
  mSelection.UpdateSelectionCentre();
  EXPECT_EQ(mSelection.GetSelectionBox(), aabbox3df(vector3df(0, 0, 0)));
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(0, 0, 0));
}

TEST_F(SelectionManagerTest, PointObjectAfterARealBoxDoesNotCountTowardsTheCentre) {
  GiveBox(mA, vector3df(10, 0, 0), aabbox3df(vector3df(-1, -1, -1), vector3df(1, 1, 1)));
  mB->SetPosition(vector3df(0, 4, 0), false, false);  // no node: a point box

  // With the real box first, the point object adds neither to the box nor to the mean, so the
  // centre is mA's position alone.
  mSelection.Select(mA);
  mSelection.Select(mB);
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(10, 0, 0));
  EXPECT_EQ(mSelection.GetSelectionBox(), aabbox3df(vector3df(9, -1, -1), vector3df(11, 1, 1)));

  // The other way round both count: the point box is replaced by the box.
  mSelection.ClearSelection();
  // Both positions now enter the mean: (10, 0, 0) and (0, 4, 0) give (5, 2, 0). The box is still
  // only mA's, so the centre lies outside it.
  mSelection.Select(mB);
  mSelection.Select(mA);
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(5, 2, 0));
  EXPECT_EQ(mSelection.GetSelectionBox(), aabbox3df(vector3df(9, -1, -1), vector3df(11, 1, 1)));

  // With the setting on, the centre is the middle of the box, x = (9 + 11) / 2 = 10, whatever
  // positions went into the mean.
  mSettings.SetSelectBoundingBox(true);
  mSelection.UpdateSelectionCentre();
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(10, 0, 0));
}

TEST_F(SelectionManagerTest, TransformsMoveEverySelectedObjectAndTheCentre) {
  mSelection.Select(mA);
  mSelection.Select(mB);
  mSelection.TranslateSelection(vector3df(1, 2, 3), false);
  EXPECT_EQ(mA->GetPosition(), vector3df(1, 2, 3));
  EXPECT_EQ(mB->GetPosition(), vector3df(1, 2, 3));
  // The centre follows the translation without a separate call to UpdateSelectionCentre.
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(1, 2, 3));
  mSelection.ScaleSelection(vector3df(2, 2, 2), false);
  EXPECT_EQ(mA->GetScale(), vector3df(2, 2, 2));
}

// A step of a rotation drag turns each object about its own origin: the
// selection's box is the turned boxes' and the centre stays on the origins,
// also when read between two steps and after a translation.
TEST_F(SelectionManagerTest, RotatingTheSelectionGivesTheBoxOfTheTurnedObjects) {
  // Each box is 2 wide and 4 high, so a quarter turn visibly swaps its extents. At x = 10 and -10
  // the two together reach from -11 to 11.
  GiveBox(mA, vector3df(10, 0, 0), aabbox3df(vector3df(-1, -2, -1), vector3df(1, 2, 1)));
  GiveBox(mB, vector3df(-10, 0, 0), aabbox3df(vector3df(-1, -2, -1), vector3df(1, 2, 1)));
  mSelection.Select(mA);
  mSelection.Select(mB);
  EXPECT_EQ(mSelection.GetSelectionBox(), aabbox3df(vector3df(-11, -2, -1), vector3df(11, 2, 1)));
  orvane::core::quaternion quarter;
  quarter.fromAngleAxis(orvane::core::PI / 2.0f, vector3df(0, 0, 1));
  // After the turn each box reaches 2 along X and 1 along Y from its own origin, giving -12 to 12
  // and -1 to 1. Turning about the shared centre would instead have moved the objects onto the Y
  // axis.
  mSelection.RotateSelection(quarter, false);
  const aabbox3df turned = mSelection.GetSelectionBox();
  // The sine and cosine of a float quarter turn are not exact, so the corners are compared with a
  // tolerance; the positions do not move, so the centre can be compared exactly.
  EXPECT_NEAR(turned.MinCorner.X, -12.0f, 1e-4f);
  EXPECT_NEAR(turned.MaxCorner.X, 12.0f, 1e-4f);
  EXPECT_NEAR(turned.MinCorner.Y, -1.0f, 1e-4f);
  EXPECT_NEAR(turned.MaxCorner.Y, 1.0f, 1e-4f);
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(0, 0, 0));
  mSelection.TranslateSelection(vector3df(0, 5, 0), false);
  EXPECT_EQ(mSelection.GetSelectionCentre(), vector3df(0, 5, 0));
  // 5 + 1 = 6: the translation moves the turned box. Falling back to the unturned one would give 5
  // + 2 = 7.
  EXPECT_NEAR(mSelection.GetSelectionBox().MaxCorner.Y, 6.0f, 1e-4f);
}

TEST_F(SelectionManagerTest, DragStepReportsTheChangedTransformPropertiesWithTheObjectAsSender) {
  CGameObjectTemplate mover("Mover", "");
  mover.AddProperty(CreateProperty("Position", "vector3d", "0, 0, 0", "SYNC_POSITION", "", "", ""));
  mover.AddProperty(CreateProperty("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE", "", "", ""));
  CLevelObject* object = mLevel.CreateObject(mRoot, &mover);
  mSelection.Select(object);
  // Drops the entry that selecting the object wrote, leaving only property notifications to
  // compare.
  mJournal.clear();

  // The flags alone decide which properties are reported; the object has not been moved
  // beforehand.
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition);
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:property"}));
  EXPECT_EQ(mFirst.mLastObject, object);
  // The reported property belongs to the object's own template, so it is looked up there and not
  // on the local mover.
  EXPECT_EQ(mFirst.mLastProperty, object->GetTemplate()->FindProperty("Position", ""));
  EXPECT_EQ(mFirst.mLastSender, object);

  mJournal.clear();
  // Each flag gives one notification, position before scale, so the last property seen is Scale.
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition | CSelectionManager::kApplyScale);
  EXPECT_EQ(mJournal, (std::vector<std::string>{"first:property", "first:property"}));
  EXPECT_EQ(mFirst.mLastProperty, object->GetTemplate()->FindProperty("Scale", ""));
}

TEST_F(SelectionManagerTest, CommittedStepClosesTheUndoGroup) {
  CUndoManager undo(1 << 16);
  mSelection.Select(mA);
  mSelection.TranslateSelection(vector3df(1, 0, 0), false);
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition);
  mSelection.TranslateSelection(vector3df(1, 0, 0), false);
  // The commit flag goes with the last step only. Both moves of 1 end up in one group, so undoing
  // returns to x = 0 and not to x = 1.
  mSelection.ApplyToSelection(CSelectionManager::kApplyPosition | CSelectionManager::kApplyCommit);
  EXPECT_EQ(mA->GetPosition(), vector3df(2, 0, 0));
  // The whole drag is one step.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(mA->GetPosition(), vector3df(0, 0, 0));
  // Nothing is left to undo, which shows that the first step of the drag was not recorded
  // separately.
  EXPECT_FALSE(undo.Undo());
}


// ---- Sprite frame lists announced to the inspectors ----

struct SSpriteNoticeCase {
  const char* name;
  // Chooses the file path given to the sprite property and the number of labels expected
  // afterwards.
  bool readable;
  int times;  // announcements per receiver
};

TEST_F(SelectionManagerTest, SpriteFrameListsAreAnnouncedWithTheObjectAsSender) {
  const std::filesystem::path seagull = std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() /
                                        "samples" / "content" / "common" / "sprites" / "seagull.sprite";
  // Before the file is read, and again once its names are in.
  const SSpriteNoticeCase cases[] = {{"missing file", false, 1}, {"readable file", true, 2}};
  for (const SSpriteNoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGameObjectTemplate gull("Gull", "");
    gull.AddProperty(CreateProperty("SpriteFile", "string", "", "SYNC_SPRITE", "", "", ""));
    gull.AddProperty(CreateProperty("Frame", "enum", "", "FRAMES(SpriteFile)", "", "", ""));
    // An enum with fixed labels, placed between the two that take theirs from the sprite file; it
    // must not be announced.
    gull.AddProperty(CreateProperty("Plain", "enum", "", "ENUM(a;b)", "", "", ""));
    gull.AddProperty(CreateProperty("Anim", "enum", "", "FRAMES(SpriteFile)", "", "", ""));
    CLevelObject* object = mLevel.CreateObject(mRoot, &gull);
    CGameObjectTemplate* copy = object->GetTemplate();
    CBaseProperty* sprite = copy->FindProperty("SpriteFile", "");
    // Set before the listener is registered, so that only what LoadBSpriteInfo announces is heard.
    sprite->SetValueString(c.readable ? wxString::FromUTF8(seagull.string()) : wxString("nowhere.sprite"));

    struct SHeard {
      CLevelObject* object;
      CBaseProperty* property;
      const void* sender;
      bool operator==(const SHeard&) const = default;
    };
    // Keeps every notification in full, whereas CJournalInspector remembers the arguments of the
    // last one only.
    struct SListener : CLevelObjectInspector {
      void OnPropertyChanged(CLevelObject* o, CBaseProperty* p, const void* sender) override {
        heard.push_back({o, p, sender});
      }
      std::vector<SHeard> heard;
    } listener;
    mSelection.AddInspector(&listener);
    LoadBSpriteInfo(sprite, copy, object);
    // The listener declares no destructor that unregisters it, so it is taken out here, before the
    // iteration ends and destroys it.
    mSelection.RemoveInspector(&listener);

    CBaseProperty* frame = copy->FindProperty("Frame", "");
    CBaseProperty* anim = copy->FindProperty("Anim", "");
    std::vector<SHeard> expected;
    // Each round announces Frame, then Anim, in template order: two entries for the missing file
    // and four for the readable one.
    for (int i = 0; i < c.times; ++i) {
      expected.push_back({object, frame, object});
      expected.push_back({object, anim, object});
    }
    EXPECT_EQ(listener.heard, expected);
    // Even without a readable file the property keeps one label, so its list is not empty.
    EXPECT_EQ(frame->GetLabels().size(), c.readable ? 8u : 1u);
  }
}

}  // namespace
