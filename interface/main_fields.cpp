// The main window's one binding of its controls to the fields of the two records:
// each row of the layout that `shows` a field fills its control from the record and
// takes it back, and the checks of OK and Save go over the same rows, in the order of
// the pages. A labelled edit shows a text, a number or a password; a check box a
// flag; a list box or a memo a list of texts (a memo as its lines).
#include <stdexcept>
#include <type_traits>

#include "records.h"
#include "TarqCommon.h"
#include "unit_Interface_Main.h"
#include "value_table.h"
#include "windows_text.h"

namespace tarq::ui {
namespace {

template <typename Record>
using Field = typename store::ValueRow<Record>::Field;

// The record's field the row shows, with its value's row; nothing for a row that
// shows no field of the record.
template <typename Record>
struct Shown {
  const MainLayoutRow& row;
  const Field<Record>& field;
  const store::ValueRow<Record>& value;
};

template <typename Record, typename Visit>
void ForEachShown(Visit visit) {
  for (const MainLayoutRow& row : MainWindowLayout()) {
    const auto* field = std::get_if<Field<Record>>(&row.shows);
    if (!field) continue;
    const store::ValueRow<Record>* value = store::RowOf<Record>(*field);
    if (!value) throw std::logic_error("Layout: " + std::string(row.control.Name()) + " shows a field of no value");
    visit(Shown<Record>{row, *field, *value});
  }
}

// A text field's control: a labelled edit, or a memo for a list of texts.
bool HoldsTypedText(const MainLayoutRow& row) {
  return row.control.Is<LabelledEdit>() || row.control.Is<Memo>();
}

}  // namespace

template <>
GivenFields& Tform_MainForm::GivenOf<store::GlobalSettings>() { return settingsGiven_; }
template <>
GivenFields& Tform_MainForm::GivenOf<store::MailingList>() { return listGiven_; }
template <>
const GivenFields& Tform_MainForm::GivenOf<store::GlobalSettings>() const { return settingsGiven_; }
template <>
const GivenFields& Tform_MainForm::GivenOf<store::MailingList>() const { return listGiven_; }

template <typename Record>
void Tform_MainForm::ShowRecord(const Record& record, const store::StoredValues& stored) {
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    Window& control = *shown.row.control.Of(*this);
    if (const auto* text = std::get_if<std::string Record::*>(&shown.field)) {
      if (shown.value.kind == store::ValueKind::Password) {
        ShowStoredPassword(shown.row, record.**text);
        GivenOf<Record>().Give(control, shown.value.name, stored);
      } else {
        control.SetText(record.**text);
      }
    } else if (const auto* flag = std::get_if<bool Record::*>(&shown.field)) {
      dynamic_cast<CheckBox&>(control).SetChecked(record.**flag);
    } else {
      const auto& items = record.*std::get<std::vector<std::string> Record::*>(shown.field);
      if (auto* memo = dynamic_cast<Memo*>(&control)) {
        memo->SetLines(items);
        GivenOf<Record>().Give(*memo, shown.value.name, stored);
      } else {
        dynamic_cast<ListBox&>(control).SetItems(items);
      }
    }
  });
}

template <typename Record>
void Tform_MainForm::TakeRecord(Record& record) const {
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    const Window& control = *shown.row.control.Of(*this);
    if (const auto* text = std::get_if<std::string Record::*>(&shown.field)) {
      record.**text = control.Text();
    } else if (const auto* flag = std::get_if<bool Record::*>(&shown.field)) {
      record.**flag = dynamic_cast<const CheckBox&>(control).Checked();
    } else {
      auto& items = record.*std::get<std::vector<std::string> Record::*>(shown.field);
      if (const auto* memo = dynamic_cast<const Memo*>(&control)) {
        // A changed memo's lines as it displays them: a line wider than the memo is
        // several. One that nobody changed keeps the entries it was given.
        if (!GivenOf<Record>().Untouched(*memo)) items = memo->Lines();
      } else {
        items = dynamic_cast<const ListBox&>(control).Items();
      }
    }
  });
}

void Tform_MainForm::ShowStoredPassword(const MainLayoutRow& row, const std::string& deciphered) {
  auto& edit = dynamic_cast<LabelledEdit&>(*row.control.Of(*this));
  const bool unreadable = IsDecryptError(deciphered);
  edit.SetText(unreadable ? std::string() : deciphered);
  edit.SetCueBanner(unreadable ? kUnreadablePasswordCue : L"");
  edit.SetHint(unreadable ? kUnreadablePasswordHint : std::string(row.hint));
}

