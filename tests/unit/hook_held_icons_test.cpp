// The hook's memory of the program's answers: which of a process's icons it
// keeps answering for while the program cannot be asked.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hook/held_icons.h"

namespace corvelle::hook {
namespace {

constexpr std::uint32_t kHost = 0x10040;
constexpr std::uint32_t kOwner = 0x2001C;
constexpr std::uint32_t kFocus = 3;  // reported by no one, remembered by no one

// One call of the owner's: answered by the program (`value` is its answer),
// or made while it cannot be asked (`value` is whether the call must be kept).
struct Step {
  bool asked;
  std::uint32_t message;
  std::uint32_t id;
  bool value;
};

Step Asked(std::uint32_t message, std::uint32_t id, bool kept) { return {true, message, id, kept}; }
Step Unasked(std::uint32_t message, std::uint32_t id, bool keeps) {
  return {false, message, id, keeps};
}

struct Case {
  std::string name;
  std::vector<Step> steps;
};

TEST(HeldIconsTest, UnaskedCallsFollowTheLastAnswerForTheirIcon) {
  constexpr auto add = kNotifyAdd;
  constexpr auto modify = kNotifyModify;
  constexpr auto remove = kNotifyDelete;
  constexpr auto version = kNotifySetVersion;
  const std::vector<Case> cases = {
      {"nothing answered, nothing kept", {Unasked(add, 1, false), Unasked(modify, 1, false)}},
      {"a held-back icon's modify, repeated add and version stay kept; other icons pass",
       {Asked(modify, 1, true), Unasked(modify, 1, true), Unasked(add, 1, true),
        Unasked(version, 1, true), Unasked(modify, 2, false), Unasked(kFocus, 1, false)}},
      {"an icon held back from its first add", {Asked(add, 1, true), Unasked(modify, 1, true)}},
      {"a version the program kept holds the icon back",
       {Asked(version, 1, true), Unasked(modify, 1, true)}},
      {"a delete passes and the icon is forgotten",
       {Asked(modify, 1, true), Unasked(remove, 1, false), Unasked(modify, 1, false),
        Unasked(add, 1, false)}},
      {"an answered delete forgets the icon",
       {Asked(modify, 1, true), Asked(remove, 1, false), Unasked(modify, 1, false)}},
      {"an answer of 0 lets the icon through again",
       {Asked(add, 1, true), Asked(modify, 1, false), Unasked(modify, 1, false)}},
      {"the repeated add of a shown icon is kept, but does not hold it back",
       {Asked(add, 1, false), Asked(add, 1, true), Unasked(modify, 1, false),
        Unasked(add, 1, false)}},
      {"a shown icon that the program then holds back",
       {Asked(add, 1, false), Asked(modify, 1, true), Unasked(modify, 1, true)}},
      {"a held-back icon shown again and held back again",
       {Asked(add, 1, true), Asked(modify, 1, false), Asked(modify, 1, true), Asked(add, 1, true),
        Unasked(modify, 1, true)}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HeldIcons held;
    for (std::size_t i = 0; i < test.steps.size(); ++i) {
      const Step& step = test.steps[i];
      if (step.asked) {
        held.Answered(kHost, step.message, kOwner, step.id, step.value);
      } else {
        EXPECT_EQ(held.KeepsUnasked(kHost, step.message, kOwner, step.id), step.value)
            << "step " << i;
      }
    }
  }
}

TEST(HeldIconsTest, AnIconIsItsWindowAndIdTogether) {
  HeldIcons held;
  held.Answered(kHost, kNotifyModify, kOwner, 1, true);
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));
  EXPECT_FALSE(held.KeepsUnasked(kHost, kNotifyModify, kOwner + 2, 1));
  EXPECT_FALSE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 0));
  // A delete of another window's icon with the same ID forgets nothing.
  EXPECT_FALSE(held.KeepsUnasked(kHost, kNotifyDelete, kOwner + 2, 1));
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));
}

TEST(HeldIconsTest, OnlyTheProgramThatAnsweredIsSpokenForAndANewOneReplacesIt) {
  constexpr std::uint32_t kNewHost = 0x30088;
  HeldIcons held;
  held.Answered(kHost, kNotifyModify, kOwner, 1, true);
  EXPECT_FALSE(held.KeepsUnasked(kNewHost, kNotifyModify, kOwner, 1))
      << "a new instance in the block has not said anything yet";
  EXPECT_FALSE(held.KeepsUnasked(0, kNotifyModify, kOwner, 1)) << "no program at all";
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));

  // The new instance's first answer, about another icon, replaces the memory.
  held.Answered(kNewHost, kNotifyModify, kOwner, 2, true);
  EXPECT_FALSE(held.KeepsUnasked(kNewHost, kNotifyModify, kOwner, 1));
  EXPECT_FALSE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));
  EXPECT_TRUE(held.KeepsUnasked(kNewHost, kNotifyModify, kOwner, 2));
}

TEST(HeldIconsTest, AFullTableGivesUpShownIconsFirstThenTheHeldOneUsedLongestAgo) {
  constexpr auto kCapacity = static_cast<std::uint32_t>(HeldIcons::kCapacity);
  HeldIcons held;
  // One shown icon, and held-back ones in every other place.
  held.Answered(kHost, kNotifyAdd, kOwner, 1000, false);
  for (std::uint32_t id = 1; id < kCapacity; ++id) {
    held.Answered(kHost, kNotifyModify, kOwner, id, true);
  }
  // A shown icon makes room for a held-back one.
  held.Answered(kHost, kNotifyModify, kOwner, kCapacity, true);
  for (std::uint32_t id = 1; id <= kCapacity; ++id) {
    EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, id)) << id;
  }
  // A shown icon never pushes out a held-back one.
  held.Answered(kHost, kNotifyAdd, kOwner, 2000, false);
  for (std::uint32_t id = 1; id <= kCapacity; ++id) {
    EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, id)) << id;
  }

  // Another held-back icon pushes out the one used longest ago: all were
  // just used in order from 1, so icon 1 goes, unless it is used again.
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));
  held.Answered(kHost, kNotifyModify, kOwner, kCapacity + 1, true);
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 1));
  EXPECT_FALSE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, 2));
  EXPECT_TRUE(held.KeepsUnasked(kHost, kNotifyModify, kOwner, kCapacity + 1));
}

}  // namespace
}  // namespace corvelle::hook
