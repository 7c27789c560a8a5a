// A writer of binary COLLADA documents (".bdae") for tests, benchmarks, fuzz
// seeds and the stand-in converter, written from the format's description and
// sharing no code with the engine's reader: the "BRES" header, the relocation
// table, texts, blocks of records, self-relative references and arrays,
// on-demand records with their dynamic chunks (raw or zlib), a main document
// linked to a shared one, and the zip archive around an inner document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lanthorn::test::bdae {

// Offsets and sizes of the format, as its description gives them.
namespace format {
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kSharedBase = 0x80000000u;
constexpr uint32_t kOnDemandSize = 32;

// Document root.
constexpr uint32_t kRootVersion = 0;
constexpr uint32_t kRootPrepared = 28;
constexpr uint32_t kRootChannels = 64;
constexpr uint32_t kRootClipHeader = 72;
constexpr uint32_t kRootClipTable = 76;
constexpr uint32_t kRootAnimationFlags = 80;
constexpr uint32_t kRootLibrary84 = 84;
constexpr uint32_t kRootCameras = 116;
constexpr uint32_t kRootLights = 132;
constexpr uint32_t kRootImages = 140;
constexpr uint32_t kRootEffects = 148;
constexpr uint32_t kRootMaterials = 156;
constexpr uint32_t kRootGeometries = 164;
constexpr uint32_t kRootControllers = 172;
constexpr uint32_t kRootParticleSystems = 180;
constexpr uint32_t kRootVisualScenes = 204;
constexpr uint32_t kRootPackageSets = 244;
constexpr uint32_t kRootNodeBindings = 252;
constexpr uint32_t kRootScene = 260;
constexpr uint32_t kRootSize = 268;

constexpr uint32_t kChannelSize = 40;
constexpr uint32_t kClipSize = 40;
// The clip header: flags at 0, shared key times at 4, start and end (s32
// milliseconds) at 8 and 12, the events reference at 16, the segment table
// (count, then the offset of 24-byte records: name, s32 start and end, f32
// value) at 20.
constexpr uint32_t kClipHeaderSize = 28;
constexpr uint32_t kImageSize = 24;
constexpr uint32_t kEffectSize = 320;
constexpr uint32_t kMaterialSize = 72;
constexpr uint32_t kGeometrySize = 24;
constexpr uint32_t kControllerSize = 24;
constexpr uint32_t kCameraSize = 64;
constexpr uint32_t kLightSize = 64;
constexpr uint32_t kParticleSystemSize = 456;
constexpr uint32_t kVisualSceneSize = 24;
constexpr uint32_t kNodeSize = 96;
constexpr uint32_t kInstanceSize = 8;
constexpr uint32_t kLodGroupSize = 132;
constexpr uint32_t kNodeBindingSize = 16;
// An animation package set, its library entries, package records and entries.
constexpr uint32_t kPackageSetSize = 44;
constexpr uint32_t kPackageLibrarySize = 24;
constexpr uint32_t kPackageRecordSize = 24;
constexpr uint32_t kPackageEntrySize = 24;
constexpr uint32_t kParametricDescriptorSize = 24;
constexpr uint32_t kAnchorSize = 16;
constexpr uint32_t kMeshSize = 120;
constexpr uint32_t kPrimitiveGroupSize = 104;
constexpr uint32_t kSkinSize = 176;
constexpr uint32_t kMorphSize = 40;
}  // namespace format

// A place in the document's data: a block and an offset in it.
struct Place {
  int block = -1;
  uint32_t offset = 0;
  Place at(uint32_t delta) const { return {block, offset + delta}; }
};

// The contents of one dynamic chunk: a payload with self-relative pointer
// fields (each with its relocation entry in front of the payload), and the
// on-demand records inside it that name other chunks.
class ChunkWriter {
 public:
  explicit ChunkWriter(uint32_t payloadSize = 0) : mPayload(payloadSize, '\0') {}
  explicit ChunkWriter(std::string payload) : mPayload(std::move(payload)) {}

  std::string& payload() { return mPayload; }
  const std::string& payload() const { return mPayload; }
  void put8(uint32_t at, uint8_t value);
  void put16(uint32_t at, uint16_t value);
  void put32(uint32_t at, uint32_t value);
  void putF32(uint32_t at, float value);
  void put64(uint32_t at, uint64_t value);
  void putBytes(uint32_t at, const std::string& bytes);
  // A 64-bit pointer field holding the distance from itself to `target`,
  // listed in the chunk's relocation entries.
  void pointer(uint32_t field, uint32_t target);
  void reference(uint32_t field, uint32_t target);
  void array(uint32_t field, uint32_t count, uint32_t first);
  // An on-demand record for chunk `chunk` of the same document, which must be
  // made before this chunk is added.
  void onDemand(uint32_t at, int chunk);

  int16_t relocationCount() const { return static_cast<int16_t>(mPointers.size()); }
  const std::vector<uint32_t>& pointers() const { return mPointers; }
  const std::vector<std::pair<uint32_t, int>>& records() const { return mRecords; }

 private:
  std::string mPayload;
  std::vector<uint32_t> mPointers;
  std::vector<std::pair<uint32_t, int>> mRecords;
};

