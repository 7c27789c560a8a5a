// The material property page: the single page choosing the selected
// emitter's material, either one of the engine's built-in effects or an
// effect of a ".bdae" archive, and its technique. Below the lists it shows
// one row per parameter of the material: read-only values, and for texture
// parameters a file picker binding a texture and a "Use RTT" box binding the
// render target instead. Every choice goes straight into the emitter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EffectsWindow/Material.h"
#include "ParticlesSystem/EmitterInstance.h"

class wxCheckBox;
class wxFilePickerCtrl;
class wxFlexGridSizer;

namespace orvane::video {
class IVideoDriver;
}

// One row of the parameter grid; its index in the page's rows is the
// parameter's index in the material's renderer.
struct SMaterialParamRow {
  uint8_t type = 0;       // 2: a texture parameter
  uint8_t valueType = 0;  // the renderer's value type
  wxString name;
  // Texture rows: the bound texture's name, "Post_RTT_0", or empty.
  std::string value;
  // Texture rows only; owned by the window tree.
  wxFilePickerCtrl* filePicker = nullptr;
  wxCheckBox* useRtt = nullptr;
};

class PSPropertiesMaterial : public Material {
 public:
  // The built-in effects' names in the material list; an entry's index is
  // the built-in effect's number.
  static constexpr int kBuiltinCount = 18;
  static constexpr const char* kRenderTargetTexture = "Post_RTT_0";

  explicit PSPropertiesMaterial(wxWindow* parent);
  ~PSPropertiesMaterial() override;

  // The page, or null while none exists.
  static PSPropertiesMaterial* GetSingleton();

  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }
  // Keeps the emitter and fills the lists and the parameter rows from its
  // material; writes nothing back. An emitter without a material gets
  // empty lists and no rows.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);

  void FillBuiltinMaterials();
  // The effects of the archive the picker names; none when it does not open.
  void FillBdaeMaterials();
  // The techniques of the emitter material's renderer, the emitter's one
  // selected.
  void FillTechniques();
  // Binds each texture parameter of the material from the texture row of
  // the same name, then has the emitter recompute its coordinate sets.
  void ApplyTextureParameters();
  // Sets the material's "size" parameter, when it has one, to (1, 1).
  void UpdateSizeParameter();

  const std::vector<SMaterialParamRow>& GetRows() const { return m_rows; }

 protected:
  void OnLoadBdae(wxCommandEvent& event) override;
  void OnMaterialChoice(wxCommandEvent& event) override;
  void OnBdaeFileChanged(wxFileDirPickerEvent& event) override;
  void OnTechniqueChoice(wxCommandEvent& event) override;
  // A file chosen on a texture row's picker binds that texture, by the path
  // as chosen.
  void OnRowFileChanged(wxFileDirPickerEvent& event);
  // A texture row's "Use RTT" box: the render target, or the row's texture.
  void OnRowUseRtt(wxCommandEvent& event);

 private:
  void DiscardRows();
  // The parameter rows of the emitter's material, made again; false when
  // there were no rows and there are none now, which leaves the page as it
  // was.
  bool BuildRows();
  // A material of the archive's effect named by the list's selected entry;
  // logs "Cannot instantiate material!!!" when there is none.
  orvane::video::CMaterialPtr MaterialOfArchiveEffect(const std::string& archive, bool logFailure);
  static orvane::video::IVideoDriver* EffectsDriver();
  static std::string WorkingDirectory();

  cindel::CEmitterInstancePtr m_emitter;
  wxFlexGridSizer* m_paramGrid = nullptr;  // owned by the scrolled window's sizer
  std::vector<SMaterialParamRow> m_rows;
  // The material list holds the built-in effects (FillBuiltinMaterials
  // then has nothing to do).
  bool m_builtinListed = false;
};
