// ctest-labels: robustness startup
// The working folder of each running program: its own, removed at exit and,
// after a crash, by the next start; two programs load at once, and a program
// folder that cannot be written still loads.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "recording/ExampleRecording.h"
#include "recording/WorkFolder.h"
#include "support/TestEnv.h"

using namespace qen;
namespace fs = std::filesystem;
using test::ScopedEnv;

namespace
{

// The id of a process that has ended.
pid_t DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

} // namespace

TEST(WorkFolder, BasesFollowTheUsersFolders)
{
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        ScopedEnv cache("XDG_CACHE_HOME", "/home/ana/.cache");
        const auto bases = WorkFolderBases();
        ASSERT_EQ(bases.size(), 3u);
        EXPECT_EQ(bases[0], "/run/user/1000/qen-analysis");
        EXPECT_EQ(bases[1], "/home/ana/.cache/qen-analysis");
        EXPECT_EQ(
            bases[2],
            (fs::temp_directory_path() / ("qen-analysis-" + std::to_string(::geteuid()))).string());
    }
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
        ScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
        ScopedEnv home("HOME", "/home/ana");
        const auto bases = WorkFolderBases();
        ASSERT_EQ(bases.size(), 2u);
        EXPECT_EQ(bases[0], "/home/ana/.cache/qen-analysis");
    }
}

TEST(WorkFolder, OwnFolderRemovedWithItAndStaleOnesOfEndedProcesses)
{
    test::TempDir dir;
    const fs::path base = dir.path() / "base";
    // A folder that cannot be made (below a plain file) is passed over.
    const std::string blocked = dir.write("file", "x") + "/base";

    // A process that still runs, one that has ended, and names that are no
    // process ids.
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }
    const pid_t dead = DeadPid();
    for (const std::string& name :
         {std::to_string(alive), std::to_string(dead), std::string("notes"), std::string("12x")}) {
        fs::create_directories(base / name);
        std::ofstream(base / name / "temp0.$$$") << "1 2\r\n";
    }
    // One of an earlier process that had this program's id.
    fs::create_directories(base / std::to_string(::getpid()));
    std::ofstream(base / std::to_string(::getpid()) / "TEMP.$$$") << "old";

    {
        WorkFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Create({blocked, base.string()}, &error)) << error;
        EXPECT_EQ(folder.Path(), (base / std::to_string(::getpid())).string());
        EXPECT_TRUE(fs::is_empty(folder.Path())) << "the old content is gone";
        struct stat st {
        };
        ASSERT_EQ(::stat(folder.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(base.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "the base is private too";

        EXPECT_TRUE(fs::exists(base / std::to_string(alive)));
        EXPECT_FALSE(fs::exists(base / std::to_string(dead)));
        EXPECT_TRUE(fs::exists(base / "notes"));
        EXPECT_TRUE(fs::exists(base / "12x"));
        std::ofstream(fs::path(folder.Path()) / "temp3.$$$") << "x";
    }
    EXPECT_FALSE(fs::exists(base / std::to_string(::getpid()))) << "removed with the object";

    ::kill(alive, SIGKILL);
    int status = 0;
    ::waitpid(alive, &status, 0);
    EXPECT_EQ(RemoveStaleWorkFolders(base.string()), 1);
    EXPECT_FALSE(fs::exists(base / std::to_string(alive)));

    WorkFolder none;
    std::string error;
    EXPECT_FALSE(none.Create({blocked}, &error));
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
    EXPECT_TRUE(none.Path().empty());
}

namespace
{

// Runs the program offscreen as a user with a home of its own below dir,
// sharing the runtime folder; it quits soon after loading the recording.
class Program
{
  public:
    Program(const fs::path& home, const fs::path& runtime, const QString& program,
            const QStringList& args)
        : home_(home)
    {
        fs::create_directories(home / ".config");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / ".config").string()));
        env.insert("XDG_CACHE_HOME", QString::fromStdString((home / ".cache").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QEN_QUIT_AFTER_MS", "300");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, args);
    }
    // True when the program ended by itself in time with exit code 0; a
    // program that failed to load waits in its message box and is killed.
    bool Finished(int ms = 120000)
    {
        if (!process_.waitForFinished(ms)) {
            process_.kill();
            process_.waitForFinished();
            output_ = "did not end (a message box?): " + process_.readAll().toStdString();
            return false;
        }
        output_ = process_.readAll().toStdString();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Waits until the recording is in the program's recent-files list (it
    // was loaded), then ends the program.
    bool LoadedThenKilled(const std::string& recording, int ms = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        bool loaded = false;
        while (!(loaded = Loaded(recording)) && clock.elapsed() < ms &&
               process_.state() != QProcess::NotRunning)
            process_.waitForFinished(100);
        process_.kill();
        process_.waitForFinished();
        output_ = process_.readAll().toStdString();
        return loaded;
    }
    // The recording is in the program's recent-files list: it was loaded.
    // The program writes its settings meanwhile (temporary files come and
    // go), so a vanished entry ends this look instead of throwing.
    bool Loaded(const std::string& recording) const
    {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(home_ / ".config", ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec)) {
                std::ifstream in(it->path(), std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), {}};
                if (text.find(recording) != std::string::npos)
                    return true;
            }
        return false;
    }
    const std::string& Output() const { return output_; }
    qint64 Pid() const { return process_.processId(); }

  private:
    fs::path home_;
    QProcess process_;
    std::string output_;
};

