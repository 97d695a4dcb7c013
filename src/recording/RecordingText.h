#pragma once
// The text of a recording and of the files beside it as other programs write
// it: UTF-8 with or without a byte-order mark, UTF-16 or UTF-32 with one,
// Windows-1252 from older programs, and LF, CR LF or CR alone as line ends.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/FileIO.h"

namespace qen
{

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };
const char* TextEncodingName(TextEncoding encoding);

// The encoding a byte-order mark at the start of bytes names (UTF-8 without
// one), and the length of that mark.
TextEncoding DetectByteOrderMark(std::string_view bytes, size_t& markLength);

bool IsValidUtf8(std::string_view text);
// Windows-1252 bytes as UTF-8 text.
std::string Windows1252ToUtf8(std::string_view bytes);

// bytes as UTF-8 text without a byte-order mark. With windows1252Fallback,
// text that has no byte-order mark and is not valid UTF-8 is read as
// Windows-1252. An incomplete last code unit (a file cut short) is dropped.
std::string DecodeText(std::string_view bytes, bool windows1252Fallback,
                       TextEncoding* found = nullptr);

// Reads at most maxBytes of the file name and decodes them (DecodeText).
FileStatus ReadDecodedText(const std::string& name, std::string& text, bool windows1252Fallback,
                           size_t maxBytes = std::numeric_limits<size_t>::max(),
                           TextEncoding* found = nullptr);

// Calls fn(lineNumber, line) for every line of text: LF, CR LF and CR alone
// end a line and are not part of it. Line numbers start at 1. fn returns
// false to stop.
template <typename Fn> void ForEachTextLine(std::string_view text, Fn&& fn)
{
    int64_t lineNo = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* e = p;
        while (e < end && *e != '\n' && *e != '\r')
            ++e;
        ++lineNo;
        if (!fn(lineNo, std::string_view(p, static_cast<size_t>(e - p))))
            return;
        if (e < end && *e == '\r' && e + 1 < end && e[1] == '\n')
            ++e;
        p = e + 1;
    }
}

} // namespace qen
