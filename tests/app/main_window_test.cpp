// The main window's decisions through a view that records what it is told: start-up with and
// without a file, the fields of files laid out otherwise than the standard way, Open with its
// two messages and zero figures, and dropped files.
#include "app/main_window.hpp"
#include "app/texts.hpp"
#include "tests/support/riff_bytes.hpp"
#include "tests/support/snapshot_builder.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using vexlor::app::MainWindow;
using vexlor::probe::Field;
using vexlor::test::TempDir;

using Events = std::vector<std::string>;

// Records every request in order, except the field texts, which it keeps by field.
class RecordingView final : public vexlor::app::MainWindowView {
public:
    // Holds the requests in the order they were made. Tests clear it midway when just the later
    // ones matter, and compare the whole list, so an unexpected request fails too.
    Events events;
    std::map<Field, std::string> fields;
    // Counts calls, not changed texts, so a second write of the same text still shows: an accepted
    // file adds 12, a refused one adds nothing.
    int field_writes = 0;
    // What the dialog answers, one entry per run; nothing means Cancel.
    std::deque<std::optional<std::string>> dialog_answers;

    void set_field(Field field, std::string_view text) override
    {
        // The text is copied, since the view passed in may point at characters that are gone after
        // the call.
        fields[field] = std::string(text);
        ++field_writes;
    }
    void show_message_box(std::string_view text) override
    {
        events.push_back("message " + std::string(text));
    }
    // The answers of the dialog that chooses several files at once, after those above.
    std::deque<std::vector<std::string>> several_answers;
    // What the folder dialog answers, one entry per run; nothing means Cancel.
    std::deque<std::optional<std::string>> folder_answers;

    // An empty answer means Cancel. Entries of dialog_answers go first, and several_answers is
    // read once those are used up; with both queues empty the run counts as cancelled too.
    std::vector<std::string> choose_files() override
    {
        events.emplace_back("dialog");
        std::vector<std::string> answer;
        if (!dialog_answers.empty()) {
            // An entry that holds nothing adds no path but is still popped below, so the next run
            // gets the next answer.
            if (dialog_answers.front()) {
                answer.push_back(*dialog_answers.front());
            }
            dialog_answers.pop_front();
        } else if (!several_answers.empty()) {
            answer = several_answers.front();
            several_answers.pop_front();
        }
        return answer;
    }
    // A queued entry that holds nothing and an empty queue give the same result, Cancel; the
    // request is logged either way.
    std::optional<std::string> choose_folder() override
    {
        events.emplace_back("folder dialog");
        std::optional<std::string> answer;
        if (!folder_answers.empty()) {
            answer = folder_answers.front();
            folder_answers.pop_front();
        }
        return answer;
    }
    // All paths of a call go into one event, such as "collection a.avi b.avi", so one comparison
    // checks how many collections were asked for, what each was given and in which order.
    void open_collection(std::vector<std::string> paths) override
    {
        std::string event = "collection";
        for (const std::string& path : paths) {
            event += " " + path;
        }
        events.push_back(event);
    }
    void start_dialog_at(const std::string& path) override
    {
        events.push_back("dialog starts at " + path);
    }
    void show_open_button(bool shown) override
    {
        events.emplace_back(shown ? "Open shown" : "Open hidden");
    }
    void focus_name_field() override { events.emplace_back("focus Name"); }
    void close_window() override { events.emplace_back("close"); }
};

// Built with the prefix that show_message_box writes, so that these compare equal to a logged
// event.
const std::string k_not_divx = "message " + std::string(vexlor::app::k_not_divx_message);
const std::string k_cannot_open = "message " + std::string(vexlor::app::k_cannot_open_message);

// The sample film, 700 MB, naming its converter in a JUNK chunk.
void write_film(const std::filesystem::path& path, std::string_view converter = "Sample Writer")
{
    // The converter text starts at 8192 + 8 = 8200, after the four-byte name and four-byte size
    // field that head a RIFF chunk. The file size is 700 x 1,048,576 bytes.
    vexlor::test::sample_film()
        .tag(8192, "JUNK")
        .tag(8200, converter)
        .write_file(path, 734'003'200);
}

