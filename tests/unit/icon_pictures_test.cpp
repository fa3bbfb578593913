// Pictures of captured icons where the system lends none: the pixels that
// travel after a report, and the list's choice between a copy and them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notify_records.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tests/unit/fakes/notify_record.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

TrayNotifyRecord Record(std::uint32_t message, WindowHandle wnd, IconHandle icon = 0x5000) {
  return fake::MakeNotifyRecord(message, wnd, 1, icon, u"tip");
}

TEST(IconPixelsTest, PixelsAfterTheRecordAreReadOnlyWhenWholeAndWithinBounds) {
  const TrayNotifyRecord record = Record(nim::NIM_ADD, 0x100);
  const auto good = fake::MakeReportWithPixels(record, 16, 8, kRed, true);
  const std::optional<IconPixels> pixels = ReadIconPixels(good.data(), good.size());
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 16u);
  EXPECT_EQ(pixels->height, 8u);
  ASSERT_EQ(pixels->colour.size(), 128u);
  EXPECT_EQ(pixels->colour.front(), kRed);
  EXPECT_EQ(pixels->colour.back(), kRed);
  // Transparent left of the middle column, row by row.
  EXPECT_EQ(pixels->mask[0], 1);
  EXPECT_EQ(pixels->mask[8], 0);
  EXPECT_EQ(pixels->mask[16], 1);

  const auto largest = fake::MakeReportWithPixels(record, 64, 64, kBlue);
  EXPECT_TRUE(ReadIconPixels(largest.data(), largest.size()));

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  auto withHeader = [&](std::uint32_t tag, std::uint32_t width, std::uint32_t height) {
    auto bytes = fake::MakeReportWithPixels(record, 2, 2, kRed);
    const std::uint32_t fields[] = {tag, width, height};
    std::memcpy(bytes.data() + TrayNotifyRecord::kSize, fields, sizeof fields);
    return bytes;
  };
  auto cut = [](std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const Case cases[] = {
      {"record alone", cut(good, TrayNotifyRecord::kSize)},
      {"header cut", cut(good, TrayNotifyRecord::kSize + 11)},
      {"pixels cut", cut(good, good.size() - 1)},
      {"bytes after the mask", cut(good, good.size() + 1)},
      {"other tag", withHeader(0x12345678, 2, 2)},
      {"no width", withHeader(IconPixelsHeader::kTag, 0, 2)},
      {"no height", withHeader(IconPixelsHeader::kTag, 2, 0)},
      {"size not matching the length", withHeader(IconPixelsHeader::kTag, 3, 1)},
      {"wider than the bound", fake::MakeReportWithPixels(record, 65, 1, kRed)},
      {"taller than the bound", fake::MakeReportWithPixels(record, 1, 65, kRed)},
      {"sides whose product wraps", withHeader(IconPixelsHeader::kTag, 0x80000000u, 2)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadIconPixels(c.bytes.data(), c.bytes.size())) << c.what;
  }
  EXPECT_FALSE(ReadIconPixels(nullptr, 400));
}

class IconPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.IconCopyRefused = [this] { ++refusals; };
    list.OwnedTrayIconChanged = [this](TQvOwnedTrayIconList&, int index, TQvOwnedTrayIconOper op) {
      events.push_back(std::to_string(static_cast<int>(op)) + "@" + std::to_string(index));
    };
  }

  LResult Send(const void* data, std::size_t size) {
    CopyDataBlock block{0, static_cast<std::uint32_t>(size), data};
    return fake.windows.SendMessage(list.Handle(), msg::WM_COPYDATA, 0,
                                    reinterpret_cast<LParam>(&block));
  }
  LResult Send(const TrayNotifyRecord& record) { return Send(&record, sizeof record); }
  LResult Send(const std::vector<unsigned char>& bytes) { return Send(bytes.data(), bytes.size()); }

  std::string Origin(IconHandle icon) {
    if (icon == 0) return "none";
    return fake.windows.iconOrigin.at(icon);
  }

  fake::FakePlatform fake;
  TQvOwnedTrayIconListEx list{fake};
  WindowHandle owner = fake.AddProgramWindow("C:\\Apps\\CLOCK.EXE", "ClockWnd");
  int refusals = 0;
  std::vector<std::string> events;
};

