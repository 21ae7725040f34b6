#pragma once
// A fake of Streamline's interposer for the link's tests: its entry points and feature
// functions answer from the results a test sets and record what they were handed. It is
// put beside the program through the fake operating system, with a signature check that
// passes. One fake is current at a time, since the interposer's calls carry no user data.

#include "platform/fake_os.h"
#include "platform/streamline.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

struct FakeTag {
    uint32_t type = 0;
    void* native = nullptr;
    plat::sl::Extent extent;
};

struct FakeInterposer {
    // Results by call name ("slInit", "slSetTagForFrame", "slDLSSSetOptions", ...); 0 unless set.
    std::map<std::string, plat::sl::Result> results;
    // Feature support by feature number; supported unless set.
    std::map<uint32_t, plat::sl::Result> support;
    // Entry points and feature functions left out; "upgradeDevice" and "upgradeFactory" make
    // slUpgradeInterface hand back none for the device or for anything else.
    std::set<std::string> missing;
    // slUpgradeInterface hands back an object of its own for anything but the device, as a
    // layer wrapping it would, which answers only as IUnknown.
    bool wrapsTheFactory = false;
    bool lowLatency = true;
    plat::sl::ReflexState reflex;

    // What was handed over.
    std::vector<std::string> calls;
    std::vector<uint32_t> initFeatures;
    std::wstring pluginPath;
    std::string engineVersion;
    std::string projectId;
    uint64_t sdkVersion = 0;
    std::vector<std::vector<FakeTag>> tagSets;
    std::vector<uint32_t> evaluated;
    plat::sl::DlssOptions dlssOptions;
    plat::sl::RayReconstructionOptions rrOptions;
    plat::sl::Constants constants;
    std::vector<uint32_t> markers;
    std::vector<uint32_t> reflexModes;
    std::vector<uint32_t> frameIndices;
    uint64_t memory = 3 * 1048576;

    FakeInterposer();
    ~FakeInterposer();
    FakeInterposer(const FakeInterposer&) = delete;
    FakeInterposer& operator=(const FakeInterposer&) = delete;

    // Puts the interposer file beside the fake program and offers its entry points.
    void installInto(plat::FakeOs& os, const std::filesystem::path& programFolder);
    plat::sl::Result result(const char* name);
};

// A signature check that passes every file.
plat::sl::Signature trustEveryFile(const std::filesystem::path&);

} // namespace qv::test
