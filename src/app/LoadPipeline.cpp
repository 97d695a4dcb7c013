/*
 * Loads a VOR recording into fresh buffers and then commits it to the global series.
 * RecordingLoader::Load reads and checks the table, resamples the five series, and writes them as
 * text to temporary files through WriteResampledText, which also reads each formatted value back
 * into the resampled series. It then reads the event markers, the beats and the patient file, and
 * collects notices for the user. Any failure goes through fail, which hands the series buffers
 * back for the next load. CommitRecording copies a finished result into BeatSeries, Resampled and
 * the other globals and resets the time range. A loader keeps its table, resample set, text
 * buffers and spare series between loads.
 */
#include "app/LoadPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/IHRdelf.h"
#include "base/FileIO.h"
#include "base/NumText.h"

namespace qen
{

// Shares of the bar: resampling 0–60, merging 60–65, beats 65–70, resampled series 70–100. A total
// of 0 or less counts as finished. For example, ReadingResampled at 3 of 4 gives 70 + 22.5, which
// truncates to 92.
int LoadPercent(LoadStage stage, int64_t done, int64_t total)
{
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
    return std::clamp(int(v), 0, 100);
}

namespace
{

// Removes the temporary files of the load on every way out.
class TempFiles
{
  public:
    // Full paths of the five series temporaries and the merged file, all inside dir.
    explicit TempFiles(std::string dir) : dir_(std::move(dir))
    {
        for (int k = 0; k < 5; ++k)
            series_[k] = JoinPath(dir_, ResampleTempFileNames[k]);
        merged_ = JoinPath(dir_, MergedTempFileName);
    }
    // Deletes all six temporaries whichever return Load takes. DeleteTempFile is given the folder
    // and a name with a leading slash.
    ~TempFiles()
    {
        DeleteSeries();
        DeleteTempFile(dir_, std::string("/") + MergedTempFileName);
    }
    void DeleteSeries()
    {
        for (const char* name : ResampleTempFileNames)
            DeleteTempFile(dir_, std::string("/") + name);
    }
    const std::string& Series(int k) const { return series_[k]; }
    std::span<const std::string, 5> All() const
    {
        return std::span<const std::string, 5>(series_, 5);
    }
    const std::string& Merged() const { return merged_; }

