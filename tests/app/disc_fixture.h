#pragma once

// Discs for the disc search and the disc change: raw images made by tools/make_disc.py
// from a few files, a test title module that claims the serials TEST-00001 and
// TEST-00002, and a lifted program for TEST-00001 whose boot file is goodExe().

#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "core/title_module.h"
#include "core/title_modules.h"
#include "temp_folder.h"

namespace qv::test {

inline std::string goodExe()
{
    return "PS-X EXE lifted code of the test title";
}

inline std::string systemCnf(const std::string& bootFile)
{
    return "BOOT = cdrom:\\" + bootFile + ";1\r\nTCB = 4\r\n";
}

// A disc that boots exe as bootFile (TEST_000.01 gives TEST-00001), with its release
// in RELEASE.TXT when one is given.
inline std::map<std::string, std::string> titleDisc(const std::string& bootFile, const std::string& exe,
                                                    const std::string& release = "")
{
    std::map<std::string, std::string> files{{"SYSTEM.CNF", systemCnf(bootFile)}, {bootFile, exe}};
    if (!release.empty())
        files["RELEASE.TXT"] = release;
    return files;
}

// Writes the files into a folder of their own, makes the disc at base (relative to the
// temporary folder) and gives the base's full path (base + ".cue", ".bin").
inline std::string makeTestDisc(const TempFolder& temp, const std::string& base,
                                const std::map<std::string, std::string>& files, const std::string& options = "")
{
    const std::string source = ".sources/" + base;
    for (const auto& [name, bytes] : files)
        temp.write(source + "/" + name, bytes);
    std::filesystem::create_directories(temp.root() / source);
    const std::string out = temp.path(base);
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    const std::string command = std::string("python3 '") + QV_SOURCE_DIR + "/tools/make_disc.py' " + options + " '" +
                                temp.path(source) + "' '" + out + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

class TestTitleModule : public TitleModule {
public:
    const char* titleName() const override { return "Test Rally"; }
    bool claimsDisc(const std::string& serial) const override
    {
        return serial == "TEST-00001" || serial == "TEST-00002";
    }
    std::string releaseName(const std::string&, const DiscFileReader& readFile, std::string& note) override
    {
        std::vector<uint8_t> bytes;
        if (!readFile("RELEASE.TXT", bytes))
            return {};
        const std::string release(bytes.begin(), bytes.end());
        note = "the " + release + " release";
        return release;
    }
};

// Registers the lift in the runtime, and adds the test title module to the titles.
inline TitleModule* registerTestTitle(rec::Runtime& runtime, TitleModules& titles)
{
    static TestTitleModule module;
    static const char* const serials[] = {"TEST-00001"};
    static const rec::LiftedExecutable executable = [] {
        uint32_t hash = 0x811C9DC5;
        for (char c : goodExe())
            hash = (hash ^ uint8_t(c)) * 0x01000193;
        return rec::LiftedExecutable{"TEST_000.01", 0x80010000, 0x80010000, uint32_t(goodExe().size()), hash, 1};
    }();
    static const rec::LiftedProgram program = [] {
        rec::LiftedProgram p{};
        p.name = "test title";
        p.serials = serials;
        p.serialCount = 1;
        p.executables = &executable;
        p.executableCount = 1;
        return p;
    }();
    titles.add(module);
    runtime.registerProgram(&program);
    return &module;
}

// Makes a folder the current one for the scope.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path before;
};

} // namespace qv::test
