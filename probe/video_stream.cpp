// The video stream, named by the handler code (fccHandler) of its own stream header, else the
// one that follows the first "vids" stream type in the header.
#include "probe/operacje_divx.hpp"
#include "probe/tables.hpp"

namespace vexlor::probe {

namespace {

constexpr std::size_t k_vids_window_offset = 0;
constexpr int k_vids_window_length = 1000;
constexpr std::size_t k_handler_length = 4;
constexpr std::string_view k_unknown_codec = "Unknown";

} // namespace

int operacje_divx::find_video_stream_type() const
{
    return find_pattern(snapshot, k_vids_window_offset, "vids", k_vids_window_length);
}

const std::string& operacje_divx::identify_video_codec()
{
    // The stream type stands at the start of the stream header, the handler right after it.
    // Without the walk's header the first tag is used without a test: with no tag the handler
    // is read from offsets 3 to 6, which in a RIFF file hold the F of "RIFF" and the size's
    // low bytes, and so never name a codec.
    const auto start = m_places.video_header
                           ? *m_places.video_header + k_handler_length
                           : static_cast<std::size_t>(find_video_stream_type() + 4);
    result_text = video_codec_name(read_text(header_bytes(), start, k_handler_length));
    // The table is old: a code it lacks is named as the details name its format.
    if (result_text == k_unknown_codec && !m_video_format_text.empty()) {
        result_text = m_video_format_text;
    }
    return result_text;
}

} // namespace vexlor::probe
