// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/keys_help.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "screens/screens.h"
#include "view/box_window.h"
#include "view/tr.h"

namespace perna {

// Keeps the key list as one static table of untranslated text and shows it in a dialog, a table
// row for each entry. The constructor translates the text through Tr as it fills the cells, so an
// open window keeps the words it was built with. Column and row sizes are measured there and again
// at each show, and FitTable turns them into the table's minimum size. It has to follow the resize
// calls, since it only adds up what they set.
const std::vector<KeyRow>& KeyTable() {
  static const std::vector<KeyRow> kRows = {
      {N_("どの画面でも"), "F1", N_("キー操作の一覧")},
      {N_("どの画面でも"), "Ctrl+1 / 2 / 3", N_("ウィンドウの大きさ ×1 / ×2 / ×3")},
      {N_("メイン画面"), "F11", N_("全画面表示の切り替え")},
      {N_("メイン画面"), "Esc", N_("全画面表示をやめる(メニューが出ていても)")},
      {N_("メイン画面"), N_("Alt+F4 / 閉じるボタン"),
       N_("ゲームを終了するか聞く(終了 Enter / やめる Esc)")},
      {N_("タイトル"), "← ↑ → ↓", N_("ボタンを選ぶ")},
      {N_("タイトル"), "Enter / Space", N_("選んだボタンを押す")},
      {N_("キャラクター選択"), "Tab", N_("次のグループへ")},
      {N_("キャラクター選択"), "← ↑ → ↓", N_("グループの中で選ぶ")},
      {N_("キャラクター選択"), "Enter / Esc", N_("フォーカスのボタン(選択肢からはOK) / BACK")},
      {N_("メイン画面"), "Space / Enter",
       N_("書いている途中のメッセージを最後まで出す(もう一度で先へ)")},
      {N_("メイン画面"), N_("B / 右クリック"),
       N_("メッセージの履歴(メニューが出ていても。B・Escで閉じる)")},
      {N_("あなたが選ぶとき"), N_("H / ステータスを右クリック"),
       N_("つよいの助言: 選べるものと勝つ見込み(H・Esc・クリックで閉じる)")},
      {N_("ターンメニュー"), N_("1 〜 5"), N_("サイコロ・カード・セーブ・設定・終了")},
      {N_("ターンメニュー"), "↑ ↓ / Enter", N_("ボタンを選ぶ / 押す")},
      {N_("ターンメニュー"), "Tab / Space", N_("ボタンを選ぶ(一周する) / 押す")},
      {N_("戦闘コマンド"), N_("1 〜 3"), N_("攻撃・練成・カード")},
      {N_("カードを選ぶとき"), N_("1 〜 9, 0"), N_("手札の1〜10枚目")},
      {N_("カードを選ぶとき"), "← → / Enter", N_("使えるカードを選ぶ / 使う")},
      {N_("カードを選ぶとき"), "Esc", N_("やめる")},
      {N_("二択のとき"), "1 / 2", N_("左のボタン / 右のボタン")},
      {N_("二択のとき"), "← → / Enter", N_("ボタンを選ぶ / 押す")},
      {N_("二択のとき"), "Esc", N_("使わない・やめておく")},
      {N_("セーブ・ロード"), N_("1 〜 3"), N_("DATA1〜DATA3")},
      {N_("セーブ・ロード"), "↑ ↓", N_("DATAを選ぶ")},
      {N_("セーブ・ロード"), "Enter / Esc", N_("フォーカスのDATAかボタン / BACK")},
      {N_("設定"), "Esc", N_("OKと同じ")},
      {N_("ゲームの終わり"), "Enter", N_("タイトルに戻る")},
  };
  return kRows;
}

KeysHelpWindow::KeysHelpWindow(QWidget* parent) : QDialog(parent) {
  view::MakeFixedBox(this);
  setObjectName(QStringLiteral("KeysHelp"));
  setWindowTitle(Tr("キー操作"));
  setFont(GameFont(9));
  const auto& rows = KeyTable();
  table_ = new QTableWidget(static_cast<int>(rows.size()), 3, this);
  QTableWidget* table = table_;
  table->setHorizontalHeaderLabels({Tr("画面"), Tr("キー"), Tr("操作")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    // The table widget takes ownership of each item, so nothing here deletes them.
    table->setItem(r, 0, new QTableWidgetItem(Tr(rows[r].screen)));
    table->setItem(r, 1, new QTableWidgetItem(Tr(rows[r].keys)));
    table->setItem(r, 2, new QTableWidgetItem(Tr(rows[r].action)));
  }
  // Columns come first: a wrapped cell's height depends on the width its column has.
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  // With no scroll bar, a row that did not fit would be cut off without a sign, so the height from
  // FitTable has to cover every row.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FitTable();
}

void KeysHelpWindow::FitTable() {
  // The whole table at once, without scrolling.
  QTableWidget* table = table_;
  const int width = table->horizontalHeader()->length() + 2 * table->frameWidth();
  // The hidden vertical header still knows the row heights. Ten rows of 20 pixels under a 24-pixel
  // header, with a 1-pixel frame, need 24 + 200 + 2 = 226.
  const int height = table->horizontalHeader()->height() + table->verticalHeader()->length() +
                     2 * table->frameWidth();
  table->setMinimumSize(width + 24, height);
}

void KeysHelpWindow::showEvent(QShowEvent* e) {
  // Fitted again at the size the window scale gave the text.
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  FitTable();
  // As large as the whole table: a box of a fixed size (nothing to maximize).
  setMinimumSize(0, 0);
  // A fixed size from an earlier show would hold adjustSize to the old measure, so both limits are
  // lifted before it and set again after it.
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  adjustSize();
  setFixedSize(size());
  QDialog::showEvent(e);
}

}  // namespace perna
