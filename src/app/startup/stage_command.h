#pragma once

// The `stage` debug command: the backend's resolved stage as the frame report shows it, and
// `stage export DIR` writing it out as a stage folder.

#include <string>

namespace qv {

class HostSetup;

// False with the reply saying why when the backend resolves no stage, the arguments are not
// understood or the folder cannot be written.
[[nodiscard]] bool stageCommand(HostSetup& setup, const std::string& arguments, std::string& reply);

} // namespace qv
