#pragma once
// Resampling of a recording onto an even time grid: natural cubic splines
// over overlapping windows of 60 grid steps advancing by 40. A load keeps
// the samples as the text of the file-to-file form reads them back ("time
// value" lines, six decimals, CR LF, merged into "time RRI SBP MBP DBP PP"
// lines) without writing it (LoadPipeline); the tests write that text.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "recording/VorFile.h"

namespace qen
{

// Names of the temporary files in the working folder of the running program.
inline constexpr const char* ResampleTempFileNames[5] = {"temp0.$$$", "temp1.$$$", "temp2.$$$",
                                                         "temp3.$$$", "temp4.$$$"};
inline constexpr const char* MergedTempFileName = "TEMP.$$$";

// Series of a VOR file the resampler can produce: 0 RRI, channels 1..4 SBP,
// MBP, DBP, PP.
enum class ResampleChannel : uint8_t { RRI = 0, SBP = 1, MBP = 2, DBP = 3, PP = 4 };

struct ResampledSamples {
    std::vector<double> time; // written time, s (0 for the first sample)
    std::vector<double> value;
    double duration = 0;    // sum of all RR intervals, s
    bool truncated = false; // more samples than maxSamples would have followed
};

// Resamples one series of table every step seconds. Every line of the table
// must hold plain numbers in fields 1 and 2; lines without a positive RR
// interval are no beats and are passed over. The written times start at 0
// and grow by step to the last beat, however long the pauses between beats.
// At most maxSamples samples are produced (a recording's worth by default).
FileStatus ResampleSeries(const VorTable& table, ResampleChannel channel, double step,
                          ResampledSamples& out, size_t maxSamples = MaxResampled);

// The part of a file that resampling its first maxSamples samples needs,
// and the beats up to their end (at most maxBeats): ResampleSeries and the
// others give the same samples of that part as of the whole file, which
// only its duration (the rest's RR intervals) needs.
VorKeep ResamplingKeep(double step, size_t maxSamples, int64_t maxBeats);

// All five series at once, in the order RRI, SBP, MBP, DBP, PP; they share
// their sample times.
struct ResampledSet {
    std::vector<double> time;
    std::vector<double> value[5];
    double duration = 0;
    bool truncated = false;
};
FileStatus ResampleAllSeries(const VorTable& table, double step, ResampledSet& out,
                             size_t maxSamples = MaxResampled);

// The value the six-decimal text of v reads back as, in single precision;
// false (and 0) where the text reads as no number.
bool StoreReadBack(double v, float& to);

// What ResampleIntoSeries found beside the samples.
struct SeriesResampling {
    double duration = 0;       // sum of all RR intervals of the file, s
    bool truncated = false;    // more samples than the series hold would have followed
    int64_t unreadableRow = 0; // the first sample (from 1) whose RRI to DBP read as no number
};
// The load's resampling: RRI, SBP, MBP and DBP of table into res as the
// merged file's text of them reads back (StoreReadBack), PP as SBP - DBP, at
// most MaxResampled samples; ResCount and SampleStep set. Entries beyond
// ResCount are left as they were.
FileStatus ResampleIntoSeries(const VorTable& table, double step, TResampledSeries& res,
                              SeriesResampling& info);

// Writes samples as "time value" lines.
FileStatus WriteResampledFile(const std::string& target, const ResampledSamples& samples);
FileStatus WriteResampledFile(const std::string& target, std::span<const double> time,
                              std::span<const double> value);

// A column of numbers formatted once and written into several files.
struct FormattedColumn {
    std::string text;         // the numbers one after another
    std::vector<size_t> ends; // end of number i in text
    void Format(std::span<const double> values, int decimals);
    std::string_view operator[](size_t i) const
    {
        const size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(from, ends[i] - from);
    }
};
FileStatus WriteResampledFile(const std::string& target, const FormattedColumn& time,
                              std::span<const double> value);

// The file-to-file form of the resampling, which the program no longer runs:
// the temporary files of RRI and channels 1..4 and their merge. The tests
// write them to check that a load holds what their text reads back as.
FileStatus ResampleRRIFile(const std::string& source, const std::string& target, double step);
FileStatus ResampleChannelFile(const std::string& source, const std::string& target,
                               uint8_t channel, double step);
// Joins the five files (RRI, SBP, MBP, DBP, PP) line by line.
FileStatus MergeResampledFiles(const std::string& merged, std::span<const std::string, 5> files);

// Deletes dir + name (name begins with a path separator) when the file exists.
void DeleteTempFile(const std::string& dir, const std::string& name);
// The same in the working folder of the running program.
void DeleteTempFile(const std::string& name);

} // namespace qen
