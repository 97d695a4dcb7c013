/*
 * Keeps each measuring point's length, sample time and complex flag in step with the time signal
 * and spectrum it exposes. The base class forwards copies and assignments to whichever of the two
 * pointers is set. TSpectrumPoint owns one of each and points the base pointers at them. Its
 * SetLength rounds the requested length to a power of two and sizes both, so the spectrum's line
 * count follows the complex flag. The destructor tells every registered observer before the point
 * goes away.
 */
#include "signal/MeasuringPoint.h"

#include <algorithm>
#include <cmath>

#include "signal/SignalErrors.h"

namespace qen
{

TMeasuringPoint::~TMeasuringPoint()
{
    // Observers may unregister while being told; work on a copy.
    const auto observers = observers_;
    for (auto* o : observers)
        o->PointDestroyed(this);
}

void TMeasuringPoint::FreeNotification(TPointObserver* observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TMeasuringPoint::RemoveFreeNotification(TPointObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TMeasuringPoint::SetComplex(bool b)
{
    complex_ = b;
    if (TimeSignal)
        TimeSignal->SetComplex(b);
    // Re-applies the stored length so the spectrum switches between half and full line counts.
    // With length_ still 0, TSpectrumPoint::SetLength changes nothing.
    SetLength(length_);
}

void TMeasuringPoint::CopyData(const TMeasuringPoint* source)
{
    if (!source)
        return;
    if (TimeSignal)
        TimeSignal->CopyData(source->TimeSignal);
    if (Spectrum)
        Spectrum->CopyData(source->Spectrum);
}

void TMeasuringPoint::Assign(const TMeasuringPoint& source)
{
    if (&source == this)
        return;
    // The virtual setters let the concrete point resize its own signal and spectrum before their
    // contents are assigned.
    SetLength(source.length_);
    SetSampleTime(source.sampleTime_);
    SensorUnits = source.SensorUnits;
    Active = source.Active;
    Dirty = source.Dirty;
    complex_ = source.complex_;
    if (Spectrum)
        Spectrum->Assign(source.Spectrum);
    if (TimeSignal)
        TimeSignal->Assign(source.TimeSignal);
}

TSpectrumPoint::TSpectrumPoint()
    : ownSignal_(std::make_unique<TTimeSignal>()), ownSpectrum_(std::make_unique<TSpectrum>())
{
    TimeSignal = ownSignal_.get();
    Spectrum = ownSpectrum_.get();
}

TSpectrumPoint::~TSpectrumPoint() = default;

void TSpectrumPoint::SetSampleTime(double t)
{
    sampleTime_ = t;
    Spectrum->SetSampleTime(t);
    TimeSignal->SetSampleTime(t);
}

void TSpectrumPoint::SetLength(int n)
{
    if (n < 0)
        throw EFloatingPointErr("Invalid floating point operation");
    n = std::min(n, MaxSignalLength);
    if (n == 0)
        return;
    // This is the rounded base-2 logarithm, raised by one while 2^k is still below n. For n =
    // 1000, log2 is about 9.97, so k = 10 and the length is 1024. For n = 1025, k = 10 and 1024 <
    // 1025, so k = 11 and the length is 2048.
    int k = static_cast<int>(std::nearbyint(std::log(static_cast<double>(n)) / std::log(2.0)));
    if (n > (int64_t{1} << k))
        ++k;
    const int length = 1 << k;
    TimeSignal->SetLength(length);
    length_ = length;
    // Real data gets length/2 lines, so 1024 samples give 512 lines. For length 1 the rounding of
    // 0.5 + 0.1 gives one line.
    Spectrum->SetLength(complex_ ? length : static_cast<int>(std::nearbyint(length / 2.0 + 0.1)));
}

} // namespace qen
