#include "platform/process_memory.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

// The arenas the allocator has made so far, from its own report.
int ArenasInUse() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    if (!report) return -1;
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, size);
    std::free(text);
    int arenas = 0;
    for (size_t at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1)) ++arenas;
    return arenas;
}

}  // namespace

// Each new thread that allocates would get an arena of its own; after the set-up the threads of
// the program share the few the limit allows. (Each test runs in a process of its own, so no
// thread made an arena before the set-up.)
TEST(ProcessMemory, ThreadsShareTheLimitedArenas) {
    if (std::getenv("MALLOC_ARENA_MAX") || std::getenv("GLIBC_TUNABLES"))
        GTEST_SKIP() << "the environment sets the allocator's own limits";
    ASSERT_TRUE(SetUpProcessMemory());
    // The threads all live until each has allocated (an ended thread's arena goes to the next).
    std::vector<std::thread> threads;
    std::vector<void*> blocks(8, nullptr);
    std::mutex mutex;
    std::condition_variable allocated;
    size_t count = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
        threads.emplace_back([&, i] {
            void* block = std::malloc(64 * 1024);
            std::unique_lock<std::mutex> guard(mutex);
            blocks[i] = block;
            ++count;
            allocated.notify_all();
            allocated.wait(guard, [&] { return count == blocks.size(); });
        });
    for (std::thread& t : threads) t.join();
    for (void* block : blocks) EXPECT_NE(block, nullptr);
    EXPECT_LE(ArenasInUse(), kProcessMemoryArenas);
    for (void* block : blocks) std::free(block);
}

// A limit the user set in the environment stays theirs.
TEST(ProcessMemory, TheUsersOwnLimitStays) {
    setenv("MALLOC_ARENA_MAX", "4", 1);
    EXPECT_FALSE(SetUpProcessMemory());
    unsetenv("MALLOC_ARENA_MAX");
    setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=3", 1);
    EXPECT_FALSE(SetUpProcessMemory());
    unsetenv("GLIBC_TUNABLES");
}
