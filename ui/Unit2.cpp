/*
 * Builds the Info window and closes it on Escape. The constructor fills a centred memo with the
 * lines of app::AboutLines and two read-only fields with the link and e-mail texts of app::layout.
 * The font is settled last, because its test measures the finished memo.
 */
#include "ui/Unit2.hpp"

#include "app/texts.hpp"

#include <QRect>
#include <QTextCursor>
#include <QTextDocument>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor::ui {

// Starts null, and the constructor does not set it: that is left to whoever creates the window.
TForm2* Form2 = nullptr;

namespace layout = app::layout;

TForm2::TForm2()
    : ModalForm(QString::fromUtf8(layout::k_info_caption.data(),
                                  static_cast<qsizetype>(layout::k_info_caption.size())),
                to_qrect(layout::k_info_window))
{
    const app::AboutLines about;
    Memo1 = make_memo(this, to_qrect(layout::k_info_memo_place), about.lines(), false);
    // The alignment is merged into the blocks the cursor covers, so the whole document is selected
    // first; a bare cursor would centre just the first line.
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    Memo1->on_key_press = [this](QWidget* sender, QChar& key) {
        Memo1KeyPress(sender, key);
    };

    Edit1 = make_read_only_field(this, to_qrect(layout::k_info_link.place));
    Edit1->setText(QString::fromUtf8(layout::k_info_link.text.data(),
                                     static_cast<qsizetype>(layout::k_info_link.text.size())));
    show_as_read_only_text(*Edit1);
    set_text_colour(*Edit1, QColor(layout::k_info_link.colour));
    // setText leaves the cursor at the end, which would scroll a long text out of sight at its
    // start.
    Edit1->setCursorPosition(0);

    Edit2 = make_read_only_field(this, to_qrect(layout::k_info_email.place));
    Edit2->setText(QString::fromUtf8(layout::k_info_email.text.data(),
                                     static_cast<qsizetype>(layout::k_info_email.text.size())));
    show_as_read_only_text(*Edit2);
    set_text_colour(*Edit2, QColor(layout::k_info_email.colour));
    Edit2->setCursorPosition(0);

    setTabOrder(Memo1, Edit1);
    setTabOrder(Edit1, Edit2);
    set_first_control(Memo1);

    // The memo has no scroll bar, so every line of the about text must fit in it.
    fit_window_font(*this, [this](const QFont& font) {
        // Each font is tried on a copy, so the memo on show is not laid out again by a trial.
        const std::unique_ptr<QTextDocument> text(Memo1->document()->clone());
        text->setDefaultFont(font);
        // The frame takes room on both sides: with a frame width of 2, a memo 200 high leaves 196
        // for the text.
        const int frame = 2 * Memo1->frameWidth();
        text->setTextWidth(Memo1->width() - frame);
        return text->size().height() <= Memo1->height() - frame;
    });
}

void TForm2::Memo1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

} // namespace vexlor::ui
