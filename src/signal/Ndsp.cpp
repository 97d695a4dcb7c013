/*
 * Provides nsp-style signal routines built on FFTW and plain loops: real, complex and inverse
 * FFTs, a DCT, Goertzel single-line transforms, auto- and cross-correlation, and uniform and
 * Gaussian random generators. Every public call first sets a thread-local status to NSP_StsOk and
 * then records any null-pointer, bad-argument or no-memory failure, which callers read through
 * nspGetErrStatus. FFTW plans are built once per kind and length in a shared, locked cache and
 * then run on the callers' own arrays. Per-thread scratch vectors hold copies and interleaved
 * data. Goertzel and generator states must be initialised before their block functions, which
 * otherwise report a bad argument.
 */
#include "signal/Ndsp.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

namespace qen
{

namespace
{

// Thread-local, so one thread's failure is never seen by another thread.
thread_local int errStatus = NSP_StsOk;

void SetStatus(int s)
{
    errStatus = s;
}

enum class PlanKind { R2C, C2R, C2CForward, C2CBackward, Dct2, Dct3 };

// Plans are made for unaligned, out-of-place arrays (in place for C2R), so
// one plan serves every caller's arrays through the new-array interface.
// FFTW's planner is not thread-safe: creation is serialised here.
class PlanCache
{
  public:
    // Runs when the function-local static cache is destroyed at program exit.
    ~PlanCache()
    {
        std::lock_guard lock(mutex_);
        for (auto& [key, plan] : plans_)
            fftw_destroy_plan(plan);
    }

    // nullptr when FFTW could not make the plan (out of memory).
    fftw_plan get(PlanKind kind, int n)
    {
        std::lock_guard lock(mutex_);
        const auto key = std::make_pair(kind, n);
        if (auto it = plans_.find(key); it != plans_.end())
            return it->second;
        // A failed plan is not stored, so a later call for the same kind and length tries again.
        fftw_plan plan = make(kind, n);
        if (plan)
            plans_.emplace(key, plan);
        return plan;
    }

  private:
    static fftw_plan make(PlanKind kind, int n)
    {
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        // Each scratch array holds n + 2 complex pairs, enough for every kind, including the n/2 +
        // 1 output pairs of R2C. The arrays are freed right after planning; only their size and
        // the in/out layout matter.
        const size_t pairs = static_cast<size_t>(n) + 2;
        auto* a = static_cast<double*>(fftw_malloc(sizeof(double) * 2 * pairs));
        auto* b = static_cast<double*>(fftw_malloc(sizeof(double) * 2 * pairs));
        fftw_plan plan = nullptr;
        if (a && b) {
            auto* ca = reinterpret_cast<fftw_complex*>(a);
            auto* cb = reinterpret_cast<fftw_complex*>(b);
            switch (kind) {
            case PlanKind::R2C:
                plan = fftw_plan_dft_r2c_1d(n, a, cb, flags);
                break;
            case PlanKind::C2R:
                // C2R is planned in place, with ca and a sharing memory. This matches
                // CcsInverseChecked, which executes with buf as both input and output.
                plan = fftw_plan_dft_c2r_1d(n, ca, a, flags);
                break;
            case PlanKind::C2CForward:
                plan = fftw_plan_dft_1d(n, ca, cb, FFTW_FORWARD, flags);
                break;
            case PlanKind::C2CBackward:
                plan = fftw_plan_dft_1d(n, ca, cb, FFTW_BACKWARD, flags);
                break;
            case PlanKind::Dct2:
                plan = fftw_plan_r2r_1d(n, a, b, FFTW_REDFT10, flags);
                break;
            case PlanKind::Dct3:
                plan = fftw_plan_r2r_1d(n, a, b, FFTW_REDFT01, flags);
                break;
            }
        }
        fftw_free(a);
        fftw_free(b);
        return plan;
    }

