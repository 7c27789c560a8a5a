// Editing through the property-grid page on a display: rows lead back to
// their properties, edits are written with one undo step each, steps replay
// through the undo manager, array element rows follow their array, and the
// element menu's commands reshape them. A screenshot of an expanded array
// goes to screenshots/PropertyGridEditGui.png beside the test binary.
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "wxGuiTest.h"

namespace {

// A page over named components ("" holds the properties without one) that
// records what it is told, and builds object and template rows as the
// derived grids do.
class CEditGrid : public CGridProperties {
 public:
  // The map is kept by reference, so it has to outlive the page, and components added to it later
  // are found too. The fixture holds the map as a member and deletes the frame, with the page in
  // it, before the map goes.
  CEditGrid(CLevelObject* pObject, std::map<wxString, CPropertiesContainer*>& components)
      : CGridProperties(pObject), m_components(components) {}

  // An empty component name searches m_extra first, so an extra property hides one of the same
  // name in the "" container. The map is searched with find() because operator[] would add a null
  // container for an unknown component; such a name gives null instead.
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override {
    if (componentName.empty())
      for (CBaseProperty* extra : m_extra)
        if (extra->GetName() == name) return extra;
    auto found = m_components.find(componentName);
    return found == m_components.end() ? nullptr : found->second->FindPropertyByName(name);
  }
  // Stores the property together with the recording state at the moment of the call, which a test
  // could not see once the handler has returned. The undo manager singleton must exist whenever
  // the page notifies.
  void OnPropertyChanged(CBaseProperty* pProperty) override {
    m_changed.push_back(pProperty);
    m_recordingWhileNotified.push_back(CUndoManager::GetSingleton()->CanRecord());
  }
  bool IsTemplateEditor() const override { return m_templateEditor; }

  // The base class is asked first, and just the kinds it returns no row for are built here: an
  // object reference as a plain number row, a template reference as a list. For other kinds the
  // result is null and nothing is appended.
  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override {
    if (wxPGProperty* row = CGridProperties::CreateGridProperty(pProperty, prefix)) return row;
    wxPGProperty* row = nullptr;
    if (pProperty->IsObject()) {
      row = new wxIntProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsObject()->GetValue());
    } else if (pProperty->IsTemplate()) {
      // Each choice carries the template's id as its value, not its position in the list. With
      // Crate as 4 and Barrel as 9 the row's value is 4 or 9, and -1 stands for no template.
      wxPGChoices choices;
      choices.Add("[none]", -1);
      for (const auto& [name, id] : m_templates) choices.Add(name, id);
      row =
          new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices, pProperty->AsTemplate()->GetValue());
    } else {
      return nullptr;
    }
    // With a prefix the row goes under the row of that name, which must already be on the page; an
    // empty prefix puts it at the page's top level.
    return prefix.empty() ? Append(row) : AppendIn(prefix, row);
  }

  // Keyed by component name; belongs to the fixture.
  std::map<wxString, CPropertiesContainer*>& m_components;
  // Pairs of name and id. They are copied into the choices when a template row is built, so a test
  // fills this before calling Build.
  std::vector<std::pair<wxString, int>> m_templates;
  std::vector<CBaseProperty*> m_extra;  // found by name without a component
  std::vector<CBaseProperty*> m_changed;
  // Gets one entry for each notification: whether the undo manager would have recorded at that
  // moment.
  std::vector<bool> m_recordingWhileNotified;
  bool m_templateEditor = false;
};

// Sets up the managers the grid code works with, two property containers and a frame with a
// property grid manager, but no page. A test first calls AddPage, then Make for a property and
// Build for its row, and then acts through Edit, Select or the undo manager. Make alone shows
// nothing on the page, and Build needs mPage to be set.
class PropertyGridEditGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // A skip in SetUp still runs TearDown. At that point the pointers are null, and deleting or
    // resetting them does nothing.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mSettings = std::make_unique<CEditorProperties>();
    mSettings->SetWorkingDirectory("/work");
    mLog = std::make_unique<CLogManager>();
    mUndo = std::make_unique<CUndoManager>(1u << 20);
    mLevel = std::make_unique<CLevelManager>();
    mTop = std::make_unique<CPropertiesContainer>("");
    mMove = std::make_unique<CPropertiesContainer>("Move");
    mComponents[""] = mTop.get();
    mComponents["Move"] = mMove.get();
    mFrame = new wxFrame(nullptr, wxID_ANY, "PropertyGridEditGui", wxDefaultPosition, wxSize(520, 900));
    mManager = new wxPropertyGridManager(mFrame, wxID_ANY, wxDefaultPosition, mFrame->GetClientSize(),
                                         wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION);
  }
  void TearDown() override {
    // Deleted at once rather than with Destroy(), which would leave a frame for a later idle
    // moment. The grid manager and its pages go with the frame as its children while the
    // properties and managers they refer to still exist; the rest follows in reverse order of
    // creation.
    delete mFrame;
    mTop.reset();
    mMove.reset();
    // The element definitions go after the arrays in mTop that were given them as templates.
    for (CPropertiesContainer* element : mElements) delete element;
    mLevel.reset();
    mUndo.reset();
    mLog.reset();
    mSettings.reset();
    StopWindows();
  }

  // The window manager takes over the page, so mPage is a plain pointer that is not deleted here.
  // A second call adds another page and points mPage at it, so the helpers work on the newest one.
  CEditGrid* AddPage(CLevelObject* pObject = nullptr) {
    mPage = new CEditGrid(pObject, mComponents);
    mManager->AddPage("Properties", wxNullBitmap, mPage);
    return mPage;
  }

  // Adds the new property to the given container, or to mTop without one. If the type yields no
  // property the test is marked as failed, nothing is added and null is returned, since the
  // expectation does not end the test.
  CBaseProperty* Make(const wxString& name, const wxString& type, const wxString& value,
                      const wxString& flags = "", CPropertiesContainer* in = nullptr) {
    CBaseProperty* property = CreateProperty(name, type, value, flags, "", "", "");
    EXPECT_NE(property, nullptr) << name;
    if (property) (in ? in : mTop.get())->AddProperty(property);
    return property;
  }
  // Hands the property back, not the row, so that Build(Make(...)) can be written in one
  // expression. The prefix is the name of the parent row.
  CBaseProperty* Build(CBaseProperty* property, const wxString& prefix = "") {
    mPage->CreateGridProperty(property, prefix);
    return property;
  }

  // An array of `count` elements, each with an int "Speed" and a 3D vector
  // "Pos".
  CArrayProperty* MakeArray(const wxString& name, int count, const wxString& flags = "") {
    CPropertiesContainer* element = new CPropertiesContainer("Item");
    element->AddProperty(CreateProperty("Speed", "int", "0", "", "", "", ""));
    element->AddProperty(CreateProperty("Pos", "vector3d", "0, 0, 0", "", "", "", ""));
    // The fixture keeps the definition in order to delete it; the array is just pointed at it.
    mElements.push_back(element);
    CBaseProperty* array = Make(name, "array", "0", flags);
    array->SetElementTemplate(element);
    CArrayProperty* items = array->AsArrayProperty();
    // The size is set and then applied before any element is fetched.
    items->SetSize(count);
    items->ApplySize();
    // The speeds are 10, 20, 30 and so on, so that a test can tell from a speed which element has
    // ended up where.
    for (int i = 0; i < count; ++i)
      items->GetElement(i)->FindProperty("Speed")->SetValueString(wxString::Format("%d", 10 * (i + 1)));
    // RefreshGridProperty replays the array's change records onto its rows. No rows exist yet, so
    // whatever was recorded while filling the array is dropped; otherwise the first refresh could
    // replay changes that the newly built rows already show.
    items->ClearChanges();
    return items;
  }

  // The change handler, as the grid calls it after a committed edit.
  void Edit(const wxString& name, const wxVariant& value) {
    // Puts the value into the row first and then calls the handler directly, without a real grid
    // event. The row therefore already shows a value the handler may refuse, and the handler has
    // to put the old one back. A missing row fails the test and returns from this helper, but the
    // test body goes on.
    wxPGProperty* row = mPage->GetPropertyByName(name);
    ASSERT_NE(row, nullptr) << name;
    row->SetValue(value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED);
    changed.SetProperty(row);
    mPage->OnPropertyGridChanged(changed);
  }

  // The row selected as a right click selects it.
  void Select(const wxString& name) {
    // The element commands take no argument and act on the selected row, so a test calls this
    // before each of them. The page is brought to the front first.
    mManager->SelectPage(mPage);
    ASSERT_TRUE(mManager->SelectProperty(name)) << name;
  }

  int Errors(const wxString& text) {
    int count = 0;
    for (const SLogEntry* entry : mLog->GetEntries()) count += entry->m_text == text ? 1 : 0;
    return count;
  }

  // The last part of each child's name, in row order. Reading by position still works when two
  // rows share a name. A row that does not exist gives an empty list, just as one without children
  // does.
  std::vector<wxString> ChildNames(const wxString& name) {
    std::vector<wxString> names;
    wxPGProperty* row = mPage->GetPropertyByName(name);
    for (unsigned i = 0; row && i < row->GetChildCount(); ++i) names.push_back(row->Item(i)->GetBaseName());
    return names;
  }

  std::unique_ptr<CEditorProperties> mSettings;
  std::unique_ptr<CLogManager> mLog;
  std::unique_ptr<CUndoManager> mUndo;
  std::unique_ptr<CLevelManager> mLevel;
  std::unique_ptr<CPropertiesContainer> mTop;
  std::unique_ptr<CPropertiesContainer> mMove;
  // The key is the first part of a row name such as "Move.Speed"; "" holds the properties shown
  // without a component.
  std::map<wxString, CPropertiesContainer*> mComponents;
  // Definitions made by MakeArray, deleted in TearDown.
  std::vector<CPropertiesContainer*> mElements;
  wxFrame* mFrame = nullptr;
  wxPropertyGridManager* mManager = nullptr;
  CEditGrid* mPage = nullptr;
};

