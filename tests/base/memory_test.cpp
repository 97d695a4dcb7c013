// ctest-labels: lean foundation noqt
// The heap in huge pages: the program starts again once with the C
// library's huge-page setting added to the user's tunables, never more than
// once, leaves a setting the user chose alone and gives what it starts in
// turn the user's environment back.
#include <sys/mman.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Memory.h"
#include "support/TestEnv.h"

extern char** environ;

namespace
{

constexpr const char* LogVariable = "QEN_TEST_START_LOG";

// A heap mapping that takes transparent huge pages.
bool HeapTakesHugePages()
{
    std::ifstream smaps("/proc/self/smaps");
    bool heap = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::string first = line.substr(0, line.find(' '));
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos)
            heap = line.find("[heap]") != std::string::npos; // a mapping's first line
        else if (heap && line.rfind("THPeligible:", 0) == 0 && line.find('1') != std::string::npos)
            return true;
    }
    return false;
}

// The program's part, run when the test starts this binary: as main() does,
// the first thing is UseHugePagesForHeap. Each start writes what the C
// library found in GLIBC_TUNABLES; the start that goes on writes what is left
// for what it starts, and whether its heap, grown by some megabytes of small
// blocks, takes huge pages.
const bool childRun = [] {
    const char* log = std::getenv(LogVariable);
    if (!log)
        return false;
    auto write = [log](const std::string& line) {
        std::ofstream(log, std::ios::app) << line << '\n';
    };
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    write(std::string("start ") + (tunables ? tunables : "(unset)"));
    qen::UseHugePagesForHeap();
    tunables = std::getenv("GLIBC_TUNABLES");
    write(std::string("left ") + (tunables ? tunables : "(unset)"));
    std::vector<void*> blocks;
    for (int i = 0; i < 128; ++i) {
        blocks.push_back(std::malloc(64 * 1024));
        std::memset(blocks.back(), 1, 64 * 1024);
    }
    write(HeapTakesHugePages() ? "heap huge" : "heap small");
    for (void* b : blocks)
        std::free(b);
    std::fflush(nullptr);
    _exit(0);
}();

bool SystemGivesHugePages()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(in, mode);
    return mode.find("[always]") != std::string::npos ||
           mode.find("[madvise]") != std::string::npos;
}

// This binary started with GLIBC_TUNABLES set to tunables (null: unset); the
// lines its starts wrote.
std::vector<std::string> RunProgram(const char* tunables)
{
    const qen::test::TempDir dir;
    const std::filesystem::path log = dir.path() / "log.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0 &&
            std::strncmp(*e, "QEN_HEAP_RESTART=", 17) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(LogVariable) + "=" + log.string());
    if (tunables)
        env.push_back(std::string("GLIBC_TUNABLES=") + tunables);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HugePageHeap, TunablesGetTheSettingAddedOnceAfterTheUsers)
{
    const struct {
        const char* current;
        std::optional<std::string> expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.tcache_count=3", "glibc.malloc.tcache_count=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.tcache_count=3:glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.hugetlb=2:glibc.malloc.tcache_count=3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(unset)");
        EXPECT_EQ(qen::TunablesWithHugePages(c.current), c.expected);
    }
}

// The program as it starts: once again with the setting added to what the
// user set, its heap then in huge pages, and what it starts in turn sees
// the user's tunables; the user's own choice of the setting starts nothing
// again.
TEST(HugePageHeap, TheProgramStartsAgainOnceWithTheUsersTunablesKept)
{
#if defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "the sanitizer's allocator reads no tunables";
#endif
    if (!SystemGivesHugePages())
        GTEST_SKIP() << "the system gives no transparent huge pages";
    using Lines = std::vector<std::string>;
    EXPECT_EQ(RunProgram(nullptr), (Lines{"start (unset)", "start glibc.malloc.hugetlb=1",
                                          "left (unset)", "heap huge"}));
    EXPECT_EQ(RunProgram("glibc.malloc.tcache_count=3"),
              (Lines{"start glibc.malloc.tcache_count=3",
                     "start glibc.malloc.tcache_count=3:glibc.malloc.hugetlb=1",
                     "left glibc.malloc.tcache_count=3", "heap huge"}));
    // (With the system's huge pages for all memory, the heap takes them
    // anyway.)
    const Lines own = RunProgram("glibc.malloc.hugetlb=0");
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(Lines(own.begin(), own.begin() + 2),
              (Lines{"start glibc.malloc.hugetlb=0", "left glibc.malloc.hugetlb=0"}));
}

// The mapping that holds address p: its size in bytes and whether it takes
// transparent huge pages; size 0 when nothing is mapped there.
std::pair<size_t, bool> MappingAt(const void* p)
{
    const auto at = reinterpret_cast<uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    size_t size = 0;
    for (std::string line; std::getline(smaps, line);) {
        const std::string first = line.substr(0, line.find(' '));
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
            if (inside)
                break;
            const uintptr_t lo = std::stoull(first.substr(0, first.find('-')), nullptr, 16);
            const uintptr_t hi = std::stoull(first.substr(first.find('-') + 1), nullptr, 16);
            inside = lo <= at && at < hi;
            size = inside ? size_t(hi - lo) : 0;
        } else if (inside && line.rfind("THPeligible:", 0) == 0) {
            return {size, line.find('1') != std::string::npos};
        }
    }
    return {size, false};
}

