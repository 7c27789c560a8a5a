// Tweakables: registration in groups, the XML text of every value kind,
// setting values from the client's XML, and the TWEAKERS module's packets.
#include "tbx/debugger/tweakable.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "recordingLogOutput.h"
#include "tbx/debugger/packet.h"
#include "tbx/io/memoryStream.h"

namespace tweakable_test {

namespace dbg = tbx::debugger;

// Drives tweakables from two sides. The first tests register variables, then call Serialize and
// LoadFromText directly and compare text, memory and the names passed to OnValueChanged. The
// Tweaker tests connect a client to the debugger, exchange frames with it and pick the replies
// apart by module, id and packet type. A tweakable is announced when the client synchronises, so
// those tests usually synchronise once beforehand to get earlier announcements out of the way.
class Changes : public dbg::Tweakable {
 public:
  // Copies the name into a string, so the record does not depend on how long the pointer stays
  // valid. The group is not recorded, and equal names in different groups look the same.
  void OnValueChanged(const char* name) override { changed.push_back(name); }
  std::vector<std::string> changed;
};

// Puts the id together with the lowest byte first: the bytes 01 02 00 00 give 0x201, which is 513.
// The body must hold at least four bytes, as the index is not checked here.
uint32_t IdOf(const std::vector<uint8_t>& body) {
  uint32_t id = 0;
  for (int i = 3; i >= 0; --i) id = (id << 8) | body[static_cast<size_t>(i)];
  return id;
}

std::string Text(const std::vector<uint8_t>& body) { return std::string(body.begin(), body.end()); }

// The XML line of a root value as the writer makes it.
std::string ValueLine(const std::string& kind, const std::string& name, const std::string& value) {
  // Range and description are empty, so this matches values registered without texts. Nothing is
  // escaped: the arguments must already be in the form the writer gives them.
  return "<" + kind + " name=\"" + name + "\" value=\"" + value + "\" range=\"\" desc=\"\" />";
}

std::string SerializedText(dbg::Tweakable& tweakable) {
  std::string text;
  tweakable.Serialize(text);
  return text;
}

std::string Document(const std::string& elements) { return "<attributes>" + elements + "</attributes>"; }

TEST(Tweakable, SerializesValuesInOrderThenGroups) {
  Changes t;
  int32_t count = 3;
  float speed = 1.5f;
  bool on = true;
  t.AddInt("Count", &count, "0=None;1=One");
  t.AddFloat("Speed", &speed);
  t.BeginGroup("Inner");
  t.AddBool("On", &on);
  // Descriptions are looked up in the current group, so this has to come before EndGroup. "Off" is
  // not registered there and gives false.
  EXPECT_TRUE(t.SetDescription("On", "Switch"));
  EXPECT_FALSE(t.SetDescription("Off", "none"));
  t.EndGroup();
  EXPECT_EQ(SerializedText(t),
            "<?xml version=\"1.0\"?>\n"
            "<attributes >\n"
            "<int name=\"Count\" value=\"3\" range=\"0=None;1=One\" desc=\"\" />\n"
            "<float name=\"Speed\" value=\"1.500000\" range=\"\" desc=\"\" />\n"
            "<group name=\"Inner\" >\n"
            "<bool name=\"On\" value=\"true\" range=\"\" desc=\"Switch\" />\n"
            "</group>\n"
            "</attributes>\n");
}

// Room for the largest kind (a matrix); what a kind does not use keeps the
// fill, so a write past the kind's size shows.
struct Floats16 {
  float v[16];
};

TEST(Tweakable, EachKindIsWrittenUnderItsNameWithItsValueText) {
  const Floats16 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  // Unlike the vectors, a matrix ends with a comma and a space after its last number, and the
  // comparison relies on that.
  const std::string identityText =
      "1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, 0.000000, "
      "0.000000, 0.000000, 1.000000, 0.000000, 0.000000, 0.000000, 0.000000, 1.000000, ";
  struct Case {
    const char* kind;
    void (*add)(dbg::Tweakable&, void*);
    // Elements not listed in a row are zero. The colour row leaves this empty because it uses a
    // byte array of its own.
    Floats16 floats;
    const char* text;
  };
  const Case cases[] = {
      {"float", [](dbg::Tweakable& t, void* v) { t.AddFloat("v", static_cast<float*>(v)); }, {{1.5f}}, "1.500000"},
      {"color",
       [](dbg::Tweakable& t, void* v) { t.AddColor("v", static_cast<uint8_t*>(v)); },
       {},
       "04010203"},
      {"colorf",
       [](dbg::Tweakable& t, void* v) { t.AddColorf("v", static_cast<float*>(v)); },
       {{0.5f, 1, 0, 0.25f}},
       "0.500000, 1.000000, 0.000000, 0.250000"},
      {"vector2d",
       [](dbg::Tweakable& t, void* v) { t.AddVector2d("v", static_cast<float*>(v)); },
       {{1, -2}},
       "1.000000, -2.000000"},
      {"vector3d",
       [](dbg::Tweakable& t, void* v) { t.AddVector3d("v", static_cast<float*>(v)); },
       {{1, 2, 3.25f}},
       "1.000000, 2.000000, 3.250000"},
      {"vector4d",
       [](dbg::Tweakable& t, void* v) { t.AddVector4d("v", static_cast<float*>(v)); },
       {{1, 2, 3, 4}},
       "1.000000, 2.000000, 3.000000, 4.000000"},
      {"matrix", [](dbg::Tweakable& t, void* v) { t.AddMatrix("v", static_cast<float*>(v)); }, identity,
       identityText.c_str()},
      {"button", [](dbg::Tweakable& t, void*) { t.AddButton("v", [] {}); }, {}, ""},
  };
  for (const Case& c : cases) {
    // The rows are const and registration takes a writable pointer, so each round works on a copy.
    Floats16 floats = c.floats;
    uint8_t color[4] = {0x01, 0x02, 0x03, 0x04};
    dbg::Tweakable t;
    // The colour's bytes 01 02 03 04 must come out as "04010203", the last byte first. The button
    // ignores the pointer it is given.
    c.add(t, std::strcmp(c.kind, "color") == 0 ? static_cast<void*>(color) : static_cast<void*>(floats.v));
    const std::string text = SerializedText(t);
    EXPECT_NE(text.find(ValueLine(c.kind, "v", c.text)), std::string::npos) << c.kind << "\n" << text;
  }
}

TEST(Tweakable, ReadingConvertsEachKindsText) {
  // A value that appears in none of the texts below, so a float set to 0 can be told from one
  // never written.
  constexpr float kFill = 7.0f;
  struct Case {
    const char* kind;
    const char* text;
    std::vector<float> expected;  // the floats the kind holds; the rest keep the fill
  };
  // Missing numbers become 0 and surplus ones are dropped. In " 1,2 ,x,4,5" the x is no number but
  // still takes the third place as 0, so 4 lands in the fourth and 5 has nowhere to go.
  const Case cases[] = {
      {"vector3d", "1, 2", {1, 2, 0}},
      {"vector2d", "3, 4, 5, 6", {3, 4}},
      {"vector4d", " 1,2 ,x,4,5", {1, 2, 0, 4}},
      {"colorf", "0.5", {0.5f, 0, 0, 0}},
      {"vector4d", "", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Floats16 floats;
    for (float& f : floats.v) f = kFill;
    Changes t;
    const std::string kind = c.kind;
    if (kind == "vector2d") t.AddVector2d("v", floats.v);
    if (kind == "vector3d") t.AddVector3d("v", floats.v);
    if (kind == "vector4d") t.AddVector4d("v", floats.v);
    if (kind == "colorf") t.AddColorf("v", floats.v);
    t.LoadFromText(Document("<" + kind + " name=\"v\" value=\"" + c.text + "\"/>"));
    // Past the expected values the fill must survive. For vector2d that means elements 2 to 15 are
    // still 7, though the text had four numbers.
    for (size_t i = 0; i < 16; ++i)
      EXPECT_EQ(floats.v[i], i < c.expected.size() ? c.expected[i] : kFill) << kind << " \"" << c.text << "\" " << i;
    // One notification for the whole value, not one per component, and it comes even when the text
    // is empty.
    EXPECT_EQ(t.changed, std::vector<std::string>{"v"}) << kind;
  }
}

TEST(Tweakable, ColourTextIsReadBackwardsFourBitsACharacter) {
  struct Case {
    const char* text;
    uint8_t bytes[4];  // b0 b1 b2 b3
  };
  // Characters are taken from the end in pairs that fill b2, b1, b0 and then b3. For "123456789"
  // the pairs are 89, 67, 45 and 23, and the leading 1 is left over. For "1z" the z is the low
  // half of b2 and the 1 its high half, giving 0x10.
  const Case cases[] = {
      {"04010203", {0x01, 0x02, 0x03, 0x04}},
      {"FFaaBBcc", {0xaa, 0xbb, 0xcc, 0xff}},
      // a character that is no digit counts 0 and still takes its 4 bits
      {"1z", {0x00, 0x00, 0x10, 0x00}},
      // only the last eight characters fit in the four bytes
      {"123456789", {0x45, 0x67, 0x89, 0x23}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at non-zero bytes, so the zeros expected for short and empty texts must really have
    // been written.
    uint8_t color[4] = {9, 9, 9, 9};
    Changes t;
    t.AddColor("c", color);
    t.LoadFromText(Document(std::string("<color name=\"c\" value=\"") + c.text + "\"/>"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(color[i], c.bytes[i]) << c.text << " byte " << i;
  }
  // What is written reads back to the same bytes.
  uint8_t written[4] = {0x01, 0x02, 0x03, 0x04};
  uint8_t read[4] = {};
  dbg::Tweakable source;
  source.AddColor("c", written);
  dbg::Tweakable target;
  target.AddColor("c", read);
  target.LoadFromText(SerializedText(source));
  EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(written, written + 4));
}

TEST(Tweakable, AMatrixIsNeverReadBack) {
  // Not the identity, so a load that reset the matrix would show as well as one that copied values
  // in.
  Floats16 matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
  const Floats16 before = matrix;
  Changes t;
  t.AddMatrix("m", matrix.v);
  // Its own text first, then a document of sixteen twos: the first could hide a load by writing
  // equal numbers, the second could not.
  t.LoadFromText(SerializedText(t));
  t.LoadFromText(Document("<matrix name=\"m\" value=\"2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2\"/>"));
  EXPECT_EQ(std::memcmp(matrix.v, before.v, sizeof matrix.v), 0);
}

TEST(Tweakable, AButtonFiresOncePerLoadAndNotFromInsideItsOwnCall) {
  Changes t;
  int fired = 0;
  int otherFired = 0;
  // Declared before the button because the callback captures it by reference and loads it again
  // while it runs.
  const std::string press = Document("<button name=\"Go\" value=\"anything\"/><button name=\"Other\" value=\"\"/>");
  t.AddButton("Go", [&] {
    ++fired;
    // Presses coming in while a button runs are skipped, this one's and
    // the other button's alike.
    t.LoadFromText(press);
  });
  t.AddButton("Other", [&] { ++otherFired; });
  // Go runs and loads the press from inside its own call. Without the guard this would recurse
  // without end. Other is named by the inner load alone, so its count stays 0.
  t.LoadFromText(Document("<button name=\"Go\" value=\"anything\"/>"));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(otherFired, 0);
  // Now the outer load names both. Go runs once, its inner load is skipped again, and Other fires
  // after Go has returned, which shows that the guard is lifted when the callback ends.
  t.LoadFromText(press);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(otherFired, 1);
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
  // The root element "On" finds nothing, since On is registered in Inner, and the Count inside
  // Other must not reach the root's Count. An unknown name or group is passed over and the
  // elements after it are still read.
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
  // The names come in document order, and On appears once: the root element of that name raised no
  // notification.
  EXPECT_EQ(t.changed, (std::vector<std::string>{"Count", "Speed", "Label", "On"}));
}

// An empty group, however written, ends where it begins: the value after it
// belongs to the root.
TEST(Tweakable, AValueAfterAnEmptyGroupLandsInTheRoot) {
  // The same name v is registered in the root and in g. If a spelling of the empty group left g
  // open, the 5 would go to inner and root would stay 0.
  for (const char* group : {"<group name=\"g\"/>", "<group name=\"g\" />", "<group name=\"g\"></group>"}) {
    Changes t;
    int32_t root = 0;
    int32_t inner = 0;
    t.AddInt("v", &root);
    t.BeginGroup("g");
    t.AddInt("v", &inner);
    t.EndGroup();
    t.LoadFromText(Document(std::string(group) + "<int name=\"v\" value=\"5\"/>"));
    EXPECT_EQ(root, 5) << group;
    EXPECT_EQ(inner, 0) << group;
  }
}

// Registers "A" in group First, an empty group, and "B" in group Last.
void AddGroupsAroundAnEmptyOne(dbg::Tweakable& t, int32_t* a, int32_t* b) {
  // The empty group stands between the two filled ones, so a mistake in closing it would send B to
  // the wrong place. Saving and loading both use this helper, as the groups must match for the
  // values to be found.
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
  const std::string text = SerializedText(saved);
  // The load below is a test of the self-closing form only if that is what was written, so the
  // test stops here otherwise.
  ASSERT_NE(text.find("<group name=\"Empty\" />"), std::string::npos) << text;

  int32_t firstLoaded = 0;
  int32_t lastLoaded = 0;
  Changes loaded;
  AddGroupsAroundAnEmptyOne(loaded, &firstLoaded, &lastLoaded);
  loaded.LoadFromText(text);
  EXPECT_EQ(firstLoaded, 1);
  EXPECT_EQ(lastLoaded, 2);
  // Both names are reported, so neither value was dropped on the way.
  EXPECT_EQ(loaded.changed, (std::vector<std::string>{"A", "B"}));
}

TEST(Tweakable, ATypeMismatchAssertsAndConvertsByTheRegisteredKind) {
  struct Case {
    const char* element;
    int32_t count;
    bool asserts;
  };
  // The element's kind does not choose the conversion, the registered kind does: "2.75" sent as a
  // float to an int is stored as 2. A mismatch raises the assertion, yet the value is still set
  // and the change still reported.
  const Case cases[] = {
      {"<int name=\"Count\" value=\"8\"/>", 8, false},
      {"<float name=\"Count\" value=\"2.75\"/>", 2, true},
      // a kind name nobody knows matches no registered kind
      {"<widget name=\"Count\" value=\"6\"/>", 6, true},
  };
  for (const Case& c : cases) {
    // A new capture for each row, so an assertion from one row is not counted for the next.
    tbx_test::LogCapture capture;
    Changes t;
    int32_t count = 0;
    t.AddInt("Count", &count);
    t.LoadFromText(Document(c.element));
    EXPECT_EQ(count, c.count) << c.element;
    // Matched by the text of the asserted condition. Rewording that condition in the loader means
    // changing this string too.
    EXPECT_EQ(capture.AssertLogged("it->second.mType == type"), c.asserts) << c.element;
    EXPECT_EQ(t.changed, std::vector<std::string>{"Count"}) << c.element;
  }
}

TEST(Tweakable, ReadingFillsOnlyEmptyRangeAndDescription) {
  Changes t;
  int32_t a = 0;
  int32_t b = 0;
  // A starts with a range and B with a description, so each has one text to keep and one to
  // receive. The values themselves are replaced either way.
  t.AddInt("A", &a, "0..9");
  t.AddInt("B", &b);
  t.SetDescription("B", "kept");
  t.LoadFromText(Document("<int name=\"A\" value=\"1\" range=\"new\" desc=\"first\"/>"
                          "<int name=\"B\" value=\"2\" range=\"0..3\" desc=\"new\"/>"));
  const dbg::TweakGroup& root = t.GetRoot();
  EXPECT_EQ(root.mValues.at("A").mRange, "0..9");
  EXPECT_EQ(root.mValues.at("A").mDescription, "first");
  EXPECT_EQ(root.mValues.at("B").mRange, "0..3");
  EXPECT_EQ(root.mValues.at("B").mDescription, "kept");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST(Tweakable, TheClassNameElementNamesTheTweakableOnce) {
  tbx_test::LogCapture capture;
  dbg::Tweakable t;
  // The element named Tweakable carries the class name instead of a value. An empty one leaves the
  // object unnamed and does not use up its one chance to be named.
  t.LoadFromText(Document("<string name=\"Tweakable\" value=\"\"/>"));
  EXPECT_STREQ(t.GetName(), "");
  t.LoadFromText(Document("<string name=\"Tweakable\" value=\"Lamp\"/>"));
  EXPECT_STREQ(t.GetName(), "Lamp");
  EXPECT_TRUE(capture.Asserts().empty());
  // A name is already set, so this raises the assertion and Lamp stays. The file name below is
  // built from the name that was kept.
  t.LoadFromText(Document("<string name=\"Tweakable\" value=\"Other\"/>"));
  EXPECT_TRUE(capture.AssertLogged("mTweakable->mClassName.size() == 0"));
  EXPECT_STREQ(t.GetName(), "Lamp");
  EXPECT_EQ(t.GetFileName(), "Lamp.xml");
}

TEST(Tweakable, LoadFromStreamSetsTheValuesAndKeepsTheBytes) {
  Changes t;
  int32_t count = 0;
  t.AddInt("Count", &count);
  std::string file = Document("<int name=\"Count\" value=\"12\"/>");
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), false);
  uint8_t skipped[4];
  // Moves the position to 4. Were the load to continue from there, the kept bytes would lack their
  // first four characters.
  ASSERT_EQ(stream.Read(skipped, 4), 4);  // read from the start whatever the position
  t.LoadFromStream(stream);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(std::string(t.GetData().begin(), t.GetData().end()), file);
}

// The TWEAKERS packets among those the debugger sent.
std::vector<tbx_test::Frame> TweakerPackets(const std::vector<tbx_test::Frame>& frames) {
  std::vector<tbx_test::Frame> found;
  for (const tbx_test::Frame& frame : frames)
    if (frame.module == "TWEAKERS") found.push_back(frame);
  return found;
}

// The packets of the tweakable with that id.
std::vector<tbx_test::Frame> PacketsOf(const std::vector<tbx_test::Frame>& frames, uint32_t id) {
  // Frames too short for an id are dropped before IdOf reads bytes 0 to 3. The order in which they
  // were sent is kept.
  std::vector<tbx_test::Frame> found;
  for (const tbx_test::Frame& frame : TweakerPackets(frames))
    if (frame.body.size() >= 4 && IdOf(frame.body) == id) found.push_back(frame);
  return found;
}

std::vector<tbx_test::Frame> AnnouncementsOf(const std::vector<tbx_test::Frame>& frames, uint32_t id) {
  // Loading from a stream also sends a packet of values with the same id, so a test counting
  // announcements has to filter by type too.
  std::vector<tbx_test::Frame> found;
  for (const tbx_test::Frame& frame : PacketsOf(frames, id))
    if (frame.type == dbg::Tweaker::PACKET_ANNOUNCE) found.push_back(frame);
  return found;
}

std::vector<uint8_t> Body(uint32_t id, const std::string& text) {
  dbg::PacketWriter body;
  body.WriteUInt32(id);
  // The text goes in without a terminator, and an empty text leaves a body of just the four id
  // bytes.
  body.Write(text.data(), static_cast<uint32_t>(text.size()));
  return std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetSize());
}

const std::vector<uint8_t>& SynchroniseFrame() {
  // Built on first use and kept for the whole run, so the returned reference stays valid.
  static const std::vector<uint8_t> frame = tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SYNCHRONISE, {});
  return frame;
}

// A packet 3 body: id, name with its terminator, then the text.
struct Announcement {
  std::string name;
  std::string text;
};
Announcement ReadAnnouncement(const tbx_test::Frame& frame) {
  // Skips the id, so the frame must hold at least four bytes. What remains is split at the first
  // zero byte: "Fog", a zero, then XML gives the name Fog and the XML as text. With no zero byte
  // the whole rest is the name and the text is empty.
  const std::string rest(frame.body.begin() + 4, frame.body.end());
  const size_t end = rest.find('\0');
  return {rest.substr(0, end), end == std::string::npos ? std::string() : rest.substr(end + 1)};
}

TEST(Tweaker, SynchroniseAnnouncesNewTweakablesAndRemovesAnnouncedOnes) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  dbg::Debugger* debugger = dbg::Debugger::GetInstance();
  debugger->CompleteHandshake();
  dbg::Tweaker* tweaker = dbg::Tweaker::GetInstance();
  EXPECT_EQ(debugger->FindModule("TWEAKERS"), tweaker);
  // A new client hears of everything at its first synchronisation.
  tbx_test::Exchange(client, {SynchroniseFrame()});

