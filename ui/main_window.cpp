#include "ui/main_window.hpp"

#include "app/collection.hpp"
#include "app/keys.hpp"
#include "app/texts.hpp"
#include "platform/qt/command_line.hpp"
#include "platform/qt/key_state.hpp"
#include "platform/qt/message_box.hpp"
#include "ui/application.hpp"
#include "ui/collection_window.hpp"
#include "ui/history_window.hpp"
#include "ui/info_window.hpp"
#include "ui/more_info_window.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QMimeData>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>
#include <utility>

namespace vexlor::ui {

MainWindow* main_window = nullptr;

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

// The group boxes' members in the order of the shared layout's groups.
constexpr QGroupBox* MainWindow::*k_group_boxes[] = {
    &MainWindow::general_group, &MainWindow::video_group, &MainWindow::audio_group,
    &MainWindow::other_group};
static_assert(std::size(k_group_boxes) == layout::k_groups.size(), "a group box is missing");

// The members that hold a field's label and its edit control.
struct FieldMembers {
    probe::Field field;
    QLabel* MainWindow::*label;
    EditField* MainWindow::*edit;
};

// By the field they show, in the order of its probe::Field values. The codec field keeps the
// window's font: the stored font of its own is three pixels high, too small to read.
constexpr FieldMembers k_field_members[] = {
    {probe::Field::codec, &MainWindow::codec_label, &MainWindow::codec_field},
    {probe::Field::video_size, &MainWindow::video_size_label, &MainWindow::video_size_field},
    {probe::Field::time, &MainWindow::time_label, &MainWindow::time_field},
    {probe::Field::fps, &MainWindow::fps_label, &MainWindow::fps_field},
    {probe::Field::name, &MainWindow::name_label, &MainWindow::name_field},
    {probe::Field::subtitles, &MainWindow::subtitles_label, &MainWindow::subtitles_field},
    {probe::Field::folder, &MainWindow::folder_label, &MainWindow::folder_field},
    {probe::Field::file_size, &MainWindow::file_size_label, &MainWindow::file_size_field},
    {probe::Field::all_in_one, &MainWindow::summary_label, &MainWindow::summary_field},
    {probe::Field::audio_codec, &MainWindow::audio_codec_label, &MainWindow::audio_codec_field},
    {probe::Field::sampling_rate, &MainWindow::sampling_rate_label,
     &MainWindow::sampling_rate_field},
    {probe::Field::channels, &MainWindow::channels_label, &MainWindow::channels_field},
};

constexpr bool members_in_field_order()
{
    for (std::size_t i = 0; i < std::size(k_field_members); ++i) {
        if (static_cast<int>(k_field_members[i].field) != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return std::size(k_field_members) == probe::k_field_count;
}
static_assert(members_in_field_order(), "a field's members are missing or out of place");

QToolButton* make_button(QWidget* parent, const layout::Button& stored, app::KeyAction action)
{
    auto* button = new QToolButton(parent);
    button->setText(to_qstring(stored.caption));
    button->setToolTip(QString::fromStdString(app::button_tooltip(stored.hint, action)));
    button->setGeometry(to_qrect(stored.place));
    // Buttons never take the focus, so one of the fields always holds it and the fields'
    // Escape rule is the Escape key of the whole window.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A key event as the shared key rule knows it.
app::Key key_of(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_O:
        return app::Key::letter_o;
    case Qt::Key_H:
        return app::Key::letter_h;
    case Qt::Key_M:
        return app::Key::letter_m;
    case Qt::Key_F1:
        return app::Key::f1;
    default:
        return app::Key::other;
    }
}

unsigned modifiers_of(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    unsigned modifiers = app::no_modifier;
    if (held.testFlag(Qt::ControlModifier)) {
        modifiers |= app::ctrl;
    }
    if (held.testFlag(Qt::ShiftModifier)) {
        modifiers |= app::shift;
    }
    // The rule knows one other modifier: Meta counts as Alt, so that neither leaves a
    // window manager's combination to open a window here.
    if (held.testFlag(Qt::AltModifier) || held.testFlag(Qt::MetaModifier)) {
        modifiers |= app::alt;
    }
    return modifiers;
}

// The local files and folders a drop carries; none when it carries anything else.
std::vector<std::string> dropped_paths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        paths.push_back(platform::file_system_path(url.toLocalFile()));
    }
    return paths;
}

} // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, k_window_flags), open_dialog(this), show_message(platform::show_message),
      show_modal([](QDialog& window) { window.exec(); })
{
    setWindowTitle(QString::fromStdString(app::main_window_caption()));
    setFont(window_font());
    setFixedSize(k_client_width, k_client_height);
    setAcceptDrops(true);
    build_controls();
    fit_window_font(*this);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        centre_on_screen();
    }
}

