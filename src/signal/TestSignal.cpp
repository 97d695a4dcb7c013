/*
 * Generates one block of a test waveform into the measuring point's time signal each time
 * ProcessData runs. Each setter stores its value through Store, which marks the component Dirty.
 * The next Generate then calls Initialize to reseed the noise generators, and a block that
 * completes clears both Dirty and ParameterError. The sample position links one block to the next:
 * in real-time mode each block starts where the previous one ended, and otherwise every block
 * starts at sample 0. Any exception from Generate sets ParameterError and Dirty before it
 * propagates.
 */
#include "signal/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qen
{

namespace
{

constexpr double Pi = std::numbers::pi;
// The sample count of a continued signal starts again beyond this.
constexpr int64_t MaxSamplePosition = 2000000000;

// Phase in degrees reduced into 0 up to 360.
double ReducedDegrees(double phi)
{
    // Removes whole turns toward zero, so a negative phase stays negative here: -30 stays -30, and
    // 750 becomes 30.
    phi -= 360 * std::trunc(phi / 360);
    if (phi < 0)
        phi += 360;
    // Adding 360 to a tiny negative remainder can round to exactly 360, so that case maps to 0 to
    // keep the result below 360.
    return phi < 360 ? phi : 0.0;
}

} // namespace

TSignal::TSignal()
{
    // Being Dirty from the start makes the first Generate call Initialize.
    Dirty = true;
    Active = true;
}

void TSignal::SetRealTime(bool b)
{
    // Only a real change restarts the count, but Store marks the component Dirty in either case.
    if (b != realTime_)
        samplePosition_ = 0;
    Store(realTime_, b);
}

int TSignal::RandomSeed()
{
    // Each call advances seeds_, so every reinitialisation of a noise generator gets a new seed.
    return std::uniform_int_distribution<int>(0, 1999)(seeds_);
}

void TSignal::Initialize()
{
    switch (signalType_) {
    case TSignalType::stRandomNoise:
        // Uniform noise needs distinct limits DC1 and DC2. Equal limits only set the flag here;
        // Generate throws for them.
        if (dc_[1] == dc_[0])
            parameterError_ = true;
        else
            nspdRandUniInit(RandomSeed(), dc_[0], dc_[1], &uniform_);
        break;
    case TSignalType::stGaussNoise:
        // DC2 is the Gaussian deviation and must be above zero.
        if (dc_[1] <= 0)
            parameterError_ = true;
        else
            nspdRandGausInit(RandomSeed(), dc_[0], dc_[1], &gauss_);
        break;
    default:
        break;
    }
}

double TSignal::Theta(int j, double frequency, int64_t sample, double blockTime, int n) const
{
    // Returns the phase in radians: 2 pi f times the sample's time (sample * blockTime / n)
    // divided by FDV, plus SPj converted from degrees. For example, n = 1024, blockTime 1 s, f =
    // 10 Hz and FDV 1 give 10 pi at sample 512, plus the phase offset.
    return Pi *
           (2 * frequency * blockTime * static_cast<double>(sample) / (n * fdv_) + sp_[j] / 180);
}

void TSignal::ProcessData()
{
    if (!Active)
        return;
    try {
        Generate();
    } catch (...) {
        // Marking the component Dirty before rethrowing makes the next call reinitialise the
        // generators.
        parameterError_ = true;
        Dirty = true;
        throw;
    }
}

void TSignal::Generate()
{
    TTimeSignal* ts = TimeSignal();
    if (!ts)
        throw EEntryInvalid("TimeSignal = nil!");
    if (ts->SampleTime == 0)
        throw EEntryInvalid("Sample time is zero!");
    if (ts->Length == 0)
        throw EEntryInvalid("Time signal length is zero!");
    // An inactive point, or SF1 and DC1 both zero, leaves the samples, the position and Dirty as
    // they were.
    if ((MPoint() && !MPoint()->Active) || (sf_[0] == 0 && dc_[0] == 0))
        return;
    if (Dirty)
        Initialize();

    const int n = ts->Length;
    const double T = ts->SampleTime;
    const int64_t P = samplePosition_;
    double* x = ts->Re.data();
    // The three DC values add up to one offset, which only the sine and impulse sums use.
    const double offset = dc_[0] + dc_[1] + dc_[2];

    switch (signalType_) {
    case TSignalType::stSine:
        for (int i = 0; i < n; ++i) {
            double v = offset;
            for (int j = 0; j < 3; ++j) {
                // In harmonic mode, SF2 and SF3 are ignored in favour of multiples of SF1.
                const double f = harmonic_ ? (j + 1) * sf_[0] : sf_[j];
                v += sa_[j] * std::sin(Theta(j, f, P + i, T, n));
            }
            x[i] = v;
        }
        break;
    case TSignalType::stImpulse: {
        // A zero frequency would make the divisor arg zero, so it is replaced by 1 Hz through the
        // setter.
        if (sf_[0] == 0)
            SetSF1(1.0);
        if (sf_[1] == 0)
            SetSF2(1.0);
        if (sf_[2] == 0)
            SetSF3(1.0);
        for (int i = 0; i < n; ++i) {
            // The very first sample of the signal, where sin x / x has no
            // value, is 0.
            if (P + i == 0) {
                x[i] = 0;
                continue;
            }
            double v = offset;
            for (int j = 0; j < 3; ++j) {
                // arg is the phase without the phase offset, so each term is a sinc pulse centred
                // on sample 0 when SPj is 0.
                const double arg = 2 * Pi * sf_[j] * T * static_cast<double>(P + i) / (n * fdv_);
                v += sa_[j] * std::sin(Theta(j, sf_[j], P + i, T, n)) / arg;
            }
            x[i] = v;
        }
        break;
    }
    case TSignalType::stTriangle:
    case TSignalType::stSquare: {
        const bool square = signalType_ == TSignalType::stSquare;
        for (int i = 0; i < n; ++i) {
            // Gives the first component's cycle in degrees at this sample. For example, SF1 = 2
            // Hz, T = 1 s and n = 100 advance it by 7.2 degrees per sample.
            const double phi =
                ReducedDegrees(static_cast<double>(P + i) * sf_[0] * T / n * 360 + sp_[0]);
            // The square wave is plus or minus SA1 plus DC1. The triangle climbs from 0 to SA1 at
            // 90 degrees, falls to -SA1 at 270 and returns to 0 at 360, with no offset.
            if (square)
                x[i] = (phi < 180 ? sa_[0] : -sa_[0]) + dc_[0];
            else if (phi < 90)
                x[i] = 2 * phi / 180 * sa_[0];
            else if (phi < 270)
                x[i] = (1 - phi / 180) * 2 * sa_[0];
            else
                x[i] = (phi / 180 - 2) * 2 * sa_[0];
        }
        break;
    }
    case TSignalType::stChirp: {
        // One sweep lasts SA3 blocks (one block when SA3 is 0).
        int64_t M = n;
        double Tc = T;
        if (sa_[2] != 0) {
            const double m = std::nearbyint(n * sa_[2]);
            // The negated test also rejects NaN and negative SA3.
            if (!(m >= 1))
                throw EEntryInvalid("Chirp sweep is shorter than one sample!");
            // Clamps the value before the cast, since converting a double beyond the int64 range
            // is undefined.
            M = m < 9e18 ? static_cast<int64_t>(m) : INT64_MAX;
            Tc = T * sa_[2];
        }
        const double Md = static_cast<double>(M);
        // The phase (a m / 2 + b) m advances by a m + b per sample, which runs from 2 pi SF1 to 2
        // pi SF2 times the sample interval Tc / M over one sweep. Meanwhile the amplitude moves
        // linearly from SA1 to SA2.
        const double a = (sf_[1] - sf_[0]) * Tc / Md * 2 * Pi / Md;
        const double b = 2 * Pi * sf_[0] * Tc / Md;
        for (int i = 0; i < n; ++i) {
            // The modulo restarts the sweep every M samples. For example, n = 1000 and SA3 = 2
            // give M = 2000, so one sweep spans two blocks.
            const double m = static_cast<double>((P + i) % M);
            x[i] = std::sin((0.5 * a * m + b) * m) * ((Md - m) * sa_[0] + m * sa_[1]) / Md + dc_[0];
        }
        break;
    }
    case TSignalType::stMultiply:
        for (int i = 0; i < n; ++i) {
            const double s1 = std::sin(Theta(0, sf_[0], P + i, T, n));
            const double s2 = std::sin(Theta(1, sf_[1], P + i, T, n));
            // If either component is off, through a zero amplitude or a zero frequency, the other
            // sine is output alone.
            if (sa_[1] == 0 || sf_[1] == 0)
                x[i] = sa_[0] * s1;
            else if (sa_[0] == 0 || sf_[0] == 0)
                x[i] = sa_[1] * s2;
            else
                x[i] = sa_[0] * sa_[1] * s1 * s2 + sa_[0] * s1 + sa_[1] * s2;
        }
        break;
    case TSignalType::stDelta:
    case TSignalType::stCenteredDelta:
        std::fill_n(x, n, 0.0);
        // The single nonzero sample, n * SA1 / 2, sits at sample 0 or at the middle.
        x[signalType_ == TSignalType::stDelta ? 0 : n / 2] = n * sa_[0] / 2;
        break;
    case TSignalType::stRandomNoise:
        if (dc_[1] == dc_[0])
            throw EEntryInvalid("Noise limits DC1 and DC2 are equal!");
        // Outside real-time mode the generator is reseeded every block, so the blocks are
        // independent. In real time, the state set by Initialize carries on from block to block.
        if (!realTime_)
            nspdRandUniInit(RandomSeed() / 7.0, dc_[0], dc_[1], &uniform_);
        nspdbRandUni(&uniform_, x, n);
        break;
    case TSignalType::stGaussNoise:
        if (!(dc_[1] > 0))
            throw EEntryInvalid("Noise deviation DC2 is not above zero!");
        if (!realTime_)
            nspdRandGausInit(RandomSeed(), dc_[0], dc_[1], &gauss_);
        nspdbRandGaus(&gauss_, x, n);
        break;
    }

    parameterError_ = false;
    Dirty = false;
    if (realTime_) {
        const int64_t next = P + n;
        // In real time the position continues, and returns to 0 once it passes MaxSamplePosition.
        samplePosition_ = next > MaxSamplePosition ? 0 : static_cast<int>(next);
    } else {
        samplePosition_ = 0;
    }
    // This runs after the position update, so it alters only this block's output.
    if (adjustPhase_)
        x[n / 2] += 0.001;
}

} // namespace qen
