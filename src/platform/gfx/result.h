#pragma once
// What a call of the software devices came to, in the numbers the backends print and
// compare against: success, the "not yet" answer of queries, and the failures.

#include <cstdint>
#include <string>

namespace qv::plat::gfx {

enum class Result : uint32_t {
    Ok = 0,
    False = 1,             // done, but the answer is no (a query not ready yet)
    Occluded = 0x087A0001, // a present that showed nothing
    NotImplemented = 0x80004001,
    NoInterface = 0x80004002, // the object does not offer the interface asked
    Fail = 0x80004005,
    OutOfMemory = 0x8007000E,
    InvalidArg = 0x80070057,
    InvalidCall = 0x887A0001,
    NotFound = 0x887A0002,
    Unsupported = 0x887A0004,
    DeviceRemoved = 0x887A0005,
    DeviceHung = 0x887A0006,
    DeviceReset = 0x887A0007,
    WasStillDrawing = 0x887A000A,
    FrameStatisticsDisjoint = 0x887A000B,
    DriverInternalError = 0x887A0020,
};

constexpr bool failed(Result result)
{
    return (uint32_t(result) & 0x80000000u) != 0;
}
constexpr bool succeeded(Result result)
{
    return !failed(result);
}
// "0x887A0005" and the like.
std::string resultText(Result result);

} // namespace qv::plat::gfx
