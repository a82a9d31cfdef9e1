// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/keys_help.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "screens/screens.h"
#include "view/box_window.h"

namespace perna {

const std::vector<KeyRow>& KeyTable() {
  static const std::vector<KeyRow> kRows = {
      {"どの画面でも", "F1", "キー操作の一覧"},
      {"どの画面でも", "Ctrl+1 / 2 / 3", "ウィンドウの大きさ ×1 / ×2 / ×3"},
      {"メイン画面", "F11", "全画面表示の切り替え"},
      {"メイン画面", "Esc", "全画面表示をやめる(メニューが出ていても)"},
      {"メイン画面", "Alt+F4 / 閉じるボタン", "ゲームを終了するか聞く(終了 Enter / やめる Esc)"},
      {"タイトル", "← ↑ → ↓", "ボタンを選ぶ"},
      {"タイトル", "Enter / Space", "選んだボタンを押す"},
      {"キャラクター選択", "Tab", "次のグループへ"},
      {"キャラクター選択", "← ↑ → ↓", "グループの中で選ぶ"},
      {"キャラクター選択", "Enter / Esc", "フォーカスのボタン(選択肢からはOK) / BACK"},
      {"メイン画面", "Space / Enter", "書いている途中のメッセージを最後まで出す(もう一度で先へ)"},
      {"メイン画面", "B / 右クリック", "メッセージの履歴(メニューが出ていても。B・Escで閉じる)"},
      {"あなたが選ぶとき", "H / ステータスを右クリック",
       "つよいの助言: 選べるものと勝つ見込み(H・Esc・クリックで閉じる)"},
      {"ターンメニュー", "1 〜 5", "サイコロ・カード・セーブ・設定・終了"},
      {"ターンメニュー", "↑ ↓ / Enter", "ボタンを選ぶ / 押す"},
      {"ターンメニュー", "Tab / Space", "ボタンを選ぶ(一周する) / 押す"},
      {"戦闘コマンド", "1 〜 3", "攻撃・練成・カード"},
      {"カードを選ぶとき", "1 〜 9, 0", "手札の1〜10枚目"},
      {"カードを選ぶとき", "← → / Enter", "使えるカードを選ぶ / 使う"},
      {"カードを選ぶとき", "Esc", "やめる"},
      {"二択のとき", "1 / 2", "左のボタン / 右のボタン"},
      {"二択のとき", "← → / Enter", "ボタンを選ぶ / 押す"},
      {"二択のとき", "Esc", "使わない・やめておく"},
      {"セーブ・ロード", "1 〜 3", "DATA1〜DATA3"},
      {"セーブ・ロード", "↑ ↓", "DATAを選ぶ"},
      {"セーブ・ロード", "Enter / Esc", "フォーカスのDATAかボタン / BACK"},
      {"設定", "Esc", "OKと同じ"},
      {"ゲームの終わり", "Enter", "タイトルに戻る"},
  };
  return kRows;
}

KeysHelpWindow::KeysHelpWindow(QWidget* parent) : QDialog(parent) {
  view::MakeFixedBox(this);
  setObjectName(QStringLiteral("KeysHelp"));
  setWindowTitle(QStringLiteral("キー操作"));
  setFont(GameFont(9));
  const auto& rows = KeyTable();
  table_ = new QTableWidget(static_cast<int>(rows.size()), 3, this);
  QTableWidget* table = table_;
  table->setHorizontalHeaderLabels(
      {QStringLiteral("画面"), QStringLiteral("キー"), QStringLiteral("操作")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(rows[r].screen)));
    table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(rows[r].keys)));
    table->setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(rows[r].action)));
  }
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FitTable();
}

void KeysHelpWindow::FitTable() {
  // The whole table at once, without scrolling.
  QTableWidget* table = table_;
  const int width = table->horizontalHeader()->length() + 2 * table->frameWidth();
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
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  adjustSize();
  setFixedSize(size());
  QDialog::showEvent(e);
}

}  // namespace perna
