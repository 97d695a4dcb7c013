#pragma once
// The column dialog as a converter sees it; the forms implement it.
#include <optional>
#include <string>
#include <vector>

#include "model/DataTypes.h"

namespace qen::convert
{

// What a converter puts into its column dialog before showing it. The column
// settings are the format's own record; the dialog shows those of its fields
// it has controls for and hands the record back with them changed.
struct ColumnDialogSetup {
    std::string caption;
    TImportSettings columns;
    bool markerControls = false; // marker-column controls shown (Finometer only)
    double gainMin = 0.01, gainMax = 100000;
    int gainDecimals = 2;
    int offsetMax = 1000; // the offset box of the list dialogs
    // The grid dialog: the file's column count and lines 1..24 split for the
    // preview (each row columnCount fields).
    int columnCount = 1;
    std::vector<std::vector<std::string>> preview;
    // The list dialogs: the head of the file, one text line each.
    std::vector<std::string> previewLines;
};

class ColumnDialog
{
  public:
    virtual ~ColumnDialog() = default;
    // Shows the dialog modally; the column settings the user left in it when
    // he pressed Continue, nullopt when he left with Back.
    virtual std::optional<TImportSettings> Run(const ColumnDialogSetup& setup) = 0;
};

} // namespace qen::convert
