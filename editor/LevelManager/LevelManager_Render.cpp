// The level manager's side of the lightmapper: the bake driver, which sends
// the level's bake meshes and lights to the lightmapper, runs the job and
// hands the lightmaps read back to the baked meshes' bake materials, and the
// live preview, whose light and camera changes are copied back into the
// level.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

#include <wx/string.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BeastException.h"
#include "LightBuilder/BeastJob.h"
#include "LightBuilder/BeastLights.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "Application.h"
#include "Camera/EditorCamera.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "LightBuilder/LightReadBack.h"
#include "LogManager/LogManager.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/quaternion.h"

namespace {

// The library gives angles in radians and the template properties hold degrees: 0.5 becomes about
// 28.65.
const float kPreviewRadiansToDegrees = 180.0f / 3.14159265358979f;

// Writes into the template's property of that component and name; a
// property the template lacks, or one of another kind, is skipped with a
// warning naming the object.
class CPreviewLightWriter {
 public:
  // The object's template is dereferenced without a test, so the caller must have checked it for
  // null. Both are held by reference and must outlive the writer.
  explicit CPreviewLightWriter(CLevelObject& object) : mObject(object), mTemplate(*object.GetTemplate()) {}

  template <class TProperty>
  void Set(const wxString& component, const wxString& name, const typename TProperty::Value& value) {
    // The static_cast relies on Find having compared the property's type with TProperty::kType. A
    // property class whose kType does not match its real type would be written through the wrong
    // class.
    if (CBaseProperty* property = Find(component, name, TProperty::kType))
      static_cast<TProperty*>(property)->SetValue(value);
  }
  void SetChoice(const wxString& component, const wxString& name, const wxString& choice) {
    // An enum property is set by the text of its choice, so the strings passed in must match the
    // template's choice names.
    if (CBaseProperty* property = Find(component, name, PROPERTY_ENUM)) property->SetValueString(choice);
  }

 private:
  CBaseProperty* Find(const wxString& component, const wxString& name, int type) {
    // FindProperty takes the name first and the component second, the reverse of this method's own
    // order. Swapped arguments would still compile, since both are strings.
    CBaseProperty* property = mTemplate.FindProperty(name, component);
    if (property != nullptr && property->GetType() == type) return property;
    EditorLogWarning(wxString::Format("Light object %s (%d): %s/%s %s: the preview's value is not kept.",
                                      mObject.GetName(), mObject.GetId(), component, name,
                                      property == nullptr ? "is missing" : "is of another kind"));
    return nullptr;
  }

  CLevelObject& mObject;
  CGameObjectTemplate& mTemplate;
};

}  // namespace

