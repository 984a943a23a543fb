// The main window's one binding of its controls to the fields of the two records:
// each row of the layout that `shows` a field fills its control from the record and
// takes it back, and the checks of OK and Save go over the same rows, in the order of
// the pages. A labelled edit shows a text, a number or a password; a check box a
// flag; a list box or a memo a list of texts (a memo as its lines). The row's member
// gives the control as its own kind, and the row's field the field as its own type.
#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "common/TarqCommon.h"
#include "common/windows_text.h"
#include "interface/unit_Interface_Main.h"
#include "store/records.h"
#include "store/value_table.h"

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

template <typename... Binds>
struct Overloaded : Binds... {
  using Binds::operator()...;
};

// Calls bind(control, field) with the row's control as its own kind and the field as
// its own member pointer; a row whose control cannot show its field is a fault of
// the layout table.
template <typename Record, typename Controls, typename Binding>
void BindField(const Controls& controls, const Shown<Record>& shown, Binding&& bind) {
  std::visit(
      [&](auto field) {
        shown.row.control.Visit(controls, [&](auto& control) {
          if constexpr (std::is_invocable_v<Binding&, decltype(control), decltype(field)>)
            bind(control, field);
          else
            throw std::logic_error("Layout: " + std::string(shown.row.control.Name()) + " cannot show its field");
        });
      },
      shown.field);
}

// How a message names a field: by the caption of its label or page.
std::string FieldSubject(std::string_view fieldName) { return "The field \"" + std::string(fieldName) + "\""; }

// A stored password this program cannot decipher shows as an empty field that says
// why.
void ShowStoredPassword(LabelledEdit& edit, const MainLayoutRow& row, const std::string& deciphered) {
  const bool unreadable = IsDecryptError(deciphered);
  edit.SetText(unreadable ? std::string() : deciphered);
  edit.SetCueBanner(unreadable ? kUnreadablePasswordCue : L"");
  edit.SetHint(unreadable ? kUnreadablePasswordHint : std::string(row.hint));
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
  using Items = std::vector<std::string> Record::*;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    BindField(static_cast<const MainControls&>(*this), shown,
         Overloaded{
             [&](LabelledEdit& edit, std::string Record::*text) {
               if (shown.value.kind != store::ValueKind::Password) {
                 edit.ShowText(record.*text);
                 return;
               }
               ShowStoredPassword(edit, shown.row, record.*text);
               GivenOf<Record>().Give(edit, shown.value.name, stored);
             },
             [&](CheckBox& box, bool Record::*flag) { box.SetChecked(record.*flag); },
             [&](Memo& memo, Items items) {
               memo.SetLines(record.*items);
               GivenOf<Record>().Give(memo, shown.value.name, stored);
             },
             [&](TextListBox& box, Items items) { box.SetItems(record.*items); },
         });
  });
}

template <typename Record>
void Tform_MainForm::TakeRecord(Record& record) const {
  using Items = std::vector<std::string> Record::*;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    BindField(static_cast<const MainControls&>(*this), shown,
         Overloaded{
             [&](const LabelledEdit& edit, std::string Record::*text) { record.*text = edit.Text(); },
             [&](const CheckBox& box, bool Record::*flag) { record.*flag = box.Checked(); },
             // A changed memo's lines as it displays them: a line wider than the memo
             // is several. One that nobody changed keeps the entries it was given.
             [&](const Memo& memo, Items items) {
               if (!GivenOf<Record>().Untouched(memo)) record.*items = memo.Lines();
             },
             [&](const TextListBox& box, Items items) { record.*items = box.Items(); },
         });
  });
}

