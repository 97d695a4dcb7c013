// A save that judges a large group, against an independent floor.
//
// A user's save of a file whose owner and group it cannot keep reads the
// user database to judge who may read and write the file before and after.
// The database here is made for the run, in a private view of /etc/passwd
// and /etc/group (a mount namespace of this process, so root only): 2,000
// users, each with a group of their own and listed in the group "share".
// The file is a member's, of "share", mode 0666; the saver is in no group
// of the file, so the save judges the owner and all 2,000 members, none of
// whose access changes, and goes through.
//
// The floor is one plain pass over both files through getpwent and getgrent,
// written here and calling none of the program's code: no judge of every
// member can read less. Each run is a fresh process, forked and turned into
// the saver, that times one save (or one floor pass) and nothing else; save
// and floor take turns. Figures are medians, wall time with CPU time
// beside, and the machine's load average. Goal: the save within 0.1 s.
//
//   save_judging_bench [RUNS]   (default 15 of each)
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>

#include "BenchProcess.h"
#include "base/FileIO.h"

namespace
{

namespace fs = std::filesystem;
namespace bench = qen::bench;

constexpr int Members = 2000;
constexpr uid_t FirstMember = 20001;
constexpr gid_t Share = 30000;
constexpr uid_t Saver = 29999;

// The database's two files in folder, as a site with per-user groups has.
void WriteDatabase(const fs::path& folder)
{
    std::ofstream passwd(folder / "passwd"), group(folder / "group");
    passwd << "root:x:0:0:root:/root:/bin/sh\n";
    group << "root:x:0:\n";
    std::string share = "share:x:" + std::to_string(Share) + ":";
    for (int i = 0; i < Members; ++i) {
        const std::string name = "member" + std::to_string(i);
        const unsigned id = FirstMember + unsigned(i);
        passwd << name << ":x:" << id << ":" << id << "::/nonexistent:/usr/sbin/nologin\n";
        group << name << ":x:" << id << ":\n";
        share += (i ? "," : "") + name;
    }
    passwd << "saver:x:" << Saver << ":" << Saver << "::/nonexistent:/usr/sbin/nologin\n";
    group << "saver:x:" << Saver << ":\n" << share << "\n";
}

// Puts the made files over the system's for this process and its children.
bool UseDatabase(const fs::path& folder)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return false;
    for (const char* name : {"passwd", "group"})
        if (::mount((folder / name).c_str(), (fs::path("/etc") / name).c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            return false;
    return true;
}

struct Run {
    double wall = 0, cpu = 0;
};

// Runs what in a fresh process that has become the saver, and times it;
// what returns false where its work failed.
Run AsSaver(const std::function<bool()>& what)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const gid_t group = Saver;
        if (::setgroups(1, &group) != 0 || ::setgid(Saver) != 0 || ::setuid(Saver) != 0)
            ::_exit(2);
        // As a process the user started: its own /proc entries are its own.
        ::prctl(PR_SET_DUMPABLE, 1);
        const double c0 = bench::CpuMs(), w0 = bench::WallMs();
        const bool ok = what();
        const Run r{bench::WallMs() - w0, bench::CpuMs() - c0};
        if (!ok || ::write(fds[1], &r, sizeof r) != ssize_t(sizeof r))
            ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    Run r{};
    const bool got = ::read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a run failed (status %d)\n", status);
        std::exit(1);
    }
    return r;
}

// The floor: every user and every group's members, read once.
bool FloorPass()
{
    size_t seen = 0;
    ::setpwent();
    while (::getpwent())
        ++seen;
    ::endpwent();
    ::setgrent();
    while (const struct group* gr = ::getgrent())
        for (char** m = gr->gr_mem; *m; ++m)
            ++seen;
    ::endgrent();
    return seen >= 2 * size_t(Members);
}

void Print(const char* what, const std::vector<Run>& runs)
{
    std::vector<double> wall, cpu;
    for (const Run& r : runs) {
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
    }
    std::printf("  %-44s %8.2f ms wall (%8.2f CPU)\n", what, bench::Median(wall),
                bench::Median(cpu));
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    if (::geteuid() != 0) {
        std::fprintf(stderr, "save_judging_bench lays out its own user database: run it as root\n");
        return 1;
    }
    const fs::path dir =
        fs::temp_directory_path() / ("qen-judging-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteDatabase(dir);
    if (!UseDatabase(dir)) {
        std::perror("a private view of the user database");
        fs::remove_all(dir);
        return 1;
    }
    ::chmod(dir.c_str(), 0777);
    const std::string file = (dir / "results.txt").string();
    std::vector<Run> saves, floors;
    std::vector<double> loadAvg;
    for (int i = 0; i < runs; ++i) {
        // A member's file of share, again before each save: saved, it is the saver's.
        std::ofstream(file) << "old\r\n";
        ::chown(file.c_str(), FirstMember, Share);
        ::chmod(file.c_str(), 0666);
        const auto save = [&] {
            const qen::FileStatus st = qen::WriteFileAtomic(file, "new\r\n");
            if (!st.ok)
                std::fprintf(stderr, "%s\n", st.message.c_str());
            return st.ok;
        };
        if (i % 2 == 0) {
            saves.push_back(AsSaver(save));
            floors.push_back(AsSaver(FloorPass));
        } else {
            floors.push_back(AsSaver(FloorPass));
            saves.push_back(AsSaver(save));
        }
        struct stat st {
        };
        if (::stat(file.c_str(), &st) != 0 || st.st_uid != Saver) {
            std::fprintf(stderr, "the save did not go through as the saver\n");
            return 1;
        }
        loadAvg.push_back(bench::LoadAverage());
    }
    std::vector<double> saveWall;
    for (const Run& r : saves)
        saveWall.push_back(r.wall);
    const double median = bench::Median(saveWall);
    std::printf("Judging a save against a group of %d members (%d runs each, fresh processes):\n",
                Members, runs);
    Print("save (owner and group not kept)", saves);
    Print("floor: one getpwent and getgrent pass", floors);
    std::vector<double> ratio;
    for (size_t i = 0; i < saves.size(); ++i)
        ratio.push_back(saves[i].wall / floors[i].wall);
    std::printf("  save / floor %.2f   goal: save <= 100 ms wall, %s   load average %5.2f\n",
                bench::Median(ratio), median <= 100 ? "met" : "not met", bench::Median(loadAvg));
    fs::remove_all(dir);
    return median <= 100 ? 0 : 1;
}
