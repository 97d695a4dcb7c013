#pragma once
// Loading a VOR recording as one computation: resampling, event markers,
// beats, the resampled series and the patient record are built aside; the
// loaded recording is replaced only when all of it succeeded
// (CommitRecording). The resampled series hold what their temporary files'
// text would read back as; the files themselves are not written.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/DataTypes.h"
#include "recording/VorFile.h"

namespace qen
{

struct ResampledSet;

enum class LoadStage { Resampling, Merging, ReadingBeats, ReadingResampled, Done };

// done out of total units of the stage; called a few hundred times per load.
using LoadProgress = std::function<void(LoadStage stage, int64_t done, int64_t total)>;

// Share of the whole load in percent: resampling is most of it.
int LoadPercent(LoadStage stage, int64_t done, int64_t total);

struct LoadRequest {
    std::string vorFileName;
    double sampleStep = 0.5;         // 0.1 in the QZ edition
    std::string eventMarkerFileName; // built when the file was chosen
    bool eventMarkerFileExists = false;
    LoadProgress progress;
};

// Entries of the arrays beyond BeatLast and ResCount read 0.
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
    int64_t fileLines = 0;   // lines of the file, blank ones included
    bool resampledTruncated = false;
};

struct LoadResult {
    bool ok = false;
    std::string error;  // why the load failed (file, line)
    std::string notice; // what the user must know about a successful load
    LoadedRecording recording;
};

// What one load leaves to the next: the arrays of a recording to fill (the
// program's recording before the last one, which a commit gives back).
// Loads through one storage take no fresh memory for their arrays once a
// recording as long has been loaded.
struct LoadStorage {
    std::unique_ptr<TBeatSeries> beats;
    std::unique_ptr<TResampledSeries> resampled;
    // How far the arrays may hold values: 0 beyond.
    size_t beatsUsed = 0, samplesUsed = 0;

    // Takes the arrays of rec (those a commit gave back) for the next load.
    void Reuse(LoadedRecording& rec);
};

// Loads request.vorFileName. Touches no global and writes no file. With
// storage the recording is built in its arrays and they go with the result
// (a failed load leaves them there); without, in fresh ones. Of a file
// longer than the program keeps, only the kept part is parsed, the rest
// counted and checked.
LoadResult LoadRecording(const LoadRequest& request, LoadStorage* storage = nullptr);

// Fills res (ResCount too) with what the merged temporary file of samples
// reads back as: RRI to DBP written with six decimals and read into single
// precision, PP as SBP - DBP. Returns the first row (from 1) whose RRI to DBP
// would read back as no number, 0 when there is none.
int64_t StoreResampledValues(const ResampledSet& samples, TResampledSeries& res);

// The file-name part of a path.
std::string FileNamePart(const std::string& path);

} // namespace qen
