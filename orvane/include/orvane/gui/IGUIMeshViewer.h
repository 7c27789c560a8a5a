// The mesh viewer's interface: a mesh drawn with one material inside a
// framed area of the GUI, with its own viewport.
#pragma once

#include "orvane/gui/IGUIElement.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"

namespace orvane::gui {

class IGUIMeshViewer : public IGUIElement {
 public:
  IGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_MESH_VIEWER, environment, parent, id, rectangle) {}

  virtual void setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh) = 0;
  virtual boost::intrusive_ptr<scene::IMesh> getMesh() const = 0;
  virtual void setMaterial(const video::CMaterialPtr& material) = 0;
  virtual video::CMaterialPtr getMaterial() const = 0;
};

using IGUIMeshViewerPtr = boost::intrusive_ptr<IGUIMeshViewer>;

}  // namespace orvane::gui
