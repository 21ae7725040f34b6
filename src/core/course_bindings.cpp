#include "core/course_bindings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/text_utils.h"
#include "core/directive_values.h"
#include "core/profile_number.h"
#include "core/title_memory.h"
#include "cpu/bus.h"
#include "platform/log.h"
#include "platform/os.h"

namespace qv {

namespace {

// Up to 256 bytes, written as pairs of hexadecimal digits.
bool readBytes(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.empty() || text.size() % 2 != 0 || text.size() > 512)
        return false;
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(uint8_t(high * 16 + low));
    }
    out = std::move(bytes);
    return true;
}

// An unsigned number in the base its prefix picks; what follows it is ignored.
bool readLeadingValue(const std::string& text, uint32_t& out)
{
    if (text.empty() || text[0] == '-')
        return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (end == text.c_str())
        return false;
    out = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(value);
    return true;
}

// One statement of a runtime file; false for a line that does not read as one.
bool readStatement(const std::vector<std::string>& words, CourseBinding& binding)
{
    if (words[0] == "course_index") {
        CourseBinding::Word word;
        if (words.size() < 3 || !readHex(words[1], word.address) || !readLeadingValue(words[2], word.value))
            return false;
        binding.words.push_back(word);
        return true;
    }
    if (words[0] == "course_bytes") {
        CourseBinding::Bytes bytes;
        if (words.size() < 4 || !readHex(words[1], bytes.pointer) || !readHex(words[2], bytes.offset) ||
            !readBytes(words[3], bytes.bytes))
            return false;
        binding.byteConditions.push_back(std::move(bytes));
        return true;
    }
    return false;
}

// The conditions tested through a word reader and a byte copier, so that the console's bus
// and the HUD's view of the title's memory share one test.
template <typename ReadWord, typename CopyBytes>
bool holds(const CourseBinding& binding, ReadWord readWord, CopyBytes copyBytes)
{
    for (const CourseBinding::Word& word : binding.words) {
        uint32_t value = 0;
        if (!readWord(word.address, value) || value != word.value)
            return false;
    }
    for (const CourseBinding::Bytes& condition : binding.byteConditions) {
        uint32_t pointer = 0;
        if (!readWord(condition.pointer, pointer) || !inRam(pointer))
            return false;
        std::vector<uint8_t> bytes(condition.bytes.size());
        if (!copyBytes(pointer + condition.offset, bytes.data(), bytes.size()) || bytes != condition.bytes)
            return false;
    }
    return true;
}

bool holds(const Bus& console, const CourseBinding& binding)
{
    return holds(
        binding, [&](uint32_t address, uint32_t& value) { return console.copyOut(address, &value, 4); },
        [&](uint32_t address, uint8_t* out, std::size_t count) { return console.copyOut(address, out, count); });
}

// Words read as the HUD's reads do (0 outside the title's memory); bytes must lie wholly in it.
bool holds(const TitleMemory& memory, const CourseBinding& binding)
{
    return holds(
        binding,
        [&](uint32_t address, uint32_t& value) {
            value = readTitleWord(memory, address);
            return true;
        },
        [&](uint32_t address, uint8_t* out, std::size_t count) { return copyTitleBytes(memory, address, out, count); });
}

} // namespace

void readRuntimeFile(const std::string& file, CourseBinding& binding)
{
    binding.usable = false;
    // A few statements about the title's memory.
    constexpr plat::FileCap runtimeCap{"a stage's runtime.txt", 1u << 20};
    std::string text;
    std::string reason;
    if (!plat::readWholeFile(file, runtimeCap, text, reason)) {
        logLine("course", "%s; the stage folder is not bound to a course", reason.c_str());
        return;
    }
    std::istringstream in(std::move(text));
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = splitWords(line.c_str());
        if (words.empty())
            continue;
        if (!readStatement(words, binding))
            return;
    }
    binding.usable = !binding.words.empty() || !binding.byteConditions.empty();
}

void CourseBindings::read(const std::string& moduleFolder)
{
    if (readDone)
        return;
    readDone = true;
    const std::filesystem::path stages = std::filesystem::path(moduleFolder) / "stages";
    std::vector<plat::FolderEntry> entries;
    std::string reason;
    if (!plat::listFolder(stages, entries, reason))
        return;
    std::vector<std::filesystem::path> folders;
    for (const plat::FolderEntry& entry : entries) {
        const std::filesystem::path folder = stages / entry.name;
        std::error_code error;
        if (entry.isFolder &&
            std::filesystem::status(folder / "runtime.txt", error).type() != std::filesystem::file_type::not_found)
            folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    for (const std::filesystem::path& folder : folders) {
        CourseBinding binding;
        binding.path = folder.string();
        readRuntimeFile((folder / "runtime.txt").string(), binding);
        bindings.push_back(std::move(binding));
    }
}

template <typename Memory>
bool CourseBindings::matchIn(const Memory& memory, std::string& path) const
{
    for (const CourseBinding& binding : bindings) {
        if (binding.usable && holds(memory, binding)) {
            path = binding.path;
            return true;
        }
    }
    return false;
}

bool CourseBindings::match(const Bus& console, std::string& path) const
{
    return matchIn(console, path);
}

bool CourseBindings::match(const TitleMemory& memory, std::string& path) const
{
    return matchIn(memory, path);
}

uint32_t CourseBindings::usableCount() const
{
    return uint32_t(
        std::count_if(bindings.begin(), bindings.end(), [](const CourseBinding& binding) { return binding.usable; }));
}

} // namespace qv
