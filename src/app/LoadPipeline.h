#pragma once
// Loading a VOR recording as one computation: resampling through the
// temporary files, event markers, beats, the resampled series and the patient
// record are built aside; the loaded recording is replaced only when all of it
// succeeded (CommitRecording).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Variable.h"
#include "app/VorFile.h"

namespace qen {

enum class LoadStage { Resampling, Merging, ReadingBeats, ReadingResampled, Done };

// done out of total units of the stage; called a few hundred times per load.
using LoadProgress = std::function<void(LoadStage stage, int64_t done, int64_t total)>;

struct LoadRequest {
    std::string vorFileName;
    double sampleStep = 0.5;           // 0.1 in the QZ edition
    std::string programDir;            // where the temporary files go
    std::string eventMarkerFileName;   // built when the file was chosen
    bool eventMarkerFileExists = false;
    LoadProgress progress;
};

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
    double fileDuration = 0; // s, the whole file by its RR intervals
    bool resampledTruncated = false;
};

struct LoadResult {
    bool ok = false;
    std::string error;  // why the load failed (file, line)
    std::string notice; // what the user must know about a successful load
    LoadedRecording recording;
};

// Runs the load. Touches no global; the temporary files in programDir are
// removed whatever happens.
LoadResult LoadRecording(const LoadRequest& request);

// Replaces the loaded recording by rec: beats, resampled series (entries
// beyond the new counts are zero), DataFileName, DisplayFileName, markers,
// patient record, the time range over the whole record and the data limits.
void CommitRecording(LoadedRecording&& rec);

// The file-name part of a path.
std::string FileNamePart(const std::string& path);

} // namespace qen
