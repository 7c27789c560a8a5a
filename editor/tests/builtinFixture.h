// The level singletons over the render device's scene on a recording driver,
// for the built-in parts' tests: templates with built-in components made in
// memory, level objects built from them with their parts, and an inspector
// that records the property changes announced.
#pragma once

#include <memory>
#include <vector>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "editorSceneFixture.h"
#include "levelObjectFixture.h"

namespace lanthorn::test {

class CBuiltinFixture : public CEditorSceneFixture {
 protected:
  // The property changes the selection manager announces while it lives.
  struct CRecordingInspector : CLevelObjectInspector {
    struct SChange {
      CLevelObject* object;
      CBaseProperty* property;
      const void* sender;
    };
    CRecordingInspector() { CSelectionManager::GetSingleton()->AddInspector(this); }
    ~CRecordingInspector() override { CSelectionManager::GetSingleton()->RemoveInspector(this); }
    void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override {
      changes.push_back({object, property, sender});
    }
    std::vector<SChange> changes;
  };

  CBuiltinFixture() : CBuiltinFixture([] { return new orvane::test::CSceneRecordingDriver(); }) {}
  // On a recording driver of the test's own.
  explicit CBuiltinFixture(orvane::test::CSceneRecordingDriver* (*makeDriver)())
      : CEditorSceneFixture(makeDriver), mUndo(1u << 16) {
    mLog.EnableConsole(false);
    mSettings.GetConfiguredIdMin() = 1000;
    mSettings.GetConfiguredIdMax() = 1999;
    CGameObjectTemplate::ResetIdCounter();
    mLevel.ClearLevel();
    mRoot = mLevel.CreateRoot();
  }

  static CBaseProperty* Make(const char* name, const char* type, const char* value, const char* flags) {
    return CreateProperty(name, type, value, flags, "", "", "");
  }

  CGameObjectTemplate* AddTemplate(const char* name, const char* flags, unsigned parts) {
    (void)parts;
    auto* tmpl = new CGameObjectTemplate(name, flags);
    mObjects.AddTemplate(tmpl);
    return tmpl;
  }
  // A component entry of the template, owned by the fixture.
  CComponentTemplate* AddComponent(CGameObjectTemplate* tmpl, const char* name, bool builtin) {
    mComponents.push_back(std::make_unique<CComponentTemplate>(name, builtin));
    tmpl->AddComponentEntry(mComponents.back().get());
    return mComponents.back().get();
  }
  static CBaseProperty* AddProperty(CGameObjectTemplate* tmpl, CBaseProperty* property, const char* component) {
    property->SetComponentName(component);
    tmpl->AddProperty(property);
    return property;
  }
  static CBaseProperty* AddColor(CGameObjectTemplate* tmpl, const char* name, const char* component,
                                 orvane::video::SColor color) {
    CBaseProperty* property = AddProperty(tmpl, Make(name, "color", "", ""), component);
    property->AsColor()->SetValue(color);
    return property;
  }
  // An enumeration over the types Solid, Walk, Water and Run.
  static CBaseProperty* AddType(CGameObjectTemplate* tmpl, const char* name, const char* component,
                                const char* value) {
    return AddProperty(tmpl, Make(name, "enum", value, "LABELS(Solid;Walk;Water;Run)"), component);
  }
  // An object of the level made from the template: its creation makes its
  // built-in parts.
  CLevelObject* CreateWithParts(CGameObjectTemplate* tmpl) { return mLevel.CreateObject(mRoot, tmpl); }

  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }

  // Declared first: they outlive the templates that list them.
  std::vector<std::unique_ptr<CComponentTemplate>> mComponents;
  CLogManager mLog;
  CEditorProperties mSettings;
  CGameObjectsManager mObjects;
  CUndoManager mUndo;
  CSelectionManager mSelection;
  CCollisionManager mCollisions;
  CLevelManager mLevel;
  CLevelObject* mRoot = nullptr;
};

}  // namespace lanthorn::test
