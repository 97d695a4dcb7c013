/*
 * Turns the bytes of a text file into UTF-8. A byte-order mark chooses the UTF-16 or UTF-32
 * decoder, and unmarked text stays as it is or, with the fallback and invalid UTF-8, is mapped
 * from Windows-1252. Every decoder encodes through AppendUtf8, so a bad code point becomes U+FFFD
 * rather than an error. ReadDecodedText reads the file, bounded by maxBytes, and skips DecodeText
 * when UTF-8 needs no checking.
 */
#include "recording/RecordingText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qen
{

namespace
{

// Code points above U+10FFFF and surrogates become U+FFFD first. The byte count follows the
// thresholds: U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// n drops a trailing odd byte, and unit puts the high byte first or second according to bigEndian.
std::string FromUtf16(std::string_view b, bool bigEndian)
{
    std::string out;
    out.reserve(b.size() / 2);
    auto unit = [&](size_t i) {
        const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        return static_cast<uint32_t>(hi << 8 | lo);
    };
    const size_t n = b.size() & ~size_t{1};
    for (size_t i = 0; i < n; i += 2) {
        const uint32_t u = unit(i);
        // A pair needs a complete next unit: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const uint32_t v = unit(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u); // a lone surrogate becomes U+FFFD
    }
    return out;
}

// n drops one to three trailing bytes; an out-of-range value becomes U+FFFD in AppendUtf8.
std::string FromUtf32(std::string_view b, bool bigEndian)
{
    std::string out;
    out.reserve(b.size() / 4);
    const size_t n = b.size() & ~size_t{3};
    for (size_t i = 0; i < n; i += 4) {
        uint32_t cp = 0;
        for (int k = 0; k < 4; ++k) {
            const auto byte = static_cast<unsigned char>(b[i + size_t(bigEndian ? k : 3 - k)]);
            cp = cp << 8 | byte;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Code points of 0x80..0x9F; the five unassigned bytes keep their C1 code.
constexpr uint16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// A value outside the enum gives an empty name.
const char* TextEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16LE:
        return "UTF-16 LE";
    case TextEncoding::Utf16BE:
        return "UTF-16 BE";
    case TextEncoding::Utf32LE:
        return "UTF-32 LE";
    case TextEncoding::Utf32BE:
        return "UTF-32 BE";
    case TextEncoding::Windows1252:
        return "Windows-1252";
    }
    return "";
}

// The UTF-32 LE mark begins with the UTF-16 LE mark, so it must be tested first.
TextEncoding DetectByteOrderMark(std::string_view b, size_t& markLength)
{
    auto starts = [&](std::string_view mark) { return b.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    if (starts("\xFF\xFE\0\0"sv)) {
        markLength = 4;
        return TextEncoding::Utf32LE;
    }
    if (starts("\0\0\xFE\xFF"sv)) {
        markLength = 4;
        return TextEncoding::Utf32BE;
    }
    if (starts("\xFF\xFE"sv)) {
        markLength = 2;
        return TextEncoding::Utf16LE;
    }
    if (starts("\xFE\xFF"sv)) {
        markLength = 2;
        return TextEncoding::Utf16BE;
    }
    // Without a mark the text counts as UTF-8 with a mark length of 0.
    markLength = starts("\xEF\xBB\xBF"sv) ? 3 : 0;
    return TextEncoding::Utf8;
}

// Lead bytes 0x80..0xC1 and 0xF5..0xFF are rejected at once. Overlong three- and four-byte forms,
// surrogates and values beyond U+10FFFF fail after assembly. Empty text is valid.
bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + size_t(len) > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(len);
    }
    return true;
}

// Bytes below 0x80 are copied; 0x80..0x9F go through Cp1252High; 0xA0..0xFF equal their code
// point. The reserve allows for some bytes that grow to several.
std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            AppendUtf8(out, c < 0xA0 ? Cp1252High[c - 0x80] : c);
    }
    return out;
}

// found also reports Windows1252 when the fallback was used.
std::string DecodeText(std::string_view bytes, bool windows1252Fallback, TextEncoding* found)
{
    size_t mark = 0;
    TextEncoding enc = DetectByteOrderMark(bytes, mark);
    const std::string_view body = bytes.substr(mark);
    std::string out;
    switch (enc) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        out = FromUtf16(body, enc == TextEncoding::Utf16BE);
        break;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        out = FromUtf32(body, enc == TextEncoding::Utf32BE);
        break;
    default:
        // The fallback only applies without a mark, so text with a UTF-8 mark is kept as it is
        // even when invalid.
        if (mark == 0 && windows1252Fallback && !IsValidUtf8(body)) {
            enc = TextEncoding::Windows1252;
            out = Windows1252ToUtf8(body);
        } else {
            out.assign(body);
        }
        break;
    }
    if (found)
        *found = enc;
    return out;
}

// text is cleared first, so a failure leaves it empty.
FileStatus ReadDecodedText(const std::string& name, std::string& text, bool windows1252Fallback,
                           size_t maxBytes, TextEncoding* found)
{
    text.clear();
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return FileStatus::Failure("Cannot open the file " + name + ".");
    // Straight into the string; a file that has grown since is read on.
    std::string bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(name, ec);
    // When file_size fails, the buffer starts empty and the loop below reads the whole file.
    bytes.resize(ec ? 0 : static_cast<size_t>(std::min<uintmax_t>(size, maxBytes)));
    const size_t have = std::fread(bytes.data(), 1, bytes.size(), f);
    // A full first read means the file may have grown since its size was taken; a short one means
    // end of file or error.
    const bool more = have == bytes.size();
    bytes.resize(have);
    bool failed = std::ferror(f) != 0;
    char buf[4096];
    while (more && !failed && bytes.size() < maxBytes) {
        const size_t want = std::min(sizeof buf, maxBytes - bytes.size());
        const size_t got = std::fread(buf, 1, want, f);
        bytes.append(buf, got);
        if (got < want) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed)
        return FileStatus::Failure("Cannot read the file " + name + ".");
    size_t mark = 0;
    const TextEncoding enc = DetectByteOrderMark(bytes, mark);
    // UTF-8 without the fallback needs no check, so only the mark is cut off and the bytes are
    // moved into text.
    if (enc == TextEncoding::Utf8 && !windows1252Fallback) {
        // The usual case: no copy.
        bytes.erase(0, mark);
        text = std::move(bytes);
        if (found)
            *found = enc;
        return {};
    }
    // DecodeText looks for the mark again on the full bytes.
    text = DecodeText(bytes, windows1252Fallback, found);
    return {};
}

} // namespace qen
