#pragma once

// Test discs made at test time by tools/make_disc.py, and hand-laid raw track files.

#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "temp_folder.h"

namespace qv::test {

// Puts the files into a folder of the temporary folder, runs the disc maker on it and
// gives the base path of what it wrote (base + ".cue", ".bin", "_02.bin", ...).
inline std::string makeDisc(const TempFolder& temp, const std::map<std::string, std::string>& files,
                            const std::string& options = "", const std::string& base = "disc")
{
    for (const auto& [name, bytes] : files)
        temp.write("files/" + name, bytes);
    if (files.empty())
        std::filesystem::create_directories(temp.root() / "files");
    const std::string out = temp.path(base);
    const std::string command = std::string("python3 '") + QV_SOURCE_DIR + "/tools/make_disc.py' " + options + " '" +
                                temp.path("files") + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

// A track file of whole raw sectors; byte i of sector s holds (tag + s + i) & 0xFF.
inline std::string rawTrackFile(const TempFolder& temp, const std::string& name, uint32_t sectors, uint8_t tag)
{
    std::string bytes(std::size_t(sectors) * 2352, '\0');
    for (uint32_t s = 0; s < sectors; ++s)
        for (uint32_t i = 0; i < 2352; ++i)
            bytes[std::size_t(s) * 2352 + i] = char((tag + s + i) & 0xFF);
    return temp.write(name, bytes);
}

// A PS-X EXE: the 2048-byte header, then the text.
inline std::string psxExe(uint32_t pc, uint32_t gp, uint32_t textAddress, const std::string& text, uint32_t stack,
                          uint32_t declaredSize = UINT32_MAX)
{
    std::string exe(2048, '\0');
    exe.replace(0, 8, "PS-X EXE");
    const auto put = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            exe[at + i] = char(v >> (8 * i));
    };
    put(16, pc);
    put(20, gp);
    put(24, textAddress);
    put(28, declaredSize == UINT32_MAX ? uint32_t(text.size()) : declaredSize);
    put(48, stack);
    return exe + text;
}

} // namespace qv::test
