// How level object properties reach the engine: one row per SYNC flag with
// its engine effect, built-in parts taking their own properties alone, batch
// runs, capsules, SINGULARITY flags, lights, materials and fog, selection
// marks and transform announcements, on the render device's scene over a
// recording null driver.
#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdline.h>

#include "Application.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/CapsuleSceneNode.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Utils/Utils.h"
#include "bdaeWriter.h"
#include "clipTableImage.h"
#include "levelObjectFixture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "support/recordingDriver.h"
#include "testSupport.h"

namespace {

namespace bdae = lanthorn::test::bdae;
using lanthorn::test::LevelObjectFixture;
using lanthorn::test::PARTS_COLLISION;
using lanthorn::test::PARTS_ID;
using lanthorn::test::PARTS_NONE;
using lanthorn::test::PARTS_TRANSFORM;
using orvane::core::quaternion;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CLightSceneNode;
using orvane::scene::ISceneNode;

// These two and the reciprocal of their difference make up the fog range that the scene holds when
// fog is switched off or when a range was refused, as the fog tests below expect. They must match
// the engine's own neutral values, since nothing here derives them.
constexpr float kNeutralNear = 10000000.0f;
constexpr float kNeutralFar = 100000000.0f;

bool Near(const vector3df& a, const vector3df& b) { return a.equals(b, 1e-5f); }

// Records the properties handed to it; owns the properties of its component.
class CRecordingPart : public IBuiltinObject {
 public:
  // The name is set at construction because GetBuiltinObject looks a part up by it, and because a
  // property finds its part through the same component name.
  explicit CRecordingPart(const wxString& component) : IBuiltinObject(0) { SetComponentName(component); }
  // Pointers are kept as they come, without copying, so that a test can check by identity that the
  // part got the very property SetPropertyValue returned.
  void OnPropertyChanged(CBaseProperty* property) override { seen.push_back(property); }
  std::vector<CBaseProperty*> seen;
};

// A batch run for as long as it lives: the application object of an export
// command line, in place of the toolkit's application (a level window's
// suite leaves one running for the process), which comes back at the end.
class CBatchRun {
 public:
  CBatchRun() : m_previous(wxApp::GetInstance()), m_app(std::make_unique<CMainApp>()) {
    char arg0[] = "lanthorn";
    char arg1[] = "-elvs";
    char* argv[] = {arg0, arg1, nullptr};
    wxCmdLineParser parser;
    parser.SetCmdLine(2, argv);
    // The order matters: OnInitCmdLine describes the switches to the parser, Parse then reads the
    // arguments against them, and OnCmdLineParsed takes the outcome into the application. Without
    // the last step the application would not learn that "-elvs" was given.
    m_app->OnInitCmdLine(parser);
    parser.Parse(false);
    m_app->OnCmdLineParsed(parser);
    // Code that asks wxWidgets for the running application must find this one, or it would not see
    // a batch run.
    wxApp::SetInstance(m_app.get());
  }
  ~CBatchRun() { wxApp::SetInstance(m_previous); }
  CBatchRun(const CBatchRun&) = delete;
  CBatchRun& operator=(const CBatchRun&) = delete;
  bool IsBatch() const { return m_app->IsBatchMode(); }

 private:
  // This member has to stay ahead of m_app. Members are initialised in declaration order, and the
  // wxApp constructor installs the new object as the current instance, so reading GetInstance
  // after m_app was made would give the batch application itself.
  wxAppConsole* m_previous;
  std::unique_ptr<CMainApp> m_app;
};

// Array element definitions the tests' templates point to. A base made
// before the fixture's library and ended after it: a template reads its
// arrays' definitions until its end, as the library's templates read the
// library's definitions.
class SyncElementDefinitions {
 protected:
  // Takes ownership and returns the same pointer, so a definition can be created, held and filled
  // in one go before it is handed to SetElementTemplate.
  CPropertiesContainer* HoldDefinition(CPropertiesContainer* definition) {
    m_definitions.emplace_back(definition);
    return definition;
  }

 private:
  std::vector<std::unique_ptr<CPropertiesContainer>> m_definitions;
};

// The order of the bases does the work here: SyncElementDefinitions comes first, so it is built
// before LevelObjectFixture and destroyed after it. Swapping them would free the element
// definitions while the fixture's templates could still read them.
class LevelObjectSyncTest : protected SyncElementDefinitions, public LevelObjectFixture {
 protected:
  // The initialisers lean on the declaration order below. m_argv has its value before m_device
  // takes it, and m_driver exists before m_scene is built on it.
  LevelObjectSyncTest()
      : m_device(1, m_argv),
        m_driver(new orvane::test::CSceneRecordingDriver()),
        m_scene(new CCustomSceneManager(m_driver, nullptr, new CEditorCuller())) {
    m_device.SetVideoDriver(m_driver);
    m_device.SetSceneManager(m_scene);
    m_driver->SceneManager = m_scene.get();
    // Fog settings are static in CLevelObject and outlive a test. They are reset here and again in
    // the destructor, otherwise a test that expects a neutral range could start with the range
    // left by the one before it.
    CLevelObject::ResetFog();
    mRoot = mLevel.CreateRoot();
  }
  ~LevelObjectSyncTest() override {
    // The objects' nodes leave the scene before the scene goes.
    mLevel.ClearLevel();
    CLevelObject::ResetFog();
    // The links are undone in the reverse order of the constructor: driver to scene, device to
    // scene, device to driver. This happens in the destructor's body, while the members are all
    // still alive.
    m_driver->SceneManager = nullptr;
    m_device.SetSceneManager(nullptr);
    m_device.SetVideoDriver(nullptr);
  }

  // Returns the property held by the library's template. An object works on a template of its own,
  // which is why two objects of one template can hold different values. To see what an object
  // holds, look the property up through its GetTemplate(). The returned pointer serves for setting
  // up the definition, such as a description or an element template, before objects are placed.
  static CBaseProperty* Add(CGameObjectTemplate* tmpl, const char* name, const char* type, const char* value,
                            const char* flags, const char* component = "") {
    CBaseProperty* property = CreateProperty(name, type, value, flags, "", "", "");
    property->SetComponentName(component);
    tmpl->AddProperty(property);
    return property;
  }

  // An object of the template in the level, shown by an empty node under the
  // scene root.
  CLevelObject* Place(CGameObjectTemplate* tmpl) {
    // The node joins the scene before the object receives it, and the smart pointer holds it until
    // the scene root has taken it. Objects made with CreateObject alone skip these steps, which
    // some tests use to supply a node of their own.
    CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
    orvane::scene::ISceneNodePtr node(new CEmptySceneNode());
    m_scene->getRootSceneNode()->addChild(node.get());
    object->SetSceneNode(node.get());
    return object;
  }

  const CCustomSceneManager::SFog& Fog() const { return m_scene->GetFog(0); }

 public:
  // For the rows' checks.
  bool WasLogged(const wxString& text) const { return Logged(SLogEntry::KIND_ERROR, text); }
  // The checks in kSyncCases are lambdas outside the class, so the protected Fog() is out of their
  // reach. This and WasLogged are their public way in.
  const CCustomSceneManager::SFog& SentFog() const { return Fog(); }

