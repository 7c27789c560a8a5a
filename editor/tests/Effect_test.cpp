// The effect parts on a recording driver: the built-in effect made from the
// project's emitter effects or an engine effect file, its link to another
// object and a node of its model, the missing-effect message outside batch
// runs, and the attached effect of an effect event with its timing.
#include "LevelManager/BuiltinObjects/Effect.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdline.h>

#include "Application.h"
#include "Components/PropertiesContainer.h"
#include "LevelManager/Animation/AnimEvent.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "builtinFixture.h"
#include "emitterTestSupport.h"
#include "messageBoxes.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

using lanthorn::test::CBuiltinFixture;
using lanthorn::test::ScopedMessageBoxes;
using orvane::scene::CEmptySceneNode;
using orvane::scene::ISceneNode;

// Holds the project's effects in mEffects, from which the effects under test are made by name. The
// constructor's body runs after the members are built, so mEffects already exists when "Sparks" is
// added to it.
class EffectTest : public CBuiltinFixture {
 protected:
  EffectTest() { AddProjectEffect("Sparks", -1); }

  // A project effect of one emitter with the given system time (-1: it never
  // stops) and particles of 100 ms; it stays out of the scene.
  cindel::CEmitterInstance* AddProjectEffect(const char* name, int32_t systemTime) {
    auto* effect = new CPSEffect(wxString(name));
    mEffects.Effects.push_back(effect);
    effect->AddEmitter(emitter_test_support::MakeEditorEmitter());
    cindel::CEmitterInstance* emitter = effect->GetEmitters()[0].get();
    // Minimum and maximum are set to the same value, which leaves no spread in the system time or
    // the particles' life. The attached effect tests rely on this for their time limits.
    emitter->setSysMinLifeTime(systemTime);
    emitter->setSysMaxLifeTime(systemTime);
    emitter->setMinLifeTime(100);
    emitter->setMaxLifeTime(100);
    // Comes last, after the life times above have their final values.
    emitter->resetTimers();
    return emitter;
  }
  // A second project effect beside "Sparks", for tests that choose the system time or need the
  // source emitter itself.
  cindel::CEmitterInstance* AddFlames(int32_t systemTime) { return AddProjectEffect("Flames", systemTime); }

  // An object with an "empty" node holding a child named "Hand".
  CLevelObject* AddModelObject() {
    // The model has no built-in parts. It serves only as something to link to, by its id, its node
    // or the name of the node below it.
    CLevelObject* object = mLevel.CreateObject(mRoot, AddTemplate("Model", "", lanthorn::test::PARTS_NONE));
    auto* node = new CEmptySceneNode();
    m_scene->getRootSceneNode()->addChild(node);
    object->SetSceneNode(node);
    auto* hand = new CEmptySceneNode();
    hand->setName("Hand");
    node->addChild(hand);
    return object;
  }

  // A template with the effect component and, in this order, "Effect",
  // "EffectFile" (a file property), "LinkTo" and "Dummy".
  CGameObjectTemplate* EffectTemplate(const char* effect, const char* effectFile, int linkTo, const char* dummy) {
    CGameObjectTemplate* tmpl = AddTemplate("Fire", "", lanthorn::test::PARTS_NONE);
    AddComponent(tmpl, "BuiltinEffect", true);
    AddProperty(tmpl, Make("Effect", "string", effect, ""), "BuiltinEffect");
    AddProperty(tmpl, Make("EffectFile", "string", effectFile, "FILE"), "BuiltinEffect");
    // The link is an object's id written as text. The tests pass -1 for no link.
    AddProperty(tmpl, Make("LinkTo", "object", std::to_string(linkTo).c_str(), ""), "BuiltinEffect");
    AddProperty(tmpl, Make("Dummy", "string", dummy, ""), "BuiltinEffect");
    return tmpl;
  }