// Where things ended up in a written document (file offsets).
struct Written {
  struct Chunk {
    uint32_t position = 0;
    uint32_t size = 0;        // uncompressed, relocation entries included
    uint32_t stored = 0;      // bytes in the file
    bool zlib = false;
    int16_t relocations = 0;
  };
  uint32_t relocationCount = 0;
  uint32_t tableEnd = 0;
  uint32_t fileSize = 0;
  uint32_t dynamicStart = 0;
  uint32_t nameRecord = 0;
  uint32_t stringArea = 0;
  uint32_t root = 0;
  std::vector<uint32_t> blocks;         // file offset of each block
  std::vector<uint32_t> pointerFields;  // file offset of each relocated field (entries 1..N-1)
  std::vector<uint32_t> texts;          // file offset of each text's first character, in order of first use
  std::vector<Chunk> chunks;

  uint32_t offsetOf(const Place& place) const { return blocks[place.block] + place.offset; }
  // The file offset of relocation entry i.
  uint32_t entry(uint32_t i) const { return format::kHeaderSize + 8 * i; }
};

class ImageWriter {
 public:
  // 0 for an ordinary document; kSharedBase for a shared one.
  explicit ImageWriter(uint32_t baseOffset = 0) : mBase(baseOffset) {}

  // A new zeroed block of the data area; blocks follow the name record and
  // the strings in the order they are made, each at a multiple of `align`
  // (at most 8) bytes from the data's start.
  Place block(uint32_t size, uint32_t align = 8);
  std::string& bytes(int block) { return mBlocks[block].bytes; }

  void put8(Place at, uint8_t value);
  void put16(Place at, uint16_t value);
  void put32(Place at, uint32_t value);
  void putF32(Place at, float value);
  void put64(Place at, uint64_t value);
  // An 8-byte pointer field relocated to `target` (its value the target's
  // offset plus the base offset).
  void pointer(Place field, Place target);
  // A pointer field into a shared document: its value the shared offset space
  // offset of `sharedFileOffset` (the base bit plus the file offset).
  void pointerToShared(Place field, uint32_t sharedFileOffset);
  // A pointer field to a text of the string area (equal texts are stored once).
  void text(Place field, const std::string& text);
  void reference(Place field, Place target);
  void array(Place field, uint32_t count, Place first);
  // An on-demand record for a dynamic chunk.
  void onDemand(Place record, int chunk);
  // An on-demand record for data embedded in the image.
  void onDemandEmbedded(Place record, Place data, uint32_t size);
  void setRoot(Place root) { mRoot = root; }
  void setLinkedName(const std::string& name) { mLinkedName = name; }
  // Lays the string area out right after the relocation table and the
  // linked-file name record after the blocks (the layout a loader can read
  // with its string area apart); by default the name record comes first.
  void setStringsFirst(bool first) { mStringsFirst = first; }
  // Adds a chunk to the dynamic area; its index.
  int chunk(const ChunkWriter& contents, bool zlib);

  std::string finish(Written* written = nullptr) const;

 private:
  struct SBlock {
    std::string bytes;
    uint32_t align;
  };
  struct SField {
    Place field;
    Place target;
    int text = -1;         // or a text index
    int64_t shared = -1;   // or a shared file offset
  };
  struct SReference {
    Place field;
    Place target;
    bool array;
  };
  struct SRecord {
    Place record;
    int chunk = -1;
    Place data;
    uint32_t size = 0;
  };
  struct SChunk {
    ChunkWriter contents;
    bool zlib;
  };

  uint32_t mBase;
  std::vector<SBlock> mBlocks;
  std::vector<SField> mPointers;
  std::vector<SReference> mReferences;
  std::vector<SRecord> mRecords;
  std::vector<std::string> mTexts;
  std::unordered_map<std::string, int> mTextIndex;  // text -> its index in mTexts
  std::vector<SChunk> mChunks;
  Place mRoot;
  std::string mLinkedName;
  bool mStringsFirst = false;
};

// A document with its root and helpers for the records the engine reads.
class DocumentWriter {
 public:
  explicit DocumentWriter(const std::string& version = "0,0,0,911", uint32_t baseOffset = 0);

  ImageWriter& image() { return mImage; }
  Place root() const { return mRoot; }

  // A library of `count` entries in the root field; the place of entry 0.
  Place library(uint32_t rootField, uint32_t count, uint32_t entrySize);
  static Place entry(Place first, uint32_t index, uint32_t entrySize) { return first.at(index * entrySize); }

  // Id and name 4 bytes apart; a mesh geometry with the on-demand record of
  // its mesh chunk (none for -1); a non-mesh geometry with the marker 1.
  void geometry(Place entry, const std::string& id, const std::string& name, int meshChunk, bool mesh = true);
  void controller(Place entry, int32_t type, const std::string& id, const std::string& name, int dataChunk);
  // Effect index -1 with a file names an effect of another document.
  void material(Place entry, const std::string& id, int32_t effect, const std::string& effectFile = "",
                const std::string& effectUrl = "");
  void effect(Place entry, const std::string& id);
  void imageEntry(Place entry, const std::string& id, const std::string& path);
  // An entry with only an id at `idOffset`.
  void idEntry(Place entry, const std::string& id, uint32_t idOffset = 0);