  private:
    std::string dir_;
    std::string series_[5];
    std::string merged_;
};

// Runs tasks on a few threads that live as long as the crew: the calling
// thread works too, and Run returns when every task is done.
class Crew
{
  public:
    // With 0 helpers, Run does every task on the calling thread.
    explicit Crew(int helpers)
    {
        for (int i = 0; i < helpers; ++i)
            threads_.emplace_back([this] { Work(); });
    }
    // stop_ is set under the lock before the notify, so a helper waiting on wake_ sees it and
    // returns before the join.
    ~Crew()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    // Publishes the task under the lock, resets the index and the helper count, and bumps round_
    // so that each helper runs this round once. The caller then takes tasks too and waits until
    // every helper has finished. Only the first exception thrown by any task is rethrown, after
    // all tasks are done. The task is held by pointer, so it must outlive Run, and it does because
    // Run waits.
    void Run(int count, const std::function<void(int)>& task)
    {
        {
            std::lock_guard lock(m_);
            task_ = &task;
            count_ = count;
            next_ = 0;
            busy_ = static_cast<int>(threads_.size());
            ++round_;
        }
        wake_.notify_all();
        Take();
        std::unique_lock lock(m_);
        done_.wait(lock, [&] { return busy_ == 0; });
        task_ = nullptr;
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

  private:
    void Take()
    {
        // The atomic fetch-and-increment of next_ hands each index to exactly one thread. The loop
        // ends once an index reaches count_.
        for (int i = next_++; i < count_; i = next_++) {
            try {
                (*task_)(i);
            } catch (...) {
                std::lock_guard lock(m_);
                if (!failure_)
                    failure_ = std::current_exception();
            }
        }
    }
    void Work()
    {
        // The last round this helper served. The predicate ignores spurious wakeups and lets a
        // helper run each round only once.
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_);
                wake_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_)
                    return;
                seen = round_;
            }
            Take();
            std::lock_guard lock(m_);
            // The last helper to finish wakes the Run that is waiting on done_.
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    // Points at the function passed to Run, and only while that Run lasts.
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    // The task index that Take's loop increments without holding the lock.
    std::atomic<int> next_{0};
    int busy_ = 0;
    // Counts the calls to Run, so that helpers can tell a new round from one they already served.
    uint64_t round_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};

// Text that grows as rows are appended and keeps its room from block to block.
struct TextBlock {
    std::vector<char> buf;
    size_t used = 0;
    // Makes room for n more bytes past used, at least doubling the buffer, and returns where to
    // write. The caller sets used after writing. The pointer is stale after the next Room.
    // Resetting used to 0 keeps the allocation.
    char* Room(size_t n)
    {
        if (used + n > buf.size())
            buf.resize(std::max(buf.size() * 2, used + n));
        return buf.data() + used;
    }
    std::string_view Text() const { return {buf.data(), used}; }
};

// The six texts (five series files, then the merged file) of a slice of rows.
struct SliceText {
    TextBlock file[6];
    int64_t unreadable = 0; // first row (from 1) that does not read back
};

// Rows formatted per block, shared out over the threads.
constexpr size_t BlockRows = 8192;

// Formats rows from..to of all six texts. The first four values of each row, as read back from
// their text, go into ResRRI, ResSBP, ResMBP and ResDBP. An unreadable one is stored as 0 and
// marks the row. ResPP is computed as SBP - DBP of those read-back values, not from the fifth
// formatted value. Slices cover disjoint rows, so threads write to different elements of res.
void FormatSlice(const ResampledSet& s, size_t from, size_t to, SliceText& out,
                 TResampledSeries& res)
{
    for (TextBlock& f : out.file)
        f.used = 0;
    out.unreadable = 0;
    char time[FixedTextRoom], value[5][FixedTextRoom];
    size_t len[5];
    float* const read[4] = {res.ResRRI.data(), res.ResSBP.data(), res.ResMBP.data(),
                            res.ResDBP.data()};
    for (size_t i = from; i < to; ++i) {
        double back = 0;
        bool readable = true;
        const size_t tl = size_t(WriteFixed6(time, s.time[i], back, readable) - time);
        size_t valuesLength = 0;
        for (int k = 0; k < 5; ++k) {
            len[k] = size_t(WriteFixed6(value[k], s.value[k][i], back, readable) - value[k]);
            valuesLength += len[k];
            if (k < 4) {
                read[k][i] = readable ? ToSingle(back) : 0.0f;
                if (!readable && out.unreadable == 0)
                    out.unreadable = int64_t(i) + 1;
            }
        }
        res.ResPP[i] = res.ResSBP[i] - res.ResDBP[i];
        for (int k = 0; k < 5; ++k) {
            TextBlock& f = out.file[k];
            // The room a series line needs: time, a space, the value, then CR LF, which is len + 3
            // bytes on top of the time.
            char* p = f.Room(tl + len[k] + 3);
            std::memcpy(p, time, tl);
            p += tl;
            *p++ = ' ';
            std::memcpy(p, value[k], len[k]);
            p += len[k];
            *p++ = '\r';
            *p++ = '\n';
            f.used = size_t(p - f.buf.data());
        }
        TextBlock& m = out.file[5];
        // The room a merged line needs: time, five spaces, the five values and CR LF, which is 7
        // bytes beyond the text.
        char* p = m.Room(tl + valuesLength + 7);
        std::memcpy(p, time, tl);
        p += tl;
        for (int k = 0; k < 5; ++k) {
            *p++ = ' ';
            std::memcpy(p, value[k], len[k]);
            p += len[k];
        }
        *p++ = '\r';
        *p++ = '\n';
        m.used = size_t(p - m.buf.data());
    }
}

// Seconds with one decimal and a unit, for the notices.
std::string SecondsText(double s)
{
    return FormatFixed(s, 1) + " s";
}

} // namespace

// The part after the last slash or backslash. For example, "C:\data\a.VOR" gives "a.VOR". A path
// with neither is returned whole.
std::string FileNamePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ResampledTextWork {
    // Kept from one load to the next for their buffers; dropped (and their
    // temporaries with them) when a write fails.
    std::unique_ptr<AtomicTextWriter> out[6];
    // Two halves of one SliceText per thread. slice() picks the half from the block's parity.
    std::vector<SliceText> text;
    void DropWriters()
    {
        for (auto& w : out)
            w.reset();
    }
};

