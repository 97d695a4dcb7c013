#pragma once
// The signal-processing library the analysis components call: real and
// complex FFTs, DCT, single-frequency (Goertzel) evaluation, correlations,
// random generators and an error status. Written over FFTW3; plans are
// created once per transform kind and length and shared by every caller.
//
// Conventions: arrays are double, complex values are (re, im) pairs, states
// are plain records owned by the caller. A failed call leaves a non-zero
// status that nspGetErrStatus returns until the next call.
#include <cstdint>
#include <string>

namespace qen
{

// Flags of the transforms.
inline constexpr int NSP_Forw = 1;
inline constexpr int NSP_Inv = 2;
inline constexpr int NSP_Init = 4; // prepare the tables for the length only

// Error status values.
inline constexpr int NSP_StsOk = 0;
inline constexpr int NSP_StsNoMem = -4;
inline constexpr int NSP_StsBadArg = -5;
inline constexpr int NSP_StsNullPtr = -8;

// Largest transform order accepted (2^28 samples).
inline constexpr int NspMaxOrder = 28;

struct DCplx {
    double re = 0;
    double im = 0;
};

// Single-frequency evaluator: frequency r (fraction of the sampling rate) and
// the running sums of the samples seen since the last reset.
struct NSPDGoertzState {
    double freq = 0;
    long double cosw = 1, sinw = 0;
    long double s1 = 0, s2 = 0;
    int64_t count = 0;
    bool initialised = false;
};
struct NSPZGoertzState {
    NSPDGoertzState re, im;
};

struct NSPDRandUniState {
    uint64_t s[4] = {};
    double low = 0, high = 1;
    bool initialised = false;
};
struct NSPDRandGausState {
    uint64_t s[4] = {};
    double mean = 0, stdDev = 1;
    bool haveSpare = false;
    double spare = 0;
    bool initialised = false;
};

// --- transforms of any length (the order-based entry points use these) ---

// Forward real FFT of n samples, unscaled, into n/2+1 (re, im) pairs
// (the CCS layout: dst needs 2*(n/2+1) values). src and dst may coincide.
void RealFft(const double* src, double* dst, int n);
// Inverse of RealFft in place: reads n/2+1 pairs, writes n reals scaled 1/n.
void CcsInverseFft(double* buf, int n);

// --- the library's entry points ---

// flags NSP_Forw (with NSP_Init the tables are only prepared): forward real
// FFT of 2^order samples into pairs k = 0..L/2 of dst.
void nspdRealFftNip(const double* src, double* dst, int order, int flags);
// Complex FFT of 2^order values in split arrays; NSP_Forw unscaled,
// NSP_Inv scaled by 1/N. The outputs may coincide with the inputs.
void nspzrFftNip(const double* reIn, const double* imIn, double* reOut, double* imOut, int order,
                 int flags);
// NSP_Inv: in-place inverse of the CCS pairs k = 0..N/2 into N reals, scaled 1/N.
void nspdCcsFft(double* buf, int order, int flags);

void nspdGoertzInit(double freq, NSPDGoertzState* state);
void nspzGoertzInit(double freq, NSPZGoertzState* state);
void nspdGoertzReset(NSPDGoertzState* state);
void nspzGoertzReset(NSPZGoertzState* state);
// Adds count samples and returns sum x[n] e^(-2 pi i r n) over every sample
// since the last reset.
DCplx nspdbGoertz(NSPDGoertzState* state, const double* samples, int count);
// The same for count (re, im) pairs.
DCplx nspzbGoertz(NSPZGoertzState* state, const double* pairs, int count);

// Orthonormal DCT-II (NSP_Forw) or its inverse (NSP_Inv) of len values.
void nspdDct(const double* src, double* dst, int len, int flags);

// Lags 0..nLags-1 of sum x[n] x[n+k]; type 0 plain, 1 biased (/len),
// 2 unbiased (/(len-k)).
void nspdAutoCorr(const double* src, int len, double* dst, int nLags, int type);
// The same for len (re, im) pairs: sum conj(x[n]) x[n+k], nLags pairs out.
void nspzAutoCorr(const double* src, int len, double* dst, int nLags, int type);
// Lags loLag..hiLag of sum a[n] b[n+k]: hiLag - loLag + 1 values.
void nspdCrossCorr(const double* srcA, int lenA, const double* srcB, int lenB, double* dst,
                   int loLag, int hiLag);

void nspdRandUniInit(double seed, double low, double high, NSPDRandUniState* state);
void nspdbRandUni(NSPDRandUniState* state, double* dst, int count);
void nspdRandGausInit(double seed, double mean, double stdDev, NSPDRandGausState* state);
void nspdbRandGaus(NSPDRandGausState* state, double* dst, int count);

int nspGetErrStatus();
std::string nspErrorStr(int status);

} // namespace qen
