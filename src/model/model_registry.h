#pragma once

// The title's model registry: the plain-text file that binds the title's objects, by their
// 64-bit keys, to model packages, with what each object drives on its model (stations,
// launch, flight, effect classes, fixed and bound controls) and, once for the file, how
// the title's object axes lie in a glTF model's. Reading never stops at a bad line: each
// fault is a note and the rest is read.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// A value the title hands over by name for the binds (at most 12 a frame).
struct NamedValue {
    char name[16] = {};
    float value = 0.0f;
};

struct ModelRegistry {
    struct Axes {
        bool given = false;
        int32_t axis[3] = {0, 1, 2}; // the glTF axis each title axis lies along
        float sign[3] = {1, 1, 1};
    };
    struct Station {
        int32_t index = 0;
        std::string node;
        std::string entry; // the carrier's entry
    };
    struct Still {
        std::string control;
        float value = 0.0f;
    };
    enum Combine : uint8_t { First = 0, Times = 1, Max = 2, Min = 3 };
    struct Channel {
        uint8_t combine = First;
        std::string channel;
        std::vector<float> points;
        std::vector<float> values;
    };
    struct Bind {
        // The bind over the title's named values: false, out untouched, when a channel names
        // a value that is not handed over or the bind has no channel.
        [[nodiscard]] bool evaluate(const std::vector<NamedValue>& named, float& out) const;

        std::string control;
        std::vector<Channel> channels;
    };
    struct Launch {
        float seconds = 0.0f; // 0: no launch
        float nearMetres = 0.0f;
    };
    struct Flight {
        float speedMps = 0.0f;
        float accelMps2 = 0.0f;
        float igniteSeconds = 0.0f;
        float lifeSeconds = 0.0f;
    };
    struct Entry {
        std::string name;
        uint64_t key = 0;
        std::string modernPackage;
        std::string advancedPackage;
        std::vector<std::string> moreModernPackages;
        std::vector<std::string> moreAdvancedPackages;
        std::vector<std::string> dropNames;
        uint32_t dropMask = 0;
        std::vector<Bind> binds;
        std::vector<Still> stills;
        std::vector<Station> stations;
        Launch launch;
        Flight flight;
    };

    // Empties the registry and reads the file with its includes; false only when the file
    // itself cannot be read.
    [[nodiscard]] bool load(const std::string& path);
    // Notes every station whose carrier names no entry.
    void checkStations();
    // Appends "<file>:<line>: <message>" for the line being read.
    void lineNote(const std::string& message);
    const Entry* findKey(uint64_t key) const;
    const Entry* findName(const std::string& name) const;

    std::string path;
    bool loaded = false;
    std::vector<Entry> entries;
    std::vector<std::string> notes;
    Axes axes;

    // The file and line being read, for lineNote.
    std::string fileName;
    int line = 0;
};

// Reads one file's text into the registry; relative paths resolve against folder, notes
// name fileName, and depth is 0 for the registry's own file.
void readModelRegistry(ModelRegistry& registry, const std::string& text, const std::filesystem::path& folder,
                       const std::string& fileName, int depth);

// The three words of an axes line; false with the note's sentence.
[[nodiscard]] bool parseRegistryAxes(const std::string words[3], ModelRegistry::Axes& axes, std::string& reason);

// The whole file added to text; false with the reason when it cannot be read.
[[nodiscard]] bool readTextFile(const std::filesystem::path& path, std::string& text, std::string& reason);

} // namespace qv
