/*
 * Implements the helpers every converter shares: number tests of fields, a line reader, the
 * first-row refusal test, VOR line and name formatting, loading and storing a converter's
 * settings, the real file system, progress percentages, message texts and separator detection. The
 * three field readers (IsNumberField, FieldNumber, NumericBeginning) each skip leading blanks,
 * measure the number with NumberPrefixLength and parse exactly that text. The first two demand
 * that the number fill the field; NumericBeginning takes only the prefix. Settings pass through
 * the SettingsSections interface, whose WriteInteger and WriteBool reduce to WriteString.
 * WriteAtomic fills a fresh temporary file beside the target, flushes and syncs it, and only then
 * renames it over the target.
 */
#include "import/ConvertCommon.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "base/StrCon.h"
#include "recording/VorFile.h"

namespace qen::convert
{

namespace fs = std::filesystem;

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the number at the start of s (after leading blanks have been
// skipped by the caller), 0 when s starts with none.
size_t NumberPrefixLength(std::string_view s)
{
    // The digit count covers both sides of the point, so "5." and ".5" are numbers while a lone
    // sign or a lone point gives 0.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // For "12.5e" the length stays 4, leaving the "e" outside the number; for "1e+3x" it is 4,
        // stopping at the "x".
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

std::string_view SkipLeadingBlanks(std::string_view s)
{
    // Only spaces are skipped; a leading TAB makes the field no number.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

std::optional<double> ReadPlain(std::string_view num)
{
    // TryParseNumber takes no "+" before a "-" and no blanks inside: num is
    // exactly the text NumberPrefixLength found.
    auto v = TryParseNumber(num);
    // A parse that yields a non-finite value counts as no number, so an overflowing exponent is
    // refused rather than read as infinity.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::string FileNamePart(const std::string& path)
{
    // Only '/' separates folders here; a path without one is all file name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool IsNumberField(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    // Any text after the number refuses the field: "12 " has a prefix of 2 against a size of 3.
    if (n == 0 || n != s.size())
        return false;
    return ReadPlain(s).has_value();
}

std::optional<double> FieldNumber(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    if (n == 0 || n != s.size())
        return std::nullopt;
    return ReadPlain(s);
}

std::optional<double> CalculatedMBP(std::optional<double> sbp, std::optional<double> dbp)
{
    if (!sbp || !dbp)
        return std::nullopt;
    // The mean lies a third of the way up from diastolic to systolic: 120 and 80 give 80 + 40/3 =
    // 93.33.
    const double mbp = *dbp + (*sbp - *dbp) / 3;
    if (!std::isfinite(mbp))
        return std::nullopt;
    return mbp;
}

double NumericBeginning(std::string_view field)
{
    const std::string_view s = SkipLeadingBlanks(field);
    const size_t n = NumberPrefixLength(s);
    if (n == 0)
        return 0;
    // Only the prefix is parsed, so "12abc" gives 12; a prefix that parses to no finite value also
    // gives 0.
    return ReadPlain(s.substr(0, n)).value_or(0);
}

std::string_view LineReader::Next()
{
    if (AtEnd())
        return {};
    const size_t start = pos_;
    size_t i = pos_;
    // The scan stops at the first CR or LF; a CR LF pair is consumed as one end, so it never
    // yields an empty line between them, while two LFs in a row do.
    while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r')
        ++i;
    std::string_view line = text_.substr(start, i - start);
    if (i < text_.size()) {
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')
            i += 2;
        else
            i += 1;
    }
    pos_ = i;
    return line;
}

int64_t CountLines(std::string_view text, int64_t upTo)
{
    LineReader reader(text);
    int64_t n = 0;
    // Stopping at upTo keeps a large file from being scanned to its end when only a minimum count
    // matters.
    while (n < upTo && !reader.AtEnd()) {
        reader.Next();
        ++n;
    }
    return n;
}

void LineReader::Skip(int64_t n)
{
    for (int64_t k = 0; k < n && !AtEnd(); ++k)
        Next();
}

bool FirstRowRefused(const FirstRowPair& row, const TImportSettings& s)
{
    if (!row.found)
        return true;
    // Format 2 reads the ECG field as a running time, so the step between the two rows, scaled by
    // the gain, must lie in 0..3000: a = 1000, b = 1800 with gain 1 gives 800 and passes.
    const double diff = (row.b - row.a) * s.Gain;
    // The negated comparisons in formats 2 and 0 also refuse a NaN value.
    if (s.EcgFormat == 2 && !(diff >= 0))
        return true;
    if (s.EcgFormat == 2 && diff > 3000)
        return true;
    if (s.EcgFormat == 0 && !(row.b * s.Gain >= 10))
        return true;
    // The heart-rate test of format 1 uses the raw value, without the gain.
    if (s.EcgFormat == 1 && row.b < 20)
        return true;
    return false;
}

std::string VorLine(double timeMs, double rriMs, double sbp, double mbp, double dbp)
{
    std::string line;
    line.reserve(48);
    line += FormatFixed(timeMs, 2);
    line += ' ';
    line += FormatFixed(rriMs, 2);
    line += ' ';
    line += FormatFixed(sbp, 4);
    line += ' ';
    line += FormatFixed(mbp, 4);
    line += ' ';
    line += FormatFixed(dbp, 4);
    line += "\r\n";
    return line;
}

std::string VorOutputName(const std::string& source)
{
    // A dot before the last slash belongs to a folder, so "/data/run.1/rec" becomes
    // "/data/run.1/rec.VOR", while "/data/rec.txt" becomes "/data/rec.VOR".
    const auto slash = source.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = source.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return source + ".VOR";
    return source.substr(0, dot) + ".VOR";
}

bool HasVorExtension(const std::string& name)
{
    const std::string part = FileNamePart(name);
    const auto dot = part.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    return StrUpper(part.substr(dot + 1)) == "VOR";
}

// ---- Settings sections ------------------------------------------------------------

void SettingsSections::WriteInteger(const std::string& section, const std::string& key,
                                    int64_t value)
{
    // Because this reduces to WriteString, an implementation needs to provide only ReadString and
    // WriteString.
    WriteString(section, key, std::to_string(value));
}

void SettingsSections::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

namespace
{

template <typename T>
void ReadIntKey(SettingsSections& ini, const std::string& section, const char* key, T& field,
                int64_t lo, int64_t hi)
{
    const auto text = ini.ReadString(section, key);
    if (!text)
        return;
    // The range is checked on the 64-bit value before the cast, so the narrowing to the field's
    // type cannot wrap; "300" for a column exceeds 255 and leaves the field as it was.
    const auto v = TryParseInteger(*text);
    if (v && *v >= lo && *v <= hi)
        field = static_cast<T>(*v);
}

} // namespace

void LoadImportSettings(SettingsSections& ini, const std::string& section, TImportSettings& s)
{
    ReadIntKey(ini, section, KeyOffset, s.Offset, 0, 1000000);
    ReadIntKey(ini, section, KeyRRIColumn, s.ColRRI, 0, 255);
    ReadIntKey(ini, section, KeySBPColumn, s.ColSBP, 0, 255);
    ReadIntKey(ini, section, KeyMBPColumn, s.ColMBP, 0, 255);
    ReadIntKey(ini, section, KeyDBPColumn, s.ColDBP, 0, 255);
    ReadIntKey(ini, section, KeyEcgFormat, s.EcgFormat, 0, 2);
    // A present key with any text other than the integer 1, "yes" included, sets MBPRecorded to
    // false; only a missing key keeps the old value.
    if (const auto text = ini.ReadString(section, KeyMBP))
        s.MBPRecorded = TryParseInteger(*text) == 1;
    if (const auto text = ini.ReadString(section, KeyGain)) {
        const double g = ParseFloat(*text);
        // Unlike the integer keys, a bad gain does not keep the old value: it becomes 1.
        s.Gain = (std::isfinite(g) && g > 0) ? g : 1.0;
    }
}

void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s, std::initializer_list<SettingsKey> keys)
{
    // Keys are written in the order given; a key listed twice is written twice.
    for (const SettingsKey k : keys) {
        switch (k) {
        case SettingsKey::Offset:
            ini.WriteInteger(section, KeyOffset, s.Offset);
            break;
        case SettingsKey::RRIColumn:
            ini.WriteInteger(section, KeyRRIColumn, s.ColRRI);
            break;
        case SettingsKey::SBPColumn:
            ini.WriteInteger(section, KeySBPColumn, s.ColSBP);
            break;
        case SettingsKey::MBPColumn:
            ini.WriteInteger(section, KeyMBPColumn, s.ColMBP);
            break;
        case SettingsKey::DBPColumn:
            ini.WriteInteger(section, KeyDBPColumn, s.ColDBP);
            break;
        case SettingsKey::MarkersColumn:
            ini.WriteInteger(section, KeyMarkersColumn, s.ColMarkers);
            break;
        case SettingsKey::Gain:
            // Locale-free, so the file reads back the same under any locale.
            ini.WriteString(section, KeyGain, SettingText(s.Gain));
            break;
        case SettingsKey::EcgFormat:
            ini.WriteInteger(section, KeyEcgFormat, s.EcgFormat);
            break;
        case SettingsKey::ShowMarkers:
            ini.WriteBool(section, KeyShowMarkers, s.ShowMarkers);
            break;
        case SettingsKey::MBP:
            ini.WriteBool(section, KeyMBP, s.MBPRecorded);
            break;
        }
    }
}

void StoreImportSettings(SettingsSections& ini, const std::string& section,
                         const TImportSettings& s)
{
    using K = SettingsKey;
    // The marker column and the show-markers flag are left out of this list.
    StoreImportSettings(ini, section, s,
                        {K::Offset, K::RRIColumn, K::SBPColumn, K::MBPColumn, K::DBPColumn, K::Gain,
                         K::EcgFormat, K::MBP});
}

// ---- File system ------------------------------------------------------------------

std::optional<std::string> StdFileSystem::ReadAll(const std::string& path)
{
    std::error_code ec;
    // A folder or a missing path is refused before any open is tried.
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string out;
    char buf[1 << 16];
    // The last chunk is shorter than the buffer, so read fails but gcount is non-zero and the
    // chunk is still appended; the next pass reads nothing and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        out.append(buf, static_cast<size_t>(in.gcount()));
    // bad() separates a read error from the normal end of file that also ends the loop.
    if (in.bad())
        return std::nullopt;
    return out;
}

bool StdFileSystem::WriteAtomic(const std::string& path, std::string_view content,
                                std::string& error)
{
    const fs::path target(path);
    fs::path dir = target.parent_path();
    // A bare file name has no parent, so the temporary goes into the current folder, beside the
    // target, keeping the rename within one folder.
    if (dir.empty())
        dir = ".";
    std::random_device rd;
    fs::path temp;
    FILE* f = nullptr;
    for (int attempt = 0; attempt < 20 && !f; ++attempt) {
        // Up to 20 random suffixes are tried; the exclusive mode makes an existing name fail the
        // open instead of being overwritten.
        temp = dir / (target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        // "x": never open a file that is already there.
        f = std::fopen(temp.c_str(), "wbx");
    }
    if (!f) {
        error = std::string("Cannot create file ") + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok =
        content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // Each call sits left of the && so flush, sync and close all run even after an earlier step
    // failed.
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    // errno is saved before fclose so the message reports the error of the write, flush or sync
    // steps.
    const int savedErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        error = std::string("Cannot write file ") + path + ": " + std::strerror(savedErrno);
        std::remove(temp.c_str());
        return false;
    }
    std::error_code ec;
    // On failure the temporary is removed and the target keeps its old content.
    fs::rename(temp, target, ec);
    if (ec) {
        error = std::string("Cannot write file ") + path + ": " + ec.message();
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool StdFileSystem::SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    const bool same = fs::equivalent(a, b, ec);
    // Any error, such as either file not existing, gives false.
    return !ec && same;
}

bool StdFileSystem::Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string StdFileSystem::FileBeside(const std::string& recordingName, std::string_view ext)
{
    return qen::FileBeside(recordingName, ext);
}

// ---- Progress ---------------------------------------------------------------------

PassProgress::PassProgress(int64_t lineEstimate, std::function<void(int)> report)
    : lineEstimate_(std::max<int64_t>(1, lineEstimate)), report_(std::move(report))
{
}

void PassProgress::Report(int p)
{
    // position_ holds the last percentage reported, which LineRead compares against so only rises
    // are passed on.
    position_ = p;
    if (report_)
        report_(p);
}

void PassProgress::LineRead()
{
    ++linesRead_;
    if (position_ >= 100)
        return;
    const int64_t p = RoundHalfEven(double(linesRead_) * 100.0 / double(lineEstimate_));
    if (p > position_)
        Report(static_cast<int>(std::min<int64_t>(p, 100)));
}

void PassProgress::Finish()
{
    // 100 is reported only when LineRead has not already reached it, so the end is never reported
    // twice.
    if (position_ < 100)
        Report(100);
}

// ---- Messages ------------------------------------------------------------------------

std::string SkippedRowsNotice(const SkippedRows& rows)
{
    if (rows.count == 0)
        return {};
    const std::string n = std::to_string(rows.count);
    return (rows.count == 1 ? "1 row was" : n + " rows were") +
           std::string(" left out of the recording: a heart rate of 0, or a value too large "
                       "to be an interval in milliseconds (first at line ") +
           std::to_string(rows.firstLine) + ").";
}

namespace
{

std::string RangeText(const char* what, double minValue, double maxValue)
{
    // The bounds are written with no decimals.
    return std::string("Invalid ") + what + " entry!\r\n(" + what + " must be in the range of " +
           FormatFixed(minValue, 0) + " to " + FormatFixed(maxValue, 0);
}

} // namespace

std::string InvalidGainText(double minValue, double maxValue)
{
    return RangeText("GAIN", minValue, maxValue);
}

std::string InvalidOffsetText(double minValue, double maxValue)
{
    return RangeText("OFFSET", minValue, maxValue);
}

std::string CannotReadText(const std::string& name)
{
    return "The file " + name + " cannot be read.";
}

std::string TooShortText(int64_t lines, int needed)
{
    return "The selected file is too short: it has " + std::to_string(lines) +
           (lines == 1 ? " line" : " lines") + ", and a file of this format has at least " +
           std::to_string(needed) + ".";
}

std::string SettingText(double v)
{
    // The point is passed explicitly, so the text does not depend on the locale.
    return FormatGeneral(v, '.');
}

// ---- Separators ---------------------------------------------------------------------------

std::string CollapseBlanksAndTabs(std::string_view line)
{
    // Blanks are collapsed first, then TABs.
    return StrCollapse(StrCollapse(line, ' '), '\t');
}

int SeparatorKind(std::string_view prepared)
{
    const bool blank = prepared.find(' ') != std::string_view::npos;
    const bool comma = prepared.find(',') != std::string_view::npos;
    int kind = 0;
    // Later tests override earlier ones, so a TAB beats a semicolon, which beats both a comma and
    // a blank.
    if (blank)
        kind = 2;
    if (comma && blank) {
        // Cut at every comma: a piece that begins with a blank follows a
        // separating comma ("812.5, 120.1"), not a decimal one ("812,5 120,1").
        size_t start = 0;
        for (;;) {
            const size_t comma = prepared.find(',', start);
            const std::string_view piece = prepared.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            // "812,5 120,1" cuts into "812", "5 120" and "1"; none begins with a blank, so the
            // blank remains the separator. In "812.5, 120.1" the piece " 120.1" makes the comma
            // the separator.
            if (!piece.empty() && piece.front() == ' ') {
                kind = 1;
                break;
            }
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    }
    if (comma && !blank)
        kind = 1;
    if (prepared.find(';') != std::string_view::npos)
        kind = 4;
    if (prepared.find('\t') != std::string_view::npos)
        kind = 3;
    return kind;
}

char SeparatorChar(int kind)
{
    switch (kind) {
    case 1:
        return ',';
    case 2:
        return ' ';
    case 3:
        return '\t';
    case 4:
        return ';';
    default:
        // Kind 0 and any kind outside 1..4 give the NUL character.
        return '\0';
    }
}

} // namespace qen::convert
