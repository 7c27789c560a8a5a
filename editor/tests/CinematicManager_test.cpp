// The cinematic editor's model: the cinematic's layout looked up through the
// configuration, the opening of a cinematic with the repair of its object
// tracks, the play state, the timeline model over the component's arrays
// and the closing that gives the objects back.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CinematicEditor/CINED_Manager.h"
#include "cinematicFixture.h"
#include "messageBoxes.h"
#include "typedSceneNode.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "Camera/EditorCamera.h"
#include "orvane/collada/CColladaCameraSceneNode.h"

namespace lanthorn::test {
namespace {

const wxString kNoPrefix = wxT("TracksPrefix attribute missing from <config> element of the components file");

// A cinematic object "Door" (id 100) with the children "Hinge" (12) and
// "Panel" (40), none animated.
class CinematicModel : public CinematicFixture {
 protected:
  // The components text goes to the base before any object exists, so a derived fixture changes
  // the configuration by passing another text. Hinge and Panel are children of the door, and the
  // ids 12, 40 and 100 give the ascending order that the repair of missing references goes by.
  explicit CinematicModel(const std::string& components = CinematicComponentsXml()) : CinematicFixture(components) {
    m_door = AddObject(nullptr, AddTemplate("Director", true), 100, "Door");
    CGameObjectTemplate* prop = AddTemplate("Prop", false);
    m_hinge = AddObject(m_door, prop, 12, "Hinge");
    m_panel = AddObject(m_door, prop, 40, "Panel");
  }
  // The door's tracks of the type, sized, with the references and names.
  CArrayProperty* SetTracks(const char* type, const std::vector<int>& references) {
    // The array gets its size first, because the values are then written by index. Each track is
    // named after the id it refers to, so SetTracks with 100 and 12 gives tracks that
    // SelectTrackByName finds as "100" and "12".
    CArrayProperty* tracks = Sized(Tracks(m_door, type), static_cast<int>(references.size()));
    for (size_t i = 0; i < references.size(); ++i) {
      Put(tracks, static_cast<int>(i), "ReferenceId", DecimalText(references[i]));
      Put(tracks, static_cast<int>(i), "TrackName", DecimalText(references[i]));
    }
    return tracks;
  }
  static std::vector<int> References(CArrayProperty* tracks) {
    std::vector<int> ids;
    // The ids come back in track order. wxAtoi gives 0 for text that is no number, so a 0 here can
    // also stand for an unreadable reference.
    for (int i = 0; i < tracks->GetElementCount(); ++i) ids.push_back(static_cast<int>(wxAtoi(Text(tracks, i, "ReferenceId"))));
    return ids;
  }
  static std::vector<wxString> Column(CArrayProperty* array, const char* name) {
    std::vector<wxString> texts;
    // The array is tested before its count is asked for, so a null array gives an empty list.
    for (int i = 0; array && i < array->GetElementCount(); ++i) texts.push_back(Text(array, i, name));
    return texts;
  }
  // Camera track 0 with events at the starts, each with its start as the
  // camera position's x.
  CArrayProperty* CameraEvents(const std::vector<int>& starts) {
    // Sizing to one track keeps the camera list at "Main" alone. A start of 1000 makes an event
    // from 1000 to 1500 at position "1000, 0, 0"; the x stays with the event, so a test can tell
    // after sorting or copying which event the values came from.
    CArrayProperty* tracks = Sized(Tracks(m_door, "Camera"), 1);
    Put(tracks, 0, "TrackName", "Main");
    CArrayProperty* events = Inner(tracks, 0, "TrackEvents", static_cast<int>(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i) {
      Put(events, static_cast<int>(i), "Start", DecimalText(starts[i]));
      Put(events, static_cast<int>(i), "End", DecimalText(starts[i] + 500));
      Put(events, static_cast<int>(i), "CameraPosition", DecimalText(starts[i]) + wxT(", 0, 0"));
    }
    return events;
  }

  // Plain pointers to objects of m_level. A test that deletes one through the level sets its
  // pointer to null, and deleting the door clears the children's pointers as well.
  CLevelObject* m_door = nullptr;
  CLevelObject* m_hinge = nullptr;
  CLevelObject* m_panel = nullptr;
};

// ---- Layout ----

TEST_F(CinematicModel, TheTracksPrefixNamesTheTypeArraysAndOneSubTrackArrayEachInTheirElements) {
  CCINED_Manager* manager = Open(m_door);
  ASSERT_EQ(manager->GetCinematicObject(), m_door);
  const std::vector<wxString> types = {wxT("AnimatedObject"), wxT("Camera"), wxT("Effect")};
  for (int type = 0; type < 3; ++type) {
    ASSERT_NE(manager->Tracks(type), nullptr) << types[type];
    EXPECT_EQ(manager->Tracks(type)->GetName(), wxT("Tracks_") + types[type]);
  }
  // The sub-track arrays sit inside the elements of the object tracks. Asking for them on the
  // element template works without any track having been made.
  const CPropertiesContainer* element = manager->Tracks(0)->GetElementTemplate();
  const std::vector<wxString> subTypes = {wxT("Position"), wxT("Rotation"), wxT("Scale")};
  for (int subType = 0; subType < 3; ++subType) {
    ASSERT_NE(manager->SubTracks(subType, element), nullptr);
    EXPECT_EQ(manager->SubTracks(subType, element)->GetName(), wxT("Tracks_") + subTypes[subType]);
  }
  // An index one past the last type or sub-type answers null quietly; the count of warnings at the
  // end covers these two look-ups as well.
  EXPECT_EQ(manager->Tracks(3), nullptr);
  EXPECT_EQ(manager->SubTracks(3, element), nullptr);
  EXPECT_EQ(manager->GetPositionSubType(), 0);
  EXPECT_EQ(manager->GetRotationSubType(), 1);
  EXPECT_EQ(manager->GetScaleSubType(), 2);
  EXPECT_EQ(Warnings(), 0) << Entries();
}

class CinematicWithoutPrefix : public CinematicModel {
 protected:
  // The braces name what the components text leaves out, here the attribute that the array names
  // are built with.
  CinematicWithoutPrefix() : CinematicModel(CinematicComponentsXml({"TracksPrefix"})) {}
};

TEST_F(CinematicWithoutPrefix, EveryArrayLookUpWarnsAndTheTimelineHasNoRows) {
  CCINED_Manager* manager = Open(m_door);
  // Opening already looks up arrays and warns for them, so the number reached by then is only a
  // baseline. Each later look-up has to add exactly one warning, which shows that a failed look-up
  // is reported every time and not just once.
  EXPECT_GT(Count(SLogEntry::KIND_WARNING, kNoPrefix), 0);
  const int before = Count(SLogEntry::KIND_WARNING, kNoPrefix);
  EXPECT_EQ(manager->Tracks(0), nullptr);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kNoPrefix), before + 1);
  EXPECT_EQ(manager->Tracks(1), nullptr);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, kNoPrefix), before + 2);
  int rows = 0;
  for (int type = 0; type < manager->GetTrackTypes().GetValueCount(); ++type) rows += manager->GetTrackCount(type, true);
  EXPECT_EQ(rows, 0);
  // An ordinary opening gives the door a track of its own. With the array out of the manager's
  // reach none is added, and the component's array stays empty.
  EXPECT_EQ(Tracks(m_door, "AnimatedObject")->GetElementCount(), 0);
}

