// Link chains between level objects and their display: the chains built
// from link properties, the chains chosen from the selection, their lines,
// curves and arrows on a recording driver, and the objects found missing.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "testLevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "UndoRedo/UndoManager.h"
#include "bdaeWriter.h"
#include "builtinFixture.h"
#include "linkArrowMesh.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/io/CTbxFileSystem.h"

namespace {

using orvane::core::vector3df;
using orvane::video::SColor;

// Every 3D line with the depth test and line width it was drawn with.
struct SLinkLine {
  vector3df start, end;
  SColor colour;
  bool depthTest;
  float width;
};

class CLineRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  void draw3DLine(const vector3df& start, const vector3df& end, SColor startColor, SColor endColor) override {
    if (Recording) Lines.push_back({start, end, startColor, getDepthTestEnable(), getLineWidth()});
    CSceneRecordingDriver::draw3DLine(start, end, startColor, endColor);
  }
  std::vector<SLinkLine> Lines;
};

bool NearLink(const vector3df& a, const vector3df& b) { return a.getDistanceFrom(b) < 1e-4f; }

class LevelLinksTest : public lanthorn::test::CBuiltinFixture {
 protected:
  LevelLinksTest() : mLines(new CLineRecordingDriver()) {
    // Paths of 100,000 links need the ids.
    mSettings.GetConfiguredIdMax() = 999999;
    mLevel.ClearLevel();
    mLines->pushRenderTarget(mLines->makeTarget(800, 600));
    // The lines' material and the links' colour material; the test
    // renderers have no colour parameter.
    for (const auto index :
         {orvane::video::EBMR_UNLIT_NON_TEXTURED, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR}) {
      const orvane::video::CMaterialPtr material = orvane::test::makeTestMaterial(
          mLines.get(), orvane::video::getBuiltinMaterialRendererName(index), orvane::test::ETestMaterialKind::BLENDED);
      mLines->getMaterialRendererManager()->setBuiltinMaterialRenderer(index, material->getMaterialRenderer());
    }
    m_device.SetVideoDriver(mLines);
    mNode = AddTemplate("Node", true);
    mPlain = AddTemplate("Plain", false);
  }
  ~LevelLinksTest() override {
    mLevel.ClearLevel();
    if (m_files) m_files->unloadAll();
  }

  CGameObjectTemplate* AddTemplate(const char* name, bool links) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    tmpl->AddProperty(CreateProperty("Position", "vector3d", "0, 0, 0", "SYNC_POSITION", "", "", ""));
    if (links) {
      tmpl->AddProperty(CreateProperty("LinkCurveDisplayType", "enum", "Line", "LABELS(Line;Curve)", "", "", ""));
      tmpl->AddProperty(CreateProperty("LinkCurveDisplayColor", "color", "", "", "", "", ""));
      tmpl->AddProperty(CreateProperty("Link1", "object", "-1", "LINK_SELECTION", "", "", ""));
      tmpl->AddProperty(CreateProperty("Link2", "object", "-1", "LINK_SELECTION, OBJ_TYPE(Plain)", "", "", ""));
    }
    mObjects.AddTemplate(tmpl);
    return tmpl;
  }

  // An object at the position; with links, its display type and colour.
  CLevelObject* Make(const vector3df& position, bool curve = false, SColor colour = SColor(0xFFFF0000),
                     CGameObjectTemplate* tmpl = nullptr) {
    CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), tmpl ? tmpl : mNode);
    object->SetPosition(position, false, false);
    if (CBaseProperty* type = object->GetTemplate()->FindProperty("LinkCurveDisplayType", ""))
      type->AsEnum()->SetValueIndex(curve ? 1 : 0);
    if (CBaseProperty* colourProperty = object->GetTemplate()->FindProperty("LinkCurveDisplayColor", ""))
      colourProperty->AsColor()->SetValue(colour);
    return object;
  }
  static CObjectProperty* LinkOf(CLevelObject* object, const char* name = "Link1") {
    return object->GetTemplate()->FindProperty(name, "")->AsObject();
  }
  static void Link(CLevelObject* from, CLevelObject* to, const char* name = "Link1") {
    LinkOf(from, name)->SetValue(to->GetId());
  }
  // A path of objects along X, each linked to the next.
  std::vector<CLevelObject*> Path(int count, bool curve = false) {
    std::vector<CLevelObject*> objects;
    for (int i = 0; i < count; ++i) objects.push_back(Make(vector3df(10.0f * i, 0, 0), curve));
    for (int i = 0; i + 1 < count; ++i) Link(objects[i], objects[i + 1]);
    return objects;
  }

  // The chains as lists of (source, target) ids, in key order.
  std::vector<std::vector<std::pair<int, int>>> Chains() const {
    std::vector<std::vector<std::pair<int, int>>> out;
    for (const auto& [key, chain] : mLevel.GetLinkChains()) {
      out.emplace_back();
      for (const CLevelManager::SLinkEntry& link : chain) out.back().emplace_back(link.sourceId, link.targetId);
    }
    return out;
  }
  static std::pair<int, int> L(CLevelObject* a, CLevelObject* b) { return {a->GetId(), b->GetId()}; }

  // The distinct drawn segments as (from, to) positions, in first-drawn order.
  std::vector<std::pair<vector3df, vector3df>> Segments() const {
    std::vector<std::pair<vector3df, vector3df>> out;
    for (const SLinkLine& line : mLines->Lines) {
      const auto same = [&](const std::pair<vector3df, vector3df>& s) {
        return NearLink(s.first, line.start) && NearLink(s.second, line.end);
      };
      if (std::none_of(out.begin(), out.end(), same)) out.emplace_back(line.start, line.end);
    }
    return out;
  }
  int ArrowDraws() const {
    int draws = 0;
    for (const orvane::test::SSceneRecord& record : mLines->Records)
      draws += record.Kind == orvane::test::SSceneRecord::DRAW && record.Matrix != orvane::core::matrix4() ? 1 : 0;
    return draws;
  }
  // The arrow file in the working folder, loaded as the editor loads it.
  void LoadArrow() {
    m_fileSystem = new orvane::io::CTbxFileSystem();
    m_files = new orvane::collada::CResFileManager(m_fileSystem);
    ASSERT_TRUE(lanthorn::test::bdae::WriteFile("ConeRed.bdae", lanthorn::test::bdae::LinkArrowDocument()));
    mLevel.LoadLinkMesh();
    ASSERT_TRUE(mLevel.HasLinkMesh());
  }
  int Logged(const wxString& text) const {
    int n = 0;
    for (const SLogEntry* entry : mLog.GetEntries()) n += entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text == text;
    return n;
  }

  boost::intrusive_ptr<CLineRecordingDriver> mLines;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem;
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files;
  CGameObjectTemplate* mNode;
  CGameObjectTemplate* mPlain;
};