  // Held by pointers so that the test can choose the moment of destruction between two
  // synchronisations.
  auto gone = std::make_unique<Changes>();
  gone.reset();  // never announced: no removal packet
  auto kept = std::make_unique<Changes>();
  // Read now because the removal packet has to be recognised after the object is gone.
  const uint32_t keptId = kept->GetId();
  std::vector<tbx_test::Frame> packets = TweakerPackets(tbx_test::Exchange(client, {SynchroniseFrame()}));
  // A single packet covers both rules: the one destroyed before being announced gives neither an
  // announcement nor a removal, and the living one is announced once.
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, dbg::Tweaker::PACKET_ANNOUNCE);
  EXPECT_EQ(IdOf(packets[0].body), keptId);

  // The client has been told of this one, so the next synchronisation has to report its removal
  // under the same id.
  kept.reset();
  packets = TweakerPackets(tbx_test::Exchange(client, {SynchroniseFrame()}));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, dbg::Tweaker::PACKET_REMOVED);
  EXPECT_EQ(IdOf(packets[0].body), keptId);
}

// Names itself only through the class-name element, and answers an empty
// name of its own.
class Unnamed : public dbg::Tweakable {
 public:
  const char* GetName() const override { return ""; }
};

class Named : public dbg::Tweakable {
 public:
  const char* GetName() const override { return "Fog"; }
};

