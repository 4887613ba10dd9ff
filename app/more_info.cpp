#include "app/more_info.hpp"

#include <charconv>

namespace vexlor::app {

namespace {

// One digit after the point, rounded to nearest as formatted printing rounds, with the point
// whatever the process's locale: a desktop's language must not turn it into a comma.
std::string megabytes_text(float megabytes)
{
    // The largest float has 39 digits before the point.
    char digits[64];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof digits, static_cast<double>(megabytes),
                      std::chars_format::fixed, 1);
    return std::string(digits, end.ptr) + " megabytes";
}

} // namespace

MoreTexts more_texts(const probe::Report& report)
{
    return {megabytes_text(report.video_megabytes), megabytes_text(report.audio_megabytes),
            report.converter_text, std::to_string(report.average_rate)};
}

} // namespace vexlor::app
