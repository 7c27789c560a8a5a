// What ties properties together: choice lists taken from the array that
// encloses a property or from the game-objects manager's templates, built-in
// marks carried into array elements, and copies of containers that stay
// linked to the definitions of their properties.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "buildPaths.h"
#include "scopedStringTable.h"

namespace {

using PropertyPtr = std::unique_ptr<CBaseProperty>;
using Labels = std::vector<wxString>;

std::string LinkText(const CBaseProperty& property) {
  wxString out;
  property.GetValueString(out);
  return out.utf8_string();
}

CBaseProperty* Make(const char* name, const char* type, const char* value, const char* flags) {
  return CreateProperty(name, type, value, flags, "", "", "");
}

// Every property of every element, at any depth.
void CollectElementProperties(const CBaseProperty& property, std::vector<const CBaseProperty*>& out) {
  for (const CPropertiesContainer* element : property.GetElements()) {
    for (const CBaseProperty* inner : element->GetProperties()) {
      out.push_back(inner);
      CollectElementProperties(*inner, out);
    }
  }
}

// Waves (ARRAY_LABELS(Wave;Second;Third)) of elements "Wave", each holding a
// text Source and an array Spawns (ARRAY_LABELS(Spawn;Corner)) of elements
// "Spawn". Further properties go into the element templates before the arrays
// are sized.
class PropertyLinks : public testing::Test {
 protected:
  void SetUp() override {
    m_pSpawn = new CPropertiesContainer("Spawn");
    m_pSpawn->AddProperty(Make("Delay", "float", "1", ""));
    m_pWave = new CPropertiesContainer("Wave");
    m_pWave->AddProperty(Make("Source", "string", "", ""));
    CBaseProperty* pSpawns = Make("Spawns", "array", "0", "ARRAY_LABELS(Spawn;Corner)");
    pSpawns->SetElementTemplate(m_pSpawn);
    m_pWave->AddProperty(pSpawns);
    m_waves.reset(Make("Waves", "array", "0", "ARRAY_LABELS(Wave;Second;Third)"));
    m_waves->SetElementTemplate(m_pWave);
  }
  void TearDown() override {
    m_waves.reset();
    delete m_pWave;
    delete m_pSpawn;
  }

  CArrayProperty* Waves() { return m_waves->AsArrayProperty(); }
  // Sizes Waves and the Spawns of its template, so every wave has `spawns`.
  void Build(int waves, int spawns) {
    CArrayProperty* pSpawns = m_pWave->GetArrayProperty("Spawns");
    ASSERT_NE(pSpawns, nullptr);
    ASSERT_TRUE(pSpawns->SetValueString(wxString::Format("%d", spawns)));
    ASSERT_TRUE(Waves()->SetValueString(wxString::Format("%d", waves)));
  }
  CPropertiesContainer* Wave(int i) { return Waves()->GetElement(i); }
  CPropertiesContainer* Spawn(int wave, int i) {
    return Wave(wave)->GetArrayProperty("Spawns")->GetElement(i);
  }

  // Every test starts from empty categories.
  lanthorn::test::ScopedStringTable m_texts;
  CLogManager m_log;
  CPropertiesContainer* m_pSpawn = nullptr;
  CPropertiesContainer* m_pWave = nullptr;
  PropertyPtr m_waves;
};

// ---------------------------------------------------------------------------
// Choice lists from the enclosing array

struct SChoiceCase {
  const char* type;
  const char* value;
  const char* flags;
  const char* source;  // the text of the wave's Source property
  Labels choices;      // expected list; {"keep"} when it is left unchanged
  const char* after;   // the property's value afterwards
};

std::ostream& operator<<(std::ostream& out, const SChoiceCase& c) {
  return out << c.type << " '" << c.value << "' [" << c.flags << "] source '" << c.source << "'";
}

const Labels kWaveLabels = {"Wave", "Second", "Third"};
const Labels kUnchanged = {"keep"};

class PropertyLinksChoices : public PropertyLinks, public testing::WithParamInterface<SChoiceCase> {};

TEST_P(PropertyLinksChoices, ComeFromTheEnclosingArrayWithTheSameKey) {
  const SChoiceCase& c = GetParam();
  m_pWave->FindPropertyByName("Source")->SetValueString(c.source);
  m_pWave->AddProperty(Make("Pick", c.type, c.value, c.flags));
  Build(1, 0);
  CBaseProperty* pPick = Wave(0)->FindPropertyByName("Pick");
  ASSERT_NE(pPick, nullptr);

  Labels out = kUnchanged;
  pPick->GetArrayLabelChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, c.choices);
  EXPECT_EQ(LinkText(*pPick), c.after);
  // The list is a copy: the array's own labels stay as they were.
  EXPECT_EQ(Waves()->GetLabels(), kWaveLabels);
}

