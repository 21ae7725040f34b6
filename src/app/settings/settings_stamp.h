#pragma once

// The build stamp of the settings files ("settings.build", "settings.build_date") and the
// setting aside of settings that an earlier build left in the user folder.

#include <filesystem>
#include <string>
#include <vector>

namespace qv {

struct SettingsStamp {
    std::string build;
    std::string date;

    // The date is "dddd-dd-dd dd:dd:dd UTC" with decimal digits, so that dates compare as texts.
    bool isDated() const;
};

SettingsStamp readSettingsStamp(const std::filesystem::path& file);

// The text with this build's name and time set in its settings section.
std::string stampedText(const std::string& text);

// Writes this build's stamp into a settings file the store has just made (its hook for the
// files it makes while the settings live in the user folder). The note is empty when the
// file was stamped or already carried this build's stamp, else it says what failed.
std::string stampBuild(const std::string& filePath);

// The regular files directly in the folder named settings.ini or settings.<something>.ini
// (in any case), sorted.
std::vector<std::filesystem::path> listSettingsFiles(const std::filesystem::path& folder);

std::filesystem::path backupFolder(const std::filesystem::path& folder);

// folder/name when nothing is there, else the first free of stem_2.ext, stem_3.ext, ...
std::filesystem::path freePath(const std::filesystem::path& folder, const std::string& name);

// Moves settings older than this build (or carrying no stamp) into the backup folder, so
// that they are made again; the note says what happened, empty when nothing was done.
std::string setAsideOlderSettings(const std::filesystem::path& folder);

} // namespace qv
