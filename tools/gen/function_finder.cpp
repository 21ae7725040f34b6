#include "function_finder.h"

#include <algorithm>
#include <cstdio>

#include "cpu/decode.h"
#include "cpu/registers.h"

namespace qv::gen {

namespace {

// Beyond this many cases an unbounded table is taken to have run into other data.
constexpr uint32_t maxTableCases = 1024;
// How far back from an indirect jump the table's address and bound are looked for.
constexpr uint32_t tableLookBack = 24;

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// "li reg, value" as addiu or ori from r0.
bool loadsConstant(uint32_t word, uint32_t reg, uint32_t& value)
{
    const InstructionFields f(word);
    const Mnemonic m = decode(word);
    if ((m != Mnemonic::Addiu && m != Mnemonic::Ori) || f.rs() != 0 || f.rt() != reg)
        return false;
    value = m == Mnemonic::Addiu ? f.simm() : f.imm();
    return true;
}

bool isBiosStub(const CodeSpace& space, uint32_t address, uint32_t& vector, uint32_t& function)
{
    if (!space.contains(address + 8))
        return false;
    return loadsConstant(space.word(address), reg::t2, vector) &&
           (vector == 0xA0 || vector == 0xB0 || vector == 0xC0) && space.word(address + 4) == ((reg::t2 << 21) | 8) &&
           loadsConstant(space.word(address + 8), reg::t1, function);
}

// The last instruction before pc (looking back no further than limit words) that
// writes reg, or 0 when none is found.
uint32_t lastWriter(const CodeSpace& space, uint32_t pc, uint32_t reg, uint32_t limit, uint32_t& at)
{
    for (uint32_t back = 1; back <= limit; ++back) {
        const uint32_t a = pc - 4 * back;
        if (!space.contains(a))
            return 0;
        const uint32_t w = space.word(a);
        const InstructionFields f(w);
        const Mnemonic m = decode(w);
        uint32_t dest = 0;
        switch (m) {
        case Mnemonic::Lui:
        case Mnemonic::Addiu:
        case Mnemonic::Ori:
        case Mnemonic::Lw:
        case Mnemonic::Andi:
        case Mnemonic::Sltiu:
        case Mnemonic::Slti: dest = f.rt(); break;
        case Mnemonic::Sll:
        case Mnemonic::Addu:
        case Mnemonic::Or:
        case Mnemonic::Subu: dest = f.rd(); break;
        default: break;
        }
        if (dest == reg) {
            at = a;
            return w;
        }
    }
    return 0;
}

// The address a register holds from "lui" and an optional "addiu"/"ori" before pc.
bool constantAddress(const CodeSpace& space, uint32_t pc, uint32_t reg, uint32_t& value)
{
    uint32_t at = 0;
    const uint32_t w = lastWriter(space, pc, reg, tableLookBack, at);
    const InstructionFields f(w);
    switch (decode(w)) {
    case Mnemonic::Lui: value = f.imm() << 16; return true;
    case Mnemonic::Addiu:
    case Mnemonic::Ori: {
        uint32_t high = 0;
        if (f.rs() != reg || !constantAddress(space, at, reg, high))
            return false;
        value = decode(w) == Mnemonic::Addiu ? high + f.simm() : high | f.imm();
        return true;
    }
    default: return false;
    }
}

// The usual shape of a jump table: sltiu bound; sll index, 2; lui base; addu; lw
// target, lo(sum); jr target. Gives the table's address and its bound (0 when none
// was found).
bool findJumpTable(const CodeSpace& space, uint32_t jr, uint32_t& table, uint32_t& bound, uint32_t& index)
{
    const uint32_t target = InstructionFields(space.word(jr)).rs();
    uint32_t at = 0;
    const uint32_t load = lastWriter(space, jr, target, tableLookBack, at);
    if (decode(load) != Mnemonic::Lw)
        return false;
    const InstructionFields lw(load);
    uint32_t sumAt = 0;
    const uint32_t sum = lastWriter(space, at, lw.rs(), tableLookBack, sumAt);
    if (decode(sum) != Mnemonic::Addu)
        return false;
    const InstructionFields add(sum);
    for (const auto& [baseReg, scaledReg] : {std::pair{add.rs(), add.rt()}, std::pair{add.rt(), add.rs()}}) {
        uint32_t base = 0, shiftAt = 0;
        if (!constantAddress(space, sumAt, baseReg, base))
            continue;
        const uint32_t shift = lastWriter(space, sumAt, scaledReg, tableLookBack, shiftAt);
        if (decode(shift) != Mnemonic::Sll || InstructionFields(shift).shamt() != 2)
            continue;
        table = base + lw.simm();
        index = InstructionFields(shift).rt();
        bound = 0;
        for (uint32_t back = 1; back <= tableLookBack && space.contains(shiftAt - 4 * back); ++back) {
            const uint32_t w = space.word(shiftAt - 4 * back);
            if (decode(w) == Mnemonic::Sltiu && InstructionFields(w).rs() == index) {
                bound = InstructionFields(w).imm();
                break;
            }
        }
        return true;
    }
    return false;
}

class Finder {
public:
    explicit Finder(const LiftInput& input) : input(input) {}

