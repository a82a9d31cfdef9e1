// SPDX-License-Identifier: GPL-3.0-or-later
// The messages of the running game, newest at the bottom, one row each with
// its line breaks. B or a right-click on the message bar opens it; Esc or B
// closes it. The game waits while it is open.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace perna::view {

class MessageHistoryWindow : public QDialog {
  Q_OBJECT
 public:
  // `messages` as the game stores them: a backslash is a line break.
  MessageHistoryWindow(const QStringList& messages, QWidget* parent);
  QListWidget* list;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace perna::view
