// Writing and reading the effects project file.
#include "EffectsWindow/EffectsProjectXml.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "EffectsWindow/EffectsProjectTree.h"
#include "LogManager/LogManager.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Utils/Utils.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/utf16Text.h"
#include "platform/files.h"

namespace {

constexpr int32_t kEffectsProjectOldestRefused = 0x00020005;

bool EffectsProjectNodeIs(const boost::intrusive_ptr<orvane::io::IXMLReader>& reader, orvane::io::EXML_NODE type,
                          const wchar_t* name) {
  const wchar_t* nodeName = reader->getNodeName();
  return reader->getNodeType() == type && nodeName != nullptr && std::wcscmp(nodeName, name) == 0;
}

}  // namespace

bool CEffectsProjectXml::SaveProjectXml(const char* path, IEffectsProjectTree& tree) {
  CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  CEditorFileSystem* files = GetEditorFileSystem();
  if (path == nullptr || manager == nullptr || files == nullptr) return false;
  const wxString projectPath = wxString::FromUTF8(path);
  const wxString previousPath = manager->GetProjectPath();
  // The emitters make their file references relative to the folder of the
  // file being written.
  manager->SetProjectPath(projectPath);

  const orvane::io::CMemoryWriteFilePtr buffer(new orvane::io::CMemoryWriteFile());
  // An emitter's attribute set takes some kilobytes of text: room reserved for
  // them spares moving the text as it grows, and room never written is never
  // touched. Past 256 MiB the text grows as it is written.
  size_t emitters = 0;
  for (const IEffectInterface* effect : manager->Effects)
    if (const auto* emitterEffect = dynamic_cast<const CPSEffect*>(effect))
      emitters += emitterEffect->GetEmitters().size();
  constexpr size_t kMostReserved = size_t{256} << 20;
  buffer->reserve(std::min(kMostReserved, 4096 + std::min(emitters, kMostReserved / 16384) * 16384));
  const orvane::io::IXMLWriterPtr writer = files->createXMLWriter(buffer);
  const std::string folder = files->getFileDir(path);
  writer->writeXMLHeader();
  writer->writeLineBreak();
  const std::wstring major = std::to_wstring(CEffectsManager::kCurrentVersion >> 16);
  const std::wstring minor = std::to_wstring(CEffectsManager::kCurrentVersion & 0xFFFF);
  writer->writeElement(L"CindelEffectsEditor", false, L"major_version", major.c_str(), L"minor_version",
                       minor.c_str());
  writer->writeLineBreak();
  writer->writeClosingTag(L"CindelEffectsEditor");
  writer->writeLineBreak();
  writer->writeLineBreak();
  WriteTreeItem(tree, tree.GetRootItem(), writer, folder);

  if (!platform::files::ReplaceFile(SystemFilePath(projectPath), buffer->getData(), buffer->getSize())) {
    manager->SetProjectPath(previousPath);
    EditorLogError(wxString::Format("Save Effects: Cannot create file \"%s\"", projectPath));
    return false;
  }
  manager->TakeSnapshot();
  return true;
}

void CEffectsProjectXml::WriteTreeItem(const IEffectsProjectTree& tree, const wxTreeItemId& item,
                                       const orvane::io::IXMLWriterPtr& writer, const std::string& folder) {
  // Siblings one after the other, children one level deeper: the depth of
  // the calls is the depth of the tree, not the number of items.
  for (wxTreeItemId at = item; at.IsOk(); at = tree.GetNextSibling(at)) {
    const CEffectTreeItemData* data = tree.GetItemData(at);
    if (data != nullptr && data->IsEffect()) {
      if (const auto* effect = dynamic_cast<const CPSEffect*>(data->GetEffect()))
        CEffectsManagerCQE::GetSingleton()->WriteEffectXml(writer, effect, folder);
    }
    const bool filter = data != nullptr && data->IsFilter();
    if (filter) {
      const std::wstring label = orvane::io::utf8ToUtf16(tree.GetItemText(at).utf8_string());
      writer->writeElement(L"filter", false, L"name", label.c_str());
      writer->writeLineBreak();
    }
    WriteTreeItem(tree, tree.GetFirstChild(at), writer, folder);
    if (filter) {
      writer->writeClosingTag(L"filter");
      writer->writeLineBreak();
      writer->writeLineBreak();
    }
  }
}

int32_t CEffectsProjectXml::LoadProjectXml(const char* path, IEffectsProjectTree& tree) {
  CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  CEditorFileSystem* files = GetEditorFileSystem();
  if (path == nullptr || manager == nullptr || files == nullptr) return 1;
  const wxString projectPath = wxString::FromUTF8(path);
  manager->SetProjectPath(projectPath);
  const boost::intrusive_ptr<orvane::io::IXMLReader> reader = files->createXMLReader(SystemFilePath(projectPath).c_str());
  if (!reader) return 1;

  bool anyElement = false;
  while (reader->read()) {
    if (reader->getNodeType() != orvane::io::EXN_ELEMENT) continue;
    anyElement = true;
    // By position, as files have always been read: swapped attributes swap the numbers.
    const uint32_t major = static_cast<uint32_t>(reader->getAttributeValueAsInt(0));
    const uint32_t minor = static_cast<uint32_t>(reader->getAttributeValueAsInt(1));
    const int32_t version = static_cast<int32_t>((major << 16) | minor);
    const wchar_t* name = reader->getNodeName();
    if (name == nullptr || std::wcscmp(name, L"CindelEffectsEditor") != 0 || version <= kEffectsProjectOldestRefused) {
      EditorLogError("Can't load older version. Use Convert.");
      return 1;
    }
    manager->SetVersion(version);
    break;
  }
  if (!anyElement) return 0;

  // Relative references inside the emitters resolve against the project's folder.
  // A file system that was never given a working directory works in the process's.
  std::string workingDirectory = files->getWorkingDirectory();
  if (workingDirectory.empty()) workingDirectory = platform::files::GetCurrentDirectory();
  files->changeWorkingDirectoryTo(files->getFileDir(SystemFilePath(projectPath).c_str()).c_str());
  wxTreeItemId parent = tree.GetRootItem();
  while (reader->read()) {
    if (EffectsProjectNodeIs(reader, orvane::io::EXN_ELEMENT, L"effect")) {
      manager->ReadEffectXml(reader)->SetTreeParent(parent);
    } else if (EffectsProjectNodeIs(reader, orvane::io::EXN_ELEMENT, L"filter")) {
      const wchar_t* label = reader->getAttributeValueSafe(L"name");
      const wxTreeItemId filter = tree.AppendFilter(parent, wxString::FromUTF8(orvane::io::utf16ToUtf8(label)));
      if (filter.IsOk()) parent = filter;
    } else if (EffectsProjectNodeIs(reader, orvane::io::EXN_ELEMENT_END, L"filter")) {
      // A closing tag without its filter keeps the root.
      if (parent != tree.GetRootItem()) parent = tree.GetItemParent(parent);
    }
  }
  files->changeWorkingDirectoryTo(workingDirectory.c_str());
  return 0;
}
