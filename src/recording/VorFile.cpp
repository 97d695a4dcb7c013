#include "recording/VorFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/NumText.h"
#include "base/StrCon.h"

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

void ParseVorText(std::string_view text, VorTable& table)
{
    table.lines.clear();
    // About 30 characters a line in the files the converters write.
    table.lines.reserve(text.size() / 24 + 1);
    ForEachTextLine(text, [&](int64_t lineNo, std::string_view line) {
        if (IsBlankLine(line))
            return true;
        VorLine parsed = ParseVorLine(line);
        parsed.lineNo = lineNo;
        table.lines.push_back(parsed);
        return true;
    });
}

FileStatus ReadVorTable(const std::string& fileName, VorTable& table)
{
    table.fileName = fileName;
    table.lines.clear();
    std::string text;
    FileStatus st = ReadDecodedText(fileName, text, false);
    if (!st.ok)
        return st;
    ParseVorText(text, table);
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
    return 0;
}

FileStatus CheckVorTable(const VorTable& table, VorTableCheck& check)
{
    check = VorTableCheck{};
    const std::string name = BaseName(table.fileName);
    std::vector<double> rr;
    rr.reserve(table.lines.size());
    for (const VorLine& l : table.lines) {
        if (l.fieldCount != 5)
            return FileStatus::Failure(
                "Line " + std::to_string(l.lineNo) + " of the file " + name + " holds " +
                std::to_string(l.fieldCount) + (l.fieldCount == 1 ? " field" : " fields") +
                "; a VOR line holds five: time, RR interval, SBP, MBP and DBP.");
        if (!l.plainTimeRR)
            return FileStatus::Failure("Line " + std::to_string(l.lineNo) + " of the file " + name +
                                       ": the time and the RR interval must be numbers with \".\" "
                                       "as decimal separator.");
        if (l.IsBeat()) {
            rr.push_back(l.field[1]);
        } else if (check.linesSkipped++ == 0) {
            check.firstSkippedLine = l.lineNo;
        }
    }
    check.beats = static_cast<int64_t>(rr.size());
    if (rr.empty())
        return FileStatus::Failure("No line of the file " + name +
                                   " holds a positive RR interval: it is not a recording.");
    const auto mid = rr.begin() + static_cast<std::ptrdiff_t>(rr.size() / 2);
    std::nth_element(rr.begin(), mid, rr.end());
    check.medianRR = *mid;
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
    int64_t inFile = 0;
    for (const VorLine& l : table.lines)
        inFile += l.IsBeat();
    info.beatsInFile = inFile;
    info.linesSkipped = static_cast<int64_t>(table.lines.size()) - inFile;
    if (inFile == 0)
        return FileStatus::Failure("No line of the file " + BaseName(table.fileName) +
                                   " holds a positive RR interval: it is not a recording.");
    info.timesFromRR = FirstBackwardTimeLine(table) != 0;
    const size_t count = std::min<size_t>(static_cast<size_t>(inFile), MaxBeats);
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
