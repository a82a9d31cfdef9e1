// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/qt_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "cards/catalogue.h"
#include "state/geometry.h"
#include "view/blit.h"
#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/message_layout.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna::view {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Number(int v) { return QString::number(v); }

// How much of a card the hand row shows: the next card starts 56 pixels on.
constexpr int kCardShownWidth = 56;

}  // namespace

QString DefaultDataDir() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/dat/");
}

QtHost::QtHost(QString dataDir)
    : window_(std::make_unique<MainWindow>()), sheets_(Sheets::Load()), dat_(QString()) {
  InstallFontSubstitutions();
  SetDataDir(dataDir.isEmpty() ? DefaultDataDir() : dataDir);
  messageFont_ = SurfaceFont(kGothic, 12);
  proportionalFont_ = ProportionalMessageFont();
  cardFont_ = SurfaceFont(kPGothic, 11.25, true);

  for (int i = 0; i < kTimerCount; ++i) {
    auto* t = new QTimer(this);
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    const auto which = static_cast<Timer>(i);
    connect(t, &QTimer::timeout, this, [this, which] {
      // A sleep of the game holds timer ticks back until it ends.
      if (holdTimers_ > 0) {
        held_[static_cast<int>(which)] = true;
        return;
      }
      if (game_) DispatchTask(game_->OnTimer(which));
    });
    timers_[i] = t;
  }

  MainWindow& f = *window_;
  for (int i = 0; i < kHandSize; ++i) {
    connect(f.handRow[i], &CardBox::clicked, this,
            [this](int n) { DispatchAnswer([this, n] { game_->OnCardClicked(n); }); });
    connect(f.handRow[i], &CardBox::hovered, this, [this](int n) {
      if (game_ && !quitting_ && game_->CardRaisedOnHover(n)) window_->handRow[n]->raise();
    });
  }
  connect(f.cancelCardButton, &QPushButton::clicked, this,
          [this] { DispatchAnswer([this] { game_->OnCardChoiceCancelled(); }); });
  for (int i = 0; i < 2; ++i) {
    connect(f.answerButtons[i], &QPushButton::clicked, this,
            [this, i] { DispatchAnswer([this, i] { game_->OnAnswerChosen(i); }); });
  }
  connect(f.backToTitleButton, &QPushButton::clicked, this,
          [this] { DispatchInput([this] { game_->OnBackToTitle(); }); });

  // The keys go to the main window itself (its buttons take no focus) and
  // through the same handlers as clicks. Not by a click: a click beside a
  // box that asks must leave the keys with the box.
  f.setFocusPolicy(Qt::TabFocus);
  f.installEventFilter(this);
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  now = [started] { return started->elapsed(); };
  f.messageBar->installEventFilter(this);
  f.statusPanel->installEventFilter(this);
}

QtHost::~QtHost() {
  DropEntries();
  for (QTimer* t : timers_) t->stop();
  // The window's children send events while it is taken apart; none may
  // reach eventFilter, which reads the window.
  window_->messageBar->removeEventFilter(this);
  window_->removeEventFilter(this);
}

void QtHost::Detach() {
  DropEntries();
  for (QTimer* t : timers_) t->stop();
  game_ = nullptr;
}

void QtHost::SetDataDir(QString dir) {
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  dat_.SetDir(dir);
}

void QtHost::StartGame() {
  if (game_) DispatchTask(game_->GameStart());
}

// ---------------------------------------------------------------- dispatch

void QtHost::Dispatch(const std::function<void()>& handler) {
  if (quitting_ || !game_) return;
  if (running_ > 0) {
    // Never inside the engine's own code: after it, from the event loop.
    QTimer::singleShot(0, this, [this, handler] { Dispatch(handler); });
    return;
  }
  ++running_;
  handler();
  --running_;
  Settle();
  if (onDispatched) onDispatched();
}

void QtHost::DispatchInput(const std::function<void()>& handler) {
  if (!entries_.empty() && entries_.back().wait && entries_.back().wait->kind == WaitFor::Sleep) {
    heldInput_.push_back(handler);
    return;
  }
  Dispatch(handler);
}

void QtHost::DispatchAnswer(const std::function<void()>& handler) {
  // Asked when it runs: a click held meanwhile may come after the decision
  // has passed to the other person.
  DispatchInput([this, handler] {
    if (!personMayAnswer || personMayAnswer()) handler();
  });
}

void QtHost::DispatchTask(Task<> task, std::function<void()> ended) {
  if (quitting_ || !game_) return;
  if (running_ > 0) {
    auto held = std::make_shared<Task<>>(std::move(task));
    QTimer::singleShot(0, this, [this, held, ended] { DispatchTask(std::move(*held), ended); });
    return;
  }
  entries_.push_back(Entry{std::move(task), {}, nullptr, std::move(ended)});
  ++running_;
  entries_.back().task.Start();
  --running_;
  Settle();
  if (onDispatched) onDispatched();
}

void QtHost::Suspended(std::coroutine_handle<> h) {
  // The frames of the entry that runs (the last) stop here.
  Entry& e = entries_.back();
  e.at = h;
  e.wait = std::move(nextWait_);
}

