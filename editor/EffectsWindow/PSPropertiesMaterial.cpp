// The material page: the emitter's material from the built-in effects or a
// ".bdae" archive, its technique and the rows of its parameters.
#include "EffectsWindow/PSPropertiesMaterial.h"

#include <algorithm>
#include <cstring>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/SCollada.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"
#include "tbx/core/assert.h"

namespace {

// Ties the page to the emitter's first material. SetEmitter picks the built-in list or the
// archive's effects, selects the entry named like the current renderer, lists its techniques and
// has BuildRows make one row per parameter. Choosing a material creates a new one, gives it to the
// emitter, puts the rows' textures into it and refreshes the page. The handlers share m_emitter
// and m_rows, where a row's position is its parameter's index. This pointer holds the registered
// page for GetSingleton.
PSPropertiesMaterial* sMaterialPage = nullptr;

constexpr uint8_t kTextureParameter = orvane::video::ESPT_TEXTURE;
// Render-target marks are bits of a 32-bit set: later parameters have none.
constexpr size_t kRenderTargetBits = 32;

// The position in this table is both the list position and the number handed to the renderer
// manager, so the order must follow E_BUILTIN_MATERIAL_RENDERER. The text also becomes the name of
// a material created from the entry.
const char* const kBuiltinNames[PSPropertiesMaterial::kBuiltinCount] = {
    "Unlit Non Textured",
    "Unlit Non Textured Blend",
    "Unlit Non Textured Blend Material Color",
    "Unlit Non Textured No Depth",
    "Unlit Non Textured Blend No Depth",
    "Unlit Textured",
    "Unlit Textured Blend",
    "Unlit Textured Blend No Depth",
    "Unlit Textured Additive Blend No Depth No Culling",
    "Unlit Textured Blend Texture Alpha No Culling",
    "Unlit Textured Blend Texture Alpha No Culling No Depth",
    "Unlit Textured No Depth",
    "Unlit Textured On Far",
    "Unlit Cube Map On Far",
    "Unlit Textured Blend Color Filter",
    "Unlit Multi Textured Blend",
    "Force Commit Texture",
    "Invalid",
};

// Looks at material 0 only and gives null without an emitter or a material. The pointer does not
// own the material, so fetch it again after setMaterial instead of keeping it.
orvane::video::CMaterial* FirstMaterial(const cindel::CEmitterInstancePtr& emitter) {
  return emitter ? emitter->getMaterial(0).get() : nullptr;
}

bool HasRenderTargetMark(int32_t coded, size_t index) {
  // The bound is tested first because shifting a 32-bit value by 32 or more is undefined. A set of
  // 5 (binary 101) marks parameters 0 and 2.
  return index < kRenderTargetBits && ((static_cast<uint32_t>(coded) >> index) & 1U) != 0;
}

// The value of a numeric parameter as the rows show it; empty for a value
// type they do not show or a value the material does not give.
wxString ParameterValueText(const orvane::video::CMaterial& material, uint16_t id, uint8_t valueType) {
  namespace ov = orvane::video;
  switch (valueType) {
    case ov::ESPVT_UBYTE:
    // Bytes and integers share one read into a 32-bit integer.
    case ov::ESPVT_INT: {
      orvane::s32 v = 0;
      return material.getParameter(id, 0, v) ? wxString::Format("%d", v) : wxString();
    }
    case ov::ESPVT_INT2: {
      orvane::core::vector2di v;
      return material.getParameter(id, 0, v) ? wxString::Format("(%d, %d)", v.X, v.Y) : wxString();
    }
    case ov::ESPVT_INT3: {
      orvane::core::vector3di v;
      return material.getParameter(id, 0, v) ? wxString::Format("(%d, %d, %d)", v.X, v.Y, v.Z) : wxString();
    }
    case ov::ESPVT_INT4: {
      orvane::core::vector4di v;
      return material.getParameter(id, 0, v) ? wxString::Format("(%d, %d, %d, %d)", v.X, v.Y, v.Z, v.W)
                                             : wxString();
    }
    case ov::ESPVT_FLOAT: {
      orvane::f32 v = 0;
      // FromCDouble writes a decimal point whatever the user's locale, here with six decimals: 0.5
      // becomes "0.500000".
      return material.getParameter(id, 0, v) ? wxString::FromCDouble(v, 6) : wxString();
    }
    case ov::ESPVT_FLOAT_VECTOR_2: {
      orvane::core::vector2df v;
      // Put together by hand so that each component goes through FromCDouble too, as in
      // "(1.000000, 0.500000)".
      return material.getParameter(id, 0, v)
                 ? "(" + wxString::FromCDouble(v.X, 6) + ", " + wxString::FromCDouble(v.Y, 6) + ")"
                 : wxString();
    }
    case ov::ESPVT_FLOAT_VECTOR_3: {
      orvane::core::vector3df v;
      return material.getParameter(id, 0, v)
                 ? "(" + wxString::FromCDouble(v.X, 6) + ", " + wxString::FromCDouble(v.Y, 6) + ", " +
                       wxString::FromCDouble(v.Z, 6) + ")"
                 : wxString();
    }
    case ov::ESPVT_FLOAT_VECTOR_4: {
      orvane::core::vector4df v;
      return material.getParameter(id, 0, v)
                 ? "(" + wxString::FromCDouble(v.X, 6) + ", " + wxString::FromCDouble(v.Y, 6) + ", " +
                       wxString::FromCDouble(v.Z, 6) + ", " + wxString::FromCDouble(v.W, 6) + ")"
                 : wxString();
    }
    default:
      return wxString();
  }
}

// A folder as the pickers start in it: the folder and a separator.
wxString PickerFolder(const wxString& folder) { return wxString::FromUTF8(SystemFilePath(folder + "\\")); }

// Empty while there is no configuration.
wxString MaterialsDirectory() {
  const CEffectsConfig* config = GetEffectsConfig();
  return config != nullptr ? config->GetMaterialsDirectory() : wxString();
}

wxString TexturesDirectory() {
  const CEffectsConfig* config = GetEffectsConfig();
  return config != nullptr ? config->GetTexturesDirectory() : wxString();
}

orvane::video::ITexturePtr TextureNamed(const std::string& name) {
  return GetCustomResFactory().GetTexture(name.c_str());
}

}  // namespace