// Bytes of [p, p + bytes) the system backs now.
size_t ResidentBytes(const void* p, size_t bytes)
{
    std::vector<unsigned char> pages((bytes + 4095) / 4096);
    if (mincore(const_cast<void*>(p), bytes, pages.data()) != 0)
        return 0;
    return size_t(
               std::count_if(pages.begin(), pages.end(), [](unsigned char c) { return c & 1; })) *
           4096;
}

// Large blocks: side by side in huge pages of a region of their own; a
// freed block's room taken again as it is, and once the program gives its
// free memory back, the huge pages no block lies in and the regions that
// hold none; smaller blocks from the heap.
TEST(LargeBlocks, ShareHugePagesAndGoBackOnceFreed)
{
    constexpr size_t MB = size_t(1) << 20, Block = MB / 2;
    {
        qen::PageBlock small(64 * 1024);
        std::memset(small.Data(), 1, small.Size());
        qen::LargeVector<double> few(100, 2.0);
        EXPECT_EQ(few[99], 2.0);
    }
#if defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "under a sanitizer every block is the heap's, for it to watch";
#endif
    if (!SystemGivesHugePages())
        GTEST_SKIP() << "the system gives no transparent huge pages";
    qen::ReturnFreeMemory(); // what earlier tests left
    // Five blocks: the first four fill the region's first huge page.
    std::vector<char*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(static_cast<char*>(qen::AllocateLarge(Block - 100 * i)));
        std::memset(blocks.back(), 0x40 + i, Block - 100 * i);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[0]) % (2 * MB), 0u);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(blocks[size_t(i)], blocks[0] + i * Block);
    const auto [size, huge] = MappingAt(blocks[0]);
    EXPECT_GE(size, 4 * MB);
    EXPECT_TRUE(huge);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(blocks[size_t(i)][Block - 100 * i - 1], char(0x40 + i));

    // A freed block's room is taken again, its page still there.
    qen::FreeLarge(blocks[1], Block - 100);
    blocks[1] = static_cast<char*>(qen::AllocateLarge(Block));
    EXPECT_EQ(blocks[1], blocks[0] + Block);
    EXPECT_EQ(blocks[2][0], char(0x42));

    // The first huge page empty: back to the system once the program gives
    // its free memory back; the region stays for the block still in it.
    for (int i = 0; i < 4; ++i)
        qen::FreeLarge(blocks[size_t(i)], i == 1 ? Block : Block - 100 * i);
    EXPECT_EQ(ResidentBytes(blocks[0], 2 * MB), 2 * MB);
    qen::ReturnFreeMemory();
    EXPECT_EQ(ResidentBytes(blocks[0], 2 * MB), 0u);
    EXPECT_EQ(MappingAt(blocks[0]).first, size);
    EXPECT_EQ(blocks[4][0], char(0x44));

    // A vector past the region's free room gets a region of its own.
    const void* at = nullptr;
    {
        const qen::LargeVector<double> big(7 * MB / sizeof(double), 1.5);
        at = big.data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % (2 * MB), 0u);
        EXPECT_TRUE(static_cast<const char*>(at) >= blocks[0] + 8 * MB ||
                    static_cast<const char*>(at) + 7 * MB <= blocks[0]);
        EXPECT_EQ(big.back(), 1.5);
    }
    const void* region = blocks[4];
    qen::FreeLarge(blocks[4], Block - 400);
    EXPECT_NE(MappingAt(region).first, 0u);
    qen::ReturnFreeMemory();
    EXPECT_EQ(MappingAt(at).first, 0u) << "still mapped after the vector went";
    EXPECT_EQ(MappingAt(region).first, 0u) << "still mapped after its last block went";
}

// Windows compute on more than one thread: blocks taken and given back side
// by side keep their contents.
TEST(LargeBlocks, ThreadsTakeAndGiveBackBlocksSideBySide)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int round = 0; round < 50; ++round) {
                std::vector<std::pair<unsigned char*, size_t>> held;
                for (int i = 0; i < 4; ++i) {
                    const size_t bytes =
                        qen::LargeBlockBytes + size_t((t * 7 + round + i) % 5) * 100000;
                    auto* p = static_cast<unsigned char*>(qen::AllocateLarge(bytes));
                    std::memset(p, t * 16 + i, bytes);
                    held.emplace_back(p, bytes);
                }
                for (int i = 0; i < 4; ++i) {
                    const auto [p, bytes] = held[size_t(i)];
                    if (p[0] != t * 16 + i || p[bytes / 2] != t * 16 + i ||
                        p[bytes - 1] != t * 16 + i)
                        ++wrong;
                    qen::FreeLarge(p, bytes);
                }
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
