// SPDX-License-Identifier: GPL-3.0-or-later
// The fourteen items: names shown on cards and in messages, and tool-tip texts.
#pragma once

#include <string>

#include "state/text.h"

namespace perna {

// The Japanese name and tool-tip text (its lines broken by "\n"); each is
// the msgid of its translation (the window shows them with
// Tr(ItemName(id).c_str())).
const std::string& ItemName(int id);
const std::string& ItemText(int id);
// The name as a part of a message, in the language shown.
Text ShownItemName(int id);

}  // namespace perna
