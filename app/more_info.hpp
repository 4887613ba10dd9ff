// The four texts of the More info window, made from the figures of the last accepted file.
#pragma once

#include "probe/analysis.hpp"

#include <string>

namespace vexlor::app {

struct MoreTexts {
    std::string video_length; // "%.1f megabytes"
    std::string audio_length; // "%.1f megabytes"
    std::string converter;    // the converter text as the analysis left it
    std::string rate;         // KB/s as a plain integer, a minus sign when negative
};

MoreTexts more_texts(const probe::Report& report);

} // namespace vexlor::app
