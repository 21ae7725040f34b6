#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace qv::test {
namespace {

int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

TEST(ThreadPriorityTest, OnlyTheCallingThreadRunsLower)
{
    const int before = threadNice();
    int inside = before;
    std::thread worker([&] {
        EXPECT_TRUE(plat::lowerThreadPriority());
        inside = threadNice();
    });
    worker.join();
    EXPECT_EQ(inside, std::min(before + 2, 19));
    EXPECT_EQ(threadNice(), before);
}

} // namespace
} // namespace qv::test
