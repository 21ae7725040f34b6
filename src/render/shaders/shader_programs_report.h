#pragma once

#include "render/shaders/shader_log.h"

#include <string>

namespace qv {

// The programs report of `renderer info`: the compiler, flags and store, each batch's
// programs from the store and compiled here, programs the list does not name, and every
// program asked for, slowest first.
std::string shaderProgramsStatus(const ShaderLogHandle& handle);

} // namespace qv
