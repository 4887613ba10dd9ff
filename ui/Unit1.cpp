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
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>

namespace vexlor::ui {

TForm1* Form1 = nullptr;

namespace {

constexpr int k_client_width = 203;
constexpr int k_client_height = 458;

// A normal window, so that the desktop gives it a taskbar button and a place in Alt+Tab, which
// it would deny a tool window (a utility window to an X11 window manager). Its caption has the
// close box of the stored tool window and a minimize button, as a window with a taskbar button
// can be sent there; the fixed size leaves no maximize button.
constexpr Qt::WindowFlags k_window_flags = Qt::Window | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                                           Qt::WindowCloseButtonHint;

// The four group boxes of fields, in the order they are created; `tab_order` is their place in
// the window's focus order.
struct GroupRow {
    QGroupBox* TForm1::*box;
    const char* caption;
    QRect place;
    int tab_order;
};

constexpr GroupRow k_groups[] = {
    {&TForm1::GroupBox2, "General", QRect(8, 8, 185, 89), 1},
    {&TForm1::GroupBox1, "Video", QRect(8, 104, 185, 89), 0},
    {&TForm1::GroupBox3, "Audio", QRect(8, 200, 185, 73), 2},
    {&TForm1::GroupBox4, "Other", QRect(8, 272, 185, 41), 4},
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

// The codec field, Edit1, keeps the window's font: the stored font of its own is three pixels
// high, too small to read.
constexpr FieldRow k_fields[] = {
    {5, &TForm1::GroupBox2, &TForm1::Label5, "Name", QRect(8, 16, 28, 13), &TForm1::Edit5,
     QRect(80, 16, 97, 21), &TForm1::Edit5KeyPress},
    {7, &TForm1::GroupBox2, &TForm1::Label6, "Path", QRect(8, 32, 22, 13), &TForm1::Edit7,
     QRect(80, 32, 97, 21), &TForm1::Edit7KeyPress},
    {8, &TForm1::GroupBox2, &TForm1::Label3, "File size", QRect(8, 48, 41, 13), &TForm1::Edit8,
     QRect(80, 48, 97, 21), &TForm1::Edit8KeyPress},
    {6, &TForm1::GroupBox2, &TForm1::Label12, "Subtitles", QRect(8, 64, 40, 13), &TForm1::Edit6,
     QRect(80, 64, 97, 21), &TForm1::Edit6KeyPress},
    {1, &TForm1::GroupBox1, &TForm1::Label4, "Codec", QRect(8, 16, 31, 13), &TForm1::Edit1,
     QRect(80, 16, 97, 21), &TForm1::Edit1KeyPress},
    {2, &TForm1::GroupBox1, &TForm1::Label1, "Video size", QRect(8, 32, 48, 13), &TForm1::Edit2,
     QRect(80, 32, 97, 21), &TForm1::Edit2KeyPress},
    {3, &TForm1::GroupBox1, &TForm1::Label2, "Time", QRect(8, 48, 23, 13), &TForm1::Edit3,
     QRect(80, 48, 97, 21), &TForm1::Edit3KeyPress},
    {4, &TForm1::GroupBox1, &TForm1::Label8, "Fps", QRect(8, 64, 17, 13), &TForm1::Edit4,
     QRect(80, 64, 97, 21), &TForm1::Edit4KeyPress},
    {10, &TForm1::GroupBox3, &TForm1::Label7, "Codec", QRect(8, 17, 31, 13), &TForm1::Edit10,
     QRect(80, 16, 97, 21), &TForm1::Edit10KeyPress},
    {11, &TForm1::GroupBox3, &TForm1::Label9, "Sampling rate", QRect(8, 33, 73, 13),
     &TForm1::Edit11, QRect(80, 32, 97, 21), &TForm1::Edit11KeyPress},
    {12, &TForm1::GroupBox3, &TForm1::Label10, "Channels", QRect(8, 50, 44, 13), &TForm1::Edit12,
     QRect(80, 48, 97, 21), &TForm1::Edit12KeyPress},
    {9, &TForm1::GroupBox4, &TForm1::Label15, "All in one", QRect(8, 20, 43, 13), &TForm1::Edit9,
     QRect(80, 12, 97, 21), &TForm1::Edit9KeyPress},
};
static_assert(std::size(k_fields) == probe::k_field_count, "a field is missing or doubled");

QToolButton* make_button(QWidget* parent, const char* caption, const char* hint, const QRect& place)
{
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(QString::fromUtf8(hint));
    button->setGeometry(place);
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
        // The whole window, frame included where the system already knows the frame.
        const QRect screen_area = screen()->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(screen_area.x() + (screen_area.width() - outer.width()) / 2,
             screen_area.y() + (screen_area.height() - outer.height()) / 2);
    }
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

    Info = make_button(this, "Info", "Info about program", QRect(8, 320, 41, 33));
    SpeedButton1 = make_button(this, "History", "History of program", QRect(56, 320, 41, 33));
    Open = make_button(this, "Open", "Open *.avi file", QRect(104, 320, 41, 33));
    SpeedButton2 = make_button(this, "More", "Show me more", QRect(152, 320, 41, 33));
    connect(Info, &QToolButton::clicked, this, [this] { run_handler([this] { InfoClick(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { run_handler([this] { SpeedButton1Click(); }); });
    connect(Open, &QToolButton::clicked, this, [this] { run_handler([this] { OpenClick(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { run_handler([this] { SpeedButton2Click(); }); });

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(8, 360, 185, 25);
    Label11 = make_label(Panel1, "Vexlor: what an AVI file holds", QRect(8, 4, 172, 13));
    Label11->setAutoFillBackground(true);
    QPalette silver = Label11->palette();
    silver.setColor(QPalette::Window, QColor(colours::silver));
    Label11->setPalette(silver);

    Label13 = make_label(this, "Greetings to all who try it,", QRect(8, 392, 159, 13));
    Label14 = make_label(this, "report a fault or send an", QRect(8, 408, 147, 13));
    Label16 = make_label(this, "idea. Enjoy your films!", QRect(8, 424, 144, 13));

    // Window-wide focus order: the groups by their own tab order, then each group's fields in
    // the order of their rows.
    auto groups_by_tab_order = std::to_array(k_groups);
    std::ranges::sort(groups_by_tab_order, {}, &GroupRow::tab_order);
    QWidget* previous = nullptr;
    for (const GroupRow& group_row : groups_by_tab_order) {
        for (const FieldRow& row : k_fields) {
            if (row.group != group_row.box) {
                continue;
            }
            if (previous != nullptr) {
                setTabOrder(previous, this->*row.field);
            }
            previous = this->*row.field;
        }
    }
    Edit1->setFocus(Qt::OtherFocusReason);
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
    Form2->setWindowTitle(QStringLiteral("Info"));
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
