#include "app/disc/disc_change.h"

#include "console/system.h"
#include "console/system_cnf.h"
#include "core/title_module.h"
#include "platform/log.h"

#include <cstdio>

namespace qv {

namespace {

constexpr uint64_t framesBeforeClosing = 9;
constexpr uint64_t framesBeforeGivingUp = 1801;

uint64_t framesSince(const System& system, uint64_t frame)
{
    return system.frameCounter - frame;
}

} // namespace

bool DiscChange::step(System& system, TitleModule* module, const TitleModules& titles, const DiscAcceptance& accepts)
{
    if (!module)
        return false;
    const DiscRequest asked = module->discRequest(system.bus, 0);
    if (phase == noChange) {
        if (asked.kind == DiscRequest::asksForDisc && !system.cdrom.lidOpen())
            return startChange(system, module, asked.text, titles, accepts);
        return false;
    }
    if (phase == lidOpen) {
        if (system.cdrom.lidSeen() && framesSince(system, requestFrame) > framesBeforeClosing) {
            system.cdrom.closeLid();
            phase = lidClosed;
        }
    } else if (asked.kind == DiscRequest::nothing) {
        phase = noChange;
        ++changesMade;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - requestTime).count();
        char line[512];
        std::snprintf(line, sizeof line,
                      "disc change: done in %llu frames (%.2f s on the wall clock), the game running on %s (%s)",
                      static_cast<unsigned long long>(framesSince(system, requestFrame)), seconds,
                      newImage.string().c_str(), askedText.c_str());
        lastMessage = line;
        std::printf("%s\n", line);
        return false;
    }
    return !giveUpWhenLate(system);
}

bool DiscChange::giveUpWhenLate(System& system)
{
    const uint64_t frames = framesSince(system, requestFrame);
    if (frames < framesBeforeGivingUp)
        return false;
    logStatus("disc change", "the game has not taken %s after %llu frames; showing it as it is",
              newImage.string().c_str(), static_cast<unsigned long long>(frames));
    if (system.cdrom.lidOpen())
        system.cdrom.closeLid();
    phase = noChange;
    return true;
}

bool DiscChange::startChange(System& system, TitleModule* module, const std::string& askedSerial,
                             const TitleModules& titles, const DiscAcceptance& accepts)
{
    if (!searched) {
        found = findDiscImage(titles, false, accepts, DiscOrder{}).found;
        searched = true;
    }
    const std::string currentRelease = releaseOf(module, system.discImagePath);
    const DiscFound* chosen = nullptr;
    for (const DiscFound& candidate : found) {
        if (candidate.serial != askedSerial)
            continue;
        // The release of the disc now in the drive first, then the preferred order, then the first found.
        const bool sameRelease = candidate.release == currentRelease;
        if (!chosen || (sameRelease && chosen->release != currentRelease) ||
            (sameRelease == (chosen->release == currentRelease) && candidate.order < chosen->order))
            chosen = &candidate;
    }
    if (!chosen) {
        if (askedSerial != askedNotHere) {
            logStatus("disc change",
                      "the game asks for %s, and none of the discs found here is it; put it beside "
                      "the program, or in a folder there",
                      askedSerial.c_str());
            askedNotHere = askedSerial;
        }
        return false;
    }
    previousImage = system.discImagePath;
    newImage = chosen->path;
    askedText = askedSerial + (chosen->releaseText.empty() ? "" : ", " + chosen->releaseText);
    requestFrame = system.frameCounter;
    requestTime = std::chrono::steady_clock::now();
    system.cdrom.openLid();
    std::string reason;
    if (!system.changeDisc(newImage.string(), reason)) {
        logStatus("disc change", "%s: %s; the disc before is put back", newImage.string().c_str(), reason.c_str());
        std::string backReason;
        if (!system.changeDisc(previousImage.string(), backReason))
            logStatus("disc change", "%s cannot be put back either: %s", previousImage.string().c_str(),
                      backReason.c_str());
        system.cdrom.closeLid();
        return false;
    }
    logStatus("disc change", "the game asks for %s at frame %llu; %s out, %s in", askedText.c_str(),
              static_cast<unsigned long long>(requestFrame), previousImage.filename().string().c_str(),
              newImage.filename().string().c_str());
    phase = lidOpen;
    return true;
}

std::string DiscChange::releaseOf(TitleModule* module, const std::filesystem::path& image)
{
    Disc disc;
    std::string reason;
    std::vector<uint8_t> systemCnf;
    if (!module || !disc.open(image, reason) || !disc.checkIso(reason) ||
        !disc.readFile("SYSTEM.CNF", systemCnf, Disc::systemCnfLimit))
        return {};
    const DiscFileReader readFile = [&disc](const std::string& path, std::vector<uint8_t>& bytes) {
        return disc.readFile(path, bytes);
    };
    std::string text;
    return module->releaseName(discSerial(bootPathFromSystemCnf(systemCnf)), readFile, text);
}

std::string DiscChange::report(const System& system) const
{
    const auto framesText = [&] {
        return " (frame " + std::to_string(requestFrame) + ", " + std::to_string(framesSince(system, requestFrame)) +
               " frames ago)";
    };
    std::string text = "change: ";
    if (phase == lidOpen)
        text += "the lid open, " + newImage.filename().string() + " in for " + askedText +
                ", waiting for the game to see it" + framesText();
    else if (phase == lidClosed)
        text += "the lid closed on " + newImage.filename().string() + " (" + askedText +
                "), waiting for the game to take it" + framesText();
    else
        text += "none under way";
    text += "\nchanges made: " + std::to_string(changesMade);
    if (!lastMessage.empty())
        text += "; the last: " + lastMessage;
    text += "\n";
    if (!askedNotHere.empty())
        text += "asked for and not here: " + askedNotHere + "\n";
    if (!searched)
        return text + "discs found: none searched for yet (the search runs at the game's first request)\n";
    text += "discs found at the first request, nearest first:\n";
    for (const DiscFound& entry : found)
        text += "  " + entry.path.string() + "  (" + entry.serial +
                (entry.releaseText.empty() ? "" : ", " + entry.releaseText) + ")\n";
    return text;
}

} // namespace qv
