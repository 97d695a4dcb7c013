#pragma once
// Shared state of the whole program: the loaded recording, its resampled
// series, the analysed range, statistics results, markers, settings records,
// identity and folders. The types are in model/, the fixed texts in
// model/Vocabulary.h.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/IniDocument.h"
#include "model/DataTypes.h"
#include "model/Vocabulary.h"

namespace qen
{

// ---- The globals -------------------------------------------------------

extern TBeatSeries BeatSeries;
extern TResampledSeries Resampled;
extern TTimeRange TimeRange;
extern TSegmentTest TwoSegmentTest; // the Segmented statistics window's t-test
extern TBandLimits BandLimits;
extern TEventMarkerList EventMarkers;

extern int32_t SegmentLength; // s, 1..10000 (common slot 5)
extern bool SegmentsAvail;
extern bool PagingOn, Zoomed; // the main window's selection pages or is zoomed
extern TMeasureMarker MeasureMarker1, MeasureMarker2;

extern double RRIScaleMin, RRIScaleMax, BPScaleMin, BPScaleMax;
extern double RRIDataMin, RRIDataMax, BPDataMin, BPDataMax;

extern TImportSettings CsvSettings, NexfinSettings, FinometerSettings, ChartSettings, TextSettings;
extern std::string FinometerExt, TextFormatExt; // at most 4 characters, no dot

extern CommonRecord CommonSettings;
extern Array1<ProfileRecord, ProfileCount> DesktopSettings;
extern uint8_t CurrentDesktop;  // 1..3
extern int32_t PreferencesPage; // 1..9
extern uint8_t SelectedBP;      // 1..4
extern int32_t DecimalsBasic, DecimalsExtended;
extern int32_t SaveSettingsMode;                // 0 save, 1 keep, 2 ask
extern int32_t ReportFormat;                    // 0 A4, else Letter
extern uint8_t DefaultFormat;                   // 1..6, the open dialog's filter index
extern std::vector<std::string> SystemCfgLines; // every line of the system settings file as read
// Their line ends, one per line ("" for a last line without one).
extern std::vector<std::string> SystemCfgLineEnds;
// The INI document of the system settings file (SystemSettings.h) and the
// full name it was opened under at start-up.
IniDocument& SystemIni();
extern std::string SystemIniName;

extern char BuildFlavour; // 'c' standard, 'h' QZ
extern uint8_t Edition;   // 0 standard, 1 QZ
extern std::string ProgramTitle, ProgramName, ProgramVersion, ProductVersion;

extern std::string ProgramDir, DataDir, ResultsDir, SiblingDir;
// The user was told this run that the results folder was gone.
extern bool ResultsDirFallbackTold;
extern std::string DataFileName, DisplayFileName, PatientFileName;
extern Array1<std::string, PatientRecordLines> PatientRecord;
extern std::string SampleCountText, FileDateText, FileTimeText;

// Resets every global of the program's data to its start-of-program value
// (tests use it between cases): everything declared here, the standard
// edition included. The windows keep their own state.
void ResetGlobals();

// Edition-derived values: Edition from BuildFlavour, SampleStep, identity.
void ApplyBuildFlavour(char flavour);

// ---- Files of the program folder -----------------------------------------

// Joins the program folder and a file name with exactly one separator.
std::string ProgramFile(const std::string& fileName);

} // namespace qen
