// ctest-labels: dsp noqt
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "signal/Ndsp.h"

using namespace qen;
using cld = std::complex<long double>;

namespace
{

// Direct DFT sum x[n] e^(sign 2 pi i k n / N) in extended precision, with an
// exact table of the N roots of unity.
std::vector<cld> DirectDft(const std::vector<cld>& x, int sign)
{
    // Indexing the root table with (k * m) % n keeps every angle below 2 pi, so the reference does
    // not lose precision on the large products k * m.
    const size_t n = x.size();
    std::vector<cld> roots(n);
    for (size_t j = 0; j < n; ++j) {
        const long double a = sign * 2 * std::numbers::pi_v<long double> * j / n;
        roots[j] = {std::cos(a), std::sin(a)};
    }
    std::vector<cld> out(n);
    for (size_t k = 0; k < n; ++k) {
        cld s = 0;
        for (size_t m = 0; m < n; ++m)
            s += x[m] * roots[(k * m) % n];
        out[k] = s;
    }
    return out;
}

// Uniform samples in [-1, 1) drawn from the given engine, so each test is reproducible from its
// fixed seed.
std::vector<double> RandomVector(std::mt19937_64& rng, size_t n)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

} // namespace

// Every length from 2 to 1024 is compared with the direct sum, not only powers of two. The error
// is measured relative to the largest reference magnitude, so it does not depend on how large the
// sums grow.
TEST(Ndsp, RealFftOfEveryLengthMatchesTheDirectDftInCcsLayout)
{
    std::mt19937_64 rng(14);
    for (int n = 2; n <= 1024; ++n) {
        SCOPED_TRACE(n);
        const auto x = RandomVector(rng, n);
        std::vector<cld> xc(x.begin(), x.end());
        const auto ref = DirectDft(xc, -1);
        long double scale = 0;
        for (const auto& v : ref)
            scale = std::max(scale, std::abs(v));

        const int pairs = n / 2 + 1;
        std::vector<double> out(2 * pairs + 2, 1e300); // sentinel after the layout
        RealFft(x.data(), out.data(), n);
        ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
        double worst = 0;
        for (int k = 0; k < pairs; ++k) {
            worst =
                std::max(worst, static_cast<double>(std::abs(out[2 * k] - ref[k].real()) / scale));
            worst = std::max(worst,
                             static_cast<double>(std::abs(out[2 * k + 1] - ref[k].imag()) / scale));
        }
        EXPECT_LT(worst, 1e-10);
        EXPECT_EQ(out[2 * pairs], 1e300);

        // The inverse works in place on the CCS buffer and must give back the original samples,
        // which shows it applies the 1/n scale itself.
        CcsInverseFft(out.data(), n);
        ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
        double back = 0;
        for (int i = 0; i < n; ++i)
            back = std::max(back, std::abs(out[i] - x[i]));
        EXPECT_LT(back, 1e-12);
    }
}

TEST(Ndsp, OrderBasedTransformsFollowTheLibraryConventions)
{
    std::mt19937_64 rng(2);
    // Orders 0 to 12 cover 1 to 4096 samples, including the one-sample transform.
    for (int order = 0; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        const auto x = RandomVector(rng, n);
        // viaOrder starts at -7 so that the initialising call can be shown to leave the
        // destination untouched.
        std::vector<double> direct(n + 2), viaOrder(n + 4, -7.0);
        RealFft(x.data(), direct.data(), n);

        // The initialising call prepares the tables and leaves dst alone.
        nspdRealFftNip(x.data(), viaOrder.data(), order, NSP_Forw | NSP_Init);
        EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
        EXPECT_EQ(viaOrder[0], -7.0);
        nspdRealFftNip(x.data(), viaOrder.data(), order, NSP_Forw);
        EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
        // The order-based transform must agree with RealFft exactly, not only within a tolerance.
        for (int i = 0; i < 2 * (n / 2 + 1); ++i)
            EXPECT_EQ(viaOrder[i], direct[i]) << i;

        // In-place inverse of the pairs 0..N/2 returns the samples.
        nspdCcsFft(viaOrder.data(), order, NSP_Inv);
        EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(viaOrder[i], x[i], 1e-12);

        // Complex transform in split arrays, forward unscaled, inverse 1/N.
        const auto re = RandomVector(rng, n);
        const auto im = RandomVector(rng, n);
        std::vector<cld> xc(n);
        for (int i = 0; i < n; ++i)
            xc[i] = {re[i], im[i]};
        const auto ref = DirectDft(xc, -1);
        std::vector<double> fr(n), fi(n);
        nspzrFftNip(re.data(), im.data(), fr.data(), fi.data(), order, NSP_Forw);
        EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
        for (int k = 0; k < n; ++k) {
            // The tolerance grows with n because the unscaled forward sums grow with the length.
            EXPECT_NEAR(fr[k], static_cast<double>(ref[k].real()), 1e-12 * n);
            EXPECT_NEAR(fi[k], static_cast<double>(ref[k].imag()), 1e-12 * n);
        }
        // Source and destination are the same arrays here, so in-place use of the split transform
        // is tested too.
        nspzrFftNip(fr.data(), fi.data(), fr.data(), fi.data(), order, NSP_Inv);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(fr[i], re[i], 1e-12);
            EXPECT_NEAR(fi[i], im[i], 1e-12);
        }
    }
}

