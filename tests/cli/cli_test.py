"""End-to-end tests of vexlor-cli: files are written at test time (or taken from the
ffmpeg-written fixtures) and the program's output is read back as a user's script would."""

import csv
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import avi_files  # noqa: E402

CLI = None
FIXTURES = None

SAMPLE_FILM_SUMMARY = (
    "| movie.avi, 700 mB, no subtitles | DivX ;-) MPEG-4 Low-Motion, 640x272 pixels, "
    "00:01:35:12 sec., 25.00 frames per sec. | MPEG Layer 3, 128 kbit, 48000 Hz, 2 (stereo) |"
)

ACCEPTED_KEYS = [
    "path", "accepted", "name", "folder", "file_size", "subtitles", "codec", "video_size",
    "time", "fps", "audio_codec", "sampling_rate", "channels", "all_in_one", "converter",
    "video_megabytes", "audio_megabytes", "average_rate", "duration_seconds", "frame_rate",
    "video_fourcc", "video_compression", "audio_format_tag", "audio_vbr", "video_streams",
    "audio_streams", "subtitle_streams", "opendml", "encoder", "packed_bitstream", "subtitle_files", "truncated",
    "index", "video_format", "video_profile", "qpel", "gmc", "scan_type", "pixel_aspect_ratio",
    "display_aspect_ratio", "audio_format", "audio_channel_layout", "audio_bit_depth",
    "writing_application", "divx_profile", "pitfalls",
]


def snapshot(junk=b"Nandub", **fields):
    return avi_files.avi_bytes(junk=junk, **fields)


def write(path, data, size=None):
    return avi_files.write_avi(path, size, data)


def run(*args, cwd=None):
    result = subprocess.run([CLI, *args], capture_output=True, cwd=cwd, timeout=60)
    return result.returncode, result.stdout, result.stderr


