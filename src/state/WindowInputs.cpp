/*
 * Gathers the globals an analysis window reads into one WindowInputs copy and chooses value axes
 * from it; StoreBandLimits is the one write back. The analysis input is taken first because the
 * axes' range spans are computed from that copy, not from the globals.
 */
#include "state/WindowInputs.h"

#include "state/CurrentInput.h"
#include "state/SettingsSlots.h"
#include "state/Variable.h"

namespace qen
{

WindowInputs CurrentWindowInputs()
{
    WindowInputs in;
    in.analysis = CurrentAnalysisInput();
    in.recording = {DisplayFileName, SampleCountText, FileDateText, FileTimeText};
    ValueAxes& a = in.axes;
    a.rriDataMin = RRIDataMin;
    a.rriDataMax = RRIDataMax;
    a.bpDataMin = BPDataMin;
    a.bpDataMax = BPDataMax;
    a.rriScaleMin = RRIScaleMin;
    a.rriScaleMax = RRIScaleMax;
    a.bpScaleMin = BPScaleMin;
    a.bpScaleMax = BPScaleMax;
    // Only a stored 1 makes an axis automatic; any other value means manual.
    a.rriAutomatic = CommonSettings[common::RRIAxisAutomatic] == 1;
    a.bpAutomatic = CommonSettings[common::BPAxisAutomatic] == 1;
    a.rriRange = RangeReadingSpan(in.analysis, SeriesId::RRI);
    a.bpRange = RangePressureSpan(in.analysis);
    in.edition = Edition;
    in.bands = BandLimits;
    return in;
}

ValueSpan ValueAxes::RRIAxis(bool automatic) const
{
    if (!automatic)
        return {rriScaleMin, rriScaleMax};
    // Example: automatic, but no RRI reading in the range, leaves rriRange NaN, so the record's
    // data limits are used.
    return rriRange.Empty() ? ValueSpan{rriDataMin, rriDataMax} : rriRange;
}

ValueSpan ValueAxes::BPAxis(bool automatic) const
{
    if (!automatic)
        return {bpScaleMin, bpScaleMax};
    return bpRange.Empty() ? ValueSpan{bpDataMin, bpDataMax} : bpRange;
}

void StoreBandLimits(const TBandLimits& bands)
{
    BandLimits = bands;
}

} // namespace qen
