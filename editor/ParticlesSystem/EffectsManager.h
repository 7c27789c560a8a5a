// The base of the effects managers: hands out effect instances by name,
// binds the scene effects live in, reads the header and body stream of a
// binary effects file, and holds the version of the effect data being read,
// which every reader of effect records consults for older layouts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/scene/CSceneManager.h"

class CMemoryStream;
class CPSEffect;
class IEffectInterface;

class CEffectsManager {
 public:
  // Major 2, minor 21: the layout every writer produces.
  static constexpr int32_t kCurrentVersion = 0x00020015;
  // The oldest layout the readers still know.
  static constexpr int32_t kOldestVersion = 0x00020006;

  // No file read yet; the current version.
  CEffectsManager();
  virtual ~CEffectsManager();
  CEffectsManager(const CEffectsManager&) = delete;
  CEffectsManager& operator=(const CEffectsManager&) = delete;

  // A new instance of the effect of that name, owned by the caller; none
  // here: the editor's manager knows the effects.
  virtual IEffectInterface* CreateEffect(const std::string& name);

  // The scene effects are made in; files are opened through its file system.
  void SetSceneManager(const orvane::scene::CSceneManagerPtr& sceneManager);
  const orvane::scene::CSceneManagerPtr& GetSceneManager() const { return m_sceneManager; }

  // Reads a binary effects file's header (its version, axis flags and
  // directory) and its body stream, positioned after the string table's
  // header. 0, or -1 with an error line when the file cannot be opened, its
  // version is not readable or it is damaged; a refused file changes nothing.
  int32_t Deserialize(const std::string& path);

  // The image of a binary effects file of these effects, in order: the
  // header with the editor's export axes and units, the directory and the
  // body stream with its string table. Paths are made relative to rootFolder.
  static std::vector<unsigned char> ExportImage(const std::vector<const CPSEffect*>& effects,
                                                const std::string& rootFolder);
  // Writes that image to the path through an atomic replace; false, with an
  // error line and the old file kept, when it cannot be written.
  static bool Export(const std::string& path, const std::vector<const CPSEffect*>& effects,
                     const std::string& rootFolder);
  // Reads a binary effects file (Deserialize) and every effect body in it:
  // each effect hangs under the parent and is hidden. 0 with the effects,
  // or -1 with none when the file is refused or a body is damaged; a damaged
  // body also brings back the version held before.
  int32_t Import(const std::string& path, const orvane::scene::ISceneNodePtr& parent,
                 std::vector<std::unique_ptr<CPSEffect>>& effects);

  int32_t GetVersion() const { return m_version; }
  // Set by the readers of effects files and projects; stays until the next.
  void SetVersion(int32_t version) { m_version = version; }

  // The directory of the last file read.
  int32_t GetEffectCount() const { return static_cast<int32_t>(m_names.size()); }
  const std::vector<std::string>& GetEffectNames() const { return m_names; }
  const std::vector<int32_t>& GetEffectOffsets() const { return m_offsets; }
  // The body stream of the last file read, none before.
  CMemoryStream* GetBodyStream() const { return m_bodyStream.get(); }

 private:
  std::vector<int32_t> m_offsets;
  std::vector<std::string> m_names;
  // The bytes of the last file read; the body stream reads them in place.
  std::unique_ptr<unsigned char[]> m_bodyBytes;
  std::unique_ptr<CMemoryStream> m_bodyStream;
  orvane::scene::CSceneManagerPtr m_sceneManager;
  int32_t m_version = kCurrentVersion;
};
