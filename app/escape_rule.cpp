#include "app/escape_rule.hpp"

namespace vexlor::app {

bool escape_closes(char32_t /*typed*/, bool escape_down) { return escape_down; }

} // namespace vexlor::app