// Copies one light of the preview into its level object: colour and shadows, falloff, visibility,
// the settings of its type, then its frame. Each value is written as soon as it is read, so when a
// library call throws, what came before it stays in the template and the object is not moved.
void CLevelManager::ApplyPreviewLight(CLevelObject* object, ILBLightHandle light) {
  if (object == nullptr || object->GetTemplate() == nullptr) return;
  CPreviewLightWriter writer(*object);
  const wxString base = "Beast_BaseLight";

  SLightReadBackSettings read;
  ReadLightColorAndIntensity(light, read);
  writer.Set<CColorProperty>(base, "Color", read.lightColor);
  writer.Set<CFloatProperty>(base, "Intensity", read.intensity);
  int32_t castShadows = 0;
  bex::ThrowOnError(ILBGetLightCastShadows(light, &castShadows));
  writer.Set<CBoolProperty>(base, "CastShadows", castShadows != 0);
  int32_t samples = 0;
  bex::ThrowOnError(ILBGetLightShadowSamples(light, &samples));
  writer.Set<CIntProperty>(base, "ShadowSample", samples);
  writer.Set<CVector2dProperty>(base, "IntensityScale", {read.directScale, read.indirectScale});

  // The falloff type decides which getter may be called and which group of properties is written.
  // The other groups keep their old values, and a type outside these three leaves FalloffType
  // itself as it was.
  int32_t falloff = 0;
  bex::ThrowOnError(ILBGetLightFalloffType(light, &falloff));
  if (falloff == ILB_FO_EXPONENT) {
    float cutoff = 0.0f;
    float exponent = 0.0f;
    int32_t clamp = 0;
    bex::ThrowOnError(ILBGetLightExponentFalloff(light, &cutoff, &exponent, &clamp));
    writer.SetChoice(base, "FalloffType", "EXPONENT");
    writer.Set<CFloatProperty>(base, "Falloff_EXP_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_EXP_Exponent", exponent);
    writer.Set<CBoolProperty>(base, "Falloff_EXP_ClampToOne", clamp != 0);
  } else if (falloff == ILB_FO_MAX_RANGE) {
    float cutoff = 0.0f;
    float exponent = 0.0f;
    bex::ThrowOnError(ILBGetLightMaxRangeFalloff(light, &cutoff, &exponent));
    writer.SetChoice(base, "FalloffType", "MAX_RANGE");
    writer.Set<CFloatProperty>(base, "Falloff_RANGE_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_RANGE_Exponent", exponent);
  } else if (falloff == ILB_FO_POLYNOMIAL) {
    float cutoff = 0.0f;
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    int32_t clamp = 0;
    bex::ThrowOnError(ILBGetLightPolynomialFalloff(light, &cutoff, &constant, &linear, &quadratic, &clamp));
    writer.SetChoice(base, "FalloffType", "POLYNOMIAL");
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Cutoff", cutoff);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Constant", constant);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Linear", linear);
    writer.Set<CFloatProperty>(base, "Falloff_POLY_Quadratic", quadratic);
    writer.Set<CBoolProperty>(base, "Falloff_POLY_ClampToOne", clamp != 0);
  }

  // The mask names the four flags wanted, and each is then tested as a bit of the result. A flag
  // added to the properties below must be added to the mask too.
  uint32_t stats = 0;
  bex::ThrowOnError(ILBGetLightStats(light, ILB_LS_VISIBLE_FOR_EYE | ILB_LS_VISIBLE_FOR_REFLECTION |
                                                ILB_LS_VISIBLE_FOR_REFRACTION | ILB_LS_VISIBLE_FOR_GI,
                                     &stats));
  writer.Set<CBoolProperty>(base, "Stat_VisibleForEye", (stats & ILB_LS_VISIBLE_FOR_EYE) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForGI", (stats & ILB_LS_VISIBLE_FOR_GI) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForReflection", (stats & ILB_LS_VISIBLE_FOR_REFLECTION) != 0);
  writer.Set<CBoolProperty>(base, "Stat_VisibleForRefraction", (stats & ILB_LS_VISIBLE_FOR_REFRACTION) != 0);

  // Shadow and cone settings belong to a component of their own for each light type, so the type
  // picks both the getters and the component name. An unknown type is warned about, but its frame
  // is still applied below.
  int32_t type = 0;
  bex::ThrowOnError(ILBGetLightType(light, &type));
  if (type == ILB_LT_DIRECTIONAL) {
    float angle = 0.0f;
    bex::ThrowOnError(ILBGetShadowAngle(light, &angle));
    writer.Set<CFloatProperty>("Beast_DirectionalLight", "ShadowAngleDegree", angle * kPreviewRadiansToDegrees);
  } else if (type == ILB_LT_POINT) {
    float radius = 0.0f;
    bex::ThrowOnError(ILBGetShadowRadius(light, &radius));
    writer.Set<CFloatProperty>("Beast_PointLight", "ShadowRadius", radius);
  } else if (type == ILB_LT_SPOT) {
    float radius = 0.0f;
    bex::ThrowOnError(ILBGetShadowRadius(light, &radius));
    float angle = 0.0f;
    float penumbra = 0.0f;
    float exponent = 0.0f;
    // The cone and penumbra are angles and are converted to degrees; the exponent is a plain
    // number and is stored as read.
    bex::ThrowOnError(ILBGetSpotlightCone(light, &angle, &penumbra, &exponent));
    writer.Set<CFloatProperty>("Beast_SpotLight", "ShadowRadius", radius);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConeAngleDegrees", angle * kPreviewRadiansToDegrees);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConePenumbraAngleDegrees", penumbra * kPreviewRadiansToDegrees);
    writer.Set<CFloatProperty>("Beast_SpotLight", "ConePenumbraExponent", exponent);
  } else {
    EditorLogWarning("Unpropcessed light.");
  }

  ILBMatrix4x4 frame{};
  bex::ThrowOnError(ILBGetLightTransform(light, &frame));
  // The library's rows are the engine's columns.
  orvane::core::matrix4 rotation;
  // The 3x3 part is transposed while it is copied: row 1, column 2 of the library's frame is m[6]
  // and goes to rotation(2, 1). The fourth element of each row is the translation and is read
  // separately below.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) rotation(column, row) = frame.m[row * 4 + column];
  const orvane::core::vector3df position(frame.m[3], frame.m[7], frame.m[11]);
  const orvane::core::quaternion orientation(rotation);
  // One infinite or NaN element, in the position or in the quaternion made from the rotation,
  // stops the move as a whole. The light settings written above are kept.
  for (const float value : {position.X, position.Y, position.Z, orientation.X, orientation.Y, orientation.Z,
                            orientation.W})
    if (!std::isfinite(value)) {
      EditorLogWarning(wxString::Format("Light object %s (%d): the preview's light frame is not a number: the "
                                        "object is not moved.",
                                        object->GetName(), object->GetId()));
      return;
    }
  // One undo step: the position's record stays open for the rotation's,
  // which commits the edit.
  object->SetPosition(position, false, true);
  object->SetRotation(orientation, true, true);
}

