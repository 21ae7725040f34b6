#include <gtest/gtest.h>

#include <cmath>

#include "console/xa_adpcm.h"
#include "tune.h"
#include "xa_encoder.h"
#include "xa_file.h"

namespace {

std::vector<int16_t> sine(double frequency, double amplitude, uint32_t rate, std::size_t count)
{
    std::vector<int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2 * 3.14159265358979 * frequency * double(i) / rate)));
    return out;
}

// The pitch of a steady tone from its rising zero crossings.
double pitch(const std::vector<int16_t>& samples, std::size_t from, std::size_t count, uint32_t rate)
{
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = from + 1; i < from + count; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : double(crossings - 1) * rate / double(last - first);
}

double rms(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

// Decodes the blocks one after another with the console's decoder, as a stream.
void decodeAll(const std::vector<std::vector<uint8_t>>& blocks, uint8_t coding, std::vector<int16_t>& left,
               std::vector<int16_t>& right)
{
    qv::XaDecoder decoder;
    for (const std::vector<uint8_t>& block : blocks) {
        decoder.decode(block.data(), coding);
        left.insert(left.end(), decoder.left().begin(), decoder.left().end());
        right.insert(right.end(), decoder.right().begin(), decoder.right().end());
    }
}

TEST(XaEncoderTest, TonesComeBackThroughTheConsoleDecoderAtTheirPitch)
{
    struct Case {
        bool stereo;
        double leftPitch, rightPitch, amplitude;
    };
    const Case cases[] = {
        {true, 440, 660, 12000},
        {false, 261.63, 0, 20000},
        {true, 3000, 55, 30000},
        {false, 1000, 0, 300},
    };
    for (const Case& c : cases) {
        qv::XaEncoder encoder(c.stereo);
        const std::size_t count = 3 * std::size_t(encoder.samplesPerBlock()) + 100;
        const std::vector<int16_t> left = sine(c.leftPitch, c.amplitude, 37800, count);
        const std::vector<int16_t> right = sine(c.rightPitch, c.amplitude, 37800, count);
        const auto blocks = encoder.encode(left, right);
        ASSERT_EQ(blocks.size(), 4u);
        std::vector<int16_t> decodedLeft, decodedRight;
        decodeAll(blocks, encoder.codingByte(false), decodedLeft, decodedRight);
        ASSERT_EQ(decodedLeft.size(), 4u * encoder.samplesPerBlock());
        // The padding after the samples decodes to near silence.
        EXPECT_LE(std::abs(decodedLeft.back()), 64);
        decodedLeft.resize(count);
        decodedRight.resize(count);
        EXPECT_LT(rms(left, decodedLeft), c.amplitude / 30) << c.leftPitch;
        EXPECT_NEAR(pitch(decodedLeft, 0, count, 37800), c.leftPitch, c.leftPitch / 100);
        if (c.stereo) {
            EXPECT_LT(rms(right, decodedRight), c.amplitude / 30) << c.rightPitch;
            EXPECT_NEAR(pitch(decodedRight, 0, count, 37800), c.rightPitch, c.rightPitch / 100);
        } else {
            EXPECT_EQ(decodedRight, decodedLeft);
        }
    }
}

TEST(XaEncoderTest, SilenceAndFullScaleSteps)
{
    qv::XaEncoder encoder(false);
    std::vector<int16_t> samples(encoder.samplesPerBlock(), 0);
    std::vector<int16_t> left, right;
    decodeAll(encoder.encode(samples, {}), encoder.codingByte(false), left, right);
    EXPECT_EQ(left, samples);

    // Steps between the extremes: the encoder must not wrap around past the clamp.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50) % 2 ? 32767 : -32768;
    qv::XaEncoder stepper(false);
    left.clear();
    right.clear();
    decodeAll(stepper.encode(samples, {}), stepper.codingByte(false), left, right);
    std::size_t wrongSign = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (i % 50 > 4 && (left[i] < 0) != (samples[i] < 0))
            ++wrongSign;
    EXPECT_EQ(wrongSign, 0u);
}

TEST(XaEncoderTest, GroupHeadersAreRepeatedAndInRange)
{
    qv::XaEncoder encoder(true);
    const std::vector<int16_t> tone = sine(500, 8000, 37800, encoder.samplesPerBlock());
    const std::vector<uint8_t> block = encoder.encodeBlock(tone.data(), tone.data());
    ASSERT_EQ(block.size(), qv::XaEncoder::blockSize);
    for (std::size_t g = 0; g < 18; ++g) {
        const uint8_t* group = &block[g * 128];
        for (std::size_t u = 0; u < 8; ++u) {
            EXPECT_LE(group[4 + u] & 0xF, 12) << "group " << g << " unit " << u;
            EXPECT_EQ(group[4 + u] & 0xC0, 0);
            EXPECT_EQ(group[u < 4 ? u : u + 8], group[4 + u]);
        }
    }
    EXPECT_EQ(encoder.codingByte(false), 0x01);
    EXPECT_EQ(qv::XaEncoder(false).codingByte(true), 0x04);
}

TEST(XaFileTest, SectorsInterleaveTheChannelsWithTheirSubheaders)
{
    std::vector<qv::XaChannel> channels;
    for (uint8_t c = 0; c < 3; ++c) {
        qv::XaChannel channel{uint8_t(c == 1 ? 0x00 : 0x01), {}};
        for (uint8_t b = 0; b < (c == 2 ? 1 : 2); ++b)
            channel.blocks.push_back(std::vector<uint8_t>(qv::XaEncoder::blockSize, uint8_t(16 * c + b + 1)));
        channels.push_back(channel);
    }
    const std::vector<uint8_t> file = qv::writeXaFile(channels, 7);
    ASSERT_EQ(file.size(), 6u * qv::xa::sectorSize);
    for (std::size_t s = 0; s < 6; ++s) {
        const uint8_t* sector = &file[s * qv::xa::sectorSize];
        const std::size_t c = s % 3, round = s / 3;
        const uint8_t submode = round == 1 ? 0xE5 : 0x64;
        const uint8_t expected[8] = {7, uint8_t(c), submode, channels[c].coding,
                                     7, uint8_t(c), submode, channels[c].coding};
        EXPECT_TRUE(std::equal(expected, expected + 8, sector)) << "sector " << s;
        // The short channel's missing block is silence.
        const uint8_t fill = c == 2 && round == 1 ? 0 : uint8_t(16 * c + round + 1);
        EXPECT_EQ(sector[8], fill) << "sector " << s;
        EXPECT_EQ(sector[8 + 2303], fill) << "sector " << s;
        EXPECT_EQ(sector[8 + 2304], 0) << "sector " << s;
    }
}

TEST(TuneTest, NotesSoundAtTheirPitches)
{
    for (const qv::Tune& tune : {qv::titleTune(), qv::raceTune()}) {
        for (const uint32_t rate : {37800u, 44100u}) {
            const std::vector<int16_t> samples = qv::renderTune(tune, rate, tune.noteSeconds * 3);
            ASSERT_EQ(samples.size(), std::size_t(tune.noteSeconds * 3 * rate));
            const std::size_t perNote = std::size_t(tune.noteSeconds * rate);
            for (std::size_t n = 0; n < 3; ++n)
                EXPECT_NEAR(pitch(samples, n * perNote + perNote / 10, perNote * 8 / 10, rate), tune.notes[n],
                            tune.notes[n] / 200)
                    << "note " << n << " at " << rate;
        }
    }
}

} // namespace
