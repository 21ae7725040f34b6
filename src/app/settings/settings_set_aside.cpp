// Setting aside the settings files an earlier build left in the user folder, so that the
// store makes them again with this build's defaults and stamp.

#include "app/settings/build_id.h"
#include "app/settings/settings_files.h"
#include "app/settings/settings_stamp.h"
#include "platform/os.h"

#include <algorithm>

namespace qv {

namespace {

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string backupName(const SettingsStamp& stamp, bool unversioned)
{
    if (unversioned)
        return "unversioned";
    std::string build;
    for (char c : stamp.build)
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && build.size() < 16)
            build += c;
    return stamp.date.substr(0, 10) + "_" + (build.empty() ? "unnamed" : build);
}

// The folders of `path` up to `root` that do not exist yet, innermost first.
std::vector<std::filesystem::path> missingFolders(const std::filesystem::path& path, const std::filesystem::path& root)
{
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path at = path; at != root && at.has_relative_path(); at = at.parent_path()) {
        std::error_code error;
        if (std::filesystem::exists(at, error) || error)
            break;
        missing.push_back(at);
    }
    return missing;
}

} // namespace

std::string setAsideOlderSettings(const std::filesystem::path& folder)
{
    const std::string thisDate = buildDate();
    if (folder.empty() || thisDate.empty())
        return {};
    const std::vector<std::filesystem::path> files = listSettingsFiles(folder);
    if (files.empty())
        return {};

    SettingsStamp deciding;
    bool unversioned = false;
    const std::filesystem::path mainFile = folder / "settings.ini";
    if (std::find(files.begin(), files.end(), mainFile) != files.end()) {
        deciding = readSettingsStamp(mainFile);
        unversioned = !deciding.isDated();
    } else {
        bool found = false;
        for (const std::filesystem::path& file : files) {
            const SettingsStamp stamp = readSettingsStamp(file);
            if (!stamp.isDated()) {
                unversioned = true;
                break;
            }
            if (!found || stamp.date < deciding.date)
                deciding = stamp;
            found = true;
        }
    }
    if (!unversioned && deciding.date >= thisDate)
        return {};

    const std::string description = unversioned ? std::string("a build that named none of its own")
                                                : "build " + deciding.build + " of " + deciding.date;
    const std::string olderThanThis = "the settings are from " + description + ", older than this one, but ";
    const std::filesystem::path backup = freePath(backupFolder(folder), backupName(deciding, unversioned));

    // Only folders this run makes are removed again when the copying fails: an earlier
    // backup is never touched.
    const std::vector<std::filesystem::path> madeFolders = missingFolders(backup, folder);
    std::error_code error;
    std::filesystem::create_directories(backup, error);
    if (error)
        return olderThanThis + backup.string() + " cannot be made (" + error.message() + "), so they stay in use";

    std::vector<std::filesystem::path> copies;
    for (const std::filesystem::path& file : files) {
        std::string reason;
        const std::filesystem::path copy = backup / file.filename();
        if (plat::copyFileNoOverwrite(file, copy, settingsFileCap, reason)) {
            copies.push_back(copy);
            continue;
        }
        for (const std::filesystem::path& made : copies)
            std::filesystem::remove(made, error);
        for (const std::filesystem::path& made : madeFolders)
            std::filesystem::remove(made, error);
        return olderThanThis + file.filename().string() + " cannot be copied into " + backup.string() + " (" + reason +
               "), so they stay in use";
    }

    std::vector<std::string> moved;
    std::vector<std::string> kept;
    for (const std::filesystem::path& file : files) {
        std::error_code removeError;
        std::filesystem::remove(file, removeError);
        (removeError ? kept : moved).push_back(file.filename().string());
    }
    std::string note = "the settings were from " + description + ", older than this one (" + buildId() + " of " +
                       thisDate + "): " + joined(moved) + " moved to " + backup.string() +
                       ", and the settings are made again";
    if (!kept.empty())
        note += "; " + joined(kept) + " cannot be removed, and a copy of it is there too";
    return note;
}

} // namespace qv
