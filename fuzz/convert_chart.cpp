// The PowerLab Chart text converter, whole: recognition by the time step,
// the dialog cycle with settings chosen by the fuzzer, and the VOR file.
#include "FuzzSupport.h"
#include "import/ChartConvert.h"

using namespace qen;
using namespace qen::convert;

// Bytes are consumed in a fixed order (file flags, dialog picks, the offset choice, then the rest
// as the source text), so a change in an earlier choice shifts every value read after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    fuzz::World w;
    // A read-only store is chosen in one run of 16 and failing writes in one of 32, so the failure
    // branches get reached while most runs convert normally.
    w.files.readOnly = p.ConsumeIntegralInRange<int>(0, 15) == 0;
    w.files.failWrites = p.ConsumeIntegralInRange<int>(0, 31) == 0;
    TImportSettings pick;
    pick.Offset = p.ConsumeIntegralInRange<int>(0, 40);
    // Column picks cover every index below ChartColumnItems, and the result's ColRRI is later
    // required to stay below that bound.
    pick.ColRRI = p.ConsumeIntegralInRange<uint8_t>(0, ChartColumnItems - 1);
    pick.ColSBP = p.ConsumeIntegralInRange<uint8_t>(0, ChartColumnItems - 1);
    pick.ColDBP = p.ConsumeIntegralInRange<uint8_t>(0, ChartColumnItems - 1);
    pick.EcgFormat = p.ConsumeIntegralInRange<int16_t>(0, 1);
    pick.Gain = fuzz::PickGain(p);
    const bool keepOffset = p.ConsumeBool();
    // Each time the dialog is shown, this lambda replaces the converter's proposed settings with
    // the fuzzer's picks; when keepOffset is true, the offset the converter found stays as it was.
    w.dialog.pick = [&](TImportSettings& s) {
        if (!keepOffset)
            s.Offset = pick.Offset;
        s.ColRRI = pick.ColRRI;
        s.ColSBP = pick.ColSBP;
        s.ColDBP = pick.ColDBP;
        s.EcgFormat = pick.EcgFormat;
        s.Gain = pick.Gain;
    };
    ConvertRequest request{"/data/run.txt", {}};
    // The request starts from default settings except Gain 1; the dialog picks replace these
    // whenever the dialog is shown.
    request.settings.Gain = 1;
    const std::string& source = request.source;
    // The source is the only file in the store before conversion, so a store size of 1 afterwards
    // means nothing was written.
    w.files.files[source] = p.ConsumeRemainingBytesAsString();

    const ConvertResult result = ConvertChart(request, w.sv);
    const bool again = result.again;
    const ConvertFacts& facts = result.facts;

    // Every progress start needs a matching end, whether the run succeeds, fails or asks again.
    FUZZ_CHECK(w.progress.started == w.progress.ended);
    for (const ColumnDialogSetup& st : w.dialog.shown) {
        FUZZ_CHECK(st.previewLines.size() == size_t(ChartHeadLines));
        FUZZ_CHECK(st.columns.Offset >= 1 && st.columns.Offset < ChartLastSearchLine);
        FUZZ_CHECK(st.gainDecimals >= 0 && st.gainDecimals <= 6);
    }
    // A result that asks again must not have left any output behind.
    if (again) {
        FUZZ_CHECK(w.files.files.size() == 1);
        return 0;
    }
    const std::string& output = facts.outputName;
    FUZZ_CHECK(output != source && w.files.files.count(output));
    // A successful run has exactly one progress cycle, and that cycle reaches 100.
    FUZZ_CHECK(w.progress.started == 1 && w.progress.last == 100);
    fuzz::VorRules rules;
    rules.minInterval = 0;
    const auto times = fuzz::CheckVor(w.files.files[output], rules);
    // Each time the VOR check reads back must match one line the converter counted as written.
    FUZZ_CHECK(int64_t(times.size()) == facts.linesWritten);
    FUZZ_CHECK(result.settings.ColRRI < ChartColumnItems);
    return 0;
}
