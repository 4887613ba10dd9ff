#include "app/texts.hpp"

#include "vexlor/version.hpp"

namespace vexlor::app {

std::string main_window_caption() { return "Vexlor [" + std::string(k_version) + "]"; }

} // namespace vexlor::app