Waiting QtHost::Await(std::unique_ptr<WaitFor> w) {
  if (quitting_) return Waiting{this};  // never resumed: the entries go
  if (Over(*w)) return {};
  nextWait_ = std::move(w);
  return Waiting{this};
}

bool QtHost::Over(const WaitFor& w) const {
  switch (w.kind) {
    case WaitFor::Time:
    case WaitFor::Sleep:
      return w.over;
    case WaitFor::Steps:
      return w.over || *w.stop == 1 || w.stepsLeft <= 0;
    case WaitFor::Until:
    case WaitFor::Box:
      return w.done();
  }
  return true;
}

void QtHost::Settle() {
  while (!entries_.empty() && running_ == 0) {
    if (quitting_) {
      AfterQuit();
      return;
    }
    Entry& top = entries_.back();
    if (top.task.Done()) {
      Task<> done = std::move(top.task);
      const std::function<void()> ended = std::move(top.ended);
      entries_.pop_back();
      try {
        done.Result();
      } catch (const std::exception& ex) {
        qFatal("perna: %s", ex.what());
      }
      if (ended) ended();
      continue;
    }
    if (!top.wait || !Over(*top.wait)) return;
    const std::coroutine_handle<> at = top.at;
    EndWait(top);
    ++running_;
    at.resume();
    --running_;
  }
  if (quitting_) AfterQuit();
}

void QtHost::EndWait(Entry& e) {
  std::unique_ptr<WaitFor> w = std::move(e.wait);
  e.at = {};
  if (!w) return;
  if (w->kind == WaitFor::Sleep && !w->over) EndSleep();
  if (w->box) {
    if (openBox_ == w->box.get()) {
      openBox_ = nullptr;
      openBoxKind_ = Box::None;
      openBoxState_ = nullptr;
    }
    w->box->Close();
    // Its click may be what is running.
    w->box.release()->deleteLater();
  }
}

QtHost::WaitFor* QtHost::StartClock(std::unique_ptr<WaitFor>& w, int ms, bool repeat) {
  WaitFor* raw = w.get();
  auto* clock = new QTimer(this);
  clock->setTimerType(Qt::PreciseTimer);
  clock->setSingleShot(!repeat);
  connect(clock, &QTimer::timeout, this, [this, raw] { OnClock(raw); });
  clock->start(ms);
  raw->clock = clock;
  return raw;
}

void QtHost::OnClock(WaitFor* w) {
  if (w->kind == WaitFor::Steps) {
    // The reading pause ends at the first step after a click.
    if (*w->stop == 1 || --w->stepsLeft <= 0) {
      w->over = true;
      w->clock->stop();
    }
  } else {
    w->over = true;
    if (w->kind == WaitFor::Sleep) {
      w->clock->stop();
      EndSleep();
    }
  }
  Settle();
  if (onDispatched) onDispatched();
}

void QtHost::EndSleep() {
  --holdTimers_;
  ReleaseHeldTicks();
  ReleaseHeldInput();
}

void QtHost::DropEntries() {
  nextWait_.reset();
  while (!entries_.empty()) {
    Entry e = std::move(entries_.back());
    entries_.pop_back();
    EndWait(e);
    // Destroying the task destroys its suspended frames.
    e.task.Reset();
  }
  openBox_ = nullptr;
  openBoxKind_ = Box::None;
  openBoxState_ = nullptr;
}

void QtHost::AfterQuit() {
  if (running_ > 0) return;
  DropEntries();
  if (leaving_) {
    leaving_ = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onReturnToTitle) onReturnToTitle();
        },
        Qt::QueuedConnection);
  }
}

int QtHost::Scaled(int ms) const {
  if (ms <= 0 || timeScale_ <= 0) return 0;
  return static_cast<int>(std::lround(ms * timeScale_));
}

// ------------------------------------------------------- keys and history