// A one-off call whose buffers and writers are dropped when it returns.
FileStatus WriteResampledText(const ResampledSet& samples,
                              std::span<const std::string, 5> seriesFiles,
                              const std::string& mergedFile, TResampledSeries& res,
                              int64_t& unreadableLine,
                              const std::function<void(int64_t, int64_t)>& progress)
{
    ResampledTextWork work;
    return WriteResampledText(samples, seriesFiles, mergedFile, res, unreadableLine, progress,
                              work);
}

FileStatus
WriteResampledText(const ResampledSet& samples, std::span<const std::string, 5> seriesFiles,
                   const std::string& mergedFile, TResampledSeries& res, int64_t& unreadableLine,
                   const std::function<void(int64_t, int64_t)>& progress, ResampledTextWork& work)
{
    // Reset first, so every failure return leaves ResCount 0.
    unreadableLine = 0;
    res.ResCount = 0;
    // Only rows that the time column and all five series hold, and no more than MaxResampled.
    size_t rows = std::min(samples.time.size(), static_cast<size_t>(MaxResampled));
    for (const std::vector<double>& v : samples.value)
        rows = std::min(rows, v.size());
    auto& out = work.out;
    // Opens all six writers before any work. If one fails, all writers are dropped.
    for (int f = 0; f < 6; ++f) {
        if (!out[f])
            out[f] = std::make_unique<AtomicTextWriter>();
        FileStatus st = out[f]->Open(f < 5 ? seriesFiles[size_t(f)] : mergedFile);
        if (!st.ok) {
            work.DropWriters();
            return st;
        }
    }

    // Each block is formatted in slices, one per thread, while the block
    // before it is written, one file per task.
    const size_t blocks = (rows + BlockRows - 1) / BlockRows;
    // Half the machine at most: the formatting gains little from more, and a
    // short recording is written faster than threads start.
    const int threads =
        rows > BlockRows ? std::clamp(int(std::thread::hardware_concurrency() / 2), 1, 4) : 1;
    // Helpers are one fewer than threads, because Run also works on the calling thread.
    Crew crew(threads - 1);
    std::vector<SliceText>& text = work.text;
    // Block b is formatted into one half while the slices of block b - 1 in the other half are
    // written. The two halves never meet within a round.
    if (text.size() < 2 * size_t(threads))
        text.resize(2 * size_t(threads));
    auto slice = [&](size_t block, int k) -> SliceText& {
        return text[(block % 2) * size_t(threads) + size_t(k)];
    };
    try {
        // Runs blocks + 1 rounds: round 0 only formats and the last round only writes. For
        // example, 20000 rows give 3 blocks, and round 3 writes block 2. With 4 threads, a middle
        // round runs 4 format tasks and 6 write tasks.
        for (size_t b = 0; b <= blocks; ++b) {
            const int formatTasks = b < blocks ? threads : 0;
            const int writeTasks = b > 0 ? 6 : 0;
            const size_t first = b * BlockRows,
                         count = b < blocks ? std::min(BlockRows, rows - first) : 0;
            crew.Run(formatTasks + writeTasks, [&](int t) {
                if (t < formatTasks) {
                    // Slice bounds are count·t/threads. For example, 8192 rows over 3 threads
                    // split at 0, 2730, 5461 and 8192.
                    const size_t from = first + count * size_t(t) / size_t(threads);
                    const size_t to = first + count * size_t(t + 1) / size_t(threads);
                    FormatSlice(samples, from, to, slice(b, t), res);
                    return;
                }
                const int f = t - formatTasks;
                // Each write task appends one file's text from every slice of the previous block
                // in slice order, so the rows stay in order. The six files are written in
                // parallel.
                for (int k = 0; k < threads; ++k)
                    out[f]->Append(slice(b - 1, k).file[f].Text());
            });
            // Slices are checked in row order, and once a row is found later blocks are not looked
            // at. So unreadableLine is the first unreadable row overall, counted from 1.
            for (int k = 0; k < formatTasks && unreadableLine == 0; ++k)
                unreadableLine = slice(b, k).unreadable;
            if (progress)
                progress(int64_t(b), int64_t(blocks));
        }
    } catch (...) {
        // Dropping the writers discards their temporaries before the exception goes on.
        work.DropWriters();
        throw;
    }
    for (auto& w : out) {
        // Files are committed one by one. A failure drops the remaining writers and returns its
        // status.
        FileStatus st = w->Commit();
        if (!st.ok) {
            work.DropWriters();
            return st;
        }
    }
    // Set only once every file is committed. Callers treat 0 as too short to be resampled.
    res.ResCount = static_cast<int32_t>(rows);
    return {};
}

