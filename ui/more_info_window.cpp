#include "ui/more_info_window.hpp"

#include "app/more_info.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace vexlor::ui {

MoreInfoWindow* more_info_window = nullptr;

namespace layout = app::layout;

namespace {

// Each row's label and field members, in the order of the layout's rows.
constexpr std::pair<QLabel * MoreInfoWindow::*, EditField * MoreInfoWindow::*> k_rows[] = {
    {&MoreInfoWindow::video_length_label, &MoreInfoWindow::video_length_field},
    {&MoreInfoWindow::audio_length_label, &MoreInfoWindow::audio_length_field},
    {&MoreInfoWindow::converter_label, &MoreInfoWindow::converter_field},
    {&MoreInfoWindow::rate_label, &MoreInfoWindow::rate_field},
};
static_assert(std::size(k_rows) == layout::k_more_rows.size(), "a row is missing");

} // namespace

MoreInfoWindow::MoreInfoWindow() : SecondaryWindow(layout::k_more_caption, layout::k_more_window)
{
    for (std::size_t i = 0; i < remark_labels.size(); ++i) {
        remark_labels[i] = make_label(this, layout::k_more_remarks[i].caption.data(),
                                      to_qrect(layout::k_more_remarks[i].place));
    }

    for (std::size_t i = 0; i < layout::k_more_rows.size(); ++i) {
        const layout::MoreRow& row = layout::k_more_rows[i];
        const auto [label, field] = k_rows[i];
        this->*label = make_label(this, row.label.caption.data(), to_qrect(row.label.place));
        this->*field = make_read_only_field(this, to_qrect(row.field_place));
        (this->*field)->on_key_press = close_on_escape;
        // Named by its own label, as a screen reader finds no other name for it.
        (this->*field)->setAccessibleName(to_qstring(row.label.caption));
        (this->*label)->setBuddy(this->*field);
    }

    const auto row_fields = fields();
    for (std::size_t i = 1; i < row_fields.size(); ++i) {
        setTabOrder(row_fields[i - 1], row_fields[i]);
    }
    set_first_control(row_fields.front());

    // The lengths of a film of any realistic size show whole; a converter text scrolls.
    fit_window_font(*this, [row_fields](const QFont& font) {
        const QFontMetrics metrics(font);
        for (std::size_t i = 0; i < row_fields.size(); ++i) {
            if (metrics.horizontalAdvance(to_qstring(layout::k_more_rows[i].widest)) >
                row_fields[i]->text_room()) {
                return false;
            }
        }
        return true;
    });

    // The notes' pen is chosen for the size the window's font has now taken: the smaller the
    // glyphs, the lighter their thin strokes come out.
    for (QLabel* note : remark_labels) {
        set_text_colour(*note, colours::note_text(note->font(), note->text()));
    }
}

void MoreInfoWindow::show_report(const probe::Report& report)
{
    const app::MoreTexts texts = app::more_texts(report);
    const std::pair<EditField*, const std::string&> shown[] = {
        {video_length_field, texts.video_length},
        {audio_length_field, texts.audio_length},
        {converter_field, texts.converter},
        {rate_field, texts.rate},
    };
    for (const auto& [field, text] : shown) {
        // A long converter text shows its start, and the whole of it as its tooltip.
        field->show_text(QString::fromStdString(text));
    }
}

} // namespace vexlor::ui
