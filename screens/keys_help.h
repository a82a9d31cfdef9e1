// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of every screen, shown by F1 anywhere (the same table is in the
// README under "Keys").
#pragma once

#include <QDialog>
#include <vector>

class QTableWidget;

namespace perna {

// Japanese, marked for the catalogue; the window shows them translated.
struct KeyRow {
  const char* screen;  // where the keys work
  const char* keys;
  const char* action;
};
const std::vector<KeyRow>& KeyTable();

class KeysHelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit KeysHelpWindow(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FitTable();
  QTableWidget* table_;
};

}  // namespace perna
