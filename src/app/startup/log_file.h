#pragma once
// The run's log: standard output and standard error, unbuffered, in one file beside the
// program, named after it with ".log".

#include <filesystem>

namespace qv {

// Makes the program's folder the current folder and sends both streams into the log,
// emptying the last run's; its first lines are the build id and the system. The log is
// appended to, so each line printed whole lands whole. A run started while another run
// of the program is still writing the log never empties it: it writes the first of
// NAME.2.log, NAME.3.log, ... that no live run holds, says so in its third line, and
// adds one line to the other's log naming it. Without a program path nothing changes.
// Gives a descriptor of the standard error the program was started with (-1 when it had
// none), for the refusals a user at a terminal must see.
int openLog();
// The same for a given program file.
void openLogFor(const std::filesystem::path& program);

} // namespace qv