def json_lines(stdout):
    # Strict UTF-8: any invalid byte in the output fails here.
    return [json.loads(line) for line in stdout.decode("utf-8").splitlines()]


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Reports(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.movie = write(os.path.join(self.dir.name, "movie.avi"), snapshot(), 734_003_200)

    def test_sample_film_in_every_format(self):
        code, out, err = run("--json", self.movie)
        self.assertEqual((code, err), (0, b""))
        [line] = json_lines(out)
        self.assertEqual(list(line), ACCEPTED_KEYS)
        self.assertEqual(line["path"], self.movie)
        self.assertEqual(line["folder"], self.dir.name + "/")
        self.assertEqual(line["file_size"], "700 mB")
        self.assertEqual(line["all_in_one"], SAMPLE_FILM_SUMMARY)
        self.assertEqual(line["converter"], "Nandub")
        self.assertEqual((line["video_megabytes"], line["audio_megabytes"]), (610.75, 89.25))
        self.assertEqual(line["average_rate"], 125)

        code, out, _ = run("--summary", "movie.avi", cwd=self.dir.name)
        self.assertEqual((code, out.decode()), (0, SAMPLE_FILM_SUMMARY + "\n"))

        code, out, _ = run(self.movie)
        text = out.decode()
        self.assertEqual(code, 0)
        for expected in ("General\n", "  Name:          movie.avi\n", "Video\n",
                         "  Time:          00:01:35:12\n", "Audio\n",
                         "  Codec:         MPEG Layer 3, 128 kbit\n", "Other\n",
                         "  All in one:    " + SAMPLE_FILM_SUMMARY + "\n",
                         "  Video length:  610.8 megabytes\n", "  Average rate:  125 KB/s\n"):
            self.assertIn(expected, text)

    def test_files_from_a_real_muxer(self):
        expected = {
            "div3_mp3.avi": ("DivX ;-) MPEG-4 Low-Motion", "32x24", "00:00:00:02", "5.00",
                             "MPEG Layer 3, 16 kbit", "22050 Hz", "2 (stereo)"),
            "divx_pcm_mono.avi": ("DivX Codec 4.x or 5.x", "48x32", "00:00:00:01", "29.97",
                                  "Microsoft PCM Format, 64 kbit", "8000 Hz", "1 (mono)"),
            "msvc_video_only.avi": ("Microsoft Video 1", "32x24", "00:00:00:02", "10.00",
                                    "no audio", "", ""),
        }
        paths = [os.path.join(FIXTURES, name) for name in expected]
        code, out, _ = run("--json", *paths)
        self.assertEqual(code, 0)
        for path, line in zip(paths, json_lines(out)):
            with self.subTest(path):
                got = tuple(line[k] for k in ("codec", "video_size", "time", "fps",
                                              "audio_codec", "sampling_rate", "channels"))
                self.assertEqual(got, expected[os.path.basename(path)])

    def test_figures_read_back_as_the_same_float(self):
        # 41708 us per frame and an odd byte rate give figures with long binary expansions.
        data = snapshot(microseconds_per_frame=41708, frames=143856, bytes_per_second=17999)
        path = write(os.path.join(self.dir.name, "odd.avi"), data, 123_456_789)
        _, out, _ = run("--json", path)
        [line] = json_lines(out)
        # 5999 seconds at 143 kbit/s is 104.718872... megabytes, in a file of 117.737...
        # megabytes: the shortest texts that read back as the same single-precision figures.
        self.assertEqual((line["audio_megabytes"], line["video_megabytes"]),
                         (104.71887, 13.018697))
        self.assertEqual(as_float32(line["audio_megabytes"]), 104.7188720703125)
        self.assertEqual(as_float32(line["video_megabytes"]), 13.018696784973145)

    def test_no_negative_zero(self):
        # No playing time and a negative byte rate: the sound figure is 0 x a negative number,
        # and -60 bytes a second is -0.48 kbit.
        data = snapshot(microseconds_per_frame=0, bytes_per_second=-60)
        path = write(os.path.join(self.dir.name, "odd.avi"), data, 10_000)
        _, out, _ = run("--json", path)
        self.assertIn(b'"audio_megabytes": 0, ', out)
        self.assertIn(b'"audio_codec": "MPEG Layer 3, 0 kbit", ', out)
        _, out, _ = run(path)
        self.assertIn(b"  Audio length:  0.0 megabytes\n", out)
        _, out, _ = run("--csv", path)
        row = next(csv.DictReader(io.StringIO(out.decode(), newline="")))
        # The video is the whole of the 10,000 bytes.
        self.assertEqual((row["audio_megabytes"], row["video_megabytes"]), ("0", "0.009536743"))

    def test_subtitles_through_a_link_come_from_the_links_folder(self):
        view = os.path.join(self.dir.name, "view")
        os.mkdir(view)
        os.symlink(self.movie, os.path.join(view, "film.avi"))
        write(os.path.join(view, "FILM.TXT"), b"")
        _, out, _ = run("--json", os.path.join(view, "film.avi"), self.movie)
        linked, direct = json_lines(out)
        self.assertEqual((linked["name"], linked["subtitles"]), ("film.avi", "yes"))
        self.assertEqual(direct["subtitles"], "no")


class Refusals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.good = write(os.path.join(self.dir.name, "good.avi"), snapshot(), 10_000)
        self.small = write(os.path.join(self.dir.name, "small.avi"), snapshot()[:4096])

    def test_each_path_gets_one_line_in_order(self):
        missing = os.path.join(self.dir.name, "missing.avi")
        fifo = os.path.join(self.dir.name, "fifo.avi")
        os.mkfifo(fifo)
        paths = [self.good, missing, fifo, self.small, "/dev/null", self.good]
        code, out, _ = run("--json", *paths)
        self.assertEqual(code, 1)
        lines = json_lines(out)
        self.assertEqual([line["path"] for line in lines], paths)
        self.assertEqual([line["accepted"] for line in lines],
                         [True, False, False, False, False, True])
        for line in lines:
            if not line["accepted"]:
                self.assertEqual(list(line), ["path", "accepted", "error"], line["path"])
        errors = [line["error"] for line in lines if not line["accepted"]]
        self.assertIn("no such file", errors[0])
        self.assertIn("not a regular file", errors[1])
        self.assertIn("4096 bytes or less", errors[2])
        self.assertIn("not a regular file", errors[3])

    def test_text_and_summary_report_refusals_on_stderr(self):
        for option in ([], ["--summary"]):
            with self.subTest(option):
                code, out, err = run(*option, self.small, self.good)
                self.assertEqual(code, 1)
                self.assertNotIn(b"small.avi", out)
                self.assertIn(b"good.avi", out)
                self.assertEqual(err.decode(),
                                 f"vexlor-cli: {self.small}: "
                                 "4096 bytes or less: too small for a video\n")

    def test_files_that_are_not_avi_are_refused_in_every_format(self):
        riff = lambda form: b"RIFF" + struct.pack("<I", 20_000) + form  # noqa: E731
        cases = {
            "text.avi": b"plain text\n",
            "random.avi": bytes((i * 7919 + 13) % 251 for i in range(997)),
            "picture.avi": b"\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR",
            "sound.avi": riff(b"WAVEfmt ") + struct.pack("<IHHII", 16, 1, 2, 44100, 176400),
            "second_part.avi": riff(b"AVIX") + b"LIST\x00\x01\x00\x00movi",
            "big_endian.avi": b"RIFX" + struct.pack(">I", 20_000) + b"AVI LIST",
            "zeros.avi": b"",
        }
        paths = [write(os.path.join(self.dir.name, name), data.ljust(5000, data[-1:] or b"\0"))
                 for name, data in cases.items()]
        code, out, _ = run("--json", *paths)
        self.assertEqual(code, 1)
        self.assertEqual(json_lines(out), [{"path": path, "accepted": False,
                                            "error": "not an AVI file"} for path in paths])
        code, out, _ = run("--csv", paths[0])
        self.assertEqual(code, 1)
        row = next(csv.DictReader(io.StringIO(out.decode(), newline="")))
        self.assertEqual((row["accepted"], row["error"], row["codec"]),
                         ("false", "not an AVI file", ""))
        for option in ([], ["--summary"]):
            with self.subTest(option):
                code, out, err = run(*option, paths[1])
                self.assertEqual((code, out), (1, b""))
                self.assertEqual(err.decode(), f"vexlor-cli: {paths[1]}: not an AVI file\n")

    def test_usage(self):
        cases = [
            ([], 2, b""),
            (["--frobnicate", self.good], 2, b""),
            (["--json", "--summary", self.good], 2, b""),
            (["--pitfalls", "--summary", self.good], 2, b""),
            (["--help"], 0, b"Usage: vexlor-cli"),
            (["--version"], 0, b"vexlor-cli 0.15"),
            (["--", "--help"], 1, b""),
        ]
        for args, expected_code, expected_out in cases:
            with self.subTest(args):
                code, out, err = run(*args)
                self.assertEqual(code, expected_code)
                self.assertTrue(out.startswith(expected_out))
                if expected_code == 2:
                    self.assertIn(b"vexlor-cli:", err)

    def test_a_report_that_cannot_be_written_is_not_a_success(self):
        # /dev/full takes the open and refuses every write, as a full disk does.
        for option in ([], ["--json"], ["--csv"], ["--summary"]):
            with self.subTest(option), open("/dev/full", "wb") as full:
                result = subprocess.run([CLI, *option, self.good], stdout=full,
                                        stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(result.returncode, 3)
                self.assertEqual(result.stderr,
                                 b"vexlor-cli: the report could not be written in full\n")

    def test_hostile_names_and_bytes_stay_valid_json(self):
        name = b"new\nline \"quoted\" \x1b[31m \xff\xfe.avi"
        path = os.path.join(self.dir.name.encode(), name)
        junk = b"a\x01\x1f\x7f\x93ok\x94\xff"
        write(path, snapshot(junk=junk), 10_000)
        code, out, _ = run("--json", path)
        self.assertEqual(code, 0)
        self.assertEqual(out.count(b"\n"), 1)
        [line] = json_lines(out)
        self.assertEqual(line["name"], 'new\nline "quoted" \x1b[31m \ufffd\ufffd.avi')
        self.assertEqual(line["converter"], "a\x01\x1f\x7f\u201cok\u201d\u00ff")

        code, out, _ = run("--summary", path)
        self.assertEqual(out.count(b"\n"), 1)
        self.assertNotIn(b"\x1b", out)


class Details(unittest.TestCase):
    """The keys after the classic ones: null where the file does not say, arrays, CSV cells
    and the text report's group."""

    DETAIL_KEYS = ACCEPTED_KEYS[ACCEPTED_KEYS.index("duration_seconds"):]

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_sidecar_subtitles_of_each_kind(self):
        movie = write(self.path("movie.avi"), snapshot(), 10_000)
        named = ["MOVIE.SRT", "Movie.en.sub", "movie.idx", "movie.ssa", "movie.ass", "movie.smi",
                 "movie.txt", "movie.avi.srt"]
        others = ["movies.srt", "movie.srt.bak", "other.srt", "movie.nfo", "movie_en.srt"]
        for name in named + others:
            write(self.path(name), b"1\n")
        os.mkdir(self.path("movie.folder.srt"))
        _, out, _ = run("--json", movie)
        [line] = json_lines(out)
        self.assertEqual(line["subtitle_files"], sorted(named))
        self.assertEqual(line["subtitles"], "yes")

        _, out, _ = run("--csv", movie)
        row = dict(zip(*csv.reader(io.StringIO(out.decode(), newline=""))))
        self.assertEqual(row["subtitle_files"], "; ".join(sorted(named)))
        _, out, _ = run(movie)
        self.assertIn("  Subtitle list: " + "; ".join(sorted(named)) + "\n", out.decode())

    def test_a_file_that_says_nothing(self):
        # An AVI file by its first twelve bytes, and nothing else: every detail is null.
        text = write(self.path("notes.avi"), b"RIFF\x00\x10\x00\x00AVI " + b"plain text\n" * 500)
        _, out, _ = run("--json", "--deep", text)
        [line] = json_lines(out)
        self.assertEqual({key: line[key] for key in self.DETAIL_KEYS}, {
            "duration_seconds": None, "frame_rate": None, "video_fourcc": None,
            "video_compression": None, "audio_format_tag": None, "audio_vbr": None,
            "video_streams": None, "audio_streams": None, "subtitle_streams": None,
            "opendml": False, "encoder": None,
            "packed_bitstream": None, "subtitle_files": [], "truncated": False, "index": "none",
            "video_format": None, "video_profile": None, "qpel": None, "gmc": None,
            "scan_type": None, "pixel_aspect_ratio": None, "display_aspect_ratio": None,
            "audio_format": None, "audio_channel_layout": None,
            "audio_bit_depth": None, "writing_application": None, "divx_profile": None,
            "pitfalls": ["no_index"]})
        _, out, _ = run("--csv", text)
        row = dict(zip(*csv.reader(io.StringIO(out.decode(), newline=""))))
        self.assertEqual(row["duration_seconds"], "")
        self.assertEqual(row["video_streams"], "")
        self.assertEqual(row["opendml"], "false")

    def test_the_usual_header(self):
        movie = write(self.path("movie.avi"), snapshot(handler=b"-ab\x01"), 734_003_200)
        for options, truncated in ((["--json"], None), (["--json", "--deep"], True)):
            with self.subTest(options=options):
                _, out, _ = run(*options, movie)
                [line] = json_lines(out)
                # The stream header holds no rate, so the main header's 40000 us per frame.
                self.assertEqual(line["duration_seconds"], 5712)
                self.assertEqual(line["frame_rate"], 25)
                self.assertEqual(line["video_fourcc"], "-ab\\x01")
                self.assertEqual(line["audio_format_tag"], 0x55)
                self.assertEqual((line["video_streams"], line["audio_streams"]), (1, 1))
                # The RIFF header declares 734 MB; the sparse file has them, but no idx1.
                self.assertEqual(line["truncated"], False if truncated else None)
                self.assertEqual(line["index"], "none" if truncated else None)
        # A text cell that a spreadsheet would run as a formula is disarmed here too.
        _, out, _ = run("--csv", movie)
        row = dict(zip(*csv.reader(io.StringIO(out.decode(), newline=""))))
        self.assertEqual(row["video_fourcc"], "'-ab\\x01")
        self.assertEqual(row["duration_seconds"], "5712")

    def test_text_report_has_a_details_group(self):
        movie = write(self.path("movie.avi"), snapshot(), 10_000)
        for options, index in (([], "not read (--deep reads it)"), (["--deep"], "none")):
            with self.subTest(options=options):
                _, out, _ = run(*options, movie)
                text = out.decode()
                details = text[text.index("Details\n"):]
                for expected in ("  Duration:      5712 seconds\n",
                                 "  Frame rate:    25 frames per sec.\n",
                                 "  Video FourCC:  DIV3\n", "  Audio tag:     0x0055\n",
                                 "  OpenDML:       no\n", "  Encoder:       unknown\n",
                                 "  Subtitle list: none\n", f"  Index:         {index}\n",
                                 # No compression code: BI_RGB, raw pictures.
                                 "  DivX profile:  none\n"):
                    self.assertIn(expected, details)
                pitfalls = "no_index; truncated" if options else "none"
                self.assertIn(f"  Pitfalls:      {pitfalls}\n", details)


def divx(width=720, height=576, seconds=1024, audio_tag=0x0055, frames_per_second=25):
    """A DivX 3 header: its format's compression code and size filled in, which the sample
    film leaves empty, and `seconds` of frames."""
    data = bytearray(snapshot(microseconds_per_frame=1_000_000 // frames_per_second,
                              frames=seconds * frames_per_second, width=width, height=height,
                              audio_tag=audio_tag))
    struct.pack_into("<ii", data, 176, width, height)
    data[188:192] = b"DIV3"
    return bytes(data)


class Pitfalls(unittest.TestCase):
    """--pitfalls over a small collection: which files it lists, in each form, and the rate
    that More info shows deciding the profile."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        folder = self.dir.name
        mib = 1 << 20
        # 1024 seconds: the rate in KB/s is the size in whole megabytes. 488 KB/s are 3.998
        # Mb/s, 500 KB/s 4.096.
        self.at_4_0 = write(os.path.join(folder, "a_4.0_mbps.avi"), divx(), 488 * mib)
        self.at_4_1 = write(os.path.join(folder, "b_4.1_mbps.avi"), divx(), 500 * mib)
        self.fast = write(os.path.join(folder, "c_26_fps.avi"), divx(frames_per_second=26),
                          10 * mib)
        self.aac = write(os.path.join(folder, "d_aac.avi"), divx(audio_tag=0x00FF), 10 * mib)
        self.rgb = write(os.path.join(folder, "e_raw.avi"), snapshot(), 10 * mib)
        self.big = write(os.path.join(folder, "f_big.avi"), divx(seconds=8192), (2 << 30) + 1)
        self.refused = write(os.path.join(folder, "g_text.avi"), b"plain text\n" * 500)

    def test_profiles_at_the_edges_of_rate_and_frame_rate(self):
        code, out, _ = run("--json", self.at_4_0, self.at_4_1, self.fast)
        self.assertEqual(code, 0)
        lines = json_lines(out)
        self.assertEqual([line["average_rate"] for line in lines], [488, 500, 10])
        self.assertEqual([line["divx_profile"] for line in lines],
                         ["Home Theater", "HD 720p", "HD 720p"])
        self.assertEqual([line["pitfalls"] for line in lines], [[], [], []])

    def test_lists_only_the_files_that_may_not_play(self):
        code, out, err = run("--pitfalls", self.dir.name)
        self.assertEqual(code, 1)
        self.assertEqual(out.decode().splitlines(), [
            f"{self.aac}: no DivX profile; aac_in_avi",
            f"{self.rgb}: no DivX profile; no pitfalls",
            f"{self.big}: Home Theater; over_2gb",
        ])
        self.assertEqual(err.decode(), f"vexlor-cli: {self.refused}: not an AVI file\n")

        # With --deep, the sparse files hold no index and are shorter than their RIFF headers.
        _, out, _ = run("--pitfalls", "--deep", self.at_4_0)
        self.assertEqual(out.decode(), f"{self.at_4_0}: Home Theater; no_index, truncated\n")
        code, out, err = run("--pitfalls", self.at_4_0, self.fast)
        self.assertEqual((code, out, err), (0, b"", b""))

    def test_json_and_csv_hold_the_same_few_keys(self):
        code, out, _ = run("--pitfalls", "--json", self.aac, self.at_4_0, self.refused)
        self.assertEqual(code, 1)
        self.assertEqual(json_lines(out), [
            {"path": self.aac, "accepted": True, "divx_profile": "none",
             "pitfalls": ["aac_in_avi"]},
            {"path": self.refused, "accepted": False, "error": "not an AVI file"},
        ])
        code, out, _ = run("--csv", "--pitfalls", "-j", "1", self.dir.name)
        self.assertEqual(code, 1)
        rows = list(csv.reader(io.StringIO(out.decode(), newline="")))
        self.assertEqual(rows, [
            ["path", "accepted", "divx_profile", "pitfalls", "error"],
            [self.aac, "true", "none", "aac_in_avi", ""],
            [self.rgb, "true", "none", "", ""],
            [self.big, "true", "Home Theater", "over_2gb", ""],
            [self.refused, "false", "", "", "not an AVI file"],
        ])


if __name__ == "__main__":
    CLI, FIXTURES = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
