"""vexlor.exe under Wine on a virtual X screen, driven as a user drives it, with xdotool.

The fields are read back through the window's own controls by a helper program and compared
with what the Linux vexlor-cli reports for the same file; Escape ends the program with status
0; a file that is not DivX shows the "Info" box and the program ends after OK; More info shows
the figures. A folder or several files open the collection window instead: its rows are read
back from its list view and sorted by a click on a header, its CSV export, made through the
save dialog, holds vexlor-cli's bytes, Ctrl+C copies the rows, and a double-click shows a row in
the main window. Screenshots of the main window, of More info and of the collection window are
kept in the artefact folder.
With --installer: a silent install for the current user registers Vexlor under "Open with"
without taking the default program, the programs start from where it put them, and a silent
uninstall leaves no file and no key behind.

With ReadableWindow: what a person sees and hears at the prefix's scale (--dpi, the screen's
LogPixels): every value whole and readable, tooltips where a value is cut, the names a screen
reader gives the fields, every button's key, and Info's and History's lines whole.

    window_end_to_end.py --wine WINE --exe VEXLOR.EXE --reader READ_WINDOW.EXE
                         --linux VEXLOR-CLI --cli VEXLOR-CLI.EXE --artefacts FOLDER
                         [--installer SETUP.EXE] [--dpi DPI] [TEST...]
"""

import argparse
import csv
import glob
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402

ARGS = None
TIMEOUT = 60
CAPTION = "Vexlor [0.15]"



def field_keys():
    """The fields by their numbers, as vexlor-cli --json names them: read from the probe's
    table of fields and its numbering, so the test names them as the program does."""
    probe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "probe")
    with open(os.path.join(probe, "analysis.hpp"), encoding="utf-8") as header:
        numbers = dict(re.findall(r"^\s*(\w+) = (\d+),$", header.read(), re.M))
    with open(os.path.join(probe, "report_fields.hpp"), encoding="utf-8") as header:
        rows = re.findall(r'\{Field::(\w+), FieldGroup::\w+, "[^"]*", "(\w+)"\}', header.read())
    return [key for _, key in sorted(rows, key=lambda row: int(numbers[row[0]]))]


FIELD_KEYS = field_keys()


def windows_path(path):
    """An absolute path as Wine shows it: on the Z: drive, where Wine puts /."""
    return "Z:" + path.replace("/", "\\")


class Screen:
    """A virtual X screen for the test's run."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            self.display = ":" + numbers.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)


SCREEN = None


def environment():
    env = dict(os.environ, DISPLAY=SCREEN.display, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def start_vexlor(*args):
    return subprocess.Popen([ARGS.wine, ARGS.exe, *args], env=environment(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def button_state(caption):
    """"shown" or "hidden" for the main window's button so captioned; anything else, a window
    that never came or a helper that failed, fails the test rather than pass for hidden."""
    result = subprocess.run([ARGS.wine, ARGS.reader, "where", caption], env=environment(),
                            capture_output=True, timeout=TIMEOUT)
    states = {0: "shown", 3: "hidden"}
    if result.returncode not in states:
        raise AssertionError(f"no main window to find {caption} in "
                             f"(status {result.returncode}): {result.stderr.decode()}")
    return states[result.returncode]


def read_window(*args):
    """The helper's lines, or None when the window it waits for never came."""
    result = subprocess.run([ARGS.wine, ARGS.reader, *args], env=environment(),
                            capture_output=True, timeout=TIMEOUT)
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8").splitlines()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], env=environment(), capture_output=True,
                          timeout=TIMEOUT, text=True)


def shown_windows(name):
    return xdotool("search", "--onlyvisible", "--name", name).stdout.split()


def comes_up(name):
    """Whether a window so named shows within the test's wait. A search may miss while windows
    come and go around it, so it is asked again rather than once with --sync."""
    deadline = time.monotonic() + TIMEOUT
    while not shown_windows(name):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)
    return True


def press_in_window(name, key, closes=True):
    """Gives the X window so named the keyboard focus and presses `key` there. With no window
    manager, a window that has just appeared may take its focus only after the first press, so
    a key that closes its window is pressed again while the window stays."""
    found = xdotool("search", "--sync", "--onlyvisible", "--name", name)
    window = found.stdout.split()[0]
    for _ in range(5):
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--clearmodifiers", key)
        if not closes:
            return
        # Wine, with no window manager, waits up to two seconds for one to take a closed
        # window off the screen.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if window not in shown_windows(name):
                return
            time.sleep(0.1)
    raise AssertionError(f"{key} left the window {name} open")


def click_button(caption):
    centre = read_window("where", caption)
    assert centre, f"no {caption} button shown"
    x, y = centre[0].split()
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "1")


def screenshot(name):
    os.makedirs(ARGS.artefacts, exist_ok=True)
    # The screen as it stands; the windows have been drawn once the helper has read them.
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", os.path.join(ARGS.artefacts, name)],
                   env=environment(), check=True, timeout=TIMEOUT)


def x_property(name, atom):
    """An X property of the shown window so named, as xprop prints it."""
    window = xdotool("search", "--onlyvisible", "--name", name).stdout.split()[0]
    result = subprocess.run(["xprop", "-id", window, atom], env=environment(),
                            capture_output=True, text=True, timeout=TIMEOUT)
    return result.stdout


