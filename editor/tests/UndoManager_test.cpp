// The undo history: groups and the order in which records are replayed,
// discarding undone actions, the refusals, re-targeting to a rebuilt owner,
// and the ring that drops its oldest actions when it is full.
#include "UndoRedo/UndoManager.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "quietAsserts.h"
#include "tbx/core/assert.h"
#include "testSupport.h"

namespace {

using Log = std::vector<std::string>;

// An undoable object that logs every payload handed back to it as
// "<name><key>:<payload>".
class Owner final : public IUndoRedoObject {
 public:
  Owner(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}

  void ApplyUndoRedo(int key, const void* data, int size) override {
    m_log.push_back(m_name + std::to_string(key) + ":" + std::string(static_cast<const char*>(data), size));
    if (onApply) onApply();
  }

  bool Record(unsigned key, const std::string& before, const std::string& after) {
    return AddUndoRecord(key, before.data(), static_cast<int>(before.size()), after.data(),
                         static_cast<int>(after.size()));
  }

  std::function<void()> onApply;

 private:
  Log& m_log;
  std::string m_name;
};

using lanthorn::test::QuietAsserts;

// Bytes that differ from group to group and from position to position.
std::string Pattern(int length, int seed) {
  std::string bytes(static_cast<size_t>(length), '\0');
  for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(seed * 31 + i * 7 + 1);
  return bytes;
}

class UndoManager : public testing::Test {
 protected:
  Log Take() { return std::exchange(m_log, {}); }

  CUndoManager m_manager{4096};
  Log m_log;
  Owner A{m_log, "A"};
  Owner B{m_log, "B"};
  Owner C{m_log, "C"};
};

TEST(UndoManagerSingleton, IsPublishedWhileTheManagerLives) {
  Log log;
  Owner a(log, "A");
  EXPECT_FALSE(CUndoManager::Exists());
  // Without a manager (batch mode) the forwards record nothing.
  EXPECT_FALSE(a.Record(1, "x", "y"));
  EXPECT_FALSE(a.CanRecordUndo());
  a.EndUndoGroup();
  {
    CUndoManager manager;
    EXPECT_EQ(manager.GetRingSize(), 0x8000000u);
    EXPECT_TRUE(CUndoManager::Exists());
    EXPECT_EQ(CUndoManager::GetSingleton(), &manager);
    EXPECT_TRUE(a.CanRecordUndo());
    EXPECT_TRUE(a.Record(1, "x", "y"));
    EXPECT_TRUE(manager.Undo());
  }
  EXPECT_EQ(log, Log{"A1:x"});
  EXPECT_FALSE(CUndoManager::Exists());
  EXPECT_EQ(CUndoManager::GetSingleton(), nullptr);
}

TEST(UndoManagerSingleton, SecondInstanceAssertsAndIsPublished) {
  struct Shown {
    static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest& request,
                                             void* user) {
      static_cast<std::vector<std::string>*>(user)->push_back(request.text);
      return platform::dialogs::Answer::Cancel;
    }
  };
  std::vector<std::string> shown;
  lanthorn::test::ScopedEnv display("DISPLAY", ":undo-test");
  const int behaviour = tbx::GetAssertBehaviour();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
  platform::dialogs::SetPresenter(&Shown::Present, &shown);
  platform::dialogs::SetInteractive(true);
  {
    CUndoManager first(256);
    {
      CUndoManager second(256);
      EXPECT_EQ(CUndoManager::GetSingleton(), &second);
    }
    // The second cleared the instance: the first one's end finds none.
    EXPECT_EQ(CUndoManager::GetSingleton(), nullptr);
  }
  platform::dialogs::SetInteractive(false);
  platform::dialogs::SetPresenter(nullptr, nullptr);
  tbx::SetAssertBehaviour(behaviour);

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("0 == Singleton\n", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1].rfind("Singleton\n", 0), 0u) << shown[1];
  EXPECT_FALSE(CUndoManager::Exists());
}

TEST(UndoManagerSingleton, RingSizeIsRoundedUpToAPowerOfTwo) {
  QuietAsserts quiet;
  CUndoManager manager(100);
  EXPECT_EQ(manager.GetRingSize(), 128u);
}

TEST_F(UndoManager, UndoReplaysNewestFirstAndRedoInRecordedOrder) {
  EXPECT_TRUE(A.Record(1, "a0", "a1"));
  EXPECT_TRUE(A.Record(2, "b0", "b1"));
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A2:b0", "A1:a0"}));
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A1:a1", "A2:b1"}));
}