bool QtHost::eventFilter(QObject* o, QEvent* e) {
  // Only presses are looked at: the rest come also while the window's
  // children are being destroyed, when the window is no longer whole.
  if (e->type() == QEvent::MouseButtonPress) {
    const auto button = static_cast<QMouseEvent*>(e)->button();
    if (o == window_->messageBar && button == Qt::LeftButton) {
      Hurry();
      return true;
    }
    if (openBox_ && o == openBox_->shield() && button == Qt::RightButton) {
      const QPoint at = window_->messageBar->mapFromGlobal(
          static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
      if (window_->messageBar->rect().contains(at)) {
        OpenHistory(openBox_);
        return true;
      }
    }
    if (o == window_->messageBar && button == Qt::RightButton) {
      OpenHistory(window_.get());
      return true;
    }
    if (o == window_->statusPanel && button == Qt::RightButton) {
      AskAdvice(window_.get());
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (o == window_.get() && (k->modifiers() & ~Qt::KeypadModifier) == 0)
      return MainWindowKey(k->key());
    const bool pressKey = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                          k->key() == Qt::Key_Space;
    const bool inBox = openBox_ && (o == openBox_ || o->parent() == openBox_);
    // The key that hurried a message, pressed again or held, does not also
    // press the box that its message led to.
    if (inBox && pressKey && (k->isAutoRepeat() || JustHurried())) return true;
    // A box passes on the keys it does not use.
    if (o == openBox_ && k->key() == Qt::Key_B) {
      OpenHistory(openBox_);
      return true;
    }
    if (o == openBox_ && k->key() == Qt::Key_H) {
      AskAdvice(openBox_);
      return true;
    }
  }
  return QObject::eventFilter(o, e);
}

bool QtHost::MainWindowKey(int key) {
  MainWindow& f = *window_;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (f.backToTitleButton->isVisible()) {
        f.backToTitleButton->click();
        return true;
      }
      // Enter presses the marked answer or card once the game waits for one.
      if (WaitsFor(Wait::Question) && f.answerButtons[0]->isVisible()) {
        QPushButton* b = f.answerButtons[std::max(markedAnswer_, 0)];
        if (!JustHurried() && b->isEnabled()) b->click();
        return true;
      }
      if (WaitsFor(Wait::CardChoice) && markedCard_ >= 0) {
        if (!JustHurried()) f.handRow[markedCard_]->Click();
        return true;
      }
      Hurry();
      return true;
    case Qt::Key_Space:
      Hurry();
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      MoveMark(key == Qt::Key_Right);
      return true;
    case Qt::Key_B:
      OpenHistory(window_.get());
      return true;
    case Qt::Key_H:
      AskAdvice(window_.get());
      return true;
    case Qt::Key_Escape:
      if (f.cancelCardButton->isVisible() && f.cancelCardButton->isEnabled()) {
        f.cancelCardButton->click();
        return true;
      }
      // A question whose second answer is a no: Escape says it.
      if (f.answerButtons[1]->isVisible() && f.answerButtons[1]->isEnabled() && secondAnswerIsNo_) {
        f.answerButtons[1]->click();
        return true;
      }
      return false;  // the window's own: leaving full screen
    default:
      break;
  }
  if (key < Qt::Key_0 || key > Qt::Key_9) return false;
  const int digit = key - Qt::Key_0;
  if (f.answerButtons[0]->isVisible()) {
    // A question: 1 the left answer, 2 the right.
    if (digit == 1 || digit == 2) {
      QPushButton* b = f.answerButtons[digit - 1];
      if (b->isEnabled()) b->click();
    }
    return true;
  }
  // Hand slots 1..10 on 1..9 and 0; the engine ignores a card it cannot take.
  f.handRow[digit == 0 ? 9 : digit - 1]->Click();
  return true;
}

void QtHost::Hurry() {
  lastHurry_ = now();
  DispatchInput([this] { game_->OnMessageBarClicked(); });
}

bool QtHost::JustHurried() const {
  return lastHurry_ && now() - *lastHurry_ < kHurryGuardMs;
}

bool QtHost::WaitsFor(Wait what) const {
  return !entries_.empty() && entries_.back().wait &&
         entries_.back().wait->kind == WaitFor::Until && entries_.back().wait->what == what;
}

bool QtHost::CardUsable(int n) const {
  const CardBox* card = window_->handRow[n];
  return game_ && card->isVisible() && card->isEnabled() && game_->CardRaisedOnHover(n);
}

void QtHost::MarkCard(int n) {
  if (markedCard_ >= 0) window_->handRow[markedCard_]->SetMarked(false);
  markedCard_ = n;
  if (n < 0) return;
  window_->handRow[n]->SetMarked(true);
  window_->handRow[n]->raise();
}

void QtHost::MarkAnswer(int n) {
  markedAnswer_ = n;
  for (int i = 0; i < 2; ++i) {
    MarkAsFocused(window_->answerButtons[i], i == n);
  }
}

void QtHost::MoveMark(bool right) {
  MainWindow& f = *window_;
  if (f.answerButtons[0]->isVisible()) {
    // The answers lie left to right; a disabled one cannot be marked.
    const int to = right ? 1 : 0;
    if (f.answerButtons[to]->isEnabled()) MarkAnswer(to);
    return;
  }
  if (markedCard_ < 0) return;
  // Between the usable cards, stopping at the ends.
  for (int n = markedCard_ + (right ? 1 : -1); n >= 0 && n < kHandSize; n += right ? 1 : -1) {
    if (CardUsable(n)) {
      MarkCard(n);
      return;
    }
  }
}

void QtHost::MarkFirstUsableCard() {
  for (int n = 0; n < kHandSize; ++n) {
    if (CardUsable(n)) {
      MarkCard(n);
      return;
    }
  }
  MarkCard(-1);
}

void QtHost::OpenHistory(QWidget* over) {
  if (historyWindow_ || quitting_) return;
  auto* window = new MessageHistoryWindow(history_, over, historyTurns_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  historyWindow_ = window;
  // The game stands still while the person reads: its timers are held.
  HoldTimers(true);
  connect(window, &QDialog::finished, this, [this] { HoldTimers(false); });
  window->open();
}

void QtHost::AskAdvice(QWidget* over) {
  if (quitting_ || historyWindow_ || !onAdviceAsked) return;
  onAdviceAsked(over);
}

// -------------------------------------------------------------------- time

Waiting QtHost::Pause(int ms) {
  // Without delays the game runs on to its next decision or timer.
  if (timeScale_ <= 0 || quitting_) return NothingToWaitFor();
  auto w = std::make_unique<WaitFor>();
  w->kind = WaitFor::Time;
  // A pause of 0 ms still lets the events that came run first.
  StartClock(w, Scaled(ms), false);
  return Await(std::move(w));
}

Waiting QtHost::PumpEvents() { return Pause(0); }

Waiting QtHost::PauseSteps(int steps, int ms, const int16_t& stop) {
  if (timeScale_ <= 0 || quitting_ || steps <= 0 || stop == 1) return NothingToWaitFor();
  auto w = std::make_unique<WaitFor>();
  w->kind = WaitFor::Steps;
  w->stepsLeft = steps;
  w->stop = &stop;
  StartClock(w, Scaled(ms), true);
  return Await(std::move(w));
}

Waiting QtHost::SleepNoEvents(int ms) {
  const int real = Scaled(ms);
  if (real <= 0 || quitting_) return NothingToWaitFor();
  auto w = std::make_unique<WaitFor>();
  w->kind = WaitFor::Sleep;
  // The game's logic stands still, but the window keeps painting: clicks
  // wait and timer ticks are held until the sleep is over.
  ++holdTimers_;
  StartClock(w, real, false);
  return Await(std::move(w));
}

void QtHost::HoldTimers(bool hold) {
  if (hold) {
    ++holdTimers_;
  } else if (holdTimers_ > 0) {
    --holdTimers_;
    ReleaseHeldTicks();
  }
}

void QtHost::ReleaseHeldTicks() {
  if (holdTimers_ != 0 || std::find(held_.begin(), held_.end(), true) == held_.end()) return;
  QTimer::singleShot(0, this, [this] {
    for (int i = 0; i < kTimerCount; ++i) {
      if (!held_[i] || holdTimers_ != 0 || !game_) continue;
      held_[i] = false;
      DispatchTask(game_->OnTimer(static_cast<Timer>(i)));
    }
  });
}

void QtHost::ReleaseHeldInput() {
  if (heldInput_.empty()) return;
  // After the frames that slept have gone on to their next wait.
  QTimer::singleShot(0, this, [this] {
    std::vector<std::function<void()>> input;
    input.swap(heldInput_);
    for (const auto& handler : input) DispatchInput(handler);
  });
}

void QtHost::StartTimer(Timer t, int ms) {
  if (quitting_) return;
  timers_[static_cast<int>(t)]->start(Scaled(ms));
}

void QtHost::StopTimer(Timer t) {
  timers_[static_cast<int>(t)]->stop();
  held_[static_cast<int>(t)] = false;
}

Waiting QtHost::WaitUntil(std::function<bool()> done, Wait what) {
  auto w = std::make_unique<WaitFor>();
  w->kind = WaitFor::Until;
  w->what = what;
  w->done = std::move(done);
  if (quitting_ || Over(*w)) return Await(std::move(w));
  if (onWaitStarted) onWaitStarted(what);
  // Ended by Settle after the click or tick that makes done() hold.
  return Await(std::move(w));
}

Waiting QtHost::RunBox(const BoxState& state, const BoardPieces& board) {
  const Box b = state.kind;
  auto w = std::make_unique<WaitFor>();
  w->kind = WaitFor::Box;
  w->done = [&state, b] { return state.kind != b; };
  if (quitting_ || b == Box::None) return Await(std::move(w));
  std::unique_ptr<ButtonBox> box;
  if (b == Box::TurnMenu) {
    box = std::make_unique<TurnMenu>(window_.get());
  } else {
    box = std::make_unique<BattleCommandBox>(window_.get());
  }
  const bool mine = !personMayAnswer || personMayAnswer();
  for (size_t i = 0; i < box->buttons.size(); ++i) {
    box->buttons[i]->setEnabled(mine && state.enabled[i]);
  }
  connect(box.get(), &ButtonBox::clicked, this, [this, b](int n) {
    if (b == Box::TurnMenu && n == MenuQuit && onQuitAsked) {
      // The menu stays open, and the game in it, until the answer.
      onQuitAsked([this] {
        DispatchInput([this] { game_->OnTurnMenuChosen(MenuQuit); });
        // The menu may have gone meanwhile: the program ends all the same.
        RequestQuit();
      });
      return;
    }
    DispatchAnswer([this, b, n] {
      if (b == Box::TurnMenu) {
        game_->OnTurnMenuChosen(n);
      } else {
        game_->OnBattleCommandChosen(n);
      }
    });
  });
  PlaceBox(box.get(), b, board);
  box->installEventFilter(this);
  // The host sees the buttons' keys first: a hurry's key must not press them.
  for (QPushButton* button : box->buttons) button->installEventFilter(this);
  openBox_ = box.get();
  openBoxKind_ = b;
  openBoxState_ = &state;
  box->Open();
  // A right-click on the message bar, under the cover, still opens the history.
  if (QWidget* cover = box->shield()) cover->installEventFilter(this);
  w->box = std::move(box);
  if (onWaitStarted) onWaitStarted(b == Box::TurnMenu ? Wait::TurnMenu : Wait::BattleCommandBox);
  return Await(std::move(w));
}

void QtHost::CloseBox(Box b) {
  // The box goes as its wait ends; hidden at once, so a second click on it
  // cannot come meanwhile.
  if (openBox_ && openBoxKind_ == b) openBox_->Close();
}

void QtHost::PlaceBox(ButtonBox* box, Box kind, const BoardPieces& board) {
  QPoint at(410, 8);  // the command box: between the enemies and the heroes
  if (kind == Box::TurnMenu) {
    // Over the top of the board where it hides no piece and no bubble.
    std::vector<QRect> keepClear;
    for (int p : board.DrawingOrder()) {
      if (!board.Shown(p)) continue;
      const QRect drawn = PieceRect(board.pieces[p], board.StillPose(p));
      keepClear.push_back(drawn);
      if (p == board.current) {
        const geometry::Point bubble =
            geometry::BubbleAt(drawn.left(), drawn.top(), drawn.width()).at;
        keepClear.emplace_back(bubble.x, bubble.y, geometry::kBubble.w, geometry::kBubble.h);
      }
    }
    const int xs[] = {16, 694, 104, 606, 192, 518, 280, 430, 355};
    at = QPoint(xs[0], 16);
    for (int x : xs) {
      const QRect r(QPoint(x, 16), box->size());
      if (std::none_of(keepClear.begin(), keepClear.end(),
                       [&](const QRect& k) { return k.intersects(r); })) {
        at = r.topLeft();
        break;
      }
    }
  }
  // The box is a child of the window (above the cover over the rest of it),
  // placed in the board's pixels.
  PlaceScaled(box, QRect(at, box->size()));
}

// ----------------------------------------------------------------- screens

void QtHost::ShowMainScreen() {
  if (!shown_) {
    shown_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      const QSize frame = window_->frameGeometry().size();
      window_->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }
  }
  window_->show();
  window_->setFocus();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    window_->raise();
    window_->activateWindow();
  }
}

