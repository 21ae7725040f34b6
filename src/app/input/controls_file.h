#pragma once
// The person's controls file: `[keys]` binds pad targets to keys of their choice and
// `[mouse]` sets how the mouse's movement moves a stick. It sits beside the settings file
// in use, with "controls" before the extension. The system never writes it.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ControlsFile {
public:
    struct Binding {
        std::string target;
        std::vector<std::string> keys; // may be empty: the target is bound to no key
    };

    // Empties it, then reads the file. A missing file is success and leaves it empty; a
    // file that exists but cannot be read (no regular file, larger than a controls file may
    // be) fails with the reason. Refused lines go to the problems.
    [[nodiscard]] bool load(const std::string& path, std::string& reason);
    void parse(const std::string& text);
    void clear();
    bool empty() const { return bindings.empty() && sensitivity == 100 && hold && problems.empty(); }

    // Past the first few problems only their count is kept: a file of millions of bad lines
    // cannot fill memory with them.
    static constexpr size_t keptProblems = 32;

    std::vector<Binding> bindings;     // one per target, in the order of its first line
    int32_t sensitivity = 100;         // percent, 1..1000
    bool hold = true;                  // false: recentre
    std::vector<std::string> problems; // "line N: message", the first keptProblems
    uint32_t problemsLeftOut = 0;      // the problems past those

private:
    void addProblem(std::string problem);
    void readKeys(const std::string& name, const std::string& value, std::string& problem);
    void readMouse(const std::string& name, const std::string& value, std::string& problem);
};

// The controls file beside a settings file ("settings.ini" when none is known).
std::string controlsFilePath(const std::string& settingsPath);

} // namespace qv
