#pragma once
// Where the program folder comes from when the program is installed: the
// shipped files (settings templates, pictures, example recordings) lie in
// <prefix>/share/qen, and a user who cannot write there gets a program
// folder of their own, made from those files.
#include <string>

namespace qen
{

// The folder of the example recordings inside a program folder.
inline constexpr const char* ExampleFolderName = "QENsamples";

// The folder of the shipped files for an executable in exeDir: exeDir
// joined with relativeDataDir (an installed program, "../share/qen") when
// that is a folder, otherwise exeDir itself (the build tree).
std::string ShippedProgramDir(const std::string& exeDir, const std::string& relativeDataDir);

// The per-user program folder: "Quilmeria/QEN" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). Empty when neither is known.
std::string PerUserProgramDir();

// Fills dest from the shipped folder source: the settings templates
// ("*.qwd"), the pictures ("*.jpg") and the example folder are copied where
// dest lacks them; a file dest already has is kept, so the user's own
// changes survive. When dest has no system settings file of the edition in
// use, the edition starts there for the first time and its settings files
// are made from the templates, without a message. False, with error naming
// the file, when a folder or file cannot be made.
bool FillProgramFolder(const std::string& dest, const std::string& source, std::string& error);

} // namespace qen
