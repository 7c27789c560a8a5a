// The minimal XML writer and reader of the tweaker's documents.
#include "tbx/debugger/xml.h"

#include "tbx/core/assert.h"

namespace tbx {

namespace {

// The quote a value is written in, or 0 when none can carry it.
char QuoteFor(const std::string& value) {
  if (value.find_first_of("<>") != std::string::npos) return 0;
  const bool hasDouble = value.find('"') != std::string::npos;
  const bool hasSingle = value.find('\'') != std::string::npos;
  if (hasDouble && hasSingle) return 0;
  return hasDouble ? '\'' : '"';
}

}  // namespace

void XmlWriter::BeginElement(const std::string& name, const Attributes& attributes) {
  if (!mStack.empty() && !mStack.back().hasChildren) {
    mText += ">\n";
    mStack.back().hasChildren = true;
  }
  mStack.push_back({false, name});
  mText += '<';
  mText += name;
  mText += ' ';
  for (const auto& [key, value] : attributes) {
    const char quote = QuoteFor(value);
    // Written as it is, such a value would be read back as something else.
    TBX_ASSERT_MSG(quote != 0, "attribute %s holds a value the document cannot carry", key.c_str());
    if (quote == 0) continue;
    mText += key;
    mText += '=';
    mText += quote;
    mText += value;
    mText += quote;
    mText += ' ';
  }
}

void XmlWriter::EndElement() {
  TBX_ASSERT(!mStack.empty());
  if (mStack.empty()) return;
  if (mStack.back().hasChildren) {
    mText += "</";
    mText += mStack.back().name;
    mText += ">\n";
  } else {
    mText += "/>\n";
  }
  mStack.pop_back();
}

void XmlReader::Parse(const std::string& text) {
  size_t p = 0;
  while (p < text.size()) {
    if (text[p] != '<') {
      p = text.find('<', p);
      if (p == std::string::npos) return;
      continue;
    }
    const size_t close = text.find('>', p);
    if (close == std::string::npos || p + 1 >= text.size()) return;
    const char next = text[p + 1];
    if (next == '/') {
      if (mHandler) mHandler->OnEndElement(text.substr(p + 2, close - (p + 2)));
    } else if (next != '?') {
      AttributeMap attributes;
      ParseTag(text.substr(p + 1, close - (p + 1)), attributes);
      if (mHandler && attributes.count(kIdKey)) {
        mHandler->OnBeginElement(attributes);
        // A self-closing element ends where it begins; without its end the
        // elements after it would be read as its children.
        if (text[close - 1] == '/') mHandler->OnEndElement(attributes.at(kIdKey));
      }
    }
    p = close + 1;
  }
}

void XmlReader::ParseTag(const std::string& tag, AttributeMap& attributes) {
  if (!tag.empty() && tag[0] == '/') return;
  size_t nameEnd = tag.find(' ');
  if (nameEnd == std::string::npos) nameEnd = tag.find('/');
  if (nameEnd == std::string::npos) nameEnd = tag.size();
  attributes[kIdKey] = tag.substr(0, nameEnd);
  size_t from = 0;
  for (;;) {
    const size_t equals = tag.find('=', from);
    if (equals == std::string::npos) return;
    const size_t space = tag.rfind(' ', equals);
    const size_t nameStart = space == std::string::npos ? 0 : space + 1;
    const size_t open = tag.find_first_of("\"'", equals);
    if (open == std::string::npos) return;
    const size_t end = tag.find(tag[open], open + 1);
    if (end == std::string::npos) return;
    attributes[tag.substr(nameStart, equals - nameStart)] = tag.substr(open + 1, end - open - 1);
    from = end;
  }
}

}  // namespace tbx