 private:
  struct SEngine {
    SEngine() { orvane::startEngine(); }
    ~SEngine() { orvane::stopEngine(); }
  };
  // Declared first among this class's members, so the engine starts before the device, driver and
  // scene are made and stops only after they are destroyed. Moving it below them would let them
  // outlive the engine.
  SEngine m_engine;
  lanthorn::test::ScopedTempDir m_folder{"lanthorn-level-sync"};
  // Built from the folder's path, so it must follow m_folder. It is therefore also destroyed
  // first, which ends its hold on the working directory before the temporary folder goes.
  lanthorn::test::ScopedWorkingDirectory m_workingDirectory{m_folder.path()};
  // Nine characters are the eight letters of the name plus the terminating zero. It is an array
  // and not a literal because argv entries are pointers to writable characters.
  char m_arg0[9] = "lanthorn";
  char* m_argv[2] = {m_arg0, nullptr};

 protected:
  // The device, driver and scene refer to one another, and the constructor relies on this order.
  // Destruction runs the other way: the scene pointer is released before the driver, and the
  // driver before the device.
  CMainOrvaneDevice m_device;
  orvane::test::CSceneRecordingDriverPtr m_driver;
  CCustomSceneManagerPtr m_scene;
  CLevelObject* mRoot = nullptr;
};

// ---- One row per SYNC flag ----

struct SSyncCase {
  // Used twice: as the name of the property and as the suffix of the generated test. GoogleTest
  // accepts only letters, digits and underscores there and needs the names to be distinct, so a
  // row's name must meet both conditions.
  const char* name;
  const char* type;
  const char* flags;
  // The text handed to SetPropertyValue, in the form of the property's type. A vector is
  // comma-separated and a bool is spelled out.
  const char* value;
  // Runs after the property was set and looks for the effect. An ASSERT inside it returns from the
  // lambda alone, not from the test body, which is enough because the call is the body's last
  // statement.
  std::function<void(LevelObjectSyncTest&, CLevelObject&)> check;
};

class LevelObjectSyncRow : public LevelObjectSyncTest, public testing::WithParamInterface<SSyncCase> {};

std::string CaseName(const testing::TestParamInfo<SSyncCase>& info) { return info.param.name; }
// Without a PrintTo overload GoogleTest would describe the parameter by its raw bytes, which say
// nothing for a struct holding a std::function.
void PrintTo(const SSyncCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LevelObjectSyncRow, SettingThePropertyReachesTheEngine) {
  const SSyncCase& c = GetParam();
  CGameObjectTemplate* tmpl = AddTemplate("Thing", "", PARTS_NONE);
  // A bool begins as "false", so that the rows setting "true" make a real change. Properties of
  // other types begin with an empty value.
  Add(tmpl, c.name, c.type, c.type == std::string("bool") ? "false" : "", c.flags);
  CLevelObject* object = Place(tmpl);
  // Gives the object a two-level tree, "Body" with the child "Head". The rows for the draw layer
  // and the node list depend on this shape and on these names, so changing them means changing
  // those rows.
  ISceneNode* child = new CEmptySceneNode(-1, object->GetSceneNode());
  child->setName("Head");
  object->GetSceneNode()->setName("Body");
  // A null result means that the property was not accepted. The ASSERT then stops the test, since
  // a check of the effect would only report a confusing follow-up failure.
  ASSERT_NE(object->SetPropertyValue(c.name, "", c.value, false), nullptr);
  c.check(*this, *object);
}

const SSyncCase kSyncCases[] = {
    {"Id", "int", "SYNC_ID", "1234", [](LevelObjectSyncTest&, CLevelObject& o) { EXPECT_EQ(o.GetId(), 1234); }},
    {"Position", "vector3d", "SYNC_POSITION", "1, 2, 3",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       // The object and its scene node each report a position, so both are checked. A change that
       // reached only the object would leave the picture in the old place.
       EXPECT_TRUE(Near(o.GetPosition(), vector3df(1, 2, 3)));
       EXPECT_TRUE(Near(o.GetSceneNode()->getPosition(), vector3df(1, 2, 3)));
     }},
    {"Rotation", "vector3d", "SYNC_ROTATION", "0, 0, 90",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       // The expected turn is 90 degrees in radians about Z. A quaternion and its negative
       // describe the same rotation, so the absolute value of the dot product is compared with 1
       // and either sign passes.
       quaternion expected;
       expected.fromAngleAxis(1.5707964f, vector3df(0, 0, 1));
       EXPECT_NEAR(std::fabs(o.GetRotation().dotProduct(expected)), 1.0f, 1e-5f);
     }},
    {"Scale", "vector3d", "SYNC_SCALE", "2, 3, 4",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       EXPECT_TRUE(Near(o.GetScale(), vector3df(2, 3, 4)));
       EXPECT_TRUE(Near(o.GetSceneNode()->getScale(), vector3df(2, 3, 4)));
     }},
    {"Wire", "bool", "SYNC_WIREFRAME", "true",
     [](LevelObjectSyncTest&, CLevelObject& o) { EXPECT_TRUE(o.IsWireframe()); }},
    {"Layer", "int", "SYNC_DRAW_LAYER", "3",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       EXPECT_EQ(o.GetSceneNode()->getRenderingLayer(), 3);
       // The front child is the "Head" node made by the test body. It was never given a layer
       // itself, so the 3 here shows that the setting goes down the tree.
       EXPECT_EQ(o.GetSceneNode()->getChildren().front().getRenderingLayer(), 3);
     }},
    {"Bone", "string", "SYNC_NODE", "Head",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       // The labels offer an empty choice first and then the node names with the parent ahead of
       // its child. They are read from the object's own template.
       const std::vector<wxString> expected = {"", "Body", "Head"};
       EXPECT_EQ(o.GetTemplate()->FindProperty("Bone", "")->GetLabels(), expected);
     }},
    {"CollisionFile", "string", "SYNC_COLLISION", "col.bdae",
     [](LevelObjectSyncTest& t, CLevelObject& o) {
       // No mesh file is needed for this row. The attempt to load is the effect being looked for:
       // it shows as an error carrying the object's id, and the failed load leaves no collision
       // node.
       EXPECT_TRUE(t.WasLogged(
           wxString::Format("OBJECT(%d):Mesh loading: Cannot load mesh \"col.bdae\"", o.GetId())));
       EXPECT_EQ(o.GetCollisionNode(), nullptr);
     }},
    {"Sun", "bool", "SYNC_MAIN_LIGHT", "true",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       // The ASSERT leaves the lambda when no light was made, so the next line never reads a name
       // through a null pointer.
       ASSERT_NE(o.GetLight(), nullptr);
       EXPECT_STREQ(o.GetLight()->getName(), "MainLight");
     }},
    {"FogRange", "vector2d", "SYNC_FOG", "5, 50",
     [](LevelObjectSyncTest& t, CLevelObject&) {
       // The third component is one over the length of the range. With near 5 and far 50 the
       // length is 45, which gives 1/45, or about 0.0222.
       EXPECT_TRUE(Near(t.SentFog().range, vector3df(5, 50, 1.0f / 45.0f)));
     }},
    {"Strings", "string", "SYNC_STRINGS", "Texts.xml",
     [](LevelObjectSyncTest&, CLevelObject&) {
       EXPECT_EQ(CLevelManager::GetSingleton()->GetStringLibraryName(), "Texts.xml");
     }},
    {"Effect", "string", "SYNC_EFFECT", "",
     [](LevelObjectSyncTest&, CLevelObject& o) {
       // No effects are loaded in this test, so a single empty label remains. The tests with real
       // effect names are further down.
       EXPECT_EQ(o.GetTemplate()->FindProperty("Effect", "")->GetLabels(), std::vector<wxString>(1, wxString()));
     }},
    {"Batched", "bool", "SYNC_BATCH", "true",
     [](LevelObjectSyncTest& t, CLevelObject& o) {
       // The template has no mesh property, so the object cannot supply a mesh file to batch. The
       // request is logged as failed and the object stays unbatched, although the property itself
       // was accepted.
       EXPECT_TRUE(t.WasLogged("UPDATE BATCH: " + o.GetName() +
                                                                 " GetSyncMeshFile Failed !"));
       EXPECT_FALSE(o.IsBatched());
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryFlag, LevelObjectSyncRow, testing::ValuesIn(kSyncCases), CaseName);

// A file property takes its path relative to the working folder as it is at
// the moment: objects of models taking turns, and a folder that changes in
// between, each get the answer the path rule gives for their own path.
TEST_F(LevelObjectSyncTest, FilePathsAreMadeRelativeToTheWorkingFolderOfTheMoment) {
  CGameObjectTemplate* tmpl = AddTemplate("Prop", "", PARTS_NONE);
  Add(tmpl, "Model", "string", "", "FILE(*.bdae)");
  // The second folder is the parent of the first, so one and the same path has a different
  // relative form under each. A result remembered from the first folder would be wrong in the
  // second round.
  const char* const kFolders[] = {"/data/harbour/levels", "/data/harbour"};
  // The crate's path comes back after the barrel's, so an answer kept from the previous path would
  // show. The last path lies outside both folders.
  const char* const kPaths[] = {"/data/harbour/levels/meshes/crate.bdae", "/data/harbour/meshes/barrel.bdae",
                                "/data/harbour/levels/meshes/crate.bdae", "/other/rope.bdae"};
  for (const char* folder : kFolders) {
    mSettings.SetWorkingDirectory(folder);
    for (const char* path : kPaths) {
      SCOPED_TRACE(std::string(folder) + " " + path);
      CLevelObject* object = Place(tmpl);
      ASSERT_NE(object->SetPropertyValue("Model", "", path, false), nullptr);
      wxString value;
      object->GetTemplate()->FindProperty("Model", "")->GetValueString(value);
      // The expected text comes from MakeRelativePath, so the test ties the property to that rule,
      // applied to the current folder, and does not spell out the results.
      EXPECT_EQ(value, MakeRelativePath(folder, path));
    }
  }
}

TEST_F(LevelObjectSyncTest, ComputedTriangleCountsAndUnknownPropertiesAreNotSet) {
  CGameObjectTemplate* tmpl = AddTemplate("Rock", "", PARTS_COLLISION);
  Add(tmpl, "Triangles", "int", "0", "SYNC_COLLISION_TRIANGLES");
  CLevelObject* object = Place(tmpl);
  // The property exists and has a settable type, so the null comes from its flag: a triangle count
  // is computed and refuses a value from outside. The next line is the other way to get null, a
  // name the template does not have.
  EXPECT_EQ(object->SetPropertyValue("Triangles", "", "99", false), nullptr);
  EXPECT_EQ(object->SetPropertyValue("Nothing", "", "1", false), nullptr);
  // An object without a template has no properties to search. The call must still return null and
  // not reach through the missing template.
  CLevelObject group(1, nullptr, false, nullptr);
  EXPECT_EQ(group.SetPropertyValue("Triangles", "", "1", false), nullptr);
}

TEST_F(LevelObjectSyncTest, BuiltinPropertiesReachTheirPartAndNothingElse) {
  // SYNC_STRINGS suits this test because its ordinary effect is easy to see: the "Strings" row
  // above shows it changing the level's string library name. If the property of a built-in part
  // fell through to the ordinary handling, that name would change here too.
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "", PARTS_TRANSFORM);
  // Built-in components mark their properties; the flag has no text form.
  Add(tmpl, "Strings", "string", "", "SYNC_STRINGS", "BuiltinBox")->MarkBuiltin();
  CLevelObject* object = Place(tmpl);
  auto* box = new CRecordingPart("BuiltinBox");
  auto* other = new CRecordingPart("BuiltinPlane");
  object->AddBuiltinObject(box);
  object->AddBuiltinObject(other);
  // A null part is accepted and ignored, which is why the count below is two after three calls.
  object->AddBuiltinObject(nullptr);
  object->AttachBuiltinObjects();
  EXPECT_EQ(object->GetBuiltinObject("BuiltinBox"), box);
  // The lookup is case-sensitive, so a component name has to match exactly.
  EXPECT_EQ(object->GetBuiltinObject("builtinbox"), nullptr);
  EXPECT_EQ(object->GetBuiltinObjects().size(), 2u);
  EXPECT_EQ(box->GetOwner(), object);

  CBaseProperty* applied = object->SetPropertyValue("Strings", "BuiltinBox", "Texts.xml", false);
  ASSERT_NE(applied, nullptr);
  ASSERT_EQ(box->seen.size(), 1u);
  EXPECT_EQ(box->seen[0], applied);
  EXPECT_TRUE(other->seen.empty());
  EXPECT_EQ(mLevel.GetStringLibraryName(), "") << "the later steps do not run";
}