QString ProgramPath()
{
    return QStringLiteral(QEN_BIN_DIR "/qen");
}

std::string LongRecording(const test::TempDir& dir, const std::string& name, uint64_t seed)
{
    ExampleRecordingParams p;
    p.seed = seed;
    p.durationSeconds = 24 * 3600;
    return dir.write(name, FormatVorText(GenerateExampleRecording(p)));
}

} // namespace

TEST(WorkFolder, TwoProgramsLoadingAtOnceBothLoad)
{
    ASSERT_TRUE(fs::exists(ProgramPath().toStdString()));
    test::TempDir dir;
    const fs::path runtime = dir.path() / "runtime";
    fs::create_directories(runtime / "qen-analysis");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // Left behind by a run that crashed.
    const fs::path crashed = runtime / "qen-analysis" / std::to_string(DeadPid());
    fs::create_directories(crashed);
    std::ofstream(crashed / "TEMP.$$$") << "1 2 3 4 5 6\r\n";

    // Day-long recordings, so that the two loads overlap.
    const std::string a = LongRecording(dir, "a.VOR", 1), b = LongRecording(dir, "b.VOR", 2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const fs::path homes = dir.path() / ("round" + std::to_string(round));
        Program first(homes / "first", runtime, ProgramPath(), {QString::fromStdString(a)});
        Program second(homes / "second", runtime, ProgramPath(), {QString::fromStdString(b)});
        EXPECT_TRUE(first.Finished()) << first.Output();
        EXPECT_TRUE(second.Finished()) << second.Output();
        EXPECT_TRUE(first.Loaded(a)) << first.Output();
        EXPECT_TRUE(second.Loaded(b)) << second.Output();
    }
    EXPECT_FALSE(fs::exists(crashed)) << "a start removes the folders of crashed runs";
    EXPECT_TRUE(fs::is_empty(runtime / "qen-analysis")) << "each program removes its own at exit";
}

TEST(WorkFolder, AProgramFolderWithoutWritePermissionStillLoads)
{
    ASSERT_TRUE(fs::exists(ProgramPath().toStdString()));
    test::TempDir dir;
    // The program and its settings files in a folder of their own.
    const fs::path prog = dir.path() / "prog";
    fs::create_directories(prog);
    for (const auto& e : fs::directory_iterator(QEN_BIN_DIR)) {
        const std::string ext = e.path().extension().string();
        if (e.path().filename() == "qen" || ext == ".cfg" || ext == ".qwd" || ext == ".jpg")
            fs::copy_file(e.path(), prog / e.path().filename());
    }
    ExampleRecordingParams p;
    p.durationSeconds = 1800;
    const std::string rec = dir.write("rec.VOR", FormatVorText(GenerateExampleRecording(p)));
    const fs::path runtime = dir.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(prog))
        before.push_back(e.path().filename().string());

    QString program;
    QStringList args;
    if (::geteuid() != 0) {
        fs::permissions(prog, fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
        program = QString::fromStdString((prog / "qen").string());
        args << QString::fromStdString(rec);
    } else {
        // Root writes anywhere: a read-only bind mount in a namespace of its
        // own makes the folder read-only for it too.
        if (QProcess::execute("unshare", {"-rm", "true"}) != 0)
            GTEST_SKIP() << "running as root without mount namespaces";
        program = "unshare";
        args << "-rm"
             << "sh"
             << "-c"
             << "mount --bind -o ro \"$1\" \"$1\" && ! touch \"$1/probe\" 2>/dev/null && "
                "exec \"$1/qen\" \"$2\""
             << "sh" << QString::fromStdString(prog.string()) << QString::fromStdString(rec);
    }
    // At exit the program cannot save its settings there and says so in a
    // message box: it is ended once the recording is loaded.
    Program run(dir.path() / "home", runtime, program, args);
    const bool loaded = run.LoadedThenKilled(rec);
    fs::permissions(prog, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_TRUE(loaded) << run.Output();
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(prog))
        after.push_back(e.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "nothing was written into the program folder";
}
