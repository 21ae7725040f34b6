#include "app/input/key_names.h"

namespace qv {

namespace {

struct KeyName {
    const char* name;
    int32_t code;
};

constexpr KeyName longNames[] = {
    {"enter", 13},
    {"return", 13},
    {"space", 32},
    {"tab", 9},
    {"backspace", 8},
    {"escape", 27},
    {"shift", 16},
    {"lshift", 160},
    {"rshift", 161},
    {"ctrl", 17},
    {"lctrl", 162},
    {"rctrl", 163},
    {"alt", 18},
    {"lalt", 164},
    {"ralt", 165},
    {"up", 38},
    {"down", 40},
    {"left", 37},
    {"right", 39},
    {"insert", 45},
    {"delete", 46},
    {"home", 36},
    {"end", 35},
    {"pageup", 33},
    {"pagedown", 34},
    {"numpad0", 96},
    {"numpad1", 97},
    {"numpad2", 98},
    {"numpad3", 99},
    {"numpad4", 100},
    {"numpad5", 101},
    {"numpad6", 102},
    {"numpad7", 103},
    {"numpad8", 104},
    {"numpad9", 105},
    {"numpad_plus", 107},
    {"numpad_minus", 109},
    {"numpad_multiply", 106},
    {"numpad_divide", 111},
    {"numpad_enter", 108},
    {"numpad_period", 110},
    {"minus", 189},
    {"equals", 187},
    {"lbracket", 219},
    {"rbracket", 221},
    {"backslash", 220},
    {"semicolon", 186},
    {"quote", 222},
    {"grave", 192},
    {"comma", 188},
    {"period", 190},
    {"slash", 191},
    {"f1", 112},
    {"f2", 113},
    {"f3", 114},
    {"f4", 115},
    {"f5", 116},
    {"f6", 117},
    {"f7", 118},
    {"f8", 119},
    {"f9", 120},
    {"f10", 121},
    {"f11", 122},
    {"f12", 123},
    {"mouse1", 1},
    {"mouse2", 2},
    {"mouse3", 4},
    {"mouse4", 5},
    {"mouse5", 6},
    {"mouse_up", 58},
    {"mouse_down", 59},
    {"mouse_left", 60},
    {"mouse_right", 61},
    {"wheel_up", 62},
    {"wheel_down", 63},
};

constexpr KeyName hostKeys[] = {
    {"mark the frame in an input recording", 77},
    {"pause", 80},
    {"step back 1 frame", 112},
    {"screenshot", 113},
    {"step frames", 114},
    {"step frames", 115},
    {"step frames", 116},
    {"GPU trace", 117},
    {"reload settings", 118},
    {"step back 10 frames", 119},
    {"next renderer", 120},
    {"unbound; kept with the host's function keys", 121},
    {"fullscreen", 122},
    {"turbo", 123},
    {"the HUD, modern or advanced", 187},
    {"next settings mode", 192},
};

} // namespace

int32_t keyCodeOfName(const std::string& name)
{
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
        return 0;
    }
    for (const KeyName& key : longNames)
        if (name == key.name)
            return key.code;
    return 0;
}

const char* hostKeyUse(int32_t code)
{
    for (const KeyName& key : hostKeys)
        if (key.code == code)
            return key.name;
    return nullptr;
}

std::string keyNameOfCode(int32_t code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string(1, char(code));
    for (const KeyName& key : longNames)
        if (key.code == code)
            return key.name;
    return "?";
}

} // namespace qv