TEST(Tweaker, AnAnnouncementCarriesTheNameAndTheTextOrTheLoadedBytes) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  dbg::Debugger::GetInstance()->CompleteHandshake();
  tbx_test::Exchange(client, {SynchroniseFrame()});

  Named named;
  int32_t density = 3;
  named.AddInt("Density", &density);
  Unnamed unnamed;
  // GetName keeps answering an empty string, so the name in the announcement has to come from this
  // class-name element.
  unnamed.LoadFromText(Document("<string name=\"Tweakable\" value=\"CFog\"/>"));
  Changes loaded;
  // The comment stands after the root element and Count is not registered, so text made by
  // Serialize could not equal this. Finding it in the announcement shows that the loaded bytes
  // were sent.
  std::string file = Document("<int name=\"Count\" value=\"1\"/>") + "\n<!-- as the file had it -->";
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), false);
  loaded.LoadFromStream(stream);

  const std::vector<tbx_test::Frame> frames = tbx_test::Exchange(client, {SynchroniseFrame()});
  const std::vector<tbx_test::Frame> namedPackets = PacketsOf(frames, named.GetId());
  ASSERT_EQ(namedPackets.size(), 1u);
  EXPECT_EQ(namedPackets[0].type, dbg::Tweaker::PACKET_ANNOUNCE);
  EXPECT_EQ(ReadAnnouncement(namedPackets[0]).name, "Fog");
  EXPECT_EQ(ReadAnnouncement(namedPackets[0]).text, SerializedText(named));

  const std::vector<tbx_test::Frame> unnamedPackets = PacketsOf(frames, unnamed.GetId());
  ASSERT_EQ(unnamedPackets.size(), 1u);
  char expected[64];
  // The class name is followed by the id in hexadecimal: an id of 26 would give "CFog@0x1a". The
  // id is known only at run time, so the expected text is built here.
  std::snprintf(expected, sizeof expected, "CFog@0x%x", unnamed.GetId());
  EXPECT_EQ(ReadAnnouncement(unnamedPackets[0]).name, expected);

  // (The load itself sent the text as values.)
  const std::vector<tbx_test::Frame> loadedPackets = AnnouncementsOf(frames, loaded.GetId());
  ASSERT_EQ(loadedPackets.size(), 1u);
  EXPECT_EQ(ReadAnnouncement(loadedPackets[0]).text, file);
}

