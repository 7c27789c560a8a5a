// The text, script, reference, curve and array kinds: definitions, text forms,
// records and game exports byte for byte, element operations and refusals.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <tinyxml.h>
#include <wx/pen.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "CurveEditor/CurveTrack.h"
#include "GameObjects/GameObjectsManager.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ScriptEditor/ScriptChecker.h"
#include "propertyTable.h"
#include "scopedStringTable.h"
#include "testSupport.h"

namespace {

// Two digits per byte, high half first, in memory order. An int of 2 written least significant
// byte first therefore reads "02000000" in the expected strings, and not "00000002".
std::string Hex(const unsigned char* bytes, int size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Covers the stream from its first byte to its size, so a stray or absent byte anywhere makes a
// comparison fail.
std::string HexBytes(const CMemoryStream& stream) { return Hex(stream.GetBuffer(), stream.GetSize()); }

// The bytes the game would read. The 64 is a starting size and not a limit: the script exports
// below run longer. Both remaining arguments of ExportValue are null in these tests.
std::string ExportOf(const CBaseProperty& property) {
  CMemoryStream stream(64);
  property.ExportValue(stream, nullptr, nullptr);
  return HexBytes(stream);
}

// The editor's own form, as opposed to the export: ReadProperty can rebuild a property from these
// bytes alone, so comparing two records compares the whole saved state.
std::string RecordOf(const CBaseProperty& property) {
  CMemoryStream stream(64);
  property.Serialize(stream);
  return HexBytes(stream);
}

// A wide string as the stream writes it: byte count, then UTF-16LE units.
std::string WideHex(const std::string& ascii) {
  std::string out;
  // The count is in bytes, not characters: "Mid" has 3 characters, so the count is 6 and the
  // result is "06000000" followed by "4d0069006400".
  const unsigned count = static_cast<unsigned>(ascii.size() * 2);
  for (int i = 0; i < 4; ++i) {
    // Shifting by 0, 8, 16 and 24 bits takes the lowest byte first, which gives the little-endian
    // order of the stream.
    const unsigned char b = static_cast<unsigned char>(count >> (8 * i));
    out += Hex(&b, 1);
  }
  for (const char c : ascii) {
    // The second byte of a unit is zero only for ASCII characters, so expected texts passed to
    // this helper must stay within ASCII.
    const unsigned char unit[2] = {static_cast<unsigned char>(c), 0};
    out += Hex(unit, 2);
  }
  return out;
}

// The printed form is not the whole value for every kind: a script prints its number of functions,
// an array its size and a curve its number of keys.
std::string Text(const CBaseProperty& property) {
  wxString out;
  property.GetValueString(out);
  return out.utf8_string();
}

using PropertyPtr = std::unique_ptr<CBaseProperty>;

// Wraps the raw pointer from CreateProperty so that the caller owns it. The name is fixed to "P"
// because the tests that use this helper don't look properties up by name.
PropertyPtr Create(const char* type, const char* value, const char* flags) {
  return PropertyPtr(CreateProperty("P", type, value, flags, "", "desc", ""));
}

// The editor's log collects what the properties refuse.
class PropertyKinds : public ::testing::Test {
 protected:
  // Counts entries of the error kind only. gtest builds a new fixture for each test, so the number
  // covers a single test and adds up across its steps.
  int ErrorCount() const { return lanthorn::test::CountLogEntries(m_log, SLogEntry::KIND_ERROR); }
  // A substring search over entries of every kind, so it shows that a message was logged at some
  // point in the test, not which call logged it.
  bool LogMentions(const char* text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_text.Contains(text)) return true;
    return false;
  }

  // Every test starts from empty categories.
  lanthorn::test::ScopedStringTable m_texts;
  // No test hands this log to a property, yet the refusals arrive here, so it has to exist before
  // the first property is created.
  CLogManager m_log;
};

// The inverse of Hex: "2a000000" becomes four bytes, the first being 42. A single digit left over
// at the end is ignored, and std::stoi throws on a pair that holds no hex digit.
std::vector<unsigned char> FromHex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Checks values that come straight from a definition. An enum exports the index of its label, so
// "Mid" among Low, Mid and High gives 1, and the text "2" is taken as an index and prints "High".
// An unknown label falls back to the first one. FILE cuts the exported path down to the file name
// after the last slash or backslash, while the printed text keeps the full path.
TEST_F(PropertyKinds, DefinitionsOfEveryKindConvertSerialiseAndExport) {
  // Each row gives the type, the definition's value, its flags, the text it should print and the
  // bytes it should export.
  const SPropertyRow rows[] = {
      {"enum", "Mid", "ENUM(Low;Mid;High)", "Mid", FromHex("01000000")},
      {"enum", "2", "ENUM(Low;Mid;High)", "High", FromHex("02000000")},
      {"enum", "Medium", "ENUM(Low;Mid;High)", "Low", FromHex("00000000")},
      {"enum", "Mid", "ENUM(Low;Mid;High), EXPORT_AS_STRING", "Mid", FromHex(WideHex("Mid"))},
      // Without labels a definition keeps its text.
      {"enum", "Free", "", "Free", FromHex("ffffffff")},
      // The definition's value is read before its labels exist.
      {"flags", "A", "LABELS(A;B;C)", "", FromHex("00000000")},
      {"string", "data\\meshes/tree.bdae", "FILE(*.bdae)", "data\\meshes/tree.bdae",
       FromHex(WideHex("tree.bdae"))},
      {"string", "data\\meshes/tree.bdae", "", "data\\meshes/tree.bdae",
       FromHex(WideHex("data\\meshes/tree.bdae"))},
      {"string", "data\\tree.bdae", "FILE(*.bdae)", "data\\tree.bdae", FromHex(WideHex("tree.bdae"))},
      {"string", "", "", "", FromHex(WideHex(""))},
      {"script", "", "", "0", FromHex(WideHex(""))},
      {"object", "-1", "", "-1", FromHex("ffffffff")},
      {"object", "abc", "", "0", FromHex("00000000")},
      {"template", "42", "", "42", FromHex("2a000000")},
      {"template", "-1", "", "-1", FromHex("ffffffff")},
      {"template", "abc", "", "0", FromHex("00000000")},
      {"curve", "ignored", "", "2",
       FromHex("02000000"
               "00000000"
               "00000000"
               "000000bf"
               "00000000"
               "0000003f"
               "00000000"
               "0200"
               "0200"
               "0000803f"
               "00000000"
               "000000bf"
               "00000000"
               "0000003f"
               "00000000"
               "0200"
               "0200")},
      {"array", "0", "", "0", FromHex("00000000")},
      {"array", "", "", "0", FromHex("00000000")},
  };
  for (const SPropertyRow& row : rows) {
    // Adds the row to any failure message, since every row runs through the same function and
    // would otherwise fail at the same place.
    SCOPED_TRACE(::testing::PrintToString(row));
    RunPropertyRow(row);
  }
  // The fallbacks in the table, such as "Medium" for an enum or "abc" for an object, happen
  // without an error in the log.
  EXPECT_EQ(ErrorCount(), 0);
}

// One text given to the setter of an existing property, with the text and export expected
// afterwards. exportHex is a std::string because some rows build it with WideHex.
struct SSetRow {
  const char* type;
  const char* flags;
  const char* setText;
  const char* printed;
  std::string exportHex;
};

// The setter normalises where the definition does not. For flags, "5" is binary 101 and selects A
// and C, and "C, A" is put back into label order. "A,C" has no space after the comma, so it
// matches no label and leaves the value empty, as does "-1".
TEST_F(PropertyKinds, TextsSetAfterTheDefinitionKeepTheirForm) {
  // In the script row, the bytes c2 a0 are a no-break space, which separates names from scripts.
  // The literal is split before "b" because a hex escape swallows every hex digit that follows it,
  // and b is one. With GLOBAL_SCRIPT the export holds the script bodies, each followed by a blank
  // line, without names or function headers.
  const SSetRow rows[] = {
      {"enum", "ENUM(Low;Mid;High)", "2", "High", "02000000"},
      {"enum", "ENUM(Low;Mid;High)", "5", "Low", "00000000"},
      {"enum", "ENUM(Low;Mid;High)", "Medium", "Low", "00000000"},
      {"enum", "ENUM(Low;Mid;High)", "Mid", "Mid", "01000000"},
      // Choices of an array or an object list are not checked when set.
      {"enum", "ARRAY_LABELS(a;b)", "Anything", "Anything", "ffffffff"},
      {"enum", "OBJECT_LIST(Enemies)", "", "", "00000000"},
      {"flags", "LABELS(A;B;C)", "5", "A, C", "05000000"},
      {"flags", "LABELS(A;B;C)", "C, A", "A, C", "05000000"},
      {"flags", "LABELS(A;B;C)", "A,C", "", "00000000"},
      {"flags", "LABELS(A;B;C)", "-1", "", "00000000"},
      {"object", "", "x", "0", "00000000"},
      {"script", "GLOBAL_SCRIPT",
       "a\xc2\xa0x = 1\xc2\xa0"
       "b\xc2\xa0y = 2",
       "2", WideHex("x = 1\n\ny = 2\n\n")},
  };
  for (const SSetRow& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.flags + " / " + row.setText);
    // Every kind starts from the same definition value "Mid", so a row expecting another text
    // shows the setter at work.
    PropertyPtr property = Create(row.type, "Mid", row.flags);
    ASSERT_NE(property, nullptr);
    // FromUTF8 is needed for the no-break spaces of the script row: a plain char pointer would be
    // converted using the current locale.
    property->SetValueString(wxString::FromUTF8(row.setText));
    EXPECT_EQ(Text(*property), row.printed);
    EXPECT_EQ(ExportOf(*property), row.exportHex);

    // The record reads back into the same value and writes the same bytes.
    CMemoryStream record(64);
    property->Serialize(record);
    // The reader is given the record's own buffer. The record is declared first and so stays alive
    // for as long as the reader does, a pattern the later tests share.
    CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
    PropertyPtr copy(ReadProperty(reader));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(*copy), row.printed);
    // Comparing the second record with the first also covers what the printed text does not show,
    // such as flags and description.
    EXPECT_EQ(RecordOf(*copy), HexBytes(record));
    EXPECT_EQ(ExportOf(*copy), row.exportHex);
  }
  EXPECT_EQ(ErrorCount(), 0);
}