class CinematicWithoutCamera : public CinematicModel {
 protected:
  // The second argument lists the track types of the configuration. Leaving Camera out shifts
  // Effect from index 2 to index 1.
  CinematicWithoutCamera() : CinematicModel(CinematicComponentsXml({}, "AnimatedObject;Effect")) {}
};

TEST_F(CinematicWithoutCamera, NothingCameraRelatedHappensAndNothingIsLogged) {
  // The component still has its camera array, filled here with two events; only the type is
  // missing from the configuration. The events would put the camera at an x of 0 or more along the
  // axis, so the start at (1, 2, 3) shows up any use of them.
  CameraEvents({0, 1000});
  CEditorCamera camera;
  camera.setPosition(orvane::core::vector3df(1, 2, 3));
  SRecordingHooks hooks;
  hooks.camera = &camera;
  CCINED_Manager* manager = Open(m_door, &hooks);
  // With no camera type the index is -1, and both the switch to the cinematic camera and the
  // playing must then leave the hook's camera where it was.
  EXPECT_EQ(manager->GetCameraType(), -1);
  manager->SetCinematicCamera(true);
  manager->SetPaused(false);
  manager->Advance(500);
  EXPECT_EQ(camera.getPosition(), orvane::core::vector3df(1, 2, 3));
  EXPECT_EQ(Warnings(), 0) << Entries();
}

TEST_F(CinematicModel, EventReadersAnswerTheirNeutralValuesForMissingProperties) {
  CArrayProperty* events = CameraEvents({0});
  CCINED_Manager* manager = Open(m_door);
  // A property that is not there, one of another kind and an index past the single event all read
  // as -1, so a caller can't tell these cases apart by the value.
  EXPECT_EQ(manager->GetEventInt(0, events, wxT("AnimationOffset")), -1);
  EXPECT_EQ(manager->GetEventInt(0, events, wxT("CameraPosition")), -1);
  EXPECT_EQ(manager->GetEventInt(5, events, wxT("TrackEventStart")), -1);
  EXPECT_EQ(manager->GetEventFloat(0, events, wxT("AnimationSpeed")), -1.0f);
  EXPECT_EQ(manager->GetEventFloat(0, events, wxT("TrackEventStart")), -1.0f);
  const wxString& missing = manager->GetEventString(0, events, wxT("AnimationName"));
  const wxString& notAString = manager->GetEventString(0, events, wxT("TrackEventStart"));
  EXPECT_TRUE(missing.empty());
  // The addresses are compared, not just the texts. The reader returns a reference, and for a
  // missing property, one that is no string and a null array it is a reference to the same shared
  // empty string.
  EXPECT_EQ(&missing, &notAString);
  EXPECT_EQ(&missing, &manager->GetEventString(0, nullptr, wxT("AnimationName")));
  // A null event counts as starting at 0, unlike the readers by index, which answer -1.
  EXPECT_EQ(manager->GetEventStartOf(nullptr), 0);
}

std::string WithFloatCameraStart() {
  std::string xml = CinematicComponentsXml();
  // The search for the start property begins at the camera array, so the start properties of the
  // tracks before it keep their integer type. If either text is not found, the position is npos
  // and replace throws std::out_of_range, so a changed components text can't go unnoticed.
  const size_t camera = xml.find("Tracks_Camera");
  const size_t start = xml.find("<property type=\"int\" name=\"Start\"", camera);
  xml.replace(start, std::string("<property type=\"int\"").size(), "<property type=\"float\"");
  return xml;
}

class CinematicFloatStart : public CinematicModel {
 protected:
  CinematicFloatStart() : CinematicModel(WithFloatCameraStart()) {}
};

TEST_F(CinematicFloatStart, AStartInAFloatPropertyReadsMinusOneAndIsStillWritten) {
  CArrayProperty* events = CameraEvents({300});
  CCINED_Manager* manager = Open(m_door);
  // The calls on the selected track need this first. The arguments are the track's index, its
  // type, its parent track and its sub-type, the last two being -1 for a track that is no
  // sub-track.
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  // Reading and writing differ here: the start reader takes integer properties only and answers -1
  // for the 300 held as a float, while the setter fills the float property with 250. The end is
  // still an integer and reads back as written.
  EXPECT_EQ(manager->GetSelectedTrackEventStart(0), -1);
  manager->SetSelectedTrackEventStart(0, 250);
  manager->SetSelectedTrackEventEnd(0, 900);
  EXPECT_EQ(events->GetElement(0)->FindPropertyByName(wxT("Start"))->AsFloat()->GetValue(), 250.0f);
  EXPECT_EQ(manager->GetSelectedTrackEventEnd(0), 900);
}

// ---- Opening ----

struct SOpeningCase {
  const char* name;
  // The ids written to the tracks before the opening, then the ids expected after it, then the
  // message texts in the order they must appear.
  std::vector<int> references;
  std::vector<int> after;
  std::vector<std::string> boxes;
};

class CinematicOpening : public CinematicModel, public testing::WithParamInterface<SOpeningCase> {};

TEST_P(CinematicOpening, MissingReferencesAreReplacedOrTheirTracksDeleted) {
  const SOpeningCase& c = GetParam();
  CArrayProperty* tracks = SetTracks("AnimatedObject", c.references);
  // The boxes are caught from here on, so this has to stand before Open, which raises them while
  // it repairs the tracks.
  ScopedMessageBoxes boxes;
  CCINED_Manager* manager = Open(m_door);
  // The array pointer taken before the opening is still good after it: the repair changes the
  // elements of the same array and does not put a new one in its place.
  EXPECT_EQ(References(tracks), c.after);
  ASSERT_EQ(boxes.Requests().size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(boxes.Requests()[i].caption, "V.R.E.L");
    EXPECT_EQ(boxes.Requests()[i].buttons, platform::dialogs::Buttons::Ok);
    EXPECT_EQ(boxes.Requests()[i].text, c.boxes[i]);
  }
  // Every track's name is its object's id; each object is tracked once.
  for (int i = 0; i < tracks->GetElementCount(); ++i) EXPECT_EQ(Text(tracks, i, "TrackName"), DecimalText(c.after[i]));
  for (int id : c.after) EXPECT_NE(manager->FindTrackedObject(id), nullptr) << id;
}

// The first line of the message, with its line break; each case adds the line that tells what
// becomes of the track.
const std::string kMissing57 = "Object with ID 57 was not found or it is not a child of \"Door\".\n";

// A missing reference takes the object whose place in the ascending ids 12, 40, 100 is the track's
// index: track 0 gets 12, track 1 gets 40. In the second case 57 stands at index 3, past the three
// objects, and is deleted; 58 moves up to index 3 and goes too; then 40 arrives there and stays,
// although track 1 already has it. Where the door has no track, 100 is added at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, CinematicOpening,
    testing::Values(
        SOpeningCase{"FirstTrackTakesTheSmallestId", {57}, {12, 100}, {kMissing57 + "Will be replaced with object Hinge."}},
        SOpeningCase{"TrackBeyondTheObjectsIsDeletedAndTheNextOneChecked",
                     {12, 40, 100, 57, 58, 40},
                     {12, 40, 100, 40},
                     {kMissing57 + "Its track will be deleted.",
                      "Object with ID 58 was not found or it is not a child of \"Door\".\nIts track will be deleted."}},
        SOpeningCase{"AReferenceToNoObjectTakesTheObjectAtItsPosition",
                     {12, 1},
                     {12, 40, 100},
                     {"Object with ID 1 was not found or it is not a child of \"Door\".\nWill be replaced with object Panel."}}),
    [](const testing::TestParamInfo<SOpeningCase>& info) { return std::string(info.param.name); });

