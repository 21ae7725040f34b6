#include "app/settings/modifiers_report.h"

#include "app/settings/settings_modifiers.h"
#include "core/game_edit.h"
#include "core/operands.h"

namespace qv {

namespace {

std::string currentValue(const ProfileOperands* operands, const std::string& param)
{
    const int index = operands ? operands->findParam(param) : -1;
    return index < 0 ? "?" : std::to_string(operands->params[std::size_t(index)].now);
}

} // namespace

std::string modifiersReport(const GameEdit& edit, const std::vector<TitleProfile::Modifier>& modifiers,
                            const GraphicsSettings& settings, const ProfileOperands* operands, bool hasModule)
{
    std::vector<std::string> names;
    for (const TitleProfile::Modifier& modifier : modifiers)
        names.push_back(modifier.key);
    std::string text;
    if (modifiers.empty()) {
        text = "this title has no modifiers (no `modifier` lines in its profile)\n";
    } else {
        text = "in force: " + (edit.inForce.empty() ? std::string("(not yet asked)") : edit.inForce) +
               "; the settings say " + modifiersInForce(names, settings) + "\n";
        for (const TitleProfile::Modifier& modifier : modifiers) {
            text += "  " + modifier.key + " \"" + modifier.label +
                    "\": " + (modifierHanded(edit.inForce, modifier.key) ? "on" : "off");
            for (const TitleProfile::ModifierSetting& setting : modifier.settings)
                text += "  " + setting.param + " = " + currentValue(operands, setting.param) + " (on " +
                        std::to_string(setting.value) + ")";
            text += "\n";
        }
        text += "  the module's editor: " + (hasModule ? edit.report() : "no title module for this disc") + "\n";
        if (!edit.ownLine.empty())
            text += "  " + edit.ownLine + "\n";
    }
    for (const std::string& key : strayModifierKeys(names, settings))
        text += "  the settings name " + key + ", which is no row of this title's: it does nothing\n";
    return text;
}

} // namespace qv
