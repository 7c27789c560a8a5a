// The lightmapping library: the calls through which the editor builds a scene,
// bakes lightmaps or runs a live preview, and reads the results back. Behind
// them is a small CPU baker of ours (lightmapper/src/).
//
// Conventions of every call:
// - Each returns an ILBStatus, ILB_ST_SUCCESS (0) on success. On failure the
//   calling thread's extended error information (ILBGetExtendErrorInformation)
//   names the failing call and argument, for example
//   "ILBAddTriangleData: indices: index 9 is past the vertex count 4".
// - Handles are opaque: their value is an id in the layer's table, never an
//   address, so a stale handle or one of the wrong kind or manager gives
//   ILB_ST_INVALID_HANDLE instead of touching freed memory.
// - Strings are UTF-16 (char16_t, zero-terminated); ILBSetStringEncodingImp
//   with ILB_SE_UTF16 (2) must precede the other calls. Returned strings are
//   string handles: ILBGetLength (counts the terminator), ILBCopy,
//   ILBReleaseString.
// - Matrices are 4 x 4 floats in rows, translation in the fourth column.
// - Everything a manager creates belongs to it. Creating a manager frees the
//   earlier managers that have jobs, none of them running, after cancelling
//   their live-preview jobs, so repeated bakes keep memory flat (a manager
//   without jobs is taken to be still in the making and is kept). The cache folder is
//   recorded only: nothing is written or deleted on disk.
//
// What this baker renders, per texel as the mean of its anti-aliasing samples:
// - Direct light: point and spot: colour x intensity x direct scale x falloff
//   x cone x max(0, n.l); directional: colour x intensity x direct scale x
//   max(0, n.l); ambient: colour x intensity x direct scale. Lights with cast
//   shadows on are shadowed on instances that have all four receive bits:
//   shadow rays start `bias` off the surface and stop `bias` short of the
//   light sample; point and spot lights sample a disc of their shadow radius
//   across the direction to them, directional lights a cone of their shadow
//   angle; the light's shadow samples are clamped to minShadowRays..
//   maxShadowRays, and a radius or angle of 0 casts one hard ray. Casters are
//   the instances with ILB_RS_CAST_SHADOWS. A material with alpha as
//   transparency or an opacity channel lets shadow rays through where its
//   opacity (the opacity channel's mean colour or texture times its scale,
//   else the diffuse alpha) is below 0.5.
// - Sky: fgRays cosine-weighted rays; the sky colour (or its texture,
//   latitude-longitude about the up vector) x intensity x direct scale over
//   the rays above the horizon that no occluder (ILB_RS_OCCLUDE_AND_BOUNCE)
//   stops, times (1 + n.up) / 2: an open texel reads (1 + n.up) / 2.
// - One bounce with enableGI: the direct light and sky of every instance
//   again with each light's indirect scale, gathered by fgRays
//   cosine-weighted rays per sample; a ray that meets the front of an
//   occluder adds that light there (from its lightmap in this job, else lit
//   on the spot) times the occluder's diffuse albedo (channel 0 colour or
//   texture x scale). Misses add nothing: the sky is in the direct part.
// - Ambient occlusion passes: between the pass's minimum and maximum rays
//   (the larger is cast), cosine-weighted inside its cone, up to its maximum
//   distance (none when 0), against occluders; the unoccluded share s gives
//   clamp(scale x s^contrast, 0, 1), written grey.
// Random sequences are seeded by instance, sample and purpose, so the result
// does not depend on the worker count. Specular, shininess, reflection,
// normal and emissive channels are stored, not used; caustics, more bounces
// and the path tracer's own settings are read and ignored.
//
// Rays are cast with Embree 3 (Debian's libembree-dev): Embree answers ray
// queries only (one device per manager, one scene per job sharing the scene
// store's buffers, render statistics as geometry masks); the light transport
// above, the sampling and every random sequence are ours.
#pragma once

#include <cstdint>

