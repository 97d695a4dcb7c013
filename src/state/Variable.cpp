/*
 * Defines the program-wide globals declared in Variable.h with their start-of-program values, and
 * restores them in ResetGlobals. ResetGlobals gives each one a default-constructed or zero value.
 * It then ends with ApplyBuildFlavour('c'), which sets the edition-derived values once Resampled
 * has been reset. ProgramFile builds file names inside ProgramDir.
 */
#include "state/Variable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>

#include "base/FileIO.h"
#include "base/NumText.h"

namespace qen
{

TBeatSeries BeatSeries;
TResampledSeries Resampled;
TTimeRange TimeRange;
TSegmentTest TwoSegmentTest;
TBandLimits BandLimits;
TEventMarkerList EventMarkers;

int32_t SegmentLength = 0;
bool SegmentsAvail = false;
bool PagingOn = false, Zoomed = false;
TMeasureMarker MeasureMarker1, MeasureMarker2;

double RRIScaleMin = 0, RRIScaleMax = 0, BPScaleMin = 0, BPScaleMax = 0;
double RRIDataMin = 0, RRIDataMax = 0, BPDataMin = 0, BPDataMax = 0;

TImportSettings CsvSettings, NexfinSettings, FinometerSettings, ChartSettings, TextSettings;
std::string FinometerExt, TextFormatExt;

CommonRecord CommonSettings{};
Array1<ProfileRecord, ProfileCount> DesktopSettings{};
uint8_t CurrentDesktop = 0;
int32_t PreferencesPage = 0;
uint8_t SelectedBP = 0;
int32_t DecimalsBasic = 0, DecimalsExtended = 0;
int32_t SaveSettingsMode = 0;
int32_t ReportFormat = 0;
uint8_t DefaultFormat = 0;
std::vector<std::string> SystemCfgLines;
std::vector<std::string> SystemCfgLineEnds;
std::string SystemIniName;

// A function-local static is built on first call, so it does not depend on the order in which
// other files' globals are initialised. ResetGlobals assigns new content to this one object, so
// references already taken stay valid.
IniDocument& SystemIni()
{
    static IniDocument ini;
    return ini;
}

// These start as the standard edition, but ProgramTitle, ProgramName and Resampled.SampleStep are
// only set once ApplyBuildFlavour runs.
char BuildFlavour = 'c';
uint8_t Edition = 0;
std::string ProgramTitle, ProgramName, ProgramVersion, ProductVersion;

std::string ProgramDir, DataDir, ResultsDir, SiblingDir;
bool ResultsDirFallbackTold = false;
std::string DataFileName, DisplayFileName, PatientFileName;
Array1<std::string, PatientRecordLines> PatientRecord;
std::string SampleCountText, FileDateText, FileTimeText;

void ResetGlobals()
{
    BeatSeries = TBeatSeries{};
    Resampled = TResampledSeries{};
    TimeRange = TTimeRange{};
    TwoSegmentTest = TSegmentTest{};
    BandLimits = TBandLimits{};
    EventMarkers = TEventMarkerList{};
    SegmentLength = 0;
    SegmentsAvail = false;
    PagingOn = Zoomed = false;
    MeasureMarker1 = MeasureMarker2 = TMeasureMarker{};
    RRIScaleMin = RRIScaleMax = BPScaleMin = BPScaleMax = 0;
    RRIDataMin = RRIDataMax = BPDataMin = BPDataMax = 0;
    CsvSettings = NexfinSettings = FinometerSettings = ChartSettings = TextSettings =
        TImportSettings{};
    FinometerExt.clear();
    TextFormatExt.clear();
    CommonSettings = CommonRecord{};
    DesktopSettings = Array1<ProfileRecord, ProfileCount>{};
    CurrentDesktop = 0;
    PreferencesPage = 0;
    SelectedBP = 0;
    DecimalsBasic = DecimalsExtended = 0;
    SaveSettingsMode = 0;
    ReportFormat = 0;
    DefaultFormat = 0;
    SystemCfgLines.clear();
    SystemCfgLineEnds.clear();
    SystemIni() = IniDocument{};
    SystemIniName.clear();
    ProgramDir.clear();
    DataDir.clear();
    ResultsDir.clear();
    ResultsDirFallbackTold = false;
    SiblingDir.clear();
    DataFileName.clear();
    DisplayFileName.clear();
    PatientFileName.clear();
    PatientRecord = Array1<std::string, PatientRecordLines>{};
    SampleCountText.clear();
    FileDateText.clear();
    FileTimeText.clear();
    // ProgramTitle and ProgramName are left alone here because the call below sets them again.
    ProgramVersion.clear();
    ProductVersion.clear();
    // Must stay after the reset of Resampled above, since it writes Resampled.SampleStep; run
    // earlier, that step would be wiped.
    ApplyBuildFlavour('c');
}

void ApplyBuildFlavour(char flavour)
{
    BuildFlavour = flavour;
    // Any flavour but 'h' gives the standard edition: 'c' or an unknown letter gives Edition 0 and
    // a step of 0.5, while 'h' gives 1 and 0.1. Edition then indexes EditionTitles and
    // ProgramNames, so it stays 0 or 1.
    Edition = (flavour == 'h') ? 1 : 0;
    Resampled.SampleStep = (Edition == 1) ? 0.1 : 0.5;
    ProgramTitle = EditionTitles[Edition];
    ProgramName = ProgramNames[Edition];
}

std::string ProgramFile(const std::string& fileName)
{
    return JoinPath(ProgramDir, fileName);
}

} // namespace qen