// ---- Chains ----

TEST_F(LevelLinksTest, TwoLinksFromOneObjectGiveTwoChains) {
  CLevelObject* a = Make({0, 0, 0});
  CLevelObject* b = Make({10, 0, 0}, false, SColor(0xFF000000), mPlain);
  CLevelObject* c = Make({0, 10, 0}, false, SColor(0xFF000000), mPlain);
  Link(a, b);
  Link(a, c, "Link2");
  mLevel.RefreshLinks(nullptr);
  EXPECT_EQ(Chains(), (std::vector<std::vector<std::pair<int, int>>>{{L(a, b)}, {L(a, c)}}));
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
}

// Objects without link properties, before and after the linked ones in id
// order, start no chain and end the chains that reach them.
TEST_F(LevelLinksTest, ObjectsWithoutLinksOnlyEndChains) {
  CLevelObject* first = Make({0, 0, 0}, false, SColor(0), mPlain);
  CLevelObject* a = Make({10, 0, 0});
  CLevelObject* b = Make({20, 0, 0});
  CLevelObject* last = Make({30, 0, 0}, false, SColor(0), mPlain);
  Link(a, first);
  Link(b, a);
  Link(b, last, "Link2");
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    mLevel.RefreshLinks(nullptr);
    EXPECT_EQ(Chains(), (std::vector<std::vector<std::pair<int, int>>>{{L(a, first)}, {L(b, a)}, {L(b, last)}}));
  }
}

