/*
 * Tests TIconParams, the ordered list of per-executable tray settings (ExeName, IconState, Order,
 * ClassName, LastAccessTime), and its registry persistence. Lookups by name ignore case under the
 * fake system's locale. FindOrAdd sorts the list by Order and places new entries last or first,
 * while Add, Move, SortByOrder, Renumber and Clear change it directly. SaveToRegistry renumbers
 * the entries and writes one numbered subkey per entry under kKeyPath; LoadFromRegistry reads them
 * back, skipping malformed entries and sorting by Order. The fixture shares one fake registry
 * between a full-access writer and a read-only reader, and Plant prepares subkeys by hand.
 */
#include "tray/icon_params.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/dates.h"
#include "support/registry.h"
#include "support/utils.h"
#include "tests/unit/fakes/fake_platform.h"

namespace corvelle {
namespace {

using Names = std::vector<std::string>;
constexpr RegKeyHandle HKCU = reg::HKEY_CURRENT_USER;
const std::string kKeyPath =
    JoinPath("\\Software\\Wystan\\Corvelle\\", JoinPath("TrayIconManager", "AutoHideFiles"));
const std::string kPath = kKeyPath.substr(1);  // the fake's spelling, from the root
constexpr double kToday = 46369;               // the fake clock's first day

// Fields are compared exactly, including LastAccessTime as a double.
struct Expected {
  std::string exeName;
  int iconState;
  int order;
  std::string className;
  double lastAccessTime;
};

class IconParamsTest : public ::testing::Test {
 protected:
  fake::FakePlatform fake;
  TIconParams params{fake};
  // Saves go through the full-access writer and loads through the read-only reader, both over the
  // fake's single registry.
  TQvRegIniFile writer{fake.registry, reg::KEY_ALL_ACCESS};
  TQvRegIniFile reader{fake.registry, reg::KEY_READ};

  Names ExeNames() {
    Names names;
    for (int i = 0; i < params.Count(); ++i) names.push_back(params.Items(i).ExeName);
    return names;
  }

  // The subkey is created even when values is empty, and every value is written as a string.
  void Plant(const std::string& subKey, const std::map<std::string, std::string>& values) {
    fake.registry.CreatePath(HKCU, JoinPath(kPath, subKey));
    for (const auto& [name, value] : values) {
      fake.registry.SetString(HKCU, JoinPath(kPath, subKey), name, value);
    }
  }

