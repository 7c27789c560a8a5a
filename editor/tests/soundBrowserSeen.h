// The sound browser as a test sees it: its form's controls in reach, and a
// watch that notes what the modal browser shows once it is up and then
// closes it as the test asks.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "SoundManager/SoundManagerWindow.h"
#include "formTable.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace lanthorn::test {

template <class Form>
class CSoundsFormView : public Form {
 public:
  using Form::Form;
  using Form::m_bpButtonPlay;
  using Form::m_bpButtonRefresh;
  using Form::m_bpButtonStop;
  using Form::m_choiceBank;
  using Form::m_choiceGroup;
  using Form::m_connections;
  using Form::m_gridEvents;
  using Form::m_gridSounds;
  using Form::m_notebook;
  using Form::m_searchCtrl;
  using Form::m_sliderVolume;
  using Form::m_staticTextBank;
  using Form::m_staticTextGroup;
  using Form::m_staticTextHelp;
};

struct SSoundBrowserSeen {
  wxDialog* dialog = nullptr;
  wxWindow* parent = nullptr;
  int id = 0;
  wxString title;
  wxSize size;
  long style = 0;
  wxString pageName;  // of the selected page
  wxString help;
};

// Runs `open`, which shows the sound browser modally; once it is on screen
// notes what it shows, saves its screenshot when one is named and calls
// `close`, again every two seconds while the browser stays up (a key sent
// before a window manager gave the browser the focus goes elsewhere), and
// returns once it is gone. An empty result: the browser did not open within
// the generous wait.
inline SSoundBrowserSeen RunSoundBrowser(const std::function<void()>& open,
                                         const std::function<void(wxDialog*)>& close,
                                         const std::string& screenshot = "") {
  SSoundBrowserSeen seen;
  bool gone = false;
  wxLongLong closedAt = 0;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* browser = dynamic_cast<CSoundManagerWindow*>(top);
      if (browser == nullptr || !browser->IsModal()) continue;
      if (seen.dialog != browser) {
        if (!browser->IsShownOnScreen()) return;
        seen.dialog = browser;
        seen.parent = browser->GetParent();
        seen.id = browser->GetId();
        seen.title = browser->GetTitle();
        seen.size = browser->GetSize();
        seen.style = browser->GetWindowStyleFlag();
        // The browser is a CSoundManagerWindow and no view: its controls are
        // reached through the view's members, not by casting it to one.
        using View = CSoundsFormView<CSoundManagerWindow>;
        wxAuiNotebook* notebook = browser->*(&View::m_notebook);
        const int page = notebook->GetSelection();
        if (page >= 0) seen.pageName = notebook->GetPageText(size_t(page));
        seen.help = (browser->*(&View::m_staticTextHelp))->GetLabelText();
        if (!screenshot.empty()) SaveScreenshot(browser, screenshot, false);
      }
      const wxLongLong now = wxGetLocalTimeMillis();
      if (closedAt == 0 || now - closedAt > 2000) {
        closedAt = now;
        close(browser);
      }
      return;
    }
    if (seen.dialog != nullptr) {
      gone = true;
      watch.Stop();
    }
  });
  watch.Start(20);
  open();
  // A click that `open` sent may reach the window only after `open` returned:
  // the watch stays until the browser has come and gone, or it would open
  // with nobody to close it.
  PumpUntil([&] { return gone; }, static_cast<int>(std::chrono::milliseconds(kGenerousWait).count()));
  watch.Stop();
  return seen;
}

}  // namespace lanthorn::test
