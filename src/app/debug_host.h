#pragma once

// What the debug server reaches of the running host: the lifted context, the lifted code's
// lookups and status, the idle step while it holds the game, the host's own commands and
// the unresolved dispatch report. Start-up fills one and hands the server a copy.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

namespace rec {
struct CpuContext;
}

class DebugHost {
public:
    struct Command {
        std::string name;
        std::string help;
        // Given the words after the name joined by single blanks and the reply; true when
        // the reply is the answer, false when it is the error.
        std::function<bool(const std::string& arguments, std::string* reply)> handler;
    };
    using TextCommand = std::function<bool(const std::string& arguments, std::string& answer)>;

    std::string engineName;
    rec::CpuContext* context = nullptr;
    uint32_t* hi = nullptr;
    uint32_t* lo = nullptr;
    uint32_t* cop0 = nullptr;
    uint32_t* loadTags = nullptr;
    // The guest address of the block or call now running; the second slot is the same.
    std::function<uint32_t()> currentAddress;
    std::function<uint32_t()> currentAddressAgain;
    // 1 with the first instruction word the lift recorded at a guest address, 0 when no
    // lifted body is there.
    std::function<int(uint32_t address, uint32_t& firstWord)> lookup;
    std::function<void(std::string& out)> status;
    // Runs while the server holds the game.
    std::function<void()> idle;
    TextCommand renderer, shot, settings, trace, input;
    // Called after a command line is read and before any command runs.
    std::function<void()> beforeCommand;
    std::vector<Command> commands;
    std::function<void(std::string& out)> unresolved;
};

} // namespace qv
