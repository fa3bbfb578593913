// The grid of captured icons: a full repaint's drawing calls and hit testing,
// over lists of 10 to 1000 icons. A repaint visits only the rows on view, so
// its cost follows the height of the grid, not the length of the list.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tests/unit/fakes/fake_grid_peer.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"
#include "ui/tray_grid.h"

namespace corvelle {
namespace {

struct Fixture {
  explicit Fixture(int icons, int visibleRows) {
    for (int i = 0; i < icons; ++i) {
      const WindowHandle owner =
          fake.AddProgramWindow("C:\\PROGRAM FILES\\VENDOR " + std::to_string(i) + "\\APP.EXE");
      list.HandleNotification(fake::MakeNotifyRecord(nim::NIM_ADD, owner, 1, 0x5000,
                                                     u"A tip of about the usual length"));
    }
    auto owned = std::make_unique<fake::FakeGridPeer>();
    peer = owned.get();
    peer->clientSize = {250, visibleRows * (kTrayGridRowHeight + 1)};
    grid.SetPeer(std::move(owned));
    grid.UpdateRowCount();
    grid.SetRow(icons / 2);
  }

  fake::FakePlatform fake;
  TQvOwnedTrayIconListEx list{fake};
  TComponent root;
  TQvTrayGrid& grid = root.Create<TQvTrayGrid>("TrayGrid", fake.platform, &list);
  fake::FakeGridPeer* peer = nullptr;
};

// Args: icons in the list, rows on view.
void BM_FullRepaint(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  fake::RecordingCanvas canvas;
  canvas.countOnly = true;
  const TRect client{0, 0, f.peer->clientSize.x, f.peer->clientSize.y};
  for (auto _ : state) f.grid.Paint(canvas, client);
  state.counters["calls"] =
      static_cast<double>(canvas.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRepaint)->Args({10, 10})->Args({1000, 10})->Args({1000, 20})->Args({1000, 40});

// One row invalidated, as a change of one icon does.
void BM_RowRepaint(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), 20);
  fake::RecordingCanvas canvas;
  canvas.countOnly = true;
  const TRect row = f.grid.CellRect(0, f.grid.Row());
  for (auto _ : state) f.grid.Paint(canvas, row);
  state.counters["calls"] =
      static_cast<double>(canvas.count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RowRepaint)->Arg(10)->Arg(1000);

void BM_GetPartAt(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)), 20);
  int x = 0;
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.grid.GetPartAt({x, y}));
    x = (x + 37) % 260;
    y = (y + 13) % f.peer->clientSize.y;
  }
}
BENCHMARK(BM_GetPartAt)->Arg(10)->Arg(1000);

}  // namespace
}  // namespace corvelle
