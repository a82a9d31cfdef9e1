// SPDX-License-Identifier: GPL-3.0-or-later
// The board view: where cells, the strong enemy, pieces and bubbles land on
// `main`, and the layering back -> work -> main.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace perna::view::test {
namespace {

struct Px {
  int x, y;
  QRgb want;
  const char* what;
};

class BoardView : public ViewFixture {
 protected:
  void ExpectView(std::initializer_list<Px> pixels) {
    for (const Px& p : pixels) {
      EXPECT_EQ(View(p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;
    }
  }
};

TEST_F(BoardView, CellIconsAndStrongEnemyStandAtTheirColumns) {
  // Screen 0: start, item, enemy, up, down in columns 0..4; a strong enemy
  // in column 8 and the goal in column 9. Both pieces stand on column 5.
  const uint8_t cells[10] = {CellStart, CellItem,  CellEnemy, CellStatUp, CellStatDown,
                             CellEmpty, CellEmpty, CellEmpty, CellBoss1,  CellGoal};
  for (int i = 0; i < 10; ++i) s.board[i] = cells[i];
  s.players[0].position = 5;
  s.players[1].position = 5;
  game->DrawBackground(0);

  const QRgb bg = BackColour();
  ExpectView({
      {760, 260, CellColour(0), "start sign, 80 x 80 from y 220"},
      {760, 219, bg, "above the start sign"},
      {721, 221, bg, "key pixel of the start sign"},
      {680, 200, CellColour(2), "item bag, from y 160"},
      {641, 161, bg, "key pixel of the item bag"},
      {680, 240, bg, "below the item bag"},
      {600, 200, CellColour(3), "enemy face"},
      {520, 200, CellColour(4), "up arrow"},
      {440, 239, CellColour(5), "down arrow"},
      {40, 260, CellColour(1), "goal sign over the enemy's foot"},
      {40, 190, EnemyTop(), "strong enemy, upper frame"},
      {99, 239, EnemyTop(), "strong enemy's lower right corner on y 239"},
      {90, 240, bg, "the lower frame is not drawn"},
      {50, 139, bg, "above the strong enemy"},
      {100, 200, bg, "right of the strong enemy"},
      {50, 190, bg, "key pixel of the strong enemy"},
      {120, 200, bg, "the strong enemy's own cell shows no icon"},
  });
  EXPECT_EQ(mainWindow().boardWithoutPieces.pixel(360, 100), bg) << "work holds no piece";
}

TEST_F(BoardView, PiecesStandOnTheirCellsInDrawingOrder) {
  struct Case {
    const char* what;
    int posA, posB, condB;
    std::initializer_list<Px> pixels;
  };
  const QRgb bg = BackColour();
  // A is player 0 and current; B (player 1) is drawn first.
  const Case cases[] = {
      {"same screen",
       3,
       5,
       0,
       {{499, 68, PoseColour(0, 0), "A's top left (left 760-240-22, top 220-152)"},
        {541, 219, PoseColour(0, 0), "A's bottom right"},
        {498, 100, bg, "A's transparent column"},
        {542, 100, bg, "right of A"},
        {541, 220, bg, "below A's feet"},
        {326, 3, PoseColour(1, 0), "B's top left (left 760-400-35, top 180-177)"},
        {394, 179, PoseColour(1, 0), "B's bottom right"},
        {394, 180, bg, "below B's feet"}}},
      {"other screen",
       3,
       15,
       0,
       {{499, 68, PoseColour(0, 0), "A"}, {326, 3, bg, "B is on another screen"}}},
      {"B asleep", 3, 5, CondAsleep, {{326, 3, PoseColour(1, 12), "B rests in pose 12"}}},
      {"same cell",
       3,
       3,
       0,
       {{499, 68, PoseColour(0, 0), "A in front"},
        {486, 3, PoseColour(1, 0), "B behind (left 760-240-35)"},
        {498, 100, PoseColour(1, 0), "B seen through A's transparent column"}}},
  };
  for (const Case& c : cases) {
    s.players[0].position = static_cast<int16_t>(c.posA);
    s.players[1].position = static_cast<int16_t>(c.posB);
    s.players[1].condition = static_cast<int16_t>(c.condB);
    s.currentPlayer = 0;
    game->DrawBackground(0);
    SCOPED_TRACE(c.what);
    ExpectView(c.pixels);
  }
}

TEST_F(BoardView, BubbleIsDrawnLeftOfThePieceAndErasedExactly) {
  s.players[0].position = 3;
  s.players[1].position = 4;
  game->DrawBackground(0);
  const QImage before = mainWindow().view().copy();

  host->DrawPieceOnCell(game->Pieces(), 0, PoseStanding, BubbleUrge);
  // A's piece: left 498, top 68; the bubble's right edge touches it.
  ExpectView({{421, 68, WordColour(0, 0), "bubble 1, top left"},
              {497, 93, WordColour(0, 0), "bubble 1, bottom right"},
              {420, 68, PoseColour(1, 0), "B left of the bubble"},
              {421, 94, PoseColour(1, 0), "B under the bubble's lower edge"}});
  host->DrawPieceOnCell(game->Pieces(), 0, PoseStanding, BubbleRestore);
  EXPECT_EQ(mainWindow().view(), before) << "erasing the bubble restores main";

  // Character B's bubble 8 comes from B's sheet, last frame.
  s.currentPlayer = 1;
  host->DrawPieceOnCell(game->Pieces(), 1, PoseStanding, BubbleSleepOrDelight);
  ExpectView({{760 - 320 - 35 - 77, 3, WordColour(1, 7), "B's bubble 8"}});
}

// A bubble stays inside the board view: left of its piece, or right of it
// (turned) where the left would leave the view.
TEST(BubblePlace, StaysInsideTheBoardView) {
  struct Case {
    int left, top, width;
    int x;
    bool flipped;
  };
  const Case cases[] = {
      {498, 68, 44, 421, false},  // A in the middle of the screen
      {77, 68, 44, 0, false},     // just fits at the left edge
      {76, 68, 44, 120, true},    // one pixel short: to the right
      {18, 68, 44, 62, true},     // A on the leftmost cell
      {5, 3, 70, 75, true},       // B on the leftmost cell
      {0, 3, 70, 70, true},
      {738, 68, 44, 661, false},  // the rightmost cell
  };
  for (const Case& c : cases) {
    const geometry::BubblePlace p = geometry::BubbleAt(c.left, c.top, c.width);
    EXPECT_EQ(p.at.x, c.x) << c.left;
    EXPECT_EQ(p.at.y, c.top) << c.left;
    EXPECT_EQ(p.flipped, c.flipped) << c.left;
    EXPECT_GE(p.at.x, 0) << c.left;
    EXPECT_LE(p.at.x + geometry::kBubble.w, geometry::kBoardWidth) << c.left;
    // Beside the piece, never over it.
    EXPECT_TRUE(p.at.x + geometry::kBubble.w <= c.left || p.at.x >= c.left + c.width) << c.left;
  }
}

TEST_F(BoardView, BubbleOnTheLeftmostCellIsDrawnRightOfThePiece) {
  for (int ch = 0; ch < 2; ++ch) {
    SCOPED_TRACE(ch);
    s.currentPlayer = static_cast<int16_t>(ch == 0 ? 1 - s.characterBPlayer : s.characterBPlayer);
    s.players[s.currentPlayer].position = 9;  // the screen's leftmost cell
    s.players[1 - s.currentPlayer].position = 5;
    game->DrawBackground(s.currentPlayer);
    const QImage before = mainWindow().view().copy();
    const BoardPieces board = game->Pieces();
    const PieceView& piece = board.pieces[board.current];
    host->DrawPieceOnCell(board, board.current, PoseStanding, BubbleUrge);
    const Size pose = kPoseSize[piece.character][PoseStanding];
    const int left = geometry::PieceLeft(piece.position, pose);
    const int top = geometry::PieceTop(piece.character, pose);
    // The bubble's colour right of the piece, in its body's middle row.
    EXPECT_EQ(View(left + pose.w + 38, top + 10), WordColour(piece.character, 0));
    for (int y = 0; y < 300; ++y) {
      EXPECT_NE(View(0, y), WordColour(piece.character, 0)) << "nothing of it at the edge, y " << y;
    }
    host->DrawPieceOnCell(board, board.current, PoseStanding, BubbleRestore);
    EXPECT_EQ(mainWindow().view(), before) << "erased exactly";
  }
}

TEST_F(BoardView, WalkStepRedrawsFromWork) {
  s.players[0].position = 3;
  s.players[1].position = 5;
  game->DrawBackground(0);
  host->DrawWalkStep(game->Pieces(), 70, PoseWalk2, BubbleSettingOff);  // A stands at 498, 68
  ExpectView({{429, 68, PoseColour(0, 2), "A in pose 2, moved 70 to the left"},
              {540, 150, BackColour(), "A's cell is empty again"},
              {428 - 77 + 1, 69, WordColour(0, 3), "bubble 4 beside the walking piece"},
              {326, 3, PoseColour(1, 0), "B still at its cell"}});
}

// The pieces are drawn where the call puts them, not where the state has
// them: the host draws from what the engine passes.
TEST_F(BoardView, PiecesComeFromTheCallNotTheState) {
  s.players[0].position = 40;
  s.players[1].position = 41;
  host->LoadBackground("back1");
  ScreenCells cells;
  cells.fill(CellEmpty);
  host->ComposeScreen(cells);
  BoardPieces board;
  board.pieces[0] = {3, 0, false};
  board.pieces[1] = {5, 1, true};
  board.current = 0;
  board.characterBPlayer = 1;
  host->DrawPieceOnCell(board, 1, board.StillPose(1), BubbleNone);
  host->DrawPieceOnCell(board, 0, PoseStanding, BubbleNone);
  const Size resting = kPoseSize[1][PoseResting];
  const int restingLeft = geometry::PieceLeft(5, resting);
  const int restingTop = geometry::PieceTop(1, resting);
  ExpectView({{499, 68, PoseColour(0, 0), "A on cell 3"},
              {restingLeft + 1, restingTop, PoseColour(1, PoseResting), "B resting on cell 5"}});

  host->DrawWalkStep(board, 70, PoseWalk2, BubbleNone);
  ExpectView({{429, 68, PoseColour(0, 2), "A walking from cell 3"},
              {restingLeft + 1, restingTop, PoseColour(1, PoseResting), "B still resting"}});

  board.pieces[1].position = 15;
  host->DrawWalkStep(board, 70, PoseWalk2, BubbleNone);
  ExpectView({{restingLeft + 1, restingTop, BackColour(), "B on another screen is not drawn"}});
}

TEST_F(BoardView, DiceBoxShowsTheBoardUnderItAndOneFrameAtATime) {
  s.players[0].position = 3;
  s.players[1].position = 5;
  game->DrawBackground(0);
  host->ShowMainScreen();
  host->DiceBoxOpen();
  ImageBox* box = mainWindow().diceBox;
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->geometry(), QRect(300, 60, 200, 180));
  EXPECT_EQ(box->image, mainWindow().view().copy(300, 60, 200, 180));

  host->DiceBoxFrame(true, 4, 0);  // at 123, 13
  EXPECT_EQ(box->image.pixel(124, 14), SaiColour(1, 4));
  EXPECT_EQ(box->image.pixel(199, 87), SaiColour(1, 4)) << "the 77 x 75 frame's far corner";
  EXPECT_EQ(box->image.pixel(122, 14), mainWindow().view().pixel(422, 74));
  host->DiceBoxFrame(false, 2, 1);  // at 111, 25
  EXPECT_EQ(box->image.pixel(124, 14), mainWindow().view().pixel(424, 74))
      << "the last frame is gone";
  EXPECT_EQ(box->image.pixel(112, 26), SaiColour(0, 2));
  EXPECT_EQ(box->image.pixel(176, 103), SaiColour(0, 2)) << "66 x 79 frame";
  host->DiceBoxClose();
  EXPECT_FALSE(box->isVisible());
}

TEST_F(BoardView, EventPictureLiesOverTheBoardBesideThePiece) {
  QImage pic = Solid(120, 60, Rgb(33, 44, 55));
  pic.setPixel(0, 0, kKey);
  WriteDat("ibent5", pic);
  s.players[0].position = 3;
  s.players[1].position = 5;
  game->DrawBackground(0);
  host->ShowMainScreen();

  game->ShowEventPicture(5);
  ImageBox* box = mainWindow().eventPicture;
  ASSERT_TRUE(box->isVisible());
  // Character A, other pictures: left edge of the cell (480) minus the width, y 225.
  EXPECT_EQ(box->geometry(), QRect(360, 225, 120, 60));
  EXPECT_EQ(box->image.pixel(1, 1), Rgb(33, 44, 55));
  EXPECT_EQ(box->image.pixel(0, 0), View(360, 225)) << "the board shows through the key";

  game->ShowEventPicture(-1);
  EXPECT_FALSE(box->isVisible());
  // A picture that cannot be read is not shown.
  host->ShowEventPicture(EventIcicle, 3, 0);
  EXPECT_FALSE(box->isVisible());
}

TEST_F(BoardView, FoundCardFaceCopiesTheIconWithoutKey) {
  host->ShowMainScreen();
  host->ShowFoundCard(Fire, 3, 0);  // A on cell 3
  CardBox* c = mainWindow().foundCard;
  ASSERT_TRUE(c->isVisible());
  EXPECT_EQ(c->parentWidget(), mainWindow().boardView);
  EXPECT_EQ(c->geometry(), QRect(485, 200, 70, 100));
  EXPECT_EQ(c->image.pixel(6, 6), ItemColour(Fire));
  EXPECT_EQ(c->image.pixel(64, 64), ItemColour(Fire));
  EXPECT_EQ(c->image.pixel(5, 5), kKey) << "the icon tile is copied as it is";
  EXPECT_NE(c->image.pixel(65, 65), ItemColour(Fire));
  EXPECT_EQ(c->toolTip(), QStringLiteral("練成の材料になります"));
  // The name is written in black inside the text panel.
  int dark = 0;
  for (int y = 72; y < 100; ++y) {
    for (int x = 6; x < 70; ++x) dark += qGray(c->image.pixel(x, y)) < 64;
  }
  EXPECT_GT(dark, 10);
  host->HideFoundCard();
  EXPECT_FALSE(c->isVisible());
}

TEST_F(BoardView, BattleSceneFromTheViewRecords) {
  QImage enemy1 = Solid(96, 160, Rgb(90, 90, 1));
  for (int y = 80; y < 160; ++y) {
    for (int x = 0; x < 96; ++x) enemy1.setPixel(x, y, Rgb(90, 90, 2));
  }
  WriteDat("enemy1", enemy1);
  WriteDat("effect1", Solid(120, 120, Rgb(7, 7, 7)));
  s.players[0].position = 20;
  s.players[1].position = 20;
  s.currentPlayer = 0;
  host->LoadBackground("back1");
  EXPECT_EQ(host->LoadEnemyPicture(0, 0), (Size{96, 160}));
  EXPECT_EQ(host->LoadEnemyPicture(2, 4), (Size{100, 200}));
  EXPECT_EQ(host->LoadEnemyPicture(1, 2), kEnemySize[2]) << "missing picture: the design size";
  s.enemySlots[0] = {EnemySlot{0, 20, 5, 15}, EnemySlot{-1, 0, 0, 0}, EnemySlot{4, 100, 20, 30},
                     EnemySlot{-1, 0, 0, 0}};
  s.enemyView[0] = {1, 250, 100, 0};
  s.enemyView[1] = {0, 250, 200, 0};
  s.enemyView[2] = {0, 50, 50, 0};
  s.playerView[0] = {3, 600, 29, 0};
  s.playerView[1] = {4, 690, 113, 0};
  s.board[20] = CellItem;  // cells are not part of the scene

  host->DrawBattleScene(game->Scene({2, 0}));
  const QRgb bg = BackColour();
  ExpectView({{601, 29, PoseColour(0, 3), "hero 0 in pose 3"},
              {523, 29, WordColour(0, 1), "hero 0's bubble 2"},
              {691, 113, PoseColour(1, 4), "hero 1 in pose 4"},
              {670, 120, bg, "hero 1 has no bubble"},
              {251, 101, Rgb(90, 90, 2), "enemy slot 0 in its hit frame"},
              {345, 179, Rgb(90, 90, 2), "96 x 80 frame"},
              {346, 179, bg, "right of enemy slot 0"},
              {60, 60, EnemyTop(), "enemy slot 2 at rest"},
              {260, 210, bg, "an empty slot is not drawn"},
              {680, 200, bg, "no cell icons in a battle"}});

  s.players[1].position = 21;
  host->DrawBattleScene(game->Scene({0, 0}));
  ExpectView({{691, 113, bg, "a player off the battle cell is not drawn"}});

  EXPECT_EQ(host->LoadEffectPictures(1)[0], (Size{120, 120}));
  host->DrawEffect(0, 450, 90);
  ExpectView({{450, 90, Rgb(7, 7, 7), "effect"}, {569, 209, Rgb(7, 7, 7), "effect's far corner"}});
  host->WipeRect(450, 90, 88, 152);
  ExpectView({{450, 90, bg, "wiped back to the background"}, {538, 90, Rgb(7, 7, 7), "beside"}});
}

TEST_F(BoardView, EndingIsScaledInto400x300) {
  QImage end = Solid(200, 150, Rgb(60, 0, 60));
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 100; ++x) end.setPixel(x, y, kKey);
  }
  WriteDat("end1", end);
  ScreenCells cells;
  cells.fill(CellEmpty);
  host->LoadBackground("back1");
  host->ComposeScreen(cells);
  host->ShowEnding(0);
  const QRgb bg = BackColour();
  ExpectView({{250, 10, bg, "key half"},
              {399, 299, bg, "key half, scaled"},
              {400, 0, Rgb(60, 0, 60), "picture half, scaled"},
              {599, 299, Rgb(60, 0, 60), "bottom right of the 400 x 300 area"},
              {600, 10, bg, "right of the area"}});
}