// The index is looked up among the labels and the value is stored as text: index 1 stores "Mid".
// An index past the last label, here 9, selects the first label and does not keep the old value.
TEST_F(PropertyKinds, EnumerationIndexFollowsItsLabels) {
  PropertyPtr property = Create("enum", "High", "ENUM(Low;Mid;High)");
  CEnumProperty* pEnum = property->AsEnum();
  EXPECT_EQ(pEnum->GetValueIndex(), 2);
  pEnum->SetValueIndex(1);
  EXPECT_EQ(pEnum->GetValue(), "Mid");
  pEnum->SetValueIndex(9);
  EXPECT_EQ(pEnum->GetValue(), "Low");

  // Without labels no index can name a value, so setting one leaves "Free" as it was, and asking
  // for the index gives -1, the same number such an enum exports.
  PropertyPtr empty = Create("enum", "Free", "");
  empty->AsEnum()->SetValueIndex(1);
  EXPECT_EQ(empty->AsEnum()->GetValue(), "Free");
  EXPECT_EQ(empty->AsEnum()->GetValueIndex(), -1);
}

TEST_F(PropertyKinds, FlagsRecordIsReadBackWithoutNormalising) {
  PropertyPtr property = Create("flags", "", "LABELS(A;B;C)");
  CMemoryStream record(64);
  property->Serialize(record);
  // Rewrite the value of the record as a text the setter would not keep.
  CMemoryStream patched(64);
  // The value comes last in a flags record, and an empty one is nothing but its 4-byte count.
  // Cutting 4 bytes removes it whole, and the next write puts a new count and text in its place. A
  // field added after the value would break this step.
  patched.Write(record.GetBuffer(), record.GetSize() - 4);
  patched.WriteString(wxString("C, A"));
  CMemoryStream reader(patched.GetBuffer(), patched.GetSize(), false);
  PropertyPtr copy(ReadProperty(reader));
  ASSERT_NE(copy, nullptr);
  // The setter would have turned this text into "A, C". Reading keeps it as written, and the
  // export still finds both labels: 1 for A plus 4 for C gives 5.
  EXPECT_EQ(Text(*copy), "C, A");
  EXPECT_EQ(ExportOf(*copy), "05000000");
}

