#include "world/terrain/align_file.h"

#include "platform/file_read.h"
#include "world/terrain/ground_text_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qv {

namespace {

bool sameRectangle(const AlignRule& a, const AlignRule& b)
{
    return a.page == b.page && a.pageY == b.pageY && a.uMin == b.uMin && a.vMin == b.vMin && a.uMax == b.uMax &&
           a.vMax == b.vMax && a.alongV == b.alongV;
}

bool overlaps(const AlignRule& a, const AlignRule& b)
{
    return a.page == b.page && a.pageY == b.pageY && a.alongV == b.alongV && a.uMin <= b.uMax && b.uMin <= a.uMax &&
           a.vMin <= b.vMax && b.vMin <= a.vMax;
}

// The line's reason, or empty when the line holds a knot of `rule`.
std::string readAlignLine(const char* line, AlignRule& rule)
{
    char word[16] = {}, axis[8] = {};
    unsigned page = 0, pageY = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float src = 0, dst = 0;
    const int got = std::sscanf(line, "%15s %u %u %u %u %u %u %7s %f %f", word, &page, &pageY, &u0, &v0, &u1, &v1, axis,
                                &src, &dst);
    if (std::strcmp(word, "align") != 0)
        return "not an align line";
    if (got != 10)
        return "needs PAGE PAGEY U0 V0 U1 V1 AXIS SRC DST";
    if (std::strcmp(axis, "u") != 0 && std::strcmp(axis, "v") != 0)
        return "the axis is u or v";
    if (page > 255 || pageY > 255 || u1 < u0 || v1 < v0 || u1 > 255 || v1 > 255)
        return "not a rectangle of a page";
    rule.alongV = axis[0] == 'v';
    const float low = float(rule.alongV ? v0 : u0), high = float(rule.alongV ? v1 : u1);
    if (!(src > low && src < high && dst > low && dst < high))
        return "a knot outside its rectangle";
    rule.page = uint8_t(page);
    rule.pageY = uint8_t(pageY);
    rule.uMin = uint8_t(u0);
    rule.vMin = uint8_t(v0);
    rule.uMax = uint8_t(u1);
    rule.vMax = uint8_t(v1);
    rule.knots = {{src, dst}};
    return {};
}

} // namespace

bool parseAlignText(TerrainSet& set, const std::string& folder, std::string_view text, std::string& reason)
{
    set.align.clear();
    const std::string file = folder + "/align.txt";
    const std::vector<std::string> lines = groundTextLines(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        const size_t number = index + 1;
        char first[2] = {};
        if (std::sscanf(line.c_str(), "%1s", first) != 1)
            continue;
        AlignRule rule;
        std::string why = readAlignLine(line.c_str(), rule);
        if (why.empty()) {
            auto same = std::find_if(set.align.begin(), set.align.end(),
                                     [&](const AlignRule& r) { return sameRectangle(r, rule); });
            if (same != set.align.end()) {
                same->knots.push_back(rule.knots.front());
                continue;
            }
            if (std::any_of(set.align.begin(), set.align.end(), [&](const AlignRule& r) { return overlaps(r, rule); }))
                why = "overlaps another rectangle of the page along the same axis";
        }
        if (!why.empty()) {
            reason = file + " line " + std::to_string(number) + ": " + why;
            return false;
        }
        set.align.push_back(std::move(rule));
    }
    for (AlignRule& rule : set.align) {
        std::sort(rule.knots.begin(), rule.knots.end(), [](const AlignKnot& a, const AlignKnot& b) {
            return a.src < b.src || (a.src == b.src && a.dst < b.dst);
        });
        for (size_t k = 1; k < rule.knots.size(); ++k)
            if (!(rule.knots[k].src > rule.knots[k - 1].src && rule.knots[k].dst > rule.knots[k - 1].dst)) {
                reason = file + ": page " + std::to_string(rule.page) + " " + std::to_string(rule.pageY) +
                         " rectangle " + std::to_string(rule.uMin) + " " + std::to_string(rule.vMin) + " " +
                         std::to_string(rule.uMax) + " " + std::to_string(rule.vMax) +
                         ": its knots draw one line past another (each must keep its order)";
                return false;
            }
    }
    return true;
}

bool readAlignTxt(TerrainSet& set, const std::string& folder, std::string* reason)
{
    set.align.clear();
    const std::string path = folder + "/align.txt";
    // The alignment's few lines.
    constexpr plat::FileCap alignCap{"an align.txt", 1u << 20};
    std::vector<uint8_t> bytes;
    std::string why;
    if (!plat::readFileInFolder(folder, path, alignCap, bytes, why)) {
        if (plat::nothingAt(path))
            return true;
        // There but not read (a folder, a file past its cap, one the system will not open).
        why = "cannot read " + path;
    } else if (parseAlignText(set, folder, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              why))
        return true;
    if (reason)
        *reason = why;
    return false;
}

} // namespace qv
