#include "guest_image.h"

#include "base/number_text.h"
#include "base/text_utils.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "console/exe_header.h"

namespace qv::gen {

namespace {

// Larger than any console image: the machine has 2 MiB of RAM.
constexpr std::size_t maxImage = 0x200000;

[[nodiscard]] bool readBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "The file " + path + " can't be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void fillWords(CodeSpace& space, const uint8_t* bytes, std::size_t count)
{
    space.words.assign(count / 4, 0);
    std::memcpy(space.words.data(), bytes, space.words.size() * 4);
}

bool parseHex(const std::string& text, uint32_t& value)
{
    return text.size() <= 10 && readWholeUint32(text, 16, value);
}

// The words of each line without its comment, with the line's number; false with a
// reason at the first line that fails.
template <typename Line>
[[nodiscard]] bool forEachLine(const std::string& path, std::string& reason, Line line)
{
    std::ifstream in(path);
    if (!in) {
        reason = "The file " + path + " can't be opened";
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (const std::size_t hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        const std::vector<std::string> fields = splitWords(text.c_str());
        if (fields.empty())
            continue;
        if (!line(fields)) {
            reason = path + " line " + std::to_string(number) + " is not understood: " + text;
            return false;
        }
    }
    return true;
}

bool parseSeed(const std::vector<std::string>& fields, SeedEntry& seed)
{
    if (fields.size() > 3 || !parseHex(fields[0], seed.address) || (seed.address & 3))
        return false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i][0] == '@')
            seed.overlay = fields[i].substr(1);
        else if (seed.name.empty())
            seed.name = fields[i];
        else
            return false;
    }
    return true;
}

// "<target> word=<word> [jr=<site>]": an arrival the debugger's exec recording saw.
bool takeExecTarget(const std::vector<std::string>& fields, std::vector<SeedEntry>& seeds,
                    std::map<uint32_t, std::vector<uint32_t>>& jumpCases)
{
    SeedEntry seed;
    if (fields.size() > 3 || !parseHex(fields[0], seed.address) || (seed.address & 3) ||
        !parseHex(fields[1].substr(5), seed.word))
        return false;
    seed.matchWord = true;
    if (fields.size() == 2) {
        seeds.push_back(seed);
        return true;
    }
    uint32_t site = 0;
    if (fields[2].rfind("jr=", 0) != 0 || !parseHex(fields[2].substr(3), site) || (site & 3))
        return false;
    std::vector<uint32_t>& cases = jumpCases[site];
    if (std::find(cases.begin(), cases.end(), seed.address) == cases.end())
        cases.push_back(seed.address);
    return true;
}

} // namespace

bool readConsoleExecutable(const std::string& path, CodeSpace& space, uint32_t& entry, std::string& reason)
{
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes, reason))
        return false;
    ExeHeader header;
    if (!readExeHeader(bytes, header)) {
        reason = path + " is not a console executable (no \"PS-X EXE\" header)";
        return false;
    }
    if (!header.textFits(bytes.size()) || header.textSize > maxImage) {
        reason = path + " says its text is longer than the file";
        return false;
    }
    entry = header.entry;
    space.name.clear();
    space.base = header.textAddress;
    fillWords(space, bytes.data() + ExeHeader::size, header.textSize);
    return true;
}

bool readOverlay(const std::string& path, const std::string& name, uint32_t base, CodeSpace& space, std::string& reason)
{
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes, reason))
        return false;
    if (bytes.size() > maxImage || (base & 3)) {
        reason = "The overlay " + path + " is larger than RAM or its address is not word aligned";
        return false;
    }
    space.name = name;
    space.base = base;
    fillWords(space, bytes.data(), bytes.size());
    return true;
}

bool readSeeds(const std::string& path, std::vector<SeedEntry>& seeds, std::string& reason)
{
    return forEachLine(path, reason, [&](const std::vector<std::string>& fields) {
        SeedEntry seed;
        if (!parseSeed(fields, seed))
            return false;
        seeds.push_back(seed);
        return true;
    });
}

bool readIndirectTargets(const std::string& path, std::vector<SeedEntry>& seeds,
                         std::map<uint32_t, std::vector<uint32_t>>& jumpCases, std::string& reason)
{
    return forEachLine(path, reason, [&](const std::vector<std::string>& fields) {
        if (fields.size() >= 3 && fields[1] == "->") {
            uint32_t jump = 0;
            if (!parseHex(fields[0], jump))
                return false;
            for (std::size_t i = 2; i < fields.size(); ++i) {
                uint32_t target = 0;
                if (!parseHex(fields[i], target) || (target & 3))
                    return false;
                jumpCases[jump].push_back(target);
            }
            return true;
        }
        if (fields.size() >= 2 && fields[1].rfind("word=", 0) == 0)
            return takeExecTarget(fields, seeds, jumpCases);
        SeedEntry seed;
        if (!parseSeed(fields, seed))
            return false;
        seeds.push_back(seed);
        return true;
    });
}

bool readSymbols(const std::string& path, std::vector<SeedEntry>& seeds, std::string& reason)
{
    return forEachLine(path, reason, [&](const std::vector<std::string>& fields) {
        SeedEntry seed;
        // 64-bit listings sign-extend the address: its low 32 bits are the guest's.
        const std::string& text = fields[0];
        if (fields.size() != 3 || fields[1].size() != 1 ||
            !parseHex(text.size() > 8 ? text.substr(text.size() - 8) : text, seed.address))
            return false;
        // Local labels of hand-written assembly ("1:") are not functions.
        if ((fields[1] == "T" || fields[1] == "t") && (seed.address & 3) == 0 && fields[2][0] != '.') {
            seed.name = fields[2];
            seeds.push_back(seed);
        }
        return true;
    });
}

uint32_t hashWords(const CodeSpace& space, uint32_t address, uint32_t count)
{
    if (!space.contains(address) || !space.contains(address + (count - 1) * 4))
        return 0;
    uint32_t hash = 0x811C9DC5;
    for (uint32_t i = 0; i < count; ++i)
        hash = (hash ^ space.word(address + 4 * i)) * 0x01000193;
    return hash;
}

} // namespace qv::gen
