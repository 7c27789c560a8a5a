// Effects made of emitters: what each effect operation does to the emitters
// and their parent node, clones with and without links, and the base effects
// manager: no effects of its own, and the header and body stream of a binary
// effects file, refused whole when it is not readable.
#include "ParticlesSystem/CPSEffect.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/EffectsManager.h"
#include "emitterTestSupport.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "testSupport.h"

namespace ps_effect_test {

using cindel::CEmitterInstancePtr;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::ISceneNodePtr;

// An effect of n editor emitters.
std::unique_ptr<CPSEffect> EffectOf(const char* name, int n) {
  auto effect = std::make_unique<CPSEffect>(wxString(name));
  for (int i = 0; i < n; ++i) effect->AddEmitter(emitter_test_support::MakeEditorEmitter());
  return effect;
}

// The answers are combined from the emitters, so an effect without any is finished and finite
// because no emitter says otherwise, and has no particles and is not visible because none says so.
// SetVisible(true) and a parent do not change that: the effect has no visibility of its own.
TEST(PSEffect, WithoutEmittersItIsFinishedAndFiniteWithoutParticlesAndNotVisible) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  CPSEffect effect(wxString("Empty"));
  effect.SetParent(parent);
  effect.SetVisible(true);
  EXPECT_EQ(effect.GetName(), "Empty");
  EXPECT_TRUE(effect.IsFinished());
  EXPECT_TRUE(effect.IsFinite());
  EXPECT_FALSE(effect.HasParticles());
  EXPECT_FALSE(effect.IsVisible());
  EXPECT_FALSE(effect.GetTreeParent().IsOk());
}

// The effect keeps its emitters whether or not they hang in the scene. SetParent(nullptr) clears
// both sides of the relation, the emitter's parent and the node's child list, yet all three
// emitters stay in the effect and can be attached again.
TEST(PSEffect, SetParentWithoutANodeDetachesTheEmittersAndANodeTakesThemAgain) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  std::unique_ptr<CPSEffect> effect = EffectOf("Fire", 2);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), nullptr);

  effect->SetParent(parent);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), parent.get());
  // An emitter added while attached joins the node at once.
  effect->AddEmitter(emitter_test_support::MakeEditorEmitter());
  EXPECT_EQ(effect->GetEmitters()[2]->getParent(), parent.get());

  effect->SetParent(nullptr);
  EXPECT_FALSE(effect->GetParent());
  ASSERT_EQ(effect->GetEmitters().size(), 3u);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), nullptr);
  EXPECT_TRUE(parent->getChildren().empty());

  effect->SetParent(parent);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), parent.get());
}

// Emitters are reference counted, so one may outlive its effect.
TEST(PSEffect, DestroyingTheEffectTakesItsEmittersOutOfTheScene) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  std::unique_ptr<CPSEffect> effect = EffectOf("Fire", 2);
  effect->SetParent(parent);
  // This extra reference keeps the emitter alive after the reset, so that its parent pointer can
  // still be checked. An emitter left in the node would also stay in the scene without an effect
  // to control it.
  const CEmitterInstancePtr kept = effect->GetEmitters()[0];
  effect.reset();
  EXPECT_TRUE(parent->getChildren().empty());
  EXPECT_EQ(kept->getParent(), nullptr);
}

TEST(PSEffect, OperationsReachEveryEmitter) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  std::unique_ptr<CPSEffect> effect = EffectOf("Fire", 2);
  effect->SetParent(parent);
  EXPECT_TRUE(effect->IsVisible());

  // The first step of an emitter emits one particle.
  effect->GetEmitters()[1]->onAnimate(100.0f);
  EXPECT_TRUE(effect->HasParticles());
  // The argument decides what happens to the live particles: false restarts and keeps them, true
  // clears them too.
  effect->Restart(false);
  EXPECT_TRUE(effect->HasParticles());
  effect->Restart(true);
  EXPECT_FALSE(effect->HasParticles());

  effect->SetPaused(true);
  effect->SetEmitting(false);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) {
    EXPECT_TRUE(emitter->isPaused());
    EXPECT_FALSE(emitter->isEmitting());
  }
  effect->SetPaused(false);
  effect->SetEmitting(true);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters()) {
    EXPECT_FALSE(emitter->isPaused());
    EXPECT_TRUE(emitter->isEmitting());
  }

  // Visible as soon as one emitter truly is.
  effect->GetEmitters()[0]->setVisible(false);
  EXPECT_TRUE(effect->IsVisible());
  effect->SetVisible(false);
  EXPECT_FALSE(effect->IsVisible());
  // A hidden emitter counts as finished.
  EXPECT_TRUE(effect->IsFinished());
  effect->SetVisible(true);
  EXPECT_FALSE(effect->IsFinished());

  // The parent moves; the emitters' world positions follow on request.
  parent->setPosition(vector3df(5, 0, 0));
  // The node's own absolute transformation is refreshed before the emitters are updated, because
  // their world positions build on it. In the other order they could still be computed from the
  // old position.
  parent->refreshAbsoluteTransformation(false, false);
  effect->UpdateTransformation(0);
  for (const CEmitterInstancePtr& emitter : effect->GetEmitters())
    EXPECT_EQ(emitter->getAbsoluteTransformation().getTranslation(), vector3df(5, 0, 0));
}

