// The material page over a real emitter in a frame under openbox, on a
// render device with a recording driver whose built-in effects are stood in
// for by test renderers of the same names: the lists the page shows, the
// material choices, the archive picker and the rows of the material's
// parameters.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/stattext.h>

#include "EffectsWindow/PSPropertiesMaterial.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "Utils/Utils.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"
#include "materialRendererTestSupport.h"
#include "modalScript.h"
#include "scopedCustomFolders.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/engineStartCounting.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ITexture.h"
#include "support/recordingDriver.h"
#include "tbx/core/assert.h"
#include "video/texturePixelFormat.h"

namespace {

namespace ov = orvane::video;

// Makes controls inherited from the page reachable by the tests and takes over the base
// constructors. It overrides nothing, so what the tests exercise is the behaviour of
// PSPropertiesMaterial itself.
class CMaterialPageUnderTest : public PSPropertiesMaterial {
 public:
  using PSPropertiesMaterial::m_checkBoxLoadBdae;
  using PSPropertiesMaterial::m_choiceMaterial;
  using PSPropertiesMaterial::m_choiceTechnique;
  using PSPropertiesMaterial::m_filePickerBdae;
  using PSPropertiesMaterial::m_scrolledWindow;
  using PSPropertiesMaterial::PSPropertiesMaterial;
};

// Ties the engine's start and stop to the lifetime of a fixture member. Its place among the
// members decides what may rely on a running engine.
struct SMaterialPageEngine {
  SMaterialPageEngine() { orvane::startEngine(); }
  ~SMaterialPageEngine() { orvane::stopEngine(); }
};

// Holds a device, a driver, an archive manager, the page and one emitter for each test. The
// emitter is made in SetUp but not handed to the page: a test first gives it a material and then
// calls SetEmitter, because the page fills its lists from the emitter's state at that call.
class PSPropertiesMaterialGui : public EffectsFormsGui {
 protected:
  // The device gets an argument count of 1 and mArgv, which is declared before mDevice and so is
  // already filled in when the device's constructor reads it.
  PSPropertiesMaterialGui() : mDevice(1, mArgv), mDriver(new orvane::test::CSceneRecordingDriver()) {}

  void SetUp() override {
    EffectsFormsGui::SetUp();
    // The base set-up may skip the test or fail, and a return from it does not end this function.
    // Without the check the page would be built on a frame that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    mDevice.SetVideoDriver(mDriver);
    // Every built-in effect by a test renderer of its name, with two
    // techniques.
    ov::CMaterialRendererManager& renderers = *mDriver->getMaterialRendererManager();
    // The two numbers per effect never overlap between effects: effect 5 gets 710 and 711, effect
    // 6 gets 712 and 713.
    for (uint8_t i = 0; i < ov::CMaterialRendererManager::BUILTIN_EFFECT_COUNT; ++i) {
      const ov::CMaterialRendererPtr renderer =
          ov::test::defineRenderer(mDriver.get(), ov::getBuiltinMaterialRendererName(i), nullptr,
                                   {{"base", 1, static_cast<orvane::u16>(700 + 2 * i)},
                                    {"second", 1, static_cast<orvane::u16>(701 + 2 * i)}},
                                   {{"texture0", ov::ESPT_TEXTURE, ov::ESPVT_SAMPLER_2D}});
      // The cast makes a failure print the index as a number; a uint8_t would be streamed as a
      // character.
      ASSERT_TRUE(renderer) << int(i);
      renderers.setBuiltinMaterialRenderer(i, renderer);
    }
    // Both folders have to be set before the page is made. The first test expects the picker to
    // name the materials folder before the page has been given an emitter.
    GetEffectsConfig()->SetMaterialsDirectory(wxString::FromUTF8((mDir.path() / "materials").string()));
    GetEffectsConfig()->SetTexturesDirectory(wxString::FromUTF8((mDir.path() / "textures").string()));
    mPage = new CMaterialPageUnderTest(TestFrame(wxSize(1000, 700)));
    // A fatal assertion inside ShowInFrame returns from that helper alone. The wrapper ends SetUp
    // as well, and gtest then leaves out the test body.
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
    mEmitter = emitter_test_support::MakeEditorEmitter();
  }
  // The archives are unloaded while the device still has its driver, and the driver is detached
  // last. The driver object itself lives on in mDriver until the members are destroyed, after the
  // emitter and its materials.
  void TearDown() override {
    EffectsFormsGui::TearDown();
    mArchives->unloadAll();
    mDevice.SetVideoDriver(nullptr);
  }