TEST_F(LevelObjectSyncTest, BatchRunsApplyNoTransforms) {
  // Made before the object, so both its creation and the property changes happen in a batch run.
  // It goes out of scope at the end of the test.
  CBatchRun batch;
  ASSERT_TRUE(batch.IsBatch());
  CLevelObject* object = Place(AddTemplate("Crate", "", PARTS_TRANSFORM));
  object->SetPropertyValue("Position", "", "1, 2, 3", false);
  object->SetPropertyValue("Scale", "", "2, 2, 2", false);
  object->SetPropertyValue("Rotation", "", "0, 0, 90", false);
  // Each value set above differs from what a fresh object has, so finding the defaults shows that
  // nothing was applied.
  EXPECT_TRUE(Near(object->GetPosition(), vector3df(0, 0, 0)));
  EXPECT_TRUE(Near(object->GetScale(), vector3df(1, 1, 1)));
  // W is the cosine of half the angle. It is 1 for no turn, while the 90 degrees asked for above
  // would give about 0.7071.
  EXPECT_EQ(object->GetRotation().W, 1.0f);
}

TEST_F(LevelObjectSyncTest, CapsulesFollowTheArrayAndShrinkFromThreeToOne) {
  CGameObjectTemplate* tmpl = AddTemplate("Guard", "", PARTS_NONE);
  // The array's property only points to this element definition, so HoldDefinition keeps it alive
  // for as long as the templates that read it.
  CPropertiesContainer* element = HoldDefinition(new CPropertiesContainer("Capsule"));
  element->AddProperty(CreateProperty("Radius", "float", "0.5", "", "", "", ""));
  element->AddProperty(CreateProperty("Height", "float", "2", "", "", "", ""));
  element->AddProperty(CreateProperty("Position", "vector3d", "1, 2, 3", "", "", "", ""));
  element->AddProperty(CreateProperty("IsVisible", "bool", "true", "", "", "", ""));
  CBaseProperty* capsules = Add(tmpl, "Capsules", "array", "0", "SYNC_CAPSULE");
  capsules->SetElementTemplate(element);

  CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
  // The level's objects are made with capsules off; this one needs them on.
  CLevelObject guard(1500, tmpl, true, nullptr);
  // This object lives on the stack and is not created through the level, so it ends with the test
  // body. That is before the fixture clears the level and takes the scene down.
  guard.SetSceneNode(new CEmptySceneNode());
  m_scene->getRootSceneNode()->addChild(guard.GetSceneNode());
  (void)object;

  // The value of an array property is its number of elements. Setting "3" creates three elements
  // from the definition, and each gets a capsule node with the definition's radius, height and
  // position.
  guard.SetPropertyValue("Capsules", "", "3", false);
  ASSERT_EQ(guard.GetCapsuleNodes().size(), 3u);
  // The copied smart pointers keep all three capsules alive after the object drops two of them.
  // Without the copy, asking the surplus ones for their parent further down would read freed
  // nodes.
  std::vector<CCapsuleSceneNodePtr> first = guard.GetCapsuleNodes();
  for (const CCapsuleSceneNodePtr& capsule : first) {
    EXPECT_EQ(capsule->getParent(), guard.GetSceneNode());
    EXPECT_EQ(capsule->GetRadius(), 0.5f);
    EXPECT_EQ(capsule->GetHeight(), 2.0f);
    EXPECT_TRUE(Near(capsule->getPosition(), vector3df(1, 2, 3)));
  }
  guard.SetPropertyValue("Capsules", "", "1", false);
  ASSERT_EQ(guard.GetCapsuleNodes().size(), 1u);
  // Shrinking drops elements from the end and keeps the node of the first one. Comparing the
  // pointers shows that it was not rebuilt.
  EXPECT_EQ(guard.GetCapsuleNodes()[0], first[0]);
  EXPECT_EQ(first[1]->getParent(), nullptr) << "the surplus capsules leave the scene";
  EXPECT_EQ(first[2]->getParent(), nullptr);
}

