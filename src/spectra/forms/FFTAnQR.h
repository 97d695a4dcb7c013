#pragma once
// The FFT report on its A4 form and its Letter twin: the shared head, the
// title line, copies of the two spectrum charts, the note on the band
// source, the ratios of both channels, the band lines of both channels and
// the foot.
#include <array>
#include <string>

#include "platform/ReportForm.h"
#include "spectra/FftResults.h"

namespace qen
{

namespace platform
{
class Chart;
}

struct FFTAnQRContent {
    const FftResult* result = nullptr;
    FftFileInfo info;
    const platform::Chart* rriChart = nullptr; // ChartFFT
    const platform::Chart* bpChart = nullptr;  // Chart2
    const platform::Chart* logo = nullptr;     // the main window's logo chart
};

// The texts of a channel's ratio labels, in the order LF/HF, LF/(LF+HF),
// HF/(LF+HF), CCV LF, CCV HF: the first three only with HF power.
std::array<std::string, 5> FFTReportRatioTexts(const ChannelBands& c);

// TFFTAnQRForm (A4) or TFFTAnQRLForm (Letter), filled.
platform::ReportForm FFTAnQRForm(const FFTAnQRContent& content, platform::ReportPaper paper);

} // namespace qen
