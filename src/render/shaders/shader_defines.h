#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace qv {

// Appends "#define name value\n" with the value in decimal.
void appendDefines(std::string& text, const std::string& name, uint32_t value);
void appendDefines(std::string& text, const char* name, uint32_t value);
// Appends a define whose value is the float printed to nine significant digits.
void appendFloatDefine(std::string& text, const std::string& name, float value);

// Makes a comma-separated list ("A, B=2") the define lines put in front of every program
// compiled from now on; an empty list removes them.
void commonDefines(const std::string& list);
// The common define lines; hold shaderDefinesMutex() while reading or assigning them.
std::string& shaderDefines();
std::mutex& shaderDefinesMutex();
// A copy of the common define lines, taken under their mutex.
std::string copyShaderDefines();

} // namespace qv
