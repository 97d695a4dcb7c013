#pragma once
// Reading the rows of the column converters (Chart and Text): a line cut
// into fields at one separator, field k of a row, the first row that holds a
// beat, and the conversion pass over the rows after the head. What differs
// between the formats (how a line is prepared and cut, how a field is
// cleaned, what a row gives) stays with each converter.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DataTypes.h"

namespace qen::convert
{

using RowFields = std::vector<std::string>;
using FieldCleaner = std::string (*)(std::string_view field);
// Cuts one line as read into the fields of a row.
using RowSplitter = std::function<RowFields(std::string_view line)>;

// A prepared line cut at separator into columnCount fields (the last takes
// the rest), each passed through clean.
RowFields SplitFields(std::string_view prepared, char separator, int columnCount,
                      FieldCleaner clean);

// Field k (1-based); empty for a column the row lacks.
const std::string& RowField(const RowFields& fields, int k);

// The separators of a prepared line plus one (at most a million).
int FieldCount(std::string_view prepared, char separator);

// The first line after line offset+1 whose RR, SBP and DBP fields are
// numbers, as read; nothing when no line is.
std::optional<std::string_view> FindBeatRow(std::string_view text, const TImportSettings& s,
                                            const RowSplitter& split);

// The conversion pass: every line after the offset head lines, cut into its
// fields and handed to row with its 1-based line number in the file, the
// progress reported over lineEstimate lines. Returns the lines read.
int64_t ForEachRow(std::string_view text, int offset, int64_t lineEstimate,
                   const std::function<void(int)>& progress, const RowSplitter& split,
                   const std::function<void(const RowFields& fields, int64_t lineNo)>& row);

} // namespace qen::convert