INSTANTIATE_TEST_SUITE_P(
    PropertyLinks, PropertyLinksChoices,
    testing::Values(
        // An enumeration fits its value to the list: a number picks that entry
        // (entry 0 outside the list), a listed text stays, any other text
        // becomes the first entry.
        SChoiceCase{"enum", "2", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "Third"},
        SChoiceCase{"enum", "7", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "Wave"},
        SChoiceCase{"enum", "-1", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "Wave"},
        SChoiceCase{"enum", "Second", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "Second"},
        SChoiceCase{"enum", "Gone", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "Wave"},
        // Other kinds take the list and keep their value.
        SChoiceCase{"string", "free", "LIST, ARRAY_LABELS(Wave)", "", kWaveLabels, "free"},
        // A linked property with no template named searches upwards as well.
        SChoiceCase{"enum", "1", "LIST, ARRAY_LABELS(Wave), OBJECT_PROP(Source)", "", kWaveLabels, "Second"},
        // No choices: a template named elsewhere (none is known), a missing
        // linked property, a missing flag, an empty key, a key no enclosing
        // array carries.
        SChoiceCase{"enum", "1", "LIST, ARRAY_LABELS(Wave), OBJECT_PROP(Source)", "Crate", kUnchanged, "1"},
        SChoiceCase{"enum", "1", "LIST, ARRAY_LABELS(Wave), OBJECT_PROP(Missing)", "", kUnchanged, "1"},
        SChoiceCase{"enum", "1", "ARRAY_LABELS(Wave)", "", kUnchanged, "1"},
        SChoiceCase{"enum", "1", "LIST, LABELS(Wave)", "", kUnchanged, "1"},
        SChoiceCase{"enum", "1", "LIST, ARRAY_LABELS()", "", kUnchanged, "1"},
        SChoiceCase{"enum", "1", "LIST, ARRAY_LABELS(Spawn)", "", kUnchanged, "1"}));

TEST_F(PropertyLinks, ChoicesSkipNestedArraysWithAnotherKey) {
  m_pSpawn->AddProperty(Make("Wave", "enum", "1", "LIST, ARRAY_LABELS(Wave)"));
  m_pSpawn->AddProperty(Make("Corner", "enum", "Nowhere", "LIST, ARRAY_LABELS(Spawn)"));
  Build(2, 1);
  CPropertiesContainer* pSpawn = Spawn(1, 0);

  // Through the spawn array (another key) up to the wave array.
  Labels out;
  CBaseProperty* pWave = pSpawn->FindPropertyByName("Wave");
  pWave->GetListChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, kWaveLabels);
  EXPECT_EQ(LinkText(*pWave), "Second");

  // The nearest array with the key wins.
  CBaseProperty* pCorner = pSpawn->FindPropertyByName("Corner");
  pCorner->GetListChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, (Labels{"Spawn", "Corner"}));
  EXPECT_EQ(LinkText(*pCorner), "Spawn");
}

TEST_F(PropertyLinks, ChoicesNeedAnEnclosingArray) {
  // The definition in the element template belongs to no array.
  m_pSpawn->AddProperty(Make("Wave", "enum", "1", "LIST, ARRAY_LABELS(Wave)"));
  Labels out = kUnchanged;
  m_pSpawn->FindPropertyByName("Wave")->GetArrayLabelChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, kUnchanged);

  PropertyPtr loose(Make("Loose", "enum", "1", "LIST, ARRAY_LABELS(Wave)"));
  loose->GetArrayLabelChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, kUnchanged);
  EXPECT_EQ(LinkText(*loose), "1");
}

// ---------------------------------------------------------------------------
// Built-in marks over array elements