    std::mutex mutex_;
    std::map<std::pair<PlanKind, int>, fftw_plan> plans_;
};

PlanCache& Plans()
{
    static PlanCache cache;
    return cache;
}

// Tests whether the half-open byte ranges intersect. For example, a = 100 with 8 bytes and b = 104
// gives 100 < 104 + bBytes and 104 < 108, so the result is true.
bool Overlap(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    auto pa = reinterpret_cast<uintptr_t>(a);
    auto pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

bool OrderOk(int order)
{
    // Orders outside 0..NspMaxOrder are rejected before 1 << order is formed.
    return order >= 0 && order <= NspMaxOrder;
}

// Per-thread scratch so that no call allocates once its size has been seen.
std::vector<double>& Scratch(int which)
{
    // Buffer 0 holds real-FFT input copies; buffers 1 and 2 hold the input and output of the
    // complex FFT and the DCT. Each keeps its capacity across calls.
    thread_local std::vector<double> buffers[3];
    return buffers[which];
}

void RealFftChecked(const double* src, double* dst, int n)
{
    fftw_plan plan = Plans().get(PlanKind::R2C, n);
    if (!plan) {
        SetStatus(NSP_StsNoMem);
        return;
    }
    // R2C writes n/2 + 1 interleaved complex pairs; n = 8 gives 5 pairs, or 80 bytes. When that
    // range overlaps src, the input is copied first because the plan is out-of-place.
    const size_t outBytes = sizeof(double) * 2 * (static_cast<size_t>(n) / 2 + 1);
    if (Overlap(src, sizeof(double) * n, dst, outBytes)) {
        auto& tmp = Scratch(0);
        tmp.assign(src, src + n);
        fftw_execute_dft_r2c(plan, tmp.data(), reinterpret_cast<fftw_complex*>(dst));
    } else {
        // The const_cast only satisfies FFTW's signature, since out-of-place r2c preserves its
        // input by default.
        fftw_execute_dft_r2c(plan, const_cast<double*>(src), reinterpret_cast<fftw_complex*>(dst));
    }
}

// On entry buf holds n/2 + 1 complex pairs (n + 2 doubles); on return its first n values are the
// real samples.
void CcsInverseChecked(double* buf, int n)
{
    fftw_plan plan = Plans().get(PlanKind::C2R, n);
    if (!plan) {
        SetStatus(NSP_StsNoMem);
        return;
    }
    fftw_execute_dft_c2r(plan, reinterpret_cast<fftw_complex*>(buf), buf);
    // FFTW's c2r is unnormalised, so each sample is divided by n. For n = 4 with only a DC line of
    // 8, every sample comes out as 2.
    const double s = 1.0 / n;
    for (int i = 0; i < n; ++i)
        buf[i] *= s;
}

// Uniform 64-bit generator (xoshiro256**), seeded through splitmix64.
uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The bits of the double seed become the splitmix start value, so equal seeds always give the same
// sequence; four splitmix outputs fill the state.
void Seed(uint64_t s[4], double seed)
{
    uint64_t x;
    std::memcpy(&x, &seed, sizeof x);
    for (int i = 0; i < 4; ++i)
        s[i] = SplitMix(x);
}

uint64_t Rotl(uint64_t x, int k)
{
    // Called only with 7 and 45, where both shifts stay within 1..63.
    return (x << k) | (x >> (64 - k));
}

uint64_t Next(uint64_t s[4])
{
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// Uniform in [0, 1).
double Unit(uint64_t s[4])
{
    // Multiplies the top 53 bits by 2^-53, giving k/2^53 for k in 0..2^53-1. So 0 can occur and 1
    // never does.
    return static_cast<double>(Next(s) >> 11) * 0x1.0p-53;
}

template <typename Get>
void AutoCorr(int len, int nLags, int type, double* dst, int stride, Get term)
{
    for (int k = 0; k < nLags; ++k) {
        DCplx sum;
        for (int n = 0; n + k < len; ++n) {
            const DCplx t = term(n, k);
            sum.re += t.re;
            sum.im += t.im;
        }
        double div = 1.0;
        if (type == 1)
            div = len;
        else if (type == 2)
            div = len - k > 0 ? len - k : 1;
        dst[stride * k] = sum.re / div;
        if (stride == 2)
            dst[2 * k + 1] = sum.im / div;
    }
}

} // namespace

// Accepts any n ≥ 1, not only powers of two; dst receives n/2 + 1 complex pairs.
void RealFft(const double* src, double* dst, int n)
{
    SetStatus(NSP_StsOk);
    if (!src || !dst)
        return SetStatus(NSP_StsNullPtr);
    if (n < 1)
        return SetStatus(NSP_StsBadArg);
    RealFftChecked(src, dst, n);
}

void CcsInverseFft(double* buf, int n)
{
    SetStatus(NSP_StsOk);
    if (!buf)
        return SetStatus(NSP_StsNullPtr);
    if (n < 1)
        return SetStatus(NSP_StsBadArg);
    CcsInverseChecked(buf, n);
}

void nspdRealFftNip(const double* src, double* dst, int order, int flags)
{
    SetStatus(NSP_StsOk);
    if (!OrderOk(order) || !(flags & NSP_Forw))
        return SetStatus(NSP_StsBadArg);
    const int n = 1 << order;
    // With NSP_Init the call only builds or finds the plan for 2^order points, so src and dst may
    // be null.
    if (flags & NSP_Init) {
        if (!Plans().get(PlanKind::R2C, n))
            SetStatus(NSP_StsNoMem);
        return;
    }
    if (!src || !dst)
        return SetStatus(NSP_StsNullPtr);
    RealFftChecked(src, dst, n);
}

void nspzrFftNip(const double* reIn, const double* imIn, double* reOut, double* imOut, int order,
                 int flags)
{
    SetStatus(NSP_StsOk);
    const bool inverse = (flags & NSP_Inv) != 0;
    // Exactly one of NSP_Inv and NSP_Forw must be set; both or neither is a bad argument.
    if (!OrderOk(order) || inverse == ((flags & NSP_Forw) != 0))
        return SetStatus(NSP_StsBadArg);
    const int n = 1 << order;
    fftw_plan plan = Plans().get(inverse ? PlanKind::C2CBackward : PlanKind::C2CForward, n);
    if (!plan)
        return SetStatus(NSP_StsNoMem);
    // The plan has already been fetched, so an NSP_Init call only prepares it.
    if (flags & NSP_Init)
        return;
    if (!reIn || !imIn || !reOut || !imOut)
        return SetStatus(NSP_StsNullPtr);
    auto& in = Scratch(1);
    auto& out = Scratch(2);
    in.resize(2 * static_cast<size_t>(n));
    out.resize(2 * static_cast<size_t>(n));
    // The split arrays are interleaved for FFTW and split again afterwards. The inverse is divided
    // by n, so a forward then inverse transform returns the input.
    for (int i = 0; i < n; ++i) {
        in[2 * i] = reIn[i];
        in[2 * i + 1] = imIn[i];
    }
    fftw_execute_dft(plan, reinterpret_cast<fftw_complex*>(in.data()),
                     reinterpret_cast<fftw_complex*>(out.data()));
    const double s = inverse ? 1.0 / n : 1.0;
    for (int i = 0; i < n; ++i) {
        reOut[i] = out[2 * i] * s;
        imOut[i] = out[2 * i + 1] * s;
    }
}

void nspdCcsFft(double* buf, int order, int flags)
{
    SetStatus(NSP_StsOk);
    if (!OrderOk(order) || !(flags & NSP_Inv))
        return SetStatus(NSP_StsBadArg);
    const int n = 1 << order;
    if (flags & NSP_Init) {
        if (!Plans().get(PlanKind::C2R, n))
            SetStatus(NSP_StsNoMem);
        return;
    }
    if (!buf)
        return SetStatus(NSP_StsNullPtr);
    CcsInverseChecked(buf, n);
}

void nspdGoertzInit(double freq, NSPDGoertzState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    if (!std::isfinite(freq))
        return SetStatus(NSP_StsBadArg);
    // freq is in cycles per sample. freq 0.25 gives w = pi/2, with cos 0 and sin 1.
    const long double w = 2.0L * std::numbers::pi_v<long double> * freq;
    state->freq = freq;
    state->cosw = std::cos(w);
    state->sinw = std::sin(w);
    state->initialised = true;
    // Initialising also clears the accumulators, so a new state starts with no samples.
    nspdGoertzReset(state);
}

void nspzGoertzInit(double freq, NSPZGoertzState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    nspdGoertzInit(freq, &state->re);
    // nspdGoertzInit rewrites the status, so the imaginary half is set only when the real half was
    // accepted.
    if (nspGetErrStatus() == NSP_StsOk)
        nspdGoertzInit(freq, &state->im);
}

void nspdGoertzReset(NSPDGoertzState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    state->s1 = state->s2 = 0;
    state->count = 0;
}

void nspzGoertzReset(NSPZGoertzState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    nspdGoertzReset(&state->re);
    nspdGoertzReset(&state->im);
}

namespace
{

// Applies the recursion s = x + 2cos(w) s1 - s2, with s1 and s2 carried across calls so a signal
// can arrive in several blocks. count totals every sample fed and sets the final phase. Stride 2
// walks one half of interleaved pairs.
void GoertzFeed(NSPDGoertzState& st, const double* x, int count, int stride)
{
    const long double c2 = 2 * st.cosw;
    long double s1 = st.s1, s2 = st.s2;
    for (int n = 0; n < count; ++n) {
        const long double s = x[static_cast<size_t>(n) * stride] + c2 * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    st.s1 = s1;
    st.s2 = s2;
    st.count += count;
}

// sum x[n] e^(-iwn) over the samples fed so far: one more step with a zero
// sample gives y = s_N - e^(-iw) s_(N-1) = sum x[n] e^(iw(N-n)); then
// multiply by e^(-iwN).
std::complex<long double> GoertzValue(const NSPDGoertzState& st)
{
    // sN is the extra step with a zero sample. Subtracting e^(-iw) s1 = cos s1 - i sin s1 gives
    // the two parts of y. For one sample 1 at w = pi/2: s1 = 1 and sN = 0, so y = i; then a =
    // -pi/2 turns it into 1.
    const long double sN = 2 * st.cosw * st.s1 - st.s2;
    const std::complex<long double> y(sN - st.cosw * st.s1, st.sinw * st.s1);
    const long double w = 2.0L * std::numbers::pi_v<long double> * st.freq;
    const long double a = -w * static_cast<long double>(st.count);
    return y * std::complex<long double>(std::cos(a), std::sin(a));
}

} // namespace

// Returns the value over every sample fed since the last reset, not only this block. count 0 with
// null samples just reads the current value.
DCplx nspdbGoertz(NSPDGoertzState* state, const double* samples, int count)
{
    SetStatus(NSP_StsOk);
    // The comma expression records the status and returns a zero value.
    if (!state || (!samples && count > 0))
        return SetStatus(NSP_StsNullPtr), DCplx{};
    if (!state->initialised || count < 0)
        return SetStatus(NSP_StsBadArg), DCplx{};
    GoertzFeed(*state, samples, count, 1);
    const auto v = GoertzValue(*state);
    return {static_cast<double>(v.real()), static_cast<double>(v.imag())};
}

DCplx nspzbGoertz(NSPZGoertzState* state, const double* pairs, int count)
{
    SetStatus(NSP_StsOk);
    if (!state || (!pairs && count > 0))
        return SetStatus(NSP_StsNullPtr), DCplx{};
    if (!state->re.initialised || !state->im.initialised || count < 0)
        return SetStatus(NSP_StsBadArg), DCplx{};
    GoertzFeed(state->re, pairs, count, 2);
    // pairs is null only when count is 0, and then the offset is skipped.
    GoertzFeed(state->im, pairs ? pairs + 1 : nullptr, count, 2);
    // Linear in the samples: X = X(re) + i X(im).
    const auto a = GoertzValue(state->re);
    const auto b = GoertzValue(state->im);
    // Expanding (a.re + i a.im) + i (b.re + i b.im) gives these two parts.
    return {static_cast<double>(a.real() - b.imag()), static_cast<double>(a.imag() + b.real())};
}

void nspdDct(const double* src, double* dst, int len, int flags)
{
    SetStatus(NSP_StsOk);
    if (!src || !dst)
        return SetStatus(NSP_StsNullPtr);
    const bool inverse = (flags & NSP_Inv) != 0;
    if (len < 1 || inverse == ((flags & NSP_Forw) != 0))
        return SetStatus(NSP_StsBadArg);
    fftw_plan plan = Plans().get(inverse ? PlanKind::Dct3 : PlanKind::Dct2, len);
    if (!plan)
        return SetStatus(NSP_StsNoMem);
    auto& in = Scratch(1);
    auto& out = Scratch(2);
    // The result goes through scratch before reaching dst, so src and dst may be the same array.
    in.assign(src, src + len);
    out.resize(len);
    const double a0 = std::sqrt(1.0 / len);
    const double ak = std::sqrt(2.0 / len);
    if (!inverse) {
        // FFTW's REDFT10 is 2 sum x[n] cos(pi (2n+1) k / 2N).
        fftw_execute_r2r(plan, in.data(), out.data());
        dst[0] = out[0] * a0 * 0.5;
        for (int k = 1; k < len; ++k)
            dst[k] = out[k] * ak * 0.5;
    } else {
        // REDFT01 is X0 + 2 sum_(k>0) Xk cos(pi k (2n+1) / 2N).
        in[0] *= a0;
        for (int k = 1; k < len; ++k)
            in[k] *= ak * 0.5;
        fftw_execute_r2r(plan, in.data(), out.data());
        std::memcpy(dst, out.data(), sizeof(double) * len);
    }
}

void nspdAutoCorr(const double* src, int len, double* dst, int nLags, int type)
{
    SetStatus(NSP_StsOk);
    if (!src || !dst)
        return SetStatus(NSP_StsNullPtr);
    if (len < 1 || nLags < 0 || type < 0 || type > 2)
        return SetStatus(NSP_StsBadArg);
    AutoCorr(len, nLags, type, dst, 1, [src](int n, int k) {
        return DCplx{src[n] * src[n + k], 0};
    });
}

void nspzAutoCorr(const double* src, int len, double* dst, int nLags, int type)
{
    SetStatus(NSP_StsOk);
    if (!src || !dst)
        return SetStatus(NSP_StsNullPtr);
    if (len < 1 || nLags < 0 || type < 0 || type > 2)
        return SetStatus(NSP_StsBadArg);
    AutoCorr(len, nLags, type, dst, 2, [src](int n, int k) {
        // Multiplies the conjugate of src[n] by src[n+k]. dst receives nLags interleaved pairs,
        // which is 2 * nLags doubles.
        const double ar = src[2 * n], ai = -src[2 * n + 1];
        const double br = src[2 * (n + k)], bi = src[2 * (n + k) + 1];
        return DCplx{ar * br - ai * bi, ar * bi + ai * br};
    });
}

void nspdCrossCorr(const double* srcA, int lenA, const double* srcB, int lenB, double* dst,
                   int loLag, int hiLag)
{
    SetStatus(NSP_StsOk);
    if (!srcA || !srcB || !dst)
        return SetStatus(NSP_StsNullPtr);
    if (lenA < 1 || lenB < 1 || hiLag < loLag)
        return SetStatus(NSP_StsBadArg);
    // Writes hiLag - loLag + 1 values, and negative lags are allowed. Terms that fall outside srcB
    // are skipped: with lenA = lenB = 2 and k = -1, only n = 1 contributes A1*B0.
    for (int k = loLag; k <= hiLag; ++k) {
        double sum = 0;
        for (int n = 0; n < lenA; ++n) {
            const int m = n + k;
            if (m >= 0 && m < lenB)
                sum += srcA[n] * srcB[m];
        }
        dst[k - loLag] = sum;
    }
}

void nspdRandUniInit(double seed, double low, double high, NSPDRandUniState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    if (!std::isfinite(seed) || !std::isfinite(low) || !std::isfinite(high))
        return SetStatus(NSP_StsBadArg);
    // low and high are not ordered. Values are low + (high - low) u, which lies in [low, high) for
    // low < high and in (high, low] when the bounds are swapped.
    Seed(state->s, seed);
    state->low = low;
    state->high = high;
    state->initialised = true;
}

void nspdbRandUni(NSPDRandUniState* state, double* dst, int count)
{
    SetStatus(NSP_StsOk);
    if (!state || (!dst && count > 0))
        return SetStatus(NSP_StsNullPtr);
    if (!state->initialised || count < 0)
        return SetStatus(NSP_StsBadArg);
    for (int i = 0; i < count; ++i)
        dst[i] = state->low + (state->high - state->low) * Unit(state->s);
}

void nspdRandGausInit(double seed, double mean, double stdDev, NSPDRandGausState* state)
{
    SetStatus(NSP_StsOk);
    if (!state)
        return SetStatus(NSP_StsNullPtr);
    if (!std::isfinite(seed) || !std::isfinite(mean) || !std::isfinite(stdDev) || stdDev < 0)
        return SetStatus(NSP_StsBadArg);
    Seed(state->s, seed);
    state->mean = mean;
    state->stdDev = stdDev;
    // Dropping any pending spare makes a reseeded state repeat exactly the sequence of a fresh
    // one.
    state->haveSpare = false;
    state->initialised = true;
}

void nspdbRandGaus(NSPDRandGausState* state, double* dst, int count)
{
    SetStatus(NSP_StsOk);
    if (!state || (!dst && count > 0))
        return SetStatus(NSP_StsNullPtr);
    if (!state->initialised || count < 0)
        return SetStatus(NSP_StsBadArg);
    // Each pair of uniforms yields two normal values. The second is kept in spare and returned by
    // the next draw, even in a later call.
    for (int i = 0; i < count; ++i) {
        double z;
        if (state->haveSpare) {
            z = state->spare;
            state->haveSpare = false;
        } else {
            // Box-Muller; 1 - u keeps the logarithm away from 0.
            const double u1 = 1.0 - Unit(state->s);
            const double u2 = Unit(state->s);
            const double r = std::sqrt(-2.0 * std::log(u1));
            const double a = 2.0 * std::numbers::pi * u2;
            z = r * std::cos(a);
            state->spare = r * std::sin(a);
            state->haveSpare = true;
        }
        dst[i] = state->mean + state->stdDev * z;
    }
}

int nspGetErrStatus()
{
    // The status left by the last public call on this thread.
    return errStatus;
}

std::string nspErrorStr(int status)
{
    switch (status) {
    case NSP_StsOk:
        return "No error";
    case NSP_StsNoMem:
        return "Out of memory";
    case NSP_StsBadArg:
        return "Bad argument";
    case NSP_StsNullPtr:
        return "Null pointer";
    // Any unlisted status code maps to this text.
    default:
        return "Unknown error";
    }
}

} // namespace qen
