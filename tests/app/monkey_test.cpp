// SPDX-License-Identifier: GPL-3.0-or-later
// A monkey at the window: thousands of random clicks and key presses on
// whatever visible, enabled controls are on screen, on every screen of the
// program, with the game's invariants checked as it goes. The run ends by
// hitting "終了" or "END", and the program must then end cleanly.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <random>

#include "app/program.h"
#include "state/invariants.h"
#include "view/qt_host.h"
#include "view/widgets.h"

namespace perna {
namespace {

bool IsQuit(const QAbstractButton* b) {
  return b->text() == QStringLiteral("END") || b->text() == QStringLiteral("終了");
}

struct Monkey {
  Program& p;
  std::mt19937 gen;
  long events = 0;
  long limit = 0;
  std::string broken;

  std::vector<QWidget*> Targets(bool quitOnly) {
    std::vector<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      // A modal box takes every click while it is open.
      if (QApplication::activeModalWidget() && top != QApplication::activeModalWidget()) continue;
      for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
          if (IsQuit(b) != quitOnly) continue;
          out.push_back(w);
        } else if (!quitOnly && (qobject_cast<view::CardBox*>(w) || qobject_cast<QGroupBox*>(w))) {
          out.push_back(w);
        }
      }
    }
    return out;
  }

  void Step() {
    if (p.main() && p.main()->host.quitting()) return;
    if (p.main() && broken.empty()) {
      InvariantChecker check;
      broken = check.Check(p.state(), "battle");
    }
    const bool finishing = events >= limit;
    std::vector<QWidget*> targets = Targets(finishing);
    if (targets.empty()) targets = Targets(false);
    if (targets.empty()) return;
    ++events;
    QWidget* w = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(gen)];
    if (qEnvironmentVariableIsSet("PERNA_MONKEY_TRACE")) {
      auto* b = qobject_cast<QAbstractButton*>(w);
      fprintf(stderr, "monkey %ld: %s %s in %s\n", events, w->metaObject()->className(),
              b ? b->text().toUtf8().constData() : "", w->window()->metaObject()->className());
    }
    if (!finishing && std::uniform_int_distribution<int>(0, 9)(gen) == 0) {
      const Qt::Key keys[] = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab};
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w->window();
      QTest::keyClick(target, keys[std::uniform_int_distribution<int>(0, 3)(gen)]);
      return;
    }
    const QPoint at(std::uniform_int_distribution<int>(1, std::max(1, w->width() - 2))(gen),
                    std::uniform_int_distribution<int>(1, std::max(1, w->height() - 2))(gen));
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
  }
};

class MonkeyRun : public ::testing::TestWithParam<unsigned> {};

TEST_P(MonkeyRun, RandomClicksEverywhereThenQuit) {
  QTemporaryDir saves;
  int exitCode = -1;
  long events = 0;
  std::string broken;
  {
    Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", GetParam());
    p.timeScale = 0;
    p.muted = true;
    Monkey monkey{p, std::mt19937(GetParam()), 0, 2000, {}};
    // Each step arms the next one before it clicks: a click may open a wait
    // that lasts a whole game turn, and a timer never fires inside its own slot.
    QObject context;
    bool running = true;
    std::function<void()> step = [&] {
      if (!running) return;
      QTimer::singleShot(0, &context, step);
      monkey.Step();
    };
    // Never wait for ever: a stuck program fails the test instead of hanging it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    watchdog.start(qEnvironmentVariableIntValue("PERNA_MONKEY_SECONDS") > 0
                       ? qEnvironmentVariableIntValue("PERNA_MONKEY_SECONDS") * 1000
                       : 240000);
    p.Start();
    QTimer::singleShot(0, &context, step);
    exitCode = QApplication::exec();
    running = false;
    events = monkey.events;
    broken = monkey.broken;
  }
  EXPECT_EQ(exitCode, 0) << "the program did not end by END or 終了 in time";
  EXPECT_GE(events, 2000);
  EXPECT_EQ(broken, "");
  RecordProperty("events", static_cast<int>(events));
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyRun, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace perna
