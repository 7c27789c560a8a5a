// Reading and writing parameter-set files. Each element's value goes to its
// handler as it was read from the XML (no intermediate descriptor string),
// so strings holding ";" or ":" (a time "12:30", a path "C:\maps") survive a
// save and a load; descriptor strings keep their own grammar.
#include "cpputils/CParamSetFile.h"

#include <optional>

#include <boost/intrusive_ptr.hpp>

#include "cpputils/CParamHandlers.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"
#include "orvane/io/utf16Text.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace cpputils {

namespace {

// The wide reader hands out UTF-16 code units; names and values are UTF-8 in
// memory.
std::string narrow(const wchar_t* text) { return text ? orvane::io::utf16ToUtf8(text) : std::string(); }

std::string lowerCase(const wchar_t* text) {
  std::string lower = narrow(text);
  orvane::core::makeLower(lower);
  return lower;
}

std::wstring wide(const std::string& text) { return orvane::io::utf8ToUtf16(text); }

}  // namespace

CParamSetFile::CParamSetFile() {
  IParamHandler* const* basic = getBasicParamHandlers();
  for (int i = 0; i < BASIC_PARAM_HANDLER_COUNT; ++i) addHandler(basic[i], false);
}

CParamSetFile::~CParamSetFile() {
  for (auto& [handler, owned] : mHandlers)
    if (owned) delete handler;
}

void CParamSetFile::addHandler(IParamHandler* handler, bool takeOwnership) {
  if (handler) mHandlers.emplace_back(handler, takeOwnership);
}

IParamHandler* CParamSetFile::findHandler(const std::string& typeName, const std::string& tag) const {
  for (const auto& [handler, owned] : mHandlers)
    if (handler->canHandle(typeName, tag)) return handler;
  return nullptr;
}

void CParamSetFile::warn(const std::string& message, const std::string& name) const {
  std::string text = message;
  if (!name.empty()) text += " (parameter \"" + name + "\")";
  orvane::os::logWithHint(text.c_str(), mReading.c_str(), orvane::ELL_WARNING);
}

bool CParamSetFile::load(const orvane::io::IReadFilePtr& file, u32 options) {
  mGroups.clear();
  if (!read(file, options)) return false;
  mFileName = file->getFileName();
  return true;
}

bool CParamSetFile::read(const orvane::io::IReadFilePtr& file, u32 options) {
  if (!file) return false;
  mReading = file->getFileName();
  std::map<std::string, SRecord> records;
  collectEntries(file, options, records);
  for (auto& [groupName, record] : records) {
    CParamMap& map = mGroups[groupName];
    for (const SEntry& entry : record.entries) takeEntry(map, entry.name, entry.type, entry.value);
    mRanges[groupName] = std::move(record.ranges);
  }
  mReading.clear();
  return true;
}

void CParamSetFile::collectEntries(const orvane::io::IReadFilePtr& file, u32 options,
                                   std::map<std::string, SRecord>& records) {
  const bool flat = (options & ERO_FLAT) != 0;
  const bool prefixed = !flat && (options & ERO_PREFIXED) != 0;
  const bool grouping = !flat && !prefixed;
  SRecord* current = &records[UNGROUPED];
  bool currentIsUngrouped = true;
  std::vector<SEntry> pending;
  std::string groupName;
  // Group elements open, nested ones counted too; a nested group is ignored
  // and its parameters belong to the outer one.
  int groupDepth = 0;
  bool unnamedGroup = false;
  auto appendPending = [&] {
    current->entries.insert(current->entries.end(), std::make_move_iterator(pending.begin()),
                            std::make_move_iterator(pending.end()));
    pending.clear();
  };

  boost::intrusive_ptr<orvane::io::IXMLReader> reader = orvane::io::createWideXMLReader(file);
  // An attribute as UTF-8, or nothing when the element lacks it.
  auto attribute = [&reader](const wchar_t* name) -> std::optional<std::string> {
    const wchar_t* value = reader->getAttributeValue(name);
    if (!value) return std::nullopt;
    return narrow(value);
  };
  while (reader && reader->read()) {
    const orvane::io::EXML_NODE node = reader->getNodeType();
    if (node == orvane::io::EXN_ELEMENT) {
      const std::string element = lowerCase(reader->getNodeName());
      if (element == "group") {
        const std::optional<std::string> name = attribute(L"name");
        if (++groupDepth > 1) {
          warn("nested group element \"" + name.value_or(std::string()) + "\" ignored", std::string());
          continue;
        }
        if (!name) {
          warn("group element without \"name\": its parameters are read as ungrouped", std::string());
          unnamedGroup = true;
          continue;
        }
        if (currentIsUngrouped) appendPending();
        groupName = *name;
        if (grouping) {
          current = &records[groupName];
          currentIsUngrouped = groupName == UNGROUPED;
        }
      } else if (element != "attributes") {
        const std::optional<std::string> name = attribute(L"name");
        if (!name) {
          warn("attr name is empty: <" + element + "> skipped", std::string());
          continue;
        }
        const std::string prefix = prefixed && !groupName.empty() ? groupName + "_" : std::string();
        const std::string paramName = prefix + *name;
        if (std::optional<std::string> value = attribute(L"value"))
          pending.push_back({paramName, element, std::move(*value)});
        else
          warn("attr value is empty: <" + element + "> skipped", paramName);
        if (std::optional<std::string> range = attribute(L"range"); range && !paramName.empty())
          current->ranges[paramName] = std::move(*range);
      }
    } else if (node == orvane::io::EXN_ELEMENT_END && lowerCase(reader->getNodeName()) == "group") {
      if (groupDepth == 0 || --groupDepth > 0) continue;
      if (unnamedGroup) {
        unnamedGroup = false;
        continue;
      }
      groupName.clear();
      if (grouping) {
        // A group met again keeps only the parameters of its last occurrence.
        current->entries = std::move(pending);
        pending.clear();
        current = &records[UNGROUPED];
        currentIsUngrouped = true;
      }
    }
  }
  appendPending();
}