// Finite only when every emitter ends by itself: both system lifetimes set
// and no restart.
struct SFiniteCase {
  // The label becomes the last part of the generated test name, so it has to be unique and made of
  // letters, digits or underscores.
  const char* label;
  // In milliseconds like the 3000 of the first emitter; -1 means that the emitter has no lifetime
  // and runs on.
  int32_t secondLifeTime;
  // The delay before the emitter starts again; -1 means that it does not restart.
  int32_t secondRestart;
  bool finite;
};

class PSEffectFinite : public testing::TestWithParam<SFiniteCase> {};

TEST_P(PSEffectFinite, IsFinite) {
  std::unique_ptr<CPSEffect> effect = EffectOf("Fire", 2);
  const std::vector<CEmitterInstancePtr>& emitters = effect->GetEmitters();
  // The first emitter ends by itself in each case, so the second one alone decides the result.
  // Minimum and maximum are set to the same value to leave no range between them.
  emitters[0]->setSysMinLifeTime(3000);
  emitters[0]->setSysMaxLifeTime(3000);
  emitters[1]->setSysMinLifeTime(GetParam().secondLifeTime);
  emitters[1]->setSysMaxLifeTime(GetParam().secondLifeTime);
  emitters[1]->setRestartTimeMin(GetParam().secondRestart);
  emitters[1]->setRestartTimeMax(GetParam().secondRestart);
  EXPECT_EQ(effect->IsFinite(), GetParam().finite);
}

