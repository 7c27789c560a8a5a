// The scene manager's XML scene file: the bytes of an empty scene, round
// trips of nodes and user data, what is left out (debug subtrees, the
// manager's ambient light), factories, the messages of bad files, truncated
// files, deep chains on a small stack and saving over an existing file.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <pugixml.hpp>

#include "logCapture.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CMemoryWriteFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace orvane::scene {
namespace {

using lanthorn::test::ScopedTempDir;

// The saved bytes as text: UTF-16LE code units narrowed (the files here are
// ASCII), the byte-order mark left out and checked apart.
std::string sceneFileText(const std::vector<u8>& bytes) {
  // Starting at 2 skips the byte-order mark, and the test on i + 1 keeps a stray odd byte at the
  // end from being read as half a unit. The low byte comes first: 3C 00 becomes '<'.
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += char(bytes[i] | bytes[i + 1] << 8);
  return text;
}

// The encoding is stated, so a file in another one fails here instead of being detected and
// accepted.
bool parsesAsXML(const std::vector<u8>& bytes) {
  pugi::xml_document document;
  return document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf16_le);
}

// Records what the load tells, and gives each node named in UserData a set
// with one string "Tag".
class CRecordingCallback : public ISceneUserDataCallback {
 public:
  // The name is read at the moment of the call, so the recorded lists also show that a node's
  // saved attributes were applied before the callback was told.
  void onNodeLoaded(ISceneNode* node) override { Loaded.push_back(node->getName()); }
  void onUserDataRead(ISceneNode* node, io::CAttributes* data) override {
    Read.push_back(std::string(node->getName()) + "=" + data->getAttributeAsString("Tag"));
  }
  boost::intrusive_ptr<io::CAttributes> getUserData(ISceneNode* node) override {
    // Counts each ask, including those answered with null, so a test can tell how many nodes the
    // save visited. Null means that the node has no user data; of several entries with one name
    // the first is used.
    ++Asked;
    for (const auto& [name, tag] : UserData) {
      if (node->getName() != name) continue;
      boost::intrusive_ptr<io::CAttributes> set = new io::CAttributes;
      set->addString("Tag", tag.c_str());
      return set;
    }
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> UserData;
  std::vector<std::string> Loaded;
  std::vector<std::string> Read;
  int Asked = 0;
};

// An empty node of the second factory's making.
class CSecondFactoryNode : public CEmptySceneNode {
 public:
  // The id 42 marks a node as freshly made. Reading the saved attributes replaces it, which the
  // factory test sees by comparing ids.
  CSecondFactoryNode(ISceneNode* parent) : CEmptySceneNode(42, parent) {}
};

// Makes "empty" nodes of its own class.
class CSecondEmptyFactory : public ISceneNodeFactory {
 public:
  ISceneNodePtr createNodeByName(const char* typeName, ISceneNode* parent) override {
    if (std::string(typeName) != "empty") return nullptr;
    return new CSecondFactoryNode(parent);
  }
  // Scene files name their node types in text, so loading works through createNodeByName, and this
  // lookup by number can refuse everything.
  ISceneNodePtr createNode(u32, ISceneNode*) override { return nullptr; }
  u32 getTypeCount() const override { return 1; }
  u32 getTypeAt(u32) const override { return ESNT_EMPTY; }
  const char* getTypeName(u32 type) const override { return type == ESNT_EMPTY ? "empty" : nullptr; }
  const char* getTypeNameAt(u32) const override { return "empty"; }
};

// Takes no byte: a full disk.
class CFullWriteFile : public io::IWriteFile {
 public:
  // Zero bytes taken is the only sign of failure, as seek still succeeds. The save has to compare
  // what was written with what it asked for to notice.
  s32 write(const void*, u32) override { return 0; }
  bool seek(s32, bool) override { return true; }
  s32 getPos() const override { return 0; }
  const char* getFileName() const override { return "full"; }
};

// An empty node that says it has one material and counts the asks for it.
class CMaterialProbeNode : public CEmptySceneNode {
 public:
  explicit CMaterialProbeNode(ISceneNode* parent) : CEmptySceneNode(-1, parent) {}
  u32 getType() const override { return MakeNodeType('m', 'p', 'r', 'b'); }
  u32 getMaterialCount() const override { return 1; }
  // The count of 1 makes the save write a materials element, and the null answer leaves that
  // element empty. The counter shows whether loading asks for the material as well.
  boost::intrusive_ptr<video::CMaterial> getMaterial(u32) override {
    ++MaterialAsks;
    return nullptr;
  }
  int MaterialAsks = 0;
};

class CMaterialProbeFactory : public ISceneNodeFactory {
 public:
  ISceneNodePtr createNodeByName(const char* typeName, ISceneNode* parent) override {
    if (std::string(typeName) != "material probe") return nullptr;
    return new CMaterialProbeNode(parent);
  }
  ISceneNodePtr createNode(u32, ISceneNode*) override { return nullptr; }
  u32 getTypeCount() const override { return 1; }
  u32 getTypeAt(u32) const override { return MakeNodeType('m', 'p', 'r', 'b'); }
  // Has to know the same number that the probe node's getType answers, since it gives null for any
  // other and the saved type attribute needs the name.
  const char* getTypeName(u32 type) const override {
    return type == MakeNodeType('m', 'p', 'r', 'b') ? "material probe" : nullptr;
  }
  const char* getTypeNameAt(u32) const override { return "material probe"; }
};

// A file system that has no XML reader for any file.
class CNoXMLFileSystem : public io::CTbxFileSystem {
 public:
  // Refusing here, before any content is looked at, brings the load to its message about files
  // that are not valid XML, whatever bytes the file holds.
  boost::intrusive_ptr<io::IXMLReader> createXMLReader(const io::IReadFilePtr&) override { return nullptr; }
};

class SceneFileTest : public testing::Test {
 protected:
  // These managers have no culler and no driver. A test that needs a materials element in the file
  // must build its own manager with a driver.
  CSceneManagerPtr makeManager() { return new CSceneManager(nullptr, nullptr, mFileSystem.get()); }