// ---- Row resolution ----

TEST_F(PropertyGridEditGui, RowNamesLeadBackToTheirProperties) {
  // Two properties share the name "Speed", so the part before the dot has to decide between them.
  // Vector rows drop their last part: "Pos.y" leads to Pos. In "Items.Item_2.Speed" the number
  // counts from 1 and so means element 1. Names that match nothing, the empty one included, give
  // null.
  AddPage();
  CBaseProperty* speed = Build(Make("Speed", "float", "1"));
  CBaseProperty* moveSpeed = Make("Speed", "int", "2", "", mMove.get());
  mPage->AppendComposedRow("Move");
  Build(moveSpeed, "Move");
  CBaseProperty* pos = Build(Make("Pos", "vector3d", "1, 2, 3"));
  CArrayProperty* items = MakeArray("Items", 3, "LABELS(Item)");
  Build(items);
  struct Case {
    const char* name;
    CBaseProperty* expected;
  } cases[] = {
      {"Speed", speed},
      {"Move.Speed", moveSpeed},
      {"Pos.y", pos},
      {"Items.Item_2.Speed", items->GetElement(1)->FindProperty("Speed")},
      {"Items.Item_3.Pos.z", items->GetElement(2)->FindProperty("Pos")},
      {"Items.Item_2", items},  // an element row stands for its array
      {"Items", items},
      {"Missing", nullptr},
      {"Move.Missing", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(mPage->GetBasePropertyByName(c.name), c.expected) << c.name;
}

// Labels are checked in both directions, from index to label and from label back to element. The
// list "a;b" covers two of three elements, so the third gets "a_3", with its number counted from
// 1.
TEST_F(PropertyGridEditGui, ElementLabelsAndTheirLookUp) {
  struct Case {
    const char* flags;
    std::vector<const char*> labels;  // of elements 0, 1, 2
  } cases[] = {
      {"ARRAY_LABELS(a;b)", {"a", "b", "a_3"}},
      {"LABELS(Item)", {"Item_1", "Item_2", "Item_3"}},
      {"", {"1", "2", "3"}},
  };
  AddPage();
  for (const Case& c : cases) {
    CBaseProperty* array = Make("A", "array", "0", c.flags);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(CGridProperties::GetArrayElementLabel(array, i), c.labels[i]) << c.flags;
  }
  // Finding an element by label: ARRAY_LABELS by position in the label
  // list, otherwise by the number after the last "_".
  CArrayProperty* labelled = MakeArray("L", 3, "ARRAY_LABELS(a;b)");
  // "b" is the second label and gives element 1. "c" is not in the list and finds nothing,
  // although the array has a third element.
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(labelled, "b", "Speed"),
            labelled->GetElement(1)->FindProperty("Speed"));
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(labelled, "c", "Speed"), nullptr);
  // Without a label list the number alone counts: "Thing_3" gives element 2 although no row has
  // that name. "4" lies past the three elements, and "0" would mean index -1, so both give null.
  CArrayProperty* numbered = MakeArray("N", 3);
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(numbered, "Thing_3", "Speed"),
            numbered->GetElement(2)->FindProperty("Speed"));
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(numbered, "4", "Speed"), nullptr);
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(numbered, "0", "Speed"), nullptr);
  // The flag is set but the list is empty. The flag decides how a label is looked up, so even "1"
  // finds nothing here, where an array without the flag would find element 0.
  CArrayProperty* empty = MakeArray("E", 2);
  empty->SetPropertyFlags(PROPERTY_ARRAY_LABELS);
  ASSERT_TRUE(empty->GetLabels().empty());
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(empty, "", "Speed"), nullptr);
  EXPECT_EQ(CGridProperties::FindArrayElementProperty(empty, "1", "Speed"), nullptr);
}

// ---- Edits, payloads and undo ----

// The undo and redo payloads of the manager's last step, read back by
// replaying them into a probe that records its bytes.
struct SRecordedStep {
  // The bytes as the page received them. The key stays -1 if no pair of undo and redo could be
  // captured.
  std::vector<unsigned char> undo, redo;
  int key = -1;
};

class CProbe : public IUndoRedoObject {
 public:
  void ApplyUndoRedo(int key, const void* data, int size) override {
    m_key = key;
    m_bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  }
  int m_key = -1;
  std::vector<unsigned char> m_bytes;
};

// A wxColour goes into a wxVariant through the stream operator, as there is no constructor for it.
wxVariant Colour(int r, int g, int b) {
  wxVariant value;
  value << wxColour(r, g, b);
  return value;
}