PSPropertiesMaterial::PSPropertiesMaterial(wxWindow* parent) : Material(parent) {
  // Reports a second page in builds where the assertion is active; the test below keeps the first
  // one registered in any build.
  TBX_ASSERT_MSG(sMaterialPage == nullptr, "0 == Singleton");
  // A second page is refused as the single one: the first stays it.
  if (sMaterialPage == nullptr) sMaterialPage = this;
  m_filePickerBdae->SetPath(PickerFolder(MaterialsDirectory()));
}

PSPropertiesMaterial::~PSPropertiesMaterial() {
  // The row controls are child windows that are destroyed only later, by the base class, so their
  // handlers are unbound while this object is still whole.
  DiscardRows();
  TBX_ASSERT_MSG(sMaterialPage != nullptr, "Singleton");
  // A page that was refused registration must not clear the pointer to the registered one.
  if (sMaterialPage == this) sMaterialPage = nullptr;
}

// Null while no page exists, so callers have to check.
PSPropertiesMaterial* PSPropertiesMaterial::GetSingleton() { return sMaterialPage; }

// Prefers the driver of the effects manager's emitter scene and falls back to the main device's.
// Each link may be missing, and the result is null when neither gives a driver.
orvane::video::IVideoDriver* PSPropertiesMaterial::EffectsDriver() {
  if (const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton())
    if (const orvane::scene::CSceneManagerPtr& scene = manager->GetEmitterSceneManager())
      if (orvane::video::IVideoDriver* driver = scene->getVideoDriver()) return driver;
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

std::string PSPropertiesMaterial::WorkingDirectory() {
  CEditorFileSystem* files = GetEditorFileSystem();
  return files != nullptr ? files->getWorkingDirectory() : std::string();
}

void PSPropertiesMaterial::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_emitter = emitter;
  // Taken before DiscardRows empties the list; the layout decision at the end needs to know
  // whether rows were there.
  const bool hadRows = !m_rows.empty();
  DiscardRows();
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  // This name is what links the current material to an entry of either list. It stays null without
  // a material or a renderer.
  const char* rendererName = material != nullptr && material->getMaterialRenderer()
                                 ? material->getMaterialRenderer()->getName()
                                 : nullptr;

  // A non-empty material file is what marks the emitter as using an archive; OnLoadBdae sets and
  // clears it.
  if (m_emitter && !m_emitter->getMaterialFile().empty()) {
    // The path must be in the picker before FillBdaeMaterials runs, because that method reads the
    // archive's name from there.
    m_filePickerBdae->SetPath(wxString::FromUTF8(m_emitter->getMaterialFile()));
    m_checkBoxLoadBdae->SetValue(true);
    m_filePickerBdae->Enable(true);
    FillBdaeMaterials();
    // The match is case-sensitive, and FindString itself returns wxNOT_FOUND when no effect has
    // the name.
    m_choiceMaterial->SetSelection(rendererName != nullptr
                                       ? m_choiceMaterial->FindString(wxString::FromUTF8(rendererName), true)
                                       : wxNOT_FOUND);
    FillTechniques();
  } else {
    FillBuiltinMaterials();
    m_checkBoxLoadBdae->SetValue(false);
    m_choiceMaterial->Enable(true);
    m_filePickerBdae->Enable(false);
    orvane::video::IVideoDriver* driver = EffectsDriver();
    orvane::video::CMaterialRendererManager* renderers =
        driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    // Without a material nothing can match: the list shows no choice and
    // the technique list is emptied.
    if (rendererName == nullptr && m_choiceTechnique->GetCount() > 0) m_choiceTechnique->Clear();
    for (int i = 0; renderers != nullptr && rendererName != nullptr && i < kBuiltinCount; ++i) {
      const orvane::video::CMaterialRendererPtr builtin =
          renderers->getBuiltinMaterialRenderer(driver, static_cast<uint8_t>(i));
      // Renderers are compared by name, and the first match ends the search. Its index is at once
      // the list position.
      if (!builtin || std::strcmp(builtin->getName(), rendererName) != 0) continue;
      m_choiceMaterial->SetSelection(i);
      FillTechniques();
      break;
    }
  }
  // The page is laid out again only when its rows came or went.
  if (BuildRows() || hadRows) {
    Refresh();
    Update();
    Layout();
  } else {
    Refresh();
  }
}

