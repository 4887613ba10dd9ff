// The More info window: rough figures of the last analysed file and the program that wrote it.
#pragma once

#include "probe/analysis.hpp"
#include "ui/controls.hpp"

#include <array>

class QLabel;

namespace vexlor::ui {

class MoreInfoWindow : public SecondaryWindow {
public:
    MoreInfoWindow();

    // The remark that the figures are rough, one label a line, in the readable grey.
    std::array<QLabel*, app::layout::k_more_remarks.size()> remark_labels{};
    QLabel* video_length_label;
    EditField* video_length_field;
    QLabel* audio_length_label;
    EditField* audio_length_field;
    QLabel* converter_label;
    EditField* converter_field;
    QLabel* rate_label;
    EditField* rate_field;

    // Puts the figures and the converter text of `report` into the four fields, as More shows
    // them; showing the window is left to the caller.
    void show_report(const probe::Report& report);

    // The four fields in focus order, as the layout's rows list them.
    [[nodiscard]] std::array<EditField*, app::layout::k_more_rows.size()> fields() const
    {
        return {video_length_field, audio_length_field, converter_field, rate_field};
    }
};

// The More info window while the windows exist.
extern MoreInfoWindow* more_info_window;

} // namespace vexlor::ui
