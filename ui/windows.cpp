/*
 * Builds the program's windows into shared global pointers and later destroys them, the collection
 * windows first.
 */
#include "ui/windows.hpp"

#include "ui/collection_window.hpp"
#include "ui/history_window.hpp"
#include "ui/info_window.hpp"
#include "ui/main_window.hpp"
#include "ui/more_info_window.hpp"

namespace vexlor::ui {

void create_windows()
{
    main_window = new MainWindow;
    info_window = new InfoWindow;
    history_window = new HistoryWindow;
    more_info_window = new MoreInfoWindow;
}

void destroy_windows()
{
    // Each stops its reading and waits for the files in flight.
    for (CollectionWindow* window : collection_windows()) {
        delete window;
    }
    // The main window goes last of all, so it outlives every other window here, and each pointer
    // is cleared once its window is gone.
    delete more_info_window;
    more_info_window = nullptr;
    delete history_window;
    history_window = nullptr;
    delete info_window;
    info_window = nullptr;
    delete main_window;
    main_window = nullptr;
}

} // namespace vexlor::ui
