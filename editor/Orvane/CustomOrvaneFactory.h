// The editor's engine factories: the engine factory that gives every engine
// device and preview canvas the editor's file system and scene manager, and
// the resource factory through which the effects tools fetch textures.
#pragma once

#include "orvane/CLanFactory.h"
#include "orvane/video/ITexture.h"

class CCustomOrvaneFactory : public orvane::CLanFactory {
 public:
  ~CCustomOrvaneFactory() override;
  // A CEditorFileSystem over the framework's file layer.
  boost::intrusive_ptr<orvane::io::IFileSystem> createFileSystem(tbx::Fs* frameworkFileSystem) override;
  // An editor scene manager with the editor culler as its first culler.
  boost::intrusive_ptr<orvane::scene::CSceneManager> createSceneManager(
      const boost::intrusive_ptr<orvane::video::IVideoDriver>& driver,
      const boost::intrusive_ptr<orvane::io::IFileSystem>& fileSystem) override;
};

// The editor's one engine factory, registered during static initialisation.
CCustomOrvaneFactory& GetCustomOrvaneFactory();

// Hands textures by name to the effects tools; switched off for the batch
// exports and while nothing may load textures.
class CCustomResFactory {
 public:
  // The render device's texture of that name, loaded on a miss; empty while
  // disabled, without a render device, or when the texture cannot be had.
  orvane::video::ITexturePtr GetTexture(const char* name) const;
  bool IsDisabled() const { return m_texturesDisabled; }
  void SetDisabled(bool disabled) { m_texturesDisabled = disabled; }
  // Makes no texture of its own.
  virtual orvane::video::ITexturePtr CreateTexture() { return nullptr; }

 private:
  bool m_texturesDisabled = false;
};

// The editor's one resource factory.
CCustomResFactory& GetCustomResFactory();