// Only the walker has an animation player, so the opening makes a track for it and none for Hinge
// and Panel. Its template names "Walk", the second of its two clips, which is why clip 1 is
// current before the opening.
TEST_F(CinematicModel, AnAnimatedChildWithoutATrackGetsOneSelectedWithAnEventOverItsAnimation) {
  CLevelObject* walker = AddObject(m_door, AddTemplate("Walker", false, "Walk"), 50, "Walker");
  Animate(walker, IdleAndWalk());
  ASSERT_NE(walker->GetAnimatedObject(), nullptr);
  ASSERT_EQ(walker->GetAnimatedObject()->GetCurrentClip(), 1);
  CCINED_Manager* manager = Open(m_door);
  CArrayProperty* tracks = Tracks(m_door, "AnimatedObject");
  // The door's own track first, then the walker's.
  EXPECT_EQ(Column(tracks, "TrackName"), (std::vector<wxString>{wxT("100"), wxT("50")}));
  EXPECT_EQ(References(tracks), (std::vector<int>{100, 50}));
  EXPECT_TRUE(walker->IsSelected());
  CArrayProperty* events = Inner(tracks, 1, "TrackEvents");
  ASSERT_EQ(events->GetElementCount(), 1);
  EXPECT_EQ(Text(events, 0, "Start"), wxT("0"));
  // The new event runs from 0 to the length of the current clip, takes that clip's name, and its
  // choice of labels is filled with the clips of the walker's player.
  EXPECT_EQ(Text(events, 0, "End"), wxT("2000"));
  EXPECT_EQ(Text(events, 0, "AnimationName"), wxT("Walk"));
  EXPECT_EQ(events->GetElement(0)->FindPropertyByName(wxT("AnimationName"))->GetLabels(),
            (std::vector<wxString>{wxT("Idle"), wxT("Walk")}));
  // The door has no player: its track has no event.
  EXPECT_EQ(Inner(tracks, 0, "TrackEvents")->GetElementCount(), 0);
  // Loading ends with no track selected; the walker stays selected.
  EXPECT_EQ(manager->GetSelectedTrack(), -1);
  // Opening switches off the object's own update while the cinematic is in charge of it; closing
  // switches it on again, as the closing tests below check.
  EXPECT_FALSE(walker->IsUpdateEnabled());
}

TEST_F(CinematicModel, EventsNamingUnknownAnimationsTakeTheTemplatesFirstLabel) {
  // The template's labels stand in the opposite order to the player's clips. The replacement
  // "Walk" can therefore only be the template's first label, since the player's first clip is
  // "Idle".
  CLevelObject* walker = AddObject(m_door, AddTemplate("Walker", false, "Walk", "Walk;Idle"), 50, "Walker");
  Animate(walker, IdleAndWalk());
  CArrayProperty* tracks = SetTracks("AnimatedObject", {50});
  CArrayProperty* events = Inner(tracks, 0, "TrackEvents", 3);
  Put(events, 0, "AnimationName", "Run");
  Put(events, 1, "AnimationName", "Idle");
  Put(events, 2, "AnimationName", "-- NONE --");
  Open(m_door);
  // "Run" and the entry for no animation are both unknown and become "Walk"; "Idle" is a known
  // label and is left alone.
  EXPECT_EQ(Column(events, "AnimationName"), (std::vector<wxString>{wxT("Walk"), wxT("Idle"), wxT("Walk")}));
}

TEST_F(CinematicModel, TheCameraNodeIsTheFirstCamNodeElseTheFirstColladaCamera) {
  orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, m_scene->getRootSceneNode()));
  m_door->SetSceneNode(node.get());
  orvane::scene::ISceneNodePtr collada(new CTypedSceneNode(orvane::collada::ESNT_COLLADA_CAMERA, node.get()));
  CCINED_Manager* manager = Open(m_door);
  EXPECT_EQ(manager->GetCameraNode(), collada.get());
  // The camera node hangs below the Collada camera, so a search that simply took the first camera
  // of either kind would still stop at the Collada one. The kind decides before the place in the
  // tree does.
  orvane::scene::ISceneNodePtr camera(new CTypedSceneNode(orvane::scene::ESNT_CAMERA, collada.get()));
  // The camera node is looked up while a cinematic opens, so the node just added is seen by
  // opening the door again.
  manager = Open(m_door);
  EXPECT_EQ(manager->GetCameraNode(), camera.get());
}

TEST_F(CinematicModel, ItOpensPausedWithTheFirstCameraTracksEventsInOrder) {
  // The starts are out of order, and the x of each position tells whether the sort moved whole
  // events: after it the event at 0 must still carry the position 0, 0, 0.
  CArrayProperty* events = CameraEvents({2000, 0, 1000});
  SRecordingHooks hooks;
  CCINED_Manager* manager = Open(m_door, &hooks);
  EXPECT_TRUE(manager->IsPaused());
  EXPECT_EQ(Column(events, "Start"), (std::vector<wxString>{wxT("0"), wxT("1000"), wxT("2000")}));
  EXPECT_EQ(Vector(events, 0, "CameraPosition"), orvane::core::vector3df(0, 0, 0));
  EXPECT_EQ(manager->GetSelectedTrack(), -1);
  // Opening reports speed and length to the window exactly once each. Other tests count on from
  // these first updates.
  EXPECT_EQ(hooks.speedSliderUpdates, 1);
  EXPECT_EQ(hooks.lengthTextUpdates, 1);
  EXPECT_EQ(manager->GetLength(), 5000);
}

TEST_F(CinematicModel, AnObjectWithoutTheComponentOpensNothing) {
  CCINED_Manager* manager = Open(m_hinge);
  // Without the component there is no cinematic object, and the readers fall back to a length of 1
  // and a speed of 1. This is not the same as a component that lacks its length property, which
  // reads as 0.
  EXPECT_EQ(manager->GetCinematicObject(), nullptr);
  EXPECT_EQ(manager->ReadLength(), 1);
  EXPECT_EQ(manager->ReadSpeed(), 1.0f);
  manager->Advance(100);
  EXPECT_EQ(manager->GetTrackedObjectCount(), 0);
}

// ---- Names and state ----

struct SUniqueNameCase {
  const char* name;
  std::vector<const char*> existing;
  const char* made;
};

class CinematicUniqueNames : public CinematicModel, public testing::WithParamInterface<SUniqueNameCase> {};

TEST_P(CinematicUniqueNames, ANewTrackNameIsNumberedPastTheNamesItWouldRepeat) {
  const SUniqueNameCase& c = GetParam();
  CArrayProperty* tracks = Sized(Tracks(m_door, "Camera"), static_cast<int>(c.existing.size()));
  for (size_t i = 0; i < c.existing.size(); ++i) Put(tracks, static_cast<int>(i), "TrackName", c.existing[i]);
  CCINED_Manager* manager = Open(m_door);
  wxString name;
  // AddTrack puts the new track at the end of the list and hands its name back through the
  // argument, so both the name and the last element are compared.
  manager->AddTrack(manager->GetCameraType(), name);
  EXPECT_EQ(name, wxString::FromUTF8(c.made));
  EXPECT_EQ(Text(tracks, tracks->GetElementCount() - 1, "TrackName"), wxString::FromUTF8(c.made));
}

