// Window-level benchmark of big mailing lists: Select list (reset, then LoadList into
// the real member box, shown and painted), SaveList from the window, Delete members
// with every second one of the first 100,000 selected, finding the last member from
// the first (a text, a pattern) and a screen reader's questions to the member box,
// for lists of 100,000 and 1,000,000 members; beside them the floors of the same work
// done the plainest way (read the file's bytes and split them into lines; write the
// same bytes to a new file, also with the flush the store does); Save of a memo too
// long for the registry; and the peak memory of a window that shows the big list.
//
//   list_window_bench            runs everything and prints the figures and ratios
//   list_window_bench --peak     (run by the above) starts a window, selects the big
//                                list and prints its memory above the start-up baseline
//
// It works in a folder below the temporary directory and on the list keys
// "bench-<count>", and removes both at the end; it sets the "Lists" value, so it
// runs in a Wine prefix of its own (./bench).
#include <windows.h>
#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/bench_support.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/list_box_accessible.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/registry.h"
#include "tests/support/main_form_probe.h"
#include "tests/support/numbered_members.h"

namespace {

using namespace tarq::ui;
using namespace tarq::bench;
using tarq::test::MainFormProbe;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr std::size_t kCounts[] = {100000, 1000000};
constexpr int kDeleteSpan = 100000;  // every second one of these is deleted

std::string ListName(std::size_t count) { return "bench-" + std::to_string(count); }

std::string WorkFolder() { return TempWorkFolder("tarq-window-bench"); }

std::string ListsFolder() { return WorkFolder() + "Lists\\"; }

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

template <typename Prepare, typename Work>
double BestSeconds(Prepare prepare, Work work) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    const auto start = Clock::now();
    work();
    best = std::min(best, Seconds(start));
  }
  return best;
}

// Answers Yes to every confirmation and the find box with the text it is given; the
// benchmark asks nothing else.
class YesDialogs : public Dialogs {
 public:
  std::optional<std::string> InputBox(std::string_view, std::string_view) override { return findText; }
  std::optional<std::string> findText;
  bool messageExpected = false;
  std::string message;
  void ShowMessage(std::string_view text) override {
    if (messageExpected)
      message = text;
    else
      std::printf("unexpected message: %.*s\n", int(text.size()), text.data());
  }
  bool Confirm(std::string_view) override { return true; }
  std::optional<std::string> BrowseForFolder(std::string_view, std::string_view) override { return std::nullopt; }
};

// The main window over the benchmark's folder, on the Members page of the lists.
std::unique_ptr<MainFormProbe> OpenWindow(YesDialogs& dialogs) {
  Application::Instance().SetTitle(tarq::kInterfaceTitle);
  MainFormOptions options;
  options.applicationDirectory = WorkFolder();
  options.dialogs = &dialogs;
  auto form = std::make_unique<MainFormProbe>(std::move(options));
  form->Window().Show();
  form->pc_Main->ChangePage(1);
  form->pc_List->ChangePage(2);
  Application::Instance().ProcessMessages();
  return form;
}

int IndexOf(const MainFormProbe& form, const std::string& name) {
  const auto names = form.lb_Lists->Items();
  return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Select list as the keyboard runs it, then the member box painted.
void SelectList(MainFormProbe& form, int index) {
  form.lb_Lists->SelectByKeyboard(index);
  UpdateWindow(form.lb_Members->Handle());
  Application::Instance().ProcessMessages();
}

// A key pressed in the box with Ctrl held, as the box gets it from the keyboard.
void PressWithControl(HWND box, WORD key) {
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  const BYTE control = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys.data());
  SendMessageA(box, WM_KEYDOWN, key, 1);
  keys[VK_CONTROL] = control;
  SetKeyboardState(keys.data());
}

struct Timing {
  double select = 0;
  double readFloor = 0;
  double save = 0;
  double saveRecorded = 0;
  double writeFloor = 0;
  double writeFlushFloor = 0;
  double deleteHalf = 0;
  double keystroke = 0;
  double findText = 0;
  double findPattern = 0;
  double screenReader = 0;
};

