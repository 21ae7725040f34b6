#pragma once

#include <cstdint>

namespace qv {

class Bus;
class Gpu;

// Sends a linked list of GP0 packets from RAM to the GPU, as DMA channel 2 does in its
// linked-list mode and the kernel's send_gpu_linked_list does with it. Each packet is a
// header word (its word count in the top byte, the next packet's address in the low 24
// bits) and that many words; every word goes with its tag and where it was read. The list
// ends after a header with bit 23 set (the end mark 0xFFFFFF has it) or one that points to
// its own packet, and a list that never ends stops after 0x20000 packets. Returns the
// words sent.
uint32_t sendGpuLinkedList(Bus& bus, Gpu& gpu, uint32_t first);

} // namespace qv