  // The instance is built from the renderer that SetUp registered under this index, so index 6
  // gives "Unlit Textured Blend" with the techniques "base" and "second".
  ov::CMaterialPtr Builtin(uint8_t index) {
    return mDriver->getMaterialRendererManager()->createMaterialInstance(
        mDriver.get(), static_cast<ov::E_BUILTIN_MATERIAL_RENDERER>(index), 0, nullptr);
  }

  // A renderer of the test's own with the parameters.
  ov::CMaterialPtr OwnMaterial(const char* name, const std::vector<ov::test::SParameterSpec>& parameters) {
    const ov::CMaterialRendererPtr renderer =
        ov::test::defineRenderer(mDriver.get(), name, nullptr, {{"only", 1, 650}}, parameters);
    // Null comes back when the renderer could not be defined, so tests that go on to set
    // parameters assert the material first.
    return renderer ? ov::CMaterial::allocate(renderer, name) : nullptr;
  }

  std::vector<std::string> Items(wxChoice* choice) const {
    std::vector<std::string> items;
    for (unsigned i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetString(i).utf8_string());
    return items;
  }

  // The texts of the parameter grid's cells, row by row; a spacer is "".
  std::vector<std::vector<std::string>> GridCells() const {
    std::vector<std::vector<std::string>> rows;
    // The grid is found by position, as the last item of the scrolled window's sizer. An item
    // placed after it on the page would make this helper read the wrong cells or none.
    wxSizer* inner = mPage->m_scrolledWindow->GetSizer();
    wxSizerItem* last = inner->GetItem(inner->GetItemCount() - 1);
    wxSizer* grid = last != nullptr ? last->GetSizer() : nullptr;
    // No grid and a grid without cells both give an empty result, so an empty result means "no
    // rows shown" in either case.
    if (grid == nullptr) return rows;
    for (size_t i = 0; i < grid->GetItemCount(); ++i) {
      // Three cells make a row: cells 0 to 2 are row 0 and cell 3 opens row 1. Cell 0 opens a row
      // too, so rows.back() below has an element from the first pass on.
      if (i % 3 == 0) rows.emplace_back();
      wxSizerItem* cell = grid->GetItem(i);
      std::string text;
      // A spacer has no window. The casts of its null pointer give null, and the text stays empty.
      if (auto* label = dynamic_cast<wxStaticText*>(cell->GetWindow()))
        text = label->GetLabel().utf8_string();
      else if (dynamic_cast<wxCheckBox*>(cell->GetWindow()))
        text = "[Use RTT]";
      else if (dynamic_cast<wxFilePickerCtrl*>(cell->GetWindow()))
        text = "[picker]";
      rows.back().push_back(text);
    }
    return rows;
  }

  void Choose(wxChoice* choice, int index) {
    // SetSelection changes the control without sending an event, so the command is sent by hand;
    // otherwise the page would not hear of the choice.
    choice->SetSelection(index);
    lanthorn::test::SendCommand(choice, wxEVT_CHOICE);
  }

