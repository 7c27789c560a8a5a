// The object template: ids from the shared counter, components and their
// property copies, sync roles, child templates, cloning and the stream record;
// and the flag texts of templates and properties.
#include "GameObjects/Templates/GameObjectTemplate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Utils/Utils.h"
#include "orvane/core/matrix4.h"

namespace {

// Each row gives a flag's name, its bit and its place in the written text, counted from 1. The
// places must stay a permutation of 1 to 16: FormatTemplateFlags uses them as indices, so a gap or
// a repeat would leave a null entry that it then reads through. The order of the rows themselves
// does not affect the written text.
constexpr std::array<STemplateFlagInfo, 16> kTemplateFlags = {{
    {"ALLOW_CHILDREN", TEMPLATE_ALLOW_CHILDREN, 1},
    {"COLLISION", TEMPLATE_COLLISION, 6},
    {"NAV_MESH", TEMPLATE_NAV_MESH, 7},
    {"TERRAIN", TEMPLATE_TERRAIN, 9},
    {"EXPORT", TEMPLATE_EXPORT, 10},
    {"BEAST_OBJECT", TEMPLATE_BEAST_OBJECT, 12},
    {"BEAST_LIGHT", TEMPLATE_BEAST_LIGHT, 13},
    {"IS_ROOT", TEMPLATE_IS_ROOT, 14},
    {"IRRADIANCE_VOLUME", TEMPLATE_IRRADIANCE_VOLUME, 16},
    {"IRRADIANCE_LIGHT", TEMPLATE_IRRADIANCE_LIGHT, 15},
    {"NAV_SPACE", TEMPLATE_NAV_SPACE, 8},
    {"EXPORT_TO", TEMPLATE_EXPORT_TO, 11},
    {"EXPORT_FIRST", TEMPLATE_EXPORT_FIRST, 3},
    {"DONT_EXPORT", TEMPLATE_DONT_EXPORT, 4},
    {"DONT_SAVE", TEMPLATE_DONT_SAVE, 5},
    {"ALLOW_CANVAS_SELECT", TEMPLATE_ALLOW_CANVAS_SELECT, 2},
}};

// The process-wide next template id.
int sTemplateIdCounter = 0;

const char* const kLogPrefix = "Object Templates: ";

// The user's id range; an editor without settings has the empty range [0, 0).
void GetUserIdRange(int& minId, int& maxId) {
  minId = 0;
  maxId = 0;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    minId = settings->GetConfiguredIdMin();
    maxId = settings->GetConfiguredIdMax();
  }
}

// Room for one more entry: at least 16, doubling when full.
template <typename T>
void ReserveOneMore(std::vector<T>& list) {
  // Doubling keeps reallocations few where properties are added one at a time: an empty list goes
  // to 16, then to 32 and 64, while a reserve for just one more could move the whole list at each
  // call.
  if (list.size() < list.capacity()) return;
  list.reserve(std::max<size_t>(16, list.capacity() * 2));
}

// Gives four decimal numbers in the order red, green, blue, alpha, so opaque black becomes "0, 0,
// 0, 255". Serialize stores colours in this form and Deserialize hands the text to ParseColor, so
// the two have to agree.
wxString FormatColour(const wxColour& colour) {
  return wxString::Format("%d, %d, %d, %d", int(colour.Red()), int(colour.Green()), int(colour.Blue()),
                          int(colour.Alpha()));
}

// A component's lock is kept twice: as its id in m_globalComponents and as this bit on the single
// properties. SetComponentGlobal writes both.
void SetLockedBit(CBaseProperty* property, bool locked) {
  if (locked)
    property->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  else
    property->ClearPropertyFlags(PROPERTY_IS_GLOBAL);
}

// Visitor for ForEachProperty. It rebuilds the labels of an array that carries ARRAY_LABELS and is
// marked dirty: each string item with the SYNC_ARRAY_LABEL role adds its value, in element order.
// An element with two such items adds two labels, one without such an item adds none.
void RefreshArrayLabelsStep(CGameObjectTemplate*, CBaseProperty* property, void*) {
  CArrayProperty* array = property->AsArrayProperty();
  if (array == nullptr || !array->IsArrayLabels() || !array->AreLabelsDirty()) return;
  array->FixArrayLabels(CArrayProperty::kLabelsAll);
  array->ClearLabels();
  for (const CPropertiesContainer* element : array->GetElements()) {
    if (element == nullptr) continue;
    for (CBaseProperty* item : element->GetProperties()) {
      if (item->HasSync(SYNC_ARRAY_LABEL) && item->IsString()) {
        wxString text;
        item->GetValueString(text);
        array->AddLabel(text);
      }
    }
  }
  // Cleared last, once the labels match the elements, so the next pass leaves this array alone
  // until something marks it dirty again.
  array->SetLabelsDirty(false);
}

// Does the label step and then gives global scripts the template's current id. ForEachProperty
// also goes into array elements, so scripts inside arrays receive the id too. After the template's
// id changes, another pass is needed to bring the scripts in line.
void UpdatePropertyStep(CGameObjectTemplate* tmpl, CBaseProperty* property, void* userData) {
  RefreshArrayLabelsStep(tmpl, property, userData);
  if (CScriptProperty* script = property->AsScript(); script != nullptr && script->IsGlobal())
    script->SetOwnerId(tmpl->GetId());
}

}  // namespace

// ---- Flag vocabulary ----

std::span<const STemplateFlagInfo> GetTemplateFlagTable() { return kTemplateFlags; }