def last_ink_column(image, place):
    """The last column of `place` (left, top, right, bottom on the screen) that holds a pixel
    darker than a field's frame, or None: the right end of the text a field shows."""
    left, top, right, bottom = place
    result = subprocess.run(["convert", image, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                             "-colorspace", "Gray", "txt:-"],
                            capture_output=True, text=True, check=True, timeout=TIMEOUT)
    last = None
    for line in result.stdout.splitlines()[1:]:
        where, _, colour = line.partition(":")
        x = int(where.split(",")[0])
        grey = int(re.search(r"#([0-9A-Fa-f]{2})", colour).group(1), 16)
        if grey < 150 and (last is None or x > last):
            last = x
    return None if last is None else left + last


MAIN_WINDOW = f"^{CAPTION.replace('[', '.').replace(']', '.')}$"


def linux_lengths(path):
    """The video and audio lengths of the Linux build's text report."""
    result = subprocess.run([ARGS.linux, path], capture_output=True, check=True, timeout=TIMEOUT)
    found = dict(re.findall(r"^\s*(Video|Audio) length:\s+(.*)$", result.stdout.decode("utf-8"),
                            re.M))
    return [found["Video"], found["Audio"]]


def linux_report(path):
    result = subprocess.run([ARGS.linux, "--json", path], capture_output=True, check=True,
                            timeout=TIMEOUT)
    return json.loads(result.stdout.decode("utf-8"))


class ProgramTest(unittest.TestCase):
    """A test that runs vexlor.exe as `self.process` in a folder of its own, `self.folder`: the
    program is killed and the folder removed however the test ends."""

    FOLDER_PREFIX = "vexlor-window-"

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix=self.FOLDER_PREFIX)
        self.process = None

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=TIMEOUT)
        self.process = None

    def tearDown(self):
        self.stop()
        shutil.rmtree(self.folder)

    def finish(self):
        status = self.process.wait(timeout=TIMEOUT)
        self.process = None
        return status


