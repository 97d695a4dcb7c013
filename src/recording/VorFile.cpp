#include "recording/VorFile.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "model/Readings.h"

namespace qen
{

namespace fs = std::filesystem;

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string BaseName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A number with "." or ","; false when it is neither.
bool ParseLenient(std::string_view token, double& value, bool& plain)
{
    plain = ParsePlainNumber(token, value);
    if (plain)
        return true;
    if (token.find(',') == std::string_view::npos || token.size() > 63)
        return false;
    char buf[64];
    std::copy(token.begin(), token.end(), buf);
    for (size_t i = 0; i < token.size(); ++i)
        if (buf[i] == ',')
            buf[i] = '.';
    return ParsePlainNumber(std::string_view(buf, token.size()), value);
}

} // namespace

std::string FileBeside(const std::string& recordingName, std::string_view ext)
{
    const std::string base = recordingName.size() >= 3
                                 ? recordingName.substr(0, recordingName.size() - 3)
                                 : std::string();
    std::string exact = base + std::string(ext);
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    const fs::path wanted(exact);
    fs::path dir = wanted.parent_path();
    if (dir.empty())
        dir = ".";
    const std::string wantedName = StrUpper(wanted.filename().string());
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (StrUpper(candidate) == wantedName && it->is_regular_file(ec))
            return (wanted.parent_path() / candidate).string();
    }
    return exact;
}

// ---- Number text ----------------------------------------------------------------

namespace
{

// The value of a short decimal of at most 15 digits, decimals of them after
// the point: an exact integer divided by an exact power of ten, rounded once.
double ShortDecimalValue(uint64_t digits, int decimals, bool negative)
{
    static constexpr double Pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(digits) / Pow10[decimals];
    return negative ? -v : v;
}

// The usual number of a recording, digits with at most one ".", at most 15
// digits in all: its digits make an exact integer and dividing it by an
// exact power of ten rounds once, so the value is the correctly rounded one
// from_chars gives. False for anything else.
bool ParseShortDecimal(std::string_view token, double& value)
{
    const char* p = token.data();
    const char* const end = p + token.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    uint64_t digits = 0;
    int count = 0, decimals = -1;
    for (; p < end; ++p) {
        const auto d = static_cast<unsigned>(*p - '0');
        if (d < 10) {
            digits = digits * 10 + d;
            ++count;
            decimals += decimals >= 0;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0 || count > 15 || decimals == 0)
        return false;
    value = ShortDecimalValue(digits, decimals < 0 ? 0 : decimals, negative);
    return true;
}

} // namespace

bool ParsePlainNumber(std::string_view token, double& value)
{
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    const char c0 = token.front();
    // from_chars also takes "inf" and "nan"; a recording holds plain decimals only.
    if (!((c0 >= '0' && c0 <= '9') || c0 == '.' || c0 == '-'))
        return false;
    if (ParseShortDecimal(token, value))
        return true;
    auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value,
                                     std::chars_format::general);
    return ec == std::errc() && ptr == token.data() + token.size() && std::isfinite(value);
}

void AppendFixed(std::string& out, double v, int decimals)
{
    char buf[FixedTextRoom];
    out.append(buf, static_cast<size_t>(WriteFixed(buf, v, decimals) - buf));
}

char* WriteFixed(char* p, double v, int decimals)
{
    static constexpr int64_t Pow10[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
    if (!std::isfinite(v)) {
        std::memcpy(p, NotAvailableText.data(), NotAvailableText.size());
        return p + NotAvailableText.size();
    }
    decimals = std::clamp(decimals, 0, 9);
    const double scaled = v * static_cast<double>(Pow10[decimals]);
    // Nearest integer, ties to even, by the 1.5 * 2^52 trick (|scaled| < 2^51).
    const double magic = 6755399441055744.0;
    const double rounded = (scaled + magic) - magic;
    // The scaled product is rounded once more than the decimal value; near a
    // tie, and where no fraction is left, let to_chars decide exactly.
    if (std::fabs(scaled) >= 2.0e15 ||
        std::fabs(std::fabs(scaled - rounded) - 0.5) <= std::fabs(scaled) * 1e-15 + 1e-300) {
        char* end = std::to_chars(p, p + FixedTextRoom, v, std::chars_format::fixed, decimals).ptr;
        const std::string_view text(p, static_cast<size_t>(end - p));
        if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) {
            std::memmove(p, p + 1, text.size() - 1);
            --end;
        }
        return end;
    }
    const int64_t r = static_cast<int64_t>(rounded);
    // Digits of |r| with the decimal point put in front of the last `decimals`.
    char digits[24];
    const uint64_t mag = r < 0 ? static_cast<uint64_t>(-r) : static_cast<uint64_t>(r);
    const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
    if (r < 0)
        *p++ = '-';
    int k = 0;
    if (n > decimals)
        for (; k < n - decimals; ++k)
            *p++ = digits[k];
    else
        *p++ = '0';
    if (decimals > 0) {
        *p++ = '.';
        for (int z = n; z < decimals; ++z)
            *p++ = '0';
        for (; k < n; ++k)
            *p++ = digits[k];
    }
    return p;
}

