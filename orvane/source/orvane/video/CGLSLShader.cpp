// Linking a GLSL program and reading back its attributes and uniforms.
#include "CGLSLShader.h"

#include <algorithm>
#include <cstring>

#include "CProgrammableGLDriver.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/shaderParameterProperties.h"
#include "tbx/core/assert.h"
#include "vertexAttributeNames.h"

namespace orvane::video {

namespace {

// Builds one OpenGL program from a vertex and a fragment code object and turns what the driver
// reports about it into the engine's attribute and parameter tables. The constructor creates the
// program, attaches the codes and calls link(); relink() and deserializeAttributes() come back to
// the same link(). There the attributes are read before the uniforms, because parameter properties
// and the per-attribute lists refer to them. All results are gathered in local arrays and replace
// the stored tables only at the end, so a relink that fails leaves the earlier tables in place.
u8 uniformValueType(GLenum type) {
  switch (type) {
    case GL_INT:
    case GL_BOOL: return ESPVT_INT;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return ESPVT_INT + 1;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return ESPVT_INT + 2;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return ESPVT_INT + 3;
    case GL_FLOAT: return ESPVT_INT + 4;
    case GL_FLOAT_VEC2: return ESPVT_INT + 5;
    case GL_FLOAT_VEC3: return ESPVT_INT + 6;
    case GL_FLOAT_VEC4: return ESPVT_INT + 7;
    case GL_FLOAT_MAT2: return ESPVT_INT + 8;
    case GL_FLOAT_MAT3: return ESPVT_INT + 9;
    case GL_FLOAT_MAT4: return ESPVT_INT + 10;
    case GL_SAMPLER_1D:
    case GL_SAMPLER_1D_SHADOW: return ESPVT_INT + 11;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return ESPVT_INT + 12;
    case GL_SAMPLER_3D: return ESPVT_INT + 13;
    case GL_SAMPLER_CUBE: return ESPVT_INT + 14;
    case GL_SAMPLER_2D_RECT: return ESPVT_INT + 15;
    default: return SShaderParameterDef::UNSET;
  }
}
// The offsets above run from 4 for a single int to 4 + 15 = 19 for a rectangle sampler, so
// renumbering either end of the enum stops the build here.
static_assert(ESPVT_INT == 4 && ESPVT_SAMPLER_RECT == 19);

// Component type and count of an attribute type; EVCT_UNKNOWN for the types
// the engine cannot feed (matrices, samplers).
void attributeComponents(GLenum type, u8& componentType, u8& count) {
  // Types not listed below leave with these values, which link() treats as an error. Booleans
  // count as ints.
  componentType = EVCT_UNKNOWN;
  count = 0;
  switch (type) {
    case GL_INT:
    case GL_BOOL: componentType = EVCT_INT, count = 1; break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: componentType = EVCT_INT, count = 2; break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: componentType = EVCT_INT, count = 3; break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: componentType = EVCT_INT, count = 4; break;
    case GL_FLOAT: componentType = EVCT_FLOAT, count = 1; break;
    case GL_FLOAT_VEC2: componentType = EVCT_FLOAT, count = 2; break;
    case GL_FLOAT_VEC3: componentType = EVCT_FLOAT, count = 3; break;
    case GL_FLOAT_VEC4: componentType = EVCT_FLOAT, count = 4; break;
    default: break;
  }
}

// Both attribute passes in link() use this test, so the number counted and the number skipped
// agree.
bool isBuiltIn(const char* name) { return std::strncmp(name, "gl_", 3) == 0; }

// A name buffer from the process buffer, given back on every path.
class CScratchName {
 public:
  // The block can be null when no memory is left; link() checks get() before writing to it.
  explicit CScratchName(u32 size) : mBlock(core::allocProcessBuffer(size)) {}
  ~CScratchName() { core::releaseProcessBuffer(mBlock); }
  CScratchName(const CScratchName&) = delete;
  CScratchName& operator=(const CScratchName&) = delete;
  char* get() const { return static_cast<char*>(mBlock); }

