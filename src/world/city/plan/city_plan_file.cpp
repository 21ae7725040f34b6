#include "world/city/plan/city_plan_file.h"

#include "platform/file_read.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// A kind id marks a list entry; ids above this are passed over, which also bounds the lists.
constexpr long kHighestKindId = 4095;

// One line of the file, read from a position on as the formats of each line kind say.
class PlanLine {
public:
    explicit PlanLine(std::string text) : text_(std::move(text)) {}

    // A word of at most `most` characters after blanks: empty at the line's end.
    std::string word(size_t& at, size_t most) const
    {
        skipBlanks(at);
        const size_t start = at;
        while (at < text_.size() && at - start < most && !isBlank(text_[at]))
            ++at;
        return text_.substr(start, at - start);
    }

    bool number(size_t& at, float& value) const
    {
        const char* start = text_.c_str() + at;
        char* end = nullptr;
        value = std::strtof(start, &end);
        if (end == start)
            return false;
        at += size_t(end - start);
        return true;
    }

    bool whole(size_t& at, long& value) const
    {
        const char* start = text_.c_str() + at;
        char* end = nullptr;
        value = std::strtol(start, &end, 10);
        if (end == start)
            return false;
        at += size_t(end - start);
        return true;
    }

    // Every number from just after the first occurrence of the word, until one fails.
    std::vector<float> numbersAfter(std::string_view word) const
    {
        std::vector<float> values;
        size_t at = text_.find(word);
        if (at == std::string::npos)
            return values;
        at += word.size();
        for (float value = 0; number(at, value);)
            values.push_back(value);
        return values;
    }

private:
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void skipBlanks(size_t& at) const
    {
        while (at < text_.size() && isBlank(text_[at]))
            ++at;
    }

    std::string text_; // NUL-terminated for the number readers
};

constexpr size_t kWordMost = 31;
constexpr size_t kKeyMost = 39;

void markKinds(const PlanLine& line, size_t at, uint8_t value, std::vector<uint8_t>& list)
{
    if (value == 0)
        return;
    for (long id = 0; line.whole(at, id);) {
        if (id < 1 || id > kHighestKindId)
            continue;
        if (list.size() <= size_t(id))
            list.resize(size_t(id) + 1, 0);
        list[size_t(id)] = value;
    }
}

uint8_t materialOf(std::string_view name)
{
    constexpr std::string_view kNames[] = {"paint", "tower", "civic", "membrane"};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i])
            return uint8_t(i + 1);
    return 0;
}

uint8_t replacementOf(std::string_view name)
{
    return name == "block" ? 1 : name == "stadium" ? 2 : 0;
}

void readSectionLine(const PlanLine& line, size_t at, CityPlanFile& plan)
{
    const std::string which = line.word(at, kWordMost);
    if (which.empty())
        return;
    if (which != "motorway" && which != "expressway") {
        plan.planNotes += "a section of neither the motorway nor an expressway (" + which + "); ";
        return;
    }
    const size_t index = which == "motorway" ? 0 : 1;
    RoadSection& section = index == 0 ? plan.motorway : plan.expressway;
    plan.sectionGiven[index] = 1;
    for (;;) {
        const std::string key = line.word(at, kKeyMost);
        float value = 0;
        if (key.empty() || !line.number(at, value))
            return;
        if (!setSectionKey(section, key, value))
            plan.planNotes += "a section key the design does not have (" + key + "); ";
    }
}

void readLine(const PlanLine& line, CityPlanFile& plan)
{
    size_t at = 0;
    const std::string first = line.word(at, kWordMost);
    if (first == "downtown" || first == "quiet") {
        float x = 0, z = 0;
        if (line.number(at, x) && line.number(at, z)) {
            std::vector<float>& points = first == "downtown" ? plan.downtown : plan.quiet;
            points.push_back(x);
            points.push_back(z);
        }
        return;
    }
    if (first == "suspension") {
        std::vector<float> numbers = line.numbersAfter(first);
        if (numbers.size() >= 4)
            plan.suspensions.push_back(std::move(numbers));
        return;
    }
    if (first == "underground") {
        std::vector<float> numbers = line.numbersAfter(first);
        numbers.resize(numbers.size() & ~size_t(1));
        if (!numbers.empty())
            plan.undergrounds.push_back(std::move(numbers));
        return;
    }
    if (first == "structure" || first == "replace") {
        const std::string name = line.word(at, kWordMost);
        if (name.empty())
            return;
        if (first == "structure")
            markKinds(line, at, materialOf(name), plan.kindMaterial);
        else
            markKinds(line, at, replacementOf(name), plan.replaced);
        return;
    }
    if (first == "section") {
        readSectionLine(line, at, plan);
        return;
    }
    if (first == "motorway") {
        const std::vector<float> numbers = line.numbersAfter(first);
        plan.motorwayWidths.insert(plan.motorwayWidths.end(), numbers.begin(), numbers.end());
    }
}

} // namespace

bool isMotorwayWidth(const CityPlanFile& plan, float width)
{
    constexpr float kWidthTolerance = 0.06f;
    return std::any_of(plan.motorwayWidths.begin(), plan.motorwayWidths.end(),
                       [width](float w) { return std::fabs(width - w) <= kWidthTolerance; });
}

void parseCityPlan(std::string_view text, CityPlanFile& plan)
{
    plan = CityPlanFile{};
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        line = line.substr(0, line.find('#'));
        // A NUL ends the line, as it ends the text the number readers see.
        line = line.substr(0, line.find('\0'));
        readLine(PlanLine(std::string(line)), plan);
        start = end + 1;
    }
}

void readCityPlan(const std::filesystem::path& folder, CityPlanFile& plan)
{
    // A plan file is a few lines of text; far under this.
    constexpr plat::FileCap kCap{"a city plan file", 4u << 20};
    plan = CityPlanFile{};
    const std::filesystem::path path = folder / "city_plan.txt";
    if (plat::nothingAt(path))
        return;
    std::string text, reason;
    if (!plat::readFileInFolder(folder, path, kCap, text, reason)) {
        plan.planNotes = "not read: " + reason + "; ";
        return;
    }
    parseCityPlan(text, plan);
}

} // namespace qv
