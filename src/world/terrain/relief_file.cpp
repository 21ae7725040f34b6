#include "world/terrain/relief_file.h"

#include "base/bytes.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr size_t kReliefHeaderBytes = 32;
constexpr size_t kSectionHeader = 12;
constexpr size_t kDetailHeader = 16;
constexpr uint32_t kMostSide = 4096;

// Copies `count` cell indexes and then their blocks of `nodes` offsets; false when an
// index is not below the grid's cells.
bool copyCells(const uint8_t* p, uint32_t count, uint64_t nodes, uint64_t gridCells, std::vector<uint32_t>& cells,
               std::vector<int16_t>& blocks)
{
    cells.resize(count);
    for (size_t i = 0; i < count; ++i)
        cells[i] = le32(p + 4 * i);
    if (std::any_of(cells.begin(), cells.end(), [gridCells](uint32_t cell) { return cell >= gridCells; }))
        return false;
    p += 4 * size_t(count);
    blocks.resize(size_t(nodes * count));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = int16_t(le16(p + 2 * i));
    return true;
}

bool failWith(std::string* reason, const char* what)
{
    if (reason)
        *reason = what;
    return false;
}

} // namespace

bool readReliefFile(std::span<const uint8_t> bytes, ReliefFile& out, std::string* reason)
{
    out = ReliefFile{};
    if (bytes.size() < kReliefHeaderBytes || std::memcmp(bytes.data(), "QVRELIEF", 8) != 0)
        return failWith(reason, "not a relief file (no QVRELIEF)");
    const uint8_t* p = bytes.data();
    const uint32_t version = le32(p + 8);
    if (version < 1 || version > 3)
        return failWith(reason, "a relief file of a version this build does not read");
    const uint32_t width = le32(p + 12), height = le32(p + 16), side = le32(p + 20), count = le32(p + 24),
                   scale = le32(p + 28);
    if (side == 0 || side > kMostSide || scale == 0 || uint64_t(width) * height < count)
        return failWith(reason, "a relief file whose header does not hold together");
    // At most 4097^2 nodes a block and 2^32 cells: the length fits in 64 bits.
    const uint64_t blockNodes = uint64_t(side + 1) * (side + 1);
    const uint64_t mainLength = kReliefHeaderBytes + 4 * uint64_t(count) + 2 * blockNodes * count;
    if (bytes.size() < mainLength)
        return failWith(reason, "a relief file shorter than its header's cells and blocks");
    if (version == 1 && bytes.size() != mainLength)
        return failWith(reason, "a relief file whose length is not its header's");

    const uint64_t cellCount = uint64_t(width) * height;
    size_t at = size_t(mainLength);
    bool sized = false; // the first byte section sets every section's size
    while (version >= 2 && at < bytes.size()) {
        const size_t left = bytes.size() - at;
        if (left < kSectionHeader)
            return failWith(reason, "a relief file with a section cut short");
        const uint8_t* s = bytes.data() + at;
        if (version == 3 && std::memcmp(s, "DETL", 4) == 0) {
            if (left < kDetailHeader)
                return failWith(reason, "a relief file with its detail cut short");
            const uint32_t detailSide = le32(s + 4), detailCount = le32(s + 8), detailScale = le32(s + 12);
            const uint64_t nodes = uint64_t(detailSide + 1) * (detailSide + 1);
            const uint64_t length = kDetailHeader + 4 * uint64_t(detailCount) + 2 * nodes * detailCount;
            if (detailSide < 1 || detailSide > kMostSide || detailScale == 0 || length > left)
                return failWith(reason, "a relief file whose detail does not hold together");
            if (!copyCells(s + kDetailHeader, detailCount, nodes, cellCount, out.detailCells, out.detailBlocks))
                return failWith(reason, "a relief file whose detail names a cell off its grid");
            out.detailSide = detailSide;
            out.detailScale = detailScale;
            at += size_t(length);
            continue;
        }
        const uint32_t m = le32(s + 4), n = le32(s + 8);
        const uint64_t length = uint64_t(m) * n;
        if (length > left - kSectionHeader || (sized && (m != out.sectionWidth || n != out.sectionHeight)))
            return failWith(reason, "a relief file whose sections' lengths are not their own");
        sized = true;
        out.sectionWidth = m;
        out.sectionHeight = n;
        const std::vector<uint8_t> grid(s + kSectionHeader, s + kSectionHeader + length);
        if (std::memcmp(s, "LAND", 4) == 0)
            out.land = grid;
        else if (std::memcmp(s, "FRST", 4) == 0)
            out.forest = grid;
        else if (std::memcmp(s, "HILL", 4) == 0)
            out.hill = grid;
        at += kSectionHeader + size_t(length);
    }

    if (!copyCells(p + kReliefHeaderBytes, count, blockNodes, cellCount, out.cells, out.blocks))
        return failWith(reason, "a relief file naming a cell off its grid");
    out.version = version;
    out.width = width;
    out.height = height;
    out.side = side;
    out.scale = scale;
    return true;
}

} // namespace qv