    LiftPlan run()
    {
        addRoots();
        // First every entry: callees found while walking become entries in turn.
        while (!pending.empty()) {
            const auto [space, address] = *pending.begin();
            pending.erase(pending.begin());
            GuestFunction scratch;
            walk(space, address, scratch, false);
        }
        // Then each function's own code, now that tail calls can be told from jumps.
        std::vector<GuestFunction> functions;
        for (const auto& [key, name] : entries) {
            GuestFunction f;
            f.space = key.first;
            f.address = key.second;
            f.name = name;
            walk(key.first, key.second, f, true);
            f.biosStub = isBiosStub(spaceOf(input, f.space), f.address, f.stubVector, f.stubFunction);
            functions.push_back(std::move(f));
        }
        std::stable_sort(functions.begin(), functions.end(), [](const GuestFunction& a, const GuestFunction& b) {
            return a.space != b.space ? a.space < b.space : a.address < b.address;
        });
        for (std::size_t i = 0; i < functions.size(); ++i) {
            functions[i].hookIndex = uint32_t(i);
            plan.byAddress[{functions[i].space, functions[i].address}] = i;
        }
        plan.functions = std::move(functions);
        plan.warnings.assign(warnings.begin(), warnings.end());
        return std::move(plan);
    }

private:
    void addEntry(int space, uint32_t address, const std::string& name)
    {
        const auto [it, added] = entries.emplace(std::pair{space, address}, name);
        if (added)
            pending.insert({space, address});
        else if (it->second.empty())
            it->second = name;
    }

    void addRoots()
    {
        addEntry(mainSpace, input.entry, "start");
        for (const SeedEntry& seed : input.seeds) {
            bool placed = false;
            const auto holds = [&seed](const CodeSpace& space) {
                return space.contains(seed.address) && (!seed.matchWord || space.word(seed.address) == seed.word);
            };
            if (seed.overlay.empty() && holds(input.main)) {
                addEntry(mainSpace, seed.address, seed.name);
                placed = true;
            }
            for (std::size_t i = 0; i < input.overlays.size(); ++i) {
                const CodeSpace& o = input.overlays[i];
                if (holds(o) && (seed.overlay.empty() || seed.overlay == o.name)) {
                    addEntry(int(i), seed.address, seed.name);
                    placed = true;
                }
            }
            if (!placed)
                warnings.insert("the entry point " + hex(seed.address) + " is in no code the lift was given");
        }
    }

    void addCall(int from, uint32_t target)
    {
        int space = mainSpace;
        if (calleeSpace(input, from, target, space))
            addEntry(space, target, "");
    }

    bool isOtherEntry(int space, uint32_t entry, uint32_t target) const
    {
        return target != entry && entries.count({space, target});
    }

    void tableCases(const CodeSpace& code, uint32_t pc, std::vector<uint32_t>& cases)
    {
        if (const auto named = input.jumpCases.find(pc); named != input.jumpCases.end()) {
            cases = named->second;
            return;
        }
        uint32_t table = 0, bound = 0, index = 0;
        if (!findJumpTable(code, pc, table, bound, index))
            return;
        // The table may sit in the executable's data even when the code is an overlay's.
        const CodeSpace& data = code.contains(table) ? code : input.main;
        const uint32_t limit = bound ? bound : maxTableCases;
        for (uint32_t i = 0; i < limit && data.contains(table + 4 * i); ++i) {
            const uint32_t target = data.word(table + 4 * i);
            if (!code.contains(target)) {
                if (bound)
                    warnings.insert("the jump table at " + hex(table) + " names " + hex(target) + ", outside the code");
                break;
            }
            cases.push_back(target);
        }
    }