  // The order of these members matters, as they are built from the top down and destroyed from the
  // bottom up. The engine starts before the device, driver and archives exist and stops after they
  // are gone, and the emitter is released before the driver.
  CEditorProperties mSettings;
  CLogManager mLog;
  SMaterialPageEngine mEngine;
  // Eight letters and the terminator, in a writable array because argv entries are char* and not
  // const.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice;
  orvane::test::CSceneRecordingDriverPtr mDriver;
  // Archives open through the editor's collada factory.
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> mColladaFiles{new orvane::io::CTbxFileSystem()};
  // Declared between the file system it is given and the archive manager, so it is in place before
  // an archive can be opened and outlives the manager.
  CCustomColladaFactory mColladaFactory{mColladaFiles.get()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> mArchives{
      new orvane::collada::CResFileManager(mColladaFiles.get())};
  // Not owned here: wxWidgets deletes a child window together with its parent.
  CMaterialPageUnderTest* mPage = nullptr;
  cindel::CEmitterInstancePtr mEmitter;
};

TEST_F(PSPropertiesMaterialGui, ABuiltinMaterialIsShownSelectedWithItsTechniques) {
  EXPECT_EQ(PSPropertiesMaterial::GetSingleton(), mPage);
  EXPECT_EQ(mPage->m_filePickerBdae->GetPath().utf8_string(), (mDir.path() / "materials").string() + "/");
  mEmitter->setMaterial(Builtin(6));
  mEmitter->setMaterialTechnique(1);
  mPage->SetEmitter(mEmitter);
  const std::vector<std::string> items = Items(mPage->m_choiceMaterial);
  ASSERT_EQ(items.size(), 18u);
  EXPECT_EQ(items[0], "Unlit Non Textured");
  EXPECT_EQ(items[15], "Unlit Multi Textured Blend");
  EXPECT_EQ(items[17], "Invalid");
  // The selected entry is found by the renderer's name. The test renderers carry the built-in
  // names, which is what lets the page recognise them.
  EXPECT_EQ(mPage->m_choiceMaterial->GetStringSelection(), "Unlit Textured Blend");
  EXPECT_FALSE(mPage->m_checkBoxLoadBdae->GetValue());
  // No archive was set on the emitter, so the box is clear and the picker cannot be used.
  EXPECT_FALSE(mPage->m_filePickerBdae->IsEnabled());
  EXPECT_EQ(Items(mPage->m_choiceTechnique), (std::vector<std::string>{"base", "second"}));
  EXPECT_EQ(mPage->m_choiceTechnique->GetSelection(), 1);
  ASSERT_EQ(mPage->GetRows().size(), 1u);
  EXPECT_EQ(mPage->GetRows()[0].name, "texture0");
  EXPECT_EQ(mPage->GetEmitter(), mEmitter);
  SaveScreenshot(mFrame, "psproperties-material-builtin.png");
}

// Without a material the page shows no choice, no technique and no rows.
TEST_F(PSPropertiesMaterialGui, AnEmitterWithoutAMaterialGetsEmptyLists) {
  // The page first shows a material with two techniques. The empty lists further down then prove
  // that old entries are cleared, not that they were never filled.
  mEmitter->setMaterial(Builtin(6));
  mPage->SetEmitter(mEmitter);
  ASSERT_EQ(mPage->m_choiceTechnique->GetCount(), 2u);
  const cindel::CEmitterInstancePtr bare = emitter_test_support::MakeEditorEmitter();
  bare->setMaterial(nullptr);
  mPage->SetEmitter(bare);
  EXPECT_EQ(mPage->m_choiceMaterial->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(mPage->m_choiceTechnique->GetCount(), 0u);
  EXPECT_TRUE(mPage->GetRows().empty());
  EXPECT_TRUE(GridCells().empty());
  // A built-in choice then gives it one.
  Choose(mPage->m_choiceMaterial, 3);
  // The choice went to the bare emitter, the last one given to the page, and had to create a
  // material where there was none.
  EXPECT_EQ(bare->getMaterial(0)->getMaterialRenderer()->getName(),
            std::string("Unlit Non Textured No Depth"));
}

// The emitter starts on technique 1, and the chosen effect has a technique 1 as well. The expected
// 0 therefore shows that a built-in choice resets the technique instead of keeping a valid one.
TEST_F(PSPropertiesMaterialGui, ABuiltinChoiceTakesTheBaseTechnique) {
  mEmitter->setMaterial(Builtin(6));
  mEmitter->setMaterialTechnique(1);
  mPage->SetEmitter(mEmitter);
  Choose(mPage->m_choiceMaterial, 5);
  ASSERT_TRUE(mEmitter->getMaterial(0));
  EXPECT_EQ(mEmitter->getMaterial(0)->getMaterialRenderer()->getName(), std::string("Unlit Textured"));
  EXPECT_EQ(mEmitter->getMaterialTechnique(), 0);
  EXPECT_EQ(mPage->m_choiceMaterial->GetSelection(), 5);
  EXPECT_EQ(mPage->m_choiceTechnique->GetSelection(), 0);
  Choose(mPage->m_choiceTechnique, 1);
  EXPECT_EQ(mEmitter->getMaterialTechnique(), 1);
}

TEST_F(PSPropertiesMaterialGui, LoadBdaeKeepsTheMaterialAndListsTheArchive) {
  // The archive lies in a folder other than the "materials" folder set in SetUp, so the change of
  // the configured folder can be seen. The folder is created first because copy_file does not
  // create it.
  const std::filesystem::path archive = mDir.path() / "effects" / "DefaultEffects.bdae";
  std::filesystem::create_directories(archive.parent_path());
  std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, archive);
  const ov::CMaterialPtr before = Builtin(6);
  mEmitter->setMaterial(before);
  mPage->SetEmitter(mEmitter);

  // The picker names a folder: the archive list is empty.
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxLoadBdae));
  // The click takes effect through the event loop, so the test pumps events until the picker's
  // state has changed before it checks anything else.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mPage->m_filePickerBdae->IsEnabled(); }));
  EXPECT_EQ(mEmitter->getMaterial(0), before);
  EXPECT_EQ(mPage->m_choiceMaterial->GetCount(), 0u);
  // The picker's path is stored as it stands, although it names a folder and not an archive.
  EXPECT_EQ(mEmitter->getMaterialFile(), (mDir.path() / "materials").string() + "/");

