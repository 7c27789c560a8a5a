// What the COLLADA material writer keeps while it writes one document; shared
// by the material writer and the pass render-state writer.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"

namespace orvane::io {

// The "newparam" elements of one renderer's parameters and their "sid"s, by
// parameter index.
struct SColladaEffectRecord {
  std::vector<TiXmlElement*> NewParams;
  std::vector<std::string> Sids;
};

struct SColladaWriteContext {
  // Every element made goes into the tree at once; the document owns them.
  TiXmlElement* addElement(TiXmlNode* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
  }
  TiXmlElement* addElement(TiXmlNode* parent, const char* name, const std::string& text) {
    TiXmlElement* element = addElement(parent, name);
    element->LinkEndChild(new TiXmlText(text.c_str()));
    return element;
  }
  // An element with one "value" attribute.
  TiXmlElement* addValue(TiXmlNode* parent, const char* name, const std::string& value) {
    TiXmlElement* element = addElement(parent, name);
    element->SetAttribute("value", value.c_str());
    return element;
  }

  std::vector<TiXmlElement*> Images;
  std::map<const video::ITexture*, std::string> ImageIds;
  std::map<std::string, SColladaEffectRecord> Effects;
  std::map<std::string, u16> MaterialNames;
  u32 TextureCounter = 0;
  SColladaEffectRecord* CurrentEffect = nullptr;
  video::IVideoDriver* Driver = nullptr;
  bool AbsoluteImagePaths = false;
};

// Appends the pass's render states to its "pass" element.
void writePassRenderStates(const video::CMaterialPtr& material, u8 technique, u8 passIndex,
                           const video::SRenderPass& pass, TiXmlElement* passElement, SColladaWriteContext& context);

}  // namespace orvane::io
