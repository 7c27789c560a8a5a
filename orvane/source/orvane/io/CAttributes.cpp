// The attribute set: lookup, creation, order, removal and grouping. Values
// are converted by the attribute kinds, never here.
#include "orvane/io/CAttributes.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "orvane/io/CAttributeImpl.h"
#include "tbx/core/assert.h"

namespace orvane::io {

// Keeps a tree of named groups, each with an ordered list of attributes, and hands typed values to
// the attribute objects in those lists. A cursor, the current group and its list, decides where
// adds, lookups and removals act; it starts at the root, moves down with beginGroup or enterGroup
// and comes back up with endGroup. Reads and writes reach an attribute through find or at, while
// adds go through append. Writing to an unknown name creates an attribute, whereas a bad index is
// ignored. The texture lookup given here is passed on to the texture and light attributes the set
// creates.
CAttributes::CAttributes(video::ITextureLookupPtr textures, bool initialReference)
    : mRoot("", nullptr),
      mCurrentGroup(&mRoot),
      mCurrentList(&mRoot.Attributes),
      mTextures(std::move(textures)) {
  if (initialReference) grab();
}

CAttributes::~CAttributes() = default;

// Helpers

namespace {

// The value a text-form add starts from before the text is parsed.
template <class T>
T defaultValue() {
  // Value-initialises: zero for numbers, false for bool, null for pointers, the default
  // constructor for class types. This can differ from what a getter returns for a missing
  // attribute.
  return T{};
}

}  // namespace

// Linear search of the current group only, so parents and child groups are not consulted. The
// comparison is case sensitive, and with duplicate names the earliest added wins. A null name
// simply finds nothing.
IAttribute* CAttributes::find(const char* name) const {
  if (!name) return nullptr;
  const size_t length = std::strlen(name);
  for (const IAttributePtr& attribute : *mCurrentList) {
    const std::string& own = attribute->getName();
    // Comparing sizes first rules out prefixes and keeps memcmp inside both buffers: "Size" (4)
    // never matches "SizeX" (5).
    if (own.size() == length && std::memcmp(own.data(), name, length) == 0) return attribute.get();
  }
  return nullptr;
}

// Turns any index outside 0 to size - 1 into null, which the index-based methods treat as a
// missing attribute. The -1 that findAttribute gives for an unknown name can therefore be passed
// on as an index.
IAttribute* CAttributes::at(s32 index) const {
  // The sign is tested before the cast, because a negative s32 would turn into a huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= mCurrentList->size()) return nullptr;
  return (*mCurrentList)[static_cast<size_t>(index)].get();
}

// The list takes over the newly allocated attribute. Names are not checked, so adding the same
// name twice keeps both entries; the second can be reached by index, but by name only once the
// first is gone.
void CAttributes::append(IAttribute* attribute) { mCurrentList->emplace_back(attribute); }

// Builds an attribute from text in two steps: the caller makes it with a placeholder value, then
// setString lets the attribute's own kind read the text.
void CAttributes::appendWithText(IAttribute* attribute, const wchar_t* text) {
  append(attribute);
  // The attribute was appended just above, so back() is that same one. Nothing may be added to the
  // list between the two lines.
  mCurrentList->back()->setString(text);
}

// The one place that moves the cursor after construction. Group and list must change together;
// otherwise attributes would be added to one group while child groups were opened in another.
void CAttributes::setCurrentGroup(CAttributeGroup* group) {
  mCurrentGroup = group;
  mCurrentList = &group->Attributes;
}

// General operations

u32 CAttributes::getAttributeCount() const { return static_cast<u32>(mCurrentList->size()); }

// Null marks an index out of range, so callers must test the result before using it as a string.
const char* CAttributes::getAttributeName(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getName().c_str() : nullptr;
}

E_ATTRIBUTE_TYPE CAttributes::getAttributeType(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getType() : EAT_UNKNOWN;
}

E_ATTRIBUTE_TYPE CAttributes::getAttributeType(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getType() : EAT_UNKNOWN;
}

// False means either that the flag is off or that no attribute has this index; compare the index
// with getAttributeCount to tell the two apart.
bool CAttributes::getAttributeCreationFlag(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute && attribute->getCreationFlag();
}

const wchar_t* CAttributes::getAttributeTypeString(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getTypeString() : L"unknown";
}

const wchar_t* CAttributes::getAttributeTypeString(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getTypeString() : L"unknown";
}

// Answers for the current group only; an attribute of the same name in a parent or child group
// does not count.
bool CAttributes::existsAttribute(const char* name) const { return find(name) != nullptr; }

// Lets find choose the attribute and then locates that very object by its address, so both agree
// on which of several duplicates is meant. The position holds only until an earlier attribute is
// erased.
s32 CAttributes::findAttribute(const char* name) const {
  const IAttribute* attribute = find(name);
  if (!attribute) return -1;
  for (size_t i = 0; i < mCurrentList->size(); ++i)
    if ((*mCurrentList)[i].get() == attribute) return static_cast<s32>(i);
  // Not reached in practice, since find took the attribute from this same list.
  return -1;
}

// Empties the whole tree, not just the current group, and leaves the cursor at the root even when
// it was called from deep inside a nested group.
void CAttributes::clear() {
  mRoot.Attributes.clear();
  mRoot.Children.clear();
  // The current group may have been one of the children just destroyed, so the cursor must be
  // reset before any other method uses it.
  setCurrentGroup(&mRoot);
}

// Groups

void CAttributes::beginGroup(s32 index) { beginGroup("group", index); }

// Appends the decimal index straight to the name with no separator: ("lod", 2) opens "lod2". The
// pairs ("a1", 2) and ("a", 12) both give "a12" and so open the same group.
void CAttributes::beginGroup(const char* name, s32 index) {
  std::string full = name ? name : "";
  full += std::to_string(index);
  beginGroup(full.c_str());
}

// Opens the child of that name, or creates it when there is none. Beginning the same name twice
// under one parent returns to the first group and adds to what it already holds.
void CAttributes::beginGroup(const char* name) {
  const std::string wanted = name ? name : "";
  for (const CAttributeGroupPtr& child : mCurrentGroup->Children) {
    if (child->Name == wanted) {
      setCurrentGroup(child.get());
      return;
    }
  }
  // The new group records the current one as its parent, which is how endGroup finds the way back.
  // Children holds pointers, so growing it does not move the groups that the cursor and the Parent
  // links refer to.
  mCurrentGroup->Children.emplace_back(new CAttributeGroup(wanted, mCurrentGroup));
  setCurrentGroup(mCurrentGroup->Children.back().get());
}

// Steps up one level and keeps the group with its contents; it can be opened again by name or by
// position.
void CAttributes::endGroup() {
  TBX_ASSERT_MSG(mCurrentGroup->Parent != nullptr, "endGroup without a matching beginGroup");
  // The check is repeated after the assertion so that an unmatched call leaves the cursor at the
  // root wherever the assertion lets execution continue.
  if (mCurrentGroup->Parent) setCurrentGroup(mCurrentGroup->Parent);
}

u32 CAttributes::getGroupCount() const { return static_cast<u32>(mCurrentGroup->Children.size()); }

// Opens an existing child by its position, in order of creation, and never makes one. An index out
// of range leaves the cursor where it was, so an endGroup that follows would then leave the outer
// group instead.
void CAttributes::enterGroup(s32 index) {
  const bool inRange = index >= 0 && static_cast<size_t>(index) < mCurrentGroup->Children.size();
  TBX_ASSERT_MSG(inRange, "enterGroup(%d) with %u child groups", index, getGroupCount());
  if (inRange) setCurrentGroup(mCurrentGroup->Children[static_cast<size_t>(index)].get());
}

// Names the group at the cursor, so enter a child first to read its name. The pointer refers to
// the group's own string and must not be used after clear() has destroyed that group.
const char* CAttributes::getGroupName() const { return mCurrentGroup->Name.c_str(); }

// The typed families whose value goes straight to one setter and getter of
// the attribute: add (value and text form), setAttribute (index and name)
// and the getter (index and name). Written out once here so that the
// families cannot drift apart.
#define ORVANE_ATTRIBUTE_FAMILY(Kind, Param, Value, Class, Setter, Getter, Missing)       \
  void CAttributes::add##Kind(const char* name, Param value, bool creationFlag) {         \
    append(new Class(name, value, creationFlag));                                         \
  }                                                                                       \
  void CAttributes::add##Kind(const char* name, const wchar_t* text, bool creationFlag) { \
    appendWithText(new Class(name, defaultValue<Value>(), creationFlag), text);           \
  }                                                                                       \
  void CAttributes::setAttribute(s32 index, Param value) {                                \
    if (IAttribute* attribute = at(index)) attribute->Setter(value);                      \
  }                                                                                       \
  void CAttributes::setAttribute(const char* name, Param value) {                         \
    if (IAttribute* attribute = find(name))                                               \
      attribute->Setter(value);                                                           \
    else                                                                                  \
      append(new Class(name, value, false));                                              \
  }                                                                                       \
  Value CAttributes::getAttributeAs##Kind(s32 index) const {                              \
    const IAttribute* attribute = at(index);                                              \
    return attribute ? attribute->Getter() : Missing;                                     \
  }                                                                                       \
  Value CAttributes::getAttributeAs##Kind(const char* name) const {                       \
    const IAttribute* attribute = find(name);                                             \
    return attribute ? attribute->Getter() : Missing;                                     \
  }