class WindowEndToEnd(ProgramTest):
    def expected_fields(self, path):
        report = linux_report(path)
        fields = [report[key] for key in FIELD_KEYS]
        # The folder as Windows spells it.
        fields[FIELD_KEYS.index("folder")] = windows_path(report["folder"])
        return fields, report

    def test_fields_from_the_command_line_then_more_info_and_escape(self):
        # The sample film, and the same file under a name and folder in other scripts, deep
        # enough that the argument is longer than the old path limit.
        # And a file without sound, whose audio fields stay empty.
        deep = os.path.join("фильмы", *(["очень длинная папка"] * 14))
        for relative in ["sample.avi", os.path.join(deep, "電影 🎬.avi"), "silent.avi"]:
            with self.subTest(relative=relative):
                path = os.path.join(self.folder, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                avi_files.write_avi(path, audio=relative != "silent.avi")
                expected, report = self.expected_fields(path)
                if relative == "silent.avi":
                    self.assertEqual(expected[-3:], ["no audio", "", ""])

                started = time.monotonic()
                self.process = start_vexlor(windows_path(path))
                fields = read_window("fields")
                filled = time.monotonic() - started
                print(f"{relative}: window filled {filled:.2f} s after the start",
                      file=sys.stderr)
                self.assertEqual(fields, expected)
                # Started on a file, the window shows that file alone: no Open.
                self.assertEqual(button_state("Open"), "hidden")
                if relative == "sample.avi":
                    screenshot("main-window.png")

                click_button("More")
                more = read_window("more")
                # The figures as the Linux build writes them in its text report; the sample
                # film's are written down: its sound would take 89.25 megabytes, more than the
                # file's few kilobytes, so it takes them all and leaves the video none.
                self.assertEqual(more, [*linux_lengths(path), report["converter"],
                                        str(report["average_rate"])])
                if relative == "sample.avi":
                    self.assertEqual(more[:2], ["0.0 megabytes", "0.0 megabytes"])
                if relative == "sample.avi":
                    screenshot("more-info.png")
                # Escape closes More info alone, then the main window, which ends the program.
                press_in_window("^More info$", "Escape")
                self.assertIsNone(self.process.poll())
                press_in_window(f"^{CAPTION.replace('[', '.').replace(']', '.')}$", "Escape")
                self.assertEqual(self.finish(), 0)

    def test_the_window_has_the_keyboard_and_a_taskbar_button_and_gets_it_back(self):
        path = os.path.join(self.folder, "sample.avi")
        avi_files.write_avi(path)
        self.process = start_vexlor(windows_path(path))
        self.assertIsNotNone(read_window("fields"))
        # Escape and Tab work at once: the window is active with a field focused.
        at_start = read_window("focus")
        self.assertEqual(at_start[0], CAPTION)
        self.assertRegex(at_start[1], r"^field \d+$")
        self.assertIn("_NET_WM_WINDOW_TYPE_NORMAL", x_property(MAIN_WINDOW, "_NET_WM_WINDOW_TYPE"))
        self.assertNotIn("SKIP_TASKBAR", x_property(MAIN_WINDOW, "_NET_WM_STATE"))
        for button, caption in [("Info", "^Info$"), ("History", "^History$"),
                                ("More", "^More info$")]:
            with self.subTest(button=button):
                click_button(button)
                xdotool("search", "--sync", "--onlyvisible", "--name", caption)
                press_in_window(caption, "Escape")
                self.assertEqual(read_window("focus"), at_start)
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_the_length_of_a_700_mb_film_shows_whole(self):
        path = os.path.join(self.folder, "film.avi")
        avi_files.write_avi(path, 734_003_200)
        self.process = start_vexlor(windows_path(path))
        self.assertIsNotNone(read_window("fields"))
        click_button("More")
        lengths = read_window("more")[:2]
        self.assertRegex(lengths[0], r"^\d{3}\.\d megabytes$")
        places = [tuple(int(n) for n in line.split()) for line in read_window("more-places")]
        screenshot("more-info-700-mb.png")
        shot = os.path.join(ARGS.artefacts, "more-info-700-mb.png")
        for place, text in zip(places, lengths):
            with self.subTest(text=text):
                # Inside the sunken edge and the edit control's own margin; a text cut at the
                # field's edge has ink up to its last column.
                inner = (place[0] + 2, place[1] + 2, place[2] - 2, place[3] - 2)
                last = last_ink_column(shot, inner)
                self.assertIsNotNone(last, "the field shows nothing")
                self.assertLess(last, inner[2] - 2, f"'{text}' runs to the field's edge")
        press_in_window("^More info$", "Escape")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_a_file_that_is_not_divx_shows_the_info_box_and_ends_after_ok(self):
        for name in ["missing.avi", "empty.avi", "sound.avi"]:
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                if name == "empty.avi":
                    open(path, "wb").close()
                elif name == "sound.avi":
                    # Large enough, but a WAVE file.
                    avi_files.write_avi(path, data=b"RIFF" + bytes(4) + b"WAVEfmt " + bytes(20_000))
                self.process = start_vexlor(windows_path(path))
                self.assertEqual(read_window("box"), ["Sorry, it's not Divx;-)"])
                self.assertIsNone(self.process.poll())
                press_in_window("^Info$", "Return")
                self.assertEqual(self.finish(), 0)

    def test_version_and_help_answer_in_a_box(self):
        for option, first_line in [("--version", "vexlor 0.15"), ("--help", "Usage: vexlor")]:
            with self.subTest(option=option):
                self.process = start_vexlor(option)
                answer = read_window("box", CAPTION)
                self.assertIsNotNone(answer, "no box answered")
                self.assertTrue(answer[0].startswith(first_line), answer)
                press_in_window(f"^{re.escape(CAPTION)}$", "Return")
                self.assertEqual(self.finish(), 0)

    def test_without_a_file_open_is_shown_and_opens_the_chosen_file(self):
        path = os.path.join(self.folder, "chosen.avi")
        avi_files.write_avi(path)
        expected, _ = self.expected_fields(path)
        self.process = start_vexlor()
        self.assertEqual(button_state("Open"), "shown")
        click_button("Open")
        xdotool("search", "--sync", "--onlyvisible", "--name", "^Open$")
        # The dialog's file name box has the focus.
        press_in_window("^Open$", "ctrl+a", closes=False)
        xdotool("type", "--delay", "20", windows_path(path))
        xdotool("key", "Return")
        self.assertEqual(read_window("fields"), expected)
        press_in_window(f"^{CAPTION.replace('[', '.').replace(']', '.')}$", "Escape")
        self.assertEqual(self.finish(), 0)


class Grey:
    """A screenshot in grey levels, 0 black to 255 white, to look at the pixels of a place."""

    def __init__(self, image):
        size = subprocess.run(["identify", "-format", "%w %h", image], capture_output=True,
                              text=True, check=True, timeout=TIMEOUT).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.pixels = subprocess.run(["convert", image, "-colorspace", "Gray", "-depth", "8",
                                      "gray:-"], capture_output=True, check=True,
                                     timeout=TIMEOUT).stdout

    def at(self, x, y):
        return self.pixels[y * self.width + x]

    def ink(self, place, darker_than=128):
        """The rows and the columns of `place` (left, top, right, bottom, the last two past
        the end) that hold a pixel darker than `darker_than`, and its darkest pixel."""
        left, top, right, bottom = place
        rows, columns, darkest = set(), set(), 255
        for y in range(top, bottom):
            for x in range(left, right):
                grey = self.at(x, y)
                darkest = min(darkest, grey)
                if grey < darker_than:
                    rows.add(y)
                    columns.add(x)
        return sorted(rows), sorted(columns), darkest


def rectangle(text):
    return tuple(int(n) for n in text.split())


class Texts:
    """A window's texts as read_window texts (or more-texts) prints them."""

    def __init__(self, lines):
        header = lines[0].split()
        self.dpi = int(header[1])
        self.window_text_grey = sum(bytes.fromhex(header[3])) // 3
        self.fields, self.labels = {}, []
        for line in lines[1:]:
            kind, visible, room, end, ink_rows, text = line.split("\t", 5)
            entry = {"visible": rectangle(visible), "ink_rows": int(ink_rows), "text": text}
            if kind == "label":
                self.labels.append(entry)
            else:
                entry["room"], entry["end"] = rectangle(room), int(end)
                self.fields[int(kind.split()[1])] = entry


# The names a screen reader gives the main window's fields, by field number (codec, video size,
# time, fps, name, subtitles, folder, file size, summary, audio codec, sampling rate, channels),
# and More info's.
SPOKEN_NAMES = ["Video codec", "Video size", "Time", "Fps", "Name", "Subtitles", "Path",
                "File size", "All in one", "Audio codec", "Sampling rate", "Channels"]
SPOKEN_MORE_NAMES = ["Video length", "Audio legth", "Converter", "KB/s"]


def away_from_the_windows():
    """The mouse in the screen's corner, where no window of the program is, so that no tooltip
    stands over what a screenshot shows."""
    xdotool("mousemove", "--sync", "0", "0")


class ReadableWindow(ProgramTest):
    """What a person sees and hears at the screen's scale (--dpi): every value whole, in a font
    at least the system's message font and as dark as its window text, a tooltip with the
    whole text on each field that shows only part of it, each field named by its label, every
    button's key, and Info's and History's lines whole inside a margin."""

    FOLDER_PREFIX = "vexlor-readable-"

    def setUp(self):
        super().setUp()
        self.sample = avi_files.write_avi(os.path.join(self.folder, "sample.avi"))
        # Sparse: seven hundred megabytes on the screen, nothing on the disk.
        self.film = avi_files.write_avi(os.path.join(self.folder, "film.avi"), 734_003_200)

    def shot(self, name):
        screenshot(name)
        return Grey(os.path.join(ARGS.artefacts, name))

    def assert_readable(self, image, what, entry, texts, caret=None):
        """`entry`'s text in `image` stands at least as tall as the message font draws it, in
        the system's window text colour; returns its ink. `caret`, where the field has the
        keyboard, is the left end of its room, where the caret may stand, as tall as a line
        and black: the text is looked at right of it."""
        place = entry["visible"]
        if caret is not None:
            place = (max(place[0], caret + 2), *place[1:])
        rows, columns, darkest = image.ink(place)
        self.assertTrue(rows, f"{what} shows no text")
        self.assertGreaterEqual(rows[-1] - rows[0] + 1, entry["ink_rows"] - 1,
                                f"{what} is smaller than the system's message font")
        self.assertLessEqual(darkest, texts.window_text_grey + 64,
                             f"{what} is fainter than the system's window text")
        return rows, columns

    def test_every_value_shows_whole_readable_and_dark_with_its_tooltip_where_cut(self):
        for path, tag in [(self.sample, "sample"), (self.film, "700-mb")]:
            with self.subTest(film=tag):
                try:
                    self.check_values(path, tag)
                finally:
                    # The next film's window must not meet this one's.
                    self.stop()

    def check_values(self, path, tag):
        self.process = start_vexlor(windows_path(path))
        fields = read_window("fields")
        self.assertIsNotNone(fields)
        focused = read_window("focus")[1]
        away_from_the_windows()
        image = self.shot(f"main-window-{tag}.png")
        texts = Texts(read_window("texts"))
        self.assertEqual(texts.dpi, ARGS.dpi, "the window is not at the screen's scale")
        self.assertEqual([texts.fields[n]["text"] for n in range(1, 13)], fields)
        tips = dict(line.split("\t", 1) for line in read_window("tips"))
        for number, field in texts.fields.items():
            if not field["text"]:
                continue
            what = f"field {number} ({field['text']!r})"
            caret = field["room"][0] if focused == f"field {number}" else None
            rows, _ = self.assert_readable(image, what, field, texts, caret)
            # No line of the value runs past the part of the field that shows: the field above
            # it, whose edge it shares, leaves its text whole.
            top, bottom = field["visible"][1], field["visible"][3]
            self.assertNotIn(top, rows, f"{what} is cut at its top")
            self.assertNotIn(bottom - 1, rows, f"{what} is cut at its bottom")
            # A value that runs past its room, as the field lays it out, has its whole text as
            # its tooltip; one that shows whole has none.
            cut = field["end"] > field["room"][2]
            self.assertEqual(tips.get(str(number)), field["text"] if cut else None, what)
        for label in texts.labels:
            self.assert_readable(image, f"label {label['text']!r}", label, texts)
        # The summary never fits: its tooltip shows when the mouse rests on it.
        self.assertIn("9", tips)
        centre = read_window("field-where", "9")[0].split()
        xdotool("mousemove", "--sync", *centre)
        self.assertEqual(read_window("tip-shown"), [texts.fields[9]["text"]])
        screenshot(f"main-window-{tag}-tooltip.png")
        away_from_the_windows()
        self.check_more_info(tag)
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def check_more_info(self, tag):
        """More info's figures whole, in the message font and dark; its labels too."""
        press_in_window(MAIN_WINDOW, "ctrl+m", closes=False)
        texts = Texts(read_window("more-texts"))
        image = self.shot(f"more-info-{tag}.png")
        focused = read_window("focus")[1]
        for number, field in texts.fields.items():
            what = f"More info's field {number} ({field['text']!r})"
            # The field with the keyboard is the first; its caret stands at the left of its room.
            caret = field["room"][0] if number == 1 and focused == "Edit" else None
            rows, _ = self.assert_readable(image, what, field, texts, caret)
            self.assertNotIn(field["visible"][1], rows, f"{what} is cut at its top")
            self.assertNotIn(field["visible"][3] - 1, rows, f"{what} is cut at its bottom")
            self.assertLessEqual(field["end"], field["room"][2], f"{what} does not fit")
        labels = [label for label in texts.labels if label["text"] in SPOKEN_MORE_NAMES]
        self.assertEqual([label["text"] for label in labels], SPOKEN_MORE_NAMES)
        for label in labels:
            self.assert_readable(image, f"More info's label {label['text']!r}", label, texts)
        press_in_window("^More info$", "Escape")

    def test_a_screen_reader_names_each_field_by_its_label(self):
        self.process = start_vexlor(windows_path(self.sample))
        self.assertIsNotNone(read_window("fields"))
        self.assertEqual(read_window("names"), SPOKEN_NAMES)
        press_in_window(MAIN_WINDOW, "ctrl+m", closes=False)
        self.assertEqual(read_window("more-names"), SPOKEN_MORE_NAMES)
        press_in_window("^More info$", "Escape")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_each_button_has_its_key_from_a_field(self):
        # Without a file, Open is shown and its two keys work with the others.
        self.process = start_vexlor()
        self.assertEqual(button_state("Open"), "shown")
        at_start = read_window("focus")
        self.assertRegex(at_start[1], r"^field \d+$")
        for key, caption in [("F1", "^Info$"), ("ctrl+h", "^History$"),
                             ("ctrl+m", "^More info$"), ("ctrl+o", "^Open$"),
                             ("ctrl+shift+o", "^Open folder$")]:
            with self.subTest(key=key):
                press_in_window(MAIN_WINDOW, key, closes=False)
                self.assertTrue(comes_up(caption), f"{key} opened no {caption}")
                press_in_window(caption, "Escape")
                # The keyboard is back in the field it left, where the next key works.
                self.assertEqual(read_window("focus"), at_start)
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

        # Started on a file, Open is hidden and so are its keys: Ctrl+O opens no dialog, so
        # the F1 after it reaches the main window and opens Info.
        self.process = start_vexlor(windows_path(self.sample))
        self.assertIsNotNone(read_window("fields"))
        self.assertEqual(button_state("Open"), "hidden")
        press_in_window(MAIN_WINDOW, "ctrl+o", closes=False)
        press_in_window(MAIN_WINDOW, "F1", closes=False)
        self.assertTrue(comes_up("^Info$"))
        self.assertEqual(shown_windows("^Open$"), [])
        press_in_window("^Info$", "Escape")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_info_and_history_show_every_line_whole_inside_a_margin(self):
        self.process = start_vexlor(windows_path(self.sample))
        self.assertIsNotNone(read_window("fields"))
        away_from_the_windows()
        for key, caption, name in [("F1", "Info", "info.png"),
                                   ("ctrl+h", "History", "history.png")]:
            with self.subTest(window=caption):
                press_in_window(MAIN_WINDOW, key, closes=False)
                self.assertTrue(comes_up(f"^{caption}$"))
                try:
                    self.check_memo_window(caption, name)
                finally:
                    press_in_window(f"^{caption}$", "Escape")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def check_memo_window(self, caption, name):
        """The window so captioned, open: its memo shows whole lines inside a margin (all of
        them, where it has no scroll bar), and its one-line texts whole."""
        controls = [line.split("\t") for line in read_window("memo", caption)]
        image = self.shot(name)
        memos = [control for control in controls if control[0] == "memo"]
        self.assertEqual(len(memos), 1)
        _, client, room, line_height, lines, first = memos[0]
        client, room = rectangle(client), rectangle(room)
        line_height, lines = int(line_height), int(lines)
        self.assertGreater(line_height, 0)
        # A margin on every side, and room for whole lines only.
        self.assertGreaterEqual(room[0] - client[0], 2, "no margin on the left")
        self.assertGreaterEqual(room[1] - client[1], 2, "no margin at the top")
        self.assertGreaterEqual(client[2] - room[2], 2, "no margin on the right")
        self.assertEqual((room[3] - room[1]) % line_height, 0, "a line shows in part")
        if caption == "Info":
            # No scroll bar: every line shows.
            self.assertLessEqual(lines * line_height, room[3] - room[1],
                                 "Info leaves lines out")
            self.assertEqual(first, "0")
        rows, columns, _ = image.ink(client)
        self.assertTrue(rows, f"{caption} shows no text")
        self.assertGreaterEqual(rows[0], room[1], "a line touches the top edge")
        self.assertLess(rows[-1], room[3], "a line shows below the last whole one")
        self.assertGreaterEqual(columns[0], room[0], "a line touches the left edge")
        self.assertLess(columns[-1], room[2], "a line touches the right edge")
        # The one-line texts (Info's address and mail) whole, clear of their ends.
        for _, field_client, field_room in [c for c in controls if c[0] == "field"]:
            field_client, field_room = rectangle(field_client), rectangle(field_room)
            _, columns, _ = image.ink(field_client)
            self.assertTrue(columns)
            self.assertLess(columns[-1], field_room[2] - 1, "a line is cut at its end")
            self.assertGreater(columns[0], field_client[0], "a line touches its edge")


COLLECTION_WINDOW = " - " + MAIN_WINDOW[1:]


class Sheet:
    """The collection window as read_window sheet prints it."""

    def __init__(self, lines):
        self.caption, self.status, self.sort, count, *rows = lines
        self.rows = [row.split("\t") for row in rows]
        assert int(count) == len(self.rows), lines

    @property
    def names(self):
        return [row[0] for row in self.rows]


def read_sheet(rows, ready=lambda sheet: True):
    """The sheet once it shows `rows` rows and, where given, once `ready` holds, as a click's
    effect may come after the click; the last read when it never does."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        lines = read_window("sheet", str(rows))
        assert lines, "no collection window read its files"
        sheet = Sheet(lines)
        if ready(sheet) or time.monotonic() > deadline:
            return sheet
        time.sleep(0.2)


def cli_csv(*paths):
    """vexlor-cli.exe --csv's bytes for the paths, as the Windows build writes them; its status
    tells of the refused file, which has its row all the same."""
    result = wine(ARGS.cli, "--csv", *[windows_path(path) for path in paths], check=False)
    assert result.stdout.startswith(b"path,"), result.stderr
    return result.stdout


def csv_names(data):
    """The file names of the CSV's rows, refused files' too, whose name column is empty."""
    rows = csv.DictReader(io.StringIO(data.decode("utf-8")))
    return [row["path"].rpartition("\\")[2] for row in rows]


def clipboard_text():
    """The clipboard's text once it holds the sheet's rows, which come with their titles."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        result = subprocess.run([ARGS.wine, ARGS.reader, "clipboard"], env=environment(),
                                capture_output=True, timeout=TIMEOUT)
        text = result.stdout.decode("utf-8")
        if text.startswith("Name\t") or time.monotonic() > deadline:
            return text
        time.sleep(0.2)


