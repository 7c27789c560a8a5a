// The minimal XML writer's golden lines and the reader's calls for them.
#include "tbx/debugger/xml.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recordingLogOutput.h"

namespace {

// Records the calls as "begin <id> k=v ..." and "end name".
class CallRecorder : public tbx::XmlReader::Handler {
 public:
  // The element's name comes in the map under the key "<id>"; at() throws if it is missing. The
  // other attributes follow in the map's key order, not in document order.
  void OnBeginElement(const tbx::XmlReader::AttributeMap& attributes) override {
    std::string call = "begin " + attributes.at("<id>");
    for (const auto& [key, value] : attributes)
      if (key != "<id>") call += " " + key + "=" + value;
    calls.push_back(call);
  }
  void OnEndElement(const std::string& name) override { calls.push_back("end " + name); }
  std::vector<std::string> calls;
};

std::vector<std::string> Read(const std::string& text) {
  CallRecorder recorder;
  tbx::XmlReader(&recorder).Parse(text);
  return recorder.calls;
}

}  // namespace

// The tag can be closed with "/>" because nothing was written inside the element before it ended.
TEST(XmlWriter, EmptyElementIsSelfClosingOnOneLine) {
  tbx::XmlWriter writer;
  writer.BeginElement("a");
  writer.EndElement();
  EXPECT_EQ(writer.GetText(), "<?xml version=\"1.0\"?>\n<a />\n");
}

TEST(XmlWriter, NestedElementsAndTheReaderCalls) {
  tbx::XmlWriter writer;
  writer.BeginElement("a");
  writer.BeginElement("b", {{"k", "v"}});
  writer.EndElement();
  writer.EndElement();
  // An element with a child gets its own end tag, and its start tag keeps the space before ">"
  // even without attributes.
  EXPECT_EQ(writer.GetText(), "<?xml version=\"1.0\"?>\n<a >\n<b k=\"v\" />\n</a>\n");
  // The self-closing b ends where it begins.
  EXPECT_EQ(Read(writer.GetText()), (std::vector<std::string>{"begin a", "begin b k=v", "end b", "end a"}));
}

TEST(XmlWriter, ValueWithADoubleQuoteIsWrittenInSingleQuotesAndReadWhole) {
  tbx::XmlWriter writer;
  writer.BeginElement("t", {{"say", "a \"b\" c"}, {"n", "it's"}});
  writer.EndElement();
  // The quote is chosen for each value, and the attributes keep the order given; the reader's
  // calls below list n before say.
  EXPECT_EQ(writer.GetText(), "<?xml version=\"1.0\"?>\n<t say='a \"b\" c' n=\"it's\" />\n");
  EXPECT_EQ(Read(writer.GetText()), (std::vector<std::string>{"begin t n=it's say=a \"b\" c", "end t"}));
}

TEST(XmlWriter, ValueTheFormCannotCarryIsLeftOutAfterAnAssertion) {
  for (const char* value : {"both ' and \"", "a<b", "a>b"}) {
    // A new capture for each value, so the assertion found belongs to that value. The attribute
    // after the bad one must survive.
    tbx_test::LogCapture capture;
    tbx::XmlWriter writer;
    writer.BeginElement("t", {{"bad", value}, {"ok", "1"}});
    writer.EndElement();
    EXPECT_EQ(writer.GetText(), "<?xml version=\"1.0\"?>\n<t ok=\"1\" />\n") << value;
    EXPECT_FALSE(capture.Asserts().empty()) << value;
  }
}

TEST(XmlReader, FollowsTheTagRules) {
  // spaces around "="
  EXPECT_EQ(Read("<a k = \"v\" />"), (std::vector<std::string>{"begin a =v", "end a"}));
  // A repeated attribute keeps its last value.
  EXPECT_EQ(Read("<a x='1' y=\"2\" x=\"3\"/>"), (std::vector<std::string>{"begin a x=3 y=2", "end a"}));
  // No quote right after the first "=": the value is the next quoted text.
  EXPECT_EQ(Read("<a k=v j=\"w\" />"), (std::vector<std::string>{"begin a k=w", "end a"}));
  // An unclosed value loses its attribute, but the element still begins and ends.
  EXPECT_EQ(Read("<a k=\"unclosed />"), (std::vector<std::string>{"begin a", "end a"}));
  // Text between tags is ignored, an end tag is reported even without its begin, and a lone "<"
  // gives no call.
  EXPECT_EQ(Read("text <b/> more </c> <"), (std::vector<std::string>{"begin b", "end b", "end c"}));
  // A "/" inside a value does not close the element.
  EXPECT_EQ(Read("<a k=\"x/\">"), (std::vector<std::string>{"begin a k=x/"}));
  // Without a ">" there is no tag to report.
  EXPECT_EQ(Read("<a"), std::vector<std::string>{});
}