  // Null when the object has no such part or it is of another type. Fetch it again after a rebuild
  // instead of keeping the pointer.
  static CEffect* EffectOf(CLevelObject* object) {
    return dynamic_cast<CEffect*>(object->GetBuiltinObject("BuiltinEffect"));
  }
  // The property belongs to the object's template. Changing its value does nothing to the effect
  // by itself; the tests then call OnPropertyChanged or SetOwner to have it applied.
  static CBaseProperty* Property(CLevelObject* object, const char* name) {
    return object->GetTemplate()->FindProperty(name, "BuiltinEffect");
  }

  // The project's own effects, the sources of those under test. A built-in or attached effect
  // plays a copy whose emitters are linked to these.
  CEffectsManagerCQE mEffects;
};

// The empty EffectFile must not count as a file to load: it neither removes the effect that
// "Effect" chose nor reports anything to the user.
TEST_F(EffectTest, ProjectEffectThenEmptyEffectFileKeepsTheProjectEffect) {
  ScopedMessageBoxes boxes;
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", -1, ""));
  CEffect* effect = EffectOf(object);
  ASSERT_NE(effect, nullptr);
  auto* sparks = dynamic_cast<CPSEffect*>(effect->GetEffect());
  ASSERT_NE(sparks, nullptr);
  // The object plays an effect of its own, not the project's. Otherwise two objects with the same
  // effect would share its parent and its state.
  EXPECT_NE(sparks, mEffects.Effects[0]);
  EXPECT_EQ(sparks->GetName(), "Sparks");
  EXPECT_EQ(sparks->GetParent().get(), effect->GetSceneNode().get());
  ASSERT_EQ(sparks->GetEmitters().size(), 1u);
  EXPECT_EQ(sparks->GetEmitters()[0]->getParent(), effect->GetSceneNode().get());
  EXPECT_TRUE(sparks->GetEmitters()[0]->isVisible());
  EXPECT_TRUE(effect->GetSceneNode()->isVisible());
  // The effect's node carries the object's id, so a node found in the scene can be traced back to
  // its level object.
  EXPECT_EQ(effect->GetSceneNode()->getID(), object->GetId());
  EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(EffectTest, EmitterEffectHangsItsLinkedEmittersUnderTheAnchorShownAndStartedUntilTheEffectGoes) {
  cindel::CEmitterInstance* source = AddFlames(-1);
  CLevelObject* model = AddModelObject();
  CLevelObject* object = CreateWithParts(EffectTemplate("Flames", "", model->GetId(), "Hand"));
  CEffect* effect = EffectOf(object);
  auto* flames = dynamic_cast<CPSEffect*>(effect->GetEffect());
  ASSERT_NE(flames, nullptr);
  ASSERT_EQ(flames->GetEmitters().size(), 1u);
  cindel::CEmitterInstance* emitter = flames->GetEmitters()[0].get();
  // The copied emitter remembers the project's emitter it came from. The later change of the
  // source's life time from 100 to 900 reaches it over this link.
  EXPECT_EQ(emitter->getLinkSource(), source);
  EXPECT_EQ(flames->GetParent().get(), effect->GetSceneNode().get());
  EXPECT_EQ(emitter->getParent(), effect->GetSceneNode().get());
  // "Dummy" picks the node "Hand" inside the linked model, and the effect's own node hangs there
  // with the emitters below it. Moving the model's node moves them all.
  EXPECT_EQ(effect->GetSceneNode()->getParent()->getName(), std::string("Hand"));
  EXPECT_TRUE(flames->IsVisible());
  EXPECT_FALSE(flames->IsFinished());

  // It runs with the scene, and edits of the project's effect reach it.
  m_scene->update(16.0f, false);
  // One step of the scene is enough to produce particles. The effect isn't updated by hand here,
  // so its emitters must really be in the scene.
  EXPECT_TRUE(flames->HasParticles());
  source->setMaxLifeTime(900);
  EXPECT_EQ(emitter->getMaxLifeTime(), 900u);

  CBaseProperty* name = Property(object, "Effect");
  // An empty name is a request for no effect, not a failed search. The emitter has to leave the
  // node and also the source's list of copies, or later edits of the source would reach an emitter
  // that is gone.
  name->SetValueString("");
  effect->OnPropertyChanged(name);
  EXPECT_EQ(effect->GetEffect(), nullptr);
  EXPECT_TRUE(effect->GetSceneNode()->getChildren().empty());
  EXPECT_TRUE(source->getLinkedCopies().empty());
}

TEST_F(EffectTest, EffectFileReplacesTheProjectEffectAndAnEmptyEffectRemovesIt) {
  ScopedMessageBoxes boxes;
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", -1, ""));
  CEffect* effect = EffectOf(object);
  ASSERT_NE(effect->GetEffect(), nullptr);

  // A file that does not load: the project effect goes and the file is
  // reported missing.
  CBaseProperty* file = Property(object, "EffectFile");
  // Unlike an empty value, a file name that can't be loaded does replace the project effect, with
  // nothing.
  file->SetValueString("smoke.bin");
  effect->OnPropertyChanged(file);
  EXPECT_EQ(effect->GetEffect(), nullptr);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].text, "File not found smoke.bin");

  CBaseProperty* name = Property(object, "Effect");
  name->SetValueString("Sparks");
  // "EffectFile" still holds "smoke.bin" at this point. The property reported as changed decides
  // which source is used, so the project effect returns.
  effect->OnPropertyChanged(name);
  ASSERT_NE(effect->GetEffect(), nullptr);
  name->SetValueString("");
  effect->OnPropertyChanged(name);
  EXPECT_EQ(effect->GetEffect(), nullptr);
  EXPECT_TRUE(effect->GetSceneNode()->getChildren().empty());
}