TEST_F(PropertyLinks, MarkBuiltinReachesEveryElementAtAnyDepth) {
  m_pSpawn->FindPropertyByName("Delay")->SetFlags(uint32_t(SYNC_RADIUS), uint32_t(SYNC_FOG >> 32));
  Build(2, 2);
  std::vector<const CBaseProperty*> inner;
  CollectElementProperties(*Waves(), inner);
  ASSERT_EQ(inner.size(), 2u * (2 + 2));  // per wave: Source, Spawns, two Delays
  for (const CBaseProperty* p : inner) EXPECT_FALSE(p->HasSync(SYNC_BUILTIN)) << p->GetName();

  Waves()->MarkBuiltin();
  EXPECT_TRUE(Waves()->HasSync(SYNC_BUILTIN));
  for (const CBaseProperty* p : inner) EXPECT_TRUE(p->HasSync(SYNC_BUILTIN)) << p->GetName();
  // Other bits stay.
  const CBaseProperty* pDelay = Spawn(1, 1)->GetProperties()[0];
  EXPECT_EQ(pDelay->GetSyncFlags(), SYNC_RADIUS | SYNC_FOG | SYNC_BUILTIN);

  // The library's element templates are not the array's to mark.
  for (const CPropertiesContainer* tmpl : {m_pWave, m_pSpawn}) {
    for (const CBaseProperty* p : tmpl->GetProperties())
      EXPECT_FALSE(p->HasSync(SYNC_BUILTIN)) << p->GetName();
  }

  // A property that is not an array marks only itself.
  PropertyPtr plain(Make("Plain", "int", "1", ""));
  plain->MarkBuiltin();
  EXPECT_EQ(plain->GetSyncFlags(), SYNC_BUILTIN);
}

TEST_F(PropertyLinks, ElementsLaterAddedToABuiltinArrayAreBuiltin) {
  Build(1, 1);
  Waves()->MarkBuiltin();
  Waves()->AddElement();
  EXPECT_EQ(Waves()->InsertElement(-1), 0);
  EXPECT_EQ(Waves()->CloneElement(0), 1);
  ASSERT_TRUE(Waves()->SetValueString("5"));
  // A nested array of a new element grows built-in elements as well.
  Wave(4)->GetArrayProperty("Spawns")->AddElement();

  std::vector<const CBaseProperty*> inner;
  CollectElementProperties(*Waves(), inner);
  ASSERT_EQ(inner.size(), 5u * 3 + 1);
  for (const CBaseProperty* p : inner) EXPECT_TRUE(p->HasSync(SYNC_BUILTIN)) << p->GetName();

  // Copies of a built-in array, linked or not, are built-in throughout.
  for (bool link : {false, true}) {
    PropertyPtr copy(CloneProperty(PROPERTY_ARRAY, Waves(), link));
    std::vector<const CBaseProperty*> copied;
    CollectElementProperties(*copy, copied);
    EXPECT_EQ(copied.size(), inner.size());
    for (const CBaseProperty* p : copied) EXPECT_TRUE(p->HasSync(SYNC_BUILTIN)) << p->GetName();
  }
}

// ---------------------------------------------------------------------------
// Copies of containers with linked properties

TEST_F(PropertyLinks, ContainerCopyStaysLinkedToTheDefinitions) {
  // The component's definitions, as the components library holds them.
  CPropertiesContainer library("Mover");
  library.AddProperty(CreateProperty("Speed", "float", "2", "READONLY", "m/s", "How fast", ""));
  Build(0, 1);
  CBaseProperty* pWavesDef = CloneProperty(PROPERTY_ARRAY, Waves(), false);
  pWavesDef->SetComponentName("Mover");
  library.AddProperty(pWavesDef);
  const CBaseProperty* pSpeedDef = library.GetProperties()[0];

  // A template's component: linked copies, with values of its own.
  CPropertiesContainer component("Mover");
  for (const CBaseProperty* def : library.GetProperties())
    component.AddProperty(ClonePropertyForComponent(def, "Mover", true));
  component.FindProperty("Speed")->SetValueString("5");
  component.GetArrayProperty("Waves")->SetValueString("2");

  // A level object's copy of it, and a copy of that copy.
  CPropertiesContainer object(component);
  CPropertiesContainer again(object);
  for (const CPropertiesContainer* copy : {&object, &again}) {
    ASSERT_EQ(copy->GetProperties().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const CBaseProperty* p = copy->GetProperties()[i];
      EXPECT_NE(p, component.GetProperties()[i]);
      EXPECT_EQ(p->GetTemplateProperty(), library.GetProperties()[i]);  // the root, not the copy
      EXPECT_EQ(p->GetOwner(), copy);
      EXPECT_EQ(p->GetComponentName(), "Mover");
      EXPECT_EQ(p->GetOwnNameId(), kNoStringId);  // linked copies carry no name of their own
    }
    const CBaseProperty* pSpeed = copy->FindProperty("Speed");
    ASSERT_NE(pSpeed, nullptr);
    EXPECT_EQ(pSpeed->GetUnit(), "m/s");
    EXPECT_EQ(pSpeed->GetDescription(), "How fast");
    EXPECT_TRUE(pSpeed->IsReadOnly());
    EXPECT_EQ(LinkText(*pSpeed), "5.000");

    // The elements are deep copies owned by the copied array.
    CArrayProperty* pWaves = copy->GetArrayProperty("Waves");
    ASSERT_NE(pWaves, nullptr);
    ASSERT_EQ(pWaves->GetElementCount(), 2);
    EXPECT_EQ(pWaves->GetElementTemplate(), m_pWave);
    for (int i = 0; i < 2; ++i) {
      CPropertiesContainer* pElement = pWaves->GetElement(i);
      EXPECT_NE(pElement, component.GetArrayProperty("Waves")->GetElement(i));
      EXPECT_EQ(pElement->GetOwner(), pWaves);
      EXPECT_EQ(pElement->GetArrayProperty("Spawns")->GetElement(0)->GetOwner(),
                pElement->GetArrayProperty("Spawns"));
    }
  }

  // Texts follow the definition; values stay each copy's own.
  library.GetProperties()[0]->SetName("Velocity");
  EXPECT_EQ(object.FindProperty("Velocity"), object.GetProperties()[0]);
  EXPECT_EQ(object.FindProperty("Speed"), nullptr);
  object.GetProperties()[0]->SetValueString("9");
  EXPECT_EQ(LinkText(*component.GetProperties()[0]), "5.000");
  EXPECT_EQ(LinkText(*pSpeedDef), "2.000");
}