extern "C" {

typedef int32_t ILBStatus;

enum ILBStatusCodes : int32_t {
  ILB_ST_SUCCESS = 0,
  ILB_ST_INVALID_PARAMETER = 1,  // a value out of range, a null pointer, a bad count
  ILB_ST_INVALID_HANDLE = 2,     // unknown, released, of another kind or manager
  ILB_ST_INVALID_STATE = 3,      // the object cannot take this call now (ended scene, started job...)
  ILB_ST_NOT_FOUND = 4,          // a lookup by name found nothing (not an error for ILBFindTexture)
  ILB_ST_OUT_OF_MEMORY = 5,
  ILB_ST_BUFFER_TOO_SMALL = 6,
  ILB_ST_FILE_ERROR = 7,
  ILB_ST_UNKNOWN_ERROR = 8,
};

// Opaque handles.
typedef struct ILBManager_* ILBManagerHandle;
typedef struct ILBScene_* ILBSceneHandle;
typedef struct ILBMesh_* ILBMeshHandle;
typedef struct ILBInstance_* ILBInstanceHandle;
typedef struct ILBMaterial_* ILBMaterialHandle;
typedef struct ILBTexture_* ILBTextureHandle;
typedef struct ILBLight_* ILBLightHandle;
typedef struct ILBCamera_* ILBCameraHandle;
typedef struct ILBTarget_* ILBTargetHandle;
typedef struct ILBPass_* ILBPassHandle;
typedef struct ILBJob_* ILBJobHandle;
typedef struct ILBTargetEntity_* ILBTargetEntityHandle;  // a bake instance
typedef struct ILBFramebuffer_* ILBFramebufferHandle;
typedef struct ILBJobUpdate_* ILBJobUpdateHandle;
typedef struct ILBString_* ILBStringHandle;

typedef char16_t ILBChar;
typedef const char16_t* ILBConstString;

struct ILBVec2 {
  float x, y;
};
struct ILBVec3 {
  float x, y, z;
};
struct ILBLinearRGB {
  float r, g, b;
};
struct ILBLinearRGBA {
  float r, g, b, a;
};
// Rows of four; m[row * 4 + 3] for rows 0..2 is the translation.
struct ILBMatrix4x4 {
  float m[16];
};

// --- Strings and errors ------------------------------------------------------

enum { ILB_SE_UTF16 = 2 };  // the only encoding: UTF-16 char16_t strings
ILBStatus ILBSetStringEncodingImp(int32_t encoding);

// Log routing: `category` 0 errors, 1 information; `target` 0 nowhere,
// 1 standard output, 2 standard error, 3 the file `fileName` (appended),
// 4 the debugger output (none on Linux: dropped).
ILBStatus ILBSetLogTargetImp(int32_t category, int32_t target, ILBConstString fileName);

// The status's text.
ILBStatus ILBErrorToString(ILBStatus status, ILBStringHandle* text);
// The calling thread's last failing call, its argument and what was wrong.
ILBStatus ILBGetExtendErrorInformation(ILBStringHandle* text);
// Length in characters, the terminator included.
ILBStatus ILBGetLength(ILBStringHandle text, int32_t* length);
// Copies at most `maxLength` characters, terminator included (too small:
// ILB_ST_BUFFER_TOO_SMALL and nothing copied).
ILBStatus ILBCopy(ILBStringHandle text, ILBChar* target, int32_t maxLength);
ILBStatus ILBReleaseString(ILBStringHandle text);

// --- Manager -----------------------------------------------------------------

// `version` is the interface version the caller speaks (5, the only one);
// `cacheScope` 0 per process, 1 per user (recorded only, as the folder is).
ILBStatus ILBCreateManagerImp(int32_t version, ILBConstString cacheFolder, int32_t cacheScope,
                              ILBManagerHandle* manager);
// The folder of the library's helper programs; recorded only.
ILBStatus ILBSetBeastPath(ILBManagerHandle manager, ILBConstString path);
// Nothing is cached on disk; checks the manager only.
ILBStatus ILBClearCache(ILBManagerHandle manager);

// --- Scene -------------------------------------------------------------------

enum { ILB_UP_POS_X = 1, ILB_UP_POS_Y = 2, ILB_UP_POS_Z = 4 };  // the sky's up direction

ILBStatus ILBBeginScene(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle* scene);
ILBStatus ILBSetSceneUpVector(ILBSceneHandle scene, int32_t up);
// After this the scene takes no more content; jobs may be created on it.
ILBStatus ILBEndScene(ILBSceneHandle scene);

// --- Meshes and instances ----------------------------------------------------
// Mesh data is appended call by call and validated at ILBEndMesh: triangle
// indices inside the vertex count, every UV layer and the tangents as long as
// the vertices, at least one material group.

ILBStatus ILBBeginMesh(ILBManagerHandle manager, ILBConstString name, ILBMeshHandle* mesh);
ILBStatus ILBAddVertexData(ILBMeshHandle mesh, const ILBVec3* positions, const ILBVec3* normals,
                           int32_t vertexCount);
ILBStatus ILBBeginTangents(ILBMeshHandle mesh);
ILBStatus ILBAddTangentData(ILBMeshHandle mesh, const ILBVec3* tangents, const ILBVec3* bitangents,
                            int32_t count);
ILBStatus ILBEndTangents(ILBMeshHandle mesh);
ILBStatus ILBBeginUVLayer(ILBMeshHandle mesh, ILBConstString layerName);
ILBStatus ILBAddUVData(ILBMeshHandle mesh, const ILBVec2* uvs, int32_t count);
ILBStatus ILBEndUVLayer(ILBMeshHandle mesh);
// The group names the material (created in the scene that instances the mesh).
ILBStatus ILBBeginMaterialGroup(ILBMeshHandle mesh, ILBConstString materialName);
// Indices in threes, relative to the mesh's first vertex.
ILBStatus ILBAddTriangleData(ILBMeshHandle mesh, const int32_t* indices, int32_t indexCount);
ILBStatus ILBEndMaterialGroup(ILBMeshHandle mesh);
ILBStatus ILBEndMesh(ILBMeshHandle mesh);

// The mesh placed in the scene by `transform`. Its material groups must name
// materials of this scene. A new instance has every render statistic set.
ILBStatus ILBCreateInstance(ILBSceneHandle scene, ILBMeshHandle mesh, ILBConstString name,
                            const ILBMatrix4x4* transform, ILBInstanceHandle* instance);

enum ILBRenderStats : uint32_t {
  ILB_RS_RECEIVE_SHADOWS_1 = 0x20,  // the four receive bits: all set = shadowed
  ILB_RS_RECEIVE_SHADOWS_2 = 0x80,
  ILB_RS_RECEIVE_SHADOWS_3 = 0x200,
  ILB_RS_CAST_SHADOWS = 0x400,
  ILB_RS_RECEIVE_SHADOWS_4 = 0x1000,
  ILB_RS_OCCLUDE_AND_BOUNCE = 0x2000,
};
enum { ILB_RSOP_DISABLE = 0, ILB_RSOP_ENABLE = 1, ILB_RSOP_SET = 2 };
// `operation` 0 clears the bits, 1 sets them, 2 replaces all with them.
ILBStatus ILBSetRenderStats(ILBInstanceHandle instance, uint32_t stats, int32_t operation);

// --- Materials and textures --------------------------------------------------

enum ILBMaterialChannel : int32_t {
  ILB_CC_DIFFUSE = 0,
  ILB_CC_SPECULAR = 1,
  ILB_CC_EMISSIVE = 2,
  ILB_CC_OPACITY = 3,
  ILB_CC_SHININESS = 4,   // scale only
  ILB_CC_REFLECTION = 5,  // scale only
  ILB_CC_NORMAL = 7,
};
// Specular, shininess, reflection and normal channels are stored, not used.
ILBStatus ILBCreateMaterial(ILBSceneHandle scene, ILBConstString name, ILBMaterialHandle* material);
ILBStatus ILBSetMaterialColor(ILBMaterialHandle material, int32_t channel, const ILBLinearRGBA* color);
ILBStatus ILBSetMaterialTexture(ILBMaterialHandle material, int32_t channel, ILBTextureHandle texture);
ILBStatus ILBSetChannelUVLayer(ILBMaterialHandle material, int32_t channel, ILBConstString layerName);
ILBStatus ILBSetMaterialScale(ILBMaterialHandle material, int32_t channel, float scale);
ILBStatus ILBSetAlphaAsTransparency(ILBMaterialHandle material, int32_t on);

enum ILBPixelFormat : int32_t {
  ILB_IF_RGB_FLOAT = 1,   // three 32-bit floats a pixel
  ILB_IF_RGBA_FLOAT = 2,  // four
  ILB_IF_RGB_BYTE = 4,    // three bytes
  ILB_IF_RGBA_BYTE = 5,   // four
};
// A texture of that name, or ILB_ST_NOT_FOUND (not an error: no extended
// information is set).
ILBStatus ILBFindTexture(ILBManagerHandle manager, ILBConstString name, ILBTextureHandle* texture);
// Width and height 1 to 16384.
ILBStatus ILBBeginTexture(ILBManagerHandle manager, ILBConstString name, int32_t width, int32_t height,
                          int32_t format, ILBTextureHandle* texture);
// `pixelCount` pixels in the texture's format (for the float formats, the
// bytes of the floats); the calls together must give width x height pixels.
ILBStatus ILBAddPixelDataLDR(ILBTextureHandle texture, const unsigned char* data, int32_t pixelCount);
ILBStatus ILBEndTexture(ILBTextureHandle texture);

// --- Lights ------------------------------------------------------------------
// Every light frame is a matrix; spot and directional lights shine along the
// negative second column (the frame's -Y). A new light: intensity 1, scales
// (1, 1), casts shadows, 1 shadow sample, exponent falloff with exponent 0
// and no cutoff (no falloff), stats all set, spot cone pi/2 wide without
// penumbra (exponent 1).

enum ILBLightType : int32_t {
  ILB_LT_DIRECTIONAL = 0,
  ILB_LT_POINT = 1,
  ILB_LT_SPOT = 3,
  ILB_LT_SKY = 5,
  ILB_LT_AMBIENT = 6,
};
enum ILBFalloffType : int32_t {
  // (1/d)^exponent; clamp to one caps it at 1; 0 past a positive cutoff.
  ILB_FO_EXPONENT = 0,
  // clamp(1 - d/cutoff, 0, 1)^exponent; a cutoff <= 0 gives 1.
  ILB_FO_MAX_RANGE = 1,
  // 1 / (constant + linear d + quadratic d^2); clamp to one caps it at 1; 0
  // past a positive cutoff; a denominator <= 0 gives 1 with clamp to one,
  // else 0.
  ILB_FO_POLYNOMIAL = 2,
};
enum ILBLightStats : uint32_t {
  ILB_LS_VISIBLE_FOR_EYE = 1,
  ILB_LS_VISIBLE_FOR_REFLECTION = 2,
  ILB_LS_VISIBLE_FOR_REFRACTION = 4,
  ILB_LS_VISIBLE_FOR_GI = 8,
};
enum { ILB_LSOP_DISABLE = 0, ILB_LSOP_ENABLE = 1, ILB_LSOP_SET = 2 };

ILBStatus ILBCreatePointLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                              const ILBLinearRGB* color, ILBLightHandle* light);
ILBStatus ILBCreateSpotLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                             const ILBLinearRGB* color, ILBLightHandle* light);
ILBStatus ILBCreateDirectionalLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                    const ILBLinearRGB* color, ILBLightHandle* light);
// The sky's up is the scene's up vector; the frame is recorded.
ILBStatus ILBCreateSkyLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                            const ILBLinearRGB* color, ILBLightHandle* light);
ILBStatus ILBCreateAmbientLight(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                const ILBLinearRGB* color, ILBLightHandle* light);