// The text form alternates function name and script, separated by no-break spaces. The five parts
// here make two pairs, and the last name is discarded because no script follows it.
TEST_F(PropertyKinds, ScriptTextFormParsesNamesAndScripts) {
  PropertyPtr property = Create("script", "", "");
  CScriptProperty* pScript = property->AsScript();
  pScript->SetValueString(
      wxString::FromUTF8("OnInit\xc2\xa0"
                         "a = 1\xc2\xa0"
                         "OnExit\xc2\xa0"
                         "b = 2\xc2\xa0"
                         "Dropped"));
  ASSERT_EQ(pScript->GetFunctions().size(), 2u);
  EXPECT_EQ(pScript->GetFunctions()[0].GetName(), "OnInit");
  EXPECT_EQ(pScript->GetFunctions()[0].GetScript(), "a = 1");
  EXPECT_EQ(pScript->GetFunctions()[1].GetName(), "OnExit");
  EXPECT_EQ(pScript->GetFunctions()[1].GetScript(), "b = 2");
  // Printing gives the number of functions, not the form parsed above, so the printed text cannot
  // restore the scripts.
  EXPECT_EQ(Text(*pScript), "2");

  // What GetValueString prints, and the empty text, keep the functions.
  for (const char* kept : {"", "3", "-1"}) {
    // The number is not compared with the functions held: "3" and "-1" do not match the two
    // present, and still change nothing. A printed count that is written back therefore cannot
    // wipe the scripts.
    pScript->SetValueString(kept);
    EXPECT_EQ(pScript->GetFunctions().size(), 2u) << kept;
  }
}

// Reading a record and cloning differ on purpose-relevant state: the record brings back owner 7,
// while CloneProperty resets the owner to -1, which stands for no owner. The functions survive
// both ways.
TEST_F(PropertyKinds, ScriptRecordKeepsFunctionsAndOwnerAndCopiesDropTheOwner) {
  PropertyPtr property = Create("script", "", "");
  CScriptProperty* pScript = property->AsScript();
  pScript->AddFunction("OnUpdate", "x = 1");
  pScript->SetOwnerId(7);
  CMemoryStream record(64);
  pScript->Serialize(record);
  CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
  PropertyPtr copy(ReadProperty(reader));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->AsScript()->GetOwnerId(), 7);
  ASSERT_EQ(copy->AsScript()->GetFunctions().size(), 1u);
  EXPECT_EQ(copy->AsScript()->GetFunctions()[0].GetScript(), "x = 1");

  PropertyPtr clone(CloneProperty(PROPERTY_SCRIPT, pScript, false));
  EXPECT_EQ(clone->AsScript()->GetOwnerId(), -1);
  EXPECT_EQ(clone->AsScript()->GetFunctions().size(), 1u);
}

