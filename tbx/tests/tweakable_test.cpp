// Tweakables: registration in groups, the XML text of the tree, setting
// values from the client's XML, and the TWEAKERS module's packets.
#include "tbx/debugger/tweakable.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "tbx/debugger/packet.h"

namespace {

using namespace tbx::debugger;

class Changes : public Tweakable {
 public:
  void OnValueChanged(const char* name) override { changed.push_back(name); }
  std::vector<std::string> changed;
};

uint32_t IdOf(const std::string& body) {
  uint32_t id = 0;
  for (int i = 3; i >= 0; --i) id = (id << 8) | static_cast<unsigned char>(body[i]);
  return id;
}

TEST(Tweakable, SerializesValuesInOrderThenGroups) {
  Changes t;
  int32_t count = 3;
  float speed = 1.5f;
  bool on = true;
  t.AddInt("Count", &count, "0=None;1=One");
  t.AddFloat("Speed", &speed);
  t.BeginGroup("Inner");
  t.AddBool("On", &on);
  EXPECT_TRUE(t.SetDescription("On", "Switch"));
  EXPECT_FALSE(t.SetDescription("Off", "none"));
  t.EndGroup();
  std::string text;
  t.Serialize(text);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\"?>\n"
            "<attributes >\n"
            "<int name=\"Count\" value=\"3\" range=\"0=None;1=One\" desc=\"\" />\n"
            "<float name=\"Speed\" value=\"1.500000\" range=\"\" desc=\"\" />\n"
            "<group name=\"Inner\" >\n"
            "<bool name=\"On\" value=\"true\" range=\"\" desc=\"Switch\" />\n"
            "</group>\n"
            "</attributes>\n");
}

TEST(Tweakable, LoadingSetsRegisteredValuesByGroupAndSkipsTheRest) {
  Changes t;
  int32_t count = 0;
  float speed = 0;
  bool on = false;
  std::string label;
  t.AddInt("Count", &count);
  t.AddFloat("Speed", &speed);
  t.AddString("Label", &label);
  t.BeginGroup("Inner");
  t.AddBool("On", &on);
  t.EndGroup();
  t.LoadFromText(
      "<attributes>"
      "<int name=\"Count\" value=\"42\"/>"
      "<float name=\"Speed\" value=\"0.25\"/>"
      "<string name=\"Label\" value=\"hello\"/>"
      "<bool name=\"On\" value=\"true\"/>"
      "<group name=\"Inner\"><bool name=\"On\" value=\"true\"/></group>"
      "<group name=\"Other\"><int name=\"Count\" value=\"7\"/></group>"
      "<int name=\"Unknown\" value=\"1\"/>"
      "</attributes>");
  EXPECT_EQ(count, 42);
  EXPECT_EQ(speed, 0.25f);
  EXPECT_EQ(label, "hello");
  EXPECT_TRUE(on);
  EXPECT_EQ(t.changed, (std::vector<std::string>{"Count", "Speed", "Label", "On"}));
}

// Registers "A" in group First, an empty group, and "B" in group Last.
void AddGroupsAroundAnEmptyOne(Tweakable& t, int32_t* a, int32_t* b) {
  t.BeginGroup("First");
  t.AddInt("A", a);
  t.EndGroup();
  t.BeginGroup("Empty");
  t.EndGroup();
  t.BeginGroup("Last");
  t.AddInt("B", b);
  t.EndGroup();
}

// An empty group is saved as one self-closing tag; the values of the groups
// after it still reach their own groups when the file is read back.
TEST(Tweakable, ValuesAfterAnEmptyGroupLoadIntoTheirOwnGroups) {
  int32_t first = 1;
  int32_t last = 2;
  Changes saved;
  AddGroupsAroundAnEmptyOne(saved, &first, &last);
  std::string text;
  saved.Serialize(text);
  ASSERT_NE(text.find("<group name=\"Empty\" />"), std::string::npos) << text;

  int32_t firstLoaded = 0;
  int32_t lastLoaded = 0;
  Changes loaded;
  AddGroupsAroundAnEmptyOne(loaded, &firstLoaded, &lastLoaded);
  loaded.LoadFromText(text);
  EXPECT_EQ(firstLoaded, 1);
  EXPECT_EQ(lastLoaded, 2);
  EXPECT_EQ(loaded.changed, (std::vector<std::string>{"A", "B"}));
}

// The TWEAKERS packets among those the debugger sent.
std::vector<tbx_test::Frame> TweakerPackets(const std::vector<tbx_test::Frame>& frames) {
  std::vector<tbx_test::Frame> found;
  for (const tbx_test::Frame& frame : frames)
    if (frame.module == "TWEAKERS") found.push_back(frame);
  return found;
}

std::string Text(const std::vector<uint8_t>& body) { return std::string(body.begin(), body.end()); }

TEST(Tweaker, SynchroniseAnnouncesNewTweakablesAndRemovesAnnouncedOnes) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  Debugger* debugger = Debugger::GetInstance();
  debugger->CompleteHandshake();
  Tweaker* tweaker = Tweaker::GetInstance();
  EXPECT_EQ(debugger->FindModule("TWEAKERS"), tweaker);
  const std::vector<uint8_t> synchronise = tbx_test::MakeFrame("TWEAKERS", Tweaker::PACKET_SYNCHRONISE, {});
  // A new client hears of everything at its first synchronisation.
  tbx_test::Exchange(client, {synchronise});

  auto gone = std::make_unique<Changes>();
  gone.reset();  // never announced: no removal packet
  auto kept = std::make_unique<Changes>();
  const uint32_t keptId = kept->GetId();
  std::vector<tbx_test::Frame> packets = TweakerPackets(tbx_test::Exchange(client, {synchronise}));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, Tweaker::PACKET_ANNOUNCE);
  EXPECT_EQ(IdOf(Text(packets[0].body)), keptId);

  kept.reset();
  packets = TweakerPackets(tbx_test::Exchange(client, {synchronise}));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, Tweaker::PACKET_REMOVED);
  EXPECT_EQ(IdOf(Text(packets[0].body)), keptId);
}

TEST(Tweaker, SetPacketLoadsTheTextAndRefreshSendsTheValues) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  Changes t;
  int32_t count = 0;
  t.AddInt("Count", &count);

  PacketWriter body;
  body.WriteUInt32(t.GetId());
  const std::string xml = "<attributes><int name=\"Count\" value=\"9\"/></attributes>";
  body.Write(xml.data(), static_cast<uint32_t>(xml.size()));
  tbx_test::Exchange(client, {tbx_test::MakeFrame("TWEAKERS", Tweaker::PACKET_SET,
                                                  std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetSize()))});
  EXPECT_EQ(count, 9);

  t.Refresh();
  const std::vector<tbx_test::Frame> packets = TweakerPackets(tbx_test::Exchange(client, {}));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, Tweaker::PACKET_VALUES);
  EXPECT_EQ(IdOf(Text(packets[0].body)), t.GetId());
  EXPECT_NE(Text(packets[0].body).find("value=\"9\""), std::string::npos);
}

}  // namespace