namespace {

// The editor's video driver; null before the render device exists.
orvane::video::IVideoDriver* BakeDriverVideo() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

// The camera of the main window's active viewport; null without one.
orvane::scene::ICameraSceneNode* BakeViewportCamera() {
  // The cast gives null when no application exists or when it is of another class, and each later
  // step passes the null on, so callers have just one case to test.
  auto* app = dynamic_cast<CMainApp*>(wxApp::GetInstance());
  MainWindow* window = app != nullptr ? app->GetMainWindow() : nullptr;
  if (window == nullptr) return nullptr;
  CLevelWindow* view = window->GetLevelWindow(window->GetActiveViewport());
  return view != nullptr ? view->GetCamera() : nullptr;
}

// The library's text for the failed status and its extended information.
std::pair<std::string, std::string> BakeErrorTexts(const bex::Exception& error) {
  // The statuses of these two calls are not turned into exceptions: this runs inside catch
  // handlers, where a second bex::Exception would escape the handler that is reporting the first.
  ILBStringHandle status = nullptr;
  ILBStringHandle extended = nullptr;
  ILBErrorToString(error.GetStatus(), &status);
  ILBGetExtendErrorInformation(&extended);
  return {BeastStringText(status), BeastStringText(extended)};
}

// The three error lines of a failed library call: the fixed line, the
// status's text and the extended information.
void LogBakeLibraryError(const bex::Exception& error) {
  const auto [status, extended] = BakeErrorTexts(error);
  EditorLogError("Beast API error ");
  EditorLogError(wxString::FromUTF8("Error: " + status));
  EditorLogError(wxString::FromUTF8("Info: " + extended));
}

// The pattern formatted with the page number.
std::string BakeLightmapName(const std::string& pattern, int page) {
  // The first snprintf writes nothing and returns the length; the second fills the string, its
  // terminator landing in the string's own. With "lm_%d.png" and page 12 the length is 9 and the
  // name "lm_12.png". A negative length, meaning a formatting error, gives an empty name. The
  // pattern's conversion must be one that takes an int.
  const int length = std::snprintf(nullptr, 0, pattern.c_str(), page);
  std::string name(static_cast<size_t>(std::max(length, 0)), '\0');
  std::snprintf(name.data(), name.size() + 1, pattern.c_str(), page);
  return name;
}

// These are the same conditions under which SubmitObjectToBake sends an object's meshes, so the
// walks after the bake visit the same objects. Change both together. The object itself must not be
// null.
bool IsBakedMeshObject(const CLevelObject* object) {
  return object->GetTemplate() != nullptr && object->IsVisible() && object->GetTemplate()->IsBeastObject() &&
         object->GetSceneNode() != nullptr;
}

// The light records and the registry key baked objects by name: two visible
// bake objects of one name are warned about, the second's lightmaps
// replacing the first's there.
void WarnDuplicateBakeNames(CLevelObject* object, std::map<wxString, int>& seen) {
  if (object == nullptr) return;
  if (IsBakedMeshObject(object)) {
    // The map is shared by the whole walk, and emplace keeps the first entry of a name. If objects
    // 4, 9 and 12 share one name, the warnings name the pairs 4 and 9, then 4 and 12.
    const auto [at, added] = seen.emplace(object->GetName(), object->GetId());
    if (!added)
      EditorLogWarning(wxString::Format("Baked objects %d and %d are both named \"%s\": the light information "
                                        "keeps the lightmaps of only one of them.",
                                        at->second, object->GetId(), object->GetName()));
  }
  for (CLevelObject* child : object->GetChildren()) WarnDuplicateBakeNames(child, seen);
}

// The whole text as a decimal id; false for anything else.
bool ParsePreviewLightId(const std::string& text, int& id) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    // stol throws when there are no digits or the number does not fit a long; both end in the
    // handler below as false. It stops at the first character that is no digit, so "12ab" gives 12
    // with used at 2, and the length test refuses it.
    const long value = std::stol(text, &used, 10);
    // The limits matter where long is wider than int: without them a large id would be cut down by
    // the cast and could name another object.
    if (used != text.size() || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return false;
    id = static_cast<int>(value);
  } catch (const std::exception&) {
    return false;
  }
  // stol skips leading spaces and takes a plus sign, so " 7" and "+7" get this far and are refused
  // here. By then id has been written: it counts only when the result is true.
  return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

}  // namespace

