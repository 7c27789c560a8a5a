// The scene manager's XML scene file: the root's attributes and, nested, one
// element per node with its type name, its attributes and the caller's own
// data. Both directions walk the nesting with a stack of their own, so a
// deep graph or file needs no deep call stack.
#include <cwchar>
#include <string>
#include <vector>

#include "orvane/core/orvaneString.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/IXMLWriter.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"

namespace orvane::scene {

namespace {

constexpr const wchar_t* kSceneFileAttributesElement = L"attributes";
constexpr const wchar_t* kSceneFileMaterialsElement = L"materials";
constexpr const wchar_t* kSceneFileUserDataElement = L"userData";

bool isSceneFileElement(const wchar_t* name, const wchar_t* expected) {
  return name && std::wcscmp(name, expected) == 0;
}

// Passes the writes on to the file and remembers whether one fell short: the
// XML writer itself reports nothing.
class CSceneFileWriteCheck : public io::IWriteFile {
 public:
  explicit CSceneFileWriteCheck(io::IWriteFilePtr file) : mFile(std::move(file)) {}
  s32 write(const void* buffer, u32 size) override {
    const s32 written = mFile->write(buffer, size);
    if (written < 0 || u32(written) != size) mFailed = true;
    return written;
  }
  void flush() override { mFile->flush(); }
  bool seek(s32 position, bool relative) override { return mFile->seek(position, relative); }
  s32 getPos() const override { return mFile->getPos(); }
  const char* getFileName() const override { return mFile->getFileName(); }
  const char* getFullPath() const override { return mFile->getFullPath(); }
  bool failed() const { return mFailed; }

