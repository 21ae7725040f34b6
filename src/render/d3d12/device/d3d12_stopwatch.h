#pragma once
// Milliseconds since it was made, on the steady clock: the device layer times its
// creations and waits with it.

#include <chrono>

namespace qv {

class D3D12Stopwatch {
public:
    double ms() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace qv