ILBStatus ILBSetLightIntensity(ILBLightHandle light, float intensity);
ILBStatus ILBSetCastShadows(ILBLightHandle light, int32_t on);
ILBStatus ILBSetShadowSamples(ILBLightHandle light, int32_t samples);
// `direct` scales this light's direct contribution, `indirect` its bounce.
ILBStatus ILBSetIntensityScale(ILBLightHandle light, float direct, float indirect);
// The falloff setters apply to point and spot lights only.
ILBStatus ILBSetLightExponentFalloff(ILBLightHandle light, float cutoff, float exponent, int32_t clampToOne);
ILBStatus ILBSetLightMaxRangeFalloff(ILBLightHandle light, float cutoff, float exponent);
ILBStatus ILBSetLightPolynomialFalloff(ILBLightHandle light, float cutoff, float constant, float linear,
                                       float quadratic, int32_t clampToOne);
// `operation` 0 clears the bits, 1 sets them, 2 replaces all with them.
ILBStatus ILBSetLightStats(ILBLightHandle light, uint32_t stats, int32_t operation);
ILBStatus ILBSetShadowRadius(ILBLightHandle light, float radius);
// Angles in radians: the full cone angle and the penumbra inside its edge.
// Full light inside angle/2 - penumbra, none outside angle/2, between
// ((angle/2 - theta) / penumbra)^exponent.
ILBStatus ILBSetSpotlightCone(ILBLightHandle light, float angle, float penumbraAngle, float penumbraExponent);
ILBStatus ILBSetShadowAngle(ILBLightHandle light, float angle);
ILBStatus ILBSetSkyLightTexture(ILBLightHandle light, ILBTextureHandle texture);
ILBStatus ILBSetSkyLightTextureFilter(ILBLightHandle light, float filterWidth);
ILBStatus ILBSetSkyLightVolumeType(ILBLightHandle light, int32_t volumeType);
ILBStatus ILBSetLightVolumeType(ILBLightHandle light, int32_t volumeType);

