// Moving the first instructions of 64-bit functions aside: which ones may
// move, and how their RIP-relative operands follow them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "hook/x64_prologue.h"

namespace corvelle::hook::x64 {
namespace {

std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> code) {
  code.resize(32, 0xCC);
  return code;
}

std::int32_t Displacement(const std::uint8_t* field) {
  std::int32_t value = 0;
  std::memcpy(&value, field, sizeof value);
  return value;
}

struct Prologue {
  const char* name;
  std::vector<std::uint8_t> code;
  std::size_t first;    // length of the first instruction; 0: refused
  std::size_t rip;      // where its RIP-relative disp32 sits; 0: none
  std::size_t movable;  // for a five-byte jump; 0: refused
};

TEST(HookPatchX64, MovesWholeInstructionsOrRefuses) {
  const std::vector<Prologue> cases = {
      // The shell's two entries and other exports as Wine's libraries start.
      {"push r15..r13", {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54}, 2, 0, 6},
      {"push r12, rbp, rdi, rsi", {0x41, 0x54, 0x55, 0x57, 0x56, 0x53}, 2, 0, 5},
      {"rex.W push, frame", {0x48, 0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x60}, 2, 0, 5},
      {"hot-patch lea", {0x48, 0x8D, 0xA4, 0x24, 0, 0, 0, 0, 0x53}, 8, 0, 8},
      {"lea data", {0x48, 0x83, 0xEC, 0x28, 0x48, 0x8D, 0x0D, 0xF5, 0x4F, 0x08, 0x00}, 4, 0, 11},
      {"import thunk", {0xFF, 0x25, 0x32, 0x9E, 0x0D, 0x00, 0x66, 0x90}, 6, 2, 6},
      {"rex.W import thunk", {0x48, 0xFF, 0x25, 0x10, 0, 0, 0}, 7, 3, 7},
      {"testb rip, imm8", {0xF6, 0x05, 0xE5, 0xE6, 0x07, 0x00, 0x01, 0x75, 0x13}, 7, 2, 7},
      {"cmpq rip, imm8", {0x48, 0x83, 0x3D, 0x3A, 0xB6, 0x08, 0x00, 0x00}, 8, 3, 8},
      {"movss rip", {0xF2, 0x0F, 0x10, 0x0D, 0x9C, 0x60, 0x03, 0x00}, 8, 4, 8},
      {"movzx rip", {0x0F, 0xB6, 0x05, 0xFE, 0xF2, 0x07, 0x00}, 7, 3, 7},
      {"movaps to stack", {0x0F, 0x29, 0x44, 0x24, 0x20, 0x90}, 5, 0, 5},
      {"movl imm32 to stack", {0xC7, 0x44, 0x24, 0x2C, 0x41, 0x3A, 0x5C, 0x00}, 8, 0, 8},
      {"movabs", {0x48, 0xB9, 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 10, 0, 10},
      {"mov r8d, imm32", {0x41, 0xB8, 0x0E, 0, 0, 0}, 6, 0, 6},
      {"nopw", {0x66, 0x2E, 0x0F, 0x1F, 0x84, 0, 0, 0, 0, 0}, 10, 0, 10},
      // Windows' own libraries: registers saved into the caller's home area.
      {"home area", {0x48, 0x89, 0x5C, 0x24, 0x08, 0x57}, 5, 0, 5},
      {"mov r11, rsp", {0x4C, 0x8B, 0xDC, 0x49, 0x89, 0x5B, 0x08}, 3, 0, 7},
      {"rex push, sub", {0x40, 0x53, 0x48, 0x83, 0xEC, 0x20}, 2, 0, 6},
      {"endbr64", {0xF3, 0x0F, 0x1E, 0xFA, 0x55}, 4, 0, 5},
      // Refused.
      {"call rel32", {0x55, 0xE8, 0, 0, 0, 0}, 1, 0, 0},
      {"already patched", {0xE9, 0, 0, 0, 0}, 0, 0, 0},
      {"short jump", {0xEB, 0x05, 0x90, 0x90, 0x90}, 0, 0, 0},
      {"conditional near", {0x31, 0xC0, 0x0F, 0x84, 0, 0, 0, 0}, 2, 0, 0},
      {"ends early", {0xB8, 0, 0, 0x20, 0x00, 0xC3}, 5, 0, 5},
      {"returns early", {0x31, 0xC0, 0xC3, 0x90, 0x90}, 2, 0, 0},
      {"register jump ends early", {0xFF, 0xE0, 0x90, 0x90, 0x90}, 2, 0, 0},
      {"call would return into the jump", {0x41, 0xFF, 0xD3, 0x90, 0x90}, 3, 0, 0},
      {"call [rip] as the last moved", {0xFF, 0x15, 0x10, 0, 0, 0}, 6, 2, 6},
      {"xbegin", {0xC7, 0xF8, 0, 0, 0, 0}, 0, 0, 0},
      {"eip-relative", {0x67, 0x8B, 0x05, 0, 0, 0, 0}, 0, 0, 0},
      {"rex before a prefix", {0x48, 0x66, 0x89, 0xC8, 0x90, 0x90}, 0, 0, 0},
      {"three-byte map", {0x66, 0x0F, 0x38, 0x00, 0xC1, 0x90}, 0, 0, 0},
      {"x87", {0xD9, 0x7C, 0x24, 0x08, 0x90}, 0, 0, 0},
      {"int3", {0xCC, 0x90, 0x90, 0x90, 0x90}, 0, 0, 0},
  };
  for (const Prologue& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> code = Padded(c.code);
    const Instruction first = Decode(code.data());
    EXPECT_EQ(first.length, c.first);
    EXPECT_EQ(first.ripOperand, c.rip);
    EXPECT_EQ(MovableLength(code.data(), 5), c.movable);
  }
}

struct Move {
  const char* name;
  std::uint64_t from;
  std::uint64_t to;
  bool fits;
};

TEST(HookPatchX64, RipRelativeOperandsStillReachTheirTargets) {
  // sub rsp; mov rax, [rip+d1]; testb [rip+d2], 1 (imm8 after the field);
  // lea rcx, [rip-d3]; push rbx
  const std::vector<std::uint8_t> code = {0x48, 0x83, 0xEC, 0x28,                    //
                                          0x48, 0x8B, 0x05, 0x00, 0x00, 0x00, 0x70,  // +0x70000000
                                          0xF6, 0x05, 0x10, 0x00, 0x00, 0x00, 0x01,  // +0x10
                                          0x48, 0x8D, 0x0D, 0x00, 0x00, 0x00, 0x90,  // -0x70000000
                                          0x53};
  struct Operand {
    std::size_t field;  // where the disp32 sits
    std::size_t end;    // where its instruction ends
  };
  const Operand operands[] = {{7, 11}, {13, 18}, {21, 25}};
  const std::uint64_t entry = 0x7FF6'4000'0000;
  const std::vector<Move> moves = {
      {"nearby page above", entry, entry + 0x1'0000, true},
      {"nearby page below", entry, entry - 0x1'0000, true},
      {"same place", entry, entry, true},
      {"just in reach of the lea", entry, entry + 0x0FFF'0000, true},
      {"too far above", entry, entry + 0x2000'0000, false},  // the lea's target falls out
      {"too far below", entry, entry - 0x2000'0000, false},  // the mov's target falls out
      {"4 GiB away", entry, entry + 0x1'0000'0000, false},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    std::vector<std::uint8_t> out(code.size(), 0xCC);
    ASSERT_EQ(RelocateInstructions(code.data(), code.size(), m.from, out.data(), m.to), m.fits);
    if (!m.fits) continue;
    for (const Operand& operand : operands) {
      const auto reached = [&](std::uint64_t base, const std::uint8_t* field) {
        return base + operand.end + static_cast<std::uint64_t>(std::int64_t{Displacement(field)});
      };
      EXPECT_EQ(reached(m.to, &out[operand.field]), reached(m.from, &code[operand.field]))
          << "operand at " << operand.field;
    }
    // Everything but the three fields is copied as it was.
    for (std::size_t i = 0; i < code.size(); ++i) {
      const bool inField = (i >= 7 && i < 11) || (i >= 13 && i < 17) || (i >= 21 && i < 25);
      if (!inField) {
        EXPECT_EQ(out[i], code[i]) << "byte " << i;
      }
    }
  }
}

TEST(HookPatchX64, RefusesToRelocateWhatItCannotDecode) {
  const std::uint8_t branch[] = {0x55, 0xE8, 0, 0, 0, 0, 0xCC, 0xCC};
  std::uint8_t out[sizeof branch] = {};
  EXPECT_FALSE(RelocateInstructions(branch, 6, 0x1000, out, 0x2000));
  const std::uint8_t cut[] = {0x48, 0x8B, 0x05, 0, 0, 0, 0, 0xCC};
  EXPECT_FALSE(RelocateInstructions(cut, 5, 0x1000, out, 0x2000));  // ends inside an instruction
}

// Relocated code, run on this machine: the moved lea and mov reach the data
// next to the original, and a thread's offset into the original is the same
// instruction's offset in the copy.
TEST(HookPatchX64, RelocatedCodeRunsAsTheOriginal) {
#if defined(__x86_64__)
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* memory = mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) GTEST_SKIP() << "no executable memory here";
  auto* original = static_cast<std::uint8_t*>(memory);
  std::uint8_t* copy = original + pageSize;
  const std::uint64_t datum = 0x1122'3344'5566'7788;
  std::memcpy(original + 0x800, &datum, sizeof datum);

  // lea rax, [rip+d]; ret   and   mov rax, [rip+d]; ret
  const std::uint8_t lea[] = {0x48, 0x8D, 0x05, 0, 0, 0, 0};
  const std::uint8_t mov[] = {0x48, 0x8B, 0x05, 0, 0, 0, 0};
  struct Probe {
    const std::uint8_t* code;
    std::size_t offset;
    std::uint64_t expected;
  };
  const Probe probes[] = {
      {lea, 0x000, reinterpret_cast<std::uint64_t>(original + 0x800)},
      {mov, 0x100, datum},
  };
  for (const Probe& probe : probes) {
    std::uint8_t* at = original + probe.offset;
    std::memcpy(at, probe.code, 7);
    const std::int32_t displacement = static_cast<std::int32_t>(0x800 - (probe.offset + 7));
    std::memcpy(at + 3, &displacement, sizeof displacement);
    ASSERT_TRUE(RelocateInstructions(at, 7, reinterpret_cast<std::uint64_t>(at),
                                     copy + probe.offset,
                                     reinterpret_cast<std::uint64_t>(copy + probe.offset)));
    copy[probe.offset + 7] = 0xC3;
    at[7] = 0xC3;
    __builtin___clear_cache(reinterpret_cast<char*>(original),
                            reinterpret_cast<char*>(original + 2 * pageSize));
    using Function = std::uint64_t (*)();
    EXPECT_EQ(reinterpret_cast<Function>(at)(), probe.expected);
    EXPECT_EQ(reinterpret_cast<Function>(copy + probe.offset)(), probe.expected);
  }
  munmap(memory, 2 * pageSize);
#else
  GTEST_SKIP() << "runs only on an x86-64 host";
#endif
}

}  // namespace
}  // namespace corvelle::hook::x64
