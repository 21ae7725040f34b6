#include "world/host/lamp_table.h"

#include "world/stage/archive_path.h"
#include "world/stage/package_folder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace qv {

namespace {

// The next word of a line, skipping white space; empty at the line's end.
std::string_view nextWord(std::string_view line, size_t& at)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (at < line.size() && space(line[at]))
        ++at;
    const size_t start = at;
    while (at < line.size() && !space(line[at]))
        ++at;
    return line.substr(start, at - start);
}

// A word that is a number as a whole; a leading "+" is allowed.
bool readNumber(std::string_view word, float& value)
{
    if (word.size() > 1 && word.front() == '+' && word[1] != '-')
        word.remove_prefix(1);
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && !word.empty();
}

// The numbers after `at`, up to the first word that is not one.
void readNumbers(std::string_view line, size_t at, std::vector<float>& out)
{
    float value = 0.0f;
    for (std::string_view word = nextWord(line, at); readNumber(word, value); word = nextWord(line, at))
        out.push_back(value);
}

struct Row {
    float angle = 0.0f;
    std::vector<float> intensities;
};

} // namespace

bool LampTable::parse(std::string_view text, std::string& reason)
{
    horizontalAngles.clear();
    verticalAngles.clear();
    intensities.clear();
    horizontalRuns.clear();
    verticalRuns.clear();
    largest = 0.0f;
    auto fail = [&](const std::string& sentence) {
        reason = path + sentence;
        return false;
    };
    std::vector<Row> rows;
    size_t lineNumber = 0;
    for (size_t begin = 0; begin <= text.size();) {
        size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        line = line.substr(0, std::min(line.find('#'), line.size()));
        size_t at = 0;
        const std::string_view first = nextWord(line, at);
        const std::string where = " line " + std::to_string(lineNumber);
        if (first.empty())
            continue;
        if (first == "h") {
            const size_t before = horizontalAngles.size();
            readNumbers(line, at, horizontalAngles);
            // Angles that are not finite would leave the rising check and the runs without
            // meaning, so they are refused where they are written.
            if (!std::all_of(horizontalAngles.begin() + ptrdiff_t(before), horizontalAngles.end(),
                             [](float a) { return std::isfinite(a); }))
                return fail(where + ": an angle that is not a finite number");
        } else if (first == "v") {
            Row row;
            if (!readNumber(nextWord(line, at), row.angle))
                return fail(where + ": a row needs its vertical angle");
            // Sorting rows by an angle that is not a number has no order at all.
            if (!std::isfinite(row.angle))
                return fail(where + ": an angle that is not a finite number");
            readNumbers(line, at, row.intensities);
            rows.push_back(std::move(row));
        } else {
            return fail(where + ": " + std::string(first) + " is not a line of a lamp's table (h, v)");
        }
    }
    if (horizontalAngles.size() < 2 || rows.size() < 2)
        return fail(": a table needs two horizontal angles and two rows at the least");
    for (size_t i = 1; i < horizontalAngles.size(); ++i)
        if (!(horizontalAngles[i] > horizontalAngles[i - 1]))
            return fail(": the horizontal angles do not rise");
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.angle < b.angle; });
    for (const Row& row : rows) {
        if (row.intensities.size() != horizontalAngles.size()) {
            char angle[64];
            std::snprintf(angle, sizeof angle, "%f", double(row.angle));
            return fail(": the row at V " + std::string(angle) + " is not as long as h");
        }
        if (!verticalAngles.empty() && !(row.angle > verticalAngles.back()))
            return fail(": two rows at one vertical angle");
        for (float value : row.intensities) {
            if (!std::isfinite(value) || value < 0.0f)
                return fail(": an intensity below nothing");
            largest = std::max(largest, value);
        }
        verticalAngles.push_back(row.angle);
        intensities.insert(intensities.end(), row.intensities.begin(), row.intensities.end());
    }
    if (!(largest > 0.0f))
        return fail(": no light in it");
    if (!lampAngleRuns(horizontalAngles, horizontalRuns) || !lampAngleRuns(verticalAngles, verticalRuns))
        return fail(": its angles are more than " + std::to_string(mostAngleRuns) +
                    " runs of even steps a way (the GPU finds a cell by them)");
    return true;
}

uint32_t LampTable::appendRows(std::vector<std::array<float, 4>>& rows) const
{
    const LampTable& table = *this;
    const uint32_t base = uint32_t(rows.size());
    const size_t across = table.horizontalAngles.size();
    const size_t down = table.verticalAngles.size();
    auto groups = [](const std::vector<AngleRun>& runs) { return float((runs.size() + 3) / 4); };
    rows.push_back({float(across), float(down), groups(table.horizontalRuns), groups(table.verticalRuns)});
    rows.push_back({table.horizontalAngles.front(), table.horizontalAngles.back(), table.verticalAngles.front(),
                    table.verticalAngles.back()});
    for (const std::vector<AngleRun>* runs : {&table.horizontalRuns, &table.verticalRuns}) {
        for (size_t group = 0; group < 2; ++group) {
            std::array<float, 4> firsts{}, inverses{}, counts{};
            for (size_t k = 0; k < 4 && group * 4 + k < runs->size(); ++k) {
                const AngleRun& run = (*runs)[group * 4 + k];
                firsts[k] = run.first;
                inverses[k] = 1.0f / run.step;
                counts[k] = float(run.count);
            }
            rows.push_back(firsts);
            rows.push_back(inverses);
            rows.push_back(counts);
        }
    }
    const float scale = 1.0f / table.largest;
    auto at = [&](size_t h, size_t v) { return table.intensities[v * across + h] * scale; };
    for (size_t v = 0; v + 1 < down; ++v)
        for (size_t h = 0; h + 1 < across; ++h)
            rows.push_back({at(h, v), at(h + 1, v), at(h, v + 1), at(h + 1, v + 1)});
    return base;
}

bool readLampTableText(const PackageFolder& package, const std::string& name, std::string& text, std::string& reason)
{
    text.clear();
    // A lamp's table is a file of its package: a name given whole, or one that climbs out
    // of the package, could reach any file of the machine.
    std::string inside;
    if (name.empty() || std::filesystem::path(name).has_root_path() || name.front() == '/' || name.front() == '\\' ||
        !normaliseArchivePath(name, inside) || inside.empty()) {
        reason = name + ": a lamp's table is read only from inside its package";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!package.source.readFile(inside, bytes, &reason))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool LampTable::isUnusable() const
{
    return horizontalAngles.size() < 2 || verticalAngles.size() < 2 ||
           intensities.size() != horizontalAngles.size() * verticalAngles.size();
}

} // namespace qv
