#!/usr/bin/env python3
"""The details of real files, end to end: vexlor-cli --json --deep on the files that ffmpeg and
mencoder wrote for this run (tests/support/real_files.py) and on the committed fixtures, each
detail compared with what ffprobe reports for the same file. Where the two differ for a reason
that lies in the file, the difference is listed below with that reason, and held to: a new
difference fails, and so does a listed one that goes away.

Usage: real_files_test.py VEXLOR_CLI REAL_FILES_FOLDER FIXTURES_FOLDER [unittest options]

Exits with 77 (skipped) when ffprobe is missing or no real file could be made. With
VEXLOR_REAL_FILES_REPORT=1 in the environment it prints every detail beside ffprobe's value.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import real_files  # noqa: E402

CLI = REAL = FIXTURES = None
MADE = {}

OPENDML = "opendml.avi"
DETAILS = ["duration_seconds", "frame_rate", "video_fourcc", "video_compression",
           "audio_format_tag", "audio_vbr", "video_streams", "audio_streams", "opendml",
           "encoder", "packed_bitstream", "subtitle_files", "truncated", "index", "video_format",
           "video_profile", "qpel", "gmc", "scan_type", "pixel_aspect_ratio",
           "display_aspect_ratio", "audio_format", "audio_channel_layout", "audio_bit_depth",
           "writing_application"]

# ffprobe's codec names in the words of the details (MediaInfo's, but for MS-MPEG4, which it
# calls MPEG-4 Visual too).
VIDEO_FORMATS = {"mpeg4": "MPEG-4 Visual", "msmpeg4v3": "MS-MPEG4 v3", "msmpeg4v2": "MS-MPEG4 v2",
                 "msmpeg4v1": "MS-MPEG4 v1", "h264": "AVC", "hevc": "HEVC", "mjpeg": "JPEG",
                 "huffyuv": "HuffYUV", "ffvhuff": "HuffYUV", "ffv1": "FFV1", "wmv1": "WMV1",
                 "wmv2": "WMV2", "wmv3": "WMV3", "vc1": "VC-1", "cinepak": "Cinepak",
                 "h263": "H.263", "msvideo1": "MS Video"}
AUDIO_FORMATS = {"mp3": "MP3", "mp2": "MP2", "mp1": "MP1", "ac3": "AC-3", "dts": "DTS",
                 "aac": "AAC", "vorbis": "Vorbis", "flac": "FLAC", "wmav1": "WMA", "wmav2": "WMA"}
CHANNEL_LAYOUTS = {"mono": "C", "stereo": "L R", "5.1(side)": "L R C LFE Ls Rs",
                   "5.1": "L R C LFE Lb Rb"}

# Where vexlor-cli and ffprobe differ, and why: (file, key) -> vexlor-cli's value.
KNOWN_DIFFERENCES = {
    # WAVE_FORMAT_EXTENSIBLE: the tag as stored is 65534; ffprobe gives its sub-format's,
    # which audio_format names.
    ("ac3_51.avi", "audio_format_tag"): 65534,
    ("pcm24.avi", "audio_format_tag"): 65534,
    # The first video frame, a 720x576 picture, runs past the first 12489 bytes: no audio frame
    # lies within them to tell the rate by.
    ("divx_pal_mp3.avi", "audio_vbr"): None,
    # The header counts 76 frames, 3.04 seconds; the file holds 43 of them, which ffprobe
    # counts.
    ("cut_short.avi", "duration_seconds"): 3.04,
    # Written to a pipe, the header keeps what ffmpeg put there before the first frame: a
    # stream length of 2^30 frames, 42949672.96 seconds at 25 a second. ffprobe estimates 172.8
    # seconds from the file size and a bit rate; the file holds 50 frames, 2 seconds.
    ("no_index_pipe.avi", "duration_seconds"): 42949672.96,
    # One MP3 frame in the first 12489 bytes, and no rate stored: whether it varies is open.
    ("mpeg4_dx50_vbr_mp3.avi", "audio_vbr"): None,
}

# ffprobe has no word for a file cut short, for the index a file holds or for the subtitle
# files beside it: these follow from how each file was written. The OpenDML file holds an idx1
# for its first part too, but its OpenDML index is the one that covers the film; the file
# written to a pipe declares a RIFF of 4 GiB.
TRUNCATED = {"cut_short.avi", "no_index_pipe.avi"}
INDEX = {"no_idx1.avi": "none", "no_index_pipe.avi": "none", "cut_short.avi": "none",
         OPENDML: "opendml"}


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=300, **kwargs)


def vexlor_details(paths):
    result = run([CLI, "--json", "--deep", *paths])
    lines = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
    return {os.path.basename(line["path"]): line for line in lines}


def ffprobe(*args):
    return run(["ffprobe", "-v", "error", *args])


def rate(text):
    numerator, _, denominator = text.partition("/")
    return float(numerator) / float(denominator) if float(denominator or 0) else None


def tag_text(code):
    """A four-character code as vexlor-cli writes it, from the way ffprobe writes it: bytes
    that are not printable are "[N]" there and "\\xNN" here."""
    return re.sub(r"\[(\d+)\]", lambda m: f"\\x{int(m.group(1)):02x}", code)


def encoder_build(label):
    """The build numbers that ffmpeg's MPEG-4 decoder takes from a user data label."""
    if label is None:
        return None
    if match := re.match(r"XviD(\d+)", label):
        return ("xvid", int(match.group(1)))
    if match := re.match(r"Lavc(\d+)\.(\d+)\.(\d+)", label):
        major, minor, micro = map(int, match.groups())
        return ("lavc", major * 65536 + minor * 256 + micro)
    if match := re.match(r"DivX(\d+)(?:Build|b)(\d+)", label):
        return ("divx", int(match.group(1)), int(match.group(2)))
    return ("other", label)