// 4096 bytes or less is refused whatever the bytes say.
void write_small(const std::filesystem::path& path)
{
    // This is the largest size still refused. The bytes come from the same sample as the accepted
    // film, so it is the size that decides.
    vexlor::test::sample_film().write_file(path, 4096);
}

// Each case gets its own folder, view and window, activates once and compares the whole log, so a
// changed order of requests fails as well as a missing one.
TEST(StartUp, WithOrWithoutAFile)
{
    enum class Made { nothing, film, small_file };
    struct Case {
        const char* label;
        Made made;         // what is written at <folder>/movie.avi
        const char* first; // the first argument; "<file>" and "<folder>" stand for the paths
        bool hold;         // another open of the file is kept while the window starts
        bool accepted;
        Events events;
    };
    // Open is hidden because an argument was given, even though it is refused. The message has to
    // come before the close, while there is still a window to show it.
    const Events refused{"focus Name", "Open hidden", k_not_divx, "close"};
    const Case cases[] = {
        {"no argument", Made::nothing, nullptr, false, false, {"focus Name", "Open shown"}},
        {"accepted file", Made::film, "<file>", false, true, {"focus Name", "Open hidden"}},
        {"missing file", Made::nothing, "<file>", false, false, refused},
        {"file of 4096 bytes", Made::small_file, "<file>", false, false, refused},
        {"folder", Made::nothing, "<folder>", false, false, refused},
        // An argument all the same, which names nothing that can be analysed.
        {"empty argument", Made::nothing, "", false, false, refused},
        // No open test on this path: the one message covers a file in use as well.
        {"file held open elsewhere", Made::film, "<file>", true, false, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string file = (dir / "movie.avi").string();
        if (c.made == Made::film) {
            write_film(file);
        } else if (c.made == Made::small_file) {
            write_small(file);
        }
        // Stays without a value when there is no argument. An empty argument is different: the
        // optional then holds "" and the start is refused.
        std::optional<std::string> first;
        if (c.first != nullptr) {
            first = c.first;
            // The table is filled before the case's folder exists, so the real paths are put in
            // here.
            if (*first == "<file>") {
                first = file;
            } else if (*first == "<folder>") {
                first = dir.path().string();
            }
        }
        // Declared after dir, so the stream closes before dir is destroyed, and kept to the end of
        // the case so that the file is still in use during activate.
        std::optional<std::ifstream> held;
        if (c.hold) {
            held.emplace(file);
            ASSERT_TRUE(held->is_open());
        }

        // The view comes before the window that is given it, so it is destroyed after the window.
        RecordingView view;
        MainWindow window(view);
        // Drops are taken while Open is shown: from the start, and after it only in a run
        // without a file, refused or not.
        EXPECT_TRUE(window.takes_drop({"dropped.avi"})) << "before the first activation";
        window.activate(first);

        EXPECT_EQ(view.events, c.events);
        // The path reads as empty both without an argument and with an empty one, so it cannot
        // tell the two apart.
        EXPECT_EQ(window.command_line_path(), first.value_or(""));
        // Asks whether an argument was given, not what it says: "" counts as one, so a single
        // dropped file is no longer taken after it.
        EXPECT_EQ(window.takes_drop({"dropped.avi"}), !first);
        // Twelve writes or none: a refused file must not leave part of its fields on show.
        EXPECT_EQ(view.field_writes, c.accepted ? 12 : 0);
        if (c.accepted) {
            EXPECT_EQ(view.fields[Field::name], "movie.avi");
            EXPECT_EQ(window.report().converter_text, "Sample Writer");
            EXPECT_EQ(window.report().average_rate, 125);
        }
    }
}

TEST(StartUp, OnlyTheFirstActivationCounts)
{
    const TempDir dir;
    const std::string file = (dir / "movie.avi").string();
    write_film(file);
    RecordingView view;
    MainWindow window(view);
    window.activate(file);
    // The checks below compare with this count, so the test stops here if the first activation did
    // not take the file.
    ASSERT_EQ(view.field_writes, 12);

    // Were the file analysed again, its absence would be reported and close the window.
    std::filesystem::remove(file);
    window.activate(file);
    // As a first activation this call would show Open; as a later one it must add nothing to the
    // log.
    window.activate(std::nullopt);
    EXPECT_EQ(view.events, (Events{"focus Name", "Open hidden"}));
    EXPECT_EQ(view.field_writes, 12);
    EXPECT_FALSE(window.takes_drop({"dropped.avi"}));
}

// The first activation settles the run in this direction too: a good file given later is not
// analysed and does not hide Open.
TEST(StartUp, ALaterArgumentIsNotTaken)
{
    const TempDir dir;
    const std::string file = (dir / "movie.avi").string();
    write_film(file);
    RecordingView view;
    MainWindow window(view);
    window.activate(std::nullopt);
    window.activate(file);
    EXPECT_EQ(view.events, (Events{"focus Name", "Open shown"}));
    EXPECT_EQ(view.field_writes, 0);
    EXPECT_TRUE(window.takes_drop({"dropped.avi"}));
}

// Each case opens a good film first, so that there are texts and figures to keep or to clear, then
// runs Open again with the choice under test.
TEST(OpenButton, OutcomeOfTheChosenFile)
{
    enum class Choice { cancel, missing, held, folder, small_file, other_film };
    struct Case {
        const char* label;
        Choice choice;
        std::string message; // the message event, empty for none
    };
    const Case cases[] = {
        {"cancel", Choice::cancel, ""},
        {"missing file", Choice::missing, k_cannot_open},
        {"file held open elsewhere", Choice::held, k_cannot_open},
        {"folder", Choice::folder, k_cannot_open},
        {"file of 4096 bytes", Choice::small_file, k_not_divx},
        {"another accepted file", Choice::other_film, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string first = (dir / "first.avi").string();
        write_film(first, "First Writer");
        RecordingView view;
        MainWindow window(view);
        window.activate(std::nullopt);
        view.dialog_answers.emplace_back(first);
        window.open();
        ASSERT_EQ(view.fields[Field::name], "first.avi");
        // A copy, so that the second open cannot change the values it is compared with.
        const vexlor::probe::Report before = window.report();
        // Were the rate already zero here, finding zero after a refusal would prove nothing.
        ASSERT_NE(before.average_rate, 0);
        // The log and the counter start afresh, so the checks below see the second open alone.
        view.events.clear();
        view.field_writes = 0;

        const std::string chosen = (dir / "chosen.avi").string();
        std::optional<std::ifstream> held;
        switch (c.choice) {
        case Choice::cancel:
            view.dialog_answers.emplace_back(std::nullopt);
            break;
        case Choice::missing:
            // Nothing has been written at this path, so the dialog hands back a name without a
            // file.
            view.dialog_answers.emplace_back(chosen);
            break;
        case Choice::held:
            write_film(chosen);
            // The stream has to be open before window.open() runs below, and it stays open until
            // the case ends. The film itself is a good one, so being in use is the reason for the
            // message.
            held.emplace(chosen);
            ASSERT_TRUE(held->is_open());
            view.dialog_answers.emplace_back(chosen);
            break;
        case Choice::folder:
            view.dialog_answers.emplace_back(dir.path().string());
            break;
        case Choice::small_file:
            write_small(chosen);
            view.dialog_answers.emplace_back(chosen);
            break;
        case Choice::other_film:
            write_film(chosen, "Other Writer");
            view.dialog_answers.emplace_back(chosen);
            break;
        }
        window.open();

        // A refusal here adds one message and no "close", unlike a refusal at start-up: the window
        // stays and another file can be chosen.
        Events events{"focus Name", "dialog"};
        if (!c.message.empty()) {
            events.push_back(c.message);
        }
        EXPECT_EQ(view.events, events);
        const vexlor::probe::Report& after = window.report();
        if (c.choice == Choice::other_film) {
            EXPECT_EQ(view.field_writes, 12);
            EXPECT_EQ(view.fields[Field::name], "chosen.avi");
            EXPECT_EQ(after.converter_text, "Other Writer");
            continue;
        }
        // Refused or cancelled: the fields and texts of the first file stay.
        EXPECT_EQ(view.field_writes, 0);
        EXPECT_EQ(after.converter_text, "First Writer");
        EXPECT_EQ(after.summary_line, before.summary_line);
        // Cancel leaves the report as it was. A refused file sets both sizes and the rate to zero
        // but keeps the texts, so the report then holds the first film's converter and summary
        // beside zero figures.
        if (c.choice == Choice::cancel) {
            EXPECT_EQ(after.video_megabytes, before.video_megabytes);
            EXPECT_EQ(after.audio_megabytes, before.audio_megabytes);
            EXPECT_EQ(after.average_rate, before.average_rate);
        } else {
            EXPECT_EQ(after.video_megabytes, 0.0F);
            EXPECT_EQ(after.audio_megabytes, 0.0F);
            EXPECT_EQ(after.average_rate, 0);
        }
    }
}

TEST(StartUp, FieldsFromEachStreamsOwnHeaders)
{
    namespace riff = vexlor::test::riff;
    struct Case {
        const char* label;
        riff::Bytes file;
        // Lists the fields the case is about; the others are not checked.
        std::map<Field, std::string> fields;
    };
    const Case cases[] = {
        // The sound's stream list first, the picture's behind room for an index, past the
        // first 12489 bytes.
        {"sound first, header list past the first read",
         riff::avi({riff::main_header(40000, 0, 2, 64, 48), riff::audio_stream(),
                    riff::index_room(14'000), riff::video_stream("DX50", "DX50", 250)}),
         {{Field::codec, "MPEG-4 Visual (DX50)"},
          {Field::video_size, "64x48"},
          {Field::time, "00:00:00:10"},
          {Field::audio_codec, "MPEG Layer 3, 128 kbit"},
          {Field::sampling_rate, "48000 Hz"},
          {Field::channels, "1 (mono)"}}},
        {"sound alone",
         riff::avi({riff::main_header(0, 0, 1, 0, 0), riff::audio_stream()}),
         {{Field::codec, "no video"},
          {Field::video_size, ""},
          {Field::time, "00:00:00:06"},
          {Field::fps, ""},
          {Field::audio_codec, "MPEG Layer 3, 128 kbit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const std::string path = (dir / "film.avi").string();
        riff::write_file(path, c.file);
        RecordingView view;
        MainWindow window(view);
        window.activate(path);
        EXPECT_EQ(view.events, (Events{"focus Name", "Open hidden"}));
        for (const auto& [field, text] : c.fields) {
            // The field is printed as a number on failure, since a scoped enumeration has no
            // stream output of its own.
            EXPECT_EQ(view.fields[field], text) << static_cast<int>(field);
        }
    }
}

TEST(OpenButton, FailedOpenBeforeAnyFileLeavesZeroFigures)
{
    const TempDir dir;
    RecordingView view;
    MainWindow window(view);
    window.activate(std::nullopt);
    view.dialog_answers.emplace_back((dir / "missing.avi").string());
    window.open();
    // The log was not cleared, so it covers the whole run: activation gives the first two events
    // and Open the other three.
    EXPECT_EQ(view.events,
              (Events{"focus Name", "Open shown", "focus Name", "dialog", k_cannot_open}));
    // No film has supplied a converter yet, so the text is empty here, where a refusal after a
    // good film would keep the old one.
    EXPECT_EQ(window.report().converter_text, "");
    EXPECT_EQ(window.report().video_megabytes, 0.0F);
    EXPECT_EQ(window.report().average_rate, 0);
}

TEST(DroppedFile, TriedAsAChosenFile)
{
    const TempDir dir;
    const std::string film = (dir / "dropped.avi").string();
    write_film(film);
    const std::string missing = (dir / "missing.avi").string();
    RecordingView view;
    MainWindow window(view);
    window.activate(std::nullopt);
    view.events.clear();

    window.drop({film});
    // There is no "dialog" event, as the path comes from the drop. The dialog's starting place is
    // set for the missing file below as well, before its message.
    EXPECT_EQ(view.events, (Events{"focus Name", "dialog starts at " + film}));
    EXPECT_EQ(view.fields[Field::name], "dropped.avi");
    EXPECT_EQ(window.report().average_rate, 125);

    view.events.clear();
    window.drop({missing});
    EXPECT_EQ(view.events, (Events{"focus Name", "dialog starts at " + missing, k_cannot_open}));
    // A failed drop keeps the earlier film's fields and zeroes its figures, as a refused choice in
    // Open does.
    EXPECT_EQ(view.fields[Field::name], "dropped.avi");
    EXPECT_EQ(window.report().average_rate, 0);
}

TEST(Collections, SeveralFilesOrAFolderOpenACollectionWindowWhateverTheMainWindowShows)
{
    const TempDir dir;
    const std::string film = (dir / "film.avi").string();
    write_film(film);
    const std::string other = (dir / "other.avi").string();
    write_film(other);
    const std::string folder = dir.path().string();
    for (const bool started_on_file : {false, true}) {
        SCOPED_TRACE(started_on_file);
        RecordingView view;
        MainWindow window(view);
        // The film is wrapped in an optional because a plain string and std::nullopt have no
        // common type for the conditional.
        window.activate(started_on_file ? std::optional(film) : std::nullopt);
        EXPECT_TRUE(window.takes_drop({folder}));
        EXPECT_TRUE(window.takes_drop({film, other}));
        // One file follows the rule of a dropped file: taken only while Open is shown.
        EXPECT_EQ(window.takes_drop({film}), !started_on_file);
        // An empty drop holds nothing to open and is turned down in either kind of run.
        EXPECT_FALSE(window.takes_drop({}));
        view.events.clear();
        // This is 12 when the run started on the film and 0 otherwise; the two drops must leave it
        // unchanged.
        const int field_writes = view.field_writes;

        window.drop({folder});
        window.drop({film, other});
        // One collection for each drop, not one for each file, and no "focus Name" as there is for
        // a single dropped file.
        EXPECT_EQ(view.events, (Events{"collection " + folder, "collection " + film + " " + other}));
        EXPECT_EQ(view.field_writes, field_writes);
    }
}

TEST(Collections, OpenTakesSeveralFilesAndAFolder)
{
    const TempDir dir;
    const std::string film = (dir / "film.avi").string();
    write_film(film);
    // No file is written under this name, yet the path is expected in the collection: the main
    // window passes the paths on without trying them.
    const std::string other = (dir / "other.avi").string();
    RecordingView view;
    MainWindow window(view);
    window.activate(std::nullopt);
    view.events.clear();

    // dialog_answers is empty in this test, so choose_files falls through to this entry.
    view.several_answers.push_back({film, other});
    window.open();
    // The first folder dialog is cancelled: it leaves its focus and dialog events but no
    // collection.
    view.folder_answers.emplace_back(std::nullopt);
    window.open_folder();
    view.folder_answers.emplace_back(dir.path().string());
    window.open_folder();
    EXPECT_EQ(view.events, (Events{"focus Name", "dialog", "collection " + film + " " + other,
                                   "focus Name", "folder dialog", "focus Name", "folder dialog",
                                   "collection " + dir.path().string()}));
    EXPECT_EQ(view.field_writes, 0);
}

TEST(Collections, AFileOfACollectionIsShownAsAChosenFile)
{
    const TempDir dir;
    const std::string film = (dir / "film.avi").string();
    write_film(film);
    const std::string small = (dir / "small.avi").string();
    write_small(small);

    // A run started on a folder shows the main window first for a file of its collection.
    RecordingView view;
    MainWindow window(view);
    // No activate came before this, so the call has to start the window itself. Open is then shown
    // before the focus moves, whereas activate without a file does it the other way round.
    window.show_from_collection(film);
    EXPECT_EQ(view.events, (Events{"Open shown", "focus Name", "dialog starts at " + film}));
    EXPECT_EQ(view.fields[Field::name], "film.avi");
    EXPECT_EQ(window.report().average_rate, 125);
    // The window counts as started without a file although it shows one, so a single dropped file
    // is still taken.
    EXPECT_TRUE(window.takes_drop({"dropped.avi"}));

    // Later activations find the window started; a refused file is told as Open tells it.
    view.events.clear();
    // Adds nothing to the log: the events checked below all come from the call after it.
    window.activate(film);
    window.show_from_collection(small);
    EXPECT_EQ(view.events, (Events{"focus Name", "dialog starts at " + small, k_not_divx}));
    EXPECT_EQ(view.fields[Field::name], "film.avi");
    EXPECT_EQ(window.report().average_rate, 0);
}

} // namespace