def click_at(centre, clicks=1):
    x, y = centre[0].split()
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "--repeat", str(clicks), "--delay", "100", "1")


def save_through_dialog(path):
    """Answers the Export CSV dialog with `path`, then waits for the file to arrive whole: it
    is written beside and moved in at the end."""
    xdotool("search", "--sync", "--onlyvisible", "--name", "^Export CSV$")
    press_in_window("^Export CSV$", "ctrl+a", closes=False)
    xdotool("type", "--delay", "20", windows_path(path))
    xdotool("key", "Return")
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.1)
    with open(path, "rb") as written:
        return written.read()


class CollectionEndToEnd(ProgramTest):
    """A folder of films, their sizes apart so that an order by size is known: the refused file
    has no size and sorts first."""

    SIZES = {"a film.avi": 7_340_032, "b film.avi": 5_242_880, "c silent.avi": 2_097_152,
             os.path.join("sub", "d wide.avi"): 3_145_728}

    FOLDER_PREFIX = "vexlor-collection-"

    def setUp(self):
        super().setUp()
        self.films = os.path.join(self.folder, "films")
        self.out = os.path.join(self.folder, "out")
        os.makedirs(self.out)
        for relative, size in self.SIZES.items():
            avi_files.write_avi(os.path.join(self.films, relative), size,
                                audio=relative != "c silent.avi",
                                **({"width": 1280, "height": 720} if "wide" in relative else {}))
        avi_files.write_avi(os.path.join(self.films, "e wave.avi"),
                            data=b"RIFF" + bytes(4) + b"WAVEfmt " + bytes(20_000))
        with open(os.path.join(self.films, "notes.txt"), "w") as notes:
            notes.write("not a film\n")

    def test_a_folder_shows_vexlor_clis_rows_sorts_exports_copies_and_opens_a_row(self):
        self.process = start_vexlor(windows_path(self.films))
        sheet = read_sheet(5)
        expected_csv = cli_csv(self.films)
        # The rows in the order vexlor-cli prints them, the files that are no film left out.
        self.assertEqual(sheet.names, csv_names(expected_csv))
        self.assertEqual(sheet.caption, f"films - {CAPTION}")
        self.assertRegex(sheet.status, r"^5 files, 1 refused, \d+ may not play$")
        self.assertEqual(sheet.sort, "sort none")
        wide_row = sheet.rows[sheet.names.index("d wide.avi")]
        self.assertEqual(wide_row[1:5], ["sub\\", "3 mB", "DivX ;-) MPEG-4 Low-Motion",
                                         "1280x720"])
        # Started on a folder, the program shows no main window until a row asks for it.
        self.assertEqual(shown_windows(MAIN_WINDOW), [])

        # The export, unsorted and unfiltered, is vexlor-cli's output for the folder.
        press_in_window(COLLECTION_WINDOW, "ctrl+e", closes=False)
        exported = save_through_dialog(os.path.join(self.out, "films.csv"))
        self.assertEqual(exported, expected_csv)
        self.assertEqual(os.listdir(self.out), ["films.csv"])

        # Ctrl+F and a text: only the rows that hold it, any letter case, counted in the status.
        press_in_window(COLLECTION_WINDOW, "ctrl+f", closes=False)
        xdotool("type", "--delay", "20", "WIDE")
        filtered = read_sheet(1)
        self.assertEqual(filtered.names, ["d wide.avi"])
        self.assertRegex(filtered.status, r"\(1 shown\)$")
        xdotool("key", "ctrl+a", "BackSpace")
        self.assertEqual(read_sheet(5).names, sheet.names)

        # File size, a column of figures: by value, the refused file's empty cell first; a
        # second click turns the order round.
        by_size = ["e wave.avi", "c silent.avi", "d wide.avi", "b film.avi", "a film.avi"]
        for sort, names in [("sort 2 up", by_size), ("sort 2 down", by_size[::-1])]:
            with self.subTest(sort=sort):
                click_at(read_window("header-where", "2"))
                sheet = read_sheet(5, lambda read: read.sort == sort)
                self.assertEqual((sheet.sort, sheet.names), (sort, names))
        screenshot("collection-window.png")

        # Exported in the order shown: vexlor-cli's bytes for the files named in that order.
        press_in_window(COLLECTION_WINDOW, "ctrl+e", closes=False)
        exported = save_through_dialog(os.path.join(self.out, "by size.csv"))
        paths = [os.path.join(self.films, "sub" if name == "d wide.avi" else "", name)
                 for name in by_size[::-1]]
        self.assertEqual(exported, cli_csv(*paths))

        # Ctrl+C: the selected rows, tab-separated under the column titles.
        click_at(read_window("row-where", "1"))
        press_in_window(COLLECTION_WINDOW, "ctrl+c", closes=False)
        lines = clipboard_text().split("\r\n")
        self.assertEqual(lines[0].split("\t")[:3], ["Name", "Folder", "File size"])
        self.assertEqual([line.split("\t")[0] for line in lines[1:]], ["b film.avi", ""])

        # A double-click shows the row in a new main window, with Open, as one started without
        # a file; each window then closes alone, and the program ends with the last.
        click_at(read_window("row-where", "1"), clicks=2)
        fields = read_window("fields")
        self.assertEqual(fields[4], "b film.avi")
        self.assertEqual(button_state("Open"), "shown")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertIsNone(self.process.poll())
        # Enter on the row that has the focus: a main window again, in place of the closed one.
        press_in_window(COLLECTION_WINDOW, "Return", closes=False)
        self.assertEqual(read_window("fields")[4], "b film.avi")
        press_in_window(MAIN_WINDOW, "Escape")
        press_in_window(COLLECTION_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_several_files_from_the_command_line_or_from_open_make_a_collection(self):
        chosen = ["c silent.avi", "a film.avi"]
        paths = [os.path.join(self.films, name) for name in chosen]
        self.process = start_vexlor(*[windows_path(path) for path in paths])
        sheet = read_sheet(2)
        self.assertEqual((sheet.caption, sheet.names), (f"2 files - {CAPTION}", chosen))
        press_in_window(COLLECTION_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

        # Open's dialog takes several files: a collection window beside the main window, which
        # stays when it closes.
        self.process = start_vexlor()
        click_button("Open")
        xdotool("search", "--sync", "--onlyvisible", "--name", "^Open$")
        press_in_window("^Open$", "ctrl+a", closes=False)
        xdotool("type", "--delay", "20", windows_path(self.films) + "\\")
        xdotool("key", "Return")
        time.sleep(1)
        xdotool("type", "--delay", "20", " ".join(f'"{name}"' for name in chosen))
        xdotool("key", "Return")
        sheet = read_sheet(2)
        self.assertEqual(sorted(sheet.names), sorted(chosen))
        press_in_window(COLLECTION_WINDOW, "Escape")
        self.assertIsNone(self.process.poll())
        self.assertEqual(button_state("Open"), "shown")
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)

    def test_a_folder_from_ctrl_shift_o_or_from_opens_menu(self):
        self.process = start_vexlor()
        self.assertEqual(button_state("Open"), "shown")
        press_in_window(MAIN_WINDOW, "ctrl+shift+o", closes=False)
        xdotool("search", "--sync", "--onlyvisible", "--name", "^Open folder$")
        press_in_window("^Open folder$", "ctrl+a", closes=False)
        xdotool("type", "--delay", "20", windows_path(self.films))
        xdotool("key", "Return")
        sheet = read_sheet(5)
        self.assertEqual(sheet.names, csv_names(cli_csv(self.films)))
        press_in_window(COLLECTION_WINDOW, "Escape")

        # The mouse's way: Open's menu, whose second entry is the folder's.
        centre = read_window("where", "Open")
        x, y = centre[0].split()
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", "3")
        time.sleep(1)
        xdotool("key", "o")
        xdotool("search", "--sync", "--onlyvisible", "--name", "^Open folder$")
        press_in_window("^Open folder$", "Escape")
        # Cancelled: no collection, the main window as it was.
        self.assertEqual(shown_windows(COLLECTION_WINDOW), [])
        press_in_window(MAIN_WINDOW, "Escape")
        self.assertEqual(self.finish(), 0)


def wine(*args, check=True):
    result = subprocess.run([ARGS.wine, *args], env=environment(), capture_output=True,
                            timeout=TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"wine {' '.join(args)} failed: {result.stderr.decode()}")
    return result


def registry(key):
    """The key and all below it as `reg export` writes it, or None when it does not exist."""
    with tempfile.TemporaryDirectory() as folder:
        exported = os.path.join(folder, "key.reg")
        if wine("reg", "export", key, windows_path(exported), "/y", check=False).returncode:
            return None
        with open(exported, "rb") as text:
            return text.read().decode("utf-16")


def entries_below(key):
    """The keys and values below `key`, one line each; none when the key does not exist. Wine
    may make or drop an empty user classes key of its own accord, which Windows never does."""
    text = registry(key) or ""
    lines = {line for line in text.splitlines()[1:] if line.strip()}
    root = "[" + key.replace("HKCU", "HKEY_CURRENT_USER").replace("HKLM", "HKEY_LOCAL_MACHINE") + "]"
    lines.discard(root)
    return lines


def default_value(key):
    result = wine("reg", "query", key, "/ve", check=False)
    return result.returncode, result.stdout


def user_files():
    """Every path in the users' folders, less the temporary files of any program."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    found = set()
    for folder, folders, files in os.walk(users):
        for name in folders + files:
            relative = os.path.relpath(os.path.join(folder, name), users)
            if "Temp" not in relative.split(os.sep):
                found.add(relative)
    return found


def uninstaller_copies():
    """The folders the uninstaller copies itself into, in every user's Temp."""
    users = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
    return set(glob.glob(os.path.join(users, "*", "Temp", "~nsu*.tmp")))


def forget_the_uninstallers_copy(before):
    """The uninstaller's copy of itself is left for Windows to delete at its next start, which
    Wine does when it next starts in the prefix: during whichever test comes next, which would
    see files vanish that it never touched. A restart now deletes the copy; the folder it was
    in, which the restart finds not yet empty, goes too."""
    wine("wineboot", "-r")
    for folder in uninstaller_copies() - before:
        shutil.rmtree(folder)


@unittest.skipUnless(os.environ.get("WINEPREFIX"), "needs the test prefix")
class InstallerEndToEnd(unittest.TestCase):
    USER_CLASSES = r"HKCU\Software\Classes"
    SYSTEM_CLASSES = r"HKLM\Software\Classes"
    UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexlor"

    def setUp(self):
        if not ARGS.installer:
            self.skipTest("no installer given")

    def test_silent_install_offers_open_with_then_uninstall_leaves_nothing(self):
        before = {key: entries_below(key) for key in [self.USER_CLASSES, self.SYSTEM_CLASSES]}
        defaults = {ext: default_value(rf"HKCR\{ext}") for ext in [".avi", ".divx"]}
        files_before = user_files()
        temp_before = uninstaller_copies()

        wine(ARGS.installer, "/S")
        install = wine("cmd", "/c", "echo", "%LOCALAPPDATA%\\Programs\\Vexlor").stdout
        install = install.decode().strip()
        for program in ["vexlor.exe", "vexlor-cli.exe", "uninstall.exe"]:
            result = wine("cmd", "/c", "if", "exist", f"{install}\\{program}", "echo", "yes")
            self.assertEqual(result.stdout.decode().strip(), "yes", program)
        new_files = user_files() - files_before
        for link in ["Start Menu/Programs/Vexlor.lnk", "SendTo/Vexlor.lnk"]:
            self.assertTrue(any(path.endswith(link.replace("/", os.sep)) for path in new_files),
                            link)

        classes = registry(self.USER_CLASSES)
        for line in [
            r"[HKEY_CURRENT_USER\Software\Classes\Applications\vexlor.exe\SupportedTypes]",
            r"[HKEY_CURRENT_USER\Software\Classes\.avi\OpenWithProgids]",
            r"[HKEY_CURRENT_USER\Software\Classes\.divx\OpenWithProgids]",
            r"[HKEY_CURRENT_USER\Software\Classes\Vexlor.AVIFile\shell\open\command]",
            r"[HKEY_CURRENT_USER\Software\Classes\Directory\shell\Vexlor\command]",
            r"[HKEY_CURRENT_USER\Software\Classes\Directory\Background\shell\Vexlor\command]",
        ]:
            self.assertIn(line, classes)
        self.assertIn('".avi"=""', classes)
        self.assertIn('".divx"=""', classes)
        self.assertIn('"Vexlor.AVIFile"=""', classes)
        # The default programs stay as they were: no default value, no system change.
        for ext, before_default in defaults.items():
            self.assertEqual(default_value(rf"HKCR\{ext}"), before_default, ext)
            self.assertEqual(default_value(rf"{self.USER_CLASSES}\{ext}")[1].count(b"Vexlor"), 0)
        self.assertEqual(entries_below(self.SYSTEM_CLASSES), before[self.SYSTEM_CLASSES])
        self.assertIsNotNone(registry(self.UNINSTALL))

        # Both programs start from the installed place.
        version = wine(f"{install}\\vexlor-cli.exe", "--version").stdout.decode()
        self.assertIn("0.15", version)
        sample = os.path.join(tempfile.mkdtemp(prefix="vexlor-installed-"), "sample.avi")
        avi_files.write_avi(sample)
        process = subprocess.Popen([ARGS.wine, f"{install}\\vexlor.exe", windows_path(sample)],
                                   env=environment(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        fields = read_window("fields")
        press_in_window(f"^{CAPTION.replace('[', '.').replace(']', '.')}$", "Escape")
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        shutil.rmtree(os.path.dirname(sample))
        self.assertEqual(fields[4], "sample.avi")

        # The uninstaller runs from a copy of itself and returns at once; it is done when the
        # folder has gone.
        wine(f"{install}\\uninstall.exe", "/S")
        deadline = time.monotonic() + TIMEOUT
        while user_files() != files_before and time.monotonic() < deadline:
            time.sleep(0.5)
        self.assertEqual(sorted(user_files() ^ files_before), [])
        self.assertIsNone(registry(self.UNINSTALL))
        forget_the_uninstallers_copy(temp_before)
        for key, entries in before.items():
            self.assertEqual(sorted(entries_below(key) ^ entries), [], key)


def main():
    global ARGS, SCREEN
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--installer")
    # The scale the prefix's screen was set to, which the windows must take.
    parser.add_argument("--dpi", type=int, default=96)
    ARGS, rest = parser.parse_known_args()
    SCREEN = Screen()
    try:
        # The first Windows program on the screen makes the prefix's desktop; two programs
        # starting at once must not both be the first.
        subprocess.run([ARGS.wine, ARGS.reader, "desktop"], env=environment(), check=True,
                       timeout=TIMEOUT, stdout=subprocess.DEVNULL)
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        subprocess.run(["wineserver", "-k"], env=environment())
        subprocess.run(["wineserver", "-w"], env=environment())
        SCREEN.close()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
