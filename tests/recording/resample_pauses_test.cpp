// ctest-labels: robustness resample noqt
// Long pauses and slow hearts: the resampled grid runs on, evenly, to the
// last beat; and recordings without them resample to the very bytes the
// resampler wrote before pauses were handled.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "recording/IHRdelf.h"
#include "recording/LoadPipeline.h"
#include "recording/VorFile.h"
#include "recording/load_text_roundtrip.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;

namespace
{

// A recording made of RR intervals (ms), with SBP a straight line of the
// resampler's time axis (the running sum of the RR intervals after the first
// beat) and MBP alternating from beat to beat.
struct Recording {
    std::vector<double> rr;
    std::vector<double> knotX; // s, of beats 2, 3, ...
    std::string text;
    static double Sbp(double x) { return 100.0 + 0.05 * x; }
    static double Mbp(size_t beat) { return beat % 2 ? 80.0 : 100.0; }

    explicit Recording(std::vector<double> intervals) : rr(std::move(intervals))
    {
        double t = 0, x = 0;
        for (size_t i = 0; i < rr.size(); ++i) {
            t += rr[i];
            if (i > 0) {
                x += rr[i] / 1000.0;
                knotX.push_back(x);
            }
            text += FormatFixed(t, 2) + " " + FormatFixed(rr[i], 2) + " " +
                    FormatFixed(Sbp(i > 0 ? x : 0.0), 6) + " " + FormatFixed(Mbp(i), 1) + " 70\r\n";
        }
    }
};

std::vector<double> WithPause(double pauseMs)
{
    std::vector<double> rr;
    for (int i = 0; i < 200; ++i)
        rr.push_back(i == 100 ? pauseMs : (i % 2 ? 800.0 : 900.0));
    return rr;
}

struct GridCase {
    std::string name;
    std::vector<double> rr;
};

std::vector<GridCase> GridCases()
{
    std::vector<GridCase> cases;
    for (double pause : {4.0, 5.0, 6.0, 7.5, 10.0, 13.0, 15.0, 20.0, 25.0, 30.0, 40.0, 45.0, 60.0})
        cases.push_back({"pause of " + FormatGeneral(pause) + " s", WithPause(pause * 1000)});
    for (double rr : {3000.0, 3500.0, 4000.0, 4500.0, 5000.0, 5500.0, 6000.0})
        cases.push_back(
            {"constant RR of " + FormatGeneral(rr) + " ms", std::vector<double>(200, rr)});
    // 200 beats of about a minute: 3.3 hours.
    std::vector<double> slow;
    for (int i = 0; i < 200; ++i)
        slow.push_back(60000.0 + (i % 3) * 100.0);
    cases.push_back({"200 beats of about 60 s", slow});
    // Several pauses, one right at the start and one just before the end.
    std::vector<double> several = WithPause(30000);
    several[1] = 45000;
    several[150] = 12000;
    several[198] = 20000;
    cases.push_back({"pauses at the start, inside and at the end", several});
    return cases;
}

// Natural cubic spline by a dense solve of the second derivatives in long
// double, written apart from the code under test.
class DenseSpline
{
  public:
    DenseSpline(std::vector<double> xs, std::vector<double> ys)
        : x_(std::move(xs)), y_(std::move(ys))
    {
        const int n = static_cast<int>(x_.size());
        std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0.0L));
        a[0][0] = 1;
        a[n - 1][n - 1] = 1;
        for (int i = 1; i < n - 1; ++i) {
            const long double h0 = x_[i] - x_[i - 1], h1 = x_[i + 1] - x_[i];
            a[i][i - 1] = h0 / 6;
            a[i][i] = (h0 + h1) / 3;
            a[i][i + 1] = h1 / 6;
            a[i][n] = (y_[i + 1] - y_[i]) / h1 - (y_[i] - y_[i - 1]) / h0;
        }
        for (int c = 0; c < n; ++c) {
            int p = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                    p = r;
            std::swap(a[c], a[p]);
            for (int r = 0; r < n; ++r) {
                if (r == c)
                    continue;
                const long double f = a[r][c] / a[c][c];
                for (int k = c; k <= n; ++k)
                    a[r][k] -= f * a[c][k];
            }
        }
        m_.resize(n);
        for (int i = 0; i < n; ++i)
            m_[i] = a[i][n] / a[i][i];
    }
    // Whether t lies in [first knot, last knot).
    bool Covers(double t) const { return x_.size() > 1 && t >= x_.front() && t < x_.back(); }
    double operator()(double t) const
    {
        size_t j = 0;
        while (j + 2 < x_.size() && t >= x_[j + 1])
            ++j;
        const long double h = x_[j + 1] - x_[j], A = (x_[j + 1] - t) / h, B = (t - x_[j]) / h;
        return double(A * y_[j] + B * y_[j + 1] +
                      ((A * A * A - A) * m_[j] + (B * B * B - B) * m_[j + 1]) * h * h / 6);
    }

  private:
    std::vector<double> x_, y_;
    std::vector<long double> m_;
};

