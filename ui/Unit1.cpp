#include "ui/Unit1.hpp"

#include "app/texts.hpp"
#include "platform/qt/command_line.hpp"
#include "platform/qt/message_box.hpp"
#include "ui/Unit2.hpp"
#include "ui/Unit3.hpp"
#include "ui/Unit4.hpp"
#include "ui/application.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMetaObject>
#include <QMimeData>
#include <QScreen>
#include <QWindow>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>

namespace vexlor::ui {

TForm1* Form1 = nullptr;

namespace {

namespace layout = app::layout;

constexpr int k_client_width = layout::k_main_client_width;
constexpr int k_client_height = layout::k_main_client_height;

// A normal window, so that the desktop gives it a taskbar button and a place in Alt+Tab, which
// it would deny a tool window (a utility window to an X11 window manager). Its caption has the
// close box of the stored tool window and a minimize button, as a window with a taskbar button
// can be sent there; the fixed size leaves no maximize button.
constexpr Qt::WindowFlags k_window_flags = Qt::Window | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                                           Qt::WindowCloseButtonHint;

// The four group boxes of fields, in the order they are created.
struct GroupRow {
    QGroupBox* TForm1::*box;
    const char* caption;
    QRect place;
};

// The group boxes' members in the order of the shared layout's groups.
constexpr QGroupBox* TForm1::*k_group_boxes[] = {&TForm1::GroupBox2, &TForm1::GroupBox1,
                                                 &TForm1::GroupBox3, &TForm1::GroupBox4};

constexpr GroupRow group_row(layout::GroupIndex index)
{
    const layout::Group& group = layout::k_groups[index];
    return {k_group_boxes[index], group.caption.data(), to_qrect(group.place)};
}

constexpr GroupRow k_groups[] = {
    group_row(layout::general),
    group_row(layout::video),
    group_row(layout::audio),
    group_row(layout::other),
};

// The twelve fields with their labels, each group's rows in its focus order; places are within
// the group. `number` is the field's designer number, which the analysis's fields name.
struct FieldRow {
    int number;
    QGroupBox* TForm1::*group;
    QLabel* TForm1::*label;
    const char* caption;
    QRect label_place;
    EditField* TForm1::*field;
    QRect field_place;
    void (TForm1::*key_press)(QWidget* sender, QChar& key);
};

// Row `index` of the shared layout's fields with the members that hold its controls.
constexpr FieldRow field_row(std::size_t index, QLabel* TForm1::*label, EditField* TForm1::*field,
                             void (TForm1::*key_press)(QWidget* sender, QChar& key))
{
    const layout::FieldRow& row = layout::k_fields[index];
    return {row.number,
            k_group_boxes[row.group],
            label,
            row.caption.data(),
            to_qrect(row.label_place),
            field,
            to_qrect(row.field_place),
            key_press};
}

// The codec field, Edit1, keeps the window's font: the stored font of its own is three pixels
// high, too small to read.
constexpr FieldRow k_fields[] = {
    field_row(0, &TForm1::Label5, &TForm1::Edit5, &TForm1::Edit5KeyPress),
    field_row(1, &TForm1::Label6, &TForm1::Edit7, &TForm1::Edit7KeyPress),
    field_row(2, &TForm1::Label3, &TForm1::Edit8, &TForm1::Edit8KeyPress),
    field_row(3, &TForm1::Label12, &TForm1::Edit6, &TForm1::Edit6KeyPress),
    field_row(4, &TForm1::Label4, &TForm1::Edit1, &TForm1::Edit1KeyPress),
    field_row(5, &TForm1::Label1, &TForm1::Edit2, &TForm1::Edit2KeyPress),
    field_row(6, &TForm1::Label2, &TForm1::Edit3, &TForm1::Edit3KeyPress),
    field_row(7, &TForm1::Label8, &TForm1::Edit4, &TForm1::Edit4KeyPress),
    field_row(8, &TForm1::Label7, &TForm1::Edit10, &TForm1::Edit10KeyPress),
    field_row(9, &TForm1::Label9, &TForm1::Edit11, &TForm1::Edit11KeyPress),
    field_row(10, &TForm1::Label10, &TForm1::Edit12, &TForm1::Edit12KeyPress),
    field_row(11, &TForm1::Label15, &TForm1::Edit9, &TForm1::Edit9KeyPress),
};
static_assert(std::size(k_fields) == probe::k_field_count, "a field is missing or doubled");

QToolButton* make_button(QWidget* parent, const layout::Button& stored)
{
    auto* button = new QToolButton(parent);
    button->setText(
        QString::fromUtf8(stored.caption.data(), static_cast<qsizetype>(stored.caption.size())));
    button->setToolTip(
        QString::fromUtf8(stored.hint.data(), static_cast<qsizetype>(stored.hint.size())));
    button->setGeometry(to_qrect(stored.place));
    // Buttons never take the focus, so one of the fields always holds it and the fields'
    // Escape rule is the Escape key of the whole window.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The local file a drop carries, or nothing when it carries none.
std::optional<std::string> dropped_file(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return std::nullopt;
    }
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    return platform::file_system_path(url.toLocalFile());
}

} // namespace

TForm1::TForm1()
    : QWidget(nullptr, k_window_flags), OpenDialog1(this), show_message(platform::show_message),
      show_modal([](QDialog& form) { form.exec(); })
{
    setWindowTitle(QString::fromStdString(app::main_window_caption()));
    setFont(window_font());
    setFixedSize(k_client_width, k_client_height);
    setAcceptDrops(true);
    build_controls();
    fit_window_font(*this);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        centre_on_screen();
    }
}

