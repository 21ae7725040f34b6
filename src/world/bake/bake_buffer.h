#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

// Reads the packed fields of a bake held wholly in memory. It never reads past the end, checks
// every count against the bytes left, and charges what counts make it allocate against a
// budget of twice the bytes left plus 64 MiB, so that a damaged or hostile file is refused
// instead of exhausting the machine. After the first failure every read fails harmlessly.
class BakeBuffer {
public:
    explicit BakeBuffer(std::span<const uint8_t> bytes) : cur_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // Four bytes copied bit for bit (u32, i32 or f32); 0 when they are not there.
    void read(uint32_t& field);
    void read(int32_t& field);
    void read(float& field);
    void readBool(bool& field);
    void readByte(uint8_t& field);
    // k bytes; the block is left as it was when they are not there.
    void readRaw(void* block, size_t count);

    // A u32 count and that many values.
    void readFloats(std::vector<float>& list);
    void readWords(std::vector<uint32_t>& list);
    void readBytes(std::vector<uint8_t>& list);
    // A u32 count and that many bytes of text, by the byte list's rule.
    void readText(std::string& text);

    // A u32 count and that many records, each read by `readOne`; `smallestSize` is a record's
    // size on the file with all its lists empty.
    template <typename T, typename ReadOne>
    void readRecords(std::vector<T>& list, uint64_t smallestSize, ReadOne readOne)
    {
        uint32_t count = 0;
        read(count);
        list.clear();
        if (!admit(uint64_t(count) * smallestSize, uint64_t(count) * sizeof(T)))
            return;
        list.resize(count);
        for (T& item : list)
            readOne(*this, item);
        if (!good_)
            list.clear();
    }

    // A PackBits byte grid: the unpacked length, the packed length, then the packed bytes.
    void readPackBits(std::vector<uint8_t>& grid);

    // Charges an allocation the caller makes itself, setting the budget first if it is unset;
    // false (and the buffer failed) when the budget cannot take it.
    [[nodiscard]] bool charge(uint64_t bytes);

    [[nodiscard]] bool good() const { return good_; }
    [[nodiscard]] size_t left() const { return size_t(end_ - cur_); }
    [[nodiscard]] bool finished() const { return cur_ == end_; }

private:
    // Whether a count whose contents need `fileBytes` of the bytes left and `memory` of the
    // budget may be read; charges the memory when it may, fails the buffer when not.
    [[nodiscard]] bool admit(uint64_t fileBytes, uint64_t memory);
    template <typename T>
    void readList(std::vector<T>& list);

    const uint8_t* cur_;
    const uint8_t* end_;
    bool good_ = true;
    uint64_t budget_ = 0;
    uint64_t used_ = 0;
};

} // namespace qv
