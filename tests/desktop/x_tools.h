// SPDX-License-Identifier: GPL-3.0-or-later
// The X tools the desktop tests read the server with and send real input by.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace perna::xtest {

// Runs an X tool to its end; a failure fails the test that asked.
inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  const bool finished = p.waitForFinished(15000);
  EXPECT_TRUE(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      << (program + ' ' + args.join(' ')).toStdString() << ": "
      << p.readAllStandardError().toStdString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline QString Prop(const QWidget& w, const char* name) {
  return RunTool(QStringLiteral("xprop"), {"-id", QString::number(w.winId()), name});
}

inline void Xdotool(const QStringList& args) { RunTool(QStringLiteral("xdotool"), args); }

// With PERNA_DESKTOP_SHOTS naming a folder, the screen where `w` is, frame
// and all, saved there as `name`.
inline void Shoot(const QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("PERNA_DESKTOP_SHOTS");
  if (dir.isEmpty() || !w) return;
  QTest::qWait(300);  // the window manager's frame drawn
  QGuiApplication::primaryScreen()->grabWindow(0).copy(w->frameGeometry()).save(dir + "/" + name);
}

// A box of a fixed size, once the window manager has taken it: it is
// offered neither minimize nor maximize, but close, and its Motif hints (read
// by other window managers) ask for the same.
inline void ExpectFixedBox(const QWidget& w, const std::string& what) {
  // openbox writes the actions as it frames the window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Prop(w, "_NET_FRAME_EXTENTS").contains('='); }, 10000))
      << what << " never framed";
  const QString actions = Prop(w, "_NET_WM_ALLOWED_ACTIONS");
  for (const char* a : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                        "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(actions.contains(a)) << what << " offers " << a << ": " << actions.toStdString();
  }
  EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE"))
      << what << " cannot be closed: " << actions.toStdString();
  // flags, functions, decorations, ...: functions given (flag 1), without
  // minimize (8) or maximize (16), with close (32).
  const QString hints = Prop(w, "_MOTIF_WM_HINTS");
  std::vector<long> n;
  for (const QString& v : hints.section('=', 1).split(',', Qt::SkipEmptyParts))
    n.push_back(v.trimmed().toLong(nullptr, 0));
  ASSERT_GE(n.size(), 2u) << what << ": " << hints.toStdString();
  EXPECT_TRUE(n[0] & 1) << what << ": " << hints.toStdString();
  EXPECT_FALSE(n[1] & 8) << what << " asks for minimize: " << hints.toStdString();
  EXPECT_FALSE(n[1] & 16) << what << " asks for maximize: " << hints.toStdString();
  EXPECT_TRUE(n[1] & 32) << what << " has no close: " << hints.toStdString();
}

// Whether `w` has the keys within `ms`: Qt itself takes them as the X focus
// moves. QTest::qWaitForWindowActive can answer before openbox has moved the
// focus, and a key typed then goes to the window that had it.
inline bool WaitForKeys(const QWidget* w, int ms = 5000) {
  return QTest::qWaitFor([w] { return w && w->isActiveWindow(); }, ms);
}

// A key typed on the real keyboard: it goes wherever the X server has the
// focus, as a person's would.
inline void TypeKey(const QString& name) { Xdotool({"key", "--clearmodifiers", name}); }

}  // namespace perna::xtest
