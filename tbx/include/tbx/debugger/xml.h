// A very small XML writer and reader for flat documents of elements with
// attributes (the tweaker's saved values). No character data, comments,
// entities or escaping: each reads exactly what the other writes.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tbx {

class XmlWriter {
 public:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  XmlWriter() : mText("<?xml version=\"1.0\"?>\n") {}

  // A value holding '"' is written in single quotes. One the form cannot carry
  // (both quotes, '<' or '>') asserts and is left out.
  void BeginElement(const std::string& name, const Attributes& attributes);
  void BeginElement(const std::string& name) { BeginElement(name, {}); }
  void EndElement();

  const std::string& GetText() const { return mText; }

 private:
  struct Open {
    bool hasChildren;
    std::string name;
  };
  std::vector<Open> mStack;
  std::string mText;
};

class XmlReader {
 public:
  // The element's name is under this key, which no attribute can have.
  static constexpr const char* kIdKey = "<id>";
  using AttributeMap = std::map<std::string, std::string>;

  class Handler {
   public:
    virtual ~Handler() = default;
    virtual void OnBeginElement(const AttributeMap& attributes) = 0;
    virtual void OnEndElement(const std::string& name) = 0;
  };

  explicit XmlReader(Handler* handler) : mHandler(handler) {}
  // Calls the handler for every tag in text order; a self-closing tag begins
  // and ends its element. Text between tags is ignored.
  void Parse(const std::string& text);

 private:
  static void ParseTag(const std::string& tag, AttributeMap& attributes);
  Handler* mHandler;
};

}  // namespace tbx