  // Every save made through here is also checked for success and for being well-formed XML. The
  // checks are EXPECT and not ASSERT because an ASSERT returns without a value, which a function
  // with a result can't do.
  std::vector<u8> save(CSceneManager& manager, ISceneUserDataCallback* callback = nullptr) {
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    EXPECT_TRUE(manager.saveScene(io::IWriteFilePtr(file), callback));
    const u8* data = file->getData();
    // Copied out because the buffer belongs to the memory file, which is released when this
    // function returns.
    std::vector<u8> bytes(data, data + file->getSize());
    EXPECT_TRUE(parsesAsXML(bytes)) << sceneFileText(bytes);
    return bytes;
  }
  io::IReadFilePtr asFile(const std::vector<u8>& bytes, const char* name = "scene.xml") {
    // Callers pass temporaries, as in asFile(utf16File(text)), so the bytes go into an array of
    // their own that outlives the vector.
    u8* copy = new u8[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return mFileSystem->createMemoryReadFile(copy, u32(bytes.size()), name, true);
  }
  // A null parent puts the node directly under the root. The tests tell nodes apart by the name
  // given here.
  static ISceneNodePtr addEmpty(CSceneManager& manager, ISceneNode* parent, const char* name) {
    ISceneNodePtr node = manager.addSceneNode("empty", parent);
    node->setName(name);
    return node;
  }
  // Lists direct children only, in their order in the tree, so a comparison checks the order as
  // well as the names.
  static std::vector<std::string> childNames(ISceneNode* node) {
    std::vector<std::string> names;
    for (ISceneNode& child : node->getChildren()) names.push_back(child.getName());
    return names;
  }

  tbx::Fs mFs;
  ScopedTempDir mDir{"lanthorn-scene-file"};
  boost::intrusive_ptr<io::CTbxFileSystem> mFileSystem = new io::CTbxFileSystem;
};

TEST_F(SceneFileTest, AnEmptySceneIsTheHeaderAndTheRootsAttributes) {
  CSceneManagerPtr manager = makeManager();
  const std::vector<u8> bytes = save(*manager);
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the little-endian byte-order mark. It is checked here because sceneFileText skips the
  // first two bytes unseen.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  const std::string text = sceneFileText(bytes);
  const std::string start = "<?xml version=\"1.0\"?>\r\n<lan_scene>\r\n\r\n\t<attributes>\r\n";
  // Only the beginning and the end are compared byte for byte. The root's attributes in between
  // are not pinned down here.
  EXPECT_EQ(text.substr(0, start.size()), start) << text;
  // The attributes element ends its own line; one line break follows it.
  const std::string end = "</attributes>\r\n\r\n</lan_scene>\r\n\r\n";
  // A text shorter than the expected end would make the unsigned subtraction below wrap round and
  // substr throw, so the test stops here instead.
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  EXPECT_EQ(text.find("<node"), std::string::npos);
  EXPECT_EQ(text.find("AmbientLight"), std::string::npos);

  // Loading it back: the root takes the saved attributes, nothing else moves.
  CSceneManagerPtr other = makeManager();
  // This node is there before the load and must still be there after it: loading adds to a scene
  // and doesn't clear it.
  ISceneNodePtr kept = addEmpty(*other, nullptr, "kept");
  other->getRootSceneNode()->setName("other root");
  // The file holds no ambient light, so these values have to survive the load. They are exact in
  // binary, which lets the checks below use plain equality.
  other->setAmbientLight(video::SColorf(0.5f, 0.25f, 0.125f, 1.f));
  ASSERT_TRUE(other->loadScene(asFile(bytes)));
  EXPECT_STREQ(other->getRootSceneNode()->getName(), manager->getRootSceneNode()->getName());
  EXPECT_EQ(childNames(other->getRootSceneNode()), std::vector<std::string>{"kept"});
  EXPECT_EQ(other->getAmbientLight().r, 0.5f);
  EXPECT_EQ(other->getAmbientLight().b, 0.125f);
}

TEST_F(SceneFileTest, NodesUserDataAndTheLoadOrderRoundTrip) {
  CSceneManagerPtr manager = makeManager();
  ISceneNodePtr a = addEmpty(*manager, nullptr, "a");
  a->setPosition(core::vector3df(1, 2, 3));
  addEmpty(*manager, a.get(), "a1");
  addEmpty(*manager, a.get(), "a2");
  ISceneNodePtr debug = addEmpty(*manager, nullptr, "debug");
  // Only the parent is flagged. Its child "under debug" carries no flag of its own and is left out
  // because it hangs below a debug node.
  debug->setIsDebugObject(true);
  addEmpty(*manager, debug.get(), "under debug");
  addEmpty(*manager, nullptr, "b");
  manager->getRootSceneNode()->setName("root");

  CRecordingCallback saving;
  saving.UserData = {{"a1", "first"}, {"root", "top"}};
  const std::vector<u8> bytes = save(*manager, &saving);
  // The tree has seven nodes with its root. The debug node and its child are not even asked for
  // user data, which leaves five.
  EXPECT_EQ(saving.Asked, 5) << "root, a, a1, a2, b";
  const std::string text = sceneFileText(bytes);
  // The search covers the whole text, so it catches both names at once, "debug" and "under debug".
  EXPECT_EQ(text.find("debug"), std::string::npos) << "the debug node and its subtree";
  EXPECT_NE(text.find("<node type=\"empty\">"), std::string::npos);
  EXPECT_NE(text.find("<userData>"), std::string::npos);

  CSceneManagerPtr loaded = makeManager();
  CRecordingCallback loading;
  ASSERT_TRUE(loaded->loadScene(asFile(bytes), &loading));
  ISceneNode* root = loaded->getRootSceneNode();
  EXPECT_STREQ(root->getName(), "root");
  // Must be an ASSERT, since front() below needs at least one child.
  ASSERT_EQ(childNames(root), (std::vector<std::string>{"a", "b"}));
  ISceneNode& loadedA = root->getChildren().front();
  EXPECT_EQ(loadedA.getPosition(), core::vector3df(1, 2, 3));
  EXPECT_EQ(childNames(&loadedA), (std::vector<std::string>{"a1", "a2"}));
  // A node is told as loaded only once its children are, so a1 and a2 come before a, and the root
  // comes last. User data arrives on the way down instead, so the root's is read before that of
  // a1.
  EXPECT_EQ(loading.Loaded, (std::vector<std::string>{"a1", "a2", "a", "b", "root"}));
  EXPECT_EQ(loading.Read, (std::vector<std::string>{"root=top", "a1=first"}));

  // A second load adds the nodes again.
  ASSERT_TRUE(loaded->loadScene(asFile(bytes)));
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST_F(SceneFileTest, ANodeWithMaterialsSavesAnEmptyMaterialsElementThatLoadingReadsOver) {
  // The materials element is written only when the manager has a driver, and the null driver is
  // enough for that.
  boost::intrusive_ptr<video::CNullDriver> driver = new video::CNullDriver(nullptr);
  CSceneManagerPtr manager = new CSceneManager(nullptr, driver.get(), mFileSystem.get());
  manager->addSceneNodeFactory(new CMaterialProbeFactory);
  ISceneNodePtr probe = manager->addSceneNode("material probe");
  probe->setName("probe");
  const std::string text = sceneFileText(save(*manager));
  EXPECT_NE(text.find("<node type=\"material probe\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<materials>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("</materials>\r\n"), std::string::npos) << text;
  // The first and the last match being the same means that the element occurs exactly once, so the
  // root wrote none.
  EXPECT_EQ(text.find("<materials>"), text.rfind("<materials>")) << "only the probe has materials";

  CSceneManagerPtr loaded = new CSceneManager(nullptr, driver.get(), mFileSystem.get());
  // The factory has to be added before the load. Without it "material probe" would be an unknown
  // type, and the node would be read over.
  loaded->addSceneNodeFactory(new CMaterialProbeFactory);
  ASSERT_TRUE(loaded->loadScene(asFile(save(*manager))));
  // The raw pointer outlives the temporary it is taken from because the node stays in the loaded
  // scene's tree.
  auto* loadedProbe = dynamic_cast<CMaterialProbeNode*>(loaded->findNodeByName("probe").get());
  ASSERT_NE(loadedProbe, nullptr);
  EXPECT_EQ(loadedProbe->MaterialAsks, 0);

  // Without a current driver no materials element is written.
  CSceneManagerPtr headless = makeManager();
  headless->addSceneNodeFactory(new CMaterialProbeFactory);
  headless->addSceneNode("material probe");
  EXPECT_EQ(sceneFileText(save(*headless)).find("<materials>"), std::string::npos);
}

TEST_F(SceneFileTest, TheFactoryAddedLastMakesTheNodes) {
  CSceneManagerPtr manager = makeManager();
  addEmpty(*manager, nullptr, "made");
  const std::vector<u8> bytes = save(*manager);
  CSceneManagerPtr loaded = makeManager();
  // The manager can make "empty" nodes without this factory, as addEmpty above shows, so two
  // makers now know the name. The class of the node made tells which one was asked first.
  loaded->addSceneNodeFactory(new CSecondEmptyFactory);
  ASSERT_TRUE(loaded->loadScene(asFile(bytes)));
  ASSERT_EQ(childNames(loaded->getRootSceneNode()), std::vector<std::string>{"made"});
  ISceneNode& made = loaded->getRootSceneNode()->getChildren().front();
  EXPECT_NE(dynamic_cast<CSecondFactoryNode*>(&made), nullptr);
  EXPECT_EQ(made.getID(), manager->findNodeByName("made")->getID())
      << "the saved attributes were read into it";
}

// The reverse of sceneFileText, for ASCII only: after the byte-order mark each character becomes
// its own byte and a zero, so 'A' is written as 41 00.
std::vector<u8> utf16File(const std::string& text) {
  std::vector<u8> bytes = {0xFF, 0xFE};
  for (char c : text) {
    bytes.push_back(u8(c));
    bytes.push_back(0);
  }
  return bytes;
}

TEST_F(SceneFileTest, UnknownTypesAndElementsAreLoggedAndReadOver) {
  // The text holds four things that must make no node: an unknown type, whose known "empty" child
  // goes with it, an unknown element, a scene element nested in a node, and a node after the
  // closing scene tag. Only "fine" is to be made.
  const std::string text =
      "<?xml version=\"1.0\"?>\r\n<lan_scene>\r\n"
      "<node type=\"teapot\"><attributes><string name=\"Name\" value=\"pot\"/></attributes>"
      "<node type=\"empty\"><attributes><string name=\"Name\" value=\"inside pot\"/></attributes></node>"
      "</node>"
      "<gadget/>"
      "<node type=\"empty\"><attributes><string name=\"Name\" value=\"fine\"/></attributes>"
      "<lan_scene><attributes><string name=\"Name\" value=\"nested scene\"/></attributes></lan_scene>"
      "</node>"
      "</lan_scene>\r\n"
      "<node type=\"empty\"><attributes><string name=\"Name\" value=\"outside\"/></attributes></node>\r\n";
  // The capture has to exist before the load, or the messages counted below would be missed.
  test::LogCapture log;
  CSceneManagerPtr manager = makeManager();
  manager->getRootSceneNode()->setName("root");
  CRecordingCallback callback;
  ASSERT_TRUE(manager->loadScene(asFile(utf16File(text)), &callback));
  EXPECT_EQ(childNames(manager->getRootSceneNode()), std::vector<std::string>{"fine"});
  EXPECT_STREQ(manager->getRootSceneNode()->getName(), "root") << "a nested scene element makes nothing";
  EXPECT_EQ(log.count("Could not create scene node of unknown type", "teapot", ELL_INFORMATION), 1);
  EXPECT_EQ(log.count("Found unknown element in lanthorn scene file", "gadget", ELL_INFORMATION), 1);
  // What was read over is not told to the callback either. The root is still told last, although
  // this file gives it no attributes.
  EXPECT_EQ(callback.Loaded, (std::vector<std::string>{"fine", "root"}));
}

TEST_F(SceneFileTest, MissingAndNonXMLFilesAreRefusedWithTheirMessages) {
  test::LogCapture log;
  CSceneManagerPtr manager = makeManager();
  EXPECT_FALSE(manager->loadScene(io::IReadFilePtr()));
  // A null file has no name to report, so only the message is looked for. The load by name below
  // must give the missing path as well.
  EXPECT_EQ(log.count("Unable to open scene file", ELL_ERROR), 1);
  EXPECT_FALSE(manager->loadScene((mDir.path() / "missing.xml").string().c_str()));
  EXPECT_EQ(log.count("Unable to open scene file", (mDir.path() / "missing.xml").string(), ELL_ERROR), 1);

  boost::intrusive_ptr<CNoXMLFileSystem> noXML = new CNoXMLFileSystem;
  CSceneManagerPtr refusing = new CSceneManager(nullptr, nullptr, noXML.get());
  // The content plays no part, as this file system gives no reader for any file. The name is
  // passed so that it can be found in the message.
  EXPECT_FALSE(refusing->loadScene(asFile({'n', 'o'}, "plain.txt")));
  EXPECT_EQ(log.count("Scene is not a valid XML file", "plain.txt", ELL_ERROR), 1);
  EXPECT_FALSE(manager->saveScene(io::IWriteFilePtr()));
  EXPECT_FALSE(manager->saveScene(io::IWriteFilePtr(new CFullWriteFile))) << "the writes failed";
}

TEST_F(SceneFileTest, ATruncatedFileKeepsTheNodesReached) {
  CSceneManagerPtr manager = makeManager();
  addEmpty(*manager, nullptr, "first");
  ISceneNodePtr second = addEmpty(*manager, nullptr, "second");
  addEmpty(*manager, second.get(), "deep");
  addEmpty(*manager, nullptr, "third");
  std::vector<u8> bytes = save(*manager);
  const std::string text = sceneFileText(bytes);
  // Cut right after the deepest node's attributes.
  const size_t cut = text.find("</attributes>", text.find("\"deep\"")) + std::strlen("</attributes>");
  // Turns a length in characters into one in bytes: two for the byte-order mark and two for each
  // character, so a cut at 100 keeps 202 bytes.
  bytes.resize(2 + 2 * cut);

  CSceneManagerPtr loaded = makeManager();
  CRecordingCallback callback;
  // A file that ends early still counts as loaded. The node "third" comes after the cut and so
  // doesn't appear.
  ASSERT_TRUE(loaded->loadScene(asFile(bytes), &callback));
  EXPECT_EQ(childNames(loaded->getRootSceneNode()), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(loaded->findNodeByName("deep"));
  // The four are "first", "deep", "second" and the root. The last three are told although their
  // end tags were cut off, and "deep" still comes ahead of its parent.
  EXPECT_EQ(callback.Loaded.size(), 4u);
  EXPECT_EQ(callback.Loaded.front(), "first");
  EXPECT_EQ(callback.Loaded[1], "deep");
}

// Runs the work on a thread with a 64 KiB stack.
void onSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The size has to be set before the thread is created, because a running thread's stack can't be
  // changed through the attributes.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  // The work travels through a void pointer, so it is copied to the heap, and the thread deletes
  // the copy when it has run.
  auto* job = new std::function<void()>(work);
  // A failed start returns from here, so the join below is never tried on a thread that doesn't
  // exist.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  auto* f = static_cast<std::function<void()>*>(argument);
                  (*f)();
                  delete f;
                  return nullptr;
                },
                job),
            0);
  // Waiting here lets the callers' lambdas capture locals by reference, and their results can be
  // read as soon as this function returns.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Every nesting level indents each line by one more tab, so a chain's file
// grows with the square of its depth: a thousand levels make some 30 MB.
TEST_F(SceneFileTest, ADeepChainSavesAndLoadsOnASmallStack) {
  // 64 KiB shared among 1000 levels leaves about 65 bytes for each, too little for a recursive
  // call per level. Saving and loading must therefore walk the tree without recursing.
  constexpr int kDepth = 1000;
  CSceneManagerPtr manager = makeManager();
  ISceneNode* parent = nullptr;
  // The first node goes under the root and every later one under the node before it, so after the
  // loop the parent is the deepest. The tree keeps the nodes alive behind the raw pointer.
  for (int i = 0; i < kDepth; ++i) parent = manager->addSceneNode("empty", parent).get();
  parent->setName("bottom");

  std::vector<u8> bytes;
  bool saved = false;
  // Only the save runs on the small stack. Building the chain and checking the result stay on the
  // test's own thread, where an ASSERT can end the test.
  onSmallStack([&] {
    io::CMemoryWriteFilePtr file = new io::CMemoryWriteFile;
    saved = manager->saveScene(io::IWriteFilePtr(file));
    bytes.assign(file->getData(), file->getData() + file->getSize());
  });
  ASSERT_TRUE(saved);

  CSceneManagerPtr loaded = makeManager();
  bool read = false;
  // Made outside the lambda, so that nothing but the load itself is put to the test on the small
  // stack.
  const io::IReadFilePtr file = asFile(bytes);
  onSmallStack([&] { read = loaded->loadScene(file); });
  ASSERT_TRUE(read);
  int depth = 0;
  ISceneNode* node = loaded->getRootSceneNode();
  // Goes down in a loop and counts the steps below the root, so the root itself is not part of the
  // 1000.
  while (!node->getChildren().empty()) {
    node = &node->getChildren().front();
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_STREQ(node->getName(), "bottom");
}

TEST_F(SceneFileTest, SavingByNameReplacesTheFileWholeOrLeavesItAlone) {
  CSceneManagerPtr manager = makeManager();
  addEmpty(*manager, nullptr, "saved");
  const std::string path = (mDir.path() / "level.xml").string();
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the save replaces it.
  std::ofstream(path) << "old content";
  ASSERT_TRUE(manager->saveScene(path.c_str()));
  // Binary mode keeps the byte-order mark and the two-byte units as they are on disk.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as the declaration of a function.
  const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(parsesAsXML(bytes));
  CSceneManagerPtr loaded = makeManager();
  ASSERT_TRUE(loaded->loadScene(path.c_str()));
  EXPECT_TRUE(loaded->findNodeByName("saved"));

  // A missing folder is not created on the way: the save fails.
  EXPECT_FALSE(manager->saveScene((mDir.path() / "no folder" / "level.xml").string().c_str()));
  // A folder in the file's place stays a folder.
  std::filesystem::create_directory(mDir.path() / "taken");
  EXPECT_FALSE(manager->saveScene((mDir.path() / "taken").string().c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(mDir.path() / "taken"));
}

}  // namespace
}  // namespace orvane::scene
