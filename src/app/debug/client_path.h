#pragma once

// Paths a client of the debug port names for files the program is to write. Every local
// program, and a web page through the browser, can reach the port, so such a path may only
// be a plain name or a relative path that stays inside the program's folder: no absolute
// path and no "..". A file already there is written over only when this run made it
// (app/run_files.h).

#include <string>

namespace qv {

// False with the refusal, a sentence naming the path, when the path may not be written.
[[nodiscard]] bool checkClientPath(const std::string& path, std::string& reason);

} // namespace qv
