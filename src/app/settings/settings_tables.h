#pragma once

// The settings' vocabulary that the reading itself needs: the key table, the mode words
// and presets, the keys a mode fixes or defaults, and the rows by which a backend holds keys.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using SettingPairs = std::vector<std::pair<std::string, std::string>>;

// Every key a reading fills in when no file names it, with its default text, in file order.
SettingPairs settingsKeyTable();

inline constexpr std::array<std::string_view, 3> modeWords{"console", "modern", "advanced"};

struct ModeOwnedKey {
    const char* key;
    bool modernStyle;
    bool advancedStyle;
};
extern const std::array<ModeOwnedKey, 13> modeOwnedKeys;

// The word a mode-owned key takes in the given mode (one of modeWords).
const char* modeStyleWord(const ModeOwnedKey& key, std::string_view mode);

// Appends the preset pairs of a normalized mode word; false, appending nothing, for a word
// that has none.
bool modePreset(std::string_view mode, SettingPairs& out);

struct ModeKeyRow {
    const char* mode;
    const char* key;
    const char* value;
    const char* reason;
};
// Values a mode puts over both files.
extern const std::array<ModeKeyRow, 8> modeFixedKeys;
// Values a mode gives keys that no file names.
extern const std::array<ModeKeyRow, 2> modeDefaultKeys;

extern const std::array<const char*, 8> capabilityNames;

enum class HoldKind { Word, YesNo, Number };

struct BackendHoldRow {
    const char* key;
    const char* value; // for Number rows only a description
    const char* capability;
    const char* heldValue;
    HoldKind kind;
};
extern const std::array<BackendHoldRow, 13> backendHoldRows;

// The seven keys the ray-tracing file may set.
bool isRayTracingKey(std::string_view key);

struct OlderKeyName {
    const char* older;
    const char* newer;
};
extern const std::array<OlderKeyName, 1> olderKeyNames;

// Keys beginning "settings." or "modifiers.", which only the main file sets.
bool isMainFileOnlyKey(std::string_view key);

// The build stamp's keys, skipped silently in every file but the main one.
bool isBuildStampKey(std::string_view key);

} // namespace qv