// The exported function name is put together from a prefix, an id, the index of each enclosing
// element from the outside in, and the name of the event. Element 0 of Waves and element 2 of
// Steps give "_0_2".
TEST_F(PropertyKinds, ScriptHeadersNameTheOwnerAndTheElementPath) {
  // A script inside element 2 of an array that is inside element 0 of another.
  CPropertiesContainer inner("Inner");
  inner.AddProperty(CreateProperty("Logic", "script", "", "", "", "", ""));
  CPropertiesContainer outer("Outer");
  CBaseProperty* pInnerArray = CreateProperty("Steps", "array", "0", "", "", "", "");
  pInnerArray->SetElementTemplate(&inner);
  outer.AddProperty(pInnerArray);
  // The two containers are declared before this array, so the array is destroyed first and its
  // element templates outlive it.
  PropertyPtr waves(CreateProperty("Waves", "array", "0", "", "", "", ""));
  waves->SetElementTemplate(&outer);
  ASSERT_TRUE(waves->SetValueString("1"));
  // The size has to be set on the Steps array inside the created element. pInnerArray belongs to
  // the template, and resizing it would add nothing to the element that already exists.
  CArrayProperty* pSteps = waves->AsArrayProperty()->GetElement(0)->GetArrayProperty("Steps");
  ASSERT_NE(pSteps, nullptr);
  ASSERT_TRUE(pSteps->SetValueString("3"));
  CScriptProperty* pScript = pSteps->GetElement(2)->GetProperties()[0]->AsScript();
  pScript->AddFunction("OnUpdate", "x = 1");

  pScript->SetOwnerId(7);
  // With an owner set, the argument 3 does not appear in the name; the owner's 7 does. Marking the
  // property global changes the prefix from Obj to Templ and keeps the 7.
  EXPECT_EQ(pScript->BuildExportText(3), "function Obj7_0_2_OnUpdate(...)\nx = 1\nend\n\n");
  pScript->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  EXPECT_EQ(pScript->BuildExportText(3), "function Templ7_0_2_OnUpdate(...)\nx = 1\nend\n\n");

  // Without an owner the argument supplies the id, so 12 gives "Templ12", and no element indices
  // follow because this script is in no array. Several functions are written one after another in
  // the order they were added.
  PropertyPtr unowned = Create("script", "", "");
  unowned->AsScript()->AddFunction("OnInit", "a = 1");
  unowned->AsScript()->AddFunction("OnExit", "b = 2");
  EXPECT_EQ(unowned->AsScript()->BuildExportText(12),
            "function Templ12_OnInit(...)\na = 1\nend\n\nfunction Templ12_OnExit(...)\nb = 2\nend\n\n");

  // The export of a compiling script is the text alone, with nothing logged.
  pScript->ClearPropertyFlags(PROPERTY_IS_GLOBAL);
  EXPECT_EQ(ExportOf(*pScript), WideHex("function Obj7_0_2_OnUpdate(...)\nx = 1\nend\n\n"));
  EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(PropertyKinds, ScriptSyntaxErrorIsReportedWithItsLine) {
  // A marker text that shows whether the checker writes to its message: it must stay as it is on
  // success and be replaced on failure.
  wxString error = "untouched";
  EXPECT_TRUE(CScriptChecker().CheckWithMessage("local a = 1\nprint(a)\n", error));
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(CScriptChecker().CheckWithMessage("local a = 1\n\nif a then\n  b = = 2\nend\n", error));
  // The doubled equals sign is on the fourth line of the chunk, counting the blank one. The empty
  // quotes are the chunk's name.
  EXPECT_TRUE(error.StartsWith("[string \"\"]:4: ")) << error;
  // Nothing is run: a call that would fail at run time compiles.
  EXPECT_TRUE(CScriptChecker().Check("error('never run')"));
}

// A syntax error does not hold back the export: the bytes are the same as for a valid script, and
// the error only goes to the log, with the object's id and the complete generated text.
TEST_F(PropertyKinds, ScriptThatDoesNotCompileIsLoggedAndStillExported) {
  PropertyPtr property = Create("script", "", "");
  CScriptProperty* pScript = property->AsScript();
  pScript->AddFunction("OnHit", "if then");
  pScript->SetOwnerId(9);
  const std::string text = "function Obj9_OnHit(...)\nif then\nend\n\n";
  EXPECT_EQ(ExportOf(*pScript), WideHex(text));
  // This has to be an ASSERT, because the next statement calls back() on the entries, which is
  // undefined for an empty list.
  ASSERT_EQ(ErrorCount(), 1);
  EXPECT_EQ(m_log.GetEntries().back()->m_text, "Script Compilation Error!Object 9 !!!\n" + text);
}

TEST_F(PropertyKinds, CurveRecordKeepsKeysTangentsAndColour) {
  PropertyPtr property = Create("curve", "", "");
  CCurveProperty* pCurve = property->AsCurveProperty();
  // A new curve already has two keys, so index 1 is its last one.
  CurveKey* pKey = pCurve->GetTrack()->GetKey(1);
  pKey->m_value = 3.0f;
  pKey->m_left.m_dx = -0.25f;
  pKey->m_left.m_dy = 1.0f;
  pKey->SetRightType(1);
  // The alpha passed is 0 but 255 is read back: a curve's colour is always stored opaque, and the
  // record and the copies below carry that 255.
  pCurve->SetColour(orvane::video::SColor(0, 10, 20, 30));
  EXPECT_EQ(pCurve->GetColour(), orvane::video::SColor(255, 10, 20, 30));

  const std::string record = RecordOf(*pCurve);
  // The colour ends the record as alpha, red, green, blue.
  EXPECT_EQ(record.substr(record.size() - 8), "ff0a141e");
  CMemoryStream stream(64);
  pCurve->Serialize(stream);
  CMemoryStream reader(stream.GetBuffer(), stream.GetSize(), false);
  PropertyPtr copy(ReadProperty(reader));
  ASSERT_NE(copy, nullptr);
  // Comparing complete records covers every edited field at once: the value, the left handle, the
  // right tangent type and the colour.
  EXPECT_EQ(RecordOf(*copy), record);
  EXPECT_EQ(ExportOf(*copy), ExportOf(*pCurve));
  EXPECT_EQ(copy->AsCurveProperty()->GetColour(), orvane::video::SColor(255, 10, 20, 30));

  // A copy is deep and keeps the colour.
  PropertyPtr clone(CloneProperty(PROPERTY_CURVE, pCurve, false));
  // The original is changed after cloning. If both curves shared their keys, the clone would now
  // show 5 instead of 3.
  pKey->m_value = 5.0f;
  EXPECT_EQ(clone->AsCurveProperty()->GetTrack()->GetKey(1)->m_value, 3.0f);
  EXPECT_EQ(clone->AsCurveProperty()->GetColour(), orvane::video::SColor(255, 10, 20, 30));
}

// A new track points at default pens it does not own. SetColour must give it pens of its own,
// because recolouring a borrowed pen would change other curves that use it.
TEST_F(PropertyKinds, NewCurvesBorrowDefaultPensUntilGivenAColour) {
  PropertyPtr first = Create("curve", "", "");
  PropertyPtr second = Create("curve", "", "");
  CurveTrack* pFirst = first->AsCurveProperty()->GetTrack();
  EXPECT_FALSE(pFirst->m_ownsPens);
  // Curves created one after the other get different default colours, so they can be told apart
  // before anyone picks a colour.
  EXPECT_NE(first->AsCurveProperty()->GetColour(), second->AsCurveProperty()->GetColour());
  const orvane::video::SColor shared = second->AsCurveProperty()->GetColour();
  first->AsCurveProperty()->SetColour(orvane::video::SColor(255, 1, 2, 3));
  EXPECT_TRUE(pFirst->m_ownsPens);
  // The pens created by SetColour need their width and dash style as well as the new colour.
  EXPECT_EQ(pFirst->m_curvePen->GetWidth(), 2);
  EXPECT_EQ(pFirst->m_extensionPen->GetStyle(), wxPENSTYLE_SHORT_DASH);
  // Compared with the colour taken before the change: the second curve must not notice that the
  // first was recoloured.
  EXPECT_EQ(second->AsCurveProperty()->GetColour(), shared);
}

TEST_F(PropertyKinds, CurveXmlRoundTripAndOnlyExactFalseHides) {
  PropertyPtr property = Create("curve", "", "");
  CCurveProperty* pCurve = property->AsCurveProperty();
  // The track takes over the new key, so the test does not delete it. A time of 0.5 sorts it
  // between the two default keys, which is why the XML checks look at the second key element.
  pCurve->GetTrack()->AddKey(new CurveKey(0.5f, 2.0f, {-0.1f, 0.2f, 0}, {0.3f, 0.4f, 1}));
  pCurve->SetColour(orvane::video::SColor(255, 200, 100, 50));
  TiXmlElement element("property");
  pCurve->WriteXml(element);
  const TiXmlElement* keys = element.FirstChildElement("keys");
  ASSERT_NE(keys, nullptr);
  EXPECT_STREQ(keys->Attribute("count"), "3");
  // The colour is written as red, green and blue without alpha, which loses nothing because curves
  // are opaque.
  EXPECT_STREQ(element.FirstChildElement("color")->Attribute("value"), "200 100 50");
  EXPECT_STREQ(element.FirstChildElement("visible")->Attribute("value"), "true");
  const TiXmlElement* middle = keys->FirstChildElement("key")->NextSiblingElement("key");
  EXPECT_STREQ(middle->Attribute("time"), "0.5000000");
  EXPECT_STREQ(middle->FirstChildElement("tangent")->Attribute("dir"), "left");

  // The target starts with its own two keys and a default colour, so matching exports and colours
  // mean that ReadXml replaced them and did not add to them.
  PropertyPtr read = Create("curve", "", "");
  read->AsCurveProperty()->ReadXml(element);
  EXPECT_EQ(ExportOf(*read), ExportOf(*pCurve));
  EXPECT_EQ(read->AsCurveProperty()->GetColour(), pCurve->GetColour());
  EXPECT_TRUE(read->IsVisible());

  // The comparison is case-sensitive: "False" leaves the curve visible and only "false" hides it.
  // This element has neither keys nor a colour, and ReadXml still applies the visibility.
  TiXmlElement hidden("property");
  TiXmlElement visible("visible");
  visible.SetAttribute("value", "False");
  hidden.InsertEndChild(visible);
  read->AsCurveProperty()->ReadXml(hidden);
  EXPECT_TRUE(read->IsVisible());
  hidden.FirstChildElement("visible")->SetAttribute("value", "false");
  read->AsCurveProperty()->ReadXml(hidden);
  EXPECT_FALSE(read->IsVisible());
}

// With a decimal comma in force, locale-dependent formatting would write "0,2500000", and
// locale-dependent parsing would stop at the point and read 0.25 as 0. Both writing and reading
// run here while that locale is active.
TEST_F(PropertyKinds, CurveXmlNumbersIgnoreTheProcessLocale) {
  lanthorn::test::ScopedCommaLocale locale;
  // Where no such locale is installed the test still passes but proves less, and the trace says so
  // if something fails.
  SCOPED_TRACE(locale.name() != nullptr ? locale.name() : "C (no decimal-comma locale installed)");
  PropertyPtr property = Create("curve", "", "");
  CCurveProperty* pCurve = property->AsCurveProperty();
  // A key added between two others takes handles towards them: written
  // after adding, the handles are the ones given here.
  auto* pKey = new CurveKey(0.25f, 1.5f, TANGENT_STEP, TANGENT_LINEAR);
  pCurve->GetTrack()->AddKey(pKey);
  pKey->m_left = {-0.75f, 0.125f, TANGENT_STEP};
  pKey->m_right = {0.5f, -2.5f, TANGENT_LINEAR};
  TiXmlElement element("property");
  pCurve->WriteXml(element);
  const TiXmlElement* key = element.FirstChildElement("keys")->FirstChildElement("key")->NextSiblingElement("key");
  // Times and handles are written with seven decimals and values with six, so the expected strings
  // differ in length.
  EXPECT_STREQ(key->Attribute("time"), "0.2500000");
  EXPECT_STREQ(key->Attribute("value"), "1.500000");
  const TiXmlElement* left = key->FirstChildElement("tangent");
  EXPECT_STREQ(left->Attribute("x"), "-0.7500000");
  EXPECT_STREQ(left->Attribute("y"), "0.1250000");

  // A file written elsewhere reads the same here.
  PropertyPtr read = Create("curve", "", "");
  read->AsCurveProperty()->ReadXml(element);
  EXPECT_EQ(ExportOf(*read), ExportOf(*pCurve));
}

TEST_F(PropertyKinds, MalformedCurveRecordIsRefusedAndLogged) {
  PropertyPtr property = Create("curve", "", "");
  CMemoryStream record(64);
  property->Serialize(record);
  // Key count set to -1: the count sits right after the base record.
  const int countAt = record.GetSize() - 4 - 2 * 28 - 4;
  // The offset lies 64 bytes before the end: 4 for the colour, 56 for two keys of 28 bytes, and 4
  // for the count itself. Overwriting in place leaves the rest of the record intact, so the count
  // is the only thing wrong with it.
  record.Seek(countAt);
  record.WriteInt(-1);
  CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
  EXPECT_EQ(ReadProperty(reader), nullptr);
  EXPECT_TRUE(LogMentions("bad key count -1"));
}

// Three bad numbers in four fields make twelve records, and ReadProperty must return null for
// each. The check is on reading: a curve in memory can hold such a number and still be serialised.
TEST_F(PropertyKinds, CurveRecordWithAKeyThatIsNotANumberIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Pointers to members can name the key's own floats but not floats inside its nested tangents,
  // so fields 2 and 3 are picked by hand below.
  float CurveKey::*fields[] = {&CurveKey::m_time, &CurveKey::m_value};
  for (const float bad : {nan, inf, -inf}) {
    for (int field = 0; field < 4; ++field) {
      // A fresh curve for every combination keeps each record down to a single bad number.
      PropertyPtr source = Create("curve", "", "");
      CurveKey* key = source->AsCurveProperty()->GetTrack()->GetKey(1);
      if (field < 2)
        key->*fields[field] = bad;
      else
        (field == 2 ? key->m_left.m_dy : key->m_right.m_dx) = bad;
      CMemoryStream record(64);
      source->Serialize(record);
      CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
      EXPECT_EQ(ReadProperty(reader), nullptr) << bad << " in field " << field;
    }
  }
  EXPECT_TRUE(LogMentions("not a number"));
}

// Unlike a binary record, XML is read as far as it makes sense: a bad key is left out, a bad
// handle falls back to its default, and the rest is kept.
TEST_F(PropertyKinds, CurveXmlLeavesOutKeysThatAreNotNumbers) {
  TiXmlDocument document;
  document.Parse(
      "<property><keys count=\"7\">"
      "<key time=\"0\" value=\"0\"/>"
      "<key time=\"nan\" value=\"1\"/>"
      "<key time=\"0.5\" value=\"inf\"/>"
      "<key time=\"1e300\" value=\"1\"/>"
      "<key time=\"1\" value=\"2\"><tangent x=\"nan\" y=\"0\" type=\"2\" dir=\"left\"/>"
      "<tangent x=\"0.5\" y=\"-inf\" type=\"1\" dir=\"right\"/></key>"
      "<key time=\"1\" value=\"3\"/>"
      "<key time=\"2\" value=\"1\"/>"
      "</keys></property>");
  ASSERT_FALSE(document.Error());
  PropertyPtr property = Create("curve", "", "");
  property->AsCurveProperty()->ReadXml(*document.RootElement());
  CurveTrack* track = property->AsCurveProperty()->GetTrack();
  // Of seven keys, three are dropped: one with a NaN time, one with an infinite value, and one
  // whose time of 1e300 fits a double but overflows a float.
  ASSERT_EQ(track->GetKeyCount(), 4);
  // Two keys share time 1. Both are kept, in the order of the document, so value 2 comes before
  // value 3.
  EXPECT_EQ(track->GetKey(1)->m_value, 2.0f);
  EXPECT_EQ(track->GetKey(2)->m_value, 3.0f);
  // The bad handles keep their defaults; their types are read.
  EXPECT_EQ(track->GetKey(1)->m_left.m_dx, -0.5f);
  EXPECT_EQ(track->GetKey(1)->m_right.m_dy, 0.0f);
  EXPECT_EQ(track->GetKey(1)->m_right.m_type, 1);
  // Three dropped keys and two bad handles, each logged once.
  EXPECT_EQ(ErrorCount(), 5);
  // The step is 1/32, which a float holds exactly, so the samples hit 0, 1 and 2 precisely. At
  // time 1 the two keys are no distance apart, and dividing by that distance would give NaN or
  // infinity. The range also runs past both ends to cover extrapolation.
  for (float t = -0.5f; t <= 2.5f; t += 0.03125f) {
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, false))) << t;
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, true))) << t;
  }
  for (const CurveKey* key : track->m_discreteKeys) EXPECT_TRUE(std::isfinite(key->m_value));

  // An empty key list gives an empty curve that still copies and evaluates.
  TiXmlDocument empty;
  empty.Parse("<property><keys count=\"0\"/></property>");
  // ReadXml refills the existing track, so the pointer taken earlier is still used for the checks
  // that follow.
  property->AsCurveProperty()->ReadXml(*empty.RootElement());
  EXPECT_EQ(track->GetKeyCount(), 0);
  EXPECT_EQ(track->Evaluate(0.5f, false), 0.0f);
  PropertyPtr clone(CloneProperty(PROPERTY_CURVE, property.get(), false));
  EXPECT_EQ(clone->AsCurveProperty()->GetTrack()->GetKeyCount(), 0);
  EXPECT_EQ(Text(*clone), "0");
}

