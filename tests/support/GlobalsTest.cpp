/*
 * Resets the globals around each test and gives ProgramDir the fixture's own temporary folder;
 * CopyTemplates fills that folder from the source program folder.
 */
#include "support/GlobalsTest.h"

#include <filesystem>

#include "state/Variable.h"

namespace qen::test
{

void GlobalsTest::SetUp()
{
    ResetGlobals();
}

void GlobalsTest::TearDown()
{
    ResetGlobals();
}

void ProgramDirTest::SetUp()
{
    GlobalsTest::SetUp();
    // This follows the reset, so the value the test sees is its own folder.
    ProgramDir = dir.str();
}

void ProgramDirTest::CopyTemplates() const
{
    namespace fs = std::filesystem;
    // The scan is not recursive: only ".qwd" files at the top are copied, over any of the same
    // name.
    for (const auto& e : fs::directory_iterator(SourceProgramDir()))
        if (e.path().extension() == ".qwd")
            fs::copy_file(e.path(), dir.path() / e.path().filename(),
                          fs::copy_options::overwrite_existing);
}

} // namespace qen::test
