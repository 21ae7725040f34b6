#pragma once

// A fresh folder for one test, removed with everything in it at the end.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace qv::test {

class TempFolder {
public:
    // Named after the running test.
    TempFolder() : TempFolder(currentTestName()) {}
    // Named by the label, for folders made outside a test body or several in one test.
    explicit TempFolder(std::string label)
    {
        static std::atomic<int> counter{0};
        for (char& c : label)
            if (c == '/')
                c = '_';
        root_ = std::filesystem::temp_directory_path() /
                ("qv_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + label);
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string operator/(const std::string& name) const { return path(name); }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(root_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

private:
    static std::string currentTestName()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->test_suite_name()) + "." + info->name();
    }

    std::filesystem::path root_;
};

} // namespace qv::test
