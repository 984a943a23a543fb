/*
 * Tells which Unicode byte-order mark a text begins with by comparing its first bytes with three
 * constants, whose sizes also give the length of each mark.
 */
#include "store/byte_order_mark.h"

namespace tarq::store {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

// substr stops at the end of the text, so a text shorter than the mark compares unequal: the two
// bytes EF BB alone are no UTF-8 mark.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

ByteOrderMark ByteOrderMarkOf(std::string_view bytes) {
  if (StartsWith(bytes, kUtf8Mark)) return ByteOrderMark::Utf8;
  if (StartsWith(bytes, kUtf16LEMark)) return ByteOrderMark::Utf16LE;
  if (StartsWith(bytes, kUtf16BEMark)) return ByteOrderMark::Utf16BE;
  return ByteOrderMark::None;
}

std::size_t ByteOrderMarkBytes(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::Utf8:
      return kUtf8Mark.size();
    case ByteOrderMark::Utf16LE:
      return kUtf16LEMark.size();
    case ByteOrderMark::Utf16BE:
      return kUtf16BEMark.size();
    case ByteOrderMark::None:
      break;
  }
  return 0;
}

}  // namespace tarq::store