bool ReadBackFixed6(double v, double& readBack)
{
    readBack = 0;
    if (!std::isfinite(v))
        return false;
    // The same rounding and the same cases as WriteFixed.
    const double scaled = v * 1e6;
    const double magic = 6755399441055744.0;
    const double rounded = (scaled + magic) - magic;
    if (std::fabs(scaled) >= 2.0e15 ||
        std::fabs(std::fabs(scaled - rounded) - 0.5) <= std::fabs(scaled) * 1e-15 + 1e-300) {
        char text[FixedTextRoom];
        char* end = WriteFixed(text, v, 6);
        return ParsePlainNumber(std::string_view(text, static_cast<size_t>(end - text)), readBack);
    }
    // The text is exactly r / 10^6; dividing two exact doubles rounds it
    // once, as reading the text does (and "0.000000" reads as +0).
    const int64_t r = static_cast<int64_t>(rounded);
    readBack = static_cast<double>(r) / 1e6;
    return true;
}

// ---- VOR lines ----------------------------------------------------------------------

bool IsBlankLine(std::string_view line)
{
    return TrimBlanks(line).empty();
}

VorLine ParseVorLine(std::string_view line)
{
    VorLine out;
    std::string_view rest = TrimBlanks(line);
    bool plain[5] = {false, false, false, false, false};
    bool number[5] = {false, false, false, false, false};
    for (int f = 0; f < 5; ++f) {
        std::string_view token;
        if (f < 4) {
            size_t end = 0;
            while (end < rest.size() && !IsBlank(rest[end]))
                ++end;
            token = rest.substr(0, end);
            rest.remove_prefix(end);
            while (!rest.empty() && IsBlank(rest.front()))
                rest.remove_prefix(1);
        } else {
            token = rest;
            // The rest is trimmed: each run of blanks in it starts one more field.
            for (size_t i = 0; i < rest.size(); ++i)
                if (IsBlank(rest[i]) && !IsBlank(rest[i - 1]))
                    ++out.fieldCount;
        }
        if (!token.empty())
            ++out.fieldCount;
        double v = 0;
        number[f] = ParseLenient(token, v, plain[f]);
        out.field[f] = number[f] ? v : 0.0;
    }
    out.rrIsNumber = number[1];
    out.plainTimeRR = plain[0] && plain[1];
    return out;
}

namespace
{

// Fields, time and RR interval of a line after those a table keeps: what
// the check and the notices need of it.
struct RestLine {
    int32_t fieldCount = 0;
    bool plainTimeRR = false;
    double time = 0, rr = 0;
};

RestLine ScanRestLine(std::string_view line)
{
    RestLine out;
    const char* p = line.data();
    const char* const end = p + line.size();
    std::string_view token[2];
    while (p < end) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p == end)
            break;
        const char* t = p;
        while (p < end && !IsBlank(*p))
            ++p;
        if (out.fieldCount < 2)
            token[out.fieldCount] = std::string_view(t, static_cast<size_t>(p - t));
        ++out.fieldCount;
    }
    out.plainTimeRR = ParsePlainNumber(token[0], out.time) && ParsePlainNumber(token[1], out.rr);
    return out;
}

bool HoldsAllPressures(const VorLine& l)
{
    return IsPressureReading(l.field[2]) && IsPressureReading(l.field[3]) &&
           IsPressureReading(l.field[4]) && IsPulsePressureReading(l.field[2], l.field[4]);
}

