// One stored value of a record as one row: its registry name, its kind, the
// record's field that holds it, its default (and a new list's text), the numbers it
// may hold, and what the window's OK does with it before the settings are stored. A record's table of rows
// (records.h) is all that loading, saving, export, the window's checks and the
// console tool's show, set and check know of its values. Windows-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/value_rules.h"

namespace tarq::store {

enum class ValueKind {
  Text,          // REG_SZ
  Integer,       // REG_DWORD; the field holds decimal text, stored with the row's default when not a number
  Boolean,       // REG_DWORD 1 or 0; read as true when not 0
  FlagStoredAs0, // REG_DWORD 0 when the flag is set, the row's number when not; read as set only for 0
  Password,      // REG_SZ holding the cipher text
  TextList,      // REG_SZ holding the comma text of the items
};

// What the window's OK does with a value before it stores the settings; the rows
// are taken in their order, and the first refusal ends the checks.
enum class AtOk {
  Nothing,
  RefusedWhenBlank,       // empty once blanks and control characters are ignored
  RepairedToDefault,      // a text that is not a number becomes the row's default
  FolderMadeWhileFlagOn,  // while the row's flag is on, the folder is made when missing
};

template <typename Record>
struct ValueRow {
  using Field = std::variant<std::string Record::*, bool Record::*, std::vector<std::string> Record::*>;
  const char* name;
  ValueKind kind;
  Field field;
  std::int32_t number = 0;  // Integer: the default; FlagStoredAs0: what is stored while the flag is off
  bool on = false;          // Boolean: the default
  const NumberRange* range = nullptr;  // the numbers an Integer row may hold; none: any
  AtOk atOk = AtOk::Nothing;
  const char* refusal = nullptr;  // what OK says when the row's check fails
  bool Record::*flag = nullptr;   // FolderMadeWhileFlagOn: the flag
  const char* folder = nullptr;   // FolderMadeWhileFlagOn: what the folder is ("the archive folder")
  bool keptByReset = false;       // a reset of the record leaves the field as it is
  const char* newListText = nullptr;  // what a new list starts with (comma text for a list of texts); none: the default

  // The same row with one more property, so that a table reads row by row.
  constexpr ValueRow Within(const NumberRange& numbers) const {
    ValueRow row = *this;
    row.range = &numbers;
    return row;
  }
  constexpr ValueRow RefusedAtOkWhenBlank(const char* message) const {
    ValueRow row = *this;
    row.atOk = AtOk::RefusedWhenBlank;
    row.refusal = message;
    return row;
  }
  constexpr ValueRow RepairedAtOk() const {
    ValueRow row = *this;
    row.atOk = AtOk::RepairedToDefault;
    return row;
  }
  constexpr ValueRow FolderMadeAtOkWhile(bool Record::*onFlag, const char* what, const char* message) const {
    ValueRow row = *this;
    row.atOk = AtOk::FolderMadeWhileFlagOn;
    row.flag = onFlag;
    row.folder = what;
    row.refusal = message;
    return row;
  }
  constexpr ValueRow KeptByReset() const {
    ValueRow row = *this;
    row.keptByReset = true;
    return row;
  }
  constexpr ValueRow NewListText(const char* text) const {
    ValueRow row = *this;
    row.newListText = text;
    return row;
  }
};

// The rows of each kind, with their defaults: texts and lists start empty, a flag
// stored as 0 starts off.
template <typename Record>
constexpr ValueRow<Record> TextRow(const char* name, std::string Record::*field) {
  return {name, ValueKind::Text, field};
}
template <typename Record>
constexpr ValueRow<Record> IntegerRow(const char* name, std::string Record::*field, std::int32_t defaultNumber) {
  return {name, ValueKind::Integer, field, defaultNumber};
}
template <typename Record>
constexpr ValueRow<Record> BooleanRow(const char* name, bool Record::*field, bool defaultOn) {
  return {name, ValueKind::Boolean, field, 0, defaultOn};
}
template <typename Record>
constexpr ValueRow<Record> FlagStoredAs0Row(const char* name, bool Record::*field, std::int32_t storedWhileOff) {
  return {name, ValueKind::FlagStoredAs0, field, storedWhileOff};
}
template <typename Record>
constexpr ValueRow<Record> PasswordRow(const char* name, std::string Record::*field) {
  return {name, ValueKind::Password, field};
}
template <typename Record>
constexpr ValueRow<Record> TextListRow(const char* name, std::vector<std::string> Record::*field) {
  return {name, ValueKind::TextList, field};
}

// Puts the row's field to its default.
template <typename Record>
void SetToDefault(const ValueRow<Record>& row, Record& record) {
  switch (row.kind) {
    case ValueKind::Text:
    case ValueKind::Password: record.*std::get<std::string Record::*>(row.field) = std::string(); break;
    case ValueKind::Integer: record.*std::get<std::string Record::*>(row.field) = std::to_string(row.number); break;
    case ValueKind::Boolean: record.*std::get<bool Record::*>(row.field) = row.on; break;
    case ValueKind::FlagStoredAs0: record.*std::get<bool Record::*>(row.field) = false; break;
    case ValueKind::TextList: (record.*std::get<std::vector<std::string> Record::*>(row.field)).clear(); break;
  }
}

// Why a text typed for the row's value is not stored as meant (TypedNumberProblem
// for a number), or nothing.
template <typename Record>
std::optional<std::string> TypedValueProblem(const ValueRow<Record>& row, std::string_view subject,
                                             std::string_view typed) {
  if (row.kind != ValueKind::Integer) return std::nullopt;
  return TypedNumberProblem(subject, typed, row.number, row.range);
}

}  // namespace tarq::store
