#pragma once
// The title's stage folders bound to its courses: each folder's runtime.txt states what the
// game's memory holds while that folder's course is loaded, and the first folder whose
// statements all hold is the course loaded now.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Bus;
struct TitleMemory;

struct CourseBinding {
    struct Word {
        uint32_t address = 0;
        uint32_t value = 0;
    };
    struct Bytes {
        uint32_t pointer = 0;
        uint32_t offset = 0;
        std::vector<uint8_t> bytes;
    };

    std::string path;
    std::vector<Word> words;
    std::vector<Bytes> byteConditions;
    // The file was read to its end without error and holds at least one statement.
    bool usable = false;
};

class CourseBindings {
public:
    // Reads the folders directly inside moduleFolder/stages that hold a runtime.txt, once;
    // later calls do nothing.
    void read(const std::string& moduleFolder);
    bool isRead() const { return readDone; }
    // The path of the first usable binding whose conditions all hold.
    bool match(const Bus& console, std::string& path) const;
    // The same test over the HUD's view of the title's memory.
    bool match(const TitleMemory& memory, std::string& path) const;
    uint32_t usableCount() const;
    // In ascending order of their paths.
    const std::vector<CourseBinding>& list() const { return bindings; }

private:
    template <typename Memory>
    bool matchIn(const Memory& memory, std::string& path) const;

    std::vector<CourseBinding> bindings;
    bool readDone = false;
};

// Reads one runtime.txt into the binding's conditions and sets whether it is usable.
void readRuntimeFile(const std::string& file, CourseBinding& binding);

} // namespace qv
