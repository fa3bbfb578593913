// Lookups in the remembered icon parameters, which run for every notify-icon
// call of every program, and a save plus load of the registry key.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/registry.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tray/icon_params.h"

namespace corvelle {
namespace {

const std::string kKeyPath = "\\Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles";

std::string ExeName(int i) {
  return "C:\\PROGRAM FILES\\VENDOR " + std::to_string(i) + "\\APP.EXE";
}

void Fill(TIconParams& params, int count) {
  params.Clear();
  for (int i = 0; i < count; ++i) params.FindOrAdd(ExeName(i), "TrayWindowClass", false);
}

// The names as captured icons ask for them: another case than stored.
std::vector<std::string> Queries(int count) {
  std::vector<std::string> queries;
  for (int i = 0; i < count; ++i) {
    std::string name = ExeName(i);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    queries.push_back(name);
  }
  return queries;
}

void BM_FindByExeName(benchmark::State& state) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  const int count = static_cast<int>(state.range(0));
  Fill(params, count);
  const auto queries = Queries(count);
  std::size_t next = 0;
  int index = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(params.FindByExeName(queries[next], index));
    next = (next + 7919) % queries.size();
  }
}
BENCHMARK(BM_FindByExeName)->Arg(10)->Arg(1000)->Arg(10000);

// A program never seen, named as the known ones are: a miss costs what a hit
// costs until the names are compared.
void BM_FindByExeNameMissing(benchmark::State& state) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  const int count = static_cast<int>(state.range(0));
  Fill(params, count);
  const std::string unknown = Queries(count + 1).back();
  int index = -1;
  for (auto _ : state) benchmark::DoNotOptimize(params.FindByExeName(unknown, index));
}
BENCHMARK(BM_FindByExeNameMissing)->Arg(10)->Arg(1000)->Arg(10000);

// An executable already known: the usual case.
void BM_FindOrAddKnown(benchmark::State& state) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  const int count = static_cast<int>(state.range(0));
  Fill(params, count);
  const auto queries = Queries(count);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(params.FindOrAdd(queries[next], "TrayWindowClass", false));
    next = (next + 7919) % queries.size();
  }
}
BENCHMARK(BM_FindOrAddKnown)->Arg(10)->Arg(1000)->Arg(10000);

// A new executable, placed last or first in a list of about `count` entries.
void BM_FindOrAddNew(benchmark::State& state) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  const int count = static_cast<int>(state.range(0));
  const bool addToBegin = state.range(1) != 0;
  const int growth = count / 10 + 1;
  int added = 0;
  Fill(params, count);
  for (auto _ : state) {
    if (added == growth) {
      state.PauseTiming();
      Fill(params, count);
      added = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(params.FindOrAdd("NEW" + std::to_string(added++), "", addToBegin));
  }
}
BENCHMARK(BM_FindOrAddNew)->ArgsProduct({{10, 1000, 10000}, {0, 1}});

// What a lookup would cost comparing every name in the locale.
void BM_LocaleScanForComparison(benchmark::State& state) {
  fake::FakePlatform fake;
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(ExeName(i));
  const auto queries = Queries(count);
  std::size_t next = 0;
  for (auto _ : state) {
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
      if (fake.system.AnsiSameText(names[static_cast<std::size_t>(i)], queries[next])) found = i;
    }
    benchmark::DoNotOptimize(found);
    next = (next + 7919) % queries.size();
  }
}
BENCHMARK(BM_LocaleScanForComparison)->Arg(10)->Arg(1000)->Arg(10000);

void BM_SaveAndLoad(benchmark::State& state) {
  fake::FakePlatform fake;
  TIconParams params(fake);
  Fill(params, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TQvRegIniFile writer(fake.registry, reg::KEY_ALL_ACCESS);
    params.SaveToRegistry(&writer, kKeyPath);
    TRegIniFile reader(fake.registry, reg::KEY_READ);
    TIconParams loaded(fake);
    loaded.LoadFromRegistry(&reader, kKeyPath);
    benchmark::DoNotOptimize(loaded.Count());
    fake.registry.writes.clear();
  }
}
BENCHMARK(BM_SaveAndLoad)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvelle
