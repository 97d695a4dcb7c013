/*
 * Converts a text DAT file into beats through the shared converter frame. TextSteps supplies the
 * format's steps to RunConverter: Recognise checks the line count on the first reading, Prepare
 * fills the column dialog's caption and preview, Accept finds the layout from line offset+1 and
 * checks that a beat row follows, and Convert runs the row pass with that layout. The layout and
 * first row that Accept finds are kept in the object, so LineLength and Convert depend on an
 * Accept that succeeded.
 */
#include "import/TextConvert.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "base/StrCon.h"
#include "import/BeatRows.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "import/RowFields.h"
#include "import/Separators.h"
#include "import/TextLines.h"

namespace qen::convert
{

namespace
{

// Digits and both decimal marks only: every other character, a sign or an exponent letter
// included, is removed from a field.
const CharSet NumberChars("0123456789,.");

std::string CleanField(std::string_view field)
{
    std::string s = StrKeepChars(field, NumberChars);
    // Decimal commas become points, so "812,5" reads as 812.5; this happens after the cut, so a
    // comma separator has already been used up.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

// Runs of blanks and TABs are collapsed, but a TAB-separated export is read
// column by column as it stands: an empty field between two TABs (a reading
// the monitor did not have) is a column of its own, and collapsing it would
// shift every column after it.
std::string PrepareTextLine(std::string_view line, char separator)
{
    return separator == '\t' ? StrCollapse(line, ' ') : CollapseBlanksAndTabs(line);
}

RowSplitter TextSplitter(const TextLayout& layout)
{
    // The layout is captured by value, so the splitter stays valid after the caller's layout is
    // gone.
    return [layout](std::string_view line) { return SplitTextLine(line, layout); };
}

const char* const TextFormatName = "a TEXT format";

const std::array<std::string, 4>& TextExamples()
{
    static const std::array<std::string, 4> names = {"QEN-TEXT_example.DAT", "",
                                                     "QZ QEN-TEXT_example.TXT", ""};
    return names;
}

} // namespace

std::string TextCaption(const std::string& source)
{
    return "Text Data File - " + source;
}

std::optional<TextLayout> TextLayoutOf(std::string_view text, int offset)
{
    TextLines reader(text);
    reader.Skip(offset);
    const std::string_view line = reader.Next();
    // The kind is found on the line with both blanks and TABs collapsed, but the columns are then
    // counted on the line prepared for that separator, so for TABs "1\t\t3" counts 3 columns.
    const int kind = SeparatorKind(CollapseBlanksAndTabs(line));
    // A line with no separator, such as a single value, gives no layout, and Accept rejects the
    // file.
    if (kind == 0)
        return std::nullopt;
    TextLayout layout;
    layout.separator = SeparatorChar(kind);
    layout.columnCount = FieldCount(PrepareTextLine(line, layout.separator), layout.separator);
    return layout;
}

std::vector<std::string> SplitTextLine(std::string_view line, const TextLayout& layout)
{
    return SplitFields(PrepareTextLine(line, layout.separator), layout.separator,
                       layout.columnCount, CleanField);
}

const std::string& TextField(const std::vector<std::string>& fields, int k)
{
    return RowField(fields, k);
}

TextFirstRow TextFindFirstRow(std::string_view text, const TextLayout& layout,
                              const TImportSettings& s)
{
    TextFirstRow row;
    // Only the length of the line found is kept.
    if (const auto line = FindBeatRow(text, s, TextSplitter(layout))) {
        row.found = true;
        row.lineLength = line->size();
    }
    return row;
}

ConversionPass ConvertTextText(std::string_view text, const TextLayout& layout,
                               const TImportSettings& s, int64_t lineEstimate,
                               const std::function<void(int)>& progress)
{
    ConversionPass out;
    // The lists count columns from 0, the fields from 1.
    const BeatColumns columns{
        .rri = s.ColRRI + 1,
        .sbp = s.ColSBP + 1,
        .dbp = s.ColDBP + 1,
        .mbp = s.ColMBP != TextMbpCalculated ? std::optional<int>(s.ColMBP + 1) : std::nullopt};
    BeatRows beats({.format = s.EcgFormat, .gain = s.Gain}, columns, out, VorTimes::WholeMs);
    const auto row = [&beats](const RowFields& fields, int64_t lineNo) {
        beats.Add([&fields](int k) -> const std::string& { return TextField(fields, k); }, lineNo);
    };
    // Only the lines after the head are counted.
    out.linesRead = ForEachRow(text, s.Offset, lineEstimate, progress, TextSplitter(layout), row);
    return out;
}

namespace
{

class TextSteps final : public ConvertFormat
{
  public:
    bool TellsRedirectFirst() const override { return true; }
    int OffsetLimit() const override { return TextOffsetMax; }

