#include "support/Fixtures.h"

#include <filesystem>

#include "platform/Registry.h"
#include "state/Variable.h"

namespace qen::test
{

namespace fs = std::filesystem;

void ClearRegistry()
{
    platform::RegistryDeleteKey(QStringLiteral("Software"));
    platform::RegistryDeleteKey(QStringLiteral("quilmeria"));
}

void ProgramFolderTest::SetUp()
{
    GlobalsTest::SetUp();
    ClearRegistry();
    ProgramDir = dir.str();
}

void ProgramFolderTest::TearDown()
{
    ClearRegistry();
    GlobalsTest::TearDown();
}

void ProgramFolderTest::CopyTemplates() const
{
    for (const auto& e : fs::directory_iterator(SourceProgramDir()))
        if (e.path().extension() == ".qwd")
            fs::copy_file(e.path(), dir.path() / e.path().filename(),
                          fs::copy_options::overwrite_existing);
}

void MainWindowTest::SetUp()
{
    GlobalsTest::SetUp();
    ClearRegistry();
    LayOutProgramFolder(dir.path());
}

void MainWindowTest::TearDown()
{
    GlobalsTest::TearDown();
}

} // namespace qen::test
