/*
 * Builds one tile from a top-level node of a tile-set scene. Load reads the tile's kind from the
 * node's properties, then walks the children in order: the first mesh goes to ReadIcon, which
 * takes material, texture and image, and collada nodes go to AddBase, which files them by corner
 * mask. A base copies the tile's material and scales its square by the tile's texture while it is
 * being built, so the icon mesh must come before the base nodes among the children.
 * CTileImageShare works beside this through a thread-local pointer that ReadIcon consults, so that
 * tiles with one texture hold one image.
 */
#include "TerrainBuilder/TileSet/Tile.h"

#include <cstring>

#include "LogManager/LogManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Memory/Memory.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileProperties.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaSceneNode.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/ITexture.h"

namespace {

// The editor's working pixel format for tile images (A8R8G8B8).
constexpr orvane::u32 kTileImageFormat = 13;

wxString TileQuoted(const std::string& name) { return "\"" + wxString::FromUTF8(name) + "\""; }

// The material's first texture parameter, or null.
boost::intrusive_ptr<orvane::video::ITexture> FirstTileTexture(const orvane::video::CMaterial& material) {
  // The first parameter of texture type decides, even if it holds no texture; ReadIcon then turns
  // to DocumentTileTexture.
  for (orvane::u16 id = 0; id < material.getParameterCount(); ++id) {
    const orvane::video::SShaderParameterDef* def = material.getParameterDef(id);
    if (def == nullptr || def->Type != orvane::video::ESPT_TEXTURE) continue;
    boost::intrusive_ptr<orvane::video::ITexture> texture;
    material.getParameter(id, 0, texture);
    return texture;
  }
  return nullptr;
}

// The texture the material's document gives it, for a driver whose materials
// keep no parameters (the null driver of export runs): the material's own
// sampler values, then its effect's defaults.
boost::intrusive_ptr<orvane::video::ITexture> DocumentTileTexture(orvane::scene::ISceneNode* node,
                                                                  const orvane::video::CMaterial& material) {
  orvane::collada::CColladaSceneNode* collada = nullptr;
  // The database is reached through a collada scene node, so the search starts at the mesh itself
  // and climbs its parents until the cast succeeds.
  for (orvane::scene::ISceneNode* at = node; at != nullptr && collada == nullptr; at = at->getParent())
    collada = dynamic_cast<orvane::collada::CColladaSceneNode*>(at);
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (collada == nullptr || driver == nullptr) return nullptr;
  orvane::collada::CColladaDatabase database = collada->getDatabase();
  const orvane::u8* entry = database.findMaterial(material.getName());
  if (entry == nullptr) return nullptr;
  return database.constructMaterialImage(driver, entry);
}

// A copy of the texture's texels in the working format; null when they
// cannot be had.
boost::intrusive_ptr<orvane::video::CImage> TileTextureImage(orvane::video::ITexture& texture) {
  if (texture.getWidth() <= 0 || texture.getHeight() <= 0) return nullptr;
  void* texels = texture.lock(1, 0, 0);
  if (texels == nullptr) return nullptr;
  const orvane::core::dimension2du size(static_cast<orvane::u32>(texture.getWidth()),
                                        static_cast<orvane::u32>(texture.getHeight()));
  // Over the locked texels: the conversion is the only copy.
  const orvane::video::CImage own(texture.getPixelFormat(), size, texels, texture.getLevelDataSize(0), 0, true,
                                  false);
  // Has to run before unlock, because `own` refers to the locked texels and the converted image is
  // the one that outlives them.
  boost::intrusive_ptr<orvane::video::CImage> converted(new orvane::video::CImage(kTileImageFormat, own));
  texture.unlock();
  if (converted->getData() == nullptr) return nullptr;
  return converted;
}

// The innermost share alive on this thread. While it is null, ReadIcon makes a separate image for
// each tile.
thread_local CTileImageShare* tTileImageShare = nullptr;

}  // namespace

// Shares nest like a stack: each remembers the one it covers and puts it back when it ends. They
// must therefore end in reverse order, on the thread that made them, as local variables do.
CTileImageShare::CTileImageShare() : m_outer(tTileImageShare) { tTileImageShare = this; }

CTileImageShare::~CTileImageShare() { tTileImageShare = m_outer; }

CTile::CTile() = default;

CTile::~CTile() {
  delete m_Icon;
  for (std::vector<CTileBase*>& list : m_Bases)
    for (CTileBase* base : list) delete base;
}