RecordingLoader::RecordingLoader()
    : samples_(std::make_unique<ResampledSet>()), textWork_(std::make_unique<ResampledTextWork>())
{
}
RecordingLoader::~RecordingLoader() = default;

// A loader of its own, so nothing is reused between calls.
LoadResult LoadRecording(const LoadRequest& request)
{
    RecordingLoader loader;
    return loader.Load(request);
}

// Keeps the series buffers for the next load and leaves rec empty.
void RecordingLoader::Recycle(LoadedRecording&& rec)
{
    if (rec.beats)
        spareBeats_ = std::move(rec.beats);
    if (rec.resampled)
        spareResampled_ = std::move(rec.resampled);
    rec = LoadedRecording{};
}

LoadResult RecordingLoader::Load(const LoadRequest& request)
{
    LoadResult result;
    LoadedRecording& rec = result.recording;
    // Records the message, gives the buffers back, and returns the result. rec refers to
    // result.recording, which is empty afterwards.
    auto fail = [&](const FileStatus& st) {
        result.ok = false;
        result.error = st.message;
        Recycle(std::move(result.recording));
        return std::move(result);
    };
    auto progress = [&](LoadStage stage, int64_t done, int64_t total) {
        if (request.progress)
            request.progress(stage, done, total);
    };

    rec.dataFileName = request.vorFileName;
    rec.eventMarkerFileName = request.eventMarkerFileName;
    rec.eventMarkerFileExists = request.eventMarkerFileExists;

    if (request.workDir.empty())
        return fail(FileStatus::Failure("There is no working folder for the temporary files."));
    // From here on, every return removes the temporaries.
    TempFiles temp(request.workDir);

    VorTable& table = table_;
    FileStatus st = ReadVorTable(request.vorFileName, table);
    // The check runs only on a table that was read.
    if (st.ok)
        st = CheckVorTable(table, rec.check);
    if (!st.ok)
        return fail(st);

    // Resampling: the five series together, written to their own files and
    // the merged file, which the resampled series are what reading gives.
    progress(LoadStage::Resampling, 0, 1);
    ResampledSet& samples = *samples_;
    st = ResampleAllSeries(table, request.sampleStep, samples, static_cast<size_t>(MaxResampled));
    if (!st.ok)
        return fail(st);
    rec.fileDuration = samples.duration;
    rec.resampledTruncated = samples.truncated;
    // Reuses a resampled buffer from an earlier load when there is one.
    rec.resampled =
        spareResampled_ ? std::move(spareResampled_) : std::make_unique<TResampledSeries>();
    rec.resampled->SampleStep = request.sampleStep;
    int64_t unreadableLine = 0;
    // The block progress of the writing is reported as the Resampling stage.
    st = WriteResampledText(
        samples, temp.All(), temp.Merged(), *rec.resampled, unreadableLine,
        [&](int64_t done, int64_t total) { progress(LoadStage::Resampling, done, total); });
    if (!st.ok)
        return fail(st);
    progress(LoadStage::Merging, 0, 1);
    // The series files are deleted once written, so only the merged file stays until TempFiles is
    // destroyed.
    temp.DeleteSeries();
    progress(LoadStage::Merging, 1, 1);

    if (request.eventMarkerFileExists) {
        st = ReadEventMarkerFile(request.eventMarkerFileName, rec.markers);
        if (!st.ok)
            return fail(st);
        rec.markersRead = true;
    }

    progress(LoadStage::ReadingBeats, 0, 1);
    // Reuses a spare beat buffer when there is one.
    rec.beats = spareBeats_ ? std::move(spareBeats_) : std::make_unique<TBeatSeries>();
    st = ReadVORFile(table, *rec.beats, rec.beatInfo);
    if (!st.ok)
        return fail(st);
    progress(LoadStage::ReadingBeats, 1, 1);

    // Tested only after the beats are read, so an earlier failure takes precedence over this
    // message.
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
    // Beats after ResCount × step are dropped, down to beat 0 at least. For example, 1000 samples
    // of 0.5 s give 500 s, and a beat at 500.2 s goes. The negated compare also drops a NaN time.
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

    // The patient file has the VOR file's name with "rec" and is read only when it is readable. An
    // unreadable one is not an error.
    rec.patientFileName = FileBeside(request.vorFileName, "rec");
    if (FileReadable(rec.patientFileName)) {
        st = ReadPatientFile(rec.patientFileName, rec.patientRecord);
        if (!st.ok)
            return fail(st);
    }

    const std::string name = FileNamePart(request.vorFileName);
    // Notices are joined with line breaks.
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
    // Skipped when the recording was truncated, because the notice below already gives the loaded
    // and total beats.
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
    progress(LoadStage::Done, 1, 1);
    result.ok = true;
    return result;
}