// An export started from the command line has nobody to close a message box, so the same lack of
// an effect must stay silent there. The first half shows that the message does come otherwise.
TEST_F(EffectTest, MissingEffectIsReportedOnlyOutsideBatchRuns) {
  ScopedMessageBoxes boxes;
  CLevelObject* object = CreateWithParts(EffectTemplate("Glitter", "", -1, ""));
  EXPECT_EQ(EffectOf(object)->GetEffect(), nullptr);
  // Creation builds the parts twice; the user hears of it once.
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "Error");
  EXPECT_EQ(boxes.Requests()[0].text, "File not found Glitter");
  EXPECT_EQ(boxes.Requests()[0].icon, platform::dialogs::Icon::Error);

  // A later change of the effect is reported again.
  CBaseProperty* name = Property(object, "Effect");
  name->SetValueString("Embers");
  EffectOf(object)->OnPropertyChanged(name);
  ASSERT_EQ(boxes.Requests().size(), 2u);
  EXPECT_EQ(boxes.Requests()[1].text, "File not found Embers");
  // Two messages so far. The runs below compare against this number instead of starting with an
  // empty list.
  const size_t shown = boxes.Requests().size();

  for (const char* exportSwitch : {"-elvs", "-ebstr"}) {
    // Made anew for either switch and destroyed at the end of the pass, so the second switch has
    // to work by itself and not through what the first one left set.
    auto app = std::make_unique<CMainApp>();
    // The argument array holds pointers to writable characters, hence the local array and the
    // string's own buffer. Both outlive the parsing, and the array ends with a null that isn't
    // counted in the 2.
    char arg0[] = "lanthorn";
    std::string flag = exportSwitch;
    char* argv[] = {arg0, flag.data(), nullptr};
    wxCmdLineParser parser;
    parser.SetCmdLine(2, argv);
    app->OnInitCmdLine(parser);
    // Parse returns 0 on success. The false keeps it from showing the usage text if a switch is
    // not accepted.
    ASSERT_EQ(parser.Parse(false), 0);
    ASSERT_TRUE(app->OnCmdLineParsed(parser));
    // Makes sure that the application which parsed the switch is also the one that wxApp answers
    // globally.
    ASSERT_EQ(wxApp::GetInstance(), app.get());
    CreateWithParts(EffectTemplate("Glitter", "", -1, ""));
    EXPECT_EQ(boxes.Requests().size(), shown) << exportSwitch;
  }
}

