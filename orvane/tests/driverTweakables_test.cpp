// The driver's attribute dump and its tweakables: the dump of a fresh
// driver, the switches kept in step with the driver's options and the one
// tweakable object per process (its life with the engine device is a device
// test).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/driverTweakables.h"
#include "../../tbx/tests/debuggerClient.h"
#include "tbx/debugger/debugger.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Dumps the driver into a fresh attribute set and returns its XML as wide text, with the line ends
// the writer produced.
std::wstring dumpXml(const IVideoDriver& driver) {
  io::CAttributes attributes;
  driver.serializeAttributes(&attributes);
  return io::test::xmlTextOf(attributes);
}

TEST(DriverAttributes, FreshDriverDumpsItsFramebufferStateAndIdentityMatrices) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  const std::wstring text = dumpXml(*driver);

  EXPECT_NE(text.find(L"<enum name=\"Material Technique Map\" value=\"(none)\" />"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"<group name=\"Global parameters\">"), std::wstring::npos);
  const std::wstring identity = L"1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1";
  // The end of the dump is compared character by character, so names, order, indentation and line
  // ends all count. What comes before it is covered just by the two searches above.
  const std::wstring tail =
      L"\t<group name=\"Render states\">\r\n"
      L"\t\t<bool name=\"RedMask\" value=\"true\" />\r\n"
      L"\t\t<bool name=\"GreenMask\" value=\"true\" />\r\n"
      L"\t\t<bool name=\"BlueMask\" value=\"true\" />\r\n"
      L"\t\t<bool name=\"AlphaMask\" value=\"true\" />\r\n"
      L"\t\t<color name=\"ClearColor\" value=\"00000000\" />\r\n"
      L"\t\t<float name=\"DepthRangeNear\" value=\"0\" />\r\n"
      L"\t\t<float name=\"DepthRangeFar\" value=\"1\" />\r\n"
      L"\t\t<float name=\"ClearDepth\" value=\"1\" />\r\n"
      L"\t\t<bool name=\"DitherEnable\" value=\"true\" />\r\n"
      L"\t\t<int name=\"StencilMask\" value=\"255\" />\r\n"
      L"\t\t<int name=\"ClearStencil\" value=\"0\" />\r\n"
      L"\t</group>\r\n"
      L"\t<group name=\"Matrices\">\r\n"
      L"\t\t<matrix name=\"Projection\" value=\"" + identity + L"\" />\r\n"
      L"\t\t<matrix name=\"View\" value=\"" + identity + L"\" />\r\n"
      L"\t\t<matrix name=\"World 0\" value=\"" + identity + L"\" />\r\n"
      L"\t</group>\r\n"
      L"</attributes>\r\n";
  // Without this stop a dump shorter than the tail would make the unsigned subtraction below wrap
  // around, and substr would throw instead of reporting a failure.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST(DriverAttributes, TechniqueMapNamesTheModifiersThenNone) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  driver->getMaterialRendererManager()->addTechniqueModifier("shadow");
  driver->getMaterialRendererManager()->addTechniqueModifier("fog");
  io::CAttributes attributes;
  // Modifiers are numbered from zero in the order they were added, so 1 is fog and shadow is 0.
  driver->setCurrentTechniqueMap(1);
  driver->serializeAttributes(&attributes);
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Material Technique Map"), "fog");
  driver->setCurrentTechniqueMap(-1);
  // Cleared so that the second reading cannot find the value left by the first dump.
  attributes.clear();
  driver->serializeAttributes(&attributes);
  EXPECT_STREQ(attributes.getAttributeAsEnumeration("Material Technique Map"), "(none)");
}

// The types of the TWEAKERS packets the debugger sent to the client.
std::vector<uint32_t> TweakerTypes(tbx_test::DebuggerClient& client) {
  std::vector<uint32_t> types;
  // Taking the frames uses them up: each call answers for the packets that arrived since the one
  // before, which the refresh test relies on.
  for (const tbx_test::Frame& frame : tbx_test::Exchange(client, {}))
    if (frame.module == "TWEAKERS") types.push_back(frame.type);
  return types;
}

class DriverTweakables : public ::testing::Test {
 protected:
  // The tweakable object belongs to the process, and creating it again keeps the existing one.
  // Left in place, it would serve the next test with the driver of this one. It is destroyed here
  // while the fixture's driver is still alive.
  void TearDown() override { destroyDriverTweakables(); }
  CNullDriverPtr driver = new CNullDriver(nullptr);
};

TEST_F(DriverTweakables, CreatedOnceWithTheGroupsValuesInOrder) {
  createDriverTweakables(driver.get());
  CVideoDriverTweakable* first = getDriverTweakables();
  ASSERT_NE(first, nullptr);
  // The second call must leave the first object in place, not replace it.
  createDriverTweakables(driver.get());
  EXPECT_EQ(getDriverTweakables(), first);
  EXPECT_STREQ(first->GetName(), "VideoDriver");

  const tbx::debugger::TweakGroup& root = first->GetRoot();
  // Both the spelling and the order are fixed. The names are also the keys by which LoadFromText
  // finds a value, so a corrected spelling would no longer match texts that use the present one.
  EXPECT_EQ(root.mValueNames,
            (std::vector<std::string>{"ForceCommitTexture", "EnableTextureFileWatcher", "ForceCommitShader",
                                      "DynamicBatching", "Shader Subsitute Type", "Simulated Update DT",
                                      "Particle System batching", "Validate Primitives"}));
  EXPECT_EQ(root.mValues.at("DynamicBatching").mDescription, "Enable dynamic batching");
  // Choices are written as number=label pairs separated by semicolons, here 0 to 5.
  EXPECT_EQ(root.mValues.at("Shader Subsitute Type").mRange,
            "0=Same or none;1=Same or trivial;2=Same or derived;3=Force none;4=Force trivial;5=Force derived");
  EXPECT_EQ(root.mValues.at("Shader Subsitute Type").mDescription, "Sets globally the shader substitute type");
  const tbx::debugger::TweakGroup* performance = root.FindChild("Performance");
  ASSERT_NE(performance, nullptr);
  // The Debug group hangs below Performance, not below the root, so it is looked up in two steps,
  // each checked before it is used.
  const tbx::debugger::TweakGroup* debug = performance->FindChild("Debug");
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->mValueNames, std::vector<std::string>{"Disable Scene Node Integrity Locks"});
}