// A short decimal (ParseShortDecimal) at p, which the text after it ends
// with a character that is no part of a number, 8 characters readable from
// p on; p goes past it. False, with p anywhere, for anything else.
inline bool TakeShortDecimal(const char*& at, double& value)
{
    const char* p = at;
    const bool negative = *p == '-';
    p += negative;
    const char* const first = p;
    uint64_t digits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight digits at once (the times of a long recording have nine).
        uint64_t w = 0;
        std::memcpy(&w, p, 8);
        constexpr uint64_t Zeros = 0x3030303030303030ull;
        if ((((w + 0x4646464646464646ull) | (w - Zeros)) & 0x8080808080808080ull) == 0) {
            w -= Zeros;
            w = w * 10 + (w >> 8);
            constexpr uint64_t Pair = 0x000000FF000000FFull;
            w = ((w & Pair) * 0x000F424000000064ull + ((w >> 16) & Pair) * 0x0000271000000001ull) >>
                32;
            digits = w & 0xFFFFFFFFull;
            p += 8;
        }
    }
    while (static_cast<unsigned>(*p - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    int count = static_cast<int>(p - first), decimals = 0;
    if (*p == '.') {
        const char* const point = ++p;
        while (static_cast<unsigned>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<int>(p - point);
        count += decimals;
        if (decimals == 0)
            count = 0;
    }
    at = p;
    if (count == 0 || count > 15)
        return false;
    value = ShortDecimalValue(digits, decimals, negative);
    return true;
}

// Takes the lines of a file one after another into a table: kept up to
// where keep says, then counted and checked into its rest.
class TableBuilder
{
  public:
    TableBuilder(VorTable& table, const VorKeep& keep) : table_(table), keep_(keep)
    {
        table_.lines.clear();
        table_.rest = VorRest{};
    }

    // One line. False once nothing more is to be learnt from the file (a
    // damaged line after the kept ones).
    bool Line(int64_t lineNo, std::string_view line)
    {
        if (IsBlankLine(line))
            return true;
        if (keeping_) {
            VorLine parsed = ParseVorLine(line);
            parsed.lineNo = lineNo;
            Keep(parsed);
            return true;
        }
        const RestLine l = ScanRestLine(line);
        if (l.fieldCount != 5 || !l.plainTimeRR) {
            ++table_.rest.lines;
            table_.rest.damaged = ParseVorLine(line);
            table_.rest.damaged.lineNo = lineNo;
            return false;
        }
        Count(lineNo, l.time, l.rr);
        return true;
    }

    // The complete lines of block[0..size), numbered on from lineNo; returns
    // the bytes taken. block[size] must be a 0, and 8 more characters after
    // it readable. A CR at the very end waits for the next block, which may begin
    // with its LF; at the end of the file the last line needs no end.
    size_t Block(const char* block, size_t size, bool atEnd, int64_t& lineNo)
    {
        const char* p = block;
        const char* const end = block + size;
        while (go_ && p < end) {
            // Lines of five short decimals, the usual, in one pass.
            const char* q = p;
            if (keeping_) {
                VorLine l;
                if (TakeFiveDecimals(q, l.field) && Ended(q, end)) {
                    l.lineNo = ++lineNo;
                    l.fieldCount = 5;
                    l.rrIsNumber = l.plainTimeRR = true;
                    Keep(l);
                    p = Next(q, end);
                    continue;
                }
            } else {
                double time = 0, rr = 0;
                if (TakeTimeRR(q, time, rr) && Ended(q, end)) {
                    Count(++lineNo, time, rr);
                    p = Next(q, end);
                    continue;
                }
            }
            // Any other line.
            const char* e = p;
            while (e < end && *e != '\n' && *e != '\r')
                ++e;
            if (!atEnd && (e == end || (e + 1 == end && *e == '\r')))
                break;
            go_ = Line(++lineNo, std::string_view(p, static_cast<size_t>(e - p)));
            p = Next(e, end);
        }
        return static_cast<size_t>(std::min(p, end) - block);
    }

    bool Going() const { return go_; }

    // Lines and RR intervals of the kept lines so far, to size the table.
    int64_t Kept() const { return static_cast<int64_t>(table_.lines.size()); }
    double MeanRR() const { return beats_ > 0 ? seconds_ / double(beats_) : 0; }
    bool Limited() const { return keep_.knotSpan < std::numeric_limits<double>::infinity(); }
    double KnotSpan() const { return keep_.knotSpan; }

    void Finish(int64_t lines)
    {
        table_.rest.fileSeconds = seconds_;
        table_.fileLines = lines;
    }

  private:
    static bool Blank(char c) { return c == ' ' || c == '\t'; }
    static bool LineEnd(char c) { return c == '\n' || c == '\r'; }

    // Blanks, then five short decimals separated by blanks, then blanks.
    static bool TakeFiveDecimals(const char*& q, double* field)
    {
        for (int f = 0; f < 5; ++f) {
            const char* const before = q;
            while (Blank(*q))
                ++q;
            if ((f > 0 && q == before) || !TakeShortDecimal(q, field[f]))
                return false;
        }
        while (Blank(*q))
            ++q;
        return true;
    }

    // Time and RR interval as short decimals, then three more fields.
    static bool TakeTimeRR(const char*& q, double& time, double& rr)
    {
        while (Blank(*q))
            ++q;
        if (!TakeShortDecimal(q, time) || !Blank(*q))
            return false;
        while (Blank(*q))
            ++q;
        if (!TakeShortDecimal(q, rr))
            return false;
        for (int f = 0; f < 3; ++f) {
            if (!Blank(*q))
                return false;
            while (Blank(*q))
                ++q;
            if (static_cast<unsigned char>(*q) <= ' ')
                return false;
            q = SkipToken(q);
        }
        while (Blank(*q))
            ++q;
        return true;
    }

    // The first character at or after q that is a control character or a
    // blank, eight at a time: where the token at q ends, when it is a blank
    // or a line end. The text goes on at least 8 characters after the
    // sentinel.
    static const char* SkipToken(const char* q)
    {
        constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
        for (;; q += 8) {
            uint64_t w = 0;
            std::memcpy(&w, q, 8);
            // The lowest byte below 0x21 sets its high bit (bits above it may be wrong).
            const uint64_t below = (w - Ones * 0x21) & ~w & High;
            if (below != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return q + std::countr_zero(below) / 8;
                while (static_cast<unsigned char>(*q) > ' ')
                    ++q;
                return q;
            }
        }
    }

    // The line ends at q, and it is known where the next one begins.
    static bool Ended(const char* q, const char* end)
    {
        return q < end && (*q == '\n' || (*q == '\r' && q + 1 < end));
    }
    static const char* Next(const char* e, const char* end)
    {
        if (e < end && *e == '\r' && e + 1 < end && e[1] == '\n')
            ++e;
        return e + 1;
    }

    void Keep(const VorLine& l)
    {
        table_.lines.push_back(l);
        if (!l.IsBeat())
            return;
        // The same sums, in the same order, as the resampler's.
        seconds_ += l.field[1] / 1000.0;
        if (beats_ == 0) {
            firstTime_ = l.field[0];
        } else {
            knot_ += l.field[1] / 1000.0;
            if (beats_ == 1)
                firstKnot_ = knot_;
        }
        lastTime_ = l.field[0];
        ++beats_;
        keeping_ =
            !(beats_ > 1 && knot_ - firstKnot_ > keep_.knotSpan && HoldsAllPressures(l) &&
              (beats_ >= keep_.maxBeats || (l.field[0] - firstTime_) / 1000.0 > keep_.timeSpan));
    }

    void Count(int64_t lineNo, double time, double rr)
    {
        VorRest& rest = table_.rest;
        ++rest.lines;
        if (!(ToSingle(rr) > 0.0f)) {
            if (rest.firstSkippedLine == 0)
                rest.firstSkippedLine = lineNo;
            return;
        }
        ++rest.beats;
        seconds_ += rr / 1000.0;
        if (rr < MinMedianRR)
            rest.shortRR.push_back(rr);
        if (rest.timeGoesBackAt == 0 && time < lastTime_)
            rest.timeGoesBackAt = lineNo;
        lastTime_ = time;
    }

    VorTable& table_;
    const VorKeep keep_;
    bool keeping_ = true, go_ = true;
    int64_t beats_ = 0; // kept
    double seconds_ = 0, knot_ = 0, firstKnot_ = 0, firstTime_ = 0, lastTime_ = 0;
};

// Room for the lines the file will give, judged from those of its start:
// neither far more than it holds nor a second allocation of the table.
void ReserveLines(VorTable& table, const TableBuilder& builder, uint64_t bytesSeen,
                  uint64_t fileBytes)
{
    if (builder.Kept() == 0 || bytesSeen == 0)
        return;
    const double perByte = double(builder.Kept()) / double(bytesSeen);
    double lines = double(fileBytes) * perByte * 1.02 + 64;
    if (builder.Limited() && builder.MeanRR() > 0)
        lines = std::min(lines, (builder.KnotSpan() + 120) / builder.MeanRR() * 1.05 + 1024);
    table.lines.reserve(static_cast<size_t>(std::min(lines, 1e9)));
}

} // namespace

void ParseVorText(std::string_view text, VorTable& table, const VorKeep& keep)
{
    TableBuilder builder(table, keep);
    int64_t lines = 0;
    ForEachTextLine(text, [&](int64_t lineNo, std::string_view line) {
        lines = lineNo;
        return builder.Line(lineNo, line);
    });
    builder.Finish(lines);
}

FileStatus ReadVorTable(const std::string& fileName, VorTable& table, const VorKeep& keep)
{
    table.fileName = fileName;
    table.lines.clear();
    table.rest = VorRest{};
    table.fileLines = 0;
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f)
        return FileStatus::Failure("Cannot open the file " + fileName + ".");
    std::error_code ec;
    const uint64_t fileBytes = std::filesystem::file_size(fileName, ec);
    // Read a block at a time into room kept for the next file: however long
    // the file, the text of only one block is held.
    constexpr size_t BlockSize = size_t{1} << 18;
    constexpr size_t Slack = 16; // the sentinel and what is read past it
    thread_local std::vector<char> room;
    room.resize(2 * BlockSize + Slack);
    size_t have = std::fread(room.data(), 1, BlockSize, f);
    size_t mark = 0;
    if (DetectByteOrderMark(std::string_view(room.data(), have), mark) != TextEncoding::Utf8) {
        // UTF-16 or UTF-32: decoded whole.
        std::fclose(f);
        std::string text;
        FileStatus st = ReadDecodedText(fileName, text, false);
        if (st.ok)
            ParseVorText(text, table, keep);
        return st;
    }
    TableBuilder builder(table, keep);
    int64_t lineNo = 0;
    bool atEnd = have < BlockSize, failed = std::ferror(f) != 0;
    size_t from = mark;
    for (bool first = true;; first = false) {
        room[have] = '\0';
        const size_t taken = builder.Block(room.data() + from, have - from, atEnd, lineNo);
        if (first)
            ReserveLines(table, builder, taken, fileBytes);
        if (!builder.Going() || atEnd)
            break;
        // The unfinished line to the front, the next block after it.
        const size_t left = have - from - taken;
        std::memmove(room.data(), room.data() + from + taken, left);
        if (left + BlockSize + Slack > room.size())
            room.resize(left + BlockSize + Slack);
        const size_t got = std::fread(room.data() + left, 1, BlockSize, f);
        have = left + got;
        atEnd = got < BlockSize;
        failed = failed || std::ferror(f) != 0;
        from = 0;
    }
    std::fclose(f);
    if (failed)
        return FileStatus::Failure("Cannot read the file " + fileName + ".");
    builder.Finish(lineNo);
    return {};
}