TEST_F(EffectTest, RebuildingThePartsKeepsTheEffectOnItsLinkedObject) {
  CLevelObject* model = AddModelObject();
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", model->GetId(), ""));
  // Rebuilding makes the built-in parts again, so the effect is fetched only afterwards. The link
  // has to be restored from the template's "LinkTo", with the node back under the model.
  object->RebuildBuiltinObjects();
  CEffect* effect = EffectOf(object);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetLinkedObject(), model);
  EXPECT_EQ(effect->GetSceneNode()->getParent(), model->GetSceneNode());
}

// A "Dummy" that names no node of the model is not an error: the effect stays linked and falls
// back to the model's own node.
TEST_F(EffectTest, DummyNamingNoNodeAttachesToTheLinkedObjectsNode) {
  CLevelObject* model = AddModelObject();
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", model->GetId(), "Tail"));
  CEffect* effect = EffectOf(object);
  EXPECT_EQ(effect->GetLinkedObject(), model);
  EXPECT_EQ(effect->GetSceneNode()->getParent(), model->GetSceneNode());

  // Names of the model's nodes are matched ignoring letter case.
  CBaseProperty* dummy = Property(object, "Dummy");
  dummy->SetValueString("hand");
  effect->OnPropertyChanged(dummy);
  // Stops the test before the parent is used if the change left the node without one.
  ASSERT_NE(effect->GetSceneNode()->getParent(), nullptr);
  EXPECT_EQ(effect->GetSceneNode()->getParent()->getName(), std::string("Hand"));
}

// No object has the id 1999, so there is no model to search for "Hand". The effect's node stays
// under the scene root, where it is still drawn.
TEST_F(EffectTest, DummyWithoutALinkedObjectChangesNothing) {
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", 1999, "Hand"));
  CEffect* effect = EffectOf(object);
  EXPECT_EQ(effect->GetLinkedObject(), nullptr);
  EXPECT_EQ(effect->GetSceneNode()->getParent(), m_scene->getRootSceneNode());
}

TEST_F(EffectTest, SetOwnerLinksFromTheOwnersTemplate) {
  CLevelObject* model = AddModelObject();
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", -1, "Hand"));
  CEffect* effect = EffectOf(object);
  // Set directly and without OnPropertyChanged, so the effect still has no link here. Only the
  // SetOwner call that follows can read the new id and the "Dummy" beside it.
  Property(object, "LinkTo")->AsObject()->SetValue(model->GetId());
  effect->SetOwner(object);
  EXPECT_EQ(effect->GetLinkedObject(), model);
  EXPECT_EQ(effect->GetSceneNode()->getParent()->getName(), std::string("Hand"));
}

TEST_F(EffectTest, SetOwnerWithoutLinkToLogsAndChangesNothing) {
  // Built by hand because EffectTemplate always adds "LinkTo", and this test needs a component
  // without it.
  CGameObjectTemplate* tmpl = AddTemplate("Fire", "", lanthorn::test::PARTS_NONE);
  AddComponent(tmpl, "BuiltinEffect", true);
  AddProperty(tmpl, Make("Effect", "string", "Sparks", ""), "BuiltinEffect");
  CLevelObject* object = CreateWithParts(tmpl);
  CEffect* effect = EffectOf(object);
  // Without the property there is nothing to link from. The call logs an error that names
  // template, component and property, and leaves the link and the node's parent as they were.
  effect->SetOwner(object);
  EXPECT_EQ(effect->GetLinkedObject(), nullptr);
  EXPECT_EQ(effect->GetSceneNode()->getParent(), m_scene->getRootSceneNode());
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR,
                     "Template \"Fire\": component \"BuiltinEffect\" has no object property \"LinkTo\""));
}

