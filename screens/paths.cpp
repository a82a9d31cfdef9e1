// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef PERNA_INSTALLED_DAT_DIR
#define PERNA_INSTALLED_DAT_DIR ""
#endif

namespace perna {
namespace {

QString WithSlash(QString p) {
  if (!p.endsWith('/')) p += '/';
  return p;
}

QString BesideExe() { return QCoreApplication::applicationDirPath() + "/dat/"; }

}  // namespace

QString AssetDir() {
  const QString local = BesideExe();
  if (QFileInfo::exists(local + "back1")) return local;
  // An installed game: share/ beside bin/ under whatever prefix it went to,
  // else the folder the build was configured to install into.
  const QString relocated =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/perna-sugoroku/dat");
  if (QFileInfo::exists(relocated + "/back1")) return WithSlash(relocated);
  const QString installed = QStringLiteral(PERNA_INSTALLED_DAT_DIR);
  if (!installed.isEmpty() && QFileInfo::exists(installed)) return WithSlash(installed);
  return local;
}

QString ChooseSaveDir(const QString& besideExe, const QString& perUser) {
  const QFileInfo info(besideExe);
  if (info.isDir() && info.isWritable()) return WithSlash(besideExe);
  QDir().mkpath(perUser);
  return WithSlash(perUser);
}

QString SaveDir() {
  return ChooseSaveDir(BesideExe(),
                       QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

}  // namespace perna
