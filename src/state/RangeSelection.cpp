/*
 * Keeps the time-domain selection in the shared TimeRange, MeasureMarker1/2, Zoomed, PagingOn and
 * SegmentsAvail globals, and converts between seconds and resampled-sample indices through
 * Resampled.SampleStep. Zooming, whether to the markers or to typed times, and unzooming set the
 * selection and the analysed range and clear the markers. PublishRange then replaces the selection
 * with the current page while paging, copies it to the range while zoomed, and derives the clipped
 * counts. Each check function has a message function that returns an empty string for Ok.
 */
#include "state/RangeSelection.h"

#include <algorithm>
#include <cmath>

#include "base/NumText.h"
#include "model/Segments.h"
#include "state/Variable.h"

namespace qen
{

// The sample is found by truncation: with a step of 0.5 s, t = 1.2 reads index 2. A time outside
// the record or an index at or beyond ResCount returns all zeros.
SeriesValues ValuesAtTime(double t)
{
    SeriesValues v;
    if (t >= TimeRange.RecordDuration || t < 0)
        return v;
    const auto j = int64_t(std::trunc(t / Resampled.SampleStep));
    if (j < 0 || j >= Resampled.ResCount)
        return v;
    v.RRI = Resampled.ResRRI[size_t(j)];
    v.SBP = Resampled.ResSBP[size_t(j)];
    v.MBP = Resampled.ResMBP[size_t(j)];
    v.DBP = Resampled.ResDBP[size_t(j)];
    v.PP = Resampled.ResPP[size_t(j)];
    return v;
}

void PlaceMarker(TMeasureMarker& marker, double t)
{
    const int64_t k = RoundHalfEven(t / Resampled.SampleStep);
    const SeriesValues v = ValuesAtTime(t);
    marker.Index = double(k);
    marker.RRI = v.RRI;
    marker.SBP = v.SBP;
    marker.MBP = v.MBP;
    marker.DBP = v.DBP;
    marker.PP = v.PP;
    marker.Time = double(k) * Resampled.SampleStep;
    marker.SampleIndex = int32_t(k);
}

// Index -1 is the unplaced state that BothMarkersPlaced tests; Time and SampleIndex keep their old
// values.
void ResetMarkers()
{
    for (TMeasureMarker* m : {&MeasureMarker1, &MeasureMarker2}) {
        m->Index = -1;
        m->RRI = 0;
    }
}

bool BothMarkersPlaced()
{
    // A placed marker always has its line drawn: both go at the next redraw.
    return MeasureMarker1.Index != -1 && MeasureMarker2.Index != -1;
}

// For example, SegmentLength 60 with a step of 0.5 s gives 120 points per page.
int32_t PagingPointsPerPage()
{
    return int32_t(RoundHalfEven(double(SegmentLength) / Resampled.SampleStep));
}

// Ceiling division with at least one page, so 250 points at 120 per page give 3 pages, and 0
// points still give 1.
int32_t PagingPageCount(int32_t points, int32_t pointsPerPage)
{
    if (pointsPerPage <= 0)
        return 1;
    return std::max<int32_t>(1, (points + pointsPerPage - 1) / pointsPerPage);
}

namespace
{

// The duration test turns away short spans before WholeSegments is consulted; at least two whole
// segments are required.
bool SegmentsOf(double start, double end)
{
    if (end - start < 2.0 * SegmentLength)
        return false;
    return WholeSegments(start, end, SegmentLength).count >= 2;
}

} // namespace

bool SelectionHasSegments()
{
    return SegmentsOf(TimeRange.SelStart, TimeRange.SelEnd);
}

// With page 2, P = 120 and a step of 0.5 s: SelFirst is 120, SelStart 60 s, SelLast 239 and SelEnd
// 60 s + SegmentLength. SegmentsAvail is computed after this, so it describes the page.
void PublishRange(const PageInfo& paging)
{
    ResetMarkers();
    TTimeRange& r = TimeRange;
    if (paging.on && paging.pointsPerPage > 0) {
        r.SelFirst = (paging.page - 1) * paging.pointsPerPage;
        r.SelStart = r.SelFirst * Resampled.SampleStep;
        r.SelLast = r.SelFirst + paging.pointsPerPage - 1;
        r.SelEnd = r.SelStart + SegmentLength;
    }
    if (Zoomed) {
        r.RangeStart = r.SelStart;
        r.RangeEnd = r.SelEnd;
    }
    SegmentsAvail = SelectionHasSegments();
    r.SelFirstDrawn = r.SelFirst;

    // When the range reaches the record's end, the last sample and RecordDuration are used;
    // SelCount never goes below 0.
    const int32_t lastSample = Resampled.ResCount - 1;
    if (r.RangeEnd < r.RecordDuration) {
        // A page or zoom can end past the last sample by rounding; the
        // published count never reaches outside the record.
        r.SelLastClipped = std::min(r.SelLast, lastSample);
        r.RangeEndClipped = r.RangeEnd;
    } else {
        r.SelLastClipped = lastSample;
        r.RangeEndClipped = r.RecordDuration;
    }
    r.SelCount = std::max<int32_t>(0, r.SelLastClipped - r.SelFirst + 1);
    r.SegmentBeatCount = r.SelCount;
}

// The markers are ordered by time. If both sit on the same sample, the result is Empty and nothing
// changes, markers included. The index bounds are one below the markers' sample indices, floored
// at 0, and SelLast is never below SelFirst.
ZoomResult ZoomToMarkers()
{
    if (!BothMarkersPlaced())
        return ZoomResult::NeedMarkers;
    const TMeasureMarker* a = &MeasureMarker1;
    const TMeasureMarker* b = &MeasureMarker2;
    if (a->Time > b->Time)
        std::swap(a, b);
    if (a->SampleIndex == b->SampleIndex)
        return ZoomResult::Empty;
    TTimeRange& r = TimeRange;
    r.SelStart = a->Time;
    r.SelEnd = b->Time;
    r.SelFirst = std::max(0, a->SampleIndex - 1);
    r.SelLast = std::max(r.SelFirst, b->SampleIndex - 1);
    Zoomed = true;
    r.RangeStart = r.SelStart;
    r.RangeEnd = r.SelEnd;
    ResetMarkers();
    return ZoomResult::Done;
}

// The order test comes first, so from = to reports ToNotAfterFrom even inside the record; both
// ends may equal 0 or RecordDuration.
ZoomCheck CheckSetZoom(double from, double to)
{
    if (from >= to)
        return ZoomCheck::ToNotAfterFrom;
    const double d = TimeRange.RecordDuration;
    if (from < 0 || from > d || to < 0 || to > d)
        return ZoomCheck::OutsideRecord;
    return ZoomCheck::Ok;
}

const char* ZoomCheckMessage(ZoomCheck c)
{
    switch (c) {
    case ZoomCheck::ToNotAfterFrom:
        return ZoomOrderMessage;
    case ZoomCheck::OutsideRecord:
        return ZoomOutsideMessage;
    case ZoomCheck::Ok:
        break;
    }
    return "";
}

// Expects a pair already accepted by CheckSetZoom. Indices are rounded and then reduced by one, as
// in ZoomToMarkers: from 10 s at a step of 0.5 s gives SelFirst 19.
void ApplySetZoom(double from, double to)
{
    TTimeRange& r = TimeRange;
    Zoomed = true;
    r.SelStart = from;
    r.SelEnd = to;
    r.RangeStart = from;
    r.RangeEnd = to;
    ResetMarkers();
    r.SelFirst = int32_t(std::max<int64_t>(0, RoundHalfEven(from / Resampled.SampleStep) - 1));
    r.SelLast =
        int32_t(std::max<int64_t>(r.SelFirst, RoundHalfEven(to / Resampled.SampleStep) - 1));
}

// Also turns paging off, so the next PublishRange keeps the whole-record selection.
void UnzoomRange()
{
    Zoomed = false;
    PagingOn = false;
    ResetMarkers();
    TTimeRange& r = TimeRange;
    r.SelStart = 0;
    r.SelEnd = r.RecordDuration;
    r.SelFirst = 0;
    r.SelLast = Resampled.ResCount - 1;
    r.RangeStart = r.SelStart;
    r.RangeEnd = r.SelEnd;
}

// The second test reads SelCount, which PublishRange sets, so it reflects the last publication.
bool SpectralSelectionOk()
{
    // The shown selection (a page while paging) and the samples inside the
    // record must both be long enough.
    return TimeRange.SelLast - TimeRange.SelFirst >= MinSpectralSamples - 1 &&
           TimeRange.SelCount >= MinSpectralSamples;
}

// Accepts 2..100 inclusive.
SegmentCountCheck CheckSegmentCount(int64_t segments)
{
    if (segments < 2)
        return SegmentCountCheck::TooFew;
    if (segments > 100)
        return SegmentCountCheck::TooMany;
    return SegmentCountCheck::Ok;
}

const char* SegmentCountMessage(SegmentCountCheck c)
{
    switch (c) {
    case SegmentCountCheck::TooFew:
        return "Time segment is too large for the selected record!\r\n\r\nTotal number of Time "
               "Segments in the record must be more than one!";
    case SegmentCountCheck::TooMany:
        return "Time segment is too short for the selected record!\r\n\r\nTotal number of Time "
               "Segments in the record must not be more than 100!";
    case SegmentCountCheck::Ok:
        break;
    }
    return "";
}

// The boundary between markers j and j+1 lies halfway, or at the later marker when marker 1's text
// starts with "AFT". For times 10, 20 and 40 with halfway boundaries (15 and 30): t = 15 gives 1,
// t = 25 gives 2, t = 30 gives 3. The times are 1-based and reach index n.
int NearestEventMarker(double t)
{
    const int n = EventMarkers.EventMarkerCount;
    if (n == 0)
        return 0;
    const auto& T = EventMarkers.EventMarkerTime;
    const double d = EventMarkers.EventMarkerText[1].rfind("AFT", 0) == 0 ? 1.0 : 2.0;
    for (int j = 1; j < n; ++j) {
        const double boundary = T[size_t(j)] + (T[size_t(j) + 1] - T[size_t(j)]) / d;
        // Marker 1 covers t <= b(1); marker j covers b(j-1) < t < b(j).
        if (j == 1 ? t <= boundary : t < boundary)
            return j;
    }
    return n;
}

} // namespace qen
