// The force-field page: the selected emitter's attraction, gravity and
// rotation fields as tabs of a notebook of its own. The buttons add a field
// with its starting values; closing a tab removes its field from the
// emitter. Spin fields have no tab.
#pragma once

#include "EffectsWindow/ForceFields.h"
#include "ParticlesSystem/EmitterInstance.h"

class PSPropertiesAffector : public ForceFields {
 public:
  explicit PSPropertiesAffector(wxWindow* parent);

  // Keeps the emitter and shows one tab per field it lists, in its order.
  // Tabs already of the fields' kinds in that order take the fields and
  // show their values; otherwise the tabs are made again, and the property
  // notebook keeps the page it had selected.
  void SetEmitter(const cindel::CEmitterInstancePtr& emitter);
  cindel::CEmitterInstancePtr GetEmitter() const { return m_emitter; }

 protected:
  // Without an emitter these do nothing; otherwise the new field goes to the
  // end of the emitter's list and its tab is selected.
  void OnAddAttraction(wxCommandEvent& event) override;
  void OnAddGravity(wxCommandEvent& event) override;
  void OnAddRotation(wxCommandEvent& event) override;
  // Removes the closed tab's field from the emitter, then lets the notebook
  // delete the tab.
  void OnPageClose(wxAuiNotebookEvent& event) override;

 private:
  // The field's page appended as a tab, not selected; false for a kind
  // that has no page.
  bool AppendFieldPage(const cindel::IForceFieldPtr& field);
  // Gives the tab's page the field; false when the page is of another kind.
  static bool ShowFieldInPage(wxWindow* page, const cindel::IForceFieldPtr& field);
  void AddField(const cindel::IForceFieldPtr& field);

  cindel::CEmitterInstancePtr m_emitter;
};