TEST_F(LevelLinksTest, ChainsFollowLinksAndBranch) {
  struct SCase {
    const char* name;
    // Links as (from, to) indices into four objects; slot 2 is used for a
    // second link of the same object.
    std::vector<std::pair<int, int>> links;
    std::vector<std::vector<std::pair<int, int>>> chains;
  };
  const std::vector<SCase> cases = {
      {"path", {{0, 1}, {1, 2}, {2, 3}}, {{{0, 1}, {1, 2}, {2, 3}}}},
      // A two-way link is not walked back.
      {"two-way", {{0, 1}, {1, 0}}, {{{0, 1}, {1, 0}}}},
      // A cycle stops at the object it started from.
      {"cycle", {{0, 1}, {1, 2}, {2, 0}}, {{{0, 1}, {1, 2}, {2, 0}}}},
      // B starts a second link: the branch repeats the chain up to B.
      {"branch", {{0, 1}, {1, 2}, {1, 3}}, {{{0, 1}, {1, 2}}, {{0, 1}, {1, 3}}}},
      // Both links of A name B: the second chain would repeat the first.
      {"duplicate", {{0, 1}, {0, 1}}, {{{0, 1}}}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    mLevel.ClearLevel();
    std::vector<CLevelObject*> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(Make({10.0f * i, 0, 0}));
    std::vector<int> used(4, 0);
    for (const auto& [from, to] : test.links) Link(objects[from], objects[to], used[from]++ ? "Link2" : "Link1");
    // "Link2" accepts "Plain" targets only in link mode; chains take any.
    mLevel.RefreshLinks(nullptr);
    std::vector<std::vector<std::pair<int, int>>> expected;
    for (const auto& chain : test.chains) {
      expected.emplace_back();
      for (const auto& [from, to] : chain) expected.back().push_back(L(objects[from], objects[to]));
    }
    EXPECT_EQ(Chains(), expected);
  }
}

TEST_F(LevelLinksTest, DanglingLinkBecomesMinusOneWithoutAChain) {
  CLevelObject* a = Make({0, 0, 0});
  LinkOf(a)->SetValue(987654);
  mLevel.RefreshLinks(nullptr);
  EXPECT_EQ(LinkOf(a)->GetValue(), -1);
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
  EXPECT_EQ(Logged("Object 987654 does not exist, parent_object -1 \n"), 0);
}

// A branch target already visited by an earlier refresh keeps its links
// when the chains are rebuilt without a frame in between.
TEST_F(LevelLinksTest, RepeatedRefreshKeepsTheBranchesLinks) {
  CLevelObject* a = Make({0, 0, 0});
  CLevelObject* b = Make({10, 0, 0});
  CLevelObject* c = Make({0, 10, 0});
  CLevelObject* d = Make({0, 20, 0});
  Link(a, b);
  Link(a, c, "Link2");
  Link(c, d);
  const std::vector<std::vector<std::pair<int, int>>> expected = {{L(a, b)}, {L(a, c), L(c, d)}};
  mLevel.RefreshLinks(nullptr);
  EXPECT_EQ(Chains(), expected);
  mLevel.RefreshLinks(nullptr);
  EXPECT_EQ(Chains(), expected);
}

TEST_F(LevelLinksTest, RefreshOfATemplateBuildsOnlyItsObjects) {
  std::vector<CLevelObject*> path = Path(3);
  mLevel.RefreshLinks(mPlain);
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
  mLevel.RefreshLinks(mNode);
  EXPECT_EQ(Chains().size(), 1u);
}

TEST_F(LevelLinksTest, AddLinkExtendsTheChainEndingAtItsSource) {
  CLevelObject* a = Make({0, 0, 0}, true, SColor(0xFF00FF00));
  CLevelObject* b = Make({10, 0, 0});
  CLevelObject* c = Make({20, 0, 0});
  mLevel.AddLink(a->GetId(), b->GetId());
  mLevel.AddLink(b->GetId(), c->GetId());
  mLevel.AddLink(c->GetId(), a->GetId());
  ASSERT_EQ(Chains(), (std::vector<std::vector<std::pair<int, int>>>{{L(a, b), L(b, c), L(c, a)}}));
  const CLevelManager::SLinkEntry& first = mLevel.GetLinkChains().begin()->second.front();
  EXPECT_EQ(first.displayType, 1);
  EXPECT_EQ(first.color, SColor(0xFF00FF00));
  EXPECT_TRUE(mLevel.IsObjectCollected(b->GetId()));
  EXPECT_TRUE(mLevel.IsObjectCollected(c->GetId()));
}

using ChainList = std::vector<std::vector<std::pair<int, int>>>;

TEST_F(LevelLinksTest, AddLinkExtendsBranchesOrStartsChains) {
  struct SCase {
    const char* name;
    // Chains as (from, to) indices into five objects, added one link at a
    // time before the tested link.
    std::vector<std::pair<int, int>> before;
    std::pair<int, int> added;
    ChainList chains;
  };
  const std::vector<SCase> cases = {
      {"from the last target", {{0, 1}, {1, 2}}, {2, 3}, {{{0, 1}, {1, 2}, {2, 3}}}},
      {"from the middle", {{0, 1}, {1, 2}, {2, 3}}, {1, 4}, {{{0, 1}, {1, 2}, {2, 3}}, {{0, 1}, {1, 4}}}},
      {"from the first source", {{0, 1}, {1, 2}}, {0, 4}, {{{0, 1}, {1, 2}}, {{0, 4}}}},
      {"from no chain", {{0, 1}}, {3, 4}, {{{0, 1}}, {{3, 4}}}},
      // 0 -> 1 -> 2 and its branch 0 -> 1 -> 3 both pass 1 before their end.
      {"two chains branch into one",
       {{0, 1}, {1, 2}, {1, 3}},
       {1, 4},
       {{{0, 1}, {1, 2}}, {{0, 1}, {1, 3}}, {{0, 1}, {1, 4}, {0, 1}, {1, 4}}}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    mLevel.ClearLevel();
    std::vector<CLevelObject*> o;
    for (int i = 0; i < 5; ++i) o.push_back(Make({10.0f * i, 0, 0}));
    mLevel.RefreshLinks(nullptr);  // no link property is set: no chain
    for (const auto& [from, to] : test.before) mLevel.AddLink(o[from]->GetId(), o[to]->GetId());
    mLevel.SetLinkDisplayDirty(false);
    mLevel.AddLink(o[test.added.first]->GetId(), o[test.added.second]->GetId());
    ChainList expected;
    for (const auto& chain : test.chains) {
      expected.emplace_back();
      for (const auto& [from, to] : chain) expected.back().push_back(L(o[from], o[to]));
    }
    EXPECT_EQ(Chains(), expected);
    EXPECT_TRUE(mLevel.IsObjectCollected(o[test.added.second]->GetId()));
    EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
  }
}

// A branch or an extension carries the colour and type of the link it
// starts from; a new chain those of its source, or none without them.
TEST_F(LevelLinksTest, AddedLinksTakeTheirColourAndType) {
  CLevelObject* a = Make({0, 0, 0}, true, SColor(0xFF00FF00));
  CLevelObject* b = Make({10, 0, 0}, false, SColor(0xFF0000FF));
  CLevelObject* c = Make({20, 0, 0});
  CLevelObject* plain = Make({30, 0, 0}, false, SColor(0), mPlain);
  mLevel.AddLink(a->GetId(), b->GetId());
  mLevel.AddLink(b->GetId(), c->GetId());  // extends a's chain
  mLevel.AddLink(b->GetId(), a->GetId());  // b is in the middle: a branch
  mLevel.AddLink(plain->GetId(), a->GetId());
  const auto& chains = mLevel.GetLinkChains();
  ASSERT_EQ(chains.size(), 3u);
  for (const auto& [key, chain] : chains) {
    SCOPED_TRACE(key);
    if (key == 2) {
      EXPECT_EQ(chain.front().displayType, 0);
      EXPECT_EQ(chain.front().color, SColor(0));
      continue;
    }
    for (const CLevelManager::SLinkEntry& link : chain) {
      EXPECT_EQ(link.displayType, 1);
      EXPECT_EQ(link.color, SColor(0xFF00FF00));
      EXPECT_FALSE(link.hidden);
    }
  }
  EXPECT_EQ(chains.at(1).back().sourceId, b->GetId());
  EXPECT_EQ(chains.at(1).back().targetId, a->GetId());
}

TEST_F(LevelLinksTest, AddLinkFromAMissingObjectIsRefused) {
  CLevelObject* a = Make({0, 0, 0});
  mLog.Clear();
  mLevel.AddLink(987654, a->GetId());
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
  EXPECT_EQ(Logged("Cannot add the link from object 987654: it does not exist."), 1);
}

// A parent object P (with a link of its own) holding two linked leaves.
TEST_F(LevelLinksTest, HidingAParentDropsItsLeavesChainsOnly) {
  CLevelObject* p = Make({0, 0, 0});
  CLevelObject* x = Make({0, 50, 0});
  CLevelObject* a = mLevel.CreateObject(p, mNode);
  CLevelObject* b = mLevel.CreateObject(p, mNode);
  CLevelObject* c = Make({0, 90, 0});
  Link(p, x);
  Link(a, x);
  Link(b, x);
  Link(c, a);
  mLevel.RefreshLinks(nullptr);
  ASSERT_EQ(Chains().size(), 4u);
  mSelection.Select(c);
  mLevel.Render();
  ASSERT_FALSE(mLevel.GetShownChains().empty());
  mLevel.SetLinkDisplayDirty(false);

  mLevel.RemoveObjectLinks(p, false);
  // p's own chain and c's chain (which ends at a) stay, with their keys.
  EXPECT_EQ(Chains(), (ChainList{{L(p, x)}, {L(c, a)}}));
  EXPECT_EQ(mLevel.GetLinkChains().begin()->first, 0);
  EXPECT_EQ(mLevel.GetLinkChains().rbegin()->first, 3);
  EXPECT_TRUE(mLevel.GetShownChains().empty());
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());

  // A chain added now takes the key after the largest in use, not one
  // still held.
  CLevelObject* y = Make({0, 70, 0});
  mLevel.AddLink(y->GetId(), c->GetId());
  EXPECT_EQ(Chains(), (ChainList{{L(p, x)}, {L(c, a)}, {L(y, c)}}));
  EXPECT_EQ(mLevel.GetLinkChains().rbegin()->first, 4);

  // Shown again: everything is rebuilt.
  mLevel.RemoveObjectLinks(p, true);
  EXPECT_EQ(Chains().size(), 4u);
}

TEST_F(LevelLinksTest, RemoveTemplateLinksDropsOrRebuildsThatTemplatesChains) {
  CGameObjectTemplate* other = AddTemplate("Other", true);
  CLevelObject* a = Make({0, 0, 0});
  CLevelObject* b = Make({10, 0, 0}, false, SColor(0xFF000000), other);
  CLevelObject* c = Make({20, 0, 0});
  CLevelObject* d = Make({30, 0, 0}, false, SColor(0xFF000000), other);
  Link(a, b);
  Link(c, b);
  Link(d, c);
  mLevel.RefreshLinks(nullptr);
  const ChainList all = Chains();
  ASSERT_EQ(all.size(), 3u);

  mLevel.RemoveTemplateLinks(other, false);
  std::vector<int> keys;
  for (const auto& [key, chain] : mLevel.GetLinkChains()) {
    keys.push_back(key);
    EXPECT_NE(chain.front().sourceId, d->GetId());
  }
  EXPECT_EQ(Chains(), (ChainList{all[0], all[1]}));
  EXPECT_EQ(keys, (std::vector<int>{0, 1}));

  // Shown again, the template's chains come back and the other templates'
  // chains are still there.
  mLevel.RemoveTemplateLinks(other, true);
  EXPECT_EQ(Chains(), all);

  // A chain whose first source is gone names no template: it stays. (An
  // object without link properties leaves the chains as they are when it
  // is deleted.)
  CLevelObject* plain = Make({40, 0, 0}, false, SColor(0), mPlain);
  CLevelObject* e = Make({50, 0, 0});
  mLevel.AddLink(plain->GetId(), e->GetId());
  const int plainId = plain->GetId();
  mLevel.DeleteObject(plain);
  mLevel.RemoveTemplateLinks(mPlain, false);
  ChainList expected = all;
  expected.push_back({{plainId, e->GetId()}});
  EXPECT_EQ(Chains(), expected);
}

// Hiding a leaf that sits in the middle of a chain drops only the chains that
// start at it: a chain that passes through it stays whole, with its key.
TEST_F(LevelLinksTest, HidingALeafInTheMiddleOfAChainDropsOnlyTheChainsStartingAtIt) {
  // a1 -> b1 -> c1, walked from a1: one chain passing through b1.
  CLevelObject* a1 = Make({0, 0, 0});
  CLevelObject* b1 = Make({10, 0, 0});
  CLevelObject* c1 = Make({20, 0, 0});
  // a2 -> b2 -> c2 with b2 made first: the walk starts a chain at b2, and
  // a2's chain ends where b2's begins.
  CLevelObject* b2 = Make({10, 50, 0});
  CLevelObject* a2 = Make({0, 50, 0});
  CLevelObject* c2 = Make({20, 50, 0});
  Link(a1, b1);
  Link(b1, c1);
  Link(b2, c2);
  Link(a2, b2);
  mLevel.RefreshLinks(nullptr);
  ASSERT_EQ(Chains(), (ChainList{{L(a1, b1), L(b1, c1)}, {L(b2, c2)}, {L(a2, b2)}}));

  mLevel.RemoveObjectLinks(b1, false);
  EXPECT_EQ(Chains(), (ChainList{{L(a1, b1), L(b1, c1)}, {L(b2, c2)}, {L(a2, b2)}}));

  mLevel.RemoveObjectLinks(b2, false);
  EXPECT_EQ(Chains(), (ChainList{{L(a1, b1), L(b1, c1)}, {L(a2, b2)}}));
  std::vector<int> keys;
  for (const auto& [key, chain] : mLevel.GetLinkChains()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int>{0, 2}));
}

