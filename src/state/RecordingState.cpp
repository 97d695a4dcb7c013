#include "state/RecordingState.h"

#include <algorithm>

#include "state/Variable.h"

namespace qen
{

void CommitRecording(const LoadedRecording& rec)
{
    // Copy the new data and clear what is left of the old; beyond both the
    // arrays are 0 already.
    if (rec.beats) {
        const TBeatSeries& b = *rec.beats;
        const size_t n = static_cast<size_t>(b.BeatLast) + 1;
        const size_t old =
            std::max<size_t>(static_cast<size_t>(BeatSeries.BeatLast) + 1, ClearedOnLoad);
        for (int k = 0; k < 6; ++k) {
            const auto& from = k == 0 ? b.BeatTime : b.Series(k);
            auto& to = k == 0 ? BeatSeries.BeatTime : BeatSeries.Series(k);
            std::copy(from.begin(), from.begin() + n, to.begin());
            if (old > n)
                std::fill(to.begin() + n, to.begin() + std::min<size_t>(old, MaxBeats), 0.0f);
        }
        BeatSeries.BeatLast = b.BeatLast;
    }
    if (rec.resampled) {
        const TResampledSeries& r = *rec.resampled;
        const size_t n = static_cast<size_t>(r.ResCount);
        const size_t old = std::max<size_t>(static_cast<size_t>(Resampled.ResCount), ClearedOnLoad);
        for (int k = 1; k <= 5; ++k) {
            std::copy(r.Series(k).begin(), r.Series(k).begin() + n, Resampled.Series(k).begin());
            if (old > n)
                std::fill(Resampled.Series(k).begin() + n,
                          Resampled.Series(k).begin() + std::min<size_t>(old, MaxResampled), 0.0f);
        }
        Resampled.ResCount = r.ResCount;
        Resampled.SampleStep = r.SampleStep;
    }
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
    TimeRange.RecordDuration = n * Resampled.SampleStep;
    TimeRange.SelLast = n - 1;
    TimeRange.SelEnd = TimeRange.RecordDuration;
    TimeRange.RangeStart = TimeRange.SelStart;
    TimeRange.RangeEnd = TimeRange.SelEnd;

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