TEST(Ndsp, ErrorStatusReportsTheLastCall)
{
    std::vector<double> buf(16);
    struct Case {
        const char* name;
        void (*call)(std::vector<double>&);
        int status;
    };
    // The cases cover bad orders, a null source, a flag that does not fit the transform, a zero
    // DCT length and one valid call.
    const Case cases[] = {
        {"negative order",
         [](std::vector<double>& b) { nspdRealFftNip(b.data(), b.data(), -1, NSP_Forw); },
         NSP_StsBadArg},
        {"order too large",
         [](std::vector<double>& b) { nspdRealFftNip(b.data(), b.data(), 40, NSP_Forw); },
         NSP_StsBadArg},
        {"no source",
         [](std::vector<double>& b) { nspdRealFftNip(nullptr, b.data(), 2, NSP_Forw); },
         NSP_StsNullPtr},
        {"inverse flag on the forward transform",
         [](std::vector<double>& b) { nspdRealFftNip(b.data(), b.data(), 2, NSP_Inv); },
         NSP_StsBadArg},
        {"ccs without the inverse flag",
         [](std::vector<double>& b) { nspdCcsFft(b.data(), 2, NSP_Forw); }, NSP_StsBadArg},
        {"dct of length 0",
         [](std::vector<double>& b) { nspdDct(b.data(), b.data(), 0, NSP_Forw); }, NSP_StsBadArg},
        {"good call",
         [](std::vector<double>& b) { nspdRealFftNip(b.data(), b.data(), 3, NSP_Forw); },
         NSP_StsOk},
    };
    // Each case runs after a failing call, so the good call passing proves that success overwrites
    // an earlier error code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nspdRealFftNip(nullptr, nullptr, -1, 0); // leave a failure behind
        c.call(buf);
        EXPECT_EQ(nspGetErrStatus(), c.status);
        // Every status, success included, has a non-empty message, and the messages for success
        // and a bad argument differ.
        EXPECT_FALSE(nspErrorStr(nspGetErrStatus()).empty());
    }
    EXPECT_NE(nspErrorStr(NSP_StsBadArg), nspErrorStr(NSP_StsOk));
}

TEST(Ndsp, GoertzelGivesTheDftAtAnyFrequencyAcrossBlocks)
{
    std::mt19937_64 rng(5);
    const int n = 300;
    const auto x = RandomVector(rng, n);
    const auto y = RandomVector(rng, n);
    // r is the frequency in cycles per sample, so the reference exponent is -2 pi r m. The cases
    // include 0 and 0.5, the ends of the real range.
    for (double r : {0.0, 0.0123, 0.25, 1.0 / 3.0, 0.5}) {
        SCOPED_TRACE(r);
        cld ref = 0, refC = 0;
        for (int m = 0; m < n; ++m) {
            const long double a = -2 * std::numbers::pi_v<long double> * r * m;
            const cld e(std::cos(a), std::sin(a));
            ref += static_cast<long double>(x[m]) * e;
            refC += cld(x[m], y[m]) * e;
        }
        // Init sets the frequency and Reset clears the running sum. A state that never went
        // through Init fails at the end of the test.
        NSPDGoertzState st;
        nspdGoertzInit(r, &st);
        nspdGoertzReset(&st);
        nspdbGoertz(&st, x.data(), 100); // two blocks continue one sum
        const DCplx v = nspdbGoertz(&st, x.data() + 100, n - 100);
        EXPECT_EQ(nspGetErrStatus(), NSP_StsOk);
        EXPECT_NEAR(v.re, static_cast<double>(ref.real()), 1e-11);
        EXPECT_NEAR(v.im, static_cast<double>(ref.imag()), 1e-11);

        // A reset starts a new sum.
        nspdGoertzReset(&st);
        const DCplx again = nspdbGoertz(&st, x.data(), n);
        EXPECT_NEAR(again.re, v.re, 1e-11);

        // The complex variant reads interleaved re, im pairs, so the count passed is n complex
        // samples over 2n doubles.
        std::vector<double> pairs(2 * n);
        for (int m = 0; m < n; ++m) {
            pairs[2 * m] = x[m];
            pairs[2 * m + 1] = y[m];
        }
        NSPZGoertzState zs;
        nspzGoertzInit(r, &zs);
        nspzGoertzReset(&zs);
        const DCplx c = nspzbGoertz(&zs, pairs.data(), n);
        EXPECT_NEAR(c.re, static_cast<double>(refC.real()), 1e-11);
        EXPECT_NEAR(c.im, static_cast<double>(refC.imag()), 1e-11);
    }
    // fresh never went through Init, so the call must leave a failure status.
    NSPDGoertzState fresh;
    nspdbGoertz(&fresh, x.data(), 4);
    EXPECT_NE(nspGetErrStatus(), NSP_StsOk);
}

