#pragma once

// Where the user's settings and memory card live: "Q9Q" in the documents folder, or the
// folder "--user-dir" names; and the working directory's "config" folder of shipped settings.

#include <filesystem>
#include <string>

namespace qv {

struct UserFolder {
    std::filesystem::path path; // empty when there is no user folder
    bool made = false;
    std::string why; // when path is empty
};

// What the command line gave and what the search sets, as the host setup holds them.
struct UserFiles {
    std::string settingsPath;  // "--settings", else set here to the user folder's settings.ini
    std::string userDirOption; // "--user-dir"
    std::string configFolder;  // set here when the settings live in the user folder
    bool settingsInUserFolder = false;
    bool memcardGiven = false;           // "--memcard"
    std::filesystem::path memcardFolder; // empty: the working directory
};

std::filesystem::path documentsFolder();
// The folder "--user-dir" names (taken against the working directory), else Q9Q in the
// documents folder, made with its parents when missing.
UserFolder findUserFolder(const std::string& option, const std::filesystem::path& workingDirectory);
// start/config as text when that is a folder, else empty.
std::string findConfigFolder(const std::filesystem::path& start);
// The low byte of each character; for texts known to be plain ASCII.
std::string narrowText(const wchar_t* text);

// Finds or makes the user folder, points the settings file, the config folder and the
// memory card's folder at it, and sets aside settings an older build left there. The
// "user files: ..." lines for the log are appended to `log`.
void findUserFiles(UserFiles& files, const std::filesystem::path& workingDirectory, std::string& log);

} // namespace qv
