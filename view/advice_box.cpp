// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/advice_box.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "view/box_window.h"
#include "view/fonts.h"
#include "view/tr.h"

namespace perna::view {

// Lays out a dialog once, in its constructor, from a heading and a list of rows; the labels then
// hold all it shows, and the rows are not kept. The key and mouse handlers close it through
// reject().
AdviceBox::AdviceBox(const QString& what, const std::vector<AdviceRow>& rows, QWidget* parent)
    : QDialog(parent) {
  MakeFixedBox(this);
  setObjectName(QStringLiteral("AdviceBox"));
  setWindowTitle(Tr("つよいの助言"));
  const QFont font = SurfaceFont(kGothic, 12);
  const QFont bold = SurfaceFont(kGothic, 12, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(8);
  auto* heading = new QLabel(what, this);
  heading->setObjectName(QStringLiteral("adviceHeading"));
  // Without rows the heading is the whole message, so it is plain and may wrap; above a table it
  // is bold and unwrapped.
  heading->setFont(rows.empty() ? font : bold);
  heading->setWordWrap(rows.empty());
  layout->addWidget(heading);
  if (!rows.empty()) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const AdviceRow& r = rows[static_cast<size_t>(i)];
      auto* mark = new QLabel(r.best ? QStringLiteral("★") : QString(), this);
      auto* option = new QLabel(r.option, this);
      // Rounded to a whole percent, halves upward: a chance of 0.625 gives 62.5 and shows as 63%.
      auto* chance = new QLabel(
          QStringLiteral("%1%").arg(static_cast<int>(std::lround(r.chance * 100))), this);
      option->setObjectName(QStringLiteral("adviceOption%1").arg(i));
      chance->setObjectName(QStringLiteral("adviceChance%1").arg(i));
      chance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      for (QLabel* l : {mark, option, chance}) l->setFont(r.best ? bold : font);
      grid->addWidget(mark, i, 0);
      grid->addWidget(option, i, 1);
      grid->addWidget(chance, i, 2);
    }
    // Only the option column takes spare width, which keeps the chances at the right edge.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* note = new QLabel(Tr("勝つ見込み（つよいが先を読んで見積もったもの）"), this);
    note->setFont(SurfaceFont(kGothic, 9));
    layout->addWidget(note);
  }
  // Holds the dialog at its layout's size hint; MakeFixedBox counts on a fixed size to rule out
  // maximizing.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AdviceBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_H || e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// A press on a text label lands here too, since QLabel passes it on to its parent.
void AdviceBox::mousePressEvent(QMouseEvent* /*e*/) { reject(); }

}  // namespace perna::view