  // A visual scene; the place of its first top-level node.
  Place visualScene(Place entry, const std::string& id, uint32_t nodeCount);
  // A node record: its id, its name and its object-properties text (the
  // key=value pairs the modelling tool exported; none when empty).
  void node(Place node, const std::string& id, const std::string& name = "", const std::string& objectProperties = "");
  // The place of the node's first child / first instance.
  Place children(Place node, uint32_t count);
  Place instances(Place node, uint32_t count);
  // An instance of `kind` with its record.
  void instance(Place instance, int32_t kind, Place record);
  // A record of `size` bytes with a URL at 8 (and a file text at 0 when given).
  Place urlRecord(uint32_t size, const std::string& url, const std::string& file = "");

  // Animation channels with their ids.
  void channels(const std::vector<std::string>& ids);
  // Whole animation channel records: target, sampler 0, and the encoding
  // and default records when a channel has them. Key times and values lie in
  // the key data table of a clip's data (keyTable).
  // A sampler after the first (texture transforms: one a component, its
  // code 119 to 123 at byte 8).
  struct SamplerRecord {
    uint32_t code = 0;
    uint32_t timeSource = 0;
    uint32_t valueSource = 1;
    uint32_t interpolation = 1;
    uint32_t timeType = 3;
    uint32_t valueType = 6;
    uint32_t componentsPerKey = 1;
    uint16_t byteOffset = 0;
    uint16_t stride = 4;
  };
  struct ChannelRecord {
    std::string id{};
    std::string target{};   // the animated object's name
    int32_t kind = 1;
    uint8_t subId = 0;
    std::string parameter{};  // kinds 118 to 123: the parameter's name
    uint32_t interpolation = 1;
    uint32_t timeType = 3;  // 1 bytes, 3 shorts (frames), 4 ints (milliseconds)
    uint32_t timeSource = 0;
    uint32_t valueType = 6;
    uint32_t componentsPerKey = 3;
    uint32_t valueSource = 1;
    uint16_t byteOffset = 0;
    uint16_t stride = 12;
    bool encoded = false;
    uint32_t encodingWord = 3;
    std::vector<float> scale{};
    std::vector<float> offset{};
    bool defaulted = false;
    uint32_t mask = 15;
    uint32_t count = 0;
    std::string defaultBytes{};
    uint32_t code = 0;  // sampler 0's code (texture transforms; 0: the kind's)
    std::vector<SamplerRecord> samplers{};
  };
  void channelRecords(const std::vector<ChannelRecord>& channels);
  // The bytes of a key data table ({count, offset} of {byte size, offset}
  // entries, self-relative) followed by its sources, 4-byte aligned.
  static std::string keyTable(const std::vector<std::string>& sources);
  // The clip table; each clip's data a dynamic chunk.
  void clipTable(const std::vector<int32_t>& keys, const std::vector<int>& chunks);
  // The clip table with each clip's data embedded in the image.
  void clipTableEmbedded(const std::vector<int32_t>& keys, const std::vector<std::string>& datas);
  void animationFlags(uint32_t flags);
  // The header of the document's clip: its range in milliseconds, its flags,
  // whether every channel shares channel 0's key times, and its segments
  // (by start time).
  struct Segment {
    std::string name;
    int32_t start = 0;
    int32_t end = 0;
    float value = 0.0f;
  };
  struct ClipHeader {
    int32_t start = 0;
    int32_t end = 0;
    bool sharedKeyTimes = false;
    uint32_t flags = 0;
    std::vector<Segment> segments{};
    // Keys of the event track (milliseconds) with their events' texts.
    std::vector<std::pair<int32_t, std::vector<std::string>>> events{};
  };
  void clipHeader(const ClipHeader& header);

  // Animation package sets, in the root's library at offset 244: each a
  // name, its libraries by BDAE name, and its package records in order
  // (every text written, the empty ones too).
  struct PackageEntry {
    std::string animation, bdae, clip;
  };
  struct Package {
    std::string name, parent;
    std::vector<PackageEntry> entries{};
  };
  // A parametric controller descriptor: `data` writes the type's data block
  // and references it from the descriptor's field; an empty package name is
  // the set's first package.
  struct ParametricController {
    std::string name;
    int32_t type = 0;
    std::string package{};
    std::function<void(ImageWriter& image, Place field)> data{};
  };
  struct PackageSet {
    std::string name;
    std::vector<std::string> libraries{};
    std::vector<Package> packages{};
    std::vector<ParametricController> controllers{};
  };
  void packageSets(const std::vector<PackageSet>& sets);

  struct Anchor {
    std::string url;
    float weight;
    uint32_t flag;
  };
  void nodeBinding(Place entry, const std::string& nodeUrl, const std::vector<Anchor>& anchors);