    void walk(int space, uint32_t entry, GuestFunction& f, bool final)
    {
        const CodeSpace& code = spaceOf(input, space);
        std::vector<uint32_t> todo{entry};
        f.leaders.insert(entry);
        while (!todo.empty()) {
            const uint32_t pc = todo.back();
            todo.pop_back();
            if (f.code.count(pc) || !code.contains(pc))
                continue;
            f.code.insert(pc);
            const uint32_t word = code.word(pc);
            const Transfer kind = transferOf(word);
            if (kind == Transfer::None) {
                todo.push_back(pc + 4);
                continue;
            }
            if (!code.contains(pc + 4)) {
                warnings.insert("the jump at " + hex(pc) + " has no delay slot in the code");
                continue;
            }
            if (final && transferOf(code.word(pc + 4)) != Transfer::None)
                warnings.insert("the jump at " + hex(pc) + " has another jump in its delay slot");
            f.code.insert(pc + 4);
            f.delaySlots.insert(pc + 4);
            const uint32_t target = transferTarget(pc, word);
            auto follow = [&](uint32_t to) {
                if (!code.contains(to))
                    return;
                todo.push_back(to);
                f.leaders.insert(to);
            };
            switch (kind) {
            case Transfer::Branch:
                follow(target);
                if (!alwaysTaken(word))
                    follow(pc + 8);
                break;
            case Transfer::BranchLink:
            case Transfer::JumpLink:
                addCall(space, target);
                follow(pc + 8);
                break;
            case Transfer::Jump:
                if (!final || !isOtherEntry(space, entry, target))
                    follow(target);
                break;
            case Transfer::JumpRegister:
                if (InstructionFields(word).rs() != reg::ra) {
                    std::vector<uint32_t> cases;
                    tableCases(code, pc, cases);
                    for (uint32_t to : cases)
                        follow(to);
                    if (final && !cases.empty())
                        f.jumpCases[pc] = cases;
                }
                break;
            case Transfer::JumpLinkRegister: follow(pc + 8); break;
            case Transfer::None: break;
            }
        }
        if (!final)
            return;
        for (uint32_t slot : f.delaySlots)
            if (f.leaders.count(slot))
                warnings.insert("the delay slot at " + hex(slot) + " is also a jump's target");
    }

    const LiftInput& input;
    LiftPlan plan;
    std::map<std::pair<int, uint32_t>, std::string> entries;
    std::set<std::pair<int, uint32_t>> pending;
    std::set<std::string> warnings;
};

} // namespace

const GuestFunction* LiftPlan::find(int space, uint32_t address) const
{
    const auto it = byAddress.find({space, address});
    return it == byAddress.end() ? nullptr : &functions[it->second];
}

const CodeSpace& spaceOf(const LiftInput& input, int space)
{
    return space == mainSpace ? input.main : input.overlays[std::size_t(space)];
}

bool calleeSpace(const LiftInput& input, int from, uint32_t target, int& space)
{
    if (spaceOf(input, from).contains(target)) {
        space = from;
        return true;
    }
    if (input.main.contains(target)) {
        space = mainSpace;
        return true;
    }
    return false;
}

Transfer transferOf(uint32_t word)
{
    switch (decode(word)) {
    case Mnemonic::Beq:
    case Mnemonic::Bne:
    case Mnemonic::Blez:
    case Mnemonic::Bgtz:
    case Mnemonic::Bltz:
    case Mnemonic::Bgez: return Transfer::Branch;
    case Mnemonic::Bltzal:
    case Mnemonic::Bgezal: return Transfer::BranchLink;
    case Mnemonic::J: return Transfer::Jump;
    case Mnemonic::Jal: return Transfer::JumpLink;
    case Mnemonic::Jr: return Transfer::JumpRegister;
    case Mnemonic::Jalr: return Transfer::JumpLinkRegister;
    default: return Transfer::None;
    }
}

bool alwaysTaken(uint32_t word)
{
    const InstructionFields f(word);
    switch (decode(word)) {
    case Mnemonic::Beq: return f.rs() == f.rt();
    case Mnemonic::Bgez:
    case Mnemonic::Blez: return f.rs() == 0;
    default: return false;
    }
}

uint32_t transferTarget(uint32_t pc, uint32_t word)
{
    const InstructionFields f(word);
    switch (decode(word)) {
    case Mnemonic::J:
    case Mnemonic::Jal: return ((word << 2) & 0x0FFFFFFF) | ((pc + 4) & 0xF0000000);
    default: return pc + 4 + (f.simm() << 2);
    }
}

LiftPlan findFunctions(const LiftInput& input)
{
    return Finder(input).run();
}

} // namespace qv::gen
