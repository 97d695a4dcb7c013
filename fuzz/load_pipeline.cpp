// The whole load of a VOR file (check, resampling, beats, resampled series)
// in either edition, and the resampler on its own: the written times grow by
// one grid step from 0, no grid point between the first and the last knot is
// lost, the five series keep step, and the load agrees with the resampler:
// its series hold what the temporary files' text reads back as.
//
// The first byte chooses the edition (bit 0) and the input (bit 1): the
// bytes as VOR text, or a recording generated from them (RecordingFuzz.h),
// whose sizes reach the block and capacity boundaries of the load that raw
// text of a few kilobytes never reaches.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "RecordingFuzz.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/RecordingText.h"
#include "recording/VorFile.h"

using namespace qen;

namespace
{

void CheckLoad(std::string_view text, double step, const fuzz::GeneratedRecording* generated)
{
    // The resampler alone, on the table the load reads. A grid of at most
    // this many samples keeps a run short; the count is checked below it.
    constexpr size_t Limit = 20000;
    VorTable table;
    table.fileName = "fuzz.VOR";
    ParseVorText(DecodeText(text, false), table);
    ResampledSet set;
    const FileStatus st = ResampleAllSeries(table, step, set, Limit);
    double first = NAN, last = NAN, x = 0;
    bool origin = false;
    for (const VorLine& l : table.lines) {
        if (!l.plainTimeRR || !l.IsBeat())
            continue;
        if (origin) {
            x += l.field[1] / 1000.0;
            if (std::isnan(first))
                first = x;
            last = x;
        }
        origin = true;
    }
    if (st.ok) {
        const size_t n = set.time.size();
        for (int k = 0; k < 5; ++k)
            FUZZ_CHECK(set.value[k].size() == n);
        for (size_t i = 0; i < n; ++i) {
            const double tau = (std::isnan(first) ? 0.0 : first) + double(i) * step;
            FUZZ_CHECK(std::fabs(set.time[i] - double(i) * step) <=
                       1e-9 * std::max(1.0, std::fabs(tau)) + 1e-6);
        }
        if (set.truncated)
            FUZZ_CHECK(n == Limit);
        else if (!std::isnan(first) && last < 1e9) {
            // Every grid time from the first at or after the first knot up
            // to the last knot; one more or less where a knot lies on the grid.
            const double expected = std::ceil(last / step) - std::ceil(first / step);
            FUZZ_CHECK(std::fabs(double(n) - std::max(expected, 0.0)) <= 1);
        }
    } else {
        FUZZ_CHECK(set.time.empty());
    }

    // The load itself.
    LoadRequest req;
    req.vorFileName = fuzz::WriteScratch("load.VOR", text);
    req.sampleStep = step;
    LoadResult r = LoadRecording(req);
    if (generated && generated->loads)
        FUZZ_CHECK(r.ok);
    if (r.ok) {
        FUZZ_CHECK(st.ok);
        const TResampledSeries& res = *r.recording.resampled;
        FUZZ_CHECK(res.ResCount >= 1 && res.ResCount <= MaxResampled);
        if (!set.truncated)
            FUZZ_CHECK(size_t(res.ResCount) == std::min(set.time.size(), size_t(MaxResampled)));
        else
            FUZZ_CHECK(size_t(res.ResCount) >= Limit);
        for (int i = 0; i < res.ResCount; ++i)
            FUZZ_CHECK(res.ResPP[i] == res.ResSBP[i] - res.ResDBP[i]);
        // RRI to DBP as their six-decimal text reads back, bit for bit.
        const size_t compared = std::min<size_t>({size_t(res.ResCount), set.time.size(), 2000});
        for (int k = 0; k < 4; ++k)
            for (size_t i = 0; i < compared; ++i) {
                char text[FixedTextRoom];
                const char* end = WriteFixed(text, set.value[k][i], 6);
                double back = 0;
                FUZZ_CHECK(ParsePlainNumber(std::string_view(text, size_t(end - text)), back));
                FUZZ_CHECK(std::bit_cast<uint32_t>(res.Series(k + 1)[i]) ==
                           std::bit_cast<uint32_t>(ToSingle(back)));
            }
        const TBeatSeries& b = *r.recording.beats;
        FUZZ_CHECK(b.BeatLast >= 0 && b.BeatLast < MaxBeats);
        for (int i = 0; i <= b.BeatLast; ++i)
            FUZZ_CHECK(b.BeatRRI[i] > 0.0f);
        if (generated && generated->loads && !r.recording.resampledTruncated)
            FUZZ_CHECK(int64_t(b.BeatLast) + 1 == std::min<int64_t>(generated->beats, MaxBeats));
        const VorTableCheck& c = r.recording.check;
        FUZZ_CHECK((c.linesSkipped > 0 || c.timeGoesBackAt > 0) <= !r.notice.empty());
    } else {
        FUZZ_CHECK(!r.error.empty());
        FUZZ_CHECK(!r.recording.beats && !r.recording.resampled);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const double step = (data[0] & 1) ? 0.1 : 0.5;
    if ((data[0] & 2) == 0) {
        CheckLoad(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), step,
                  nullptr);
        return 0;
    }
    FuzzedDataProvider p(data + 1, size - 1);
    const fuzz::GeneratedRecording rec = fuzz::GenerateRecording(p, step);
    CheckLoad(rec.text, step, &rec);
    return 0;
}