ILBStatus ILBGetLightName(ILBLightHandle light, ILBStringHandle* name);
ILBStatus ILBGetLightType(ILBLightHandle light, int32_t* type);
ILBStatus ILBGetLightColor(ILBLightHandle light, ILBLinearRGB* color);
ILBStatus ILBGetLightIntensity(ILBLightHandle light, float* intensity);
ILBStatus ILBGetLightCastShadows(ILBLightHandle light, int32_t* on);
ILBStatus ILBGetLightShadowSamples(ILBLightHandle light, int32_t* samples);
ILBStatus ILBGetLightIntensityScale(ILBLightHandle light, float* direct, float* indirect);
ILBStatus ILBGetLightFalloffType(ILBLightHandle light, int32_t* type);
ILBStatus ILBGetLightExponentFalloff(ILBLightHandle light, float* cutoff, float* exponent, int32_t* clampToOne);
ILBStatus ILBGetLightMaxRangeFalloff(ILBLightHandle light, float* cutoff, float* exponent);
ILBStatus ILBGetLightPolynomialFalloff(ILBLightHandle light, float* cutoff, float* constant, float* linear,
                                       float* quadratic, int32_t* clampToOne);
// The light's stats among `asked`.
ILBStatus ILBGetLightStats(ILBLightHandle light, uint32_t asked, uint32_t* stats);
ILBStatus ILBGetShadowRadius(ILBLightHandle light, float* radius);
ILBStatus ILBGetSpotlightCone(ILBLightHandle light, float* angle, float* penumbraAngle, float* penumbraExponent);
ILBStatus ILBGetShadowAngle(ILBLightHandle light, float* angle);
ILBStatus ILBGetLightTransform(ILBLightHandle light, ILBMatrix4x4* transform);

