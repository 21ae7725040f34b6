#pragma once

#include <cstdint>

namespace qv {

class Gte;

// What the geometry engine tells an attached scene capture, and the capture tags its
// screen and colour FIFOs carry between the CPU's registers and memory. The capture
// implements it and is attached through Gte::capture; the engine never owns it.
class GteCaptureHooks {
public:
    // The tag of a tagged data register (isTaggedGteRegister); setting SXYP (15) pushes
    // the screen FIFO's tags as the register pushes its values.
    virtual uint32_t gteTag(uint32_t reg) const = 0;
    virtual void setGteTag(uint32_t reg, uint32_t tag) = 0;
    // A write to a rotation, translation or projection control register, from the guest
    // place pc with ra.
    virtual void transformChanged(uint32_t controlRegister, uint32_t pc, uint32_t ra) = 0;
    // A vertex projected by RTPS or RTPT (vertex 0 to 2), with the engine as it left it.
    virtual void noteVertex(const Gte& gte, int vertex) = 0;
    // A depth cue with its three inputs, after the engine pushed its colour.
    virtual void noteDepthCue(const Gte& gte, int64_t in1, int64_t in2, int64_t in3) = 0;
    // A normal-colour command or CC with the lighting setup it ran with; extra is the
    // SQR run before CC.
    virtual void noteLightSetup(const Gte& gte, uint8_t opcode, uint8_t extra) = 0;
    // The colour FIFO moved on by one entry.
    virtual void colourPushed() = 0;

protected:
    ~GteCaptureHooks() = default;
};

} // namespace qv
