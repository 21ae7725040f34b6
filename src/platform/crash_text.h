#pragma once
// A fixed buffer that a crash report is put together in without allocating or calling
// anything that is unsafe inside a signal handler.

#include <cstddef>
#include <cstdint>

namespace qv::plat {

class CrashText {
public:
    static constexpr std::size_t capacity = 512;

    CrashText& add(const char* text)
    {
        while (*text && length < capacity)
            bytes[length++] = *text++;
        return *this;
    }
    // Upper-case hexadecimal, padded with zeros to at least width digits.
    CrashText& hex(std::uint64_t value, int width = 1)
    {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 15];
            value >>= 4;
        } while (value != 0);
        while (count < width && count < 16)
            digits[count++] = '0';
        return addReversed(digits, count);
    }
    // Decimal, padded with spaces on the left to at least width characters.
    CrashText& decimal(std::uint64_t value, int width = 1)
    {
        char digits[20];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int pad = count; pad < width && length < capacity; ++pad)
            bytes[length++] = ' ';
        return addReversed(digits, count);
    }
    const char* data() const { return bytes; }
    std::size_t size() const { return length; }

private:
    CrashText& addReversed(const char* digits, int count)
    {
        while (count > 0 && length < capacity)
            bytes[length++] = digits[--count];
        return *this;
    }

    char bytes[capacity];
    std::size_t length = 0;
};

} // namespace qv::plat
