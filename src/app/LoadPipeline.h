#pragma once
// Loading a VOR recording as one computation: resampling through the
// temporary files, event markers, beats, the resampled series and the patient
// record are built aside; the loaded recording is replaced only when all of it
// succeeded (CommitRecording).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/Variable.h"
#include "app/VorFile.h"

namespace qen
{

struct ResampledSet;
struct ResampledTextWork;

enum class LoadStage { Resampling, Merging, ReadingBeats, ReadingResampled, Done };

// done out of total units of the stage; called a few hundred times per load.
using LoadProgress = std::function<void(LoadStage stage, int64_t done, int64_t total)>;

// Share of the whole load in percent: resampling is most of it.
int LoadPercent(LoadStage stage, int64_t done, int64_t total);

struct LoadRequest {
    std::string vorFileName;
    double sampleStep = 0.5;         // 0.1 in the QZ edition
    std::string workDir;             // where the temporary files go (ProcessWorkFolder)
    std::string eventMarkerFileName; // built when the file was chosen
    bool eventMarkerFileExists = false;
    LoadProgress progress;
};

// Entries of the arrays beyond BeatLast and ResCount hold no meaning.
struct LoadedRecording {
    std::unique_ptr<TBeatSeries> beats;
    std::unique_ptr<TResampledSeries> resampled;
    std::string dataFileName;
    std::string eventMarkerFileName;
    bool eventMarkerFileExists = false;
    bool markersRead = false; // else the marker list stays as it is
    EventMarkerData markers;
    Array1<std::string, PatientRecordLines> patientRecord;
    std::string patientFileName;
    BeatReadInfo beatInfo;
    VorTableCheck check;
    double fileDuration = 0; // s, the whole file by its RR intervals
    bool resampledTruncated = false;
};

struct LoadResult {
    bool ok = false;
    std::string error;  // why the load failed (file, line)
    std::string notice; // what the user must know about a successful load
    LoadedRecording recording;
};

// Runs loads; keeps its work storage (parsed lines, samples, the arrays of
// recycled recordings) from one load to the next, so that loading again does
// not allocate afresh. Touches no global; the temporary files in workDir
// are removed whatever happens.
class RecordingLoader
{
  public:
    RecordingLoader();
    ~RecordingLoader();
    LoadResult Load(const LoadRequest& request);
    // Takes back the arrays of a recording that was committed or dropped.
    void Recycle(LoadedRecording&& rec);

  private:
    VorTable table_;
    std::unique_ptr<ResampledSet> samples_;
    std::unique_ptr<ResampledTextWork> textWork_;
    std::unique_ptr<TBeatSeries> spareBeats_;
    std::unique_ptr<TResampledSeries> spareResampled_;
};

// One load with a loader of its own.
LoadResult LoadRecording(const LoadRequest& request);

// Writes the five series files (RRI, SBP, MBP, DBP, PP: "time value" lines)
// and the merged file ("time RRI SBP MBP DBP PP" lines) of samples, every
// number formatted once, blocks of rows formatted and written on several
// threads. Fills res (ResCount too) with what reading the merged file gives:
// RRI to DBP as written, PP as SBP - DBP. unreadableLine is the first line
// of the merged file whose RRI to DBP do not read back as numbers, 0 when
// there is none. progress(done, total) is called on the calling thread.
FileStatus WriteResampledText(const ResampledSet& samples,
                              std::span<const std::string, 5> seriesFiles,
                              const std::string& mergedFile, TResampledSeries& res,
                              int64_t& unreadableLine,
                              const std::function<void(int64_t, int64_t)>& progress = {});
// The same with the writers and text buffers of an earlier call, so that
// writing again takes no fresh memory.
FileStatus
WriteResampledText(const ResampledSet& samples, std::span<const std::string, 5> seriesFiles,
                   const std::string& mergedFile, TResampledSeries& res, int64_t& unreadableLine,
                   const std::function<void(int64_t, int64_t)>& progress, ResampledTextWork& work);

// Makes rec the loaded recording: beats, resampled series (entries beyond
// the new counts read 0), DataFileName, DisplayFileName, markers, patient
// record, the time range over the whole record and the data limits. rec
// keeps its arrays (for RecordingLoader::Recycle).
void CommitRecording(const LoadedRecording& rec);

// The file-name part of a path.
std::string FileNamePart(const std::string& path);

} // namespace qen