TEST(Tweaker, LoadFromStreamSendsTheLoadedText) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  dbg::Debugger::GetInstance()->CompleteHandshake();
  Changes t;
  int32_t count = 0;
  t.AddInt("Count", &count);
  // Line breaks and a tab that the writer does not produce, so sending a freshly serialized text
  // would fail the comparison.
  std::string file = "<attributes>\n\t<int name=\"Count\" value=\"4\" />\n</attributes>";
  tbx::MemoryStream stream(reinterpret_cast<uint8_t*>(file.data()), static_cast<uint32_t>(file.size()), false);
  t.LoadFromStream(stream);
  // No frames are sent: the exchange just collects what the load has already queued for the
  // client.
  const std::vector<tbx_test::Frame> packets = PacketsOf(tbx_test::Exchange(client, {}), t.GetId());
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, dbg::Tweaker::PACKET_VALUES);
  // The first four bytes are the id, the rest is the text with no name before it.
  EXPECT_EQ(Text(packets[0].body).substr(4), file);
}

TEST(Tweaker, SetPacketLoadsTheTextAndRefreshSendsTheValues) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  Changes t;
  int32_t count = 0;
  t.AddInt("Count", &count);

  const std::string xml = Document("<int name=\"Count\" value=\"9\"/>");
  // Whatever is sent back during this exchange is not looked at, so the count below concerns the
  // refresh.
  tbx_test::Exchange(client, {tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET, Body(t.GetId(), xml))});
  EXPECT_EQ(count, 9);

  t.Refresh();
  const std::vector<tbx_test::Frame> packets = TweakerPackets(tbx_test::Exchange(client, {}));
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].type, dbg::Tweaker::PACKET_VALUES);
  EXPECT_EQ(IdOf(packets[0].body), t.GetId());
  // A refresh sends the current values, with the 9 set by the client in them.
  EXPECT_EQ(Text(packets[0].body).substr(4), SerializedText(t));
}

