/*
 * Stream buffers over Windows handles: one gives typed console text as UTF-8, the other gathers
 * output and writes it in big pieces. Output goes from overflow and xsputn through Put into
 * buffer_; Flush converts a piece as the target and text_ ask and hands it to a write loop. The
 * first failed write is kept in failure_, after which Put and Flush refuse further work, so a
 * broken target is not tried again.
 */
#include "console/standard_output.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "common/windows_text.h"


namespace tarq::console {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;
// The console takes wide text in pieces of this many characters at most.
constexpr std::size_t kConsolePiece = 16 * 1024;

}  // namespace

// GetConsoleMode fails for a file or a pipe, which tells them from a console.
bool ConsoleInput::IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

ConsoleInput::int_type ConsoleInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Keeps the end once met: without it a further read would wait for the user to type again.
  if (ended_) return traits_type::eof();
  wchar_t typed[4096];
  DWORD read = 0;
  // Ctrl+Z at the start of a line ends the input; the console reads a line at a time.
  if (!ReadConsoleW(handle_, typed, static_cast<DWORD>(std::size(typed)), &read, nullptr) || read == 0 ||
      typed[0] == L'\x1A') {
    ended_ = true;
    return traits_type::eof();
  }
  buffer_ = Utf8FromWide(std::wstring_view(typed, read));
  setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
  return traits_type::to_int_type(*gptr());
}

HandleOutput::HandleOutput(HANDLE handle) : handle_(handle), console_(ConsoleInput::IsConsole(handle)) {
  // Put adds at most CR and LF to a buffer still below the limit, so two spare bytes save a
  // reallocation.
  buffer_.reserve(kBufferBytes + 2);
}

HandleOutput::~HandleOutput() { Flush(true); }

void HandleOutput::Carry(OutputText text) {
  // What waits was put in under the old text kind and must be converted as such.
  Flush(true);
  text_ = text;
}

bool HandleOutput::Put(char c) {
  if (failure_ != 0) return false;
  // Callers pass a bare LF; a CR of their own before it would be doubled.
  if (c == '\n') buffer_.push_back('\r');
  buffer_.push_back(c);
  return buffer_.size() < kBufferBytes || Flush(false);
}

HandleOutput::int_type HandleOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return Flush(true) ? traits_type::not_eof(c) : traits_type::eof();
  return Put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

std::streamsize HandleOutput::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i)
    if (!Put(text[i])) return i;
  return count;
}

int HandleOutput::sync() { return Flush(true) ? 0 : -1; }

bool HandleOutput::Flush(bool all) {
  if (failure_ != 0) return false;
  const bool converts = console_ || text_ == OutputText::AnsiToUtf8;
  std::size_t end = buffer_.size();
  if (converts && !all) {
    std::size_t cut = buffer_.rfind('\n');
    // A line longer than the buffer (a JSON document) is cut after an ASCII byte,
    // which never belongs to a longer UTF-8 sequence.
    if (cut == std::string::npos && text_ == OutputText::Utf8) {
      cut = end;
      while (cut > 0 && static_cast<unsigned char>(buffer_[cut - 1]) >= 0x80) --cut;
      // Makes cut the index of the last byte to go, as rfind gives it. If the buffer ends with
      // "a", C5, 81 at 10 to 12, the loop stops at 11, cut becomes 10 and end 11, so C5 81 wait
      // for the next flush.
      cut = cut > 0 ? cut - 1 : std::string::npos;
    }
    if (cut != std::string::npos) end = cut + 1;
  }
  const std::string_view piece(buffer_.data(), end);
  bool written = true;
  if (console_) {
    written = WriteToConsole(text_ == OutputText::Utf8 ? WideFromUtf8(piece) : WideFromAnsi(piece));
  } else if (text_ == OutputText::AnsiToUtf8) {
    written = Write(Utf8FromAnsi(piece));
  } else {
    written = Write(piece);
  }
  // Dropped even when the write failed, since failure_ rules out another try.
  buffer_.erase(0, end);
  return written;
}

bool HandleOutput::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(bytes.size() - done);
    if (!WriteFile(handle_, bytes.data() + done, piece, &written, nullptr)) return Failed(GetLastError());
    // A write that takes less than it was given without failing has run out of room.
    if (written == 0) return Failed(ERROR_DISK_FULL);
    done += written;
  }
  return true;
}

bool HandleOutput::WriteToConsole(const std::wstring& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min(text.size() - done, kConsolePiece));
    if (!WriteConsoleW(handle_, text.data() + done, piece, &written, nullptr)) return Failed(GetLastError());
    if (written == 0) return Failed(ERROR_WRITE_FAULT);
    done += written;
  }
  return true;
}

bool HandleOutput::Failed(DWORD code) {
  // A failure_ of 0 means none so far, so a zero code is replaced to make the refusal stick.
  failure_ = code != 0 ? code : ERROR_WRITE_FAULT;
  return false;
}

}  // namespace tarq::console
