// Standard output and standard error of the console tool, written through the
// system's calls so that every failed write is seen: a full disk, a lost share or a
// closed pipe must not end in a cut-off file and exit code 0. Lines end in CR LF,
// as Windows tools write them.
//
// The commands write ANSI texts (or UTF-8 ones, declared as such). A console is
// given them through the wide console calls, so that "josé" shows as typed whatever
// the console's own code page; redirected output gets the bytes as they are, or
// ANSI texts converted to UTF-8 when the command was asked to (--encoding utf8).
#pragma once

#include <windows.h>

#include <streambuf>
#include <string>
#include <string_view>

#include "console/command.h"

namespace tarq::console {

class HandleOutput : public std::streambuf {
 public:
  explicit HandleOutput(HANDLE handle);
  ~HandleOutput() override;
  HandleOutput(const HandleOutput&) = delete;
  HandleOutput& operator=(const HandleOutput&) = delete;

  // What the text written from now on is; ANSI until told otherwise.
  void Carry(OutputText text);

  // The system's error code of the first write that failed; 0 while all went
  // through. After a failure nothing more is written.
  DWORD Failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool Put(char c);
  // Writes the buffer up to its last line end, or all of it: text is converted a
  // line at a time, so that no character is split between two writes.
  bool Flush(bool all);
  bool Write(std::string_view bytes);
  bool WriteToConsole(const std::wstring& text);
  bool Failed(DWORD code);

  HANDLE handle_;
  bool console_;
  OutputText text_ = OutputText::Ansi;
  std::string buffer_;
  DWORD failure_ = 0;
};

// Standard input read from a console through the wide console calls, handed on as
// UTF-8: what a person types ("josé") arrives as typed whatever the console's code
// page (and whatever --encoding says, which is for files and pipes), and the address
// reader converts it to the ANSI code page as it does a UTF-8 file. Ctrl+Z at the
// start of a line ends the input, as it does for Windows tools.
class ConsoleInput : public std::streambuf {
 public:
  explicit ConsoleInput(HANDLE handle) : handle_(handle) {}

  static bool IsConsole(HANDLE handle);

 protected:
  int_type underflow() override;

 private:
  HANDLE handle_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace tarq::console