TEST_F(UndoManager, RepeatedKeyKeepsFirstUndoAndLastRedoPerPayloadSize) {
  // A drag that records every step, plus a record of the same key whose
  // payload size differs and is kept apart.
  A.Record(1, "p0", "p1");
  A.Record(1, "p1", "p2");
  A.Record(1, "long-0", "long-1");
  A.Record(1, "p2", "p3");
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A1:long-0", "A1:p0"}));
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A1:p3", "A1:long-1"}));
}

TEST_F(UndoManager, OwnersAreUndoneInReverseAndRedoneInOrder) {
  A.Record(1, "a0", "a1");
  B.Record(1, "b0", "b1");
  A.Record(1, "a1", "a2");  // joins A's records
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"B1:b0", "A1:a0"}));
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A1:a2", "B1:b1"}));
}

// A drag over many objects records every object at every step: each one
// keeps its first undo and last redo payload, in one sub-list of its own
// (8 bytes of header and two records of 8 + 2 bytes), framed by the group's
// 12 bytes.
TEST(UndoManagerManyOwners, EveryOwnerOfALongActionKeepsItsFirstUndoAndLastRedo) {
  CUndoManager manager(1u << 16);
  Log log;
  constexpr int kOwners = 300;
  std::vector<std::unique_ptr<Owner>> owners;
  for (int i = 0; i < kOwners; ++i) owners.push_back(std::make_unique<Owner>(log, "O" + std::to_string(i) + "/"));
  for (int step = 0; step < 3; ++step)
    for (auto& owner : owners)
      EXPECT_TRUE(owner->Record(1, "s" + std::to_string(step), "s" + std::to_string(step + 1)));
  manager.EndGroup();
  EXPECT_EQ(manager.GetWritePosition(), static_cast<uint32_t>(kOwners * (8 + 2 * (8 + 2)) + 12));

  Log undone;
  Log redone;
  for (int i = kOwners - 1; i >= 0; --i) undone.push_back("O" + std::to_string(i) + "/1:s0");
  for (int i = 0; i < kOwners; ++i) redone.push_back("O" + std::to_string(i) + "/1:s3");
  EXPECT_TRUE(manager.Undo());
  EXPECT_EQ(std::exchange(log, {}), undone);
  EXPECT_TRUE(manager.Redo());
  EXPECT_EQ(std::exchange(log, {}), redone);
}

TEST_F(UndoManager, OwnerRecordingAgainAfterAnotherKeepsTheOrderOfChanges) {
  A.Record(1, "a0", "a1");
  B.Record(1, "b0", "b1");
  A.Record(2, "c0", "c1");  // a new key after B's records
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A2:c0", "B1:b0", "A1:a0"}));
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A1:a1", "B1:b1", "A2:c1"}));
}

TEST_F(UndoManager, UndoClosesAndUndoesAnActionStillOpen) {
  A.Record(1, "old", "new");
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), Log{"A1:old"});
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), Log{"A1:new"});
  EXPECT_FALSE(m_manager.Redo());
}

// An empty history has nothing to undo or redo, both when new and after a reset;
// a record made afterwards is still undone by the first call.
TEST_F(UndoManager, EmptyHistoryRefusesUndoAndRedo) {
  EXPECT_FALSE(m_manager.Redo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Undo());
  A.Record(1, "old", "new");
  A.EndUndoGroup();
  m_manager.Reset();
  EXPECT_FALSE(m_manager.Redo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Redo());
  EXPECT_TRUE(Take().empty());
  A.Record(2, "x-", "x+");
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A2:x-", "A2:x+"}));
}

TEST_F(UndoManager, NewActionAfterUndoDiscardsTheUndoneActions) {
  A.Record(1, "1-", "1+");
  A.EndUndoGroup();
  A.Record(1, "2-", "2+");
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  A.Record(1, "3-", "3+");
  A.EndUndoGroup();
  EXPECT_FALSE(m_manager.Redo());
  Take();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A1:3-", "A1:1-"}));
}

TEST_F(UndoManager, NewActionAfterTwoUndosDiscardsBoth) {
  for (const char* step : {"1", "2", "3"}) {
    A.Record(1, std::string(step) + "-", std::string(step) + "+");
    A.EndUndoGroup();
  }
  m_manager.Undo();
  m_manager.Undo();
  A.Record(1, "4-", "4+");
  A.EndUndoGroup();
  Take();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A1:4-", "A1:1-"}));
}