void QtHost::SetBusyCursor(bool busy) {
  if (busy) {
    if (!busy_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    return;
  }
  // Also undoes an hourglass the screen before set by itself.
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  busy_ = false;
}

void QtHost::OpenSaveScreen() {
  if (onOpenSaveScreen) onOpenSaveScreen();
}

void QtHost::OpenSettings() {
  if (onOpenSettings) onOpenSettings();
}

void QtHost::RequestQuit() {
  if (quitting_) return;
  quitting_ = true;
  for (QTimer* t : timers_) t->stop();
  AfterQuit();
  QCoreApplication::exit(0);
}

void QtHost::RequestLeave() {
  if (quitting_) return;
  quitting_ = true;
  leaving_ = true;
  for (QTimer* t : timers_) t->stop();
  window_->hide();
  AfterQuit();
}

void QtHost::Quit() { RequestQuit(); }

void QtHost::ReturnToTitle() {
  for (QTimer* t : timers_) t->stop();
  window_->hide();
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (onReturnToTitle) onReturnToTitle();
      },
      Qt::QueuedConnection);
}

// ------------------------------------------------------------------- sound

void QtHost::PlaySound(std::string_view name) {
  if (onSound) onSound(name);
  if (muted_) return;
  sound_.Play(dat_.dir() + Q(name));
}