// Each line below expands to six methods. For Int, setAttribute("Count", 5) calls setInt on an
// existing "Count" of whatever kind, so the kind stays and does the converting; if there is none,
// a CIntAttribute is appended with its creation flag off. The last argument is returned only when
// the attribute is missing. Param must differ from family to family, since setAttribute is told
// apart by it alone.
ORVANE_ATTRIBUTE_FAMILY(Int, s32, s32, CIntAttribute, setInt, getInt, 0)
ORVANE_ATTRIBUTE_FAMILY(Float, f32, f32, CFloatAttribute, setFloat, getFloat, 0.0f)
ORVANE_ATTRIBUTE_FAMILY(Bool, bool, bool, CBoolAttribute, setBool, getBool, false)
ORVANE_ATTRIBUTE_FAMILY(Color, video::SColor, video::SColor, CColorAttribute, setColor, getColor,
                        video::SColor(0))
ORVANE_ATTRIBUTE_FAMILY(Colorf, video::SColorf, video::SColorf, CColorfAttribute, setColorf, getColorf,
                        video::SColorf(0, 0, 0, 1))
ORVANE_ATTRIBUTE_FAMILY(Vector2di, const core::vector2di&, core::vector2di, CVector2diAttribute, setVector2di,
                        getVector2di, core::vector2di(0, 0))
