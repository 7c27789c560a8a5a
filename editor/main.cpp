// Lanthorn, the level editor: the entry hands the command line to the toolkit,
// which creates the application object and runs it.
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/strconv.h>

#include "Application.h"
#include "platform/files.h"

namespace {

// The editor's XML files ("config.xml", "id_config.xml", "LightBuilder.xml",
// "eff_config.xml") live beside the program and are read from the current
// folder, so the program's folder becomes current. A file named on the
// command line keeps meaning the file it named from where the editor was
// started.
void EnterProgramFolder(std::vector<std::string>& args) {
  const std::string launchFolder = platform::files::GetCurrentDirectory();
  const std::string programFolder = platform::files::GetExecutableFolder();
  if (programFolder.empty() || !platform::files::SetCurrentDirectory(programFolder)) return;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string& arg = args[i];
    // Switches begin with "-"; anything else is the file parameter.
    if (arg.empty() || arg[0] == '-' || arg[0] == '/' || launchFolder.empty()) continue;
    arg = launchFolder + "/" + arg;
  }
}

// An argument as the toolkit's text. Arguments and paths are UTF-8 whatever
// the locale says (with LANG unset the locale's decoding would take a folder
// named "Région" for "RÃ©gion"); an argument that is no UTF-8 is taken as
// Latin-1 rather than dropped.
wxString ArgumentText(const std::string& arg) {
  const wxString text = wxString::FromUTF8(arg);
  return text.empty() && !arg.empty() ? wxString::From8BitData(arg.data(), arg.size()) : text;
}

}  // namespace

int main(int argc, char** argv) {
  // File names reach the system as UTF-8 too, not through the locale.
  wxConvFileName = &wxConvUTF8;
  std::vector<std::string> args(argv, argv + argc);
  EnterProgramFolder(args);
  std::vector<wxString> texts;
  for (const std::string& arg : args) texts.push_back(ArgumentText(arg));
  std::vector<wxChar*> pointers;
  for (wxString& text : texts) pointers.push_back(const_cast<wxChar*>(text.wc_str()));
  pointers.push_back(nullptr);

  int count = static_cast<int>(args.size());
  const int status = wxEntry(count, pointers.data());
  // Asking for the usage text is a successful run.
  return CMainApp::WasHelpRequested() ? 0 : status;
}