TEST_F(PropertyLinks, RecordOfALinkedContainerReadsBackUnlinked) {
  CPropertiesContainer library("Mover");
  library.AddProperty(CreateProperty("Speed", "float", "2", "", "m/s", "How fast", ""));
  CPropertiesContainer component("Mover");
  component.AddProperty(ClonePropertyForComponent(library.GetProperties()[0], "Mover", true));
  component.GetProperties()[0]->SetValueString("5");

  CMemoryStream record(256);
  component.Serialize(record);
  record.Seek(0);
  CPropertiesContainer read;
  ASSERT_TRUE(read.Deserialize(record));
  const CBaseProperty* pSpeed = read.FindProperty("Speed");
  ASSERT_NE(pSpeed, nullptr);
  EXPECT_EQ(pSpeed->GetTemplateProperty(), nullptr);
  EXPECT_EQ(pSpeed->GetDescription(), "How fast");
  EXPECT_TRUE(pSpeed->GetUnit().empty());
  EXPECT_EQ(LinkText(*pSpeed), "5.000");
}

// ---------------------------------------------------------------------------
// Choice lists from the game-objects manager's templates

namespace fs = std::filesystem;

const fs::path kChoiceSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

// The harbour sample's libraries, read from the checkout (nothing is written).
class PropertyTemplateChoices : public testing::Test {
 protected:
  void SetUp() override {
    m_log.EnableConsole(false);
    SLibraryFiles files;
    files.solutionFolder = wxString::FromUTF8((kChoiceSamples / "libraries").string());
    files.builtinFolder = wxString::FromUTF8(kChoiceSamples.string());
    files.componentsFiles = {"harbour_components.xml"};
    files.templatesFiles = {"harbour_objects.xml"};
    m_objects.SetLibraryFiles(files);
    ASSERT_TRUE(m_objects.LoadComponents());
    m_objects.LoadObjectTemplates(0);
    m_objects.FinishTemplatesLoad();
    ASSERT_NE(m_objects.FindTemplate("Guard"), nullptr);
  }

  lanthorn::test::ScopedStringTable m_texts;
  CLogManager m_log;
  CGameObjectsManager m_objects;
};

struct STemplateChoiceCase {
  const char* name;
  const char* flags;
  const char* source;  // the text of the Source property beside the property
  Labels choices;      // {"keep"}: the list is left as it was
};

std::ostream& operator<<(std::ostream& out, const STemplateChoiceCase& c) { return out << c.name; }

const Labels kEveryHarbourTemplate = {
    "AlarmStates", "BakedCrate",  "BakedQuay",        "Barrel",      "CargoStack",   "CoverPoint",
    "Crate",       "FogHorn",     "Ground",           "Guard",       "GuardStates",  "HarbourCinematic",
    "HarbourRoot", "IrradianceVolume", "Lantern",     "Lighthouse",  "Merchant",     "PatrolPoint",
    "PatrolStates", "Quay",       "Seagull",          "Ship",        "Trigger"};

