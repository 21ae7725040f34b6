#include "app/settings/user_folder.h"

#include "app/settings/settings_stamp.h"
#include "platform/os.h"

namespace qv {

std::filesystem::path documentsFolder()
{
    std::filesystem::path root;
    std::string reason;
    if (!plat::userFolderRoot(root, reason))
        return {};
    return root;
}

UserFolder findUserFolder(const std::string& option, const std::filesystem::path& workingDirectory)
{
    UserFolder answer;
    std::filesystem::path folder;
    if (!option.empty()) {
        folder = std::filesystem::path(option);
        if (folder.is_relative())
            folder = workingDirectory / folder;
    } else {
        const std::filesystem::path documents = documentsFolder();
        if (documents.empty()) {
            answer.why = "Windows did not say where Documents is";
            return answer;
        }
        folder = documents / "Q9Q";
    }
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        answer.path = folder;
        return answer;
    }
    std::filesystem::create_directories(folder, error);
    std::error_code lookError;
    if (std::filesystem::is_directory(folder, lookError)) {
        answer.path = folder;
        answer.made = true;
        return answer;
    }
    answer.why = "cannot make " + folder.string();
    if (error)
        answer.why += " (" + error.message() + ")";
    return answer;
}

std::string findConfigFolder(const std::filesystem::path& start)
{
    if (start.empty())
        return {};
    const std::filesystem::path config = start / "config";
    std::error_code error;
    return std::filesystem::is_directory(config, error) ? config.string() : std::string();
}

std::string narrowText(const wchar_t* text)
{
    std::string narrow;
    for (; text && *text; ++text)
        narrow += char(*text & 0xFF);
    return narrow;
}

void findUserFiles(UserFiles& files, const std::filesystem::path& workingDirectory, std::string& log)
{
    const bool settingsGiven = !files.settingsPath.empty();
    if (settingsGiven && files.memcardGiven)
        return;
    const UserFolder folder = findUserFolder(files.userDirOption, workingDirectory);
    if (folder.path.empty()) {
        log += "user files: " + folder.why + "; the working directory's are used\n";
        return;
    }
    if (!settingsGiven) {
        files.settingsPath = (folder.path / "settings.ini").string();
        std::error_code error;
        files.configFolder = findConfigFolder(std::filesystem::absolute(workingDirectory, error));
        files.settingsInUserFolder = true;
    }
    if (!files.memcardGiven)
        files.memcardFolder = folder.path;

    // Writes cut short by a kill leave their temporaries; nothing else removes them.
    const uint32_t stale = plat::removeStaleTemporaries(folder.path) +
                           plat::removeStaleTemporaries(backupFolder(folder.path));
    log += "user files: " + folder.path.string() + (folder.made ? " (made)" : "");
    if (stale > 0)
        log += "; " + std::to_string(stale) + " temporary files of unfinished writes removed";
    if (!settingsGiven) {
        if (!files.configFolder.empty())
            log += "; a missing settings file is copied from " + files.configFolder;
        else
            log += "; no config folder here, so a missing settings file is made from the code";
    }
    log += "\n";
    if (!settingsGiven) {
        const std::string note = setAsideOlderSettings(folder.path);
        if (!note.empty())
            log += "user files: " + note + "\n";
    }
}

} // namespace qv