// Clearing the level leaves no chain behind: nothing refers to objects that
// are gone, and the next level starts without links until its own refresh.
TEST_F(LevelLinksTest, ClearingTheLevelDropsEveryChain) {
  std::vector<CLevelObject*> path = Path(3);
  mLevel.RefreshLinks(nullptr);
  ASSERT_EQ(Chains().size(), 1u);
  mLevel.SetLinkDisplayDirty(false);
  mLevel.ClearLevel();
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
  // A link added in the new level starts chain 0.
  CLevelObject* a = Make({0, 0, 0});
  CLevelObject* b = Make({10, 0, 0});
  mLevel.AddLink(a->GetId(), b->GetId());
  EXPECT_EQ(Chains(), (ChainList{{L(a, b)}}));
  EXPECT_EQ(mLevel.GetLinkChains().begin()->first, 0);
}

// ---- The chains shown ----

TEST_F(LevelLinksTest, SelectionShowsTheChainFromTheSelectedObjectOn) {
  struct SCase {
    const char* name;
    bool showPath;
    int selected;
    std::vector<std::pair<int, int>> drawn;  // object index pairs, in order
  };
  const std::vector<SCase> cases = {
      {"from B", false, 1, {{1, 2}, {2, 3}}},
      {"path from B", true, 1, {{0, 1}, {1, 2}, {2, 3}}},
      {"path ending at D", true, 3, {{0, 1}, {1, 2}, {2, 3}}},
      {"last object", false, 3, {}},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    mLevel.ClearLevel();
    mLines->Lines.clear();
    std::vector<CLevelObject*> path = Path(4);
    mLevel.RefreshLinks(nullptr);
    mSettings.SetShowVisibleLinks(test.showPath);
    mSelection.Select(path[test.selected]);
    mLevel.SetLinkDisplayDirty(true);
    mLevel.Render();
    std::vector<std::pair<vector3df, vector3df>> expected;
    for (const auto& [from, to] : test.drawn) expected.emplace_back(path[from]->GetPosition(), path[to]->GetPosition());
    EXPECT_EQ(Segments().size(), expected.size());
    for (size_t i = 0; i < std::min(expected.size(), Segments().size()); ++i) {
      EXPECT_TRUE(NearLink(Segments()[i].first, expected[i].first)) << i;
      EXPECT_TRUE(NearLink(Segments()[i].second, expected[i].second)) << i;
    }
    mSelection.ClearSelection();
  }
}