std::vector<unsigned char> PayloadBytes(std::initializer_list<int> values) {
  std::vector<unsigned char> bytes;
  for (int v : values) bytes.push_back(static_cast<unsigned char>(v));
  return bytes;
}
// Four bytes in the machine's own order, copied with memcpy as they lie in memory.
std::vector<unsigned char> IntBytes(int32_t v) {
  std::vector<unsigned char> bytes(4);
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}
std::vector<unsigned char> FloatBytes(float v) {
  std::vector<unsigned char> bytes(4);
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}
// Builds the expected form of a text: its count, the characters and a zero, with the zero included
// in the count. "Kind" has count 5 and becomes 05 00, the four letters, 00. An empty text is 01 00
// 00.
std::vector<unsigned char> TextBytes(const std::string& text) {
  const size_t count = text.size() + 1;
  std::vector<unsigned char> bytes;
  // 0xFFFF marks the long form, so it cannot serve as a short count. A text of 65,533 characters
  // has count 65,534 and still takes the short form; one more character gives 65,535 and needs the
  // marker with four count bytes, lowest first.
  if (count < 0xFFFF) {
    bytes = {static_cast<unsigned char>(count & 0xFF), static_cast<unsigned char>(count >> 8)};
  } else {
    bytes = {0xFF, 0xFF};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(count >> (8 * i)));
  }
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}
// The first vector is taken by value, so the caller's own stays as it was. The tests use this to
// put the row name behind the recorded value.
std::vector<unsigned char> Concat(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A page whose ApplyUndoRedo keeps the payloads instead of applying them.
class CCapturingGrid : public CEditGrid {
 public:
  using CEditGrid::CEditGrid;
  // Nothing is applied here, so undo and redo on such a page leave the edited values in place, and
  // tests can check them after reading a step. The bytes are copied, since the pointer is relied
  // on just for the duration of the call. A test that wants the real replay calls
  // CGridProperties::ApplyUndoRedo by its qualified name.
  void ApplyUndoRedo(int key, const void* data, int size) override {
    m_keys.push_back(key);
    m_payloads.emplace_back(static_cast<const unsigned char*>(data),
                            static_cast<const unsigned char*>(data) + size);
  }
  std::vector<int> m_keys;
  std::vector<std::vector<unsigned char>> m_payloads;
};

class PropertyGridPayloadsGui : public PropertyGridEditGui {
 protected:
  // Sets mPage as AddPage does, so that Build, Edit and Select work on the capturing page.
  CCapturingGrid* AddCapturingPage(CLevelObject* pObject = nullptr) {
    CCapturingGrid* page = new CCapturingGrid(pObject, mComponents);
    mPage = page;
    mManager->AddPage("Properties", wxNullBitmap, page);
    return page;
  }
  // Undo then redo of the last step; the payloads the page was handed.
  SRecordedStep LastStep(CCapturingGrid* page) {
    // Undo followed by redo reads both payloads and returns the history to where it was, so a
    // further edit is recorded after this step. Older captures are cleared first, which makes
    // entry 0 the undo and entry 1 the redo.
    page->m_keys.clear();
    page->m_payloads.clear();
    EXPECT_TRUE(mUndo->Undo());
    EXPECT_TRUE(mUndo->Redo());
    SRecordedStep step;
    // A step that called the page more or less than once in either direction would make the
    // indices below wrong, so the test fails here and gets an empty step.
    if (page->m_payloads.size() != 2) {
      ADD_FAILURE() << "expected one undo and one redo, got " << page->m_payloads.size();
      return step;
    }
    step.key = page->m_keys[0];
    step.undo = page->m_payloads[0];
    step.redo = page->m_payloads[1];
    return step;
  }
};

// Edits one row of each kind and compares the step byte for byte: the old or new value, then the
// row's full name. For a vector component the value is that one number, not the whole vector.
TEST_F(PropertyGridPayloadsGui, EachKindRecordsItsValueThenTheRowName) {
  CCapturingGrid* page = AddCapturingPage();
  Build(Make("Count", "int", "3"));
  Build(Make("Speed", "float", "1.5"));
  Build(Make("On", "bool", "false"));
  Build(Make("Mode", "enum", "b", "ENUM(a;b;c)"));
  CBaseProperty* layers = Build(Make("Layers", "flags", "", "LABELS(A;B;C)"));
  // The flags are set after the row was built, so the row has to be refreshed before it is edited.
  // A and C are bits 0 and 2, 1 + 4 = 5, which is the undo value expected below; the edit to 2
  // leaves B alone.
  layers->SetValueString("A, C");
  mPage->RefreshGridProperty(layers, "");
  Build(Make("Cell", "vector2di", "4, 5"));
  // Two labels for four components: the third has none and its row is still called "z".
  Build(Make("Plane", "vector4d", "1, 2, 3, 4", "LABELS(r;g)"));
  Build(Make("Title", "string", "old"));
  Build(Make("Target", "object", "7"));
  Build(Make("Choice", "string", "y", "LIST, ENUM(x;y;z;y)"));
  // "q" is not in its own list, so there is no old index and -1 is recorded for undo.
  Build(Make("Stray", "string", "q", "LIST, ENUM(x;y)"));
  CArrayProperty* items = MakeArray("Items", 2);
  Build(items);

  struct Case {
    const char* row;
    wxVariant value;
    std::vector<unsigned char> undo, redo;
  } cases[] = {
      {"Count", wxVariant(9L), IntBytes(3), IntBytes(9)},
      {"Speed", wxVariant(2.25), FloatBytes(1.5f), FloatBytes(2.25f)},
      {"On", wxVariant(true), PayloadBytes({0}), PayloadBytes({1})},
      {"Mode", wxVariant(2L), IntBytes(1), IntBytes(2)},
      {"Layers", wxVariant(2L), IntBytes(5), IntBytes(2)},
      {"Cell.y", wxVariant(8L), IntBytes(5), IntBytes(8)},
      {"Plane.z", wxVariant(7.0), FloatBytes(3.0f), FloatBytes(7.0f)},
      {"Title", wxVariant("new"), TextBytes("old"), TextBytes("new")},
      {"Target", wxVariant(12L), IntBytes(7), IntBytes(12)},
      // The old index is searched from the end of the list.
      {"Choice", wxVariant(0L), IntBytes(3), IntBytes(0)},
      {"Stray", wxVariant(1L), IntBytes(-1), IntBytes(1)},
      {"Items", wxVariant(0L), IntBytes(2), IntBytes(0)},
  };
  for (const Case& c : cases) {
    // The edits go through the real handler while the replay in LastStep is merely captured. That
    // is why the checks after the loop find the new values and not the old ones.
    Edit(c.row, c.value);
    const SRecordedStep step = LastStep(page);
    const std::vector<unsigned char> name = TextBytes(c.row);
    EXPECT_EQ(step.key, mPage->GetRowUndoKey(mPage->GetPropertyByName(c.row))) << c.row;
    EXPECT_EQ(step.undo, Concat(c.undo, name)) << c.row;
    EXPECT_EQ(step.redo, Concat(c.redo, name)) << c.row;
  }
  // The values reached the properties.
  EXPECT_EQ(mTop->FindProperty("Count")->AsInt()->GetValue(), 9);
  EXPECT_FLOAT_EQ(mTop->FindProperty("Speed")->AsFloat()->GetValue(), 2.25f);
  EXPECT_TRUE(mTop->FindProperty("On")->AsBool()->GetValue());
  EXPECT_EQ(mTop->FindProperty("Mode")->AsEnum()->GetValue(), "c");
  EXPECT_EQ(layers->AsFlags()->GetMask(), 2);
  EXPECT_EQ(mTop->FindProperty("Cell")->AsVector2di()->GetValue().Y, 8);
  EXPECT_EQ(mTop->FindProperty("Cell")->AsVector2di()->GetValue().X, 4);
  EXPECT_FLOAT_EQ(mTop->FindProperty("Plane")->AsVector4d()->GetValue().Z, 7.0f);
  EXPECT_EQ(mTop->FindProperty("Title")->AsString()->GetValue(), "new");
  EXPECT_EQ(mTop->FindProperty("Target")->AsObject()->GetValue(), 12);
  EXPECT_EQ(mTop->FindProperty("Choice")->AsString()->GetValue(), "x");
  EXPECT_EQ(mTop->FindProperty("Stray")->AsString()->GetValue(), "y");
  EXPECT_EQ(items->GetElementCount(), 0);
}

// The lengths lie on both sides of the change of form: 65,533 characters are the longest short
// text and 65,534 the shortest long one.
TEST_F(PropertyGridPayloadsGui, TextsRecordTheirLengthWithTheZero) {
  CCapturingGrid* page = AddCapturingPage();
  Build(Make("Title", "string", ""));
  struct Case {
    size_t length;
  } cases[] = {{0}, {300}, {65533}, {65534}, {70000}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'k');
    Edit("Title", wxVariant(wxString(text)));
    const SRecordedStep step = LastStep(page);
    ASSERT_GE(step.redo.size(), 2u);
    // Up to 65,534 bytes with the zero a 16-bit count; longer texts after
    // 0xFFFF with a 32-bit count.
    EXPECT_EQ(step.redo, Concat(TextBytes(text), TextBytes("Title"))) << c.length;
    // Checks the byte order without the help of TextBytes: 300 characters and the zero are 301,
    // stored as 0x2D 0x01, and 0x2D + 256 = 301.
    if (c.length == 300) {
      EXPECT_EQ(step.redo[0] | (step.redo[1] << 8), 301);
    }
    EXPECT_EQ(mTop->FindProperty("Title")->AsString()->GetValue().size(), c.length);
  }
  // A long text comes back whole when its step is replayed.
  const std::string longText(70000, 'z');
  // The property holds 70,000 times "k" from the last case, so finding "z" shows that the replay
  // wrote it.
  const std::vector<unsigned char> step = Concat(TextBytes(longText), TextBytes("Title"));
  const int key = mPage->GetRowUndoKey(mPage->GetPropertyByName("Title"));
  page->CGridProperties::ApplyUndoRedo(key, step.data(), static_cast<int>(step.size()));
  EXPECT_EQ(mTop->FindProperty("Title")->AsString()->GetValue(), wxString(longText));
}

