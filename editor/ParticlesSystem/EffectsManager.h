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
  std::unique_ptr<CMemoryStream> m_bodyStream;
  orvane::scene::CSceneManagerPtr m_sceneManager;
  int32_t m_version = kCurrentVersion;
};