// What nobody changed is stored as it was: nothing of it is converted.
template <typename Record>
std::optional<FieldProblem> Tform_MainForm::UnmappableText(unsigned codePage) const {
  std::optional<FieldProblem> problem;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    if (problem || !HoldsTypedText(shown.row)) return;
    Window& control = *shown.row.control.Of(*this);
    if (GivenOf<Record>().Untouched(control)) return;
    const ShownText form = shown.value.kind == store::ValueKind::Password ? ShownText::Hidden : ShownText::AsTyped;
    if (auto refusal = UnmappableTextRefusal(FieldSubject(FieldNameOf(shown.row)), control.WideText(), codePage, form))
      problem = FieldProblem{&control, std::move(*refusal)};
  });
  return problem;
}

std::optional<FieldProblem> Tform_MainForm::UnmappableSettingsText(unsigned codePage) const {
  return UnmappableText<store::GlobalSettings>(codePage);
}

std::optional<FieldProblem> Tform_MainForm::UnmappableListText(unsigned codePage) const {
  return UnmappableText<store::MailingList>(codePage);
}

template <typename Record>
std::optional<FieldProblem> Tform_MainForm::NumberProblem() const {
  std::optional<FieldProblem> problem;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    if (problem || shown.value.kind != store::ValueKind::Integer) return;
    Window& control = *shown.row.control.Of(*this);
    if (auto message = store::TypedValueProblem(shown.value, FieldSubject(FieldNameOf(shown.row)), control.Text()))
      problem = FieldProblem{&control, std::move(*message)};
  });
  return problem;
}

// A memo is stored as the comma text of its displayed lines, which may take more
// bytes than its text.
template <typename Record>
std::optional<FieldProblem> Tform_MainForm::TooLongValue(const Record& record,
                                                         const store::StoredValues& unchanged) const {
  for (const auto& rows : store::RowGroups<Record>()) {
    const auto tooLong = store::FirstTooLongValue(rows, record, unchanged);
    if (!tooLong) continue;
    const MainLayoutRow* row = RowShowing(tooLong->row->field);
    // A value no control shows is refused by the save itself.
    if (!row) return std::nullopt;
    return FieldProblem{row->control.Of(*this),
                        store::TooLongValueMessage(FieldSubject(FieldNameOf(*row)), tooLong->bytes)};
  }
  return std::nullopt;
}

Window& Tform_MainForm::ControlShowing(const FieldBinding& field) const {
  const MainLayoutRow* row = RowShowing(field);
  if (!row) throw std::logic_error("No control of the main window shows that field");
  return *row->control.Of(*this);
}

void Tform_MainForm::ShowFieldProblem(const FieldProblem& problem) {
  dialogs_->ShowMessage(problem.message);
  for (HWND window = GetParent(problem.field->Handle()); window; window = GetParent(window)) {
    if (auto* page = dynamic_cast<Page*>(Window::FromHandle(window))) page->Select();
  }
  problem.field->Focus();
  if (auto* edit = dynamic_cast<Edit*>(problem.field)) edit->SelectAll();
  if (auto* memo = dynamic_cast<Memo*>(problem.field)) memo->SelectAll();
}

template void Tform_MainForm::ShowRecord(const store::GlobalSettings&, const store::StoredValues&);
template void Tform_MainForm::ShowRecord(const store::MailingList&, const store::StoredValues&);
template void Tform_MainForm::TakeRecord(store::GlobalSettings&) const;
template void Tform_MainForm::TakeRecord(store::MailingList&) const;
template std::optional<FieldProblem> Tform_MainForm::NumberProblem<store::GlobalSettings>() const;
template std::optional<FieldProblem> Tform_MainForm::NumberProblem<store::MailingList>() const;
template std::optional<FieldProblem> Tform_MainForm::TooLongValue(const store::GlobalSettings&,
                                                                  const store::StoredValues&) const;
template std::optional<FieldProblem> Tform_MainForm::TooLongValue(const store::MailingList&,
                                                                  const store::StoredValues&) const;

}  // namespace tarq::ui