bool CParamSetFile::takeEntry(CParamMap& map, const std::string& name, const std::string& type,
                              const std::string& value) {
  if (type == "string") {
    const size_t open = value.find('(');
    if (open != std::string::npos) {
      const size_t close = value.rfind(')');
      if (close == std::string::npos || close < open) {
        warn("Bad TypeValueStr \"" + value + "\"", name);
        return false;
      }
      const std::string tag = value.substr(0, open);
      IParamHandler* handler = findHandler(type, tag);
      if (!handler) {
        warn("no handler for the tag \"" + tag + "\": value dropped", name);
        return false;
      }
      return handler->parse(value.substr(open + 1, close - open - 1), map, FixedString(name));
    }
  }
  IParamHandler* handler = findHandler(type, std::string());
  if (!handler) {
    warn("there should be a default handler for the type \"" + type + "\"", name);
    return false;
  }
  return handler->parse(value, map, FixedString(name));
}

u32 CParamSetFile::fillParamsFromDesc(CParamMap& map, const std::string& descriptor) {
  static const tbx::debugger::ProfilerCategory category("cpputils", false);
  const tbx::debugger::ProfilerScope scope("fillParamsFromDesc", nullptr, category);
  u32 refused = 0;
  size_t begin = 0;
  while (begin <= descriptor.size()) {
    size_t end = descriptor.find(';', begin);
    if (end == std::string::npos) end = descriptor.size();
    const std::string entry = descriptor.substr(begin, end - begin);
    begin = end + 1;
    if (entry.empty()) continue;
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || entry.find(':', colon + 1) != std::string::npos) {
      warn("The format should be <paramName>:<TYPE(value)>: \"" + entry + "\"", std::string());
      ++refused;
      continue;
    }
    const std::string name = entry.substr(0, colon);
    const std::string typeValue = entry.substr(colon + 1);
    const size_t open = typeValue.find('(');
    const size_t close = typeValue.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
      warn("Bad TypeValueStr \"" + typeValue + "\"", name);
      ++refused;
      continue;
    }
    if (!takeEntry(map, name, typeValue.substr(0, open), typeValue.substr(open + 1, close - open - 1))) ++refused;
  }
  return refused;
}

bool CParamSetFile::save(const orvane::io::IWriteFilePtr& file) const {
  if (!file) return false;
  boost::intrusive_ptr<orvane::io::CXMLWriter> writer(new orvane::io::CXMLWriter(file, false));
  writer->writeXMLHeader();
  writer->writeElement(L"attributes", false);
  writer->writeLineBreak();
  for (const auto& [groupName, map] : mGroups) writeGroup(*writer, groupName, map);
  writer->writeClosingTag(L"attributes");
  writer->writeLineBreak();
  return true;
}

void CParamSetFile::writeGroup(orvane::io::IXMLWriter& writer, const std::string& groupName,
                               const CParamMap& map) const {
  const bool named = groupName != UNGROUPED;
  if (named) {
    writer.writeElement(L"group", false, L"name", wide(groupName).c_str());
    writer.writeLineBreak();
  }
  const auto ranges = mRanges.find(groupName);
  for (const auto& [key, handle] : map) {
    std::string typeName, tag;
    getParamTypeNames(map.getType(handle), typeName, tag);
    const IParamHandler* handler = findHandler(typeName, tag);
    if (!handler) {
      warn("no handler for a " + typeName + (tag.empty() ? "" : " " + tag) + " value: not saved", key.GetString());
      continue;
    }
    const std::wstring name = wide(key.GetString());
    const std::wstring value = wide(handler->format(map, handle));
    // Ranges read from the file are written back, so that saving a shipped
    // set keeps them.
    const std::string* range = nullptr;
    if (ranges != mRanges.end()) {
      const auto found = ranges->second.find(key.GetString());
      if (found != ranges->second.end()) range = &found->second;
    }
    const std::wstring rangeText = range ? wide(*range) : std::wstring();
    writer.writeElement(wide(typeName).c_str(), true, L"name", name.c_str(), L"value", value.c_str(),
                        range ? L"range" : nullptr, range ? rangeText.c_str() : nullptr);
    writer.writeLineBreak();
  }
  if (named) {
    writer.writeClosingTag(L"group");
    writer.writeLineBreak();
  }
}

CParamMap& CParamSetFile::getParams(const std::string& groupName) { return mGroups[groupName]; }

CParamMap* CParamSetFile::findParams(const std::string& groupName) {
  const auto found = mGroups.find(groupName);
  return found == mGroups.end() ? nullptr : &found->second;
}

const CParamMap* CParamSetFile::findParams(const std::string& groupName) const {
  const auto found = mGroups.find(groupName);
  return found == mGroups.end() ? nullptr : &found->second;
}

CParamMap* CParamSetFile::findParamsChecked(const std::string& groupName) {
  CParamMap* map = findParams(groupName);
  TBX_ASSERT_MSG(map != nullptr, "no parameter group \"%s\"", groupName.c_str());
  return map;
}

const std::string& CParamSetFile::getRange(const std::string& paramName, const std::string& groupName) const {
  static const std::string none;
  const auto group = mRanges.find(groupName);
  if (group == mRanges.end()) return none;
  const auto found = group->second.find(paramName);
  return found == group->second.end() ? none : found->second;
}

}  // namespace cpputils
