// The property-grid row that picks a sprite frame: an integer frame index with
// the list of frame names it is chosen from.
#pragma once

#include <wx/arrstr.h>
#include <wx/propgrid/props.h>

// The sprite browser that picks a frame by its picture is not built yet; the
// row edits the index as an integer and keeps the frame names for it.
class wxSpriteFrameProperty : public wxIntProperty {
  WX_PG_DECLARE_PROPERTY_CLASS(wxSpriteFrameProperty)

 public:
  wxSpriteFrameProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                        long frame = 0);

  const wxArrayString& GetFrames() const { return m_frames; }
  void SetFrames(const wxArrayString& frames) { m_frames = frames; }

 private:
  wxArrayString m_frames;
};