// The new name starts from "Camera". If that is taken, the number is one more than the highest in
// use, so "Camera" with "Camera1" gives "Camera2" in either order, and "Camera" alone gives
// "Camera0". "Cameraman" goes on with letters instead of a number and therefore takes nothing away
// from "Camera".
INSTANTIATE_TEST_SUITE_P(Table, CinematicUniqueNames,
                         testing::Values(SUniqueNameCase{"NameAndNumberGiveTheNextNumber", {"Camera", "Camera1"}, "Camera2"},
                                         SUniqueNameCase{"InAnyOrder", {"Camera1", "Camera"}, "Camera2"},
                                         SUniqueNameCase{"TheNameAloneGivesZero", {"Camera"}, "Camera0"},
                                         SUniqueNameCase{"AFreeNameStays", {}, "Camera"},
                                         SUniqueNameCase{"ALongerWordIsNoNumber", {"Cameraman"}, "Camera"}),
                         [](const testing::TestParamInfo<SUniqueNameCase>& info) { return std::string(info.param.name); });

std::string WithoutLength() {
  // The third argument makes the speed an integer property. Renaming the length property then
  // makes the look-up for "Length" miss, and replace throws std::out_of_range if the name was not
  // there to be renamed.
  std::string xml = CinematicComponentsXml({}, "AnimatedObject;Camera;Effect", "int");
  const size_t at = xml.find("name=\"Length\"");
  xml.replace(at, std::string("name=\"Length\"").size(), "name=\"Duration\"");
  return xml;
}

class CinematicIntSpeed : public CinematicModel {
 protected:
  CinematicIntSpeed() : CinematicModel(WithoutLength()) {}
};

TEST_F(CinematicModel, LengthAndSpeedAreReadFromTheComponent) {
  m_door->GetTemplate()->SetPropertyValue(wxT("Speed"), wxT("Cinematic"), wxT("1.5"));
  m_door->GetTemplate()->SetPropertyValue(wxT("Length"), wxT("Cinematic"), wxT("2500"));
  CCINED_Manager* manager = Open(m_door);
  EXPECT_EQ(manager->ReadSpeed(), 1.5f);
  EXPECT_EQ(manager->GetSpeed(), 1.5f);
  EXPECT_EQ(manager->ReadLength(), 2500);
  EXPECT_EQ(manager->GetLength(), 2500);
}

TEST_F(CinematicIntSpeed, AnIntegerSpeedIsReadAndWrittenTruncatedAndAMissingLengthReadsZero) {
  m_door->GetTemplate()->SetPropertyValue(wxT("Speed"), wxT("Cinematic"), wxT("3"));
  CCINED_Manager* manager = Open(m_door);
  EXPECT_EQ(manager->ReadSpeed(), 3.0f);
  EXPECT_EQ(manager->ReadLength(), 0);
  manager->SetSpeed(2.7f);
  // The manager keeps 2.7 while the integer property holds 2, so from here GetSpeed and a fresh
  // ReadSpeed no longer agree.
  EXPECT_EQ(manager->GetSpeed(), 2.7f);
  wxString stored;
  m_door->GetTemplate()->FindProperty(wxT("Speed"), wxT("Cinematic"))->GetValueString(stored);
  EXPECT_EQ(stored, wxT("2"));
}

// Records the property notifications of the selection manager.
struct SRecordingInspector : CLevelObjectInspector {
  struct SCall {
    CLevelObject* object;
    CBaseProperty* property;
    const void* sender;
  };
  // The sender is kept as a bare address, only to be compared: it tells who made the change, and
  // the manager uses it to pass over its own notifications.
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override {
    calls.push_back({object, property, sender});
  }
  std::vector<SCall> calls;
};

TEST_F(CinematicModel, SetSpeedWritesAndNotifiesAsTheManagerWhoseOwnHandlerIgnoresIt) {
  SRecordingHooks hooks;
  CCINED_Manager* manager = Open(m_door, &hooks);
  SRecordingInspector inspector;
  // Added after the opening, so that the recorded calls hold only what SetSpeed sends.
  m_selection.AddInspector(&inspector);
  const int sliderUpdates = hooks.speedSliderUpdates;
  manager->SetSpeed(0.5f);
  CBaseProperty* speed = m_door->GetTemplate()->FindProperty(wxT("Speed"), wxT("Cinematic"));
  ASSERT_EQ(inspector.calls.size(), 1u);
  EXPECT_EQ(inspector.calls[0].object, m_door);
  EXPECT_EQ(inspector.calls[0].property, speed);
  EXPECT_EQ(inspector.calls[0].sender, static_cast<const void*>(manager));
  EXPECT_EQ(speed->AsFloat()->GetValue(), 0.5f);
  // The notification carries the manager as its sender, and its own handler does nothing with it.
  // Without that check, setting the speed would push the slider again from within its own change.
  EXPECT_EQ(hooks.speedSliderUpdates, sliderUpdates);
  // Another window's edit is read back and shown.
  speed->AsFloat()->SetValue(1.25f);
  // The same property changes again, but now the sender is somebody else, so the manager reads the
  // value back and updates the slider once.
  m_selection.NotifyPropertyChanged(m_door, speed, &inspector);
  EXPECT_EQ(manager->GetSpeed(), 1.25f);
  EXPECT_EQ(hooks.speedSliderUpdates, sliderUpdates + 1);
  CBaseProperty* length = m_door->GetTemplate()->FindProperty(wxT("Length"), wxT("Cinematic"));
  length->AsInt()->SetValue(800);
  m_selection.NotifyPropertyChanged(m_door, length, &inspector);
  EXPECT_EQ(manager->GetLength(), 800);
  // One update came from the opening and one from this edit.
  EXPECT_EQ(hooks.lengthTextUpdates, 2);
  // The inspector is a local variable. It has to be taken out before the test ends, or the
  // selection manager would be left with a pointer to a dead object.
  m_selection.RemoveInspector(&inspector);
}

TEST_F(CinematicModel, TransformNotificationsReachTheBasesOfTheTrackedObjects) {
  // The hinge has no animation of its own, so it needs this track to be among the tracked objects
  // at all.
  SetTracks("AnimatedObject", {12});
  CCINED_Manager* manager = Open(m_door);
  CCINED_TrackedObject* tracked = manager->FindTrackedObject(12);
  ASSERT_NE(tracked, nullptr);
  m_hinge->SetPosition(orvane::core::vector3df(5, 6, 7), true, true);
  m_hinge->SetScale(orvane::core::vector3df(2, 2, 2), true, true);
  orvane::core::quaternion turned(0.0f, 0.0f, 0.5f);
  m_hinge->SetRotation(turned, true, true);
  // The base is the transform that a key is added to during playback. An object moved while the
  // cinematic is open must therefore move its base too, or playing and closing would take it back
  // to its old place.
  EXPECT_EQ(tracked->GetBasePosition(), orvane::core::vector3df(5, 6, 7));
  EXPECT_EQ(tracked->GetBaseScale(), orvane::core::vector3df(2, 2, 2));
  EXPECT_EQ(tracked->GetBaseRotation(), m_hinge->GetRotation());
}

