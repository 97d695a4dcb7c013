#include "state/StatisticsState.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/NumText.h"
#include "model/Segments.h"
#include "state/CurrentInput.h"
#include "state/Variable.h"

namespace qen
{

namespace
{

void StoreRangeBeats(const RangeBeats& b)
{
    TimeRange.RangeFirstBeat = b.first;
    TimeRange.RangeLastBeat = b.last;
    TimeRange.RangeBeatCount = b.count;
}

// The published arrays hold the first MaxSegmentsHeld segments, as many as any
// window shows.
void PublishSegmentVectors(const SegmentStatisticsResult& r)
{
    TSegmentStatistics& g = SegmentStatistics;
    const auto held = [](const std::vector<double>& all, std::vector<double>& out) {
        out.assign(all.begin(),
                   all.begin() + std::ptrdiff_t(std::min<size_t>(all.size(), MaxSegmentsHeld)));
    };
    for (SeriesId s : AllSeries) {
        const size_t k = size_t(SeriesNumber(s));
        const SegmentSeries& in = r.series[s];
        held(in.mean, g.SegMean[k]);
        held(in.sd, g.SegSD[k]);
        held(in.se, g.SegSE[k]);
        held(in.ci95, g.SegCI95[k]);
        held(in.ci99, g.SegCI99[k]);
    }
}

} // namespace

void FindRangeBeats()
{
    StoreRangeBeats(CurrentAnalysisInput().rangeBeats);
}

int32_t CountSegments(int32_t length)
{
    FindRangeBeats();
    const SegmentGrid g = WholeSegments(TimeRange.RangeStart, TimeRange.RangeEnd, length);
    return int32_t(std::min<int64_t>(g.count, std::numeric_limits<int32_t>::max()));
}

void PublishStatistics(const StatisticsResult& r)
{
    PublishSegmentVectors(r.segments);
    StoreRangeBeats(r.beats);
    SampleCountText = FormatFixed(double(r.beats.count), 0);

    TSeriesStatistics& st = SeriesStatistics;
    const SegmentStatisticsResult& seg = r.segments;
    for (SeriesId i : AllSeries) {
        const size_t s = size_t(SeriesNumber(i));
        const SeriesSummary& m = r.summary[i];
        st.StatCount[s] = m.count;
        st.StatMax[s] = m.max;
        st.StatMin[s] = m.min;
        st.StatMaxMin[s] = m.maxMin;
        st.StatRange[s] = m.range;
        st.StatMean[s] = m.mean;
        st.StatMSD[s] = m.msd;
        st.StatVariance[s] = m.variance;
        st.StatSD[s] = m.sd;
        st.StatSE[s] = m.se;
        st.StatCI95[s] = m.ci95;
        st.StatCI99[s] = m.ci99;
        st.StatCV[s] = m.cv;
        st.StatRMSSD[s] = m.rmssd;
        st.StatSDSD[s] = m.sdsd;
        st.StatSDANN[s] = seg.indices[i].sdann;
        st.StatSDNNIndex[s] = seg.indices[i].sdnnIndex;
        st.StatSDASD[s] = seg.indices[i].sdasd;
        st.StatMedian[s] = r.median[i];
    }
    // Elements 1 and 2 (RRI and the blood-pressure side) carry the count.
    st.StatSegCount[1] = st.StatSegCount[2] = double(seg.grid.count);
    SegmentsAvail = seg.available;
    if (!seg.beatCount.empty()) {
        TimeRange.SegmentBeatCount = seg.beatCount.back();
        SegmentStatistics.LastSegBeatCount = seg.beatCount.back();
    }
}

} // namespace qen