class Probe:
    """What ffprobe says about one file."""

    def __init__(self, path):
        shown = ffprobe("-count_packets", "-show_streams", "-show_format", "-of", "json", path)
        data = json.loads(shown.stdout)
        self.format = data["format"]
        self.streams = data["streams"]
        self.video = next((s for s in self.streams if s["codec_type"] == "video"), None)
        self.audio = next((s for s in self.streams if s["codec_type"] == "audio"), None)
        self.path = path

    def audio_packet_sizes(self):
        shown = ffprobe("-select_streams", "a:0", "-show_entries", "packet=size", "-of",
                        "csv=p=0", self.path)
        return [int(size) for size in shown.stdout.split()]

    def decoder_builds(self):
        """What the MPEG-4 decoder learnt from the first frame's user data, or None when it
        found no label (or the video is not MPEG-4)."""
        if self.video is None or self.video["codec_name"] != "mpeg4":
            return None
        shown = run(["ffprobe", "-v", "debug", "-debug", "bugs", "-select_streams", "v:0",
                     "-show_entries", "frame=pict_type", "-read_intervals", "%+#1", "-of", "csv",
                     self.path])
        match = re.search(rb"lavc_build:(-?\d+) xvid_build:(-?\d+) divx_version:(-?\d+) "
                          rb"divx_build:(-?\d+) (p?)", shown.stderr)
        if match is None:
            return None
        lavc, xvid, divx_version, divx_build = (int(n) for n in match.groups()[:4])
        build = (("xvid", xvid) if xvid >= 0 else ("lavc", lavc) if lavc >= 0
                 else ("divx", divx_version, divx_build) if divx_version >= 0 else None)
        packed = match.group(5) == b"p"
        return (build, packed) if build or packed else None

    def value(self, key):
        """ffprobe's answer to `key`, in vexlor-cli's terms."""
        video, audio = self.video or {}, self.audio or {}
        if key == "duration_seconds":
            return float(video.get("duration", self.format.get("duration")))
        if key == "frame_rate":
            return rate(video.get("r_frame_rate", "0/0"))
        if key in ("video_fourcc", "video_compression"):
            # ffprobe shows the format's code; these muxers write the handler the same.
            return tag_text(video["codec_tag_string"]) if video else None
        if key == "audio_format_tag":
            return int(audio["codec_tag"], 16) if audio else None
        if key == "audio_vbr":
            if not audio:
                return None
            if audio["codec_name"].startswith("pcm_"):
                return False
            if audio["codec_name"] in ("ac3", "dts"):
                return False
            # The last frame is left out: a file cut short ends inside it.
            sizes = self.audio_packet_sizes()[:-1]
            # The frames of a constant rate differ by the padding byte at most.
            return (max(sizes) - min(sizes) > 1 if audio["codec_name"] in ("mp3", "mp2")
                    else "no verdict")
        if key == "video_format":
            if video.get("codec_name") == "rawvideo":
                return "YUV" if video["pix_fmt"].startswith("yuv") else "RGB"
            return VIDEO_FORMATS.get(video.get("codec_name"))
        if key == "video_profile":
            profile = video.get("profile")
            if profile is None or video.get("level", -99) == -99:
                return None
            name = profile.removesuffix(" Profile")
            level = video["level"]
            if video["codec_name"] == "h264":
                return f"{name}@L{level // 10}" + (f".{level % 10}" if level % 10 else "")
            return f"{name}@L{level}"
        if key in ("qpel", "gmc"):
            # ffprobe does not tell these; MediaInfo does, and was compared by hand.
            return "no verdict"
        if key == "scan_type":
            order = video.get("field_order", "unknown")
            if order == "unknown":
                return "no verdict"
            return "progressive" if order == "progressive" else "interlaced"
        if key in ("pixel_aspect_ratio", "display_aspect_ratio"):
            ratio = video.get("sample_aspect_ratio" if key[0] == "p" else "display_aspect_ratio")
            if ratio in (None, "0:1", "N/A"):
                return "no verdict"
            width, height = map(int, ratio.split(":"))
            return round(width / height, 3)
        if key == "audio_format":
            name = audio.get("codec_name", "")
            return "PCM" if name.startswith("pcm_") else AUDIO_FORMATS.get(name)
        if key == "audio_channel_layout":
            if not audio:
                return None
            layout = audio.get("channel_layout", "unknown")
            if layout == "unknown":
                # No mask in the file: the count alone, which ffprobe names no layout.
                return {1: "C", 2: "L R"}.get(audio["channels"])
            return CHANNEL_LAYOUTS.get(layout)
        if key == "audio_bit_depth":
            pcm = audio.get("codec_name", "").startswith("pcm_")
            return audio["bits_per_sample"] if pcm else None
        if key == "writing_application":
            return self.format.get("tags", {}).get("software")
        if key in ("video_streams", "audio_streams"):
            kind = key.split("_")[0]
            return sum(1 for s in self.streams if s["codec_type"] == kind)
        if key == "opendml":
            # Both muxers write OpenDML only past 1 GiB.
            return int(self.format["size"]) > 1 << 30
        raise KeyError(key)