// ---- Tracks model ----

// The door's own track with one Position and two Rotation sub-tracks, the
// hinge's with one Scale sub-track, two camera tracks and one effect track.
class CinematicRows : public CinematicModel {
 protected:
  void SetUp() override {
    // Both objects have their tracks before the opening, so it adds none and the rows stay as laid
    // out here. A sub-track's name is " + ", the object's track name and the sub-type, with a
    // number from the second one on.
    CArrayProperty* objects = SetTracks("AnimatedObject", {100, 12});
    Put(Inner(objects, 0, "Tracks_Position", 1), 0, "TrackName", " + 100 Position");
    CArrayProperty* rotations = Inner(objects, 0, "Tracks_Rotation", 2);
    Put(rotations, 0, "TrackName", " + 100 Rotation");
    Put(rotations, 1, "TrackName", " + 100 Rotation0");
    Put(Inner(objects, 1, "Tracks_Scale", 1), 0, "TrackName", " + 12 Scale");
    CArrayProperty* cameras = Sized(Tracks(m_door, "Camera"), 2);
    Put(cameras, 0, "TrackName", "Wide");
    Put(cameras, 1, "TrackName", "Close");
    Put(Sized(Tracks(m_door, "Effect"), 1), 0, "TrackName", "Sparks");
    // Opened last, when the arrays are complete, since opening looks through the tracks and may
    // repair or add some.
    m_manager = Open(m_door, &m_hooks);
  }
  SRecordingHooks m_hooks;
  CCINED_Manager* m_manager = nullptr;
};

TEST_F(CinematicRows, RowsFollowTypesTracksAndTheirSubTracksInOrder) {
  struct SRow {
    const char* name;
    int row;
  };
  const std::vector<SRow> rows = {{"100", 0},  {" + 100 Position", 1}, {" + 100 Rotation", 2}, {" + 100 Rotation0", 3},
                                  {"12", 4},   {" + 12 Scale", 5},     {"Wide", 6},            {"Close", 7},
                                  {"Sparks", 8}};
  for (const SRow& row : rows) {
    EXPECT_GE(m_manager->SelectTrackByName(wxString::FromUTF8(row.name), false), 0) << row.name;
    // The row counts everything above the track in the timeline, sub-tracks included, while
    // SelectTrackByName answers the index within the track's own array.
    EXPECT_EQ(m_manager->GetSelectedTrackRow(), row.row) << row.name;
  }
  // Two object tracks with four sub-tracks between them make six; without sub-tracks only the two
  // are counted.
  EXPECT_EQ(m_manager->GetTrackCount(0, true), 6);
  EXPECT_EQ(m_manager->GetTrackCount(0, false), 2);
  EXPECT_EQ(m_manager->GetTrackCount(1, true), 2);
  // A new sub-track of the hinge comes after its scale sub-track, a new
  // camera track after the second.
  wxString name;
  // The arguments are the type, the parent track and the sub-type, and the answer is the new row:
  // the hinge is at 4, its scale at 5, the new scale at 6. The position added next goes in front
  // of both scales, at 5, because rows follow the order of the sub-types. That leaves "Close" at 9
  // and the new camera track at 10.
  EXPECT_EQ(m_manager->AddSubTrack(0, 1, 2, name), 6);
  EXPECT_EQ(name, wxT(" + 12 Scale0"));
  EXPECT_EQ(m_manager->AddSubTrack(0, 1, 0, name), 5);
  EXPECT_EQ(name, wxT(" + 12 Position"));
  EXPECT_EQ(m_manager->AddTrack(1, name), 10);
  EXPECT_EQ(name, wxT("Camera"));
}

TEST_F(CinematicRows, FindTrackByNameGivesTheSelectionAddressOfEachKind) {
  // The values begin at -2, which the look-up never gives here, so each comparison shows that all
  // three were written, even on a miss, where they become -1.
  int type = -2, parent = -2, subType = -2;
  // The answer is the index within the innermost array: the second rotation sub-track of object
  // track 0, with 1 for the rotation sub-type.
  EXPECT_EQ(m_manager->FindTrackByName(wxT(" + 100 Rotation0"), type, parent, subType), 1);
  EXPECT_EQ(std::vector<int>({type, parent, subType}), std::vector<int>({0, 0, 1}));
  EXPECT_EQ(m_manager->FindTrackByName(wxT("12"), type, parent, subType), 1);
  EXPECT_EQ(std::vector<int>({type, parent, subType}), std::vector<int>({0, 1, -1}));
  EXPECT_EQ(m_manager->FindTrackByName(wxT("Close"), type, parent, subType), 1);
  EXPECT_EQ(std::vector<int>({type, parent, subType}), std::vector<int>({1, -1, -1}));
  EXPECT_EQ(m_manager->FindTrackByName(wxT("Nothing"), type, parent, subType), -1);
  EXPECT_EQ(std::vector<int>({type, parent, subType}), std::vector<int>({-1, -1, -1}));
  wxString name;
  EXPECT_TRUE(m_manager->MakeSubTrackName(0, 0, 1, 0, name));
  EXPECT_EQ(name, wxT(" + 12 Position"));
  // An unknown sub-type makes the call fail, yet the name has already been changed to its first
  // part. A caller has to go by the result and not by the text.
  EXPECT_FALSE(m_manager->MakeSubTrackName(0, 0, 1, 7, name));
  EXPECT_EQ(name, wxT(" + 12"));
}

TEST_F(CinematicRows, SelectingAnObjectsTrackSelectsTheObjectAndShowsNoEvent) {
  // Cleared first, so that the single selected object can only have come from selecting the track.
  m_selection.ClearSelection();
  m_manager->SelectTrackByName(wxT("12"), false);
  EXPECT_TRUE(m_hinge->IsSelected());
  EXPECT_EQ(m_selection.GetSelectionCount(), 1);
  // Choosing a track also tells the window to show no event, as an event selected before belongs
  // to another track.
  ASSERT_FALSE(m_hooks.shownEvents.empty());
  EXPECT_EQ(m_hooks.shownEvents.back(), nullptr);
  // A sub-track selects nobody.
  m_selection.ClearSelection();
  m_manager->SelectTrackByName(wxT(" + 12 Scale"), false);
  EXPECT_FALSE(m_hinge->IsSelected());
  // A miss with keepOnMiss keeps the selection.
  m_manager->SelectTrackByName(wxT("Nothing"), true);
  // The selection is still the hinge's scale sub-track: index 0 in its array, with sub-type 2.
  EXPECT_EQ(m_manager->GetSelectedTrack(), 0);
  EXPECT_EQ(m_manager->GetSelectedSubTrackType(), 2);
}

TEST_F(CinematicRows, ItemsWithoutANameAreNamedAfterTheirKindNumberedFromTheSecond) {
  // The opened manager is not told of this resize or of the empty names; the names below are made
  // from the arrays as they stand at each call.
  CArrayProperty* cameras = Sized(Tracks(m_door, "Camera"), 3);
  for (int i = 0; i < 3; ++i) Put(cameras, i, "TrackName", "");
  wxString name;
  m_manager->GetTrackName(0, 1, name);
  // Without a label the name of the array itself serves. The first item has no number and item 2
  // gets 1, since the numbers begin with 0 at the second item.
  EXPECT_EQ(name, wxT("Tracks_Camera"));
  m_manager->GetTrackName(2, 1, name);
  EXPECT_EQ(name, wxT("Tracks_Camera1"));
  cameras->AddLabel(wxT("Camera"));
  m_manager->GetTrackName(2, 1, name);
  EXPECT_EQ(name, wxT("Camera1"));
  // A string "TrackType" names it before the labels do.
  cameras->GetElement(1)->AddProperty(Make("TrackType", "string", "Shot", ""));
  m_manager->GetTrackName(1, 1, name);
  EXPECT_EQ(name, wxT("Shot0"));
  // An index past the three tracks empties the name, so the text of the call before does not
  // linger.
  m_manager->GetTrackName(7, 1, name);
  EXPECT_TRUE(name.empty());
}