  void ExpectEntry(int index, const Expected& expected) {
    // The trace is cut to 40 characters because one case uses a 100000-character name.
    SCOPED_TRACE(expected.exeName.substr(0, 40));
    ASSERT_LT(index, params.Count());
    const TQvIconParam& entry = params.Items(index);
    EXPECT_EQ(entry.ExeName, expected.exeName);
    EXPECT_EQ(entry.IconState, expected.iconState);
    EXPECT_EQ(entry.Order, expected.order);
    EXPECT_EQ(entry.ClassName, expected.className);
    EXPECT_EQ(entry.LastAccessTime, expected.lastAccessTime);
  }
};

TEST_F(IconParamsTest, FindByExeNameIgnoresCaseByTheLocale) {
  params.FindOrAdd(
      "\xC9"
      "DITEUR.EXE",
      "", false);  // Windows-1252 bytes
  params.FindOrAdd("NOTEPAD.EXE", "", false);
  // The index starts at a value no lookup returns, so each check proves FindByExeName wrote it; a
  // miss sets it to -1. Only whole names match: "NOTEPAD" misses "NOTEPAD.EXE", and the empty name
  // finds nothing.
  int index = 7;
  EXPECT_TRUE(
      params.FindByExeName("\xE9"
                           "diteur.exe",
                           index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(params.FindByExeName("Notepad.Exe", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(params.FindByExeName("NOTEPAD", index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(params.FindByExeName("", index));
}

TEST_F(IconParamsTest, FindOrAddPlacesNewEntriesLastOrFirst) {
  // On an empty list the first entry gets Order 100000000 and today's date; the next appended
  // entry gets the last Order plus one.
  EXPECT_EQ(params.FindOrAdd("A.EXE", "ClassA", false), 0);
  ExpectEntry(0, {"A.EXE", IconStateShown, 100000000, "ClassA", kToday});
  EXPECT_EQ(params.FindOrAdd("B.EXE", "", false), 1);
  EXPECT_EQ(params.Items(1).Order, 100000001);

  fake.timers.AdvanceDays(1);
  // A name already known returns its index and keeps its class name, date and position; the
  // put-first flag is ignored.
  EXPECT_EQ(params.FindOrAdd("b.exe", "Other", true), 1);  // known: nothing changes
  ExpectEntry(1, {"B.EXE", IconStateShown, 100000001, "", kToday});

  params.Renumber();  // A 0, B 1
  // After Renumber gives A 0 and B 1, an entry put first takes index 0 with Order 0, so a second
  // one goes before it, again with Order 0. E, appended, takes B's 1 plus one.
  EXPECT_EQ(params.FindOrAdd("C.EXE", "", true), 0);
  EXPECT_EQ(params.FindOrAdd("D.EXE", "", true), 0);  // before every other Order 0
  EXPECT_EQ(ExeNames(), (Names{"D.EXE", "C.EXE", "A.EXE", "B.EXE"}));
  EXPECT_EQ(params.Items(0).LastAccessTime, kToday + 1);
  EXPECT_EQ(params.FindOrAdd("E.EXE", "", false), 4);
  EXPECT_EQ(params.Items(4).Order, 2);
}

TEST_F(IconParamsTest, FindOrAddSortsAListThatIsOutOfOrder) {
  for (int order : {5, -3, 9}) {
    auto entry = std::make_unique<TQvIconParam>();
    entry->ExeName = "P" + std::to_string(order);
    entry->Order = order;
    // Add appends without sorting, leaving Orders 5, -3, 9.
    params.Add(entry);
  }
  // FindOrAdd sorts first, then appends with the last Order, 9, plus one.
  EXPECT_EQ(params.FindOrAdd("NEW", "", false), 3);  // after 9, the last entry's Order + 1
  EXPECT_EQ(ExeNames(), (Names{"P-3", "P5", "P9", "NEW"}));
  EXPECT_EQ(params.Items(3).Order, 10);

  // Once the top entry holds the largest int, the next appended entry takes the same value instead
  // of overflowing.
  params.Items(0).Order = 2147483647;  // a hand-made maximum does not wrap
  params.SortByOrder();
  EXPECT_EQ(params.FindOrAdd("LAST", "", false), 4);
  EXPECT_EQ(params.Items(4).Order, 2147483647);
}

TEST_F(IconParamsTest, AddTakesOnlyUnknownExecutables) {
  auto first = std::make_unique<TQvIconParam>();
  first->ExeName = "Z.EXE";
  first->Order = 50;
  // On success Add takes ownership, nulling the caller's pointer, and the entry comes out dated
  // today.
  EXPECT_EQ(params.Add(first), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(params.Items(0).LastAccessTime, kToday);

  auto second = std::make_unique<TQvIconParam>();
  second->ExeName = "A.EXE";
  second->Order = 1;
  EXPECT_EQ(params.Add(second), 1);  // appended, not sorted

  auto duplicate = std::make_unique<TQvIconParam>();
  duplicate->ExeName = "z.exe";
  // A duplicate that differs only in case returns the existing index and leaves the pointer with
  // the caller; a null pointer gives -1.
  EXPECT_EQ(params.Add(duplicate), 0);
  ASSERT_NE(duplicate, nullptr);  // handed back
  EXPECT_EQ(params.Count(), 2);

  std::unique_ptr<TQvIconParam> none;
  EXPECT_EQ(params.Add(none), -1);
}

TEST_F(IconParamsTest, OrderingOperations) {
  for (const char* name : {"A", "B", "C", "D"}) params.FindOrAdd(name, "", false);
  params.Items(0).Order = 7;
  params.Items(1).Order = 7;
  params.Items(3).Order = -1;
  params.SortByOrder();
  // The sort is stable: A and B share Order 7 and keep their places, while D's -1 moves it first.
  EXPECT_EQ(ExeNames(), (Names{"D", "A", "B", "C"}));  // equal orders keep their places
  params.Renumber();
  EXPECT_EQ(params.Items(3).Order, 3);

  // Move takes the entry out of the first index and puts it at the second.
  params.Move(0, 3);
  EXPECT_EQ(ExeNames(), (Names{"A", "B", "C", "D"}));
  params.Move(2, 0);
  EXPECT_EQ(ExeNames(), (Names{"C", "A", "B", "D"}));
  int index = -1;
  EXPECT_TRUE(params.FindByExeName("d", index));
  EXPECT_EQ(index, 3);

  // Indexes outside 0..Count()-1 throw std::out_of_range, for Items and Move alike.
  EXPECT_THROW(params.Items(4), std::out_of_range);
  EXPECT_THROW(params.Items(-1), std::out_of_range);
  EXPECT_THROW(params.Move(0, 4), std::out_of_range);
  params.Clear();
  EXPECT_EQ(params.Count(), 0);
  EXPECT_FALSE(params.FindByExeName("A", index));
}

TEST_F(IconParamsTest, ARenamedEntryIsNotFoundByItsOldName) {
  params.FindOrAdd("OLD.EXE", "", false);
  // The name is changed through the reference returned by Items, without the list being told. The
  // old name must still miss, and FindOrAdd then appends a new entry.
  params.Items(0).ExeName = "NEW.EXE";
  int index = -1;
  EXPECT_FALSE(params.FindByExeName("old.exe", index));
  EXPECT_TRUE(params.FindByExeName("new.exe", index));
  EXPECT_EQ(params.FindOrAdd("OLD.EXE", "", false), 1);
}

// The index answers as a walk through the list comparing every name in the
// locale would, whatever was done to the list before: entries added first,
// last and out of order, moved, sorted, renamed behind its back, cleared.
TEST_F(IconParamsTest, LookupsFollowEveryChangeOfTheList) {
  const Names names = {"A.EXE", "b.exe", "C.EXE", "\xC9.EXE", "E.EXE", "F.EXE", "G.EXE"};
  const auto walk = [&](const std::string& name) {
    for (int i = 0; i < params.Count(); ++i) {
      if (fake.system.AnsiSameText(params.Items(i).ExeName, name)) return i;
    }
    return -1;
  };
  // A fixed seed with a linear congruential step makes every run take the same 4000 steps, so a
  // failing step number can be replayed.
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % bound);
  };
  for (int step = 0; step < 4000; ++step) {
    const std::string name = names[static_cast<std::size_t>(next(names.size()))];
    // Eight outcomes cover five actions, so about three steps in eight change nothing and only
    // query.
    switch (next(8)) {
      case 0: params.FindOrAdd(name, "", next(2) == 0); break;
      case 1:
        if (params.Count() > 1) params.Move(next(params.Count()), next(params.Count()));
        break;
      case 2:
        // Random Orders from 0 to 4 make many ties, testing lookups after a stable sort.
        if (params.Count() > 0) params.Items(next(params.Count())).Order = next(5);
        params.SortByOrder();
        break;
      case 3: {
        // Two entries of one name can come of this; the first still wins.
        // The list notices the rename when it meets the old name.
        if (params.Count() == 0) break;
        // Renaming through the reference bypasses the list; the old name is looked up at once and
        // must agree with the linear walk.
        std::string& renamed = params.Items(next(params.Count())).ExeName;
        const std::string old = std::exchange(renamed, name);
        int index = -7;
        params.FindByExeName(old, index);
        ASSERT_EQ(index, walk(old)) << "step " << step << " " << old;
        break;
      }
      case 4:
        // Clearing is rare, one in twenty of this branch, so the list usually grows large enough
        // for moves and renames to matter.
        if (next(20) == 0) params.Clear();
        break;
      default: break;
    }
    // Asked in other spellings, as captured icons ask.
    for (const std::string& query : {name, fake.system.AnsiLower(name)}) {
      int index = -7;
      const bool found = params.FindByExeName(query, index);
      ASSERT_EQ(index, walk(query)) << "step " << step << " " << query;
      ASSERT_EQ(found, index >= 0);
    }
  }
}

TEST_F(IconParamsTest, SaveWritesTheExactLayout) {
  // Writing uses the fake locale's decimal separator, so a fractional date comes out as 46000,5.
  fake.system.decimalSeparator = ',';
  params.FindOrAdd("NOTEPAD.EXE", "Notepad", false);
  params.FindOrAdd("MAIL.EXE", "", false);
  params.Items(0).IconState = IconStateAutoHide;
  params.Items(1).IconState = IconStateHidden;
  params.Items(1).LastAccessTime = 46000.5;
  // The stale subkey 7 must be gone after the save, leaving only subkeys named by position.
  Plant("7", {{"ExeName", "STALE.EXE"}});

  params.SaveToRegistry(&writer, kKeyPath);

  EXPECT_EQ(fake.registry.SubKeyNames(HKCU, kPath), (Names{"0", "1"}));
  std::vector<std::string> written;
  for (const auto& write : fake.registry.writes) {
    written.push_back(write.path + "|" + write.name + "=" + write.value);
  }
  const std::string p = kPath + "\\";
  // Each entry writes its five values in this fixed order: IconStateAutoHide as 1, IconStateHidden
  // as 0, the Order renumbered from the entry's position, and an empty ClassName still written.
  EXPECT_EQ(written, (Names{p + "0|ExeName=NOTEPAD.EXE", p + "0|IconState=1", p + "0|Order=0",
                            p + "0|ClassName=Notepad", p + "0|LastAccessTime=46369",
                            p + "1|ExeName=MAIL.EXE", p + "1|IconState=0", p + "1|Order=1",
                            p + "1|ClassName=", p + "1|LastAccessTime=46000,5"}));
  EXPECT_EQ(params.Items(1).Order, 1);  // renumbered in memory too
  // After saving, the writer has no key open and the fake registry holds no handles.
  EXPECT_EQ(writer.CurrentKey(), 0u);
  EXPECT_EQ(fake.registry.OpenHandles(), 0u);
}

TEST_F(IconParamsTest, TheFirstEntryIsStoredWithOrderZero) {
  params.FindOrAdd("FIRST.EXE", "", false);
  params.SaveToRegistry(&writer, kKeyPath);
  // The entry held Order 100000000 in memory, but the save renumbers it to 0.
  EXPECT_EQ(fake.registry.GetString(HKCU, kPath + "\\0", "Order"), "0");
}

TEST_F(IconParamsTest, SavingAnEmptyListLeavesAnEmptyKey) {
  Plant("0", {{"ExeName", "OLD.EXE"}});
  params.SaveToRegistry(&writer, kKeyPath);
  // Saving an empty list removes the old subkeys but keeps the key itself.
  EXPECT_TRUE(fake.registry.KeyExists(HKCU, kPath));
  EXPECT_TRUE(fake.registry.SubKeyNames(HKCU, kPath).empty());
  params.SaveToRegistry(nullptr, kKeyPath);  // no registry object: nothing happens
}

TEST_F(IconParamsTest, ARefusedWriteStopsTheSave) {
  for (const char* name : {"A", "B", "C", "D"}) params.FindOrAdd(name, "", false);
  // Writes under subkey 2 are refused, so with four entries the save stops at the third.
  fake.registry.RefuseWrites(HKCU, kPath + "\\2");

  EXPECT_THROW(params.SaveToRegistry(&writer, kKeyPath), ERegistryException);

  // Subkeys 0 and 1 are complete with five values each, 2 exists but is empty, and 3 is never
  // created; the exception propagates with all handles closed.
  EXPECT_EQ(fake.registry.SubKeyNames(HKCU, kPath), (Names{"0", "1", "2"}));
  EXPECT_EQ(fake.registry.ValueNames(HKCU, kPath + "\\1").size(), 5u);
  EXPECT_TRUE(fake.registry.ValueNames(HKCU, kPath + "\\2").empty());
  EXPECT_EQ(params.Count(), 4);  // memory is unchanged
  EXPECT_EQ(writer.CurrentKey(), 0u);
  EXPECT_EQ(fake.registry.OpenHandles(), 0u);
}

TEST_F(IconParamsTest, LoadingWithoutKeyOrSubkeysAddsNothing) {
  params.FindOrAdd("KEPT.EXE", "", false);
  // A missing key, an empty key and a null reader each leave existing entries in place: loading
  // never clears the list.
  params.LoadFromRegistry(&reader, kKeyPath);
  EXPECT_EQ(ExeNames(), (Names{"KEPT.EXE"}));
  fake.registry.CreatePath(HKCU, kPath);
  params.LoadFromRegistry(&reader, kKeyPath);
  params.LoadFromRegistry(nullptr, kKeyPath);
  EXPECT_EQ(ExeNames(), (Names{"KEPT.EXE"}));
}

TEST_F(IconParamsTest, LoadingSortsAndAppliesDefaults) {
  fake.system.decimalSeparator = ',';
  Plant("0", {{"ExeName", "third.exe"},
              {"IconState", "2"},
              {"Order", "30"},
              {"ClassName", "C3"},
              {"LastAccessTime", "46001,5"}});
  // A subkey without IconState loads as IconStateHidden, one without ClassName as empty, and one
  // without LastAccessTime as today, here two days past kToday. Entries are sorted by Order: -4,
  // 4, 30.
  Plant("1", {{"ExeName", "first.exe"}, {"Order", "-4"}});
  Plant("2", {{"ExeName", "SECOND.EXE"}, {"IconState", "1"}, {"Order", "4"}});
  fake.timers.AdvanceDays(2);

  params.LoadFromRegistry(&reader, kKeyPath);

  ASSERT_EQ(params.Count(), 3);
  ExpectEntry(0, {"first.exe", IconStateHidden, -4, "", kToday + 2});
  ExpectEntry(1, {"SECOND.EXE", IconStateAutoHide, 4, "", kToday + 2});
  ExpectEntry(2, {"third.exe", IconStateShown, 30, "C3", 46001.5});
  EXPECT_EQ(reader.CurrentKey(), 0u);
  EXPECT_EQ(fake.registry.OpenHandles(), 0u);
}

TEST_F(IconParamsTest, NamesDifferingInCaseLoadAsTheFirstListed) {
  Plant("0", {{"ExeName", "Tool.exe"}, {"Order", "5"}});
  Plant("1", {{"ExeName", "TOOL.EXE"}, {"Order", "1"}});
  params.FindOrAdd("KNOWN.EXE", "", false);
  Plant("2", {{"ExeName", "known.exe"}, {"Order", "0"}});

  params.LoadFromRegistry(&reader, kKeyPath);

  // Subkey 1 repeats subkey 0's name in another case and is dropped although its Order is lower.
  // Subkey 2 matches an entry already in memory and is dropped too, leaving that entry's Order as
  // it was.
  EXPECT_EQ(ExeNames(), (Names{"Tool.exe", "KNOWN.EXE"}));
  EXPECT_EQ(params.Items(1).Order, 100000000);  // the known entry is not touched
}

TEST_F(IconParamsTest, BadRegistryInputLosesNothingThatWasReadable) {
  const std::string longName(100000, 'L');
  struct Case {
    const char* why;
    std::map<std::string, std::string> values;
    std::optional<Expected> loaded;
  };
  // A value that fails to parse stops reading its entry, so that value and every later one keep a
  // new entry's defaults: shown, empty class, today. An Order past 32 bits counts as unparsable.
  // IconState keeps its low byte (257 gives 1, -1 gives 255), and a comma date under the default
  // separator is rejected. A missing or blank ExeName drops the entry.
  const std::vector<Case> cases = {
      {"non-numeric Order ends the entry",
       {{"ExeName", "a"}, {"Order", "abc"}, {"IconState", "1"}, {"ClassName", "K"}},
       Expected{"a", IconStateShown, 1000000, "", kToday}},
      {"Order beyond 32 bits",
       {{"ExeName", "b"}, {"Order", "99999999999"}},
       Expected{"b", IconStateShown, 1000000, "", kToday}},
      {"non-numeric IconState",
       {{"ExeName", "c"}, {"Order", "3"}, {"IconState", "shown"}, {"ClassName", "K"}},
       Expected{"c", IconStateShown, 3, "", kToday}},
      {"IconState keeps its low byte",
       {{"ExeName", "d"}, {"Order", "4"}, {"IconState", "257"}},
       Expected{"d", IconStateAutoHide, 4, "", kToday}},
      {"negative IconState",
       {{"ExeName", "e"}, {"Order", "5"}, {"IconState", "-1"}},
       Expected{"e", 255, 5, "", kToday}},
      {"bad LastAccessTime keeps the rest",
       {{"ExeName", "f"},
        {"Order", "6"},
        {"IconState", "0"},
        {"ClassName", "K"},
        {"LastAccessTime", "yesterday"}},
       Expected{"f", IconStateHidden, 6, "K", kToday}},
      {"LastAccessTime in another notation",
       {{"ExeName", "g"}, {"Order", "7"}, {"LastAccessTime", "46000,5"}},
       Expected{"g", IconStateHidden, 7, "", kToday}},
      {"huge LastAccessTime",
       {{"ExeName", "h"}, {"Order", "8"}, {"LastAccessTime", "1E300"}},
       Expected{"h", IconStateHidden, 8, "", 1e300}},
      {"very long strings",
       {{"ExeName", longName}, {"Order", "9"}, {"ClassName", longName}},
       Expected{longName, IconStateHidden, 9, longName, kToday}},
      {"blank ExeName", {{"ExeName", " \t "}, {"Order", "1"}}, std::nullopt},
      {"no ExeName", {{"Order", "1"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The subkey is deleted and replanted and the list cleared, so each case loads alone.
    fake.registry.DeleteKey(HKCU, kPath + "\\x");
    Plant("x", c.values);
    params.Clear();
    params.LoadFromRegistry(&reader, kKeyPath);
    if (!c.loaded) {
      EXPECT_EQ(params.Count(), 0);
      continue;
    }
    ASSERT_EQ(params.Count(), 1);
    ExpectEntry(0, *c.loaded);
  }
}

TEST_F(IconParamsTest, BadSubkeysAndValueTypesSkipOnlyTheirEntry) {
  // The blank subkey name and the ExeName stored as REG_DWORD each drop their entry. The Order
  // stored as REG_BINARY ends TYPED.EXE early, giving Order 1000000 and the shown state despite
  // its planted IconState.
  Plant(" ", {{"ExeName", "BLANK-KEY.EXE"}});
  Plant("1", {{"ExeName", "GOOD.EXE"}, {"Order", "1"}});
  Plant("2", {{"Order", "2"}});
  fake.registry.SetValue(HKCU, kPath + "\\2", "ExeName", reg::REG_DWORD, std::string(4, '\0'));
  Plant("3", {{"ExeName", "TYPED.EXE"}, {"IconState", "1"}});
  fake.registry.SetValue(HKCU, kPath + "\\3", "Order", reg::REG_BINARY, "\x05");

  params.LoadFromRegistry(&reader, kKeyPath);

  EXPECT_EQ(ExeNames(), (Names{"GOOD.EXE", "TYPED.EXE"}));
  EXPECT_EQ(params.Items(1).Order, 1000000);
  EXPECT_EQ(params.Items(1).IconState, IconStateShown);
}

TEST_F(IconParamsTest, ThousandsOfEntriesRoundTrip) {
  for (int i = 0; i < 3000; ++i)
    params.FindOrAdd("APP" + std::to_string(i) + ".EXE", "W", i % 7 == 0);
  params.Items(10).IconState = IconStateHidden;
  params.Items(11).LastAccessTime = 45000;
  const Names saved = ExeNames();

  params.SaveToRegistry(&writer, kKeyPath);
  TIconParams loaded(fake);
  loaded.LoadFromRegistry(&reader, kKeyPath);

  ASSERT_EQ(loaded.Count(), 3000);
  for (int i = 0; i < loaded.Count(); ++i) {
    ASSERT_EQ(loaded.Items(i).ExeName, saved[static_cast<std::size_t>(i)]);
    EXPECT_EQ(loaded.Items(i).Order, i);
  }
  EXPECT_EQ(loaded.Items(10).IconState, IconStateHidden);
  EXPECT_EQ(loaded.Items(11).LastAccessTime, 45000);
  EXPECT_EQ(loaded.Items(12).ClassName, "W");
}

}  // namespace
}  // namespace corvelle
