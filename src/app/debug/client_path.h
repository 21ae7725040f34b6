#pragma once

// Paths a client of the debug port names for files the program is to write. Every local
// program, and a web page through the browser, can reach the port, so such a path may only
// be a plain name or a relative path that stays inside the program's folder (the current
// folder, which start-up makes it): no absolute path, no "..", no NUL byte, and no link on
// the way that leads out of the folder or nowhere. A file already there is written over
// only when this run made it (app/recordings/run_files.h).

#include <string>

namespace qv {

// False with the refusal, a sentence that begins "refused to write 'PATH'", when the path
// may not be written; "no file was named" for an empty one.
[[nodiscard]] bool checkClientPath(const std::string& path, std::string& reason);

} // namespace qv