TEST_F(UndoManager, NewActionAfterPartialRedoDiscardsTheActionsStillUndone) {
  for (const char* step : {"1", "2", "3"}) {
    A.Record(1, std::string(step) + "-", std::string(step) + "+");
    A.EndUndoGroup();
  }
  m_manager.Undo();
  m_manager.Undo();
  m_manager.Redo();  // 2 is in effect again, 3 is still undone
  A.Record(1, "4-", "4+");
  A.EndUndoGroup();
  Take();
  while (m_manager.Undo()) {
  }
  EXPECT_EQ(Take(), (Log{"A1:4-", "A1:2-", "A1:1-"}));
  while (m_manager.Redo()) {
  }
  EXPECT_EQ(Take(), (Log{"A1:1+", "A1:2+", "A1:4+"}));
}

TEST_F(UndoManager, RecordsWhileApplyingAreRefused) {
  A.Record(1, "old", "new");
  A.EndUndoGroup();
  A.onApply = [this] {
    EXPECT_FALSE(A.CanRecordUndo());
    EXPECT_FALSE(B.Record(9, "side", "effect"));
    B.EndUndoGroup();
    EXPECT_FALSE(m_manager.Undo());
  };
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_TRUE(m_manager.Redo());
  EXPECT_FALSE(m_manager.Redo());
  EXPECT_EQ(Take(), (Log{"A1:old", "A1:new"}));
}

TEST_F(UndoManager, SuspendedRecordingKeepsTheHistoryAndTheOpenAction) {
  A.Record(1, "a0", "a1");
  EXPECT_TRUE(A.SetUndoRecording(false));
  EXPECT_FALSE(A.CanRecordUndo());
  EXPECT_FALSE(B.Record(1, "b0", "b1"));
  A.EndUndoGroup();  // ignored while suspended
  EXPECT_FALSE(A.SetUndoRecording(true));
  A.Record(2, "c0", "c1");
  A.EndUndoGroup();
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), (Log{"A2:c0", "A1:a0"}));
  EXPECT_FALSE(m_manager.Undo());
}

TEST_F(UndoManager, DisablingForgetsTheHistoryAndRefusesRecords) {
  A.Record(1, "old", "new");
  A.EndUndoGroup();
  m_manager.SetEnabled(true);  // already enabled: nothing changes
  m_manager.SetEnabled(false);
  EXPECT_FALSE(A.CanRecordUndo());
  EXPECT_FALSE(A.Record(2, "x", "y"));
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Redo());
  m_manager.SetEnabled(true);
  EXPECT_FALSE(m_manager.Undo());
  EXPECT_FALSE(m_manager.Redo());
  EXPECT_TRUE(Take().empty());
}

TEST_F(UndoManager, ReplacedObjectReceivesTheHistoryOfTheOneItReplaces) {
  Owner window(m_log, "W");
  Owner otherWindow(m_log, "V");
  A.Record(1, "g1-", "g1+");
  A.EndUndoGroup();
  A.Record(1, "g2-", "g2+");
  B.Record(5, "b-", "b+");
  A.EndUndoGroup();
  A.Record(2, "o1-", "o1+");  // an action still open

  window.RememberUndoObject(&A, 7);
  otherWindow.ReplaceUndoObject(&C, 7);  // another context: nothing changes
  window.ReplaceUndoObject(&C, 7);
  C.Record(2, "o2-", "o2+");  // joins the re-targeted records of the open action
  C.EndUndoGroup();

  while (m_manager.Undo()) {
  }
  EXPECT_EQ(Take(), (Log{"C2:o1-", "B5:b-", "C1:g2-", "C1:g1-"}));
  while (m_manager.Redo()) {
  }
  EXPECT_EQ(Take(), (Log{"C1:g1+", "C1:g2+", "B5:b+", "C2:o2+"}));
}

TEST_F(UndoManager, ReplacingWhileManyOwnersAreKnownKeepsEveryHistory) {
  // Each round knows one owner more, so the new object's entry in the
  // owner table lands on every table size, rehashes included.
  for (int known = 1; known <= 40; ++known) {
    m_manager.Reset();
    std::vector<std::unique_ptr<Owner>> owners;
    for (int i = 0; i < known; ++i) {
      owners.push_back(std::make_unique<Owner>(m_log, "O" + std::to_string(i) + "."));
      owners.back()->Record(1, "-", "+");
    }
    owners.back()->EndUndoGroup();
    Owner window(m_log, "W");
    Owner rebuilt(m_log, "R");
    window.RememberUndoObject(owners.front().get(), 7);
    window.ReplaceUndoObject(&rebuilt, 7);
    // The replaced object's address may come back for an unrelated owner.
    owners.front()->Record(2, "x", "y");
    owners.front()->EndUndoGroup();

    ASSERT_TRUE(m_manager.Undo());
    ASSERT_EQ(Take(), Log{"O0.2:x"}) << known << " owners";
    ASSERT_TRUE(m_manager.Undo());
    const Log undone = Take();
    ASSERT_EQ(undone.size(), static_cast<size_t>(known));
    EXPECT_EQ(undone.back(), "R1:-") << known << " owners";
  }
}

