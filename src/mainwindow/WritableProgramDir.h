#pragma once
// The program folder of an installed program: settings are written into the
// program folder, so one the user cannot write (an install under /usr or
// /opt) is replaced by a per-user program folder.
#include <string>

namespace qen
{

// folder itself when it can be written. Otherwise the per-user program
// folder, filled from shippedDir (quietly on its first start) and recorded
// as the registry's "ProgramDir", so later starts go there directly. When
// that folder cannot be made either, the user is told and folder is kept.
std::string WritableProgramDir(const std::string& folder, const std::string& shippedDir);

} // namespace qen