// These edits do write to the property, and each still makes a step, since LastStep demands one
// undo call and one redo call, but both payloads are empty. The colour edit leaves the alpha
// alone, which is why alpha has an edit of its own.
TEST_F(PropertyGridPayloadsGui, ColourAndCurveRowsRecordEmptySteps) {
  CCapturingGrid* page = AddCapturingPage();
  CBaseProperty* tint = Build(Make("Tint", "color", "10, 20, 30, 40"));
  CBaseProperty* fade = Build(Make("Fade", "curve", ""));
  struct Case {
    const char* row;
    wxVariant value;
  } cases[] = {
      {"Tint.Color", Colour(1, 2, 3)},
      {"Tint.Alpha", wxVariant(99L)},
      {"Fade.Color", Colour(4, 5, 6)},
      {"Fade.Visible", wxVariant(false)},
  };
  for (const Case& c : cases) {
    Edit(c.row, c.value);
    const SRecordedStep step = LastStep(page);
    EXPECT_TRUE(step.undo.empty()) << c.row;
    EXPECT_TRUE(step.redo.empty()) << c.row;
  }
  const orvane::video::SColor colour = tint->AsColor()->GetValue();
  EXPECT_EQ(colour.getRed(), 1u);
  EXPECT_EQ(colour.getBlue(), 3u);
  EXPECT_EQ(colour.getAlpha(), 99u);
  EXPECT_EQ(fade->AsCurveProperty()->GetColour().getGreen(), 5u);
  EXPECT_FALSE(fade->IsVisible());
}

TEST_F(PropertyGridEditGui, ColourRowsOfAnotherPartAreIgnored) {
  AddPage();
  // A colour named "Color" in the component Move: its own composed row
  // "Move.Color" has the parent part "Move", not the colour's name.
  CBaseProperty* inMove = Make("Color", "color", "10, 20, 30, 40", "", mMove.get());
  mPage->AppendComposedRow("Move");
  Build(inMove, "Move");
  CBaseProperty* tint = Build(Make("Tint", "color", "1, 2, 3, 4"));
  mPage->AppendIn("Tint", new wxIntProperty("Extra", wxPG_LABEL, 5));
  struct Case {
    const char* row;
    CBaseProperty* property;
  } cases[] = {{"Move.Color", inMove}, {"Tint.Extra", tint}};
  for (const Case& c : cases) {
    wxPGProperty* row = mPage->GetPropertyByName(c.row);
    ASSERT_NE(row, nullptr) << c.row;
    // The result tells which property the row belongs to, not whether something was written: both
    // rows give their property although no value changes.
    EXPECT_EQ(mPage->ApplyRowValue(row), c.property) << c.row;
  }
  // The text form is red, green, blue, alpha, while SColor takes alpha first, so "10, 20, 30, 40"
  // is SColor(40, 10, 20, 30).
  EXPECT_EQ(inMove->AsColor()->GetValue().color, orvane::video::SColor(40, 10, 20, 30).color);
  EXPECT_EQ(tint->AsColor()->GetValue().getAlpha(), 4u);
  EXPECT_TRUE(mPage->m_changed.empty());
  EXPECT_EQ(mUndo->GetWritePosition(), 0u);  // nothing recorded
}

TEST_F(PropertyGridEditGui, VectorComponentEditAndUndoTouchOnlyThatComponent) {
  AddPage();
  CBaseProperty* pos = Build(Make("Pos", "vector3d", "1, 2, 3"));
  Edit("Pos.y", wxVariant(5.0));
  EXPECT_EQ(pos->AsVector3d()->GetValue(), orvane::core::vector3df(1, 5, 3));
  // Another component changes meanwhile without a step.
  pos->AsVector3d()->SetValue(orvane::core::vector3df(9, 5, 3));
  // The step holds the single float of "Pos.y", so undo puts 2 into the vector as it is now: (9,
  // 5, 3) becomes (9, 2, 3). A step holding the whole vector would have brought back X = 1.
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(pos->AsVector3d()->GetValue(), orvane::core::vector3df(9, 2, 3));
  EXPECT_DOUBLE_EQ(mPage->GetPropertyValueAsDouble("Pos.y"), 2.0);
  ASSERT_TRUE(mUndo->Redo());
  EXPECT_EQ(pos->AsVector3d()->GetValue(), orvane::core::vector3df(9, 5, 3));
}

// A page goes with its owner's selection; the steps it recorded must not
// reach it afterwards.
TEST_F(PropertyGridEditGui, UndoAfterThePageIsGoneLeavesTheValueAndReachesNoPage) {
  AddPage();
  CBaseProperty* pos = Build(Make("Pos", "vector3d", "1, 2, 3"));
  Edit("Pos.y", wxVariant(5.0));
  ASSERT_EQ(pos->AsVector3d()->GetValue(), orvane::core::vector3df(1, 5, 3));
  // The manager clears its last page instead of removing it.
  mManager->AddPage("Other");
  // Removing the page destroys it, so mPage is cleared afterwards.
  ASSERT_TRUE(mManager->RemovePage(mManager->GetPageByState(mPage)));
  mPage = nullptr;
  // Undoes until nothing is left, without asserting how many steps there were. What counts is that
  // the value stays at 5 and the destroyed page is not called.
  while (mUndo->Undo()) {
  }
  EXPECT_EQ(pos->AsVector3d()->GetValue(), orvane::core::vector3df(1, 5, 3));
}

TEST_F(PropertyGridPayloadsGui, QuaternionIsStoredNormalisedButRecordsTheValueTyped) {
  CCapturingGrid* page = AddCapturingPage();
  CBaseProperty* rotation = Build(Make("Rotation", "quaternion", "0, 0, 0, 1"));
  Edit("Rotation.x", wxVariant(1.0));
  // The edit makes (1, 0, 0, 1), whose length is the square root of 2, so X and W are stored as
  // about 0.7071. The redo payload nevertheless holds the 1.0 that was entered.
  const orvane::core::quaternion q = rotation->AsQuaternion()->GetValue();
  EXPECT_NEAR(q.X, 0.70710678, 1e-5);
  EXPECT_NEAR(q.W, 0.70710678, 1e-5);
  const SRecordedStep step = LastStep(page);
  EXPECT_EQ(step.undo, Concat(FloatBytes(0.0f), TextBytes("Rotation.x")));
  EXPECT_EQ(step.redo, Concat(FloatBytes(1.0f), TextBytes("Rotation.x")));
}