// The sky's values are kept by the light builder and not by a level object. Colour, intensity and
// the two scales are taken over; shadows, falloff and frame are not read.
void CLevelManager::ApplyPreviewSkyLight(ILBLightHandle light) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  SLightReadBackSettings read;
  ReadLightColorAndIntensity(light, read);
  lights->SetSkyColor(read.lightColor);
  lights->SetSkyIntensity(read.intensity, read.directScale, read.indirectScale);
}

void CLevelManager::ApplyPreviewAmbientLight(ILBLightHandle light) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr) return;
  SLightReadBackSettings read;
  ReadLightColorAndIntensity(light, read);
  lights->SetAmbientColor(read.lightColor);
  lights->SetAmbientIntensity(read.intensity, read.directScale, read.indirectScale);
}

// Runs one bake from start to end and blocks until it is done. Any library error jumps to the
// handler, which logs it; steps already taken, such as lightmaps assigned to some objects, are not
// undone.
void CLevelManager::BakeLightmaps(const std::string& configFile, bool ambientOcclusion, bool noReadBack,
                                  int firstLod, int lastLod, float texelPerWorldUnit) {
  // SubmitObjectToBake can only set this flag, so it is cleared here. Otherwise a mesh sent by an
  // earlier bake would hide the warning that this one sent none.
  m_meshSent = false;
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  orvane::video::IVideoDriver* driver = BakeDriverVideo();
  if (lights == nullptr || driver == nullptr) {
    EditorLogError("Lightmaps cannot be baked without the light builder and the render device.");
    return;
  }
  // Refused (and logged) when the folder lies outside the solution.
  const std::string folder = lights->GetWritableExportDir();
  // Tested before the job is built, so that no time goes into a bake whose lightmaps have nowhere
  // to go.
  if (folder.empty()) {
    EditorLogError("The lightmaps were not baked: their export folder cannot be written.");
    return;
  }
  // The list's size becomes the count passed to createJob, while AssignBakedLightmaps names its
  // pages from the first pattern. A second pattern would need changes there as well.
  const std::vector<std::string> patterns{lights->GetLightmapExportPattern()};
  const float downscale = lights->GetLightmapDownscale();
  try {
    BeastJob job;
    job.beginScene(*lights);
    // Only the meshes of firstLod are baked. AssignBakedLightmaps later gives the result to the
    // meshes collected for firstLod to lastLod, so those levels share one place in the atlas.
    SubmitObjectToBake(job, GetRoot(), firstLod, texelPerWorldUnit);
    job.endScene();
    job.createJob(configFile, ambientOcclusion, static_cast<int>(patterns.size()), *lights);
    const int side = static_cast<int>(lights->GetLightmapDimension());
    job.createTextureTargets(side, side, !noReadBack);
    job.addPassesToTargets();
    job.addBakeInstances(downscale);
    // This is a warning and no stop: the job still runs with whatever lights the level has.
    if (!m_meshSent) EditorLogWarning("Do not send mesh data to beast !!!");
    if (!job.run()) return;
    // Without read-back the materials, the lightmap switch and the light information all stay as
    // they were before the bake.
    if (noReadBack) return;
    // The overload with an error code does not throw std::filesystem::filesystem_error, which the
    // handler below would not catch, as it takes library errors only.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // This must come before AssignBakedLightmaps, which loads the pages by their path in the
    // export folder.
    job.readBackLightmaps(*driver->getTextureManager(), folder, patterns);
    std::map<wxString, int> names;
    WarnDuplicateBakeNames(GetRoot(), names);
    AssignBakedLightmaps(job, GetRoot(), patterns, firstLod, lastLod);
    SetUseLightmap(driver, true);
    // Saved after the assignment, because that walk is what records the baked objects with the
    // light builder.
    lights->SaveLightInfo((GetLevelName() + "_LightInfo.xml").utf8_string());
    // The new lightmaps change what every viewport shows; a viewport draws
    // only when asked.
    if (CMainWindowServices* services = CMainWindowServices::GetInstance()) services->RedrawViewports();
  } catch (const bex::Exception& error) {
    LogBakeLibraryError(error);
  }
}

