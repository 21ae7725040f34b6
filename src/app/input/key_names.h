#pragma once
// The names of the host's keys as the controls write them, the key codes they stand for
// (the numbering of the host's keyboard, mouse buttons and the mouse's pseudo-keys), and
// the keys the host keeps for itself.

#include <cstdint>
#include <string>

namespace qv {

// The mouse buttons and the mouse's pseudo-keys among the codes.
constexpr int32_t mouseUpKey = 58; // 58..61: movement up, down, left, right
constexpr int32_t mouseRightKey = 61;
constexpr int32_t wheelUpKey = 62;
constexpr int32_t wheelDownKey = 63;

inline bool isMouseButtonKey(int32_t code)
{
    return code == 1 || code == 2 || code == 4 || code == 5 || code == 6;
}
inline bool isMouseMoveKey(int32_t code)
{
    return code >= mouseUpKey && code <= mouseRightKey;
}
inline bool isMousePseudoKey(int32_t code)
{
    return code >= mouseUpKey && code <= wheelDownKey;
}

// 0 when the name is no key. One character names a letter (either case) or a digit.
int32_t keyCodeOfName(const std::string& name);
// The host's use of a key it keeps, or null.
const char* hostKeyUse(int32_t code);
// A letter or digit as its character (capitals), else the first long name with the code,
// else "?".
std::string keyNameOfCode(int32_t code);

} // namespace qv