// An element template with a label property and a value, and its array.
class PropertyArrays : public PropertyKinds {
 protected:
  // Builds the template before the array that refers to it. The properties' order matters: the
  // tests reach them by index, with Name at 0, Count at 1 and Note at 2.
  void SetUp() override {
    PropertyKinds::SetUp();
    m_pElement = new CPropertiesContainer("Wave");
    CBaseProperty* pLabel = CreateProperty("Name", "string", "Item", "", "", "", "");
    // Marks Name as the property that carries the caption, matching ARRAY_LABELS(Name) on the
    // array.
    pLabel->SetFlags(static_cast<uint32_t>(SYNC_ARRAY_LABEL), 0);
    m_pElement->AddProperty(pLabel);
    m_pElement->AddProperty(CreateProperty("Count", "int", "4", "", "", "", ""));
    // Gives every element a property that must stay out of the export.
    m_pElement->AddProperty(CreateProperty("Note", "string", "n", "DONT_EXPORT", "", "", ""));
    m_array.reset(CreateProperty("Waves", "array", "0", "ARRAY_LABELS(Name)", "", "", ""));
    m_array->SetElementTemplate(m_pElement);
  }
  // The array does not own its element template, so the array goes first and the template is
  // deleted after it.
  void TearDown() override {
    m_array.reset();
    delete m_pElement;
    PropertyKinds::TearDown();
  }