// --- Cameras -----------------------------------------------------------------

ILBStatus ILBCreatePerspectiveCamera(ILBSceneHandle scene, ILBConstString name, const ILBMatrix4x4* transform,
                                     ILBCameraHandle* camera);
// Horizontal field of view in radians (0 < fov < pi), and the pixel aspect.
ILBStatus ILBSetFov(ILBCameraHandle camera, float horizontalFov, float pixelAspect);
ILBStatus ILBGetCameraTransform(ILBCameraHandle camera, ILBMatrix4x4* transform);

// --- Jobs --------------------------------------------------------------------
// A job bakes its targets on the layer's own worker threads, in 32 x 32-texel
// tiles; its progress counts finished tiles, and a cancelled job stops at the
// next tile. ILBStartJob fails (ILB_ST_UNKNOWN_ERROR) when the ray tracer
// lacks ray masks; a ray tracer error ends the job with ILB_JS_CRASHED and
// its text as the progress activity. Its
// configuration file (root element "ILConfig") gives:
//   GISettings/enableGI      one bounce of light on or off
//   GISettings/fgRays        rays per sample for the bounce and the sky
//                            (1 to 4096)
//   TextureBakeSettings/edgeDilation  texels an uncovered texel may be from a
//                            covered one to take its value (default 5)
//   AASettings/minSampleRate, maxSampleRate  samples per texel side are
//                            2^rate of the larger, held to 1..4: 1 to 16
//                            samples a texel
//   RenderSettings/bias      ray offset from surfaces and short of lights
//   RenderSettings/minShadowRays, maxShadowRays  the bounds of a light's
//                            shadow samples
// A missing file gives the defaults; malformed XML ends the job with result 4
// and the parser's message as the progress activity.

