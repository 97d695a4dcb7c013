#pragma once
// Installing a loaded recording as the program's recording.
#include "recording/LoadPipeline.h"

namespace qen
{

// Makes rec the loaded recording: beats, resampled series (entries beyond
// the new counts read 0), DataFileName, DisplayFileName, markers, patient
// record, the time range over the whole record and the data limits. The
// arrays of rec become the program's without a copy; rec gets those of the
// recording before in exchange, for the next load (LoadStorage::Reuse).
void CommitRecording(LoadedRecording& rec);

} // namespace qen