TEST(Tweaker, AfterADisconnectionEveryTweakableIsAnnouncedAgain) {
  tbx_test::DebuggerSockets sockets;
  dbg::Debugger* debugger = dbg::Debugger::GetInstance();
  Changes first;
  Changes second;
  {
    // Lives in a block of its own, so the first client is gone before the second one is made. The
    // tweakables stand outside it and survive the disconnection.
    tbx_test::DebuggerClient client;
    debugger->CompleteHandshake();
    const std::vector<tbx_test::Frame> frames = tbx_test::Exchange(client, {SynchroniseFrame()});
    EXPECT_EQ(PacketsOf(frames, first.GetId()).size(), 1u);
    EXPECT_EQ(PacketsOf(frames, second.GetId()).size(), 1u);
    // Within one connection a tweakable already announced is not announced again. Without this
    // check, the repeat after reconnecting could just be the normal behaviour.
    EXPECT_TRUE(PacketsOf(tbx_test::Exchange(client, {SynchroniseFrame()}), first.GetId()).empty());
    debugger->Disconnect();
  }
  tbx_test::DebuggerClient client;
  debugger->CompleteHandshake();
  const std::vector<tbx_test::Frame> frames = tbx_test::Exchange(client, {SynchroniseFrame()});
  // The ids are unchanged, as the objects are the same ones: what the disconnection resets is the
  // record of what was announced.
  for (const Changes* t : {&first, &second}) {
    const std::vector<tbx_test::Frame> packets = PacketsOf(frames, t->GetId());
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].type, dbg::Tweaker::PACKET_ANNOUNCE);
  }
}

