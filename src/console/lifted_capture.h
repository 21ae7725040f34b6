#pragma once

#include <cstdint>

namespace qv::rec {

struct CpuContext;

// The lifted code's loads and stores that carry scene-capture tags: a loaded word's tag
// goes with the register, a stored register gives its tag to the word, and every store
// names its writer. Without an attached capture they are the plain accesses.
uint32_t loadWordTagged(CpuContext& ctx, uint32_t reg, uint32_t address);
void storeWordTagged(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t reg);
// Names pc as the writer of the stored address on the attached capture.
void noteStoreWriter(CpuContext& ctx, uint32_t pc, uint32_t address);
// LWC2, SWC2, MTC2 and MFC2 with the tags of the GTE's screen and colour FIFOs.
void gteLoadWord(CpuContext& ctx, uint32_t n, uint32_t address);
void gteStoreWord(CpuContext& ctx, uint32_t pc, uint32_t n, uint32_t address);
void gteMoveTo(CpuContext& ctx, uint32_t n, uint32_t reg);
void gteMoveFrom(CpuContext& ctx, uint32_t n, uint32_t reg);

} // namespace qv::rec
