#pragma once
// The working folder of a running program: temporary files live there, not
// in the program folder, so that two programs never share them and a program
// folder the user cannot write does not matter (a load writes none: it keeps
// the resampled values in memory). Each program makes its own folder, named
// by its process id, below the user's runtime folder ($XDG_RUNTIME_DIR), else
// the cache folder ($XDG_CACHE_HOME or ~/.cache), else the system's temporary
// folder; it is removed at exit, and the next start removes those of runs
// that crashed.
#include <string>
#include <vector>

namespace qen
{

// Where the working folders go, best first: "<runtime>/qen-analysis",
// "<cache>/qen-analysis", "<temp>/qen-analysis-<uid>". Folders that are not
// set are left out.
std::vector<std::string> WorkFolderBases();

// Removes the working folders below base whose process no longer runs;
// returns how many were removed.
int RemoveStaleWorkFolders(const std::string& base);

// One process's working folder: base/<pid>, made private to the user.
class WorkFolder
{
  public:
    WorkFolder() = default;
    ~WorkFolder() { Remove(); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes the folder below the first usable base, after removing the stale
    // folders there. False with error set when no base can be used.
    bool Create(const std::vector<std::string>& bases, std::string* error = nullptr);
    // Removes the folder and what it holds.
    void Remove();
    // Empty when none was made.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// The working folder of this program, made at the first call (stale folders
// of crashed runs are removed then) and removed when the program ends.
// Empty when none could be made; WorkFolderProblem() says why.
const std::string& ProcessWorkFolder();
const std::string& WorkFolderProblem();
// Removes this program's working folder now (a later call of
// ProcessWorkFolder makes a new one).
void ReleaseProcessWorkFolder();

} // namespace qen