// A screen reader's first questions to the member box: its object, how many entries
// it has, and the last one's name.
void AskAsAScreenReader(HWND box, long count) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), kAccessibleInterface,
                                        reinterpret_cast<void**>(&object))))
    std::printf("the member box gave no accessible object\n");
  if (!object) return;
  long children = 0;
  object->get_accChildCount(&children);
  VARIANT last;
  VariantInit(&last);
  last.vt = VT_I4;
  last.lVal = count;
  BSTR name = nullptr;
  object->get_accName(last, &name);
  if (children != count || !name) std::printf("the member box answered %ld entries\n", children);
  SysFreeString(name);
  object->Release();
}

Timing Measure(MainFormProbe& form, YesDialogs& dialogs, std::size_t count) {
  const std::string name = ListName(count);
  const int index = IndexOf(form, name);
  Timing timing;
  SelectList(form, index);
  const std::string path = form.MembersFile();
  const std::string bytes = FileBytes(path);
  const std::string copy = WorkFolder() + "floor copy.txt";
  std::size_t lines = 0;

  timing.readFloor = BestSeconds([] {}, [&] { lines = ReadAndSplit(path); });
  timing.select = BestSeconds([] {}, [&] { SelectList(form, index); });
  timing.writeFloor = BestSeconds([] {}, [&] { WriteBytes(copy, bytes, false); });
  timing.writeFlushFloor = BestSeconds([] {}, [&] { WriteBytes(copy, bytes, true); });
  form.b_EditList->Click();
  timing.save = BestSeconds([] {}, [&] { form.SaveList(false); });
  // As the window's Save does it: the list's key and replaced member file go to the
  // configuration history first (the replaced file by the swap itself, not a copy).
  timing.saveRecorded = BestSeconds([] {}, [&] { form.SaveList(true); });
  form.b_Cancel->Click();  // Discard
  DeleteFileA(copy.c_str());

  const HWND box = form.lb_Members->Handle();
  // One typed letter that no member begins with, the caret on the first member: the
  // search reads every entry once, the worst a keystroke can cost.
  form.b_EditList->Click();
  timing.keystroke = BestSeconds([&] { SendMessageA(box, LB_SETCARETINDEX, 0, FALSE); },
                                 [&] { SendMessageA(box, WM_CHAR, 'x', 1); });
  // Ctrl+F with a text only the last member holds, and with a pattern only it
  // matches, the caret on the first member: the search reads every entry once.
  const std::string last = form.lb_Members->Item(static_cast<int>(count) - 1);
  const auto find = [&](const std::string& text) {
    dialogs.findText = text;
    return BestSeconds([&] { SendMessageA(box, LB_SETCARETINDEX, 0, FALSE); }, [&] { PressWithControl(box, 'F'); });
  };
  const std::size_t at = last.find('@');
  timing.findText = find(last.substr(0, at + 1));
  // "*000000?example.org" for the millionth: its last six digits, any "@", its domain.
  std::string pattern(1, '*');
  pattern.append(last, at - 6, 6).append(1, '?').append(last, at + 1);
  timing.findPattern = find(pattern);
  if (form.lb_Members->SelectedIndices() != std::vector<int>{static_cast<int>(count) - 1})
    std::printf("the find did not select the last member\n");
  dialogs.findText.reset();
  form.b_Cancel->Click();  // Discard
  timing.screenReader = BestSeconds([] {}, [&] { AskAsAScreenReader(box, static_cast<long>(count)); });

  timing.deleteHalf = BestSeconds(
      [&] {
        SelectList(form, index);
        form.b_EditList->Click();
        SendMessageA(box, WM_SETREDRAW, FALSE, 0);
        for (int i = 0; i < kDeleteSpan; i += 2) SendMessageA(box, LB_SETSEL, TRUE, i);
        SendMessageA(box, WM_SETREDRAW, TRUE, 0);
        form.lb_Members->SetSelectedByPerson(0, true);  // as a Ctrl+click on the first, already selected
      },
      [&] {
        form.b_Delete->Click();
        UpdateWindow(box);
        Application::Instance().ProcessMessages();
      });
  const int left = form.lb_Members->Count();
  form.b_Cancel->Click();  // Discard

  std::printf("%zu members (%zu lines, %.1f MB):\n", count, lines, Megabytes(bytes.size()));
  std::printf("  Select list     %8.1f ms   floor (read + split)   %8.1f ms   ratio %.2f\n", timing.select * 1e3,
              timing.readFloor * 1e3, timing.select / timing.readFloor);
  std::printf("  SaveList        %8.1f ms   floor (write)          %8.1f ms   ratio %.2f\n", timing.save * 1e3,
              timing.writeFloor * 1e3, timing.save / timing.writeFloor);
  std::printf("                                 floor (write + flush)  %8.1f ms   ratio %.2f\n",
              timing.writeFlushFloor * 1e3, timing.save / timing.writeFlushFloor);
  std::printf("  Save, recorded  %8.1f ms   in the configuration history: %.2fx SaveList alone\n",
              timing.saveRecorded * 1e3, timing.saveRecorded / timing.save);
  std::printf("  Delete members  %8.1f ms   (%d of the first %d selected, %d left)   ratio to Select list %.2f\n",
              timing.deleteHalf * 1e3, kDeleteSpan / 2, kDeleteSpan, left, timing.deleteHalf / timing.select);
  std::printf("  Typed letter    %8.1f ms   (no member begins with it: all %zu read from the caret)\n",
              timing.keystroke * 1e3, count);
  std::printf("  Find a text     %8.1f ms   (only the last member holds it: all %zu read from the caret)\n",
              timing.findText * 1e3, count);
  std::printf("  Find a pattern  %8.1f ms   (with * and ?, only the last member matches)\n", timing.findPattern * 1e3);
  std::printf("  Screen reader   %8.3f ms   (the member box's object, its count and the last member's name)\n",
              timing.screenReader * 1e3);
  return timing;
}

