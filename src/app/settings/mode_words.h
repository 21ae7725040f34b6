#pragma once

#include <string>
#include <string_view>

namespace qv {

// Trimmed and lower-cased (ASCII only); "classic" is another word for "console".
std::string normalizeModeWord(std::string_view text);

// A word that may name a file beside the main one: 1 to 32 letters, digits, '_' or '-',
// and not one of the words naming the ray-tracing and controls files.
bool isFileWord(std::string_view word);

// The main path with ".<word>" put before its extension ("settings.ini" -> "settings.advanced.ini");
// a path without an extension gets ".<word>.ini".
std::string modeFilePath(const std::string& mainPath, std::string_view word);

} // namespace qv