// What the resampler must give at grid step g (g = round(tau / step)): the
// spline of g's window, which holds every knot after the window's start up
// to the first knot beyond its end (window k writes grid steps 40 k + 11 to
// 40 k + 50, window 0 from 0, and the first window that reaches the last
// knot writes on to it); a grid point before the window's first knot comes
// from the latest earlier window that starts at an earlier knot.
class WindowRule
{
  public:
    WindowRule(const std::vector<double>& x, const std::vector<double>& y, double step)
        : x_(x), y_(y), step_(step)
    {
        const double p = std::max(1.0, std::nearbyint(0.5 / step));
        span_ = 30.0 / p;
        advance_ = 2.0 * span_ / 3.0;
        while (Last(kLast_) + 1 < x_.size())
            ++kLast_;
    }
    double operator()(int64_t g)
    {
        const int64_t k = std::min(g <= 50 ? 0 : (g - 11) / 40, kLast_);
        const double tau = double(k) * advance_ + double(g - 40 * k) * step_;
        for (int64_t m = k; m >= 0; --m) {
            const DenseSpline& w = Window(m);
            if (m < k && First(m) == First(k))
                continue; // starts at the same knot
            if (w.Covers(tau))
                return w(tau);
            if (m == k && tau >= x_[First(k)])
                break;
        }
        ADD_FAILURE() << "no window covers grid step " << g;
        return 0;
    }

  private:
    size_t First(int64_t k) const
    {
        size_t a = 0;
        if (k > 0)
            while (a < x_.size() && !(x_[a] > double(k) * advance_))
                ++a;
        return a;
    }
    size_t Last(int64_t k) const
    {
        size_t b = First(k);
        while (b + 1 < x_.size() && !(x_[b] > double(k) * advance_ + span_))
            ++b;
        return b;
    }
    const DenseSpline& Window(int64_t k)
    {
        auto it = cache_.find(k);
        if (it != cache_.end())
            return it->second;
        const size_t a = First(k), b = Last(k);
        std::vector<double> wx(x_.begin() + a, x_.begin() + b + 1),
            wy(y_.begin() + a, y_.begin() + b + 1);
        if (wx.size() < 2) { // no spline: covers nothing
            wx = {0};
            wy = {0};
        }
        return cache_.emplace(k, DenseSpline(wx, wy)).first->second;
    }
    const std::vector<double>& x_;
    const std::vector<double>& y_;
    double step_, span_, advance_;
    int64_t kLast_ = 0;
    std::map<int64_t, DenseSpline> cache_;
};

} // namespace

TEST(ResamplePauses, EverySampleIsTheSplineOfItsWindowsBeats)
{
    for (const double step : {0.5, 0.1}) {
        for (const GridCase& c : GridCases()) {
            SCOPED_TRACE(c.name + (step == 0.5 ? ", standard edition" : ", QZ edition"));
            const Recording r(c.rr);
            VorTable table;
            table.fileName = "p.VOR";
            ParseVorText(r.text, table);
            ResampledSamples s;
            ASSERT_TRUE(ResampleSeries(table, ResampleChannel::RRI, step, s).ok);
            const std::vector<double> y(r.rr.begin() + 1, r.rr.end());
            WindowRule rule(r.knotX, y, step);
            const auto g0 = static_cast<int64_t>(std::ceil(r.knotX.front() / step - 1e-9));
            for (size_t i = 0; i < s.time.size(); ++i) {
                const double want = rule(g0 + int64_t(i));
                ASSERT_NEAR(s.value[i], want, 1e-7 * std::max(1.0, std::fabs(want)))
                    << "sample " << i << " at " << (g0 + int64_t(i)) * step << " s";
            }
        }
    }
}

TEST(ResamplePauses, NoGridPointIsLostInEitherEdition)
{
    for (const double step : {0.5, 0.1}) {
        for (const GridCase& c : GridCases()) {
            SCOPED_TRACE(c.name + (step == 0.5 ? ", standard edition" : ", QZ edition"));
            const Recording r(c.rr);
            VorTable table;
            table.fileName = "p.VOR";
            ParseVorText(r.text, table);
            ResampledSet s;
            ASSERT_TRUE(ResampleAllSeries(table, step, s).ok);
            ASSERT_FALSE(s.truncated);

            // Written time 0 is the first grid time at or after the first knot;
            // every grid time before the last knot follows it.
            const double origin = step * std::ceil(r.knotX.front() / step - 1e-9);
            const double lastKnot = r.knotX.back();
            const auto want = static_cast<size_t>(std::ceil((lastKnot - origin) / step - 1e-9));
            ASSERT_NEAR(double(s.time.size()), double(want), 1.0) << "samples";
            for (int k = 0; k < 5; ++k)
                ASSERT_EQ(s.value[k].size(), s.time.size());

            size_t knot = 0;
            int knotsOnGrid = 0;
            for (size_t i = 0; i < s.time.size(); ++i) {
                ASSERT_NEAR(s.time[i], double(i) * step, 1e-6) << "sample " << i;
                const double tau = origin + double(i) * step;
                // A spline through the points of a straight line is that line.
                ASSERT_NEAR(s.value[1][i], Recording::Sbp(tau), 1e-6) << "SBP at " << tau;
                ASSERT_NEAR(s.value[4][i], s.value[1][i] - 70.0, 1e-9) << "PP at " << tau;
                // A spline passes through its knots: a beat on the grid keeps its value.
                while (knot < r.knotX.size() && r.knotX[knot] < tau - 1e-7)
                    ++knot;
                if (knot < r.knotX.size() && std::fabs(r.knotX[knot] - tau) < 1e-7) {
                    ++knotsOnGrid;
                    ASSERT_NEAR(s.value[0][i], r.rr[knot + 1], 1e-6) << "RRI of knot " << knot;
                    ASSERT_NEAR(s.value[2][i], Recording::Mbp(knot + 1), 1e-6)
                        << "MBP of knot " << knot;
                }
            }
            EXPECT_GT(knotsOnGrid, 10);
        }
    }
}