INSTANTIATE_TEST_SUITE_P(Emitters, PSEffectFinite,
                         testing::Values(SFiniteCase{"BothEnd", 2000, -1, true},
                                         SFiniteCase{"OneWithoutLifeTime", -1, -1, false},
                                         SFiniteCase{"OneRestarting", 2000, 500, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A clone takes the name, the emitters and their settings, but neither the scene parent nor the
// tree item, so it has to be attached separately. The source has both set here, which makes a
// wrongly copied one visible.
TEST(PSEffect, CloneCopiesTheEmittersInOrderDetachedLinkedOnlyWhenAsked) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  std::unique_ptr<CPSEffect> source = EffectOf("Smoke", 2);
  source->SetParent(parent);
  source->GetEmitters()[0]->setMaxLifeTime(4000);
  source->GetEmitters()[1]->setMaxLifeTime(7000);
  // Any non-null pointer makes the item id count as valid. It is never followed.
  source->SetTreeParent(wxTreeItemId(reinterpret_cast<void*>(1)));

  // The unlinked round comes first and its numbers depend on that. Its copy starts at 4000 and
  // stays there when the source goes to 8000. The linked copy then starts at 8000 and follows the
  // source to 9000.
  for (bool linked : {false, true}) {
    // Clone returns a plain pointer that the caller owns, so it goes straight into a unique_ptr.
    // The copy is destroyed at the end of each round, which the check after the loop relies on.
    std::unique_ptr<CPSEffect> copy(source->Clone(linked));
    EXPECT_EQ(copy->GetName(), "Smoke");
    EXPECT_FALSE(copy->GetParent());
    EXPECT_FALSE(copy->GetTreeParent().IsOk());
    ASSERT_EQ(copy->GetEmitters().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const CEmitterInstancePtr& original = source->GetEmitters()[i];
      const CEmitterInstancePtr& emitter = copy->GetEmitters()[i];
      EXPECT_NE(emitter, original);
      EXPECT_EQ(emitter->getParent(), nullptr) << linked;
      EXPECT_EQ(emitter->getMaxLifeTime(), original->getMaxLifeTime()) << linked;
      EXPECT_EQ(emitter->getLinkSource(), linked ? original.get() : nullptr);
    }
    // Only the linked copy follows a later change of its source.
    source->GetEmitters()[0]->setMaxLifeTime(linked ? 9000 : 8000);
    EXPECT_EQ(copy->GetEmitters()[0]->getMaxLifeTime(), linked ? 9000u : 4000u);
  }
  // The copies are gone: their sources hold no links to them.
  for (const CEmitterInstancePtr& emitter : source->GetEmitters()) EXPECT_TRUE(emitter->getLinkedCopies().empty());
}

// The base class answers each name with null, the empty one included. It still has a version of
// its own, 0x00020015, before any file is read.
TEST(EffectsManagerBase, CreatesNoEffectOfAnyName) {
  CEffectsManager manager;
  for (const char* name : {"", "Fire", "Smoke"}) EXPECT_EQ(manager.CreateEffect(name), nullptr) << name;
  EXPECT_EQ(manager.GetVersion(), 0x00020015);
  EXPECT_EQ(manager.GetEffectCount(), 0);
  EXPECT_EQ(manager.GetBodyStream(), nullptr);
}

// ---- binary effects file header ----

void PutInt(std::vector<unsigned char>& out, int32_t value) {
  // Integers are stored with the low byte first, so 17 becomes 11 00 00 00 in hexadecimal. The
  // cast to unsigned makes the shift well defined for the negative counts and lengths that some
  // tests write.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i)));
}
void PutText(std::vector<unsigned char>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// The pieces of a file holding the effect "abc" without emitters; a test
// spoils one and writes the file.
struct SEffectsFile {
  int32_t version = 0x00020015;
  int32_t flags = 0x100;
  // Each field can be changed without the others following, which is how a test gets a count,
  // length or offset that disagrees with the data.
  int32_t count = 1;
  int32_t nameLength = 3;
  // Offsets count from the start of the body stream. The table header takes 9 bytes, 4 of magic, 4
  // for T and 1 more, so the first effect starts at 9.
  int32_t offset = 9;
  // Header 9, name index 4, emitter count 4, then the string table with its count 4, length 4 and
  // 3 letters: 28 bytes in all.
  int32_t bodySize = 28;
  std::string magic = "TCID";

  // The directory comes first: version, flags and effect count, then for each effect its name
  // length, name and offset, and last the size of the body stream that fills the rest of the file.
  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> out;
    PutInt(out, version);
    PutInt(out, flags);
    PutInt(out, count);
    PutInt(out, nameLength);
    PutText(out, "abc");
    PutInt(out, offset);
    PutInt(out, bodySize);
    // The body stream: table header (T = 17), the body (name 0, no
    // emitters), the table of one string.
    PutText(out, magic);
    // T is the place of the string table in the body stream: 9 bytes of header and 8 of effect
    // body put it at 17.
    PutInt(out, 17);
    out.push_back(0);
    PutInt(out, 0);
    PutInt(out, 0);
    PutInt(out, 1);
    PutInt(out, 3);
    PutText(out, "abc");
    return out;
  }
};

// Gives each test its own log, temporary folder and manager. Members are destroyed in reverse
// order, so the manager goes before the file system, the folder and the log.
class EffectsFileHeader : public testing::Test {
 protected:
  EffectsFileHeader() {
    mLog.EnableConsole(false);
    // The manager gets a scene manager built on the fixture's file system before a test reads its
    // first file.
    mManager.SetSceneManager(new orvane::scene::CSceneManager(nullptr, nullptr, mFileSystem.get()));
  }

  std::string Write(const std::vector<unsigned char>& bytes) {
    const std::string path = (mFolder.path() / "effects.bin").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Each call replaces the file of the one before.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The text must match in full and the entry must be an error. A warning with the same words does
  // not count.
  bool LoggedError(const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text == text) return true;
    return false;
  }

  CLogManager mLog;
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-effects-header"};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mFileSystem{new orvane::io::CTbxFileSystem()};
  CEffectsManagerCQE mManager;
};

TEST_F(EffectsFileHeader, ReadsTheDirectoryFlagsAndBodyStream) {
  // The flags and the version are first set to values the file does not hold, so the checks below
  // can pass only if the read replaced all three.
  mManager.FileZUp = false;
  mManager.FileInCm = true;
  mManager.SetVersion(0x00020010);
  ASSERT_EQ(mManager.Deserialize(Write(SEffectsFile().Bytes())), 0);
  EXPECT_EQ(mManager.GetVersion(), 0x00020015);
  EXPECT_TRUE(mManager.FileZUp);
  EXPECT_FALSE(mManager.FileInCm);
  EXPECT_EQ(mManager.GetEffectNames(), std::vector<std::string>{"abc"});
  EXPECT_EQ(mManager.GetEffectOffsets(), std::vector<int32_t>{9});
  CMemoryStream* body = mManager.GetBodyStream();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->GetSize(), 28);
  // After the read the stream stands at the first effect, ready to be parsed without a seek.
  EXPECT_EQ(body->GetPosition(), 9);
  std::string name;
  // The name is stored in the body as index 0, and ReadString looks it up in the string table. It
  // takes 4 bytes here, so the next int is the emitter count.
  body->ReadString(name);
  EXPECT_EQ(name, "abc");
  EXPECT_EQ(body->ReadInt(), 0);
}

// With no effects the directory has no entries: four ints, 16 bytes, then a body of 13. That body
// is the 9-byte header and an empty string table, so T is 9 and the stream already stands at its
// end of header.
TEST_F(EffectsFileHeader, EmptyProjectFileOf29Bytes) {
  std::vector<unsigned char> bytes;
  PutInt(bytes, 0x00020015);
  PutInt(bytes, 0x100);
  PutInt(bytes, 0);
  PutInt(bytes, 13);
  PutText(bytes, "TCID");
  PutInt(bytes, 9);
  bytes.push_back(0);
  PutInt(bytes, 0);
  ASSERT_EQ(bytes.size(), 29u);
  ASSERT_EQ(mManager.Deserialize(Write(bytes)), 0);
  EXPECT_EQ(mManager.GetEffectCount(), 0);
  ASSERT_NE(mManager.GetBodyStream(), nullptr);
  EXPECT_EQ(mManager.GetBodyStream()->GetPosition(), 9);
}

struct SFlagsCase {
  int32_t flags;
  bool zUp;
  bool inCm;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class EffectsFileFlags : public EffectsFileHeader, public testing::WithParamInterface<SFlagsCase> {};

// The two flags are separate bits, 0x100 for z up and 0x001 for centimetres, and all four
// combinations are tried.
TEST_P(EffectsFileFlags, GoToTheEditorManager) {
  SEffectsFile file;
  file.flags = GetParam().flags;
  ASSERT_EQ(mManager.Deserialize(Write(file.Bytes())), 0);
  EXPECT_EQ(mManager.FileZUp, GetParam().zUp);
  EXPECT_EQ(mManager.FileInCm, GetParam().inCm);
}

INSTANTIATE_TEST_SUITE_P(Words, EffectsFileFlags,
                         testing::Values(SFlagsCase{0x100, true, false}, SFlagsCase{0x101, true, true},
                                         SFlagsCase{0, false, false}, SFlagsCase{0x001, false, true}));

// Together with the refused versions 0x00020005 and 0x00020016, this marks the accepted range:
// 0x00020006 to 0x00020015, both ends included.
TEST_F(EffectsFileHeader, OldestReadableVersionIsTaken) {
  SEffectsFile file;
  file.version = 0x00020006;
  ASSERT_EQ(mManager.Deserialize(Write(file.Bytes())), 0);
  EXPECT_EQ(mManager.GetVersion(), 0x00020006);
}

TEST_F(EffectsFileHeader, MissingFileIsReported) {
  const std::string path = (mFolder.path() / "none.bin").string();
  EXPECT_EQ(mManager.Deserialize(path), -1);
  EXPECT_TRUE(LoggedError("Effects Manager Deserialize: Cannot open file '" + wxString::FromUTF8(path) + "'"));
}

// A refused file keeps what the last accepted one gave, the held version
// and the flags included.
struct SRefusedCase {
  const char* label;
  // A case either changes fields of the file or fills bytes itself. Bytes left empty mean that the
  // changed fields are to be written out, so a case cannot stand for a file of length 0.
  void (*spoil)(SEffectsFile& file, std::vector<unsigned char>& bytes);
  // Selects the expected message: a version outside the range has its own text, and all other
  // damage is reported with the path.
  bool versionMismatch;
};

class EffectsFileRefused : public EffectsFileHeader, public testing::WithParamInterface<SRefusedCase> {};

// The file must be checked in full before the manager takes anything from it. Some of the damage
// shows only near the end, when the version, flags and names have already been read.
TEST_P(EffectsFileRefused, KeepsThePreviousRead) {
  SEffectsFile good;
  good.version = 0x00020010;
  ASSERT_EQ(mManager.Deserialize(Write(good.Bytes())), 0);
  const CMemoryStream* previousBody = mManager.GetBodyStream();

  SEffectsFile file;
  // These flags are the opposite of the accepted file's in both bits, so a flag taken over from
  // the refused file would show.
  file.flags = 0x001;
  std::vector<unsigned char> bytes;
  GetParam().spoil(file, bytes);
  if (bytes.empty()) bytes = file.Bytes();
  const std::string path = Write(bytes);
  EXPECT_EQ(mManager.Deserialize(path), -1);
  if (GetParam().versionMismatch)
    EXPECT_TRUE(LoggedError("Effects Manager Deserialize: Version mismatch."));
  else
    EXPECT_TRUE(LoggedError("Effects Manager Deserialize: Damaged file '" + wxString::FromUTF8(path) + "'"));
  EXPECT_EQ(mManager.GetVersion(), 0x00020010);
  EXPECT_TRUE(mManager.FileZUp);
  EXPECT_FALSE(mManager.FileInCm);
  EXPECT_EQ(mManager.GetEffectNames(), std::vector<std::string>{"abc"});
  // Comparing the pointers shows that the earlier stream itself is still held, not an equal one
  // built again.
  EXPECT_EQ(mManager.GetBodyStream(), previousBody);
}

// Several cases miss by one to test the limits. The body has 28 bytes, so offset 29 lies past it,
// a size of 29 asks for a byte the file does not have, and a size of 27 leaves one over. Offset 4
// falls inside the 9-byte table header.
INSTANTIATE_TEST_SUITE_P(
    Files, EffectsFileRefused,
    testing::Values(
        SRefusedCase{"VersionBelow", [](SEffectsFile& f, std::vector<unsigned char>&) { f.version = 0x00020005; },
                     true},
        SRefusedCase{"VersionAbove", [](SEffectsFile& f, std::vector<unsigned char>&) { f.version = 0x00020016; },
                     true},
        SRefusedCase{"ShorterThanAVersion",
                     [](SEffectsFile&, std::vector<unsigned char>& b) { b = {0x15, 0x00}; }, false},
        SRefusedCase{"EndsInTheDirectory",
                     [](SEffectsFile& f, std::vector<unsigned char>& b) {
                       b = f.Bytes();
                       // The four leading ints take 16 bytes, so a cut at 18 leaves two of the
                       // three letters of the name.
                       b.resize(18);
                     },
                     false},
        SRefusedCase{"NegativeCount", [](SEffectsFile& f, std::vector<unsigned char>&) { f.count = -1; }, false},
        SRefusedCase{"CountPastTheEnd", [](SEffectsFile& f, std::vector<unsigned char>&) { f.count = 1000000; },
                     false},
        SRefusedCase{"NameLongerThanTheFile",
                     [](SEffectsFile& f, std::vector<unsigned char>&) { f.nameLength = 0x7FFFFFFF; }, false},
        SRefusedCase{"NegativeNameLength", [](SEffectsFile& f, std::vector<unsigned char>&) { f.nameLength = -4; },
                     false},
        SRefusedCase{"OffsetPastTheBody", [](SEffectsFile& f, std::vector<unsigned char>&) { f.offset = 29; },
                     false},
        SRefusedCase{"OffsetInsideTheTableHeader", [](SEffectsFile& f, std::vector<unsigned char>&) { f.offset = 4; },
                     false},
        SRefusedCase{"BodySizePastTheEnd", [](SEffectsFile& f, std::vector<unsigned char>&) { f.bodySize = 29; },
                     false},
        SRefusedCase{"BytesAfterTheBody", [](SEffectsFile& f, std::vector<unsigned char>&) { f.bodySize = 27; },
                     false},
        SRefusedCase{"BodyWithoutStringTable", [](SEffectsFile& f, std::vector<unsigned char>&) { f.magic = "XXXX"; },
                     false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace ps_effect_test
