#pragma once

#include "world/bake/bake_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace qv {

// Reads a bake's packed fields from its file through a 1 MiB buffer, hashing every byte it
// hands out. Bakes may be damaged, so every count is checked against the bytes left and an
// allocation budget before anything is sized by it; after the first failure the reader
// copies nothing more and every later field reads as zero, false or empty.
class BakeReader {
public:
    // The file stays the caller's to close; `streamBytes` is what the fields may use of it.
    void start(std::FILE* file, uint64_t streamBytes);
    // Twice the stream's length plus 64 MiB: the most that counts may make the reader allocate.
    void setBudget(uint64_t budget) { budget_ = budget; }

    void read(void* destination, size_t count);

    template <typename T>
    requires std::is_arithmetic_v<T>
    void read(T& field)
    {
        read(&field, sizeof field);
        if (!good_)
            field = T{};
    }
    void readBool(bool& field);
    void readString(std::string& text);

    // A count and then the elements as they lie in memory.
    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void readVector(std::vector<T>& list)
    {
        uint32_t count = 0;
        if (!beginCounted(count, sizeof(T), sizeof(T))) {
            list.clear();
            return;
        }
        list.assign(count, T{});
        read(list.data(), size_t(count) * sizeof(T));
        if (!good_)
            list.clear();
    }

    // A count and then each record field by field; `smallestSize` is the record's encoding
    // with every string and list in it empty.
    template <typename T, typename ReadOne>
    void readRecords(std::vector<T>& list, uint64_t smallestSize, ReadOne readOne)
    {
        uint32_t count = 0;
        if (!beginCounted(count, smallestSize, sizeof(T))) {
            list.clear();
            return;
        }
        list.assign(count, T{});
        for (T& item : list)
            readOne(*this, item);
        if (!good_)
            list.clear();
    }

    // Marks the stream damaged, for a field whose contents its reader found impossible.
    void fail() { good_ = false; }
    [[nodiscard]] bool good() const { return good_; }
    [[nodiscard]] uint64_t bytesLeft() const { return unbuffered_ + (filled_ - position_); }
    [[nodiscard]] uint64_t budget() const { return budget_; }
    [[nodiscard]] const BakeHash& hash() const { return hash_; }

private:
    // Reads a count and checks it; false (and the reader failed) when the count cannot be met.
    [[nodiscard]] bool beginCounted(uint32_t& count, uint64_t smallestEach, uint64_t memoryEach);

    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    uint64_t position_ = 0;
    uint64_t filled_ = 0;
    uint64_t unbuffered_ = 0;
    bool good_ = true;
    uint64_t budget_ = 0;
    uint64_t charged_ = 0;
    BakeHash hash_;
};

// Opens a bake for reading and starts the reader on it: the last 16 bytes (the trailer) lie
// outside the stream. False, with nothing left open, when the file cannot be opened or sized,
// is not a regular file (a pipe is not waited on) or holds 31 bytes or fewer. The caller
// closes `file` after a true answer.
[[nodiscard]] bool openBakeFile(const std::filesystem::path& path, BakeReader& reader, std::FILE*& file);

} // namespace qv