TEST_F(LevelObjectSyncTest, ASingularityFlagStaysTrueOnOneObject) {
  CGameObjectTemplate* tmpl = AddTemplate("Camera", "", PARTS_NONE);
  Add(tmpl, "Active", "bool", "false", "SINGULARITY");
  CLevelObject* a = Place(tmpl);
  CLevelObject* b = Place(tmpl);
  CLevelObject* c = Place(tmpl);
  a->SetPropertyValue("Active", "", "true", false);
  // Turning the flag on for the second object must turn it off for the first, because one object
  // at a time may hold it. The third is never set and shows that the others are left at false.
  b->SetPropertyValue("Active", "", "true", false);
  auto value = [](CLevelObject* o) { return o->GetTemplate()->FindProperty("Active", "")->AsBool()->GetValue(); };
  EXPECT_FALSE(value(a));
  EXPECT_TRUE(value(b));
  EXPECT_FALSE(value(c));
}

// ---- Lights ----

class LevelObjectLightTest : public LevelObjectSyncTest {
 protected:
  LevelObjectLightTest() {
    mLamp = AddTemplate("Lamp", "", PARTS_NONE);
    // The light is created by switching this property on. The colour, multiplier and radius are
    // already in the template at that time, so a new light has to take them from there without
    // their being set again.
    Add(mLamp, "On", "bool", "false", "SYNC_MAIN_LIGHT");
    Add(mLamp, "Diffuse", "color", "255, 128, 0, 255", "SYNC_LIGHT_DIFFUSE");
    Add(mLamp, "Multiplier", "float", "2", "SYNC_LIGHT_MULTIPLIER");
    Add(mLamp, "Reach", "float", "1", "SYNC_LIGHT_MOD_RADIUS");
  }
  CGameObjectTemplate* mLamp;
};

TEST_F(LevelObjectLightTest, TheMainLightIsATurnedChildThatOffRemoves) {
  CLevelObject* lamp = Place(mLamp);
  EXPECT_EQ(lamp->GetLight(), nullptr);
  lamp->SetPropertyValue("On", "", "true", false);
  CLightSceneNode* light = lamp->GetLight();
  ASSERT_NE(light, nullptr);
  EXPECT_STREQ(light->getName(), "MainLight");
  EXPECT_EQ(light->getParent(), lamp->GetSceneNode());
  EXPECT_EQ(light->getLight()->Type, 2);
  quaternion turn;
  // Minus 90 degrees about X. As a quaternion X is the sine of minus 45 degrees, about -0.7071,
  // and W is the cosine, about 0.7071.
  turn.fromAngleAxis(-1.5707964f, vector3df(1, 0, 0));
  EXPECT_NEAR(light->getRotation().X, turn.X, 1e-6f);
  EXPECT_NEAR(light->getRotation().W, turn.W, 1e-6f);
  // The multiplier 2 from the template becomes the light's intensity, and the colour channels are
  // scaled from 0..255 to 0..1, so 128 becomes about 0.502.
  EXPECT_FLOAT_EQ(light->getLight()->Intensity, 2.0f);
  EXPECT_FLOAT_EQ(light->getLight()->DiffuseColor.r, 1.0f);
  EXPECT_FLOAT_EQ(light->getLight()->DiffuseColor.g, 128.0f / 255.0f);

  lamp->SetPropertyValue("On", "", "false", false);
  EXPECT_EQ(lamp->GetLight(), nullptr);
  EXPECT_TRUE(lamp->GetSceneNode()->getChildren().empty());
  // Switching on again makes a new light that needs the same turn once. If turns added up, the
  // angle would be minus 180 degrees and X would be -1 instead of about -0.7071.
  lamp->SetPropertyValue("On", "", "true", false);
  ASSERT_NE(lamp->GetLight(), nullptr);
  EXPECT_NEAR(lamp->GetLight()->getRotation().X, turn.X, 1e-6f);
}

// The two rows show the rule from both sides. A radius below 1 is raised to 1, so "0.5" gives
// radius 1 and a middle attenuation of 1/1. A larger one is taken as it is, so "4" gives radius 4
// and 1/4 = 0.25.
struct SModRadiusCase {
  const char* value;
  vector3df attenuation;
  float radius;
};

void PrintTo(const SModRadiusCase& c, std::ostream* out) { *out << c.value; }

class LevelObjectModRadius : public LevelObjectLightTest, public testing::WithParamInterface<SModRadiusCase> {};

TEST_P(LevelObjectModRadius, SetsAttenuationAndRadius) {
  CLevelObject* lamp = Place(mLamp);
  // The light has to exist before the radius is set, because the test is about a change reaching a
  // light that is already there.
  lamp->SetPropertyValue("On", "", "true", false);
  lamp->SetPropertyValue("Reach", "", GetParam().value, false);
  ASSERT_NE(lamp->GetLight(), nullptr);
  EXPECT_TRUE(Near(lamp->GetLight()->getLight()->Attenuation, GetParam().attenuation));
  EXPECT_FLOAT_EQ(lamp->GetLight()->getLight()->Radius, GetParam().radius);
}

INSTANTIATE_TEST_SUITE_P(Radii, LevelObjectModRadius,
                         testing::Values(SModRadiusCase{"0.5", vector3df(1, 1, 0), 1.0f},
                                         SModRadiusCase{"4", vector3df(1, 0.25f, 0), 4.0f}),
                         [](const testing::TestParamInfo<SModRadiusCase>& info) {
                           // The name goes by position because a value such as "0.5" contains a
                           // dot, which a test name may not. A row added to the list above needs a
                           // name of its own here.
                           return info.index == 0 ? std::string("BelowOne") : std::string("Four");
                         });

// ---- Fog and materials ----

struct SFogCase {
  const char* name;
  const char* value;
  // What CLevelObject keeps and what the scene receives are separate expectations, since a range
  // can be stored without being sent.
  orvane::core::vector2df stored;
  vector3df sent;
};

void PrintTo(const SFogCase& c, std::ostream* out) { *out << c.name; }

class LevelObjectFogRange : public LevelObjectSyncTest, public testing::WithParamInterface<SFogCase> {};