// Sends one object and then its subtree, parents first. The live preview uses the same walk, with
// level 0 and one texel per world unit.
void CLevelManager::SubmitObjectToBake(BeastJob& job, CLevelObject* object, int lod, float texelPerWorldUnit) {
  if (object == nullptr) return;
  CGameObjectTemplate* tmpl = object->GetTemplate();
  if (tmpl != nullptr && object->IsVisible()) {
    if (tmpl->IsBeastObject() && object->GetSceneNode() != nullptr) {
      const std::string name = object->GetName().utf8_string();
      std::vector<orvane::scene::ISceneNodePtr> nodes;
      CollectBakeMeshNodes(object->GetSceneNode(), nodes);
      std::vector<orvane::scene::IMesh*> meshes;
      for (const orvane::scene::ISceneNodePtr& node : nodes) {
        if (IsUnbakedScenePart(node.get())) continue;
        if (node->getParent() != nullptr && node->getParent()->getType() == orvane::scene::ESNT_BILLBOARD) {
          EditorLogWarning("Object to bake contains ESNT_BILLBOARD");
          continue;
        }
        // This data supplies the texel settings and is also the key of the instance: after the
        // bake, AssignBakedLightmaps asks the job for the same data to find the node's place in
        // the atlas.
        SCustomSceneNodeUD* data = SCustomSceneNodeUD::Of(node.get());
        if (data == nullptr) {
          EditorLogWarning(wxString::Format("Object %s (%d): a mesh without lightmap data is not baked.",
                                            object->GetName(), object->GetId()));
          continue;
        }
        meshes.clear();
        CollectBakeNodeMeshes(node.get(), lod, lod, meshes);
        // The scale falls as the lightmap UV area grows, by its square root because texels are
        // counted along an edge. With 1 texel per unit, resolution 2 and area 0.25 it is 2 /
        // 0.501, about 3.99. The 0.001 keeps an area of zero from dividing by zero: the factor is
        // then 1000.
        const float texelScale =
            texelPerWorldUnit * data->GetTexelResolution() * (1.0f / (std::sqrt(data->GetLightmapUVArea()) + 0.001f));
        for (orvane::scene::IMesh* mesh : meshes) {
          job.addMeshInstance(BakeDriverVideo(), name, data, *mesh, node->getAbsoluteTransformation(), texelScale);
          m_meshSent = true;
        }
      }
    } else if (tmpl->IsBeastLight()) {
      try {
        // The wrapper goes; the light stays in the library's scene.
        submitLevelLight(job, *object);
      } catch (const bex::Exception&) {
        // A library error goes on to the caller and ends the whole bake or preview. The handler
        // after this one costs the level a single light, so the order of the two must stay.
        throw;
      } catch (const std::exception& error) {
        EditorLogError(wxString::Format("Light object %s (%d) is not baked: %s", object->GetName(),
                                        object->GetId(), wxString::FromUTF8(error.what())));
      }
    }
  }
  // The children are visited whatever happened to their parent: a hidden object, or one without a
  // template, does not keep its children out of the bake.
  for (CLevelObject* child : object->GetChildren()) SubmitObjectToBake(job, child, lod, texelPerWorldUnit);
}