void PSPropertiesMaterial::FillBuiltinMaterials() {
  // The list already there starts again with nothing chosen, as a new one.
  if (m_builtinListed) {
    // Filling is skipped, but the former selection has to go, since SetEmitter selects an entry
    // only when it finds a match.
    m_choiceMaterial->SetSelection(wxNOT_FOUND);
    return;
  }
  m_choiceMaterial->Clear();
  for (const char* name : kBuiltinNames) m_choiceMaterial->Append(name);
  m_builtinListed = true;
}

void PSPropertiesMaterial::FillBdaeMaterials() {
  // Cleared ahead of the early returns: the list stops being the built-in one even when the
  // archive cannot be read, and FillBuiltinMaterials must then fill it anew.
  m_builtinListed = false;
  m_choiceMaterial->Clear();
  const std::string archive = SystemFilePath(m_filePickerBdae->GetPath());
  if (archive.empty()) return;
  orvane::collada::CColladaDatabase database(archive.c_str());
  // An archive that does not load leaves the list empty.
  if (database.getCollada() == nullptr) return;
  for (orvane::u32 i = 0; i < database.getEffectCount(); ++i) {
    const orvane::u8* effect = database.getEffect(static_cast<orvane::s32>(i));
    const char* id =
        effect != nullptr ? database.getView().text(effect + orvane::collada::SEffect::kId) : nullptr;
    // An effect without an id still gets an entry, an empty one, so that list positions stay equal
    // to effect indices.
    m_choiceMaterial->Append(wxString::FromUTF8(id != nullptr ? id : ""));
  }
}

// Lists the techniques of the current material's renderer and selects the emitter's. Without an
// emitter the list is left alone; without a material or renderer it ends up empty.
void PSPropertiesMaterial::FillTechniques() {
  if (!m_emitter) return;
  m_choiceTechnique->Clear();
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  if (material == nullptr || !material->getMaterialRenderer()) return;
  const orvane::video::CMaterialRenderer& renderer = *material->getMaterialRenderer();
  for (uint8_t t = 0; t < renderer.getTechniqueCount(); ++t) {
    const char* name = renderer.getTechniqueName(t);
    m_choiceTechnique->Append(wxString::FromUTF8(name != nullptr ? name : ""));
  }
  const unsigned technique = m_emitter->getMaterialTechnique();
  // The technique number is the list position. With two techniques listed, a stored 3 selects
  // nothing and stays as it is in the emitter.
  m_choiceTechnique->SetSelection(technique < m_choiceTechnique->GetCount() ? static_cast<int>(technique)
                                                                            : wxNOT_FOUND);
}