// A template step holds the template's name instead of the id that the row and the property use. A
// replay therefore has to look the name up among the row's choices and take the id from there.
TEST_F(PropertyGridPayloadsGui, TemplateReferenceRecordsNamesAndUndoSelectsByName) {
  CGameObjectsManager library;
  auto* crate = new CGameObjectTemplate("Crate", "");
  crate->SetId(4);
  library.AddTemplate(crate);
  auto* barrel = new CGameObjectTemplate("Barrel", "");
  barrel->SetId(9);
  library.AddTemplate(barrel);

  CCapturingGrid* page = AddCapturingPage();
  page->m_templates = {{"Crate", 4}, {"Barrel", 9}};
  CBaseProperty* kind = Build(Make("Kind", "template", "4"));
  Edit("Kind", wxVariant(9L));
  EXPECT_EQ(kind->AsTemplate()->GetValue(), 9);
  const SRecordedStep step = LastStep(page);
  EXPECT_EQ(step.undo, Concat(TextBytes("Crate"), TextBytes("Kind")));
  EXPECT_EQ(step.redo, Concat(TextBytes("Barrel"), TextBytes("Kind")));
  Edit("Kind", wxVariant(-1L));
  EXPECT_EQ(kind->AsTemplate()->GetValue(), -1);
  EXPECT_EQ(LastStep(page).redo, Concat(TextBytes("[none]"), TextBytes("Kind")));

  // Replayed on the real page: the recorded name selects its choice.
  wxPGProperty* row = mPage->GetPropertyByName("Kind");
  const int key = mPage->GetRowUndoKey(row);
  const std::vector<unsigned char> crateStep = Concat(TextBytes("Crate"), TextBytes("Kind"));
  page->CGridProperties::ApplyUndoRedo(key, crateStep.data(), static_cast<int>(crateStep.size()));
  EXPECT_EQ(row->GetValue().GetLong(), 4);
  EXPECT_EQ(kind->AsTemplate()->GetValue(), 4);
  // An empty name means no template as well, beside the "[none]" that an edit records.
  const std::vector<unsigned char> noneStep = Concat(TextBytes(""), TextBytes("Kind"));
  page->CGridProperties::ApplyUndoRedo(key, noneStep.data(), static_cast<int>(noneStep.size()));
  EXPECT_EQ(kind->AsTemplate()->GetValue(), -1);
  // A name no longer listed leaves the row as it is, with a warning.
  const std::vector<unsigned char> goneStep = Concat(TextBytes("Ghost"), TextBytes("Kind"));
  page->CGridProperties::ApplyUndoRedo(key, goneStep.data(), static_cast<int>(goneStep.size()));
  EXPECT_EQ(row->GetValue().GetLong(), -1);
  EXPECT_EQ(kind->AsTemplate()->GetValue(), -1);
}

TEST_F(PropertyGridEditGui, EnumerationGrowsFormerUsersOnlyForTheUserRow) {
  CGameObjectsManager library;
  auto* crate = new CGameObjectTemplate("Crate", "");
  crate->AddFlags(TEMPLATE_ALLOW_CHILDREN);  // objects that own children have a user
  library.AddTemplate(crate);
  CLevelObject* object = mLevel->CreateObject(mLevel->CreateRoot(), library.FindTemplate("Crate"));
  ASSERT_NE(object, nullptr);
  CBaseProperty* user = object->GetUserProperty();
  ASSERT_NE(user, nullptr);
  // The indices are nobody 0, artist 1 and coder 2. Changing the user from artist to coder
  // therefore leaves 1, the index before the edit, as the single former user.
  user->SetLabels({"nobody", "artist", "coder"});
  user->SetValueString("artist");
  mPage = new CEditGrid(object, mComponents);
  mManager->AddPage("Object", wxNullBitmap, mPage);
  mTop->AddProperty(CreateProperty("Mode", "enum", "b", "ENUM(a;b;c)", "", "", ""));
  Build(mTop->FindProperty("Mode"));
  // The user property is in no container of the fixture, so FindBaseProperty finds it by name
  // through m_extra.
  mPage->m_extra.push_back(user);
  Build(user);

  // Also an enumeration on the same object's page, yet it must leave the list of former users
  // empty.
  Edit("Mode", wxVariant(2L));
  EXPECT_EQ(mTop->FindProperty("Mode")->AsEnum()->GetValue(), "c");
  EXPECT_TRUE(object->GetFormerUsers().empty());
  Edit("User", wxVariant(2L));
  EXPECT_EQ(user->AsEnum()->GetValue(), "coder");
  EXPECT_EQ(object->GetFormerUsers(), std::vector<int>{1});

  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(user->AsEnum()->GetValue(), "artist");
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(mTop->FindProperty("Mode")->AsEnum()->GetValue(), "b");
  EXPECT_EQ(mPage->GetPropertyByName("Mode")->GetChoiceSelection(), 1);
}

TEST_F(PropertyGridEditGui, ListRowsReadTheLevelsNamedListsAndRefuseChoicesOutsideThem) {
  AddPage();
  // The list is filled before the row is built from it. "walk" gets index 0 and "run" index 1, and
  // an edit carries that index while the property stores the text.
  mLevel->GetEnumValues("moves") = wxArrayString();
  mLevel->GetEnumValues("moves").Add("walk");
  mLevel->GetEnumValues("moves").Add("run");
  CBaseProperty* move = Build(Make("Move", "string", "walk", "LIST, ENUM(anim_labels;moves)"));
  Edit("Move", wxVariant(1L));
  EXPECT_EQ(move->AsString()->GetValue(), "run");
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(move->AsString()->GetValue(), "walk");

  // An index past the list is refused and records nothing.
  ASSERT_TRUE(mUndo->Redo());
  mPage->m_changed.clear();
  wxPGProperty* row = mPage->GetPropertyByName("Move");
  // Set and applied by hand instead of through Edit, in order to see the result: a refused value
  // still returns the row's property, so the missing notification and step are what show the
  // refusal.
  row->SetValue(5L);
  EXPECT_EQ(mPage->ApplyRowValue(row), move);
  EXPECT_EQ(move->AsString()->GetValue(), "run");
  EXPECT_TRUE(mPage->m_changed.empty());
  ASSERT_TRUE(mUndo->Undo());  // the step before is still the last one
  EXPECT_EQ(move->AsString()->GetValue(), "walk");
}

TEST_F(PropertyGridEditGui, FileRowsPointTheirDialogAtTheNewFolder) {
  AddPage();
  Build(Make("Mesh", "string", "models\\crate.bdae", "FILE(*.bdae)"));
  Edit("Mesh", wxVariant("props\\barrel.bdae"));
  EXPECT_EQ(mTop->FindProperty("Mesh")->AsString()->GetValue(), "props\\barrel.bdae");
  // The path is the working directory, a backslash and the folder of the new value; the file name
  // "barrel.bdae" is cut off.
  EXPECT_EQ(mPage->GetPropertyByName("Mesh")->GetAttribute("InitialPath").GetString(), "/work\\props");
}

TEST_F(PropertyGridEditGui, ArrayCountEditsAndNegativeCountsAreRefused) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  const uint32_t written = mUndo->GetWritePosition();
  // Edit has already put -2 into the row, so the 3 read below shows that the handler restored the
  // row as well as leaving the array alone.
  Edit("Items", wxVariant(-2L));
  EXPECT_EQ(items->GetSize(), 3);
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items"), 3);
  EXPECT_TRUE(mPage->m_changed.empty());
  EXPECT_EQ(mUndo->GetWritePosition(), written);  // nothing was recorded

  Edit("Items", wxVariant(0L));
  EXPECT_EQ(items->GetElementCount(), 0);
  // The child rows are compared after an explicit refresh, both here and after the undo, so that
  // they show the array's current elements.
  mPage->RefreshGridProperty(items, "");
  EXPECT_TRUE(ChildNames("Items").empty());
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(items->GetElementCount(), 3);
  mPage->RefreshGridProperty(items, "");
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"1", "2", "3"}));
}

