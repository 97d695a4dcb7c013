/*
 * Loads a VOR recording into a beat series and a resampled series, reporting progress in stages
 * and collecting notices for the user. LoadRecording reads only the part of the file that
 * resampling and the beat limit need, checks it, resamples straight into the series, then reads
 * event markers, beats and an optional patient file, in that order. LoadStorage carries the two
 * series buffers from one load to the next: Reuse takes them from a finished recording,
 * LoadRecording takes them back, and a failed load returns them. The used counts stored with the
 * buffers let the next load zero whatever an earlier load left past its own counts.
 */
#include "recording/LoadPipeline.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/FileIO.h"
#include "base/NumText.h"
#include "recording/IHRdelf.h"

namespace qen
{

// Maps each stage onto its own band of the bar: Resampling 0–60, Merging 60–65, ReadingBeats 65–70
// and ReadingResampled 70–100. For example, ReadingResampled with 50 of 200 gives 70 + 7.5 = 77.5,
// shown as 77.
int LoadPercent(LoadStage stage, int64_t done, int64_t total)
{
    // A total of zero or less counts as a finished stage, so there is no division by zero.
    const double part = total > 0 ? double(done) / double(total) : 1.0;
    double v = 0;
    switch (stage) {
    case LoadStage::Resampling:
        v = 60 * part;
        break;
    case LoadStage::Merging:
        v = 60 + 5 * part;
        break;
    case LoadStage::ReadingBeats:
        v = 65 + 5 * part;
        break;
    case LoadStage::ReadingResampled:
        v = 70 + 30 * part;
        break;
    case LoadStage::Done:
        v = 100;
        break;
    }
    // int() truncates toward zero; the clamp keeps a done count above the total, or a negative
    // one, within 0..100.
    return std::clamp(int(v), 0, 100);
}

namespace
{

std::string SecondsText(double s)
{
    return FormatFixed(s, 1) + " s";
}

} // namespace

// Gives the text after the last '/' or '\', or the whole path when there is neither. For example,
// "C:\a\b.vor" gives "b.vor", and a path ending in a separator gives "".
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The row count is the smallest of MaxResampled, the time vector and all five value vectors.
// Returns the first unreadable sample, counted from 1, or 0 when every sample reads back.
int64_t StoreResampledValues(const ResampledSet& samples, TResampledSeries& res)
{
    size_t rows = std::min(samples.time.size(), static_cast<size_t>(MaxResampled));
    for (const std::vector<double>& v : samples.value)
        rows = std::min(rows, v.size());
    int64_t unreadable = 0;
    // RRI to DBP as the merged file's text reads back; its PP column was
    // never read.
    for (int k = 0; k < 4; ++k) {
        const double* from = samples.value[k].data();
        float* to = res.Series(k + 1).data();
        // Keeps the lowest failing row over all four channels: a later channel can fail at an
        // earlier row than the one already found.
        for (size_t i = 0; i < rows; ++i)
            if (!StoreReadBack(from[i], to[i]) && (unreadable == 0 || int64_t(i) + 1 < unreadable))
                unreadable = int64_t(i) + 1;
    }
    float* pp = res.ResPP.data();
    const float* sbp = res.ResSBP.data();
    const float* dbp = res.ResDBP.data();
    // PP is taken from the stored single-precision SBP and DBP, not from samples.value[4]. This
    // matches the load, which never read the PP column.
    for (size_t i = 0; i < rows; ++i)
        pp[i] = sbp[i] - dbp[i];
    res.ResCount = static_cast<int32_t>(rows);
    return unreadable;
}

namespace
{

// Zeroes the half-open range [from, min(to, size)) and does nothing when that range is empty.
template <int N> void ZeroFrom(SeriesStore<N>& s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    if (to > from)
        std::fill(s.begin() + std::ptrdiff_t(from), s.begin() + std::ptrdiff_t(to), 0.0f);
}

} // namespace

void LoadStorage::Reuse(LoadedRecording& rec)
{
    if (rec.beats) {
        // BeatLast is the index of the last beat, so the count is BeatLast + 1; a negative
        // BeatLast still counts one entry.
        beatsUsed = static_cast<size_t>(std::max(rec.beats->BeatLast, 0)) + 1;
        beats = std::move(rec.beats);
    }
    if (rec.resampled) {
        samplesUsed = static_cast<size_t>(std::max(rec.resampled->ResCount, 0));
        resampled = std::move(rec.resampled);
    }
}

LoadResult LoadRecording(const LoadRequest& request, LoadStorage* storage)
{
    LoadResult result;
    LoadedRecording& rec = result.recording;
    // The lines go with the load; the memory allocator keeps theirs for the
    // next one, or for the charts in between.
    VorTable table;
    size_t beatsUsed = 0, samplesUsed = 0;
    // The stored buffers are used only when both are present. Otherwise fresh buffers are made,
    // the used counts start at 0, and a single leftover buffer stays in storage.
    if (storage && storage->beats && storage->resampled) {
        rec.beats = std::move(storage->beats);
        rec.resampled = std::move(storage->resampled);
        beatsUsed = storage->beatsUsed;
        samplesUsed = storage->samplesUsed;
    } else {
        rec.beats = std::make_unique<TBeatSeries>();
        rec.resampled = std::make_unique<TResampledSeries>();
    }
    size_t beatsWritten = 0, samplesWritten = 0;
    // Hands the buffers back with the larger of the earlier and the newly written counts, so the
    // next load zeroes what this partial load wrote.
    auto fail = [&](const FileStatus& st) {
        result.ok = false;
        result.error = st.message;
        if (storage) {
            storage->beats = std::move(rec.beats);
            storage->resampled = std::move(rec.resampled);
            storage->beatsUsed = std::max(beatsUsed, beatsWritten);
            storage->samplesUsed = std::max(samplesUsed, samplesWritten);
        }
        result.recording.beats.reset();
        result.recording.resampled.reset();
        return std::move(result);
    };
    auto progress = [&](LoadStage stage, int64_t done, int64_t total) {
        if (request.progress)
            request.progress(stage, done, total);
    };

    rec.dataFileName = request.vorFileName;
    rec.eventMarkerFileName = request.eventMarkerFileName;
    rec.eventMarkerFileExists = request.eventMarkerFileExists;

    // Keeps only the lines that the first MaxResampled samples and at most MaxBeats beats need;
    // the duration still covers the whole file.
    FileStatus st = ReadVorTable(request.vorFileName, table,
                                 ResamplingKeep(request.sampleStep, MaxResampled, MaxBeats));
    if (st.ok)
        st = CheckVorTable(table, rec.check);
    if (!st.ok)
        return fail(st);
    rec.fileLines = table.fileLines;

    // Resampling straight into the series: they keep the values their
    // temporary files' text would read back as (six decimals, then single
    // precision), without the files.
    progress(LoadStage::Resampling, 0, 1);
    SeriesResampling resampling;
    st = ResampleIntoSeries(table, request.sampleStep, *rec.resampled, resampling);
    // Taken before the status check, so a failed resampling still records how far the series were
    // written.
    samplesWritten = static_cast<size_t>(rec.resampled->ResCount);
    if (!st.ok)
        return fail(st);
    progress(LoadStage::Resampling, 1, 1);
    rec.fileDuration = resampling.duration;
    rec.resampledTruncated = resampling.truncated;
    // The merge is done within the resampling now; its stage stays so that
    // the progress runs through the steps it always showed.
    progress(LoadStage::Merging, 0, 1);
    // The unreadable row is only reported after the beats are read, so that beatsWritten is known
    // to fail.
    const int64_t unreadableLine = resampling.unreadableRow;
    progress(LoadStage::Merging, 1, 1);

    if (request.eventMarkerFileExists) {
        st = ReadEventMarkerFile(request.eventMarkerFileName, rec.markers);
        if (!st.ok)
            return fail(st);
        rec.markersRead = true;
    }

    progress(LoadStage::ReadingBeats, 0, 1);
    st = ReadVORFile(table, *rec.beats, rec.beatInfo);
    beatsWritten = static_cast<size_t>(rec.beatInfo.beatsLoaded);
    if (!st.ok)
        return fail(st);
    progress(LoadStage::ReadingBeats, 1, 1);

    // An unreadable sample is reported before a recording that is too short.
    if (unreadableLine > 0)
        return fail(FileStatus::Failure("Line " + std::to_string(unreadableLine) +
                                        " of the resampled series is not readable."));
    if (rec.resampled->ResCount == 0)
        return fail(FileStatus::Failure("The recording " + FileNamePart(request.vorFileName) +
                                        " is too short to be resampled."));
    // A recording cut at the capacity of the resampled series loses its
    // beats beyond the loaded span too, so that every analysis covers the
    // same span.
    const int64_t beatsRead = rec.beatInfo.beatsLoaded;
    // Drops the beats that lie past the resampled span. For example, ResCount 1000 at a step of
    // 0.5 gives a span of 500 s, so beats after 500 s go. Because the test is written as !(t <=
    // span), a NaN time is dropped as well. Beat 0 is always kept.
    if (rec.resampledTruncated) {
        TBeatSeries& b = *rec.beats;
        const double span = double(rec.resampled->ResCount) * request.sampleStep;
        int32_t last = b.BeatLast;
        while (last > 0 && !(double(b.BeatTime[size_t(last)]) <= span))
            --last;
        b.BeatLast = last;
        rec.beatInfo.beatsLoaded = int64_t(last) + 1;
    }
    progress(LoadStage::ReadingResampled, rec.resampled->ResCount, rec.resampled->ResCount);

    rec.patientFileName = FileBeside(request.vorFileName, "rec");
    if (FileReadable(rec.patientFileName)) {
        st = ReadPatientFile(rec.patientFileName, rec.patientRecord);
        if (!st.ok)
            return fail(st);
    }

    const std::string name = FileNamePart(request.vorFileName);
    auto addNotice = [&](const std::string& text) {
        if (!result.notice.empty())
            result.notice += "\n";
        result.notice += text;
    };
    if (rec.check.linesSkipped == 1)
        addNotice("Line " + std::to_string(rec.check.firstSkippedLine) + " of " + name +
                  " holds no positive RR interval: it is no beat and was skipped.");
    else if (rec.check.linesSkipped > 1)
        addNotice(std::to_string(rec.check.linesSkipped) + " lines of " + name +
                  " hold no positive RR interval: they are no beats and were skipped (the "
                  "first is line " +
                  std::to_string(rec.check.firstSkippedLine) + ").");
    if (rec.check.timeGoesBackAt > 0)
        addNotice("The time column of " + name + " goes back at line " +
                  std::to_string(rec.check.timeGoesBackAt) +
                  " and disagrees with the RR intervals: the beat times were taken from the "
                  "RR intervals.");
    // beatsRead is the count before the cut above. When the recording is truncated, the longer
    // notice below reports the beats instead.
    if (rec.beatInfo.beatsInFile > beatsRead && !rec.resampledTruncated)
        addNotice("The file holds " + std::to_string(rec.beatInfo.beatsInFile) +
                  " beats; only the first " + std::to_string(rec.beatInfo.beatsLoaded) +
                  " beats were loaded.");
    if (rec.resampledTruncated)
        addNotice("The recording lasts " + SecondsText(rec.fileDuration) + "; only its first " +
                  SecondsText(rec.resampled->ResCount * request.sampleStep) + " (" +
                  std::to_string(rec.resampled->ResCount) + " resampled samples, " +
                  std::to_string(rec.beatInfo.beatsLoaded) + " of the " +
                  std::to_string(rec.beatInfo.beatsInFile) +
                  " beats in the file) were loaded for the charts and analyses.");
    if (rec.markers.linesIgnored > 0)
        addNotice("Only the first " + std::to_string(MaxEventMarkers) + " event markers of " +
                  FileNamePart(request.eventMarkerFileName) + " were read.");
    // What an earlier recording or the beats cut above left beyond the counts.
    const size_t beats = static_cast<size_t>(rec.beats->BeatLast) + 1;
    // Beats zero from the new count up to whatever an earlier load or this one wrote, which also
    // clears the beats cut above.
    ZeroFrom(rec.beats->BeatTime, beats, std::max(beatsUsed, beatsWritten));
    for (int k = 1; k <= SeriesCount; ++k) {
        ZeroFrom(rec.beats->Series(k), beats, std::max(beatsUsed, beatsWritten));
        // Samples are zeroed only from this load's ResCount up to the earlier load's count;
        // entries below ResCount were just written.
        ZeroFrom(rec.resampled->Series(k), samplesWritten, samplesUsed);
    }
    progress(LoadStage::Done, 1, 1);
    result.ok = true;
    return result;
}

} // namespace qen