// A range is usable when near is not negative and far lies beyond near. "5, 5" has no length, and
// its reciprocal would be a division by zero; "-1, 100" starts below zero. Both leave the scene at
// the neutral range, yet GetFogRange still returns them as they were set.
TEST_P(LevelObjectFogRange, OnlyUsableRangesAreSentAndEveryRangeIsStored) {
  CGameObjectTemplate* tmpl = AddTemplate("Weather", "", PARTS_NONE);
  Add(tmpl, "Range", "vector2d", "0, 0", "SYNC_FOG");
  CLevelObject* weather = Place(tmpl);
  weather->SetPropertyValue("Range", "", GetParam().value, false);
  EXPECT_TRUE(Near(Fog().range, GetParam().sent));
  EXPECT_EQ(CLevelObject::GetFogRange().X, GetParam().stored.X);
  EXPECT_EQ(CLevelObject::GetFogRange().Y, GetParam().stored.Y);
}

const vector3df kNeutralSent(kNeutralNear, kNeutralFar, 1.0f / (kNeutralFar - kNeutralNear));

INSTANTIATE_TEST_SUITE_P(Ranges, LevelObjectFogRange,
                         testing::Values(SFogCase{"Empty", "5, 5", {5, 5}, kNeutralSent},
                                         SFogCase{"NegativeNear", "-1, 100", {-1, 100}, kNeutralSent},
                                         SFogCase{"Usable", "5, 50", {5, 50}, vector3df(5, 50, 1.0f / 45.0f)}),
                         [](const testing::TestParamInfo<SFogCase>& info) { return std::string(info.param.name); });

TEST_F(LevelObjectSyncTest, FogColourDensityAndTheSwitch) {
  CGameObjectTemplate* tmpl = AddTemplate("Weather", "", PARTS_NONE);
  Add(tmpl, "Range", "vector2d", "0, 0", "SYNC_FOG");
  Add(tmpl, "Tint", "color", "0, 0, 0, 0", "SYNC_FOG");
  Add(tmpl, "Thickness", "float", "0", "SYNC_FOG");
  CLevelObject* weather = Place(tmpl);
  weather->SetPropertyValue("Range", "", "10, 20", false);
  weather->SetPropertyValue("Tint", "", "10, 20, 30, 255", false);
  weather->SetPropertyValue("Thickness", "", "0.5", false);
  // The property's text gives red, green, blue, alpha, while SColor takes alpha first. So "10, 20,
  // 30, 255" becomes SColor(255, 10, 20, 30).
  EXPECT_EQ(Fog().color, orvane::video::SColor(255, 10, 20, 30));
  EXPECT_FLOAT_EQ(Fog().density, 0.5f);

  // Switching fog off sends neutral values to the scene and leaves the stored ones alone. That is
  // why switching it on again brings back the range, colour and density without a property being
  // set. The range 10 to 20 has the third component 1/10.
  CLevelObject::EnableFog(false);
  EXPECT_TRUE(Near(Fog().range, kNeutralSent));
  EXPECT_EQ(Fog().color, orvane::video::SColor(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(Fog().density, 0.0f);
  CLevelObject::EnableFog(true);
  EXPECT_TRUE(Near(Fog().range, vector3df(10, 20, 0.1f)));
  EXPECT_EQ(Fog().color, orvane::video::SColor(255, 10, 20, 30));
  EXPECT_FLOAT_EQ(Fog().density, 0.5f);

  // The setting is read when a fog property is applied. From here on a new density no longer
  // reaches the scene, so the earlier 0.5 remains.
  mSettings.SetDisableFog(true);
  weather->SetPropertyValue("Thickness", "", "0.9", false);
  EXPECT_FLOAT_EQ(Fog().density, 0.5f) << "\"DisableFog\" keeps the fog as it is";
}

TEST_F(LevelObjectSyncTest, HiddenObjectsChangeNoMaterialOrFog) {
  CGameObjectTemplate* tmpl = AddTemplate("Weather", "", PARTS_NONE);
  Add(tmpl, "Range", "vector2d", "0, 0", "SYNC_FOG");
  CBaseProperty* global = Add(tmpl, "Glow", "float", "0", "SYNC_MATERIAL_GLOBAL");
  // The description is the name of the material parameter, and the queue's entries carry it. A
  // property without one is not queued, as the next test shows.
  global->SetDescription("glowStrength");
  Add(tmpl, "Tint", "float", "0", "SYNC_MATERIAL_LOCAL");
  CLevelObject* weather = Place(tmpl);
  weather->SetVisible(false, true);
  ASSERT_FALSE(weather->IsVisible());
  // A copy is taken because Fog() returns a reference to the scene's own record. Holding the
  // reference would compare the record with itself after the change.
  const CCustomSceneManager::SFog before = Fog();
  const orvane::core::vector2df storedBefore = CLevelObject::GetFogRange();
  weather->SetPropertyValue("Range", "", "5, 50", false);
  EXPECT_TRUE(Near(Fog().range, before.range));
  EXPECT_EQ(CLevelObject::GetFogRange(), storedBefore) << "nothing is stored either";
  weather->ApplyGlobalMaterialProperty(global, false);
  EXPECT_TRUE(weather->GetPendingMaterialParameters().empty());

  weather->SetVisible(true, true);
  // The same call as before, now on a visible object, so the empty queue above was due to the
  // object being hidden.
  weather->ApplyGlobalMaterialProperty(global, false);
  ASSERT_EQ(weather->GetPendingMaterialParameters().size(), 1u);
  EXPECT_EQ(weather->GetPendingMaterialParameters()[0].name, "glowStrength");
  weather->ApplyGlobalMaterialProperty(global, true);
  EXPECT_TRUE(weather->GetPendingMaterialParameters().empty()) << "a flush empties the queue";
}

TEST_F(LevelObjectSyncTest, ParametersWithoutADescriptionAreNeverQueued) {
  CGameObjectTemplate* tmpl = AddTemplate("Sky", "", PARTS_NONE);
  // A property with both flags stands for the whole group: applying it queues the template's other
  // global material properties. Neither this one nor "Unnamed" has a description, so of the three
  // only "glowStrength" can end up in the queue.
  CBaseProperty* all = Add(tmpl, "All", "bool", "false", "SYNC_MATERIAL_GLOBAL, SINGULARITY");
  CBaseProperty* named = Add(tmpl, "Glow", "float", "0", "SYNC_MATERIAL_GLOBAL");
  named->SetDescription("glowStrength");
  Add(tmpl, "Unnamed", "float", "0", "SYNC_MATERIAL_GLOBAL");
  CLevelObject* sky = Place(tmpl);
  (void)all;
  // The value is written straight into the object's own property, not through SetPropertyValue, so
  // the explicit call on the next line is what the queue is checked against.
  sky->GetTemplate()->FindProperty("All", "")->SetValueString("true");
  sky->ApplyGlobalMaterialProperty(sky->GetTemplate()->FindProperty("All", ""), false);
  ASSERT_EQ(sky->GetPendingMaterialParameters().size(), 1u);
  EXPECT_EQ(sky->GetPendingMaterialParameters()[0].name, "glowStrength");
}

// ---- Selection and transforms ----

TEST_F(LevelObjectSyncTest, MarkSelectedShowsTheSelectionNodeAndUnmarkHidesIt) {
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "", PARTS_TRANSFORM);
  Add(tmpl, "Mesh", "string", "", "SYNC_MESHFILE");
  CLevelObject* object = Place(tmpl);
  object->LoadMesh(false);  // an empty mesh name keeps the node and marks it
  auto* mark = static_cast<CSelectionSceneNode*>(object->GetSelectionNode());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetTarget(), object->GetSceneNode());
  EXPECT_FALSE(mark->isVisible());
  // The selection node already exists and follows the object's node. Selecting and unselecting
  // only switch its visibility, so nothing is created or removed here.
  object->MarkSelected();
  EXPECT_TRUE(object->IsSelected());
  EXPECT_TRUE(mark->isVisible());
  object->UnmarkSelected();
  EXPECT_FALSE(mark->isVisible());

  CEmptySceneNode* replacement = new CEmptySceneNode();
  object->SetSceneNode(replacement);
  EXPECT_EQ(mark->GetTarget(), replacement) << "the mark follows a new scene node";
}

