#include "ui/info_window.hpp"

#include "app/texts.hpp"

#include <QRect>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace vexlor::ui {

InfoWindow* info_window = nullptr;

namespace layout = app::layout;

namespace {

// A read-only line in its own colour, starting at its start, with no Escape rule of its own.
EditField* make_coloured_text(QWidget* parent, const layout::ColouredText& stored)
{
    EditField* field = make_read_only_field(parent, to_qrect(stored.place));
    field->setText(to_qstring(stored.text));
    show_as_read_only_text(*field);
    set_text_colour(*field, QColor(stored.colour));
    field->setCursorPosition(0);
    return field;
}

// The room kept between a line's text and the end of its field.
constexpr int k_text_margin = 4;
// The room the stored layout keeps between a control and the window's edge.
constexpr int k_window_margin = 8;

// Widens `field` evenly about its centre until its text shows whole with a margin, but never
// past `limits`: the stored width leaves the address's last character outside.
void widen_to_hold(EditField& field, const QRect& limits)
{
    const int missing =
        field.fontMetrics().horizontalAdvance(field.text()) + k_text_margin - field.text_room();
    if (missing <= 0) {
        return;
    }
    QRect place = field.geometry();
    place.adjust(-(missing + 1) / 2, 0, missing / 2 + 1, 0);
    place.setLeft(std::max(place.left(), limits.left()));
    place.setRight(std::min(place.right(), limits.right()));
    field.setGeometry(place);
}

} // namespace

InfoWindow::InfoWindow() : SecondaryWindow(layout::k_info_caption, layout::k_info_window)
{
    const app::AboutLines about;
    about_memo = make_memo(this, to_qrect(layout::k_info_memo_place), about.lines(), false);
    QTextCursor all(about_memo->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    about_memo->on_key_press = close_on_escape;

    link_field = make_coloured_text(this, layout::k_info_link);
    email_field = make_coloured_text(this, layout::k_info_email);

    setTabOrder(about_memo, link_field);
    setTabOrder(link_field, email_field);
    set_first_control(about_memo);

    // The memo has no scroll bar, so every line of the about text must fit in it.
    fit_window_font(*this, [this](const QFont& font) {
        const std::unique_ptr<QTextDocument> text(about_memo->document()->clone());
        text->setDefaultFont(font);
        const int frame = 2 * about_memo->frameWidth();
        text->setTextWidth(about_memo->width() - frame);
        return text->size().height() <= about_memo->height() - frame;
    });
    for (EditField* line : {link_field, email_field}) {
        widen_to_hold(*line, rect().adjusted(k_window_margin, 0, -k_window_margin, 0));
    }
}

} // namespace vexlor::ui
