// Builds without batched submission read with plain calls only.
#include "header_reader_internal.hpp"

namespace vexlor::platform::detail {

std::unique_ptr<HeaderReader> make_batched_reader(std::size_t, std::int64_t) { return nullptr; }

bool batched_reads_held_back(FileToRead, std::size_t) { return false; }

} // namespace vexlor::platform::detail
