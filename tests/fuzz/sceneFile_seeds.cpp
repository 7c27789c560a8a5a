// Writes the seed files of sceneFile_fuzz into a folder:
//   sceneFile_seeds <folder>
// Scene files as the scene manager writes them (UTF-16LE with its byte-order
// mark, tabs and CRLF line breaks): an empty scene; nodes of both factories'
// types with user data, a materials element and nesting, an unknown type
// with a child, an unknown element and a scene element inside a node, in
// UTF-16 and in UTF-8; the same cut after the deepest node's attributes; a
// chain nested 200 deep; a root carrying "AmbientLight".
#include <string>

#include "seedFiles.h"

namespace {

std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

const std::string kHeader = "<?xml version=\"1.0\"?>\r\n<lan_scene>\r\n";
const std::string kRoot =
    "\t<attributes>\r\n\t\t<string name=\"Name\" value=\"root\" />\r\n\t\t<int name=\"Id\" value=\"-1\" />\r\n"
    "\t\t<vector3d name=\"Position\" value=\"0.000000, 0.000000, 0.000000\" />\r\n"
    "\t\t<bool name=\"Visible\" value=\"true\" />\r\n\t</attributes>\r\n";

std::string Nodes() {
  return kHeader + kRoot +
         "<node type=\"empty\"><attributes><string name=\"Name\" value=\"a\" />"
         "<vector3d name=\"Scale\" value=\"1, 2, 3\" /></attributes>"
         "<userData><attributes><int name=\"Score\" value=\"7\" /><string name=\"Tag\" value=\"x\" />"
         "</attributes></userData>"
         "<node type=\"probe\"><attributes><string name=\"Name\" value=\"p\" /></attributes><materials></materials>"
         "<node type=\"empty\"><attributes><string name=\"Name\" value=\"deep\" /></attributes></node></node></node>"
         "<node type=\"teapot\"><attributes><string name=\"Name\" value=\"pot\" /></attributes>"
         "<node type=\"empty\"></node></node>"
         "<unknownThing a=\"1\"/>"
         "<node type=\"empty\"><attributes><string name=\"Name\" value=\"fine\" /></attributes>"
         "<lan_scene><attributes><string name=\"Name\" value=\"nested\" /></attributes></lan_scene></node>"
         "</lan_scene>\r\n";
}

std::string Truncated() {
  const std::string text = Nodes();
  const std::string end = "</attributes>";
  return text.substr(0, text.find(end, text.find("\"deep\"")) + end.size());
}

std::string Deep() {
  std::string text = kHeader;
  for (int i = 0; i < 200; ++i) text += "<node type=\"empty\">";
  for (int i = 0; i < 200; ++i) text += "</node>";
  return text + "</lan_scene>";
}

}  // namespace

int main(int argc, char** argv) {
  return lanthorn::fuzz::WriteSeeds(
      argc, argv,
      {{"empty.xml", Utf16(kHeader + "\r\n" + kRoot + "\r\n</lan_scene>\r\n\r\n")},
       {"nodes.xml", Utf16(Nodes())},
       {"nodes-utf8.xml", Nodes()},
       {"truncated.xml", Utf16(Truncated())},
       {"deep.xml", Utf16(Deep())},
       {"ambient.xml",
        Utf16(kHeader + "<attributes><colorf name=\"AmbientLight\" value=\"1, 1, 1, 1\" />"
                        "<string name=\"Name\" value=\"r\" /></attributes></lan_scene>")}});
}
