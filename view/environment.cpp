/*
 * Presets QT_NO_GLIB for this process, keeping any value already there, even an empty one.
 */
#include "view/environment.h"

#include <QByteArray>
#include <QtGlobal>

namespace perna::view {

void PrepareEnvironment() {
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", QByteArray("1"));
}

}  // namespace perna::view