    // The length is checked on the first reading only.
    bool Recognise(const std::string& source, std::string_view text, bool firstReading,
                   ConvertMessages& messages) override
    {
        // Later readings of the same file skip the length check.
        if (!firstReading)
            return true;
        // Counting stops at TextMinLines, so a long file is not walked in full.
        const int64_t lines = CountLines(text, TextMinLines);
        // For a source that IsNoteFile accepts, a short file gets the not-of-this-format message
        // with the example names instead of the too-short error.
        if (IsNoteFile(source) && lines < TextMinLines) {
            messages.NotOfFormat(true, TextFormatName, "", TextExamples());
            return false;
        }
        if (lines < TextMinLines) {
            messages.Error(TooShortText(lines, TextMinLines));
            return false;
        }
        return true;
    }

    void Prepare(const std::string& source, std::string_view text, TImportSettings&,
                 ColumnDialogSetup& setup) override
    {
        setup.caption = TextCaption(source);
        setup.offsetMax = TextOffsetMax;
        TextLines reader(text);
        // The preview shows up to 31 lines from the top of the file, head lines included.
        for (int k = 0; k < TextPreviewLines && !reader.AtEnd(); ++k)
            setup.previewLines.emplace_back(reader.Next());
    }

    bool Accept(std::string_view text, TImportSettings& s, ConvertMessages& messages) override
    {
        const auto found = TextLayoutOf(text, s.Offset);
        if (!found) {
            messages.Beep();
            messages.Error(TextNotCompatibleText);
            return false;
        }
        layout_ = *found;
        // An RR index past the last column is pulled back to it: with 5 columns an index of 9
        // becomes 4; this changes the caller's settings.
        if (s.ColRRI > layout_.columnCount - 1)
            s.ColRRI = static_cast<uint8_t>(layout_.columnCount - 1);
        // The search uses the clamped RR index.
        firstRow_ = TextFindFirstRow(text, layout_, s);
        // A recorded MBP column the file does not have would leave every
        // mean pressure missing.
        const bool mbpOutside = s.ColMBP != TextMbpCalculated && s.ColMBP + 1 > layout_.columnCount;
        if (!firstRow_.found || mbpOutside) {
            messages.Beep();
            messages.Error(TextNotCompatibleText);
            return false;
        }
        return true;
    }

    ImportFormat Format() const override { return ImportFormat::Text; }

    // The length of the first beat line as read, as Accept found it.
    size_t LineLength() const override { return firstRow_.lineLength; }

    ConversionPass Convert(std::string_view text, const TImportSettings& s, int64_t lineEstimate,
                           const std::function<void(int)>& progress) override
    {
        // Uses the layout that Accept stored.
        return ConvertTextText(text, layout_, s, lineEstimate, progress);
    }

  private:
    TextLayout layout_;
    TextFirstRow firstRow_;
};

} // namespace

ConvertResult ConvertText(const ConvertRequest& request, ConvertServices& sv)
{
    // A new TextSteps for each call, so no layout carries over from one file to the next.
    TextSteps steps;
    return RunConverter(steps, request, sv);
}

} // namespace qen::convert
