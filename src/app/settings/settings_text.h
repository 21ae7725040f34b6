#pragma once

// The whole text of one settings file as it lies on disk, read or changed one key at a
// time while every other byte (comments, blank lines, order, line ends, spacing) stays.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class SettingsText {
public:
    struct Line {
        uint64_t end = 0; // just past the line's "\n", or the text's length
        bool isSection = false;
        bool isKey = false;
        std::string section; // in force on this line (a header's own name on a header)
        std::string key;     // "section.name", or the name alone outside any section
        uint64_t equals = 0;
        uint64_t valueBegin = 0;
        uint64_t valueEnd = 0;
    };

    SettingsText() = default;
    explicit SettingsText(std::string bytes) : text(std::move(bytes)) {}

    std::vector<Line> lines() const;
    // Whether some key line names exactly this key; the last such line gives the value.
    bool get(const std::string& key, std::string* value) const;
    // Changes the key's last line in place, or adds a line in its section (the section
    // added at the end when missing). False, with the text untouched, when the key already
    // holds exactly this value.
    bool set(const std::string& key, const std::string& value);

    std::string text;
};

} // namespace qv
