// Records and their registry values as tables: one row per value, in the order the
// values are read and written, naming the value, its kind and the record's field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "comma_text.h"
#include "password_value.h"
#include "registry.h"
#include "unit_Common_Custom.h"
#include "value_rules.h"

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
  const NumberRange* range = nullptr;  // the numbers an Integer row may hold; none: any
};

// The row that holds the record's field; nullptr when none does.
template <typename Record, typename Rows, typename Member>
const ValueRow<Record>* RowOfField(const Rows& rows, Member Record::*field) {
  for (const auto& row : rows)
    if (row.field == typename ValueRow<Record>::Field{field}) return &row;
  return nullptr;
}

// Why a text typed for the row's value is not stored as meant (TypedNumberProblem
// for a number), or nothing.
template <typename Record>
std::optional<std::string> TypedValueProblem(const ValueRow<Record>& row, std::string_view subject,
                                             std::string_view typed) {
  if (row.kind != ValueKind::Integer) return std::nullopt;
  return TypedNumberProblem(subject, typed, row.number, row.range);
}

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

// A value as it goes into the registry: a text or a number.
struct EncodedValue {
  std::string name;
  std::variant<std::string, std::int32_t> data;
};

// The bytes a value takes in the registry; a text's terminating zero included.
inline std::size_t StoredBytes(const EncodedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.data)) return text->size() + 1;
  return sizeof(std::int32_t);
}

// The value as it goes into the registry, whatever its length.
template <typename Record>
EncodedValue EncodeAnyLength(const ValueRow<Record>& row, const Record& record) {
  const std::string name = row.name;
  switch (row.kind) {
    case ValueKind::Text: return {name, record.*std::get<std::string Record::*>(row.field)};
    case ValueKind::Integer:
      return {name, StrToIntDefault(record.*std::get<std::string Record::*>(row.field), row.number)};
    case ValueKind::Boolean: return {name, record.*std::get<bool Record::*>(row.field) ? 1 : 0};
    case ValueKind::FlagStoredAs0: return {name, record.*std::get<bool Record::*>(row.field) ? 0 : row.number};
    case ValueKind::Password: return {name, EncipherPassword(name, record.*std::get<std::string Record::*>(row.field))};
    case ValueKind::TextList:
      return {name, EncodeCommaText(record.*std::get<std::vector<std::string> Record::*>(row.field))};
  }
  return {name, std::string()};
}

// Encoding can fail (a password no cipher text of which survives the registry, a
// text too long for a value: ValueTooLong), so writers encode every value before
// they write the first.
template <typename Record>
EncodedValue EncodeValue(const ValueRow<Record>& row, const Record& record) {
  EncodedValue value = EncodeAnyLength(row, record);
  if (const std::size_t bytes = StoredBytes(value); bytes > kMaxTextValueBytes)
    throw ValueTooLong("The value \"" + value.name + "\"", bytes);
  return value;
}

// The first row whose value would be too long for the registry, with the bytes it
// would take; nothing when every value fits. For callers that name the field
// themselves before they store.
template <typename Record>
struct TooLongValue {
  const ValueRow<Record>* row;
  std::size_t bytes;
};

template <typename Record, typename Rows>
std::optional<TooLongValue<Record>> FirstTooLongValue(const Rows& rows, const Record& record) {
  for (const auto& row : rows) {
    if (const std::size_t bytes = StoredBytes(EncodeAnyLength(row, record)); bytes > kMaxTextValueBytes)
      return TooLongValue<Record>{&row, bytes};
  }
  return std::nullopt;
}

template <typename Record, typename Rows>
std::vector<EncodedValue> EncodeValues(const Rows& rows, const Record& record) {
  std::vector<EncodedValue> values;
  for (const auto& row : rows) values.push_back(EncodeValue(row, record));
  return values;
}

inline void WriteEncoded(RegistryKey& key, const EncodedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.data))
    key.WriteText(value.name, *text);
  else
    key.WriteInteger(value.name, std::get<std::int32_t>(value.data));
}

inline void WriteEncoded(RegistryKey& key, const std::vector<EncodedValue>& values) {
  for (const EncodedValue& value : values) WriteEncoded(key, value);
}

template <typename Record>
void WriteValue(RegistryKey& key, const ValueRow<Record>& row, const Record& record) {
  WriteEncoded(key, EncodeValue(row, record));
}

// Reads the rows whose values exist, in order; a missing value leaves its field.
template <typename Record, typename Rows>
void ReadExistingValues(const RegistryKey& key, const Rows& rows, Record& record) {
  for (const auto& row : rows) {
    if (key.ValueExists(row.name)) ReadValue(key, row, record);
  }
}

// Encodes every row, then writes them in order.
template <typename Record, typename Rows>
void WriteValues(RegistryKey& key, const Rows& rows, const Record& record) {
  WriteEncoded(key, EncodeValues(rows, record));
}

}  // namespace tarq::store
