#include "recording/IHRdelf.h"

#include <algorithm>
#include <filesystem>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "model/Readings.h"
#include "recording/WorkFolder.h"
#include "recording/curvefit.h"

namespace qen
{

namespace
{

std::string BaseName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

double ChannelValue(const VorLine& l, ResampleChannel channel)
{
    switch (channel) {
    case ResampleChannel::RRI:
        return l.field[1];
    case ResampleChannel::SBP:
        return l.field[2];
    case ResampleChannel::MBP:
        return l.field[3];
    case ResampleChannel::DBP:
        return l.field[4];
    case ResampleChannel::PP:
        return l.field[2] - l.field[4];
    }
    return 0.0;
}

bool IsChannelReading(const VorLine& l, ResampleChannel channel)
{
    switch (channel) {
    case ResampleChannel::RRI:
        return true;
    case ResampleChannel::PP:
        return IsPulsePressureReading(l.field[2], l.field[4]);
    default:
        return IsPressureReading(ChannelValue(l, channel));
    }
}

// A series that misses readings, bridged over its gaps: knot values taken
// linearly from the readings either side of a gap, and before the first and
// after the last reading the nearest one. Empty for a series that misses
// none, or has none at all (it stays as it is).
struct BridgedSeries {
    std::vector<double> value;  // per knot
    std::vector<uint8_t> known; // the knot holds a reading
    bool Active() const { return !value.empty(); }
};

// One spline window: its knots (first = the index of its first knot among
// all knots) and, per series, the knot values and the spline coefficients.
struct Window {
    int channels = 1;
    size_t first = 0;
    std::vector<double> x;
    std::vector<double> y[5];
    SplineCoefficients coeffs[5];
    NaturalSplineFactor factor;
    int n() const { return static_cast<int>(x.size()) - 1; }
    void Clear()
    {
        x.clear();
        for (auto& v : y)
            v.clear();
    }
    void Setup()
    {
        factor.Factor(x, n());
        for (int c = 0; c < channels; ++c)
            factor.Solve(y[c], coeffs[c]);
    }
    int Interval(double t) const { return x.empty() ? -1 : SplineInterval(x, n(), t); }
};

// The next "time value" line of a resampled file: both tokens as written.
bool NextSample(LineReader& in, std::string_view& time, std::string_view& value)
{
    std::string_view line;
    while (in.Next(line)) {
        const size_t a = line.find_first_not_of(' ');
        if (a == std::string_view::npos)
            continue;
        line.remove_prefix(a);
        const size_t blank = line.find(' ');
        time = line.substr(0, blank);
        value = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        return true;
    }
    return false;
}

} // namespace

namespace
{

// Resamples the given series of table together: the windows, the knot times
// and the factored spline system are shared by all of them.
//
// Knots are the beats after the first (the time origin), at the running sum
// of the RR intervals. Window k spans the grid from k * advance to
// k * advance + span and holds every knot after its start up to the first
// knot beyond its end, so a window never loses a knot, however far apart
// they lie. Window 0 writes grid steps 0..50, each further window 11..50 and
// the last window on to the last knot: the written grid is contiguous. A grid
// point before its window's first knot is taken from the latest earlier
// window that starts at an earlier knot, whose spline reaches it; only grid
// points before the first knot are left out, so the written times start at 0
// and grow by one step to the end of the record.
// The samples go to out: out.Size() samples so far, out.Add(time) begins the
// next, out.Value(c, v) gives its series c in turn.
template <typename Samples>
FileStatus ResampleCore(const VorTable& table, const ResampleChannel* channels, int count,
                        double step, Samples& out, double& duration, bool& truncated,
                        size_t maxSamples)
{
    out.Clear();
    duration = 0;
    truncated = false;
    if (!(step > 0.0 && step <= 0.5))
        return FileStatus::Failure("The resampling step must lie between 0 and 0.5 s.");
    const std::vector<VorLine>& lines = table.lines;
    thread_local std::vector<const VorLine*> beats;
    thread_local std::vector<double> knotX;
    beats.clear();
    knotX.clear();
    double total = 0;
    for (const VorLine& l : lines) {
        if (!l.plainTimeRR)
            return FileStatus::Failure("Line " + std::to_string(l.lineNo) + " of the file " +
                                       BaseName(table.fileName) +
                                       ": the time and the RR interval must be numbers with \".\" "
                                       "as decimal separator.");
        if (!l.IsBeat())
            continue; // no beat: neither a knot nor time
        total += l.field[1] / 1000.0;
        if (!beats.empty())
            knotX.push_back((knotX.empty() ? 0.0 : knotX.back()) + l.field[1] / 1000.0);
        beats.push_back(&l);
    }
    // The kept lines of a longer file: the duration is the whole file's.
    if (table.Partial())
        total = table.rest.fileSeconds;
    duration = total;
    // Far beyond any recording, a time of the grid no longer holds the step.
    if (!(total <= 1e12))
        return FileStatus::Failure("The RR intervals of the file " + BaseName(table.fileName) +
                                   " add up to " + FormatGeneral(total) +
                                   " s, too long to be resampled.");
    const size_t knots = knotX.size(); // knot j is beats[j + 1]
    if (knots == 0)
        return {};

    // Missing pressure readings must not pull a spline towards 0: each
    // series is bridged over its own gaps, and a grid point in a gap lies on
    // the line between the readings around it.
    thread_local BridgedSeries bridged[5];
    for (int c = 0; c < count; ++c) {
        BridgedSeries& b = bridged[c];
        b.value.clear();
        b.known.clear();
        size_t readings = 0;
        for (size_t j = 0; j < knots; ++j)
            readings += IsChannelReading(*beats[j + 1], channels[c]);
        if (readings == knots || readings == 0)
            continue;
        b.value.resize(knots);
        b.known.resize(knots);
        size_t prev = knots; // the last reading so far; none yet
        for (size_t j = 0; j < knots; ++j) {
            const VorLine& l = *beats[j + 1];
            b.known[j] = IsChannelReading(l, channels[c]);
            if (!b.known[j])
                continue;
            const double v = ChannelValue(l, channels[c]);
            b.value[j] = v;
            if (prev == knots) {
                std::fill(b.value.begin(), b.value.begin() + std::ptrdiff_t(j), v);
            } else {
                const double x0 = knotX[prev], y0 = b.value[prev], width = knotX[j] - x0;
                for (size_t g = prev + 1; g < j; ++g)
                    b.value[g] = width > 0 ? y0 + (v - y0) * (knotX[g] - x0) / width : v;
            }
            prev = j;
        }
        for (size_t g = prev + 1; g < knots; ++g)
            b.value[g] = b.value[prev];
    }

    const int64_t p = std::max<int64_t>(1, RoundHalfEven(0.5 / step));
    const double span = 30.0 / static_cast<double>(p); // window: 60 grid steps
    const double advance = 2.0 * span / 3.0;           // next window: 40 grid steps on

    thread_local Window windows[2];
    Window* cur = &windows[0];
    Window* prev = &windows[1];
    for (Window* w : {cur, prev}) {
        w->channels = count;
        w->Clear();
    }
    bool havePrev = false;
    double tOffset = 0;
    bool full = false;
    const double lastKnot = knotX.back();

    // Fills w with the knots from `from` up to the first one beyond `until`
    // (or the last); returns the index after its last knot.
    auto fill = [&](Window& w, size_t from, double until) {
        w.Clear();
        w.first = from;
        size_t j = from;
        while (j < knots) {
            w.x.push_back(knotX[j]);
            for (int c = 0; c < count; ++c)
                w.y[c].push_back(bridged[c].Active() ? bridged[c].value[j]
                                                     : ChannelValue(*beats[j + 1], channels[c]));
            if (knotX[j++] > until)
                break;
        }
        w.Setup();
        return j;
    };
    auto emit = [&](int64_t k, int64_t mFrom, bool last) {
        for (int64_t m = mFrom; (last || m <= 50) && !full; ++m) {
            const double tau = static_cast<double>(k) * advance + static_cast<double>(m) * step;
            if (!(tau < total) || !(tau < lastKnot))
                break;
            const Window* w = cur;
            int j = cur->Interval(tau);
            if (j < 0 && havePrev && (cur->x.empty() || tau < cur->x.front())) {
                w = prev;
                j = prev->Interval(tau);
            }
            if (j < 0) {
                // Before the first knot: the written times start after it.
                tOffset = tau + step;
                continue;
            }
            if (out.Size() >= maxSamples) {
                truncated = true;
                full = true;
                break;
            }
            out.Add(tau - tOffset);
            for (int c = 0; c < count; ++c) {
                const BridgedSeries& b = bridged[c];
                const size_t g = w->first + size_t(j); // the knot at the interval's start
                if (b.Active() && !(b.known[g] && b.known[g + 1])) {
                    // In a gap, or before the first or after the last reading.
                    const double x0 = w->x[size_t(j)], x1 = w->x[size_t(j) + 1];
                    const double y0 = b.value[g], y1 = b.value[g + 1];
                    out.Value(c, x1 > x0 ? y0 + (y1 - y0) * (tau - x0) / (x1 - x0) : y0);
                } else {
                    out.Value(c, SplineAt(w->coeffs[c], w->x, j, tau));
                }
            }
        }
    };

    // Room for the usual grid; absurd RR intervals only make the vectors grow.
    const double grid = total / step + 2.0;
    const size_t expected =
        std::min({grid > 0.0 ? static_cast<size_t>(std::min(grid, 1e8)) : size_t{0}, maxSamples,
                  8 * lines.size() + 1024});
    out.Reserve(expected);

    // Windows that end two advances before the first knot write nothing.
    const int64_t kFirst = std::max<int64_t>(0, static_cast<int64_t>(knotX[0] / advance) - 2);
    size_t a = 0; // first knot after the start of window k
    for (int64_t k = kFirst;; ++k) {
        const double start = static_cast<double>(k) * advance;
        if (k > 0)
            while (a < knots && !(knotX[a] > start))
                ++a;
        if (a >= knots)
            break;
        if (k > kFirst && a > cur->first) {
            std::swap(prev, cur);
            havePrev = true;
        }
        const size_t end = fill(*cur, a, start + span);
        const bool last = end >= knots;
        emit(k, k == 0 ? 0 : 11, last);
        if (last || full)
            break;
    }
    return {};
}

} // namespace

namespace
{

// Samples into vectors of doubles.
struct SampleVectors {
    std::vector<double>& time;
    std::vector<double>* value;
    int count;
    void Clear()
    {
        time.clear();
        for (int c = 0; c < count; ++c)
            value[c].clear();
    }
    void Reserve(size_t n)
    {
        time.reserve(n);
        for (int c = 0; c < count; ++c)
            value[c].reserve(n);
    }
    size_t Size() const { return time.size(); }
    void Add(double t) { time.push_back(t); }
    void Value(int c, double v) { value[c].push_back(v); }
};

// RRI to DBP into the resampled series as their six-decimal text reads
// back, PP as SBP - DBP of that.
struct SeriesSamples {
    TResampledSeries& res;
    float* to[4] = {res.ResRRI.data(), res.ResSBP.data(), res.ResMBP.data(), res.ResDBP.data()};
    size_t n = 0;
    int64_t unreadable = 0; // the first row that reads back as no number
    void Clear() { n = 0; }
    void Reserve(size_t) {}
    size_t Size() const { return n; }
    void Add(double) { ++n; }
    void Value(int c, double v)
    {
        const size_t i = n - 1;
        if (!StoreReadBack(v, to[c][i]) && unreadable == 0)
            unreadable = int64_t(n);
        if (c == 3)
            res.ResPP[i] = res.ResSBP[i] - res.ResDBP[i];
    }
};

} // namespace

VorKeep ResamplingKeep(double step, size_t maxSamples, int64_t maxBeats)
{
    VorKeep keep;
    if (step > 0 && step <= 0.5) {
        // The last sample's window reaches 50 steps beyond it and takes one
        // knot beyond that; 240 grid steps (two minutes at 0.5 s) leave
        // room for it.
        keep.knotSpan = (double(maxSamples) + 240) * step;
        keep.timeSpan = double(maxSamples) * step + 1;
        keep.maxBeats = maxBeats;
    }
    return keep;
}

FileStatus ResampleSeries(const VorTable& table, ResampleChannel channel, double step,
                          ResampledSamples& out, size_t maxSamples)
{
    SampleVectors samples{out.time, &out.value, 1};
    return ResampleCore(table, &channel, 1, step, samples, out.duration, out.truncated, maxSamples);
}

FileStatus ResampleAllSeries(const VorTable& table, double step, ResampledSet& out,
                             size_t maxSamples)
{
    static constexpr ResampleChannel all[5] = {ResampleChannel::RRI, ResampleChannel::SBP,
                                               ResampleChannel::MBP, ResampleChannel::DBP,
                                               ResampleChannel::PP};
    SampleVectors samples{out.time, out.value, 5};
    return ResampleCore(table, all, 5, step, samples, out.duration, out.truncated, maxSamples);
}

bool StoreReadBack(double v, float& to)
{
    double back = 0;
    if (ReadBackFixed6(v, back)) {
        to = ToSingle(back);
        return true;
    }
    to = 0.0f;
    return false;
}

FileStatus ResampleIntoSeries(const VorTable& table, double step, TResampledSeries& res,
                              SeriesResampling& info)
{
    // The merged file's PP column was never read: four series do.
    static constexpr ResampleChannel read[4] = {ResampleChannel::RRI, ResampleChannel::SBP,
                                                ResampleChannel::MBP, ResampleChannel::DBP};
    SeriesSamples samples{res};
    info = SeriesResampling{};
    FileStatus st = ResampleCore(table, read, 4, step, samples, info.duration, info.truncated,
                                 static_cast<size_t>(MaxResampled));
    res.ResCount = static_cast<int32_t>(samples.n);
    res.SampleStep = step;
    info.unreadableRow = samples.unreadable;
    return st;
}

FileStatus WriteResampledFile(const std::string& target, std::span<const double> time,
                              std::span<const double> value)
{
    AtomicTextWriter out;
    FileStatus st = out.Open(target);
    if (!st.ok)
        return st;
    const size_t n = std::min(time.size(), value.size());
    for (size_t i = 0; i < n; ++i) {
        char* p = out.Room(2 * FixedTextRoom + 3);
        p = WriteFixed(p, time[i], 6);
        *p++ = ' ';
        p = WriteFixed(p, value[i], 6);
        *p++ = '\r';
        *p++ = '\n';
        out.Used(p);
    }
    return out.Commit();
}

void FormattedColumn::Format(std::span<const double> values, int decimals)
{
    text.clear();
    ends.clear();
    ends.reserve(values.size());
    char buf[FixedTextRoom];
    for (double v : values) {
        text.append(buf, static_cast<size_t>(WriteFixed(buf, v, decimals) - buf));
        ends.push_back(text.size());
    }
}

FileStatus WriteResampledFile(const std::string& target, const FormattedColumn& time,
                              std::span<const double> value)
{
    AtomicTextWriter out;
    FileStatus st = out.Open(target);
    if (!st.ok)
        return st;
    const size_t n = std::min(time.ends.size(), value.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string_view t = time[i];
        char* p = out.Room(t.size() + FixedTextRoom + 3);
        p = std::copy(t.begin(), t.end(), p);
        *p++ = ' ';
        p = WriteFixed(p, value[i], 6);
        *p++ = '\r';
        *p++ = '\n';
        out.Used(p);
    }
    return out.Commit();
}

FileStatus WriteResampledFile(const std::string& target, const ResampledSamples& samples)
{
    return WriteResampledFile(target, samples.time, samples.value);
}

FileStatus ResampleRRIFile(const std::string& source, const std::string& target, double step)
{
    VorTable table;
    FileStatus st = ReadVorTable(source, table);
    ResampledSamples samples;
    if (st.ok)
        st = ResampleSeries(table, ResampleChannel::RRI, step, samples);
    if (st.ok)
        st = WriteResampledFile(target, samples);
    return st;
}

FileStatus ResampleChannelFile(const std::string& source, const std::string& target,
                               uint8_t channel, double step)
{
    if (channel < 1 || channel > 4)
        return FileStatus::Failure("There is no blood-pressure channel " + std::to_string(channel) +
                                   ".");
    VorTable table;
    FileStatus st = ReadVorTable(source, table);
    ResampledSamples samples;
    if (st.ok)
        st = ResampleSeries(table, static_cast<ResampleChannel>(channel), step, samples);
    if (st.ok)
        st = WriteResampledFile(target, samples);
    return st;
}

FileStatus MergeResampledFiles(const std::string& merged, std::span<const std::string, 5> files)
{
    LineReader in[5];
    for (int f = 0; f < 5; ++f) {
        FileStatus st = in[f].Open(files[f]);
        if (!st.ok)
            return st;
    }
    std::error_code ec;
    std::filesystem::remove(merged, ec);
    AtomicTextWriter out;
    FileStatus st = out.Open(merged);
    if (!st.ok)
        return st;
    std::string_view time, value[5];
    int64_t lineNo = 0;
    for (;;) {
        if (!NextSample(in[0], time, value[0]))
            break;
        ++lineNo;
        for (int f = 1; f < 5; ++f) {
            if (!NextSample(in[f], time, value[f])) {
                if (!in[f].Status().ok)
                    return in[f].Status();
                return FileStatus::Failure("The resampled file " + BaseName(files[f]) +
                                           " ends at line " + std::to_string(lineNo) + ", before " +
                                           BaseName(files[0]) + ".");
            }
        }
        for (int f = 0; f < 5; ++f)
            if (value[f].empty())
                return FileStatus::Failure("Line " + std::to_string(lineNo) +
                                           " of the resampled file " + BaseName(files[f]) +
                                           " holds no value.");
        // The time is that of the last file read.
        size_t need = time.size() + 8;
        for (const std::string_view& v : value)
            need += v.size();
        char* p = out.Room(need);
        p = std::copy(time.begin(), time.end(), p);
        for (const std::string_view& v : value) {
            *p++ = ' ';
            p = std::copy(v.begin(), v.end(), p);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.Used(p);
    }
    for (const LineReader& r : in)
        if (!r.Status().ok)
            return r.Status();
    return out.Commit();
}

void DeleteTempFile(const std::string& dir, const std::string& name)
{
    std::string rest = name;
    while (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.erase(0, 1);
    const std::string full = JoinPath(dir, rest);
    if (FileReadable(full)) {
        std::error_code ec;
        std::filesystem::remove(full, ec);
    }
}

void DeleteTempFile(const std::string& name)
{
    const std::string& dir = ProcessWorkFolder();
    if (!dir.empty())
        DeleteTempFile(dir, name);
}

} // namespace qen