TEST_F(CinematicModel, NewCameraEventsCopyTheirNeighbourInStartOrderAndMovedOnesFollow) {
  CArrayProperty* events = CameraEvents({0, 1000, 2000});
  CCINED_Manager* manager = Open(m_door);
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  // A start of 1500 belongs between 1000 and 2000, at index 2. The new event copies the one before
  // it, which is why its position has the x of 1000.
  EXPECT_EQ(manager->AddEvent(1500, 1800), 2);
  EXPECT_EQ(Column(events, "Start"), (std::vector<wxString>{wxT("0"), wxT("1000"), wxT("1500"), wxT("2000")}));
  EXPECT_EQ(Vector(events, 2, "CameraPosition"), orvane::core::vector3df(1000, 0, 0));
  EXPECT_EQ(Text(events, 2, "End"), wxT("1800"));
  // Nothing stands before -10, so the copy is taken from the event that follows it, at 0. A
  // negative start is accepted and sorted like any other.
  EXPECT_EQ(manager->AddEvent(-10, 20), 0);
  EXPECT_EQ(Text(events, 0, "Start"), wxT("-10"));
  EXPECT_EQ(Vector(events, 0, "CameraPosition"), orvane::core::vector3df(0, 0, 0));
  // 2000, now last, moved to 500 goes second and stays selected.
  manager->SelectEvent(4);
  // The starts are now -10, 0, 1000, 1500 and 2000. Moving the last to 500 puts it at index 2,
  // which the call returns; a caller has to go on with that index, since 4 now means another
  // event.
  EXPECT_EQ(manager->SetSelectedTrackEventStart(4, 500), 2);
  EXPECT_EQ(Column(events, "Start"),
            (std::vector<wxString>{wxT("-10"), wxT("0"), wxT("500"), wxT("1000"), wxT("1500")}));
  EXPECT_EQ(manager->GetSelectedEvent(), 2);
  EXPECT_EQ(Vector(events, 2, "CameraPosition"), orvane::core::vector3df(2000, 0, 0));
  // An end moves nothing.
  manager->SetSelectedTrackEventEnd(2, 9000);
  EXPECT_EQ(Text(events, 2, "Start"), wxT("500"));
}

TEST_F(CinematicModel, OtherTracksAppendACopyOfTheirLastEvent) {
  CArrayProperty* effects = Sized(Tracks(m_door, "Effect"), 1);
  Put(effects, 0, "TrackName", "Sparks");
  CArrayProperty* events = Inner(effects, 0, "TrackEvents", 2);
  Put(events, 0, "Start", "0");
  Put(events, 0, "Effect", "Smoke");
  Put(events, 1, "Start", "500");
  Put(events, 1, "Effect", "Sparks");
  CCINED_Manager* manager = Open(m_door);
  manager->SelectTrackByName(wxT("Sparks"), false);
  // Outside the camera tracks the list is not kept in start order: 50 goes after 500, and the copy
  // is made from the last event in the list, whatever its start.
  EXPECT_EQ(manager->AddEvent(50, 70), 2);
  EXPECT_EQ(Column(events, "Start"), (std::vector<wxString>{wxT("0"), wxT("500"), wxT("50")}));
  EXPECT_EQ(Text(events, 2, "Effect"), wxT("Sparks"));
  // An empty list gets a default event; nothing without a selected track.
  CArrayProperty* empty = Inner(Sized(Tracks(m_door, "Camera"), 1), 0, "TrackEvents");
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  // With no neighbour to copy, the new event has the default values and index 0.
  EXPECT_EQ(manager->AddEvent(100, 200), 0);
  EXPECT_EQ(empty->GetElementCount(), 1);
  manager->SetSelectedTrack(-1, -1, -1, -1);
  EXPECT_EQ(manager->AddEvent(100, 200), -1);
}

class CinematicExtraType : public CinematicModel {
 protected:
  // The configuration names a type for which the component has no array.
  CinematicExtraType() : CinematicModel(CinematicComponentsXml({}, "AnimatedObject;Camera;Effect;Dialogue")) {}
};

TEST_F(CinematicExtraType, CanAddTrackRefusesAFullSingleTrackListAndAMissingOneWithAWarning) {
  CCINED_Manager* manager = Open(m_door);
  const int effect = manager->FindTrackType(wxT("Effect"));
  EXPECT_TRUE(manager->CanAddTrack(effect));
  // One track fills the effect list, while a camera list goes on taking tracks, as the rows test
  // shows with its third.
  Sized(Tracks(m_door, "Effect"), 1);
  EXPECT_FALSE(manager->CanAddTrack(effect));
  EXPECT_TRUE(manager->CanAddTrack(manager->GetCameraType()));
  // Emptied so that the count below holds only the warning of the next call and none from the
  // opening.
  m_log.Clear();
  EXPECT_FALSE(manager->CanAddTrack(manager->FindTrackType(wxT("Dialogue"))));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, wxT(" Property: Tracks_Dialogue not found in Cinematic component ")), 1)
      << Entries();
}

TEST_F(CinematicModel, DeletingEventsEmptiesTheListAndTheEventPane) {
  CArrayProperty* events = CameraEvents({0, 1000, 2000});
  SRecordingHooks hooks;
  CCINED_Manager* manager = Open(m_door, &hooks);
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  manager->SelectEvent(1);
  EXPECT_EQ(hooks.shownEvents.back(), events->GetElement(1));
  manager->DeleteSelectedEvent();
  EXPECT_EQ(Column(events, "Start"), (std::vector<wxString>{wxT("0"), wxT("2000")}));
  EXPECT_EQ(manager->GetSelectedEvent(), -1);
  // The deleted event was the one on show. The pane has to be told to let go of it, or it would
  // keep a pointer to an element that no longer exists.
  EXPECT_EQ(hooks.shownEvents.back(), nullptr);
  manager->DeleteSelectedTrackEvents();
  EXPECT_EQ(events->GetElementCount(), 0);
  EXPECT_EQ(manager->GetSelectedTrackEventCount(), 0);
}

TEST_F(CinematicModel, EditedEffectEventsRebuildTheCinematicObjectsEffects) {
  Put(Sized(Tracks(m_door, "Effect"), 1), 0, "TrackName", "Sparks");
  CameraEvents({0});
  CCINED_Manager* manager = Open(m_door);
  // Attached by hand after the opening as a marker: if it is still there, the effects were left
  // alone; if it has gone, they were built anew.
  m_door->AddAttachedEffect(new CEffectAttached(m_door->GetId()));
  // A camera event dragged leaves the effects alone.
  manager->SelectTrackByName(wxT("Main"), false);
  manager->OnEventsEdited();
  EXPECT_EQ(m_door->GetAttachedEffects().size(), 1u);
  manager->SelectTrackByName(wxT("Sparks"), false);
  // What is rebuilt depends on the type of the selected track, so the track has to be selected
  // before the edit is reported. The effect track has no events, hence the rebuilt list is empty.
  manager->OnEventsEdited();
  EXPECT_TRUE(m_door->GetAttachedEffects().empty());
}