def agree(key, ours, theirs, probe):
    if key == "duration_seconds":
        frame = 1 / (probe.value("frame_rate") or 25)
        return ours is not None and abs(ours - theirs) <= frame
    if key == "frame_rate":
        return ours is not None and theirs is not None and abs(ours - theirs) < 1e-9
    return ours == theirs


def compare(name, line, probe):
    """Every detail of one file: (key, ours, theirs, agreed)."""
    rows = []
    builds = probe.decoder_builds()
    for key in DETAILS:
        ours = line[key]
        if key == "encoder" and probe.video and probe.video["codec_name"] == "h264":
            # ffprobe keeps x264's SEI label to itself: its form is checked instead.
            label = re.fullmatch(r"x264 - core \d+ r\d+ [0-9a-f]+", ours or "") is not None
            rows.append((key, ours, "(x264 label)", label))
        elif key == "encoder":
            theirs = builds[0] if builds else None
            rows.append((key, ours, theirs, encoder_build(ours) == theirs))
        elif key == "packed_bitstream":
            theirs = builds[1] if builds else None
            rows.append((key, ours, theirs, ours == theirs))
        elif key == "subtitle_files":
            rows.append((key, ours, "-", ours == []))
        elif key == "index":
            expected = INDEX.get(name, "idx1")
            rows.append((key, ours, f"({expected})", ours == expected))
        elif key == "truncated":
            expected = name in TRUNCATED
            rows.append((key, ours, f"({expected})", ours == expected))
        else:
            theirs = probe.value(key)
            if theirs == "no verdict":
                continue
            rows.append((key, ours, theirs, agree(key, ours, theirs, probe)))
    return rows


class RealFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.paths = [os.path.join(REAL, name) for name in MADE]
        cls.paths += [os.path.join(FIXTURES, name) for name in sorted(os.listdir(FIXTURES))
                      if name.endswith(".avi")]
        cls.lines = vexlor_details(cls.paths)
        # All asked now, before a test cuts the OpenDML file short.
        cls.rows = {os.path.basename(path): compare(os.path.basename(path),
                                                    cls.lines[os.path.basename(path)],
                                                    Probe(path))
                    for path in cls.paths}

    def test_every_detail_agrees_with_ffprobe_but_the_known_differences(self):
        report = os.environ.get("VEXLOR_REAL_FILES_REPORT") == "1"
        for name, rows in self.rows.items():
            for key, ours, theirs, agreed in rows:
                if report:
                    mark = "" if agreed else "   <- differs"
                    print(f"{name:24} {key:18} {ours!r:24} {theirs!r}{mark}")
                with self.subTest(file=name, key=key, ours=ours, ffprobe=theirs):
                    if (name, key) in KNOWN_DIFFERENCES:
                        self.assertFalse(agreed, "a listed difference is gone")
                        self.assertEqual(ours, KNOWN_DIFFERENCES[(name, key)])
                    else:
                        self.assertTrue(agreed)

    def test_opendml_file_shows_its_whole_time_and_then_is_cut(self):
        if OPENDML not in MADE:
            self.skipTest("the OpenDML file could not be made")
        path = os.path.join(REAL, OPENDML)
        line = self.lines[OPENDML]
        # 10,800 frames at 25 a second; the main header counts the first part's 9295 (6:11).
        self.assertEqual(line["time"], "00:00:07:12")
        self.assertEqual(line["fps"], "25.00")
        self.assertIn("00:00:07:12 sec., 25.00 frames per sec.", line["all_in_one"])
        # ffmpeg writes 1,248,048,126 bytes: 1190 whole megabytes, and from the exact size
        # 2821.2 KB/s over 432 seconds.
        self.assertEqual(line["file_size"], "1190 mB")
        self.assertEqual(line["average_rate"], 2821)
        self.assertEqual(line["audio_megabytes"], 3.375)  # 432 s of 8-bit PCM at 8000 Hz

        # Cut in the second RIFF part: its index chunks are gone, the first part's idx1 stays.
        # A copy is cut, not the file the other tests share.
        with tempfile.TemporaryDirectory() as folder:
            cut_path = os.path.join(folder, OPENDML)
            with open(path, "rb") as source, open(cut_path, "wb") as copy:
                left = os.path.getsize(path) - 5_000_000
                while left > 0:
                    left -= os.copy_file_range(source.fileno(), copy.fileno(), left)
            cut = vexlor_details([cut_path])[OPENDML]
        self.assertEqual((cut["truncated"], cut["index"]), (True, "idx1"))
        self.assertEqual(cut["time"], "00:00:07:12")
        self.assertEqual(cut["duration_seconds"], 432)

    def test_nothing_past_the_snapshot_without_deep(self):
        result = run([CLI, "--json", *self.paths])
        for line in result.stdout.decode().splitlines():
            line = json.loads(line)
            self.assertEqual((line["truncated"], line["index"]), (None, None))


