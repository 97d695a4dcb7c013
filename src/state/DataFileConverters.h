#pragma once
// The converters as the program runs them on the file of the open dialog:
// the source is DataFileName and the column settings are the format's record
// of the global data; what the conversion leaves (the settings the user
// chose, the VOR file's name in DataFileName once it is written, the event
// markers it collected) goes back there. True: the open dialog is shown
// again.
#include "import/ConvertFrame.h"

namespace qen::convert
{

bool ConvertNexfinDataFile(ConvertServices& sv, ConvertFacts* facts = nullptr);
bool ConvertExcelDataFile(ConvertServices& sv, ConvertFacts* facts = nullptr);
bool ConvertFinometerDataFile(ConvertServices& sv, ConvertFacts* facts = nullptr);
bool ConvertChartDataFile(ConvertServices& sv, ConvertFacts* facts = nullptr);
bool ConvertTextDataFile(ConvertServices& sv, ConvertFacts* facts = nullptr);

} // namespace qen::convert
