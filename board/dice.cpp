// SPDX-License-Identifier: GPL-3.0-or-later
// Dice, walking and the pieces on the board view.
#include <string>

#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

// The frame a tumble leads to from frame f.
constexpr int kTumble[12] = {2, 4, 6, 5, 11, 9, 1, 3, 0, 7, 8, 6};

}  // namespace

Task<> Game::RollDice() {
  // R(n) can return n itself, so f is one of the 12 frames and t is 2 or 3 tumbles.
  int f = R(11);
  const int t = R(1) + 2;
  host.DiceBoxOpen();
  host.DiceBoxFrame(false, f, 0);
  co_await Pause(timing::kDiceFrame);
  for (int i = 0; i < t; ++i) {
    PlayEffectSound("sai");
    host.DiceBoxFrame(true, f, i);
    co_await Pause(timing::kDiceFrame);
    f = kTumble[f];
    host.DiceBoxFrame(false, f, i + 1);
    co_await Pause(timing::kDiceFrame);
  }
  // Two neighbouring frames share a face: 0 and 1 give 1, 10 and 11 give 6. From f = 0 with two
  // tumbles, kTumble leads to 2 and then 6, so the roll is 4.
  s.stepsToMove = static_cast<int16_t>(f / 2 + 1);
  ++counters.diceFaces[s.stepsToMove - 1];
  co_await ShowMessage(F("%dマス進みます", s.stepsToMove));
  host.DiceBoxClose();
}

Task<> Game::MovePiece() {
  PlayerState& c = s.players[s.currentPlayer];
  static constexpr struct {
    int stride;
    Pose pose;
  } kFrames[4] = {{30, PoseWalk1}, {40, PoseStanding}, {70, PoseWalk2}, {80, PoseStanding}};
  const bool presents = host.Presents();
  // n counts down a copy; s.stepsToMove keeps the rolled number.
  for (int n = s.stepsToMove; n >= 1; --n) {
    co_await ShowMessage(F("あと%dマス", n), 1);
    PlayEffectSound(c.character == 0 ? std::string_view("run") : std::string_view("a_run"));
    // A positive result stands for all four frames: one pause replaces them and no walk step is
    // drawn.
    const int walk = FramesAsOnePause(4, timing::kWalkFrame);
    if (walk > 0) {
      co_await FramesPause(walk);
    } else {
      for (const auto& fr : kFrames) {
        if (presents) {
          host.DrawWalkStep(Pieces(), fr.stride, fr.pose, BubbleNone);
          host.RefreshBoard();
        }
        co_await Pause(timing::kWalkFrame);
      }
    }
    // Moved only after the frames, so Pieces() still reports the cell being left while the walk is
    // drawn.
    c.position = Saturate16(c.position + 1);
    // Past the goal reads as the goal: a piece put there stops at once.
    const int v = s.CellAt(c.position);
    // The steps left over are dropped at the goal or at a code above CellStatDown. CellEmpty is
    // excepted by name, so it is walked over whatever its code.
    if (v == CellGoal || (v != CellEmpty && v > CellStatDown)) break;
    if (geometry::IsFirstCellOfScreen(c.position)) DrawBackground(s.currentPlayer);
  }
}

void Game::RedrawPieces(Pose pose, Bubble bubble) { DrawPieces(true, pose, bubble); }

void Game::RedrawPieces() { DrawPieces(false, PoseStanding, BubbleNone); }

BoardPieces Game::Pieces() const {
  BoardPieces board;
  for (int p = 0; p < 2; ++p) {
    const PlayerState& player = s.players[p];
    board.pieces[p] = {player.position, player.character == 0 ? 0 : 1,
                       player.condition == CondAsleep};
  }
  board.current = s.currentPlayer;
  board.characterBPlayer = s.characterBPlayer;
  return board;
}

// With posed false, pose and bubble are ignored and each shown piece gets its still pose; with
// posed true, only the current piece takes them.
void Game::DrawPieces(bool posed, Pose pose, Bubble bubble) {
  if (!host.Presents()) return;
  const BoardPieces board = Pieces();
  for (int p : board.DrawingOrder()) {
    if (!board.Shown(p)) continue;
    Pose pp = board.StillPose(p);
    Bubble pb = BubbleNone;
    if (p == board.current && posed) {
      pp = pose;
      pb = bubble;
    }
    host.DrawPieceOnCell(board, p, pp, pb);
  }
}

void Game::DrawBackground(int player) {
  const int pos = s.players[player].position;
  const std::string_view name = BackgroundFor(pos);
  // The picture is loaded only when the name changes. This comes before the Presents() test, so
  // s.currentBackground is kept up even on a host that shows nothing.
  if (s.currentBackground != name) {
    host.LoadBackground(name);
    s.currentBackground = name;
  }
  // The screen's cells are only drawn.
  if (!host.Presents()) return;
  const int first = geometry::FirstCellOfScreen(geometry::ScreenOf(pos));
  for (int i = 0; i < geometry::kCellsPerScreen; ++i) s.screenCells[i] = s.CellAt(first + i);
  host.ComposeScreen(s.screenCells);
  RedrawPieces();
  host.RefreshBoard();
}

void Game::ShowWinnerAtGoal(int player) {
  if (!host.Presents()) return;
  const int pos = s.players[player].position;
  const int first = geometry::FirstCellOfScreen(geometry::ScreenOf(pos));
  ScreenCells cells{};
  for (int i = 0; i < geometry::kCellsPerScreen; ++i) cells[i] = s.CellAt(first + i);
  // Pieces() returns a copy, and the cells are local too, so naming the winner as current leaves
  // s.currentPlayer and s.screenCells as they were.
  BoardPieces board = Pieces();
  board.current = player;
  host.ShowWinnerOnBoard(BackgroundFor(pos), cells, board);
}

}  // namespace perna
