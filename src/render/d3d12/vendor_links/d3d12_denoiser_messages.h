#pragma once
// The message sink the backend hands the denoiser's render interface: its errors become
// the denoiser's error sentence (the text, then the file and line in brackets);
// information and warnings are dropped.

#include <cstdint>

namespace qv {

// type: 0 information, 1 warning, 2 and above errors; user: the denoiser's error text
// (a std::string).
void nrdMessage(int type, const char* file, uint32_t line, const char* message, void* user);

} // namespace qv
