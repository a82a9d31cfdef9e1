// SPDX-License-Identifier: GPL-3.0-or-later
// The messages of the running game, newest at the bottom, one row each with
// its line breaks, grouped by the turn they came in: the first message of a
// turn has a thin rule with the turn's number above it. The speakers' names
// are set in their characters' colours. B or a right-click on the message
// bar opens it; Esc or B closes it. The game waits while it is open.
#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

namespace perna::view {

class MessageHistoryWindow : public QDialog {
  Q_OBJECT
 public:
  // `messages` as the game stores them (a backslash is a line break), and
  // the turn each came in (none: no grouping).
  MessageHistoryWindow(const QStringList& messages, QWidget* parent,
                       const QList<int>& turns = {});

  QListWidget* list;

  // The item data: the turn whose rule a row carries above it (0: none).
  static constexpr int kTurnRole = Qt::UserRole + 1;
  // A message as the row shows it: escaped, line breaks kept, each name of
  // a character in that character's colour.
  static QString RowHtml(const QString& message);
  static QColor NameColour(int character);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  // Once laid out, the newest line is in view.
  void showEvent(QShowEvent* e) override;
};

}  // namespace perna::view