int64_t FirstBackwardTimeLine(const VorTable& table)
{
    const VorLine* previous = nullptr;
    for (const VorLine& l : table.lines) {
        if (!l.IsBeat())
            continue;
        if (previous && l.field[0] < previous->field[0])
            return l.lineNo;
        previous = &l;
    }
    return table.rest.timeGoesBackAt;
}

FileStatus CheckVorTable(const VorTable& table, VorTableCheck& check)
{
    check = VorTableCheck{};
    const std::string name = BaseName(table.fileName);
    const VorRest& rest = table.rest;
    auto damaged = [&](const VorLine& l) {
        if (l.fieldCount != 5)
            return FileStatus::Failure(
                "Line " + std::to_string(l.lineNo) + " of the file " + name + " holds " +
                std::to_string(l.fieldCount) + (l.fieldCount == 1 ? " field" : " fields") +
                "; a VOR line holds five: time, RR interval, SBP, MBP and DBP.");
        return FileStatus::Failure("Line " + std::to_string(l.lineNo) + " of the file " + name +
                                   ": the time and the RR interval must be numbers with \".\" "
                                   "as decimal separator.");
    };
    std::vector<double> rr;
    rr.reserve(table.lines.size());
    for (const VorLine& l : table.lines) {
        if (l.fieldCount != 5 || !l.plainTimeRR)
            return damaged(l);
        if (l.IsBeat()) {
            rr.push_back(l.field[1]);
        } else if (check.linesSkipped++ == 0) {
            check.firstSkippedLine = l.lineNo;
        }
    }
    if (rest.damaged.lineNo > 0)
        return damaged(rest.damaged);
    if (check.linesSkipped == 0)
        check.firstSkippedLine = rest.firstSkippedLine;
    check.linesSkipped += rest.lines - rest.beats;
    check.beats = static_cast<int64_t>(rr.size()) + rest.beats;
    if (check.beats == 0)
        return FileStatus::Failure("No line of the file " + name +
                                   " holds a positive RR interval: it is not a recording.");
    auto median = [](std::vector<double>& v, size_t rank) {
        const auto mid = v.begin() + static_cast<std::ptrdiff_t>(rank);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    const size_t rank = static_cast<size_t>(check.beats / 2);
    if (rest.beats == 0) {
        check.medianRR = median(rr, rank);
    } else {
        // Below the limit the median of the whole file is one of the short
        // intervals, found among them; otherwise that of the kept beats is told.
        std::vector<double> shortRR = rest.shortRR;
        for (double v : rr)
            if (v < MinMedianRR)
                shortRR.push_back(v);
        check.medianRR = shortRR.size() > rank ? median(shortRR, rank) : median(rr, rr.size() / 2);
    }
    if (check.medianRR < MinMedianRR)
        return FileStatus::Failure(
            "The RR column of the file " + name +
            " seems not to be in milliseconds: its median is " + FormatGeneral(check.medianRR) +
            ". A VOR file gives the RR intervals in ms (for example 850); nothing was loaded.");
    check.timeGoesBackAt = FirstBackwardTimeLine(table);
    return {};
}

// ---- Beat reader ------------------------------------------------------------------

FileStatus ReadVORFile(const VorTable& table, TBeatSeries& beats, BeatReadInfo& info)
{
    info = BeatReadInfo{};
    beats.BeatLast = 0;
    int64_t kept = 0;
    for (const VorLine& l : table.lines)
        kept += l.IsBeat();
    const int64_t inFile = kept + table.rest.beats;
    info.beatsInFile = inFile;
    info.linesSkipped = static_cast<int64_t>(table.lines.size()) + table.rest.lines - inFile;
    if (inFile == 0)
        return FileStatus::Failure("No line of the file " + BaseName(table.fileName) +
                                   " holds a positive RR interval: it is not a recording.");
    info.timesFromRR = FirstBackwardTimeLine(table) != 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(kept), MaxBeats);
    double t0 = 0, sinceFirst = 0;
    size_t i = 0;
    for (const VorLine& l : table.lines) {
        if (i == count)
            break;
        if (!l.IsBeat())
            continue;
        if (i == 0) {
            t0 = l.field[0];
            beats.BeatTime[0] = 0.0f;
        } else {
            sinceFirst += l.field[1] / 1000.0;
            beats.BeatTime[i] =
                ToSingle(info.timesFromRR ? sinceFirst : (l.field[0] - t0) / 1000.0);
        }
        beats.BeatRRI[i] = ToSingle(l.field[1]);
        beats.BeatSBP[i] = ToSingle(l.field[2]);
        beats.BeatMBP[i] = ToSingle(l.field[3]);
        beats.BeatDBP[i] = ToSingle(l.field[4]);
        beats.BeatPP[i] = beats.BeatSBP[i] - beats.BeatDBP[i];
        ++i;
    }
    beats.BeatLast = static_cast<int32_t>(count) - 1;
    info.beatsLoaded = static_cast<int64_t>(count);
    return {};
}