TEST_F(LevelObjectSyncTest, MarkSelectedShowsCollisionPartsWithCollisionWireframe) {
  CGameObjectTemplate* tmpl = AddTemplate("Rock", "", PARTS_TRANSFORM | PARTS_COLLISION);
  CLevelObject* rock = Place(tmpl);
  // A collision part: a marked node of the model.
  ISceneNode* part = new CEmptySceneNode(-1, rock->GetSceneNode());
  part->setName("collisionPart_a");
  // The part starts hidden, so finding it visible later can only come from the selection.
  part->setVisible(false);
  rock->CollectCollisionParts(part, rock->GetSceneNode(), true);
  ASSERT_EQ(rock->GetCollisionCount(), 1);

  // The part is the same in both rounds and only the setting differs. The object is unselected in
  // between, so the second MarkSelected starts from the same state as the first. The last unselect
  // hides the part again even though the setting is still on.
  mSettings.SetCollisionWireframe(false);
  rock->MarkSelected();
  EXPECT_FALSE(part->isVisible());
  rock->UnmarkSelected();
  mSettings.SetCollisionWireframe(true);
  rock->MarkSelected();
  EXPECT_TRUE(part->isVisible());
  rock->UnmarkSelected();
  EXPECT_FALSE(part->isVisible());
}

TEST_F(LevelObjectSyncTest, SyncTransformPropertiesAnnouncesByFlag) {
  struct SInspector : CLevelObjectInspector {
    void OnPropertyChanged(CLevelObject*, CBaseProperty* property, const void*) override {
      properties.push_back(property);
    }
    std::vector<CBaseProperty*> properties;
  } inspector;
  mSelection.AddInspector(&inspector);
  CLevelObject* object = Place(AddTemplate("Crate", "", PARTS_TRANSFORM | PARTS_ID));
  CGameObjectTemplate* copy = object->GetTemplate();
  struct SRow {
    int flags;
    std::vector<CBaseProperty*> expected;
  };
  // Each flag is one bit: 2 announces the position, 4 the rotation and 8 the scale, while 1
  // announces nothing. With 15, the sum of all four, the order is position, scale, rotation, not
  // the order of the bits, and the comparison of the vectors checks that order too.
  const SRow rows[] = {
      {1, {}},
      {2, {copy->GetSyncPositionProperty()}},
      {4, {copy->GetSyncRotationProperty()}},
      {8, {copy->GetSyncScaleProperty()}},
      {15, {copy->GetSyncPositionProperty(), copy->GetSyncScaleProperty(), copy->GetSyncRotationProperty()}},
  };
  for (const SRow& row : rows) {
    // Drops whatever was announced earlier, including anything from placing the object, since the
    // inspector was registered before that.
    inspector.properties.clear();
    object->SyncTransformProperties(row.flags);
    EXPECT_EQ(inspector.properties, row.expected) << "flags " << row.flags;
  }
  // The inspector is a local variable, so it must be unregistered before the test returns or the
  // selection would keep a pointer to a dead object. The checks above are EXPECTs and not ASSERTs,
  // so control reaches this line even when a row fails.
  mSelection.RemoveInspector(&inspector);
}

TEST_F(LevelObjectSyncTest, AFullTurnIsStoredAsZero) {
  CLevelObject* object = Place(AddTemplate("Crate", "", PARTS_TRANSFORM));
  // A turn this small about Z reads back as -0.0000057 degrees, which the
  // conversion brings to exactly 360 in single precision.
  quaternion tiny;
  // Just below 360 neighbouring floats are about 0.00003 apart. Adding 360 to -0.0000057 lands
  // much closer to 360 than to the float below it, so the sum rounds to 360 itself, which must
  // then be stored as 0.
  tiny.fromAngleAxis(-1e-7f, vector3df(0, 0, 1));
  object->SetRotation(tiny, true, true);
  const vector3df stored = object->GetTemplate()->GetSyncRotationProperty()->GetValue();
  EXPECT_EQ(stored.X, 0.0f);
  EXPECT_EQ(stored.Y, 0.0f);
  EXPECT_EQ(stored.Z, 0.0f);
}

// ---- Animation ----

// An object whose scene node carries an animator with the clips "idle"
// (0..1000) and "run" (1000..1500), its animation file a one-node document.
class LevelObjectAnimationTest : public LevelObjectSyncTest {
 protected:
  LevelObjectAnimationTest()
      : m_fileSystem(new orvane::io::CTbxFileSystem()),
        m_files(new orvane::collada::CResFileManager(m_fileSystem)),
        m_streaming(new orvane::collada::CColladaAnimationStreamingManager) {}
  ~LevelObjectAnimationTest() override {
    // The level is cleared here although the base destructor does it again. By the time that runs,
    // this class's file manager and factory are gone, so the objects have to let go of their
    // animation files first. The files are unloaded only after that.
    mLevel.ClearLevel();
    m_files->unloadAll();
  }

  CLevelObject* Animated(CGameObjectTemplate* tmpl) {
    CLevelObject* object = mLevel.CreateObject(mRoot, tmpl);
    orvane::scene::ISceneNodePtr node(new CEmptySceneNode(-1, m_scene->getRootSceneNode()));
    // The animator has to be on the node before LoadAnimation is called, because the clips come
    // from the animator and not from the file.
    node->addAnimator(orvane::test::NamedClipsAnimator(orvane::test::IdleAndRunClips()));
    object->SetSceneNode(node.get());
    object->LoadAnimation();
    return object;
  }

  // Writes the animation file and returns a template that names it by its full path. The file must
  // exist before LoadAnimation runs on an object of the template. The three properties work
  // together: the file, the clip chosen in it, and that clip's length.
  CGameObjectTemplate* Guard() {
    bdae::DocumentWriter doc;
    const bdae::Place scenes = doc.library(bdae::format::kRootVisualScenes, 1, bdae::format::kVisualSceneSize);
    doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
    bdae::SceneInstances(doc, {"#scene"});
    const std::string file = (m_dir.path() / "anims.bdae").string();
    EXPECT_TRUE(bdae::WriteFile(file, doc.finish()));
    CGameObjectTemplate* tmpl = AddTemplate("Guard", "", PARTS_NONE);
    Add(tmpl, "AnimFile", "string", file.c_str(), "SYNC_ANIMFILE");
    Add(tmpl, "Animation", "string", "", "SYNC_ANIMATION");
    Add(tmpl, "Length", "int", "0", "SYNC_ANIMATION_LENGTH");
    return tmpl;
  }

  int Length(CLevelObject* object) const {
    return object->GetTemplate()->FindProperty("Length", "")->AsInt()->GetValue();
  }

  lanthorn::test::ScopedTempDir m_dir{"lanthorn-level-sync-anims"};
  CAnimEventManager m_events;
  // The order of these members matters: the resource file manager and the collada factory are both
  // built on the file system, so it comes first and is destroyed after them.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming;
  // Animation files load through the editor's collada factory.
  CCustomColladaFactory m_colladaFactory{m_fileSystem.get()};
};