// A text too long for a registry value in the signature memo, of about twice and
// four times the most a value holds, in lines wider than the memo: Save refuses it,
// from the moment it is pressed to the message. Beside it, how long the memo took the
// text (WM_SETTEXT, as a paste gives it).
void MeasureTooLongMemo(MainFormProbe& form, YesDialogs& dialogs) {
  SelectList(form, IndexOf(form, ListName(kCounts[0])));
  form.pc_List->ChangePage(4);
  std::printf("a memo too long for the registry, refused at Save:\n");
  for (const std::size_t megabytes : {2, 4}) {
    std::wstring text;
    for (int word = 0; text.size() < megabytes * tarq::store::kMaxTextValueBytes; ++word)
      text += L"w" + std::to_wstring(word) + (word % 12 == 11 ? L"\r\n" : L" ");
    form.b_EditList->Click();
    const auto set = Clock::now();
    SetWindowTextW(form.m_Signature->Handle(), text.c_str());
    const double taken = Seconds(set);
    dialogs.messageExpected = true;
    dialogs.message.clear();
    const auto save = Clock::now();
    form.b_OK->Click();
    const double refused = Seconds(save);
    dialogs.messageExpected = false;
    if (dialogs.message.find("too long") == std::string::npos) std::printf("  the text was not refused\n");
    form.b_Cancel->Click();  // Discard
    std::printf("  %zu MB of text   refused in %8.1f ms   (the memo took the text in %.1f ms)\n", megabytes,
                refused * 1e3, taken * 1e3);
  }
  form.m_Signature->SetText("");
}