  CArrayProperty* Array() { return m_array->AsArrayProperty(); }
  std::string Caption(int index) { return Text(*Array()->GetElement(index)->GetProperties()[0]); }
  // Resizes first so that there is one element per caption, then overwrites the captions. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void SetCaptions(std::initializer_list<const char*> captions) {
    ASSERT_TRUE(Array()->SetValueString(wxString::Format("%d", static_cast<int>(captions.size()))));
    int i = 0;
    for (const char* caption : captions)
      Array()->GetElement(i++)->GetProperties()[0]->SetValueString(caption);
  }

  // Owned by the fixture and deleted in TearDown; the array only refers to it.
  CPropertiesContainer* m_pElement = nullptr;
  PropertyPtr m_array;
};

// New elements copy the template and then get distinct captions: the first keeps "Item" and the
// next ones become "Item_1" and "Item_2". Resizing through the text leaves the change list empty,
// unlike the element operations.
TEST_F(PropertyArrays, SizeTextCreatesNumberedElements) {
  ASSERT_TRUE(Array()->SetValueString("3"));
  EXPECT_EQ(Array()->GetElementCount(), 3);
  EXPECT_EQ(Text(*Array()), "3");
  EXPECT_EQ(Caption(0), "Item");
  EXPECT_EQ(Caption(1), "Item_1");
  EXPECT_EQ(Caption(2), "Item_2");
  EXPECT_EQ(Array()->GetElement(1)->GetOwner(), Array());
  EXPECT_TRUE(Array()->GetChanges().empty());
  ASSERT_TRUE(Array()->SetValueString("1"));
  EXPECT_EQ(Array()->GetElementCount(), 1);
}

TEST_F(PropertyArrays, ExportWritesSizeThenExportedPropertiesOfEveryElement) {
  ASSERT_TRUE(Array()->SetValueString("2"));
  Array()->GetElement(1)->GetProperties()[1]->SetValueString("-2");
  // The size, then Name and Count for each element. Note is left out because of DONT_EXPORT, and
  // -2 shows up as "feffffff".
  EXPECT_EQ(ExportOf(*Array()), "02000000" + WideHex("Item") + "04000000" + WideHex("Item_1") + "feffffff");

  // The record is the base record (with both elements) and the size last.
  const std::string record = RecordOf(*Array());
  EXPECT_EQ(record.substr(record.size() - 8), "02000000");
  EXPECT_NE(record.find(WideHex("Item_1")), std::string::npos);
}

