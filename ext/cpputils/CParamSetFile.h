// Parameter-set files: named groups of typed parameters read from the
// engine's XML files and from descriptor strings, and written back; the set
// is also the handler provider that turns value texts into typed values.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cpputils/CParamMap.h"
#include "cpputils/IParamHandler.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"

namespace orvane::io {
class IXMLWriter;
}

namespace cpputils {

class CParamSetFile : public IParamHandlerProvider {
 public:
  // The group of the parameters outside every group element; written
  // without a group element.
  static constexpr const char* UNGROUPED = "__UNGROUPED__";
  // Read options: every parameter into UNGROUPED under its own name (flat),
  // or there as groupName_paramName (prefixed; flat wins over it).
  enum EReadOption : u32 { ERO_FLAT = 1, ERO_PREFIXED = 2 };

  using Groups = std::map<std::string, CParamMap>;
  using RangeTable = std::map<std::string, std::string>;

  // Empty, with the eight basic handlers registered (not owned).
  CParamSetFile();
  ~CParamSetFile() override;
  CParamSetFile(const CParamSetFile&) = delete;
  CParamSetFile& operator=(const CParamSetFile&) = delete;

  void addHandler(IParamHandler* handler, bool takeOwnership) override;
  // The first handler, in registration order, that serves the pair.
  IParamHandler* findHandler(const std::string& typeName, const std::string& tag) const override;

  // Empties the groups (not the ranges), reads the file and remembers its
  // name. False for a null file.
  bool load(const orvane::io::IReadFilePtr& file, u32 options = 0);
  // Merges the file's values into the groups. Every element that cannot be
  // taken is skipped with one warning; the rest of the file still loads.
  bool read(const orvane::io::IReadFilePtr& file, u32 options = 0);
  // Parses "name:TYPE(value);name:TYPE(value)..." into the map; a tagged
  // string value is written string(TAG(inner)). Returns the number of entries
  // that could not be taken (each reported with one warning).
  u32 fillParamsFromDesc(CParamMap& map, const std::string& descriptor);

  // Writes every group through the engine's XML writer (UTF-16LE). False
  // for a null file.
  bool save(const orvane::io::IWriteFilePtr& file) const;
  void writeGroup(orvane::io::IXMLWriter& writer, const std::string& groupName, const CParamMap& map) const;

  // The group's map, created empty when absent.
  CParamMap& getParams(const std::string& groupName);
  // The group's map or null.
  CParamMap* findParams(const std::string& groupName);
  const CParamMap* findParams(const std::string& groupName) const;
  // The same, reporting an absent group.
  CParamMap* findParamsChecked(const std::string& groupName);
  // The "range" text of a parameter, empty when there is none.
  const std::string& getRange(const std::string& paramName, const std::string& groupName) const;

  const Groups& getGroups() const { return mGroups; }
  const std::string& getFileName() const { return mFileName; }

 private:
  struct SEntry {
    std::string name;
    std::string type;
    std::string value;
  };
  struct SRecord {
    std::vector<SEntry> entries;
    RangeTable ranges;
  };

  // Stores one value: a "string" value of the form TAG(inner) goes to the
  // handler of the tag, every other one to the handler of its type.
  bool takeEntry(CParamMap& map, const std::string& name, const std::string& type, const std::string& value);
  void collectEntries(const orvane::io::IReadFilePtr& file, u32 options, std::map<std::string, SRecord>& records);
  void warn(const std::string& message, const std::string& name) const;

  std::vector<std::pair<IParamHandler*, bool>> mHandlers;
  Groups mGroups;
  std::map<std::string, RangeTable> mRanges;
  std::string mFileName;
  // The file being read, named in warnings.
  std::string mReading;
};

}  // namespace cpputils
