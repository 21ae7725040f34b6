#include "console/pad_port.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr uint8_t padAddress = 0x01;
constexpr uint8_t pollCommand = 0x42;
constexpr uint8_t configReply[8] = {0xF3, 0x5A, 0, 0, 0, 0, 0, 0};
constexpr uint8_t noMotor = 0xFF;

} // namespace

PadPort::PadPort()
{
    std::fill(std::begin(motorMap), std::end(motorMap), noMotor);
}

uint32_t PadPort::readRegister(uint32_t offset)
{
    switch (offset) {
    case 0x0: receivedReady = false; return receivedByte;
    case 0x4: return 5u | (receivedReady ? 0x2u : 0u) | (acknowledgeLine ? 0x80u : 0u) | (interruptFlag ? 0x200u : 0u);
    case 0xA: return control;
    default: return 0;
    }
}

void PadPort::writeRegister(uint32_t offset, uint32_t value)
{
    if (offset == 0x0) {
        writeData(uint8_t(value));
        return;
    }
    if (offset != 0xA)
        return;
    if (!(value & 0x2)) {
        inTransfer = false;
        transferCountdown = 0;
    }
    selected = value & 0x2;
    port2Selected = value & 0x2000;
    if (value & 0x10)
        interruptFlag = false;
    if (value & 0x40) {
        inTransfer = false;
        byteIndex = 0;
        replyLength = 0;
        receivedReady = false;
        acknowledgeLine = false;
        interruptFlag = false;
        acknowledgePulse = 0;
        transferCountdown = 0;
        receivedByte = 0xFF;
    }
    control = uint16_t(value);
}

uint8_t PadPort::padId() const
{
    if (configMode)
        return 0xF3;
    return analogMode ? 0x73 : 0x41;
}

void PadPort::setReply(const uint8_t (&bytes)[8])
{
    std::copy(std::begin(bytes), std::end(bytes), reply);
}

void PadPort::buildPollReply()
{
    const uint16_t inverted = uint16_t(~buttons);
    const bool sticksOn = configMode || analogMode;
    const uint8_t bytes[8] = {padId(),
                              0x5A,
                              uint8_t(inverted),
                              uint8_t(inverted >> 8),
                              uint8_t(sticksOn ? sticks[0] : 0),
                              uint8_t(sticksOn ? sticks[1] : 0),
                              uint8_t(sticksOn ? sticks[2] : 0),
                              uint8_t(sticksOn ? sticks[3] : 0)};
    setReply(bytes);
}

void PadPort::setStatusReply(uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7)
{
    const uint8_t bytes[8] = {padId(), 0x5A, b2, b3, b4, b5, b6, b7};
    setReply(bytes);
}

void PadPort::answerNothing(uint8_t byte)
{
    answer(byte, 0xFF, false, false);
}

void PadPort::endTransfer()
{
    inTransfer = false;
}