  // Chunks.
  int rawChunk(const std::string& bytes, bool zlib);
  // An SMesh with a vertex-data record and one primitive group per index chunk.
  int meshChunk(int vertexChunk, const std::vector<int>& indexChunks, bool zlib);
  // A skin record with its two data blocks; its source text is a pointer
  // inside the chunk.
  int skinChunk(int skinningChunk, int secondChunk, const std::string& source, bool zlib);
  // A morph record whose source text is a pointer inside the chunk.
  int morphChunk(const std::string& source, bool zlib);
  // A morph record (SMorph): its source ('#' and a geometry or controller
  // id), its method at 8 (0 normalized, any other value relative), the target
  // count at 20 and references at 24 to the targets (8-byte geometry indices
  // of the document) and at 32 to their default weights (one float each).
  struct MorphTarget {
    int64_t geometry = 0;
    float weight = 0.0f;
  };
  struct MorphRecord {
    std::string source;
    int32_t method = 1;
    std::vector<MorphTarget> targets{};
    // The target count written; -1 writes the number of targets.
    int32_t count = -1;
  };
  int morphChunk(const MorphRecord& morph, bool zlib);
  // A whole skin record (SSkin): the inverse bind matrices referenced from
  // 4 (16 floats per joint), the bind-shape matrix at 8, the source text at
  // 72, the joints at 80 (8-byte elements, each a pointer to the joint's
  // name), the influence data's chunk at 88 (per vertex 4 bone-index bytes,
  // then maxInfluences floats), the joint boxes at 152 (minimum x, y, z,
  // maximum x, y, z), the second data block at 120 and the maximum influences
  // per vertex at 168.
  struct SkinRecord {
    std::string source;
    std::vector<std::string> joints{};
    std::vector<std::vector<float>> inverseBindMatrices{};  // identity where missing
    std::vector<float> bindShape{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t maxInfluences = 1;
    std::string influences{};  // the influence data's bytes; none writes no chunk
    std::vector<std::vector<float>> jointBoxes{};
    // The second data block's bytes (referenced from 120), which loading
    // reads in with the influence data; none writes no chunk.
    std::string secondBlock = std::string(4, '\0');
  };
  int skinChunk(const SkinRecord& skin, bool zlib);
  // The bytes of one vertex's influence record: its bone indices and weights.
  static std::string Influence(const std::vector<uint8_t>& bones, const std::vector<float>& weights,
                               uint8_t maxInfluences);

  // An animation package record (52 bytes, in a block of its own) with its
  // file entries (24 bytes: the file's name at 8), clip entries (24 bytes:
  // id, name, the id of the clip it derives from) and controller entries
  // (16 bytes: a parametric controller's descriptor, the type at 8). A count given as -1 writes the number of
  // entries; any other is written in its place.
  struct AnimationPackageClip {
    std::string id;
    std::string name;
    std::string base;  // empty: none
  };
  struct AnimationPackage {
    std::string id{};
    std::string name{};
    int32_t setValue = 0;
    std::vector<std::string> files{};
    std::vector<AnimationPackageClip> clips{};
    std::vector<int32_t> controllers{};
    // Per controller entry, what writes its data block and references it
    // from the entry's field at 12 (none: no data).
    std::vector<std::function<void(ImageWriter& image, Place field)>> controllerData{};
    int64_t fileCount = -1;
    int64_t clipCount = -1;
  };
  Place animationPackage(const AnimationPackage& package);

  std::string finish(Written* written = nullptr) const { return mImage.finish(written); }

 private:
  ImageWriter mImage;
  Place mRoot;
};

struct ArchiveOptions {
  bool versionFile = true;
  std::string version = "0,0,0,911";
  bool quantized = false;
  bool notQuantized = true;
  // What "source.dae" holds (the stand-in converter rebuilds the archive's
  // inner document from it).
  std::string source = "<COLLADA/>";
  // The inner member's bytes when they differ from the document ("" = same).
  std::string quantizedBytes;
};

// A zip archive with "version.nfo", "source.dae" and the inner member(s),
// every member stored.
std::string Archive(const std::string& inner, const ArchiveOptions& options = {});

// Writes bytes to a file; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace lanthorn::test::bdae

// ---- geometry instances with their material bindings and vertex-input sections ----
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kInstanceGeometrySize = 36;
constexpr uint32_t kInstanceMaterialSize = 80;
// A binding's vertex-input sections, by driver family.
constexpr uint32_t kVertexInputFamily67 = 28;
constexpr uint32_t kVertexInputFamily02 = 36;
constexpr uint32_t kVertexInputFamily35 = 44;
constexpr uint32_t kVertexInputFamily9 = 52;
constexpr uint32_t kTechniqueInputSize = 16;
}  // namespace format

// One technique of a vertex-input section: per pass the 16-bit elements
// (low byte the semantic of the stream, high byte the attribute it feeds).
struct VertexInputTechnique {
  std::string name;
  std::vector<std::vector<uint16_t>> passes;
};

// A material binding: a material of this document by index, or of another
// file by its '#' URL there.
struct MaterialBinding {
  int32_t materialIndex = 0;
  std::string file;
  std::string symbol;
  // Vertex-input sections: the section's offset and its techniques.
  std::vector<std::pair<uint32_t, std::vector<VertexInputTechnique>>> sections;
};

// A binding of material `index` of this document, without vertex inputs.
inline MaterialBinding BoundMaterial(int32_t index) {
  MaterialBinding binding;
  binding.materialIndex = index;
  return binding;
}

// The record of a geometry or controller instance (SInstanceGeometry): its
// URL, bindings, layer, visibility and the file of another document.
Place GeometryInstance(DocumentWriter& doc, const std::string& url, const std::vector<MaterialBinding>& bindings,
                       int32_t layer = 0, bool visible = true, const std::string& file = "");

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Geometry meshes described in full: vertex sources with their tables and
// value ranges, primitive groups with their attribute sources, vertex ranges
// and index data (the collada mesh's tests and fuzz seeds).
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kMeshStrides = 12;
constexpr uint32_t kMeshSourceOffsets = 20;
constexpr uint32_t kMeshValueTypes = 28;
constexpr uint32_t kMeshComponentCounts = 36;
constexpr uint32_t kMeshValueRanges = 44;
constexpr uint32_t kMeshVertexData = 48;
constexpr uint32_t kMeshGroups = 88;
constexpr uint32_t kMeshBox = 96;
// Primitive group: source numbers from 20 (position, normal, colours,
// texture coordinates 0-3, binormals 0-3, tangents 0-3, weights, indices).
constexpr uint32_t kGroupKind = 0;
constexpr uint32_t kGroupSources = 20;
constexpr uint32_t kGroupSourceCount = 18;
constexpr uint32_t kGroupFirstVertex = 40;
constexpr uint32_t kGroupLastVertex = 44;
constexpr uint32_t kGroupIndexCount = 48;
constexpr uint32_t kGroupIndexData = 56;
}  // namespace format

