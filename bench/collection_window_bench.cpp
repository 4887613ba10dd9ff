// The collection window filling from a folder: the time until its last row is in, the longest
// time its event loop could not answer, and its peak memory. Figures only; batch_bench.py's
// collection run calls it beside vexlor-cli --csv on the same folder.
//
//     vexlor-collection-bench FOLDER [--sorted]
//
// With --sorted, the sheet is sorted by its Time column from the start, so that every row that
// comes finds its place among those in.
#include "ui/application.hpp"
#include "ui/collection_window.hpp"

#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const bool sorted = argc == 3 && std::string(argv[2]) == "--sorted";
    if (argc != 2 && !sorted) {
        std::fprintf(stderr, "usage: vexlor-collection-bench FOLDER [--sorted]\n");
        return 2;
    }
    vexlor::ui::Application app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QElapsedTimer clock;
    clock.start();
    auto* window = vexlor::ui::open_collection_window({argv[1]});
    if (sorted) {
        window->table->sortByColumn(static_cast<int>(vexlor::app::SheetColumn::time),
                                    Qt::AscendingOrder);
    }

    // A timer that asks to run every millisecond: the longest gap between two of its runs is the
    // longest the loop was kept from answering input.
    qint64 last_tick = clock.nsecsElapsed();
    qint64 longest_stall = 0;
    double last_row = 0;
    int rows = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest_stall = std::max(longest_stall, now - last_tick);
        last_tick = now;
        if (window->finished()) {
            last_row = static_cast<double>(now) / 1e9;
            rows = window->proxy->rowCount();
            // Not quit(), which closes the window, and the window goes when it is closed.
            QCoreApplication::exit(0);
        }
    });
    ticks.start();
    QApplication::exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %d\nlast row %.3f s\nlongest stall %.1f ms\npeak memory %.1f MB\n", rows,
                last_row, static_cast<double>(longest_stall) / 1e6,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    delete window;
    return 0;
}
