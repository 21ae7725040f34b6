#pragma once

// Whether the title's current world can carry the advanced mode: its stage folder is one the
// profile opens the mode in and holds an environment and a sky. When it cannot, the advanced
// mode is held back as the modern one until the title comes to a world that can.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {

class HostSetup;
struct HostProfile;

class AdvancedStageState {
public:
    struct WorldEntry {
        bool decided = false;
        bool hasWorld = false;
        bool tried = false;
        uint64_t retryFrame = 0;
    };

    // Given a folder, sets whether it has an advanced world; false when it cannot be read.
    std::function<bool(const std::string& folder, bool* hasWorld)> probe;
    const HostProfile* profileStages = nullptr;
    int32_t lastVerdict = 0;   // +1 the last folder carries the advanced mode, -1 it does not
    std::string lastReason;
    std::map<std::string, WorldEntry> worlds;
    uint64_t retryFrame = 0;   // a failed re-read of the settings is not tried before it
    bool failedBefore = false;

    // -1 or +1 for the folder, with the sentence why.
    int32_t check(const std::string& folder, uint64_t frame, std::string& reason);
    bool hasAdvancedWorld(const std::string& folder, uint64_t frame);
    // 0 nothing to do, 1 the settings were read again, 2 the re-read failed.
    int decide(uint64_t frame, int32_t verdict, const std::string& reason, HostSetup& host, std::string& message,
               bool& firstFailure);
};

// The last component of a path, trailing separators ignored.
std::string folderName(const std::string& path);
// A stage folder path in a form two spellings of the same folder share.
std::string stageFolderKey(const std::string& path);

} // namespace qv
