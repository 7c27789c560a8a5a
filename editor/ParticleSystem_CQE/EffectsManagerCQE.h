// The effects editor's manager: the effects of the open effects project, the
// project's path and folder, the scene the editor's emitters live in, the
// axis and unit flags of the binary effects files written and read, and the
// instances of named effects handed to the level.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "IO/MemoryStream.h"
#include "ParticlesSystem/EffectsManager.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/IXMLWriter.h"
#include "orvane/scene/CSceneManager.h"

class CPSEffect;
class IEffectInterface;
class PSPropertiesPanel;
namespace cindel {
class CEmitterInstance;
}

class CEffectsManagerCQE : public CEffectsManager {
 public:
  // No project, no effects, the snapshot of that empty project; the given scene is both the primary scene and,
  // until the effects editor gives its preview, the one emitters hang in.
  explicit CEffectsManagerCQE(const orvane::scene::CSceneManagerPtr& primary = orvane::scene::CSceneManagerPtr());
  // Destroys every effect of the project.
  ~CEffectsManagerCQE() override;
  CEffectsManagerCQE(const CEffectsManagerCQE&) = delete;
  CEffectsManagerCQE& operator=(const CEffectsManagerCQE&) = delete;

  static CEffectsManagerCQE* GetSingleton();

  // The effects editor's preview scene: from now on both the primary scene
  // and the scene of the editor's emitters.
  void SetSceneManagers(const orvane::scene::CSceneManagerPtr& sceneManager);
  const orvane::scene::CSceneManagerPtr& GetPrimarySceneManager() const { return m_primarySceneManager; }
  const orvane::scene::CSceneManagerPtr& GetEffectsSceneManager() const { return m_effectsSceneManager; }
  // The scene the editor's emitters hang in: the preview once the effects
  // editor gave it, the primary scene until then.
  const orvane::scene::CSceneManagerPtr& GetEmitterSceneManager() const {
    return m_effectsSceneManager ? m_effectsSceneManager : m_primarySceneManager;
  }

  const wxString& GetProjectPath() const { return m_projectPath; }
  // The project path up to its last separator, "\" or "/"; empty when it has none.
  const wxString& GetProjectFolder() const { return m_projectFolder; }
  void SetProjectPath(const wxString& path);
  // The folder the paths of materials, textures and meshes written for the
  // open project are made relative to: the project path's folder, or "."
  // when it has none. It follows the project path as it changes.
  const wxString& GetBaseFolder();

  // A linked clone of the first project effect of exactly that name (bytes,
  // case sensitive), owned by the caller and without parent; null when the
  // project has none.
  IEffectInterface* CreateEffect(const std::string& name) override;
  // Shows the given effect and restarts it keeping its particles; with
  // hideOthers every other effect is hidden.
  void ShowEffect(IEffectInterface* effect, bool hideOthers);
  void ClearEffects();
  // Destroys the effect when it is the project's; anything else is ignored.
  void DeleteEffect(IEffectInterface* effect);
  // Takes the emitter out of the scene and out of the effect when both are
  // the project's and the emitter is that effect's; anything else is ignored.
  void DeleteEmitter(IEffectInterface* effect, cindel::CEmitterInstance* emitter);

  // ---- project file ----
  // The effect's "effect" element: its name and, per emitter, a "ps"
  // element holding the emitter's attribute set. The folder is not written.
  void WriteEffectXml(const orvane::io::IXMLWriterPtr& writer, const CPSEffect* effect, const std::string& folder);
  // Reads the "effect" element the reader stands on into a new project
  // effect, appended to the list: one hidden emitter, in the scene of the
  // editor's emitters, per "attributes" element inside a "ps" element. Leaves
  // the reader on the effect's closing tag (or at the end of a short file,
  // keeping what was read).
  CPSEffect* ReadEffectXml(const boost::intrusive_ptr<orvane::io::IXMLReader>& reader);

  // ---- change detection ----
  // Replaces the stream's bytes by every listed effect, in order, as the
  // body of a binary effects file: a narrow string table around the
  // effects' bodies, paths as they are held.
  void SerializeEffects(CMemoryStream& out) const;
  // Keeps SerializeEffects of the project as it is now.
  void TakeSnapshot();
  // 0 when the stream holds exactly the snapshot's bytes; -1 when its size
  // differs, otherwise -1 or 1 as its first differing byte (unsigned) is
  // smaller or larger.
  int32_t CompareWithSnapshot(const CMemoryStream& stream) const;

  // The project's effects, in creation order; the list owns them.
  std::vector<IEffectInterface*> Effects;
  // The effects editor's particle property notebook; none without the window.
  PSPropertiesPanel* PropertiesPanel = nullptr;
  // Export settings of the data written: Z up (else Y up), centimetres
  // (else metres).
  bool ZUp = true;
  bool ExportCm = false;
  // The axes and units of the data being read, from its file.
  bool FileZUp = true;
  bool FileInCm = false;

 private:
  wxString m_projectPath;
  wxString m_projectFolder;
  wxString m_baseFolder;
  orvane::scene::CSceneManagerPtr m_primarySceneManager;
  orvane::scene::CSceneManagerPtr m_effectsSceneManager;
  CMemoryStream m_snapshot{1024};
};