FileStatus ReadVORFile(const std::string& fileName, TBeatSeries& beats, BeatReadInfo& info)
{
    VorTable table;
    FileStatus st = ReadVorTable(fileName, table);
    if (!st.ok)
        return st;
    return ReadVORFile(table, beats, info);
}

// ---- Event markers and patient record ---------------------------------------------

EventMarkerData ParseEventMarkers(std::string_view text)
{
    EventMarkerData out;
    ForEachTextLine(text, [&](int64_t, std::string_view line) {
        const size_t tab = line.find('\t');
        const std::string_view timeText = TrimBlanks(line.substr(0, tab));
        double ms = 0;
        bool plain = false;
        if (!ParseLenient(timeText, ms, plain))
            return true; // not a marker line
        if (static_cast<int>(out.time.size()) >= MaxEventMarkers) {
            ++out.linesIgnored;
            return true;
        }
        out.time.push_back(ms / 1000.0);
        out.text.emplace_back(tab == std::string_view::npos ? std::string_view()
                                                            : line.substr(tab + 1));
        return true;
    });
    return out;
}

FileStatus ReadEventMarkerFile(const std::string& fileName, EventMarkerData& markers)
{
    std::string text;
    FileStatus st = ReadDecodedText(fileName, text, true);
    if (!st.ok)
        return st;
    markers = ParseEventMarkers(text);
    return {};
}

