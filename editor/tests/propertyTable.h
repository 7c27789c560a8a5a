// The shared table form of property tests: one row per kind and value, run
// through creation, text, export and a record round trip.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/BaseProperty.h"
#include "IO/MemoryStream.h"

struct SPropertyRow {
  const char* type;                     // type name of the definition
  const char* value;                    // value text of the definition
  const char* flags;                    // flags text of the definition
  const char* text;                     // expected GetValueString
  std::vector<unsigned char> exported;  // expected ExportValue bytes
};

inline std::ostream& operator<<(std::ostream& out, const SPropertyRow& row) {
  return out << row.type << " '" << row.value << "'";
}

inline std::vector<unsigned char> StreamBytes(const CMemoryStream& stream) {
  return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Creates the row's property, checks its text and export, writes its record,
// reads it back, and checks that the copy has the same text, flags and record.
inline void RunPropertyRow(const SPropertyRow& row) {
  std::unique_ptr<CBaseProperty> property(
      CreateProperty("prop", row.type, row.value, row.flags, "m", "a description", ""));
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->GetType(), GetPropertyType(row.type));
  wxString text;
  property->GetValueString(text);
  EXPECT_EQ(text, wxString(row.text));
  // The numeric kinds append the same text as bytes; the others nothing.
  const int type = property->GetType();
  const bool numeric = type == PROPERTY_INT || type == PROPERTY_FLOAT || type == PROPERTY_BOOL ||
                       (type >= PROPERTY_VECTOR2D && type <= PROPERTY_QUATERNION) || type == PROPERTY_COLOR;
  std::string bytes = "|";
  EXPECT_EQ(property->AppendAsciiValue(bytes), numeric);
  EXPECT_EQ(bytes, numeric ? "|" + std::string(row.text) : "|");

  CMemoryStream exported(64);
  property->ExportValue(exported, nullptr, nullptr);
  EXPECT_EQ(StreamBytes(exported), row.exported);

  CMemoryStream record(256);
  property->Serialize(record);
  record.Seek(0);
  std::unique_ptr<CBaseProperty> read(ReadProperty(record));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(record.HasError());
  EXPECT_EQ(record.GetPosition(), record.GetSize());
  wxString readText;
  read->GetValueString(readText);
  EXPECT_EQ(readText, text);
  EXPECT_EQ(read->GetPropertyFlags(), property->GetPropertyFlags());
  EXPECT_EQ(read->GetSyncFlags(), property->GetSyncFlags());
  EXPECT_EQ(read->GetName(), property->GetName());
  EXPECT_EQ(read->GetDescription(), property->GetDescription());
  EXPECT_TRUE(read->GetUnit().empty());  // the unit is not part of the record
  CMemoryStream again(256);
  read->Serialize(again);
  EXPECT_EQ(StreamBytes(again), StreamBytes(record));

  // Setting the printed text back changes nothing.
  std::unique_ptr<CBaseProperty> copy(CloneProperty(property->GetType(), property.get(), false));
  ASSERT_NE(copy, nullptr);
  copy->SetValueString(text);
  wxString copyText;
  copy->GetValueString(copyText);
  EXPECT_EQ(copyText, text);
}