  // A new archive: its folder becomes the materials folder, its effects are
  // listed, none selected.
  mPage->m_filePickerBdae->SetPath(wxString::FromUTF8(archive.string()));
  // SetPath sends no event either, so the test builds the one a user's pick would cause.
  // ProcessEvent runs the handlers before it returns, and no pumping is needed.
  wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, mPage->m_filePickerBdae,
                              mPage->m_filePickerBdae->GetId(), wxString::FromUTF8(archive.string()));
  mPage->m_filePickerBdae->GetEventHandler()->ProcessEvent(picked);
  EXPECT_EQ(GetEffectsConfig()->GetMaterialsDirectory().utf8_string(), archive.parent_path().string());
  EXPECT_EQ(mEmitter->getMaterialFile(), archive.string());
  const std::vector<std::string> effects = Items(mPage->m_choiceMaterial);
  EXPECT_EQ(effects.size(), static_cast<size_t>(ov::CMaterialRendererManager::BUILTIN_EFFECT_COUNT));
  EXPECT_NE(std::find(effects.begin(), effects.end(), "Unlit Textured"), effects.end());
  EXPECT_EQ(mPage->m_choiceMaterial->GetSelection(), wxNOT_FOUND);
  // Picking an archive changes the list alone; the emitter's material is replaced when an effect
  // is chosen.
  EXPECT_EQ(mEmitter->getMaterial(0), before);

  // Unchecked again: the built-in names, and no archive.
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxLoadBdae));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return !mPage->m_filePickerBdae->IsEnabled(); }));
  EXPECT_EQ(mPage->m_choiceMaterial->GetCount(), 18u);
  EXPECT_EQ(mEmitter->getMaterialFile(), "");
  EXPECT_EQ(mEmitter->getMaterial(0), before);
}

