/*
 * Cuts prepared lines into a fixed number of fields and drives the two passes a column converter
 * makes over a file's text. SplitFields and RowField give a row's fields by 1-based column, with
 * an empty string for a column the row lacks. FindBeatRow uses them to find the first line whose
 * RR, SBP and DBP fields are numbers. ForEachRow hands every line after the head to the caller's
 * row function while PassProgress counts the lines. The splitter the caller passes decides how a
 * line is prepared, cut and cleaned.
 */
#include "import/RowFields.h"

#include <algorithm>

#include "import/ConvertProgress.h"
#include "import/NumberFields.h"
#include "import/TextLines.h"

namespace qen::convert
{

namespace
{
// One shared empty field that RowField returns by reference for a missing column, so the reference
// stays valid after the call.
const std::string EmptyField;
} // namespace

RowFields SplitFields(std::string_view prepared, char separator, int columnCount,
                      FieldCleaner clean)
{
    RowFields fields;
    // At least one slot, because even a columnCount of 0 or less still yields the one trailing
    // field.
    fields.reserve(static_cast<size_t>(std::max(columnCount, 1)));
    std::string_view rest = prepared;
    // Makes columnCount-1 cuts, so with ',' and 3 columns "1,2,3,4" gives "1", "2" and "3,4"
    // before cleaning: the last field keeps the remaining separators.
    for (int k = 1; k < columnCount; ++k) {
        const auto p = rest.find(separator);
        // A line with fewer separators than columns is padded with cleaned empty fields, so every
        // row has columnCount fields.
        if (p == std::string_view::npos) {
            fields.push_back(clean(rest));
            rest = {};
        } else {
            fields.push_back(clean(rest.substr(0, p)));
            rest.remove_prefix(p + 1);
        }
    }
    fields.push_back(clean(rest));
    return fields;
}

const std::string& RowField(const RowFields& fields, int k)
{
    if (k < 1 || k > static_cast<int>(fields.size()))
        return EmptyField;
    return fields[static_cast<size_t>(k - 1)];
}

int FieldCount(std::string_view prepared, char separator)
{
    const auto seps = std::count(prepared.begin(), prepared.end(), separator);
    // Capped at a million so the count fits an int however long the line is.
    return static_cast<int>(std::min<int64_t>(seps + 1, 1000000));
}

std::optional<std::string_view> FindBeatRow(std::string_view text, const TImportSettings& s,
                                            const RowSplitter& split)
{
    TextLines reader(text);
    // Skips the offset head lines and also line offset+1, the line TextLayoutOf reads, so the
    // search begins at line offset+2; the sum is widened before adding 1.
    reader.Skip(int64_t(s.Offset) + 1);
    while (!reader.AtEnd()) {
        const std::string_view line = reader.Next();
        const RowFields fields = split(line);
        // Settings columns are 0-based list indexes and RowField's are 1-based, hence the +1 on
        // each.
        if (IsNumberField(RowField(fields, s.ColRRI + 1)) &&
            IsNumberField(RowField(fields, s.ColSBP + 1)) &&
            IsNumberField(RowField(fields, s.ColDBP + 1)))
            return line;
    }
    return std::nullopt;
}

int64_t ForEachRow(std::string_view text, int offset, int64_t lineEstimate,
                   const std::function<void(int)>& progress, const RowSplitter& split,
                   const std::function<void(const RowFields& fields, int64_t lineNo)>& row)
{
    PassProgress pass(lineEstimate, progress);
    TextLines reader(text);
    reader.Skip(offset);
    while (!reader.AtEnd()) {
        const std::string_view line = reader.Next();
        pass.LineRead();
        row(split(line), int64_t(offset) + pass.LinesRead());
    }
    pass.Finish();
    // Counts only the lines after the head, not the skipped ones.
    return pass.LinesRead();
}

} // namespace qen::convert
