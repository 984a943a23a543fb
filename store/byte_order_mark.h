// The byte-order marks with which Windows tools begin a Unicode text file: UTF-8
// (EF BB BF), UTF-16LE (FF FE: Notepad's "Unicode", Windows PowerShell 5.1's ">")
// and UTF-16BE (FE FF). The console tool's inputs may start with one; a member file
// must not, since the service reads member files as ANSI text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarq::store {

enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE };

// Enough bytes from the start of a text to tell whether it starts with a mark.
inline constexpr std::size_t kLongestByteOrderMark = 3;

// The mark the bytes start with; None also when they hold only the start of one.
ByteOrderMark ByteOrderMarkOf(std::string_view bytes);

// The mark's length in bytes; 0 for None.
std::size_t ByteOrderMarkBytes(ByteOrderMark mark);

}  // namespace tarq::store