ILBStatus ILBCreateJob(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle scene,
                       ILBConstString configFile, ILBJobHandle* job);
// A job that bakes once for the live preview and then ends by itself. Light
// and camera updates come from the preview renderer (none on Linux).
ILBStatus ILBCreateLivePreviewJob(ILBManagerHandle manager, ILBConstString name, ILBSceneHandle scene,
                                  ILBConstString configFile, ILBJobHandle* job);

enum { ILB_IP_INCOMING_LIGHT = 2 };  // light arriving at the surface, without its albedo
ILBStatus ILBCreateIlluminationPass(ILBJobHandle job, ILBConstString name, int32_t output, ILBPassHandle* pass);
ILBStatus ILBCreateAmbientOcclusionPass(ILBJobHandle job, ILBConstString name, float maxDistance,
                                        float coneAngle, ILBPassHandle* pass);
ILBStatus ILBSetAONumRays(ILBPassHandle pass, int32_t minRays, int32_t maxRays);
ILBStatus ILBSetAOContrast(ILBPassHandle pass, float contrast, float scale);

// Targets are 1 to 16384 texels wide and high. An atlased target packs its
// bake instances into pages of its size (shelf packing with 2-texel gutters;
// `maxPages` 0 is unlimited); the last page is cut to the rows it uses. A
// plain target gives every bake instance a framebuffer of its own, in the
// order they were added.
ILBStatus ILBCreateAtlasedTextureTarget(ILBJobHandle job, ILBConstString name, int32_t width, int32_t height,
                                        int32_t maxPages, ILBTargetHandle* target);
// Packs instances that are near in the world near each other on the pages.
ILBStatus ILBEnableAtlasSpatial(ILBTargetHandle target);
ILBStatus ILBCreateTextureTarget(ILBJobHandle job, ILBConstString name, int32_t width, int32_t height,
                                 ILBTargetHandle* target);
ILBStatus ILBAddPassToTarget(ILBTargetHandle target, ILBPassHandle pass);
// A bake instance's lightmap is a square of ceil(texelScale x sqrt(world
// area)) texels (at least 1, at most the page; a thousandth of a texel over
// a whole number is taken as rounding) over its bake UV set's unit square. Without ILBSetBakeUVSet the mesh's first UV layer is used.
ILBStatus ILBAddBakeInstance(ILBTargetHandle target, ILBInstanceHandle instance, ILBTargetEntityHandle* entity);
ILBStatus ILBSetTexelScale(ILBTargetEntityHandle entity, float texelScale);
ILBStatus ILBSetBakeUVSet(ILBTargetEntityHandle entity, ILBConstString uvLayerName);

