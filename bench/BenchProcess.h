#pragma once
// What the benchmarks that measure in fresh processes share: the benchmark
// run again with other arguments and what it prints, the memory and fresh
// pages of the process, its CPU time and a steady clock, the machine's load
// average, medians.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qen::bench
{

// Runs this program again with args and collects what it prints; false when
// it could not start or did not end with status 0.
inline bool RunSelf(const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words = args;
    std::vector<char*> argv = {self.data()};
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[256];
    ssize_t n = 0;
    while (rc == 0 && (n = read(fds[0], buf, sizeof buf)) > 0)
        output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    if (rc == 0)
        waitpid(pid, &status, 0);
    return rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A field of /proc/self/status in kB ("VmHWM:", "VmRSS:").
inline long StatusKb(const char* key)
{
    long kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0) {
                kb = std::strtol(line + n, nullptr, 10);
                break;
            }
        std::fclose(f);
    }
    return kb;
}

// Pages the process has touched for the first time: fresh memory.
inline long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// What a page of fresh memory costs the first time it is written, in
// microseconds: a fresh mapping written a page at a time. Virtual machines
// can make this a hundred times what it costs on the machine itself, and it
// varies with the load; every window that allocates pays it.
inline double FreshPageMicros()
{
    constexpr size_t Bytes = size_t{8} << 20;
    void* block = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return -1;
    madvise(block, Bytes, MADV_NOHUGEPAGE);
    auto* bytes = static_cast<volatile char*>(block);
    const long page = sysconf(_SC_PAGESIZE);
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (size_t at = 0; at < Bytes; at += size_t(page))
        bytes[at] = 1;
    clock_gettime(CLOCK_MONOTONIC, &b);
    munmap(block, Bytes);
    const double us = double(b.tv_sec - a.tv_sec) * 1e6 + double(b.tv_nsec - a.tv_nsec) / 1e3;
    return us / double(Bytes / size_t(page));
}

// The CPU time of the process so far, in milliseconds.
inline double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A steady clock's time, in milliseconds.
inline double WallMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The machine's load average over the last minute.
inline double LoadAverage()
{
    double avg[1] = {0};
    return getloadavg(avg, 1) == 1 ? avg[0] : -1;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

} // namespace qen::bench
