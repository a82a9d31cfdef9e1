// SPDX-License-Identifier: GPL-3.0-or-later
// The stronger computer's advice at a person's decision: each option with
// its chance to win, the best one marked. H or a right-click on the status
// panel opens it; H, Esc or a click closes it. It only shows: the person
// still chooses.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

namespace perna::view {

struct AdviceRow {
  QString option;  // as the box or the buttons name it
  double chance = 0;
  bool best = false;
};

class AdviceBox : public QDialog {
  Q_OBJECT
 public:
  // `what` names the decision; with no rows, `what` is the whole text.
  AdviceBox(const QString& what, const std::vector<AdviceRow>& rows, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

}  // namespace perna::view