TEST_F(IconPicturesTest, WhereCopiesWorkThePixelsAreNotUsedAndNothingIsAsked) {
  Send(fake::MakeReportWithPixels(Record(nim::NIM_ADD, owner), 16, 16, kRed));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(Origin(list.Items(0).Icon), "copy of 0x5000");
  EXPECT_EQ(refusals, 0);
  EXPECT_FALSE(list.CopyRefused());
}

// Under a system that lends no icons: the first refusal asks for pictures,
// once; icons get theirs from the pixels of adds, modifies and repeated
// adds, and an icon without pixels stays blank as before.
TEST_F(IconPicturesTest, WhereCopiesAreRefusedThePixelsMakeThePicture) {
  fake.windows.foreignIconsRefused = true;
  const WindowHandle other = fake.AddProgramWindow("C:\\Apps\\MAIL.EXE", "MailWnd");

  EXPECT_EQ(Send(Record(nim::NIM_ADD, owner)), 0);
  EXPECT_EQ(Origin(list.Items(0).Icon), "none");
  EXPECT_EQ(refusals, 1);

  // The owner adds it again (answering the broadcast): it gets its picture.
  events.clear();
  EXPECT_EQ(Send(fake::MakeReportWithPixels(Record(nim::NIM_ADD, owner), 16, 16, kRed)), 1);
  EXPECT_EQ(Origin(list.Items(0).Icon), "pixels 16x16");
  EXPECT_EQ(fake.windows.iconPixels.at(list.Items(0).Icon).colour[0], kRed);
  EXPECT_EQ(events, std::vector<std::string>{"2@0"});
  // A picture is never replaced by a repeat.
  const IconHandle first = list.Items(0).Icon;
  Send(fake::MakeReportWithPixels(Record(nim::NIM_ADD, owner), 16, 16, kBlue));
  EXPECT_EQ(list.Items(0).Icon, first);

  // A change of icon renews the picture and destroys the old one.
  Send(fake::MakeReportWithPixels(Record(nim::NIM_MODIFY, owner, 0x5004), 32, 32, kBlue));
  EXPECT_EQ(Origin(list.Items(0).Icon), "pixels 32x32");
  EXPECT_EQ(
      std::count(fake.windows.liveIconCopies.begin(), fake.windows.liveIconCopies.end(), first), 0);

  // A new icon's add with its pixels; malformed or missing pixels: blank.
  Send(fake::MakeReportWithPixels(Record(nim::NIM_ADD, other), 20, 20, kBlue));
  const int mail = list.Items(0).Wnd == other ? 0 : 1;
  EXPECT_EQ(Origin(list.Items(mail).Icon), "pixels 20x20");
  auto broken = fake::MakeReportWithPixels(Record(nim::NIM_MODIFY, other, 0x5008), 20, 20, kRed);
  broken.pop_back();
  Send(broken);
  EXPECT_EQ(Origin(list.Items(mail).Icon), "none");
  EXPECT_EQ(refusals, 1);

  // Every picture goes with its row.
  list.Clear();
  EXPECT_TRUE(fake.windows.liveIconCopies.empty());
}

TEST_F(IconPicturesTest, AnIconWithoutAHandleIsNoRefusal) {
  fake.windows.foreignIconsRefused = true;
  Send(Record(nim::NIM_ADD, owner, 0));
  EXPECT_EQ(refusals, 0);
  EXPECT_FALSE(list.CopyRefused());
}

// The picture is what the program gives back in the owner's name: a hide
// and show from the grid re-adds the icon with it.
TEST_F(IconPicturesTest, TheOwnersIconIsPutBackWithItsPicture) {
  fake.windows.foreignIconsRefused = true;
  Send(fake::MakeReportWithPixels(Record(nim::NIM_ADD, owner), 16, 16, kRed));
  TQvOwnedTrayIcon& icon = list.Items(0);
  icon.UseThread = false;
  icon.SetHidden(true);
  icon.SetHidden(false);
  ASSERT_FALSE(fake.shell.calls.empty());
  EXPECT_EQ(fake.shell.calls.back().message, nim::NIM_ADD);
  EXPECT_EQ(fake.shell.calls.back().data.hIcon, icon.Icon);
  EXPECT_EQ(Origin(fake.shell.calls.back().data.hIcon), "pixels 16x16");
}

}  // namespace
}  // namespace corvelle
