#pragma once

// The debug server's host of commands, as the rest of the host adds to it.

#include <functional>
#include <string>
#include <vector>

namespace qv {

class DebugHost {
public:
    struct Command {
        std::string name;
        std::string help;
        // Given the words after the name joined by single blanks and the reply; true when
        // the reply is the answer, false when it is the error.
        std::function<bool(const std::string& arguments, std::string* reply)> handler;
    };

    // Called after a command line is read and before any command runs.
    std::function<void()> beforeCommand;
    std::vector<Command> commands;
};

} // namespace qv