TEST_F(UndoManager, ObjectRememberedUnderAnotherContextIsNotReplaced) {
  Owner window(m_log, "W");
  Owner otherWindow(m_log, "V");
  A.Record(1, "old", "new");
  A.EndUndoGroup();
  window.RememberUndoObject(&A, 7);
  otherWindow.ReplaceUndoObject(&C, 7);
  window.ReplaceUndoObject(&C, 8);
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), Log{"A1:old"});
}

TEST_F(UndoManager, ForgottenOwnerIsSkippedAndANewOwnerAtItsAddressStartsAfresh) {
  A.Record(1, "a-", "a+");
  B.Record(5, "b-", "b+");
  A.EndUndoGroup();
  {
    auto gone = std::make_unique<Owner>(m_log, "G");
    gone->Record(3, "g-", "g+");
    gone->EndUndoGroup();
    gone->ForgetUndoObject();
  }
  // Whatever is built next, even at the same address, has no history.
  auto next = std::make_unique<Owner>(m_log, "N");
  next->Record(4, "n-", "n+");
  next->EndUndoGroup();

  while (m_manager.Undo()) {
  }
  EXPECT_EQ(Take(), (Log{"N4:n-", "B5:b-", "A1:a-"}));
  while (m_manager.Redo()) {
  }
  EXPECT_EQ(Take(), (Log{"A1:a+", "B5:b+", "N4:n+"}));
}

TEST_F(UndoManager, RememberedOwnerKeepsItsHistoryWhenItForgetsItself) {
  Owner window(m_log, "W");
  A.Record(1, "old", "new");
  A.EndUndoGroup();
  window.RememberUndoObject(&A, 7);
  A.ForgetUndoObject();  // destroyed to be rebuilt
  window.ReplaceUndoObject(&C, 7);
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), Log{"C1:old"});
}

// A remembered owner destroyed before its replacement comes (a page dropped
// with its object's selection): its steps are skipped until then, and an
// owner built at its address meanwhile keeps a history of its own.
TEST_F(UndoManager, DestroyedRememberedOwnerWaitsForItsReplacement) {
  Owner window(m_log, "W");
  alignas(Owner) unsigned char storage[sizeof(Owner)];
  Owner* gone = new (storage) Owner(m_log, "G");
  gone->Record(3, "g-", "g+");
  gone->EndUndoGroup();
  window.RememberUndoObject(gone, 7);
  gone->ForgetUndoObject();  // as its destructor does
  gone->~Owner();
  Owner* next = new (storage) Owner(m_log, "N");
  next->Record(4, "n-", "n+");
  next->EndUndoGroup();

  EXPECT_TRUE(m_manager.Undo());
  EXPECT_TRUE(m_manager.Undo());
  EXPECT_EQ(Take(), Log{"N4:n-"});
  window.ReplaceUndoObject(&C, 7);
  while (m_manager.Redo()) {
  }
  EXPECT_EQ(Take(), (Log{"C3:g+", "N4:n+"}));
  next->~Owner();
}

// Each group of these tests: one owner, one record, equal undo and redo
// sizes n, taking 36 + 2n bytes of the ring.
struct UndoRing : testing::Test {
  bool Group(unsigned key, int size) {
    const bool recorded =
        owner.Record(key, Pattern(size, static_cast<int>(key)), Pattern(size, 100 + static_cast<int>(key)));
    owner.EndUndoGroup();
    return recorded;
  }
  std::string Undone(unsigned key, int size) {
    return "A" + std::to_string(key) + ":" + Pattern(size, static_cast<int>(key));
  }
  std::string Redone(unsigned key, int size) {
    return "A" + std::to_string(key) + ":" + Pattern(size, 100 + static_cast<int>(key));
  }

  CUndoManager manager{256};
  Log log;
  Owner owner{log, "A"};
};

