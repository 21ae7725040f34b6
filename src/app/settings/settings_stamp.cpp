#include "app/settings/settings_stamp.h"

#include "app/settings/build_id.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_text.h"
#include "base/ascii_case.h"
#include "platform/os.h"

#include <algorithm>

namespace qv {

bool SettingsStamp::isDated() const
{
    static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd UTC";
    if (date.size() != pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const bool digit = date[i] >= '0' && date[i] <= '9';
        if (pattern[i] == 'd' ? !digit : date[i] != pattern[i])
            return false;
    }
    return true;
}

SettingsStamp readSettingsStamp(const std::filesystem::path& file)
{
    SettingsStamp stamp;
    std::string bytes;
    std::string ignored;
    if (!plat::readWholeFile(file, settingsFileCap, bytes, ignored))
        return stamp;
    const SettingsText text(std::move(bytes));
    text.get(setting::build.name, &stamp.build);
    text.get(setting::buildDate.name, &stamp.date);
    return stamp;
}

std::string stampedText(const std::string& text)
{
    SettingsText settings(text);
    settings.set(setting::build.name, buildId());
    settings.set(setting::buildDate.name, buildDate());
    return settings.text;
}

std::string stampBuild(const std::string& filePath)
{
    const std::filesystem::path file(filePath);
    std::string text;
    std::string why;
    if (!plat::readWholeFile(file, settingsFileCap, text, why))
        return "cannot read " + filePath + " to write this build's name into it";
    const std::string stamped = stampedText(text);
    if (stamped == text)
        return {};
    // Written whole under a temporary name and moved over, so that a failed write leaves
    // the file as it was made.
    if (!plat::writeFileAtomic(file, stamped, why))
        return "cannot write this build's name into " + filePath;
    return {};
}

std::vector<std::filesystem::path> listSettingsFiles(const std::filesystem::path& folder)
{
    std::vector<plat::FolderEntry> entries;
    std::string reason;
    std::vector<std::filesystem::path> files;
    if (!plat::listFolder(folder, entries, reason))
        return files;
    for (const plat::FolderEntry& entry : entries) {
        const std::string name = toLower(entry.name);
        const bool named = name == "settings.ini" ||
                           (name.starts_with("settings.") && name.ends_with(".ini") && name.size() >= 14);
        std::error_code error;
        if (named && std::filesystem::is_regular_file(folder / entry.name, error))
            files.push_back(folder / entry.name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::filesystem::path backupFolder(const std::filesystem::path& folder)
{
    return folder / "backup";
}

std::filesystem::path freePath(const std::filesystem::path& folder, const std::string& name)
{
    std::filesystem::path candidate = folder / name;
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::string extension = std::filesystem::path(name).extension().string();
    for (int number = 2;; ++number) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error))
            return candidate;
        candidate = folder / (stem + "_" + std::to_string(number) + extension);
    }
}

} // namespace qv
