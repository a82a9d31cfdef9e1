// SPDX-License-Identifier: GPL-3.0-or-later
// The X tools the desktop tests read the server with and send real input by.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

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

// A key typed on the real keyboard: it goes wherever the X server has the
// focus, as a person's would.
inline void TypeKey(const QString& name) { Xdotool({"key", "--clearmodifiers", name}); }

}  // namespace perna::xtest
