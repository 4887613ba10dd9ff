// Builds without batched submission read with plain calls only.
#include "header_reader_uring.hpp"

namespace vexlor::platform::posix {

std::unique_ptr<HeaderReader> make_uring_reader(std::size_t, std::int64_t) { return nullptr; }

} // namespace vexlor::platform::posix