// ---- Closing and saving ----

class CinematicClosing : public CinematicModel {
 protected:
  void SetUp() override {
    m_walker = AddObject(m_door, AddTemplate("Walker", false, "Idle"), 50, "Walker");
    Animate(m_walker, IdleAndWalk());
    // This place is the base that the key's 100, 0, 0 is added to, so playback and the restored
    // state differ in x only: 110 against 10.
    m_walker->SetPosition(orvane::core::vector3df(10, 20, 30), true, true);
    CArrayProperty* tracks = SetTracks("AnimatedObject", {50});
    CArrayProperty* positions = Inner(tracks, 0, "Tracks_Position", 1);
    Put(positions, 0, "TrackName", " + 50 Position");
    CArrayProperty* keys = Inner(positions, 0, "TrackEvents", 1);
    Put(keys, 0, "Start", "0");
    Put(keys, 0, "End", "1000");
    Put(keys, 0, "KeyPosition", "100, 0, 0");
    CArrayProperty* animations = Inner(tracks, 0, "TrackEvents", 1);
    Put(animations, 0, "End", "3000");
    // The template plays "Idle", clip 0, and the event asks for "Walk", clip 1, at speed 2, so
    // both clip and speed show whether the walker is under the cinematic's control.
    Put(animations, 0, "AnimationName", "Walk");
    Put(animations, 0, "AnimationSpeed", "2");
    // Setting up the walker may itself leave undo records. They are dropped here, so that a later
    // Undo answering false speaks for the cinematic alone.
    m_undo.Reset();
  }
  // Opens, and plays a frame: the walker stands at its key and walks at
  // twice the speed.
  CCINED_Manager* OpenAndPlay() {
    CCINED_Manager* manager = Open(m_door);
    // Advancing by 0 applies the state at the current time without moving it on, so the walker
    // stands exactly at its key.
    manager->Advance(0);
    EXPECT_EQ(m_walker->GetPosition(), orvane::core::vector3df(110, 20, 30));
    EXPECT_EQ(m_walker->GetAnimatedObject()->GetCurrentClip(), 1);
    EXPECT_EQ(m_walker->GetAnimatedObject()->GetSpeed(), 2.0f);
    return manager;
  }
  CLevelObject* m_walker = nullptr;
};

TEST_F(CinematicClosing, ClosingGivesTheObjectsBackWithoutUndoRecords) {
  EXPECT_TRUE(m_walker->IsUpdateEnabled());
  OpenAndPlay();
  EXPECT_FALSE(m_walker->IsUpdateEnabled());
  CCINED_Manager::DestroySingleton();
  EXPECT_EQ(m_walker->GetPosition(), orvane::core::vector3df(10, 20, 30));
  // The template's position property is what the level works with besides the object's own
  // position, so both have to be back at the base.
  EXPECT_EQ(m_walker->GetTemplate()->GetSyncPositionProperty()->GetValue(), orvane::core::vector3df(10, 20, 30));
  EXPECT_TRUE(m_walker->IsUpdateEnabled());
  EXPECT_EQ(m_walker->GetAnimatedObject()->GetCurrentClip(), 0);
  EXPECT_EQ(m_walker->GetAnimatedObject()->GetSpeed(), 1.0f);
  // Nothing to undo means that neither playing nor giving the objects back counts as an edit by
  // the user.
  EXPECT_FALSE(m_undo.Undo());
}

TEST_F(CinematicClosing, WithRestoreOnCloseClearedTheObjectsStayWherePlaybackPutThem) {
  CCINED_Manager* manager = OpenAndPlay();
  // The flag must be set before the manager is destroyed, because giving the objects back is part
  // of closing.
  manager->SetRestoreOnClose(false);
  CCINED_Manager::DestroySingleton();
  EXPECT_EQ(m_walker->GetPosition(), orvane::core::vector3df(110, 20, 30));
  EXPECT_EQ(m_walker->GetAnimatedObject()->GetCurrentClip(), 1);
}

TEST_F(CinematicClosing, ALevelSavedWhileTheCinematicPlaysHoldsTheBaseTransforms) {
  CCINED_Manager* manager = OpenAndPlay();
  // With key editing on and the key selected, moving the walker would normally count as an edit of
  // that key. The save moves it to its base and back, so this is the state in which the key could
  // be spoilt.
  manager->SetEditKeyFrames(true);
  manager->SelectTrackByName(wxT(" + 50 Position"), false);
  manager->SelectEvent(0);
  const std::string path = (m_dir.path() / "saved.lv").string();
  m_level.SetLevelPath(wxString::FromUTF8(path));
  ASSERT_TRUE(m_level.Save(false)) << Entries();
  const std::string saved = ReadAll(path);
  EXPECT_NE(saved.find("10.000, 20.000, 30.000"), std::string::npos) << saved;
  // The check above is not enough alone: "110.000, 20.000, 30.000" contains the base text "10.000,
  // 20.000, 30.000". Only the absence of the longer text shows that the played position was not
  // written.
  EXPECT_EQ(saved.find("110.000, 20.000, 30.000"), std::string::npos);
  // The save's own moves are no edit: the key stays.
  CArrayProperty* keys = Inner(Inner(Tracks(m_door, "AnimatedObject"), 0, "Tracks_Position"), 0, "TrackEvents");
  EXPECT_EQ(Vector(keys, 0, "KeyPosition"), orvane::core::vector3df(100, 0, 0));
  manager->Advance(0);
  EXPECT_EQ(m_walker->GetPosition(), orvane::core::vector3df(110, 20, 30));
}

// ---- Objects leaving the level ----

TEST_F(CinematicClosing, AnObjectDeletedWhileTheCinematicIsOpenIsDroppedFromIt) {
  CCINED_Manager* manager = OpenAndPlay();
  m_level.DeleteObject(m_walker);
  m_walker = nullptr;
  EXPECT_EQ(manager->FindObjectById(50), nullptr);
  manager->SelectTrackByName(wxT("50"), false);
  // The track stays in the array after its object has gone, so it can still be selected by name
  // and take events.
  EXPECT_GE(manager->AddEvent(100, 200), 0);
  manager->SetPaused(false);
  manager->Advance(40);
  EXPECT_EQ(manager->FindTrackedObject(50), nullptr);
  // A move of another object, a save and the closing each go through the tracked objects, and none
  // may reach for the deleted walker.
  manager->OnObjectMoved(m_door, false);
  const std::string path = (m_dir.path() / "saved.lv").string();
  m_level.SetLevelPath(wxString::FromUTF8(path));
  EXPECT_TRUE(m_level.Save(false)) << Entries();
  CCINED_Manager::DestroySingleton();
}

