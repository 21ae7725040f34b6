#include "console/system.h"
#include "platform/log.h"

namespace qv {

bool System::setMemoryCard(const std::string& setting, std::string& message)
{
    MemoryCard& card = memoryCards[0];
    card.eject();
    bios.stubCard = false;
    if (setting == "stub") {
        bios.stubCard = true;
        message = "memory card: none, and no card service - the pre-2026-09-23 stub (bios)";
        return true;
    }
    if (setting == "none") {
        message = "memory card: port 1 empty";
        return true;
    }
    if (setting.empty() || setting == "blank") {
        card.insertBlank();
        message = "memory card: a blank card in port 1, in memory only";
        return true;
    }
    std::string error;
    bool created = false;
    if (!card.openImage(setting, error, created)) {
        message = "memory card: " + error;
        logLine("card", "%s", message.c_str());
        return false;
    }
    message = "memory card: " + setting + (created ? " (created, formatted)" : "") + " in port 1";
    return true;
}

} // namespace qv