class AsTheFileSays(unittest.TestCase):
    """What ffmpeg's files really hold, in every output form: no audio fields for a file without
    sound, VBR where no rate is stored, no converter read from an OpenDML reservation, no
    negative zero, and no report at all of a file that is not AVI."""

    SILENT = ["mpeg4_ntsc.avi", "huffyuv_silent.avi", "no_index_pipe.avi"]
    # The variable MP3 has one frame in the first 12489 bytes, which cannot tell: its rate is
    # shown, and whether it varies left open.
    RATE_KIND = {"mpeg4_xvid_cbr_mp3.avi": False, "mpeg4_dx50_vbr_mp3.avi": None,
                 "mpeg4_ac3.avi": False, "raw_pcm.avi": False, "mpeg4_mp2.avi": False}

    def made(self, names):
        present = [name for name in names if name in MADE]
        if not present:
            self.skipTest(f"none of {names} could be made")
        return present

    def test_a_file_without_sound_has_no_audio_fields(self):
        for name in self.made(self.SILENT):
            with self.subTest(name):
                path = os.path.join(REAL, name)
                line = vexlor_details([path])[name]
                self.assertEqual((line["audio_codec"], line["sampling_rate"], line["channels"]),
                                 ("no audio", "", ""))
                self.assertTrue(line["all_in_one"].endswith(" frames per sec. | no audio |"))
                self.assertEqual(line["audio_megabytes"], 0)
                # A file under a megabyte counts its exact size, a 32-bit float.
                self.assertAlmostEqual(line["video_megabytes"], os.path.getsize(path) / 1048576,
                                       delta=1e-3)
                self.assertEqual(line["audio_streams"], 0)
                summary = run([CLI, "--summary", path]).stdout.decode()
                self.assertEqual(summary, line["all_in_one"] + "\n")
                text = run([CLI, path]).stdout.decode()
                self.assertIn("  Codec:         no audio\n  Sampling rate: \n  Channels:      \n",
                              text)

    def test_rate_kind_and_vbr_text(self):
        for name in self.made(list(self.RATE_KIND)):
            with self.subTest(name):
                line = vexlor_details([os.path.join(REAL, name)])[name]
                self.assertIs(line["audio_vbr"], self.RATE_KIND[name])
                # ffmpeg stores no average rate for any MP3: the frames in view give one.
                self.assertRegex(line["audio_codec"], r", [1-9]\d* kbit$")

    def test_no_converter_from_an_opendml_reservation(self):
        # Neither ffmpeg nor mencoder puts a program's name in a JUNK chunk where it is looked
        # for: the converter is the INFO list's ISFT, the program that wrote the file, and never
        # the text of the reservation or of an index's room.
        paths = [os.path.join(REAL, name) for name in MADE if name.endswith(".avi")]
        for line in vexlor_details(paths).values():
            with self.subTest(line["path"]):
                self.assertEqual(line["converter"], line["writing_application"] or "Unknown")

    def test_no_negative_zero_in_any_form(self):
        # These files are under a megabyte: the video figure is the file's exact size less the
        # sound's, small, and never below zero.
        paths = [os.path.join(REAL, name) for name in self.made(["mpeg4_xvid_cbr_mp3.avi",
                                                                 "mpeg4_ac3.avi"])]
        for form in ([], ["--json"], ["--csv"], ["--summary"]):
            with self.subTest(form=form):
                out = run([CLI, *form, *paths]).stdout.decode()
                self.assertNotRegex(out, r"(?<![\w.])-0(\.0*)?(?![\d.])")
        text = run([CLI, paths[0]]).stdout.decode()
        self.assertRegex(text, r"\n  Video length:  \d+\.\d megabytes\n")

    def test_files_that_are_not_avi_are_refused(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        files = {"sound.wav": ["-f", "lavfi", "-i", "sine=d=1"],
                 "picture.png": ["-f", "lavfi", "-i", "testsrc=size=640x480", "-frames:v", "1"],
                 "clip.mkv": [*PICTURE, "-t", "1", "-c:v", "mpeg4"]}
        paths = []
        for name, args in files.items():
            path = os.path.join(folder, name)
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                            *args, path], check=True, capture_output=True, timeout=120)
            self.assertGreater(os.path.getsize(path), 4096, name)
            paths.append(path)
        noise = os.path.join(folder, "noise.avi")
        with open(noise, "wb") as out:
            out.write(os.urandom(20_000))
        paths.append(noise)
        result = run([CLI, "--json", *paths])
        self.assertEqual(result.returncode, 1)
        self.assertEqual([json.loads(line) for line in result.stdout.decode().splitlines()],
                         [{"path": path, "accepted": False, "error": "not an AVI file"}
                          for path in paths])


