// The harbour's fish monger as a modular character in the running main
// window: the day level names "merchant_modular.bdae" for him, and the
// perspective viewport shows his head, robe and hands with their textures
// where the modules put them. Choosing the wide robe in the robe's category
// (through the node's attributes, as a property page hands them over)
// covers the hands with robe; leaving the head's category unused takes the
// head away. The level is saved while he shows, and each step leaves a
// screenshot.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CModularMeshSceneNode.h"
#include "orvane/io/CAttributes.h"
#include "sampleMeshes.h"
#include "sampleViewFixture.h"

using orvane::core::vector3df;

namespace modular_merchant_gui {

// The level's fish monger, his object id and where he stands on the quay.
constexpr int kFishMonger = 1007;
const vector3df kStands(200.0f, -340.0f, 100.0f);

// The merchant's texel colours (the face's two, the robe's two).
const lanthorn::test::Rgb kFaceTexels[2] = {{210, 170, 140}, {190, 150, 120}};
const lanthorn::test::Rgb kRobeTexels[2] = {{120, 40, 40}, {160, 120, 40}};

bool Near(const lanthorn::test::Rgb& a, const lanthorn::test::Rgb& b) {
  return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}
bool IsOf(const lanthorn::test::Rgb& c, const lanthorn::test::Rgb (&texels)[2]) {
  return Near(c, texels[0]) || Near(c, texels[1]);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModularMerchantGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  // The modular merchant beside the sample's meshes, and the day level's
  // fish monger wearing it instead of the plain merchant.
  void DressTheFishMonger() {
    const lanthorn::test::bdae::SampleFile file = lanthorn::test::bdae::ModularMerchantFile();
    const std::filesystem::path common = mFolder.path() / "harbour" / "content" / "common";
    std::ofstream(common / file.path, std::ios::binary) << file.bytes;
    const std::filesystem::path level = mFolder.path() / "harbour" / "levels" / "harbour_day.lv";
    std::string text = ReadAll(level);
    const std::string plain = "<p name=\"MeshFile\" value=\"meshes\\merchant.bdae\" />";
    const size_t at = text.find(plain);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, plain.size(), "<p name=\"MeshFile\" value=\"meshes\\merchant_modular.bdae\" />");
    std::ofstream(level, std::ios::binary) << text;
  }

  // The modular node the fish monger's object shows.
  orvane::collada::CModularMeshSceneNode* Node() {
    CLevelObject* object = mWorld.mLevel.GetObjectById(kFishMonger);
    if (object == nullptr || object->GetSceneNode() == nullptr) return nullptr;
    std::vector<orvane::scene::ISceneNodePtr> nodes;
    object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_COLLADA_MESH_VARIANT, nodes);
    return nodes.size() == 1 ? dynamic_cast<orvane::collada::CModularMeshSceneNode*>(nodes[0].get())
                             : nullptr;
  }

  // A category's choice handed to the node as a property page would: the
  // node's attributes with one enumeration changed.
  void Choose(const char* category, const char* literal) {
    orvane::io::CAttributesPtr attributes(new orvane::io::CAttributes());
    Node()->serializeAttributes(attributes.get(), nullptr);
    ASSERT_GE(attributes->findAttribute(category), 0) << category;
    attributes->setAttribute(category, literal);
    Node()->deserializeAttributes(attributes.get(), nullptr);
    // A changed property asks for the views to be drawn again.
    mWindow->RedrawViewports();
  }

  // The pixels of a 5x5 square around where a point of the level shows.
  std::vector<lanthorn::test::Rgb> Around(const vector3df& point) {
    const wxPoint at = ScreenOf(point);
    const wxSize size = Perspective()->GetClientSize();
    const std::vector<lanthorn::test::Rgb> all = lanthorn::test::sample_view::CanvasPixels(Perspective());
    std::vector<lanthorn::test::Rgb> square;
    for (int y = at.y - 2; y <= at.y + 2; ++y)
      for (int x = at.x - 2; x <= at.x + 2; ++x)
        if (x >= 0 && y >= 0 && x < size.x && y < size.y && !all.empty())
          square.push_back(all[static_cast<size_t>(y) * size.x + x]);
    return square;
  }
  size_t CountOf(const vector3df& point, const lanthorn::test::Rgb (&texels)[2]) {
    size_t count = 0;
    for (const lanthorn::test::Rgb& c : Around(point)) count += IsOf(c, texels) ? 1 : 0;
    return count;
  }
};

