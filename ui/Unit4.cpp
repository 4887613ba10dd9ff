#include "ui/Unit4.hpp"

#include "app/more_info.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>

#include <utility>

namespace vexlor::ui {

TForm4* Form4 = nullptr;

TForm4::TForm4() : ModalForm(QStringLiteral("More info"), QRect(204, 326, 169, 173))
{
    Label4 = make_label(this, "Some results are probably", QRect(16, 0, 121, 13));
    set_text_colour(*Label4, colours::gray_text());
    Label6 = make_label(this, "not precise.", QRect(16, 16, 55, 13));
    set_text_colour(*Label6, colours::gray_text());

    Label2 = make_label(this, "Video length", QRect(8, 40, 59, 13));
    Edit1 = make_read_only_field(this, QRect(72, 40, 81, 21));
    Edit1->on_key_press = [this](QWidget* sender, QChar& key) {
        Edit1KeyPress(sender, key);
    };
    Label3 = make_label(this, "Audio legth", QRect(8, 64, 53, 13));
    Edit2 = make_read_only_field(this, QRect(64, 64, 89, 21));
    Edit2->on_key_press = [this](QWidget* sender, QChar& key) {
        Edit2KeyPress(sender, key);
    };
    Label1 = make_label(this, "Converter", QRect(8, 88, 46, 13));
    Edit3 = make_read_only_field(this, QRect(56, 88, 97, 21));
    Edit3->on_key_press = [this](QWidget* sender, QChar& key) {
        Edit3KeyPress(sender, key);
    };
    Label5 = make_label(this, "KB/s", QRect(8, 114, 24, 13));
    Edit4 = make_read_only_field(this, QRect(40, 112, 113, 21));
    Edit4->on_key_press = [this](QWidget* sender, QChar& key) {
        Edit4KeyPress(sender, key);
    };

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
