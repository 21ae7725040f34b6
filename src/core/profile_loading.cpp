#include "core/profile_loading.h"

#include <cstdio>

#include "core/lift_operands.h"
#include "core/operand_binding.h"
#include "core/title_profile.h"
#include "platform/log.h"

namespace qv {

bool loadTitleProfile(TitleProfile& profile, TitleModule* module, const std::string& serial,
                      const std::string& profilePath, const DiscFileReader* readDisc, std::string* error)
{
    profile.titleModule = module;
    if (module) {
        logStatus("title module", "%s (%s)", module->titleName(), module->folder().c_str());
        if (readDisc) {
            std::string note;
            profile.releaseRead = module->releaseName(serial, *readDisc, note);
        }
    }
    const std::string path = profilePath.empty() ? titleProfilePath(module, serial) : profilePath;
    if (!profile.read(path, error))
        return profilePath.empty();
    std::printf("%s\n", profile.countLine().c_str());
    return true;
}

bool bindProfileOperands(const TitleProfile& profile, const LiftOperands& lift, OperandBinding& binding)
{
    if (profile.operands.sites.empty() && lift.count == 0)
        return false;
    std::printf("%s\n", binding.bind(profile.operands, lift).c_str());
    binding.apply(profile.operands);
    return true;
}

} // namespace qv
