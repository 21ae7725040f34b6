#include "world/bake/bake_buffer.h"
#include "world/bake/bake_budget.h"

#include <cstring>

namespace qv {

namespace {

// PackBits gives at most 128 bytes for 2, so no genuine grid unpacks to more than 64 times
// its packed length; a claim beyond that gets no buffer of its size.
constexpr uint64_t kMostUnpackedPerByte = 64;

} // namespace

void BakeBuffer::readRaw(void* block, size_t count)
{
    if (!good_ || left() < count) {
        good_ = false;
        return;
    }
    std::memcpy(block, cur_, count);
    cur_ += count;
}

void BakeBuffer::read(uint32_t& field)
{
    field = 0;
    readRaw(&field, 4);
    if (!good_)
        field = 0;
}

void BakeBuffer::read(int32_t& field)
{
    uint32_t bits = 0;
    read(bits);
    field = int32_t(bits);
}

void BakeBuffer::read(float& field)
{
    uint32_t bits = 0;
    read(bits);
    std::memcpy(&field, &bits, 4);
}

void BakeBuffer::readByte(uint8_t& field)
{
    field = 0;
    readRaw(&field, 1);
    if (!good_)
        field = 0;
}

void BakeBuffer::readBool(bool& field)
{
    uint8_t byte = 0;
    readByte(byte);
    field = byte != 0;
}

bool BakeBuffer::charge(uint64_t bytes)
{
    if (budget_ == 0)
        budget_ = 2 * uint64_t(left()) + kBakeBudgetExtra;
    if (!good_ || budget_ - used_ < bytes) {
        good_ = false;
        return false;
    }
    used_ += bytes;
    return true;
}

bool BakeBuffer::admit(uint64_t fileBytes, uint64_t memory)
{
    if (!good_ || fileBytes > left()) {
        good_ = false;
        return false;
    }
    return charge(memory);
}

template <typename T>
void BakeBuffer::readList(std::vector<T>& list)
{
    uint32_t count = 0;
    read(count);
    list.clear();
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (!admit(bytes, bytes))
        return;
    list.resize(count);
    if (count > 0)
        std::memcpy(list.data(), cur_, size_t(bytes));
    cur_ += bytes;
}

void BakeBuffer::readFloats(std::vector<float>& list)
{
    readList(list);
}

void BakeBuffer::readWords(std::vector<uint32_t>& list)
{
    readList(list);
}

void BakeBuffer::readBytes(std::vector<uint8_t>& list)
{
    readList(list);
}

void BakeBuffer::readText(std::string& text)
{
    uint32_t count = 0;
    read(count);
    text.clear();
    if (!admit(count, count))
        return;
    text.assign(reinterpret_cast<const char*>(cur_), count);
    cur_ += count;
}

void BakeBuffer::readPackBits(std::vector<uint8_t>& grid)
{
    grid.clear();
    uint32_t unpacked = 0;
    uint32_t packed = 0;
    read(unpacked);
    read(packed);
    if (good_ && uint64_t(unpacked) > kMostUnpackedPerByte * uint64_t(packed)) {
        good_ = false;
        return;
    }
    // The grid is reserved whole at once, so the budget is charged for all of it.
    if (!admit(packed, unpacked))
        return;
    const uint8_t* p = cur_;
    const uint8_t* const stop = cur_ + packed;
    cur_ = stop;
    grid.reserve(unpacked);
    while (p < stop) {
        const uint8_t control = *p++;
        if (control == 128)
            continue;
        if (control < 128) {
            const size_t literal = size_t(control) + 1;
            if (size_t(stop - p) < literal || grid.size() + literal > unpacked)
                break;
            grid.insert(grid.end(), p, p + literal);
            p += literal;
        } else {
            const size_t copies = 257 - size_t(control);
            if (p == stop || grid.size() + copies > unpacked)
                break;
            grid.insert(grid.end(), copies, *p++);
        }
    }
    if (p != stop || grid.size() != unpacked) {
        good_ = false;
        grid.clear();
    }
}

} // namespace qv