struct MeshSource {
  uint32_t stride = 12;
  uint32_t offset = 0;
  uint32_t valueType = 6;  // float
  uint32_t componentCount = 3;
  bool hasRange = false;
  float range[6] = {};  // two three-float vectors
};

struct MeshGroup {
  int32_t kind = 0;
  // By group field from 20: [0] position, [1] normal, [2] colour 0,
  // [3] colour 1, [4..7] texture coordinates, [8..11] binormals,
  // [12..15] tangents, [16] skin weights, [17] skin indices.
  int8_t sources[format::kGroupSourceCount] = {0, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t firstVertex = 0;
  uint32_t lastVertex = 0;
  uint32_t indexCount = 0;
  int indexChunk = -1;  // a raw chunk of the document, or none
};

struct MeshDescription {
  std::vector<MeshSource> sources;
  std::vector<MeshGroup> groups;
  int vertexChunk = -1;  // a raw chunk of the document, or none
  float box[6] = {-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f};
};

// The SMesh chunk of the description; its index in the document.
int DescribedMeshChunk(DocumentWriter& doc, const MeshDescription& mesh, bool zlib);
// The SMesh chunk of a unit quad's four vertices (positions only) with two
// groups of the triangle 0, 1, 2: a mesh of two buffers.
int TwoBufferQuadMeshChunk(DocumentWriter& doc);
// The SMesh chunk of `groups` square walls side by side, each a group of its
// own vertices: a grid of `cells` x `cells` quads (2 * cells * cells
// triangles, 16-bit indices from the group's first vertex) with float
// positions and two sets of texture coordinates, the second giving each
// wall its own strip of the unit square (a lightmap without overlaps).
int GridWallsMeshChunk(DocumentWriter& doc, uint32_t groups, uint32_t cells);
// A triangle for morphs: three vertices of float positions (of
// `positionComponents` each) and, when given, three float normals.
struct TriangleShape {
  std::vector<float> positions;
  std::vector<float> normals{};
  uint32_t positionComponents = 3;
};
// The geometries library of the shapes, in order: "shape-0", "shape-1" ...,
// each one primitive group of the triangle 0, 1, 2.
void TriangleShapes(DocumentWriter& doc, const std::vector<TriangleShape>& shapes);
// A morph controller (type 1) with its id, name and record in its entry.
void Morph(DocumentWriter& doc, Place entry, const std::string& id, const DocumentWriter::MorphRecord& morph);
// Little-endian bytes of 16- and 32-bit indices, and of floats.
std::string Indices16(const std::vector<uint16_t>& indices);
std::string Indices32(const std::vector<uint32_t>& indices);
std::string Floats(const std::vector<float>& values);

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Scenes: the document's visual-scene instances, visual-scene names, node
// transformations, and the instance records of nodes (geometries and
// controllers with their material bindings, lights, cameras, other nodes).
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kNodePosition = 24;
constexpr uint32_t kNodeRotation = 36;
constexpr uint32_t kNodeScale = 52;
constexpr uint32_t kNodeVisible = 64;
constexpr uint32_t kNodeBillboard = 88;
constexpr uint32_t kVisualSceneName = 8;
}  // namespace format

// Instance kinds of a node's instance list and of the document's scene.
enum InstanceKind : int32_t {
  kCamera = 1,
  kController = 2,
  kGeometry = 3,
  kLight = 4,
  kVisualScene = 6,
  kParticleSystem = 9,
  kNodeInstance = 10,
};

// One entry of the document's scene (root offset 260) per URL, each an
// instance of kind 6 naming a visual scene.
void SceneInstances(DocumentWriter& doc, const std::vector<std::string>& urls);
void VisualSceneName(DocumentWriter& doc, Place visualScene, const std::string& name);

struct NodeTransform {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
  float scale[3] = {1.0f, 1.0f, 1.0f};
  uint32_t visible = 1;
};
void SetNodeTransform(DocumentWriter& doc, Place node, const NodeTransform& transform);

// Billboard data for the node (referenced from its field 88): the kind at 0
// (2 turns about the axis only), the facing at 4 (2 takes the camera's own
// axes) and the axis at 20.
void BillboardData(DocumentWriter& doc, Place node, int32_t kind, int32_t facing, const float (&axis)[3]);

