// Lanthorn, the level editor: the entry hands the command line to the toolkit,
// which creates the application object and runs it.
#include <string>
#include <vector>

#include <wx/app.h>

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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  EnterProgramFolder(args);
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  int count = static_cast<int>(args.size());
  const int status = wxEntry(count, pointers.data());
  // Asking for the usage text is a successful run.
  return CMainApp::WasHelpRequested() ? 0 : status;
}
