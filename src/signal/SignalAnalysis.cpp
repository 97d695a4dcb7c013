/*
 * Runs the spectrum analysis of a measuring point's time signal in a fixed order.
 * PrepareWorkSignal pads, reverses, de-means and windows the block and sets FFTLength and
 * BlockTime. Transform runs the real or complex FFT, Scale turns the lines into amplitude, RMS,
 * power or complex values, Average folds them into AveragedSpectrum and DeviationSpectrum,
 * DecibelScale converts for display, and AnalyzePeaks updates the marks. Setters mark the analysis
 * Dirty and rerun AnalyzeData when autoCalculate_ is set. TAnalysis registers for the point's free
 * notification so its pointers are cleared when the point goes away.
 */
#include "signal/SignalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qen
{

namespace
{

// The transform order for a length: the integer nearest to log2(x) + 0.1,
// or -1 (which the library refuses) when x is not a power of two that the
// buffers of that length can hold.
int OrderFor(int64_t x, int64_t expectedLength)
{
    // Worked case: x = 1024 gives log2 = 10, plus 0.1 is 10.1, so order 10, and 2^10 = 1024
    // passes. x = 1000 gives 9.97 + 0.1, rounded to 10, but 1024 differs from 1000, so the result
    // is -1.
    if (x <= 0)
        return -1;
    const int order =
        static_cast<int>(std::nearbyint(std::log(static_cast<double>(x)) / std::log(2.0) + 0.1));
    if (order < 0 || order > NspMaxOrder || (int64_t{1} << order) != expectedLength)
        return -1;
    return order;
}

int HalfLength(int n)
{
    // Under the default rounding mode halves go to even: 5 gives 2 and 7 gives 4, so an odd
    // transform length does not always lose its extra sample the same way.
    return static_cast<int>(std::nearbyint(n / 2.0));
}

void LibraryCheck(const char* what, std::string& errorText)
{
    // The status belongs to the most recent library call, so this must run directly after the call
    // it checks. A later call replaces the status.
    const int status = nspGetErrStatus();
    if (status != NSP_StsOk) {
        errorText = nspErrorStr(status);
        throw Exception(std::string(what) + ": " + errorText);
    }
}

} // namespace

int LogSpanDecibels(TLogSpan s)
{
    switch (s) {
    case TLogSpan::ls30:
        return 30;
    case TLogSpan::ls60:
        return 60;
    case TLogSpan::ls90:
        return 90;
    case TLogSpan::ls120:
        return 120;
    case TLogSpan::ls150:
        return 150;
    case TLogSpan::ls200:
        return 200;
    case TLogSpan::ls350:
        return 350;
    }
    // A value outside the listed spans falls back to 120 dB.
    return 120;
}

// ---------------------------------------------------------------- TAnalysis

TAnalysis::~TAnalysis()
{
    // Unregister so the point does not notify an object that no longer exists.
    if (mpoint_)
        mpoint_->RemoveFreeNotification(this);
}

void TAnalysis::SetMPoint(TMeasuringPoint* point)
{
    // The old point is released only when a different one replaces it.
    if (mpoint_ && mpoint_ != point)
        mpoint_->RemoveFreeNotification(this);
    mpoint_ = point;
    // The time signal pointer is taken from the point once, here. It is not looked up again on
    // later analyses.
    timeSignal_ = point ? point->TimeSignal : nullptr;
    if (point)
        point->FreeNotification(this);
}

void TAnalysis::PointDestroyed(TMeasuringPoint* point)
{
    // Only the point currently held is cleared. Notifications about other points are ignored.
    if (point == mpoint_) {
        mpoint_ = nullptr;
        timeSignal_ = nullptr;
    }
}

// ------------------------------------------------------------- TFFTAnalysis

TFFTAnalysis::TFFTAnalysis()
{
    Dirty = true;
    Active = true;
}

void TFFTAnalysis::AutoCalculateStep()
{
    if (autoCalculate_)
        AnalyzeData();
}

void TFFTAnalysis::SetTraceInterval(double percent)
{
    // Clamped to 0..100 percent. FindPeak searches percent/200 of the frequency span on each side,
    // so 10 % of a 1000 Hz span searches ±50 Hz.
    traceInterval_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

void TFFTAnalysis::SetZeroPadding(int n)
{
    // Rounds up to a power of two after capping at MaxSignalLength. 5 gives log2 2.32, rounded to
    // 2, and 5 > 4 bumps it to 8. 3 gives log2 1.58, rounded to 2, which is already 4.
    if (n <= 1) {
        zeroPadding_ = 1;
    } else {
        n = std::min(n, MaxSignalLength);
        int k = static_cast<int>(std::nearbyint(std::log(static_cast<double>(n)) / std::log(2.0)));
        if (n > (int64_t{1} << k))
            ++k;
        zeroPadding_ = 1 << k;
    }
    AutoCalculateStep();
}

void TFFTAnalysis::SetAveraged(uint32_t n)
{
    if (n != averaged_) {
        averaged_ = n;
        Dirty = true;
    }
}

void TFFTAnalysis::SetAveraging(TAveraging a)
{
    if (a != averaging_) {
        averaging_ = a;
        // The count restarts, so the next analysis begins a new average instead of mixing modes.
        averaged_ = 0;
        Dirty = true;
    }
}

void TFFTAnalysis::SetExponentialDecay(int n)
{
    if (n != exponentialDecay_) {
        // Average uses this as the divisor k in ((k-1)·A + S)/k. The minimum of 1 makes each new
        // spectrum replace the average.
        exponentialDecay_ = n < 1 ? 1 : n;
        Dirty = true;
    }
}

void TFFTAnalysis::SetSpectrumType(TSpectrumType t)
{
    if (t != spectrumType_) {
        spectrumType_ = t;
        // The average held so far is in the old type's units, so it restarts.
        averaged_ = 0;
        Dirty = true;
        AutoCalculateStep();
    }
}

void TFFTAnalysis::SetLogType(TLogType t)
{
    if (t != logType_) {
        logType_ = t;
        Dirty = true;
        AutoCalculateStep();
    }
}

void TFFTAnalysis::SetLogSpan(TLogSpan s)
{
    if (s != logSpan_) {
        logSpan_ = s;
        logSpanDB_ = LogSpanDecibels(s);
        Dirty = true;
        AutoCalculateStep();
    }
}

void TFFTAnalysis::SetDCDump(bool b)
{
    if (b != dcDump_) {
        dcDump_ = b;
        Dirty = true;
        AutoCalculateStep();
    }
}

void TFFTAnalysis::SetScaleFactor(double f)
{
    if (f != scaleFactor_) {
        scaleFactor_ = f;
        Dirty = true;
        AutoCalculateStep();
    }
}

void TFFTAnalysis::SetIntegration(TIntegration i)
{
    integration_ = i;
    AutoCalculateStep();
}

void TFFTAnalysis::SetGetStandardDeviation(bool b)
{
    getStandardDeviation_ = b;
    // With averages present, the deviation spectrum is shown at once, without a new analysis.
    if (averaged_ > 0 && standardDeviation_) {
        Spectrum.Assign(&DeviationSpectrum);
        Spectrum.CopyData(&DeviationSpectrum);
    }
}

int TFFTAnalysis::PointLength() const
{
    const TTimeSignal* ts = TimeSignal();
    return ts ? ts->Length : 0;
}

void TFFTAnalysis::UpdateWindow(TTimeWindow w, bool fromAnalysis)
{
    if (!MPoint())
        return;
    const int n = PointLength();
    // Coefficients are recomputed only when the window kind or the point's length has changed.
    if (!WindowFunction.IsCurrent(w, n))
        WindowFunction.Compute(w, n, "AmpltAnalysis.SetTimeWindow");
    // PrepareWorkSignal passes true so that updating the window inside an analysis does not start
    // AnalyzeData again.
    if (!fromAnalysis)
        AutoCalculateStep();
}

void TFFTAnalysis::SetWindow(TTimeWindow w)
{
    UpdateWindow(w, false);
}

void TFFTAnalysis::SetSidelobeAtt(double a)
{
    // An unchanged value still reruns the automatic analysis.
    if (a == WindowFunction.SidelobeAtt()) {
        AutoCalculateStep();
        return;
    }
    Dirty = true;
    WindowFunction.StoreSidelobeAtt(a);
    const TTimeWindow w = WindowFunction.Window();
    // Only the Kaiser and Dolph-Chebyshev shapes depend on the attenuation. Coefficients are
    // rebuilt only if they already exist.
    if (MPoint() && WindowFunction.HasCoefficients() &&
        (w == TTimeWindow::wtKaiser || w == TTimeWindow::wtChebyshev))
        WindowFunction.Compute(w, PointLength(), "AmpltAnalysis.SetSidelobeAtt");
    AutoCalculateStep();
}

void TFFTAnalysis::SetMPoint(TMeasuringPoint* point)
{
    TAnalysis::SetMPoint(point);
}

void TFFTAnalysis::SetLogarithmic(bool b)
{
    logarithmic_ = b;
    if (!averageHeld_) {
        // The lines-only analysis kept no average: its result is the
        // linear average of one analysis.
        AveragedSpectrum.Assign(&Spectrum);
        AveragedSpectrum.CopyData(&Spectrum);
        averageHeld_ = true;
    }
    // The display is always rebuilt from the linear AveragedSpectrum, so switching the scale needs
    // no new transform and never converts decibels twice.
    Spectrum.CopyData(&AveragedSpectrum);
    // Power becomes amplitude first, so a power spectrum shows the decibels of its amplitudes, as
    // Decibels in the peak code also does.
    if (b && spectrumType_ == TSpectrumType::stPower)
        Spectrum.SqrtData();
    Spectrum.FindMinMax();
    if (b && spectrumType_ != TSpectrumType::stComplex && spectrumType_ != TSpectrumType::stReal &&
        spectrumType_ != TSpectrumType::stImaginary) {
        Spectrum.ToDecibel(logType_ == TLogType::ltAbsolute, logSpanDB_, 10.0);
        Spectrum.FindMinMax();
    }
    Dirty = true;
    // Marks are evaluated again so their amplitudes use the new scale.
    RefreshMarks();
}

void TFFTAnalysis::Assign(const TFFTAnalysis& source)
{
    if (&source == this)
        return;
    Active = source.Active;
    // The point is set first so that the window and attenuation setters below can compute
    // coefficients for its length.
    SetMPoint(source.MPoint());
    Spectrum.Assign(&source.Spectrum);
    SetSidelobeAtt(source.SidelobeAtt());
    SetZeroPadding(source.ZeroPadding());
    SetSpectrumType(source.SpectrumType());
    SetLogType(source.LogType());
    // The flag is copied directly, so the spectrum data is not rebuilt by SetLogarithmic here.
    // Each setter below may still start AnalyzeData when autoCalculate_ is set.
    logarithmic_ = source.Logarithmic();
    SetLogSpan(source.LogSpan());
    SetDCDump(source.DCDump());
    SetScaleFactor(source.ScaleFactor());
    SetAveraging(source.Averaging());
    SetAverages(source.Averages());
    SetIntegration(source.Integration());
    SetExponentialDecay(source.ExponentialDecay());
    SetWindow(source.Window());
    SetTraceInterval(source.TraceInterval());
    SetPeakTrace(source.PeakTrace());
    SetTHDHarmonics(source.THDHarmonics());
    SetTHD(source.THD());
    SetTHDNoise(source.THDNoise());
    SetLargestPeaks(source.LargestPeaks());
    SetInterpolation(source.Interpolation());
}

void TFFTAnalysis::ResetAveraging()
{
    averaged_ = 0;
    AutoCalculateStep();
}

void TFFTAnalysis::PrepareWorkSignal(TTimeSignal& ts)
{
    const int n = ts.Length;
    // For example, 1000 samples with padding 4 give L = 4000. The 64-bit product catches lengths
    // beyond 2^28 before they are narrowed to int.
    const int64_t length = static_cast<int64_t>(n) * zeroPadding_;
    if (length > (int64_t{1} << NspMaxOrder))
        throw Exception("Invalid memory size: " + std::to_string(length));
    const int L = static_cast<int>(length);
    FFTLength = L;
    BlockTime = zeroPadding_ * ts.SampleTime;
    // Mean is called before MeanRe is read below.
    if (dcDump_)
        ts.Mean();
    WorkSignal.Assign(&ts);
    WorkSignal.SetLength(L);
    WorkSignal.SetSampleTime(BlockTime);
    if (zeroPadding_ > 1)
        WorkSignal.Clear();
    WorkSignal.CopyReversed(&ts);
    if (dcDump_) {
        const double mean = ts.MeanRe;
        // The mean is removed from the last n samples, the range the copied block occupies, so the
        // zero padding stays zero. With n = 1000 and L = 4000 that is samples 3000..3999.
        for (int i = L - n; i < L; ++i)
            WorkSignal.Re[i] -= mean;
    }
    // The window follows a change of the point's length; from here it never
    // starts another analysis.
    if (WindowFunction.HasCoefficients()) {
        UpdateWindow(WindowFunction.Window(), true);
        WindowFunction.ApplyReversed(WorkSignal.Re.data(), L, n);
        if (WorkSignal.Complex)
            WindowFunction.ApplyReversed(WorkSignal.Im.data(), L, n);
    }
}

void TFFTAnalysis::TransformReal()
{
    const int L = FFTLength;
    TransformSignal.SetLength(L);
    // Resetting restarts the single-frequency sums, so later evaluations use only the block of
    // this analysis.
    nspdGoertzReset(&RealGoertz);
    // The order comes from twice the line count, which must equal L. L = 4000 has 2000 lines,
    // rounded to order 12, and 4096 ≠ 4000 gives -1. LibraryCheck then reports whatever status the
    // library left.
    const int order = OrderFor(2 * static_cast<int64_t>(Spectrum.Length), L);
    // Tables are prepared only when the length changes. LastFFTLength is shared by the real and
    // complex paths, so switching between them with one length skips preparation.
    if (L != LastFFTLength) {
        nspdRealFftNip(WorkSignal.Re.data(), TransformSignal.Re.data(), order, NSP_Forw | NSP_Init);
        LastFFTLength = L;
    }
    nspdRealFftNip(WorkSignal.Re.data(), TransformSignal.Re.data(), order, NSP_Forw);
    LibraryCheck("RealFFTNip", ErrorText);
}

void TFFTAnalysis::Transform(bool complex)
{
    const int L = FFTLength;
    if (!complex) {
        TransformReal();
        // The real transform leaves interleaved (re, im) pairs. They are split into Data and Phase
        // so Scale can treat both paths alike.
        SplitComplex(Spectrum.Length, TransformSignal.Re.data(), Spectrum.Data.data(),
                     Spectrum.Phase.data());
        return;
    }
    nspzGoertzReset(&ComplexGoertz);
    const int order = OrderFor(L, L);
    if (L != LastFFTLength) {
        nspzrFftNip(WorkSignal.Re.data(), WorkSignal.Im.data(), Spectrum.Data.data(),
                    Spectrum.Phase.data(), order, NSP_Forw | NSP_Init);
        LastFFTLength = L;
    }
    nspzrFftNip(WorkSignal.Re.data(), WorkSignal.Im.data(), Spectrum.Data.data(),
                Spectrum.Phase.data(), order, NSP_Forw);
    LibraryCheck("ComplexFFTNip", ErrorText);
    // The block was transformed reversed, which mirrors the frequencies of
    // complex data. Line k takes conj(W[L-k]) = e^(2 pi i k/L) conj(X[k]):
    // the right frequency, in the same form the real path gives.
    for (int k = 1; k < L - k; ++k) {
        std::swap(Spectrum.Data[k], Spectrum.Data[L - k]);
        std::swap(Spectrum.Phase[k], Spectrum.Phase[L - k]);
    }
    // Negating the imaginary parts completes the conjugate named above.
    for (int k = 0; k < L; ++k)
        Spectrum.Phase[k] = -Spectrum.Phase[k];
    // Keep the block for single-frequency evaluation.
    ComplexWorkSignal.SetLength(2 * L);
    ComplexWorkSignal.PackComplex(&WorkSignal);
}

void TFFTAnalysis::IntegrationStep()
{
    switch (integration_) {
    case TIntegration::inNone:
        break;
    case TIntegration::inOnce:
        Spectrum.Integrate();
        break;
    case TIntegration::inTwice:
        Spectrum.Integrate();
        Spectrum.Integrate();
        break;
    case TIntegration::diffOnce:
        Spectrum.Differentiate();
        break;
    case TIntegration::diffTwice:
        Spectrum.Differentiate();
        Spectrum.Differentiate();
        break;
    }
}

void TFFTAnalysis::Scale(bool complex, bool amplitudes)
{
    if (Spectrum.Length == 0)
        throw EDataLengthIsZero("Spectrum.Length = 0");
    // One factor for every line. For a real block of L = 1024 with no padding and scale factor 1,
    // F is WindowGain()/512.
    const double F = WindowGain() * zeroPadding_ * scaleFactor_ / Spectrum.Length;
    // Each line's share of the sampling rate corrects its phase; for complex
    // data the sampling rate is the line count over the block time.
    auto toAmplitude = [&] {
        // The lines-only path has already written magnitudes, so they are not converted again.
        if (amplitudes)
            return;
        if (complex)
            Spectrum.ComplexToPolar(false, 360.0 / FFTLength);
        else
            Spectrum.ComplexToAmplitude();
    };
    switch (spectrumType_) {
    case TSpectrumType::stAmplt:
    case TSpectrumType::stPhase:
        toAmplitude();
        Spectrum.ScaleData(F);
        IntegrationStep();
        break;
    case TSpectrumType::stRMS:
        toAmplitude();
        Spectrum.ScaleData(F * 0.707106781);
        IntegrationStep();
        break;
    case TSpectrumType::stPower:
        toAmplitude();
        Spectrum.ScaleData(F);
        IntegrationStep();
        // Squaring comes after integration, so the power is that of the integrated amplitude.
        SquareArray(Spectrum.Length, Spectrum.Data.data());
        break;
    case TSpectrumType::stComplex:
    case TSpectrumType::stReal:
    case TSpectrumType::stImaginary:
        // Complex-valued types keep both parts and are scaled without a polar conversion.
        Spectrum.ScaleBoth(F);
        IntegrationStep();
        break;
    }
}

void TFFTAnalysis::Average()
{
    TSpectrum& A = AveragedSpectrum;
    TSpectrum& D = DeviationSpectrum;
    TSpectrum& P = PreviousAverage;
    const TSpectrum& S = Spectrum;
    const int len = A.Length;
    switch (averaging_) {
    case TAveraging::avNone:
        averaged_ = 1;
        A.CopyData(&S);
        if (getStandardDeviation_) { // no deviation without averaging
            std::fill_n(D.Data.begin(), len, 0.0);
            std::fill_n(D.Phase.begin(), len, 0.0);
        }
        break;
    case TAveraging::avInfiniteLinear:
    case TAveraging::avInfiniteExponential:
    case TAveraging::avFiniteLinear: {
        const bool deviation = standardDeviation_ && averaging_ != TAveraging::avFiniteLinear;
        if (averaged_ == 0) {
            A.CopyData(&S);
            std::fill_n(D.Data.begin(), len, 0.0);
            std::fill_n(D.Phase.begin(), len, 0.0);
        } else {
            // Linear averaging weights by the count: with two spectra already averaged, k = 3
            // gives A = (2A + S)/3. Exponential averaging uses the fixed decay instead.
            const double k = averaging_ == TAveraging::avInfiniteExponential
                                 ? static_cast<double>(exponentialDecay_)
                                 : static_cast<double>(averaged_) + 1;
            if (deviation) {
                // The deviation update needs the average from before this spectrum, so it is saved
                // first.
                P.Assign(&A);
                P.CopyData(&A);
            }
            const double inv = 1 / k;
            for (int i = 0; i < len; ++i) {
                A.Data[i] = ((k - 1) * A.Data[i] + S.Data[i]) * inv;
                A.Phase[i] = ((k - 1) * A.Phase[i] + S.Phase[i]) * inv;
            }
            if (deviation) {
                const double m = averaged_;
                auto dev = [m](double p, double a, double d, double s) {
                    // With m = 1, previous value p = 2 and new value s = 4, the new average a is 3
                    // and d = 0. That gives sqrt((1 + 0 + 1)/1) ≈ 1.414, the sample deviation of
                    // {2, 4}.
                    return std::sqrt((m * (p - a) * (p - a) + (m - 1) * d * d + (s - a) * (s - a)) /
                                     m);
                };
                for (int i = 0; i < len; ++i) {
                    D.Data[i] = dev(P.Data[i], A.Data[i], D.Data[i], S.Data[i]);
                    D.Phase[i] = dev(P.Phase[i], A.Phase[i], D.Phase[i], S.Phase[i]);
                }
            }
        }
        ++averaged_;
        break;
    }
    case TAveraging::avPeakHold:
    case TAveraging::avInfinitePeakHold:
        if (averaged_ == 0) {
            A.CopyData(&S);
        } else {
            for (int i = 0; i < len; ++i) {
                // Peak hold keeps the per-line maximum of both arrays.
                A.Data[i] = std::max(A.Data[i], S.Data[i]);
                A.Phase[i] = std::max(A.Phase[i], S.Phase[i]);
            }
        }
        ++averaged_;
        break;
    }
    A.FindMinMax();
    // Spectrum takes A's layout. Its data becomes the average only when averaging is on, or the
    // deviation when that is requested. Without averaging it already holds the same values as A.
    Spectrum.Assign(&A);
    if (averaging_ != TAveraging::avNone && !getStandardDeviation_)
        Spectrum.CopyData(&A);
    if (getStandardDeviation_)
        Spectrum.CopyData(&D);
}

void TFFTAnalysis::DecibelScale()
{
    // AveragedSpectrum stays linear. Only the displayed Spectrum is converted, which
    // SetLogarithmic relies on.
    if (!logarithmic_)
        return;
    if (spectrumType_ == TSpectrumType::stPower) {
        Spectrum.SqrtData();
        Spectrum.FindMinMax();
    }
    if (spectrumType_ != TSpectrumType::stComplex && spectrumType_ != TSpectrumType::stReal &&
        spectrumType_ != TSpectrumType::stImaginary) {
        Spectrum.ToDecibel(logType_ == TLogType::ltAbsolute, logSpanDB_, 10.0);
        Spectrum.FindMinMax();
    }
}

bool TFFTAnalysis::LinesOnlyAnalysis(bool complex) const
{
    // The shortcut fills only amplitudes from the real transform's pairs. Every case that needs
    // phases, averages, decibels or marks takes the full path.
    if (!linesOnly_ || complex || averaging_ != TAveraging::avNone || logarithmic_ ||
        getStandardDeviation_ || peakTrace_ != TPeakTrace::ptNone)
        return false;
    if (spectrumType_ != TSpectrumType::stAmplt && spectrumType_ != TSpectrumType::stRMS &&
        spectrumType_ != TSpectrumType::stPower)
        return false;
    // Marks read the phases.
    for (int l = 0; l < 3; ++l)
        if (Spectrum.List(l).Count() > 0)
            return false;
    return true;
}

void TFFTAnalysis::AnalyzeData()
{
    if (!MPoint())
        throw EMPointIsNil("MPoint = nil");
    TTimeSignal* ts = TimeSignal();
    if (!Active || !MPoint()->Active || !ts || ts->Length == 0)
        return;
    // Finite modes stop once the requested count is reached: with averages_ = 10, the eleventh
    // call returns and leaves the spectrum unchanged.
    if ((averaging_ == TAveraging::avFiniteLinear || averaging_ == TAveraging::avPeakHold) &&
        averaged_ >= averages_)
        return;
    const bool complex = ts->Complex;

    PrepareWorkSignal(*ts);

    // Complex data has one line per sample, real data about half as many.
    Spectrum.SetLength(complex ? FFTLength : HalfLength(FFTLength));
    Spectrum.SetSampleTime(BlockTime);
    if (LinesOnlyAnalysis(complex)) {
        // Each line's amplitude straight from its pair, as the polar form
        // computes it, and one analysis as its own average.
        TransformReal();
        const double* pairs = TransformSignal.Re.data();
        for (int k = 0; k < Spectrum.Length; ++k) {
            const double re = pairs[2 * k], im = pairs[2 * k + 1];
            Spectrum.Data[k] = std::sqrt(re * re + im * im);
        }
        Scale(false, true);
        averaged_ = 1;
        // No average was stored, so SetLogarithmic will take the current Spectrum as the average.
        averageHeld_ = false;
        Spectrum.FindMinMax();
    } else {
        // A change of line count discards the average, since the old lines no longer match.
        if (AveragedSpectrum.Length != Spectrum.Length)
            averaged_ = 0;
        AveragedSpectrum.Assign(&Spectrum);
        DeviationSpectrum.Assign(&Spectrum);

        Transform(complex);
        Scale(complex);
        Average();
        averageHeld_ = true;
        DecibelScale();
    }

    Spectrum.AveragesDone = static_cast<int>(averaged_);
    Dirty = false;
    // Set only after a transform, so Complex() throws for frequencies requested before any block
    // was prepared.
    RealGoertzReady = ComplexGoertzReady = true;
    // Marks and distortion measures read the final, scaled spectrum.
    AnalyzePeaks();
}

void TFFTAnalysis::Inverse()
{
    TMeasuringPoint* point = MPoint();
    if (!point)
        throw EMPointIsNil("MPoint = nil");
    TTimeSignal* ts = TimeSignal();
    const TSpectrum* ps = point->Spectrum;
    // The inverse rebuilds this point's time signal from the point's own spectrum, not from this
    // analysis's result.
    if (!Active || !point->Active || !ts || !ps || ps->Length <= 0)
        return;
    Spectrum.SetLength(ps->Length);
    Spectrum.CopyData(ps);
    // Amplitude, RMS and power lines are turned back into complex values. Other types are used as
    // they are.
    switch (spectrumType_) {
    case TSpectrumType::stAmplt:
        Spectrum.AmplitudeToComplex();
        break;
    case TSpectrumType::stRMS:
        Spectrum.RMSToComplex();
        break;
    case TSpectrumType::stPower:
        Spectrum.PowerToComplex();
        break;
    default:
        break;
    }
    const int len = Spectrum.Length;
    if (ts->Complex) {
        ts->SetLength(len);
        const int order = OrderFor(len, len);
        nspzrFftNip(Spectrum.Data.data(), Spectrum.Phase.data(), ts->Re.data(), ts->Im.data(),
                    order, NSP_Inv);
        LibraryCheck("ComplexFFTNip", ErrorText);
        ts->Scale(ts->Length);
    } else {
        ts->SetLength(2 * len);
        ts->PackSpectrum(&Spectrum);
        ts->Re[2 * len] = 0; // the Nyquist pair
        ts->Re[2 * len + 1] = 0;
        const int order = OrderFor(ts->Length, ts->Length);
        nspdCcsFft(ts->Re.data(), order, NSP_Inv);
        LibraryCheck("CcsFft", ErrorText);
        ts->Scale(ts->Length / 2.0); // Length is even
    }
}

void TFFTAnalysis::AnalyzeData1()
{
    TransformSignal.SetLength(PointLength());
    // Never more pairs than the transform buffer holds.
    const int pairs = std::min(Spectrum.Length, (TransformSignal.Length + SpareElements) / 2);
    SplitComplex(pairs, TransformSignal.Re.data(), Spectrum.Data.data(), Spectrum.Phase.data());
}

void TFFTAnalysis::InitPeakAnalysis()
{
    // Largest-peak search needs a full spectrum, so that mode runs the whole analysis.
    if (peakTrace_ == TPeakTrace::ptLargest) {
        AnalyzeData();
        return;
    }
    TMeasuringPoint* point = MPoint();
    if (!point)
        throw EMPointIsNil("MPoint = nil");
    TTimeSignal* ts = TimeSignal();
    if (!Active || !point->Active || !ts || ts->Length == 0)
        return;
    if (point->Spectrum) {
        Spectrum.SetLength(point->Spectrum->Length);
        Spectrum.SetSampleTime(point->Spectrum->SampleTime);
    }
    const bool complex = ts->Complex;
    // The other modes only prepare the work block, without a transform, so marks can be evaluated
    // at single frequencies.
    PrepareWorkSignal(*ts);
    Spectrum.SetLength(complex ? FFTLength : HalfLength(FFTLength));
    Spectrum.SetSampleTime(BlockTime);
    if (complex) {
        // The whole padded block, not only its first samples.
        ComplexWorkSignal.SetLength(2 * FFTLength);
        ComplexWorkSignal.PackComplex(&WorkSignal);
    } else {
        // Real data is evaluated directly from WorkSignal, so the complex buffer is emptied.
        ComplexWorkSignal.SetLength(0);
    }
    RealGoertzReady = ComplexGoertzReady = true;
}

} // namespace qen