void CLevelManager::AssignBakedLightmaps(BeastJob& job, CLevelObject* object,
                                         const std::vector<std::string>& patterns, int firstLod, int lastLod) {
  if (object == nullptr) return;
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  orvane::video::IVideoDriver* driver = BakeDriverVideo();
  if (lights != nullptr && driver != nullptr && !patterns.empty() && IsBakedMeshObject(object)) {
    const std::filesystem::path folder(lights->GetLightmapExportDir());
    orvane::video::CTextureManager& textures = *driver->getTextureManager();
    std::vector<orvane::scene::ISceneNodePtr> nodes;
    CollectBakeMeshNodes(object->GetSceneNode(), nodes);
    std::vector<orvane::scene::IMesh*> meshes;
    for (const orvane::scene::ISceneNodePtr& node : nodes) {
      if (IsUnbakedScenePart(node.get())) continue;
      SCustomSceneNodeUD* data = SCustomSceneNodeUD::Of(node.get());
      // Only nodes this bake gave an instance have a place in its atlas.
      if (data == nullptr || !job.hasInstanceOf(data)) continue;
      ILBVec2 offset{}, scale{};
      // The page number selects the lightmap image, and offset and scale describe the node's
      // rectangle inside it.
      const int page = job.getAtlasInformation(data->GetBakeInstance(), offset, scale);
      const std::string name = BakeLightmapName(patterns.front(), page);
      const std::string path = (folder / name).lexically_normal().string();
      // A texture already known by the bare name comes from an earlier bake and is reloaded from
      // the new image; otherwise the image is loaded and registered under that name. Without the
      // reload, a second bake would go on showing the first one's pixels.
      orvane::video::ITexturePtr texture = textures.getTexture(name);
      bool loaded = false;
      if (texture) {
        loaded = textures.reloadTexture(texture.get(), path.c_str());
      } else {
        texture = textures.getTexture(path.c_str(), name.c_str());
        loaded = static_cast<bool>(texture);
      }
      if (!loaded) {
        EditorLogError(wxString::Format("Object %s (%d): the lightmap %s cannot be loaded; the mesh keeps its "
                                        "former lightmap.",
                                        object->GetName(), object->GetId(), wxString::FromUTF8(path)));
        continue;
      }
      // Scale goes into the first two components and offset into the last two: scale (0.25, 0.25)
      // with offset (0.5, 0) is packed as (0.25, 0.25, 0.5, 0).
      const orvane::core::vector4df scaleOffset(scale.x, scale.y, offset.x, offset.y);
      meshes.clear();
      CollectBakeNodeMeshes(node.get(), firstLod, lastLod, meshes);
      for (orvane::scene::IMesh* mesh : meshes)
        for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
          if (vrel::SMaterialUserData* bake = vrel::SMaterialUserData::Of(mesh->getMaterial(i).get()))
            bake->SetLightmap(texture, scaleOffset);
    }
    // Runs once per object, after the loop over its nodes, also when some of them were skipped or
    // kept a former lightmap.
    lights->RecordBakedObject(object, firstLod, lastLod);
  }
  for (CLevelObject* child : object->GetChildren()) AssignBakedLightmaps(job, child, patterns, firstLod, lastLod);
}