// The record of a light instance: its URL and rendering layer.
Place LightInstance(DocumentWriter& doc, const std::string& url, int32_t layer);

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Effects, materials, images and LOD selectors: an effect's profile with its
// techniques, passes, new parameters, technique modifiers (mapped techniques)
// and modifier definitions; materials with their set-params; LOD selector
// controllers.
//
// Pass records (176 bytes). Only the two stage blocks at 24 and 64 are fixed
// by the effect records themselves; the rest follows the video core's pass
// description (render state, alpha test and alpha function, and per stage the
// source file, the extra text and the option defines):
//   0 u8 alpha test; 4 u32 alpha function (7 "always"); 8..24 zero;
//   24 vertex stage, 64 fragment stage (40 bytes each):
//      0 array of 16-byte bind symbols (4 shader symbol text, 12 u16 new-parameter index);
//      8 array of 16-byte automatic bindings (4 shader symbol text, 12 engine value name text);
//      16 source file text; 24 extra text; 32 array of 16-byte option defines (0 name text, 8 value text);
//   104 render state (40 bytes, below); 144..176 zero.
// Render state: three words of bit fields, lowest bits first,
//   word 0: source RGB factor 4, destination RGB 4, source alpha 4, destination alpha 4,
//           stencil reference 8, stencil mask 8;
//   word 1: RGB equation 3, alpha equation 3, depth function 3, stencil function 3, stencil fail 3,
//           depth fail 3, depth pass 3, cull face 2, front polygon mode 2, back polygon mode 2,
//           blending 1, culling 1, front face 1, depth test 1, depth writes 1;
//   word 2: polygon offset fill 1, line 1, point 1, alpha to coverage 1, sample coverage 1,
//           coverage invert 1, stencil test 1;
//   then the blend colour (ARGB word) and six floats: alpha reference, line width, point size,
//   polygon offset factor, polygon offset units, sample coverage value.
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kEffectProfile = 92;
constexpr uint32_t kProfileTechniques = 0;
constexpr uint32_t kProfileNewParams = 8;
constexpr uint32_t kProfileModifiers = 16;    // technique-modifier block, 24 bytes
constexpr uint32_t kProfileDefinitions = 40;  // modifier-definition block, 32 bytes
constexpr uint32_t kProfileFlag = 72;
constexpr uint32_t kTechniqueSize = 24;  // 0 name, 8 passes, 16 u16 value
constexpr uint32_t kPassSize = 176;
constexpr uint32_t kPassAlphaTest = 0;
constexpr uint32_t kPassAlphaFunc = 4;
constexpr uint32_t kPassVertexStage = 24;
constexpr uint32_t kPassFragmentStage = 64;
constexpr uint32_t kPassRenderState = 104;  // the packed render-state record, inline
constexpr uint32_t kPassRenderStateSize = 40;
constexpr uint32_t kStageBindSymbols = 0;
constexpr uint32_t kStageAutoBindings = 8;
constexpr uint32_t kStageSource = 16;
constexpr uint32_t kStageExtra = 24;
constexpr uint32_t kStageOptions = 32;
constexpr uint32_t kBindingSize = 16;      // bind symbols, automatic bindings, defines
constexpr uint32_t kNewParamSize = 32;     // 0 name, 8 type, 12 semantic, 16 dimensions, 20 default value
constexpr uint32_t kSetParamSize = 32;     // 0 name, 16 type, 20 non-zero, 24 value {count, reference}
constexpr uint32_t kDefinitionEntrySize = 56;  // two 24-byte stage sub-records, clear bytes at 48 and 49
constexpr uint32_t kMaterialControl = 56;
constexpr uint32_t kLodSelectorSize = 16;  // 0 kind, 4 LOD count, 8 reference to the two arrays
}  // namespace format

// Document types of parameters and set-params.
enum DocumentType : uint32_t {
  kChar = 0, kChar2, kChar3, kChar4, kInt, kInt2, kInt3, kInt4, kFloat, kFloat2, kFloat3, kFloat4,
  kFloat2x2, kFloat3x3, kFloat4x4, kMatrixTexture, kSampler1D, kSampler2D, kSampler3D, kSamplerCube,
  kSamplerRect, kColor, kColorf, kLightType, kSamplerOcl, kImageType, kSurface, kUrl, kTechniqueType,
};

// A value block: an element count and the elements. Samplers hold one
// reference per element (a place, or none); lights, urls and techniques one
// text each; every other type its raw bytes.
struct ParamValue {
  uint32_t count = 0;
  std::string bytes;
  std::vector<Place> references;   // an empty place: no reference
  std::vector<std::string> texts;
  static ParamValue FromFloats(const std::vector<float>& values, uint32_t count);
  static ParamValue FromInts(const std::vector<int32_t>& values, uint32_t count);
};

// A packed render-state record: the masks, the switch word (written only when
// mask A is not 0), the 32-bit values of mask B's bits and the bytes of mask
// C's bits, each in bit order (bit 3 of B takes two values, bits 2 and 3 of C
// two bytes). The writer lays out what it is given, consistent or not.
struct PackedRenderState {
  PackedRenderState(uint16_t a = 0, uint16_t b = 0, uint32_t c = 0, uint32_t switchWord = 0,
                    std::vector<uint32_t> valueWords = {}, std::vector<uint8_t> byteValues = {})
      : maskA(a), maskB(b), maskC(c), switches(switchWord), values(std::move(valueWords)),
        bytes(std::move(byteValues)) {}
  uint16_t maskA = 0;
  uint16_t maskB = 0;
  uint32_t maskC = 0;
  uint32_t switches = 0;
  std::vector<uint32_t> values;
  std::vector<uint8_t> bytes;
  std::string encode() const;
};

