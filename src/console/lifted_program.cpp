#include "console/lifted_program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "console/lifted_runtime.h"
#include "cpu/bus.h"

namespace qv::rec {

namespace {

constexpr uint32_t fnvOffset = 0x811C9DC5;
constexpr uint32_t fnvPrime = 0x01000193;

bool inOverlayRegion(const LiftedProgram& p, uint32_t target)
{
    return p.overlayCount > 0 && target >= p.overlayRegionStart && target < p.overlayRegionEnd;
}

std::string format(const char* pattern, auto... values)
{
    std::string line(std::size_t(std::snprintf(nullptr, 0, pattern, values...)), '\0');
    std::snprintf(line.data(), line.size() + 1, pattern, values...);
    return line;
}

// Compares one executable's file with the lift, function by function; returns the
// functions compared and appends a line to the report when any differs.
uint32_t compareFunctions(const LiftedProgram& program, const LiftedExecutable& exe, const std::string& path,
                          const std::vector<uint8_t>& file, std::string& report)
{
    uint32_t base = exe.loadAddress;
    std::span<const uint8_t> text(file);
    if (file.size() >= 2048 && std::memcmp(file.data(), "PS-X EXE", 8) == 0) {
        base = le32(&file[24]);
        text = text.subspan(2048, std::min<std::size_t>(file.size() - 2048, le32(&file[28])));
    }
    const LiftedEntry* begin = program.entries;
    const LiftedEntry* end = program.entries + program.entryCount;
    const LiftedEntry* e = std::lower_bound(begin, end, base,
                                            [](const LiftedEntry& x, uint32_t a) { return x.address < a; });
    uint32_t counted = 0;
    uint32_t mismatches = 0;
    uint32_t firstAddress = 0, firstFileWord = 0, firstLiftedWord = 0;
    for (; e != end && e->address < exe.endAddress; ++e) {
        ++counted;
        uint32_t fileWord = 0;
        const bool present = readLe32(text, e->address - base, fileWord);
        if (present && fileWord == e->firstWord)
            continue;
        if (mismatches++ == 0) {
            firstAddress = e->address;
            firstFileWord = fileWord;
            firstLiftedWord = e->firstWord;
        }
    }
    if (mismatches)
        report += format("%s: %u of its %u lifted functions begin with other code (the first at %08X, %08X "
                         "where the lift's is %08X)\n",
                         path.c_str(), mismatches, counted, firstAddress, firstFileWord, firstLiftedWord);
    return counted;
}

} // namespace

void Runtime::registerProgram(const LiftedProgram* program)
{
    if (program && std::find(programs.begin(), programs.end(), program) == programs.end())
        programs.push_back(program);
}

const LiftedProgram* Runtime::findProgram(const std::string& serial) const
{
    for (const LiftedProgram* p : programs) {
        for (std::size_t i = 0; i < p->serialCount; ++i) {
            if (serial == p->serials[i])
                return p;
        }
    }
    return nullptr;
}

bool Runtime::selectProgram(const std::string& serial)
{
    current = findProgram(serial);
    overlayIndex = -1;
    return current != nullptr;
}

std::string Runtime::listPrograms() const
{
    std::string names;
    for (const LiftedProgram* p : programs) {
        if (!names.empty())
            names += ", ";
        names += p->name;
    }
    return names.empty() ? "none" : names;
}

void Runtime::selectOverlay(int index)
{
    overlayIndex = (current && index >= 0 && std::size_t(index) < current->overlayCount) ? index : -1;
}

int Runtime::findOverlayByMarker(uint32_t value) const
{
    if (!current)
        return -1;
    for (std::size_t i = 0; i < current->overlayCount; ++i) {
        if (current->overlays[i].hasMarker && current->overlays[i].markerValue == value)
            return int(i);
    }
    return -1;
}

uint32_t Runtime::overlayMarkerAddress() const
{
    return current ? current->overlayMarkerAddress : 0;
}

const LiftedEntry* searchLiftedTable(const LiftedEntry* entries, std::size_t count, uint32_t target)
{
    std::size_t lo = 0, hi = count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (entries[mid].address == target)
            return &entries[mid];
        if (entries[mid].address >= target)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// The entry at target in the table the current overlay puts in force there.
const LiftedEntry* Runtime::findEntry(uint32_t target) const
{
    if (!current)
        return nullptr;
    if (inOverlayRegion(*current, target)) {
        if (overlayIndex < 0 || std::size_t(overlayIndex) >= current->overlayCount)
            return nullptr;
        const LiftedOverlay& o = current->overlays[overlayIndex];
        return searchLiftedTable(o.entries, o.entryCount, target);
    }
    return searchLiftedTable(current->entries, current->entryCount, target);
}

LiftedFunction Runtime::findFunction(uint32_t target) const
{
    const LiftedEntry* e = findEntry(target);
    return e ? e->function : nullptr;
}

bool Runtime::firstWord(uint32_t target, uint32_t& out) const
{
    const LiftedEntry* e = findEntry(target);
    if (!e)
        return false;
    out = e->firstWord;
    return true;
}

bool Runtime::overlayMatchesRam(Bus& bus, int index, uint32_t target) const
{
    if (!current || index < 0 || std::size_t(index) >= current->overlayCount)
        return false;
    const LiftedOverlay& o = current->overlays[index];
    const LiftedEntry* e = searchLiftedTable(o.entries, o.entryCount, target);
    if (!e || e->hashWords == 0)
        return false;
    uint32_t hash = fnvOffset;
    for (uint32_t i = 0; i < e->hashWords; ++i)
        hash = (hash ^ bus.read32(target + 4 * i)) * fnvPrime;
    return hash == e->hash;
}

std::string verifyLiftAgainstDisc(const LiftedProgram& program, const std::string& bootPath,
                                  const DiscFileReader& readFile, uint32_t* compared, uint32_t* hashed)
{
    std::string report;
    if (compared)
        *compared = 0;
    if (hashed)
        *hashed = 0;
    for (std::size_t x = 0; x < program.executableCount; ++x) {
        const LiftedExecutable& exe = program.executables[x];
        const std::string path = exe.boot ? bootPath : std::string(exe.fileName);
        std::vector<uint8_t> file;
        if (!readFile(path, file)) {
            report += path + ": not on the disc\n";
            continue;
        }
        if (exe.size != 0) {
            uint32_t hash = fnvOffset;
            for (uint8_t b : file)
                hash = (hash ^ b) * fnvPrime;
            if (hashed)
                ++*hashed;
            if (file.size() != exe.size || hash != exe.hash)
                report += format("%s: %zu bytes, FNV-1a %08X, where the lift's is %u bytes, %08X\n", path.c_str(),
                                 file.size(), hash, exe.size, exe.hash);
            continue;
        }
        const uint32_t counted = compareFunctions(program, exe, path, file, report);
        if (compared)
            *compared += counted;
    }
    return report;
}

} // namespace qv::rec