class WillItPlay(unittest.TestCase):
    """The DivX profile and the pitfalls of the real files, with --deep, and --pitfalls over
    them. The facts behind the MPEG-4 pitfalls are held to MediaInfo's, which reads the video
    object layer too; ffprobe does not tell them."""

    # The test pictures, 64x48 at 25 a second, fit Portable (Handheld takes at most 15 frames a
    # second) unless something else decides; none of these files reaches 1 MB, and their
    # average rates, from their exact sizes, stay far below Portable's 96 KB/s.
    VERDICTS = {
        # Quarter pixels, GMC of 3 warp points and the MPEG quantiser are in no profile; libxvid
        # packs its B-frames.
        "xvid_qpel_gmc.avi": ("none", ["gmc", "mpeg_quant", "packed_bitstream", "qpel"]),
        "xvid_packed.avi": ("Portable", ["packed_bitstream"]),
        "mpeg4_qpel_wide.avi": ("none", ["qpel"]),
        # 720x576 at 25 is Home Theater's picture; 1280x720 HD 720p's.
        "divx_pal_mp3.avi": ("Home Theater", []),
        "mpeg4_720p.avi": ("HD 720p", []),
        # No MPEG-4 Part 2 video, and sound without a standard AVI mapping.
        "x264_aac.avi": ("none", ["aac_in_avi", "h264_in_avi"]),
        "x264_high.avi": ("none", ["h264_in_avi"]),
        "libxvid_aac.avi": ("none", ["aac_in_avi"]),
        # One MP3 frame in view cannot show that the rate varies.
        "mpeg4_dx50_vbr_mp3.avi": ("Portable", []),
        "lavc_dx50_vbr_mp3.avi": ("Portable", ["vbr_mp3"]),
        "mpeg4_xvid_cbr_mp3.avi": ("Portable", []),
        # 29.97 frames a second is within Portable's 352x240 at 30.
        "mpeg4_ntsc.avi": ("Portable", []),
        # Interlaced pictures and AC-3 sound begin at Home Theater; MP2 is in no profile.
        "mpeg4_interlaced.avi": ("Home Theater", []),
        "mpeg4_ac3.avi": ("Home Theater", []),
        "ac3_51.avi": ("Home Theater", []),
        "mpeg4_mp2.avi": ("none", []),
        # The first frame lies past the first 12489 bytes: --deep reads it.
        "xvid_cbr_mp3.avi": ("Portable", []),
        "raw_pcm.avi": ("none", []),
        "opendml.avi": ("none", []),
        "no_idx1.avi": ("Portable", ["no_index"]),
        "cut_short.avi": ("Portable", ["no_index", "truncated"]),
        "no_index_pipe.avi": ("Portable", ["no_index", "truncated"]),
    }

    @classmethod
    def setUpClass(cls):
        cls.paths = [os.path.join(REAL, name) for name in MADE]
        cls.lines = vexlor_details(cls.paths)

    def test_each_file_s_verdict(self):
        for name, (profile, pitfalls) in self.VERDICTS.items():
            if name not in MADE:
                continue
            with self.subTest(name):
                line = self.lines[name]
                self.assertEqual((line["divx_profile"], line["pitfalls"]), (profile, pitfalls))

    def test_mpeg4_tools_agree_with_mediainfo(self):
        if shutil.which("mediainfo") is None:
            self.skipTest("mediainfo is not installed")
        checked = 0
        for name, line in self.lines.items():
            if line["video_format"] != "MPEG-4 Visual" or line["qpel"] is None:
                continue
            shown = run(["mediainfo", "--Output=JSON", os.path.join(REAL, name)])
            video = next(track for track in json.loads(shown.stdout)["media"]["track"]
                         if track["@type"] == "Video")
            if "Format_Settings_QPel" not in video:
                # MediaInfo leaves the frames of the lowercase code "xvid" unread.
                continue
            with self.subTest(name):
                self.assertEqual("qpel" in line["pitfalls"],
                                 video.get("Format_Settings_QPel") == "Yes")
                self.assertEqual("gmc" in line["pitfalls"],
                                 int(video.get("Format_Settings_GMC", "0")) > 1)
                matrix = video.get("Format_Settings_Matrix", "")
                self.assertEqual("mpeg_quant" in line["pitfalls"], not matrix.endswith("(H.263)"))
                checked += 1
        self.assertGreater(checked, 0)

    def test_pitfalls_lists_the_files_that_may_not_play(self):
        may_not_play = [line for line in self.lines.values()
                        if line["divx_profile"] == "none" or line["pitfalls"]]
        self.assertTrue(may_not_play)
        result = run([CLI, "--pitfalls", "--deep", *self.paths])
        self.assertEqual(result.returncode, 0)
        shown = {"none": "no DivX profile", None: "profile unknown"}
        self.assertEqual(result.stdout.decode().splitlines(), [
            f"{line['path']}: {shown.get(line['divx_profile'], line['divx_profile'])}; "
            + (", ".join(line["pitfalls"]) or "no pitfalls")
            for line in may_not_play])
        result = run([CLI, "--pitfalls", "--deep", "--json", *self.paths])
        self.assertEqual([json.loads(line) for line in result.stdout.decode().splitlines()],
                         [{key: line[key] for key in ("path", "accepted", "divx_profile",
                                                      "pitfalls")} for line in may_not_play])


PICTURE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25"]


def main():
    global CLI, REAL, FIXTURES
    CLI, REAL, FIXTURES = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
    MADE.update(real_files.manifest_or_skip(REAL, "made")["made"])
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
