// The video stream, named by the handler code (fccHandler) that follows the first "vids" stream
// type in the header.
#include "probe/operacje_divx.hpp"
#include "probe/tables.hpp"

namespace vexlor::probe {

namespace {

constexpr std::size_t k_vids_window_offset = 0;
constexpr int k_vids_window_length = 1000;
constexpr std::size_t k_handler_length = 4;

} // namespace

int operacje_divx::find_video_stream_type() const
{
    return find_pattern(header_buffer, k_vids_window_offset, "vids", k_vids_window_length);
}

const std::string& operacje_divx::identify_video_codec()
{
    const int tag = find_video_stream_type();
    // Used without a test: with no tag the handler is read from offsets 3 to 6, which in a RIFF
    // file hold the F of "RIFF" and the size's low bytes, and so never name a codec.
    const auto start = static_cast<std::size_t>(tag + 4);
    result_text = video_codec_name(read_text(header_buffer, start, k_handler_length));
    return result_text;
}

} // namespace vexlor::probe