// What nobody changed is stored as it was: nothing of it is converted.
template <typename Record>
std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::UnmappableText() const {
  std::optional<FieldProblem> problem;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    if (problem || !(shown.row.control.template Is<LabelledEdit>() || shown.row.control.template Is<Memo>())) return;
    const Window& control = *shown.row.control.Of(*this);
    if (GivenOf<Record>().Untouched(control)) return;
    const ShownText form = shown.value.kind == store::ValueKind::Password ? ShownText::Hidden : ShownText::AsTyped;
    if (auto refusal =
            UnmappableTextRefusal(FieldSubject(FieldNameOf(shown.row)), control.WideText(), codePage_, form))
      problem = FieldProblem{&shown.row, std::move(*refusal)};
  });
  return problem;
}

template <typename Record>
std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::NumberProblem() const {
  std::optional<FieldProblem> problem;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    if (problem || shown.value.kind != store::ValueKind::Integer) return;
    const Window& control = *shown.row.control.Of(*this);
    if (auto message = store::TypedValueProblem(shown.value, FieldSubject(FieldNameOf(shown.row)), control.Text()))
      problem = FieldProblem{&shown.row, std::move(*message)};
  });
  return problem;
}

// A memo is stored as the comma text of its displayed lines, in the ANSI code page:
// every character of its text but the blanks and line breaks stands there at least
// once, so those characters alone give the fewest bytes the value can take.
template <typename Record>
std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::MemoTooLongByItsText() const {
  std::optional<FieldProblem> problem;
  ForEachShown<Record>([&](const Shown<Record>& shown) {
    if (problem || !shown.row.control.template Is<Memo>()) return;
    const Window& memo = *shown.row.control.Of(*this);
    if (GivenOf<Record>().Untouched(memo)) return;
    const std::string text = AnsiFromWide(memo.WideText());
    const std::size_t fewest =
        1 + static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
          return c != ' ' && c != '\t' && c != '\r' && c != '\n';
        }));
    if (fewest > store::kMaxTextValueBytes)
      problem = FieldProblem{&shown.row, store::TooLongValueMessage(FieldSubject(FieldNameOf(shown.row)), fewest,
                                                                    store::ByteCount::AtLeast)};
  });
  return problem;
}

// A memo is stored as the comma text of its displayed lines, which may take more
// bytes than its text.
template <typename Record>
std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::TooLongValue(const Record& record,
                                                                         const store::StoredValues& unchanged) const {
  for (const auto& rows : store::RowGroups<Record>()) {
    const auto tooLong = store::FirstTooLongValue(rows, record, unchanged);
    if (!tooLong) continue;
    const MainLayoutRow* row = RowShowing(tooLong->row->field);
    // A value no control shows is refused by the save itself.
    if (!row) return std::nullopt;
    return FieldProblem{row, store::TooLongValueMessage(FieldSubject(FieldNameOf(*row)), tooLong->bytes)};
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
  // The pages that hold the field, outermost last, each shown in its page control.
  for (const MainLayoutRow* around = LayoutRowOf(problem.row->parent); around; around = LayoutRowOf(around->parent))
    around->control.Visit(*this, [](auto& parent) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(parent)>, Page>) parent.Select();
    });
  problem.row->control.Visit(*this, [](auto& field) {
    field.Focus();
    if constexpr (requires { field.SelectAll(); }) field.SelectAll();
  });
}

template void Tform_MainForm::ShowRecord(const store::GlobalSettings&, const store::StoredValues&);
template void Tform_MainForm::ShowRecord(const store::MailingList&, const store::StoredValues&);
template void Tform_MainForm::TakeRecord(store::GlobalSettings&) const;
template void Tform_MainForm::TakeRecord(store::MailingList&) const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::UnmappableText<store::GlobalSettings>() const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::UnmappableText<store::MailingList>() const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::NumberProblem<store::GlobalSettings>() const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::NumberProblem<store::MailingList>() const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::MemoTooLongByItsText<store::GlobalSettings>()
    const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::MemoTooLongByItsText<store::MailingList>() const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::TooLongValue(const store::GlobalSettings&,
                                                                                  const store::StoredValues&) const;
template std::optional<Tform_MainForm::FieldProblem> Tform_MainForm::TooLongValue(const store::MailingList&,
                                                                                  const store::StoredValues&) const;

}  // namespace tarq::ui
