#include "platform/callTipIndex.h"

#include <gtest/gtest.h>

using platform::textedit::CCallTipIndex;

TEST(CallTipIndex, FindsSignatureWithDescriptionByName) {
  CCallTipIndex index;
  index.Rebuild({"SpawnEnemy(int id) - spawns one enemy\nKillPlayer() - ends the game\n"});
  EXPECT_EQ(index.Find("SpawnEnemy"), "SpawnEnemy(int id) - spawns one enemy");
  EXPECT_EQ(index.Find("KillPlayer"), "KillPlayer() - ends the game");
  EXPECT_EQ(index.Find("Spawn"), "");
  EXPECT_EQ(index.Find("spawnenemy"), "");
}

TEST(CallTipIndex, KeepsEntriesOfOneNameTogetherInReadOrderAcrossTexts) {
  CCallTipIndex index;
  index.Rebuild({"Move(x) - first\r\nOther() - o", "  Move(x, y) - second"});
  EXPECT_EQ(index.Find("Move"), "Move(x) - first\nMove(x, y) - second");
  EXPECT_EQ(index.Size(), 3u);
}

TEST(CallTipIndex, RebuildReplacesTheOldEntries) {
  CCallTipIndex index;
  index.Rebuild({"Old() - x"});
  index.Rebuild({"New() - y"});
  EXPECT_EQ(index.Find("Old"), "");
  EXPECT_EQ(index.Find("New"), "New() - y");
}

TEST(CallTipIndex, SkipsLinesThatAreNoEntries) {
  struct SCase {
    const char* what;
    std::string text;
  };
  const SCase cases[] = {
      {"empty text", ""},
      {"no parenthesis", "SpawnEnemy - spawns"},
      {"blank before parenthesis", "SpawnEnemy (int id)"},
      {"comment line", "-- SpawnEnemy(int id)"},
      {"not UTF-8", "SpawnEnemy(int \xff\xfe id)"},
      {"overlong UTF-8", "SpawnEnemy(\xc0\xaf)"},
      {"truncated UTF-8", "SpawnEnemy(\xe2\x82"},
      {"control character", std::string("SpawnEnemy(\x01)")},
      {"DEL late in a long line", "SpawnEnemy(int id, float speed) - spawns \x7f"},
      {"escape early", "Spawn\x1b" "Enemy(int id) - spawns one enemy"},
      {"NUL byte", std::string("SpawnEnemy(\0)", 13)},
  };
  for (const SCase& c : cases) {
    CCallTipIndex index;
    index.Rebuild({c.text});
    EXPECT_EQ(index.Find("SpawnEnemy"), "") << c.what;
    EXPECT_EQ(index.Size(), 0u) << c.what;
  }
}

TEST(CallTipIndex, KeepsTabsAndUtf8AnywhereInALine) {
  CCallTipIndex index;
  const std::string line = "SpawnEnemy(int id,\tfloat speed) - spawns one enemy near the caf\xc3\xa9 \xe2\x82\xac";
  index.Rebuild({line});
  EXPECT_EQ(index.Find("SpawnEnemy"), line);
}

TEST(CallTipIndex, KeepsGoodLinesBesideBadOnes) {
  CCallTipIndex index;
  index.Rebuild({"Bad(\xff)\nGood(\xc3\xa9t\xc3\xa9) - summer\n\n\n"});
  EXPECT_EQ(index.Find("Good"), "Good(\xc3\xa9t\xc3\xa9) - summer");
  EXPECT_EQ(index.Find("Bad"), "");
}