// Returns a running preview that the caller owns, or null after logging. ApplyLightPreview does
// not free the job; DiscardLightPreview does.
BeastJob* CLevelManager::StartLightPreview(orvane::scene::ICameraSceneNode* camera) {
  CLightBuilder* lights = CLightBuilder::GetSingleton();
  if (lights == nullptr || BakeDriverVideo() == nullptr) {
    EditorLogError("The live preview cannot start without the light builder and the render device.");
    return nullptr;
  }
  // The camera given wins over the active viewport's. With neither, the preview starts without
  // one.
  if (camera == nullptr) camera = BakeViewportCamera();
  try {
    auto job = std::make_unique<BeastJob>();
    job->beginScene(*lights);
    if (camera != nullptr) job->addCamera(*camera);
    m_meshSent = false;
    SubmitObjectToBake(*job, GetRoot(), 0, 1.0f);
    job->endScene();
    job->createPreviewJob(lights->GetBeastSettings().fileName, 1);
    const int side = static_cast<int>(lights->GetLightmapDimension());
    job->createTextureTargets(side, side, true);
    job->addBakeInstances(lights->GetLightmapDownscale());
    // The wait that follows blocks until the first update arrives or the job ends, so the caller
    // gets a job that either has something to read or is finished.
    job->startPreview();
    while (!job->isJobFinished() && !job->hasUpdate()) job->waitForJob();
    // Until this point the unique_ptr frees the job when a step throws; release hands it to the
    // caller.
    return job.release();
  } catch (const bex::Exception& error) {
    const auto [status, extended] = BakeErrorTexts(error);
    std::fprintf(stderr, "Beast API error\nError: %s\nInfo: %s\n", status.c_str(), extended.c_str());
    EditorLogWarning("Beast API error ");
    EditorLogWarning(wxString::FromUTF8("Error: " + status));
    EditorLogWarning(wxString::FromUTF8("Info: " + extended));
    return nullptr;
  }
}

