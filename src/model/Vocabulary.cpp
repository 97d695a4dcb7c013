/*
 * Defines the fixed texts declared in the vocabulary header. The two-element arrays hold one text
 * per edition. The Array1 tables leave element 0 as an empty string, so a series or statistic
 * number indexes its text directly. SpectrumUnit picks a spectrum's unit from a small table by
 * signal unit and spectrum type, and returns an empty string for anything outside it.
 */
#include "model/Vocabulary.h"

namespace qen
{

// Element 0 of each per-edition pair goes with EditionKind::Standard (0) and element 1 with
// EditionKind::QZ (1). Every pair below keeps this order.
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

// Series numbers 1..5 follow SeriesCount's order (RRI, SBP, MBP, DBP, PP), so SeriesUnits[1] is
// the RRI unit "ms" and the rest are "mmHg".
const Array1<const char*, SeriesCount> SeriesUnits = {"", "ms", "mmHg", "mmHg", "mmHg", "mmHg"};
const Array1<const char*, SeriesCount> SeriesTitles = {"",           "RRI (ms)",   "SBP (mmHg)",
                                                       "MBP (mmHg)", "DBP (mmHg)", "PP (mmHg)"};
// This table counts only the pressure series, so BPNames[k] names the same series as
// SeriesTitles[k + 1].
const Array1<const char*, BPSeriesCount> BPNames = {"", "SBP", "MBP", "DBP", "PP"};
// Unlike the Array1 tables, this is indexed from 0. Its first three entries follow SpectrumUnit's
// types 1..3; an autoregressive type (4) gets no unit there.
const std::array<const char*, 4> SpectrumKinds = {"Amplitude", "RMS", "Power", "Autoregressive"};
const std::array<const char*, 12> WindowNames = {
    "Rectangular", "Hanning",        "Hamming",         "FlatTop",   "Bartlet",         "Blackman",
    "Exponent",    "Blackman Exact", "Blackman Harris", "Chebyshev", "Cosine Tappered", "Kaiser"};
// Labels sit at 1..15 with element 0 empty; the index is the statistic's row number.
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
    // Rows follow the SignalUnit values and columns the spectrum types 1..3. Amplitude and RMS
    // share the unit per square root of hertz; power uses the squared unit per hertz.
    static const char* const table[3][3] = {
        {"s/sqrt(Hz)", "s/sqrt(Hz)", "s*s/Hz"},
        {"ms/sqrt(Hz)", "ms/sqrt(Hz)", "ms*ms/Hz"},
        {"mmHg/sqrt(Hz)", "mmHg/sqrt(Hz)", "mmHg*mmHg/Hz"},
    };
    const int row = static_cast<int>(unit);
    // Any other unit or type, such as 0 or 4, returns an empty string instead of reading outside
    // the table. For example, (MmHg, 3) reads row 2, column 2: "mmHg*mmHg/Hz".
    if (row < 0 || row > 2 || spectrumType < 1 || spectrumType > 3)
        return "";
    return table[row][spectrumType - 1];
}

} // namespace qen