TEST_F(LevelLinksTest, ChoiceStaysUntilTheDisplayIsDirty) {
  std::vector<CLevelObject*> path = Path(3);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(path[0]);
  mLevel.SetLinkDisplayDirty(true);
  mLevel.Render();
  EXPECT_EQ(mLevel.GetShownChains(), std::vector<int>{0});
  EXPECT_EQ(mLevel.GetShownChainStarts(), std::vector<int>{path[0]->GetId()});
  EXPECT_FALSE(mLevel.IsLinkDisplayDirty());
  mSelection.ClearSelection();
  mLevel.SetLinkDisplayDirty(false);
  mLevel.Render();
  EXPECT_EQ(mLevel.GetShownChains(), std::vector<int>{0});
  // With nothing to show the choice is made again at every frame.
  mLevel.SetLinkDisplayDirty(true);
  mLevel.Render();
  EXPECT_TRUE(mLevel.GetShownChains().empty());
  EXPECT_TRUE(mLevel.IsLinkDisplayDirty());
}

// ---- Drawing ----

TEST_F(LevelLinksTest, ShortChainsAreStraightInTheFirstLinksColour) {
  CLevelObject* a = Make({0, 0, 0}, true, SColor(0xFFFF0000));
  CLevelObject* b = Make({10, 0, 0}, true, SColor(0xFF00FF00));
  CLevelObject* c = Make({20, 5, 0}, true, SColor(0xFF0000FF));
  Link(a, b);
  Link(b, c);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(a);
  mLevel.Render();
  ASSERT_EQ(mLines->Lines.size(), 2u);
  EXPECT_TRUE(NearLink(mLines->Lines[0].start, a->GetPosition()));
  EXPECT_TRUE(NearLink(mLines->Lines[1].end, c->GetPosition()));
  for (const SLinkLine& line : mLines->Lines) EXPECT_EQ(line.colour, SColor(0xFFFF0000));
}

