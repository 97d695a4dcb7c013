// The text DAT converter, whole: separator of the first data line, the
// dialog cycle with settings chosen by the fuzzer, and the VOR file with its
// whole-millisecond times.
#include "FuzzSupport.h"
#include "import/TextConvert.h"

using namespace qen;
using namespace qen::convert;

// Unlike the other converter harnesses, this one never alters the request's starting settings, and
// it requires whole-number times in the VOR file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    fuzz::World w;
    w.files.readOnly = p.ConsumeIntegralInRange<int>(0, 15) == 0;
    w.files.failWrites = p.ConsumeIntegralInRange<int>(0, 31) == 0;
    TImportSettings pick;
    pick.Offset = p.ConsumeIntegralInRange<int>(0, 40);
    // The RRI pick covers every index below TextColumnItems.
    pick.ColRRI = p.ConsumeIntegralInRange<uint8_t>(0, TextColumnItems - 1);
    pick.ColSBP = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    // Half the time MBP takes TextMbpCalculated instead of a column index, so both paths get
    // exercised.
    pick.ColMBP =
        p.ConsumeBool() ? uint8_t(TextMbpCalculated) : p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.ColDBP = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.EcgFormat = p.ConsumeIntegralInRange<int16_t>(0, 2);
    pick.Gain = fuzz::PickGain(p);
    w.dialog.pick = [&](TImportSettings& s) {
        s.Offset = pick.Offset;
        s.ColRRI = pick.ColRRI;
        s.ColSBP = pick.ColSBP;
        s.ColMBP = pick.ColMBP;
        s.ColDBP = pick.ColDBP;
        s.EcgFormat = pick.EcgFormat;
        s.Gain = pick.Gain;
    };
    // The request is const, so the converter starts from default settings.
    const ConvertRequest request{"/data/beats.dat", {}};
    const std::string& source = request.source;
    w.files.files[source] = p.ConsumeRemainingBytesAsString();

    const ConvertResult result = ConvertText(request, w.sv);
    const bool again = result.again;
    const ConvertFacts& facts = result.facts;

    FUZZ_CHECK(w.progress.started == w.progress.ended);
    for (const ColumnDialogSetup& st : w.dialog.shown)
        FUZZ_CHECK(st.previewLines.size() <= size_t(TextPreviewLines));
    if (again) {
        FUZZ_CHECK(w.files.files.size() == 1);
        return 0;
    }
    const std::string& output = facts.outputName;
    FUZZ_CHECK(output != source && w.files.files.count(output));
    FUZZ_CHECK(w.progress.started == 1 && w.progress.last == 100);
    const TImportSettings& s = result.settings;
    fuzz::VorRules rules;
    // Zero time decimals makes the VOR check require every written time to be a whole number.
    rules.timeDecimals = 0;
    // Format 1 sets an explicit ceiling of 2147483647 in addition to the floor of 20.
    if (s.EcgFormat == 0)
        rules.minInterval = 0, rules.maxInterval = 3000;
    else if (s.EcgFormat == 1)
        rules.minInterval = 20, rules.maxInterval = 2147483647.0;
    else
        rules.maxInterval = 3000;
    const auto times = fuzz::CheckVor(w.files.files[output], rules);
    // The line count read back must equal the count the converter reports as written.
    FUZZ_CHECK(int64_t(times.size()) == facts.linesWritten);
    return 0;
}
