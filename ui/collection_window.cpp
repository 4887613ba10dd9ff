/*
 * Shows a collection of files as a table that fills while an app::CollectionRun reads them. The
 * run's wake-ups and a timer both lead to take_rows on the window's own thread, which moves rows
 * into SheetModel; SheetProxy sorts and filters them for the view. A row number is thus either a
 * place in the view or a row of the sheet, and mapToSource has to stand between the two. Export
 * and summaries hand a list of paths to run_report, which waits in a nested event loop while
 * m_reporting keeps the window from closing.
 */
#include "ui/collection_window.hpp"

#include "platform/qt/message_box.hpp"
#include "platform/qt/open_dialog.hpp"
#include "ui/application.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

namespace vexlor::ui {

namespace {

// Often enough that rows seem to come as they are read, seldom enough that a collection read at
// the disk's speed costs the window little.
constexpr std::chrono::milliseconds k_take_interval{50};
// Rows added at one go: a few milliseconds' work for the table, so the window answers between.
constexpr std::size_t k_most_rows_at_once = 2000;

// The windows delete themselves when closed, and their pointers here then turn null. Such entries
// stay until the next window is opened, so a reader of the list has to skip them.
std::vector<QPointer<CollectionWindow>> g_windows;

// The text is a view with its own length, so the length is passed on and no closing null character
// is relied upon.
QString cell_text(const app::SheetRow& row, app::SheetColumn column)
{
    const std::string_view text = row.cell(column);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // The name and the folder are the path's own bytes, in the file system's encoding.
    const bool from_path = column == app::SheetColumn::name || column == app::SheetColumn::folder;
    return from_path ? QFile::decodeName(bytes) : QString::fromUtf8(bytes);
}

// The local files and folders a drop carries.
std::vector<std::string> dropped_paths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        // Links to places other than the local file system are passed over. A drop of nothing else
        // gives an empty list, which the drag and drop handlers take as nothing to open.
        if (url.isLocalFile()) {
            paths.push_back(platform::file_system_path(url.toLocalFile()));
        }
    }
    return paths;
}

} // namespace

// The run appends to the sheet before the view is told, so m_rows holds back the count the view
// sees until beginInsertRows has named the new rows. With 100 rows shown and 20 taken, the sheet
// holds 120, the range named is 100 to 119, and m_rows becomes 120. When nothing was taken the
// range would end before it starts, so no insertion is announced.
std::size_t SheetModel::take_rows(app::CollectionRun& run, std::size_t most)
{
    const std::size_t taken = run.take_rows(m_sheet, most);
    if (taken > 0) {
        beginInsertRows({}, m_rows, static_cast<int>(m_sheet.size()) - 1);
        m_rows = static_cast<int>(m_sheet.size());
        endInsertRows();
    }
    return taken;
}

// The sheet and m_rows change together inside the reset, so the proxy and the view drop their old
// indexes before they ask for rows again.
void SheetModel::clear()
{
    beginResetModel();
    m_sheet.clear();
    m_rows = 0;
    endResetModel();
}

