// SPDX-License-Identifier: GPL-3.0-or-later
// The fourteen items: names shown on cards and in messages, and tool-tip texts.
#pragma once

#include <string>

namespace perna {

const std::string& ItemName(int id);
const std::string& ItemText(int id);

}  // namespace perna