TEST_F(LevelObjectAnimationTest, TheAnimationPropertyPlaysItsClipAndNoneSetsTheLengthToMinusOne) {
  CLevelObject* guard = Animated(Guard());
  IAnimatedObject* animated = guard->GetAnimatedObject();
  ASSERT_NE(animated, nullptr);
  guard->SetPropertyValue("Animation", "", "run", false);
  // Clips are numbered in the animator's order, so "idle" is 0 and "run" is 1. The length is the
  // clip's end minus its start: 1500 - 1000 = 500.
  EXPECT_EQ(animated->GetCurrentClip(), 1);
  EXPECT_TRUE(animated->IsLooping());
  EXPECT_EQ(Length(guard), 500);

  guard->SetPropertyValue("Animation", "", "-- NONE --", false);
  EXPECT_EQ(Length(guard), -1);
  EXPECT_EQ(animated->GetCurrentClip(), 1) << "nothing else is played";
  // A name that matches no clip is treated like the choice of none: the length reads -1.
  guard->SetPropertyValue("Animation", "", "jump", false);
  EXPECT_EQ(Length(guard), -1);

  // Writing the length does not store the number. It makes the object compute the length again
  // from the clip that is still current, here "run", so the result is 500 and neither 7 nor the
  // earlier -1.
  guard->SetPropertyValue("Length", "", "7", false);
  EXPECT_EQ(Length(guard), 500) << "the length is the current clip's";
}

TEST_F(LevelObjectAnimationTest, AnimationLabelsNameTheFilesClipList) {
  CLevelObject* guard = Animated(Guard());
  guard->RefreshAnimationLabels();
  wxString file;
  ASSERT_TRUE(guard->GetTemplate()->GetSyncAnimFile(file));
  CBaseProperty* animation = guard->GetTemplate()->FindProperty("Animation", "");
  // The labels do not hold the clip names. They are a marker and the file's name, and the names
  // are kept in the level's enum values under that file, where the next lines read them.
  EXPECT_EQ(animation->GetLabels(), (std::vector<wxString>{"anim_labels", file}));
  const wxArrayString& clips = mLevel.GetEnumValues(file);
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0], "-- NONE --");
  EXPECT_EQ(clips[1], "idle");
  EXPECT_EQ(clips[2], "run");
  EXPECT_EQ(animation->AsString()->GetValue(), "-- NONE --") << "an empty animation takes the first entry";
}

TEST_F(LevelObjectAnimationTest, UpdateAdvancesAnimatedObjectsWhileUpdateIsEnabled) {
  CGameObjectTemplate* tmpl = Guard();
  CLevelObject* guard = Animated(tmpl);
  CLevelObject* frozen = Animated(tmpl);
  // Both objects share a template and receive the same update, so the switch alone accounts for
  // one reaching 250 and the other staying at 0.
  frozen->SetUpdateEnabled(false);
  mLevel.UpdateObjects(250);
  EXPECT_EQ(guard->GetAnimatedObject()->GetElapsed(), 250);
  EXPECT_EQ(frozen->GetAnimatedObject()->GetElapsed(), 0);
}

// The update visits only objects with animation state, kept in a list that
// follows objects gaining that state and objects going between frames.
TEST_F(LevelObjectAnimationTest, UpdateFollowsObjectsThatGainOrLoseAnimationBetweenFrames) {
  CGameObjectTemplate* tmpl = Guard();
  CGameObjectTemplate* crate = AddTemplate("Crate", "", PARTS_TRANSFORM);
  Place(crate);
  EXPECT_FALSE(mLevel.HasAnimation()) << "a crate does not move with time";
  CLevelObject* first = Animated(tmpl);
  EXPECT_TRUE(mLevel.HasAnimation());
  mLevel.UpdateObjects(100);
  EXPECT_EQ(first->GetAnimatedObject()->GetElapsed(), 100);

  CLevelObject* second = Animated(tmpl);
  mLevel.UpdateObjects(50);
  // The first object has had both updates, 100 + 50 = 150, while the second joined in between and
  // has only the 50.
  EXPECT_EQ(first->GetAnimatedObject()->GetElapsed(), 150);
  EXPECT_EQ(second->GetAnimatedObject()->GetElapsed(), 50) << "a new animated object is updated from its first frame";

  mLevel.DeleteObject(first);
  mLevel.UpdateObjects(10);
  // The second object goes on from its own time, 50 + 10 = 60. Deleting the first must neither
  // stop it nor leave the deleted object in the list.
  EXPECT_EQ(second->GetAnimatedObject()->GetElapsed(), 60);
  EXPECT_TRUE(mLevel.HasAnimation());
  mLevel.DeleteObject(second);
  // After the last animated object is gone, an update has to pass without touching it, and the
  // level reports no animation any more.
  mLevel.UpdateObjects(10);
  EXPECT_FALSE(mLevel.HasAnimation());
}

// An object whose node and animated object were replaced since the last
// frame starts its new animation afresh; an object deleted in between leaves
// the others advancing by the frame's time.
TEST_F(LevelObjectAnimationTest, UpdateAdvancesObjectsWhoseAnimationWasReplacedSinceTheLastFrame) {
  CGameObjectTemplate* tmpl = Guard();
  CLevelObject* first = Animated(tmpl);
  CLevelObject* second = Animated(tmpl);
  CLevelObject* third = Animated(tmpl);
  mLevel.UpdateObjects(100);

  orvane::scene::ISceneNodePtr node(new CEmptySceneNode(-1, m_scene->getRootSceneNode()));
  node->addAnimator(orvane::test::NamedClipsAnimator(orvane::test::IdleAndRunClips()));
  second->SetSceneNode(node.get());
  second->LoadAnimation();
  ASSERT_NE(second->GetAnimatedObject(), nullptr);
  // The replacement and the deletion both happen before the next update, so the list has to cope
  // with a changed entry and a missing one in the same frame.
  mLevel.DeleteObject(first);
  mLevel.UpdateObjects(40);
  EXPECT_EQ(second->GetAnimatedObject()->GetElapsed(), 40) << "the new animated object starts at 0";
  // The untouched object keeps its time across the change, 100 + 40 = 140. The replaced one above
  // shows 40 because the 100 belonged to its former animation.
  EXPECT_EQ(third->GetAnimatedObject()->GetElapsed(), 140);
}

// ---- Update ----

TEST_F(LevelObjectSyncTest, UpdateObjectsVisitsEveryObjectAndSkipsDisabledOnes) {
  CGameObjectTemplate* tmpl = AddTemplate("Crate", "ALLOW_CHILDREN", PARTS_TRANSFORM);
  CLevelObject* parent = Place(tmpl);
  CLevelObject* child = mLevel.CreateObject(parent, tmpl);
  child->SetUpdateEnabled(false);
  // These objects have no animation, so an update must leave the transform alone. It must also not
  // turn the child's switch back on.
  mLevel.UpdateObjects(16);
  EXPECT_TRUE(Near(parent->GetPosition(), vector3df(0, 0, 0)));
  EXPECT_FALSE(child->IsUpdateEnabled());
}


// ---- The scene fog at start-up ----

struct SStartupFogCase {
  const char* name;
  const char* switches;  // one command-line switch, or none
  bool disableFog;       // the "DisableFog" setting
  bool fogOnBefore;
  bool fogOnAfter;
};

void PrintTo(const SStartupFogCase& c, std::ostream* out) { *out << c.name; }

