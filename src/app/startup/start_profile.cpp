#include "app/startup/start_profile.h"

#include "app/disc/disc_checks.h"
#include "app/startup/host_objects.h"
#include "console/lifted_program.h"
#include "console/system.h"
#include "core/lift_operands.h"
#include "core/profile_loading.h"

#include <filesystem>

namespace qv {

namespace {

// What the host setup reads of the profile from here on.
void takeProfileFacts(HostSetup& setup, TitleProfile& profile)
{
    setup.titleModule = profile.titleModule;
    setup.titleName = profile.titleModule ? profile.titleModule->titleName() : "";
    HostProfile& facts = setup.profile;
    facts.describesWorld = profile.describesWorld;
    facts.hasAdvancedStages = profile.advancedStagesGiven;
    facts.advancedStages = profile.advancedStages;
    facts.worldView = profile.widescreenCondition.empty() ? nullptr : &profile.widescreenCondition;
    facts.operands = &profile.operands;
    facts.modifiers = profile.modifiers;
    facts.anchorRules = profile.anchorRules;
    facts.feedbackPictures = profile.feedbackPictures;
}

} // namespace

std::string profileInForce(const HostObjects& host, const std::string& serial)
{
    if (!host.setup.profileName.empty())
        return host.setup.profileName;
    return titleProfilePath(host.setup.titles.titleModuleFor(serial), serial);
}

bool HostSetup::loadProfile(const std::string& bootName, std::string& reason, Disc& disc, TitleProfile& profile)
{
    const std::string serial = discSerial(bootName);
    const DiscFileReader readDisc = [&disc](const std::string& path, std::vector<uint8_t>& bytes) {
        return disc.readFile(path, bytes);
    };
    if (!loadTitleProfile(profile, titles.titleModuleFor(serial), serial, profileName, &readDisc, &reason))
        return false;
    takeProfileFacts(*this, profile);
    return true;
}

bool loadStartProfile(HostObjects& host, System& machine, std::string& reason)
{
    host.input->takeProfileLines(host.profile);
    if (!host.setup.loadProfile(machine.bootPath, reason, machine.disc, host.profile))
        return false;
    std::error_code error;
    host.input->setupControls(host.profile, std::filesystem::is_regular_file(host.profile.path, error));
    host.setup.hooks.reloadControls = [&host] { return host.input->rereadKeys(); };
    // The profile's mode holds even where the title has locked the pad's.
    if (host.profile.analogAsked)
        machine.pad.analogMode = host.profile.analogOn ? 1 : 0;
    if (const rec::LiftedProgram* program = host.runtime.currentProgram())
        bindProfileOperands(host.profile, liftOperandsFrom(program->operandSites), host.operandBinding);
    return true;
}

} // namespace qv
