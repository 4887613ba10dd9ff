#include "ui/info_window.hpp"

#include "app/texts.hpp"

#include <QRect>
#include <QTextCursor>
#include <QTextDocument>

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
}

} // namespace vexlor::ui
