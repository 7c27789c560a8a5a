// Element factories create GUI elements by type code or type name; the
// environment asks its registered factories in order, the built-in one
// first, when a GUI file names an element.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIEnvironment;

class IGUIElementFactory : public virtual IReferenceCounted {
 public:
  // Null when the factory does not know the name (compared case-sensitively).
  virtual IGUIElementPtr addElement(const char* typeName, IGUIElement* parent = nullptr) = 0;
  virtual IGUIElementPtr addElement(s32 type, IGUIElement* parent = nullptr) = 0;
  virtual s32 getCreatableTypeCount() const = 0;
  // EGUIET_ELEMENT for an index out of range.
  virtual s32 getCreatableType(s32 index) const = 0;
  // Null for an index out of range.
  virtual const char* getCreatableTypeName(s32 index) const = 0;
  // Null for a type the factory cannot create.
  virtual const char* getTypeName(s32 type) const = 0;
};

// Creates the 22 kinds of the toolkit through the environment's add
// operations with default arguments.
class CGUIBuiltInElementFactory : public IGUIElementFactory {
 public:
  // The environment is not counted: it owns the factory.
  explicit CGUIBuiltInElementFactory(IGUIEnvironment* environment) : mEnvironment(environment) {}

  IGUIElementPtr addElement(const char* typeName, IGUIElement* parent = nullptr) override;
  IGUIElementPtr addElement(s32 type, IGUIElement* parent = nullptr) override;
  s32 getCreatableTypeCount() const override { return EGUIET_COUNT; }
  s32 getCreatableType(s32 index) const override;
  const char* getCreatableTypeName(s32 index) const override;
  const char* getTypeName(s32 type) const override;

  // The code of a table name, EGUIET_UNKNOWN for any other text.
  static s32 typeFromName(const char* typeName);

 private:
  IGUIEnvironment* mEnvironment;
};

}  // namespace orvane::gui
