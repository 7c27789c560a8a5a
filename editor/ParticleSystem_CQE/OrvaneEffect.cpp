// Engine effect files: not loadable until the engine has particle systems.
#include "ParticleSystem_CQE/OrvaneEffect.h"

#include "LogManager/LogManager.h"

IEffectInterface* COrvaneEffect::Create(const char* fileName, orvane::video::IVideoDriver* driver,
                                        orvane::collada::CColladaFactory* factory) {
  (void)driver;
  (void)factory;
  EditorLogWarning(wxString::Format("Engine effect files cannot be loaded yet: \"%s\"",
                                    wxString::FromUTF8(fileName != nullptr ? fileName : "")));
  return nullptr;
}