void PadPort::writeData(uint8_t byte)
{
    ++bytesWritten;
    if (!selected || port2Selected) {
        answerNothing(byte);
        return;
    }
    if (!inTransfer) {
        if (byte == padAddress) {
            inTransfer = true;
            byteIndex = 0;
            skipThisTransfer = false;
            answer(byte, 0xFF, true, true);
        } else {
            answer(byte, 0xFF, false, false);
        }
        return;
    }
    const uint32_t i = byteIndex;
    if (i == 0) {
        ++commandCounts[byte];
        replyLength = (configMode || analogMode) ? 8 : 4;
        if (byte == pollCommand || (byte == 0x43 && !configMode)) {
            buildPollReply();
        } else if (configMode && byte >= 0x43 && byte <= 0x4D) {
            switch (byte) {
            case 0x43:
            case 0x46:
            case 0x4C:
            case 0x4D: setReply(configReply); break;
            case 0x44:
                setReply(configReply);
                std::fill(std::begin(motorMap), std::end(motorMap), noMotor);
                motors[0] = motors[1] = 0;
                break;
            case 0x45: setStatusReply(0x01, 0x02, analogMode, 0x02, 0x01, 0x00); break;
            case 0x47: {
                const uint8_t bytes[8] = {0xF3, 0x5A, 0, 0, 0x02, 0, 0x01, 0};
                setReply(bytes);
                break;
            }
            default:
                endTransfer();
                receivedReady = false;
                answer(byte, 0xFF, false, false);
                return;
            }
        } else {
            endTransfer();
            receivedReady = false;
            answer(byte, 0xFF, false, false);
            return;
        }
        if (byte == pollCommand && skipPolls && logOn && !logStopped) {
            // The address byte's record is taken back with the rest of the poll.
            skipThisTransfer = true;
            --logIndex;
        }
    }
    command[i] = byte;
    switch (command[0]) {
    case 0x42:
        if (configured) {
            if (i >= 2 && i <= 6 && motorMap[i - 2] <= 1)
                setMotor(motorMap[i - 2], byte, true);
        } else if (i == 3) {
            setMotor(0, (command[2] >= 0x40 && (command[3] & 1)) ? 0xFF : 0, true);
        }
        break;
    case 0x43:
        if (i + 1 == replyLength) {
            configMode = command[2] == 1;
            if (configMode)
                configured = 1;
        }
        break;
    case 0x44:
        if (i == 2 && byte <= 1)
            analogMode = byte;
        if (i == 3 && (byte == 2 || byte == 3))
            analogLocked = byte == 3;
        break;
    case 0x46:
        if (i == 2 && byte <= 1) {
            const uint8_t tail[2][4] = {{0x01, 0x02, 0x00, 0x0A}, {0x01, 0x01, 0x01, 0x14}};
            std::copy(std::begin(tail[byte]), std::end(tail[byte]), reply + 4);
        }
        break;
    case 0x47:
        if (i == 2 && byte != 0)
            std::fill(reply + 4, reply + 8, 0);
        break;
    case 0x4C:
        if (i == 2 && byte <= 1)
            reply[5] = byte == 0 ? 4 : 7;
        break;
    case 0x4D:
        if (i >= 2 && i <= 6) {
            reply[i] = motorMap[i - 2];
            motorMap[i - 2] = byte;
        }
        break;
    default: break;
    }
    const uint8_t out = reply[i];
    ++byteIndex;
    bool acknowledge = true;
    if (byteIndex >= replyLength) {
        endTransfer();
        acknowledge = false;
        if (command[0] == 0x4D) {
            for (uint8_t motor = 0; motor < 2; ++motor) {
                if (std::find(std::begin(motorMap), std::end(motorMap), motor) == std::end(motorMap))
                    motors[motor] = 0;
            }
        }
    }
    answer(byte, out, acknowledge, false);
}

void PadPort::answer(uint8_t byte, uint8_t reply, bool acknowledge, bool first)
{
    nextReceivedByte = reply;
    acknowledgeNext = acknowledge;
    receivedReady = false;
    transferCountdown = byteCycles;
    if (logOn && !logStopped && !skipThisTransfer) {
        log[logIndex & (logSize - 1)] = {byte, reply, uint8_t(acknowledge), uint8_t(first)};
        ++logIndex;
    }
    if (stopLog)
        logStopped = true;
}

void PadPort::setLog(bool on, bool skipPollBytes, bool arm)
{
    logOn = on;
    skipPolls = skipPollBytes;
    stopAtMotorStart = arm;
    logStopped = false;
    stopLog = false;
    if (on)
        logIndex = 0;
}

void PadPort::setMotor(uint32_t motor, uint8_t value, bool count)
{
    const auto strength = [motor](uint8_t v) -> uint8_t { return motor == 0 ? ((v & 1) ? 0xFF : 0) : v; };
    const bool wasOn = strength(motors[motor]) != 0;
    motors[motor] = value;
    if (!count)
        return;
    const uint8_t now = strength(value);
    motorPeaks[motor] = std::max(motorPeaks[motor], now);
    if (!wasOn && now != 0) {
        ++motorStarts[motor];
        motorStartMarks[motor] = bytesWritten;
        if (stopAtMotorStart)
            stopLog = true;
    }
}

uint64_t PadPort::cyclesToEvent() const
{
    if (transferCountdown)
        return 0;
    return acknowledgePulse ? acknowledgePulse : UINT32_MAX;
}

void PadPort::tick(uint32_t cycles, uint16_t& interruptStatus)
{
    if (transferCountdown) {
        if (cycles < transferCountdown) {
            transferCountdown -= cycles;
        } else {
            receivedByte = nextReceivedByte;
            transferCountdown = 0;
            receivedReady = true;
            if (acknowledgeNext) {
                acknowledgeLine = true;
                interruptFlag = true;
                acknowledgePulse = ackCycles;
                interruptStatus |= 0x80;
            }
        }
    }
    if (acknowledgePulse) {
        if (cycles < acknowledgePulse) {
            acknowledgePulse -= cycles;
        } else {
            acknowledgePulse = 0;
            acknowledgeLine = false;
        }
    }
}

} // namespace qv