TEST_F(EffectTest, DeletedLinkedObjectIsNoLongerAnswered) {
  CLevelObject* model = AddModelObject();
  CLevelObject* object = CreateWithParts(EffectTemplate("Sparks", "", model->GetId(), ""));
  CEffect* effect = EffectOf(object);
  ASSERT_EQ(effect->GetLinkedObject(), model);
  // From here on the model pointer must not be used. The effect has to answer null instead of
  // handing out the deleted object.
  mLevel.DeleteObject(model);
  EXPECT_EQ(effect->GetLinkedObject(), nullptr);
}

// ---- Attached effects ----

class AttachedEffectTest : public EffectTest {
 protected:
  // An effect event as read from its event element, with the frames given.
  static std::unique_ptr<CEffectEvent> Event(const char* effect, int start, int end, const char* dummy = "",
                                             bool stopWithAnim = true, int stopDelay = 0) {
    // Builds the element with its values as text, as CEffectEvent::Load reads them. Optional
    // arguments give an event that stops with its animation, without delay and without a node
    // name.
    CPropertiesContainer element("Event");
    element.AddProperty(Make("Effect", "string", effect, ""));
    element.AddProperty(Make("Dummy", "string", dummy, ""));
    element.AddProperty(Make("StopWithAnim", "bool", stopWithAnim ? "true" : "false", ""));
    element.AddProperty(Make("StopWithAnimDelay", "int", std::to_string(stopDelay).c_str(), ""));
    auto event = std::make_unique<CEffectEvent>();
    event->Load(&element, 0, 0);
    // Load takes no frames from this element, so the range is set afterwards. Its length becomes
    // the playing time: 100 to 600 gives 500, and equal ends give an event without a time limit.
    event->SetRange(start, end);
    // An arbitrary id that differs from -1, the value an attached effect answers when it has no
    // event.
    event->SetId(4);
    return event;
  }
};

// An event's end doesn't cut the effect off. It only stops the emission, and Update keeps
// returning true until the particles already born are gone.
TEST_F(AttachedEffectTest, TimedEventPlaysItsLengthThenStopsEmittingAndEndsWithTheLastParticle) {
  CLevelObject* owner = AddModelObject();
  std::unique_ptr<CEffectEvent> event = Event("Sparks", 100, 600);
  CEffectAttached attached(owner->GetId());
  attached.Start(owner, event.get());
  auto* sparks = dynamic_cast<CPSEffect*>(attached.GetEffect());
  ASSERT_NE(sparks, nullptr);
  cindel::CEmitterInstance* emitter = sparks->GetEmitters()[0].get();
  EXPECT_EQ(attached.GetOwner(), owner);
  EXPECT_EQ(attached.GetSceneNode()->getParent(), owner->GetSceneNode());
  EXPECT_EQ(attached.GetEventId(), 4);
  EXPECT_EQ(attached.GetRemainingTime(), 500);

  // Lets the emitter produce particles first. Without them the effect would be over as soon as its
  // emission stops, and the phase in between could not be seen.
  m_scene->update(16.0f, false);
  // Tests both sides of the limit: 499 of the 500 ms leave 1 and the emitter goes on, and the next
  // millisecond brings the rest to 0 and stops it.
  EXPECT_TRUE(attached.Update(499));
  EXPECT_TRUE(emitter->isEmitting());
  EXPECT_TRUE(attached.Update(1));
  EXPECT_FALSE(emitter->isEmitting());
  EXPECT_EQ(attached.GetRemainingTime(), 0);
  ASSERT_TRUE(sparks->HasParticles());
  EXPECT_TRUE(attached.Update(16));  // particles still alive
  // Clears the living particles without playing out their 100 ms. Emission is switched off after
  // the restart, so Update finds neither emission nor particles and returns false.
  emitter->restart(true);
  emitter->setEmitting(false);
  EXPECT_FALSE(attached.Update(16));
}

// Steps the scene and the attached effect by 16 ms until the effect is over
// or 5 s have passed; the time it lasted.
int PlayAttachedEffectOut(CEffectAttached& attached, orvane::scene::CSceneManager& scene) {
  // The step in which the effect ends is counted too. An effect that never ends leaves the loop
  // after 313 steps with 5008 ms, so the callers' upper limits fail instead of the test hanging.
  int time = 0;
  while (time < 5000) {
    scene.update(16.0f, false);
    time += 16;
    if (!attached.Update(16)) break;
  }
  return time;
}