// ------------------------------------------------------------- message bar

void QtHost::MessageBegin(std::string_view text) {
  if (onMessage) onMessage(text);
  history_.append(Q(text));
  // The turn it came in groups it in the history.
  historyTurns_.append(game_ ? game_->s.turnNumber : 0);
  ImageBox* bar = window_->messageBar;
  bar->SetPicture(BlankSurface(bar->image.width(), bar->image.height()));
  bar->Refresh();
  messageLines_.clear();
  messageRevealed_ = 0;
  if (text::Translating()) messageLines_ = WrapMessage(Q(text), proportionalFont_);
}

void QtHost::Retranslate() {
  window_->Retranslate();
  // The start sign and the bubbles from the next drawing of the board on.
  sheets_ = Sheets::Load();
}

void QtHost::MessageReveal(int typed, int cells) {
  qsizetype total = 0;
  for (const QString& line : messageLines_) total += line.size();
  const qsizetype shown = cells <= 0 || typed >= cells ? total : total * typed / cells;
  if (shown <= messageRevealed_) return;
  // The bar is set again with each line's shown part, so a line's letters
  // stand where the whole line puts them at every scale.
  ImageBox* bar = window_->messageBar;
  bar->SetPicture(BlankSurface(bar->image.width(), bar->image.height()));
  qsizetype start = 0;
  for (int l = 0; l < messageLines_.size(); ++l) {
    const QString& line = messageLines_[l];
    const qsizetype to = std::min<qsizetype>(shown - start, line.size());
    if (to > 0) {
      bar->AddText({QRect(0, kMessageLinePitch * l, kMessageBarWidth, 64), line.left(to),
                    proportionalFont_, Qt::white});
    }
    start += line.size();
  }
  messageRevealed_ = shown;
  bar->Refresh();
}

void QtHost::ShowNotice(std::string_view text) {
  MessageBegin(text);
  if (text::Translating()) {
    // Set whole in the language's own type, as a message is.
    MessageReveal(1, 1);
    return;
  }
  // Laid out as the engine lays out its messages: 16-pixel cells, 18-pixel lines.
  int x = 0;
  int y = 0;
  const QString all = Q(text);
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QChar c = all[i];
    if (c == QLatin1Char('\\')) {
      x = 0;
      y += 18;
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < all.size()) {
      MessageChar(QString(all.mid(i++, 2)).toStdString(), x, y);
    } else {
      MessageChar(QString(c).toStdString(), x, y);
    }
    x += 16;
    if (x > 576) {
      x = 0;
      y += 18;
    }
  }
}

