#include "state/Variable.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <utility>

#include "base/FileIO.h"
#include "base/NumText.h"

namespace qen
{

float* AllocateSeriesRoom(size_t count)
{
#if defined(__unix__) || defined(__APPLE__)
    // Fresh anonymous pages read 0 and take memory only once written.
    void* p = mmap(nullptr, count * sizeof(float), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<float*>(p);
#else
    void* p = std::calloc(count, sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
#endif
}

void FreeSeriesRoom(float* room, size_t count)
{
    if (!room)
        return;
#if defined(__unix__) || defined(__APPLE__)
    munmap(room, count * sizeof(float));
#else
    (void)count;
    std::free(room);
#endif
}

TBeatSeries BeatSeries;
TResampledSeries Resampled;
TTimeRange TimeRange;
TSeriesStatistics SeriesStatistics;
TSegmentStatistics SegmentStatistics;
TBandLimits BandLimits;
TEventMarkerList EventMarkers;

int32_t SegmentLength = 0;
bool SegmentsAvail = false;
bool PagingOn = false, Zoomed = false;
PenStyle LinePenStyle = PenStyle::Solid;
TMeasureMarker MeasureMarker1, MeasureMarker2;

double RRIScaleMin = 0, RRIScaleMax = 0, BPScaleMin = 0, BPScaleMax = 0;
double RRIDataMin = 0, RRIDataMax = 0, BPDataMin = 0, BPDataMax = 0;

TImportSettings CsvSettings, NexfinSettings, FinometerSettings, ChartSettings, TextSettings;
std::string FinometerExt, TextFormatExt;

SettingsRecord CommonSettings{};
Array1<SettingsRecord, ProfileCount> DesktopSettings{};
uint8_t CurrentDesktop = 0;
int32_t PreferencesPage = 0;
uint8_t SelectedBP = 0;
int32_t DecimalsBasic = 0, DecimalsExtended = 0;
int32_t SaveSettingsMode = 0;
int32_t ReportFormat = 0;
uint8_t DefaultFormat = 0;
std::vector<std::string> SystemCfgLines;
int32_t SystemCfgLineCount = 0;
std::string SystemIniName;

IniDocument& SystemIni()
{
    static IniDocument ini;
    return ini;
}

char BuildFlavour = 'c';
uint8_t Edition = 0;
std::string ProgramTitle, ProgramName, ProgramVersion, ProductVersion;

std::string ProgramDir, DataDir, ResultsDir, SiblingDir;
std::string DataFileName, DisplayFileName, PatientFileName;
Array1<std::string, PatientRecordLines> PatientRecord;
std::string SampleCountText, FileDateText, FileTimeText;

const std::array<const char*, 2> EditionTitles = {
    "QEN Beat-to-Beat Cardiovascular Variability Analysis",
    "QZ-QEN Beat-to-Beat Cardiovascular Variability Analysis (0.1 s Grid)",
};
const std::array<const char*, 2> ProgramNames = {"QEN", "QZ-QEN"};
const std::array<const char*, 2> EditionNames = {"QEN", "QZ-QEN"};
const std::array<const char*, 2> SystemFileNames = {"QENsystem.cfg", "qzQENsys.cfg"};
const std::array<const char*, 2> CustomFileNames = {"QENcustom.cfg", "qzQENcus.cfg"};
const std::array<const char*, 2> StandardFileNames = {"QENstandard.cfg", "qzQENsta.cfg"};
const std::array<const char*, 2> PresentationFileNames = {"QENpresenta.cfg", "qzQENpre.cfg"};
const std::array<const char*, 2> CommonFileNames = {"QENcommon.cfg", "qzQENcom.cfg"};
const std::array<const char*, 2> HelpProgramNames = {"VORariv_Erez.exe", "QZ-VORariv_Erez.exe"};
const std::array<const char*, 2> SiblingKeys = {"TAL", "QZ-TAL"};
const std::array<const char*, 2> SiblingExeNames = {"TAL.EXE", "QZTAL.EXE"};
const std::array<const char*, 2> ExampleFileNames = {"QEN-Quilmeria_example.VOR",
                                                     "QZ QEN-Quilmeria_example.VOR"};

const Array1<const char*, SeriesCount> SeriesUnits = {"", "ms", "mmHg", "mmHg", "mmHg", "mmHg"};
const Array1<const char*, SeriesCount> SeriesTitles = {"",           "RRI (ms)",   "SBP (mmHg)",
                                                       "MBP (mmHg)", "DBP (mmHg)", "PP (mmHg)"};
const Array1<const char*, BPSeriesCount> BPNames = {"", "SBP", "MBP", "DBP", "PP"};
const std::array<const char*, BandCount> BandNames = {"ULF", "VLF", " LF", " HF", "VHF"};
const std::array<const char*, 4> SpectrumKinds = {"Amplitude", "RMS", "Power", "Autoregressive"};
const std::array<const char*, 12> WindowNames = {
    "Rectangular", "Hanning",        "Hamming",         "FlatTop",   "Bartlet",         "Blackman",
    "Exponent",    "Blackman Exact", "Blackman Harris", "Chebyshev", "Cosine Tappered", "Kaiser"};
const Array1<const char*, 15> StatLabels = {"",
                                            "Maximum:",
                                            "Minimum:",
                                            "Max./Min.:",
                                            "Range:",
                                            "Mean of NN:",
                                            "Mean of dNN (MSD):",
                                            "Median:",
                                            "95 % Conf. Int.:",
                                            "99 % Conf. Int.:",
                                            "Coef. of Variance:",
                                            "Variance:",
                                            "Std. Dev. (SDNN):",
                                            "Std. Error (SENN):",
                                            "SDSD:",
                                            "RMSSD:"};

const char* SpectrumUnit(SignalUnit unit, int spectrumType)
{
    static const char* const table[3][3] = {
        {"s/sqrt(Hz)", "s/sqrt(Hz)", "s*s/Hz"},
        {"ms/sqrt(Hz)", "ms/sqrt(Hz)", "ms*ms/Hz"},
        {"mmHg/sqrt(Hz)", "mmHg/sqrt(Hz)", "mmHg*mmHg/Hz"},
    };
    const int row = static_cast<int>(unit);
    if (row < 0 || row > 2 || spectrumType < 1 || spectrumType > 3)
        return "";
    return table[row][spectrumType - 1];
}

const SeriesStore<MaxBeats>& TBeatSeries::Series(int k) const
{
    switch (k) {
    case 1:
        return BeatRRI;
    case 2:
        return BeatSBP;
    case 3:
        return BeatMBP;
    case 4:
        return BeatDBP;
    default:
        return BeatPP;
    }
}

SeriesStore<MaxBeats>& TBeatSeries::Series(int k)
{
    return const_cast<SeriesStore<MaxBeats>&>(std::as_const(*this).Series(k));
}

const SeriesStore<MaxResampled>& TResampledSeries::Series(int k) const
{
    switch (k) {
    case 1:
        return ResRRI;
    case 2:
        return ResSBP;
    case 3:
        return ResMBP;
    case 4:
        return ResDBP;
    default:
        return ResPP;
    }
}

SeriesStore<MaxResampled>& TResampledSeries::Series(int k)
{
    return const_cast<SeriesStore<MaxResampled>&>(std::as_const(*this).Series(k));
}

void ResetGlobals()
{
    BeatSeries = TBeatSeries{};
    Resampled = TResampledSeries{};
    TimeRange = TTimeRange{};
    SeriesStatistics = TSeriesStatistics{};
    SegmentStatistics = TSegmentStatistics{};
    BandLimits = TBandLimits{};
    EventMarkers = TEventMarkerList{};
    SegmentLength = 0;
    SegmentsAvail = false;
    PagingOn = Zoomed = false;
    LinePenStyle = PenStyle::Solid;
    MeasureMarker1 = MeasureMarker2 = TMeasureMarker{};
    RRIScaleMin = RRIScaleMax = BPScaleMin = BPScaleMax = 0;
    RRIDataMin = RRIDataMax = BPDataMin = BPDataMax = 0;
    CsvSettings = NexfinSettings = FinometerSettings = ChartSettings = TextSettings =
        TImportSettings{};
    FinometerExt.clear();
    TextFormatExt.clear();
    CommonSettings = SettingsRecord{};
    DesktopSettings = Array1<SettingsRecord, ProfileCount>{};
    CurrentDesktop = 0;
    PreferencesPage = 0;
    SelectedBP = 0;
    DecimalsBasic = DecimalsExtended = 0;
    SaveSettingsMode = 0;
    ReportFormat = 0;
    DefaultFormat = 0;
    SystemCfgLines.clear();
    SystemCfgLineCount = 0;
    SystemIni() = IniDocument{};
    SystemIniName.clear();
    ProgramDir.clear();
    DataDir.clear();
    ResultsDir.clear();
    SiblingDir.clear();
    DataFileName.clear();
    DisplayFileName.clear();
    PatientFileName.clear();
    PatientRecord = Array1<std::string, PatientRecordLines>{};
    SampleCountText.clear();
    FileDateText.clear();
    FileTimeText.clear();
    ProgramVersion.clear();
    ProductVersion.clear();
    ApplyBuildFlavour('c');
}

void ApplyBuildFlavour(char flavour)
{
    BuildFlavour = flavour;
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
