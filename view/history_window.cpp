// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/history_window.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <utility>
#include <vector>

#include "view/fonts.h"
#include "view/message_layout.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna::view {
namespace {

// The rule with the turn's number above a turn's first row: its caption
// four fifths of the rows' face.
QFont RuleFont(QFont f) {
  if (f.pixelSize() > 0) {
    f.setPixelSize(f.pixelSize() * 4 / 5);
  } else {
    f.setPointSizeF(f.pointSizeF() * 0.8);
  }
  return f;
}

int RuleHeight(const QFont& f, int scale) { return QFontMetrics(f).height() + 6 * scale; }

// The window scale sets the rows' face n times as large; the room around
// the text grows with it.
int ScaleOfRow(const QStyleOptionViewItem& o) { return o.widget ? ScaleOf(o.widget) : 1; }

class HistoryRow : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    p->save();
    p->fillRect(o.rect,
                o.backgroundBrush.style() != Qt::NoBrush ? o.backgroundBrush : o.palette.base());
    QRect text = o.rect;
    const int n = ScaleOfRow(o);
    if (const int turn = index.data(MessageHistoryWindow::kTurnRole).toInt(); turn > 0) {
      const QFont small = RuleFont(o.font);
      const int h = RuleHeight(small, n);
      const QRect rule(o.rect.left(), o.rect.top(), o.rect.width(), h);
      p->fillRect(rule, o.palette.window());
      p->setFont(small);
      p->setPen(o.palette.color(QPalette::PlaceholderText));
      const QString caption = Shown(F("%dターン目", turn));
      const int captionWidth = QFontMetrics(small).horizontalAdvance(caption);
      p->drawText(rule.adjusted(6 * n, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
      const int y = rule.center().y();
      p->fillRect(QRect(QPoint(rule.left() + captionWidth + 12 * n, y),
                        QPoint(rule.right() - 6 * n, y + n - 1)),
                  o.palette.color(QPalette::Mid));
      text.setTop(text.top() + h);
    }
    QTextDocument doc;
    doc.setDefaultFont(o.font);
    doc.setDocumentMargin(3 * n);
    doc.setTextWidth(text.width());
    doc.setHtml(MessageHistoryWindow::RowHtml(index.data(Qt::DisplayRole).toString()));
    p->translate(text.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, o.palette.color(QPalette::Text));
    doc.documentLayout()->draw(p, context);
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const int n = ScaleOfRow(o);
    QTextDocument doc;
    doc.setDefaultFont(o.font);
    doc.setDocumentMargin(3 * n);
    const auto* view = qobject_cast<const QAbstractItemView*>(o.widget);
    const int width = view ? view->viewport()->width() : 560;
    doc.setTextWidth(width);
    doc.setHtml(MessageHistoryWindow::RowHtml(index.data(Qt::DisplayRole).toString()));
    int h = static_cast<int>(std::ceil(doc.size().height()));
    if (index.data(MessageHistoryWindow::kTurnRole).toInt() > 0)
      h += RuleHeight(RuleFont(o.font), n);
    return {width, h};
  }
};

}  // namespace

// Any number other than 0 gets the second colour.
QColor MessageHistoryWindow::NameColour(int character) {
  return character == 0 ? QColor(0xb0, 0x3a, 0x2e) : QColor(0x1f, 0x6f, 0xb2);
}

QString MessageHistoryWindow::RowHtml(const QString& message) {
  // The long names first, so "ヴォルカス" is one name and not "ヴォル" + "カス".
  struct Name {
    QString text;
    int character;
  };
  static constexpr std::pair<const char*, int> kNames[] = {
      {N_("ヴォルカス"), 0}, {N_("ミトリアス"), 1}, {N_("ヴォル"), 0}, {N_("ミト"), 1}};
  std::vector<Name> names;
  for (const auto& [ja, character] : kNames) names.push_back({QString::fromUtf8(ja), character});
  // The names as the catalogue shows them, each a whole word.
  for (const auto& [ja, character] : kNames) {
    const QString shown = Tr(ja);
    if (shown != QString::fromUtf8(ja)) names.push_back({shown, character});
  }
  // A name in letters is a name only as a word of its own ("Vol", not the
  // start of "Volcano").
  const auto standsAlone = [&message](qsizetype at, const QString& name) {
    if (name.front().unicode() >= 0x80) return true;
    const qsizetype end = at + name.size();
    return (at == 0 || !message[at - 1].isLetterOrNumber()) &&
           (end >= message.size() || !message[end].isLetterOrNumber());
  };
  QString html;
  for (qsizetype i = 0; i < message.size();) {
    bool named = false;
    for (const Name& n : names) {
      if (message.mid(i, n.text.size()) != n.text || !standsAlone(i, n.text)) continue;
      html += QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>")
                  .arg(NameColour(n.character).name(), n.text);
      i += n.text.size();
      named = true;
      break;
    }
    if (named) continue;
    const QChar c = message[i++];
    if (c == QLatin1Char('\n') || c == QLatin1Char('\\')) {
      html += QStringLiteral("<br>");
    } else {
      html += QString(c).toHtmlEscaped();
    }
  }
  return html;
}

MessageHistoryWindow::MessageHistoryWindow(const QStringList& messages, QWidget* parent,
                                           const QList<int>& turns)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("MessageHistory"));
  setWindowTitle(Tr("メッセージの履歴"));
  resize(600, 320);
  list = new QListWidget(this);
  // Japanese in the message bar's even cells; a translation in its
  // proportional face, as the bar sets it.
  list->setFont(text::Translating() ? ProportionalMessageFont() : SurfaceFont(kGothic, 12));
  list->setAlternatingRowColors(true);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setWordWrap(true);
  list->setItemDelegate(new HistoryRow(list));
  int lastTurn = 0;
  for (int i = 0; i < messages.size(); ++i) {
    QString m = messages[i];
    auto* item = new QListWidgetItem(m.replace(QLatin1Char('\\'), QLatin1Char('\n')), list);
    const int turn = i < turns.size() ? turns[i] : 0;
    if (turn > 0 && turn != lastTurn) item->setData(kTurnRole, turn);
    lastTurn = turn;
  }
  // The list keeps the focus so the arrow and page keys scroll it; B and
  // Esc are taken before its type-ahead search sees them.
  list->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list);
  list->scrollToBottom();
  list->setFocus();
}

void MessageHistoryWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The rows' heights are known only once the list has its width.
  list->scrollToBottom();
  // Runs once control returns to the event loop, when pending layout work may have changed the
  // heights. With the list as context, the call is dropped if the list is destroyed first.
  QTimer::singleShot(0, list, [l = list] { l->scrollToBottom(); });
}

bool MessageHistoryWindow::eventFilter(QObject* o, QEvent* e) {
  const auto isCloseKey = [](int key) { return key == Qt::Key_B || key == Qt::Key_Escape; };
  if (o == list && e->type() == QEvent::KeyPress && isCloseKey(static_cast<QKeyEvent*>(e)->key())) {
    // Returning true afterwards keeps the key from the list. Other keys go on to it as usual.
    reject();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace perna::view
