#pragma once

// Two tiny guest programs lifted by hand for start-up's tests, each on its own raw disc:
// HAND-00001 spins in a loop of 100 instructions and 20,000 cycles, so that every turn
// reaches the slice routine; HAND-00002 first jumps to 0x80020000, where nothing was
// lifted, then spins the same way. A third, HAND-00003, recurses without end.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "app/disc_fixture.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"

namespace qv::test {

constexpr uint32_t handEntry = 0x80010000;
constexpr uint32_t handUnlifted = 0x80020000;
// The guest's first word: `b .` (a branch to itself).
constexpr uint32_t handFirstWord = 0x1000FFFF;

inline void handSpin(rec::CpuContext& ctx)
{
    for (;;) {
        rec::runBlock(ctx, handEntry + 8, 100, 20000);
        rec::loopBack(ctx, handEntry + 8);
    }
}

inline void liftedSpin(rec::CpuContext& ctx)
{
    rec::enterLifted(ctx);
    handSpin(ctx);
}

inline void liftedJumpThenSpin(rec::CpuContext& ctx)
{
    rec::enterLifted(ctx);
    rec::runBlock(ctx, handEntry, 2, 2);
    rec::dispatchIndirect(ctx, handUnlifted, handEntry + 4);
    handSpin(ctx);
}

inline void liftedRecurse(rec::CpuContext& ctx)
{
    rec::enterLifted(ctx);
    rec::runBlock(ctx, handEntry, 2, 2);
    ctx.r[reg::sp] -= 24;
    rec::dispatchIndirect(ctx, handEntry, handEntry + 4);
    ctx.r[reg::sp] += 24;
}

// The executable: its header, then 2048 bytes of `b .` and nop.
inline std::string handExe()
{
    std::string bytes(4096, '\0');
    std::memcpy(bytes.data(), "PS-X EXE", 8);
    const auto put = [&bytes](size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((word >> (8 * i)) & 0xFF);
    };
    put(16, handEntry);
    put(24, handEntry);
    put(28, 2048);
    put(48, 0x801FFFF0);
    for (size_t at = 2048; at < bytes.size(); at += 8)
        put(at, handFirstWord);
    return bytes;
}

inline uint32_t fnv1a(const std::string& bytes)
{
    uint32_t hash = 0x811C9DC5;
    for (char c : bytes)
        hash = (hash ^ uint8_t(c)) * 0x01000193;
    return hash;
}

// The three lifted programs.
inline const rec::LiftedProgram* handPrograms()
{
    static const std::string exe = handExe();
    static const char* const serials[3][1] = {{"HAND-00001"}, {"HAND-00002"}, {"HAND-00003"}};
    static const char* const bootFiles[3] = {"HAND_000.01", "HAND_000.02", "HAND_000.03"};
    static const char* const names[3] = {"hand spin", "hand jump", "hand recursion"};
    static const rec::LiftedFunction bodies[3] = {liftedSpin, liftedJumpThenSpin, liftedRecurse};
    static const char* const seeds[] = {"title/HAND-00002/seeds.txt"};
    struct Tables {
        Tables()
        {
            for (int i = 0; i < 3; ++i) {
                entries[i] = {handEntry, bodies[i], handFirstWord, 0, 0, 0};
                executables[i] = {bootFiles[i], handEntry, handEntry + 2048, uint32_t(exe.size()), fnv1a(exe), 1};
                rec::LiftedProgram& program = programs[i];
                program = {};
                program.name = names[i];
                program.serials = serials[i];
                program.serialCount = 1;
                program.entries = &entries[i];
                program.entryCount = 1;
                program.executables = &executables[i];
                program.executableCount = 1;
                if (i == 1) {
                    program.seedFiles = seeds;
                    program.seedFileCount = 1;
                }
            }
        }
        rec::LiftedEntry entries[3];
        rec::LiftedExecutable executables[3];
        rec::LiftedProgram programs[3];
    };
    static const Tables tables;
    return tables.programs;
}

inline void registerHandTitles(rec::Runtime& runtime)
{
    for (int i = 0; i < 3; ++i)
        runtime.registerProgram(&handPrograms()[i]);
}

// A raw disc in the folder that boots the hand executable under that boot file name.
inline std::string makeHandDisc(const TempFolder& temp, const std::string& base, const std::string& bootFile)
{
    return makeTestDisc(temp, base, titleDisc(bootFile, handExe())) + ".cue";
}

} // namespace qv::test