// `showResults` 0: nobody shows the job's progress; 1: the caller shows it
// and closes when done; 2: keep open (no results window here: as 1).
// `destination` 1: this machine.
ILBStatus ILBStartJob(ILBJobHandle job, int32_t showResults, int32_t destination);
// `timeoutMs` -1: until there is progress not yet read (of a bake job whose
// progress is shown), a pending update or the job's end. Returns at once on
// an ended job.
ILBStatus ILBWaitJobDone(ILBJobHandle job, int32_t timeoutMs);
// A bake job started with showResults 1 or 2 reads as running (and not
// completed) until its last progress has been read, so that a polling loop
// that stops at the end sees every activity. A live preview's progress is
// not followed: its driver waits for updates.
ILBStatus ILBIsJobRunning(ILBJobHandle job, int32_t* running);
ILBStatus ILBIsJobCompleted(ILBJobHandle job, int32_t* completed);
// Progress is queued in order: whether the next unread entry starts a new
// activity, and whether there is one at all. ILBGetJobProgress takes it (or
// repeats the last one when none is left).
ILBStatus ILBJobHasNewProgress(ILBJobHandle job, int32_t* newActivity, int32_t* newProgress);
ILBStatus ILBGetJobProgress(ILBJobHandle job, ILBStringHandle* activity, int32_t* percent);

enum ILBJobResult : int32_t {
  ILB_JS_SUCCESS = 0,
  ILB_JS_CANCELLED = 1,
  ILB_JS_INVALID_COMMAND_LINE = 3,
  ILB_JS_CONFIG_ERROR = 4,
  ILB_JS_CRASHED = 5,               // the baker failed inside
  ILB_JS_OTHER_ERROR = 0x10000001,  // out of memory, or the atlas pages were too few
};
// ILB_ST_INVALID_STATE while the job runs.
ILBStatus ILBGetJobResult(ILBJobHandle job, int32_t* result);

enum ILBJobUpdateType : int32_t { ILB_UT_LIGHT_MODIFIED = 1, ILB_UT_CAMERA_CHANGED = 4 };
// The oldest pending update of a live-preview job, if any.
ILBStatus ILBGetJobUpdate(ILBJobHandle job, int32_t* hasUpdate, ILBJobUpdateHandle* update);
ILBStatus ILBGetJobUpdateType(ILBJobUpdateHandle update, int32_t* type);
ILBStatus ILBGetUpdateLightSource(ILBJobUpdateHandle update, ILBLightHandle* light);
ILBStatus ILBGetUpdateCamera(ILBJobUpdateHandle update, ILBCameraHandle* camera);
ILBStatus ILBDestroyUpdate(ILBJobUpdateHandle update);

// --- Results -----------------------------------------------------------------
// A framebuffer is one page of an atlased target (or one bake instance of a
// plain one) for one pass. Column x holds the texels whose page U is
// (x + 0.5) / width; row r those whose page V is 1 - (r + 0.5) / height:
// row 0 is the top of the UV square (V = 1), so writing the rows bottom-up
// into an image puts V = 0 at the image's first row. Texels no bake instance
// covers read 0.

ILBStatus ILBGetFramebufferCount(ILBTargetHandle target, int32_t* count);
ILBStatus ILBGetFramebuffer(ILBTargetHandle target, ILBPassHandle pass, int32_t index,
                            ILBFramebufferHandle* framebuffer);
ILBStatus ILBGetResolution(ILBFramebufferHandle framebuffer, int32_t* width, int32_t* height);
enum { ILB_CS_RGB = 5 };  // the region's channels: red, green, blue
// Columns x0..x1-1 of rows y0..y1-1 into `target`, row after row, three
// bytes a texel: round(clamp(value, 0, 1)^(1/gamma) x 255) (gamma > 0).
ILBStatus ILBReadRegionLDR(ILBFramebufferHandle framebuffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t channels, float gamma, unsigned char* target);
// The same region as linear floats, three a texel.
ILBStatus ILBReadRegionHDR(ILBFramebufferHandle framebuffer, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t channels, float* target);
ILBStatus ILBDestroyFramebuffer(ILBFramebufferHandle framebuffer);
// Where a bake instance landed: page UV = bake UV x scale + offset (page UV
// as the framebuffer defines it).
ILBStatus ILBGetAtlasInformation(ILBTargetEntityHandle entity, int32_t* page, ILBVec2* offset, ILBVec2* scale);

}  // extern "C"
