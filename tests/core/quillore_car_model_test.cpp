#include <gtest/gtest.h>

#include <array>

#include "core/car_models.h"
#include "core/quillore_module.h"
#include "core/title_object.h"
#include "guest_memory_test.h"

namespace qv {
namespace {

constexpr uint32_t carLoader = 0x80012340;
constexpr uint32_t nearCar = 0x80120000;
constexpr uint32_t fartherCar = 0x80120200;
constexpr uint32_t carSlot = 0x80130000;
constexpr uint32_t carVertices = 0x80140100;

// Two cars of one model of three parts (the body, a wheel and a kept part), seen by a
// camera at the origin that looks along z: a car's place in the camera's frame is a
// quarter of its position.
class QuilloreCarModelTest : public test::GuestMemoryTest {
protected:
    QuilloreModule module;

    void SetUp() override
    {
        readModuleLine(module, "camera rot=8010C000 pos=8010C020");
        readModuleLine(module, "cars list=80100000 count=80100040 slots=80100100 loader=80012340 pos=10 slot=A0 "
                               "present=A4 model=10 bodies=0 kept=2 near=100 select=80100200 paint=80100300");
        halves(0x8010C000, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096});
        words(0x8010C020, {0, 0, 0});
        words(0x80100000, {int32_t(nearCar), int32_t(fartherCar)});
        word(0x80100040, 2);
        words(0x80100100, {int32_t(carSlot), int32_t(carSlot)});
        word(0x80100200, 0x00170201);
        word(0x80100204, 0x00050100);
        half(0x80100304, 3);
        words(carSlot + 0x10, {3, int32_t(carVertices), int32_t(carVertices + 0x40), int32_t(0x80140000u),
                               int32_t(0x80140040u), int32_t(0x80140080u)});
        // Each part one primitive, beginning at vertex 0, 2 and 3.
        halves(0x80140000, {3, 1, 0});
        halves(0x80140040, {3, 1, 2});
        halves(0x80140080, {3, 1, 3});
        for (int16_t i = 0; i < 8; ++i)
            halves(carVertices + 8 * uint32_t(i), {int16_t(10 * i), int16_t(-i), 5, 0});
        words(nearCar + 0x10, {400, 0, 800});
        half(nearCar + 0xA0, 0);
        words(fartherCar + 0x10, {404, 4, 800});
        half(fartherCar + 0xA0, 3);
    }

    CarModelAnswer ask(uint32_t pc, int16_t vertex, std::array<int32_t, 3> translation)
    {
        CapturedTransform transform;
        transform.translationPc = pc;
        transform.firstVertex[0] = int16_t(10 * vertex);
        transform.firstVertex[1] = int16_t(-vertex);
        transform.firstVertex[2] = 5;
        std::copy(translation.begin(), translation.end(), transform.translation);
        CarModelAnswer out;
        module.carModel(bus, transform, out);
        return out;
    }
};

// The car nearest the transform whose model's part begins with its first vertex: a body
// part starts an object (named, keyed, and placed exactly when within 2 units), another
// part continues one, and a kept part, a car too far, a transform of another routine or a
// car whose vertex range is not whole vertices give no answer.
TEST_F(QuilloreCarModelTest, TheNearestCarWhosePartBeginsWithTheVertex)
{
    uint64_t key = 0;
    ASSERT_TRUE(modelKeyOfRange(bus, carVertices, carVertices + 0x40, key));

    CarModelAnswer second = ask(carLoader, 0, {101, 1, 200});
    EXPECT_EQ(second.kind, 1);
    EXPECT_EQ(second.object.id, 1u);
    EXPECT_EQ(second.object.modelKey, key);
    EXPECT_EQ(second.object.livery, "363:2p");
    EXPECT_EQ(second.object.unvouched, "");
    ASSERT_TRUE(second.object.hasViewPosition);
    EXPECT_EQ(std::vector<float>(second.object.viewPosition, second.object.viewPosition + 3),
              (std::vector<float>{101, 1, 200}));

    CarModelAnswer first = ask(carLoader, 0, {100, 0, 210});
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.object.id, 0u) << "10 units from the first car, a little more from the second";
    EXPECT_EQ(first.object.livery, "141");
    EXPECT_FALSE(first.object.hasViewPosition);

    EXPECT_EQ(ask(carLoader, 2, {100, 0, 200}).kind, 2) << "a wheel continues the car";
    EXPECT_EQ(ask(carLoader, 3, {100, 0, 200}).kind, 0) << "a kept part";
    EXPECT_EQ(ask(carLoader, 1, {100, 0, 200}).kind, 0) << "no part begins there";
    EXPECT_EQ(ask(carLoader, 0, {100, 0, 301}).kind, 0) << "beyond near";
    EXPECT_EQ(ask(carLoader + 4, 0, {100, 0, 200}).kind, 0) << "another routine";

    // An absent car is passed over: the first, 1.4 units away, is placed exactly.
    half(fartherCar + 0xA4, 0xFFFF);
    first = ask(carLoader, 0, {101, 1, 200});
    EXPECT_EQ(first.object.id, 0u);
    EXPECT_TRUE(first.object.hasViewPosition);
    half(fartherCar + 0xA4, 0);

    word(carSlot + 0x18, carVertices + 0x44);
    EXPECT_EQ(ask(carLoader, 0, {101, 1, 200}).kind, 0) << "a vertex range of no whole vertices";
}

} // namespace
} // namespace qv
