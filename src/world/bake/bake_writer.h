#pragma once

#include "world/bake/bake_hash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace qv {

// Writes a bake's packed fields to its file through a buffer of at most 1 MiB, hashing every
// byte. It never stops after a failed write: later fields are still hashed and attempted, and
// the bake's writer looks at good() at the end.
class BakeWriter {
public:
    // The file stays the caller's to close, after flush().
    void start(std::FILE* file);

    void write(const void* source, size_t count);
    void flush();

    template <typename T>
    requires std::is_arithmetic_v<T>
    void write(const T& field) { write(&field, sizeof field); }
    void writeBool(bool value);
    void writeString(const std::string& text);

    template <typename T>
    requires std::is_trivially_copyable_v<T>
    void writeVector(const std::vector<T>& list)
    {
        write(uint32_t(list.size()));
        write(list.data(), list.size() * sizeof(T));
    }

    template <typename T, typename WriteOne>
    void writeRecords(const std::vector<T>& list, WriteOne writeOne)
    {
        write(uint32_t(list.size()));
        for (const T& item : list)
            writeOne(*this, item);
    }

    [[nodiscard]] bool good() const { return good_; }
    // Every byte passed in, buffered or not.
    [[nodiscard]] uint64_t bytesWritten() const { return written_; }
    [[nodiscard]] const BakeHash& hash() const { return hash_; }

private:
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    bool good_ = true;
    uint64_t written_ = 0;
    BakeHash hash_;
};

} // namespace qv