void TForm1::centre_on_screen()
{
    // The whole window, frame included where the system already knows the frame.
    const QRect screen_area = screen()->availableGeometry();
    const QSize outer = size().grownBy(windowHandle()->frameMargins());
    move(screen_area.x() + (screen_area.width() - outer.width()) / 2,
         screen_area.y() + (screen_area.height() - outer.height()) / 2);
}

void TForm1::build_controls()
{
    // Created group by group in this order, each group's labels and fields after it, so that
    // later controls lie above earlier ones where they overlap.
    for (const GroupRow& group_row : k_groups) {
        QGroupBox* group = new GroupFrame(QString::fromUtf8(group_row.caption), this);
        group->setGeometry(group_row.place);
        this->*group_row.box = group;
        for (const FieldRow& row : k_fields) {
            if (row.group != group_row.box) {
                continue;
            }
            this->*row.label = make_label(group, row.caption, row.label_place);
            EditField* field = make_read_only_field(group, row.field_place);
            field->on_key_press = [this, handler = row.key_press](QWidget* sender, QChar& key) {
                (this->*handler)(sender, key);
            };
            this->*row.field = field;
            m_fields[static_cast<std::size_t>(row.number - 1)] = field;
        }
    }

    Info = make_button(this, layout::k_info_button);
    SpeedButton1 = make_button(this, layout::k_history_button);
    Open = make_button(this, layout::k_open_button);
    SpeedButton2 = make_button(this, layout::k_more_button);
    connect(Info, &QToolButton::clicked, this, [this] { run_handler([this] { InfoClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { run_handler([this] { SpeedButton1Click(); }); });
    connect(Open, &QToolButton::clicked, this, [this] { run_handler([this] { OpenClick(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { run_handler([this] { SpeedButton2Click(); }); });

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(to_qrect(layout::k_panel_place));
    Label11 = make_label(Panel1, layout::k_panel_label.caption.data(),
                         to_qrect(layout::k_panel_label.place));
    Label11->setAutoFillBackground(true);
    QPalette silver = Label11->palette();
    silver.setColor(QPalette::Window, QColor(colours::silver));
    Label11->setPalette(silver);

    QLabel* TForm1::*const greetings[] = {&TForm1::Label13, &TForm1::Label14, &TForm1::Label16};
    for (std::size_t i = 0; i < std::size(greetings); ++i) {
        this->*greetings[i] = make_label(this, layout::k_greeting_labels[i].caption.data(),
                                         to_qrect(layout::k_greeting_labels[i].place));
    }

    QWidget* previous = nullptr;
    for (const int number : layout::k_focus_order) {
        if (previous != nullptr) {
            setTabOrder(previous, field(number));
        }
        previous = field(number);
    }
    field(layout::k_focus_order.front())->setFocus(Qt::OtherFocusReason);
}

EditField* TForm1::field(int number) const
{
    assert(number >= 1 && number <= probe::k_field_count);
    return m_fields[static_cast<std::size_t>(number - 1)];
}

void TForm1::set_field(probe::Field which, std::string_view text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The name and the folder are the path's own bytes, in the file system's encoding; every
    // other text is UTF-8.
    const bool from_path = which == probe::Field::name || which == probe::Field::folder;
    EditField* target = field(static_cast<int>(which));
    target->setText(from_path ? QFile::decodeName(bytes) : QString::fromUtf8(bytes));
    // A long text shows its start, as the user reads it.
    target->setCursorPosition(0);
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && m_placed && !m_placed_with_frame) {
        // An X window manager frames the window only once it is shown, and does not move its
        // inside: centred again by the whole window once the frame is known.
        m_placed_with_frame = true;
        if (!windowHandle()->frameMargins().isNull()) {
            centre_on_screen();
        }
    }
    if (event->type() == QEvent::WindowActivate) {
        run_handler([this] { FormActivate(); });
    }
    return handled;
}

void TForm1::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A window manager may put the window on the screen without activating it; the
    // command-line file is analysed all the same once the window is there to show it.
    if (!m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(
            this, [this] { run_handler([this] { FormActivate(); }); }, Qt::QueuedConnection);
    }
}

void TForm1::FormActivate()
{
    std::optional<std::string> first_argument;
    if (platform::argument_count() >= 1) {
        first_argument = platform::argument(1);
    }
    m_app.activate(first_argument);
}

void TForm1::OpenClick() { m_app.open(); }

void TForm1::show_message_box(std::string_view text) { show_message(text); }

std::optional<std::string> TForm1::choose_file()
{
    if (!OpenDialog1.execute()) {
        return std::nullopt;
    }
    return OpenDialog1.file_name();
}

void TForm1::start_dialog_at(const std::string& path) { OpenDialog1.set_file_name(path); }

void TForm1::show_open_button(bool shown) { Open->setVisible(shown); }

void TForm1::focus_name_field() { Edit5->setFocus(Qt::OtherFocusReason); }

void TForm1::close_window() { close(); }

void TForm1::InfoClick()
{
    Form2->setWindowTitle(QString::fromUtf8(layout::k_info_caption.data(),
                                            static_cast<qsizetype>(layout::k_info_caption.size())));
    show_modal(*Form2);
}

void TForm1::SpeedButton1Click() { show_modal(*Form3); }

void TForm1::SpeedButton2Click()
{
    Form4->show_report(report());
    show_modal(*Form4);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_app.takes_drops() && dropped_file(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const std::optional<std::string> path = dropped_file(event->mimeData());
    if (!m_app.takes_drops() || !path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    run_handler([this, &path] { m_app.drop(*path); });
}

void TForm1::Edit1KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit2KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit3KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit4KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit5KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit6KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit7KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit8KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit9KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit10KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit11KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }
void TForm1::Edit12KeyPress(QWidget* /*sender*/, QChar& key) { close_on_escape(this, key); }

} // namespace vexlor::ui
