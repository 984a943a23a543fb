// Output gathered into big pieces, so that a million lines go out in a few writes.
// No Windows.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tarq::console {

class PieceWriter {
 public:
  explicit PieceWriter(std::ostream& out) : out_(out) { piece_.reserve(kPieceBytes + 256); }
  ~PieceWriter() { Flush(); }
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  void Write(std::string_view text) {
    piece_.append(text);
    if (piece_.size() >= kPieceBytes) Flush();
  }

  void Line(std::string_view prefix, std::string_view text) {
    piece_.append(prefix).append(text).push_back('\n');
    if (piece_.size() >= kPieceBytes) Flush();
  }

  void Flush() {
    out_.write(piece_.data(), static_cast<std::streamsize>(piece_.size()));
    piece_.clear();
  }

 private:
  static constexpr std::size_t kPieceBytes = 1024 * 1024;

  std::ostream& out_;
  std::string piece_;
};

}  // namespace tarq::console
