#pragma once
// The title's controls as its profile gives them: the base key bindings (the engine's
// default map until the first `key` line), layers of bindings for named parts of the game
// (contexts), the memory rules that recognise those parts, where the mouse's movement is
// read, and names for what pad targets do. Key names stay words here; the key map turns
// them into keys.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/mem_predicate.h"
#include "core/pad_target.h"

namespace qv {

struct KeyBinding {
    PadTarget target;
    bool none = false; // takes the key away in the layer's contexts
    std::string key;
};

struct KeyLayer {
    std::vector<std::string> contexts;
    std::vector<KeyBinding> bindings;
};

struct ContextRule {
    std::string context;
    MemPredicate condition;
};

struct PadAction {
    std::string target;
    std::string name;
};

class TitleControls {
public:
    // The engine's default map as the base, nothing else.
    TitleControls();

    // One profile line's words. For a controls line sets isControls and takes it, or
    // refuses it with the reason; any other line is left alone and gives true.
    [[nodiscard]] bool readLine(const std::vector<std::string>& words, bool& isControls, std::string& reason);
    // After a whole file: drops layers and mouse_axes names that name an undeclared
    // context; false with the first removal's reason when anything went.
    [[nodiscard]] bool checkContexts(std::string& reason);
    // The first rule (file order) that holds on the 2 MiB of RAM: its context's index and
    // the rule's; -1 and -1 when none holds or there is no RAM.
    int32_t matchContext(const uint8_t* ram, int32_t& rule) const;
    int32_t indexOfContext(const std::string& name) const;

    std::vector<KeyBinding> base;
    std::vector<KeyLayer> layers;
    std::vector<ContextRule> rules;
    std::vector<std::string> contextNames;
    std::vector<std::string> mouseAxes;
    std::vector<PadAction> actions;
    bool mouseAxesGiven = false;
    bool baseReplaced = false;
    bool analogOn = false;
    bool analogAsked = false;

private:
    [[nodiscard]] bool readKey(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readLayer(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readContext(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readMouseAxes(const std::vector<std::string>& words, std::string& reason);
    [[nodiscard]] bool readAction(const std::vector<std::string>& words, std::string& reason);
};

// Tests one `key` or `key@` line read alone; false with the problems it names.
using ControlsLineCheck = std::function<bool(const TitleControls& alone, std::string& reason)>;

// Reads the controls lines of the profile file at `path` again into `controls`, keeping
// its analog flags; the other lines are passed over. On any failure `controls` is left as
// it was and the reason names the file and line ("PATH line N: ...").
[[nodiscard]] bool rereadControls(const std::string& path, TitleControls& controls, const ControlsLineCheck& lineCheck,
                                  std::string& reason);

} // namespace qv