TEST_F(UndoRing, FullRingDropsTheOldestActionsAndHandsWrappedPayloadsWhole) {
  Group(1, 10);  // [0, 56)
  Group(2, 10);  // [56, 112)
  Group(3, 10);  // [112, 168)
  // [168, 264): the redo payload runs from 230 round to 4, the trailer from 4
  // to 8, over the start of the first group.
  ASSERT_TRUE(Group(4, 30));
  EXPECT_EQ(manager.GetWritePosition(), 8u);

  while (manager.Undo()) {
  }
  EXPECT_EQ(std::exchange(log, {}), (Log{Undone(4, 30), Undone(3, 10), Undone(2, 10)}));
  while (manager.Redo()) {
  }
  EXPECT_EQ(log, (Log{Redone(2, 10), Redone(3, 10), Redone(4, 30)}));
}

TEST_F(UndoRing, PayloadEndingAtTheEndOfTheRingLeavesTheWritePositionAtZero) {
  Group(1, 10);                                                    // [0, 56)
  ASSERT_TRUE(owner.Record(2, Pattern(80, 2), Pattern(88, 102)));  // redo payload [168, 256)
  EXPECT_EQ(manager.GetWritePosition(), 0u);
  owner.EndUndoGroup();
  EXPECT_EQ(manager.GetWritePosition(), 4u);  // the trailer overwrote the first group's head

  EXPECT_TRUE(manager.Undo());
  EXPECT_FALSE(manager.Undo());
  EXPECT_TRUE(manager.Redo());
  EXPECT_EQ(log, (Log{Undone(2, 80), Redone(2, 88)}));
}

TEST_F(UndoRing, ActionTooLargeForTheRingIsRefused) {
  QuietAsserts quiet;
  Group(1, 10);
  EXPECT_FALSE(owner.Record(2, Pattern(120, 2), Pattern(120, 3)));
  // An action may grow up to the ring's size, and no further.
  EXPECT_TRUE(owner.Record(3, Pattern(100, 3), ""));  // 136 bytes
  EXPECT_TRUE(owner.Record(4, Pattern(100, 4), ""));  // 252 bytes
  EXPECT_FALSE(owner.Record(5, "x", ""));
  owner.EndUndoGroup();
  EXPECT_TRUE(manager.Undo());
  EXPECT_EQ(log, (Log{"A4:" + Pattern(100, 4), "A3:" + Pattern(100, 3)}));
}

// Many actions of random sizes in a small ring: undo reaches back exactly to
// the oldest action that the newer ones have not overwritten, every payload
// arrives intact wherever the ring wrapped it, and redo goes forward again.
TEST(UndoRingRandom, HistoryKeepsExactlyTheActionsThatStillFit) {
  constexpr uint32_t kRing = 1024;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    CUndoManager manager(kRing);
    Log log;
    Owner a(log, "A");
    Owner b(log, "B");
    struct Action {
      Log undo;
      Log redo;
      uint32_t bytes;
    };
    std::vector<Action> actions;
    for (int g = 0; g < 150; ++g) {
      Owner& owner = g % 2 ? b : a;
      const std::string name = g % 2 ? "B" : "A";
      Action action{{}, {}, 20};
      const int records = 1 + static_cast<int>(random() % 3);
      for (int r = 0; r < records; ++r) {
        const unsigned key = static_cast<unsigned>(g * 4 + r);
        std::string before(random() % 61, '\0'), after(random() % 61, '\0');
        for (char& c : before) c = static_cast<char>(random());
        for (char& c : after) c = static_cast<char>(random());
        ASSERT_TRUE(owner.Record(key, before, after));
        action.undo.insert(action.undo.begin(), name + std::to_string(key) + ":" + before);
        action.redo.push_back(name + std::to_string(key) + ":" + after);
        action.bytes += static_cast<uint32_t>(16 + before.size() + after.size());
      }
      owner.EndUndoGroup();
      actions.push_back(std::move(action));
    }

    // The newest action always survives; an older one while it and every
    // newer one fit in the ring together.
    size_t oldest = actions.size() - 1;
    uint32_t total = actions.back().bytes;
    while (oldest > 0 && total + actions[oldest - 1].bytes < kRing) total += actions[--oldest].bytes;
    ASSERT_GT(oldest, 0u) << "the ring never filled";

    Log expected;
    for (size_t i = actions.size(); i-- > oldest;)
      expected.insert(expected.end(), actions[i].undo.begin(), actions[i].undo.end());
    while (manager.Undo()) {
    }
    EXPECT_EQ(std::exchange(log, {}), expected) << "seed " << seed;

    expected.clear();
    for (size_t i = oldest; i < actions.size(); ++i)
      expected.insert(expected.end(), actions[i].redo.begin(), actions[i].redo.end());
    while (manager.Redo()) {
    }
    EXPECT_EQ(log, expected) << "seed " << seed;
  }
}

}  // namespace
