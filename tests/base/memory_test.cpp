// ctest-labels: lean foundation noqt
// The heap in huge pages: the program starts again once with the C
// library's huge-page setting added to the user's tunables, never more than
// once, leaves a setting the user chose alone and gives what it starts in
// turn the user's environment back.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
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

// A paint buffer's block: whole huge pages from the system where it gives
// them, a small tail where that is less than half a huge page, and back to
// the system the moment the block goes.
TEST(PageBlock, LargeBlocksTakeWholeHugePagesAndGoBackAtOnce)
{
    constexpr size_t MB = size_t(1) << 20;
    {
        qen::PageBlock small(64 * 1024);
        std::memset(small.Data(), 1, small.Size());
    }
#if defined(QEN_OWN_MALLOC)
    GTEST_SKIP() << "under a sanitizer every block is the heap's, for it to watch";
#endif
    if (!SystemGivesHugePages())
        GTEST_SKIP() << "the system gives no transparent huge pages";
    struct Case {
        size_t bytes, mapped;
    };
    for (const Case c :
         {Case{3 * MB + 5, 4 * MB}, Case{2 * MB + MB / 2, 2 * MB + MB / 2}, Case{MB, 2 * MB}}) {
        SCOPED_TRACE(c.bytes);
        const void* at = nullptr;
        {
            qen::PageBlock block(c.bytes);
            qen::PageBlock moved = std::move(block);
            at = moved.Data();
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(moved.Size(), c.bytes);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % (2 * MB), 0u);
            std::memset(moved.Data(), 0x5a, moved.Size());
            const auto [size, huge] = MappingAt(at);
            EXPECT_GE(size, c.mapped); // it may have merged with a neighbour
            EXPECT_TRUE(huge);
        }
        EXPECT_EQ(MappingAt(at).first, 0u) << "still mapped after the block went";
    }
}

} // namespace