TEST_F(PropertyArrays, NegativeOrNonNumericSizeIsRefusedAndLogged) {
  ASSERT_TRUE(Array()->SetValueString("2"));
  // The whole text has to be a number, so "2x" is refused and not read as 2. A refusal returns
  // false and leaves both size and elements alone.
  for (const char* bad : {"-1", "abc", "2x"}) {
    EXPECT_FALSE(Array()->SetValueString(bad)) << bad;
    EXPECT_EQ(Array()->GetSize(), 2) << bad;
    EXPECT_EQ(Array()->GetElementCount(), 2) << bad;
  }
  EXPECT_FALSE(Array()->SetSize(-5));
  EXPECT_EQ(Array()->GetSize(), 2);
  // Three refused texts plus the refused SetSize call.
  EXPECT_EQ(ErrorCount(), 4);
  EXPECT_TRUE(LogMentions("negative size -1"));

  // A definition with a negative size makes an empty array.
  PropertyPtr defined(CreateProperty("Bad", "array", "-3", "", "", "", ""));
  ASSERT_NE(defined, nullptr);
  EXPECT_EQ(defined->AsArrayProperty()->GetSize(), 0);
  // The definition is refused as well, which adds a fifth error, but a usable property of size 0
  // still comes out of it.
  EXPECT_EQ(ErrorCount(), 5);
}

TEST_F(PropertyArrays, NegativeSizeInARecordIsRefused) {
  PropertyPtr plain(CreateProperty("Plain", "array", "0", "", "", "", ""));
  CMemoryStream record(64);
  plain->Serialize(record);
  // The size is the last int of the record, so only the final 4 bytes are overwritten. Here the
  // whole property is refused, whereas a bad text leaves an existing array as it was.
  record.Seek(record.GetSize() - 4);
  record.WriteInt(-1);
  CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
  EXPECT_EQ(ReadProperty(reader), nullptr);
  EXPECT_TRUE(LogMentions("bad size -1"));
}

TEST_F(PropertyArrays, CaptionsAreMadeUnique) {
  struct SCase {
    std::initializer_list<const char*> captions;
    int mode;
    std::initializer_list<const char*> expected;
  };
  // kLabelsAll keeps the first use of a caption and renumbers later clashes, so "Wave_1" moves on
  // to "Wave_2" once the second "Wave" has taken its place. Only a numeric ending counts as a
  // number, so "Spawn_x" becomes "Spawn_x_1". Mode 0 changes element 0 and leaves the equal
  // caption at the end. kLabelsNumbered spreads the first caption over all elements.
  const SCase cases[] = {
      {{"Wave", "Wave", "Wave_1"}, CArrayProperty::kLabelsAll, {"Wave", "Wave_1", "Wave_2"}},
      {{"Spawn_x", "Spawn_x"}, CArrayProperty::kLabelsAll, {"Spawn_x", "Spawn_x_1"}},
      {{"A", "B", "A"}, 0, {"A_1", "B", "A"}},
      {{"Boss", "x", "y"}, CArrayProperty::kLabelsNumbered, {"Boss", "Boss_1", "Boss_2"}},
  };
  for (const SCase& c : cases) {
    // The same array serves every case, so both its size and its captions are set again each time.
    SetCaptions(c.captions);
    Array()->FixArrayLabels(c.mode);
    int i = 0;
    for (const char* expected : c.expected) EXPECT_EQ(Caption(i++), expected) << "mode " << c.mode;
  }
}

TEST_F(PropertyArrays, ElementOperationsRecordTheirChanges) {
  ASSERT_TRUE(Array()->SetValueString("2"));
  // Setting the size may leave the labels marked dirty, so the mark is cleared to show that the
  // two moves below don't set it.
  Array()->SetLabelsDirty(false);
  // Moves past either end return the index unchanged and record nothing.
  EXPECT_EQ(Array()->MoveElementUp(0), 0);
  EXPECT_EQ(Array()->MoveElementDown(1), 1);
  EXPECT_TRUE(Array()->GetChanges().empty());
  EXPECT_FALSE(Array()->AreLabelsDirty());

  // An argument of -1 puts the new element at the front.
  EXPECT_EQ(Array()->InsertElement(-1), 0);
  EXPECT_EQ(Array()->GetSize(), 3);
  EXPECT_EQ(Caption(0), "Item_2");  // made unique against Item and Item_1
  EXPECT_EQ(Array()->MoveElementDown(0), 1);
  EXPECT_EQ(Caption(1), "Item_2");
  EXPECT_EQ(Array()->InsertElement(3), 3);  // out of range: nothing
  // The order is now Item, Item_2, Item_1, so this takes out Item_1. The element is kept in the
  // removed list until ClearChanges.
  Array()->RemoveElement(2);
  EXPECT_EQ(Array()->GetSize(), 2);
  EXPECT_EQ(Array()->GetRemovedElements().size(), 1u);
  // The moves at the ends and the out-of-range insert left no entry. Each index is the one at the
  // time of that operation, so the list only makes sense when replayed in order.
  const std::vector<SArrayChange> expected = {
      {SArrayChange::INSERTED, 0}, {SArrayChange::MOVED_DOWN, 0}, {SArrayChange::REMOVED, 2}};
  EXPECT_EQ(Array()->GetChanges(), expected);
  EXPECT_TRUE(Array()->AreLabelsDirty());

  // Moving element 1 to the front: a copy lands at 0 and the original leaves.
  const std::string moved = Caption(1);
  EXPECT_EQ(Array()->MoveElement(1, -1), 0);
  EXPECT_EQ(Array()->GetElementCount(), 2);
  EXPECT_EQ(Caption(0), moved);
  // The clone goes directly after its source, so cloning element 0 returns 1.
  EXPECT_EQ(Array()->CloneElement(0), 1);
  EXPECT_EQ(Array()->GetElementCount(), 3);
  Array()->ClearChanges();
  EXPECT_TRUE(Array()->GetChanges().empty());
  EXPECT_TRUE(Array()->GetRemovedElements().empty());
}

