#include "console/spu.h"

// Sound RAM as the program reaches it: the data port, DMA channel 4 and the interrupt
// the unit raises when an access touches the interrupt address.
namespace qv {

void Spu::raiseIrq()
{
    ++stats.irqs;
    irqFlag = true;
    irqPending = true;
}

void Spu::writeRam(uint32_t byteAddress, uint16_t value)
{
    byteAddress &= ramSize - 2;
    irqCheck(byteAddress >> 3);
    putLe16(&ram[byteAddress], value);
}

uint16_t Spu::readRamChecked(uint32_t byteAddress)
{
    byteAddress &= ramSize - 2;
    irqCheck(byteAddress >> 3);
    return uint16_t(ramHalf(byteAddress));
}

void Spu::dmaWrite(uint32_t word)
{
    writeRam(transferPointer, uint16_t(word));
    writeRam(transferPointer + 2, uint16_t(word >> 16));
    ++stats.dmaWords;
    busyCycles += 32;
    transferPointer = (transferPointer + 4) & (ramSize - 1);
}

uint32_t Spu::dmaRead()
{
    const uint32_t low = readRamChecked(transferPointer);
    const uint32_t high = readRamChecked(transferPointer + 2);
    ++stats.dmaReads;
    busyCycles += 32;
    transferPointer = (transferPointer + 4) & (ramSize - 1);
    return low | high << 16;
}

} // namespace qv
