#pragma once

#include <cstdint>
#include <string>

namespace qv {

// Appends "#define name value\n" with the value in decimal.
void appendDefines(std::string& text, const std::string& name, uint32_t value);
void appendDefines(std::string& text, const char* name, uint32_t value);
// Appends a define whose value is the float printed to nine significant digits.
void appendFloatDefine(std::string& text, const std::string& name, float value);

// The define lines of a comma-separated list ("A, B=2"), which the shader log puts in front
// of every program it compiles; none for an empty list.
std::string commonDefines(const std::string& list);

} // namespace qv
