// The page of the cinematic editor's event-properties pane: the rows of one
// timeline event's properties, with the animation names of the track's
// object and the templates as choices, locked rows in red, and edits
// applied to the object the event's track animates.
#pragma once

#include <vector>

#include <wx/colour.h>

#include "Components/GridProperties.h"

class CBaseProperty;
class CLevelObject;
class CPropertiesContainer;

class CCINED_ArrayPropertyGrid : public CGridProperties {
 public:
  // The text colour of a locked row and its children.
  static const wxColour kLockedColour;

  // `event` may be null (an empty page); `owner` is the cinematic object.
  CCINED_ArrayPropertyGrid(CPropertiesContainer* event, CLevelObject* owner, const std::vector<CBaseProperty*>& hidden);

  // Builds the rows once the page has its grid.
  void Init() override { PopulateGrid(); }
  void PopulateGrid();
  wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) override;
  void OnPropertyChanged(CBaseProperty* pProperty) override;
  CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName) override;
  void OnPropertyEdited(CBaseProperty* pProperty) override;

  // The row of the property shows its value again.
  void RefreshRow(CBaseProperty* pProperty);
  void RefreshAll();

  CPropertiesContainer* GetEvent() const { return m_event; }
  // The object the event's track animates; null when it references none.
  CLevelObject* GetTrackObject();

 private:
  // The track object's animation names become the choices of the event's
  // animation-name property.
  void PrepareAnimationName(CBaseProperty* pProperty);
  bool IsHidden(const CBaseProperty* pProperty) const;

  CPropertiesContainer* m_event;
  int m_trackObjectId = -1;
  bool m_trackObjectLooked = false;
  bool m_refreshEnabled = true;
  std::vector<CBaseProperty*> m_hidden;
};