class LevelObjectStartupFog : public LevelObjectSyncTest, public testing::WithParamInterface<SStartupFogCase> {};

// Without a switch the "DisableFog" setting decides, whatever the fog was before. With "-elvs"
// SwitchSceneFog leaves the fog as it found it, so the two batch rows have the same state before
// and after, even where the setting asks for the opposite.
TEST_P(LevelObjectStartupFog, FollowsTheSettingUnlessInBatchMode) {
  const SStartupFogCase& c = GetParam();
  CGameObjectTemplate* tmpl = AddTemplate("Weather", "", PARTS_NONE);
  Add(tmpl, "Range", "vector2d", "0, 0", "SYNC_FOG");
  Add(tmpl, "Thickness", "float", "0", "SYNC_FOG");
  CLevelObject* weather = Place(tmpl);
  weather->SetPropertyValue("Range", "", "10, 20", false);
  weather->SetPropertyValue("Thickness", "", "0.5", false);
  // Sets the starting state through the same switch. The range and density stay stored either way,
  // so fog that is turned on later has the values 10, 20 and 0.5 to bring back.
  CLevelObject::EnableFog(c.fogOnBefore);

  char arg0[] = "lanthorn";
  // A std::string copy provides writable characters for argv. It has to outlive the parsing below,
  // since argv only points into it.
  std::string switches = c.switches;
  char* argv[] = {arg0, switches.data(), nullptr};
  // A row without a switch passes the program name alone. Counting the empty text as an argument
  // would give the parser a parameter to deal with.
  const int argc = switches.empty() ? 1 : 2;
  auto app = std::make_unique<CMainApp>();
  wxCmdLineParser parser;
  parser.SetCmdLine(argc, argv);
  app->OnInitCmdLine(parser);
  ASSERT_EQ(parser.Parse(false), 0);
  ASSERT_TRUE(app->OnCmdLineParsed(parser));
  // Set only now, because fog properties applied while the setting is on do not reach the scene,
  // and the preparation above depends on them.
  mSettings.SetDisableFog(c.disableFog);
  app->SwitchSceneFog();

  if (c.fogOnAfter) {
    EXPECT_TRUE(Near(Fog().range, vector3df(10, 20, 0.1f)));
    EXPECT_FLOAT_EQ(Fog().density, 0.5f);
  } else {
    EXPECT_TRUE(Near(Fog().range, vector3df(kNeutralNear, kNeutralFar, 1.0f / (kNeutralFar - kNeutralNear))));
    EXPECT_FLOAT_EQ(Fog().density, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Startup, LevelObjectStartupFog,
                         testing::Values(SStartupFogCase{"SettingOff", "", false, false, true},
                                         SStartupFogCase{"SettingOn", "", true, true, false},
                                         SStartupFogCase{"BatchLeavesItOn", "-elvs", true, true, true},
                                         SStartupFogCase{"BatchLeavesItOff", "-elvs", false, false, false}),
                         [](const testing::TestParamInfo<SStartupFogCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Effect labels ----

// The effects file's effect names, in the order the file lists them.
class LevelObjectEffectLabels : public LevelObjectSyncTest,
                                public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(LevelObjectEffectLabels, AreTheEmptyChoiceThenTheManagersEffectsInItsOrder) {
  // The effects file is read through a disk file system of its own: the
  // recording scene has none.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> disk(new orvane::io::CTbxFileSystem());
  CEffectsManagerCQE effects;
  effects.SetSceneManager(new orvane::scene::CSceneManager(nullptr, nullptr, disk.get()));
  // The effects are owned here, and the view below holds plain pointers to them for the export, so
  // this vector must outlive the ExportImage call.
  std::vector<std::unique_ptr<CPSEffect>> made;
  std::vector<const CPSEffect*> view;
  for (const std::string& name : GetParam()) {
    made.push_back(std::make_unique<CPSEffect>(wxString::FromUTF8(name)));
    view.push_back(made.back().get());
  }
  const std::vector<unsigned char> image = CEffectsManager::ExportImage(view, "");
  lanthorn::test::ScopedTempDir folder("lanthorn-level-sync-effects");
  const std::filesystem::path path = folder.path() / "effects.bin";
  lanthorn::test::WriteAll(path, std::string(image.begin(), image.end()));
  orvane::scene::ISceneNodePtr parent(new CEmptySceneNode());
  std::vector<std::unique_ptr<CPSEffect>> read;
  // The exported image goes through a file and back, so the manager's names come from a real
  // import. Zero is success, and the next line makes sure that the manager has the expected order
  // before the labels are compared with it.
  ASSERT_EQ(effects.Import(path.string(), parent, read), 0);
  ASSERT_EQ(effects.GetEffectNames(), GetParam());

  CGameObjectTemplate* tmpl = AddTemplate("Torch", "", PARTS_NONE);
  Add(tmpl, "Effect", "string", "", "SYNC_EFFECT");
  CLevelObject* torch = Place(tmpl);
  // Setting the property is what rebuilds the labels. The second name is used, so a parameter list
  // needs at least two effects.
  torch->SetPropertyValue("Effect", "", wxString::FromUTF8(GetParam()[1]), false);
  std::vector<wxString> expected{wxString()};
  for (const std::string& name : GetParam()) expected.push_back(wxString::FromUTF8(name));
  EXPECT_EQ(torch->GetTemplate()->FindProperty("Effect", "")->GetLabels(), expected);
}

INSTANTIATE_TEST_SUITE_P(TwoEffects, LevelObjectEffectLabels,
                         testing::Values(std::vector<std::string>{"Sparks", "Smoke"},
                                         std::vector<std::string>{"Smoke", "Sparks"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                           return info.param[0] + "First";
                         });

// ---- Icons that cannot be shown ----

TEST_F(LevelObjectSyncTest, AnIconThatCannotBeShownIsLoggedOnce) {
  struct SRow {
    const char* name;
    bool withTexture;
    const char* line;  // %d: the object's id
  };
  const SRow rows[] = {
      {"Lamp", false, "OBJECT(%d): the template \"Lamp\" has SYNC_ICON without \"IconTexture\""},
      {"Beacon", true, "OBJECT(%d): the icon texture \"nowhere/icon.tga\" cannot be loaded"},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.name);
    CGameObjectTemplate* tmpl = AddTemplate(row.name, "", PARTS_NONE);
    Add(tmpl, "Shown", "bool", "false", "SYNC_ICON", "Icon");
    if (row.withTexture) Add(tmpl, "IconTexture", "string", "nowhere/icon.tga", "", "Icon");
    CLevelObject* object = Place(tmpl);
    orvane::scene::ISceneNode* node = object->GetSceneNode();
    // Clears whatever creating and placing the object logged, so the counts below cover the
    // property change alone.
    mLog.Clear();
    object->SetPropertyValue("Shown", "Icon", "true", false);
    const wxString line = wxString::Format(row.line, object->GetId());
    // One entry with exactly this text, and one error in total: the message is neither repeated
    // nor joined by another about the same icon.
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, line), 1) << Entries();
    EXPECT_EQ(ErrorCount(), 1u) << Entries();
    // Nothing was added to the object's node.
    EXPECT_EQ(object->GetSceneNode(), node);
    EXPECT_TRUE(node->getChildren().empty());
    // Nothing of what the template says is lost: the file name stays for the
    // next save.
    if (row.withTexture) {
      wxString kept;
      object->GetTemplate()->FindProperty("IconTexture", "Icon")->GetValueString(kept);
      EXPECT_EQ(kept, "nowhere/icon.tga");
    }
  }
}

}  // namespace