// Copies the new series into the globals and zeros the old data beyond them. For example, 5000 old
// beats and 3000 new ones clear indices 3000..4999. At least ClearedOnLoad entries are cleared,
// capped at the array size.
void CommitRecording(const LoadedRecording& rec)
{
    // Copy the new data and clear what is left of the old; beyond both the
    // arrays are 0 already.
    if (rec.beats) {
        const TBeatSeries& b = *rec.beats;
        const size_t n = static_cast<size_t>(b.BeatLast) + 1;
        const size_t old =
            std::max<size_t>(static_cast<size_t>(BeatSeries.BeatLast) + 1, ClearedOnLoad);
        // k 0 is BeatTime and 1..5 are the series. The resampled loop below has no time column.
        for (int k = 0; k < 6; ++k) {
            const auto& from = k == 0 ? b.BeatTime : b.Series(k);
            auto& to = k == 0 ? BeatSeries.BeatTime : BeatSeries.Series(k);
            std::copy(from.begin(), from.begin() + n, to.begin());
            if (old > n)
                std::fill(to.begin() + n, to.begin() + std::min<size_t>(old, MaxBeats), 0.0f);
        }
        BeatSeries.BeatLast = b.BeatLast;
    }
    if (rec.resampled) {
        const TResampledSeries& r = *rec.resampled;
        const size_t n = static_cast<size_t>(r.ResCount);
        const size_t old = std::max<size_t>(static_cast<size_t>(Resampled.ResCount), ClearedOnLoad);
        for (int k = 1; k <= 5; ++k) {
            std::copy(r.Series(k).begin(), r.Series(k).begin() + n, Resampled.Series(k).begin());
            if (old > n)
                std::fill(Resampled.Series(k).begin() + n,
                          Resampled.Series(k).begin() + std::min<size_t>(old, MaxResampled), 0.0f);
        }
        Resampled.ResCount = r.ResCount;
        Resampled.SampleStep = r.SampleStep;
    }
    DataFileName = rec.dataFileName;
    DisplayFileName = FileNamePart(rec.dataFileName);
    EventMarkers.EventMarkerFileName = rec.eventMarkerFileName;
    EventMarkers.EventMarkerFileExists = rec.eventMarkerFileExists;
    if (rec.markersRead)
        StoreEventMarkers(rec.markers, EventMarkers);
    PatientRecord = rec.patientRecord;
    PatientFileName = rec.patientFileName;

    // Unzooms and selects the whole recording. With no samples, SelLast becomes -1.
    Zoomed = false;
    PagingOn = false;
    const int32_t n = Resampled.ResCount;
    TimeRange.SelStart = 0;
    TimeRange.SelFirst = 0;
    TimeRange.RecordDuration = n * Resampled.SampleStep;
    TimeRange.SelLast = n - 1;
    TimeRange.SelEnd = TimeRange.RecordDuration;
    TimeRange.RangeStart = TimeRange.SelStart;
    TimeRange.RangeEnd = TimeRange.SelEnd;

    // With no samples, the previous data limits are left as they were. The blood-pressure limits
    // take the least PP and the greatest SBP.
    if (n > 0) {
        const auto rri =
            std::minmax_element(Resampled.ResRRI.begin(), Resampled.ResRRI.begin() + n);
        RRIDataMin = *rri.first;
        RRIDataMax = *rri.second;
        BPDataMin = *std::min_element(Resampled.ResPP.begin(), Resampled.ResPP.begin() + n);
        BPDataMax = *std::max_element(Resampled.ResSBP.begin(), Resampled.ResSBP.begin() + n);
    }
}

} // namespace qen