// Points of the level, in the merchant's module boxes (which stand on his
// feet, the object's position): the head's middle, the robe's lower front,
// the left hand's middle, and a point beside the robe that only the wide
// robe (40 units to a side against 30) covers.
const vector3df kHead = kStands + vector3df(0.0f, -15.0f, 147.0f);
const vector3df kRobe = kStands + vector3df(0.0f, -20.0f, 30.0f);
const vector3df kLeftHand = kStands + vector3df(-34.0f, -6.0f, 66.0f);
const vector3df kRightHand = kStands + vector3df(34.0f, -6.0f, 66.0f);
const vector3df kBesideRobe = kStands + vector3df(36.0f, -25.0f, 30.0f);

TEST_F(ModularMerchantGui, TheFishMongerShowsHisModulesAndChangesWithThem) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  DressTheFishMonger();
  ASSERT_FALSE(HasFatalFailure());
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(mWorld.Entries().find("not available"), std::string::npos) << mWorld.Entries();
  orvane::collada::CModularMeshSceneNode* node = Node();
  ASSERT_NE(node, nullptr) << "the fish monger shows no modular node";
  orvane::collada::CModularMesh* mesh = node->getModularMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->getCategoryCount(), 3u);

  // The camera in front of him (he faces the negative y side), close enough
  // that each hand covers more than the square read around it.
  Camera()->setPosition(kStands + vector3df(0.0f, -260.0f, 90.0f));
  Camera()->setTarget(kStands + vector3df(0.0f, 0.0f, 80.0f));

  // What each point shows after each step: the face's or the robe's texels
  // over most of the 25 pixels read, or none of them.
  enum EShows { FACE, ROBE, NEITHER };
  struct SStep {
    const char* name;
    const char* category;  // null: as the level opens
    const char* literal;
    EShows head, robe, leftHand, rightHand, besideRobe;
  };
  const SStep steps[] = {
      {"as opened", nullptr, nullptr, FACE, ROBE, FACE, FACE, NEITHER},
      {"the wide robe", "robe", "#merchant_robe_wide-skin", FACE, ROBE, ROBE, ROBE, ROBE},
      {"no head", "head", orvane::collada::CModularMeshSceneNode::NOT_USED, NEITHER, ROBE, ROBE, ROBE, ROBE},
  };
  for (const SStep& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.category != nullptr) Choose(step.category, step.literal);
    ASSERT_FALSE(HasFatalFailure());
    struct SCheck {
      const char* where;
      vector3df point;
      EShows shows;
    };
    const SCheck checks[] = {{"head", kHead, step.head},
                             {"robe", kRobe, step.robe},
                             {"left hand", kLeftHand, step.leftHand},
                             {"right hand", kRightHand, step.rightHand},
                             {"beside the robe", kBesideRobe, step.besideRobe}};
    // The view draws only when asked; a module chosen anew may take more
    // than one picture to show, so each look that misses asks for another.
    const auto shown = [&] {
      for (const auto& check : checks) {
        const size_t face = CountOf(check.point, kFaceTexels), robe = CountOf(check.point, kRobeTexels);
        if ((check.shows == FACE && face < 13) || (check.shows == ROBE && robe < 13) ||
            (check.shows == NEITHER && face + robe > 0)) {
          mWindow->RedrawViewports();
          return false;
        }
      }
      return true;
    };
    const bool all = DrawUntil(shown);
    SaveScreenshot(mWindow, std::string("modularMerchant ") + step.name + ".png");
    EXPECT_TRUE(all);
    for (const auto& check : checks)
      EXPECT_TRUE(check.shows == FACE ? CountOf(check.point, kFaceTexels) >= 13
                  : check.shows == ROBE
                      ? CountOf(check.point, kRobeTexels) >= 13
                      : CountOf(check.point, kFaceTexels) + CountOf(check.point, kRobeTexels) == 0)
          << check.where << ": face " << CountOf(check.point, kFaceTexels) << ", robe "
          << CountOf(check.point, kRobeTexels);
  }
  EXPECT_EQ(mesh->getModule(0), -1);
  EXPECT_EQ(mesh->getModule(1), 1);
  // His box stands where his object does (the modules stand on his feet),
  // not a second placement away.
  const orvane::core::aabbox3df box = node->getTransformedBoundingBox();
  EXPECT_TRUE(box.isPointInside(kRobe))
      << box.MinCorner.X << ".." << box.MaxCorner.X << ", " << box.MinCorner.Y << ".." << box.MaxCorner.Y
      << ", " << box.MinCorner.Z << ".." << box.MaxCorner.Z;

  // Saved while he shows: the level keeps naming the modular file, and the
  // view keeps the wide robe and no head.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  EXPECT_NE(saved.find("meshes\\merchant_modular.bdae"), std::string::npos);
  Draw(2);
  EXPECT_GE(CountOf(kLeftHand, kRobeTexels), 13u);
  EXPECT_EQ(CountOf(kHead, kFaceTexels), 0u);
  SaveScreenshot(mWindow, "modularMerchant saved.png");
}

}  // namespace modular_merchant_gui