// Run in a fresh process, so that no earlier work has raised the peaks.
int MeasurePeak() {
  YesDialogs dialogs;
  auto form = OpenWindow(dialogs);
  const PROCESS_MEMORY_COUNTERS baseline = MemoryCounters();
  const std::string name = ListName(kCounts[1]);
  SelectList(*form, IndexOf(*form, name));
  const PROCESS_MEMORY_COUNTERS loaded = MemoryCounters();

  WIN32_FILE_ATTRIBUTE_DATA file{};
  GetFileAttributesExA(form->MembersFile().c_str(), GetFileExInfoStandard, &file);
  const double fileMb = Megabytes((std::uint64_t{file.nFileSizeHigh} << 32) | file.nFileSizeLow);
  const double peakWorkingSet = Megabytes(loaded.PeakWorkingSetSize - baseline.PeakWorkingSetSize);
  const double peakPrivate = Megabytes(loaded.PeakPagefileUsage - baseline.PeakPagefileUsage);
  std::printf("memory, window showing %d members, member file %.1f MB:\n", form->lb_Members->Count(), fileMb);
  std::printf("  peak working set  +%.1f MB = %.2fx the file\n", peakWorkingSet, peakWorkingSet / fileMb);
  std::printf("  peak private      +%.1f MB = %.2fx the file\n", peakPrivate, peakPrivate / fileMb);
  return 0;
}

void RemoveWork() {
  // The lists, the archive and the configuration history the window made.
  RemoveFolder(WorkFolder());
  for (std::size_t count : kCounts)
    if (tarq::store::DeleteListKey(ListName(count)) == tarq::store::KeyRemoval::Stays)
      std::printf("the key of %s stays\n", ListName(count).c_str());
  // "Lists" names no list that is gone: a later run of the console tool reads every list.
  tarq::store::GlobalSettings settings;
  tarq::store::ReadSettings(settings, tarq::store::ReadPolicy::Lenient);
  std::vector<std::string> names;
  for (const std::string& name : settings.lists)
    if (std::none_of(std::begin(kCounts), std::end(kCounts), [&](std::size_t count) { return name == ListName(count); }))
      names.push_back(name);
  tarq::store::SaveListNames(names, tarq::store::SavePolicy::StepOfAChange);
}

// The two lists, stored as the window would store them, and listed.
void PrepareLists() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  CreateDirectoryA(ListsFolder().c_str(), nullptr);
  std::vector<std::string> names;
  for (std::size_t count : kCounts) {
    tarq::store::MailingList list;
    list.members = tarq::test::NumberedMembers(count, "member", "example.org");
    tarq::store::SaveList(ListName(count), list, ListsFolder(), tarq::store::SavePolicy::OnItsOwn);
    names.push_back(ListName(count));
  }
  tarq::store::SaveListNames(names, tarq::store::SavePolicy::OnItsOwn);
}

}  // namespace

int main(int argc, char** argv) {
  // Each figure shows as soon as it is measured, also when a later step fails.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc == 2 && std::strcmp(argv[1], "--peak") == 0) return MeasurePeak();

  std::printf("list window benchmark (%s build), best of %d rounds\n", BENCH_BUILD_TYPE, kRounds);
  PrepareLists();
  Timing small;
  Timing big;
  {
    YesDialogs dialogs;
    auto form = OpenWindow(dialogs);
    small = Measure(*form, dialogs, kCounts[0]);
    big = Measure(*form, dialogs, kCounts[1]);
    MeasureTooLongMemo(*form, dialogs);
  }
  std::printf("1,000,000 / 100,000:  Select list %.1fx (floor %.1fx)   SaveList %.1fx (floor %.1fx)   "
              "Delete members %.1fx   Typed letter %.1fx   Find a text %.1fx\n",
              big.select / small.select, big.readFloor / small.readFloor, big.save / small.save,
              big.writeFloor / small.writeFloor, big.deleteHalf / small.deleteHalf, big.keystroke / small.keystroke,
              big.findText / small.findText);
  std::printf("Find at 1,000,000 members: %.1f ms (text), %.1f ms (pattern); target 50 ms\n", big.findText * 1e3,
              big.findPattern * 1e3);
  RunPeakProcess("--peak");
  RemoveWork();
  return 0;
}