struct RenderState {
  uint32_t srcFactor = 1, dstFactor = 0;  // RGB and alpha alike (one, zero)
  uint32_t depthFunc = 3;                 // lequal
  uint32_t cullFace = 0;                  // back
  uint32_t polygonMode = 0;               // fill, both sides
  bool blend = false, cull = false, depthTest = true, depthWrite = true;
  float alphaRef = 0.0f;
  // Every field above as a packed record (24 bytes).
  PackedRenderState packed() const;
  // When set, written instead of packed().
  std::optional<PackedRenderState> record;
  std::string encode() const;
};

struct BindSymbol {
  std::string symbol;
  uint16_t newParam = 0;
};
struct AutoBinding {
  std::string symbol;
  std::string value;
};
struct PassStage {
  std::string source;
  std::string extra;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<BindSymbol> binds;
  std::vector<AutoBinding> autos;
};
struct PassDescription {
  uint8_t alphaTest = 0;
  uint32_t alphaFunc = 7;
  RenderState state;
  PassStage vertex, fragment;
};
struct TechniqueDescription {
  std::string name;
  std::vector<PassDescription> passes;
  uint16_t value = 0;
};
struct NewParamDescription {
  std::string name;
  uint32_t type = kFloat4;
  uint32_t semantic = 255;  // deduced from the bound shader parameter
  uint32_t dimensions = 1;
  bool hasDefault = false;
  ParamValue defaultValue;
};
// A float4 new parameter with its default, and a 2D sampler new parameter
// whose default references an image.
NewParamDescription Float4Param(const std::string& name, const std::vector<float>& value);
NewParamDescription Sampler2DParam(const std::string& name, Place image);
struct StageDefinitions {
  std::string source;
  std::vector<std::pair<std::string, std::string>> definitions;
};
struct DefinitionEntry {
  StageDefinitions vertex, fragment;
  bool clearVertex = false, clearFragment = false;
};
struct ModifierDefinitions {
  std::vector<std::string> names;      // the renderer's technique modifiers
  bool explicitDefinitions = true;
  std::vector<DefinitionEntry> perBit;  // one per modifier bit
  std::vector<std::pair<uint8_t, DefinitionEntry>> combinations;  // mask, entry
};
struct EffectDescription {
  std::vector<TechniqueDescription> techniques;
  std::vector<NewParamDescription> newParams;
  // Technique modifiers (quality levels) with the mapped techniques: one row
  // per modifier of profile technique indices. The mapping value is written
  // non-zero when there are mapped techniques, unless it is given.
  std::vector<std::string> modifiers;
  std::vector<std::string> mappedTechniques;
  std::vector<std::vector<uint8_t>> rows;
  int64_t mappingValue = -1;
  ModifierDefinitions definitions;
  uint32_t extraFlag = 0;
};

// Writes the effect into its entry of the effects library.
void Effect(DocumentWriter& doc, Place entry, const std::string& id, const EffectDescription& effect);

struct SetParam {
  std::string name;
  uint32_t type = kFloat4;
  ParamValue value;
};
// A material of the effect of that index (-1: in another file) with its set-params.
void Material(DocumentWriter& doc, Place entry, const std::string& id, int32_t effect,
              const std::vector<SetParam>& params, uint32_t control = 0, const std::string& effectFile = "",
              const std::string& effectUrl = "");
// An image entry with its sampler words at 4, 8 and 12.
void ImageWithSampler(DocumentWriter& doc, Place entry, const std::string& id, const std::string& path,
                      uint32_t wrapS, uint32_t wrapT, uint32_t filter);
// A LOD selector controller (type 3): kind 0 "ranges", 1 "areas".
void LodSelector(DocumentWriter& doc, Place entry, const std::string& id, uint32_t kind, uint32_t lodCount,
                 const std::vector<float>& thresholds, const std::vector<float>& hystereses);

// Instance kinds of LOD meshes and LOD groups.
constexpr int32_t kLodMeshInstance = 14;
constexpr int32_t kLodGroupInstance = 15;
// A LOD mesh instance record: the URL of its selector controller at 0, its
// levels at 8 (one instance of kind 2 or 3 with its record each, in order).
Place LodMeshInstance(DocumentWriter& doc, const std::string& selectorUrl,
                      const std::vector<std::pair<int32_t, Place>>& levels);
// A LOD group record (a group instance's, or a child group's): the base node
// in place at 16 (named by `baseId`), `levelNodeCount` level nodes at 112
// (returned through `levelNodes`, the place of the first), the child groups
// at 120 and the reference to the selector controller's entry at 128 (none
// for a place without a block).
Place LodGroup(DocumentWriter& doc, const std::string& baseId, uint32_t levelNodeCount, Place selector,
               const std::vector<Place>& childGroups = {}, Place* levelNodes = nullptr);
inline Place LodGroupBaseNode(Place group) { return group.at(16); }

}  // namespace lanthorn::test::bdae

// ---------------------------------------------------------------------------
// Cameras, the asset information's up axis, and IK chain descriptions.
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kRootAsset = 32;         // reference to the asset record (up axis at 0)
constexpr uint32_t kRootIKSolvers = 124;    // library of IK chains, asked for by index
constexpr uint32_t kIKSolverSize = 24;      // 0 name, 16 unsupported marker, 20 reference to the description
constexpr uint32_t kIKDescriptionSize = 32; // 0 kind, 4 chain kind, 8 name, 16 constraints, 24 axis directions
constexpr uint32_t kIKConstraintSize = 12;
constexpr uint32_t kIKAxisDirectionSize = 20;
}  // namespace format