// Forgets the rows and unbinds their handlers but does not destroy the controls; BuildRows does
// that when it clears the grid. It has to run before that, since the rows hold plain pointers to
// those controls.
void PSPropertiesMaterial::DiscardRows() {
  for (SMaterialParamRow& row : m_rows) {
    // Only texture rows have a picker, and only those among the first 32 parameters have a box.
    // Unbind takes the same event, method and object as the Bind in BuildRows.
    if (row.filePicker != nullptr)
      row.filePicker->Unbind(wxEVT_FILEPICKER_CHANGED, &PSPropertiesMaterial::OnRowFileChanged, this);
    if (row.useRtt != nullptr) row.useRtt->Unbind(wxEVT_CHECKBOX, &PSPropertiesMaterial::OnRowUseRtt, this);
  }
  m_rows.clear();
}

// The rows sit in the scrolled window below the lists, as its children.
bool PSPropertiesMaterial::BuildRows() {
  wxScrolledWindow* parent = m_scrolledWindow;
  orvane::video::CMaterial* firstMaterial = FirstMaterial(m_emitter);
  const bool anyRows = firstMaterial != nullptr && firstMaterial->getMaterialRenderer() &&
                       firstMaterial->getMaterialRenderer()->getParameterCount() > 0;
  // No rows to make and none to remove: false tells SetEmitter that the layout is unchanged.
  if (!anyRows && (m_paramGrid == nullptr || m_paramGrid->IsEmpty())) return false;
  if (m_paramGrid != nullptr) {
    // The argument true destroys the former controls as well; the empty grid is used again.
    m_paramGrid->Clear(true);
  } else {
    // Made once, on first need, and then owned by the parent's sizer. It has three columns, so
    // each parameter must add exactly three cells, with spacers for missing ones, or all later
    // rows would shift.
    m_paramGrid = new wxFlexGridSizer(0, 3, 0, 0);
    m_paramGrid->AddGrowableCol(0);
    m_paramGrid->SetFlexibleDirection(wxBOTH);
    m_paramGrid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    parent->GetSizer()->Add(m_paramGrid, 1, wxEXPAND | wxALL, 5);
  }
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  const orvane::video::CMaterialRenderer* renderer =
      material != nullptr ? material->getMaterialRenderer().get() : nullptr;
  const uint16_t count = renderer != nullptr ? renderer->getParameterCount() : 0;
  // Every parameter gets a row, even one whose value is not shown, because the handlers take a
  // row's position as the parameter index.
  for (uint16_t i = 0; i < count; ++i) {
    const orvane::video::SShaderParameterDef* def = renderer->getParameterDef(i);
    SMaterialParamRow row;
    row.type = def->Type;
    row.valueType = def->ValueType;
    const char* name = renderer->getParameterName(i);
    row.name = wxString::FromUTF8(name != nullptr ? name : "");
    m_paramGrid->Add(
        new wxStaticText(parent, wxID_ANY, row.name, wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE), 0,
        wxALL, 5);
    if (row.type == kTextureParameter) {
      row.filePicker =
          new wxFilePickerCtrl(parent, wxID_ANY, wxEmptyString, "Select a file", "*.*", wxDefaultPosition,
                               wxDefaultSize, wxFLP_OPEN | wxFLP_USE_TEXTCTRL | wxFLP_FILE_MUST_EXIST);
      row.filePicker->SetMinSize(wxSize(600, 20));
      row.filePicker->Bind(wxEVT_FILEPICKER_CHANGED, &PSPropertiesMaterial::OnRowFileChanged, this);
      m_paramGrid->Add(row.filePicker, 0, 0, 0);
      // Parameters past the 32 bits of the render-target set get no box:
      // a box there would switch another parameter's mark.
      if (i < kRenderTargetBits) {
        row.useRtt = new wxCheckBox(parent, wxID_ANY, "Use RTT");
        row.useRtt->Bind(wxEVT_CHECKBOX, &PSPropertiesMaterial::OnRowUseRtt, this);
        // The emitter exists here, as there would be no parameters without its material. Setting
        // the value sends no checkbox event, so OnRowUseRtt does not run while rows are being
        // built.
        row.useRtt->SetValue(HasRenderTargetMark(m_emitter->getCodedRTTParams(), i));
      }
      // A marked parameter shows no file: its value is the fixed render-target name and the picker
      // is locked.
      if (row.useRtt != nullptr && row.useRtt->GetValue()) {
        row.value = kRenderTargetTexture;
        row.filePicker->Enable(false);
      } else {
        // Starts as null so that a parameter without a texture is recognised below even if
        // getParameter writes nothing.
        orvane::video::ITexture* texture = nullptr;
        material->getParameter(i, 0, texture);
        if (texture == nullptr) {
          row.value.clear();
          // With no texture the picker starts in the configured textures folder, while the row's
          // value stays empty.
          row.filePicker->SetPath(PickerFolder(TexturesDirectory()));
        } else {
          row.value = texture->getName();
          row.filePicker->SetPath(wxString::FromUTF8(row.value));
        }
        row.filePicker->Enable(true);
      }
      UpdateSizeParameter();
      if (row.useRtt != nullptr)
        m_paramGrid->Add(row.useRtt, 0, wxALL, 5);
      else
        m_paramGrid->Add(0, 0, 0, wxALL, 5);
    } else {
      // Reading through material needs no check, because the count is 0 without one and the loop
      // does not run.
      const wxString value = ParameterValueText(*material, i, row.valueType);
      // Must accept the same value types as ParameterValueText. The range test counts on the enum
      // keeping the types from ESPVT_INT to ESPVT_FLOAT_VECTOR_4 together; the byte type is tested
      // apart.
      const bool shown =
          row.valueType == orvane::video::ESPVT_UBYTE ||
          (row.valueType >= orvane::video::ESPVT_INT && row.valueType <= orvane::video::ESPVT_FLOAT_VECTOR_4);
      if (shown)
        m_paramGrid->Add(new wxStaticText(parent, wxID_ANY, value), 0, wxALL, 5);
      else
        m_paramGrid->Add(0, 0, 0, wxALL, 5);
      // Only texture rows use the third column, so a spacer fills it here.
      m_paramGrid->Add(0, 0, 0, wxALL, 5);
    }
    m_rows.push_back(row);
  }
  // The scrollable area is worked out again, as the number of rows may have changed.
  parent->FitInside();
  parent->Layout();
  return true;
}

