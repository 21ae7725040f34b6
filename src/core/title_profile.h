#pragma once
// The title profile: the plain-text file that tells the host what it needs to know about
// its title beyond the lifted code. Lines are read as directives of the host, controls
// lines, or lines of the title module; words "release=NAME" limit a line to one release.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/mem_predicate.h"
#include "core/operands.h"

namespace qv {

class Bus;
class GameEdit;
class TitleModule;

class TitleProfile {
public:
    // Where an anchored picture sits across and down its region, or whether it is stretched
    // over it (or repeated across it).
    enum class AnchorX : uint8_t { center, left, right, stretch, repeat };
    enum class AnchorY : uint8_t { center, top, bottom, stretch };
    struct AnchorRule {
        uint64_t texHash = 0;
        int32_t region[4] = {-1, -1, -1, -1};
        int32_t size[2] = {-1, -1};
        AnchorX xMode = AnchorX::center;
        AnchorY yMode = AnchorY::center;
    };
    struct ModifierSetting {
        std::string param;
        int32_t value = 0;
    };
    struct Modifier {
        std::string key;
        std::string label;
        std::vector<ModifierSetting> settings;
    };
    struct SettingsLock {
        std::string mode;
        std::string key;
        std::string value;
    };

    // The title's controls reader: given a line's words, sets isControls for a controls
    // line and takes it or refuses it with a reason. checkControls runs after the file.
    using ControlsLineReader =
        std::function<bool(const std::vector<std::string>& words, bool& isControls, std::string& reason)>;
    using ControlsCheck = std::function<bool(std::string& reason)>;

    // False only when the file cannot be opened ("cannot open PATH").
    bool read(const std::string& filePath, std::string* error);
    // Removes the line's release words; whether the line applies to the release read.
    bool appliesToRelease(std::vector<std::string>& words) const;

    [[nodiscard]] bool readAnchor(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readAnalog(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readAdvancedStages(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readWidescreen(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readModifier(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readSettingsLock(const std::vector<std::string>& words, std::string& reason);
    // Drops the modifiers whose settings name no free switch param, counting each.
    void sortModifiers();

    // "title profile PATH: N directives, ..." as printed once the file was read.
    std::string countLine() const;

    std::string path;
    std::vector<AnchorRule> anchorRules;
    bool analogOn = false;
    bool analogAsked = false;
    ProfileOperands operands;
    MemPredicate widescreenCondition;
    uint32_t feedbackPictures = 0;
    bool describesWorld = false;
    std::vector<Modifier> modifiers;
    bool pathTraced = false;
    bool colourGraded = false;
    std::vector<std::string> advancedStages;
    bool advancedStagesGiven = false;
    std::vector<SettingsLock> settingsLocks;
    uint32_t lines = 0;
    uint32_t directives = 0;
    uint32_t unrecognised = 0;
    uint32_t malformed = 0;
    std::string firstMalformed;
    std::string releaseRead;
    uint32_t otherRelease = 0;
    TitleModule* titleModule = nullptr;
    ControlsLineReader readControlsLine;
    ControlsCheck checkControls;

private:
    void readLine(std::vector<std::string> words);
    // Returns false when the first word is not one of the host's.
    [[nodiscard]] bool readHostDirective(const std::vector<std::string>& words, std::string& reason, bool& taken);
    void countMalformed(const std::string& reason);
    void finish();
};

// The modifiers step of a frame: the modifiers named in handed (comma-separated keys) set
// their switch params, the others put theirs back to the console's values (unless the
// debugger holds the params), and the title module's editor is asked for the keys in force.
void applyModifiers(TitleProfile& profile, const std::string& handed, GameEdit& edit, Bus* bus);
// The same over the modifiers, the params (none: no param changes) and the module (none: no
// editor is asked) held apart from a profile.
void applyModifiers(const std::vector<TitleProfile::Modifier>& modifiers, ProfileOperands* operands,
                    TitleModule* module, const std::string& handed, GameEdit& edit, Bus* bus);

// Whether the key is one of handed's comma-separated elements, exactly.
bool modifierHanded(const std::string& handed, const std::string& key);

// The default profile of a title: in the module's folder, named after the folder's last
// component; with no module, "title/" and the serial.
std::string titleProfilePath(const TitleModule* module, const std::string& serial);

} // namespace qv
