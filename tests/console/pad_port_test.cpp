#include <gtest/gtest.h>

#include <vector>

#include "console/pad_port.h"

namespace {

using qv::PadPort;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t dataReg = 0x0, statReg = 0x4, ctrlReg = 0xA;
constexpr uint32_t selectPort1 = 0x1003;
constexpr uint32_t selectPort2 = 0x3003;

// One exchange byte by byte, as the guest does it: write, wait for the byte, read.
struct Exchange {
    Bytes answers;
    std::vector<bool> acks;
};

Exchange exchange(PadPort& pad, const Bytes& bytes, uint32_t control = selectPort1)
{
    pad.writeRegister(ctrlReg, control);
    Exchange out;
    for (uint8_t b : bytes) {
        pad.writeRegister(dataReg, b);
        uint16_t istat = 0;
        pad.tick(PadPort::byteCycles, istat);
        out.answers.push_back(uint8_t(pad.readRegister(dataReg)));
        out.acks.push_back(istat & 0x80);
        pad.writeRegister(ctrlReg, control | 0x10); // acknowledge the interrupt
    }
    pad.writeRegister(ctrlReg, 0);
    return out;
}

Bytes answers(PadPort& pad, const Bytes& bytes)
{
    return exchange(pad, bytes).answers;
}

void enterConfig(PadPort& pad)
{
    const Bytes cmd = pad.analogMode ? Bytes{1, 0x43, 0, 1, 0, 0, 0, 0, 0} : Bytes{1, 0x43, 0, 1, 0};
    exchange(pad, cmd);
    ASSERT_EQ(pad.configMode, 1);
}

void leaveConfig(PadPort& pad)
{
    exchange(pad, {1, 0x43, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(pad.configMode, 0);
}

TEST(PadPortTest, DigitalPollAnswersIdAndInvertedButtons)
{
    PadPort pad;
    pad.buttons = 0x0009; // select and start
    const Exchange e = exchange(pad, {0x01, 0x42, 0x00, 0x00, 0x00});
    EXPECT_EQ(e.answers, (Bytes{0xFF, 0x41, 0x5A, 0xF6, 0xFF}));
    EXPECT_EQ(e.acks, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(pad.commandCounts[0x42], 1u);
    EXPECT_EQ(pad.bytesWritten, 5u);
}

TEST(PadPortTest, AnalogPollAddsTheFourSticks)
{
    PadPort pad;
    pad.analogMode = 1;
    pad.buttons = 0x8000;
    pad.sticks[0] = 0x10;
    pad.sticks[3] = 0xF0;
    const Exchange e = exchange(pad, {0x01, 0x42, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(e.answers, (Bytes{0xFF, 0x73, 0x5A, 0xFF, 0x7F, 0x10, 0x80, 0x80, 0xF0}));
    EXPECT_TRUE(e.acks[7]);
    EXPECT_FALSE(e.acks[8]);
}

TEST(PadPortTest, NothingAnswersOnPortTwoOrWithoutSelect)
{
    PadPort pad;
    const Exchange port2 = exchange(pad, {0x01, 0x42}, selectPort2);
    EXPECT_EQ(port2.answers, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(port2.acks, (std::vector<bool>{false, false}));
    const Exchange unselected = exchange(pad, {0x01}, 0x0001);
    EXPECT_EQ(unselected.answers, Bytes{0xFF});
    EXPECT_FALSE(unselected.acks[0]);
    const Exchange otherAddress = exchange(pad, {0x81, 0x42});
    EXPECT_EQ(otherAddress.acks, (std::vector<bool>{false, false}));
}

TEST(PadPortTest, ConfigurationModeAnswersStatusAndTables)
{
    PadPort pad;
    EXPECT_EQ(answers(pad, {1, 0x43, 0, 1, 0}), (Bytes{0xFF, 0x41, 0x5A, 0xFF, 0xFF}));
    EXPECT_EQ(pad.configMode, 1);
    EXPECT_EQ(pad.configured, 1);
    EXPECT_EQ(answers(pad, {1, 0x45, 0, 0, 0, 0, 0, 0, 0}),
              (Bytes{0xFF, 0xF3, 0x5A, 0x01, 0x02, 0x00, 0x02, 0x01, 0x00}));
    EXPECT_EQ(answers(pad, {1, 0x46, 0, 0, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0x01, 0x02, 0x00, 0x0A}));
    EXPECT_EQ(answers(pad, {1, 0x46, 0, 1, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0x01, 0x01, 0x01, 0x14}));
    EXPECT_EQ(answers(pad, {1, 0x47, 0, 0, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0x02, 0, 0x01, 0}));
    EXPECT_EQ(answers(pad, {1, 0x47, 0, 1, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(answers(pad, {1, 0x4C, 0, 1, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0, 7, 0, 0}));
    EXPECT_EQ(answers(pad, {1, 0x4C, 0, 0, 0, 0, 0, 0, 0}), (Bytes{0xFF, 0xF3, 0x5A, 0, 0, 0, 4, 0, 0}));
    const Exchange unknown = exchange(pad, {1, 0x48, 0});
    EXPECT_EQ(unknown.answers, (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(unknown.acks, (std::vector<bool>{true, false, false}));
}

TEST(PadPortTest, AnalogModeIsSetAndLockedInConfiguration)
{
    PadPort pad;
    enterConfig(pad);
    exchange(pad, {1, 0x44, 0, 1, 3, 0, 0, 0, 0});
    EXPECT_EQ(pad.analogMode, 1);
    EXPECT_EQ(pad.analogLocked, 1);
    EXPECT_EQ(answers(pad, {1, 0x45, 0, 0, 0, 0, 0, 0, 0})[5], 0x01); // reports analog
    leaveConfig(pad);
    EXPECT_EQ(answers(pad, {1, 0x42, 0, 0, 0, 0, 0, 0, 0})[1], 0x73);
}

TEST(PadPortTest, ConfigurationCommandsOutsideItEndTheTransfer)
{
    PadPort pad;
    const Exchange e = exchange(pad, {1, 0x44, 0, 0});
    EXPECT_EQ(e.answers, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(e.acks, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(pad.analogMode, 0);
}

TEST(PadPortTest, OldStyleVibrationDrivesTheSmallMotor)
{
    PadPort pad;
    exchange(pad, {1, 0x42, 0, 0x40, 0x01});
    EXPECT_EQ(pad.motors[0], 0xFF);
    EXPECT_EQ(pad.motorStarts[0], 1u);
    EXPECT_EQ(pad.motorStartMarks[0], 5u);
    exchange(pad, {1, 0x42, 0, 0x3F, 0x01});
    EXPECT_EQ(pad.motors[0], 0);
    exchange(pad, {1, 0x42, 0, 0x40, 0x02});
    EXPECT_EQ(pad.motorStarts[0], 1u);
    exchange(pad, {1, 0x42, 0, 0x40, 0x03});
    EXPECT_EQ(pad.motorStarts[0], 2u);
    EXPECT_EQ(pad.motorPeaks[0], 0xFF);
}

TEST(PadPortTest, MappedMotorsFollowThePollBytes)
{
    PadPort pad;
    enterConfig(pad);
    const Bytes reply = answers(pad, {1, 0x4D, 0, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(reply, (Bytes{0xFF, 0xF3, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
    EXPECT_EQ(pad.motorMap[0], 0x00);
    EXPECT_EQ(pad.motorMap[1], 0x01);
    leaveConfig(pad);

    exchange(pad, {1, 0x42, 0, 0x01, 0x80});
    EXPECT_EQ(pad.motors[0], 0x01);
    EXPECT_EQ(pad.motors[1], 0x80);
    EXPECT_EQ(pad.motorPeaks[0], 0xFF);
    EXPECT_EQ(pad.motorPeaks[1], 0x80);
    EXPECT_EQ(pad.motorStarts[0], 1u);
    EXPECT_EQ(pad.motorStarts[1], 1u);
    exchange(pad, {1, 0x42, 0, 0x02, 0x40}); // bit 0 clear: the small motor stops
    EXPECT_EQ(pad.motorStarts[1], 1u);
    EXPECT_EQ(pad.motorPeaks[1], 0x80);

    enterConfig(pad);
    EXPECT_EQ(answers(pad, {1, 0x4D, 0, 0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF})[3], 0x00); // the old entry
    EXPECT_EQ(pad.motors[0], 0);                                                        // no longer mapped
    EXPECT_EQ(pad.motors[1], 0x40);                                                     // still mapped
    exchange(pad, {1, 0x44, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(pad.motors[1], 0);
    EXPECT_EQ(pad.motorMap[1], 0xFF);
}

TEST(PadPortTest, BytesTakeTheirTimeAndAcknowledgeWithAPulse)
{
    PadPort pad;
    pad.writeRegister(ctrlReg, selectPort1);
    pad.writeRegister(dataReg, 0x01);
    uint16_t istat = 0;
    pad.tick(339, istat);
    EXPECT_EQ(pad.readRegister(statReg), 5u);
    EXPECT_EQ(istat, 0u);
    pad.tick(1, istat);
    EXPECT_EQ(pad.readRegister(statReg), 5u | 2u | 0x80u | 0x200u);
    EXPECT_EQ(istat, 0x80u);
    pad.tick(78, istat); // the completing tick's cycles count against the pulse
    EXPECT_EQ(pad.readRegister(statReg) & 0x80, 0x80u);
    pad.tick(1, istat);
    EXPECT_EQ(pad.readRegister(statReg), 5u | 2u | 0x200u);
    EXPECT_EQ(pad.readRegister(dataReg), 0xFFu);
    EXPECT_EQ(pad.readRegister(statReg) & 2, 0u); // reading takes the byte
    pad.writeRegister(ctrlReg, selectPort1 | 0x10);
    EXPECT_EQ(pad.readRegister(statReg) & 0x200, 0u);
    EXPECT_EQ(pad.readRegister(ctrlReg), selectPort1 | 0x10);

    pad.writeRegister(ctrlReg, 0);
    pad.writeRegister(ctrlReg, selectPort1);
    pad.writeRegister(dataReg, 0x42); // not an address: no acknowledge, no interrupt
    istat = 0;
    pad.tick(400, istat);
    EXPECT_EQ(istat, 0u);
}

TEST(PadPortTest, ResetLeavesTheDataRegisterReadingFF)
{
    PadPort pad;
    pad.buttons = 0xFFFF;
    pad.writeRegister(ctrlReg, selectPort1);
    pad.writeRegister(dataReg, 0x01);
    pad.writeRegister(dataReg, 0x42);
    uint16_t istat = 0;
    pad.tick(340, istat);
    pad.writeRegister(ctrlReg, 0x40);
    EXPECT_EQ(pad.readRegister(dataReg), 0xFFu);
    EXPECT_EQ(pad.readRegister(statReg), 5u);
    EXPECT_EQ(answers(pad, {1, 0x42, 0, 0, 0})[3], 0x00); // the next exchange starts afresh
}

TEST(PadPortTest, ByteLogRecordsExchangesAndCanSkipPolls)
{
    PadPort pad;
    pad.logOn = true;
    exchange(pad, {1, 0x42, 0, 0, 0});
    ASSERT_EQ(pad.logIndex, 5u);
    EXPECT_EQ(pad.log[0].sent, 0x01);
    EXPECT_EQ(pad.log[0].first, 1);
    EXPECT_EQ(pad.log[1].answered, 0x41);
    EXPECT_EQ(pad.log[4].acknowledged, 0);

    pad.skipPolls = true;
    exchange(pad, {1, 0x42, 0, 0, 0});
    EXPECT_EQ(pad.logIndex, 5u);
    exchange(pad, {1, 0x43, 0, 0, 0});
    EXPECT_EQ(pad.logIndex, 10u);

    pad.skipPolls = false;
    pad.stopAtMotorStart = true;
    exchange(pad, {1, 0x42, 0, 0x40, 0x01});
    EXPECT_TRUE(pad.logStopped);
    EXPECT_EQ(pad.logIndex, 15u); // the log stops after the byte that started the motor
    EXPECT_EQ(pad.log[14].sent, 0x01);
    exchange(pad, {1, 0x42, 0, 0, 0});
    EXPECT_EQ(pad.logIndex, 15u);
}

} // namespace
