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

TForm2* Form2 = nullptr;

namespace {

// One entry per line, after the first, which quotes the main window's caption; the memo wraps
// the long ones. Several lines end in a blank on purpose: copied out, they join into sentences.
constexpr std::string_view k_about_lines_after_caption[] = {
    "a free",
    "program. This program shows U info",
    "about Divx file. U can use it with ",
    "programs like \"Windows ",
    "Commander\".",
    "Written by the Vexlor developers,",
    "tested by its first users. Thanks to ",
    "DizE Dudo ",
    "",
    "[23.III.2002]",
};
static_assert(std::size(k_about_lines_after_caption) == 10, "the about text has eleven lines");

} // namespace

TForm2::TForm2() : ModalForm(QStringLiteral("Info"), QRect(217, 228, 269, 262))
{
    // Quoted from the caption, so that the version shown is the program's own.
    const std::string caption_line = "\"" + app::main_window_caption() + "\" is ";
    std::vector<std::string_view> about{caption_line};
    about.insert(about.end(), std::begin(k_about_lines_after_caption),
                 std::end(k_about_lines_after_caption));
    Memo1 = make_memo(this, QRect(40, 8, 177, 161), about, false);
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    Memo1->on_key_press = [this](QWidget* sender, QChar& key) {
        Memo1KeyPress(sender, key);
    };

    Edit1 = make_read_only_field(this, QRect(56, 176, 153, 21));
    Edit1->setText(QStringLiteral("http://www.example.org/vexlor/"));
    show_as_read_only_text(*Edit1);
    set_text_colour(*Edit1, QColor(colours::green));
    Edit1->setCursorPosition(0);

    Edit2 = make_read_only_field(this, QRect(56, 208, 153, 21));
    Edit2->setText(QStringLiteral("email: vexlor@example.org"));
    show_as_read_only_text(*Edit2);
    set_text_colour(*Edit2, QColor(colours::purple));
    Edit2->setCursorPosition(0);

    setTabOrder(Memo1, Edit1);
    setTabOrder(Edit1, Edit2);
    set_first_control(Memo1);

    // The memo has no scroll bar, so every line of the about text must fit in it.
    fit_window_font(*this, [this](const QFont& font) {
        const std::unique_ptr<QTextDocument> text(Memo1->document()->clone());
        text->setDefaultFont(font);
        const int frame = 2 * Memo1->frameWidth();
        text->setTextWidth(Memo1->width() - frame);
        return text->size().height() <= Memo1->height() - frame;
    });
}

void TForm2::Memo1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

} // namespace vexlor::ui
