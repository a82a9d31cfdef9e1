// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the Qt test programs: an application on the platform the
// environment names (offscreen, without a display, when it names none), the
// game's font substitutions, then every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "view/fonts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  perna::view::InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
