// The More info window's texts: megabytes to one decimal with their sign, the converter text as
// it stands, the rate as a plain integer.
#include "app/more_info.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

namespace {

using vexlor::app::more_texts;
using vexlor::probe::Report;

Report figures(float video, float audio, std::int64_t rate, std::string converter = {})
{
    Report report;
    report.video_megabytes = video;
    report.audio_megabytes = audio;
    report.average_rate = rate;
    report.converter_text = std::move(converter);
    return report;
}

TEST(MoreTexts, FiguresAndConverter)
{
    struct Case {
        const char* label;
        Report report;
        const char* video;
        const char* audio;
        const char* converter;
        const char* rate;
    };
    const Case cases[] = {
        {"before any file", Report{}, "0.0 megabytes", "0.0 megabytes", "", "0"},
        {"sample film", figures(610.75F, 89.25F, 125, "Sample Writer 2.1"), "610.8 megabytes",
         // 89.25 lies halfway and is exact in binary: rounded to the even digit.
         "89.2 megabytes", "Sample Writer 2.1", "125"},
        // The video estimate is the file less the sound, which may be the larger.
        {"sound estimate larger than the file", figures(-3.2F, 4.2F, 10), "-3.2 megabytes",
         "4.2 megabytes", "", "10"},
        {"rounding up to the next whole", figures(699.96F, 0.04F, 716800), "700.0 megabytes",
         "0.0 megabytes", "", "716800"},
        // A figure that rounds to zero has no sign to show.
        {"a small negative rounds to plain zero", figures(-0.04F, -0.0F, 0), "0.0 megabytes",
         "0.0 megabytes", "", "0"},
        {"a negative that does not round to zero", figures(-0.05F, -0.06F, 0), "-0.1 megabytes",
         "-0.1 megabytes", "", "0"},
        // Every digit of the largest float, in a text longer than any usual figure.
        {"largest float", figures(FLT_MAX, -FLT_MAX, 0),
         "340282346638528859811704183484516925440.0 megabytes",
         "-340282346638528859811704183484516925440.0 megabytes", "", "0"},
        {"rate past 32 bits", figures(0.0F, 0.0F, 3'000'000'000), "0.0 megabytes", "0.0 megabytes",
         "", "3000000000"},
        {"negative rate", figures(0.0F, 0.0F, -17), "0.0 megabytes", "0.0 megabytes", "", "-17"},
        {"converter text as it stands", figures(0.0F, 0.0F, 0, "Encod\xC3\xA9  by <x> 100%"),
         "0.0 megabytes", "0.0 megabytes", "Encod\xC3\xA9  by <x> 100%", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const vexlor::app::MoreTexts texts = more_texts(c.report);
        EXPECT_EQ(texts.video_length, c.video);
        EXPECT_EQ(texts.audio_length, c.audio);
        EXPECT_EQ(texts.converter, c.converter);
        EXPECT_EQ(texts.rate, c.rate);
    }
}

} // namespace
