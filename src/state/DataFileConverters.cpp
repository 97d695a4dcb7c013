/*
 * Runs each format's converter on DataFileName with that format's global settings. TakeResult then
 * writes back the settings, any collected event markers and, once the conversion has finished, the
 * output file's name.
 */
#include "state/DataFileConverters.h"

#include "import/ChartConvert.h"
#include "import/CsvConvert.h"
#include "import/FinometerConvert.h"
#include "import/TextConvert.h"
#include "state/Variable.h"

namespace qen::convert
{

namespace
{

// Returns the converter's again flag unchanged.
bool TakeResult(const ConvertResult& r, TImportSettings& settings, ConvertFacts* facts)
{
    settings = r.settings;
    if (r.eventMarkers) {
        const auto& markers = *r.eventMarkers;
        // Markers are stored from index 1, the range that EventMarkerListLines reads back as
        // 1..EventMarkerCount.
        for (size_t i = 0; i < markers.size(); ++i) {
            EventMarkers.EventMarkerTime[i + 1] = markers[i].timeMs;
            EventMarkers.EventMarkerText[i + 1] = markers[i].text;
        }
        EventMarkers.EventMarkerCount = static_cast<uint8_t>(markers.size());
    }
    // DataFileName changes only when the conversion is finished. When the open dialog is shown
    // again, the source name stays for the next try.
    if (!r.again)
        DataFileName = r.facts.outputName;
    // facts is optional; with null, the caller gets only the flag.
    if (facts)
        *facts = r.facts;
    return r.again;
}

ConvertRequest RequestFor(const TImportSettings& settings)
{
    return {DataFileName, settings};
}

} // namespace

bool ConvertNexfinDataFile(ConvertServices& sv, ConvertFacts* facts)
{
    return TakeResult(ConvertNexfin(RequestFor(NexfinSettings), sv), NexfinSettings, facts);
}

bool ConvertExcelDataFile(ConvertServices& sv, ConvertFacts* facts)
{
    return TakeResult(ConvertExcel(RequestFor(CsvSettings), sv), CsvSettings, facts);
}

bool ConvertFinometerDataFile(ConvertServices& sv, ConvertFacts* facts)
{
    return TakeResult(ConvertFinometer(RequestFor(FinometerSettings), FinometerExt, sv),
                      FinometerSettings, facts);
}

bool ConvertChartDataFile(ConvertServices& sv, ConvertFacts* facts)
{
    return TakeResult(ConvertChart(RequestFor(ChartSettings), sv), ChartSettings, facts);
}

bool ConvertTextDataFile(ConvertServices& sv, ConvertFacts* facts)
{
    return TakeResult(ConvertText(RequestFor(TextSettings), sv), TextSettings, facts);
}

} // namespace qen::convert