namespace {

// Equality with an ASCII name, character by character: comparing a wxString
// with a narrow text converts the text first, on every comparison.
bool SameAsciiName(const wxString& text, const char* name) {
  // Comparing the lengths first rejects most names at once and keeps the loop below inside both
  // texts.
  const size_t length = std::strlen(name);
  if (text.length() != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != wxUniChar(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

// The match is exact, with case and blanks counting, so callers trim first. Zero means that no
// flag has this name, which is why a row of the table must not have the value 0.
uint32_t GetTemplateFlagValue(const wxString& name) {
  for (const STemplateFlagInfo& flag : kTemplateFlags)
    if (SameAsciiName(name, flag.name)) return flag.value;
  return 0;
}

// The order of the output depends on the table's places and not on the bit values: DONT_EXPORT and
// ALLOW_CHILDREN together give "ALLOW_CHILDREN, DONT_EXPORT", from places 4 and 1. Bits without a
// row in the table are left out. The result is in the form that ParseFlags reads.
wxString FormatTemplateFlags(uint32_t flags, const wxString& exportTarget) {
  std::array<const STemplateFlagInfo*, kTemplateFlags.size()> written{};
  // Places count from 1 and the array from 0. With the 16 places all different, this loop fills
  // every slot, so the next one needs no null test.
  for (const STemplateFlagInfo& flag : kTemplateFlags) written[size_t(flag.writtenOrder - 1)] = &flag;
  wxString text;
  for (const STemplateFlagInfo* flag : written) {
    if ((flags & flag->value) == 0) continue;
    if (flag->value == TEMPLATE_EXPORT_TO)
      AppendFlagParameter(text, flag->name, exportTarget);
    else
      AppendFlagName(text, flag->name);
  }
  return text;
}

// The separator goes in front of each name but the first, so a text built up from empty never ends
// in a comma.
void AppendFlagName(wxString& text, const wxString& name) {
  if (!text.empty()) text += ", ";
  text += name;
}

// The parentheses are written even around an empty parameter, giving "NAME()".
void AppendFlagParameter(wxString& text, const wxString& name, const wxString& parameter) {
  AppendFlagName(text, name);
  text += "(" + parameter + ")";
}

// Labels are parted by semicolons, since commas already part the flags: the labels a and b under
// LABELS give "LABELS(a; b)".
void AppendFlagLabels(wxString& text, const wxString& name, const std::vector<wxString>& labels) {
  wxString joined;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) joined += "; ";
    joined += labels[i];
  }
  AppendFlagParameter(text, name, joined);
}

// Builds the text in a fixed order, so equal flags give equal text: first the plain leading words,
// then USE_ENUM, the middle words, and last the words that depend on the property's type or carry
// parameters.
wxString FormatPropertyFlags(const CBaseProperty& p) {
  // A row fills either flag or sync and leaves the other at 0; the lambda below chooses its test
  // by that.
  struct SWord {
    const char* name;
    int flag;
    uint64_t sync;
  };
  // Plain words in their written order, split where the typed words come.
  static const SWord kLeading[] = {
      {"READONLY", PROPERTY_READONLY, 0},
      {"DONT_EXPORT", PROPERTY_DONT_EXPORT, 0},
      {"SINGULARITY", PROPERTY_SINGULARITY, 0},
      {"LINK_SELECTION", PROPERTY_LINK_SELECTION, 0},
      {"EXPORT_LIST", PROPERTY_EXPORT_LIST, 0},
      {"COLLISION_NODE", PROPERTY_COLLISION_NODE, 0},
      {"LIST", PROPERTY_LIST, 0},
  };
  static const SWord kMiddle[] = {
      {"EXPORT_AS_STRING", PROPERTY_EXPORT_AS_STRING, 0},
      {"GLOBAL_SCRIPT", PROPERTY_GLOBAL_SCRIPT, 0},
      {"DONT_PLAY_ANIMATION", PROPERTY_DONT_PLAY_ANIMATION, 0},
      {"SYNC_ID", 0, SYNC_ID},
      {"SYNC_POSITION", 0, SYNC_POSITION},
      {"SYNC_ROTATION", 0, SYNC_ROTATION},
      {"SYNC_SCALE", 0, SYNC_SCALE},
      {"SYNC_MESHFILE", 0, SYNC_MESHFILE},
      {"SYNC_ANIMFILE", 0, SYNC_ANIMFILE},
      {"SYNC_ANIMATION", 0, SYNC_ANIMATION},
      {"SYNC_ANIMATION_LENGTH", 0, SYNC_ANIMATION_LENGTH},
      {"SYNC_NODE", 0, SYNC_NODE},
      {"SYNC_NODE_COLLISION", 0, SYNC_NODE_COLLISION},
      {"SYNC_COLLISION", 0, SYNC_COLLISION},
      {"SYNC_COLLISION_TRIANGLES", 0, SYNC_COLLISION_TRIANGLES},
      {"SYNC_COLLISION_TYPE", 0, SYNC_COLLISION_TYPE},
      {"SYNC_COLLISION_COLOR_TYPE", 0, SYNC_COLLISION_COLOR_TYPE},
      {"SYNC_WIREFRAME", 0, SYNC_WIREFRAME},
      {"SYNC_EFFECT", 0, SYNC_EFFECT},
      {"SYNC_GROUP", 0, SYNC_GROUP},
      {"SYNC_ARRAY_LABEL", 0, SYNC_ARRAY_LABEL},
      {"SYNC_STRINGS", 0, SYNC_STRINGS},
      {"SYNC_PARENT", 0, SYNC_PARENT},
      {"SYNC_SPRITE", 0, SYNC_SPRITE},
      {"SYNC_FRAME_RECT", 0, SYNC_FRAME_RECT},
      {"SYNC_ICON", 0, SYNC_ICON},
  };
  // A nonzero flag is looked up among the property flags. A zero there means that the row stands
  // for a sync role.
  auto has = [&p](const SWord& word) {
    return word.flag != 0 ? p.HasPropertyFlags(word.flag) : p.HasSync(word.sync);
  };

  wxString text;
  for (const SWord& word : kLeading)
    if (has(word)) AppendFlagName(text, word.name);
  if (p.HasPropertyFlags(PROPERTY_USE_ENUM)) AppendFlagParameter(text, "USE_ENUM", p.GetEnumName());
  for (const SWord& word : kMiddle)
    if (has(word)) AppendFlagName(text, word.name);
  if (p.IsFile()) AppendFlagParameter(text, "FILE", p.GetFileFilter());
  if (p.HasPropertyFlags(PROPERTY_LABELS)) AppendFlagLabels(text, "LABELS", p.GetLabels());
  if (p.HasPropertyFlags(PROPERTY_FUNCTIONS)) AppendFlagLabels(text, "FUNCTIONS", p.GetLabels());
  if (p.IsArrayLabels()) AppendFlagLabels(text, "ARRAY_LABELS", p.GetLabels());
  if (p.IsObjectProp()) AppendFlagParameter(text, "OBJECT_PROP", p.GetTypeParameter());
  if (p.IsObjectList()) AppendFlagParameter(text, "OBJECT_LIST", p.GetTypeParameter());
  // ENUM spells out the property's own labels, so an empty label list writes no ENUM word at all,
  // whereas LABELS and FUNCTIONS follow their flag and may come out with empty parentheses.
  const bool ownLabels = !p.GetLabels().empty() &&
                         !p.HasPropertyFlags(PROPERTY_USE_ENUM | PROPERTY_FRAMES | PROPERTY_ARRAY_LABELS);
  if (ownLabels && p.IsEnum()) AppendFlagLabels(text, "ENUM", p.GetLabels());
  // A flags property shares the word ENUM with the enum type; the text alone does not tell the two
  // apart.
  if (ownLabels && p.IsFlags()) AppendFlagLabels(text, "ENUM", p.GetLabels());
  if (p.IsObject()) AppendFlagLabels(text, "OBJ_TYPE", p.GetLabels());
  if (p.IsTemplate()) AppendFlagLabels(text, "TEMPLATE_TYPE", p.GetLabels());
  // These two roles are kept out of the middle table because their place in the text is after the
  // typed words.
  if (p.HasSync(SYNC_MATERIAL_GLOBAL)) AppendFlagName(text, "SYNC_MATERIAL_GLOBAL");
  if (p.HasSync(SYNC_MATERIAL_LOCAL)) AppendFlagName(text, "SYNC_MATERIAL_LOCAL");
  if (p.HasPropertyFlags(PROPERTY_SOUND)) AppendFlagName(text, "SOUND");
  if (p.HasPropertyFlags(PROPERTY_FRAMES)) AppendFlagParameter(text, "FRAMES", p.GetFramesParameter());
  return text;
}

// The colour is built at the first call and lives until the program ends, so callers may keep the
// reference.
const wxColour& DefaultTemplateItemColour() {
  static const wxColour colour(0, 0, 0, 255);
  return colour;
}

// ---- Template ----

OBJECT_POOL_IMPLEMENT(CGameObjectTemplate)

CGameObjectTemplate::CGameObjectTemplate() = default;

// The delegated constructor sets the defaults first, and ParseFlags then adds its bits to them.
// Nothing here draws an id from the shared counter; that is left to CheckIdRange or SetId.
CGameObjectTemplate::CGameObjectTemplate(const wxString& name, const wxString& flags)
    : CGameObjectTemplate() {
  m_name = name;
  ParseFlags(flags);
}

// Copies just the style and the name; Clone fills in the rest. A plain memberwise copy would put
// the same property pointers into two templates, and both destructors would delete them.
CGameObjectTemplate::CGameObjectTemplate(const CGameObjectTemplate& source, SCloneTag)
    : m_itemStyle(source.m_itemStyle), m_name(source.m_name) {}

// The template owns its properties and deletes them. Components and child templates are held as
// bare pointers to objects it does not own, so those lists are merely emptied.
CGameObjectTemplate::~CGameObjectTemplate() {
  // The sync references go with the template: its properties are not
  // forgotten one by one, as DeleteProperties does for a template that stays.
  for (CBaseProperty* property : m_properties) delete property;
  m_properties.clear();
  m_components.clear();
  m_globalComponents.clear();
  m_childNames.Clear();
  m_childTemplates.clear();
}

const wxString& CGameObjectTemplate::NoGroup() {
  static const wxString none;
  return none;
}

// Each property is forgotten before it is deleted, because ForgetSyncProperty still reads the
// property's element definition. Afterwards the sync references into the old list are null and new
// properties can take their roles.
void CGameObjectTemplate::DeleteProperties() {
  for (CBaseProperty* property : m_properties) {
    ForgetSyncProperty(property);
    delete property;
  }
  m_properties.clear();
}

// ---- Ids ----

void CGameObjectTemplate::CheckIdRange() {
  int minId = 0;
  int maxId = 0;
  GetUserIdRange(minId, maxId);
  // The template gets the counter's value from before the step, so the counter always holds the
  // next id to give.
  m_id = sTemplateIdCounter++;
  // The id is handed out even when the range is used up; the overflow is only logged. With a
  // maximum of 100, id 99 moves the counter to 100 quietly, and id 100 moves it to 101 and logs.
  // Without settings the maximum is 0, so giving id 0 already logs.
  if (sTemplateIdCounter > maxId)
    EditorLogError(wxString(kLogPrefix) + "Object \"" + m_name + "\" - Ids range overflow");
}

// The template takes any id as it is, but only one inside the user's range and not below the
// counter moves the counter. With the range 100 to 200 and the counter at 120, id 150 moves it to
// 151, while 110 and 500 leave it at 120.
void CGameObjectTemplate::SetId(int id) {
  m_id = id;
  int minId = 0;
  int maxId = 0;
  GetUserIdRange(minId, maxId);
  if (id >= sTemplateIdCounter && id >= minId && id < maxId) sTemplateIdCounter = id + 1;
}

// Starts again at the lower end of the user's range, or at 0 without settings. Ids that templates
// already hold are not looked at.
void CGameObjectTemplate::ResetIdCounter() {
  int minId = 0;
  int maxId = 0;
  GetUserIdRange(minId, maxId);
  sTemplateIdCounter = minId;
}

int CGameObjectTemplate::GetIdCounter() { return sTemplateIdCounter; }

// Sets the counter for all templates and checks the value neither against the range nor against
// ids in use.
void CGameObjectTemplate::SetIdCounter(int value) { sTemplateIdCounter = value; }

// ---- Flags ----

void CGameObjectTemplate::ParseFlags(const wxString& text) {
  // Bits are only added here, never cleared, so the method can run again on a template that has
  // flags already; CollectSyncRoles uses that to add DONT_EXPORT. Words that name no flag are
  // passed over silently.
  if (text.empty()) return;
  // A text that is one flag name exactly (what most templates carry) holds no
  // comma and no blank: it is its own only token.
  if (const uint32_t bit = GetTemplateFlagValue(text); bit != 0 && bit != TEMPLATE_EXPORT_TO) {
    m_flags |= bit;
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(',', start);
    wxString token = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
    // Blanks go from both ends, since the written form parts flags by a comma and a blank and the
    // name test is exact.
    token.Trim(true).Trim(false);
    // EXPORT_TO counts only with its parameter.
    if (const uint32_t bit = GetTemplateFlagValue(token); bit != 0 && bit != TEMPLATE_EXPORT_TO) {
      m_flags |= bit;
    } else {
      // Without a parenthesis the name is the whole token and the test on open below turns it
      // away. The closing one is searched from the right, so a parameter may contain parentheses
      // itself: "EXPORT_TO(a(b))" gives the target "a(b)".
      const size_t open = token.find('(');
      wxString name = token.substr(0, open);
      name.Trim(true).Trim(false);
      const size_t close = token.rfind(')');
      if (name == "EXPORT_TO" && open != wxString::npos && close != wxString::npos && close > 0 &&
          close > open) {
        m_flags |= TEMPLATE_EXPORT_TO;
        m_exportTarget = token.substr(open + 1, close - open - 1);
      }
    }
    // The last token has no comma behind it. A text that ends in a comma yields one more, empty
    // token, which matches no flag and changes nothing.
    if (end == wxString::npos) break;
    start = end + 1;
  }
}

// ---- Components and properties ----

void CGameObjectTemplate::AddProperty(CBaseProperty* property) { AddProperty(property, nullptr); }

// The template takes ownership of the property. Null is ignored, so the result of a failed copy
// can be passed straight in. The ids merely choose how segment names are compared: by prepared ids
// when a caller adds many properties, by text when it is null.
void CGameObjectTemplate::AddProperty(CBaseProperty* property, const SSegmentNameIds* ids) {
  if (property == nullptr) return;
  ReserveOneMore(m_properties);
  m_properties.push_back(property);
  CollectSyncProperties(property, ids);
}

namespace {

// The names of the segment arrays a template finds among its properties.
const wxString& SceneSegmentsName() {
  static const wxString name("sceneSeg");
  return name;
}

const wxString& CollisionSegmentsName() {
  static const wxString name("collisionSeg");
  return name;
}

}  // namespace

struct CGameObjectTemplate::SSegmentNameIds {
  StringId scene = kNoStringId;
  StringId collision = kNoStringId;

  // An id names one text of its category: comparing ids compares the texts.
  static bool Names(const CBaseProperty* property, StringId id) {
    // A segment name that was not found has the id kNoStringId. Without the first test it would
    // match a property whose own name id is kNoStringId.
    return id != kNoStringId && property->GetNameId() == id;
  }
};

CGameObjectTemplate::SSegmentNameIds CGameObjectTemplate::CurrentSegmentNameIds() {
  // The ids are looked up once per batch, by AddComponent and Clone, and passed down through
  // CollectSyncProperties; the template does not store them. The two static caches are shared by
  // all templates.
  const CStringManager* strings = CStringManager::GetSingleton();
  static SStringIdCache sceneId;
  static SStringIdCache collisionId;
  SSegmentNameIds ids;
  ids.scene = strings->FindStringOnce(STRING_PROPERTY_NAME, SceneSegmentsName(), sceneId);
  ids.collision = strings->FindStringOnce(STRING_PROPERTY_NAME, CollisionSegmentsName(), collisionId);
  return ids;
}

// Notes which properties play a special part, so that the sync accessors need no search. The
// pointer must not be null; AddProperty and Clone filter that out before calling.
void CGameObjectTemplate::CollectSyncProperties(CBaseProperty* p, const SSegmentNameIds* ids) {
  // Most properties have no sync role: only their names and element
  // definitions are looked at.
  if (p->GetSyncFlags() != 0) CollectSyncRoles(p);
  // Compared with prepared texts or their ids: this runs for every property
  // of every template a library loads and of every copy a level makes.
  if (ids != nullptr) {
    if (SSegmentNameIds::Names(p, ids->scene)) m_pSceneSegments = p->AsArrayProperty();
    if (SSegmentNameIds::Names(p, ids->collision)) m_pCollisionSegments = p->AsArrayProperty();
  } else {
    const wxString& name = p->GetName();
    if (name == SceneSegmentsName()) m_pSceneSegments = p->AsArrayProperty();
    if (name == CollisionSegmentsName()) m_pCollisionSegments = p->AsArrayProperty();
  }
  // Roles on the items of an array are taken from its element definition, not from its elements,
  // so such a reference points at an object that belongs to the array. The recursion also reaches
  // arrays defined inside arrays.
  if (const CPropertiesContainer* definition = p->GetElementTemplate())
    for (CBaseProperty* item : definition->GetProperties()) CollectSyncProperties(item, ids);
}

// Most roles need both the sync flag and the matching type before the property is recorded. When
// several properties claim the same role, the last one added normally wins, so the order of adding
// matters.
void CGameObjectTemplate::CollectSyncRoles(CBaseProperty* p) {
  if (p->HasSync(SYNC_ID) && p->IsInt()) m_pSyncId = p->AsInt();
  // One property fills at most one of these two roles: a string marked with both counts as the
  // mesh file.
  if (p->HasSync(SYNC_MESHFILE) && p->IsString())
    m_pSyncMeshFile = p->AsString();
  else if (p->HasSync(SYNC_ANIMFILE) && p->IsString())
    m_pSyncAnimFile = p->AsString();
  // Here the first property keeps the role and later ones are ignored, unlike the other roles. A
  // reference left over from a deleted property would therefore block its successor.
  if (p->HasSync(SYNC_ANIMATION) && p->IsString() && m_pSyncAnimation == nullptr)
    m_pSyncAnimation = p->AsString();
  // The three tests are independent, so one vector may serve several of these roles.
  if (p->IsVector3d()) {
    if (p->HasSync(SYNC_POSITION)) m_pSyncPosition = p->AsVector3d();
    if (p->HasSync(SYNC_ROTATION)) m_pSyncRotation = p->AsVector3d();
    if (p->HasSync(SYNC_SCALE)) m_pSyncScale = p->AsVector3d();
  }
  if (p->HasSync(SYNC_COLLISION) && p->IsString()) m_pSyncCollision = p->AsString();
  if (p->HasSync(SYNC_COLLISION_TRIANGLES) && p->IsInt()) m_pSyncCollisionTriangles = p->AsInt();
  if (p->HasSync(SYNC_MAIN_LIGHT) && p->IsBool()) m_pSyncMainLight = p->AsBool();
  if (p->HasSync(SYNC_GROUP) && p->IsInt()) m_pSyncGroup = p->AsInt();
  if (p->HasSync(SYNC_LIGHT_DIFFUSE) && p->IsColor()) m_pSyncLightDiffuse = p->AsColor();
  if (p->HasSync(SYNC_LIGHT_MULTIPLIER) && p->IsFloat()) m_pSyncLightMultiplier = p->AsFloat();
  if (p->HasSync(SYNC_LIGHT_MOD_RADIUS) && p->IsFloat()) m_pSyncLightModRadius = p->AsFloat();
  if (p->HasSync(SYNC_DRAW_LAYER) && p->IsInt()) m_pSyncDrawLayer = p->AsInt();
  if (p->HasSync(SYNC_ICON)) m_pSyncIcon = p->AsString();
  // The mark depends on the role alone, whatever the property's type; the reference to the
  // collision property above is set for strings only.
  if (p->HasSync(SYNC_COLLISION)) m_hasCollision = true;
  // One property with this role adds DONT_EXPORT to the flags of the whole template.
  if (p->HasSync(SYNC_BATCH)) ParseFlags("DONT_EXPORT");
  if (p->HasSync(SYNC_WIREFRAME)) m_pSyncWireframe = p->AsBool();
}

// Has to run while the property is still alive, before its delete. One property can fill several
// roles, so each reference is compared. A cleared role stays empty even if another property could
// fill it. A new sync reference needs its line here as well, or it would dangle after
// RemoveComponent.
void CGameObjectTemplate::ForgetSyncProperty(const CBaseProperty* p) {
  // The references have different types, so bare addresses are compared. This relies on the
  // CBaseProperty part lying at the start of each derived property.
  auto forget = [p](auto*& reference) {
    if (static_cast<const void*>(reference) == static_cast<const void*>(p)) reference = nullptr;
  };
  forget(m_pSyncId);
  forget(m_pSyncMeshFile);
  forget(m_pSyncAnimFile);
  forget(m_pSyncAnimation);
  forget(m_pSyncPosition);
  forget(m_pSyncRotation);
  forget(m_pSyncScale);
  forget(m_pSyncCollision);
  forget(m_pSyncCollisionTriangles);
  forget(m_pSyncGroup);
  forget(m_pSyncMainLight);
  forget(m_pSyncLightMultiplier);
  forget(m_pSyncLightDiffuse);
  forget(m_pSyncLightModRadius);
  forget(m_pSceneSegments);
  forget(m_pCollisionSegments);
  forget(m_pSyncDrawLayer);
  forget(m_pSyncIcon);
  forget(m_pSyncWireframe);
  // References may point into the element definition of an array property,
  // which goes with the array.
  if (const CPropertiesContainer* definition = p->GetElementTemplate())
    for (const CBaseProperty* item : definition->GetProperties()) ForgetSyncProperty(item);
}

namespace {

// The id of a component's name: the last few interned are kept, for a
// library adds the same few components to template after template.
StringId InternComponentName(const CComponentTemplate& component) {
  // An entry counts only if the component's address, its name and the string manager's generation
  // all agree: an address can be reused, a component can be renamed, and an id is not carried over
  // from another generation.
  struct SKept {
    const CComponentTemplate* component = nullptr;
    wxString name;
    StringId id = kNoStringId;
    uint64_t generation = 0;
  };
  static SKept kept[4];
  static size_t next = 0;
  const uint64_t generation = CStringManager::GetGeneration();
  for (const SKept& entry : kept)
    if (entry.component == &component && entry.id != kNoStringId && entry.generation == generation &&
        component.GetName() == entry.name)
      return entry.id;
  const StringId id = CStringManager::GetSingleton()->AddString(STRING_COMPONENT_NAME, component.GetName());
  // The entry of this component, if any, is replaced; else the oldest.
  SKept* slot = &kept[next];
  for (SKept& entry : kept)
    if (entry.component == &component) slot = &entry;
  // The round moves on only when its own slot is taken; refreshing a component's entry elsewhere
  // leaves it in place. Four different components fill slots 0 to 3 and bring next back to 0, so a
  // fifth replaces the first.
  if (slot == &kept[next]) next = (next + 1) % std::size(kept);
  slot->component = &component;
  slot->name = component.GetName();
  slot->id = id;
  slot->generation = generation;
  return id;
}

}  // namespace

// The template gets its own copy of each of the component's definitions, while the component
// itself is only referenced and has to outlive its entry in the list. The new properties go to the
// end; SortComponentsAndProperties puts them in their final order.
void CGameObjectTemplate::AddComponent(CComponentTemplate* component) {
  if (component == nullptr) return;
  m_builtin = m_builtin || component->IsBuiltin();
  const size_t wanted = m_properties.size() + component->GetProperties().size();
  // Makes room for all copies at once, so that AddProperty does not grow the list step by step: 10
  // present and 8 new reserve 18, while 3 and 4 still reserve 16.
  if (wanted > m_properties.capacity()) m_properties.reserve(std::max<size_t>(16, wanted));
  // The component's name is interned once, with its first copy, for all of
  // its copies; the segment names are compared by their ids.
  const SSegmentNameIds segmentIds = CurrentSegmentNameIds();
  StringId componentId = kNoStringId;
  bool interned = false;
  for (const CBaseProperty* definition : component->GetProperties()) {
    CBaseProperty* copy = CloneProperty(definition->GetType(), definition, true);
    if (copy != nullptr) {
      if (!interned) {
        componentId = InternComponentName(*component);
        interned = true;
      }
      // The id ties the copy to its component; FindProperty compares it whenever a component is
      // named.
      copy->SetComponentId(componentId);
    }
    AddProperty(copy, &segmentIds);
  }
  ReserveOneMore(m_components);
  AddComponentEntry(component);
}

// Lists the component without copying its properties, which is what Clone needs after copying them
// itself. A single builtin component is enough to make the template builtin.
void CGameObjectTemplate::AddComponentEntry(CComponentTemplate* component) {
  if (component == nullptr) return;
  m_components.push_back(component);
  m_builtin = m_builtin || component->IsBuiltin();
}

// Properties and entry are both matched by the component's name and not by its address. The name
// is held by reference, so the component must stay alive until the end of the call.
void CGameObjectTemplate::RemoveComponent(CComponentTemplate* component) {
  if (component == nullptr) return;
  const wxString& name = component->GetName();
  // A component's properties are contiguous: AddComponent appends them
  // together and the sort keeps them together. Removing each match, rather
  // than the run from the first one, keeps the list sound should they not be.
  auto first =
      std::stable_partition(m_properties.begin(), m_properties.end(),
                            [&name](const CBaseProperty* p) { return p->GetComponentName() != name; });
  // The partition has read all names by now, so nothing looks at a deleted property: each is
  // forgotten, then deleted, and the erase below drops the leftover pointers.
  for (auto it = first; it != m_properties.end(); ++it) {
    ForgetSyncProperty(*it);
    delete *it;
  }
  m_properties.erase(first, m_properties.end());
  auto entry = std::find_if(m_components.begin(), m_components.end(),
                            [&name](const CComponentTemplate* c) { return c->GetName() == name; });
  if (entry != m_components.end()) m_components.erase(entry);
}

CComponentTemplate* CGameObjectTemplate::FindComponent(const wxString& name) const {
  if (name.empty()) return nullptr;
  for (CComponentTemplate* component : m_components)
    if (component->GetName() == name) return component;
  return nullptr;
}

CBaseProperty* CGameObjectTemplate::FindProperty(const wxString& name, const wxString& componentName) const {
  if (name.empty()) return nullptr;
  // Names are interned, so the ids are compared instead of the texts; a text
  // that was never interned names no property. This runs for every value a
  // library sets.
  const CStringManager* strings = CStringManager::GetSingleton();
  const StringId nameId = strings->FindString(STRING_PROPERTY_NAME, name);
  if (nameId == kNoStringId) return nullptr;
  // For an empty component name and for the any-component name the overload below does not use the
  // id, so no lookup is made. A named component that was never interned also gives kNoStringId,
  // and there the overload returns null.
  const bool namedComponent = !componentName.empty() && !IsAnyComponent(componentName);
  const StringId componentId =
      namedComponent ? strings->FindString(STRING_COMPONENT_NAME, componentName) : kNoStringId;
  return FindProperty(nameId, componentName, componentId);
}

// For callers that already hold the ids. The component name selects one of three searches: any
// component, no component, or the one with the given id. The first match in list order is
// returned, so the sort can decide which of several properties of the same name is found.
CBaseProperty* CGameObjectTemplate::FindProperty(StringId nameId, const wxString& componentName,
                                                 StringId componentId) const {
  if (nameId == kNoStringId) return nullptr;
  const bool anyComponent = IsAnyComponent(componentName);
  if (anyComponent || componentName.empty()) {
    // No component reads as the empty name, whatever its id.
    for (CBaseProperty* property : m_properties)
      if (property->GetNameId() == nameId && (anyComponent || property->GetComponentName().empty()))
        return property;
    return nullptr;
  }
  if (componentId == kNoStringId) return nullptr;
  for (CBaseProperty* property : m_properties)
    if (property->GetNameId() == nameId && property->GetComponentId() == componentId) return property;
  return nullptr;
}

// Null stands both for a missing property and for one that is not an array.
CArrayProperty* CGameObjectTemplate::FindArrayProperty(const wxString& name,
                                                       const wxString& componentName) const {
  CBaseProperty* property = FindProperty(name, componentName);
  return property != nullptr ? property->AsArrayProperty() : nullptr;
}

CBaseProperty* CGameObjectTemplate::FindPropertyByType(int typeId) const {
  for (CBaseProperty* property : m_properties)
    if (property->GetType() == typeId) return property;
  return nullptr;
}

// A name that matches no property is ignored without a message.
void CGameObjectTemplate::SetPropertyValue(const wxString& name, const wxString& componentName,
                                           const wxString& value) {
  if (CBaseProperty* property = FindProperty(name, componentName)) property->SetValueString(value);
}

// Records the id alone, without touching the properties' bits and without asking whether the
// template has such a component. Repeating a call changes nothing, as the ids form a set.
void CGameObjectTemplate::MarkComponentGlobal(int componentId, bool global) {
  if (global)
    m_globalComponents.insert(componentId);
  else
    m_globalComponents.erase(componentId);
}

// Call it after AddComponent, for it marks the copies present at that moment. For arrays the bit
// also goes to the items of each existing element, one level deep. Properties and items marked
// DONT_EXPORT keep their bit as it was.
void CGameObjectTemplate::SetComponentGlobal(CComponentTemplate* component, bool global) {
  if (component == nullptr) return;
  MarkComponentGlobal(component->GetId(), global);
  for (const CBaseProperty* definition : component->GetProperties()) {
    CBaseProperty* property = FindProperty(definition->GetName(), component->GetName());
    // Present after AddComponent; a template whose copy was removed by hand
    // has nothing to lock.
    if (property == nullptr || property->IsDontExport()) continue;
    SetLockedBit(property, global);
    if (!property->IsArrayProperty()) continue;
    for (CPropertiesContainer* element : property->GetElements()) {
      if (element == nullptr) continue;
      for (CBaseProperty* item : element->GetProperties())
        if (!item->IsDontExport()) SetLockedBit(item, global);
    }
  }
}

bool CGameObjectTemplate::IsComponentGlobal(int componentId) const {
  return m_globalComponents.count(componentId) != 0;
}

bool CGameObjectTemplate::IsComponentGlobal(const wxString& componentName) const {
  // Asked for every component of every object a save writes; most templates
  // lock none.
  if (m_globalComponents.empty()) return false;
  // The name is searched among this template's components only, so a component it does not list
  // reads as not locked, even when its id is in the set.
  const CComponentTemplate* component = FindComponent(componentName);
  return component != nullptr && IsComponentGlobal(component->GetId());
}

bool CGameObjectTemplate::IsComponentGlobal(const CComponentTemplate* component) const {
  return component != nullptr && IsComponentGlobal(component->GetId());
}

// A strict order, as std::stable_sort requires: two nulls are equal, a null comes after any
// component, and components with the same order number keep their places.
bool CGameObjectTemplate::CompareComponentOrder(const CComponentTemplate* a, const CComponentTemplate* b) {
  if (a == nullptr) return false;
  if (b == nullptr) return true;
  return a->GetOrder() < b->GetOrder();
}

// What the property order asks of one property, found once per sort rather
// than at every comparison: whether it has a component, the component, and
// the place of the first of the component's definitions named as it is
// (kNoDefinition when none is).
struct CGameObjectTemplate::SPropertyOrderKey {
  // This is the largest size_t, so the plain comparison in Before puts a property that matches no
  // definition behind those that do: index 1 comes before kNoDefinition.
  static constexpr size_t kNoDefinition = static_cast<size_t>(-1);
  CBaseProperty* property = nullptr;
  bool named = false;
  const CComponentTemplate* component = nullptr;
  size_t definition = kNoDefinition;

  // The component is looked up at the manager and not in the template's own list. Without a
  // manager, or with an unknown name, the key stays named but has no component, which sorts it
  // after known components and before properties without a component name.
  static SPropertyOrderKey Of(CBaseProperty* property, const CGameObjectsManager* manager) {
    SPropertyOrderKey key;
    key.property = property;
    if (property == nullptr || property->GetComponentName().empty()) return key;
    key.named = true;
    key.component = manager != nullptr ? manager->FindComponent(property->GetComponentName()) : nullptr;
    if (key.component == nullptr) return key;
    const wxString& name = property->GetName();
    const std::vector<CBaseProperty*>& definitions = key.component->GetProperties();
    for (size_t i = 0; i < definitions.size(); ++i) {
      if (definitions[i]->GetName() == name) {
        key.definition = i;
        break;
      }
    }
    return key;
  }

  // Properties without a component go last. Properties of one component
  // known to the manager follow its definitions: walking them, the first
  // named as either property decides (two of the same name are equal, so the
  // stable sort keeps the left one first); properties named as none of them,
  // and properties of different components, follow the components' order,
  // unknown components after known ones. Strict: never true both ways.
  static bool Before(const SPropertyOrderKey& a, const SPropertyOrderKey& b) {
    if (!a.named) return false;
    if (!b.named) return true;
    // With the definitions A, B, C, a property C has index 2 and A has index 0, so A comes first.
    // If neither is among the definitions, the last line compares the component with itself and
    // the two keep their order.
    if (a.component != nullptr && a.component == b.component &&
        (a.definition != kNoDefinition || b.definition != kNoDefinition))
      return a.definition < b.definition;
    return CompareComponentOrder(a.component, b.component);
  }
};

void CGameObjectTemplate::SortComponentsAndProperties() {
  std::stable_sort(m_components.begin(), m_components.end(), CompareComponentOrder);
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  std::vector<SPropertyOrderKey> keys;
  keys.reserve(m_properties.size());
  for (CBaseProperty* property : m_properties) keys.push_back(SPropertyOrderKey::Of(property, manager));
  std::stable_sort(keys.begin(), keys.end(), SPropertyOrderKey::Before);
  // Only pointers change places; the properties stay where they are in memory, so the sync
  // references remain valid.
  for (size_t i = 0; i < keys.size(); ++i) m_properties[i] = keys[i].property;
}

// ---- Child templates ----

void CGameObjectTemplate::ResolveChildTemplates() {
  m_childTemplates.reserve(m_childTemplates.size() + m_childNames.size());
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  // The names found first, then those that name no template, each part in
  // the order it had: the library is written back in this order, so a load
  // and a save keep the unresolved names as the file gave them.
  wxArrayString unresolved;
  // Counts the names found so far and is also the next slot to fill. For A, x, B with x unknown, A
  // stays in slot 0, B moves to slot 1, and x is put back in slot 2.
  size_t n = 0;
  for (size_t i = 0; i < m_childNames.size(); ++i) {
    CGameObjectTemplate* child = manager != nullptr ? manager->FindTemplate(m_childNames[i]) : nullptr;
    if (child == nullptr) {
      unresolved.Add(m_childNames[i]);
      continue;
    }
    m_childTemplates.push_back(child);
    // The slot n never runs ahead of i, so no name is overwritten before it has been read.
    if (n != i) m_childNames[n] = m_childNames[i];
    ++n;
  }
  if (unresolved.empty()) return;
  // Found and unresolved names add up to the old count, so this refills exactly the slots from n
  // to the end.
  for (size_t k = 0; k < unresolved.size(); ++k) m_childNames[n + k] = unresolved[k];
  wxString text = "Template [" + m_name + "] have unresolved reference(s): ";
  for (size_t k = n; k < m_childNames.size(); ++k) {
    if (k > n) text += ", ";
    text += m_childNames[k];
  }
  EditorLogWarning(text + ".");
}

// Changes the names alone: the resolved pointers still refer to the same template objects. The
// result is the number of child names, not the number renamed.
int CGameObjectTemplate::RenameChildTemplate(const wxString& oldName, const wxString& newName) {
  for (wxString& name : m_childNames)
    if (name == oldName) name = newName;
  return static_cast<int>(m_childNames.size());
}

// ---- Sync accessors ----

bool CGameObjectTemplate::SetSyncId(int id) {
  // The accessors in this section share one rule: without a property in the role they return false
  // and change nothing, so a getter's argument keeps the value the caller gave it.
  if (m_pSyncId == nullptr) return false;
  m_pSyncId->SetValue(id);
  return true;
}

bool CGameObjectTemplate::GetSyncId(int& id) const {
  if (m_pSyncId == nullptr) return false;
  id = m_pSyncId->GetValue();
  return true;
}

bool CGameObjectTemplate::SetSyncMeshFile(const wxString& file) {
  if (m_pSyncMeshFile == nullptr) return false;
  m_pSyncMeshFile->SetValueString(file);
  return true;
}

bool CGameObjectTemplate::GetSyncMeshFile(wxString& file) const {
  if (m_pSyncMeshFile == nullptr) return false;
  file = m_pSyncMeshFile->GetValue();
  return true;
}

bool CGameObjectTemplate::GetSyncAnimFile(wxString& file) const {
  if (m_pSyncAnimFile == nullptr) return false;
  file = m_pSyncAnimFile->GetValue();
  return true;
}

bool CGameObjectTemplate::GetSyncIcon(wxString& icon) const {
  if (m_pSyncIcon == nullptr) return false;
  icon = m_pSyncIcon->GetValue();
  return true;
}

bool CGameObjectTemplate::GetSyncCollision(wxString& collision) const {
  if (m_pSyncCollision == nullptr) return false;
  collision = m_pSyncCollision->GetValue();
  return true;
}

bool CGameObjectTemplate::SetSyncPosition(const orvane::core::vector3df& position) {
  if (m_pSyncPosition == nullptr) return false;
  m_pSyncPosition->SetValue(position);
  return true;
}

bool CGameObjectTemplate::GetSyncPosition(orvane::core::vector3df& position) const {
  if (m_pSyncPosition == nullptr) return false;
  position = m_pSyncPosition->GetValue();
  return true;
}

bool CGameObjectTemplate::SetSyncScale(const orvane::core::vector3df& scale) {
  if (m_pSyncScale == nullptr) return false;
  m_pSyncScale->SetValue(scale);
  return true;
}

bool CGameObjectTemplate::GetSyncScale(orvane::core::vector3df& scale) const {
  if (m_pSyncScale == nullptr) return false;
  scale = m_pSyncScale->GetValue();
  return true;
}

// The property holds degrees for each axis, while callers work with quaternions, so the value goes
// through a matrix. Different angles can describe one rotation, so reading a rotation and setting
// it again may store other numbers. The test for a full turn is exact: 359.99 stays as it is.
bool CGameObjectTemplate::SetSyncRotation(const orvane::core::quaternion& rotation) {
  if (m_pSyncRotation == nullptr) return false;
  orvane::core::vector3df degrees = rotation.getMatrix().getRotationDegrees();
  // A full turn reads as 0, so that an unrotated object stores zeros.
  if (degrees.X == 360.0f) degrees.X = 0.0f;
  if (degrees.Y == 360.0f) degrees.Y = 0.0f;
  if (degrees.Z == 360.0f) degrees.Z = 0.0f;
  m_pSyncRotation->SetValue(degrees);
  return true;
}

bool CGameObjectTemplate::GetSyncRotation(orvane::core::quaternion& rotation) const {
  if (m_pSyncRotation == nullptr) return false;
  orvane::core::matrix4 matrix;
  matrix.setRotationDegrees(m_pSyncRotation->GetValue());
  rotation = orvane::core::quaternion(matrix);
  return true;
}

bool CGameObjectTemplate::SetSyncCollisionTriangles(int triangles) {
  if (m_pSyncCollisionTriangles == nullptr) return false;
  m_pSyncCollisionTriangles->SetValue(triangles);
  return true;
}

bool CGameObjectTemplate::SetSyncGroup(int group) {
  if (m_pSyncGroup == nullptr) return false;
  // The group goes in as text through SetValueString, so 7 is passed as "7".
  m_pSyncGroup->SetValueString(wxString::Format("%d", group));
  return true;
}

// ---- Whole template ----

CGameObjectTemplate* CGameObjectTemplate::Clone(bool linked) const {
  CGameObjectTemplate* clone = new CGameObjectTemplate(*this, SCloneTag());
  if (clone == nullptr) return nullptr;
  // The clone shares the source's id and draws none from the counter; a caller that needs a
  // distinct one has to assign it afterwards.
  clone->m_id = m_id;
  clone->m_treeItem = m_treeItem;
  clone->m_flags = m_flags;
  clone->m_exportTarget = m_exportTarget;
  clone->m_properties.reserve(std::max<size_t>(16, m_properties.size()));
  const SSegmentNameIds ids = CurrentSegmentNameIds();
  for (const CBaseProperty* property : m_properties) {
    // A copy keeps its source's component id, which is what naming it after
    // the component would intern again. A property without a component keeps
    // its id too: FindProperty reads any such id as the empty name. The list
    // has room for every copy: each is added as AddProperty adds it, without
    // asking for room again.
    CBaseProperty* copy = CloneProperty(property->GetType(), property, linked);
    if (copy == nullptr) continue;
    clone->m_properties.push_back(copy);
    // The references must be gathered anew from the copies. Taken over from the source, they would
    // point at properties the source owns and may delete.
    clone->CollectSyncProperties(copy, &ids);
  }
  clone->m_components.reserve(m_components.size());
  // This also sets m_builtin, which the clone derives from its components.
  for (CComponentTemplate* component : m_components) clone->AddComponentEntry(component);
  clone->m_globalComponents = m_globalComponents;
  for (const wxString& name : m_childNames) clone->m_childNames.Add(name);
  clone->m_childTemplates = m_childTemplates;
  // A template that is its own parent does not pass that on; otherwise the clone would point back
  // at the source.
  if (m_pParent != this) clone->m_pParent = m_pParent;
  clone->m_libraryIndex = m_libraryIndex;
  return clone;
}

// Goes depth first: before sees an array ahead of its elements' properties, after sees it behind
// them. A visitor gets the same template at every depth and must not add or remove properties in
// the list being walked, as that would invalidate the loop.
void CGameObjectTemplate::ForEachProperty(const PropertyList& properties, PropertyVisitor before,
                                          PropertyVisitor after, void* userData) {
  for (CBaseProperty* property : properties) {
    if (before != nullptr) before(this, property, userData);
    if (CArrayProperty* array = property->AsArrayProperty()) {
      // Read after the before visitor has run, so a change that visitor makes to the array's size
      // is taken into account.
      const int count = array->GetSize();
      for (int i = 0; i < count; ++i) {
        if (const CPropertiesContainer* element = array->GetElement(i))
          ForEachProperty(element->GetProperties(), before, after, userData);
      }
    }
    if (after != nullptr) after(this, property, userData);
  }
}

void CGameObjectTemplate::RefreshArrayLabels() {
  ForEachProperty(m_properties, RefreshArrayLabelsStep, nullptr, nullptr);
}

void CGameObjectTemplate::UpdateProperties() {
  ForEachProperty(m_properties, UpdatePropertyStep, nullptr, nullptr);
}

// ---- Stream record ----

void CGameObjectTemplate::Serialize(CMemoryStream& stream) const {
  // The sequence of writes is the record's format, and Deserialize reads it in the same order, so
  // a change here needs its counterpart there. Counts are written as shorts, which limits each
  // list to 32767 entries.
  stream.WriteInt(m_id);
  stream.WriteBool(m_builtin);
  stream.WriteString(m_name);
  stream.WriteInt(static_cast<int>(m_flags));
  // The counter belongs to the whole process but travels in each record; reading the record puts
  // it back.
  stream.WriteInt(sTemplateIdCounter);
  stream.WriteShort(static_cast<short>(m_globalComponents.size()));
  for (int id : m_globalComponents) stream.WriteInt(id);
  stream.WriteShort(static_cast<short>(m_properties.size()));
  for (const CBaseProperty* property : m_properties) property->Serialize(stream);
  stream.WriteShort(static_cast<short>(m_components.size()));
  // Properties are written in full, components only by id, so a reader needs a manager that knows
  // the same ids.
  for (const CComponentTemplate* component : m_components) stream.WriteInt(component->GetId());
  stream.WriteBool(m_itemStyle.goBold);
  stream.WriteString(FormatColour(m_itemStyle.goColour));
  stream.WriteBool(m_itemStyle.loBold);
  stream.WriteString(FormatColour(m_itemStyle.loColour));
  stream.WriteShort(static_cast<short>(m_childNames.size()));
  for (const wxString& name : m_childNames) stream.WriteString(name);
}

bool CGameObjectTemplate::Deserialize(CMemoryStream& stream) {
  // Read into locals and apply only a whole record, so that a bad one
  // leaves the template and the shared counter as they were.
  struct SOwned {
    // Owns the properties read so far: any early return below deletes them through the destructor.
    std::vector<CBaseProperty*> list;
    ~SOwned() {
      for (CBaseProperty* p : list) delete p;
    }
  } properties;
  // Logs and returns false, so that a failing step can return its result directly. The message
  // carries the template's present name, as the one from the record has not been applied yet.
  auto fail = [this](const char* what) {
    EditorLogError(wxString(kLogPrefix) + "Template record of \"" + m_name + "\" cannot be read (" + what +
                   ")");
    return false;
  };

  const int id = stream.ReadInt();
  bool builtin = false;
  stream.ReadBool(builtin);
  wxString name;
  stream.ReadString(name);
  const uint32_t flags = static_cast<uint32_t>(stream.ReadInt());
  const int counter = stream.ReadInt();
  // One check covers the five reads above, which is enough because their values sit in locals
  // until the whole record has been read.
  if (stream.HasError()) return fail("truncated header");

  std::set<int> globals;
  const int globalCount = stream.ReadShort();
  if (globalCount < 0 || stream.HasError()) return fail("bad global component count");
  // These reads are not checked one by one; an error among them is met by the test after the next
  // count. The component ids and the colours below are handled the same way.
  for (int i = 0; i < globalCount; ++i) globals.insert(stream.ReadInt());

  const int propertyCount = stream.ReadShort();
  if (propertyCount < 0 || stream.HasError()) return fail("bad property count");
  for (int i = 0; i < propertyCount; ++i) {
    CBaseProperty* property = ReadProperty(stream);
    if (property == nullptr) return fail("bad property record");
    properties.list.push_back(property);
  }

  const int componentCount = stream.ReadShort();
  if (componentCount < 0 || stream.HasError()) return fail("bad component count");
  std::vector<int> componentIds;
  for (int i = 0; i < componentCount; ++i) componentIds.push_back(stream.ReadInt());

  STemplateItemStyle style;
  wxString colour;
  stream.ReadBool(style.goBold);
  stream.ReadString(colour);
  ParseColor(colour, style.goColour);
  stream.ReadBool(style.loBold);
  stream.ReadString(colour);
  ParseColor(colour, style.loColour);

  const int childCount = stream.ReadShort();
  if (childCount < 0 || stream.HasError()) return fail("bad child count");
  wxArrayString children;
  for (int i = 0; i < childCount; ++i) {
    wxString child;
    stream.ReadString(child);
    children.Add(child);
  }
  if (stream.HasError()) return fail("truncated child names");

  // Nothing below returns false, so from here on the record is applied completely.
  m_id = id;
  m_builtin = builtin;
  m_name = name;
  m_flags = flags;
  sTemplateIdCounter = counter;
  // Global ids, components and child names are added to what the template already holds, whereas
  // the name, flags, style and properties replace the old ones.
  for (int global : globals) m_globalComponents.insert(global);
  // The old properties must be gone before the new ones are added: the animation role is given
  // only while its reference is null.
  DeleteProperties();
  for (CBaseProperty* property : properties.list) AddProperty(property);
  // The template owns the properties now. Without this the local owner would delete them a second
  // time on return.
  properties.list.clear();
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  // Ids that the manager does not know are dropped. The entries bypass AddComponentEntry, so
  // m_builtin keeps the value from the record.
  for (int componentId : componentIds) {
    if (CComponentTemplate* component =
            manager != nullptr ? manager->FindComponentById(componentId) : nullptr)
      m_components.push_back(component);
  }
  m_itemStyle = style;
  for (const wxString& child : children) m_childNames.Add(child);
  ResolveChildTemplates();
  return true;
}

CGameObjectTemplate* CGameObjectTemplate::CreateDefault() { return CreateTemporaryTemplate(); }

// The caller owns the result. If the manager or its "Base" component is absent, the template is
// still returned, just without components or properties.
CGameObjectTemplate* CreateTemporaryTemplate() {
  CGameObjectTemplate* tmpl = new CGameObjectTemplate("tempTemplate", wxString());
  if (tmpl == nullptr) return nullptr;
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (CComponentTemplate* base = manager != nullptr ? manager->FindComponent("Base") : nullptr) {
    tmpl->AddComponent(base);
    tmpl->SortComponentsAndProperties();
  }
  return tmpl;
}
