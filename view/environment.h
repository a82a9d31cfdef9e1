// Process set-up that must happen before the QApplication exists.
#pragma once

namespace perna::view {

// The game ends from inside nested event loops ("終了" in a modal box); Qt's
// own event dispatcher unwinds those cleanly, GLib's can abort on it. Chosen
// here unless the environment already says otherwise.
void PrepareEnvironment();

}  // namespace perna::view
