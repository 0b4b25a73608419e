#pragma once

#include <QtGlobal>

// When the checkout looks a scanned code up, shared by the checkout and by the check of a data
// folder, which tells the owner which codes of the list can never be scanned.
namespace scanRules {

// The code watch starts a lookup once the code field holds more characters than this, so a
// shorter code of the product list can never be scanned.
inline constexpr qsizetype watchThreshold = 8;

} // namespace scanRules
