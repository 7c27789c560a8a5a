// The editor's main frame. For now it holds the "Console" pane alone; the
// viewports, menus, toolbars and the other panes arrive with the main window
// itself.
#pragma once

#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

class CLogWindow;
class wxSocketBase;
class wxSocketEvent;
class wxSocketServer;

class MainWindow : public wxFrame {
 public:
  // Builds the frame, hidden, at the size and place the settings remember,
  // with the "Console" pane handed to the log manager.
  explicit MainWindow(const wxString& title);
  ~MainWindow() override;

  // True while a window of this program has the keyboard focus.
  bool IsApplicationFocused() const;
  // The frame step of one editor frame; the frame has no viewport to render
  // yet, so there is nothing to step.
  void UpdateFrame();

  CLogWindow* GetLogWindow() const { return m_pLogWindow; }

 private:
  wxAuiManager m_auiManager;
  CLogWindow* m_pLogWindow;

  // ---- Level and solution commands, save prompt, closing (MainWindow_File.cpp) ----
 public:
  // Menu and tool ids of the File commands, and the items enabled only while
  // a solution is loaded.
  enum {
    ID_NEW_LEVEL = 6000,
    ID_OPEN_LEVEL = 6001,
    ID_SAVE_LEVEL = 6002,
    ID_SAVE_LEVEL_AS = 6003,
    ID_REOPEN_LEVEL = 6004,
    ID_OPEN_SOLUTION = 6005,
    ID_CLOSE_SOLUTION = 6006,
    ID_EXPORT_LIBRARY_AND_HEADERS = 6013,
    ID_EDIT_LIBRARY = 6014,
    ID_EDIT_COMPONENTS = 6015,
    ID_EXIT = 6016,
  };

  // Asks whether to save the level: wxYES, wxNO or wxCANCEL, or wxYES_NO when
  // there was nothing to ask. Any answer but Cancel marks the level "closed";
  // a Yes whose save fails answers wxCANCEL.
  int PromptSave(const wxString& message = wxString());
  // Loads the level whose path the level manager holds.
  void LoadCurrentLevel();
  // Saves the level under its name, asking for one when it has none. False
  // (with the reason in the log) when nothing was saved.
  bool SaveCurrentLevel();
  // Saves the components library to a file the user names in a save dialog,
  // then opens the solution again. False when nothing was saved.
  bool SaveComponentsLibraryAs();
  // Enables or disables 6006, 6013, 6014 and 6015 together.
  void EnableSolutionItems(bool enable);
  // A solution file is open and reports itself loaded.
  static bool IsSolutionLoaded();
  // Closes the frame for a terminate request: nobody is asked, the level
  // keeps the state "opened", so its next open offers recovery.
  void Terminate();

  void OnNewLevel(wxCommandEvent& event);
  void OnOpenLevel(wxCommandEvent& event);
  void OnSaveLevel(wxCommandEvent& event);
  void OnSaveLevelAs(wxCommandEvent& event);
  void OnReopenLevel(wxCommandEvent& event);
  void OnOpenSolution(wxCommandEvent& event);
  void OnCloseSolution(wxCommandEvent& event);
  void OnEditComponents(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

 private:
  // Empties the level, forgets its file name and resets the tools.
  void LeaveLevel();
  bool m_terminating = false;

  // ---- Live link to devices (MainWindow_LiveLink.cpp) ----
 public:
  // Listens for devices on the live-link port (127.0.0.1 unless the settings
  // open the network tools).
  void StartServer();
  // Asks for a device address and connects to it; the device's requests
  // are then served over that connection.
  void ConnectToDevice();
  void OnServerEvent(wxSocketEvent& event);
  void OnSocketEvent(wxSocketEvent& event);
  wxSocketServer* GetSocketServer() const { return m_pSocketServer; }
  // How long one read or write of the live link may hold the GUI thread.
  void SetLiveLinkTimeout(int milliseconds) { m_liveLinkTimeoutMs = milliseconds; }

 private:
  void BindLiveLinkEvents();
  // Closes the server and every connection (the window is going).
  void StopLiveLink();
  // Destroys a connection and forgets it.
  void DropSocket(wxSocketBase* socket);
  wxSocketServer* m_pSocketServer = nullptr;
  // The open connections (accepted and to devices), destroyed with the window.
  std::vector<wxSocketBase*> m_liveLinkSockets;
  int m_liveLinkTimeoutMs = 3000;
  bool m_liveLinkBound = false;
};
