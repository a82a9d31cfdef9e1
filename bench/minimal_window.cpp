// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to show a window: a widget with a
// label and a button. Prints "shown <wall clock ns>" once the window has been
// painted for the first time, then quits. bench/measure.sh compares the
// game's start-up with it.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After the paint has been flushed to the window.
      QTimer::singleShot(0, [] {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        std::printf("shown %lld\n", static_cast<long long>(ns));
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget w;
  w.setWindowTitle(QStringLiteral("minimal"));
  auto* layout = new QVBoxLayout(&w);
  layout->addWidget(new QLabel(QStringLiteral("minimal window"), &w));
  layout->addWidget(new QPushButton(QStringLiteral("OK"), &w));
  w.resize(320, 240);
  FirstPaint probe;
  w.installEventFilter(&probe);
  w.show();
  return QApplication::exec();
}