TEST_F(LevelLinksTest, CurvedChainIsTenPiecesPerLinkWithAnArrowAtTheFifth) {
  LoadArrow();
  std::vector<CLevelObject*> p = Path(4, true);
  p[1]->SetPosition({10, 10, 0}, false, false);
  p[2]->SetPosition({20, 0, 5}, false, false);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(p[0]);
  mLevel.Render();
  const vector3df A = p[0]->GetPosition(), B = p[1]->GetPosition(), C = p[2]->GetPosition(), D = p[3]->GetPosition();
  const vector3df controls[3][4] = {{A, A, B, C}, {A, B, C, D}, {B, C, D, D}};
  ASSERT_EQ(mLines->Lines.size(), 30u);
  for (int piece = 0; piece < 3; ++piece) {
    for (int k = 0; k < 10; ++k) {
      const SLinkLine& line = mLines->Lines[piece * 10 + k];
      vector3df expectedStart, expectedEnd;
      const float t0 = 0.1f * k, t1 = k == 9 ? 1.0f : 0.1f * (k + 1);
      CLevelManager::EvaluateLinkCurve(controls[piece][0], controls[piece][1], controls[piece][2], controls[piece][3],
                                       t0, expectedStart);
      CLevelManager::EvaluateLinkCurve(controls[piece][0], controls[piece][1], controls[piece][2], controls[piece][3],
                                       t1, expectedEnd);
      EXPECT_TRUE(NearLink(line.start, expectedStart)) << piece << " " << k;
      EXPECT_TRUE(NearLink(line.end, expectedEnd)) << piece << " " << k;
    }
  }
  EXPECT_TRUE(NearLink(mLines->Lines[0].start, A));
  EXPECT_TRUE(NearLink(mLines->Lines[29].end, D));
  // One arrow per curve, drawn after its fifth piece.
  EXPECT_EQ(ArrowDraws(), 3);
}

TEST_F(LevelLinksTest, StraightLinkInACurvedChainTurnsItsWindowsToLines) {
  std::vector<CLevelObject*> p = Path(5, true);
  p[1]->GetTemplate()->FindProperty("LinkCurveDisplayType", "")->AsEnum()->SetValueIndex(0);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(p[0]);
  mLevel.Render();
  // Every window holding B's link draws lines; only the last window (C, D,
  // E) still curves: ten pieces from D to E.
  std::vector<std::pair<vector3df, vector3df>> segments = Segments();
  const std::vector<std::pair<int, int>> straight = {{0, 1}, {1, 2}, {2, 3}};
  for (const std::pair<int, int>& link : straight) {
    const int from = link.first;
    const int to = link.second;
    const bool found = std::any_of(segments.begin(), segments.end(), [&](const auto& s) {
      return NearLink(s.first, p[from]->GetPosition()) && NearLink(s.second, p[to]->GetPosition());
    });
    EXPECT_TRUE(found) << from << " -> " << to;
  }
  EXPECT_EQ(segments.size(), 3u + 10u);
}

