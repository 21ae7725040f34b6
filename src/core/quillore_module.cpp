#include "core/quillore_module.h"

#include <string_view>

#include "core/scene_parts.h"

#include <memory>

namespace qv {

QuilloreModule::QuilloreModule(std::string folder) : moduleFolder(std::move(folder)) {}

const char* QuilloreModule::titleName() const
{
    return "Quillore";
}

bool QuilloreModule::claimsDisc(const std::string& discSerial) const
{
    return discSerial.size() == std::string_view(serial).size() && discSerial == serial;
}

std::string QuilloreModule::folder() const
{
    return moduleFolder;
}

int QuilloreModule::routineKindAt(uint32_t codeAddress) const
{
    for (const RoutineEntry& entry : routines)
        if (entry.start <= codeAddress && codeAddress < entry.end)
            return entry.part;
    return 0;
}

int QuilloreModule::partOfVertex(uint32_t codeAddress) const
{
    return routineKindAt(codeAddress);
}

bool QuilloreModule::sunRecord(const SunRecordView&, SunRecord&, SunCamera&, std::string& reason)
{
    reason = "the title has no record of its sun";
    return false;
}

bool QuilloreModule::keepsWorldOverlay() const
{
    return overlay.named;
}

bool QuilloreModule::primitiveColourOp(uint32_t gteCommand, float&, float&)
{
    return gteCommand <= 63 && (gteCommands >> gteCommand & 1) != 0;
}

std::string QuilloreModule::registryPath() const
{
    return modelRegistry;
}

std::string QuilloreModule::paletteRules() const
{
    return "no palette rules";
}

std::string QuilloreModule::effectRules() const
{
    return "no effect rules";
}

bool QuilloreModule::debugCommand(const std::string&, std::string& output)
{
    output = "this title has no debug commands";
    return false;
}

uint32_t QuilloreModule::routinesOfGroup(uint8_t group) const
{
    uint32_t count = 0;
    for (const RoutineEntry& entry : routines)
        if (partGroup(entry.part) == group)
            ++count;
    return count;
}

void registerTitleModule(TitleModules& titles)
{
    for (TitleModule* module : titles.titleModules())
        if (dynamic_cast<QuilloreModule*>(module))
            return;
    titles.keep(std::make_unique<QuilloreModule>());
}

} // namespace qv
