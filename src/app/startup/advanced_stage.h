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

// What the last stage folder said of the advanced mode, as the signed number it stands for.
enum class StageVerdict : int32_t { none = 0, carries = 1, refuses = -1 };

// What AdvancedStageState::decide did with the settings.
enum class StageDecision { nothing, reread, rereadFailed };

class AdvancedStageState {
public:
    struct WorldEntry {
        bool decided = false;
        bool hasWorld = false;
        bool tried = false;
        uint64_t retryFrame = 0;
        std::string why; // why the folder's last read failed; empty when it read
    };

    // Given a folder, sets whether it has an advanced world; false when it cannot be read.
    // Unset, the folder's stage.txt and environment.txt are read.
    std::function<bool(const std::string& folder, bool* hasWorld)> probe;
    const HostProfile* profileStages = nullptr;
    StageVerdict lastVerdict = StageVerdict::none;
    std::string lastReason;
    std::map<std::string, WorldEntry> worlds;
    uint64_t retryFrame = 0; // a failed re-read of the settings is not tried before it
    bool failedBefore = false;

    // Whether the folder carries the advanced mode, with the sentence why.
    StageVerdict check(const std::string& folder, uint64_t frame, std::string& reason);
    bool hasAdvancedWorld(const std::string& folder, uint64_t frame);
    StageDecision decide(uint64_t frame, StageVerdict verdict, const std::string& reason, HostSetup& host,
                         std::string& message, bool& firstFailure);
};

// The last component of a path, trailing separators ignored.
std::string folderName(const std::string& path);
// A stage folder path in a form two spellings of the same folder share.
std::string stageFolderKey(const std::string& path);

} // namespace qv