TEST_F(LevelLinksTest, LinesAreFiveWideAndFollowTheDepthSetting) {
  for (const bool overGeometry : {false, true}) {
    SCOPED_TRACE(overGeometry);
    mLines->Lines.clear();
    mLevel.ClearLevel();
    std::vector<CLevelObject*> p = Path(2);
    mLevel.RefreshLinks(nullptr);
    mSelection.Select(p[0]);
    mSettings.SetShowWpLineWithDepthTest(overGeometry);
    mLines->setDepthTestEnable(true);
    mLevel.Render();
    ASSERT_EQ(mLines->Lines.size(), 1u);
    EXPECT_EQ(mLines->Lines[0].width, 5.0f);
    EXPECT_EQ(mLines->Lines[0].depthTest, !overGeometry);
    EXPECT_EQ(mLines->getLineWidth(), 1.0f);
    // Back to the material's depth test.
    EXPECT_TRUE(mLines->getDepthTestEnable());
    mSelection.ClearSelection();
  }
}

TEST_F(LevelLinksTest, CurvePointHalfwayIsBetweenTheMiddlePoints) {
  vector3df point;
  CLevelManager::EvaluateLinkCurve({0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {30, 10, 0}, 0.5f, point);
  EXPECT_TRUE(NearLink(point, vector3df(15, 5, 0)));
  CLevelManager::EvaluateLinkCurve({0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {30, 10, 0}, 0.0f, point);
  EXPECT_TRUE(NearLink(point, vector3df(10, 0, 0)));
  CLevelManager::EvaluateLinkCurve({0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {30, 10, 0}, 1.0f, point);
  EXPECT_TRUE(NearLink(point, vector3df(20, 10, 0)));
}

TEST_F(LevelLinksTest, ArrowPointsFromSourceToTarget) {
  LoadArrow();
  const vector3df eye(5, -100, 0);
  AddCamera(eye, vector3df(5, 0, 0));
  struct SCase {
    vector3df from, to;
    int arrows;
    float xx, yy, zz;  // signs of the arrow's X, Y and Z axes
  };
  const std::vector<SCase> cases = {
      {{0, 0, 0}, {10, 0, 0}, 1, 1, 1, 1},
      // The opposite way: half a turn about Z.
      {{10, 0, 0}, {0, 0, 0}, 1, -1, -1, 1},
      // No length, no direction: no arrow.
      {{5, 5, 5}, {5, 5, 5}, 0, 0, 0, 0},
  };
  for (const SCase& test : cases) {
    mLevel.ClearLevel();
    mLines->Records.clear();
    CLevelObject* a = Make(test.from);
    CLevelObject* b = Make(test.to);
    Link(a, b);
    mLevel.RefreshLinks(nullptr);
    mSelection.Select(a);
    mLevel.Render();
    mSelection.ClearSelection();
    std::vector<orvane::test::SSceneRecord> arrows;
    for (const orvane::test::SSceneRecord& record : mLines->Records)
      if (record.Kind == orvane::test::SSceneRecord::DRAW && record.Matrix != orvane::core::matrix4())
        arrows.push_back(record);
    ASSERT_EQ(static_cast<int>(arrows.size()), test.arrows);
    if (test.arrows == 0) continue;
    const float* m = arrows[0].Matrix.pointer();
    EXPECT_GT(m[0] * test.xx, 0.0f);
    EXPECT_GT(m[5] * test.yy, 0.0f);
    EXPECT_GT(m[10] * test.zz, 0.0f);
    // At the middle of the link, pushed back from the camera by 0.09 of its
    // scale (0.002 x 0.3 of the distance).
    const vector3df middle = (test.from + test.to) / 2.0f;
    const float scale = eye.getDistanceFrom(middle) * 0.002f * 0.3f;
    EXPECT_TRUE(NearLink(arrows[0].Matrix.getTranslation(), middle - (eye - middle) * scale * 0.09f))
        << test.from.X;
    EXPECT_NEAR(arrows[0].Matrix.getScale().Z, scale, 1e-5f);
  }
}

TEST_F(LevelLinksTest, MissingObjectIsLoggedOnceAndItsNeighboursStillDraw) {
  std::vector<CLevelObject*> p = Path(4, true);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(p[1]);
  const int missing = p[0]->GetId();
  const vector3df b = p[1]->GetPosition(), c = p[2]->GetPosition();
  mSettings.SetShowVisibleLinks(true);
  // Gone without a link refresh: the chain still names it.
  mLevel.DeleteObjectTree(p[0]);
  mLevel.Render();
  mLevel.SetLinkDisplayDirty(true);
  mLevel.Render();
  EXPECT_EQ(Logged(wxString::Format("Object %d does not exist, parent_object -1 \n", missing)), 1);
  // B to C: a line, as its curve would need A; C to D still a curve.
  const std::vector<std::pair<vector3df, vector3df>> segments = Segments();
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(),
                          [&](const auto& s) { return NearLink(s.first, b) && NearLink(s.second, c); }));
  EXPECT_EQ(segments.size(), 1u + 10u);
}

TEST_F(LevelLinksTest, MissingLastTargetIsLoggedWithItsSource) {
  std::vector<CLevelObject*> p = Path(3);
  CLevelObject* last = Make({99, 0, 0}, false, SColor(0), mPlain);
  Link(p[2], last);
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(p[0]);
  const int id = last->GetId();
  mLevel.DeleteObject(last);  // no link property: the chains stay
  mLevel.Render();
  EXPECT_EQ(Logged(wxString::Format("Object %d does not exist, parent_object %d \n", id, p[2]->GetId())), 1);
}

// ---- Link mode ----

TEST_F(LevelLinksTest, CanLinkToFollowsTheLinksLabels) {
  CLevelObject* source = Make({0, 0, 0});
  CLevelObject* node = Make({10, 0, 0});
  CLevelObject* plain = Make({20, 0, 0}, false, SColor(0), mPlain);
  CLevelObject* linked = Make({30, 0, 0});
  CLevelObject* group = mLevel.CreateObject(mLevel.CreateRoot());
  Link(source, linked, "Link2");
  struct SCase {
    const char* name;
    const char* labels;  // the edited link's label list, ";"-separated
    CLevelObject* target;
    bool accepted;
  };
  const std::vector<SCase> cases = {
      {"itself", "", source, false},
      {"already linked", "", linked, false},
      {"label mismatch", "Plain", node, false},
      {"label match", "Plain", plain, true},
      {"no labels, a template", "", node, true},
      {"star", "*", node, true},
      {"star after a mismatch", "Door;*", plain, true},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    CObjectProperty* link = LinkOf(source);
    link->ClearLabels();
    if (*test.labels) link->ParseLabels(test.labels);
    mLevel.SetLinkObject(source);
    mLevel.SetLinkProperty(link);
    EXPECT_EQ(mLevel.CanLinkTo(test.target), test.accepted);
  }
  // Without labels an object needs a template (this library has no group
  // template to give the group one); "*" takes it all the same.
  ASSERT_EQ(group->GetTemplate(), nullptr);
  LinkOf(source)->ClearLabels();
  EXPECT_FALSE(mLevel.CanLinkTo(group));
  LinkOf(source)->ParseLabels("*");
  EXPECT_TRUE(mLevel.CanLinkTo(group));
  // Without a source nothing is accepted.
  mLevel.SetLinkObject(nullptr);
  EXPECT_FALSE(mLevel.CanLinkTo(node));
}

TEST_F(LevelLinksTest, SetLinkTargetWritesNotifiesMovesOnAndRefreshes) {
  lanthorn::test::CTestLevelWindow window;
  if (!window.IsOk()) GTEST_SKIP() << "no display for the level window";
  CRecordingInspector inspector;
  CLevelObject* source = Make({0, 0, 0});
  CLevelObject* first = Make({10, 0, 0});
  CLevelObject* second = Make({20, 0, 0}, false, SColor(0), mPlain);
  mLevel.SetLinkObject(source);
  mLevel.SetLinkProperty(LinkOf(source));
  mLevel.SetAddLinkMode(true);
  mLevel.SetLinkTarget(first);
  wxString text;
  LinkOf(source)->GetValueString(text);
  EXPECT_EQ(text, wxString::Format("%d", first->GetId()));
  ASSERT_EQ(inspector.changes.size(), 1u);
  EXPECT_EQ(inspector.changes[0].object, source);
  EXPECT_EQ(inspector.changes[0].sender, &mLevel);
  // On to the next free link; the chains know the new one.
  EXPECT_TRUE(mLevel.IsLinkMode());
  EXPECT_EQ(mLevel.GetLinkProperty(), LinkOf(source, "Link2"));
  EXPECT_EQ(Chains(), (std::vector<std::vector<std::pair<int, int>>>{{L(source, first)}}));
  mLevel.SetLinkTarget(second);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(Chains().size(), 2u);
}

TEST_F(LevelLinksTest, LinkModeEndsWithoutCanvasOrSource) {
  CLevelObject* source = Make({0, 0, 0});
  CLevelObject* target = Make({10, 0, 0});
  mLevel.SetLinkObject(source);
  mLevel.SetLinkProperty(LinkOf(source));
  mLevel.SetAddLinkMode(true);
  mLevel.SetLinkTarget(target);  // no level window: no canvas to carry on
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(LinkOf(source)->GetValue(), target->GetId());

  mLevel.SetLinkObject(source);
  mLevel.SetLinkProperty(LinkOf(source, "Link2"));
  mLevel.SetAddLinkMode(true);
  mLevel.DeleteObject(source);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_FALSE(mLevel.CanLinkTo(target));
  mLevel.SetLinkTarget(target);  // nothing to write into
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
}

// A long path and its link back to the start are followed to the end, once
// (the benchmark BM_RefreshAndShowLongPath checks that the time per link
// stays flat up to 100,000 links).
TEST_F(LevelLinksTest, TenThousandLinkPathRefreshesAndShows) {
  constexpr int kCount = 10000;
  std::vector<CLevelObject*> path = Path(kCount + 1);
  Link(path.back(), path.front());  // and back to the start
  mLines->Recording = false;
  mLevel.RefreshLinks(nullptr);
  mSelection.Select(path.front());
  mLevel.Render();
  ASSERT_EQ(mLevel.GetLinkChains().size(), 1u);
  EXPECT_EQ(mLevel.GetLinkChains().begin()->second.size(), static_cast<size_t>(kCount + 1));
  EXPECT_EQ(mLevel.GetShownChains(), std::vector<int>{0});
}

}  // namespace