TEST_F(CinematicModel, ACinematicObjectDeletedWhileOpenLeavesAnEmptyEditor) {
  SetTracks("AnimatedObject", {12});
  CCINED_Manager* manager = Open(m_door);
  m_level.DeleteObject(m_door);
  // The children went with the door, so all three pointers are cleared.
  m_door = m_hinge = m_panel = nullptr;
  EXPECT_EQ(manager->GetCinematicObject(), nullptr);
  manager->SetPaused(false);
  manager->Advance(40);
  // The manager answers as if nothing were open: no rows and no new event, even while it is set to
  // play.
  EXPECT_EQ(manager->GetTrackCount(0, true), 0);
  EXPECT_EQ(manager->AddEvent(0, 10), -1);
  CCINED_Manager::DestroySingleton();
}

}  // namespace
}  // namespace lanthorn::test

namespace lanthorn::test {
namespace {

// ---- Bad input ----

std::string Renamed(std::string xml, const std::string& from, const std::string& to) {
  // Only the first match is replaced. A text without a match comes back unchanged, unlike in the
  // two helpers above, where a missing text throws.
  const size_t at = xml.find(from);
  if (at != std::string::npos) xml.replace(at, from.size(), to);
  return xml;
}

class CinematicWithoutTrackTypes : public CinematicModel {
 protected:
  CinematicWithoutTrackTypes()
      : CinematicModel(Renamed(CinematicComponentsXml(), "<enum name=\"TrackTemplates\">", "<enum name=\"Other\">")) {}
};

TEST_F(CinematicWithoutTrackTypes, TheCinematicOpensWithoutRowsAfterOneWarning) {
  ScopedMessageBoxes boxes;
  // Object 57 does not exist and would normally bring up a message. Without the types the object
  // tracks are not looked at, so no box appears.
  SetTracks("AnimatedObject", {57});
  CCINED_Manager* manager = Open(m_door);
  EXPECT_EQ(Warnings(), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, wxT("Enumeration TrackTemplates not found in the components file")), 1);
  EXPECT_EQ(manager->GetCinematicObject(), m_door);
  EXPECT_EQ(manager->GetTrackTypes().GetValueCount(), 0);
  EXPECT_EQ(manager->GetAnimatedObjectType(), -1);
  EXPECT_TRUE(boxes.Requests().empty());
  manager->SetPaused(false);
  manager->Advance(100);
  wxString name;
  EXPECT_EQ(manager->AddTrack(0, name), -1);
  EXPECT_FALSE(manager->CanAddTrack(0));
}

class CinematicWithoutObjectTracks : public CinematicModel {
 protected:
  CinematicWithoutObjectTracks()
      : CinematicModel(Renamed(CinematicComponentsXml(), "name=\"Tracks_AnimatedObject\"", "name=\"Tracks_Objects\"")) {}
};

TEST_F(CinematicWithoutObjectTracks, TheCinematicOpensWithItsOtherTracksAfterOneWarning) {
  CameraEvents({0, 1000});
  CCINED_Manager* manager = Open(m_door);
  EXPECT_EQ(Warnings(), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, wxT(" Property: Tracks_AnimatedObject not found in Cinematic component ")), 1);
  EXPECT_EQ(manager->GetTrackedObjectCount(), 0);
  EXPECT_EQ(manager->GetTrackCount(manager->GetCameraType(), true), 1);
  manager->SelectTrackByName(wxT("Main"), false);
  // The camera track works in full without the object tracks: 500 goes between 0 and 1000, at
  // index 1.
  EXPECT_EQ(manager->AddEvent(500, 600), 1);
  manager->SetPaused(false);
  manager->Advance(100);
}

TEST_F(CinematicModel, AReferenceThatIsNoIntegerCountsAsMissing) {
  ScopedMessageBoxes boxes;
  CArrayProperty* tracks = SetTracks("AnimatedObject", {12});
  CPropertiesContainer* element = tracks->GetElement(0);
  CBaseProperty* reference = element->FindPropertyByName(wxT("ReferenceId"));
  ASSERT_TRUE(element->RemoveProperty(reference));
  // RemoveProperty takes the property out of the element but does not delete it, so that is left
  // to the caller. The removal is asserted first, since deleting a property still held by the
  // element would leave a dangling pointer in it.
  delete reference;
  element->AddProperty(Make("ReferenceId", "string", "twelve", ""));
  CCINED_Manager* manager = Open(m_door);
  ASSERT_EQ(boxes.Requests().size(), 1u);
  // A string can't be read as an id, so the reader's -1 appears in the message. The track is at
  // index 0 and is offered the first object, Hinge.
  EXPECT_EQ(boxes.Requests()[0].text,
            "Object with ID -1 was not found or it is not a child of \"Door\".\nWill be replaced with object Hinge.");
  EXPECT_EQ(manager->GetTrackReference(0, tracks), -1);
  manager->SetPaused(false);
  manager->Advance(100);
}

TEST_F(CinematicModel, TenThousandCameraEventsOpenSortedAndPlay) {
  std::vector<int> starts;
  // The starts run backwards from 99990 to 0, so every event is out of place before the opening
  // sorts them.
  for (int i = 0; i < 10000; ++i) starts.push_back((9999 - i) * 10);
  CArrayProperty* events = CameraEvents(starts);
  CEditorCamera camera;
  SRecordingHooks hooks;
  hooks.camera = &camera;
  CCINED_Manager* manager = Open(m_door, &hooks);
  ASSERT_EQ(events->GetElementCount(), 10000);
  for (int i = 0; i < 10000; i += 997) EXPECT_EQ(manager->GetEventStart(i, events), i * 10) << i;
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  // The event at index i starts at i times 10, so 55 belongs after index 5, at 50, and before
  // index 6, at 60.
  EXPECT_EQ(manager->AddEvent(55, 60), 6);
  manager->SetCinematicCamera(true);
  manager->SetPaused(false);
  // Each event lasts 500 and the next begins 10 later, so at 1234 the fifty that start from 740 to
  // 1230 overlap.
  manager->Advance(1234);
  EXPECT_TRUE(std::isfinite(camera.getPosition().X));
}

TEST_F(CinematicModel, EventsWithoutStartOrEndAreNeitherLostNorFatal) {
  CArrayProperty* events = CameraEvents({0, 1000, 2000});
  for (const char* name : {"Start", "End"}) {
    // The middle event loses both properties, which leaves it between two complete ones where the
    // sort and the search by time have to get past it.
    CPropertiesContainer* element = events->GetElement(1);
    CBaseProperty* property = element->FindPropertyByName(wxString::FromUTF8(name));
    ASSERT_TRUE(element->RemoveProperty(property));
    delete property;
  }
  CEditorCamera camera;
  SRecordingHooks hooks;
  hooks.camera = &camera;
  CCINED_Manager* manager = Open(m_door, &hooks);
  EXPECT_EQ(events->GetElementCount(), 3);
  manager->SetSelectedTrack(0, manager->GetCameraType(), -1, -1);
  // The event keeps its place at index 1. Its start reads as -1, yet it is not sorted to the front
  // as a real start of -1 would be.
  EXPECT_EQ(manager->GetSelectedTrackEventStart(1), -1);
  EXPECT_EQ(manager->GetSelectedTrackEventEnd(1), -1);
  // The event at 0 (ended at 500) is the last one reached at 1500.
  EXPECT_EQ(manager->FindEventAt(0, manager->GetCameraType(), -1, -1, 1500), 0);
  manager->SetCinematicCamera(true);
  manager->SetPaused(false);
  manager->Advance(1500);
  EXPECT_GE(manager->AddEvent(1200, 1300), 0);
}

}  // namespace
}  // namespace lanthorn::test