TEST_F(PropertyGridEditGui, EditingInsideAnElementChangesThatElement) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3, "LABELS(Item)");
  Build(items);
  Edit("Items.Item_2.Speed", wxVariant(55L));
  EXPECT_EQ(items->GetElement(1)->FindProperty("Speed")->AsInt()->GetValue(), 55);
  EXPECT_EQ(items->GetElement(0)->FindProperty("Speed")->AsInt()->GetValue(), 10);
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(items->GetElement(1)->FindProperty("Speed")->AsInt()->GetValue(), 20);
}

// A key is a row's position in the order of all counted rows, and the two look-ups are each
// other's inverse. Were the two children of Layers counted, Pos would move from 3 to 5. A category
// has no key and gives -1, which in turn finds no row.
TEST_F(PropertyGridEditGui, UndoKeysCountHiddenAndCollapsedRowsButNotCategoriesOrAggregateChildren) {
  AddPage();
  mPage->Append(new wxPropertyCategory("Group"));
  Build(Make("A", "int", "1"));
  CBaseProperty* hidden = Make("B", "int", "2");
  hidden->SetVisible(false);
  Build(hidden);
  Build(Make("Layers", "flags", "", "LABELS(X;Y)"));  // aggregate: its children are not counted
  Build(Make("Pos", "vector3d", "1, 2, 3"));
  mPage->Collapse("Pos");
  Build(Make("C", "int", "3"));
  const char* order[] = {"A", "B", "Layers", "Pos", "Pos.x", "Pos.y", "Pos.z", "C"};
  for (int key = 0; key < 8; ++key) {
    wxPGProperty* row = mPage->GetPropertyByName(order[key]);
    EXPECT_EQ(mPage->GetRowUndoKey(row), key) << order[key];
    EXPECT_EQ(mPage->GetRowByUndoKey(key), row) << order[key];
  }
  EXPECT_EQ(mPage->GetRowByUndoKey(8), nullptr);
  EXPECT_EQ(mPage->GetRowByUndoKey(-1), nullptr);
  EXPECT_EQ(mPage->GetRowUndoKey(mPage->GetPropertyByName("Group")), -1);
}

TEST_F(PropertyGridEditGui, UndoAndRedoReplayThroughTheManagerWithoutNewSteps) {
  AddPage();
  CBaseProperty* count = Build(Make("Count", "int", "1"));
  CBaseProperty* speed = Build(Make("Speed", "float", "1"));
  Edit("Count", wxVariant(2L));
  Edit("Speed", wxVariant(3.0));
  Edit("Count", wxVariant(4L));
  // The edits are taken back latest first: Count from 4 to 2, Speed from 3 to 1, Count from 2 to
  // 1. The rows must follow along with the properties.
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(count->AsInt()->GetValue(), 2);
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Count"), 2);
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_FLOAT_EQ(speed->AsFloat()->GetValue(), 1.0f);
  ASSERT_TRUE(mUndo->Undo());
  EXPECT_EQ(count->AsInt()->GetValue(), 1);
  // The replays recorded nothing: three undos exhaust the history.
  EXPECT_FALSE(mUndo->Undo());
  ASSERT_TRUE(mUndo->Redo());
  ASSERT_TRUE(mUndo->Redo());
  ASSERT_TRUE(mUndo->Redo());
  EXPECT_EQ(count->AsInt()->GetValue(), 4);
  EXPECT_FLOAT_EQ(speed->AsFloat()->GetValue(), 3.0f);
  EXPECT_FALSE(mUndo->Redo());
  // Every notification came with recording suspended.
  for (bool recording : mPage->m_recordingWhileNotified) EXPECT_FALSE(recording);
}

TEST_F(PropertyGridEditGui, RecordingIsLeftAsTheCallerHadIt) {
  AddPage();
  Build(Make("Count", "int", "1"));
  Edit("Count", wxVariant(2L));
  EXPECT_TRUE(mUndo->CanRecord());
  // With recording off before the edit it must still be off afterwards. A handler that simply
  // switched it on at the end would pass the first half of this test and fail here.
  mUndo->SetRecording(false);
  Edit("Count", wxVariant(3L));
  EXPECT_FALSE(mUndo->CanRecord());
  mUndo->SetRecording(true);
}

TEST_F(PropertyGridEditGui, AReplayWhoseRowChangedNameDoesNothing) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  Build(Make("Before", "int", "0"));
  CBaseProperty* after = Build(Make("After", "int", "1"));
  // An element takes six rows: itself, Speed, Pos and x, y, z. Items has key 0, the three elements
  // 1 to 18, Before 19 and After 20. A fourth element then starts at 19, so its Speed lands on key
  // 20, the key recorded for After.
  Edit("After", wxVariant(5L));
  // Cloning adds rows without a step: the edited row's position now holds
  // the speed row of the new last element.
  Select("Items.1");
  mPage->OnCloneElement();
  ASSERT_EQ(items->GetElementCount(), 4);
  mLog->Clear();
  ASSERT_EQ(mPage->GetRowByUndoKey(20)->GetName(), "Items.4.Speed");
  // Both rows hold whole numbers, so the payload would fit the wrong row. The name recorded behind
  // the value is "After" and the row found is "Items.4.Speed"; that mismatch stops the write and
  // leaves a log entry. The undo manager still counts the step as undone.
  EXPECT_TRUE(mUndo->Undo());
  EXPECT_EQ(after->AsInt()->GetValue(), 5);
  EXPECT_EQ(items->GetElementCount(), 4);
  EXPECT_EQ(items->GetElement(3)->FindProperty("Speed")->AsInt()->GetValue(), 30);
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.4.Speed"), 30);
  EXPECT_FALSE(mLog->GetEntries().empty());
}

TEST_F(PropertyGridEditGui, BadPayloadsChangeNothing) {
  AddPage();
  CBaseProperty* count = Build(Make("Count", "int", "1"));
  CBaseProperty* speed = Build(Make("Speed", "float", "1"));
  CBaseProperty* on = Build(Make("On", "bool", "true"));
  CBaseProperty* title = Build(Make("Title", "string", "abc"));
  Build(Make("Tint", "color", "1, 2, 3, 4"));
  const int countKey = mPage->GetRowUndoKey(mPage->GetPropertyByName("Count"));
  const int titleKey = mPage->GetRowUndoKey(mPage->GetPropertyByName("Title"));
  const int colourKey = mPage->GetRowUndoKey(mPage->GetPropertyByName("Tint.Color"));

  // Speed and On are reached as countKey + 1 and + 2, which holds because the three rows were
  // built one after another and have no children.
  struct Case {
    int key;
    std::vector<unsigned char> full;
  } cases[] = {
      {countKey, Concat(IntBytes(5), TextBytes("Count"))},
      {countKey + 1, Concat(FloatBytes(5), TextBytes("Speed"))},
      {countKey + 2, Concat(PayloadBytes({0}), TextBytes("On"))},
      {titleKey, Concat(TextBytes("xyz"), TextBytes("Title"))},
  };
  // Also checks that nobody was notified, which works because no edit comes before the bad
  // payloads.
  auto unchanged = [&] {
    EXPECT_EQ(count->AsInt()->GetValue(), 1);
    EXPECT_FLOAT_EQ(speed->AsFloat()->GetValue(), 1.0f);
    EXPECT_TRUE(on->AsBool()->GetValue());
    EXPECT_EQ(title->AsString()->GetValue(), "abc");
    EXPECT_TRUE(mPage->m_changed.empty());
  };
  for (const Case& c : cases) {
    // Every truncation, each in a buffer of exactly its size.
    for (size_t n = 0; n < c.full.size(); ++n) {
      // The copy has no spare bytes that belong to the payload, so a read past the given size
      // cannot pick up the rest of it unnoticed. The empty cut is passed as a null pointer with
      // size 0.
      std::vector<unsigned char> cut(c.full.begin(), c.full.begin() + static_cast<long>(n));
      mPage->ApplyUndoRedo(c.key, n ? cut.data() : nullptr, static_cast<int>(n));
    }
    unchanged();
  }
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The sizes run
  // from 1 to 40 and the keys from -1 to 10.
  std::mt19937 random(84);
  for (int round = 0; round < 400; ++round) {
    std::vector<unsigned char> noise(1 + random() % 40);
    for (unsigned char& b : noise) b = static_cast<unsigned char>(random());
    const int key = static_cast<int>(random() % 12) - 1;
    mPage->ApplyUndoRedo(key, noise.data(), static_cast<int>(noise.size()));
  }
  unchanged();
  // Keys past the last row and rows of other value types.
  const std::vector<unsigned char> full = Concat(IntBytes(5), TextBytes("Count"));
  mPage->ApplyUndoRedo(1000, full.data(), static_cast<int>(full.size()));
  mPage->ApplyUndoRedo(colourKey, full.data(), static_cast<int>(full.size()));
  unchanged();
  // The untouched payload does apply.
  mPage->ApplyUndoRedo(countKey, full.data(), static_cast<int>(full.size()));
  EXPECT_EQ(count->AsInt()->GetValue(), 5);
}

