// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/history_window.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "view/fonts.h"

namespace perna::view {

MessageHistoryWindow::MessageHistoryWindow(const QStringList& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MessageHistory"));
  setWindowTitle(QStringLiteral("メッセージの履歴"));
  resize(600, 320);
  list = new QListWidget(this);
  list->setFont(SurfaceFont(kGothic, 12));
  list->setAlternatingRowColors(true);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setWordWrap(true);
  for (QString m : messages) list->addItem(m.replace(QLatin1Char('\\'), QLatin1Char('\n')));
  // The list keeps the focus so the arrow and page keys scroll it; B and
  // Esc are taken before its type-ahead search sees them.
  list->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  list->scrollToBottom();
  list->setFocus();
}

bool MessageHistoryWindow::eventFilter(QObject* o, QEvent* e) {
  const auto isCloseKey = [](int key) { return key == Qt::Key_B || key == Qt::Key_Escape; };
  if (o == list && e->type() == QEvent::KeyPress && isCloseKey(static_cast<QKeyEvent*>(e)->key())) {
    reject();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace perna::view