TEST_F(PSPropertiesMaterialGui, AnArchiveChoiceKeepsTheTechniqueWhenItExists) {
  const std::filesystem::path archive = mDir.path() / "DefaultEffects.bdae";
  std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, archive);
  struct SCase {
    const char* effect;
    int technique;
    int expected;
  };
  // The archive's effects are the built-in ones; on this recording driver
  // an archive's effect builds the factory's one-technique renderer.
  const SCase cases[] = {{"Unlit Textured", 0, 0}, {"Unlit Non Textured", 1, 0}};
  // Each pass restores the two-technique material, since the pass before left the archive's effect
  // on the emitter. With one technique built, technique 0 stays 0, while technique 1 is not below
  // the count of 1 and falls back to 0.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.effect);
    mEmitter->setMaterial(Builtin(6));
    mEmitter->setMaterialTechnique(static_cast<uint8_t>(c.technique));
    mEmitter->setMaterialFile(archive.string());
    mPage->SetEmitter(mEmitter);
    EXPECT_TRUE(mPage->m_checkBoxLoadBdae->GetValue());
    EXPECT_TRUE(mPage->m_filePickerBdae->IsEnabled());
    // The archive lists the renderer's effect: it is selected.
    EXPECT_EQ(mPage->m_choiceMaterial->GetStringSelection(), "Unlit Textured Blend");
    // These are the techniques of the emitter's present material. The archive's own renderer comes
    // into play with the choice below.
    EXPECT_EQ(Items(mPage->m_choiceTechnique), (std::vector<std::string>{"base", "second"}));
    Choose(mPage->m_choiceMaterial, mPage->m_choiceMaterial->FindString(c.effect));
    ASSERT_TRUE(mEmitter->getMaterial(0));
    const ov::CMaterialRenderer& built = *mEmitter->getMaterial(0)->getMaterialRenderer();
    EXPECT_EQ(mEmitter->getMaterial(0)->getName(), std::string(c.effect));
    EXPECT_EQ(mEmitter->getMaterialTechnique(), c.expected);
    ASSERT_EQ(mPage->m_choiceTechnique->GetCount(), static_cast<unsigned>(built.getTechniqueCount()));
    EXPECT_EQ(mPage->m_choiceTechnique->GetSelection(), c.expected);
    EXPECT_EQ(mEmitter->getMaterialFile(), archive.string());
  }
  SaveScreenshot(mFrame, "psproperties-material-archive.png");
}

TEST_F(PSPropertiesMaterialGui, AnEffectThatCannotBeBuiltIsLoggedAndKeepsTheMaterial) {
  const ov::CMaterialPtr before = Builtin(6);
  mEmitter->setMaterial(before);
  // An archive that does not open lists nothing.
  mEmitter->setMaterialFile((mDir.path() / "nothing.bdae").string());
  mPage->SetEmitter(mEmitter);
  EXPECT_EQ(mPage->m_choiceMaterial->GetCount(), 0u);
  // The list shows the built-in effects' archive while the picker names the
  // terrain's, which has none of them.
  mEmitter->setMaterialFile(LANTHORN_DEFAULT_EFFECTS);
  mPage->SetEmitter(mEmitter);
  ASSERT_GT(mPage->m_choiceMaterial->GetCount(), 0u);
  // Without an event the list keeps the entries of the first archive while the picker already
  // names the second. The choice then looks for "Unlit Textured" in the archive the picker names
  // and fails.
  mPage->m_filePickerBdae->SetPath(LANTHORN_TERRAIN_EFFECTS);
  // Counted just before the choice, so that entries logged earlier do not count as the expected
  // error.
  const size_t logged = mLog.GetEntries().size();
  Choose(mPage->m_choiceMaterial, mPage->m_choiceMaterial->FindString("Unlit Textured"));
  EXPECT_EQ(mEmitter->getMaterial(0), before);
  ASSERT_EQ(mLog.GetEntries().size(), logged + 1);
  EXPECT_EQ(mLog.GetEntries().back()->m_kind, SLogEntry::KIND_ERROR);
  EXPECT_EQ(mLog.GetEntries().back()->m_text, "Cannot instantiate material!!!");
}

