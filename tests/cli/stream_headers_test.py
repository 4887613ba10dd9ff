#!/usr/bin/env python3
"""The twelve fields from each stream's own headers, end to end: vexlor-cli on real files whose
stream lists ffmpeg, mencoder and GStreamer's avimux lay out in different ways
(tests/support/real_files.py), in --json, --summary and the plain report, against the texts each
file should give and against ffprobe where it tells the same fact. Each test first shows, from
the file's own bytes, that the file really has the layout it stands for: a writer that changes
its layout fails the test instead of passing it for nothing.

Usage: stream_headers_test.py VEXLOR_CLI REAL_FILES_FOLDER [unittest options]

Exits with 77 (skipped) when ffprobe is missing or none of the files could be made.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import real_files  # noqa: E402

CLI = REAL = None
FILES = {}  # name -> what it shows, for every real file that was made

SNAPSHOT = 12489  # the bytes read at once
MEGABYTE = 1 << 20

# What each file should show: codec, video size, time, fps, audio codec, sampling rate,
# channels. "{kbit}" stands for the rate the sound's format header stores, where the encoder
# chose it.
NO_AUDIO = ("no audio", "", "")
FIELDS = {
    # The sound's stream list before the picture's.
    "audio_first_mp3.avi": ("DivX Codec 4.x or 5.x", "64x48", "00:00:00:03", "25.00",
                            "MPEG Layer 3, 128 kbit", "48000 Hz", "1 (mono)"),
    "audio_first_pcm.avi": ("Morgan Multimedia M-JPEG v3 codec", "64x48", "00:00:00:02", "25.00",
                            "Microsoft PCM Format, 706 kbit", "22050 Hz", "2 (stereo)"),
    # No picture: the time is the sound's.
    "mp3_only.avi": ("no video", "", "00:00:00:03", "", "MPEG Layer 3, 128 kbit", "44100 Hz",
                     "1 (mono)"),
    "gst_mp3_only.avi": ("no video", "", "00:00:00:03", "", "MPEG Layer 3, 128 kbit", "44100 Hz",
                         "1 (mono)"),
    "pcm_only.avi": ("no video", "", "00:00:00:03", "", "Microsoft PCM Format, 706 kbit",
                     "44100 Hz", "1 (mono)"),
    "gst_pcm_only.avi": ("no video", "", "00:00:00:03", "", "Microsoft PCM Format, 706 kbit",
                         "44100 Hz", "1 (mono)"),
    # Header lists longer than the first read.
    "long_header_ac3.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:01", "25.00",
                            "DVM, 192 kbit", "48000 Hz", "2 (stereo)"),
    "three_audio.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:01", "25.00",
                        "MPEG Layer 3, 128 kbit", "44100 Hz", "1 (mono)"),
    "long_header_opendml.avi": ("YUV (I420)", "320x240", "00:00:07:12", "25.00",
                                "Microsoft PCM Format, 64 kbit", "8000 Hz", "1 (mono)"),
    # The whole count of an OpenDML file; a header whose stream length was never filled in.
    "opendml.avi": ("YUV (I420)", "320x240", "00:00:07:12", "25.00",
                    "Microsoft PCM Format, 64 kbit", "8000 Hz", "1 (mono)"),
    # Written to a pipe, the stream header keeps ffmpeg's placeholder, 2^30 frames, more than
    # the file's 17 KB can hold: no count. The main header's 0 stands.
    "no_index_pipe.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:00", "25.00", *NO_AUDIO),
    # AC-3 with a stored rate that mencoder got right, and one that it did not.
    "mencoder_ac3_copy.avi": ("DivX Codec 4.x or 5.x", "64x48", "00:00:00:03", "25.00",
                              "DVM, 384 kbit", "48000 Hz", "1 (mono)"),
    "mencoder_ac3_audiofile.avi": ("DivX Codec 4.x or 5.x", "64x48", "00:00:00:02", "25.00",
                                   "DVM, 384 kbit", "48000 Hz", "1 (mono)"),
    # MP3 stored as 0 bytes a second: constant, variable, or not to be told.
    "mp3_rate_unstored.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:03", "25.00",
                              "MPEG Layer 3, 64 kbit", "44100 Hz", "1 (mono)"),
    "mp3_vbr_preloaded.avi": ("MPEG-4 Visual (DX50)", "64x48", "00:00:00:03", "25.00",
                              "MPEG Layer 3, VBR", "44100 Hz", "1 (mono)"),
    "mp3_no_frame_in_view.avi": ("YUV (I420)", "160x120", "00:00:00:01", "25.00",
                                 "MPEG Layer 3", "44100 Hz", "1 (mono)"),
    "ac3_mono_late.avi": ("YUV (I420)", "160x120", "00:00:00:01", "25.00", "DVM, 96 kbit",
                          "48000 Hz", "1 (mono)"),
    # Codes the codec table lacks: the format's name and the code as stored. Codes it has keep
    # their names (DIV3, DIVX, MP43, MJPG; MP3's and AC-3's tags above).
    "lavc_dx50_vbr_mp3.avi": ("MPEG-4 Visual (DX50)", "64x48", "00:00:00:02", "25.00",
                              "MPEG Layer 3, {kbit} kbit", "44100 Hz", "1 (mono)"),
    "mpeg4_xvid_cbr_mp3.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:03", "25.00",
                               "MPEG Layer 3, 128 kbit", "44100 Hz", "1 (mono)"),
    "xvid_cbr_mp3.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:02", "25.00",
                         "MPEG Layer 3, 128 kbit", "44100 Hz", "1 (mono)"),
    "libxvid_aac.avi": ("MPEG-4 Visual (xvid)", "64x48", "00:00:00:01", "25.00",
                        "AAC, {kbit} kbit", "44100 Hz", "1 (mono)"),
    "mpeg4_ac3.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:03", "25.00", "DVM, 96 kbit",
                      "44100 Hz", "1 (mono)"),
    "lavc_fmp4.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:03", "25.00", *NO_AUDIO),
    "msmpeg4_div3.avi": ("DivX ;-) MPEG-4 Low-Motion", "64x48", "00:00:00:01", "25.00",
                         *NO_AUDIO),
    "x264_high.avi": ("AVC (H264)", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "gst_h264.avi": ("AVC (H264)", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "x264_aac.avi": ("AVC (H264)", "64x48", "00:00:00:01", "25.00", "AAC, {kbit} kbit",
                     "44100 Hz", "1 (mono)"),
    "huffyuv_silent.avi": ("HuffYUV (HFYU)", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "ffv1_mp2.avi": ("FFV1 (FFV1)", "64x48", "00:00:00:01", "25.00", "MPEG, {kbit} kbit",
                     "44100 Hz", "2 (stereo)"),
    "yuy2.avi": ("YUV (YUY2)", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "gst_yuy2.avi": ("YUV (YUY2)", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    # Raw RGB has no code, only compression 0: the format's name alone.
    "rgb24.avi": ("RGB", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "gst_bgr.avi": ("RGB", "64x48", "00:00:00:01", "25.00", *NO_AUDIO),
    "raw_pcm.avi": ("YUV (I420)", "64x48", "00:00:00:03", "25.00",
                    "Microsoft PCM Format, 706 kbit", "44100 Hz", "1 (mono)"),
    "aac_128k.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:01", "25.00", "AAC, 128 kbit",
                     "44100 Hz", "1 (mono)"),
    "gst_aac.avi": ("Morgan Multimedia M-JPEG v3 codec", "64x48", "00:00:00:01", "25.00",
                    "AAC, {kbit} kbit", "44100 Hz", "1 (mono)"),
    "vorbis.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:01", "25.00", "Vorbis, 96 kbit",
                   "44100 Hz", "1 (mono)"),
    # WAVE_FORMAT_EXTENSIBLE: named after its sub-format.
    "pcm24.avi": ("Morgan Multimedia M-JPEG v3 codec", "64x48", "00:00:00:01", "25.00",
                  "PCM, 2117 kbit", "44100 Hz", "2 (stereo)"),
    "pcm_51.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:01", "25.00", "PCM, 4234 kbit",
                   "44100 Hz", "6 "),
    "ac3_51.avi": ("Microcrap MPEG-4 Video Codec V3", "64x48", "00:00:00:01", "25.00",
                   "AC-3, {kbit} kbit", "44100 Hz", "6 "),
    # A subtitle stream, listed as vids, after the picture and before it.
    "xsub.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:02", "25.00", *NO_AUDIO),
    "xsub_first.avi": ("MPEG-4 Visual (FMP4)", "64x48", "00:00:00:02", "25.00", *NO_AUDIO),
    # The first picture past the first read.
    "mencoder_handheld.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:05", "15.00",
                              "MPEG Layer 3, 48 kbit", "44100 Hz", "1 (mono)"),
    "mencoder_bframes.avi": ("MPEG-4 Visual (XVID)", "64x48", "00:00:00:05", "15.00",
                             "MPEG Layer 3, 48 kbit", "44100 Hz", "1 (mono)"),
    "gst_mpeg4_qpel.avi": ("DivX Codec 4.x or 5.x", "64x48", "00:00:00:02", "25.00",
                           "MPEG Layer 3, 320 kbit", "44100 Hz", "2 (stereo)"),
}

# ffprobe's names for the sound, and the names the audio codec field starts with.
AUDIO_NAMES = {"mp3": ("MPEG Layer 3",), "mp2": ("MPEG",), "ac3": ("DVM", "AC-3"),
               "aac": ("AAC",), "vorbis": ("Vorbis",), "pcm": ("Microsoft PCM Format", "PCM")}
VIDEO_FORMATS = {"mpeg4": "MPEG-4 Visual", "h264": "AVC", "huffyuv": "HuffYUV", "ffv1": "FFV1"}


def run(command):
    return subprocess.run(command, capture_output=True, timeout=300)


def path_of(name):
    return os.path.join(REAL, name)


def seconds_of(time_text):
    days, hours, minutes, seconds = map(int, time_text.split(":"))
    return ((days * 24 + hours) * 60 + minutes) * 60 + seconds


def time_text(seconds):
    return (f"{seconds // 86400:02d}:{seconds // 3600 % 24:02d}:{seconds // 60 % 60:02d}:"
            f"{seconds % 60:02d}")


class Layout:
    """Where a file's header chunks lie, read here from the file's own bytes."""

    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read(1 << 20)
        self.streams = []  # one dict per stream list, in order
        self.main_frames = self.dmlh_frames = self.dmlh_at = self.isft = self.isft_end = None
        self.hdrl_end = 0
        self.movi = []  # (id, offset, size) of the first chunks of the movi list
        self._walk(12, len(self.data), top=True)

    def _chunks(self, start, end):
        at = start
        while at + 8 <= end:
            tag = self.data[at:at + 4]
            size = struct.unpack_from("<I", self.data, at + 4)[0]
            yield tag, at, size
            at += 8 + size + (size & 1)

    def _walk(self, start, end, top=False):
        for tag, at, size in self._chunks(start, end):
            body, body_end = at + 8, min(at + 8 + size, len(self.data))
            kind = self.data[body:body + 4] if tag == b"LIST" else None
            if kind == b"hdrl":
                self.hdrl_end = at + 8 + size
                self._walk(body + 4, body_end)
            elif kind == b"strl":
                self.streams.append({"at": at})
                self._walk(body + 4, body_end)
            elif kind in (b"odml", b"INFO"):
                self._walk(body + 4, body_end)
            elif kind == b"movi":
                self.movi = list(self._chunks(body + 4, body_end))
            elif tag == b"avih":
                self.main_frames = struct.unpack_from("<I", self.data, body + 16)[0]
            elif tag == b"dmlh":
                self.dmlh_frames = struct.unpack_from("<I", self.data, body)[0]
                self.dmlh_at = at
            elif tag == b"ISFT":
                self.isft = self.data[body:body + size].split(b"\0")[0].decode("latin-1")
                self.isft_end = body + size
            elif tag == b"strh" and self.streams:
                kind, handler, _, _, _, _, scale, rate, _, length = struct.unpack_from(
                    "<4s4sIHHIIIII", self.data, body)
                self.streams[-1].update(kind=kind, handler=handler, scale=scale, rate=rate,
                                        length=length)
            elif tag == b"strf" and self.streams:
                stream = self.streams[-1]
                stream["strf_at"] = at
                if stream.get("kind") == b"auds":
                    (stream["tag"], stream["channels"], stream["sample_rate"],
                     stream["bytes_per_second"]) = struct.unpack_from("<HHII", self.data, body)
            if top and tag == b"LIST" and kind == b"movi":
                break

    def of_kind(self, kind):
        return [s for s in self.streams if s.get("kind") == kind]

    @property
    def audio(self):
        found = self.of_kind(b"auds")
        return found[0] if found else None

    def stream_chunks(self, kind):
        """The movi chunks of the first stream of `kind` that hold data."""
        number = next(i for i, s in enumerate(self.streams) if s.get("kind") == kind)
        prefix = f"{number:02d}".encode()
        return [(at, size) for tag, at, size in self.movi if tag[:2] == prefix and size > 0]

    def junk_text(self):
        """The text of the first JUNK chunk that holds one between 8192 and 9472, the bytes
        searched for a converter text."""
        at = 8192
        while True:
            at = self.data.find(b"JUNK", at, 9472)
            if at < 0:
                return None
            text = self.data[at + 8:at + 408].split(b"\0")[0]
            if text and not text.startswith(b"odml"):
                return text
            at += 1


class Probe:
    """What ffprobe says about one file."""

    def __init__(self, path):
        shown = run(["ffprobe", "-v", "error", "-show_streams", "-show_format", "-of", "json",
                     path])
        data = json.loads(shown.stdout)
        self.format, self.streams = data["format"], data["streams"]
        self.path = path

    def first(self, kind):
        return next((s for s in self.streams if s["codec_type"] == kind), None)

    def count(self, kind):
        return sum(1 for s in self.streams if s["codec_type"] == kind)

    def audio_packet_sizes(self):
        shown = run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                     "packet=size", "-of", "csv=p=0", self.path])
        return [int(size) for size in shown.stdout.split()]

    def duration(self):
        video = self.first("video")
        return float((video or {}).get("duration") or self.format["duration"])


def expected_fields(name, layout):
    fields = FIELDS[name]
    audio = layout.audio
    if audio is not None:
        kbit = int(audio["bytes_per_second"] * 8 / 1000 + 0.5)
        fields = tuple(field.replace("{kbit}", str(kbit)) for field in fields)
    return dict(zip(("codec", "video_size", "time", "fps", "audio_codec", "sampling_rate",
                     "channels"), fields))


def expected_summary(name, size, fields):
    summary = f"| {name}, {size // MEGABYTE} mB, no subtitles | "
    if fields["codec"] == "no video":
        summary += f"no video, {fields['time']} sec. | "
    else:
        summary += (f"{fields['codec']}, {fields['video_size']} pixels, {fields['time']} sec., "
                    f"{fields['fps']} frames per sec. | ")
    if fields["audio_codec"] == "no audio":
        return summary + "no audio |"
    return (summary + f"{fields['audio_codec']}, {fields['sampling_rate']}, "
            f"{fields['channels']} |")


class StreamHeaders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.names = [name for name in FIELDS if name in FILES]
        paths = [path_of(name) for name in cls.names]
        cls.lines = cls.json_lines(paths)
        cls.deep = cls.json_lines(paths, "--deep")
        summaries = run([CLI, "--summary", *paths]).stdout.decode().splitlines()
        cls.summaries = dict(zip(cls.names, summaries))
        report = run([CLI, *paths]).stdout.decode()
        cls.reports = {os.path.basename(block.split("\n", 1)[0]): block + "\n"
                       for block in report.rstrip("\n").split("\n\n")}
        # Asked after vexlor-cli, which would find the file in use while they read it.
        cls.layouts = {name: Layout(path_of(name)) for name in cls.names}
        cls.probes = {name: Probe(path_of(name)) for name in cls.names}

    @staticmethod
    def json_lines(paths, *options):
        result = run([CLI, "--json", *options, *paths])
        lines = [json.loads(line) for line in result.stdout.decode().splitlines()]
        return {os.path.basename(line["path"]): line for line in lines}

    def present(self, names):
        found = [name for name in names if name in FILES]
        if not found:
            self.skipTest(f"none of {names} could be made")
        return found

    # The twelve fields, every file, every form.

    def test_every_form_shows_the_fields_each_file_should_give(self):
        for name in self.names:
            with self.subTest(name):
                fields = expected_fields(name, self.layouts[name])
                line = self.lines[name]
                self.assertEqual({key: line[key] for key in fields}, fields)
                summary = expected_summary(name, os.path.getsize(path_of(name)), fields)
                self.assertEqual(line["all_in_one"], summary)
                self.assertEqual(self.summaries[name], summary)
                self.assertIn("Video\n"
                              f"  Codec:         {fields['codec']}\n"
                              f"  Video size:    {fields['video_size']}\n"
                              f"  Time:          {fields['time']}\n"
                              f"  Fps:           {fields['fps']}\n"
                              "Audio\n"
                              f"  Codec:         {fields['audio_codec']}\n"
                              f"  Sampling rate: {fields['sampling_rate']}\n"
                              f"  Channels:      {fields['channels']}\n", self.reports[name])
                self.assertIn(f"  All in one:    {summary}\n", self.reports[name])

    def test_the_fields_agree_with_ffprobe(self):
        for name in self.names:
            with self.subTest(name):
                line, probe = self.lines[name], self.probes[name]
                audio, video = probe.first("audio"), probe.first("video")
                if audio is None:
                    self.assertEqual(line["audio_codec"], "no audio")
                else:
                    family = audio["codec_name"].split("_")[0]
                    self.assertTrue(line["audio_codec"].startswith(AUDIO_NAMES[family]),
                                    (line["audio_codec"], family))
                    self.assertEqual(line["sampling_rate"], f"{audio['sample_rate']} Hz")
                    self.assertTrue(line["channels"].startswith(f"{audio['channels']} "))
                if video is None:
                    self.assertEqual((line["codec"], line["video_size"]), ("no video", ""))
                else:
                    self.assertEqual(line["video_size"], f"{video['width']}x{video['height']}")
                    # A code the codec table lacks reads "Format (CODE)", the code as ffprobe
                    # shows it.
                    named = re.fullmatch(r"(.+) \((.{4})\)", line["codec"])
                    if named:
                        self.assertEqual(named.group(2), video["codec_tag_string"])
                        if video["codec_name"] in VIDEO_FORMATS:
                            self.assertEqual(named.group(1), VIDEO_FORMATS[video["codec_name"]])
                if name == "no_index_pipe.avi":
                    continue  # its header never got the real length, which ffprobe counts
                # Whole seconds; the frame rate the main header stores a shade low (66666 us
                # for 15 a second) can cost the last one.
                seconds, duration = seconds_of(line["time"]), probe.duration()
                self.assertGreaterEqual(seconds, duration - 1 - 1e-3, line["time"])
                self.assertLessEqual(seconds, duration + 1e-3, line["time"])

    # One behaviour at a time, each on the files that show it.

    def test_the_sound_listed_before_the_picture_gives_its_own_fields(self):
        for name in self.present(["audio_first_mp3.avi", "audio_first_pcm.avi"]):
            with self.subTest(name):
                layout = self.layouts[name]
                self.assertEqual(layout.streams[0]["kind"], b"auds", "the sound is not first")
                audio, line = layout.audio, self.lines[name]
                self.assertEqual(line["sampling_rate"], f"{audio['sample_rate']} Hz")
                self.assertTrue(line["channels"].startswith(f"{audio['channels']} ("))
                self.assertEqual(line["video_size"], "64x48")

    def test_a_file_without_a_picture_takes_its_time_from_the_sound(self):
        for name in self.present(["mp3_only.avi", "pcm_only.avi", "gst_mp3_only.avi",
                                  "gst_pcm_only.avi"]):
            with self.subTest(name):
                layout, line = self.layouts[name], self.lines[name]
                self.assertEqual(layout.of_kind(b"vids"), [], "the file has a picture")
                audio = layout.audio
                whole = int(audio["length"] * audio["scale"] / audio["rate"])
                self.assertEqual((line["codec"], line["video_size"], line["time"], line["fps"]),
                                 ("no video", "", time_text(whole), ""))
                self.assertNotIn(" pixels", line["all_in_one"])
                self.assertNotIn("frames per sec.", line["all_in_one"])
        if "mp3_only.avi" in FILES:
            self.assertEqual(self.summaries["mp3_only.avi"],
                             "| mp3_only.avi, 0 mB, no subtitles | no video, 00:00:00:03 sec. | "
                             "MPEG Layer 3, 128 kbit, 44100 Hz, 1 (mono) |")

    def test_header_lists_longer_than_the_first_read_are_read_whole(self):
        for name in self.present(["long_header_ac3.avi", "three_audio.avi",
                                  "long_header_opendml.avi"]):
            with self.subTest(name):
                layout, line = self.layouts[name], self.lines[name]
                self.assertGreater(layout.hdrl_end, SNAPSHOT, "the header list is short")
                self.assertGreater(layout.streams[-1]["at"], SNAPSHOT,
                                   "the last stream list starts in the first read")
                audio = layout.audio
                self.assertEqual(line["sampling_rate"], f"{audio['sample_rate']} Hz")
                self.assertEqual(line["audio_streams"], len(layout.of_kind(b"auds")))
                self.assertEqual(line["opendml"], layout.dmlh_frames is not None)
        for name in self.present(["long_header_ac3.avi", "long_header_opendml.avi"]):
            with self.subTest(name, where="the sound's format"):
                self.assertGreater(self.layouts[name].audio["strf_at"], SNAPSHOT)
        if "long_header_opendml.avi" in FILES:
            self.assertGreater(self.layouts["long_header_opendml.avi"].dmlh_at, SNAPSHOT)
            self.assertIs(self.lines["long_header_opendml.avi"]["opendml"], True)

    def test_time_is_the_largest_of_the_frame_counts(self):
        # OpenDML: the main header counts the first RIFF part only (9295 frames), the odml list
        # and the stream header all 10,800, 7:12 at 25 a second.
        for name in self.present(["opendml.avi", "long_header_opendml.avi"]):
            with self.subTest(name):
                layout = self.layouts[name]
                video = layout.of_kind(b"vids")[0]
                self.assertLess(layout.main_frames, layout.dmlh_frames)
                self.assertEqual((layout.dmlh_frames, video["length"]), (10_800, 10_800))
                self.assertEqual(self.lines[name]["time"], "00:00:07:12")
                self.assertIn(" 00:00:07:12 sec., ", self.summaries[name])
        # Written to a pipe, the main header counts no frame; the stream header keeps 2^30, the
        # value ffmpeg put there first, which no file of 17 KB can hold (a frame takes 8 bytes
        # at least): no count, and the main header's 0 stands.
        if "no_index_pipe.avi" in FILES:
            layout = self.layouts["no_index_pipe.avi"]
            self.assertEqual((layout.main_frames, layout.of_kind(b"vids")[0]["length"]),
                             (0, 1 << 30))
            self.assertEqual(self.lines["no_index_pipe.avi"]["time"], time_text(0))

    def test_ac3_rate_from_its_first_frame_where_the_stored_one_is_impossible(self):
        # Copied from an AVI, this mencoder keeps the rate stored there, 48000 bytes a second;
        # copied from a raw AC-3 file it stores 73728000, far above AC-3's highest, 640 kbit.
        # The first AC-3 frame says 384 kbit in both.
        rates = {}
        for name in self.present(["mencoder_ac3_copy.avi", "mencoder_ac3_audiofile.avi"]):
            with self.subTest(name):
                audio = self.layouts[name].audio
                self.assertEqual(audio["tag"], 0x2000)
                self.assertTrue(self.layouts[name].stream_chunks(b"auds")[0][0] < SNAPSHOT)
                rates[name] = audio["bytes_per_second"] * 8
                self.assertEqual(self.lines[name]["audio_codec"], "DVM, 384 kbit")
        if "mencoder_ac3_copy.avi" in rates:
            self.assertEqual(rates["mencoder_ac3_copy.avi"], 384_000)
        if "mencoder_ac3_audiofile.avi" in rates:
            self.assertGreater(rates["mencoder_ac3_audiofile.avi"], 640_000)

    def test_mp3_stored_without_a_rate(self):
        # All three store 0 bytes a second. ffmpeg's libmp3lame without a rate: 64k, constant;
        # at -q:a 4 the tone and then the noise take frames of different rates.
        cases = {"mp3_rate_unstored.avi": ("MPEG Layer 3, 64 kbit", False),
                 "mp3_vbr_preloaded.avi": ("MPEG Layer 3, VBR", True),
                 "mp3_no_frame_in_view.avi": ("MPEG Layer 3", None)}
        for name in self.present(list(cases)):
            codec, vbr = cases[name]
            with self.subTest(name):
                layout, line = self.layouts[name], self.lines[name]
                self.assertEqual(layout.audio["bytes_per_second"], 0)
                sizes = self.probes[name].audio_packet_sizes()[:-1]
                self.assertEqual(max(sizes) - min(sizes) > 1, bool(vbr),
                                 "the frames' sizes do not show the rate kind")
                in_view = [at for at, _ in layout.stream_chunks(b"auds") if at + 12 <= SNAPSHOT]
                if vbr is None:
                    self.assertEqual(in_view, [], "an MP3 frame lies in the first read")
                elif not vbr:
                    self.assertGreaterEqual(len(in_view), 2, "fewer than two frames in view")
                self.assertEqual((line["audio_codec"], line["audio_vbr"]), (codec, vbr))
                self.assertIn(f"| {codec}, 44100 Hz, 1 (mono) |", self.summaries[name])

    def test_stream_counts_as_ffprobe_counts_them(self):
        for name in self.names:
            with self.subTest(name):
                line, probe = self.lines[name], self.probes[name]
                self.assertEqual(
                    (line["video_streams"], line["audio_streams"], line.get("subtitle_streams")),
                    (probe.count("video"), probe.count("audio"), probe.count("subtitle")))
        cases = {"three_audio.avi": (1, 3, 0), "xsub.avi": (1, 0, 1), "xsub_first.avi": (1, 0, 1),
                 "mp3_only.avi": (0, 1, 0)}
        for name in self.present(list(cases)):
            with self.subTest(name):
                line = self.lines[name]
                self.assertEqual(
                    (line["video_streams"], line["audio_streams"], line.get("subtitle_streams")),
                    cases[name])
        # XSUB is listed as vids, with its own code: the picture's fields come from the other.
        for name in self.present(["xsub.avi", "xsub_first.avi"]):
            with self.subTest(name):
                handlers = [s["handler"] for s in self.layouts[name].of_kind(b"vids")]
                self.assertIn(b"DXSB", handlers)
                self.assertEqual(self.lines[name]["video_fourcc"], "FMP4")

    def test_one_channel_ac3_without_a_frame_in_view_is_centre(self):
        for name in self.present(["ac3_mono_late.avi"]):
            layout, line = self.layouts[name], self.lines[name]
            self.assertEqual((layout.audio["tag"], layout.audio["channels"]), (0x2000, 1))
            self.assertGreater(layout.stream_chunks(b"auds")[0][0], SNAPSHOT,
                               "the first AC-3 frame lies in the first read")
            self.assertEqual(self.probes[name].first("audio")["channel_layout"], "mono")
            self.assertEqual(line["audio_channel_layout"], "C")

    def test_first_picture_past_the_first_read_is_judged_with_deep_only(self):
        # mencoder sends sound ahead of the first picture, avimux half a second of it.
        verdicts = {"mencoder_handheld.avi": ("Handheld", []),
                    "mencoder_bframes.avi": ("Portable", []),
                    "gst_mpeg4_qpel.avi": ("none", ["qpel"]),
                    "xvid_cbr_mp3.avi": ("Portable", [])}
        mediainfo = shutil.which("mediainfo")
        for name in self.present(list(verdicts)):
            with self.subTest(name):
                first_picture = self.layouts[name].stream_chunks(b"vids")[0][0]
                self.assertGreater(first_picture + 8, SNAPSHOT,
                                   "the first picture starts in the first read")
                self.assertIsNone(self.lines[name]["divx_profile"])
                deep = self.deep[name]
                self.assertEqual((deep["divx_profile"], deep["pitfalls"]), verdicts[name])
                if mediainfo is None:
                    continue
                shown = run(["mediainfo", "--Output=JSON", path_of(name)])
                video = next(track for track in json.loads(shown.stdout)["media"]["track"]
                             if track["@type"] == "Video")
                self.assertEqual("qpel" in deep["pitfalls"],
                                 video.get("Format_Settings_QPel") == "Yes")
                if video.get("Format_Settings_BVOP", "No") != "No":
                    self.assertNotEqual(deep["divx_profile"], "Handheld")

    # The rough figures and the converter text.

    def test_rough_figures_of_files_under_a_megabyte(self):
        for name in self.names:
            size = os.path.getsize(path_of(name))
            if size >= MEGABYTE:
                continue
            with self.subTest(name):
                line, report = self.lines[name], self.reports[name]
                self.assertEqual(line["file_size"], "0 mB")
                # The exact size, not its whole megabytes (0), less the sound's: never below 0.
                exact = max(0.0, size / MEGABYTE - line["audio_megabytes"])
                self.assertAlmostEqual(line["video_megabytes"], exact, delta=1e-3)
                self.assertGreaterEqual(line["video_megabytes"], 0)
                # Kilobytes a second from the exact size, not from its whole megabytes.
                seconds = seconds_of(line["time"])
                self.assertEqual(line["average_rate"], int(size / 1024 / seconds) if seconds else 0)
                shown = re.search(r"\n  Video length:  (-?[\d.]+) megabytes\n", report)
                self.assertFalse(shown.group(1).startswith("-"), shown.group(0))
                self.assertAlmostEqual(float(shown.group(1)), line["video_megabytes"],
                                       delta=0.051)
                self.assertIn(f"\n  Average rate:  {line['average_rate']} KB/s\n", report)

    def test_converter_is_the_writing_program_where_no_junk_text_names_one(self):
        for name in self.names:
            with self.subTest(name):
                layout, line = self.layouts[name], self.lines[name]
                self.assertFalse(line["converter"][:1] < " ", repr(line["converter"]))
                self.assertIn(f"\n  Converter:     {line['converter']}\n", self.reports[name])
                if layout.isft is not None and layout.isft_end <= SNAPSHOT:
                    self.assertEqual(line["writing_application"], layout.isft)
                junk = layout.junk_text()
                if junk is not None and junk[:1] >= b" ":
                    continue  # a program's name in a JUNK chunk, which comes first
                self.assertEqual(line["converter"], line["writing_application"] or "Unknown")
        # With more than two streams ffmpeg's index room for one lies where a JUNK text used to
        # be looked for: its first byte, 4, is no program's name.
        for name in self.present(["three_audio.avi", "vorbis.avi"]):
            with self.subTest(name, where="index room"):
                self.assertEqual(self.layouts[name].junk_text(), b"\x04")
                self.assertNotEqual(self.lines[name]["converter"], "\x04")
        # GStreamer writes x264enc's name, mencoder its own.
        for name, program in (("gst_h264.avi", "x264"), ("lavc_fmp4.avi", "MEncoder")):
            if name in FILES:
                with self.subTest(name, where="program"):
                    self.assertTrue(self.lines[name]["converter"].startswith(program))


def main():
    global CLI, REAL
    CLI, REAL = sys.argv.pop(1), sys.argv.pop(1)
    made = real_files.manifest_or_skip(REAL, "headers")
    FILES.update(made["made"])
    FILES.update(made["headers"])
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