// ---- Array rows ----

// An element row shows its rows' values, as a row composed from the start
// shows the same rows, and again once one of them changes.
TEST_F(PropertyGridEditGui, ElementRowsComposeTheirRowsValues) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 2);
  items->GetElement(1)->FindProperty("Pos")->SetValueString("1.5, 2, 3");
  Build(items);
  // "Like" is built as a composed row from the same properties in the same order, which gives the
  // text to compare with without writing down the toolkit's format.
  ASSERT_NE(mPage->AppendComposedRow("Like"), nullptr);
  for (CBaseProperty* child : items->GetElement(1)->GetProperties()) Build(child, "Like");
  wxPGProperty* element = mPage->GetPropertyByName("Items.2");
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->HasFlag(wxPG_PROP_COMPOSED_VALUE));
  EXPECT_EQ(element->GetValueAsString(), mPage->GetPropertyByName("Like")->GetValueAsString());
  EXPECT_NE(element->GetValueAsString(), mPage->GetPropertyByName("Items.1")->GetValueAsString());
  EXPECT_TRUE(element->GetValueAsString().Contains("20"));

  // The row pointer from before the refresh is used again, so the refresh has to update the
  // existing element row. The position 1.5, 2, 3 contains neither "20" nor "99", so these can come
  // from the speed alone.
  items->GetElement(1)->FindProperty("Speed")->SetValueString("99");
  mPage->RefreshGridProperty(items, "");
  EXPECT_TRUE(element->GetValueAsString().Contains("99"));
  EXPECT_FALSE(element->GetValueAsString().Contains("20"));
}

TEST_F(PropertyGridEditGui, ArrayRowsShowTheirElements) {
  AddPage();
  Build(MakeArray("Empty", 0));
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Empty"), 0);
  EXPECT_TRUE(ChildNames("Empty").empty());

  CArrayProperty* items = MakeArray("Items", 3, "ARRAY_LABELS(a;b)");
  Build(items);
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"a", "b", "a_3"}));
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.b.Speed"), 20);
  EXPECT_DOUBLE_EQ(mPage->GetPropertyValueAsDouble("Items.a_3.Pos.z"), 0.0);

  // Locked arrays disable every element row, also rows added later.
  CArrayProperty* fixed = MakeArray("Fixed", 2, "READONLY");
  // Being global locks an array just as READONLY does. The lock reaches down to the vector
  // components, as "Global.1.Pos.x" shows.
  CArrayProperty* global = MakeArray("Global", 1);
  global->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  Build(fixed);
  Build(global);
  fixed->AddElement();
  mPage->RefreshGridProperty(fixed, "");
  EXPECT_EQ(ChildNames("Fixed").size(), 3u);
  for (const char* name : {"Fixed.1", "Fixed.2", "Fixed.3", "Global.1", "Fixed.3.Speed", "Global.1.Pos.x"})
    EXPECT_FALSE(mPage->GetPropertyByName(name)->IsEnabled()) << name;
  EXPECT_TRUE(mPage->GetPropertyByName("Items.a")->IsEnabled());

  mPage->Expand("Items");
  mPage->Expand("Items.a");
  mPage->Expand("Items.b");
  mPage->Expand("Items.a_3");
  // An element row, not a number row (see ARefusedMoveStillReportsAndRefreshes).
  mManager->SelectProperty("Items.b");
  SaveScreenshot(mFrame, "PropertyGridEditGui.png");
}

TEST_F(PropertyGridEditGui, ComponentsEditorShowsTheElementDefinitionOnce) {
  // The flag is set before the rows are built. The array's row then has the members of the element
  // definition as direct children, the same for three elements as for none.
  AddPage()->m_templateEditor = true;
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"Speed", "Pos"}));
  CArrayProperty* none = MakeArray("None", 0);
  Build(none);
  EXPECT_EQ(ChildNames("None"), (std::vector<wxString>{"Speed", "Pos"}));
}

TEST_F(PropertyGridEditGui, RefreshReplaysInsertionsAndRenamesTheRows) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  // An insertion goes after the given index: 10, 20, 30 becomes 10, 0, 20, 30, and the new element
  // is then set to 15. The second one goes behind index 3, the end. Both are replayed in one
  // refresh and the rows are renumbered from 1 to 5.
  items->InsertElement(0);  // a new element at 1
  items->GetElement(1)->FindProperty("Speed")->SetValueString("15");
  items->InsertElement(3);  // and one at 4
  mPage->RefreshGridProperty(items, "");
  EXPECT_EQ(Errors("More than one array changes!"), 0);
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"1", "2", "3", "4", "5"}));
  const int speeds[] = {10, 15, 20, 30, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(mPage->GetPropertyValueAsInt(wxString::Format("Items.%d.Speed", i + 1)), speeds[i]) << i;
  EXPECT_TRUE(items->GetChanges().empty());
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items"), 5);
}

TEST_F(PropertyGridEditGui, RefreshWithARemovalThenAnInsertionLogsOnceAndSkipsRenaming) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  // Removing the first element leaves the rows "2" and "3". The insertion after index 1 makes a
  // third element, whose row is named "3" by its position. As renaming is skipped, two rows now
  // share that name.
  items->RemoveElement(0);
  items->InsertElement(1);
  mPage->RefreshGridProperty(items, "");
  EXPECT_EQ(Errors("More than one array changes!"), 1);
  // Both applied; the rows keep the names they had, the new one its own.
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"2", "3", "3"}));
  EXPECT_TRUE(items->GetChanges().empty());
  EXPECT_TRUE(items->GetRemovedElements().empty());
}