ORVANE_ATTRIBUTE_FAMILY(Vector3di, const core::vector3di&, core::vector3di, CVector3diAttribute, setVector3di,
                        getVector3di, core::vector3di(0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Vector4di, const core::vector4di&, core::vector4di, CVector4diAttribute, setVector4di,
                        getVector4di, core::vector4di(0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Vector2d, const core::vector2df&, core::vector2df, CVector2dAttribute, setVector2d,
                        getVector2d, core::vector2df(0, 0))
ORVANE_ATTRIBUTE_FAMILY(Vector3d, const core::vector3df&, core::vector3df, CVector3dAttribute, setVector3d,
                        getVector3d, core::vector3df(0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Vector4d, const core::vector4df&, core::vector4df, CVector4dAttribute, setVector4d,
                        getVector4d, core::vector4df(0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Rect, const core::rect<s32>&, core::rect<s32>, CRectAttribute, setRect, getRect,
                        core::rect<s32>(0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Matrix2, const core::matrix2&, core::matrix2, CMatrix2Attribute, setMatrix2,
                        getMatrix2, core::matrix2())
ORVANE_ATTRIBUTE_FAMILY(Matrix3, const core::matrix3&, core::matrix3, CMatrix3Attribute, setMatrix3,
                        getMatrix3, core::matrix3())
ORVANE_ATTRIBUTE_FAMILY(Matrix, const core::matrix4&, core::matrix4, CMatrixAttribute, setMatrix, getMatrix,
                        core::matrix4())
// The missing quaternion is (0, 1, 0, 0), not the identity; readers of old
// dumps see that value for absent rotations.
ORVANE_ATTRIBUTE_FAMILY(Quaternion, const core::quaternion&, core::quaternion, CQuaternionAttribute,
                        setQuaternion, getQuaternion, core::quaternion(0, 1, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Box3d, const core::aabbox3df&, core::aabbox3df, CBox3dAttribute, setBox3d, getBox3d,
                        core::aabbox3df(0, 0, 0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Plane, const core::plane3df&, core::plane3df, CPlaneAttribute, setPlane, getPlane,
                        core::plane3df(0.0f, 1.0f, 0.0f, -0.0f))
ORVANE_ATTRIBUTE_FAMILY(Triangle, const core::triangle3df&, core::triangle3df, CTriangleAttribute,
                        setTriangle, getTriangle,
                        core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0),
                                          core::vector3df(0, 0, 0)))
ORVANE_ATTRIBUTE_FAMILY(Line2d, const core::line2df&, core::line2df, CLine2dAttribute, setLine2d, getLine2d,
                        core::line2df(0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(Line3d, const core::line3df&, core::line3df, CLine3dAttribute, setLine3d, getLine3d,
                        core::line3df(0, 0, 0, 0, 0, 0))
ORVANE_ATTRIBUTE_FAMILY(UserPointer, void*, void*, CUserPointerAttribute, setUserPointer, getUserPointer,
                        nullptr)

#undef ORVANE_ATTRIBUTE_FAMILY

// text

void CAttributes::addString(const char* name, const wchar_t* value, bool creationFlag) {
  // The text is itself the value here, so it goes straight to the constructor and needs no
  // appendWithText.
  append(new CStringAttribute(name, value, creationFlag));
}

void CAttributes::addString(const char* name, const char* value, bool creationFlag) {
  append(new CStringAttribute(name, value, creationFlag));
}

// Works on an attribute of any kind, which reads the text through its own setString. Only the
// forms that take a name treat null as a removal.
void CAttributes::setAttribute(s32 index, const char* text) {
  if (IAttribute* attribute = at(index)) attribute->setString(text);
}

void CAttributes::setAttribute(s32 index, const wchar_t* text) {
  if (IAttribute* attribute = at(index)) attribute->setString(text);
}

// Three outcomes besides a plain update: null text removes an existing attribute, null text for an
// unknown name does nothing, and real text for an unknown name adds a string attribute.
void CAttributes::setAttribute(const char* name, const char* text) {
  // A position is fetched instead of a pointer because erase needs an iterator.
  const s32 position = findAttribute(name);
  if (position >= 0) {
    // Erasing shifts later attributes down by one: removing B from A, B, C moves C from index 2 to
    // 1, so indices held by callers go stale. If the name was a duplicate, the next one becomes
    // visible to find.
    if (text)
      (*mCurrentList)[static_cast<size_t>(position)]->setString(text);
    else
      mCurrentList->erase(mCurrentList->begin() + position);
  } else if (text) {
    append(new CStringAttribute(name, text, false));
  }
}

// Follows the same rules as the narrow form, including removal on null; keep the two in step.
void CAttributes::setAttribute(const char* name, const wchar_t* text) {
  const s32 position = findAttribute(name);
  if (position >= 0) {
    if (text)
      (*mCurrentList)[static_cast<size_t>(position)]->setString(text);
    else
      mCurrentList->erase(mCurrentList->begin() + position);
  } else if (text) {
    append(new CStringAttribute(name, text, false));
  }
}

// An empty result can mean a missing attribute or one whose text is empty.
std::string CAttributes::getAttributeAsString(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getString() : std::string();
}

std::string CAttributes::getAttributeAsString(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getString() : std::string();
}

// Copies as much as fits and always terminates the result. With targetSize 4, "hello" becomes
// "hel" plus the terminator; the caller is not told about the cut.
void CAttributes::getAttributeAsString(const char* name, char* target, size_t targetSize) const {
  // Without the zero test, targetSize - 1 below would wrap to the largest size_t and the copy
  // would run past the buffer.
  if (!target || targetSize == 0) return;
  const std::string text = getAttributeAsString(name);
  const size_t length = std::min(text.size(), targetSize - 1);
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

std::wstring CAttributes::getAttributeAsStringW(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getStringW() : std::wstring();
}

std::wstring CAttributes::getAttributeAsStringW(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getStringW() : std::wstring();
}

// targetSize counts wchar_t elements, not bytes; passing sizeof of the array would overstate the
// room by the size of a wchar_t.
void CAttributes::getAttributeAsStringW(const char* name, wchar_t* target, size_t targetSize) const {
  if (!target || targetSize == 0) return;
  const std::wstring text = getAttributeAsStringW(name);
  const size_t length = std::min(text.size(), targetSize - 1);
  std::wmemcpy(target, text.data(), length);
  target[length] = L'\0';
}

// binary

void CAttributes::addBinary(const char* name, const void* data, s32 length, bool creationFlag) {
  append(new CBinaryAttribute(name, data, length, creationFlag));
}

// Starts with no data and a length of 0, then lets the binary kind fill itself from the text.
void CAttributes::addBinary(const char* name, const wchar_t* text, bool creationFlag) {
  appendWithText(new CBinaryAttribute(name, nullptr, 0, creationFlag), text);
}

void CAttributes::setAttribute(s32 index, const void* data, s32 length) {
  if (IAttribute* attribute = at(index)) attribute->setBinary(data, length);
}

void CAttributes::setAttribute(const char* name, const void* data, s32 length) {
  if (IAttribute* attribute = find(name))
    attribute->setBinary(data, length);
  else
    append(new CBinaryAttribute(name, data, length, false));
}

// When the attribute is missing, outData is left untouched and nothing is reported, so callers
// should initialise the buffer or check for the attribute first.
void CAttributes::getAttributeAsBinaryData(s32 index, void* outData, s32 maxSizeInBytes) const {
  if (const IAttribute* attribute = at(index)) attribute->getBinary(outData, maxSizeInBytes);
}

void CAttributes::getAttributeAsBinaryData(const char* name, void* outData, s32 maxSizeInBytes) const {
  if (const IAttribute* attribute = find(name)) attribute->getBinary(outData, maxSizeInBytes);
}

// string array

void CAttributes::addArray(const char* name, const std::vector<std::wstring>& value, bool creationFlag) {
  append(new CStringwarrayAttribute(name, value, creationFlag));
}

void CAttributes::setAttribute(s32 index, const std::vector<std::wstring>& value) {
  if (IAttribute* attribute = at(index)) attribute->setArray(value);
}

// As in the other families, an existing attribute keeps its kind and receives the array; only an
// unknown name yields a new string array attribute.
void CAttributes::setAttribute(const char* name, const std::vector<std::wstring>& value) {
  if (IAttribute* attribute = find(name))
    attribute->setArray(value);
  else
    append(new CStringwarrayAttribute(name, value, false));
}

std::vector<std::wstring> CAttributes::getAttributeAsArray(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getArray() : std::vector<std::wstring>();
}

std::vector<std::wstring> CAttributes::getAttributeAsArray(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getArray() : std::vector<std::wstring>();
}

// enumeration

void CAttributes::addEnum(const char* name, const char* literal, const char* const* literals,
                          bool creationFlag) {
  append(new CEnumAttribute(name, literal, literals, creationFlag));
}

// The "" argument selects the overload that takes a literal, so this is not recursion. The
// position is set after the append, when the attribute has already been given its literals.
void CAttributes::addEnum(const char* name, s32 position, const char* const* literals, bool creationFlag) {
  addEnum(name, "", literals, creationFlag);
  mCurrentList->back()->setInt(position);
}

void CAttributes::setAttribute(s32 index, const char* literal, const char* const* literals) {
  if (IAttribute* attribute = at(index)) attribute->setEnum(literal, literals);
}

// The literal list is needed in both branches: an existing attribute receives it along with the
// new literal, and a new one is built with it.
void CAttributes::setAttribute(const char* name, const char* literal, const char* const* literals) {
  if (IAttribute* attribute = find(name))
    attribute->setEnum(literal, literals);
  else
    append(new CEnumAttribute(name, literal, literals, false));
}

const char* CAttributes::getAttributeAsEnumeration(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getEnum() : nullptr;
}

const char* CAttributes::getAttributeAsEnumeration(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getEnum() : nullptr;
}

namespace {

// Gives the position of the attribute's current literal in the caller's list, which need not be
// the list the attribute was created with. With {"off", "on", nullptr}, the literal "on" gives 1,
// while "On" gives -1 because case matters.
s32 positionOf(const IAttribute* attribute, const char* const* literals) {
  if (!attribute || !literals) return -1;
  const char* literal = attribute->getEnum();
  // getEnum may give null, which strcmp must not receive.
  if (!literal) return -1;
  // The loop stops only at a null entry, so the caller's array must end with one.
  for (s32 i = 0; literals[i]; ++i)
    if (std::strcmp(literals[i], literal) == 0) return i;
  return -1;
}

// Replaces outLiterals only for an enumeration; for a missing attribute or another kind the vector
// keeps its earlier contents.
void copyLiterals(const IAttribute* attribute, std::vector<std::string>& outLiterals) {
  // The type test is what makes the static_cast valid, since getLiterals is reached through
  // CEnumAttribute and not through the general interface.
  if (attribute && attribute->getType() == EAT_ENUM)
    outLiterals = static_cast<const CEnumAttribute*>(attribute)->getLiterals();
}

}  // namespace

s32 CAttributes::getAttributeAsEnumeration(s32 index, const char* const* literals) const {
  return positionOf(at(index), literals);
}

s32 CAttributes::getAttributeAsEnumeration(const char* name, const char* const* literals) const {
  return positionOf(find(name), literals);
}

void CAttributes::getAttributeEnumerationLiterals(s32 index, std::vector<std::string>& outLiterals) const {
  copyLiterals(at(index), outLiterals);
}

void CAttributes::getAttributeEnumerationLiterals(const char* name,
                                                  std::vector<std::string>& outLiterals) const {
  copyLiterals(find(name), outLiterals);
}

// texture and light: both kinds receive the set's texture lookup

void CAttributes::addTexture(const char* name, const video::ITexturePtr& value, bool creationFlag) {
  append(new CTextureAttribute(name, value, mTextures, creationFlag));
}

// The attribute is built with a null texture but already holds the lookup when setString hands it
// the text.
void CAttributes::addTexture(const char* name, const wchar_t* text, bool creationFlag) {
  appendWithText(new CTextureAttribute(name, nullptr, mTextures, creationFlag), text);
}

void CAttributes::setAttribute(s32 index, const video::ITexturePtr& value) {
  if (IAttribute* attribute = at(index)) attribute->setTexture(value);
}

// A new attribute gets the set's lookup as well, so it is equipped like one made by addTexture.
void CAttributes::setAttribute(const char* name, const video::ITexturePtr& value) {
  if (IAttribute* attribute = find(name))
    attribute->setTexture(value);
  else
    append(new CTextureAttribute(name, value, mTextures, false));
}

// Null can mean that the attribute is missing or that it holds no texture.
video::ITexturePtr CAttributes::getAttributeAsTexture(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getTexture() : nullptr;
}

video::ITexturePtr CAttributes::getAttributeAsTexture(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getTexture() : nullptr;
}

void CAttributes::addLight(const char* name, const video::SLightPtr& value, bool creationFlag) {
  append(new CLightAttribute(name, value, mTextures, creationFlag));
}

// Same two steps as the texture form: a null light with the lookup in place first, the text
// second.
void CAttributes::addLight(const char* name, const wchar_t* text, bool creationFlag) {
  appendWithText(new CLightAttribute(name, nullptr, mTextures, creationFlag), text);
}

void CAttributes::setAttribute(s32 index, const video::SLightPtr& value) {
  if (IAttribute* attribute = at(index)) attribute->setLight(value);
}

// The lookup is passed only when a light attribute is created; an existing attribute of any kind
// just receives the light through setLight.
void CAttributes::setAttribute(const char* name, const video::SLightPtr& value) {
  if (IAttribute* attribute = find(name))
    attribute->setLight(value);
  else
    append(new CLightAttribute(name, value, mTextures, false));
}

video::SLightPtr CAttributes::getAttributeAsLight(s32 index) const {
  const IAttribute* attribute = at(index);
  return attribute ? attribute->getLight() : nullptr;
}

video::SLightPtr CAttributes::getAttributeAsLight(const char* name) const {
  const IAttribute* attribute = find(name);
  return attribute ? attribute->getLight() : nullptr;
}

}  // namespace orvane::io
