#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

class Bus;
class MemoryCard;

// The record of a file open on a memory card, which the card file layer fills and uses.
struct CardFile {
    uint32_t channel = 0;
    uint32_t mode = 0;
    uint32_t position = 0;
    uint32_t size = 0;
    int32_t firstEntry = -1;
    uint32_t error = 0;
    int32_t descriptor = -1;
};

// The BIOS's memory-card service: the card calls of the title, served on the cards of
// the two ports with the console's timing, and the card file layer under the BIOS's
// file calls.
class CardService {
public:
    explicit CardService(Bus& bus);

    void attachCards(MemoryCard* port1, MemoryCard* port2);
    // Runs pending card work by the cycles the title has run.
    void tick(uint32_t cycles);
    // The service's step at every vertical blank.
    void vblank();

    // "bu", hexadecimal channel digits and a colon, as in "bu00:NAME".
    static bool isCardPath(std::string_view path);

    // The card calls of the BIOS's tables.
    void buInit();
    void initCard(uint32_t value);
    void startCard();
    void stopCard();
    uint32_t cardInfo(uint32_t channel);
    uint32_t cardLoadDir(uint32_t channel);
    uint32_t setAutoFormat(uint32_t value);
    uint32_t cardWriteTest(uint32_t channel);
    uint32_t cardInfoSubfunc(uint32_t channel);
    uint32_t cardWrite(uint32_t channel, uint32_t sector, uint32_t address);
    uint32_t cardRead(uint32_t channel, uint32_t sector, uint32_t address);
    void newCard();
    uint32_t cardChannel() const;
    uint32_t cardStatus(uint32_t port) const;
    uint32_t cardWait(uint32_t port);

    // The card file layer: directory searches and files open on a card.
    uint32_t firstFile(const std::string& pattern, uint32_t address);
    uint32_t nextFile(uint32_t address);
    bool openFile(const std::string& name, uint32_t mode, CardFile& file);
    uint32_t readFile(CardFile& file, uint32_t address, uint32_t count);
    uint32_t writeFile(CardFile& file, uint32_t address, uint32_t count);
    bool closeFile(CardFile& file);

    // The BIOS's event delivery and withdrawal, given by the BIOS at its construction.
    std::function<void(uint32_t eventClass, uint32_t spec)> deliver;
    std::function<void(uint32_t eventClass, uint32_t spec)> undeliver;

private:
    Bus* bus;
    MemoryCard* cards[2] = {};
    uint32_t autoFormat = 0;
};

} // namespace qv