TEST_F(DriverTweakables, DynamicBatchingOffSwitchesBatchingOffWithItsFlag) {
  // Batching is on before the tweakables are created, so that loading false is a real change.
  driver->setOption(EVDO_BATCHING, true);
  createDriverTweakables(driver.get());
  getDriverTweakables()->LoadFromText("<attributes><bool name=\"DynamicBatching\" value=\"false\"/></attributes>");
  EXPECT_FALSE(driver->getOption(EVDO_BATCHING));
  // The flag is checked besides the option, because it records that batching was switched off.
  EXPECT_TRUE(driver->getFlags(EDF_BATCHING_SWITCHED_OFF));
}

TEST_F(DriverTweakables, ValueChangesReachTheDriverAndTheSceneSettings) {
  createDriverTweakables(driver.get());
  // One text changes several targets: three driver options, the texture manager's file watching
  // and the scene settings. The last entry names no tweakable and must not disturb the others.
  getDriverTweakables()->LoadFromText(
      "<attributes>"
      "<bool name=\"ForceCommitTexture\" value=\"true\"/>"
      "<bool name=\"ForceCommitShader\" value=\"true\"/>"
      "<bool name=\"Validate Primitives\" value=\"true\"/>"
      "<bool name=\"EnableTextureFileWatcher\" value=\"false\"/>"
      "<float name=\"Simulated Update DT\" value=\"0.25\"/>"
      "<bool name=\"Particle System batching\" value=\"false\"/>"
      "<bool name=\"NotATweakable\" value=\"true\"/>"
      "</attributes>");
  EXPECT_TRUE(driver->getOption(EVDO_FORCE_COMMIT_TEXTURE));
  EXPECT_TRUE(driver->getOption(EVDO_FORCE_COMMIT_SHADER));
  EXPECT_TRUE(driver->getOption(EVDO_VALIDATE_PRIMITIVES));
  EXPECT_FALSE(driver->getTextureManager()->isFileWatchingEnabled());
  scene::CSceneUpdateManager& updates = scene::CSceneUpdateManager::getInstance();
  // 0.25 is exact in binary, so comparing the floats for equality is sound. The single time step
  // must reach both the scene updates and the particle systems.
  EXPECT_EQ(updates.getSimulatedUpdateTimeStep(), 0.25f);
  EXPECT_EQ(collada::ps::CParticleSystemManager::getInstance().getTimeOverride(), 0.25f);
  EXPECT_FALSE(updates.getParticleSystemBatching());
  // These managers are shared by the whole process, so their values are put back by hand;
  // otherwise later tests would run with a simulated step of 0.25.
  updates.setSimulatedUpdateTimeStep(0.0f);
  collada::ps::CParticleSystemManager::getInstance().setTimeOverride(0.0f);
  updates.setParticleSystemBatching(true);
}

TEST_F(DriverTweakables, RefreshTellsTheClientOnlyWhenASwitchDiffersAndCopiesTheSubstituteType) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  createDriverTweakables(driver.get());
  TweakerTypes(client);  // announcements the tweakables' creation may have sent

  // Nothing has changed since creation, so a refresh must send no packet.
  refreshDriverTweakables(driver.get());
  EXPECT_TRUE(TweakerTypes(client).empty());

  // Flips the option directly on the driver, behind the tweakables, so that the two differ
  // whatever the option's starting value is.
  driver->setOption(EVDO_FORCE_COMMIT_SHADER, !driver->getOption(EVDO_FORCE_COMMIT_SHADER));
  refreshDriverTweakables(driver.get());
  EXPECT_EQ(TweakerTypes(client), std::vector<uint32_t>{tbx::debugger::Tweaker::PACKET_VALUES});
  // The values sent are the driver's: the next refresh finds nothing new.
  refreshDriverTweakables(driver.get());
  EXPECT_TRUE(TweakerTypes(client).empty());

  getDriverTweakables()->LoadFromText("<attributes><int name=\"Shader Subsitute Type\" value=\"4\"/></attributes>");
  // Loading stores the choice without making it active. The refresh below copies it, which takes
  // the active type from 0 to 4.
  EXPECT_EQ(getActiveShaderSubstituteType(), 0);
  refreshDriverTweakables(driver.get());
  EXPECT_EQ(getActiveShaderSubstituteType(), 4);
  // The active type is not held by the fixture, so it is returned to 0, again through a refresh.
  tweakedShaderSubstituteType() = 0;
  refreshDriverTweakables(driver.get());
}

}  // namespace
