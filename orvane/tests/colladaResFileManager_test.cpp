// The resource-file manager: the container's members and switches, the
// version check, the cache, the preparation of a loaded document (effects in
// this and other documents, node bindings, particle systems, LOD groups) and
// the refusal of broken files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "orvane/io/CTbxReadFile.h"
#include "tbx/debugger/profiler.h"
#include "zipWriter.h"

namespace {

using namespace orvane;
using namespace orvane::test;
namespace format = lanthorn::test::bdae::format;
using lanthorn::test::BuildZip;
using lanthorn::test::ZipTestEntry;

// Cases hold these names as plain pointers, so the test turns them into strings before comparing:
// the text decides, not the address.
constexpr const char* kQuantized = "little_endian_quantized.bdae";
constexpr const char* kNotQuantized = "little_endian_not_quantized.bdae";

// The size comes from the file, and the rewind makes the result independent of where the read
// position stood. An empty file gives an empty string without a call to read. After a short read
// the zero bytes of the fresh string would remain at its end and make the caller's comparison
// fail.
std::string ReadWhole(const io::IReadFilePtr& file) {
  std::string bytes(static_cast<size_t>(file->getSize()), '\0');
  file->seek(0);
  if (!bytes.empty()) file->read(bytes.data(), static_cast<u32>(bytes.size()));
  return bytes;
}

// The name becomes the last part of the generated test's name, so it has to be unique in the table
// and made of letters and digits, without spaces or dashes.
struct MemberCase {
  const char* name;
  bool quantized, notQuantized, preferQuantized;
  const char* expected;  // the member opened, or null
};

class ArchiveMembers : public ColladaTest, public testing::WithParamInterface<MemberCase> {};

TEST_P(ArchiveMembers, OpenThePreferredMemberOrTheOther) {
  const MemberCase& c = GetParam();
  // These two members are in the archive whatever the case says. "Neither" is therefore an archive
  // with content in which both resource members are absent, not an empty archive.
  std::vector<ZipTestEntry> entries{{"version.nfo", "0,0,0,911", 0}, {"source.dae", "<COLLADA/>", 0}};
  // The plain member goes in before the packed one. When both exist and the quantized one is
  // preferred, a lookup that took the first suitable member would open the wrong one and the byte
  // comparison would show it.
  if (c.notQuantized) entries.push_back({kNotQuantized, "plain member bytes", 0});
  if (c.quantized) entries.push_back({kQuantized, "packed member bytes", 0});
  const std::string archive = BuildZip(entries);
  const std::string path = Write("members.bdae", archive);
  mManager->setPreferQuantized(c.preferQuantized);
  const auto [inner, position] = mManager->getReadFile(io::createReadFile(path.c_str()));
  // Without either member the answer is a null file. The position that comes with it is not
  // examined.
  if (!c.expected) {
    EXPECT_EQ(inner, nullptr);
    return;
  }
  ASSERT_TRUE(inner);
  const std::string bytes = std::string(c.expected) == kQuantized ? "packed member bytes" : "plain member bytes";
  EXPECT_EQ(ReadWhole(inner), bytes);
  // The position is the offset of the member's data inside the outer file, behind the zip's own
  // header for that member. The search can stand in for it because the member's bytes lie
  // unchanged in the archive and neither text occurs in a member name.
  EXPECT_EQ(position, archive.find(bytes));
}

// The preference is an order, not a filter: "OnlyQuantized" asks for the plain member and still
// gets the quantized one, and "OnlyNotQuantizedWhenQuantizedIsPreferred" is the same fallback the
// other way round. The switch decides the outcome just where both members exist.
INSTANTIATE_TEST_SUITE_P(
    Container, ArchiveMembers,
    testing::Values(MemberCase{"OnlyNotQuantized", false, true, false, kNotQuantized},
                    MemberCase{"OnlyNotQuantizedWhenQuantizedIsPreferred", false, true, true, kNotQuantized},
                    MemberCase{"BothNotQuantizedPreferred", true, true, false, kNotQuantized},
                    MemberCase{"BothQuantizedPreferred", true, true, true, kQuantized},
                    MemberCase{"OnlyQuantized", true, false, false, kQuantized},
                    MemberCase{"Neither", false, false, false, nullptr}),
    [](const testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

TEST_F(ColladaTest, ABareDocumentIsItsOwnInnerDocument) {
  const std::string path = Write("bare.bdae", bdae::DocumentWriter().finish());
  // Kept in a variable because the test compares identity: for a bare document getReadFile hands
  // back the very object it was given, with position 0, instead of opening a second one.
  io::IReadFilePtr file = io::createReadFile(path.c_str());
  const auto [inner, position] = mManager->getReadFile(file);
  EXPECT_EQ(inner, file);
  EXPECT_EQ(position, 0u);
  // Meeting a bare file does not change the mode by itself. That takes the automatic switch, which
  // the next test turns on.
  EXPECT_TRUE(mManager->getArchiveMode());
}

TEST_F(ColladaTest, AutoDisableArchiveModeSwitchesArchivesOffForGoodAtTheFirstBareFile) {
  const std::string bare = Write("bare.bdae", bdae::DocumentWriter().finish());
  const std::string zipped = Write("zipped.bdae", bdae::Archive(bdae::DocumentWriter().finish()));
  mManager->setAutoDisableArchiveMode(true);
  // The same file object is asked about twice, once before and once after the bare file. Only the
  // manager's mode differs between the two calls, so the changed answer must come from it.
  io::IReadFilePtr archive = io::createReadFile(zipped.c_str());
  EXPECT_NE(mManager->getReadFile(archive).first, archive);  // still an archive
  EXPECT_TRUE(mManager->getArchiveMode());
  mManager->getReadFile(io::createReadFile(bare.c_str()));
  EXPECT_FALSE(mManager->getArchiveMode());
  const auto [inner, position] = mManager->getReadFile(archive);
  EXPECT_EQ(inner, archive);
  EXPECT_EQ(position, 0u);
  // Taking the automatic switch back does not restore archive mode, and neither does another bare
  // file: the mode it has switched off stays off.
  mManager->setAutoDisableArchiveMode(false);
  mManager->getReadFile(io::createReadFile(bare.c_str()));
  EXPECT_FALSE(mManager->getArchiveMode());
}

// The version is a std::string and not a character pointer because one row ends in a zero byte,
// which has to count as content. That row passes the length 10 for nine visible characters and the
// zero.
struct VersionCase {
  const char* name;
  bool archive;
  bool versionFile;
  std::string version;      // the bytes of "version.nfo"
  std::string rootVersion;  // the document's own version; empty: no readable document
  int expected;
};

class VersionCheck : public ColladaTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, AnswersTheTablesValue) {
  const VersionCase& c = GetParam();
  // An empty rootVersion selects plain text in place of a document. The row that uses it also
  // lacks a version file, so the check has to turn to the inner document and finds nothing it can
  // read.
  const std::string inner = c.rootVersion.empty() ? std::string("not a resource file at all")
                                                  : bdae::DocumentWriter(c.rootVersion).finish();
  bdae::ArchiveOptions options;
  options.versionFile = c.versionFile;
  options.version = c.version;
  const std::string path = Write("checked.bdae", c.archive ? bdae::Archive(inner, options) : inner);
  EXPECT_EQ(mManager->checkVersion(path.c_str()), c.expected);
}

// The answers form a ladder. A bare document gives 2 whatever version it carries. In an archive a
// version file decides alone: 0 for the current text, 1 for other text, even if the document
// inside is current. Without a version file the document's root decides: 0 for the current
// version, 3 for another, 4 if it cannot be read. A zero after the text is accepted, a line break
// is not.
INSTANTIATE_TEST_SUITE_P(
    Container, VersionCheck,
    testing::Values(VersionCase{"Current", true, true, "0,0,0,911", "0,0,0,911", 0},
                    VersionCase{"CurrentWithAZeroAfterIt", true, true, std::string("0,0,0,911\0", 10), "0,0,0,911", 0},
                    VersionCase{"LineBreakAfterIt", true, true, "0,0,0,911\r\n", "0,0,0,911", 1},
                    VersionCase{"OtherVersion", true, true, "0,0,0,910", "0,0,0,911", 1},
                    VersionCase{"ShortVersionFile", true, true, "0,0,0,9", "0,0,0,911", 1},
                    VersionCase{"EmptyVersionFile", true, true, "", "0,0,0,911", 1},
                    VersionCase{"BareDocument", false, false, "", "0,0,0,911", 2},
                    VersionCase{"BareOldDocument", false, false, "", "0,0,0,900", 2},
                    VersionCase{"NoVersionFileCurrentRoot", true, false, "", "0,0,0,911", 0},
                    VersionCase{"NoVersionFileOtherRoot", true, false, "", "0,0,0,900", 3},
                    VersionCase{"NoVersionFileUnreadableDocument", true, false, "", "", 4}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST_F(ColladaTest, AFileOfFewerThanFourBytesIsNoArchive) {
  // These two letters begin a zip signature, but the signature is four bytes long. The file must
  // be judged by its length before the bytes are compared, and it then counts as a bare file,
  // hence the 2 below.
  const std::string path = Write("tiny.bdae", "PK");
  io::IReadFilePtr file = io::createReadFile(path.c_str());
  EXPECT_FALSE(io::CZipReader::isZipFile(file.get()));
  EXPECT_EQ(mManager->checkVersion(path.c_str()), 2);
}

TEST_F(ColladaTest, EachPathIsLoadedOnceAndSharedUntilUnloaded) {
  const std::string path = Write("shared.bdae", bdae::Archive(bdae::DocumentWriter().finish()));
  // The file exists on disk, but with this flag the manager looks in its cache alone and answers
  // null instead of loading.
  EXPECT_FALSE(mManager->load(path.c_str(), collada::CResFileManager::ELF_CACHED_ONLY));
  collada::CResFilePtr first = mManager->load(path.c_str(), 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(mManager->load(path.c_str(), 0), first);
  // The detour through "/./" leads to the same entry, so paths are brought to one form before they
  // serve as cache keys. The cached-only flag proves it: under an unchanged key this call would
  // answer null.
  EXPECT_EQ(mManager->load((mRoot + "/./shared.bdae").c_str(), collada::CResFileManager::ELF_CACHED_ONLY), first);
  EXPECT_EQ(mManager->find(path.c_str()), first);
  EXPECT_EQ(mManager->getCachedCount(), 1u);

  // The result tells what happened: 2 means that somebody besides the cache still holds the file
  // and the entry stays, 3 that the path is not cached, 0 that the entry was removed.
  EXPECT_EQ(mManager->unload(path.c_str(), false), 2);  // held here
  EXPECT_EQ(mManager->find(path.c_str()), first);
  EXPECT_EQ(mManager->unload((path + ".missing").c_str(), false), 3);
  // The test's own reference has to go first. While it exists the unload would answer 2 again and
  // the count would stay at 1.
  first = nullptr;
  EXPECT_EQ(mManager->unload(path.c_str(), false), 0);
  EXPECT_EQ(mManager->getCachedCount(), 0u);
}

TEST_F(ColladaTest, AMissingFileIsReportedAsAWarning) {
  const std::string path = Path("missing.bdae");
  EXPECT_FALSE(mManager->load(path.c_str(), 0));
  // A missing main file is just a warning. Broken files, and documents that a material or LOD
  // group names but that cannot be found, are logged as errors.
  EXPECT_EQ(mLog.count("File not found: " + path, ELL_WARNING), 1);
}

TEST_F(ColladaTest, LoadingOpensAProfilerScopeWithTheFileName) {
  const std::string path = Write("profiled.bdae", bdae::DocumentWriter().finish());
  mManager->load(Path("warm-up.bdae").c_str(), 0);  // registers the category
  // Created after the warm-up load so that the scope of that load is not recorded. The exact count
  // of one label below depends on this order.
  ColladaProfileRecorder events;
  ASSERT_TRUE(events.active());
  mManager->load(path.c_str(), 0);
  // An assertion and not an expectation, since the next two lines index the first element.
  ASSERT_EQ(events.labels.size(), 1u);
  EXPECT_EQ(events.labels[0], "[Orvane] CResFileManager::load");
  EXPECT_EQ(events.details[0], "File: " + path);
}

// The table goes through the loader's checks from the outside in: the file's signature, the sizes
// in its header, the pointer to the root, and the extent of the root behind that pointer. Each
// kind of damage must be reported with its own reason.
TEST_F(ColladaTest, BrokenFilesAreRefusedWithALogLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string rootOutside = bdae::DocumentWriter().finish();
  // The pointer takes bytes 40 to 43 in little-endian order, so byte 43 is the highest one.
  // Setting it to 0x7F makes the value at least 0x7F000000, over two billion.
  rootOutside[43] = 0x7F;  // the root pointer, far past the file
  std::string rootAcrossTheEnd = bdae::DocumentWriter().finish();
  // Here just the lowest byte changes. The start of the root still passes the pointer check, which
  // is why the log gives a different reason than for the case above. The cast is needed because
  // 0xF0 does not fit a signed char.
  rootAcrossTheEnd[40] = static_cast<char>(0xF0);  // a root whose 268 bytes run past the image
  const Case cases[] = {
      {"text.bdae", std::string(100, 't'), "it is not a resource file"},
      {"cut.bdae", bdae::DocumentWriter().finish().substr(0, 100), "its header sizes do not fit the file"},
      {"root.bdae", rootOutside, "a pointer leads outside its image"},
      {"across.bdae", rootAcrossTheEnd, "its document root lies outside its image"},
      {"empty.bdae", bdae::Archive("", bdae::ArchiveOptions{}), "the file ends before its header says"},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    EXPECT_FALSE(mManager->load(path.c_str(), 0x1e)) << c.name;
    // Exactly one line with the full text is required. The path is part of it, so lines from the
    // other cases do not count here.
    EXPECT_EQ(mLog.count("Cannot load \"" + path + "\": " + c.reason, ELL_ERROR), 1) << c.name;
  }
  // A refused file leaves no entry behind, so a later load of the same path starts afresh instead
  // of finding a half-read document.
  EXPECT_EQ(mManager->getCachedCount(), 0u);
}

// Documents whose fields written after loading share bytes: each write would
// clobber another record (a mesh record's reference count that never comes
// back to 0 leaks the mesh at every load).
TEST_F(ColladaTest, DocumentsWhoseRunTimeFieldsOverlapAreRefused) {
  // The lambdas in the table capture nothing and so convert to plain function pointers. Each one
  // lays its records into a fresh document and receives the index of a mesh chunk that was added
  // beforehand.
  struct Case {
    const char* name;
    void (*lay)(bdae::DocumentWriter& doc, int mesh);
  };
  const Case cases[] = {
      {"effect-on-count.bdae",
       [](bdae::DocumentWriter& doc, int mesh) {
         const bdae::Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
         doc.effect(effects, "effect");
         const bdae::Place materials = doc.library(format::kRootMaterials, 1, format::kMaterialSize);
         doc.material(materials, "material", 0);
         const bdae::Place geometries = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
         doc.geometry(geometries, "geometry", "geometry", -1);
         // The mesh record's reference count is the material's effect field.
         doc.image().onDemand(materials.at(40), mesh);
         // The field at 20 is the geometry's reference to its mesh record. Pointing it into the
         // material makes the overlap reachable: the loader meets the same four bytes once as a
         // count and once as an effect field.
         doc.image().reference(geometries.at(20), materials.at(40));
       }},
      {"effect-on-data-word.bdae",
       [](bdae::DocumentWriter& doc, int mesh) {
         doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
         const bdae::Place geometries = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
         doc.geometry(geometries, "geometry", "geometry", -1);
         // The material's effect field (at 40) is the mesh record's data word (at 24).
         const bdae::Place material = doc.image().block(format::kMaterialSize);
         doc.image().onDemand(material.at(16), mesh);
         doc.image().reference(geometries.at(20), material.at(16));
         doc.image().array(doc.root().at(format::kRootMaterials), 1, material);
       }},
      {"records-apart-by-8.bdae",
       [](bdae::DocumentWriter& doc, int mesh) {
         const bdae::Place geometries = doc.library(format::kRootGeometries, 2, format::kGeometrySize);
         doc.geometry(geometries, "first", "first", -1);
         doc.geometry(geometries.at(format::kGeometrySize), "second", "second", -1);
         // Room for two records whose starts are 8 bytes apart. A record is longer than 8 bytes,
         // as its data word lies at 24, so the tail of the first covers the head of the second.
         const bdae::Place records = doc.image().block(format::kOnDemandSize + 8);
         doc.image().onDemand(records.at(8), mesh);
         doc.image().reference(geometries.at(20), records);
         doc.image().reference(geometries.at(format::kGeometrySize + 20), records.at(8));
       }},
      {"handler-on-prepared.bdae",
       [](bdae::DocumentWriter& doc, int) {
         // A channel inside the root: its handler lies on the prepared mark.
         doc.image().array(doc.root().at(format::kRootChannels), 1, doc.root().at(4));
       }},
  };
  for (const Case& c : cases) {
    bdae::DocumentWriter doc;
    // The mesh chunk is built before the layout function runs, because the function needs its
    // index. A new document in each round keeps the layouts apart.
    c.lay(doc, doc.meshChunk(doc.rawChunk(std::string(36, '\0'), false), {}, false));
    const std::string path = Write(c.name, doc.finish());
    EXPECT_FALSE(mManager->load(path.c_str(), 0x1e)) << c.name;
    EXPECT_EQ(
        mLog.count("Cannot load \"" + path + "\": records the engine fills in overlap each other", ELL_ERROR),
        1)
        << c.name;
  }
  EXPECT_EQ(mManager->getCachedCount(), 0u);
}

// The counterpart to the overlaps above: two references to one and the same record are legal. The
// loader has to tell identical records from records that merely share some bytes.
TEST_F(ColladaTest, GeometriesSharingOneMeshRecordLoadIt) {
  bdae::DocumentWriter doc;
  const int mesh = doc.meshChunk(doc.rawChunk(std::string(36, '\0'), false), {}, false);
  const bdae::Place geometries = doc.library(format::kRootGeometries, 2, format::kGeometrySize);
  doc.geometry(geometries, "first", "first", -1);
  doc.geometry(geometries.at(format::kGeometrySize), "second", "second", -1);
  const bdae::Place record = doc.image().block(format::kOnDemandSize);
  doc.image().onDemand(record, mesh);
  doc.image().reference(geometries.at(20), record);
  doc.image().reference(geometries.at(format::kGeometrySize + 20), record);
  const std::string path = Write("shared-record.bdae", doc.finish());

  // The loaded file goes straight into the database. Had the load been refused, getResFile would
  // be empty and the assertion would end the test.
  collada::CColladaDatabase db(mManager->load(path.c_str(), 0x1e), nullptr);
  ASSERT_TRUE(db.getResFile());
  const u8* first = db.getView().reference(db.findGeometry("first") + collada::SGeometry::kMesh, 32);
  EXPECT_EQ(db.getView().reference(db.findGeometry("second") + collada::SGeometry::kMesh, 32), first);
  ASSERT_NE(first, nullptr);
  // Both references were shown to lead to this record, so data in it means the mesh is there for
  // both geometries.
  EXPECT_NE(res::data(first), nullptr);
}

TEST_F(ColladaTest, AFileLinkingItselfLoadsWithoutItsLink) {
  // The link is a bare file name. With the test folder as working directory it names the very file
  // being loaded, so the link can be found and has to be left out on purpose.
  lanthorn::test::ScopedWorkingDirectory here(mDir.path());
  bdae::DocumentWriter doc;
  doc.image().setLinkedName("self.bdae");
  const std::string path = Write("self.bdae", doc.finish());
  collada::CResFilePtr file = mManager->load(path.c_str(), 0);
  ASSERT_TRUE(file);
  // A file listed among its own dependencies would hold a reference to itself and could not be
  // released through its count.
  EXPECT_TRUE(file->getDependencies().empty());
}

// A document with materials, effects, node bindings and a particle system.
class Preparation : public ColladaTest {
 protected:
  std::string WriteMain(const std::string& otherFile) {
    bdae::DocumentWriter doc;
    const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
    doc.effect(effects, "effect-0");
    doc.effect(effects.at(format::kEffectSize), "effect-1");
    const bdae::Place materials = doc.library(format::kRootMaterials, 4, format::kMaterialSize);
    // The four materials cover the ways to name an effect. Index 1 is valid, index 7 lies past the
    // two effects, and -1 turns to the file and the "#" id, which the third material has and the
    // fourth lacks.
    doc.material(materials, "by-index", 1);
    doc.material(materials.at(1 * format::kMaterialSize), "out-of-range", 7);
    doc.material(materials.at(2 * format::kMaterialSize), "elsewhere", -1, otherFile, "#other-effect");
    doc.material(materials.at(3 * format::kMaterialSize), "no-file", -1);

    const bdae::Place bindings = doc.library(format::kRootNodeBindings, 2, format::kNodeBindingSize);
    // Two records with 2 + 1 anchors must give three bindings. The flag 7 in the second record
    // shows that a value other than 0 and 1 counts as enabled too.
    doc.nodeBinding(bindings, "#node-a", {{"#anchor-1", 0.25f, 1}, {"#anchor-2", 0.75f, 0}});
    doc.nodeBinding(bindings.at(format::kNodeBindingSize), "#node-b", {{"#anchor-3", 1.0f, 7}});

    const bdae::Place scene = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    const bdae::Place top = doc.visualScene(scene, "scene", 1);
    doc.node(top, "root-node");
    // The emitter is a child and not a top node, so the search for a followed node has to descend
    // into the tree.
    const bdae::Place child = doc.children(top, 1);
    doc.node(child, "emitter-node");
    doc.instance(doc.instances(child, 1), 3, doc.urlRecord(16, "#geometry-x"));
    const bdae::Place systems = doc.library(format::kRootParticleSystems, 2, format::kParticleSystemSize);
    doc.idEntry(systems, "particles");
    doc.image().put8(systems.at(100), 1);
    // This small record holds the text that names the followed node. Loading overwrites the text
    // in place, so the test reads the same record again afterwards.
    const bdae::Place followed = doc.image().block(8);
    doc.image().text(followed, "#emitter-node");
    doc.image().reference(systems.at(104), followed);
    // A node without instances leaves its particle system's record as it is.
    const bdae::Place bare = systems.at(format::kParticleSystemSize);
    doc.idEntry(bare, "bare-particles");
    doc.image().put8(bare.at(100), 1);
    const bdae::Place bareFollowed = doc.image().block(8);
    doc.image().text(bareFollowed, "#root-node");
    doc.image().reference(bare.at(104), bareFollowed);
    return Write("main.bdae", doc.finish());
  }
  std::string WriteOther() {
    bdae::DocumentWriter doc;
    // The wanted effect is the second one, so taking the other document's first effect would be
    // noticed.
    const bdae::Place effects = doc.library(format::kRootEffects, 2, format::kEffectSize);
    doc.effect(effects, "unrelated");
    doc.effect(effects.at(format::kEffectSize), "other-effect");
    return Write("other.bdae", doc.finish());
  }
  // Answers null both for an unknown material and for a material whose effect field is empty. The
  // tests that expect null use materials that WriteMain is known to write.
  const u8* EffectOf(const collada::CColladaDatabase& db, const char* material) {
    const u8* entry = db.findMaterial(material);
    return entry ? db.getView().reference(entry + collada::SMaterial::kEffect, collada::SEffect::kSize) : nullptr;
  }
};

TEST_F(Preparation, MaterialsReferToTheirEffectsHereAndInOtherDocuments) {
  const std::string other = WriteOther();
  const std::string main = WriteMain("other.bdae");
  collada::CColladaDatabase db(main.c_str());
  ASSERT_TRUE(db.getResFile());
  EXPECT_EQ(EffectOf(db, "by-index"), db.getEffect(1));
  EXPECT_EQ(EffectOf(db, "out-of-range"), nullptr);
  EXPECT_EQ(EffectOf(db, "no-file"), nullptr);

  // Found in the folder of the main file, and kept as its dependency.
  collada::CResFilePtr otherFile = mManager->find(other.c_str());
  ASSERT_TRUE(otherFile);
  ASSERT_EQ(db.getResFile()->getDependencies().size(), 1u);
  EXPECT_EQ(db.getResFile()->getDependencies()[0], otherFile);
  const u8* effect = EffectOf(db, "elsewhere");
  ASSERT_NE(effect, nullptr);
  EXPECT_STREQ(db.getView().text(effect), "other-effect");
  // The field points straight into the memory of the other document; the effect is not copied.
  // This is why the main file must keep the other one as a dependency: once it was unloaded, the
  // pointer would lead nowhere.
  EXPECT_EQ(effect, collada::CColladaDatabase(otherFile, nullptr).findEffect("other-effect"));
}

TEST_F(Preparation, AMissingOtherDocumentIsLoggedAndLeavesTheMaterialWithoutEffect) {
  const std::string main = WriteMain("absent.bdae");
  collada::CColladaDatabase db(main.c_str());
  ASSERT_TRUE(db.getResFile());
  // The message carries the name as the material states it, not a full path. The failure stays
  // with that one material: the document loads, and the material with an index gets its effect.
  EXPECT_EQ(mLog.count("File : [absent.bdae] not found", ELL_ERROR), 1);
  EXPECT_EQ(EffectOf(db, "elsewhere"), nullptr);
  EXPECT_EQ(EffectOf(db, "by-index"), db.getEffect(1));
  EXPECT_TRUE(db.getResFile()->getDependencies().empty());
}

TEST_F(Preparation, RegistersOneBindingPerAnchorAndPreparesOnlyOnce) {
  WriteOther();
  const std::string main = WriteMain("other.bdae");
  collada::CResFilePtr file = mManager->load(main.c_str(), 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(At32(file->getRoot(), collada::SCollada::kPrepared), 1u);
  const auto bindings = scene::CNodeBindingsManager::getPendingBindings();
  // The list is static and not part of a manager, so the exact count also requires that nothing
  // was pending before this load.
  ASSERT_EQ(bindings.size(), 3u);
  const struct {
    const char *node, *anchor;
    f32 weight;
    bool flag;
  } expected[] = {{"node-a", "anchor-1", 0.25f, true}, {"node-a", "anchor-2", 0.75f, false},
                  {"node-b", "anchor-3", 1.0f, true}};
  // The "#" in front of the ids in the document is gone in the registered bindings, and the order
  // follows the records and the anchors inside them.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(bindings[i].NodeId, expected[i].node);
    EXPECT_EQ(bindings[i].AnchorId, expected[i].anchor);
    EXPECT_EQ(bindings[i].Weight, expected[i].weight);
    EXPECT_EQ(bindings[i].Enabled, expected[i].flag);
  }
  EXPECT_EQ(mManager->load(main.c_str(), 0), file);
  // The second load is answered from the cache. Preparing the document again would have added the
  // same three bindings and made six.
  EXPECT_EQ(scene::CNodeBindingsManager::getPendingBindings().size(), 3u);
}

TEST_F(Preparation, AParticleSystemTakesTheUrlOfItsNodesFirstInstance) {
  WriteOther();
  collada::CColladaDatabase db(WriteMain("other.bdae").c_str());
  ASSERT_TRUE(db.getResFile());
  const u8* system = db.findParticleSystem("particles");
  ASSERT_NE(system, nullptr);
  const u8* record = db.getView().reference(system + collada::SParticleSystem::kNodeRecord, 8);
  ASSERT_NE(record, nullptr);
  // Before loading, this record said "#emitter-node". It now carries the url of the node's first
  // instance.
  EXPECT_STREQ(db.getView().text(record), "#geometry-x");
  const u8* bare = db.findParticleSystem("bare-particles");
  ASSERT_NE(bare, nullptr);
  EXPECT_STREQ(db.getView().text(db.getView().reference(bare + collada::SParticleSystem::kNodeRecord, 8)),
               "#root-node");
}

TEST_F(Preparation, ASharedDocumentIsNotPrepared) {
  const std::string path = Write("shared.bdae", bdae::DocumentWriter("0,0,0,911", format::kSharedBase).finish());
  collada::CResFilePtr file = mManager->load(path.c_str(), 0x1e);
  ASSERT_TRUE(file);
  EXPECT_EQ(At32(file->getRoot(), collada::SCollada::kPrepared), 0u);
}

TEST_F(Preparation, LodGroupsReferToTheSelectorControllerOfTheirOtherDocument) {
  bdae::DocumentWriter selectors;
  const bdae::Place controllers = selectors.library(format::kRootControllers, 2, format::kControllerSize);
  selectors.controller(controllers, 3, "other-selector", "", -1);
  // The wanted controller is second in the list, so the group must be matched by id and not by
  // position.
  selectors.controller(controllers.at(format::kControllerSize), 3, "lod-selector", "", -1);
  const std::string selectorsPath = Write("selectors.bdae", selectors.finish());

  bdae::DocumentWriter doc;
  const bdae::Place scene = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scene, "scene", 1);
  doc.node(top, "holder");
  const bdae::Place instances = doc.instances(top, 2);
  const bdae::Place group = doc.urlRecord(format::kLodGroupSize, "#lod-selector", "selectors.bdae");
  doc.instance(instances, 15, group);
  const bdae::Place missing = doc.urlRecord(format::kLodGroupSize, "#lod-selector", "nowhere.bdae");
  doc.image().put32(missing.at(128), 4);  // cleared when the file is missing
  doc.instance(instances.at(8), 15, missing);
  // A child group inside the first group's level nodes is linked too.
  const bdae::Place levels = doc.image().block(format::kNodeSize);
  doc.image().array(group.at(112), 1, levels);
  doc.node(levels, "level-0");
  // The nested group asks for a different controller than its parent, so a selector copied down
  // from the outer group would fail the last check.
  const bdae::Place nested = doc.urlRecord(format::kLodGroupSize, "#other-selector", "selectors.bdae");
  doc.instance(doc.instances(levels, 1), 15, nested);
  collada::CColladaDatabase db(Write("lod.bdae", doc.finish()).c_str());
  ASSERT_TRUE(db.getResFile());

  collada::CResFilePtr other = mManager->find(selectorsPath.c_str());
  ASSERT_TRUE(other);
  const collada::CColladaDatabase otherDb(other, nullptr);
  const res::view view = db.getView();
  // Instances are entries of 8 bytes, and the reference to the group record is their second word,
  // hence the + 4 below.
  const res::array groups = view.arrayOf(db.findNode("holder") + collada::SNode::kInstances, 8);
  ASSERT_EQ(groups.count, 2u);
  const u8* first = view.reference(groups.at(0, 8) + 4, collada::SInstanceLODGroup::kSize);
  const u8* second = view.reference(groups.at(1, 8) + 4, collada::SInstanceLODGroup::kSize);
  EXPECT_EQ(view.reference(first + collada::SInstanceLODGroup::kSelector, collada::SController::kSize),
            otherDb.findController("lod-selector"));
  // The field is read as a raw number. It was 4 in the file, so 0 shows that loading cleared it
  // and did not leave a value that would be taken for a reference.
  EXPECT_EQ(At32(second, collada::SInstanceLODGroup::kSelector), 0u);
  EXPECT_EQ(mLog.count("File : [nowhere.bdae] not found", ELL_ERROR), 1);
  const u8* level = view.arrayOf(first + collada::SInstanceLODGroup::kLevelNodes, collada::SNode::kSize).first;
  ASSERT_NE(level, nullptr);
  const u8* nestedRecord =
      view.reference(view.arrayOf(level + collada::SNode::kInstances, 8).first + 4, collada::SInstanceLODGroup::kSize);
  EXPECT_EQ(view.reference(nestedRecord + collada::SInstanceLODGroup::kSelector, collada::SController::kSize),
            otherDb.findController("other-selector"));
}

}  // namespace
