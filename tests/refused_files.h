#pragma once

// Files a reader must refuse rather than block on or read without end: a pipe, a link to
// /dev/zero, a folder and a sparse file far larger than any file of ours. Each is named with
// the words its refusal says.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

struct SpecialFile {
    std::string kind;
    std::filesystem::path path;
    std::string refusal; // words of the reader's sentence
};

// Made in the folder under the given name (one folder a kind, so each reader can name its
// own file); the huge file is sparse, taking no room on disk.
inline std::vector<SpecialFile> makeSpecialFiles(const std::filesystem::path& folder, const std::string& name)
{
    std::vector<SpecialFile> files;
    const auto place = [&](const std::string& kind) {
        const std::filesystem::path path = folder / kind / name;
        std::filesystem::create_directories(path.parent_path());
        return path;
    };
    const std::filesystem::path fifo = place("fifo");
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    files.push_back({"fifo", fifo, "is not a regular file"});
    const std::filesystem::path zero = place("zero");
    std::filesystem::create_symlink("/dev/zero", zero);
    files.push_back({"link to /dev/zero", zero, "is not a regular file"});
    const std::filesystem::path inner = place("folder");
    std::filesystem::create_directories(inner);
    files.push_back({"folder", inner, "is a folder, not a file"});
    const std::filesystem::path huge = place("huge");
    const int descriptor = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(::ftruncate(descriptor, off_t(64) << 30), 0);
    ::close(descriptor);
    files.push_back({"huge", huge, "is larger than"});
    return files;
}

// Runs the step, failing the test (and ending the program, since the step cannot be
// stopped) when it has not returned within a few seconds.
inline void withinSeconds(const std::string& what, const std::function<void()>& step)
{
    std::packaged_task<void()> task(step);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return: it blocks on the file";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    worker.join();
}

} // namespace qv::test