// Packets the client may send wrong: too short for an id, an id nobody has,
// text that names nothing or is no XML. Nothing asserts and only the value
// named correctly changes.
TEST(Tweaker, MalformedRequestsChangeNothingTheyDoNotName) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  dbg::Debugger::GetInstance()->CompleteHandshake();
  tbx_test::Exchange(client, {SynchroniseFrame()});
  Changes t;
  int32_t count = 1;
  t.AddInt("Count", &count);
  // Takes the announcement of t out of the way, so any packet found after the bad frames was
  // caused by them.
  tbx_test::Exchange(client, {SynchroniseFrame()});

  tbx_test::LogCapture capture;
  // Far enough from the ids of the few tweakables alive here to belong to none of them.
  const uint32_t unknown = t.GetId() + 1000;
  // Ten thousand groups opened and never closed, to show that deep nesting neither breaks the
  // reader nor lets the Count inside reach the root.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<group name=\"x\">";
  // The values in these texts are 5 and 6 while count is 1, so one applied by mistake would be
  // seen in count.
  const std::vector<std::vector<uint8_t>> frames = {
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_REQUEST, {1, 2}),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_REQUEST, Body(unknown, "")),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET, {7}),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET,
                          Body(unknown, Document("<int name=\"Count\" value=\"5\"/>"))),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET, Body(t.GetId(), "<int name=\"Count\" value=\"")),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET,
                          Body(t.GetId(), deep + "<int name=\"Count\" value=\"6\"/>")),
      tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET,
                          Body(t.GetId(), Document("<int name=\"Other\" value=\"6\"/>"))),
      tbx_test::MakeFrame("TWEAKERS", 99, Body(t.GetId(), "")),
  };
  EXPECT_TRUE(TweakerPackets(tbx_test::Exchange(client, frames)).empty());
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(capture.Asserts().empty());

  // The same client and tweakable still work after the bad frames, so those were dropped without
  // ending the connection or the module's handling.
  tbx_test::Exchange(client, {tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET,
                                                  Body(t.GetId(), Document("<int name=\"Count\" value=\"5\"/>")))});
  EXPECT_EQ(count, 5);
}

}  // namespace tweakable_test