// Blocks until the preview has ended, copying changes into the level as they arrive. A library
// error ends the loop and is logged; the job stays with the caller in every case.
void CLevelManager::ApplyLightPreview(BeastJob* job, bool updateCamera, orvane::scene::ICameraSceneNode* camera) {
  if (job == nullptr) return;
  try {
    for (;;) {
      // All waiting updates are handled before the job is asked whether it has finished, so
      // changes still queued at its end are applied too.
      while (job->hasUpdate()) {
        // The taken update must stay alive while its light or camera is read, and destroyUpdate at
        // the end of the body releases it. A continue inside the body would skip that call, which
        // is why the cases are nested.
        const ILBJobUpdateHandle update = job->takeUpdate();
        const int type = job->getUpdateType();
        if (type == ILB_UT_LIGHT_MODIFIED) {
          EditorLogMessage("Light Modified.");
          ILBLightHandle light = nullptr;
          bex::ThrowOnError(ILBGetUpdateLightSource(update, &light));
          ILBStringHandle nameHandle = nullptr;
          bex::ThrowOnError(ILBGetLightName(light, &nameHandle));
          const std::string name = BeastStringText(nameHandle);
          // The id is all the text after the first dot: "Lamp.42" gives 42, while "Lamp.v2.42"
          // leaves "v2.42", which is no number and is reported as unknown.
          const size_t dot = name.find('.');
          int id = 0;
          if (dot == std::string::npos || !ParsePreviewLightId(name.substr(dot + 1), id)) {
            EditorLogWarning(wxString::FromUTF8("Unknown light source was modified: " + name));
          } else if (id == kBeastSkyLightId) {
            ApplyPreviewSkyLight(light);
          } else if (id == kBeastAmbientLightId) {
            ApplyPreviewAmbientLight(light);
          } else {
            // The object is looked up again for each update, as the level may have changed since
            // the preview began. The template test keeps light settings from being written into an
            // object that is no light.
            CLevelObject* object = GetObjectById(id);
            if (object == nullptr || object->GetTemplate() == nullptr || !object->GetTemplate()->IsBeastLight()) {
              EditorLogWarning(wxString::Format("Unknown light id: %d", id));
            } else {
              try {
                ApplyPreviewLight(object, light);
              } catch (const bex::Exception&) {
                // As in SubmitObjectToBake, a library error ends the loop, while another exception
                // concerns this light alone and later updates are still applied.
                throw;
              } catch (const std::exception& error) {
                EditorLogError(wxString::Format("Light object %s (%d) keeps its settings: %s", object->GetName(),
                                                object->GetId(), wxString::FromUTF8(error.what())));
              }
            }
          }
        } else if (type == ILB_UT_CAMERA_CHANGED && updateCamera) {
          ILBCameraHandle libraryCamera = nullptr;
          bex::ThrowOnError(ILBGetUpdateCamera(update, &libraryCamera));
          ILBMatrix4x4 transform{};
          bex::ThrowOnError(ILBGetCameraTransform(libraryCamera, &transform));
          // Without a given camera the active viewport's is asked for at every update, so a switch
          // of viewport during the preview moves the camera then in use.
          orvane::scene::ICameraSceneNode* view = camera != nullptr ? camera : BakeViewportCamera();
          if (view != nullptr) {
            // Rows, translation in the fourth column.
            const orvane::core::vector3df position(transform.m[3], transform.m[7], transform.m[11]);
            // The third column points backwards from the view, so the target lies against it:
            // position (0, 5, 0) and back (0, 0, 1) give the target (0, 5, -100). The factor 100
            // sets how far away the target is, not the direction.
            const orvane::core::vector3df back(transform.m[2], transform.m[6], transform.m[10]);
            view->setPosition(position);
            view->setTarget(position - back * 100.0f);
            view->updateAbsoluteTransformation();
          }
        }
        job->destroyUpdate();
      }
      if (job->isJobFinished()) break;
      job->waitForJob();
    }
  } catch (const bex::Exception& error) {
    LogBakeLibraryError(error);
  }
}

// Takes over the job and deletes it, so the caller's pointer is dead afterwards. Updates still
// waiting are released without being applied to the level.
void CLevelManager::DiscardLightPreview(BeastJob* job) {
  if (job == nullptr) return;
  try {
    while (job->hasUpdate()) {
      job->takeUpdate();
      job->destroyUpdate();
    }
  } catch (const bex::Exception& error) {
    LogBakeLibraryError(error);
  }
  // Placed after the handler, so the job is deleted even when emptying its updates failed with a
  // library error.
  delete job;
}