class PropertyTemplateChoiceRows : public PropertyTemplateChoices,
                                   public testing::WithParamInterface<STemplateChoiceCase> {};

TEST_P(PropertyTemplateChoiceRows, ListTheManagersTemplates) {
  const STemplateChoiceCase& c = GetParam();
  // The guard's patrol stops label the elements of its array.
  CGameObjectTemplate* guard = m_objects.FindTemplate("Guard");
  CBaseProperty* patrol = guard->FindProperty("Patrol", "Behaviour");
  ASSERT_NE(patrol, nullptr);
  patrol->SetLabels({"Gate", "Lighthouse"});

  CPropertiesContainer owner("Picker");
  owner.AddProperty(Make("Source", "string", c.source, ""));
  owner.AddProperty(Make("Pick", "string", "", c.flags));
  Labels out = kUnchanged;
  owner.FindPropertyByName("Pick")->GetListChoices(out, nullptr, nullptr);
  EXPECT_EQ(out, c.choices);
}

INSTANTIATE_TEST_SUITE_P(
    Harbour, PropertyTemplateChoiceRows,
    testing::Values(
        // Every template in name order, without an empty entry, in any case of "ALL".
        STemplateChoiceCase{"All", "OBJECT_LIST(ALL)", "", kEveryHarbourTemplate},
        STemplateChoiceCase{"AllInLowerCase", "OBJECT_LIST(all)", "", kEveryHarbourTemplate},
        // A group's templates in name order, then the empty choice.
        STemplateChoiceCase{"Group", "OBJECT_LIST(Cargo)", "", {"Barrel", "CargoStack", "Crate", ""}},
        STemplateChoiceCase{"OtherGroup", "OBJECT_LIST(Lights)", "", {"Lantern", "Lighthouse", ""}},
        STemplateChoiceCase{"UnknownGroup", "OBJECT_LIST(Nowhere)", "", {""}},
        // A template's name picks that template alone.
        STemplateChoiceCase{"TemplateName", "OBJECT_LIST(Crate)", "", {"Crate", ""}},
        // The labels of the array of the template the linked property names.
        STemplateChoiceCase{"ReferencedArray",
                            "LIST, ARRAY_LABELS(Stop), OBJECT_PROP(Source)",
                            "Guard",
                            {"Gate", "Lighthouse"}},
        STemplateChoiceCase{"ReferencedWithoutArray", "LIST, ARRAY_LABELS(Stop), OBJECT_PROP(Source)",
                            "Crate", kUnchanged},
        STemplateChoiceCase{"ReferencedUnknown", "LIST, ARRAY_LABELS(Stop), OBJECT_PROP(Source)", "Nobody",
                            kUnchanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertyTemplateChoices, AnEnumerationTakesAnEntryOfTheReferencedArray) {
  m_objects.FindTemplate("Guard")->FindProperty("Patrol", "Behaviour")->SetLabels({"Gate", "Lighthouse"});
  CPropertiesContainer owner("Picker");
  owner.AddProperty(Make("Source", "string", "Guard", ""));
  owner.AddProperty(Make("Stop", "enum", "1", "LIST, ARRAY_LABELS(Stop), OBJECT_PROP(Source)"));
  Labels out;
  owner.FindPropertyByName("Stop")->GetListChoices(out, nullptr, nullptr);
  EXPECT_EQ(LinkText(*owner.FindPropertyByName("Stop")), "Lighthouse");
}

TEST(PropertyTemplateChoicesLarge, TenThousandTemplatesComeInNameOrder) {
  lanthorn::test::ScopedStringTable texts;
  CLogManager log;
  log.EnableConsole(false);
  CGameObjectsManager objects;
  // Entered backwards: the list follows the names, not the order of entry.
  for (int i = 9999; i >= 0; --i)
    objects.AddTemplate(new CGameObjectTemplate(wxString::Format("T%05d", i), ""));
  PropertyPtr all(Make("Pick", "string", "", "OBJECT_LIST(ALL)"));
  Labels out = kUnchanged;
  all->GetListChoices(out, nullptr, nullptr);
  ASSERT_EQ(out.size(), 10000u);
  for (int i = 0; i < 10000; i += 997) EXPECT_EQ(out[static_cast<size_t>(i)], wxString::Format("T%05d", i));
  EXPECT_EQ(out.back(), "T09999");
  EXPECT_TRUE(log.GetEntries().empty());
}

}  // namespace
