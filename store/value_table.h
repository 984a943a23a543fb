// Records and their registry values as tables: one row per value, in the order the
// values are read and written, naming the value, its kind and the record's field.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "comma_text.h"
#include "password_value.h"
#include "registry.h"
#include "unit_Common_Custom.h"

namespace tarq::store {

enum class ValueKind {
  Text,          // REG_SZ
  Integer,       // REG_DWORD; the field holds decimal text, stored with the row's default when not a number
  Boolean,       // REG_DWORD 1 or 0; read as true when not 0
  FlagStoredAs0, // REG_DWORD 0 when the flag is set, the row's number when not; read as set only for 0
  Password,      // REG_SZ holding the cipher text
  TextList,      // REG_SZ holding the comma text of the items
};

template <typename Record>
struct ValueRow {
  using Field = std::variant<std::string Record::*, bool Record::*, std::vector<std::string> Record::*>;
  const char* name;
  ValueKind kind;
  Field field;
  std::int32_t number = 0;  // default of an Integer row; stored "off" value of a FlagStoredAs0 row
};

template <typename Record>
void ReadValue(const RegistryKey& key, const ValueRow<Record>& row, Record& record) {
  const std::string name = row.name;
  switch (row.kind) {
    case ValueKind::Text: record.*std::get<std::string Record::*>(row.field) = key.ReadText(name); break;
    case ValueKind::Integer:
      record.*std::get<std::string Record::*>(row.field) = std::to_string(key.ReadInteger(name));
      break;
    case ValueKind::Boolean: record.*std::get<bool Record::*>(row.field) = key.ReadBoolean(name); break;
    case ValueKind::FlagStoredAs0: record.*std::get<bool Record::*>(row.field) = key.ReadInteger(name) == 0; break;
    case ValueKind::Password:
      record.*std::get<std::string Record::*>(row.field) = DecipherPassword(key.ReadText(name));
      break;
    case ValueKind::TextList:
      record.*std::get<std::vector<std::string> Record::*>(row.field) = DecodeCommaText(key.ReadText(name));
      break;
  }
}

template <typename Record>
void WriteValue(RegistryKey& key, const ValueRow<Record>& row, const Record& record) {
  const std::string name = row.name;
  switch (row.kind) {
    case ValueKind::Text: key.WriteText(name, record.*std::get<std::string Record::*>(row.field)); break;
    case ValueKind::Integer:
      key.WriteInteger(name, StrToIntDefault(record.*std::get<std::string Record::*>(row.field), row.number));
      break;
    case ValueKind::Boolean: key.WriteBoolean(name, record.*std::get<bool Record::*>(row.field)); break;
    case ValueKind::FlagStoredAs0:
      key.WriteInteger(name, record.*std::get<bool Record::*>(row.field) ? 0 : row.number);
      break;
    case ValueKind::Password:
      key.WriteText(name, EncipherPassword(name, record.*std::get<std::string Record::*>(row.field)));
      break;
    case ValueKind::TextList:
      key.WriteText(name, EncodeCommaText(record.*std::get<std::vector<std::string> Record::*>(row.field)));
      break;
  }
}

// Reads the rows whose values exist, in order; a missing value leaves its field.
template <typename Record, typename Rows>
void ReadExistingValues(const RegistryKey& key, const Rows& rows, Record& record) {
  for (const auto& row : rows) {
    if (key.ValueExists(row.name)) ReadValue(key, row, record);
  }
}

template <typename Record, typename Rows>
void WriteValues(RegistryKey& key, const Rows& rows, const Record& record) {
  for (const auto& row : rows) WriteValue(key, row, record);
}

}  // namespace tarq::store
