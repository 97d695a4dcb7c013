#pragma once
// The text DAT converter: head lines, then one beat a line with its values
// separated by blanks, commas, semicolons or TABs, with a decimal point or a
// decimal comma. The separator is found from the first data line. Column
// settings are 0-based indexes of the dialog's lists; an MBP index of 32
// means that the mean pressure is calculated. Times and RR intervals are
// written as whole milliseconds.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ConvertFrame.h"

namespace qen::convert
{

// A shorter file is not taken.
inline constexpr int TextMinLines = 33;
// Lines shown in the preview.
inline constexpr int TextPreviewLines = 31;
// Items of the column lists ("Column 1" .. "Column 32"); the MBP list has
// "CALCULATED" after them.
inline constexpr int TextColumnItems = 32;
inline constexpr int TextMbpCalculated = 32;
inline constexpr int TextOffsetMax = 1000;

std::string TextCaption(const std::string& source);
inline constexpr const char* TextNotCompatibleText =
    "The selected file either is not a Text format compatible file\r\n or the parameters were "
    "set incorrectly.";

struct TextLayout {
    char separator = ' ';
    int columnCount = 1;
};
// The separator and column count of line offset+1; nothing when the line has
// no separator.
std::optional<TextLayout> TextLayoutOf(std::string_view text, int offset);

// A line's blanks collapsed, and its TABs too unless TABs separate, cut at
// the separator into columnCount fields (the last takes the rest); every
// character but digits, commas and points removed from each field, then
// commas turned into points. Between TABs an empty field is a column.
std::vector<std::string> SplitTextLine(std::string_view line, const TextLayout& layout);
const std::string& TextField(const std::vector<std::string>& fields, int k);

struct TextFirstRow {
    bool found = false;
    size_t lineLength = 0; // as read
};
// The first line after line offset+1 whose RR, SBP and DBP fields are numbers.
TextFirstRow TextFindFirstRow(std::string_view text, const TextLayout& layout,
                              const TImportSettings& s);

// The conversion pass. A row with a number in its RR column is a beat (a
// row whose RR field is empty is none); a missing pressure is written as 0.
ConversionPass ConvertTextText(std::string_view text, const TextLayout& layout,
                               const TImportSettings& s, int64_t lineEstimate,
                               const std::function<void(int)>& progress = {});

// The whole conversion of a file with its dialog cycle.
ConvertResult ConvertText(const ConvertRequest& request, ConvertServices& sv);

} // namespace qen::convert