TEST_F(AttachedEffectTest, EmitterEffectOfAnUntimedEventEndsWithItsLastParticle) {
  AddFlames(200);
  CLevelObject* owner = AddModelObject();
  // Start and end are equal, so the event sets no time limit and only the effect's own 200 ms
  // system time can end it.
  std::unique_ptr<CEffectEvent> event = Event("Flames", 100, 100, "Hand");
  CEffectAttached attached(owner->GetId());
  attached.Start(owner, event.get());
  auto* flames = dynamic_cast<CPSEffect*>(attached.GetEffect());
  ASSERT_NE(flames, nullptr);
  EXPECT_EQ(flames->GetEmitters()[0]->getParent(), attached.GetSceneNode().get());
  EXPECT_EQ(attached.GetSceneNode()->getParent()->getName(), std::string("Hand"));
  EXPECT_TRUE(flames->IsFinite());

  // Emission stops after the system's 200 ms; the last particle, born before
  // that, lives 100 ms (plus the step it ends in).
  const int lasted = PlayAttachedEffectOut(attached, *m_scene);
  // The time is a multiple of 16, so these limits allow 208 to 304 ms. Ending at 200 or earlier
  // would mean that the last particles were cut off.
  EXPECT_GT(lasted, 200);
  EXPECT_LE(lasted, 300 + 16);
  EXPECT_TRUE(flames->IsFinished());
  EXPECT_FALSE(flames->HasParticles());
}

TEST_F(AttachedEffectTest, EmitterEffectOfATimedEventStopsEmittingAtItsEndAndGoesWithItsLastParticle) {
  // A system time of -1 never runs out, so the end of the event is the only thing that can stop
  // this effect.
  AddFlames(-1);
  CLevelObject* owner = AddModelObject();
  std::unique_ptr<CEffectEvent> event = Event("Flames", 100, 600);
  CEffectAttached attached(owner->GetId());
  attached.Start(owner, event.get());
  auto* flames = dynamic_cast<CPSEffect*>(attached.GetEffect());
  ASSERT_NE(flames, nullptr);
  EXPECT_EQ(attached.GetSceneNode()->getParent(), owner->GetSceneNode());
  EXPECT_FALSE(flames->IsFinite());

  // Its 500 ms, then what is left of the last particle's 100 ms.
  const int lasted = PlayAttachedEffectOut(attached, *m_scene);
  EXPECT_FALSE(flames->GetEmitters()[0]->isEmitting());
  EXPECT_FALSE(flames->HasParticles());
  // In steps of 16 this allows 512 to 608 ms: the event's 500, then at most the 100 of a particle
  // born just before the end, and the step in which it dies.
  EXPECT_GT(lasted, 500);
  EXPECT_LE(lasted, 600 + 16);
}

TEST_F(AttachedEffectTest, UntimedEventPlaysWhileTheEffectRuns) {
  CLevelObject* owner = AddModelObject();
  // Written in capitals to show that an event's node name, too, is matched ignoring letter case.
  std::unique_ptr<CEffectEvent> event = Event("Sparks", 100, 100, "HAND");
  CEffectAttached attached(owner->GetId());
  attached.Start(owner, event.get());
  EXPECT_EQ(attached.GetSceneNode()->getParent()->getName(), std::string("Hand"));
  // -1 means that there is no time limit, unlike 0, which means that the time is used up and the
  // emission has stopped.
  EXPECT_EQ(attached.GetRemainingTime(), -1);
  // A single large step must not count against an untimed event. The scene has not been updated,
  // so there are no particles yet, and the result rests on the emitter still emitting.
  EXPECT_TRUE(attached.Update(100000));  // "Sparks" emits for ever
  auto* sparks = dynamic_cast<CPSEffect*>(attached.GetEffect());
  ASSERT_NE(sparks, nullptr);
  EXPECT_TRUE(sparks->GetEmitters()[0]->isEmitting());
}

