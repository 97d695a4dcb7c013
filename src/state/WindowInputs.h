#pragma once
// What an analysis window reads of the global data, in one record, and the
// few things of it a window changes. CurrentWindowInputs is the one reader
// of the recording, range and result globals for the windows: no window
// names them itself.
#include <cstdint>
#include <string>

#include "model/AnalysisInput.h"
#include "model/DataTypes.h"
#include "statistics/RangeExtremes.h"

namespace qen
{

// What titles, files and reports say about the recording.
struct RecordingInfo {
    std::string fileName;        // DisplayFileName
    std::string sampleCountText; // SampleCountText
    std::string fileDate, fileTime;
};

// The value axes of the time diagrams: the limits of the whole record's
// resampled data, the manual limits of the Y axis scale, and whether the RRI
// and the blood-pressure axes are automatic; and the readings of the beats
// of the range, which the analysis windows' automatic axes span.
struct ValueAxes {
    double rriDataMin = 0, rriDataMax = 0, bpDataMin = 0, bpDataMax = 0;
    double rriScaleMin = 0, rriScaleMax = 0, bpScaleMin = 0, bpScaleMax = 0;
    bool rriAutomatic = true, bpAutomatic = true;
    ValueSpan rriRange, bpRange; // the four blood-pressure series together

    // An analysis window's value axis: automatic, the readings of the range
    // (the record's data limits when the range has none); else the manual
    // limits.
    ValueSpan RRIAxis(bool automatic) const;
    ValueSpan BPAxis(bool automatic) const;
    ValueSpan RRIAxis() const { return RRIAxis(rriAutomatic); }
    ValueSpan BPAxis() const { return BPAxis(bpAutomatic); }
};

// What a window computes from and names: the computations' input from the
// one adapter (CurrentAnalysisInput), the recording's name and axes, the
// edition and the frequency bands of the spectra.
struct WindowInputs {
    AnalysisInput analysis;
    RecordingInfo recording;
    ValueAxes axes;
    uint8_t edition = 0; // 1: QZ
    TBandLimits bands;
};
WindowInputs CurrentWindowInputs();

// The band limits the Area Limits command confirmed: BandLimits, which every
// later spectrum window takes.
void StoreBandLimits(const TBandLimits& bands);

} // namespace qen