void StoreEventMarkers(const EventMarkerData& markers, TEventMarkerList& list)
{
    const size_t n = std::min<size_t>(markers.time.size(), MaxEventMarkers);
    for (size_t i = 0; i < n; ++i) {
        list.EventMarkerTime[i + 1] = markers.time[i];
        list.EventMarkerText[i + 1] = markers.text[i];
    }
    for (size_t i = n + 1; i < list.EventMarkerTime.size(); ++i) {
        list.EventMarkerTime[i] = 0;
        list.EventMarkerText[i].clear();
    }
    list.EventMarkerCount = static_cast<uint8_t>(n);
}

FileStatus ReadPatientFile(const std::string& fileName,
                           Array1<std::string, PatientRecordLines>& record)
{
    for (auto& line : record)
        line.clear();
    std::string text;
    FileStatus st = ReadDecodedText(fileName, text, true);
    if (!st.ok)
        return st;
    int k = 0;
    ForEachTextLine(text, [&](int64_t, std::string_view line) {
        record[++k] = std::string(line);
        return k < PatientRecordLines;
    });
    return {};
}

// ---- Save As ----------------------------------------------------------------------

void AppendVorLine(std::string& out, const VorLine& line)
{
    AppendFixed(out, line.field[0], 3);
    out.push_back(' ');
    // The RR interval goes out as it was read: whole milliseconds stay whole.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, line.field[1]);
    out.append(buf, ec == std::errc() ? end : buf);
    for (int f = 2; f < 5; ++f) {
        out.push_back(' ');
        AppendFixed(out, line.field[f], 3);
    }
    out.append("\r\n");
}

FileStatus FileSaveAsLines(const std::string& source, const std::string& target,
                           const SaveRangeParams& params, int64_t* linesWritten)
{
    if (linesWritten)
        *linesWritten = 0;
    VorTable table;
    FileStatus st = ReadVorTable(source, table);
    if (!st.ok)
        return st;
    const int64_t q = RoundHalfEven(1.0 / params.sampleStep);
    const bool wholeRecord =
        params.selFirstDrawn <= 0 && params.selLastClipped >= params.resCount - 1;
    std::string out;
    out.reserve(table.lines.size() * 40);
    int64_t written = 0;
    if (!table.lines.empty()) {
        const int64_t s0 = RoundHalfEven(table.lines.front().field[0] / 1000.0) * q;
        const int64_t first = params.selFirstDrawn + s0;
        const int64_t last = params.selLastClipped + s0;
        for (const VorLine& line : table.lines) {
            const int64_t k = RoundHalfEven(line.field[0] / 1000.0) * q;
            if (wholeRecord || (first <= k && k <= last)) {
                AppendVorLine(out, line);
                ++written;
            }
        }
    }
    st = WriteFileAtomic(target, out);
    if (st.ok && linesWritten)
        *linesWritten = written;
    return st;
}

} // namespace qen
