#include "core/title_modules.h"

#include "core/title_module.h"

#include <algorithm>

namespace qv {

TitleModules::TitleModules() = default;
TitleModules::~TitleModules() = default;

void TitleModules::add(TitleModule& module)
{
    if (std::find(modules.begin(), modules.end(), &module) == modules.end())
        modules.push_back(&module);
}

void TitleModules::keep(std::unique_ptr<TitleModule> module)
{
    add(*module);
    kept.push_back(std::move(module));
}

TitleModule* TitleModules::titleModuleFor(const std::string& serial) const
{
    for (TitleModule* module : modules)
        if (module->claimsDisc(serial))
            return module;
    return nullptr;
}

std::string TitleModules::discTitle(const std::string& serial) const
{
    const TitleModule* module = titleModuleFor(serial);
    if (!module)
        return serial;
    return std::string(module->titleName()) + " (" + serial + ")";
}

} // namespace qv
