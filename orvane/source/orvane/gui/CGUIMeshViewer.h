// The GUI's mesh viewer: a one-pixel frame and, inside it, a mesh drawn
// with one material in a viewport of its own.
#pragma once

#include "orvane/gui/IGUIMeshViewer.h"

namespace orvane::gui {

class CGUIMeshViewer : public IGUIMeshViewer {
 public:
  CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIMeshViewer(environment, parent, id, rectangle) {}
  ~CGUIMeshViewer() override;

  void setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh) override { mMesh = mesh; }
  boost::intrusive_ptr<scene::IMesh> getMesh() const override { return mMesh; }
  void setMaterial(const video::CMaterialPtr& material) override { mMaterial = material; }
  video::CMaterialPtr getMaterial() const override { return mMaterial; }

  void draw() override;

 private:
  video::CMaterialPtr mMaterial;
  boost::intrusive_ptr<scene::IMesh> mMesh;
};

}  // namespace orvane::gui
