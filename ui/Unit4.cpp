/*
 * Builds the More info window and fills it from a probe::Report. The constructor lays out two
 * remarks and four rows of a label and a read-only field, then picks a font by the widest text
 * each row must show. The fields stay without a report's values until show_report is called, and a
 * later call replaces what the earlier one put there.
 */
#include "ui/Unit4.hpp"

#include "app/more_info.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>

#include <array>
#include <string_view>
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
    set_text_colour(*Label4, colours::note_text());
    Label6 = make_label(this, layout::k_more_remarks[1].caption.data(),
                        to_qrect(layout::k_more_remarks[1].place));
    set_text_colour(*Label6, colours::note_text());

    // The three tables run in step with layout::k_more_rows: row 0 is Label2 with Edit1, row 2 is
    // Label1 with Edit3. The loop runs to the size of k_more_rows, so a row added there needs an
    // entry in each table.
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
        // The handler is captured by value, since key_presses is gone once the constructor
        // returns.
        field->on_key_press = [this, handler = key_presses[i]](QWidget* sender, QChar& key) {
            (this->*handler)(sender, key);
        };
        this->*fields[i] = field;
    }

    // The loop above has to come first: until then the Edit members point to nothing.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    set_first_control(Edit1);

    // The lengths of a film of any realistic size show whole; a converter text scrolls.
    const std::array<EditField*, 4> row_fields{Edit1, Edit2, Edit3, Edit4};
    // A font passes when the widest sample of each row fits its field, and one row too wide is
    // enough to turn it down.
    fit_window_font(*this, [row_fields](const QFont& font) {
        const QFontMetrics metrics(font);
        for (std::size_t i = 0; i < row_fields.size(); ++i) {
            const std::string_view widest = app::layout::k_more_rows[i].widest;
            if (metrics.horizontalAdvance(QString::fromUtf8(
                    widest.data(), static_cast<qsizetype>(widest.size()))) >
                row_fields[i]->text_room()) {
                return false;
            }
        }
        return true;
    });
}

void TForm4::show_report(const probe::Report& report)
{
    // The pairs below hold references to these strings, so the texts must be kept in a variable
    // until the loop ends.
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
