// An effect made of particle emitters: a named group of emitters that are
// shown, paused, restarted and moved together under one parent node.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

#include "ParticlesSystem/EffectInterface.h"
#include "ParticlesSystem/EmitterInstance.h"

class CPSEffect : public IEffectInterface {
 public:
  // No emitters and no parent.
  explicit CPSEffect(const wxString& name);
  // Takes every emitter out of its parent node.
  ~CPSEffect() override;
  CPSEffect(const CPSEffect&) = delete;
  CPSEffect& operator=(const CPSEffect&) = delete;

  // ---- every operation applies to each emitter in order ----
  void UpdateTransformation(uint32_t unused) override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  bool HasParticles() const override;
  void SetPaused(bool paused) override;
  void Restart(bool clearParticles) override;
  // With a node every emitter becomes its child; without one every emitter
  // leaves its parent and stays in the effect.
  void SetParent(const orvane::scene::ISceneNodePtr& parent) override;
  // True without emitters.
  bool IsFinished() const override;
  bool IsFinite() const override;
  void SetEmitting(bool emitting) override;

  // A new detached effect of the same name whose emitters are clones of
  // these, in order; linked clones take every later synced change of the
  // emitter they were made from. The caller owns it.
  CPSEffect* Clone(bool linked) const;

  // The body of the effect in a binary effects file: its name, its emitter
  // count and each emitter's record. The stream is in narrow string-table
  // mode; paths are made relative to rootFolder when it is not empty.
  void Serialize(CMemoryStream& out, const std::string& rootFolder = std::string()) const;
  // Replaces the emitters by those of the body read: the old ones leave the
  // scene, the new ones hang under the effect's parent, build their render
  // data, read their records and are shown. False, with an error line, for a
  // damaged body; the emitters read so far stay in the effect.
  bool Deserialize(CMemoryStream& in, orvane::collada::CColladaFactory* factory = nullptr);

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::vector<cindel::CEmitterInstancePtr>& GetEmitters() const { return m_emitters; }
  // Appends the emitter; it joins the parent at once while the effect is attached.
  void AddEmitter(const cindel::CEmitterInstancePtr& emitter);
  // Takes the emitter out of its parent node and out of the effect; the
  // others keep their order. An emitter of another effect is ignored.
  void RemoveEmitter(const cindel::CEmitterInstance* emitter);
  const orvane::scene::ISceneNodePtr& GetParent() const { return m_parent; }
  // The project-tree item the effects editor files the effect under; not
  // stored in files and not cloned.
  const wxTreeItemId& GetTreeParent() const { return m_treeParent; }
  void SetTreeParent(const wxTreeItemId& item) { m_treeParent = item; }

 private:
  void DetachEmitters();

  std::string m_name;
  std::vector<cindel::CEmitterInstancePtr> m_emitters;
  orvane::scene::ISceneNodePtr m_parent;
  wxTreeItemId m_treeParent;
};