 private:
  io::IWriteFilePtr mFile;
  bool mFailed = false;
};

}  // namespace

bool CSceneManager::saveScene(const io::IWriteFilePtr& file, ISceneUserDataCallback* userData) {
  if (!file || !FileSystem) return false;
  const boost::intrusive_ptr<CSceneFileWriteCheck> checked = new CSceneFileWriteCheck(file);
  io::IXMLWriterPtr writer = FileSystem->createXMLWriter(io::IWriteFilePtr(checked));
  if (!writer) return false;
  writer->writeXMLHeader();

  const auto newAttributes = [&] {
    return FileSystem->createEmptyAttributes(CurrentDriver ? CurrentDriver->getTextureManager() : nullptr);
  };
  // Opens the node's element and writes everything before its children.
  const auto open = [&](ISceneNode* node) {
    if (node == Root.get()) {
      writer->writeElement(SceneElementName);
    } else {
      const char* typeName = getTypeName(node->getType());
      const core::stringw type = core::widen(typeName ? typeName : "");
      writer->writeElement(NodeElementName, false, TypeAttributeName, type.c_str());
    }
    writer->writeLineBreak();
    writer->writeLineBreak();

    const boost::intrusive_ptr<io::CAttributes> attributes = newAttributes();
    node->serializeAttributes(attributes.get());
    if (attributes->getAttributeCount() > 0) {
      io::CXMLAttributesWriter(writer, false, kSceneFileAttributesElement).write(attributes.get());
      writer->writeLineBreak();
    }
    if (node->getMaterialCount() != 0 && CurrentDriver) {
      writer->writeElement(kSceneFileMaterialsElement);
      writer->writeLineBreak();
      writer->writeClosingTag(kSceneFileMaterialsElement);
      writer->writeLineBreak();
    }
    if (userData) {
      if (const boost::intrusive_ptr<io::CAttributes> data = userData->getUserData(node)) {
        writer->writeLineBreak();
        writer->writeElement(kSceneFileUserDataElement);
        writer->writeLineBreak();
        io::CXMLAttributesWriter(writer, false, kSceneFileAttributesElement).write(data.get());
        writer->writeClosingTag(kSceneFileUserDataElement);
        writer->writeLineBreak();
        writer->writeLineBreak();
      }
    }
  };
  const auto close = [&](ISceneNode* node) {
    writer->writeClosingTag(node == Root.get() ? SceneElementName : NodeElementName);
    writer->writeLineBreak();
    writer->writeLineBreak();
  };

  struct SOpenNode {
    ISceneNodePtr Node;
    ISceneNode::ChildList::iterator Next;
  };
  if (!Root || Root->isDebugObject()) return !checked->failed();
  std::vector<SOpenNode> openNodes;
  open(Root.get());
  openNodes.push_back({Root, Root->getChildren().begin()});
  while (!openNodes.empty()) {
    SOpenNode& top = openNodes.back();
    if (top.Next == top.Node->getChildren().end()) {
      close(top.Node.get());
      openNodes.pop_back();
      continue;
    }
    ISceneNode* child = &*top.Next++;
    if (child->isDebugObject()) continue;
    open(child);
    openNodes.push_back({ISceneNodePtr(child), child->getChildren().begin()});
  }
  // The writer keeps the last bytes until it goes.
  writer = nullptr;
  return !checked->failed();
}

bool CSceneManager::saveScene(const char* fileName, ISceneUserDataCallback* userData) {
  if (!fileName || !FileSystem) return false;
  // The old file stays whole until the new one is complete.
  const io::CMemoryWriteFilePtr memory = new io::CMemoryWriteFile(1 << 16);
  if (!saveScene(io::IWriteFilePtr(memory), userData)) return false;
  const std::string path = FileSystem->getAbsolutePath(fileName);
  return platform::files::ReplaceFile(path, memory->getData(), memory->getSize());
}

bool CSceneManager::loadScene(const io::IReadFilePtr& file, ISceneUserDataCallback* userData) {
  if (!file) {
    os::log("Unable to open scene file", ELL_ERROR);
    return false;
  }
  const boost::intrusive_ptr<io::IXMLReader> reader =
      FileSystem ? FileSystem->createXMLReader(file) : nullptr;
  if (!reader) {
    os::logWithHint("Scene is not a valid XML file", file->getFileName(), ELL_ERROR);
    return false;
  }
  const auto newAttributes = [&] {
    return FileSystem->createEmptyAttributes(CurrentDriver ? CurrentDriver->getTextureManager() : nullptr);
  };
  // Reads an "attributes" element the reader stands on into a fresh set.
  const auto readAttributes = [&] {
    const boost::intrusive_ptr<io::CAttributes> attributes = newAttributes();
    io::CXMLAttributesReader(reader, true, kSceneFileAttributesElement).read(attributes.get());
    return attributes;
  };

  // The open scene and node elements, innermost last, each with its node
  // (null when the element makes none). Outside them the document is read
  // as the content of an element without a node.
  std::vector<ISceneNodePtr> open;
  const auto finish = [&](const ISceneNodePtr& node) {
    if (node && userData) userData->onNodeLoaded(node.get());
  };
  bool reading = true;
  while (reading && (reading = reader->read())) {
    const io::EXML_NODE type = reader->getNodeType();
    const wchar_t* name = reader->getNodeName();
    ISceneNode* node = open.empty() ? nullptr : open.back().get();
    if (type == io::EXN_ELEMENT_END) {
      if (!open.empty() &&
          (isSceneFileElement(name, NodeElementName) || isSceneFileElement(name, SceneElementName))) {
        const ISceneNodePtr done = std::move(open.back());
        open.pop_back();
        finish(done);
      }
      continue;
    }
    if (type != io::EXN_ELEMENT) continue;

    if (isSceneFileElement(name, kSceneFileAttributesElement)) {
      const boost::intrusive_ptr<io::CAttributes> attributes = readAttributes();
      if (node) node->deserializeAttributes(attributes.get());
    } else if (isSceneFileElement(name, kSceneFileMaterialsElement) ||
               isSceneFileElement(name, kSceneFileUserDataElement)) {
      // Material content is not carried: its sets are read and dropped.
      const bool user = isSceneFileElement(name, kSceneFileUserDataElement);
      const wchar_t* element = user ? kSceneFileUserDataElement : kSceneFileMaterialsElement;
      while ((reading = reader->read())) {
        if (reader->getNodeType() == io::EXN_ELEMENT_END &&
            isSceneFileElement(reader->getNodeName(), element))
          break;
        if (reader->getNodeType() != io::EXN_ELEMENT ||
            !isSceneFileElement(reader->getNodeName(), kSceneFileAttributesElement))
          continue;
        const boost::intrusive_ptr<io::CAttributes> attributes = readAttributes();
        if (user && node && userData) userData->onUserDataRead(node, attributes.get());
      }
    } else if (isSceneFileElement(name, SceneElementName)) {
      // The root's element only outside every other; a nested one makes
      // nothing and its content is read over.
      open.push_back(open.empty() ? Root : nullptr);
    } else if (isSceneFileElement(name, NodeElementName)) {
      ISceneNodePtr child;
      if (node) {
        const std::string typeName = core::narrow(reader->getAttributeValueSafe(TypeAttributeName));
        child = addSceneNode(typeName.c_str(), node);
        if (!child)
          os::logWithHint("Could not create scene node of unknown type", typeName.c_str(), ELL_INFORMATION);
      }
      open.push_back(std::move(child));
    } else {
      os::logWithHint("Found unknown element in lanthorn scene file", core::narrow(name ? name : L"").c_str(),
                      ELL_INFORMATION);
    }
  }
  // A truncated file: the nodes reached stay and hear that they are loaded,
  // the innermost first.
  while (!open.empty()) {
    const ISceneNodePtr done = std::move(open.back());
    open.pop_back();
    finish(done);
  }
  return true;
}

bool CSceneManager::loadScene(const char* fileName, ISceneUserDataCallback* userData) {
  io::IReadFilePtr file = FileSystem && fileName ? FileSystem->createAndOpenFile(fileName) : nullptr;
  if (!file) {
    os::logWithHint("Unable to open scene file", fileName ? fileName : "", ELL_ERROR);
    return false;
  }
  return loadScene(file, userData);
}

}  // namespace orvane::scene