struct CameraDescription {
  uint32_t projection = 0;  // 0 perspective, else orthographic
  float fovOrSize = 1.0f;
  float aspect = 1.5f;
  float zNear = 2.0f;
  float zFar = 500.0f;
  // The up and viewing directions at 28 and 40 (zero: none given).
  float up[3] = {0.0f, 0.0f, 0.0f};
  float view[3] = {0.0f, 0.0f, 0.0f};
};
// Writes the camera's id and settings into its entry of the cameras library.
void Camera(DocumentWriter& doc, Place entry, const std::string& id, const CameraDescription& camera);
// The document's asset record with its up axis.
void AssetUpAxis(DocumentWriter& doc, int32_t upAxis);

// A light record (64 bytes): 0 id, 16 kind (0 ambient, 1 point, 2 spot,
// 3 directional), 20, 24, 28 colours A, B and C (red, green, blue, alpha
// bytes), 32 f32 intensity, 36 u16 light type, 38 flags byte (bit 0 casts
// shadows), 39 a byte and 40..56 five floats nothing reads, 60 self-relative
// reference to the kind's parameters (three floats for a point light, seven
// for a spot light).
struct LightDescription {
  uint32_t kind = 1;
  uint8_t colorA[4] = {255, 255, 255, 255};
  uint8_t colorB[4] = {0, 0, 0, 255};
  uint8_t colorC[4] = {255, 255, 255, 255};
  float intensity = 1.0f;
  uint16_t type = 0;
  uint8_t flags = 1;
  uint8_t byte39 = 0;
  float trailing[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  // Written in a block of their own and referenced from 60; none leaves the
  // reference 0.
  std::vector<float> parameters{};
  // When set, written at 60 in place of a reference.
  std::optional<int32_t> rawParameterOffset{};
};
// Writes the light's id and record into its entry of the lights library.
void Light(DocumentWriter& doc, Place entry, const std::string& id, const LightDescription& light);

struct IKConstraint {
  uint8_t enabled = 1, flag = 0, joint = 0, axis = 0;
  float minimum = 0.0f, maximum = 0.0f;
};
struct IKAxisDirection {
  uint8_t joint = 0, axis = 0;
  uint32_t kind = 1;
  float direction[3] = {0.0f, 0.0f, 1.0f};
};
struct IKDescription {
  std::string name;
  int32_t kind = 1, chainKind = 1;
  uint32_t unsupported = 0;
  std::vector<IKConstraint> constraints;
  std::vector<IKAxisDirection> axes;
};
// Writes the chain into its entry of the IK library, with its description.
void IKSolver(DocumentWriter& doc, Place entry, const IKDescription& solver);

}  // namespace lanthorn::test::bdae

// Particle-system instances with their force links, and the force library.
namespace lanthorn::test::bdae {

namespace format {
constexpr uint32_t kRootForces = 188;          // library of force descriptions
constexpr uint32_t kForceSize = 24;            // 0 kind, 8 id, 17 absolute flag, 20 reference to the parameters
constexpr uint32_t kInstanceParticleSystemSize = 40;  // 32: the array of force links
constexpr uint32_t kForceLinkSize = 16;        // 8: URL of the node holding the forces
}  // namespace format

struct ForceDescription {
  int32_t kind = 1;  // 0 attraction, 1 wind, 2 deflector, 3 vortex
  std::string id;
  bool absolute = false;
  std::vector<float> parameters;  // the parameter record's floats in order
  int32_t mode = 0;               // attraction and wind: the 32-bit mode at 8
};
// Writes the force into its entry of the force library.
void Force(DocumentWriter& doc, Place entry, const ForceDescription& force);

// The record of a particle-system instance: its URL, the indices of the
// materials it binds, its force links (each a "#" and a node's UID) and layer.
Place ParticleSystemInstance(DocumentWriter& doc, const std::string& url, const std::vector<int32_t>& materials,
                             const std::vector<std::string>& forceLinks, int32_t layer = 0);

}  // namespace lanthorn::test::bdae

// Modular meshes: the instance record of kind 13 with its categories, each
// offering modules (controller instances) of the document.
namespace lanthorn::test::bdae {

namespace format {
constexpr int32_t kModularMeshInstance = 13;
constexpr uint32_t kModularMeshSize = 20;     // 0 visible count, 4 categories, 8 hidden count, 16 layer
constexpr uint32_t kModuleCategorySize = 24;  // 0 name, 8 default module, 16 modules (8-byte instances)
}  // namespace format

struct ModuleEntry {
  std::string url;   // '#' and a skin controller's id
  int32_t kind = 2;  // a controller instance
  std::vector<MaterialBinding> bindings{};
};

struct ModuleCategory {
  std::string name;
  std::string defaultModule;  // a module's URL, or a name no module has
  std::vector<ModuleEntry> modules;
};

struct ModularMesh {
  std::vector<ModuleCategory> visible;
  std::vector<ModuleCategory> hidden;
  int32_t layer = 0;
  // When set, written instead of the true counts (malformed records).
  std::optional<int32_t> visibleCount{};
  std::optional<int32_t> hiddenCount{};
};

// The SModularMesh record: the visible categories first, then the hidden ones.
Place ModularMeshInstance(DocumentWriter& doc, const ModularMesh& mesh);

}  // namespace lanthorn::test::bdae