void QtHost::MessageChar(std::string_view ch, int x, int y) {
  window_->messageBar->AddText({QRect(x, y, 64, 64), Q(ch), messageFont_, Qt::white});
  window_->messageBar->Refresh();
}

// -------------------------------------------------------------- board view

const QImage& QtHost::PoseImage(int character, int pose) const {
  static const QImage none;
  if (pose < 0 || pose >= kPoseCount) return none;
  return sheets_.pose[character][pose];
}

Size QtHost::PoseSize(int character, int pose) const {
  if (pose < 0 || pose >= kPoseCount) return {};
  return SizeOf(PoseImage(character, pose), kPoseSize[character][pose]);
}

QRect QtHost::PieceRect(const PieceView& piece, int pose) const {
  const Size sz = PoseSize(piece.character, pose);
  return {geometry::PieceLeft(piece.position, sz), geometry::PieceTop(piece.character, sz), sz.w,
          sz.h};
}

void QtHost::LoadBackground(std::string_view name) {
  const QImage pic = dat_.Get(Q(name));
  window_->background = BlankSurface(800, 300);
  CopyRect(window_->background, 0, 0, pic, 0, 0, pic.width(), pic.height());
}

void QtHost::ComposeScreen(const ScreenCells& cells) {
  MainWindow& f = *window_;
  CopySurface(f.boardWithoutPieces, f.background);
  for (int i = 0; i < geometry::kCellsPerScreen; ++i) {
    const int code = cells[i];
    const int x = geometry::CellLeft(i);
    if (code <= CellGoal) {
      PutSprite(f.boardWithoutPieces, x, 220, 80, 80, sheets_.cells, code);
    } else if (code <= CellStatDown) {
      PutSprite(f.boardWithoutPieces, x, 160, 80, 80, sheets_.cells, code);
    } else if (code != CellEmpty) {
      // The strong enemy: the upper frame, standing on y 240 from the left edge.
      f.pictureSlots[0] = dat_.Get(QStringLiteral("enemy%1").arg(code - 1));
      const int w = f.pictureSlots[0].width();
      const int h = f.pictureSlots[0].height();
      PutSprite(f.boardWithoutPieces, 0, 240 - h / 2, w, h / 2, f.pictureSlots[0], 0);
    }
  }
  CopySurface(f.view(), f.boardWithoutPieces);
}

void QtHost::DrawPieceOnCell(const BoardPieces& board, int player, Pose pose, Bubble bubble) {
  MainWindow& f = *window_;
  QImage& view = f.view();
  const PieceView& piece = board.pieces[player];
  const int ch = piece.character;
  int left = 0;
  int top = 0;
  if (pose != PoseNone) {
    const QRect at = PieceRect(piece, pose);
    left = at.left();
    top = at.top();
    // Erasing A where B stands would wipe B, who was drawn just before.
    const bool erase = ch == 1 || piece.position != board.pieces[board.characterBPlayer].position;
    if (erase) CopyRect(view, left, top, f.boardWithoutPieces, left, top, at.width(), at.height());
    TransparentBlt(view, left, top, at.width(), at.height(), PoseImage(ch, pose));
  }
  const Size bubbleSize = geometry::kBubble;
  const Size poseSize = pose != PoseNone ? PoseSize(ch, pose) : Size{};
  const geometry::BubblePlace place = geometry::BubbleAt(left, top, poseSize.w);
  const int bx = place.at.x;
  const int by = place.at.y;
  if (bubble == BubbleRestore) {
    CopyRect(view, bx, by, f.underBubble, 0, 0, bubbleSize.w, bubbleSize.h);
  } else if (bubble >= BubbleUrge && bubble <= BubbleSleepOrDelight) {
    f.underBubble = view.copy(bx, by, bubbleSize.w, bubbleSize.h);
    PutBubble(view, bx, by, ch, bubble - 1, place.flipped);
  }
}

void QtHost::PutBubble(QImage& view, int x, int y, int character, int frame, bool flipped) {
  const Size b = geometry::kBubble;
  if (!flipped) {
    PutSprite(view, x, y, b.w, b.h, sheets_.bubbles[character], frame);
    return;
  }
  // Turned round, the tail points left to the piece; the words are set
  // again the right way round over the body (its rows above the tail), one
  // pixel on, where the turned body lies.
  const QImage upright = sheets_.bubbles[character].copy(0, b.h * frame, b.w, b.h);
  QImage turned = upright.mirrored(true, false);
  constexpr int kBodyRows = 18;
  TransparentBlt(turned, 1, 0, b.w - 1, kBodyRows, upright);
  TransparentBlt(view, x, y, b.w, b.h, turned);
}

void QtHost::DrawPieceAt(int character, int x, int y, int pose, int bubble) {
  QImage& view = window_->view();
  const Size sz = PoseSize(character, pose);
  TransparentBlt(view, x, y, sz.w, sz.h, PoseImage(character, pose));
  if (bubble > 0) {
    const geometry::BubblePlace place = geometry::BubbleAt(x, y, sz.w);
    PutBubble(view, place.at.x, place.at.y, character, bubble - 1, place.flipped);
  }
}

