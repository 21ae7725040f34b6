#pragma once
// The run's log: standard output and standard error, unbuffered, in one file beside the
// program, named after it with ".log".

#include <filesystem>

namespace qv {

// Makes the program's folder the current folder and sends both streams into the log,
// truncating the last run's; its first lines are the build id and the system. Without
// a program path nothing changes.
void openLog();
// The same for a given program file.
void openLogFor(const std::filesystem::path& program);

} // namespace qv
