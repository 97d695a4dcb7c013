#pragma once
// The step every row-by-row converter takes from a beat row to its VOR
// line: the numbers of the row's columns, the RR interval of its ECG value
// (EcgIntervals), the running time, and the line with the pressures (a
// missing one written as 0). A row whose ECG value gives no beat is noted
// as skipped; a row without a number there is no beat row at all.
#include <cstdint>
#include <optional>

#include "import/ConvertFrame.h"
#include "import/EcgIntervals.h"
#include "import/NumberFields.h"
#include "model/DataTypes.h"

namespace qen::convert
{

// The columns of a beat row, as the converter's field reader counts them.
struct BeatColumns {
    int rri = 0, sbp = 0, dbp = 0;
    std::optional<int> mbp; // none: calculated from SBP and DBP
};
// The columns the import settings name (MBP's where it is recorded).
inline BeatColumns ColumnsOf(const TImportSettings& s)
{
    return {.rri = s.ColRRI,
            .sbp = s.ColSBP,
            .dbp = s.ColDBP,
            .mbp = s.MBPRecorded ? std::optional<int>(s.ColMBP) : std::nullopt};
}

// How a line writes its time and RR interval: with two decimals, or in
// whole milliseconds (each interval cut to them before it is added).
enum class VorTimes { Hundredths, WholeMs };

class BeatRows
{
  public:
    BeatRows(const EcgRules& rules, const BeatColumns& columns, ConversionPass& out,
             VorTimes times = VorTimes::Hundredths)
        : ecg_(rules), columns_(columns), out_(out), times_(times)
    {
    }

    // Adds the row's line to out when its ECG column holds a number that
    // gives a beat; field(k) is the text of column k. Whether it did.
    template <class Field> bool Add(const Field& field, int64_t lineNo)
    {
        const std::optional<double> ecg = FieldNumber(field(columns_.rri));
        if (!ecg)
            return false;
        const std::optional<double> sbp = FieldNumber(field(columns_.sbp));
        const std::optional<double> dbp = FieldNumber(field(columns_.dbp));
        const std::optional<double> mbp =
            columns_.mbp ? FieldNumber(field(*columns_.mbp)) : CalculatedMBP(sbp, dbp);
        return Beat(*ecg, sbp, mbp, dbp, lineNo);
    }

    // The time of the last beat written, ms.
    double RunningTime() const;

  private:
    bool Beat(double ecg, std::optional<double> sbp, std::optional<double> mbp,
              std::optional<double> dbp, int64_t lineNo);

    EcgIntervals ecg_;
    BeatColumns columns_;
    ConversionPass& out_;
    VorTimes times_;
    double runningTime_ = 0;
    int64_t runningWholeMs_ = 0;
};

} // namespace qen::convert