void QtHost::DrawWalkStep(const BoardPieces& board, int stride, Pose pose, Bubble bubble) {
  // The walker is placed by its standing picture's size, whatever the frame.
  const PieceView& walker = board.pieces[board.current];
  const Size standing = kPoseSize[walker.character][PoseStanding];
  const int x = geometry::PieceLeft(walker.position, standing) - stride;
  const int y = geometry::PieceTop(walker.character, standing);
  CopySurface(window_->view(), window_->boardWithoutPieces);
  for (int f : board.DrawingOrder()) {
    if (!board.Shown(f)) continue;
    const PieceView& piece = board.pieces[f];
    if (f == board.current) {
      DrawPieceAt(piece.character, x, y, pose, bubble);
      continue;
    }
    const Pose q = board.StillPose(f);
    const QRect at = PieceRect(piece, q);
    DrawPieceAt(piece.character, at.left(), at.top(), q, 0);
  }
}

void QtHost::RestoreView() { CopySurface(window_->view(), window_->boardWithoutPieces); }

void QtHost::RefreshBoard() { window_->boardView->Refresh(); }

// ----------------------------------------------------------------- dice box

void QtHost::DiceBoxOpen() {
  MainWindow& f = *window_;
  f.underOverlay = f.view().copy(QRect(geometry::kDiceBoxAt.x, geometry::kDiceBoxAt.y,
                                       geometry::kDiceBox.w, geometry::kDiceBox.h));
  f.diceBox->image = f.underOverlay;
  f.diceBox->show();
  f.diceBox->Refresh();
}

void QtHost::DiceBoxFrame(bool tumbling, int frame, int step) {
  MainWindow& f = *window_;
  const Size sz = tumbling ? Size{77, 75} : Size{66, 79};
  const geometry::Point at = tumbling ? geometry::DiceTumbling(step) : geometry::DiceAtRest(step);
  CopySurface(f.diceBox->image, f.underOverlay);
  PutSprite(f.diceBox->image, at.x, at.y, sz.w, sz.h, sheets_.dice[tumbling ? 1 : 0], frame);
  f.diceBox->Refresh();
}

void QtHost::DiceBoxClose() { window_->diceBox->hide(); }

// ----------------------------------------------------------- event picture

void QtHost::HideEventPicture() { window_->eventPicture->hide(); }

void QtHost::ShowEventPicture(int picture, int position, int character) {
  MainWindow& f = *window_;
  f.pictureSlots[0] = dat_.Get(QStringLiteral("ibent%1").arg(picture));
  const QImage& pic = f.pictureSlots[0];
  if (pic.isNull()) return;  // nothing to show
  const int w = pic.width();
  const int h = pic.height();
  const geometry::Point at = geometry::EventPictureAt(picture, position, character, {w, h});
  PlaceScaled(f.eventPicture, QRect(at.x, at.y, w, h));
  f.underOverlay = f.view().copy(at.x, at.y, w, h);
  f.eventPicture->image = f.underOverlay;
  TransparentBlt(f.eventPicture->image, 0, 0, w, h, pic);
  f.eventPicture->show();
  f.eventPicture->Refresh();
}

// --------------------------------------------------- cards, status, buttons

void QtHost::DrawCardFace(CardBox* c, int item) {
  QImage face = BlankSurface(kCardFrame.w, kCardFrame.h);
  CopyRect(face, 0, 0, sheets_.cardFrame, 0, 0, kCardFrame.w, kCardFrame.h);
  CopyRect(face, 5, 5, sheets_.items, 0, 60 * item, 60, 60);
  c->SetPicture(face);
  // The next card of the row covers all but the left 56 pixels: the name
  // is narrowed to be read in them.
  c->AddText({QRect(6, 72, kCardShownWidth - 6, kCardFrame.h - 72), Tr(ItemName(item).c_str()),
              cardFont_, Qt::black, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, true});
  c->setToolTip(Tr(ItemText(item).c_str()));
  c->Refresh();
}

void QtHost::ShowFoundCard(int item, int position, int character) {
  CardBox* c = window_->foundCard;
  DrawCardFace(c, item);
  MoveScaled(c, QPoint(geometry::FoundCardLeft(position), geometry::FoundCardTop(character)));
  c->show();
  c->raise();
}

void QtHost::HideFoundCard() { window_->foundCard->hide(); }

void QtHost::ShowStatus(int player, const StatusView& status) {
  MainWindow& f = *window_;
  f.statusPanel->setCaption(Q(status.nameLine));
  f.hpLabel->setText(Number(status.hp));
  f.maxHpLabel->setText(Number(status.maxHp));
  f.statLabels[0]->setText(Number(status.attack));
  f.statLabels[1]->setText(Number(status.alchemy));
  f.statLabels[2]->setText(Number(status.agility));
  f.positionLabel->setText(Q(status.place));
  ShowHand(player, status.hand);
}

void QtHost::ShowHand(int /*player*/, const HandView& hand) {
  MainWindow& f = *window_;
  // Raised left to right, each card lies over its left neighbour.
  for (int i = 0; i < kHandSize; ++i) {
    f.handRow[i]->hide();
    f.handRow[i]->raise();
  }
  for (int j = 0; j < hand.count && j < kHandSize; ++j) {
    DrawCardFace(f.handRow[j], hand.cards[j]);
    f.handRow[j]->show();
  }
  // A new hand during a choice: the mark on a card that can still be used.
  if (markedCard_ >= 0) {
    if (CardUsable(markedCard_)) {
      MarkCard(markedCard_);
    } else {
      MarkFirstUsableCard();
    }
  }
}