 private:
  void* mBlock;
};

}  // namespace

// Failure is not reported to the caller directly: if linking fails, the tables are emptied and
// mProgram ends as 0.
CGLSLShader::CGLSLShader(u16 shaderId, const char* name, const CGLSLShaderCodePtr& vertex,
                         const CGLSLShaderCodePtr& fragment, bool alphaTest, u8 alphaFunc,
                         CProgrammableGLDriver* driver)
    : IShader(shaderId, name, driver, alphaTest, alphaFunc),
      mGLDriver(driver),
      mVertexCode(vertex),
      mFragmentCode(fragment) {
  // The driver is tested first because gl() goes through mGLDriver.
  if (!driver || !gl().pGlCreateProgram || !gl().pGlAttachShader) return;
  mProgram = gl().pGlCreateProgram();
  assertGLContext();
  if (mProgram == 0) return;
  if (mVertexCode) {
    gl().pGlAttachShader(mProgram, mVertexCode->getGLShader());
    assertGLContext();
  }
  if (mFragmentCode) {
    gl().pGlAttachShader(mProgram, mFragmentCode->getGLShader());
    assertGLContext();
  }
  // link() changes only the linked flag, so this one survives it.
  if (mFragmentCode && mFragmentCode->hasDiscard()) setFlags(getFlags() | FLAG_HAS_DISCARD);
  if (link()) {
    updateDerivedFlags();
    return;
  }
  // With mProgram at 0, a later link() or relink() gives up early instead of using a deleted
  // program.
  clearParameterTables();
  if (gl().pGlDeleteProgram) gl().pGlDeleteProgram(mProgram);
  mProgram = 0;
}

// The program is deleted before the code references are dropped, since OpenGL keeps a deleted
// shader alive for as long as it is attached to a program.
CGLSLShader::~CGLSLShader() {
  if (mProgram && mGLDriver && gl().pGlDeleteProgram) {
    gl().pGlDeleteProgram(mProgram);
    assertGLContext();
  }
  mProgram = 0;
  clearParameterTables();
  mFragmentCode = nullptr;
  mVertexCode = nullptr;
}

const CGLSLShaderHandler& CGLSLShader::gl() const { return mGLDriver->getShaderHandler(); }

// Also resets mHasTables, which makes the next link() count as a first one. link() must therefore
// copy the old parameters before it calls this.
void CGLSLShader::clearParameterTables() {
  if (mHasTables) {
    setVertexAttributes({});
    for (u8 set = 0; set < ESPS_COUNT; ++set) setParameters(ESS_VERTEX, set, {}, 0);
    mAttributeParameterLists.clear();
    mHasTables = false;
  }
  setVertexAttributes({});
}

// The list array starts with one offset per attribute plus an end offset, and the parameter
// positions follow. An attribute's entries lie between its own offset and the next. The check
// against the attribute count is needed because the array's size also includes the entries. An
// attribute out of range gets an empty list.
std::vector<u16> CGLSLShader::getAttributeParameters(u8 attribute) const {
  if (attribute + 1u >= mAttributeParameterLists.size() || attribute >= getVertexAttributeCount()) return {};
  return std::vector<u16>(mAttributeParameterLists.begin() + mAttributeParameterLists[attribute],
                          mAttributeParameterLists.begin() + mAttributeParameterLists[attribute + 1]);
}

// Clears the linked state first and sets it again only after the last step, so each early return
// leaves the shader marked as not linked.
bool CGLSLShader::link() {
  // A successful link resets the program's uniforms and may move their locations, so values
  // remembered from before no longer hold.
  mUniformValues.forget();
  mLinked = false;
  mRecordsPosition = false;
  setFlags(getFlags() & ~FLAG_LINKED);
  if (!mGLDriver || mProgram == 0) return false;
  const CGLSLShaderHandler& functions = gl();
  if (!functions.pGlLinkProgram || !functions.pGlGetProgramiv || !functions.pGlGetProgramInfoLog ||
      !functions.pGlGetActiveAttrib || !functions.pGlGetAttribLocation || !functions.pGlGetActiveUniform ||
      !functions.pGlGetUniformLocation)
    return false;
  assertGLContext();

  // Every program records its output position, so that the GPU analyzer
  // can capture the vertices of any draw without relinking.
  const bool recordsPosition =
      mGLDriver->queryFeature(CCommonGLDriver::TRANSFORM_FEEDBACK_FEATURE) && functions.pGlTransformFeedbackVaryings;
  // OpenGL applies the varyings at the next link, so they must be named before pGlLinkProgram.
  if (recordsPosition) {
    const char* varyings[] = {"gl_Position"};
    functions.pGlTransformFeedbackVaryings(mProgram, 1, varyings, GL_SEPARATE_ATTRIBS);
  }
  functions.pGlLinkProgram(mProgram);
  assertGLContext();
  GLint status = 0;
  GLint logLength = 0;
  functions.pGlGetProgramiv(mProgram, GL_LINK_STATUS, &status);
  functions.pGlGetProgramiv(mProgram, GL_INFO_LOG_LENGTH, &logLength);
  const auto readLog = [&] { return readGLText(functions.pGlGetProgramInfoLog, mProgram, logLength); };
  if (!status) {
    os::logf(ELL_ERROR, "%s : GLSL shader program failed to link\n%s", getName(), readLog().c_str());
    return false;
  }
  // The reported length includes the terminator, so a length of 1 is an empty log.
  if (logLength > 1) os::logf(ELL_WARNING, "%s : GLSL shader program has warnings\n%s", getName(), readLog().c_str());

  GLint attributeCount = 0;
  GLint uniformCount = 0;
  GLint longestAttribute = 0;
  GLint longestUniform = 0;
  functions.pGlGetProgramiv(mProgram, GL_ACTIVE_ATTRIBUTES, &attributeCount);
  assertGLContext();
  functions.pGlGetProgramiv(mProgram, GL_ACTIVE_UNIFORMS, &uniformCount);
  assertGLContext();
  functions.pGlGetProgramiv(mProgram, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longestAttribute);
  assertGLContext();
  if (attributeCount > 0 && longestAttribute == 0) {
    os::logWithHint(getName(), "failed to find attribute information", ELL_ERROR);
    return false;
  }
  functions.pGlGetProgramiv(mProgram, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longestUniform);
  assertGLContext();
  if (longestUniform == 0) {
    os::logWithHint(getName(), "failed to find uniform information", ELL_ERROR);
    return false;
  }

  // One buffer serves attributes and uniforms: with longest names of 12 and 20 it gets 21 bytes.
  const u32 nameSize = static_cast<u32>(std::max(longestAttribute, longestUniform)) + 1;
  CScratchName nameBuffer(nameSize);
  char* name = nameBuffer.get();
  if (!name) {
    os::logf(ELL_ERROR, "%s : GLSL shader program not linked: no scratch memory for %u bytes", getName(), nameSize);
    return false;
  }

  // Built-ins are counted first, for the checks on what is left.
  s32 builtIns = 0;
  for (GLint index = 0; index < attributeCount; ++index) {
    GLint size = 0;
    GLenum type = 0;
    // If the call below writes nothing, the name is empty rather than left over from the previous
    // attribute.
    name[0] = '\0';
    functions.pGlGetActiveAttrib(mProgram, static_cast<GLuint>(index), static_cast<GLsizei>(nameSize), nullptr,
                                 &size, &type, name);
    assertGLContext();
    if (isBuiltIn(name)) ++builtIns;
  }
  TBX_ASSERT_MSG(attributeCount - builtIns > 0,
                 "Orvane does not support shaders with no vertex attributes (at least position must be provided)");
  TBX_ASSERT_MSG(attributeCount - builtIns < static_cast<s32>(EVA_COUNT),
                 "Too many vertex attributes (%d), Orvane supports a maximum of %d", attributeCount - builtIns,
                 static_cast<int>(EVA_COUNT));

  std::vector<SShaderVertexAttribute> attributes;
  attributes.reserve(static_cast<size_t>(std::max(attributeCount - builtIns, 0)));
  u32 attributeMask = 0;
  for (GLint index = 0; index < attributeCount; ++index) {
    GLint size = 0;
    GLenum type = 0;
    name[0] = '\0';
    functions.pGlGetActiveAttrib(mProgram, static_cast<GLuint>(index), static_cast<GLsizei>(nameSize), nullptr,
                                 &size, &type, name);
    assertGLContext();
    if (isBuiltIn(name)) continue;
    const u8 id = findVertexAttribute(name);
    u8 componentType = EVCT_UNKNOWN;
    u8 componentCount = 0;
    attributeComponents(type, componentType, componentCount);
    // One attribute with an unknown name or type fails the whole link.
    if (id >= EVA_COUNT || componentType == EVCT_UNKNOWN) {
      os::logf(ELL_ERROR, "Shader %s use an attribute (%s) which isn't recognised by orvane.", getName(), name);
      return false;
    }
    const GLint location = functions.pGlGetAttribLocation(mProgram, name);
    // One bit per attribute id catches two names that resolve to the same one: the first with id 3
    // sets bit value 8, and a second with id 3 finds it set.
    if ((attributeMask >> id) & 1u) {
      os::logf(ELL_ERROR, "Shader %s has multiple attributes which resolve to the same attribute (%s).", getName(),
               name);
      return false;
    }
    attributeMask |= 1u << id;
    attributes.emplace_back(name, id, componentType, componentCount, static_cast<u16>(location));
  }
  // The driver chooses the order of active attributes, so sorting by id makes it predictable. It
  // has to happen before the steps below, which refer to attributes by position.
  std::sort(attributes.begin(), attributes.end(),
            [](const SShaderVertexAttribute& a, const SShaderVertexAttribute& b) { return a.Type < b.Type; });

  // Set 0 keeps its positions across relinks; uniforms that are new then go
  // to set 1.
  const bool reloading = mHasTables;
  const u16 oldCount = getParameterCount(ESS_VERTEX, ESPS_MAIN);
  TBX_ASSERT_MSG(reloading || oldCount == 0, "initialization error, review the code!");
  std::vector<SShaderParameterDef> set0;
  std::vector<SShaderParameterDef> set1;
  if (reloading) {
    set0.reserve(oldCount);
    // Every old parameter starts as inactive. One that is found again is overwritten by its new
    // definition below; one that has vanished stays as a placeholder, so those after it don't
    // move.
    for (u16 i = 0; i < oldCount; ++i) {
      SShaderParameterDef old = *getParameter(i, ESS_VERTEX, ESPS_MAIN);
      old.Flags |= ESPF_INACTIVE;
      old.SubID = SShaderParameterDef::UNSET;
      old.Extra = SShaderParameterDef::NO_EXTRA;
      set0.push_back(old);
    }
  } else {
    set0.reserve(static_cast<size_t>(uniformCount));
  }

  for (GLint index = 0; index < uniformCount; ++index) {
    GLint size = 0;
    GLenum type = 0;
    GLsizei length = 0;
    name[0] = '\0';
    functions.pGlGetActiveUniform(mProgram, static_cast<GLuint>(index), static_cast<GLsizei>(nameSize), &length,
                                  &size, &type, name);
    assertGLContext();
    // Arrays are reported with the suffix of their first element: "bones[0]" has length 8, so the
    // terminator goes to index 5 and leaves "bones".
    if (size > 1 && length > 3 && std::strcmp(name + length - 3, "[0]") == 0) name[length - 3] = '\0';
    // The location is looked up while the name is still whole, as OpenGL knows the uniform by its
    // full name. The properties are cut off afterwards. The array size is clamped to fit 16 bits,
    // so 70000 would become 65535.
    const GLint location = functions.pGlGetUniformLocation(mProgram, name);
    const char* properties = cutParameterProperties(name);
    SShaderParameterDef def(name, SShaderParameterDef::UNSET, uniformValueType(type),
                            static_cast<u16>(std::clamp<GLint>(size, 1, 0xFFFF)), location);
    parseShaderParameterProperties(def, properties, attributes.data(), static_cast<u32>(attributes.size()));
    if (!reloading) {
      set0.push_back(def);
      continue;
    }
    // With A, B, C in the old set and C, A, D reported now, set 0 stays A, B, C with B inactive,
    // and D goes to set 1.
    const auto same = std::find_if(set0.begin(), set0.begin() + oldCount,
                                   [&](const SShaderParameterDef& old) { return old.Name == def.Name; });
    if (same == set0.begin() + oldCount) {
      set1.push_back(def);
      continue;
    }
    // Two engine-supplied types may replace each other whatever their shape. Any other parameter
    // must keep its type, value type and array size, or the relink fails.
    const bool bothEngineSupplied = isEngineSuppliedType(same->Type) && isEngineSuppliedType(def.Type);
    if (!bothEngineSupplied &&
        (same->Type != def.Type || same->ValueType != def.ValueType || same->ArraySize != def.ArraySize)) {
      os::log("uniform definition mismatch", ELL_ERROR);
      return false;
    }
    *same = def;
  }

  // Both sets in one array for the steps that index over them together.
  const u16 set0Count = static_cast<u16>(set0.size());
  std::vector<SShaderParameterDef> all = std::move(set0);
  all.insert(all.end(), set1.begin(), set1.end());
  // A single call covers both sets, so units are given out with the samplers of both in view.
  assignTextureUnits(all.data(), static_cast<u32>(all.size()));
  // Each set is partitioned on its own, so no definition crosses set0Count. This moves
  // definitions, so it must come before the lists below record their positions.
  const u16 automatic0 = partitionShaderParameters(all.data(), set0Count, isEngineSuppliedParameter);
  const u16 automatic1 = partitionShaderParameters(all.data() + set0Count, static_cast<u32>(all.size()) - set0Count,
                                                   isEngineSuppliedOrTexCoordParameter);
  if (!bindTexCoordModifiers(all.data(), static_cast<u32>(all.size()), attributes.data(),
                             static_cast<u32>(attributes.size())))
    return false;

  const size_t recordCount = attributes.size();
  // For two attributes, the first with parameters 0 and 3 and the second with 5, the result is {3,
  // 5, 6, 0, 3, 5}: attribute 0 reads from index 3 up to 5, attribute 1 from 5 up to 6.
  std::vector<u16> lists(recordCount + 1, 0);
  std::vector<u16> entries;
  for (size_t a = 0; a < recordCount; ++a) {
    lists[a] = static_cast<u16>(recordCount + 1 + entries.size());
    if (attributes[a].ParameterLink != SShaderVertexAttribute::NO_PARAMETER)
      entries.push_back(attributes[a].ParameterLink);
    // Positions count through both sets: with five parameters in set 0, entry 6 means parameter 1
    // of set 1.
    for (size_t p = 0; p < all.size(); ++p)
      if (all[p].Type == ESPT_TEXTURE && all[p].Extra == attributes[a].Type) entries.push_back(static_cast<u16>(p));
  }
  lists[recordCount] = static_cast<u16>(recordCount + 1 + entries.size());
  lists.insert(lists.end(), entries.begin(), entries.end());

  // From here on nothing returns early, so the old tables are given up only when complete new ones
  // are ready.
  clearParameterTables();
  setVertexAttributes(std::move(attributes));
  setParameters(ESS_VERTEX, ESPS_MAIN, std::vector<SShaderParameterDef>(all.begin(), all.begin() + set0Count),
                automatic0);
  setParameters(ESS_VERTEX, ESPS_EXTRA, std::vector<SShaderParameterDef>(all.begin() + set0Count, all.end()),
                automatic1);
  mAttributeParameterLists = std::move(lists);
  mHasTables = true;
  mLinked = true;
  mRecordsPosition = recordsPosition;
  setFlags(getFlags() | FLAG_LINKED);
  return true;
}

// The compile results are not looked at here; the answer is that of link() alone.
bool CGLSLShader::relink() {
  if (mVertexCode) mVertexCode->compile();
  if (mFragmentCode) mFragmentCode->compile();
  return link();
}

// The group names must match those read by deserializeAttributes().
void CGLSLShader::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  if (!out) return;
  IShader::serializeAttributes(out, options);
  if (mVertexCode) {
    out->beginGroup("VertexShader");
    mVertexCode->serializeAttributes(out, options);
    out->endGroup();
  }
  if (mFragmentCode) {
    out->beginGroup("FragmentShader");
    mFragmentCode->serializeAttributes(out, options);
    out->endGroup();
  }
}

// Creates a code object for a stage that has none, then recompiles and links once, after both
// stages have been read.
void CGLSLShader::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  if (!in) return;
  const auto read = [&](const char* group, CGLSLShaderCodePtr& code) {
    in->beginGroup(group);
    const bool created = !code;
    if (created) code = new CGLSLShaderCode(mGLDriver);
    code->deserializeAttributes(in, options);
    in->endGroup();
    // A code made here is not on the program yet.
    if (created && mProgram && code->getGLShader() && gl().pGlAttachShader) {
      gl().pGlAttachShader(mProgram, code->getGLShader());
      assertGLContext();
    }
  };
  read("VertexShader", mVertexCode);
  read("FragmentShader", mFragmentCode);
  relink();
}

// Unlike the destructor, this leaves the parameter tables in place. Setting mProgram to 0 keeps
// the destructor from deleting the program again.
void CGLSLShader::releaseDeviceObjects() {
  if (mProgram && mGLDriver && gl().pGlDeleteProgram) {
    gl().pGlDeleteProgram(mProgram);
    assertGLContext();
  }
  mProgram = 0;
  mVertexCode = nullptr;
  mFragmentCode = nullptr;
}

}  // namespace orvane::video