// A null node, missing properties or an icon mesh without a texture drop the tile. A missing or
// unusable icon quad costs only a warning, and the tile is kept with m_Icon null. When a key is
// repeated, its last value counts.
bool CTile::Load(orvane::scene::ISceneNode* node) {
  if (node == nullptr) return false;
  m_Name = node->getName() ? node->getName() : "";
  const char* properties = node->getObjectProperties();
  if (properties == nullptr) {
    EditorLogWarning("Load tileset: Node without object properties " + TileQuoted(m_Name));
    return false;
  }
  for (const STileProperty& property : ParseTileProperties(properties)) {
    if (IsTilePropertyKey(property.key, "layer"))
      m_Layer = TilePropertyValue(property.value);
    else if (IsTilePropertyKey(property.key, "cliff"))
      m_Cliff = TilePropertyValue(property.value);
    else if (IsTilePropertyKey(property.key, "overlay"))
      m_Overlay = TilePropertyValue(property.value);
  }

  bool iconMeshSeen = false;
  for (orvane::scene::ISceneNode& child : node->getChildren()) {
    if (child.getType() == orvane::scene::ESNT_COLLADA_MESH) {
      // The first mesh is the icon; further ones are not read.
      if (iconMeshSeen) {
        EditorLogWarning("Load tileset: Tile with more than one icon - only the first is used " +
                         TileQuoted(m_Name));
        continue;
      }
      iconMeshSeen = true;
      if (!ReadIcon(node, &child)) return false;
    } else if (child.getType() == orvane::scene::ESNT_COLLADA_NODE) {
      AddBase(&child);
    }
  }
  if (m_Icon == nullptr) EditorLogWarning("Load tileset: Tile without icon " + TileQuoted(m_Name));
  return true;
}

// The order matters: material, texture and image are stored in the tile first, because the
// CTileBase constructor below reads all three back through `this`.
bool CTile::ReadIcon(orvane::scene::ISceneNode* tileNode, orvane::scene::ISceneNode* meshNode) {
  m_Material = meshNode->getMaterial(0);
  m_Texture = m_Material ? FirstTileTexture(*m_Material) : nullptr;
  if (!m_Texture && m_Material) m_Texture = DocumentTileTexture(meshNode, *m_Material);
  if (!m_Texture) {
    EditorLogError("Load tileset: couldn't load tileset texture for node " + TileQuoted(m_Name));
    return false;
  }
  if (tTileImageShare != nullptr) {
    // The raw pointer stays valid as a key: the tile that adds the entry holds the texture in
    // m_Texture, and nothing after this point makes its Load fail.
    for (const auto& [texture, image] : tTileImageShare->m_images)
      if (texture == m_Texture.get()) m_Image = image;
    if (!m_Image) {
      m_Image = TileTextureImage(*m_Texture);
      tTileImageShare->m_images.emplace_back(m_Texture.get(), m_Image);
    }
  } else {
    m_Image = TileTextureImage(*m_Texture);
  }
  // The tile's node is passed rather than the mesh, since the constructor looks for the mesh among
  // the children of the node it gets.
  auto* icon = EDITOR_NEW CTileBase(tileNode, this, true);
  if (icon->IsValid()) {
    m_Icon = icon;
  } else {
    delete icon;
  }
  return true;
}

void CTile::AddBase(orvane::scene::ISceneNode* baseNode) {
  auto* base = EDITOR_NEW CTileBase(baseNode, this, false);
  if (!base->IsValid()) {
    delete base;
    return;
  }
  const std::string name = baseNode->getName() ? baseNode->getName() : "";
  // An overlay tile ignores the corner mask. Its bases all go to list 0, where the first one has
  // variation index 0.
  if (m_Overlay != 0) {
    if (!m_Bases[0].empty())
      EditorLogWarning(
          "Load tileset: Overlay tile with more than 1 basetile - not supported - only the first basetile will be "
          "considered! " +
          TileQuoted(m_Name));
    m_Bases[0].push_back(base);
    m_BaseNames[0].push_back(name);
    return;
  }
  // The mask is the list index: a base whose corners are 1 and 3 has bits 0 and 2 set and goes to
  // list 5. Masking with 15 keeps the index inside m_Bases.
  const int mask = static_cast<orvane::u8>(base->m_Corners) & (kCornerMasks - 1);
  const wxString tooMany = "Load tileset: Tile with more than 127 variations - not supported! " + TileQuoted(m_Name);
  if (m_Bases[mask].size() >= kMaxVariations) {
    // Variation indices are signed bytes: a base past index 127 could never
    // be drawn, so it is not kept.
    EditorLogWarning(tooMany);
    delete base;
    return;
  }
  // Both lists grow together, so m_BaseNames[mask][i] names m_Bases[mask][i]; a change to one must
  // be made to the other.
  m_Bases[mask].push_back(base);
  m_BaseNames[mask].push_back(name);
  // True once the 128th base is in. That base has index 127, the highest a signed byte holds, so
  // it is kept; the next one is turned away above.
  if (m_Bases[mask].size() > kMaxVariations - 1) EditorLogWarning(tooMany);
}
