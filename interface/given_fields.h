// The fields of the main window whose value a save must not make anew while nobody
// has changed them: the passwords (enciphered anew they would change, and one this
// build cannot decipher would be lost) and the memos (their entries taken back from
// the displayed lines would be wrapped anew). Each is kept with the text the window
// gave it and with its value as the registry held it when it was read or last
// written (none for a text the window filled in itself, a new list's). While the
// field holds the text it was given, nobody has changed it, and a save writes that
// value back as it is stored.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "interface/winlayer/window.h"
#include "store/stored_values.h"

namespace tarq::ui {

class GivenFields {
 public:
  // Notes the text the field holds now as given, for the value of that name, stored
  // as `stored` has it (when it has it).
  void Give(const Window& field, std::string valueName, const store::StoredValues& stored) {
    std::erase_if(fields_, [&](const Given& given) { return given.field == &field; });
    const store::RegistryValue* value = store::FindStoredValue(stored, valueName);
    fields_.push_back({&field, std::move(valueName), field.WideText(),
                       value ? std::optional<store::RegistryValue>(*value) : std::nullopt});
  }

  // True while the field holds the text it was given.
  bool Untouched(const Window& field) const {
    const auto given = std::find_if(fields_.begin(), fields_.end(), [&](const Given& g) { return g.field == &field; });
    return given != fields_.end() && field.WideText() == given->text;
  }

  // The stored values of the fields nobody changed.
  store::StoredValues UntouchedValues() const {
    store::StoredValues values;
    for (const Given& given : fields_)
      if (given.stored && given.field->WideText() == given.text) values.push_back(*given.stored);
    return values;
  }

  // After a save: each field holds what it was given, stored as `written` has it.
  void Saved(const store::StoredValues& written) {
    for (Given& given : fields_) {
      given.text = given.field->WideText();
      const store::RegistryValue* value = store::FindStoredValue(written, given.valueName);
      given.stored = value ? std::optional<store::RegistryValue>(*value) : std::nullopt;
    }
  }

 private:
  struct Given {
    const Window* field;
    std::string valueName;
    std::wstring text;
    std::optional<store::RegistryValue> stored;
  };
  std::vector<Given> fields_;
};

}  // namespace tarq::ui