QPushButton* QtHost::ButtonFor(Button b) const {
  switch (b) {
    case Button::CancelCard:
      return window_->cancelCardButton;
    case Button::Answer0:
      return window_->answerButtons[0];
    case Button::Answer1:
      return window_->answerButtons[1];
    case Button::BackToTitle:
      return window_->backToTitleButton;
  }
  return nullptr;
}

void QtHost::SetButtonVisible(Button b, bool visible) {
  if (QPushButton* button = ButtonFor(b)) button->setVisible(visible);
  // A choice opens with the keys' mark on its first usable card or answer.
  if (b == Button::CancelCard) {
    if (visible) {
      MarkFirstUsableCard();
    } else {
      MarkCard(-1);
    }
  }
  if (b == Button::Answer0 && visible) MarkAnswer(0);
  if (b == Button::Answer0 && !visible) MarkAnswer(-1);
}

void QtHost::SetButtonEnabled(Button b, bool enabled) {
  if (QPushButton* button = ButtonFor(b)) button->setEnabled(enabled);
}

void QtHost::SetAnswerCaptions(std::string_view first, std::string_view second) {
  window_->answerButtons[0]->setText(Q(first));
  window_->answerButtons[1]->setText(Q(second));
  secondAnswerIsNo_ = IsNoAnswer(Q(second));
}

bool IsNoAnswer(const QString& caption) {
  // The game's second answers that decline: "使わない", "やめておく", also
  // as the catalogue shows them.
  if (caption.endsWith(QStringLiteral("ない")) || caption.startsWith(QStringLiteral("やめ")))
    return true;
  for (const char* no : {"使わない", "やめておく"}) {
    if (caption == QString::fromUtf8(text::Translate(no))) return true;
  }
  return false;
}

void QtHost::SetCardsEnabled(bool enabled) {
  for (int i = 0; i < kHandSize; ++i) window_->handRow[i]->setEnabled(enabled);
  if (!enabled) MarkCard(-1);
}

// ------------------------------------------------------------ battle scene

Size QtHost::LoadEnemyPicture(int slot, int kind) {
  window_->pictureSlots[slot] = dat_.Get(QStringLiteral("enemy%1").arg(kind + 1));
  return SizeOf(window_->pictureSlots[slot], kind >= 0 && kind < 7 ? kEnemySize[kind] : Size{});
}

void QtHost::DrawBattleScene(const BattleScene& scene) {
  MainWindow& f = *window_;
  CopySurface(f.view(), f.background);
  for (int b = 0; b < 2; ++b) {
    const ActorPlace& hero = scene.heroes[b];
    if (!hero.shown) continue;
    DrawPieceAt(scene.heroCharacter[b], hero.x, hero.y, hero.pose, scene.heroBubble[b]);
  }
  for (int i = 0; i < 4; ++i) {
    const ActorPlace& enemy = scene.enemies[i];
    if (!enemy.shown) continue;
    const QImage& pic = f.pictureSlots[i];
    PutSprite(f.view(), enemy.x, enemy.y, pic.width(), pic.height() / 2, pic, enemy.pose);
  }
}

std::array<Size, 2> QtHost::LoadEffectPictures(int type) {
  MainWindow& f = *window_;
  f.effectPictures[0] = dat_.Get(QStringLiteral("effect%1").arg(type));
  f.effectPictures[1] = dat_.Get(QStringLiteral("effect%1b").arg(type));
  const bool known = type >= 1 && type <= 4;
  return {SizeOf(f.effectPictures[0], known ? kEffectSize[type - 1] : Size{}),
          SizeOf(f.effectPictures[1], known ? kEffectFlightSize[type - 1] : Size{})};
}

void QtHost::WipeRect(int x, int y, int w, int h) {
  CopyRect(window_->view(), x, y, window_->background, x, y, w, h);
}

void QtHost::DrawEffect(int layer, int x, int y) {
  const QImage& pic = window_->effectPictures[layer == 0 ? 0 : 1];
  TransparentBlt(window_->view(), x, y, pic.width(), pic.height(), pic);
}

void QtHost::ShowWinnerOnBoard(std::string_view background, const ScreenCells& cells,
                               const BoardPieces& board) {
  MainWindow& f = *window_;
  f.eventPicture->hide();
  f.foundCard->hide();
  f.diceBox->hide();
  LoadBackground(background);
  ComposeScreen(cells);
  for (int p : board.DrawingOrder()) {
    if (board.Shown(p)) DrawPieceOnCell(board, p, board.StillPose(p), BubbleNone);
  }
  RefreshBoard();
}

void QtHost::ShowEnding(int character) {
  MainWindow& f = *window_;
  f.pictureSlots[0] = dat_.Get(QStringLiteral("end%1").arg(character + 1));
  TransparentBlt(f.view(), 200, 0, kEndingSize.w, kEndingSize.h, f.pictureSlots[0]);
}

}  // namespace perna::view