void MainWindow::centre_on_screen()
{
    // The whole window, frame included where the system already knows the frame.
    const QRect screen_area = screen()->availableGeometry();
    const QSize outer = size().grownBy(windowHandle()->frameMargins());
    move(screen_area.x() + (screen_area.width() - outer.width()) / 2,
         screen_area.y() + (screen_area.height() - outer.height()) / 2);
}

void MainWindow::build_controls()
{
    // Created group by group in the layout's order, each group's labels and fields after it, so
    // that later controls lie above earlier ones where they overlap.
    for (std::size_t g = 0; g < layout::k_groups.size(); ++g) {
        const layout::Group& stored = layout::k_groups[g];
        QGroupBox* group = new GroupFrame(to_qstring(stored.caption), this);
        group->setGeometry(to_qrect(stored.place));
        this->*k_group_boxes[g] = group;
        for (const layout::FieldRow& row : layout::k_fields) {
            if (static_cast<std::size_t>(row.group) != g) {
                continue;
            }
            const FieldMembers& members = k_field_members[static_cast<std::size_t>(row.number - 1)];
            QLabel* label = make_label(group, row.caption.data(), to_qrect(row.label_place));
            this->*members.label = label;
            EditField* field = make_read_only_field(group, to_qrect(row.field_place));
            field->on_key_press = close_on_escape;
            // Named by its own label: a screen reader would otherwise name it by its group.
            field->setAccessibleName(to_qstring(layout::accessible_name(row)));
            label->setBuddy(field);
            // The buttons' keys reach the window from whichever field has the focus, before the
            // field sees them.
            field->installEventFilter(this);
            this->*members.edit = field;
        }
    }

    struct ButtonMembers {
        QToolButton* MainWindow::*button;
        const layout::Button* stored;
        app::KeyAction action;
    };
    const ButtonMembers buttons[] = {
        {&MainWindow::info_button, &layout::k_info_button, app::KeyAction::info},
        {&MainWindow::history_button, &layout::k_history_button, app::KeyAction::history},
        {&MainWindow::open_button, &layout::k_open_button, app::KeyAction::open},
        {&MainWindow::more_info_button, &layout::k_more_button, app::KeyAction::more_info},
    };
    for (const ButtonMembers& members : buttons) {
        this->*members.button = make_button(this, *members.stored, members.action);
    }
    connect(info_button, &QToolButton::clicked, this,
            [this] { run_handler([this] { info_clicked(); }); });
    connect(history_button, &QToolButton::clicked, this,
            [this] { run_handler([this] { history_clicked(); }); });
    connect(open_button, &QToolButton::clicked, this,
            [this] { run_handler([this] { open_clicked(); }); });
    // A folder is opened from Open's menu, or with its key.
    open_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(open_button, &QToolButton::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Open files...\tCtrl+O"), this,
                       [this] { run_handler([this] { open_clicked(); }); });
        menu.addAction(QStringLiteral("Open folder...\tCtrl+Shift+O"), this,
                       [this] { run_handler([this] { open_folder_clicked(); }); });
        menu.exec(open_button->mapToGlobal(at));
    });
    connect(more_info_button, &QToolButton::clicked, this,
            [this] { run_handler([this] { more_info_clicked(); }); });

    panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(to_qrect(layout::k_panel_place));
    panel_label = make_label(panel, layout::k_panel_label.caption.data(),
                             to_qrect(layout::k_panel_label.place));
    panel_label->setAutoFillBackground(true);
    QPalette silver = panel_label->palette();
    silver.setColor(QPalette::Window, QColor(colours::silver));
    panel_label->setPalette(silver);

    for (std::size_t i = 0; i < greeting_labels.size(); ++i) {
        greeting_labels[i] = make_label(this, layout::k_greeting_labels[i].caption.data(),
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

EditField* MainWindow::field(int number) const
{
    assert(number >= 1 && number <= probe::k_field_count);
    return this->*k_field_members[static_cast<std::size_t>(number - 1)].edit;
}

void MainWindow::set_field(probe::Field which, std::string_view text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The name and the folder are the path's own bytes, in the file system's encoding; every
    // other text is UTF-8.
    const bool from_path = which == probe::Field::name || which == probe::Field::folder;
    // A long text shows its start, as the user reads it, and the whole of it as its tooltip.
    field(static_cast<int>(which))
        ->show_text(from_path ? QFile::decodeName(bytes) : QString::fromUtf8(bytes));
}

bool MainWindow::event(QEvent* event)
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
        run_handler([this] { activate(); });
    }
    return handled;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While Escape is held, a key that types a character belongs to the fields' Escape rule,
    // which closes the window.
    if (event->type() == QEvent::KeyPress && !platform::escape_key_down() &&
        run_key(*static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (!run_key(*event)) {
        QWidget::keyPressEvent(event);
    }
}

bool MainWindow::run_key(const QKeyEvent& event)
{
    const std::optional<app::KeyAction> action =
        m_app.key_action(key_of(event), modifiers_of(event));
    if (!action) {
        return false;
    }
    switch (*action) {
    case app::KeyAction::open:
        run_handler([this] { open_clicked(); });
        break;
    case app::KeyAction::open_folder:
        run_handler([this] { open_folder_clicked(); });
        break;
    case app::KeyAction::info:
        run_handler([this] { info_clicked(); });
        break;
    case app::KeyAction::history:
        run_handler([this] { history_clicked(); });
        break;
    case app::KeyAction::more_info:
        run_handler([this] { more_info_clicked(); });
        break;
    }
    return true;
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A window manager may put the window on the screen without activating it; the
    // command-line file is analysed all the same once the window is there to show it.
    if (!m_painted) {
        m_painted = true;
        QMetaObject::invokeMethod(
            this, [this] { run_handler([this] { activate(); }); }, Qt::QueuedConnection);
    }
}

void MainWindow::activate()
{
    // Every activation of the window comes here; only the first looks at the command line,
    // whose folders it would otherwise look up on the disk each time.
    if (m_app.activated()) {
        return;
    }
    std::optional<std::string> first_argument;
    // A run started on a collection shows it in a window of its own; this one starts empty.
    if (platform::argument_count() >= 1 &&
        !app::is_collection(platform::arguments_after_program())) {
        first_argument = platform::argument(1);
    }
    m_app.activate(first_argument);
}

void MainWindow::open_clicked() { m_app.open(); }

void MainWindow::open_folder_clicked() { m_app.open_folder(); }

void MainWindow::show_from_collection(const std::string& path)
{
    show();
    raise();
    activateWindow();
    m_app.show_from_collection(path);
}

void MainWindow::show_message_box(std::string_view text) { show_message(text); }

std::vector<std::string> MainWindow::choose_files()
{
    if (!open_dialog.execute()) {
        return {};
    }
    return open_dialog.files();
}

void MainWindow::start_dialog_at(const std::string& path) { open_dialog.set_file_name(path); }

std::optional<std::string> MainWindow::choose_folder() { return open_dialog.execute_for_folder(); }

void MainWindow::open_collection(std::vector<std::string> paths)
{
    open_collection_window(std::move(paths));
}

void MainWindow::show_open_button(bool shown) { open_button->setVisible(shown); }

void MainWindow::focus_name_field() { name_field->setFocus(Qt::OtherFocusReason); }

void MainWindow::close_window() { close(); }

void MainWindow::info_clicked()
{
    info_window->setWindowTitle(to_qstring(layout::k_info_caption));
    show_modal(*info_window);
}

void MainWindow::history_clicked() { show_modal(*history_window); }

void MainWindow::more_info_clicked()
{
    more_info_window->show_report(report());
    show_modal(*more_info_window);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_app.takes_drop(dropped_paths(event->mimeData()))) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = dropped_paths(event->mimeData());
    if (!m_app.takes_drop(paths)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    run_handler([this, &paths] { m_app.drop(paths); });
}

} // namespace vexlor::ui
