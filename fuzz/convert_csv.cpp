// The Nexfin and MS-Excel CSV converters, whole: recognition, the dialog
// cycle with settings chosen by the fuzzer, the conversion pass and the VOR
// file it writes.
#include "FuzzSupport.h"
#include "import/CsvConvert.h"

using namespace qen;
using namespace qen::convert;

// Unlike the chart harness, this one draws the CSV dialect first, and its dialog lambda always
// overwrites the offset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    // The first choice decides which of the two CSV dialects RunCsvConverter applies to the same
    // bytes.
    const CsvKind kind = p.ConsumeBool() ? CsvKind::Nexfin : CsvKind::Excel;
    fuzz::World w;
    w.files.readOnly = p.ConsumeIntegralInRange<int>(0, 15) == 0;
    w.files.failWrites = p.ConsumeIntegralInRange<int>(0, 31) == 0;
    TImportSettings pick;
    pick.Offset = p.ConsumeIntegralInRange<int>(0, 40);
    // Columns are picked from 0 to 12 whatever the file's column count, so picks beyond the last
    // column reach the converter too.
    pick.ColRRI = p.ConsumeIntegralInRange<uint8_t>(0, 12);
    pick.ColSBP = p.ConsumeIntegralInRange<uint8_t>(0, 12);
    pick.ColMBP = p.ConsumeIntegralInRange<uint8_t>(0, 12);
    pick.ColDBP = p.ConsumeIntegralInRange<uint8_t>(0, 12);
    pick.MBPRecorded = p.ConsumeBool();
    // EcgFormat takes all three values whose interval rules are set below.
    pick.EcgFormat = p.ConsumeIntegralInRange<int16_t>(0, 2);
    pick.Gain = fuzz::PickGain(p);
    w.dialog.pick = [&](TImportSettings& s) {
        s.Offset = pick.Offset;
        s.ColRRI = pick.ColRRI;
        s.ColSBP = pick.ColSBP;
        s.ColMBP = pick.ColMBP;
        s.ColDBP = pick.ColDBP;
        s.MBPRecorded = pick.MBPRecorded;
        s.EcgFormat = pick.EcgFormat;
        s.Gain = pick.Gain;
    };
    ConvertRequest request{"/data/rec.csv", {}};
    // The starting ColRRI is any byte, possibly far out of range; every dialog shown must still
    // carry a ColRRI no larger than its column count.
    request.settings.ColRRI = p.ConsumeIntegral<uint8_t>();
    const std::string& source = request.source;
    w.files.files[source] = p.ConsumeRemainingBytesAsString();

    const ConvertResult result = RunCsvConverter(kind, request, w.sv);
    const bool again = result.again;
    const ConvertFacts& facts = result.facts;

    FUZZ_CHECK(w.progress.started == w.progress.ended);
    // A run may show the dialog at most twice.
    FUZZ_CHECK(w.dialog.shown.size() <= 2);
    for (const ColumnDialogSetup& st : w.dialog.shown) {
        FUZZ_CHECK(st.columnCount >= 1 && st.columnCount <= CsvMaxColumns);
        FUZZ_CHECK(st.columns.ColRRI <= st.columnCount);
        FUZZ_CHECK(st.preview.size() <= size_t(CsvPreviewLines));
        // Each preview row must hold exactly one cell per column, whatever the field count of its
        // CSV line.
        for (const auto& row : st.preview)
            FUZZ_CHECK(row.size() == size_t(st.columnCount));
    }
    if (again) {
        // Asking again leaves the store holding only the source.
        FUZZ_CHECK(w.files.files.size() == 1);
        return 0;
    }
    const std::string& output = facts.outputName;
    FUZZ_CHECK(output != source && w.files.files.count(output));
    FUZZ_CHECK(w.progress.started == 1 && w.progress.last == 100);
    const TImportSettings& s = result.settings;
    fuzz::VorRules rules;
    // The bounds follow the EcgFormat finally chosen: format 0 allows intervals from 0 to 3000,
    // format 1 sets only a floor of 20, and format 2 sets only a ceiling of 3000, leaving the
    // other bound at its default.
    if (s.EcgFormat == 0)
        rules.minInterval = 0, rules.maxInterval = 3000;
    else if (s.EcgFormat == 1)
        rules.minInterval = 20;
    else
        rules.maxInterval = 3000;
    const auto times = fuzz::CheckVor(w.files.files[output], rules);
    FUZZ_CHECK(int64_t(times.size()) == facts.linesWritten);
    // Conversion may drop lines read but never adds any.
    FUZZ_CHECK(facts.linesWritten <= facts.linesRead);
    return 0;
}
