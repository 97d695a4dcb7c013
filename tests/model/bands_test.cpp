// ctest-labels: shape noqt
#include <algorithm>
#include <cctype>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/IniDocument.h"
#include "model/Bands.h"
#include "settings/SystemSettings.h"
#include "state/Variable.h"
#include "support/GlobalsTest.h"

using namespace qen;

namespace
{

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

TEST(Bands, LFAndHFAreFoundByTheirRole)
{
    EXPECT_EQ(Bands[LFBand].role, BandRole::LF);
    EXPECT_STREQ(Bands[LFBand].label, "LF");
    EXPECT_EQ(Bands[HFBand].role, BandRole::HF);
    EXPECT_STREQ(Bands[HFBand].label, "HF");
}

// Automatic density axes start where the lowest enabled band does.
TEST(Bands, LowestEnabledFrequency)
{
    TBandLimits limits = DefaultBandLimits();
    EXPECT_EQ(LowestEnabledFrequency(limits), 0.0); // ULF from 0 Hz
    limits.BandEnabled[0] = false;
    EXPECT_EQ(LowestEnabledFrequency(limits), 0.003);
    limits.BandEnabled.fill(false);
    limits.BandEnabled[HFBand] = true;
    limits.BandMin[HFBand] = 0.2;
    EXPECT_EQ(LowestEnabledFrequency(limits), 0.2);
    limits.BandEnabled.fill(false);
    EXPECT_EQ(LowestEnabledFrequency(limits), -std::numeric_limits<double>::infinity());
}

// A row added by hand names its band alike everywhere: what the tables
// print, what the messages say, its group in the dialog, its keys in the
// file; the default limits give it a width and join it to its neighbours.
TEST(Bands, EveryRowNamesItsBandAlike)
{
    std::set<std::string> arNames, fftNames;
    for (size_t b = 0; b < Bands.size(); ++b) {
        const SpectralBand& band = Bands[b];
        const std::string label = band.label;
        SCOPED_TRACE(label);
        EXPECT_EQ(size_t(band.role), b) << "rows stand in the order of the roles";
        EXPECT_EQ(std::string(band.name),
                  std::string(3 - std::min<size_t>(3, label.size()), ' ') + label);
        EXPECT_EQ(std::string(band.caption).substr(0, label.size() + 3), label + " - ");
        EXPECT_EQ(std::string(band.keys.enable), Lower(label) + "-enable");
        EXPECT_EQ(std::string(band.keys.min), "f-" + Lower(label) + "-min");
        EXPECT_EQ(std::string(band.keys.max), "f-" + Lower(label) + "-max");
        EXPECT_LT(band.defaults.min, band.defaults.max);
        if (b > 0) {
            EXPECT_EQ(band.defaults.min, Bands[b - 1].defaults.max);
        }
        // The series of one chart have different names.
        EXPECT_TRUE(arNames.insert(std::string("rri ") + band.arAreas.rri).second);
        EXPECT_TRUE(arNames.insert(std::string("bp ") + band.arAreas.bp).second);
        EXPECT_TRUE(fftNames.insert(std::string("rri ") + band.fftAreas.rri).second);
        EXPECT_TRUE(fftNames.insert(std::string("bp ") + band.fftAreas.bp).second);
    }
}

using BandSettings = test::GlobalsTest;

// The section "Freq. Limits" reads and writes as it always has: missing
// limits read as the defaults, the keys are written band by band.
TEST_F(BandSettings, FreqLimitsReadAndWriteAsBefore)
{
    IniDocument ini;
    ini.Parse("[Freq. Limits]\nulf-enable=1\nlf-enable=1\nf-lf-min=0.05\n");
    BandLimits.BandEnabled = {false, true, false, true, true};
    EXPECT_EQ(ReadSystemKeys(ini), 0);
    const TBandLimits want{{true, true, true, true, true},
                           {0.0, 0.003, 0.05, 0.15, 0.4},
                           {0.003, 0.04, 0.15, 0.4, 1.0}};
    EXPECT_EQ(BandLimits.BandEnabled, want.BandEnabled);
    EXPECT_EQ(BandLimits.BandMin, want.BandMin);
    EXPECT_EQ(BandLimits.BandMax, want.BandMax);

    SystemIni().Parse("[System]\n"); // its line ends are kept
    BandLimits.BandEnabled = {true, false, true, true, false};
    StoreShutdownSettings();
    const std::string text = SystemIni().Text();
    EXPECT_EQ(text.substr(std::min(text.size(), text.find("[Freq. Limits]"))),
              "[Freq. Limits]\n"
              "ulf-enable=1\nf-ulf-min=0\nf-ulf-max=0.003\n"
              "vlf-enable=0\nf-vlf-min=0.003\nf-vlf-max=0.04\n"
              "lf-enable=1\nf-lf-min=0.05\nf-lf-max=0.15\n"
              "hf-enable=1\nf-hf-min=0.15\nf-hf-max=0.4\n"
              "vhf-enable=0\nf-vhf-min=0.4\nf-vhf-max=1\n");
}
