#pragma once
// Lists as both backends hand the built ground to their devices: cut or padded to the count
// a texture is made with, and records seen as their 32-bit words.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv {

// The list's first `count` values, padded with zeros when it holds fewer, so that a
// texture is never made from past a list's end.
template <class T>
std::vector<T> fitted(const std::vector<T>& values, size_t count)
{
    std::vector<T> out(count);
    std::copy_n(values.begin(), std::min(count, values.size()), out.begin());
    return out;
}

// The records' bytes as whole 32-bit words of the type W.
template <class W, class T>
std::vector<W> wordsOfRecords(const std::vector<T>& values)
{
    static_assert(sizeof(W) == 4, "words are 32-bit");
    std::vector<W> out(values.size() * sizeof(T) / 4);
    if (!out.empty())
        std::memcpy(out.data(), values.data(), out.size() * 4);
    return out;
}

} // namespace qv