TEST_F(PSPropertiesMaterialGui, EachParameterGetsARowShowingItsValue) {
  const ov::CMaterialPtr material =
      OwnMaterial("three parameters", {{"tint", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT_VECTOR_4},
                                       {"cells", ov::ESPT_CONSTANT, ov::ESPVT_INT2},
                                       {"frame", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT_MATRIX_4}});
  ASSERT_TRUE(material);
  material->setParameter(0, 0, orvane::core::vector4df(1.f, 0.5f, 0.f, 1.f));
  material->setParameter(1, 0, orvane::core::vector2di(4, 5));
  mEmitter->setMaterial(material);
  mPage->SetEmitter(mEmitter);
  // Floats are shown with six decimals and integers with none. A matrix still gets its row, with
  // an empty value cell, and the third cell is a spacer because these are not texture parameters.
  const std::vector<std::vector<std::string>> expected = {
      {"tint", "(1.000000, 0.500000, 0.000000, 1.000000)", ""},
      {"cells", "(4, 5)", ""},
      {"frame", "", ""},
  };
  EXPECT_EQ(GridCells(), expected);
  ASSERT_EQ(mPage->GetRows().size(), 3u);
  EXPECT_EQ(mPage->GetRows()[0].valueType, ov::ESPVT_FLOAT_VECTOR_4);
  EXPECT_EQ(mPage->GetRows()[1].filePicker, nullptr);
  // A material of no parameters: no rows; the grid is emptied, not doubled.
  mEmitter->setMaterial(OwnMaterial("no parameters", {}));
  mPage->SetEmitter(mEmitter);
  EXPECT_TRUE(GridCells().empty());
  mEmitter->setMaterial(material);
  mPage->SetEmitter(mEmitter);
  EXPECT_EQ(GridCells(), expected);
  SaveScreenshot(mFrame, "psproperties-material-rows.png");
}

TEST_F(PSPropertiesMaterialGui, TextureRowsSwitchTheirRenderTargetBitOnly) {
  // Textures and constants alternate so that a parameter's index differs from its place among the
  // textures: "base" is the second texture but parameter 3, and bit 3 is the one it must switch.
  const ov::CMaterialPtr material =
      OwnMaterial("textured", {{"scale", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT},
                               {"detail", ov::ESPT_TEXTURE, ov::ESPVT_SAMPLER_2D},
                               {"offset", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT},
                               {"base", ov::ESPT_TEXTURE, ov::ESPVT_SAMPLER_2D}});
  ASSERT_TRUE(material);
  mEmitter->setMaterial(material);
  mEmitter->setRTTParam(1, true);
  // The material has no parameter 5. This mark is there to show that a click on another row leaves
  // foreign bits alone: with marks 1 and 5 the code is 2 + 32 = 34, ticking row 3 makes it 42, and
  // clearing it gives 34 again.
  mEmitter->setRTTParam(5, true);
  mPage->SetEmitter(mEmitter);
  // A reference to the page's own rows, so the checks after each click see the updated values
  // without fetching them again.
  const std::vector<SMaterialParamRow>& rows = mPage->GetRows();
  ASSERT_EQ(rows.size(), 4u);
  // Parameter 1 is bound to the render target.
  ASSERT_NE(rows[1].useRtt, nullptr);
  EXPECT_TRUE(rows[1].useRtt->GetValue());
  EXPECT_FALSE(rows[1].filePicker->IsEnabled());
  EXPECT_EQ(rows[1].value, "Post_RTT_0");
  // Parameter 3 holds no texture: its picker starts in the textures folder.
  ASSERT_NE(rows[3].useRtt, nullptr);
  EXPECT_FALSE(rows[3].useRtt->GetValue());
  EXPECT_TRUE(rows[3].filePicker->IsEnabled());
  EXPECT_EQ(rows[3].value, "");
  EXPECT_EQ(rows[3].filePicker->GetPath().utf8_string(), (mDir.path() / "textures").string() + "/");
  EXPECT_EQ(GridCells()[3], (std::vector<std::string>{"base", "[picker]", "[Use RTT]"}));

  const int32_t marks = mEmitter->getCodedRTTParams();
  ASSERT_TRUE(lanthorn::test::ClickAt(rows[3].useRtt));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return rows[3].useRtt->GetValue(); }));
  EXPECT_EQ(mEmitter->getCodedRTTParams(), marks | (1 << 3));
  EXPECT_FALSE(rows[3].filePicker->IsEnabled());
  EXPECT_EQ(rows[3].value, "Post_RTT_0");
  ASSERT_TRUE(lanthorn::test::ClickAt(rows[3].useRtt));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return !rows[3].useRtt->GetValue(); }));
  EXPECT_EQ(mEmitter->getCodedRTTParams(), marks);
  EXPECT_TRUE(rows[3].filePicker->IsEnabled());
}