void PSPropertiesMaterial::UpdateSizeParameter() {
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  if (material == nullptr) return;
  // Writes a constant (1, 1) to the parameter named "size"; no texture's dimensions enter into it.
  material->setParameter(material->getParameterID("size"), 0, orvane::core::vector2df(1.0f, 1.0f));
}

// Puts the textures recorded in the rows into the emitter's current material. The rows may still
// describe the previous material, as in the built-in branch of OnMaterialChoice, which calls this
// before the rows are rebuilt.
void PSPropertiesMaterial::ApplyTextureParameters() {
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  if (material == nullptr) return;
  const std::string working = WorkingDirectory();
  for (const SMaterialParamRow& row : m_rows) {
    if (row.type != kTextureParameter) continue;
    // Looked up by name and not by row position, since the same parameter may have another index
    // in a new material.
    const orvane::u16 id = material->getParameterID(row.name.utf8_string().c_str());
    const bool renderTarget = row.useRtt != nullptr && row.useRtt->GetValue();
    // A ticked box takes precedence over the file: the texture is then the fixed render-target
    // one. Otherwise the recorded name is made relative to the working directory before it is
    // looked up.
    const std::string name =
        renderTarget
            ? std::string(kRenderTargetTexture)
            : MakeRelativePath(wxString::FromUTF8(working), wxString::FromUTF8(row.value)).utf8_string();
    const orvane::video::ITexturePtr texture = TextureNamed(name);
    material->setParameter(id, 0, texture.get());
  }
  float uv[6];
  // Each set is written back with the six numbers just read, so the setter runs again for every
  // set while the coordinates stay the same.
  for (int32_t set = 0; set < m_emitter->getTextureCoordinatesSets(); ++set) {
    m_emitter->getUVSet(set, uv);
    m_emitter->setUVSet(set, uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
  }
}

// Builds a material from the archive effect selected in the list, or gives null. logFailure covers
// only an archive that opened but yielded no renderer; an empty path or an unreadable archive
// returns without a message either way.
orvane::video::CMaterialPtr PSPropertiesMaterial::MaterialOfArchiveEffect(const std::string& archive,
                                                                          bool logFailure) {
  orvane::collada::CColladaDatabase database(archive.c_str());
  if (archive.empty() || database.getCollada() == nullptr) return nullptr;
  // The effect is found by the selected text, so the list must have been filled from this same
  // archive.
  const std::string effectName = m_choiceMaterial->GetStringSelection().utf8_string();
  const orvane::u8* effect = effectName.empty() ? nullptr : database.findEffect(effectName.c_str());
  orvane::collada::CMaterialRendererHandle renderer;
  orvane::video::IVideoDriver* driver = EffectsDriver();
  // Both the effect and a driver are needed; if either is missing, renderer stays empty and the
  // failure branch below handles it.
  if (effect != nullptr && driver != nullptr) renderer = database.constructEffect(driver, effect, nullptr);
  if (!renderer) {
    if (logFailure) EditorLogError("Cannot instantiate material!!!");
    return nullptr;
  }
  return orvane::video::CMaterial::allocate(renderer, effectName.c_str());
}

// Switches between the archive's effects and the built-in list. Only the list and the emitter's
// material file change here; the material itself stays until an entry is chosen.
void PSPropertiesMaterial::OnLoadBdae(wxCommandEvent& event) {
  const bool archive = m_checkBoxLoadBdae->GetValue();
  m_filePickerBdae->Enable(archive);
  if (archive) {
    FillBdaeMaterials();
    if (m_emitter) m_emitter->setMaterialFile(m_filePickerBdae->GetPath().utf8_string());
  } else {
    FillBuiltinMaterials();
    // The empty name makes the next SetEmitter show the built-in list.
    if (m_emitter) m_emitter->setMaterialFile(std::string());
  }
  event.Skip();
}

void PSPropertiesMaterial::OnMaterialChoice(wxCommandEvent& event) {
  const int chosen = m_choiceMaterial->GetSelection();
  if (!m_emitter || chosen == wxNOT_FOUND) {
    event.Skip();
    return;
  }
  if (m_checkBoxLoadBdae->GetValue()) {
    const orvane::video::CMaterialPtr material =
        MaterialOfArchiveEffect(SystemFilePath(m_filePickerBdae->GetPath()), true);
    if (material) {
      m_emitter->setMaterial(material);
      const uint8_t technique = m_emitter->getMaterialTechnique();
      // Keeps the technique number if the new material has it and otherwise goes back to 0: number
      // 3 with two techniques becomes 0, number 1 stays.
      m_emitter->setMaterialTechnique(
          technique < material->getMaterialRenderer()->getTechniqueCount() ? technique : 0);
      // Rebuilds the rows for the new material first, so in this branch ApplyTextureParameters
      // works from that material's own parameters.
      SetEmitter(m_emitter);
      ApplyTextureParameters();
      FillTechniques();
    }
  } else if (chosen < kBuiltinCount) {
    orvane::video::IVideoDriver* driver = EffectsDriver();
    orvane::video::CMaterialRendererManager* renderers =
        driver != nullptr ? driver->getMaterialRendererManager() : nullptr;
    // The list position is cast straight to the enum, which is why the name table must keep its
    // order. Without a driver or manager there is no material and the emitter keeps its old one.
    const orvane::video::CMaterialPtr material =
        renderers != nullptr ? renderers->createMaterialInstance(
                                   driver, static_cast<orvane::video::E_BUILTIN_MATERIAL_RENDERER>(chosen), 0,
                                   kBuiltinNames[chosen])
                             : nullptr;
    if (material) {
      m_emitter->setMaterial(material);
      m_emitter->setMaterialTechnique(material->getBaseTechnique());
      // The rows still belong to the former material here, so its textures go over to the new
      // one's parameters by name. The SetEmitter call at the end then rebuilds the rows.
      ApplyTextureParameters();
      FillTechniques();
    }
  }
  // Runs even when no material could be made, which puts the controls back to what the emitter
  // really holds.
  SetEmitter(m_emitter);
  event.Skip();
}

void PSPropertiesMaterial::OnBdaeFileChanged(wxFileDirPickerEvent& event) {
  const wxString picked = m_filePickerBdae->GetPath();
  if (CEffectsConfig* config = GetEffectsConfig()) {
    const std::string path = picked.utf8_string();
    CEditorFileSystem* files = GetEditorFileSystem();
    // Used only without the editor's file system: the folder is the part before the last slash of
    // either kind, so "fx/a.bdae" gives "fx" and a bare "a.bdae" gives ".".
    const size_t cut = path.find_last_of("/\\");
    const std::string folder = files != nullptr ? files->getFileDir(path.c_str())
                                                : (cut == std::string::npos ? "." : path.substr(0, cut));
    // The constructor starts the picker of the next page in this folder.
    config->SetMaterialsDirectory(wxString::FromUTF8(folder));
  }
  FillBdaeMaterials();
  if (m_emitter) {
    m_emitter->setMaterialFile(picked.utf8_string());
    if (const orvane::video::CMaterialPtr material = MaterialOfArchiveEffect(SystemFilePath(picked), false)) {
      m_emitter->setMaterial(material);
      m_emitter->setMaterialTechnique(m_emitter->getMaterialTechnique());
      ApplyTextureParameters();
      FillTechniques();
    }
  }
  event.Skip();
}

void PSPropertiesMaterial::OnTechniqueChoice(wxCommandEvent& event) {
  const int chosen = m_choiceTechnique->GetSelection();
  // FillTechniques lists the techniques in index order, so the position is the technique number.
  if (m_emitter && chosen != wxNOT_FOUND) m_emitter->setMaterialTechnique(static_cast<uint8_t>(chosen));
  event.Skip();
}

void PSPropertiesMaterial::OnRowFileChanged(wxFileDirPickerEvent& event) {
  // One handler serves all the pickers, so the row is found by the control that sent the event.
  auto row = std::find_if(m_rows.begin(), m_rows.end(),
                          [&](const SMaterialParamRow& r) { return r.filePicker == event.GetEventObject(); });
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  if (row == m_rows.end() || material == nullptr) return;
  // BuildRows adds one row per parameter in index order, so the distance from the first row is the
  // parameter's index.
  const orvane::u16 index = static_cast<orvane::u16>(row - m_rows.begin());
  const orvane::video::ITexturePtr texture = TextureNamed(row->filePicker->GetPath().utf8_string());
  material->setParameter(index, 0, texture.get());
  // Records the name of the loaded texture rather than the picked path, or nothing if none was
  // loaded. ApplyTextureParameters later reads this value.
  row->value = texture ? texture->getName() : std::string();
}

void PSPropertiesMaterial::OnRowUseRtt(wxCommandEvent& event) {
  auto row = std::find_if(m_rows.begin(), m_rows.end(),
                          [&](const SMaterialParamRow& r) { return r.useRtt == event.GetEventObject(); });
  if (row == m_rows.end() || !m_emitter) return;
  const size_t index = static_cast<size_t>(row - m_rows.begin());
  const bool renderTarget = row->useRtt->GetValue();
  // The file cannot be changed while the render target supplies the texture.
  row->filePicker->Enable(!renderTarget);
  const std::string relative =
      MakeRelativePath(wxString::FromUTF8(WorkingDirectory()), wxString::FromUTF8(row->value)).utf8_string();
  // The index fits the 32-bit set because BuildRows gives no box to later parameters. BuildRows
  // reads this mark back when it sets the box.
  m_emitter->setRTTParam(static_cast<int32_t>(index), renderTarget);
  orvane::video::ITexturePtr texture;
  if (renderTarget) {
    texture = TextureNamed(kRenderTargetTexture);
    row->value = kRenderTargetTexture;
  } else {
    texture = TextureNamed(relative);
    row->value = texture ? texture->getName() : std::string();
  }
  orvane::video::CMaterial* material = FirstMaterial(m_emitter);
  if (material == nullptr) return;
  material->setParameter(static_cast<orvane::u16>(index), 0, texture.get());
  // The texture pointer is tested before its sides are read; a texture that did not load, or one
  // with both sides 0, leaves the parameter alone.
  if (texture && std::max(texture->getWidth(), texture->getHeight()) > 0) UpdateSizeParameter();
}
