#include "ui/Unit4.hpp"

#include "app/more_info.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>

#include <utility>

namespace vexlor::ui {

TForm4* Form4 = nullptr;

TForm4::TForm4()
    : ModalForm(QString::fromUtf8(app::layout::k_more_caption.data(),
                                  static_cast<qsizetype>(app::layout::k_more_caption.size())),
                to_qrect(app::layout::k_more_window))
{
    namespace layout = app::layout;
    Label4 = make_label(this, layout::k_more_remarks[0].caption.data(),
                        to_qrect(layout::k_more_remarks[0].place));
    set_text_colour(*Label4, colours::gray_text());
    Label6 = make_label(this, layout::k_more_remarks[1].caption.data(),
                        to_qrect(layout::k_more_remarks[1].place));
    set_text_colour(*Label6, colours::gray_text());

    QLabel* TForm4::*const labels[] = {&TForm4::Label2, &TForm4::Label3, &TForm4::Label1,
                                       &TForm4::Label5};
    EditField* TForm4::*const fields[] = {&TForm4::Edit1, &TForm4::Edit2, &TForm4::Edit3,
                                          &TForm4::Edit4};
    void (TForm4::*const key_presses[])(QWidget*,
                                        QChar&) = {&TForm4::Edit1KeyPress, &TForm4::Edit2KeyPress,
                                                   &TForm4::Edit3KeyPress, &TForm4::Edit4KeyPress};
    for (std::size_t i = 0; i < layout::k_more_rows.size(); ++i) {
        const layout::MoreRow& row = layout::k_more_rows[i];
        this->*labels[i] = make_label(this, row.label.caption.data(), to_qrect(row.label.place));
        EditField* field = make_read_only_field(this, to_qrect(row.field_place));
        field->on_key_press = [this, handler = key_presses[i]](QWidget* sender, QChar& key) {
            (this->*handler)(sender, key);
        };
        this->*fields[i] = field;
    }

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    set_first_control(Edit1);

    // A figure of one place before the point and a sign, as a short film's can be, shows
    // whole in the narrower field; longer ones show their start.
    fit_window_font(*this, [this](const QFont& font) {
        const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("-0.0 megabytes"));
        return width <= Edit1->text_room() && width <= Edit2->text_room();
    });
}

void TForm4::show_report(const probe::Report& report)
{
    const app::MoreTexts texts = app::more_texts(report);
    const std::pair<EditField*, const std::string&> fields[] = {
        {Edit1, texts.video_length},
        {Edit2, texts.audio_length},
        {Edit3, texts.converter},
        {Edit4, texts.rate},
    };
    for (const auto& [field, text] : fields) {
        field->setText(QString::fromStdString(text));
        // A long converter text shows its start.
        field->setCursorPosition(0);
    }
}

void TForm4::Edit1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm4::Edit2KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm4::Edit3KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm4::Edit4KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

} // namespace vexlor::ui