TEST_F(PropertyGridEditGui, MovingAnElementUpReplacesTheRowsAround) {
  struct Case {
    const char* flags;
    std::vector<wxString> names;
  } cases[] = {
      {"", {"1", "2", "3"}},
      // With ARRAY_LABELS no existing row is renamed: the moved row keeps c.
      {"ARRAY_LABELS(a;b;c)", {"a", "c", "c"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    AddPage();
    const wxString name = wxString::Format("Items%d", n++);
    CArrayProperty* items = MakeArray(name, 3, c.flags);
    Build(items);
    // Kept to show further down that the refresh moves this very row up and does not build a new
    // one in its place.
    wxPGProperty* moved = mPage->GetPropertyByName(name)->Item(2);
    items->MoveElementUp(2);
    mPage->RefreshGridProperty(items, "");
    wxPGProperty* row = mPage->GetPropertyByName(name);
    ASSERT_EQ(row->GetChildCount(), 3u) << c.flags;
    EXPECT_EQ(row->Item(1), moved) << c.flags;
    EXPECT_EQ(ChildNames(name), c.names) << c.flags;
    // With labels two rows are called "c", so looking values up by name would not tell them apart.
    if (c.flags[0]) continue;
    // The rows show the elements by name: 30 moved up to 2, 20 down to 3.
    EXPECT_EQ(mPage->GetPropertyValueAsInt(name + ".2.Speed"), 30);
    EXPECT_EQ(mPage->GetPropertyValueAsInt(name + ".3.Speed"), 20);
  }
}

TEST_F(PropertyGridEditGui, RefreshRecordsOutsideTheRowsAreSkippedAndTheRowsFollowTheArray) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 2);
  Build(items);
  // The rows have lost their children (as after an undo of the count).
  wxPGProperty* row = mPage->GetPropertyByName("Items");
  // Deleted from the back, so that index 0 still means the first row. The removal recorded next
  // refers to row 1, which no longer exists and has to be skipped; the refresh then adds a row for
  // the element that is left.
  mPage->DeleteProperty(row->Item(1));
  mPage->DeleteProperty(row->Item(0));
  items->RemoveElement(1);
  mPage->RefreshGridProperty(items, "");
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"1"}));
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.1.Speed"), 10);
}

// ---- Element menu and commands ----

TEST_F(PropertyGridEditGui, ElementMenuEnablesMovesByPosition) {
  // The only element counts as the first, so its Down command stays enabled although it has
  // nowhere to go. The array row itself, vector components and rows inside an element get no menu.
  AddPage();
  Build(MakeArray("One", 1));
  Build(MakeArray("Items", 3));
  Build(Make("Pos", "vector3d", "1, 2, 3"));
  struct Case {
    const char* row;
    bool menu, up, down;
  } cases[] = {
      {"One.1", true, false, true},           {"Items.1", true, false, true}, {"Items.2", true, true, true},
      {"Items.3", true, true, false},         {"Items", false, false, false}, {"Pos.y", false, false, false},
      {"Items.2.Speed", false, false, false},
  };
  for (const Case& c : cases) {
    // The caller owns the menu, so the smart pointer deletes it after each case. Null means that
    // the row is not an array element.
    std::unique_ptr<wxMenu> menu(mPage->CreateArrayElementMenu(mPage->GetPropertyByName(c.row)));
    ASSERT_EQ(menu != nullptr, c.menu) << c.row;
    if (!menu) continue;
    const int ids[] = {6329, 6330, wxID_SEPARATOR, 6331, 6332, wxID_SEPARATOR, 6333};
    const char* texts[] = {"Move &Up", "Move D&own", "", "&Clone", "&Insert", "", "&Delete"};
    ASSERT_EQ(menu->GetMenuItemCount(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      wxMenuItem* item = menu->FindItemByPosition(i);
      if (ids[i] == wxID_SEPARATOR) {
        EXPECT_TRUE(item->IsSeparator());
        continue;
      }
      EXPECT_EQ(item->GetId(), ids[i]);
      EXPECT_EQ(item->GetItemLabel(), texts[i]);
      EXPECT_TRUE(item->GetHelp().empty());
    }
    EXPECT_EQ(menu->IsEnabled(6329), c.up) << c.row;
    EXPECT_EQ(menu->IsEnabled(6330), c.down) << c.row;
    EXPECT_TRUE(menu->IsEnabled(6331) && menu->IsEnabled(6332) && menu->IsEnabled(6333)) << c.row;
  }
}

TEST_F(PropertyGridEditGui, ElementCommandsReshapeTheArrayAndItsRows) {
  AddPage();
  CArrayProperty* items = MakeArray("Items", 3);
  Build(items);
  Select("Items.1");
  // The clone goes right behind its original, so the speeds 10, 20, 30 become 10, 10, 20, 30.
  mPage->OnCloneElement();
  ASSERT_EQ(items->GetElementCount(), 4);
  EXPECT_EQ(items->GetElement(1)->FindProperty("Speed")->AsInt()->GetValue(), 10);
  EXPECT_EQ(items->GetElement(2)->FindProperty("Speed")->AsInt()->GetValue(), 20);
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"1", "2", "3", "4"}));
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.2.Speed"), 10);

  Select("Items.4");
  // The new element goes after the selected last one, with the definition's speed of 0: 10, 10,
  // 20, 30, 0.
  mPage->OnInsertElement();
  ASSERT_EQ(items->GetElementCount(), 5);
  EXPECT_EQ(items->GetElement(4)->FindProperty("Speed")->AsInt()->GetValue(), 0);
  EXPECT_EQ(ChildNames("Items").size(), 5u);

  Select("Items.2");
  // Swaps the second and third elements, giving 10, 20, 10, 30, 0. The rows are renumbered, so
  // "Items.3" now shows the moved 10.
  mPage->OnMoveElementDown();
  EXPECT_EQ(items->GetElement(2)->FindProperty("Speed")->AsInt()->GetValue(), 10);
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.3.Speed"), 10);
  EXPECT_EQ(mPage->GetPropertyValueAsInt("Items.2.Speed"), 20);
  EXPECT_EQ(ChildNames("Items"), (std::vector<wxString>{"1", "2", "3", "4", "5"}));
  // One notification for each of the three commands, with the array and not the element as the
  // changed property.
  EXPECT_EQ(mPage->m_changed, (std::vector<CBaseProperty*>{items, items, items}));

  // Delete on the only element leaves an empty array.
  CArrayProperty* one = MakeArray("One", 1);
  Build(one);
  Select("One.1");
  mPage->OnDeleteElement();
  EXPECT_EQ(one->GetElementCount(), 0);
  EXPECT_TRUE(ChildNames("One").empty());
  EXPECT_EQ(mPage->GetPropertyValueAsInt("One"), 0);
}

TEST_F(PropertyGridEditGui, ARefusedMoveStillReportsAndRefreshes) {
  AddPage();
  CArrayProperty* one = MakeArray("One", 1);
  Build(one);
  mPage->OnDeleteElement();  // nothing selected yet
  EXPECT_EQ(one->GetElementCount(), 1);
  EXPECT_TRUE(mPage->m_changed.empty());
  Select("One.1");
  // The only element cannot move, yet the array is reported as changed once and its row is still
  // there under its name.
  mPage->OnMoveElementDown();
  EXPECT_EQ(one->GetElementCount(), 1);
  EXPECT_EQ(mPage->m_changed, std::vector<CBaseProperty*>{one});
  EXPECT_EQ(ChildNames("One"), std::vector<wxString>{"1"});
  // Without an element row selected the commands do nothing. (Number rows
  // are not selected here: the toolkit keeps their validator across
  // restarts, and a later test would find it stale.)
  mPage->m_changed.clear();
  Select("One.1.Pos");
  mPage->OnDeleteElement();
  EXPECT_EQ(one->GetElementCount(), 1);
  EXPECT_TRUE(mPage->m_changed.empty());
}

// A key event that is not skipped goes no further. The C key is held back in both cases and also
// with Ctrl or Shift, while arrows, D and Ctrl+V are passed on.
TEST_F(PropertyGridEditGui, TheCKeyIsSwallowedAndOtherKeysGoOn) {
  AddPage();
  struct Case {
    int code;
    bool ctrl, shift;
    bool passes;
  } cases[] = {
      {'C', false, false, false}, {'c', false, false, false},   {'C', true, false, false},
      {'c', false, true, false},  {WXK_UP, false, false, true}, {WXK_DOWN, false, false, true},
      {'D', false, false, true},  {'v', true, false, true},
  };
  for (const Case& c : cases) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = c.code;
    key.SetControlDown(c.ctrl);
    key.SetShiftDown(c.shift);
    // Starts each event as not skipped, so that a skip seen afterwards comes from the handler.
    key.Skip(false);
    mPage->OnPropertyGridKeyDown(key);
    EXPECT_EQ(key.GetSkipped(), c.passes) << c.code;
  }
}

}  // namespace
