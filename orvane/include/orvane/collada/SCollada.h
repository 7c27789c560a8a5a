// The records of a binary COLLADA document, read in place: the document root,
// its libraries and the entries, nodes and instances the database reads. The
// types only name the records' addresses and field offsets; fields are read
// through a res::view, which checks every reference before it is followed.
#pragma once

#include <cstring>

#include "orvane/core/orvaneTypes.h"
#include "resOnDemand.h"

namespace orvane::collada {

// The id a local URL names ("#id"), or the text itself when it has no '#'.
inline const char* idOfUrl(const char* url) { return url && url[0] == '#' ? url + 1 : url; }

// The document root (SCollada). Libraries are {count, offset} arrays.
struct SCollada {
  static constexpr u32 kVersion = 0;       // text
  static constexpr u32 kResFile = 8;       // run-time: CResFile* of the owning file
  static constexpr u32 kRuntimeList = 16;  // run-time: reference to the first runtime record
  static constexpr u32 kPrepared = 28;     // run-time: 1 once the manager prepared the document
  static constexpr u32 kAsset = 32;        // reference to the SAssetInfo record (0: none)
  static constexpr u32 kLibraryAnimations = 64;
  static constexpr u32 kLibrary84 = 84;  // 24-byte entries with ids, found by findEntry
  static constexpr u32 kLibrary100 = 100;
  static constexpr u32 kCameras = 116;
  static constexpr u32 kLibrary124 = 124;
  static constexpr u32 kIKSolvers = kLibrary124;  // SIKSolver entries, asked for by index
  static constexpr u32 kLights = 132;
  static constexpr u32 kImages = 140;
  static constexpr u32 kEffects = 148;
  static constexpr u32 kMaterials = 156;
  static constexpr u32 kGeometries = 164;
  static constexpr u32 kControllers = 172;
  static constexpr u32 kParticleSystems = 180;
  static constexpr u32 kLibrary188 = 188;
  static constexpr u32 kLibrary196 = 196;
  static constexpr u32 kVisualScenes = 204;
  static constexpr u32 kLibrary212 = 212;
  static constexpr u32 kLibrary220 = 220;
  static constexpr u32 kLibrary228 = 228;
  static constexpr u32 kParameterSets = 236;
  static constexpr u32 kLibrary244 = 244;
  static constexpr u32 kAnimationPackageSets = kLibrary244;  // SAnimationPackageSet entries
  static constexpr u32 kNodeBindings = 252;
  static constexpr u32 kScene = 260;
  static constexpr u32 kSize = 268;
};

// The animation library inside the root.
struct SLibraryAnimations {
  static constexpr u32 kChannels = 64;   // array of SAnimationChannel
  static constexpr u32 kReference = 72;  // set when the document animates without channels
  static constexpr u32 kClipTable = 76;  // reference to an array of SAnimationClip
  static constexpr u32 kFlags = 80;
  static constexpr u32 EF_DYNAMIC = 2;
};

struct SAnimationChannel {
  static constexpr u32 kId = 0;
  static constexpr u32 kSamplers = 8;  // array of SChannelAccessor; the key code reads entry 0
  static constexpr u32 kTarget = 20;   // reference to the SChannelTarget
  static constexpr u32 kHandler = 24;  // run-time: CTrackHandler*
  static constexpr u32 kDefaultValue = 32;  // reference to the SChannelDefault (0: none)
  static constexpr u32 kEncoding = 36;      // reference to the SChannelEncoding (0: raw floats)
  static constexpr u32 kSize = 40;
};

// The header of the document's animation clip, reached through the
// library's reference at kReference: the clip's range in whole milliseconds,
// its flags, whether all its channels share one array of key times, its
// events and its time segments. The range lies at 8 and 12, as in a segment
// record, so a clip without segments serves as its own one segment.
struct SAnimationClipHeader {
  static constexpr u32 kFlags = 0;           // bit 0: the clip flag of the animators
  static constexpr u32 kSharedKeyTimes = 4;  // non-zero: every channel has the key times of channel 0
  static constexpr u32 kStart = 8;           // s32 milliseconds
  static constexpr u32 kEnd = 12;            // s32 milliseconds
  static constexpr u32 kEvents = 16;         // self-relative reference to the SEventTrack (0: none)
  // The clip's time segments, each a block of keys streamed on its own: a
  // clip table (STimelineClipTable) of STimelineClip records sorted by start
  // time, their times s32 milliseconds; count 0 for a clip in one piece.
  static constexpr u32 kSegments = 20;
  static constexpr u32 kSize = 28;
};

// An entry of the clip table, sorted by key.
struct SAnimationClip {
  static constexpr u32 kKey = 0;
  static constexpr u32 kData = 8;  // on-demand record of the animation data
  static constexpr u32 kSize = 40;
};

// The clip table of a timeline: u32 clip count, then an s32 offset from that
// offset field to the first of `count` records.
struct STimelineClipTable {
  static constexpr u32 kCount = 0;
  static constexpr u32 kRecords = 4;
};

// A named clip of a timeline: its range and a value handed to the player.
// Its times are f32 in a timeline's own clip table and s32 milliseconds in a
// clip's segment table (SAnimationClipHeader::kSegments).
struct STimelineClip {
  static constexpr u32 kName = 0;  // text: an arena offset in the low word
  static constexpr u32 kStart = 8;
  static constexpr u32 kEnd = 12;
  static constexpr u32 kValue = 16;
  static constexpr u32 kSize = 24;
};

// An animation package set, an entry of the root's library at
// kAnimationPackageSets: the animation libraries its packages choose clips
// from (by BDAE name, loaded beside the document; an empty name is the
// document itself), its package records in creation order and the
// descriptors of its parametric controllers.
struct SAnimationPackageSet {
  static constexpr u32 kName = 0;         // text
  static constexpr u32 kLibraries = 20;   // array of SAnimationPackageLibrary
  static constexpr u32 kPackages = 28;    // array of SAnimationPackageRecord
  static constexpr u32 kControllers = 36;  // array of controller descriptors
  static constexpr u32 kSize = 44;
};
struct SAnimationPackageLibrary {
  static constexpr u32 kName = 0;  // text: the BDAE name
  static constexpr u32 kSize = 24;
};
// A package: its name, its parent's name (none when no earlier package bears
// it) and its entries; a package without parent lists its names sorted by
// strcmp, and they are the name table of every package derived from it.
struct SAnimationPackageRecord {
  static constexpr u32 kName = 0;     // text
  static constexpr u32 kParent = 8;   // text
  static constexpr u32 kEntries = 16;  // array of SAnimationPackageEntry
  static constexpr u32 kSize = 24;
};
struct SAnimationPackageEntry {
  static constexpr u32 kAnimation = 0;  // text
  static constexpr u32 kBdae = 8;       // text: a library's BDAE name
  static constexpr u32 kClip = 16;      // text: a clip of that library's segment table
  static constexpr u32 kSize = 24;
};

// A parametric controller descriptor of a package set: its name, its type
// (0 to 5), a self-relative reference to the type's data block and the name
// of the package that maps its clip ids (an absent name: the set's first
// package).
struct SParametricControllerDescriptor {
  static constexpr u32 kName = 0;  // text
  static constexpr u32 kType = 8;
  static constexpr u32 kData = 12;     // self-relative reference
  static constexpr u32 kPackage = 16;  // text
  static constexpr u32 kSize = 24;
};

// The data block of a controller over a scalar (types 0 and 1); every
// reference is self-relative.
struct SParametricLinearData {
  static constexpr u32 kAxis = 0;  // reference to three floats
  static constexpr u32 kSampleCount = 4;
  static constexpr u32 kSamples = 8;  // reference to the samples, ascending positions
  static constexpr u32 kSize = 12;
};
struct SParametricCyclicData {
  static constexpr u32 kAxes = 0;  // reference to the plane's first axis, then its normal
  static constexpr u32 kSampleCount = 4;
  static constexpr u32 kSamples = 8;
  static constexpr u32 kSegments = 16;
  static constexpr u32 kCellCount = 20;
  static constexpr u32 kCells = 24;
  static constexpr u32 kSegmentIndices = 32;
  static constexpr u32 kSize = 36;
};
// A sample: a clip id of the package and a position in [0, 1).
struct SParametricSample {
  static constexpr u32 kClip = 0;
  static constexpr u32 kPosition = 4;
  static constexpr u32 kSize = 8;
};
// A segment of the cyclic type: two u16 sample indices and a float inverse
// length; a cell: u16 first index and u16 count into the u16 segment-index
// list.
struct SParametricSegment {
  static constexpr u32 kFirst = 0;
  static constexpr u32 kSecond = 2;
  static constexpr u32 kInverseLength = 4;
  static constexpr u32 kSize = 8;
};
struct SParametricCell {
  static constexpr u32 kFirst = 0;
  static constexpr u32 kCount = 2;
  static constexpr u32 kSize = 4;
};

// The data block of the two-dimensional types (2: a plane, 3: the sphere
// cut into octahedron faces); every reference is self-relative.
struct SParametricTriangulatedData {
  static constexpr u32 kAxes = 0;           // type 2: reference to the axes U, then V
  static constexpr u32 kPoints = 8;         // sample points, three floats each
  static constexpr u32 kWeightRows = 16;    // three floats each
  static constexpr u32 kClipSets = 24;      // three clip ids each
  static constexpr u32 kVertexSets = 32;    // three weight-row indices each
  static constexpr u32 kTriangles = 40;     // SParametricTriangle
  static constexpr u32 kEdgeCount = 44;
  static constexpr u32 kEdges = 48;         // SParametricBoundaryEdge
  static constexpr u32 kFaceCount = 52;     // type 3: faces 0 to count - 1 carry a grid
  static constexpr u32 kGrids = 56;         // SParametricGrid, one per face
  static constexpr u32 kSize = 60;
  static constexpr u32 kTripleSize = 12;
};
// A triangle of the samples: its clip set, its vertex set and its three
// sample points.
struct SParametricTriangle {
  static constexpr u32 kClipSet = 0;
  static constexpr u32 kVertexSet = 4;
  static constexpr u32 kPoints = 8;  // three 32-bit indices
  static constexpr u32 kSize = 20;
};
struct SParametricBoundaryEdge {
  static constexpr u32 kTriangle = 0;
  static constexpr u32 kFirstSlot = 4;
  static constexpr u32 kSecondSlot = 8;
  static constexpr u32 kSize = 12;
};
// The grid that locates a point among the triangles of one face.
struct SParametricGrid {
  static constexpr u32 kColumns = 0;
  static constexpr u32 kRows = 4;
  static constexpr u32 kOrigin = 8;   // two floats
  static constexpr u32 kExtent = 24;  // two floats
  static constexpr u32 kCellSize = 32;
  static constexpr u32 kTriangleCount = 40;
  static constexpr u32 kTriangles = 44;  // SParametricGridTriangle
  static constexpr u32 kCellCount = 48;
  static constexpr u32 kCells = 52;      // 32-bit first and count into the index list
  static constexpr u32 kIndices = 60;    // 16-bit grid-triangle indices
  static constexpr u32 kSize = 64;
};
// A grid triangle: the data triangle it stands for, then the constant terms
// of its three barycentric coordinates and their coefficients for the
// normalised u and v.
struct SParametricGridTriangle {
  static constexpr u32 kId = 0;
  static constexpr u32 kBase = 4;
  static constexpr u32 kU = 16;
  static constexpr u32 kV = 28;
  static constexpr u32 kSize = 40;
};
struct SParametricGridCell {
  static constexpr u32 kFirst = 0;
  static constexpr u32 kCount = 4;
  static constexpr u32 kSize = 8;
};
// The data block of the three-dimensional types (4: a grid of tetrahedra,
// 5: the same in cylindrical coordinates).
struct SParametricVolumeData {
  static constexpr u32 kAxes = 0;        // type 5: reference to the axes A, then B
  static constexpr u32 kClipSets = 8;    // four clip ids each
  static constexpr u32 kWeightRows = 16;  // four floats each
  static constexpr u32 kCornerSets = 24;  // four weight-row indices each
  static constexpr u32 kCellCounts = 28;  // three 32-bit counts
  static constexpr u32 kOrigin = 40;
  static constexpr u32 kExtent = 64;
  static constexpr u32 kCellSize = 76;
  static constexpr u32 kTetrahedra = 92;  // SParametricTetrahedron
  static constexpr u32 kCells = 100;      // SParametricGridCell
  static constexpr u32 kIndices = 108;    // 16-bit tetrahedron indices
  static constexpr u32 kSize = 112;
  static constexpr u32 kQuadSize = 16;
};
struct SParametricTetrahedron {
  static constexpr u32 kClipSet = 0;
  static constexpr u32 kCornerSet = 4;
  static constexpr u32 kTerms = 8;  // four constants, then four coefficients each for x, y and z
  static constexpr u32 kSize = 72;
};

struct SImage {
  static constexpr u32 kId = 0;
  static constexpr u32 kFilePath = 16;
  static constexpr u32 kSize = 24;
};

struct SEffect {
  static constexpr u32 kId = 0;
  static constexpr u32 kSize = 320;
};

struct SMaterial {
  static constexpr u32 kId = 0;
  static constexpr u32 kEffectFile = 16;  // text: the other document of the effect
  static constexpr u32 kEffectUrl = 24;   // text: '#' and the effect's id there
  static constexpr u32 kParameters = 32;
  // In the file an index into the effects (-1: in another document); after
  // preparation a reference to the effect record (0: none).
  static constexpr u32 kEffect = 40;
  static constexpr u32 kSize = 72;
};

// Id and name are 4 bytes apart: each 8-byte text field's high word is the
// next field's low word.
struct SGeometry {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 4;
  static constexpr u32 kNonMesh = 16;  // 0 for a mesh this document defines
  static constexpr u32 kMesh = 20;     // reference to the SMesh on-demand record
  static constexpr u32 kSize = 24;
};

struct SController {
  static constexpr u32 kType = 0;  // 0 skin, 1 morph, 3 LOD selector
  static constexpr u32 kId = 8;
  static constexpr u32 kName = 12;
  static constexpr u32 kData = 16;  // reference to the on-demand record of its data
  static constexpr u32 kSize = 24;
  static constexpr s32 ESkin = 0;
  static constexpr s32 EMorph = 1;
};

// The document's asset information.
struct SAssetInfo {
  static constexpr u32 kUpAxis = 0;  // 32-bit: 0 X, 1 Y, 2 Z
  static constexpr u32 kSize = 4;
};

struct SCamera {
  static constexpr u32 kId = 0;
  static constexpr u32 kProjection = 8;  // 0 perspective, anything else orthographic
  static constexpr u32 kFovOrSize = 12;  // field of view (perspective) or orthographic size
  static constexpr u32 kAspect = 16;
  static constexpr u32 kNear = 20;
  static constexpr u32 kFar = 24;
  static constexpr u32 kUpDirection = 28;    // three f32
  static constexpr u32 kViewDirection = 40;  // three f32
  static constexpr u32 kSize = 64;
};

// An IK chain of the document: its name, and the description built from.
struct SIKSolver {
  static constexpr u32 kName = 0;
  static constexpr u32 kUnsupported = 16;  // non-zero: the engine builds nothing
  static constexpr u32 kDescription = 20;  // reference to SIKDescription
  static constexpr u32 kSize = 24;
};

// The chain's description: its kinds, name, joint constraints and the axis
// directions the document gives per (joint, axis).
struct SIKDescription {
  static constexpr u32 kKind = 0;       // 1: the only kind the engine builds
  static constexpr u32 kChainKind = 4;  // likewise
  static constexpr u32 kName = 8;       // text
  static constexpr u32 kConstraints = 16;
  static constexpr u32 kAxes = 24;
  static constexpr u32 kSize = 32;
};

// A joint constraint: enabled, option, joint and axis bytes, then the lower
// and upper angle in radians.
struct SIKConstraint {
  static constexpr u32 kEnabled = 0;
  static constexpr u32 kFlag = 1;
  static constexpr u32 kJoint = 2;
  static constexpr u32 kAxis = 3;
  static constexpr u32 kMinimum = 4;
  static constexpr u32 kMaximum = 8;
  static constexpr u32 kSize = 12;
};

// An axis direction of a (joint, axis): joint and axis bytes, two zero bytes,
// then the direction record {kind 1, x, y, z}.
struct SIKAxisDirection {
  static constexpr u32 kJoint = 0;
  static constexpr u32 kAxis = 1;
  static constexpr u32 kDirection = 4;
  static constexpr u32 kDirectionSize = 16;
  static constexpr u32 kSize = 20;
};

// A light of the document. Colours are four bytes, red first; the kind's
// parameter block is three floats for a point light (attenuation) and seven
// for a spot light (attenuation, inner and outer cone angle, falloff, aspect
// ratio); ambient and directional lights have none.
struct SLight {
  static constexpr u32 kId = 0;
  static constexpr u32 kKind = 16;        // u32: 0 ambient, 1 point, 2 spot, 3 directional
  static constexpr u32 kColorA = 20;
  static constexpr u32 kColorB = 24;
  static constexpr u32 kColorC = 28;
  static constexpr u32 kIntensity = 32;   // f32
  static constexpr u32 kType = 36;        // u16: the engine light type
  static constexpr u32 kFlags = 38;       // u8: bit 0 casts shadows
  static constexpr u32 kParameters = 60;  // s32 self-relative reference to the parameter block
  static constexpr u32 kSize = 64;
  static constexpr u32 kPointParameterCount = 3;
  static constexpr u32 kSpotParameterCount = 7;
};

struct SParticleSystem {
  static constexpr u32 kId = 0;
  static constexpr u32 kKind = 100;        // byte; 1: linked to a node
  static constexpr u32 kNodeRecord = 104;  // reference to a record that begins with a node URL
  static constexpr u32 kSize = 456;
};

struct SVisualScene {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 8;
  static constexpr u32 kNodes = 16;
  static constexpr u32 kSize = 24;
};

struct SNode {
  static constexpr u32 kId = 0;
  static constexpr u32 kName = 8;
  static constexpr u32 kObjectProperties = 16;  // text: key=value pairs, or none
  static constexpr u32 kPosition = 24;          // three floats
  static constexpr u32 kRotation = 36;          // quaternion x, y, z, w
  static constexpr u32 kScale = 52;             // three floats
  static constexpr u32 kVisible = 64;           // non-zero: visible
  static constexpr u32 kChildren = 68;
  static constexpr u32 kInstances = 76;
  static constexpr u32 kExtraData = 84;         // reference handed to the node hooks
  static constexpr u32 kBillboard = 88;         // reference; set: a billboard node
  static constexpr u32 kSize = 96;
};

// The billboard data of a node (SNode::kBillboard).
struct SBillboard {
  static constexpr u32 kKind = 0;    // s32: 2 turns about the axis only
  static constexpr u32 kFacing = 4;  // s32: 2 takes the camera's own axes
  static constexpr u32 kAxis = 20;   // three f32
  static constexpr u32 kSize = 32;
  static constexpr s32 EConstrained = 2;
  static constexpr s32 ECameraAxes = 2;
};

enum EInstanceKind : s32 {
  EIK_CAMERA = 1,
  EIK_CONTROLLER = 2,
  EIK_GEOMETRY = 3,
  EIK_LIGHT = 4,
  EIK_VISUAL_SCENE = 6,
  EIK_PARTICLE_SYSTEM = 9,
  EIK_NODE = 10,
  EIK_LIBRARY196 = 11,
  EIK_LIBRARY188 = 12,
  EIK_MODULAR_MESH = 13,
  EIK_LOD_MESH = 14,
  EIK_LOD_GROUP = 15,
  EIK_LIBRARY228 = 16,
  EIK_PARAMETER_MESH = 17,
};

struct SInstance {
  static constexpr u32 kKind = 0;
  static constexpr u32 kRecord = 4;  // reference to the instance record
  static constexpr u32 kSize = 8;
  static constexpr u32 kUrl = 8;     // in most instance records: '#' and an id
};

// The record of a geometry or controller instance.
struct SInstanceGeometry {
  static constexpr u32 kFile = 0;       // text; null for this document
  static constexpr u32 kUrl = 8;        // '#' and the id
  static constexpr u32 kMaterials = 20; // array of SInstanceMaterial, one per mesh buffer
  static constexpr u32 kLayer = 28;     // rendering layer
  static constexpr u32 kVisible = 32;   // non-zero: visible
  static constexpr u32 kSize = 36;
};

// One material binding of an instance, in mesh-buffer order.
struct SInstanceMaterial {
  static constexpr u32 kFile = 0;           // text; null when the material is in this document
  static constexpr u32 kSymbol = 8;         // '#' and the material's id in that file
  static constexpr u32 kMaterialIndex = 16; // into this document's materials
  static constexpr u32 kSize = 80;
};

// The records of light, particle-system and node instances.
struct SInstanceLight {
  static constexpr u32 kUrl = 8;
  static constexpr u32 kLayer = 16;
};
struct SInstanceParticleSystem {
  static constexpr u32 kUrl = 8;
  static constexpr u32 kEmitter = 16;    // reference handed to the factory
  static constexpr u32 kMaterials = 20;  // array of SInstanceMaterial
  static constexpr u32 kLayer = 28;
  static constexpr u32 kHookData = 32;   // array of force links, handed to the factory
};
struct SInstanceNode {
  static constexpr u32 kFile = 0;  // text; null for this document
  static constexpr u32 kUrl = 8;
};
// A modular mesh's layer lies where a light's does.
struct SInstanceModularMesh {
  static constexpr u32 kLayer = 16;
};

// The record of a LOD group instance; child groups have the same layout.
struct SInstanceLODGroup {
  static constexpr u32 kFile = 0;
  static constexpr u32 kUrl = 8;
  static constexpr u32 kBaseNode = 16;     // an SNode in place
  static constexpr u32 kLevelNodes = 112;  // array of SNode
  static constexpr u32 kChildGroups = 120; // array of 8-byte entries, reference at 4
  static constexpr u32 kSelector = 128;    // reference to the LOD-selector controller
  static constexpr u32 kSize = 132;
  static constexpr u32 kChildGroupSize = 8;
  static constexpr u32 kChildGroupRecord = 4;
};

struct SNodeBinding {
  static constexpr u32 kNodeId = 0;   // text: '#' and the node's id
  static constexpr u32 kAnchors = 8;  // array of SNodeBindingAnchor
  static constexpr u32 kSize = 16;
};

struct SNodeBindingAnchor {
  static constexpr u32 kId = 0;  // text: '#' and the anchor's id
  static constexpr u32 kWeight = 8;
  static constexpr u32 kFlag = 12;
  static constexpr u32 kSize = 16;
};

// A record of the document's runtime list: the slot holds a reference-counted
// engine object (IReferenceCounted*), the link the next record.
struct SRuntimeRecord {
  static constexpr u32 kObject = 64;
  static constexpr u32 kLink = 72;
  static constexpr u32 kSize = 76;
};

// The engine object an 8-byte run-time field of a record holds, or null.
template <typename T>
T* runtimeSlot(const u8* field) {
  T* object = nullptr;
  std::memcpy(&object, field, sizeof(object));
  return object;
}
// Stores the object (null allowed) with a reference of its own, dropping the
// one the field held.
template <typename T>
void setRuntimeSlot(u8* field, T* object) {
  if (object) object->grab();
  T* previous = runtimeSlot<T>(field);
  res::write64(field, 0);
  std::memcpy(field, &object, sizeof(object));
  if (previous) previous->drop();
}

// Data loaded on demand (the chunk behind an on-demand record).
// The raw vertex data holds one source per COLLADA input side by side; four
// tables, each reached through a self-relative offset and indexed by source
// number, describe them (4-byte entries).
struct SMesh {
  static constexpr u32 kStrides = 12;          // low 16 bits: the stride in bytes
  static constexpr u32 kSourceOffsets = 20;    // byte offset of the source in the vertex data
  static constexpr u32 kValueTypes = 28;       // low 16 bits: the component type
  static constexpr u32 kComponentCounts = 36;  // low byte: components per element
  // Per source a self-relative offset (0: none) to two three-float vectors,
  // the values' scale and offset.
  static constexpr u32 kValueRanges = 44;
  static constexpr u32 kVertexData = 48;    // on-demand record of the raw vertex data
  static constexpr u32 kVertexBuffer = 80;  // run-time: video::IBuffer*
  static constexpr u32 kGroups = 88;        // {count, offset} of SPrimitiveGroup
  static constexpr u32 kBoundingBox = 96;   // six floats: minimum x, y, z, maximum x, y, z
  static constexpr u32 kSize = 120;
};

// One COLLADA primitive element, drawn as one mesh buffer. Source numbers are
// signed bytes, -1 for an attribute the group lacks.
struct SPrimitiveGroup {
  static constexpr u32 kKind = 0;  // 0 triangles, 1 strip, 2 lines, 3 line strip, 4 line loop
  static constexpr u32 kPosition = 20;
  static constexpr u32 kNormal = 21;
  static constexpr u32 kColor0 = 22;
  static constexpr u32 kColor1 = 23;
  static constexpr u32 kTexCoords = 24;   // four, the list ends at the first -1
  static constexpr u32 kBinormals = 28;   // four, likewise
  static constexpr u32 kTangents = 32;    // four, likewise
  static constexpr u32 kSkinWeights = 36;
  static constexpr u32 kSkinIndices = 37;
  static constexpr u32 kFirstVertex = 40;  // the vertices the indices address
  static constexpr u32 kLastVertex = 44;   // inclusive
  static constexpr u32 kIndexCount = 48;
  static constexpr u32 kIndexData = 56;    // on-demand record of the raw index data
  static constexpr u32 kMeshBuffer = 88;   // run-time: scene::CMeshBuffer*
  static constexpr u32 kIndexBuffer = 96;  // run-time: video::IBuffer*
  static constexpr u32 kSize = 104;
};

struct SSkin {
  static constexpr u32 kInverseBindMatrices = 4;  // reference to one matrix4 (16 f32) per joint
  static constexpr u32 kBindShapeMatrix = 8;      // matrix4, in place
  static constexpr u32 kSource = 72;
  static constexpr u32 kJoints = 80;          // {count, offset} of 8-byte elements, a name text first
  static constexpr u32 kJointBoxes = 152;     // {count, offset} of 24-byte boxes (minimum, maximum)
  static constexpr u32 kMaxInfluences = 168;  // u8, 1 to 4
  static constexpr u32 kJointSize = 8;
  static constexpr u32 kJointBoxSize = 24;
  static constexpr u32 kSkinningData = 88;  // on-demand record
  static constexpr u32 kSecondBlock = 120;  // on-demand record
  static constexpr u32 kVertexBuffer = 160; // run-time: video::IBuffer*
  static constexpr u32 kSize = 176;
};

struct SMorph {
  static constexpr u32 kSource = 0;        // text: '#' and the id of a geometry or controller
  static constexpr u32 kMethod = 8;        // s32: 0 normalized, any other value relative
  static constexpr u32 kTargetCount = 20;  // s32
  static constexpr u32 kTargets = 24;      // reference to 8-byte geometry indices, one per target
  static constexpr u32 kWeights = 32;      // reference to one f32 default weight per target
  static constexpr u32 kSize = 40;
  static constexpr u32 kTargetSize = 8;
};

// Animation data, raw vertex and index data, skinning blocks: no run-time slots.
struct SAnimationData {};
struct SRawData {};

namespace records {
void prepareMesh(u8* payload, u32 size);
void cleanupMesh(u8* payload, u32 size);
void prepareSkin(u8* payload, u32 size);
void cleanupSkin(u8* payload, u32 size);
}  // namespace records

}  // namespace orvane::collada

namespace res {
template <>
struct onDemandTraits<orvane::collada::SMesh> {
  static constexpr recordType type{&orvane::collada::records::prepareMesh, &orvane::collada::records::cleanupMesh};
};
template <>
struct onDemandTraits<orvane::collada::SSkin> {
  static constexpr recordType type{&orvane::collada::records::prepareSkin, &orvane::collada::records::cleanupSkin};
};
}  // namespace res