TEST(Ndsp, DctIsOrthonormalAndInvertible)
{
    std::mt19937_64 rng(9);
    // The lengths include 1 and odd or non-power-of-two sizes.
    for (int n : {1, 2, 5, 16, 33}) {
        SCOPED_TRACE(n);
        const auto x = RandomVector(rng, n);
        std::vector<double> y(n), back(n);
        nspdDct(x.data(), y.data(), n, NSP_Forw);
        ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
        for (int k = 0; k < n; ++k) {
            long double s = 0;
            for (int m = 0; m < n; ++m)
                s +=
                    x[m] * std::cos(std::numbers::pi_v<long double> * (2 * m + 1) * k / (2.0L * n));
            // This is the orthonormal scale: sqrt(1/n) for k = 0 and sqrt(2/n) otherwise, which
            // lets the inverse use the same scale.
            s *= std::sqrt((k == 0 ? 1.0L : 2.0L) / n);
            EXPECT_NEAR(y[k], static_cast<double>(s), 1e-12);
        }
        nspdDct(y.data(), back.data(), n, NSP_Inv);
        for (int m = 0; m < n; ++m)
            EXPECT_NEAR(back[m], x[m], 1e-12);
    }
}

TEST(Ndsp, Correlations)
{
    const std::vector<double> x = {1, 2, 3, 4};
    std::vector<double> r(3);
    // For x = 1, 2, 3, 4 the unscaled lags are 1+4+9+16 = 30, 2+6+12 = 20 and 3+8 = 11.
    const double plain[] = {30, 20, 11};
    for (int type = 0; type <= 2; ++type) {
        SCOPED_TRACE(type);
        nspdAutoCorr(x.data(), 4, r.data(), 3, type);
        ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
        for (int k = 0; k < 3; ++k) {
            // Type 0 is unscaled, type 1 divides every lag by the length 4, and type 2 divides by
            // the count of overlapping terms, 4 - k.
            const double div = type == 0 ? 1 : (type == 1 ? 4 : 4 - k);
            EXPECT_DOUBLE_EQ(r[k], plain[k] / div);
        }
    }
    // Complex: sum conj(x[n]) x[n+k] for x = 1+i, 2, -i.
    const std::vector<double> z = {1, 1, 2, 0, 0, -1};
    std::vector<double> rz(4);
    // The output holds re, im pairs per lag. Lag 0 is |1+i|^2 + 4 + 1 = 7 with a zero imaginary
    // part.
    nspzAutoCorr(z.data(), 3, rz.data(), 2, 0);
    EXPECT_DOUBLE_EQ(rz[0], 2 + 4 + 1);
    EXPECT_DOUBLE_EQ(rz[1], 0);
    // conj(1+i)*2 + conj(2)*(-i) = 2-2i - 2i
    EXPECT_DOUBLE_EQ(rz[2], 2);
    EXPECT_DOUBLE_EQ(rz[3], -4);

    const std::vector<double> a = {1, 2, 3}, b = {4, 5, 6, 7};
    std::vector<double> c(5);
    // Lags -1 to 3 go to c[0] to c[4]. Terms whose index falls outside b are left out, matching
    // the reference loop below.
    nspdCrossCorr(a.data(), 3, b.data(), 4, c.data(), -1, 3);
    ASSERT_EQ(nspGetErrStatus(), NSP_StsOk);
    for (int k = -1; k <= 3; ++k) {
        double s = 0;
        for (int n = 0; n < 3; ++n)
            if (n + k >= 0 && n + k < 4)
                s += a[n] * b[n + k];
        EXPECT_DOUBLE_EQ(c[k + 1], s) << k;
    }
}

TEST(Ndsp, RandomGeneratorsAreSeededAndShaped)
{
    const int n = 20000;
    std::vector<double> u(n), u2(n), g(n);
    NSPDRandUniState su, su2;
    // Two states with the same seed and range must give identical streams. The values stay in [-2,
    // 5) and average near the midpoint 1.5.
    nspdRandUniInit(3.0 / 7.0, -2, 5, &su);
    nspdRandUniInit(3.0 / 7.0, -2, 5, &su2);
    nspdbRandUni(&su, u.data(), n);
    nspdbRandUni(&su2, u2.data(), n);
    EXPECT_EQ(u, u2);
    double mean = 0;
    for (double v : u) {
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 5);
        mean += v / n;
    }
    EXPECT_NEAR(mean, 1.5, 0.1);

    NSPDRandGausState sg;
    // Seed 17, mean 10 and standard deviation 3. The sample estimates over 20000 draws must come
    // within 0.1 of the mean and deviation.
    nspdRandGausInit(17, 10, 3, &sg);
    nspdbRandGaus(&sg, g.data(), n);
    double m = 0, ss = 0;
    for (double v : g)
        m += v / n;
    for (double v : g)
        ss += (v - m) * (v - m) / (n - 1);
    EXPECT_NEAR(m, 10, 0.1);
    EXPECT_NEAR(std::sqrt(ss), 3, 0.1);

    NSPDRandUniState other;
    // A different seed must give a different stream over the same range.
    nspdRandUniInit(4, -2, 5, &other);
    nspdbRandUni(&other, u2.data(), n);
    EXPECT_NE(u, u2);
}
