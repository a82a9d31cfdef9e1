// SPDX-License-Identifier: GPL-3.0-or-later
// What a window shows, read back from its widgets: every visible text with
// the room its widget draws it in, measured with the widget's own font, and
// whether any of it is still Japanese.
#pragma once

#include <QRect>
#include <QSet>
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace perna::test {

// Kana, kanji and the full-width forms: a text with any of them was not
// translated.
bool HasJapanese(const QString& text);

class TextCheck {
 public:
  // Every visible widget of `window` (and its title): a text wider or
  // taller than its room, or one in Japanese, is a problem, named by
  // `where` and the widget.
  void Window(const QWidget* window, const std::string& where);

  std::vector<std::string> problems;
  int textsSeen = 0;

 private:
  // `text` in `room`, set as `align` says.
  void Fits(const QWidget* w, const QString& text, QRect room, Qt::Alignment align,
            const std::string& what);
  void NotJapanese(const QWidget* w, const QString& text, const std::string& what);
  std::string where_;
};

}  // namespace perna::test