// A table has rows under the root alone; a cell as parent has none.
int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(app::k_sheet_column_count);
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    // The bound is m_rows and not the size of the sheet, which may already hold rows that the view
    // has not been told of.
    if (!index.isValid() || index.row() >= m_rows) {
        return {};
    }
    const app::SheetColumnInfo& info =
        app::k_sheet_columns[static_cast<std::size_t>(index.column())];
    const app::SheetRow& row = m_sheet.row(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(row, info.column);
    case Qt::ToolTipRole:
        // The whole path on the name, where the sheet shows only the part below the folder.
        if (info.column == app::SheetColumn::name) {
            return QFile::decodeName(
                QByteArray(row.path().data(), static_cast<qsizetype>(row.path().size())));
        }
        return cell_text(row, info.column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (info.figures ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, so the column table is indexed
    // only within its bounds.
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(app::k_sheet_column_count)) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const app::SheetColumnInfo& info = app::k_sheet_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) {
        return to_qstring(info.title);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (info.figures ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

// Keeps the model beside the base class's own pointer to it, so that sorting and filtering read
// the sheet's rows directly instead of going through data().
SheetProxy::SheetProxy(SheetModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(&model);
    // Rows that come while the sheet is sorted or filtered find their place as they come.
    setDynamicSortFilter(true);
}

void SheetProxy::set_filter(app::SheetFilter filter)
{
    m_filter = std::move(filter);
    // The filter must be in place before this call, which tests the rows again with it. Columns
    // are not filtered and need no second look.
    invalidateRowsFilter();
}

// Both indexes belong to the source model, so their rows are rows of the sheet and need no
// mapping.
bool SheetProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto column = app::k_sheet_columns[static_cast<std::size_t>(left.column())].column;
    return app::sorts_before(m_model.sheet(), column, static_cast<std::size_t>(left.row()),
                             static_cast<std::size_t>(right.row()));
}

bool SheetProxy::filterAcceptsRow(int source_row, const QModelIndex& /*parent*/) const
{
    return m_filter.keeps(m_model.sheet().row(static_cast<std::size_t>(source_row)));
}

// The message box, the clipboard, the export path and the display of a file are held as functions,
// so a caller can put others in their place. show_file reads main_window when it is called, not
// when this window is made.
CollectionWindow::CollectionWindow(std::vector<std::string> paths)
    : QWidget(nullptr, Qt::Window), show_message(platform::show_message),
      set_clipboard([](const QString& text) { QGuiApplication::clipboard()->setText(text); }),
      show_file([](const std::string& path) { main_window->show_from_collection(path); })
{
    // Closing the window deletes it, so it has to be created with new, and a pointer to it must
    // not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    choose_export_path = [this]() {
        return platform::choose_save_path(this, m_last_export, QStringLiteral("CSV file (*.csv)"));
    };
    // The controls come before open, which empties the model and sets the stop button and the
    // progress bar.
    build_controls();
    m_timer.setInterval(k_take_interval);
    // What take_rows throws is kept by run_handler, since it must not pass through Qt's timer
    // code.
    connect(&m_timer, &QTimer::timeout, this, [this] { run_handler([this] { take_rows(); }); });
    open(std::move(paths));
}

CollectionWindow::~CollectionWindow()
{
    // The run's thread wakes this window: it ends while the window is whole.
    m_run.reset();
}

// Creates the controls, joins them to their handlers and gives the window its first size. The
// model has to exist before the proxy, and the proxy before the table that shows it. Each
// connection goes through run_handler, so an exception ends the program's run instead of leaving a
// slot.
void CollectionWindow::build_controls()
{
    auto* filter_label = new QLabel(QStringLiteral("&Filter:"), this);
    filter_field = new QLineEdit(this);
    filter_field->setClearButtonEnabled(true);
    filter_field->setPlaceholderText(QStringLiteral("any text of a row"));
    filter_label->setBuddy(filter_field);
    pitfalls_box = new QCheckBox(QStringLiteral("Only files with a &pitfall"), this);
    pitfalls_box->setToolTip(
        QStringLiteral("Refused files, files with a pitfall and files fit for no DivX profile"));

    model = new SheetModel(this);
    proxy = new SheetProxy(*model, this);
    table = new QTableView(this);
    table->setModel(proxy);
    table->setAccessibleName(QStringLiteral("Files"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    // Tab leaves the table for the next control instead of walking through its cells, as the tab
    // order below expects.
    table->setTabKeyNavigation(false);
    // Lets eventFilter see the copy key before the table handles it.
    table->installEventFilter(this);
    table->verticalHeader()->hide();
    // One row height for every row: a hundred thousand rows are never measured one by one.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    // Wide enough for the usual value and for the title with its sort arrow: figures are
    // measured in digits, which are wider than the average letter.
    const QFontMetrics text = table->fontMetrics();
    const QFontMetrics titles = header->fontMetrics();
    for (std::size_t i = 0; i < app::k_sheet_columns.size(); ++i) {
        const app::SheetColumnInfo& info = app::k_sheet_columns[i];
        // A column of figures with a width of 8 is measured as eight zeros, other columns by the
        // average letter. If the value needs 70 pixels and the title 50 with a height of 15, the
        // title side counts 50 + 30 = 80 and the column gets 80 + 12 = 92.
        const int value = info.figures
                              ? text.horizontalAdvance(QString(info.width, QLatin1Char('0')))
                              : info.width * text.averageCharWidth();
        const int title = titles.horizontalAdvance(to_qstring(info.title)) + 2 * titles.height();
        header->resizeSection(static_cast<int>(i), std::max(value, title) + 12);
    }
    header->setStretchLastSection(true);
    // The order found until a header is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the column under the sort indicator, so the indicator
    // has to be cleared before this line.
    table->setSortingEnabled(true);

    status_label = new QLabel(this);
    progress_bar = new QProgressBar(this);
    progress_bar->setTextVisible(false);
    progress_bar->setMaximumWidth(200);
    stop_button = new QPushButton(QStringLiteral("&Stop"), this);
    export_button = new QPushButton(QStringLiteral("&Export CSV..."), this);
    export_button->setToolTip(
        QStringLiteral("The rows shown, as vexlor-cli --csv writes them (Ctrl+E)"));
    summaries_button = new QPushButton(QStringLiteral("Copy su&mmary lines"), this);
    summaries_button->setToolTip(QStringLiteral(
        "The summary line of each selected file, or of every file shown (Ctrl+Shift+C)"));

    auto* top = new QHBoxLayout;
    top->addWidget(filter_label);
    top->addWidget(filter_field, 1);
    top->addWidget(pitfalls_box);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_label, 1);
    bottom->addWidget(progress_bar);
    bottom->addWidget(stop_button);
    bottom->addWidget(export_button);
    bottom->addWidget(summaries_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table, 1);
    layout->addLayout(bottom);

    setTabOrder(filter_field, pitfalls_box);
    setTabOrder(pitfalls_box, table);
    setTabOrder(table, stop_button);
    setTabOrder(stop_button, export_button);
    setTabOrder(export_button, summaries_button);

    connect(filter_field, &QLineEdit::textChanged, this,
            [this] { run_handler([this] { filter_changed(); }); });
    connect(pitfalls_box, &QCheckBox::toggled, this,
            [this] { run_handler([this] { filter_changed(); }); });
    connect(stop_button, &QPushButton::clicked, this,
            [this] { run_handler([this] { stop_clicked(); }); });
    connect(export_button, &QPushButton::clicked, this,
            [this] { run_handler([this] { export_clicked(); }); });
    connect(summaries_button, &QPushButton::clicked, this,
            [this] { run_handler([this] { copy_summaries(); }); });
    connect(table, &QTableView::activated, this, [this](const QModelIndex& index) {
        // The index comes from the proxy, so its row is a place in the view, which is what
        // open_row takes.
        run_handler([this, &index] { open_row(index.row()); });
    });

    // The action is copied into the connection, because the shortcut outlives this function.
    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* made = new QShortcut(keys, this);
        connect(made, &QShortcut::activated, this, [action] { run_handler(action); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        filter_field->setFocus(Qt::ShortcutFocusReason);
        filter_field->selectAll();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { export_clicked(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copy_summaries(); });

    // Every column in view where the screen has the room.
    int columns_width = 0;
    for (int i = 0; i < header->count(); ++i) {
        columns_width += header->sectionSize(i);
    }
    const QRect screen_area = screen()->availableGeometry();
    // At most nine tenths of the free screen. Columns of 1500 pixels ask for 1540: a screen 1920
    // wide allows 1728 and gives 1540, one 1366 wide gives 1229.
    resize(std::min(columns_width + 40, screen_area.width() * 9 / 10),
           std::min(640, screen_area.height() * 9 / 10));
}

// Starts a new collection in this window, in place of one it may already show. The filter field
// and the pitfall box keep their state, so the new rows are filtered as the old ones were.
void CollectionWindow::open(std::vector<std::string> paths)
{
    // A wake-up that the old run has already queued may still arrive later. It calls take_rows,
    // which looks at m_run as it is then and so takes rows of the new run.
    m_run.reset();
    model->clear();
    m_opened = std::move(paths);
    setWindowTitle(to_qstring(app::collection_caption(m_opened)));
    m_run_finished = false;
    // The run calls this from its own thread, where widgets must not be touched, so the work is
    // queued to the window's thread. Being queued, it also waits until m_run has been assigned,
    // even if the run wakes the window at once.
    m_run = std::make_unique<app::CollectionRun>(m_opened, 0, [this] {
        QMetaObject::invokeMethod(
            this, [this] { run_handler([this] { take_rows(); }); }, Qt::QueuedConnection);
    });
    stop_button->setEnabled(true);
    progress_bar->show();
    m_timer.start();
    show_status();
}

// Moves one batch of rows into the table and, once the run has ended and the last batch was not
// full, closes the reading phase. Of 4500 waiting rows, two calls take 2000 each and a third takes
// 500. With exactly 4000, the third call takes none and can then see the end. Asking for the
// progress after the rows could miss some: rows delivered between the two steps would stay behind
// when the timer stops.
void CollectionWindow::take_rows()
{
    if (!m_run) {
        return;
    }
    // The progress first: a finished run has delivered every row before it says so.
    const app::CollectionRun::Progress progress = m_run->progress();
    if (model->take_rows(*m_run, k_most_rows_at_once) == k_most_rows_at_once) {
        // More wait: taken after the window has drawn and answered what came meanwhile.
        if (!m_more_queued) {
            m_more_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_more_queued = false;
                    run_handler([this] { take_rows(); });
                },
                Qt::QueuedConnection);
        }
        // A full batch ends here even when the run has finished, because rows may still be
        // waiting.
        show_status();
        return;
    }
    if (progress.finished) {
        m_run_finished = true;
        m_timer.stop();
        stop_button->setEnabled(false);
        progress_bar->hide();
    }
    show_status();
}

// Brings the status line and the progress bar in step with the run and the table. The count of
// rows shown is passed only while a filter is in force.
void CollectionWindow::show_status()
{
    const app::CollectionRun::Progress progress =
        m_run ? m_run->progress() : app::CollectionRun::Progress{};
    app::CollectionRun::Progress shown = progress;
    // What the table holds: the rows taken, not those read since.
    shown.finished = m_run_finished;
    const bool filtering = !filter_field->text().isEmpty() || pitfalls_box->isChecked();
    status_label->setText(to_qstring(app::collection_status(
        shown, m_run != nullptr && m_run->stopped(), model->sheet(),
        filtering ? std::optional<std::size_t>(static_cast<std::size_t>(proxy->rowCount()))
                  : std::nullopt)));
    // The bar takes int, so larger counts are cut to its limit. Its maximum is the number of files
    // found and its value the number of rows in the table. While nothing has been found the
    // maximum is 0, which Qt draws as a busy bar.
    progress_bar->setMaximum(static_cast<int>(std::min<std::uint64_t>(progress.found, INT32_MAX)));
    progress_bar->setValue(
        static_cast<int>(std::min<std::uint64_t>(model->sheet().size(), INT32_MAX)));
}

void CollectionWindow::stop_clicked()
{
    // The run is kept after the stop, so rows it has already read can still be taken and the
    // status can say that it was stopped.
    if (m_run) {
        m_run->stop();
        show_status();
    }
}

void CollectionWindow::filter_changed()
{
    proxy->set_filter(
        app::make_filter(filter_field->text().toStdString(), pitfalls_box->isChecked()));
    show_status();
}

// Gives sheet rows, not places in the view. The sort works on places and has to come before the
// mapping: if sheet rows 7 and 2 are shown in that order, the result is 7, 2 even when 2 was
// selected first.
std::vector<std::uint32_t> CollectionWindow::selected_rows() const
{
    std::vector<std::uint32_t> rows;
    QModelIndexList selected = table->selectionModel()->selectedRows();
    // In the order shown, whatever order they were selected in.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : selected) {
        rows.push_back(static_cast<std::uint32_t>(proxy->mapToSource(index).row()));
    }
    return rows;
}

std::vector<std::string> CollectionWindow::shown_paths(bool selected) const
{
    std::vector<std::uint32_t> rows;
    if (selected) {
        rows = selected_rows();
    }
    // Reached with no rows both when all are wanted and when nothing is selected, so a report on
    // the selection falls back to every row that passes the filter, in the order shown.
    if (rows.empty()) {
        for (int place = 0; place < proxy->rowCount(); ++place) {
            rows.push_back(
                static_cast<std::uint32_t>(proxy->mapToSource(proxy->index(place, 0)).row()));
        }
    }
    std::vector<std::string> paths;
    paths.reserve(rows.size());
    for (const std::uint32_t row : rows) {
        paths.emplace_back(model->sheet().row(row).path());
    }
    return paths;
}

void CollectionWindow::copy_rows()
{
    const std::vector<std::uint32_t> rows = selected_rows();
    // With nothing selected the clipboard keeps what it had.
    if (rows.empty()) {
        return;
    }
    set_clipboard(to_qstring(app::tab_separated(model->sheet(), rows, "\n")));
}

// Runs a report to its end and tells whether it succeeded, while the window goes on drawing. The
// job has its own list of paths, so rows that take_rows adds during the wait do not enter the
// report. The write function is called from the job's thread, so what it captures must not be
// touched by the caller until this returns.
bool CollectionWindow::run_report(std::vector<std::string> paths, app::ReportKind kind,
                                  const app::ReportJob::Write& write)
{
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const app::ReportJob job(std::move(paths), kind, write);
    // The files are read on the job's own threads; the window keeps drawing meanwhile, but takes
    // no input that could change what the job was given.
    m_reporting = true;
    QEventLoop waiting;
    QTimer look;
    // The end of the job is looked for every 10 milliseconds from this thread, so the job need not
    // know of the event loop.
    connect(&look, &QTimer::timeout, &waiting, [&] {
        if (job.finished()) {
            waiting.quit();
        }
    });
    look.start(10);
    // A job that is already done needs no loop and no first tick of the timer.
    if (!job.finished()) {
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_reporting = false;
    QApplication::restoreOverrideCursor();
    return job.succeeded();
}

void CollectionWindow::copy_summaries()
{
    std::string lines;
    run_report(shown_paths(true), app::ReportKind::summaries, [&lines](std::string_view text) {
        lines += text;
        return true;
    });
    // The lines are collected on the job's thread and reach the clipboard from this one, after the
    // job has ended.
    set_clipboard(to_qstring(lines));
}

void CollectionWindow::export_clicked()
{
    // No path means the dialog was cancelled, and nothing is touched.
    const std::optional<std::string> path = choose_export_path();
    if (!path) {
        return;
    }
    // Kept as soon as it is chosen, so the next dialog starts from it even if this export fails.
    m_last_export = *path;
    // Written to a new file beside the old one, which takes its place only once the whole of it
    // is written: a failed export leaves what was there before.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(*path)));
    if (!file.open(QIODevice::WriteOnly)) {
        show_message("The list could not be written to " + *path + ": " +
                     file.errorString().toStdString());
        return;
    }
    // Written from the job's thread while this one only waits for it to finish.
    const bool written =
        run_report(shown_paths(false), app::ReportKind::csv, [&file](std::string_view text) {
            // A write that takes fewer bytes than it was given counts as a failure.
            return file.write(text.data(), static_cast<qint64>(text.size())) ==
                   static_cast<qint64>(text.size());
        });
    // The commit is tried only when the whole report was written, so a partial list never takes
    // the place of the old file.
    if (!written || !file.commit()) {
        file.cancelWriting();
        show_message("The list could not be written to " + *path + ": " +
                     file.errorString().toStdString());
    }
}

void CollectionWindow::open_row(int place)
{
    // A place past the last row gives an invalid index, and the mapping keeps it invalid, so
    // nothing is opened.
    const QModelIndex source = proxy->mapToSource(proxy->index(place, 0));
    if (!source.isValid()) {
        return;
    }
    show_file(std::string(model->sheet().row(static_cast<std::size_t>(source.row())).path()));
}

void CollectionWindow::closeEvent(QCloseEvent* event)
{
    // The job writes through this window's file and text: the window stays until it is done.
    if (m_reporting) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CollectionWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through closeEvent like any other closing, so Escape does not end the window during
        // a report either.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CollectionWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The table's own copy takes one cell; the sheet's takes whole rows with their titles.
    if (watched == table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        run_handler([this] { copy_rows(); });
        // The key stops here, or the table would go on to put its single cell in the clipboard.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CollectionWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dropped_paths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CollectionWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths = dropped_paths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A folder or several files are a collection in this window's place; one file is shown as
    // a row would be.
    run_handler([this, &paths] {
        if (app::is_collection(paths)) {
            open(std::move(paths));
        } else {
            // The list was found not to be empty above, so there is a first path.
            show_file(paths.front());
        }
    });
}

// Opens a new window beside those already open. It has no parent and deletes itself when closed,
// so the pointer returned is good only until then.
CollectionWindow* open_collection_window(std::vector<std::string> paths)
{
    auto* window = new CollectionWindow(std::move(paths));
    std::erase_if(g_windows, [](const QPointer<CollectionWindow>& open) { return open.isNull(); });
    g_windows.emplace_back(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Gives the windows that still exist, in the order they were opened.
std::vector<CollectionWindow*> collection_windows()
{
    std::vector<CollectionWindow*> open;
    for (const QPointer<CollectionWindow>& window : g_windows) {
        if (!window.isNull()) {
            open.push_back(window.data());
        }
    }
    return open;
}

} // namespace vexlor::ui