// One event with the time expected after clamping. The label becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
struct SClampCase {
  const char* label;
  int start, end;
  bool stopWithAnim;
  int expected;
};

// Joins the effect fixture with the parameter interface, so the cases can use Event and the
// project's "Sparks".
class ClampToStopDelayTest : public AttachedEffectTest, public testing::WithParamInterface<SClampCase> {};

// Clamping lowers the remaining time to the stop delay of 200 and never raises it: 800 becomes
// 200, while 150 stays. It leaves untimed events at -1, and events that don't stop with the
// animation keep their full 800.
TEST_P(ClampToStopDelayTest, RemainingTime) {
  std::unique_ptr<CEffectEvent> event =
      Event("Sparks", GetParam().start, GetParam().end, "", GetParam().stopWithAnim, 200);
  CEffectAttached attached(7);
  // No owner is needed, since the remaining time comes from the event alone. The id 7 given above
  // only has to be some number.
  attached.Start(nullptr, event.get());
  attached.ClampToStopDelay();
  EXPECT_EQ(attached.GetRemainingTime(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Events, ClampToStopDelayTest,
                         testing::Values(SClampCase{"LongerThanTheDelay", 0, 800, true, 200},
                                         SClampCase{"ShorterThanTheDelay", 0, 150, true, 150},
                                         SClampCase{"Untimed", 300, 300, true, -1},
                                         SClampCase{"NotStoppingWithTheAnimation", 0, 800, false, 800}),
                         [](const auto& info) { return std::string(info.param.label); });

// In contrast to the built-in effect, an attached effect that can't be found is dropped without a
// message, so playing an animation never stops at a message box.
TEST_F(AttachedEffectTest, EffectTheProjectLacksLeavesNoEventAndEndsAtOnce) {
  ScopedMessageBoxes boxes;
  std::unique_ptr<CEffectEvent> event = Event("Glitter", 0, 500);
  CEffectAttached attached(7);
  attached.Start(nullptr, event.get());
  // The event is not kept when its effect can't be made, so the id reads -1 although the event
  // carries 4.
  EXPECT_EQ(attached.GetEventId(), -1);
  EXPECT_EQ(attached.GetSceneNode()->getParent(), m_scene->getRootSceneNode());
  // Over at the first step, although the event would have lasted 500 ms: without an effect there
  // is nothing to wait for.
  EXPECT_FALSE(attached.Update(16));
  EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(AttachedEffectTest, OwnerWithoutANodeLeavesTheAnchorInTheSceneRoot) {
  CLevelObject* owner = mLevel.CreateObject(mRoot, AddTemplate("Bare", "", lanthorn::test::PARTS_NONE));
  // The test depends on an owner that has no node. If the template ever gave it one, the checks
  // below would be about another case.
  ASSERT_EQ(owner->GetSceneNode(), nullptr);
  std::unique_ptr<CEffectEvent> event = Event("Sparks", 0, 0, "Hand");
  CEffectAttached attached(owner->GetId());
  attached.Start(owner, event.get());
  EXPECT_EQ(attached.GetOwner(), owner);
  // Neither the owner's node nor "Hand" in it can be found, so the effect plays under the scene
  // root and the owner is still remembered.
  EXPECT_EQ(attached.GetSceneNode()->getParent(), m_scene->getRootSceneNode());
  EXPECT_NE(attached.GetEffect(), nullptr);
}

TEST_F(AttachedEffectTest, NullEventDoesNothing) {
  CEffectAttached attached(7);
  attached.Start(nullptr, nullptr);
  EXPECT_EQ(attached.GetEffect(), nullptr);
  // The same -1 as for an untimed event, so the remaining time doesn't tell whether something
  // plays. Update does, and without an effect it returns false at once.
  EXPECT_EQ(attached.GetRemainingTime(), -1);
  EXPECT_FALSE(attached.Update(16));
}

}  // namespace
