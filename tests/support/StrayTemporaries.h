#pragma once
// A folder laid out with files that look like the temporaries of a save: the
// user's own names of that look, another user's files, a writer at work, a
// link and a folder of such a name, and the program's own stale temporary.
// Only that last one is the program's to remove; a save into the folder and
// a start must keep all the others.
#include <filesystem>

namespace qen::test
{

class StrayTemporaries
{
  public:
    // Lays the cases out in folder (which must exist), all unchanged for two
    // hours but the writer's fresh one.
    explicit StrayTemporaries(std::filesystem::path folder);
    ~StrayTemporaries(); // lets go of the lock of the writer it stands for
    StrayTemporaries(const StrayTemporaries&) = delete;
    StrayTemporaries& operator=(const StrayTemporaries&) = delete;

    // Expects every case kept as it was, and the program's own gone.
    void ExpectOnlyTheProgramsOwnRemoved() const;

  private:
    std::filesystem::path folder_;
    int lockFd_ = -1;
};

} // namespace qen::test
