#pragma once
// The fixed texts of the program: file names by edition, series titles and
// units, spectrum, window and statistic labels (the bands' names are in
// model/Bands.h).
#include <array>

#include "model/DataTypes.h"

namespace qen
{

extern const std::array<const char*, 2> EditionTitles;
extern const std::array<const char*, 2> ProgramNames;
extern const std::array<const char*, 2> EditionNames;
extern const std::array<const char*, 2> SystemFileNames;
extern const std::array<const char*, 2> CustomFileNames;
extern const std::array<const char*, 2> StandardFileNames;
extern const std::array<const char*, 2> PresentationFileNames;
extern const std::array<const char*, 2> CommonFileNames;
extern const std::array<const char*, 2> HelpProgramNames;
extern const std::array<const char*, 2> SiblingKeys;
extern const std::array<const char*, 2> SiblingExeNames;
extern const std::array<const char*, 2> ExampleFileNames;

extern const Array1<const char*, SeriesCount> SeriesUnits;
extern const Array1<const char*, SeriesCount> SeriesTitles;
extern const Array1<const char*, BPSeriesCount> BPNames;
extern const std::array<const char*, 4> SpectrumKinds;
extern const std::array<const char*, 12> WindowNames;
extern const Array1<const char*, 15> StatLabels;

// Unit of a spectrum: signal unit 0 s, 1 ms, 2 mmHg; type 1 amplitude, 2 RMS, 3 power.
enum class SignalUnit { Seconds = 0, Milliseconds = 1, MmHg = 2 };
const char* SpectrumUnit(SignalUnit unit, int spectrumType);

} // namespace qen
