// Reading and writing a record's values by its table of rows (value_row.h): each
// value read into its field, encoded as its kind, and written in the rows' order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/unit_Common_Custom.h"
#include "store/comma_text.h"
#include "store/password_value.h"
#include "store/registry.h"
#include "store/stored_values.h"
#include "store/value_row.h"

namespace tarq::store {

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

// A value as it goes into the registry: a text, a number, or a value written back as
// it was stored.
struct EncodedValue {
  std::string name;
  std::variant<std::string, std::int32_t, RegistryValue> data;
};

// The bytes a value takes in the registry; a text's terminating zero included.
inline std::size_t StoredBytes(const EncodedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.data)) return text->size() + 1;
  if (const auto* stored = std::get_if<RegistryValue>(&value.data)) return stored->data.size();
  return sizeof(std::int32_t);
}

// The value as the registry holds it once written.
inline RegistryValue AsStored(const EncodedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.data)) return {value.name, REG_SZ, *text + '\0'};
  if (const auto* stored = std::get_if<RegistryValue>(&value.data)) return *stored;
  const auto pattern = static_cast<std::uint32_t>(std::get<std::int32_t>(value.data));
  return {value.name, REG_DWORD,
          std::string{static_cast<char>(pattern), static_cast<char>(pattern >> 8), static_cast<char>(pattern >> 16),
                      static_cast<char>(pattern >> 24)}};
}

// The value as it goes into the registry, whatever its length: the stored value of
// its name among `unchanged`, else the record's field encoded.
template <typename Record>
EncodedValue EncodeAnyLength(const ValueRow<Record>& row, const Record& record, const StoredValues& unchanged = {}) {
  const std::string name = row.name;
  if (const RegistryValue* stored = FindStoredValue(unchanged, name)) return {name, *stored};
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
EncodedValue EncodeValue(const ValueRow<Record>& row, const Record& record, const StoredValues& unchanged = {}) {
  EncodedValue value = EncodeAnyLength(row, record, unchanged);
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
std::optional<TooLongValue<Record>> FirstTooLongValue(const Rows& rows, const Record& record,
                                                      const StoredValues& unchanged = {}) {
  for (const auto& row : rows) {
    if (const std::size_t bytes = StoredBytes(EncodeAnyLength(row, record, unchanged)); bytes > kMaxTextValueBytes)
      return TooLongValue<Record>{&row, bytes};
  }
  return std::nullopt;
}

template <typename Record, typename Rows>
std::vector<EncodedValue> EncodeValues(const Rows& rows, const Record& record, const StoredValues& unchanged = {}) {
  std::vector<EncodedValue> values;
  for (const auto& row : rows) values.push_back(EncodeValue(row, record, unchanged));
  return values;
}

inline void WriteEncoded(RegistryKey& key, const EncodedValue& value) {
  if (const auto* text = std::get_if<std::string>(&value.data))
    key.WriteText(value.name, *text);
  else if (const auto* stored = std::get_if<RegistryValue>(&value.data))
    key.WriteRawValue(*stored);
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
// With `stored`, each value read is also added there as the registry holds it. A
// value of the wrong type throws ValueError, unless the policy is Tolerant: then it
// leaves its field and is named in `read.unreadable`, as is a password that does not
// decipher.
template <typename Record, typename Rows>
void ReadExistingValues(const RegistryKey& key, const Rows& rows, Record& record, ReadPolicy policy,
                        RecordRead& read, StoredValues* stored = nullptr) {
  for (const auto& row : rows) {
    if (!key.ValueExists(row.name)) continue;
    if (policy != ReadPolicy::Tolerant) {
      ReadValue(key, row, record);
    } else {
      try {
        ReadValue(key, row, record);
      } catch (const ValueError&) {
        read.unreadable.push_back(row.name);
        continue;
      }
      if (row.kind == ValueKind::Password && IsDecryptError(record.*std::get<std::string Record::*>(row.field)))
        read.unreadable.push_back(row.name);
    }
    if (stored)
      if (auto value = key.RawValue(row.name)) stored->push_back(std::move(*value));
  }
}

// Encodes every row, then writes them in order.
template <typename Record, typename Rows>
void WriteValues(RegistryKey& key, const Rows& rows, const Record& record, const StoredValues& unchanged = {}) {
  WriteEncoded(key, EncodeValues(rows, record, unchanged));
}

}  // namespace tarq::store
