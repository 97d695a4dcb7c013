/*
 * Transforms the measuring point's time signal into ResultData and searches the result.
 * AnalyzeData first copies the point's samples into MData through PrepareChannel, which removes
 * the mean and integrates or differentiates. It then windows, correlates, applies a DCT or builds
 * the cepstrum, according to the transform. Cross-correlation prepares the second point's signal
 * into SData the same way. The setters keep the lag range CorrTaps2..CorrTaps1 ordered, and it is
 * clamped again to the signal lengths at analysis time. ZeroCrossing, Maximum and Minimum work on
 * the Re part of ResultData, in seconds, taking SampleTime / Length as the sample interval.
 */
#include "signal/TimeAnalysis.h"

#include <algorithm>
#include <cmath>

namespace qen
{

namespace
{

// The nearest integer (halves to even) of x, limited to lo..hi; NaN gives lo.
int NearestIn(double x, int lo, int hi)
{
    // The negated comparisons send NaN to lo as well. For example, x = 2.5 with bounds 0..9 gives
    // 2 and x = -3 gives lo, while in the cross-correlation window -3 is clamped the same way.
    if (!(x >= lo))
        return lo;
    if (!(x <= hi))
        return hi;
    return static_cast<int>(std::nearbyint(x));
}

void ClearFirst(TTimeSignal& s, int count)
{
    // The count is capped at the length, so a signal shorter than count is cleared entirely and
    // never overrun.
    const int n = std::min(count, s.Length);
    std::fill_n(s.Re.begin(), n, 0.0);
    if (s.Complex)
        std::fill_n(s.Im.begin(), n, 0.0);
}

void RemoveMean(TTimeSignal& s)
{
    s.Mean();
    s.RemoveDC();
}

// Lags lo..hi of sum conj(a[n]) b[n+k] over (re, im) pairs.
void ComplexCrossCorr(const TTimeSignal& a, const TTimeSignal& b, int lo, int hi, TTimeSignal& out)
{
    for (int k = lo; k <= hi; ++k) {
        double re = 0, im = 0;
        // first and last keep both a[n] and b[n + k] inside their signals. For example, with both
        // lengths 4 and k = -2, n runs over 2..3 and pairs a[2] with b[0] and a[3] with b[1].
        const int first = std::max(0, -k);
        const int last = std::min(a.Length, b.Length - k);
        for (int n = first; n < last; ++n) {
            // Negating a's imaginary part takes the complex conjugate.
            const double ar = a.Re[n], ai = -a.Im[n];
            const double br = b.Re[n + k], bi = b.Im[n + k];
            re += ar * br - ai * bi;
            im += ar * bi + ai * br;
        }
        // Lag k is stored at index k - lo, so the lowest lag comes first.
        out.Re[k - lo] = re;
        out.Im[k - lo] = im;
    }
}

// The platform's message for the floating-point error a degenerate window
// length meets.
const char* WindowErrorMessage(TTimeWindow w)
{
    return w == TTimeWindow::wtExponent ? "Floating point division by zero"
                                        : "Invalid floating point operation";
}

} // namespace

void TTimeAnalysis::SPointWatch::PointDestroyed(TMeasuringPoint* point)
{
    // Forgets the second point when it is destroyed, so the pointer never dangles.
    if (owner_.spoint_ == point)
        owner_.spoint_ = nullptr;
}

TTimeAnalysis::TTimeAnalysis()
{
    Dirty = true;
    Active = true;
}

TTimeAnalysis::~TTimeAnalysis()
{
    // Unregisters the watcher so the point cannot call back into a destroyed object.
    if (spoint_)
        spoint_->RemoveFreeNotification(&spointWatch_);
}

void TTimeAnalysis::SetSPoint(TMeasuringPoint* point) // NOLINT(bugprone-virtual-near-miss)
{
    // The registration moves from the old point to the new one.
    if (spoint_ && spoint_ != point)
        spoint_->RemoveFreeNotification(&spointWatch_);
    spoint_ = point;
    if (point)
        point->FreeNotification(&spointWatch_);
}

void TTimeAnalysis::SetCorrTaps1(int n)
{
    // Without MPoint the value is ignored.
    if (!MPoint())
        return;
    corrTaps1_ = std::max(n, 2);
    // Pushes the lowest lag below the new highest one. SetCorrTaps2 does nothing without SPoint,
    // though. For example, taps2 = 7 and n = 5 give taps2 = 4.
    if (corrTaps1_ <= corrTaps2_)
        SetCorrTaps2(corrTaps1_ - 1);
}

void TTimeAnalysis::SetCorrTaps2(int n)
{
    // Without SPoint the value is ignored.
    if (!spoint_)
        return;
    corrTaps2_ = std::max(n, 0);
    // Keeps the lowest lag under the highest. For example, corrTaps1 = 10 and n = 15 store 9.
    if (corrTaps1_ <= corrTaps2_)
        corrTaps2_ = std::max(corrTaps1_ - 1, 0);
}

void TTimeAnalysis::SetSidelobeAtt(double a)
{
    // An unchanged value returns early, without marking the component Dirty.
    if (a == WindowFunction.SidelobeAtt())
        return;
    Dirty = true;
    WindowFunction.StoreSidelobeAtt(a);
    const TTimeWindow w = WindowFunction.Window();
    // Only Kaiser and Chebyshev coefficients depend on the attenuation, so only those are
    // recomputed, for the current point length.
    if (MPoint() && WindowFunction.HasCoefficients() &&
        (w == TTimeWindow::wtKaiser || w == TTimeWindow::wtChebyshev)) {
        const int n = TimeSignal() ? TimeSignal()->Length : 0;
        WindowFunction.Compute(w, n, WindowErrorMessage(w));
    }
}

void TTimeAnalysis::SetAverages(int n)
{
    // Any nonzero value is ignored.
    if (n != 0)
        return;
    averages_ = 0;
    cepstrumFFT_.ResetAveraging();
}

void TTimeAnalysis::ResetAveraging()
{
    averages_ = 0;
    cepstrumFFT_.ResetAveraging();
}

void TTimeAnalysis::UpdateWindow(TTimeWindow w)
{
    if (!MPoint())
        return;
    const int n = TimeSignal() ? TimeSignal()->Length : 0;
    // Skips recomputing coefficients that already match this window and length.
    if (WindowFunction.IsCurrent(w, n))
        return;
    try {
        WindowFunction.Compute(w, n, WindowErrorMessage(w));
    } catch (const EFloatingPointErr&) {
        // An empty point has no coefficients to compute.
        if (n != 0)
            throw;
    }
}

void TTimeAnalysis::SetWindow(TTimeWindow w)
{
    UpdateWindow(w);
}

void TTimeAnalysis::ApplyWindow()
{
    UpdateWindow(WindowFunction.Window());
    if (!WindowFunction.HasCoefficients() || WindowFunction.Window() == TTimeWindow::wtRectangular)
        return;
    const TTimeSignal& w = WindowFunction.Coefficients;
    const int pointLength = TimeSignal() ? TimeSignal()->Length : 0;
    // Limits the weighting to the shortest of the three lengths, so no index runs past any of
    // them.
    const int n = std::min({pointLength, w.Length, ResultData.Length});
    for (int i = 0; i < n; ++i)
        ResultData.Re[i] *= w.Re[i];
    if (ResultData.Complex)
        for (int i = 0; i < n; ++i)
            ResultData.Im[i] *= w.Re[i];
}

void TTimeAnalysis::Assign(const TTimeAnalysis& source)
{
    // Copying onto itself would be a no-op, so it returns at once.
    if (&source == this)
        return;
    // The points are set first, since the lag setters ignore their values without a point.
    SetSPoint(source.SPoint());
    SetMPoint(source.MPoint());
    ResultData.Assign(&source.ResultData);
    removeDC_ = source.removeDC_;
    autoCorrType_ = source.autoCorrType_;
    // SetCorrTaps1 may lower CorrTaps2 before the source's CorrTaps2 is applied and clamped below
    // CorrTaps1.
    SetCorrTaps1(source.corrTaps1_);
    SetCorrTaps2(source.corrTaps2_);
    // The attenuation is set before the window, so the window's coefficients are computed with the
    // source's attenuation.
    SetSidelobeAtt(source.SidelobeAtt());
    averaging_ = source.averaging_;
    averages_ = source.averages_;
    mSecs_ = source.mSecs_;
    scaleFactor_ = source.scaleFactor_;
    SetWindow(source.Window());
    transform_ = source.transform_;
    integration_ = source.integration_;
    SetWindowSize(source.windowSize_);
}

// A copy of the source with its mean removed and integrated or
// differentiated as asked.
void TTimeAnalysis::PrepareChannel(TTimeSignal& channel, const TTimeSignal& source, bool second)
{
    // Assign copies the signal's properties and CopyData its samples.
    channel.Assign(&source);
    channel.CopyData(&source);
    if (removeDC_)
        RemoveMean(channel);
    double last = 0, secondLast = 0, lastIm = 0, secondLastIm = 0;
    switch (integration_) {
    case TIntegration::inNone:
        break;
    case TIntegration::inOnce:
    case TIntegration::inTwice:
        for (int pass = integration_ == TIntegration::inTwice ? 2 : 1; pass > 0; --pass) {
            // Each pass integrates with zero starting state and, with removeDC_, removes the mean
            // again.
            channel.Integrate(0, 0, 0, 0);
            if (removeDC_)
                RemoveMean(channel);
        }
        break;
    case TIntegration::diffOnce:
        channel.Differentiate(last, secondLast, lastIm, secondLastIm);
        // The first samples after each difference lack predecessors and are zeroed: two for one
        // pass, four for two passes.
        ClearFirst(channel, 2);
        break;
    case TIntegration::diffTwice:
        channel.Differentiate(last, secondLast, lastIm, secondLastIm);
        // Resetting the state makes the second pass start from zero, like the first.
        last = secondLast = lastIm = secondLastIm = 0;
        channel.Differentiate(last, secondLast, lastIm, secondLastIm);
        ClearFirst(channel, 4);
        break;
    }
    // Only the cross-correlation's second channel gets this extra mean removal, and only when an
    // integration or a differentiation ran.
    if (second && removeDC_ && integration_ != TIntegration::inNone)
        RemoveMean(channel);
}

// ResultData of the given length, sample time and kind.
void TTimeAnalysis::Shape(int length, double sampleTime, bool complex)
{
    ResultData.SetComplex(complex);
    ResultData.SetLength(length);
    ResultData.SetSampleTime(sampleTime);
}

void TTimeAnalysis::AutoCorrelation()
{
    // A point shorter than the lag count limits the lags to its length, with 2 as the minimum.
    if (TimeSignal()->Length < corrTaps1_)
        corrTaps1_ = MData.Length;
    corrTaps1_ = std::max(corrTaps1_, 2);
    const int lags = corrTaps1_;
    const int n = MData.Length;
    // The sample time spans the lags at the input's rate. For example, n = 1000, SampleTime 1 s
    // and 100 lags give 0.1 s.
    Shape(lags, lags * MData.SampleTime / n, MData.Complex);
    const int type = static_cast<int>(autoCorrType_);
    if (!MData.Complex) {
        nspdAutoCorr(MData.Re.data(), n, ResultData.Re.data(), lags, type);
        return;
    }
    // Complex input is interleaved into (re, im) pairs for the complex routine, then split back
    // into Re and Im.
    pairsIn_.resize(2 * static_cast<size_t>(n));
    pairsOut_.resize(2 * static_cast<size_t>(lags));
    for (int i = 0; i < n; ++i) {
        pairsIn_[2 * i] = MData.Re[i];
        pairsIn_[2 * i + 1] = MData.Im[i];
    }
    nspzAutoCorr(pairsIn_.data(), n, pairsOut_.data(), lags, type);
    SplitComplex(lags, pairsOut_.data(), ResultData.Re.data(), ResultData.Im.data());
}

void TTimeAnalysis::CrossCorrelation()
{
    if (!spoint_)
        throw EMPointIsNil("SPoint = nil, no channel is attached!");
    const TTimeSignal* s = spoint_->TimeSignal;
    if (!s)
        throw EInvalidParameter("SPoint.TimeSignal = nil");
    if (s->Length == 0)
        throw EDataLengthIsZero("SPoint.TimeSignal.Length = 0");
    PrepareChannel(SData, *s, true);
    // Both channels must be real or both complex.
    if (MData.Complex && !SData.Complex)
        throw EInvalidParameter("MPoint = Complex, SPoint <> Complex");
    if (!MData.Complex && SData.Complex)
        throw EInvalidParameter("MPoint <> Complex, SPoint = Complex");
    // The lags are clamped to the signals' lengths before use.
    if (MData.Length < corrTaps1_)
        corrTaps1_ = std::max(MData.Length, 2);
    if (SData.Length < corrTaps2_)
        corrTaps2_ = std::max(SData.Length, 0);
    // Shortening the highest lag must not leave the lowest above it.
    if (corrTaps2_ >= corrTaps1_)
        corrTaps2_ = corrTaps1_ - 1;
    const int lo = corrTaps2_, hi = corrTaps1_;
    // Both ends are included. For example, lo = 0 and hi = 100 give 101 values.
    const int count = hi - lo + 1;
    Shape(count, count * MData.SampleInterval, MData.Complex);
    if (!MData.Complex)
        nspdCrossCorr(MData.Re.data(), MData.Length, SData.Re.data(), SData.Length,
                      ResultData.Re.data(), lo, hi);
    else
        ComplexCrossCorr(MData, SData, lo, hi, ResultData);
}

void TTimeAnalysis::Dct(int flags)
{
    const int n = MData.Length;
    Shape(n, MData.SampleTime, MData.Complex);
    nspdDct(MData.Re.data(), ResultData.Re.data(), n, flags);
    // The real and imaginary parts are transformed separately.
    if (MData.Complex)
        nspdDct(MData.Im.data(), ResultData.Im.data(), n, flags);
}

// The DCT of the natural logarithm of the power spectrum, with a floor 15
// below the logarithm of the largest power.
void TTimeAnalysis::Cepstrum(TMeasuringPoint& point, const TTimeSignal& source)
{
    TSpectrumPoint& inner = cepstrumPoint_;
    // The inner point takes the point's settings, length and block duration, but carries the
    // prepared samples of MData.
    inner.Assign(point);
    inner.SetLength(point.Length());
    inner.SetSampleTime(point.Length() * source.SampleInterval);
    inner.TimeSignal->Clear();
    inner.TimeSignal->CopyData(&MData);

    TFFTAnalysis& fft = cepstrumFFT_;
    // The FFT is configured as a linear power spectrum, taking its window, attenuation and
    // averaging from this component.
    fft.SetDCDump(true);
    fft.SetMPoint(&inner);
    fft.SetLogarithmic(false);
    fft.SetZeroPadding(1);
    fft.SetWindow(Window());
    fft.SetSidelobeAtt(SidelobeAtt());
    fft.SetAveraging(averaging_);
    fft.SetLogType(TLogType::ltRelative);
    fft.SetSpectrumType(TSpectrumType::stPower);
    fft.AnalyzeData();
    // Reports the FFT's average count as this component's own.
    averages_ = static_cast<int>(fft.Averages());

    TSpectrum& s = fft.Spectrum;
    // Converts the spectrum with ToDecibel at base e, then scales it by 0.05 before the DCT.
    s.ToDecibel(false, 300, 2.718281828);
    s.ScaleData(0.05);

    ResultData.SetComplex(false);
    ResultData.SetLength(MData.Length);
    ResultData.SetSampleTime(MData.SampleTime);
    // The sample time is halved, and the length becomes the spectrum's length.
    ResultData.SetSampleTime(ResultData.SampleTime / 2);
    ResultData.SetLength(s.Length);
    // An empty spectrum skips the DCT.
    if (s.Length > 0)
        nspdDct(s.Data.data(), ResultData.Re.data(), s.Length, NSP_Forw);
    // The first two cepstrum values are zeroed.
    ClearFirst(ResultData, 2);
}

void TTimeAnalysis::AnalyzeData()
{
    TMeasuringPoint* point = MPoint();
    // A missing point throws, while an inactive one returns without clearing Dirty.
    if (!point)
        throw EMPointIsNil("MPoint = nil");
    if (!Active || !point->Active)
        return;
    const TTimeSignal* ts = point->TimeSignal;
    if (!ts)
        throw EInvalidParameter("MPoint.TimeSignal = nil");
    if (ts->Length == 0)
        throw EDataLengthIsZero("MPoint.TimeSignal.Length = 0");

    PrepareChannel(MData, *ts, false);
    switch (transform_) {
    case TTimeTransform::ttWindow:
        Shape(MData.Length, MData.SampleTime, MData.Complex);
        ResultData.CopyData(&MData);
        ResultData.Scale(scaleFactor_);
        ApplyWindow();
        break;
    case TTimeTransform::ttAutoCorr:
        AutoCorrelation();
        break;
    case TTimeTransform::ttCrossCorr:
        CrossCorrelation();
        break;
    case TTimeTransform::ttDct:
        Dct(NSP_Forw);
        // The first DCT coefficient is zeroed.
        ResultData.Re[0] = 0;
        break;
    case TTimeTransform::ttInverseDct:
        Dct(NSP_Inv);
        break;
    case TTimeTransform::ttCepstrum:
        Cepstrum(*point, *ts);
        break;
    }
    // The cepstrum is excluded here because it sets its own time span.
    if (transform_ != TTimeTransform::ttCepstrum && mSecs_)
        ResultData.TimeSpan = ResultData.SampleTime * 1000;
    ResultData.FindMinMax();
    // Dirty is cleared only after every step has succeeded.
    Dirty = false;
}

void TTimeAnalysis::CheckResult() const
{
    // Guards the divisions by Length and by SampleTime in the searches below.
    if (ResultData.Length == 0)
        throw EDataLengthIsZero("ResultData.Length = 0");
    if (ResultData.SampleTime == 0)
        throw ESampleTimeIsZero("ResultData.SampleTime = 0");
}

bool TTimeAnalysis::ZeroCrossing(double& time, double& value)
{
    CheckResult();
    const double* x = ResultData.Re.data();
    const int n = ResultData.Length;
    // dt is the interval between samples. For example, SampleTime 1 s and n = 100 give 0.01 s.
    const double dt = ResultData.SampleTime / n;
    if (time < 0)
        time = 0;
    // Fewer than two samples have no segment to search.
    if (n < 2) {
        value = x[0];
        return false;
    }
    // k and k + 1 always lie inside the signal.
    int k = std::min(NearestIn(time / dt, 1, n - 1), n - 2);
    // Stays the sample at the start point when no crossing is found.
    value = x[k];
    auto rising = [x](int j) { return x[j] <= 0 && x[j + 1] >= 0; };
    auto falling = [x](int j) { return x[j] >= 0 && x[j + 1] <= 0; };
    auto walk = [&](int step, auto crossing) {
        while (!crossing(k)) {
            const int next = k + step;
            // The walk stops at either end of the signal without a crossing.
            if (next < 0 || next > n - 2)
                return false;
            k = next;
        }
        return true;
    };
    bool found = false;
    // Below zero and rising, or above and falling, means the crossing lies ahead. Above and
    // rising, or below and falling, means it lies behind. Equal neighbours choose no direction, so
    // no crossing is found.
    if (x[k] <= 0 && x[k] < x[k + 1])
        found = walk(1, rising);
    else if (x[k] >= 0 && x[k] > x[k + 1])
        found = walk(1, falling);
    else if (x[k] >= 0 && x[k] < x[k + 1])
        found = walk(-1, rising);
    else if (x[k] <= 0 && x[k] > x[k + 1])
        found = walk(-1, falling);
    if (!found)
        return false;
    // Interpolates along the line through samples k and k + 1. For example, x[2] = -1, x[3] = 1
    // and dt = 0.1 give slope 20 and intercept -5, so time is 0.25 s.
    const double slope = (x[k + 1] - x[k]) / dt;
    const double intercept = x[k + 1] - (k + 1) * slope * dt;
    if (slope != 0) {
        time = -intercept / slope;
        value = slope * time + intercept;
    } else {
        time = 0;
        value = intercept;
    }
    return true;
}

void TTimeAnalysis::Extreme(double& time, bool maximum)
{
    CheckResult();
    const double* x = ResultData.Re.data();
    const int n = ResultData.Length;
    const double dt = ResultData.SampleTime / n;
    // Fewer than two samples give time 0.
    if (n < 2) {
        time = 0;
        return;
    }
    auto beyond = [maximum](double a, double b) { return maximum ? a > b : a < b; };
    int k = NearestIn(time / dt, 1, n - 1);
    // Climbs backward while the previous sample lies beyond the current one, then forward while
    // the next one does. The result is the sample where neither neighbour is higher (lower, for a
    // minimum).
    while (k > 1 && k < n && beyond(x[k - 1], x[k]))
        --k;
    while (k > 0 && k < n - 1 && beyond(x[k + 1], x[k]))
        ++k;
    // The climb's end sample is returned as a time.
    time = k * dt;
}

void TTimeAnalysis::Maximum(double& time)
{
    Extreme(time, true);
}

void TTimeAnalysis::Minimum(double& time)
{
    Extreme(time, false);
}

} // namespace qen