// The render-target marks have 32 bits: a texture parameter past them gets
// no box, which would switch parameter i mod 32.
TEST_F(PSPropertiesMaterialGui, ATextureParameterPastThe32MarksGetsNoBox) {
  std::vector<std::string> names;
  // All names are in place before the first c_str() is taken. A vector that grows moves its
  // strings, and pointers taken earlier could be left dangling.
  for (int i = 0; i < 34; ++i) names.push_back("p" + std::to_string(i));
  std::vector<ov::test::SParameterSpec> parameters;
  for (int i = 0; i < 34; ++i)
    parameters.push_back({names[static_cast<size_t>(i)].c_str(),
                          i == 1 || i == 33 ? ov::ESPT_TEXTURE : ov::ESPT_CONSTANT,
                          i == 1 || i == 33 ? ov::ESPVT_SAMPLER_2D : ov::ESPVT_FLOAT});
  const ov::CMaterialPtr material = OwnMaterial("many", parameters);
  ASSERT_TRUE(material);
  mEmitter->setMaterial(material);
  // Parameter 33 would share this bit if indices wrapped, as 33 mod 32 is 1. Its empty value below
  // shows that it does not read the mark of parameter 1.
  mEmitter->setRTTParam(1, true);
  mPage->SetEmitter(mEmitter);
  const std::vector<SMaterialParamRow>& rows = mPage->GetRows();
  ASSERT_EQ(rows.size(), 34u);
  EXPECT_NE(rows[1].useRtt, nullptr);
  EXPECT_NE(rows[33].filePicker, nullptr);
  EXPECT_EQ(rows[33].useRtt, nullptr);
  EXPECT_EQ(rows[33].value, "");
  EXPECT_EQ(mEmitter->getCodedRTTParams(), 1 << 1);
  // Marks past 31 cannot be set.
  mEmitter->setRTTParam(33, true);
  EXPECT_EQ(mEmitter->getCodedRTTParams(), 1 << 1);
}

TEST_F(PSPropertiesMaterialGui, TheSizeParameterIsSetOnlyWhereItExists) {
  struct SCase {
    const char* renderer;
    std::vector<ov::test::SParameterSpec> parameters;
    orvane::core::vector2df sizeAfter;
  };
  const SCase cases[] = {
      {"with size",
       {{"size", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT_VECTOR_2},
        {"base", ov::ESPT_TEXTURE, ov::ESPVT_SAMPLER_2D}},
       {1.f, 1.f}},
      {"without size",
       {{"extent", ov::ESPT_CONSTANT, ov::ESPVT_FLOAT_VECTOR_2},
        {"base", ov::ESPT_TEXTURE, ov::ESPVT_SAMPLER_2D}},
       {3.f, 3.f}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.renderer);
    const ov::CMaterialPtr material = OwnMaterial(c.renderer, c.parameters);
    ASSERT_TRUE(material);
    // Parameter 0 has the same type and starting value in both cases, so its name alone decides.
    // SetEmitter turns "size" from (3, 3) into (1, 1) and leaves "extent" as it was.
    material->setParameter(0, 0, orvane::core::vector2df(3.f, 3.f));
    mEmitter->setMaterial(material);
    mPage->SetEmitter(mEmitter);
    orvane::core::vector2df value;
    ASSERT_TRUE(material->getParameter(0, 0, value));
    EXPECT_EQ(value, c.sizeAfter);
  }
}

