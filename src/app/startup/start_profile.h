#pragma once

// Start-up's title profile: read for the booted disc, its facts handed to the host setup,
// and its operand sites bound to the lift and written once.

#include <string>

namespace qv {

struct HostObjects;
class System;

// False with the reason when the profile "--profile" names cannot be read.
[[nodiscard]] bool loadStartProfile(HostObjects& host, System& machine, std::string& reason);
// The profile in force: the one "--profile" names, else the title's own.
std::string profileInForce(const HostObjects& host, const std::string& serial);

} // namespace qv
