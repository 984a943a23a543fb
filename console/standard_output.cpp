#include "standard_output.h"

namespace tarq::console {
namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

}  // namespace

HandleOutput::HandleOutput(HANDLE handle) : handle_(handle) { buffer_.reserve(kBufferBytes + 2); }

HandleOutput::~HandleOutput() { Flush(); }

bool HandleOutput::Put(char c) {
  if (failure_ != 0) return false;
  if (c == '\n') buffer_.push_back('\r');
  buffer_.push_back(c);
  return buffer_.size() < kBufferBytes || Flush();
}

HandleOutput::int_type HandleOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return Flush() ? traits_type::not_eof(c) : traits_type::eof();
  return Put(traits_type::to_char_type(c)) ? c : traits_type::eof();
}

std::streamsize HandleOutput::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i)
    if (!Put(text[i])) return i;
  return count;
}

int HandleOutput::sync() { return Flush() ? 0 : -1; }

bool HandleOutput::Flush() {
  if (failure_ != 0) return false;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(buffer_.size() - done);
    if (!WriteFile(handle_, buffer_.data() + done, piece, &written, nullptr)) {
      failure_ = GetLastError();
      if (failure_ == 0) failure_ = ERROR_WRITE_FAULT;
      return false;
    }
    // A write that takes less than it was given without failing has run out of room.
    if (written == 0) {
      failure_ = ERROR_DISK_FULL;
      return false;
    }
    done += written;
  }
  buffer_.clear();
  return true;
}

}  // namespace tarq::console
