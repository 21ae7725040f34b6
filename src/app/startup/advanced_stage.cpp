#include "app/startup/advanced_stage.h"

#include "app/settings/mode_words.h"
#include "app/startup/host_profile.h"
#include "app/startup/host_setup.h"
#include "base/ascii_case.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <filesystem>

namespace qv {

namespace {

// Console frames between two tries of something that failed: about a second.
constexpr uint64_t retryFrames = 60;

// The folder read as the stage reader reads it, without its models: it carries an advanced
// world when it has both an environment and a sky record, and `why` says which it lacks.
// False, with the reader's reason, when it cannot be read.
bool probeStageFolder(const std::string& folder, bool* hasWorld, std::string* why)
{
    StageFrame frame;
    if (!StageFrame::readStageTxt(folder, frame, why, nullptr))
        return false;
    *hasWorld = frame.environment.present && frame.hasSky;
    // A stage.txt cut short before its sky lines still reads, as a folder with no sky.
    if (frame.environment.present && !frame.hasSky)
        *why = "its stage.txt holds no sky record";
    return true;
}

} // namespace

StageVerdict AdvancedStageState::check(const std::string& folder, uint64_t frame, std::string& reason)
{
    if (profileStages && profileStages->hasAdvancedStages) {
        const std::vector<std::string>& listed = profileStages->advancedStages;
        if (std::find(listed.begin(), listed.end(), folderName(folder)) == listed.end()) {
            reason = folder + " is not one the profile opens the advanced mode in (advanced_stages";
            for (const std::string& name : listed)
                reason += " " + name;
            reason += ")";
            return StageVerdict::refuses;
        }
    }
    const bool has = hasAdvancedWorld(folder, frame);
    const std::string& why = worlds[folder].why;
    reason = folder + (has ? " has an advanced world"
                           : " has no advanced world (" +
                                 (why.empty() ? std::string("no environment.txt, or it cannot be read") : why) + ")");
    return has ? StageVerdict::carries : StageVerdict::refuses;
}

bool AdvancedStageState::hasAdvancedWorld(const std::string& folder, uint64_t frame)
{
    WorldEntry& entry = worlds[folder];
    if (entry.decided || (entry.tried && frame < entry.retryFrame))
        return entry.hasWorld;
    entry.tried = true;
    bool answer = false;
    entry.why.clear();
    if (probe ? probe(folder, &answer) : probeStageFolder(folder, &answer, &entry.why)) {
        entry.decided = true;
        entry.hasWorld = answer;
        return answer;
    }
    entry.hasWorld = false;
    entry.retryFrame = frame + retryFrames;
    return false;
}

StageDecision AdvancedStageState::decide(uint64_t frame, StageVerdict verdict, const std::string& reason,
                                         HostSetup& host, std::string& message, bool& firstFailure)
{
    GraphicsSettings& settings = host.settings;
    if (verdict != StageVerdict::none && (verdict != lastVerdict || reason != lastReason)) {
        lastVerdict = verdict;
        lastReason = reason;
        if (verdict == StageVerdict::refuses) {
            settings.heldBackMode = normalizeModeWord("advanced");
            settings.heldBackDrawn = normalizeModeWord("modern");
            settings.heldBackReason = reason;
        } else {
            settings.heldBackMode.clear();
            settings.heldBackDrawn.clear();
            settings.heldBackReason.clear();
        }
        retryFrame = 0;
    }
    if (!settings.needsRereading()) {
        failedBefore = false;
        return StageDecision::nothing;
    }
    if (frame < retryFrame)
        return StageDecision::nothing;
    if (host.rereadSettings(message)) {
        retryFrame = 0;
        failedBefore = false;
        return StageDecision::reread;
    }
    firstFailure = !failedBefore;
    failedBefore = true;
    retryFrame = frame + retryFrames;
    return StageDecision::rereadFailed;
}

std::string folderName(const std::string& path)
{
    const size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos)
        return {};
    const std::string trimmed = path.substr(0, end + 1);
    const size_t slash = trimmed.find_last_of("/\\");
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string stageFolderKey(const std::string& path)
{
    if (path.empty())
        return {};
    // Either separator may come from a profile or a title module, so both are folded first.
    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    std::string key = toLower(std::filesystem::path(slashed).lexically_normal().generic_string());
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

} // namespace qv