TEST(ResamplePauses, TheLoadShowsTheWholeRecording)
{
    // The file lasts 229.2 s: one RR of 60 s among 199 beats of 800-900 ms.
    std::vector<double> rr = WithPause(60000);
    double file = 0;
    for (double v : rr)
        file += v / 1000.0;
    test::TempDir dir;
    for (const double step : {0.5, 0.1}) {
        SCOPED_TRACE(step);
        LoadRequest req;
        req.vorFileName = dir.write("pause.VOR", Recording(rr).text);
        req.sampleStep = step;
        LoadResult res = LoadRecording(req);
        ASSERT_TRUE(res.ok) << res.error;
        EXPECT_TRUE(res.notice.empty()) << res.notice;
        const double shown = res.recording.resampled->ResCount * step;
        // From the first grid time after the first knot to the last knot.
        EXPECT_NEAR(shown, file - rr[0] / 1000.0 - rr[1] / 1000.0, 2 * step);
        // The pause is bridged by the spline of the beats around it: the
        // pressures, which change little from beat to beat, stay near them.
        const TResampledSeries& s = *res.recording.resampled;
        for (int i = 0; i < s.ResCount; ++i) {
            ASSERT_GT(s.ResDBP[i], 69.9f) << i;
            ASSERT_LT(s.ResDBP[i], 70.1f) << i;
        }
    }
}

TEST(ResamplePauses, WithoutLongPausesTheFilesAreThoseOfBefore)
{
    // Recordings generated once, and the size and FNV-1a hash of each file
    // the resampler wrote of them before pauses were handled; the load holds
    // what that text reads back as.
    const fs::path data = test::TestDataDir() / "resample";
    std::ifstream list(data / "digests.txt");
    ASSERT_TRUE(list.good());
    struct Want {
        size_t size;
        std::string hash;
    };
    std::map<std::pair<std::string, std::string>, std::map<std::string, Want>> wanted;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string rec, step, file, hash;
        size_t size = 0;
        in >> rec >> step >> file >> size >> hash;
        wanted[{rec, step}][file] = {size, hash};
    }
    ASSERT_EQ(wanted.size(), 8u);

    auto fnv = [](const std::string& s) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        return std::string(buf);
    };
    auto expectSame = [&](const std::map<std::string, Want>& want, const fs::path& folder,
                          const char* how) {
        for (const auto& [file, w] : want) {
            SCOPED_TRACE(std::string(how) + " " + file);
            ASSERT_TRUE(fs::exists(folder / file));
            const std::string text = test::ReadWholeFile((folder / file).string());
            EXPECT_EQ(text.size(), w.size);
            EXPECT_EQ(fnv(text), w.hash);
        }
    };

    for (const auto& [key, files] : wanted) {
        const auto& [rec, stepText] = key;
        SCOPED_TRACE(rec + " " + stepText);
        ASSERT_EQ(files.size(), 6u);
        const double step = *TryParseNumber(stepText);
        const std::string vor = (data / rec).string();

        // The file-to-file steps.
        test::TempDir steps;
        const test::TextRoundTrip text = test::ResampleThroughText(vor, step, steps.path());
        ASSERT_TRUE(text.status.ok) << text.status.message;
        expectSame(files, steps.path(), "file steps");

        // The load keeps what that text reads back as.
        LoadRequest req;
        req.vorFileName = vor;
        req.sampleStep = step;
        LoadResult r = LoadRecording(req);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.notice.empty()) << r.notice;
        test::ExpectSameBits(*r.recording.resampled, text);
    }
}

TEST(ResamplePauses, RRIntervalsAddingUpBeyondTheGridAreRefused)
{
    // Found by fuzzing: one interval of 4.9e34 ms kept the resampler busy
    // before the first knot for ever.
    for (const char* huge : {"4.9e34", "1.1e15"}) {
        SCOPED_TRACE(huge);
        VorTable table;
        table.fileName = "huge.VOR";
        ParseVorText(std::string("4500 4500 120 90 75\n9000 ") + huge +
                         " 121 91 76\n13500 4500 122 92 77\n18000 4500 123 90 78\n",
                     table);
        for (const double step : {0.5, 0.1}) {
            ResampledSet s;
            const FileStatus st = ResampleAllSeries(table, step, s);
            EXPECT_FALSE(st.ok);
            EXPECT_NE(st.message.find("The RR intervals of the file huge.VOR add up to"),
                      std::string::npos)
                << st.message;
            EXPECT_TRUE(s.time.empty());
        }
    }
}
