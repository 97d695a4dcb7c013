// The Finometer/BeatScope OUT converter, whole, with its event markers: the
// VOR file it writes, and the event-marker file that must read back as the
// markers of written beats.
#include "FuzzSupport.h"
#include "import/FinometerConvert.h"

using namespace qen;
using namespace qen::convert;

// Beyond the usual checks, this harness tracks which marker file already exists, so it can tell a
// file the converter wrote from one it must leave alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider p(data, size);
    fuzz::World w;
    w.files.readOnly = p.ConsumeIntegralInRange<int>(0, 15) == 0;
    w.files.failWrites = p.ConsumeIntegralInRange<int>(0, 31) == 0;
    // A marker file already exists in one run of 16; the converter must then neither replace it
    // nor report writing one.
    const bool markerFileThere = p.ConsumeIntegralInRange<int>(0, 15) == 0;
    TImportSettings pick;
    pick.Offset = p.ConsumeIntegralInRange<int>(0, 40);
    pick.ColRRI = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.ColSBP = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.ColMBP = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.ColDBP = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.ColMarkers = p.ConsumeIntegralInRange<uint8_t>(0, 8);
    pick.MBPRecorded = p.ConsumeBool();
    pick.ShowMarkers = p.ConsumeBool();
    pick.EcgFormat = p.ConsumeIntegralInRange<int16_t>(0, 2);
    pick.Gain = fuzz::PickGain(p);
    const bool keepOffset = p.ConsumeBool(); // the user leaves the offset found
    w.dialog.pick = [&](TImportSettings& s) {
        if (!keepOffset)
            s.Offset = pick.Offset;
        s.ColRRI = pick.ColRRI;
        s.ColSBP = pick.ColSBP;
        s.ColMBP = pick.ColMBP;
        s.ColDBP = pick.ColDBP;
        s.ColMarkers = pick.ColMarkers;
        s.MBPRecorded = pick.MBPRecorded;
        s.ShowMarkers = pick.ShowMarkers;
        s.EcgFormat = pick.EcgFormat;
        s.Gain = pick.Gain;
    };
    ConvertRequest request{"/data/rec.OUT", {}};
    // The starting ColRRI is any byte; the dialog must still show it within the column count.
    request.settings.ColRRI = p.ConsumeIntegral<uint8_t>();
    const std::string& source = request.source;
    w.files.files[source] = p.ConsumeRemainingBytesAsString();
    // The expected marker path follows readOnly: under /results when the data directory is read
    // only, otherwise next to the source.
    const std::string markerFile = w.files.readOnly ? "/results/rec.ema" : "/data/rec.ema";
    if (markerFileThere)
        w.files.files[markerFile] = "0\tthe user's own\r\n";

    const ConvertResult result = ConvertFinometer(request, "OUT", w.sv);
    const bool again = result.again;
    const ConvertFacts& facts = result.facts;

    FUZZ_CHECK(w.progress.started == w.progress.ended);
    for (const ColumnDialogSetup& st : w.dialog.shown) {
        FUZZ_CHECK(st.columnCount >= 1 && st.columnCount <= FinometerMaxColumns);
        FUZZ_CHECK(st.columns.ColRRI <= st.columnCount);
        // Unlike the chart converter, the offset found here may be 0, and it stays below
        // FinometerSearchLines.
        FUZZ_CHECK(st.columns.Offset >= 0 && st.columns.Offset < FinometerSearchLines);
        FUZZ_CHECK(st.preview.size() <= size_t(FinometerPreviewLines));
        for (const auto& row : st.preview)
            FUZZ_CHECK(row.size() == size_t(st.columnCount));
    }
    // Files in the store before conversion: the source, plus the marker file when one was placed.
    const size_t before = 1 + (markerFileThere ? 1 : 0);
    if (again) {
        FUZZ_CHECK(w.files.files.size() == before);
        return 0;
    }
    const std::string& output = facts.outputName;
    FUZZ_CHECK(output != source && w.files.files.count(output));
    FUZZ_CHECK(w.progress.started == 1 && w.progress.last == 100);
    const TImportSettings& s = result.settings;
    fuzz::VorRules rules;
    if (s.EcgFormat == 0)
        rules.minInterval = 0, rules.maxInterval = 3000;
    else if (s.EcgFormat == 1)
        rules.minInterval = 20;
    else
        rules.maxInterval = 3000;
    const auto times = fuzz::CheckVor(w.files.files[output], rules);
    FUZZ_CHECK(int64_t(times.size()) == facts.linesWritten);

    // Markers: at most 100, each at the time of a written beat, and the file
    // (when one was written) reads back as the list.
    static const std::vector<ConvertedMarker> none;
    // A null eventMarkers counts as no markers, so the checks below run the same way in both
    // cases.
    const std::vector<ConvertedMarker>& markers = result.eventMarkers ? *result.eventMarkers : none;
    const int n = int(markers.size());
    FUZZ_CHECK(n <= FinometerMaxMarkers);
    // Markers may be reported only when ShowMarkers is set.
    FUZZ_CHECK(n == 0 || s.ShowMarkers);
    // The beat index carries over between markers, so each marker must match a beat after the
    // previous marker's beat; two markers on one beat fail.
    size_t beat = 0;
    for (int i = 1; i <= n; ++i) {
        const std::string& text = markers[size_t(i - 1)].text;
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(text.find_first_of("\r\n") == std::string::npos);
        // In file order: the beat of each marker comes after the last one's.
        const double t = markers[size_t(i - 1)].timeMs;
        // A beat matches when it lies within 0.005 plus 1e-12 of |t|; for t = 1000, that allows
        // about 0.005001 either way.
        while (beat < times.size() && std::fabs(times[beat] - t) > 0.005 + 1e-12 * std::fabs(t))
            ++beat;
        FUZZ_CHECK(beat < times.size());
        // Moves past the matched beat, so the next marker cannot reuse it.
        ++beat;
    }
    if (!facts.markerFileName.empty()) {
        // A marker file may be written only when none existed before and at least one marker was
        // kept.
        FUZZ_CHECK(!markerFileThere && n > 0);
        const EventMarkerData back = ParseEventMarkers(w.files.files[facts.markerFileName]);
        FUZZ_CHECK(int(back.time.size()) == n);
        for (int i = 1; i <= n; ++i) {
            const ConvertedMarker& m = markers[size_t(i - 1)];
            FUZZ_CHECK(back.text[size_t(i - 1)] == m.text);
            // Read-back times are multiplied by 1000 to compare with timeMs and must agree within
            // half a unit; for example, a timeMs of 1234.4 read back as 1.234 differs by 0.4.
            FUZZ_CHECK(std::fabs(back.time[size_t(i - 1)] * 1000 - m.timeMs) <=
                       0.5 + 1e-12 * std::fabs(m.timeMs));
        }
    } else if (markerFileThere) {
        // An existing marker file keeps its exact contents.
        FUZZ_CHECK(w.files.files[markerFile] == "0\tthe user's own\r\n");
    }
    return 0;
}