// The global flag is set before any element exists, because elements take it over when they are
// created.
TEST_F(PropertyArrays, GlobalArraysMakeGlobalElementsAndCopiesKeepSize) {
  Array()->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  ASSERT_TRUE(Array()->SetValueString("1"));
  Array()->AddElement();
  EXPECT_EQ(Array()->GetSize(), 2);
  EXPECT_TRUE(Array()->GetElement(1)->GetProperties()[1]->IsGlobal());
  // Only AddElement is recorded; the element that came from the size text is not.
  EXPECT_EQ(Array()->GetChanges().back(), (SArrayChange{SArrayChange::INSERTED, 1}));

  PropertyPtr copy(CloneProperty(PROPERTY_ARRAY, Array(), false));
  EXPECT_EQ(copy->AsArrayProperty()->GetSize(), 2);
  EXPECT_EQ(ExportOf(*copy), ExportOf(*Array()));
}

// An array can hold a size without having elements. Both ways of adding do nothing without a
// template, and InsertElement returns its argument.
TEST_F(PropertyArrays, WithoutElementTemplateNothingIsCreated) {
  PropertyPtr plain(CreateProperty("Plain", "array", "2", "", "", "", ""));
  CArrayProperty* pPlain = plain->AsArrayProperty();
  EXPECT_EQ(pPlain->GetSize(), 2);
  EXPECT_EQ(pPlain->GetElementCount(), 0);
  pPlain->AddElement();
  EXPECT_EQ(pPlain->InsertElement(0), 0);
  EXPECT_EQ(pPlain->GetElementCount(), 0);
  EXPECT_TRUE(pPlain->GetChanges().empty());
  // The export never announces elements that are not there.
  EXPECT_EQ(ExportOf(*pPlain), "00000000");
  EXPECT_TRUE(LogMentions("exported with 0 elements for a size of 2"));
}

// A property read from a record alone (a copy, a paste, an undo record) finds
// its element template in the components library by the name the record
// carries, and gets its elements back with their values.
TEST_F(PropertyKinds, ArrayRecordFindsItsElementTemplateInTheComponentsLibrary) {
  struct SCase {
    const char* what;
    bool library;
    const char* definitionLabel;  // the element template's name in the library
    bool readable;
  };
  const SCase cases[] = {
      {"library holds the template", true, "Stop", true},
      {"no components library", false, "Stop", false},
      {"library without that template", true, "Halt", false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Created anew for each case and destroyed at the end of the iteration, so the case without a
    // library really has none. It is declared before the property that is read, whose template
    // pointer leads into it.
    std::unique_ptr<CGameObjectsManager> library;
    if (c.library) {
      library = std::make_unique<CGameObjectsManager>();
      pugi::xml_document document;
      const std::string xml = std::string(
                                  "<components><component name=\"Guard\">"
                                  "<property type=\"array\" name=\"Patrol\" value=\"0\" flags=\"ARRAY_LABELS(") +
                              c.definitionLabel +
                              ")\"><property type=\"string\" name=\"Stop\" value=\"Quay\"/>"
                              "<property type=\"int\" name=\"Wait\" value=\"1\"/></property>"
                              "</component></components>";
      ASSERT_TRUE(document.load_string(xml.c_str()));
      library->LoadComponentsLibrary(document.document_element());
      // The library files the template under the name in ARRAY_LABELS, not under the array's name,
      // so "Halt" can be found here while the record asks for "Stop".
      ASSERT_NE(library->FindElementDefinition(c.definitionLabel), nullptr);
    }
    // The written array has its own template named "Stop" with two elements.
    CPropertiesContainer element("Stop");
    element.AddProperty(CreateProperty("Stop", "string", "Quay", "", "", "", ""));
    element.AddProperty(CreateProperty("Wait", "int", "1", "", "", "", ""));
    PropertyPtr patrol(CreateProperty("Patrol", "array", "0", "ARRAY_LABELS(Stop)", "", "", ""));
    patrol->SetElementTemplate(&element);
    ASSERT_TRUE(patrol->SetValueString("2"));
    // Values that differ from the template's "Quay" and 1, so finding them after reading proves
    // that they came from the record.
    const char* stops[] = {"Pier", "Lighthouse"};
    const char* waits[] = {"3", "7"};
    for (int i = 0; i < 2; ++i) {
      patrol->AsArrayProperty()->GetElement(i)->GetProperties()[0]->SetValueString(stops[i]);
      patrol->AsArrayProperty()->GetElement(i)->GetProperties()[1]->SetValueString(waits[i]);
    }
    CMemoryStream record(256);
    patrol->Serialize(record);
    // The written array is gone before reading starts, which leaves the record and the library as
    // the only sources.
    patrol.reset();

    // Drops whatever was logged while building the array, so the checks below see only what
    // reading reports.
    m_log.Clear();
    CMemoryStream reader(record.GetBuffer(), record.GetSize(), false);
    PropertyPtr read(ReadProperty(reader));
    if (!c.readable) {
      EXPECT_EQ(read, nullptr);
      EXPECT_TRUE(LogMentions("Property 'Patrol': malformed record (2 elements without an element template)"));
      // Without a property there is nothing more to compare, and in the case without a library the
      // checks below would go through a null pointer.
      continue;
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ErrorCount(), 0);
    CArrayProperty* array = read->AsArrayProperty();
    ASSERT_NE(array, nullptr);
    // The same object as in the library and not a copy, so the array depends on the library
    // staying alive.
    EXPECT_EQ(array->GetElementTemplate(), library->FindElementDefinition("Stop"));
    EXPECT_EQ(array->GetSize(), 2);
    ASSERT_EQ(array->GetElementCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(array->GetElement(i)->GetOwner(), array);
      EXPECT_EQ(Text(*array->GetElement(i)->FindPropertyByName("Stop")), stops[i]);
      EXPECT_EQ(Text(*array->GetElement(i)->FindPropertyByName("Wait")), waits[i]);
    }
  }
}

}  // namespace
