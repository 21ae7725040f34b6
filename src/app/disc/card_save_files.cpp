#include "app/disc/card_save_files.h"

#include <cstdint>
#include <set>
#include <system_error>

#include "app/settings/settings_stamp.h"
#include "core/title_module.h"
#include "core/title_modules.h"
#include "platform/log.h"
#include "platform/os.h"

namespace qv {

namespace {

constexpr size_t cardImageSize = 131072;
constexpr plat::FileCap cardFileCap{"a memory card file", cardImageSize};
constexpr size_t frameSize = 128;

std::string joined(const std::vector<std::string>& parts, const std::string& suffix)
{
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? " and " : "") + parts[i] + suffix;
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isRegularFile(const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// The records an earlier card serves: those played whose saves it holds, else those that
// name it as their earlier card.
std::vector<const CardRelease*> releasesServed(const std::vector<CardRelease>& releases, const std::string& earlier,
                                               const std::vector<std::string>& names, bool& savesFound)
{
    std::vector<const CardRelease*> served;
    for (const CardRelease& record : releases) {
        if (!record.played || record.cardFile == earlier)
            continue;
        for (const std::string& name : names)
            if (startsWith(name, record.savePrefix)) {
                served.push_back(&record);
                break;
            }
    }
    savesFound = !served.empty();
    if (savesFound)
        return served;
    for (const CardRelease& record : releases)
        if (record.earlierCardFile == earlier && record.cardFile != earlier)
            served.push_back(&record);
    return served;
}

std::string settleOne(const std::filesystem::path& userFolder, const std::string& earlierName,
                      const std::vector<const CardRelease*>& served, bool savesFound)
{
    const std::filesystem::path earlier = userFolder / earlierName;
    std::vector<std::string> names;
    for (const CardRelease* record : served)
        names.push_back(record->release);
    std::string line = earlierName + ", the card an earlier build kept, ";
    line += savesFound ? "holds " + joined(names, "'s") + " saves"
                       : "holds no save of a release this build plays, so it is " + joined(names, "'s");

    std::vector<std::string> copies;
    for (const CardRelease* record : served) {
        const std::filesystem::path target = userFolder / record->cardFile;
        std::error_code error;
        if (std::filesystem::exists(target, error) && !error)
            continue;
        std::string reason;
        if (!plat::copyFileNoOverwrite(earlier, target, cardFileCap, reason))
            return line + ", but it cannot be copied to " + record->cardFile + " (" + reason + "); it is left as it is";
        copies.push_back(record->cardFile);
    }

    if (copies.size() == served.size()) {
        line += ": now " + joined(copies, "");
        std::error_code error;
        if (!std::filesystem::remove(earlier, error) || error)
            line += "; " + earlierName + " cannot be removed, and the next start puts it aside";
        return line;
    }

    const std::filesystem::path backup = backupFolder(userFolder);
    std::error_code error;
    std::filesystem::create_directories(backup, error);
    std::string reason = error.message();
    const std::filesystem::path aside = freePath(backup, earlierName);
    const bool moved = !error && plat::moveFileReplace(earlier, aside, reason);
    if (!copies.empty())
        line += ": now " + joined(copies, "") + " as well";
    if (moved)
        line += std::string("; a card of ") + (copies.empty() ? "each" : "the rest") + " is there already, so " +
                earlierName + " is put aside as " + aside.string();
    else
        line += "; a card of each is there already, and " + earlierName + " cannot be put aside (" + reason + ")";
    return line;
}

} // namespace

std::vector<std::string> cardFileNames(const std::string& image)
{
    if (image.size() != cardImageSize || image.compare(0, 2, "MC") != 0)
        return {};
    std::vector<std::string> names;
    for (size_t frame = 1; frame <= 15; ++frame) {
        const size_t at = frame * frameSize;
        uint32_t state = 0;
        for (int i = 0; i < 4; ++i)
            state |= uint32_t(uint8_t(image[at + i])) << (8 * i);
        if (state != 0x51)
            continue;
        const std::string field = image.substr(at + 10, 21);
        names.push_back(field.substr(0, field.find('\0')));
    }
    return names;
}

std::vector<std::string> namesOnCardFile(const std::filesystem::path& file)
{
    std::string bytes;
    std::string ignored;
    if (!plat::readWholeFile(file, cardFileCap, bytes, ignored))
        return {};
    return cardFileNames(bytes);
}

std::string cardFileName(const std::vector<CardRelease>& releases, const std::string& release,
                         const std::string& serial)
{
    for (const CardRelease& record : releases)
        if (record.release == release)
            return record.cardFile;
    std::string kept;
    for (char c : serial)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            kept += c;
    return kept.empty() ? "save.bin" : "save_" + kept + ".bin";
}

std::vector<std::string> settleEarlierCards(const std::filesystem::path& userFolder,
                                            const std::vector<CardRelease>& releases, const CardNamesReader& readNames)
{
    std::vector<std::string> lines;
    std::set<std::string> handled;
    for (const CardRelease& record : releases) {
        const std::string& earlierName = record.earlierCardFile;
        if (earlierName.empty() || !handled.insert(earlierName).second)
            continue;
        const std::filesystem::path earlier = userFolder / earlierName;
        if (!isRegularFile(earlier))
            continue;
        bool savesFound = false;
        const std::vector<const CardRelease*> served = releasesServed(releases, earlierName, readNames(earlier),
                                                                      savesFound);
        if (!served.empty())
            lines.push_back(settleOne(userFolder, earlierName, served, savesFound));
    }
    return lines;
}

void chooseCardFile(bool given, const std::filesystem::path& memcardFolder, const TitleModules& titles,
                    const std::vector<CardRelease>& releases, const std::string& serial, std::string& memcardPath)
{
    if (given)
        return;
    std::string release;
    if (const TitleModule* module = titles.titleModuleFor(serial)) {
        std::string folder = module->folder();
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        release = folder.substr(folder.find_last_of("/\\") + 1);
    }
    for (const std::string& line : settleEarlierCards(memcardFolder, releases, namesOnCardFile))
        logStatus("memory card", "%s", line.c_str());
    const std::filesystem::path file = memcardFolder / cardFileName(releases, release, serial);
    const std::u8string text = file.u8string();
    memcardPath.assign(text.begin(), text.end());
}

} // namespace qv