// A picked file binds the texture by the path as picked; the next change of
// material binds the row's texture again, found under its name relative to
// the working folder, in the parameter of the same name.
TEST_F(PSPropertiesMaterialGui, APickedTextureIsBoundAndCarriedToTheNextMaterial) {
  // The driver's textures under the picked path and under that path
  // relative to the working folder.
  // A working folder of the test's own: with none set, the relative name
  // would be the picked path itself, lowered, which equals the path
  // whenever the temporary folder's name has no capitals.
  const lanthorn::test::ScopedCustomFolders restore;
  const std::string working = (mDir.path() / "work").string();
  // The qualified name calls the base class's function directly, past any override in the editor's
  // file system.
  GetEditorFileSystem()->orvane::io::CTbxFileSystem::changeWorkingDirectoryTo(working.c_str());
  const std::string file = (mDir.path() / "spark.tga").string();
  const std::string relative =
      MakeRelativePath(wxString::FromUTF8(working), wxString::FromUTF8(file)).utf8_string();
  // If the two names were equal, the lookup by picked path and the lookup by relative name could
  // not be told apart, and the test would prove nothing.
  ASSERT_NE(relative, file);
  ov::CTextureManager& textures = *mDriver->getTextureManager();
  const ov::ITexturePtr picked =
      textures.addTexture(file.c_str(), ov::CImagePtr(new ov::CImage(ov::EPF_R8G8B8A8, 4, 4)));
  const ov::ITexturePtr byRelativeName =
      textures.addTexture(relative.c_str(), ov::CImagePtr(new ov::CImage(ov::EPF_R8G8B8A8, 2, 2)));
  ASSERT_TRUE(picked);
  ASSERT_TRUE(byRelativeName);
  mEmitter->setMaterial(Builtin(6));
  mPage->SetEmitter(mEmitter);
  ASSERT_EQ(mPage->GetRows().size(), 1u);
  wxFilePickerCtrl* picker = mPage->GetRows()[0].filePicker;
  picker->SetPath(wxString::FromUTF8(file));
  wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
  picker->GetEventHandler()->ProcessEvent(chosen);
  ov::ITexture* bound = nullptr;
  ASSERT_TRUE(mEmitter->getMaterial(0)->getParameter(0, 0, bound));
  EXPECT_EQ(bound, picked.get());
  EXPECT_EQ(mPage->GetRows()[0].value, picked->getName());
  // Built-in 5 has a "texture0" too: the row's texture goes over to it,
  // found by its relative name.
  Choose(mPage->m_choiceMaterial, 5);
  ov::ITexture* carried = nullptr;
  ASSERT_TRUE(mEmitter->getMaterial(0)->getParameter(0, 0, carried));
  // The carried texture is the one registered under the relative name and not the object bound
  // before, so the row's texture was looked up again by name rather than copied as a pointer.
  EXPECT_EQ(carried, byRelativeName.get());
  ASSERT_EQ(mPage->GetRows().size(), 1u);
  EXPECT_EQ(mPage->GetRows()[0].value, byRelativeName->getName());
}

TEST_F(PSPropertiesMaterialGui, ASecondPageIsAProgrammingError) {
  std::vector<std::string> shown;
  // The presenter is a plain function with a user pointer. A static member fits that signature and
  // reaches the list of texts through the pointer.
  struct SShown {
    static platform::dialogs::Answer Present(const platform::dialogs::MessageBoxRequest& request,
                                             void* user) {
      static_cast<std::vector<std::string>*>(user)->push_back(request.text);
      return platform::dialogs::Answer::Cancel;
    }
  };
  // The assert behaviour is global to the process, so it is saved here and put back before the
  // first ASSERT, which could otherwise leave the test with the setting changed.
  const int behaviour = tbx::GetAssertBehaviour();
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
  // The presenter is installed before dialogs become interactive and removed after they stop being
  // so, which leaves no moment when a real message box could wait for an answer.
  platform::dialogs::SetPresenter(&SShown::Present, &shown);
  platform::dialogs::SetInteractive(true);
  auto* second = new PSPropertiesMaterial(mFrame);
  // Destroyed while the presenter is still in place, so a message raised on the way out would be
  // captured too.
  second->Destroy();
  platform::dialogs::SetInteractive(false);
  platform::dialogs::SetPresenter(nullptr, nullptr);
  tbx::SetAssertBehaviour(behaviour);
  ASSERT_GE(shown.size(), 1u);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test; the rest of the message is left open.
  EXPECT_EQ(shown[0].rfind("0 == Singleton\n", 0), 0u) << shown[0];
  // Neither making nor destroying the second page may replace or clear the pointer to the first.
  EXPECT_EQ(PSPropertiesMaterial::GetSingleton(), mPage);
}

}  // namespace
