/*
 * Feeds hand-made key and focus events straight into the filter's eventFilter and reads back its
 * table of held keys, so neither a window nor an event loop is involved. A press sets a letter's
 * entry, a real release clears it, and losing the focus clears the whole table. Each test gets a
 * fresh filter from the fixture.
 */
#include "KeyDownFilter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>

namespace {

class KeyDownFilterTest : public ::testing::Test {
 protected:
  void Send(QEvent::Type type, int key, bool autoRepeat = false) {
    // The native scan code and virtual key are passed as 0, so the filter has to work from the Qt
    // key.
    QKeyEvent event(type, key, Qt::NoModifier, 0, 0, 0, QString(), autoRepeat, 1, &keyboard);
    filter.eventFilter(&receiver, &event);
  }
  // The cast keeps the index from being negative where char is signed.
  bool Down(char letter) const { return filter.Keys()[static_cast<unsigned char>(letter)]; }
  int DownCount() const { return static_cast<int>(std::count(filter.Keys().begin(), filter.Keys().end(), true)); }

  // Without an application, Qt's default keyboard would be made for the events and never freed.
  QInputDevice keyboard{QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard};
  QObject receiver;
  TKeyDownFilter filter;
};

TEST_F(KeyDownFilterTest, LettersAreRecordedByVirtualKeyCode) {
  Send(QEvent::KeyPress, Qt::Key_Q);
  Send(QEvent::KeyPress, Qt::Key_S);
  EXPECT_TRUE(Down('Q'));
  // 0x53 is the code of the letter S, so the table's index is the upper-case letter itself.
  EXPECT_TRUE(filter.Keys()[0x53]);
  EXPECT_EQ(DownCount(), 2);
  Send(QEvent::KeyRelease, Qt::Key_Q);
  EXPECT_FALSE(Down('Q'));
  EXPECT_TRUE(Down('S'));
}

TEST_F(KeyDownFilterTest, RecordsStateNotEventCount) {
  // The same press reaches the filter once per widget on its way; one release ends it.
  Send(QEvent::KeyPress, Qt::Key_A);
  Send(QEvent::KeyPress, Qt::Key_A);
  Send(QEvent::KeyPress, Qt::Key_A);
  Send(QEvent::KeyRelease, Qt::Key_A);
  EXPECT_FALSE(Down('A'));
}

TEST_F(KeyDownFilterTest, AutoRepeatKeepsTheKeyDown) {
  Send(QEvent::KeyPress, Qt::Key_D);
  // While a key is held, Qt can report repeats as release and press pairs; taking this release as
  // real would make a held key flicker.
  Send(QEvent::KeyRelease, Qt::Key_D, /*autoRepeat=*/true);
  EXPECT_TRUE(Down('D'));
  Send(QEvent::KeyPress, Qt::Key_D, /*autoRepeat=*/true);
  Send(QEvent::KeyRelease, Qt::Key_D);
  EXPECT_FALSE(Down('D'));
}

TEST_F(KeyDownFilterTest, KeysOutsideTheLettersAreIgnored) {
  // Shift, F1 and the unknown key have Qt codes far above 0xFF, which must not be used as an
  // index; 1 and Space lie below the letters.
  for (int key : {int(Qt::Key_Shift), int(Qt::Key_F1), int(Qt::Key_1), int(Qt::Key_Space), int(Qt::Key_unknown)})
    Send(QEvent::KeyPress, key);
  EXPECT_EQ(DownCount(), 0);
}

TEST_F(KeyDownFilterTest, LosingTheFocusReleasesEveryKey) {
  const struct {
    const char* name;
    std::function<void(QObject&, TKeyDownFilter&)> send;
    bool releases;
  } cases[] = {
      {"application inactive",
       [](QObject& r, TKeyDownFilter& f) {
         QApplicationStateChangeEvent e(Qt::ApplicationInactive);
         f.eventFilter(&r, &e);
       },
       true},
      {"application active",
       [](QObject& r, TKeyDownFilter& f) {
         QApplicationStateChangeEvent e(Qt::ApplicationActive);
         f.eventFilter(&r, &e);
       },
       false},
      {"window deactivated",
       [](QObject& r, TKeyDownFilter& f) {
         QEvent e(QEvent::WindowDeactivate);
         f.eventFilter(&r, &e);
       },
       true},
  };
  for (const auto& c : cases) {
    Send(QEvent::KeyPress, Qt::Key_Z);
    Send(QEvent::KeyPress, Qt::Key_E);
    c.send(receiver, filter);
    EXPECT_EQ(DownCount(), c.releases ? 0 : 2) << c.name;
    // The case that keeps its keys leaves Z and E down, so the table is emptied before the next
    // one.
    filter.ReleaseAll();
  }
}

}  // namespace