// The end of a game the computer won: the board of the goal with the
// winner on it, drawn over whatever the last battle left, and the state (what
// the game says the view shows) untouched.
TEST_F(BoardView, WinnerAtTheGoalIsDrawnOverTheLastBattle) {
  const int goal = s.TrackLength() - 1;
  s.board[goal] = CellGoal;
  for (int winner = 0; winner < 2; ++winner) {
    SCOPED_TRACE(testing::Message() << "winner " << winner);
    s.players[winner].position = static_cast<int16_t>(goal);
    s.players[1 - winner].position = static_cast<int16_t>(goal - 4 - winner);
    s.players[1].condition = CondAsleep;  // drawn resting
    s.currentPlayer = static_cast<int16_t>(1 - winner);
    s.currentBackground = "back1";
    // The last battle on the view: both heroes, one of them cheering.
    s.playerView[0] = {3, 600, 29, 2};
    s.playerView[1] = {4, 690, 113, 0};
    host->DrawBattleScene(game->Scene({0, 0}));
    const QImage battle = mainWindow().view().copy();
    const GameState before = s;
    game->ShowWinnerAtGoal(winner);
    const QImage shown = mainWindow().view().copy();
    EXPECT_TRUE(s == before) << "only the host draws";
    // The board as the game draws it on the winner's turn.
    s.currentPlayer = static_cast<int16_t>(winner);
    game->DrawBackground(winner);
    EXPECT_EQ(shown, mainWindow().view());
    EXPECT_NE(shown, battle);
    s = before;
  }
}

}  // namespace
}  // namespace perna::view::test
