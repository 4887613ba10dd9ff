/*
 * Formats a report's figures as display texts, filling MoreTexts by position, so its member order
 * matters.
 */
#include "app/more_info.hpp"

#include "probe/number_text.hpp"

namespace vexlor::app {

MoreTexts more_texts(const probe::Report& report)
{
    return {probe::megabytes_text(report.video_megabytes),
            probe::megabytes_text(report.audio_megabytes), report.converter_text,
            std::to_string(report.average_rate)};
}

} // namespace vexlor::app
