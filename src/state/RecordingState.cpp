/*
 * Installs a freshly loaded recording into the program's globals, then resets the view to the
 * whole record and derives the axis data limits from the resampled series.
 */
#include "state/RecordingState.h"

#include <algorithm>

#include "state/Variable.h"

namespace qen
{

// Series are swapped only when present and markers are replaced only when read; otherwise the
// previous recording's series and marker list stay, although the marker file name and the exists
// flag are always updated.
void CommitRecording(LoadedRecording& rec)
{
    // The loaded arrays read 0 beyond their counts, as the program's must.
    if (rec.beats)
        SwapSeries(BeatSeries, *rec.beats);
    if (rec.resampled)
        SwapSeries(Resampled, *rec.resampled);
    DataFileName = rec.dataFileName;
    DisplayFileName = FileNamePart(rec.dataFileName);
    EventMarkers.EventMarkerFileName = rec.eventMarkerFileName;
    EventMarkers.EventMarkerFileExists = rec.eventMarkerFileExists;
    if (rec.markersRead)
        StoreEventMarkers(rec.markers, EventMarkers);
    PatientRecord = rec.patientRecord;
    PatientFileName = rec.patientFileName;

    Zoomed = false;
    PagingOn = false;
    const int32_t n = Resampled.ResCount;
    TimeRange.SelStart = 0;
    TimeRange.SelFirst = 0;
    // For example, 600 samples at 0.5 s give 300 s.
    TimeRange.RecordDuration = n * Resampled.SampleStep;
    TimeRange.SelLast = n - 1;
    TimeRange.SelEnd = TimeRange.RecordDuration;
    TimeRange.RangeStart = TimeRange.SelStart;
    TimeRange.RangeEnd = TimeRange.SelEnd;

    // For an empty recording the previous data limits remain. The blood-pressure span runs from
    // the PP minimum to the SBP maximum.
    if (n > 0) {
        const auto rri =
            std::minmax_element(Resampled.ResRRI.begin(), Resampled.ResRRI.begin() + n);
        RRIDataMin = *rri.first;
        RRIDataMax = *rri.second;
        BPDataMin = *std::min_element(Resampled.ResPP.begin(), Resampled.ResPP.begin() + n);
        BPDataMax = *std::max_element(Resampled.ResSBP.begin(), Resampled.ResSBP.begin() + n);
    }
}

} // namespace qen
