#include "function_writer.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "cpu/cost.h"
#include "cpu/decode.h"
#include "cpu/registers.h"

namespace qv::gen {

namespace {

std::string format(const char* pattern, ...)
{
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string hex(uint32_t value)
{
    return format("0x%08Xu", value);
}

std::string reg(uint32_t n)
{
    return n == 0 ? std::string("0u") : format("r[%u]", n);
}

// Registers an instruction reads, as a mask.
uint32_t readMask(uint32_t word)
{
    const InstructionFields f(word);
    const uint32_t s = 1u << f.rs(), t = 1u << f.rt();
    switch (decode(word)) {
    case Mnemonic::Sll:
    case Mnemonic::Srl:
    case Mnemonic::Sra:
    case Mnemonic::Mtc0:
    case Mnemonic::Mtc2:
    case Mnemonic::Ctc2: return t;
    case Mnemonic::Jr:
    case Mnemonic::Jalr:
    case Mnemonic::Mthi:
    case Mnemonic::Mtlo:
    case Mnemonic::Bltz:
    case Mnemonic::Bgez:
    case Mnemonic::Bltzal:
    case Mnemonic::Bgezal:
    case Mnemonic::Blez:
    case Mnemonic::Bgtz:
    case Mnemonic::Addi:
    case Mnemonic::Addiu:
    case Mnemonic::Slti:
    case Mnemonic::Sltiu:
    case Mnemonic::Andi:
    case Mnemonic::Ori:
    case Mnemonic::Xori:
    case Mnemonic::Lb:
    case Mnemonic::Lh:
    case Mnemonic::Lw:
    case Mnemonic::Lbu:
    case Mnemonic::Lhu:
    case Mnemonic::Lwc2:
    case Mnemonic::Swc2: return s;
    case Mnemonic::Syscall: return 1u << reg::a0;
    case Mnemonic::Sllv:
    case Mnemonic::Srlv:
    case Mnemonic::Srav:
    case Mnemonic::Mult:
    case Mnemonic::Multu:
    case Mnemonic::Div:
    case Mnemonic::Divu:
    case Mnemonic::Add:
    case Mnemonic::Addu:
    case Mnemonic::Sub:
    case Mnemonic::Subu:
    case Mnemonic::And:
    case Mnemonic::Or:
    case Mnemonic::Xor:
    case Mnemonic::Nor:
    case Mnemonic::Slt:
    case Mnemonic::Sltu:
    case Mnemonic::Beq:
    case Mnemonic::Bne:
    case Mnemonic::Lwl:
    case Mnemonic::Lwr:
    case Mnemonic::Sb:
    case Mnemonic::Sh:
    case Mnemonic::Swl:
    case Mnemonic::Sw:
    case Mnemonic::Swr: return s | t;
    default: return 0;
    }
}

// Where an instruction's ALU result goes, if it has one.
enum class AluResult { none, rd, rt, ra };

AluResult aluResult(Mnemonic m)
{
    switch (m) {
    case Mnemonic::Sll:
    case Mnemonic::Srl:
    case Mnemonic::Sra:
    case Mnemonic::Sllv:
    case Mnemonic::Srlv:
    case Mnemonic::Srav:
    case Mnemonic::Jalr:
    case Mnemonic::Mfhi:
    case Mnemonic::Mflo:
    case Mnemonic::Add:
    case Mnemonic::Addu:
    case Mnemonic::Sub:
    case Mnemonic::Subu:
    case Mnemonic::And:
    case Mnemonic::Or:
    case Mnemonic::Xor:
    case Mnemonic::Nor:
    case Mnemonic::Slt:
    case Mnemonic::Sltu: return AluResult::rd;
    case Mnemonic::Addi:
    case Mnemonic::Addiu:
    case Mnemonic::Slti:
    case Mnemonic::Sltiu:
    case Mnemonic::Andi:
    case Mnemonic::Ori:
    case Mnemonic::Xori:
    case Mnemonic::Lui: return AluResult::rt;
    case Mnemonic::Bltzal:
    case Mnemonic::Bgezal:
    case Mnemonic::Jal: return AluResult::ra;
    default: return AluResult::none;
    }
}

// The register an instruction writes at once (its ALU result), 0 when none.
uint32_t aluTarget(uint32_t word)
{
    const InstructionFields f(word);
    switch (aluResult(decode(word))) {
    case AluResult::rd: return f.rd();
    case AluResult::rt: return f.rt();
    case AluResult::ra: return reg::ra;
    case AluResult::none: break;
    }
    return 0;
}

// The register an instruction loads through the load delay, 0 when none.
uint32_t loadTarget(uint32_t word)
{
    switch (decode(word)) {
    case Mnemonic::Lb:
    case Mnemonic::Lh:
    case Mnemonic::Lwl:
    case Mnemonic::Lw:
    case Mnemonic::Lbu:
    case Mnemonic::Lhu:
    case Mnemonic::Lwr:
    case Mnemonic::Mfc0:
    case Mnemonic::Mfc2:
    case Mnemonic::Cfc2: return InstructionFields(word).rt();
    default: return 0;
    }
}

// Whether a polling loop may hold the instruction besides its branch: a load, a computation
// on registers or a byte store (whose lift tells the loop when it changes something),
// nothing that calls, or reads or writes a coprocessor, hi or lo.
bool pollSafe(uint32_t word)
{
    const Mnemonic m = decode(word);
    switch (m) {
    case Mnemonic::Jalr:
    case Mnemonic::Mfhi:
    case Mnemonic::Mflo: return false;
    case Mnemonic::Sb:
    case Mnemonic::Lb:
    case Mnemonic::Lbu:
    case Mnemonic::Lh:
    case Mnemonic::Lhu:
    case Mnemonic::Lw: return true;
    default: return aluResult(m) == AluResult::rd || aluResult(m) == AluResult::rt;
    }
}

// A load whose value the next instruction must not see yet: held in ld[slot].
struct Pending {
    uint32_t reg = 0;
    int slot = 0;
};

class Writer {
public:
    Writer(const LiftInput& input, const LiftPlan& plan, const GuestFunction& f, std::vector<std::string>& warnings)
        : input(input), plan(plan), f(f), code(spaceOf(input, f.space)), warnings(warnings)
    {}

    std::string run()
    {
        splitBlocks();
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (pollingLoop(b))
                polled.insert(b);
            else if (const std::optional<Counted> counted = countedLoop(b)) {
                polled.insert(b);
                countedHeads[b] = *counted;
            }
        }
        std::string text = "void " + functionSymbol(f) + "(CpuContext& ctx)\n{\n";
        text += "    [[maybe_unused]] uint32_t* const r = ctx.r;\n";
        text += "    [[maybe_unused]] uint32_t ld[2];\n";
        text += "    [[maybe_unused]] bool take;\n";
        text += "    [[maybe_unused]] uint32_t target;\n";
        text += "    enterLifted(ctx);\n";
        text += format("    if (const LiftedFunction hook = hooks[%u]) {\n        hook(ctx);\n        return;\n    }\n",
                       f.hookIndex);
        for (std::size_t b = 0; b < blocks.size(); ++b)
            writeBlock(b);
        for (const Line& line : lines) {
            if (line.label.empty())
                text += line.text;
            else if (usedLabels.count(line.label))
                text += line.label + ":;\n";
        }
        text += "}\n";
        return text;
    }

private:
    struct Line {
        std::string label;
        std::string text;
    };

    void splitBlocks()
    {
        uint32_t previous = 0;
        bool first = true;
        for (uint32_t pc : f.code) {
            const bool follows = !first && previous + 4 == pc && !f.delaySlots.count(previous) &&
                                 (f.delaySlots.count(pc) || !f.leaders.count(pc));
            if (!follows)
                blocks.emplace_back();
            blocks.back().push_back(pc);
            blockOf[pc] = blocks.size() - 1;
            previous = pc;
            first = false;
        }
    }

    void emit(const std::string& text) { lines.push_back({"", "    " + text + "\n"}); }
    void label(const std::string& name) { lines.push_back({name, ""}); }

    static std::string blockLabel(uint32_t pc) { return format("L_%08X", pc); }
    static std::string midLabel(uint32_t pc) { return format("M_%08X", pc); }

    void warn(uint32_t pc, const std::string& what) { warnings.push_back(format("%08X: ", pc) + what); }

    uint32_t blockCycles(std::size_t b) const
    {
        uint32_t cycles = 0;
        for (uint32_t pc : blocks[b])
            cycles += cycleCost(decode(code.word(pc)));
        return cycles;
    }

    std::string runBlockText(std::size_t b) const
    {
        return format("runBlock(ctx, %s, %u, %u);", hex(blocks[b].front()).c_str(), unsigned(blocks[b].size()),
                      blockCycles(b));
    }

    // The branch that ends block b, when the block ends with a branch and its delay slot.
    std::optional<uint32_t> endingBranch(std::size_t b) const
    {
        const std::vector<uint32_t>& block = blocks[b];
        if (block.size() < 2)
            return std::nullopt;
        const uint32_t branchPc = block[block.size() - 2];
        if (transferOf(code.word(branchPc)) != Transfer::Branch || block.back() != branchPc + 4 ||
            transferOf(code.word(block.back())) != Transfer::None)
            return std::nullopt;
        return branchPc;
    }

    // Whether running the instructions at pcs in turn, and again, carries no register's value
    // from one run into the next but those of kept (a load lands after the instruction that
    // follows it), each instruction but the branches one a polling loop may hold.
    bool repeatsItself(const std::vector<uint32_t>& pcs, uint32_t kept) const
    {
        uint32_t changed = 0;
        for (uint32_t pc : pcs)
            changed |= 1u << aluTarget(code.word(pc)) | 1u << loadTarget(code.word(pc));
        changed &= ~(1u | kept);
        uint32_t written = 0;
        uint32_t landing = 0;
        for (uint32_t pc : pcs) {
            const uint32_t word = code.word(pc);
            if (transferOf(word) != Transfer::Branch && !pollSafe(word))
                return false;
            if (readMask(word) & changed & ~written)
                return false;
            written |= landing | 1u << aluTarget(word);
            landing = loadTarget(word) ? 1u << loadTarget(word) : 0;
        }
        return true;
    }

    // Whether block b is a loop of its own that only loads, computes and stores bytes: its
    // branch at the end goes back to its start, and no register carries a value from one
    // iteration into the next. Each iteration then does what the one before did, as long as
    // what it reads stays the same and its stores change nothing.
    bool pollingLoop(std::size_t b) const
    {
        const std::optional<uint32_t> branchPc = endingBranch(b);
        return branchPc && transferTarget(*branchPc, code.word(*branchPc)) == blocks[b].front() &&
               repeatsItself(blocks[b], 0);
    }

    // A loop of two blocks that polls with a bound: the head polls as a polling loop does and
    // branches forward, while nothing has come, to the count block, which counts a register
    // down by one and goes back to the head while it is not zero.
    struct Counted {
        std::size_t countBlock;
        uint32_t counter;
    };
    std::optional<Counted> countedLoop(std::size_t head) const
    {
        const std::optional<uint32_t> branchPc = endingBranch(head);
        if (!branchPc || alwaysTaken(code.word(*branchPc)))
            return std::nullopt;
        const uint32_t to = transferTarget(*branchPc, code.word(*branchPc));
        const auto known = blockOf.find(to);
        if (to <= *branchPc || known == blockOf.end() || blocks[known->second].front() != to)
            return std::nullopt;
        const std::vector<uint32_t>& count = blocks[known->second];
        if (count.size() != 3)
            return std::nullopt;
        const InstructionFields step(code.word(count[0])), back(code.word(count[1]));
        const uint32_t counter = step.rt();
        if (decode(step.word) != Mnemonic::Addiu || counter == 0 || step.rs() != counter || step.imm() != 0xFFFF ||
            decode(back.word) != Mnemonic::Bne || back.rs() != counter || back.rt() != 0 ||
            transferTarget(count[1], back.word) != blocks[head].front())
            return std::nullopt;
        const uint32_t slot = code.word(count[2]);
        if (decode(slot) == Mnemonic::Sb)
            return std::nullopt;
        std::vector<uint32_t> iteration = blocks[head];
        iteration.push_back(count[2]);
        for (uint32_t pc : iteration) {
            const uint32_t word = code.word(pc);
            if ((readMask(word) | 1u << aluTarget(word) | 1u << loadTarget(word)) & 1u << counter)
                return std::nullopt;
        }
        iteration.insert(iteration.end() - 1, count.begin(), count.begin() + 2);
        if (!repeatsItself(iteration, 1u << counter))
            return std::nullopt;
        return Counted{known->second, counter};
    }

    // The budget test of a backward edge from pc to to.
    void backEdge(uint32_t pc, uint32_t to)
    {
        const std::size_t b = blockOf.at(pc);
        if (blocks[b].front() == to && pollingLoop(b))
            emit(format("pollBack(ctx, %s, %u, %u);", hex(to).c_str(), unsigned(blocks[b].size()), blockCycles(b)));
        else
            emit(format("loopBack(ctx, %s);", hex(to).c_str()));
    }

    void writeBlock(std::size_t b)
    {
        const std::vector<uint32_t>& block = blocks[b];
        label(blockLabel(block.front()));
        emit(runBlockText(b));
        Pending pending;
        for (std::size_t k = 0; k < block.size(); ++k) {
            const uint32_t pc = block[k];
            const uint32_t word = code.word(pc);
            if (transferOf(word) != Transfer::None) {
                writeTransfer(pc, word, pending);
                return;
            }
            const bool last = k + 1 == block.size();
            // The load's value waits when the next instruction (here or at the fall-through)
            // reads the register.
            const uint32_t loaded = loadTarget(word);
            const uint32_t nextPc = pc + 4;
            const bool nextKnown = code.contains(nextPc) && f.code.count(nextPc);
            const bool delayed = loaded != 0 && nextKnown && (readMask(code.word(nextPc)) & (1u << loaded)) != 0;
            Pending mine;
            if (delayed)
                mine = {loaded, pending.reg ? 1 - pending.slot : 0};
            writePlain(pc, word, pending, delayed ? &mine : nullptr);
            pending = mine;
            if (k == 0 && !delayed)
                label(midLabel(pc + 4));
            if (last) {
                if (!nextKnown) {
                    warn(pc, "the code runs on past what the lift knows; the rest is dispatched");
                    commit(pending);
                    emit(format("dispatchIndirect(ctx, %s, %s);", hex(nextPc).c_str(), hex(pc).c_str()));
                    emit("return;");
                } else {
                    edge(pc, nextPc, pending, false);
                }
            }
        }
    }

    void commit(Pending& pending)
    {
        if (pending.reg)
            emit(format("r[%u] = ld[%d];", pending.reg, pending.slot));
        pending = {};
    }

    // After an instruction ran with a load pending from the one before: the load lands
    // unless this instruction loads or writes the same register.
    void settle(uint32_t word, Pending& pending)
    {
        if (!pending.reg)
            return;
        if (loadTarget(word) == pending.reg || aluTarget(word) == pending.reg)
            pending = {};
        else
            commit(pending);
    }

    // Control passes from pc to a block of the function with a load perhaps pending;
    // jump: the edge is a jump's, so it goes by goto even when the target follows.
    void edge(uint32_t pc, uint32_t to, Pending& pending, bool jump)
    {
        const bool backward = jump && to <= pc;
        const auto known = blockOf.find(to);
        if (known == blockOf.end() || blocks[known->second].front() != to) {
            warn(pc, "a jump lands where the lift has no block; it is dispatched");
            commit(pending);
            emit(format("dispatchIndirect(ctx, %s, %s);", hex(to).c_str(), hex(pc).c_str()));
            emit("return;");
            return;
        }
        const std::size_t b = known->second;
        const bool follows = !jump && b < blocks.size() && blocks[b].front() == to && isNextBlock(pc, b);
        if (pending.reg) {
            const uint32_t first = code.word(to);
            if (readMask(first) & (1u << pending.reg)) {
                if (blocks[b].front() == to && blocks[b].size() > 1 && transferOf(first) == Transfer::None &&
                    !loadTarget(first) && !f.delaySlots.count(to)) {
                    // The target's first instruction sees the old value: run it here, then land
                    // the load and go on after it.
                    if (backward)
                        backEdge(pc, to);
                    emit(runBlockText(b));
                    Pending held = pending;
                    writePlain(to, first, held, nullptr);
                    emit("goto " + midLabel(to + 4) + ";");
                    usedLabels.insert(midLabel(to + 4));
                    return;
                }
                warn(pc, "a load's delay slot reaches past a jump; the load lands early");
            }
            Pending held = pending;
            commit(held);
        }
        if (backward)
            backEdge(pc, to);
        if (!follows) {
            emit("goto " + blockLabel(to) + ";");
            usedLabels.insert(blockLabel(to));
        }
    }

    bool isNextBlock(uint32_t pc, std::size_t b) const
    {
        const auto here = blockOf.find(pc);
        return here != blockOf.end() && here->second + 1 == b;
    }

    void call(uint32_t pc, uint32_t to)
    {
        emit(format("ctx.pc = %s;", hex(pc).c_str()));
        int space = mainSpace;
        const GuestFunction* callee = calleeSpace(input, f.space, to, space) ? plan.find(space, to) : nullptr;
        if (!callee) {
            emit(format("dispatchIndirect(ctx, %s, %s);", hex(to).c_str(), hex(pc).c_str()));
        } else if (callee->biosStub) {
            emit(format("if (const LiftedFunction hook = hooks[%u])", callee->hookIndex));
            emit("    hook(ctx);");
            emit("else");
            emit(format("    callBiosStub(ctx, %s, 0x%02Xu, 0x%02Xu);", hex(to).c_str(), callee->stubVector,
                        callee->stubFunction));
        } else {
            emit(functionSymbol(*callee) + "(ctx);");
        }
    }

    void writeTransfer(uint32_t pc, uint32_t word, Pending& pending)
    {
        const InstructionFields fields(word);
        const Transfer kind = transferOf(word);
        const uint32_t to = transferTarget(pc, word);
        const std::string s = reg(fields.rs()), t = reg(fields.rt());
        switch (decode(word)) {
        case Mnemonic::Beq: emit(format("take = %s == %s;", s.c_str(), t.c_str())); break;
        case Mnemonic::Bne: emit(format("take = %s != %s;", s.c_str(), t.c_str())); break;
        case Mnemonic::Blez: emit(format("take = int32_t(%s) <= 0;", s.c_str())); break;
        case Mnemonic::Bgtz: emit(format("take = int32_t(%s) > 0;", s.c_str())); break;
        case Mnemonic::Bltz:
        case Mnemonic::Bltzal: emit(format("take = int32_t(%s) < 0;", s.c_str())); break;
        case Mnemonic::Bgez:
        case Mnemonic::Bgezal: emit(format("take = int32_t(%s) >= 0;", s.c_str())); break;
        case Mnemonic::Jr:
        case Mnemonic::Jalr: emit(format("target = %s;", s.c_str())); break;
        default: break;
        }
        settle(word, pending);
        const uint32_t link = kind == Transfer::JumpLinkRegister ? fields.rd() : aluTarget(word);
        if (link)
            emit(format("r[%u] = %s;", link, hex(pc + 8).c_str()));

        // The delay slot.
        const uint32_t slot = pc + 4;
        const uint32_t slotWord = code.word(slot);
        Pending held;
        const uint32_t loaded = loadTarget(slotWord);
        if (transferOf(slotWord) != Transfer::None)
            emit("// a jump in the delay slot is not run");
        else if (loaded && (kind == Transfer::Branch || kind == Transfer::Jump)) {
            held = {loaded, 0};
            Pending none;
            writePlain(slot, slotWord, none, &held);
        } else {
            Pending none;
            writePlain(slot, slotWord, none, nullptr);
            if (loaded && (kind == Transfer::JumpLink || kind == Transfer::BranchLink) && code.contains(to) &&
                (readMask(code.word(to)) & (1u << loaded)))
                warn(slot, "a load's delay slot reaches into the called function; the load lands early");
        }

        switch (kind) {
        case Transfer::Branch:
            if (alwaysTaken(word)) {
                edge(pc, to, held, true);
                return;
            }
            emit("if (take) {");
            if (const auto counted = countedHeads.find(blockOf.at(pc)); counted != countedHeads.end()) {
                const std::size_t head = counted->first, count = counted->second.countBlock;
                emit(format("pollCount(ctx, %s, %u, %u, %u, %u, %u);", hex(blocks[head].front()).c_str(),
                            unsigned(blocks[head].size() + blocks[count].size()),
                            blockCycles(head) + blockCycles(count), unsigned(blocks[count].size()), blockCycles(count),
                            counted->second.counter));
            }
            {
                Pending taken = held;
                edge(pc, to, taken, true);
            }
            emit("}");
            if (f.code.count(pc + 8))
                edge(slot, pc + 8, held, false);
            else
                fallOff(pc);
            return;
        case Transfer::BranchLink:
            emit("if (take) {");
            call(pc, to);
            emit("}");
            fallThrough(pc);
            return;
        case Transfer::Jump: {
            int space = mainSpace;
            const bool inside = code.contains(to) && f.code.count(to) && blockOf.count(to) &&
                                blocks[blockOf.at(to)].front() == to;
            if (inside && !(plan.find(f.space, to) && to != f.address)) {
                edge(pc, to, held, true);
                return;
            }
            commit(held);
            if (calleeSpace(input, f.space, to, space) && plan.find(space, to)) {
                call(pc, to);
                emit("return;");
            } else {
                emit(format("dispatchIndirect(ctx, %s, %s);", hex(to).c_str(), hex(pc).c_str()));
                emit("return;");
            }
            return;
        }
        case Transfer::JumpLink:
            call(pc, to);
            fallThrough(pc);
            return;
        case Transfer::JumpRegister:
            if (fields.rs() == reg::ra) {
                emit("return;");
                return;
            }
            if (const auto cases = f.jumpCases.find(pc); cases != f.jumpCases.end()) {
                emit("switch (target) {");
                std::set<uint32_t> done;
                for (uint32_t c : cases->second) {
                    if (!done.insert(c).second)
                        continue;
                    emit(format("case %s:", hex(c).c_str()));
                    Pending none;
                    edge(pc, c, none, true);
                }
                emit("default:");
                emit("    break;");
                emit("}");
            }
            emit(format("dispatchIndirect(ctx, target, %s);", hex(pc).c_str()));
            emit("return;");
            return;
        case Transfer::JumpLinkRegister:
            emit(format("ctx.pc = %s;", hex(pc).c_str()));
            emit(format("dispatchIndirect(ctx, target, %s);", hex(pc).c_str()));
            fallThrough(pc);
            return;
        case Transfer::None: return;
        }
    }

    void fallThrough(uint32_t pc)
    {
        if (!f.code.count(pc + 8)) {
            fallOff(pc);
            return;
        }
        const std::size_t b = blockOf.at(pc + 8);
        if (!isNextBlock(pc, b) || blocks[b].front() != pc + 8) {
            emit("goto " + blockLabel(pc + 8) + ";");
            usedLabels.insert(blockLabel(pc + 8));
        }
    }

    void fallOff(uint32_t pc)
    {
        warn(pc, "the code after this jump is not in what the lift knows; it is dispatched");
        emit(format("dispatchIndirect(ctx, %s, %s);", hex(pc + 8).c_str(), hex(pc).c_str()));
        emit("return;");
    }

    // One instruction that is not a jump. pending: a load from the instruction before,
    // landed after this one runs. hold: where this instruction's own load waits, or
    // null to land it at once.
    void writePlain(uint32_t pc, uint32_t word, Pending& pending, const Pending* hold)
    {
        const InstructionFields fields(word);
        const Mnemonic m = decode(word);
        const std::string s = reg(fields.rs()), t = reg(fields.rt());
        const uint32_t d = fields.rd();
        const std::string address = fields.simm() == 0 ? s : format("%s + %s", s.c_str(), hex(fields.simm()).c_str());
        auto write = [&](uint32_t to, const std::string& value) {
            if (to != 0)
                emit(format("r[%u] = %s;", to, value.c_str()));
        };
        // A load's value lands now, waits in ld[], or is only read (into r0).
        auto load = [&](const std::string& value) {
            if (hold)
                emit(format("ld[%d] = %s;", hold->slot, value.c_str()));
            else if (fields.rt() != 0)
                emit(format("r[%u] = %s;", fields.rt(), value.c_str()));
            else
                emit(format("(void)%s;", value.c_str()));
        };
        auto mergeBase = [&] { return pending.reg == fields.rt() && pending.reg ? format("ld[%d]", pending.slot) : t; };
        const std::string site = hex(pc);
        switch (m) {
        case Mnemonic::Sll:
            if (word != 0)
                write(d, format("%s << %u", t.c_str(), fields.shamt()));
            break;
        case Mnemonic::Srl: write(d, format("%s >> %u", t.c_str(), fields.shamt())); break;
        case Mnemonic::Sra: write(d, format("uint32_t(int32_t(%s) >> %u)", t.c_str(), fields.shamt())); break;
        case Mnemonic::Sllv: write(d, format("%s << (%s & 31)", t.c_str(), s.c_str())); break;
        case Mnemonic::Srlv: write(d, format("%s >> (%s & 31)", t.c_str(), s.c_str())); break;
        case Mnemonic::Srav: write(d, format("uint32_t(int32_t(%s) >> (%s & 31))", t.c_str(), s.c_str())); break;
        case Mnemonic::Syscall: emit("criticalSection(ctx);"); break;
        case Mnemonic::Break: warn(pc, "BREAK takes no exception in lifted code"); break;
        case Mnemonic::Mfhi: write(d, "ctx.hi"); break;
        case Mnemonic::Mflo: write(d, "ctx.lo"); break;
        case Mnemonic::Mthi: emit(format("ctx.hi = %s;", s.c_str())); break;
        case Mnemonic::Mtlo: emit(format("ctx.lo = %s;", s.c_str())); break;
        case Mnemonic::Mult: emit(format("multiply(ctx, %s, %s);", s.c_str(), t.c_str())); break;
        case Mnemonic::Multu: emit(format("multiplyUnsigned(ctx, %s, %s);", s.c_str(), t.c_str())); break;
        case Mnemonic::Div: emit(format("divide(ctx, %s, %s);", s.c_str(), t.c_str())); break;
        case Mnemonic::Divu: emit(format("divideUnsigned(ctx, %s, %s);", s.c_str(), t.c_str())); break;
        case Mnemonic::Add:
        case Mnemonic::Addu: write(d, format("%s + %s", s.c_str(), t.c_str())); break;
        case Mnemonic::Sub:
        case Mnemonic::Subu: write(d, format("%s - %s", s.c_str(), t.c_str())); break;
        case Mnemonic::And: write(d, format("%s & %s", s.c_str(), t.c_str())); break;
        case Mnemonic::Or: write(d, format("%s | %s", s.c_str(), t.c_str())); break;
        case Mnemonic::Xor: write(d, format("%s ^ %s", s.c_str(), t.c_str())); break;
        case Mnemonic::Nor: write(d, format("~(%s | %s)", s.c_str(), t.c_str())); break;
        case Mnemonic::Slt: write(d, format("uint32_t(int32_t(%s) < int32_t(%s))", s.c_str(), t.c_str())); break;
        case Mnemonic::Sltu: write(d, format("uint32_t(%s < %s)", s.c_str(), t.c_str())); break;
        case Mnemonic::Addi:
        case Mnemonic::Addiu: write(fields.rt(), address); break;
        case Mnemonic::Slti:
            write(fields.rt(), format("uint32_t(int32_t(%s) < %d)", s.c_str(), int32_t(fields.simm())));
            break;
        case Mnemonic::Sltiu:
            write(fields.rt(), format("uint32_t(%s < %s)", s.c_str(), hex(fields.simm()).c_str()));
            break;
        case Mnemonic::Andi: write(fields.rt(), format("%s & 0x%Xu", s.c_str(), fields.imm())); break;
        case Mnemonic::Ori: write(fields.rt(), format("%s | 0x%Xu", s.c_str(), fields.imm())); break;
        case Mnemonic::Xori: write(fields.rt(), format("%s ^ 0x%Xu", s.c_str(), fields.imm())); break;
        case Mnemonic::Lui: write(fields.rt(), hex(fields.imm() << 16)); break;
        case Mnemonic::Mfc0: load(format("ctx.cop0[%u]", d & 15)); break;
        case Mnemonic::Mtc0:
            if ((d & 15) == cop0::cause)
                emit(format("writeCause(ctx, %s);", t.c_str()));
            else
                emit(format("ctx.cop0[%u] = %s;", d & 15, t.c_str()));
            break;
        case Mnemonic::Rfe: emit("returnFromExceptionMode(ctx);"); break;
        case Mnemonic::Mfc2:
            if (hold)
                load(format("ctx.gte->readData(%u)", d));
            else
                emit(format("gteMoveFrom(ctx, %u, %u);", d, fields.rt()));
            break;
        case Mnemonic::Cfc2: load(format("ctx.gte->readControl(%u)", d)); break;
        case Mnemonic::Mtc2: emit(format("gteMoveTo(ctx, %u, %u);", d, fields.rt())); break;
        case Mnemonic::Ctc2: emit(format("gteWriteControl(ctx, %s, %u, %s);", site.c_str(), d, t.c_str())); break;
        case Mnemonic::Gte: emit(format("gteCommand(ctx, %s, %s);", site.c_str(), hex(word).c_str())); break;
        case Mnemonic::Lb: load(format("loadByteSigned(ctx, %s)", address.c_str())); break;
        case Mnemonic::Lbu: load(format("loadByte(ctx, %s)", address.c_str())); break;
        case Mnemonic::Lh: load(format("loadHalfSigned(ctx, %s)", address.c_str())); break;
        case Mnemonic::Lhu: load(format("loadHalf(ctx, %s)", address.c_str())); break;
        case Mnemonic::Lw: load(format("loadWordAt(ctx, %u, %s)", fields.rt(), address.c_str())); break;
        case Mnemonic::Lwl: load(format("loadLeft(ctx, %s, %s)", address.c_str(), mergeBase().c_str())); break;
        case Mnemonic::Lwr: load(format("loadRight(ctx, %s, %s)", address.c_str(), mergeBase().c_str())); break;
        case Mnemonic::Sb:
            emit(format(polled.count(blockOf.at(pc)) ? "storeBytePolled(ctx, %s, %s, %s);"
                                                     : "storeByteAt(ctx, %s, %s, %s);",
                        site.c_str(), address.c_str(), t.c_str()));
            break;
        case Mnemonic::Sh:
            emit(format("storeHalfAt(ctx, %s, %s, %s);", site.c_str(), address.c_str(), t.c_str()));
            break;
        case Mnemonic::Sw:
            emit(format("storeWordAt(ctx, %s, %s, %u);", site.c_str(), address.c_str(), fields.rt()));
            break;
        case Mnemonic::Swl:
            emit(format("storeLeft(ctx, %s, %s, %s);", site.c_str(), address.c_str(), t.c_str()));
            break;
        case Mnemonic::Swr:
            emit(format("storeRight(ctx, %s, %s, %s);", site.c_str(), address.c_str(), t.c_str()));
            break;
        case Mnemonic::Lwc2: emit(format("gteLoadWord(ctx, %u, %s);", fields.rt(), address.c_str())); break;
        case Mnemonic::Swc2:
            emit(format("gteStoreWord(ctx, %s, %u, %s);", site.c_str(), fields.rt(), address.c_str()));
            break;
        default: warn(pc, format("%s takes no exception in lifted code; it does nothing", mnemonicName(m))); break;
        }
        if (m == Mnemonic::Add || m == Mnemonic::Addi || m == Mnemonic::Sub)
            overflowNote(pc, m);
        settle(word, pending);
    }

    void overflowNote(uint32_t pc, Mnemonic m)
    {
        if (!notedOverflow) {
            warn(pc, std::string(mnemonicName(m)) + " wraps on overflow in lifted code; no exception is taken");
            notedOverflow = true;
        }
    }

    const LiftInput& input;
    const LiftPlan& plan;
    const GuestFunction& f;
    const CodeSpace& code;
    std::vector<std::string>& warnings;
    std::vector<std::vector<uint32_t>> blocks;
    std::map<uint32_t, std::size_t> blockOf;
    std::vector<Line> lines;
    std::set<std::string> usedLabels;
    // The blocks that poll, whose byte stores say whether they changed something, and the
    // heads of counted polling loops.
    std::set<std::size_t> polled;
    std::map<std::size_t, Counted> countedHeads;
    bool notedOverflow = false;
};

} // namespace

std::string functionSymbol(const GuestFunction& f)
{
    return f.space == mainSpace ? format("f_%08X", f.address) : format("o%d_%08X", f.space, f.address);
}

std::string writeFunction(const LiftInput& input, const LiftPlan& plan, const GuestFunction& f,
                          std::vector<std::string>& warnings)
{
    return Writer(input, plan, f, warnings).run();
}

} // namespace qv::gen
