// Writes the synthetic example recordings into <program folder>/QENsamples.
//   make-example-recordings [program folder]   (default: programdir)
#include <cstdio>
#include <filesystem>
#include <string>

#include "recording/ExampleRecording.h"
#include "recording/VorFile.h"

// Builds the folder from the first argument, or from "programdir" when none is given, and creates
// any missing directories, exiting with 1 if that fails. Each entry of ExampleFiles() is then
// written through WriteFileAtomic and its path printed. The first failed write prints its message
// and ends with 1, leaving earlier files in place.
int main(int argc, char** argv)
{
    const std::filesystem::path root = argc > 1 ? argv[1] : "programdir";
    const std::filesystem::path folder = root / "QENsamples";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "Cannot create %s\n", folder.string().c_str());
        return 1;
    }
    for (const qen::ExampleFile& file : qen::ExampleFiles()) {
        const std::string name = (folder / file.name).string();
        const qen::FileStatus st = qen::WriteFileAtomic(name, file.content);
        if (!st.ok) {
            std::fprintf(stderr, "%s\n", st.message.c_str());
            return 1;
        }
        std::printf("%s\n", name.c_str());
    }
    return 0;
}
