// The collection window: a sheet of every film that a folder or several files stand for, filled
// as the files are read, sorted by any column, filtered, copied and exported. What a row holds,
// how rows sort and which a filter keeps are app/'s (app/sheet.hpp); this window draws them.
#pragma once

#include "app/collection.hpp"
#include "app/sheet.hpp"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vexlor::ui {

// The sheet's rows in the order found, as Qt's views ask for them.
class SheetModel : public QAbstractTableModel {
public:
    explicit SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

    [[nodiscard]] const app::Sheet& sheet() const { return m_sheet; }
    // Takes up to `most` of the rows `run` has read since the last call; returns how many.
    std::size_t take_rows(app::CollectionRun& run, std::size_t most);
    void clear();

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

private:
    app::Sheet m_sheet;
    // The rows announced to the views: a row is added to the sheet before it is announced.
    int m_rows = 0;
};

// Sorts and filters by app/'s rules.
class SheetProxy : public QSortFilterProxyModel {
public:
    SheetProxy(SheetModel& model, QObject* parent);
    void set_filter(app::SheetFilter filter);

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    [[nodiscard]] bool filterAcceptsRow(int source_row, const QModelIndex& parent) const override;

private:
    SheetModel& m_model;
    app::SheetFilter m_filter;
};

class CollectionWindow : public QWidget {
public:
    // Starts reading `paths` at once.
    explicit CollectionWindow(std::vector<std::string> paths);
    ~CollectionWindow() override;

    // Stops the run under way, if any, and reads `paths` in its place.
    void open(std::vector<std::string> paths);
    void stop_clicked();
    void export_clicked();
    void copy_rows();
    void copy_summaries();
    // The row shown at `place` in the main window, as a file chosen there with Open.
    void open_row(int place);

    // Whether the run has read every file or been stopped, and its rows are all shown.
    [[nodiscard]] bool finished() const { return !m_run || m_run_finished; }

    QLineEdit* filter_field;
    QCheckBox* pitfalls_box;
    QTableView* table;
    QLabel* status_label;
    QProgressBar* progress_bar;
    QPushButton* stop_button;
    QPushButton* export_button;
    QPushButton* summaries_button;
    SheetModel* model;
    SheetProxy* proxy;

    // The desktop services, replaceable so that tests never wait on a modal loop: where to
    // export to, a message, the clipboard's text, and the main window shown on a file.
    std::function<std::optional<std::string>()> choose_export_path;
    std::function<void(std::string_view text)> show_message;
    std::function<void(const QString& text)> set_clipboard;
    std::function<void(const std::string& path)> show_file;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_controls();
    void take_rows();
    void filter_changed();
    void show_status();
    // The paths of the rows shown, in the order shown; with `selected`, only the selected ones
    // where any are.
    [[nodiscard]] std::vector<std::string> shown_paths(bool selected) const;
    [[nodiscard]] std::vector<std::uint32_t> selected_rows() const;
    // Runs `kind` over `paths` and waits for it, the window still drawing.
    bool run_report(std::vector<std::string> paths, app::ReportKind kind,
                    const app::ReportJob::Write& write);

    std::vector<std::string> m_opened;
    std::unique_ptr<app::CollectionRun> m_run;
    bool m_run_finished = false;
    QTimer m_timer;
    bool m_more_queued = false;
    bool m_reporting = false;
    std::string m_last_export;
};

// Opens a collection window of its own on `paths`; it goes when it is closed.
CollectionWindow* open_collection_window(std::vector<std::string> paths);

// The collection windows open now, for the tests and for the end of the run.
std::vector<CollectionWindow*> collection_windows();

} // namespace vexlor::ui
