// Standard output of the console tool, written through the system's file calls so
// that every failed write is seen: a full disk, a lost share or a closed pipe must
// not end in a cut-off file and exit code 0. Lines end in CR LF, as Windows tools
// write them.
#pragma once

#include <windows.h>

#include <streambuf>
#include <string>

namespace tarq::console {

class HandleOutput : public std::streambuf {
 public:
  explicit HandleOutput(HANDLE handle);
  ~HandleOutput() override;
  HandleOutput(const HandleOutput&) = delete;
  HandleOutput& operator=(const HandleOutput&) = delete;

  // The system's error code of the first write that failed; 0 while all went
  // through. After a failure nothing more is written.
  DWORD Failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool Put(char c);
  bool Flush();

  HANDLE handle_;
  std::string buffer_;
  DWORD failure_ = 0;
};

}  // namespace tarq::console
