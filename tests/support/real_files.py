#!/usr/bin/env python3
"""Real AVI files for the tests, written at test time by the public muxers ffmpeg, mencoder and
GStreamer's avimux (none of them is kept in the repository): an OpenDML file over 1 GB, MPEG-4
video with the user data labels that libavcodec and XviD write (packed B-frames among them), MP3
sound at a constant and a variable rate, AC-3 and MP2 sound, files without sound, 30000/1001
frames a second, a file cut short and files without an index.

A second group shows how each stream's own headers are found: the sound's stream list before the
picture's, files without a picture, headers longer than the 12489 bytes read first (an OpenDML
one among them), rates that the format header leaves out or gets wrong, codes the codec table
lacks, several sound streams, an XSUB subtitle stream, and first frames that lie past the
first 12489 bytes.

Usage: real_files.py make FOLDER | remove FOLDER

`make` writes the files and FOLDER/manifest.json, which names each file of the first group under
"made", each of the second under "headers", each with a line on what it shows, and under
"skipped" each file that could not be made with the reason (a missing program, too little disk).
`remove` deletes the folder. The two large files cost about 2.5 GB of disk for the run.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

OPENDML_NAME = "opendml.avi"
# 320x240 raw frames of 115,200 bytes: 10,800 of them (7:12 at 25 a second) make 1.24 GB, so the
# first RIFF part ends after about 9300 frames (6:11), where ffmpeg starts the second.
OPENDML_FRAMES = 10_800
OPENDML_DISK_NEEDED = 3 << 30
LONG_OPENDML_NAME = "long_header_opendml.avi"

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]
PICTURE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25"]
# A tone, then noise: an encoder at a variable rate gives the two parts frames of different sizes.
SOUND = ["-f", "lavfi", "-i",
         "aevalsrc=if(lt(t\\,1.5)\\,0.2*sin(2*PI*440*t)\\,0.4*(random(0)-0.5)):s=44100:d=3"]


def ffmpeg(folder, name, *args):
    subprocess.run([*FFMPEG, *args, os.path.join(folder, name)], check=True,
                   capture_output=True, timeout=300)


def mencoder(folder, name, *args, source=None):
    subprocess.run(["mencoder", source or os.path.join(folder, "source.avi"), "-really-quiet",
                    "-o", os.path.join(folder, name), *args], check=True, capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=300)


def gstreamer(folder, name, *pipeline):
    """avimux's output of `pipeline`, whose elements name the muxer "mux"; gst-launch takes each
    element and property as a word of its own, so no shell quoting is involved."""
    path = os.path.join(folder, name)
    subprocess.run(["gst-launch-1.0", "-q", "avimux", "name=mux", "!", "filesink",
                    f"location={path}", *pipeline], check=True, capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=300)
    # gst-launch can end with status 0 when a pipeline never ran.
    if not os.path.exists(path) or os.path.getsize(path) <= 4096:
        raise subprocess.CalledProcessError(1, ["gst-launch-1.0"], stderr=b"no file written")


def cut_short(folder, source, name, fraction):
    """A copy of `source` that ends part way through its frames, as an interrupted copy does."""
    with open(os.path.join(folder, source), "rb") as whole:
        data = whole.read()
    with open(os.path.join(folder, name), "wb") as cut:
        cut.write(data[:int(len(data) * fraction)])


def without_idx1(folder, source, name):
    """A copy of `source` with its idx1 chunk taken out and the RIFF size made to match, as a
    writer that keeps no index leaves a file."""
    with open(os.path.join(folder, source), "rb") as whole:
        data = bytearray(whole.read())
    at = 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if tag == b"idx1":
            del data[at:at + 8 + size + (size & 1)]
            struct.pack_into("<I", data, 4, len(data) - 8)
            break
        at += 8 + size + (size & 1)
    else:
        raise RuntimeError(f"{source} has no idx1")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    made, headers, skipped = {}, {}, {}

    def attempt(name, what, needs, write, group=made):
        missing = [tool for tool in needs if shutil.which(tool) is None]
        if missing:
            skipped[name] = f"{' and '.join(missing)} not installed"
            return
        try:
            write()
        except subprocess.CalledProcessError as failure:
            skipped[name] = f"{failure.cmd[0]} failed: {failure.stderr.decode(errors='replace')}"
            return
        group[name] = what

    attempt("mpeg4_xvid_cbr_mp3.avi", "ffmpeg: MPEG-4 tagged XVID, MP3 at a constant 128 kbit/s",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_xvid_cbr_mp3.avi", *PICTURE, *SOUND,
                                       "-t", "3", "-c:v", "mpeg4", "-vtag", "XVID",
                                       "-c:a", "libmp3lame", "-b:a", "128k"))
    attempt("mpeg4_dx50_vbr_mp3.avi",
            "ffmpeg: MPEG-4 tagged DX50 with B-frames, MP3 at a variable rate",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_dx50_vbr_mp3.avi", *PICTURE, *SOUND,
                                       "-t", "3", "-c:v", "mpeg4", "-vtag", "DX50", "-bf", "1",
                                       "-c:a", "libmp3lame", "-q:a", "4"))
    attempt("mpeg4_ntsc.avi", "ffmpeg: MPEG-4 at 30000/1001 frames a second, no sound",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_ntsc.avi", "-f", "lavfi", "-i",
                                       "testsrc=size=64x48:rate=30000/1001", "-t", "2",
                                       "-c:v", "mpeg4", "-vtag", "XVID"))
    attempt("huffyuv_silent.avi", "ffmpeg: HuffYUV without sound, its format data past 256",
            ["ffmpeg"], lambda: ffmpeg(folder, "huffyuv_silent.avi", *PICTURE, "-t", "1",
                                       "-c:v", "huffyuv", "-an"))
    attempt("mpeg4_ac3.avi", "ffmpeg: MPEG-4 and AC-3, a constant rate stored the VBR way",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_ac3.avi", *PICTURE, *SOUND, "-t", "3",
                                       "-c:v", "mpeg4", "-c:a", "ac3", "-b:a", "96k"))
    attempt("mpeg4_mp2.avi",
            "ffmpeg: MPEG-4 and MP2, whose first frame is the only one in the first 12489 bytes",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_mp2.avi", *PICTURE, *SOUND, "-t", "3",
                                       "-c:v", "mpeg4", "-c:a", "mp2", "-b:a", "384k"))
    attempt("ac3_51.avi", "ffmpeg: MS-MPEG4 v3 and AC-3 in 5.1, stored as WAVE_FORMAT_EXTENSIBLE",
            ["ffmpeg"], lambda: ffmpeg(folder, "ac3_51.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "msmpeg4v3", "-c:a", "ac3", "-ac", "6"))
    attempt("pcm24.avi", "ffmpeg: Motion JPEG and 24-bit PCM stereo, stored as extensible",
            ["ffmpeg"], lambda: ffmpeg(folder, "pcm24.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "mjpeg", "-c:a", "pcm_s24le", "-ac", "2"))
    attempt("ffv1_mp2.avi", "ffmpeg: FFV1 and MP2 stereo",
            ["ffmpeg"], lambda: ffmpeg(folder, "ffv1_mp2.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "ffv1", "-c:a", "mp2", "-ac", "2"))
    attempt("mpeg4_qpel_wide.avi",
            "ffmpeg: MPEG-4 Advanced Simple with quarter pixels and B-frames, shown at 16:9",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_qpel_wide.avi", *PICTURE, "-t", "1",
                                       "-c:v", "mpeg4", "-vtag", "XVID", "-flags", "+qpel",
                                       "-bf", "1", "-aspect", "16:9"))
    attempt("mpeg4_interlaced.avi", "ffmpeg: MPEG-4 coded as interlaced fields",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_interlaced.avi", *PICTURE, "-t", "1",
                                       "-c:v", "mpeg4", "-flags", "+ildct+ilme", "-top", "1"))
    attempt("libxvid_aac.avi", "ffmpeg with libxvid: XviD's own MPEG-4 and AAC",
            ["ffmpeg"], lambda: ffmpeg(folder, "libxvid_aac.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "libxvid", "-c:a", "aac"))
    attempt("x264_high.avi", "ffmpeg with libx264: AVC High@L4.1, its label in an SEI",
            ["ffmpeg"], lambda: ffmpeg(folder, "x264_high.avi", *PICTURE, "-t", "1",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                       "-profile:v", "high", "-level", "4.1"))
    attempt("x264_baseline_wide.avi", "ffmpeg with libx264: Constrained Baseline shown at 16:9",
            ["ffmpeg"], lambda: ffmpeg(folder, "x264_baseline_wide.avi", *PICTURE, "-t", "1",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                       "-profile:v", "baseline", "-aspect", "16:9"))
    attempt("xvid_qpel_gmc.avi",
            "ffmpeg with libxvid: quarter pixels, GMC, the MPEG quantiser and packed B-frames",
            ["ffmpeg"], lambda: ffmpeg(folder, "xvid_qpel_gmc.avi", *PICTURE, "-t", "1",
                                       "-c:v", "libxvid", "-vtag", "XVID", "-flags", "+qpel",
                                       "-gmc", "1", "-mpeg_quant", "1", "-bf", "2"))
    attempt("divx_pal_mp3.avi", "ffmpeg: 720x576 MPEG-4 tagged DX50 with B-frames, MP3 at 128k",
            ["ffmpeg"], lambda: ffmpeg(folder, "divx_pal_mp3.avi", "-f", "lavfi", "-i",
                                       "testsrc=size=720x576:rate=25", *SOUND, "-t", "2",
                                       "-c:v", "mpeg4", "-vtag", "DX50", "-bf", "1",
                                       "-b:v", "1500k", "-c:a", "libmp3lame", "-b:a", "128k"))
    attempt("mpeg4_720p.avi", "ffmpeg: 1280x720 MPEG-4 tagged XVID with B-frames, no sound",
            ["ffmpeg"], lambda: ffmpeg(folder, "mpeg4_720p.avi", "-f", "lavfi", "-i",
                                       "testsrc=size=1280x720:rate=25", "-t", "1",
                                       "-c:v", "mpeg4", "-vtag", "XVID", "-bf", "1"))
    attempt("x264_aac.avi", "ffmpeg with libx264: H.264 and AAC, neither with an AVI mapping",
            ["ffmpeg"], lambda: ffmpeg(folder, "x264_aac.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"))
    attempt("raw_pcm.avi", "ffmpeg: raw I420 pictures and 16-bit PCM",
            ["ffmpeg"], lambda: ffmpeg(folder, "raw_pcm.avi", *PICTURE, *SOUND, "-t", "3",
                                       "-c:v", "rawvideo", "-pix_fmt", "yuv420p",
                                       "-c:a", "pcm_s16le"))
    attempt("no_index_pipe.avi",
            "ffmpeg writing to a pipe: no index, and the header's counts never filled in",
            ["ffmpeg"], lambda: pipe_output(folder))
    if "mpeg4_xvid_cbr_mp3.avi" in made:
        attempt("cut_short.avi", "the first 60% of mpeg4_xvid_cbr_mp3.avi", [],
                lambda: cut_short(folder, "mpeg4_xvid_cbr_mp3.avi", "cut_short.avi", 0.6))
        attempt("no_idx1.avi", "mpeg4_xvid_cbr_mp3.avi with its idx1 chunk taken out", [],
                lambda: without_idx1(folder, "mpeg4_xvid_cbr_mp3.avi", "no_idx1.avi"))

    # mencoder encodes from a file: the raw one above is its source.
    if "raw_pcm.avi" in made:
        shutil.copyfile(os.path.join(folder, "raw_pcm.avi"), os.path.join(folder, "source.avi"))
        attempt("xvid_packed.avi", "mencoder: XviD with packed B-frames, no sound",
                ["mencoder"], lambda: mencoder(folder, "xvid_packed.avi", "-ovc", "xvid",
                                               "-xvidencopts", "bitrate=300:max_bframes=1:packed",
                                               "-nosound"))
        attempt("xvid_cbr_mp3.avi",
                "mencoder: XviD, MP3 at a constant rate stored as such; the sound comes first, "
                "so the first video frame starts past the first 12489 bytes",
                ["mencoder"], lambda: mencoder(folder, "xvid_cbr_mp3.avi", "-ovc", "xvid",
                                               "-xvidencopts", "bitrate=300", "-oac", "mp3lame",
                                               "-lameopts", "cbr:br=128"))
        attempt("lavc_dx50_vbr_mp3.avi",
                "mencoder: libavcodec MPEG-4 tagged DX50, MP3 at a variable rate",
                ["mencoder"], lambda: mencoder(folder, "lavc_dx50_vbr_mp3.avi", "-ovc", "lavc",
                                               "-lavcopts", "vcodec=mpeg4:vbitrate=300",
                                               "-ffourcc", "DX50", "-oac", "mp3lame",
                                               "-lameopts", "vbr=2:q=4"))
        os.remove(os.path.join(folder, "source.avi"))
    else:
        for name in ("xvid_packed.avi", "xvid_cbr_mp3.avi", "lavc_dx50_vbr_mp3.avi"):
            skipped[name] = "mencoder encodes from raw_pcm.avi, which was not made"

    free = shutil.disk_usage(folder).free
    if free < OPENDML_DISK_NEEDED:
        skipped[OPENDML_NAME] = (f"only {free >> 20} MiB free, {OPENDML_DISK_NEEDED >> 20} MiB "
                                 "wanted")
    else:
        attempt(OPENDML_NAME,
                f"ffmpeg: OpenDML, {OPENDML_FRAMES} raw 320x240 frames (7:12) and 8-bit PCM, "
                "1.24 GB in two RIFF parts",
                ["ffmpeg"], lambda: ffmpeg(folder, OPENDML_NAME, "-f", "lavfi", "-i",
                                           "color=c=gray:size=320x240:rate=25", "-f", "lavfi",
                                           "-i", "sine=sample_rate=8000",
                                           "-frames:v", str(OPENDML_FRAMES), "-c:v", "rawvideo",
                                           "-pix_fmt", "yuv420p", "-c:a", "pcm_u8",
                                           "-shortest"))

    with tempfile.TemporaryDirectory() as work:
        make_header_files(folder, work, lambda *args: attempt(*args, group=headers))
    if OPENDML_NAME in made:
        free = shutil.disk_usage(folder).free
        if free < OPENDML_DISK_NEEDED:
            skipped[LONG_OPENDML_NAME] = (f"only {free >> 20} MiB free, "
                                          f"{OPENDML_DISK_NEEDED >> 20} MiB wanted")
        else:
            attempt(LONG_OPENDML_NAME,
                    f"ffmpeg: {OPENDML_NAME} copied with 20000 bytes of index room a stream: "
                    "the sound's stream list and the odml list lie past 12489",
                    ["ffmpeg"], lambda: ffmpeg(folder, LONG_OPENDML_NAME, "-i",
                                               os.path.join(folder, OPENDML_NAME), "-c", "copy",
                                               "-reserve_index_space", "20000"),
                    group=headers)
    else:
        skipped[LONG_OPENDML_NAME] = f"it is copied from {OPENDML_NAME}, which was not made"

    with open(os.path.join(folder, "manifest.json"), "w") as manifest:
        json.dump({"made": made, "headers": headers, "skipped": skipped}, manifest, indent=1)
    for name, reason in skipped.items():
        print(f"not made: {name}: {reason}")
    print(f"made {len(made) + len(headers)} files in {folder}")


def make_header_files(folder, work, attempt):
    """The files that show where each stream's headers lie. Sources that a muxer reads from a
    file are written to `work` first."""
    sources = {}

    def source(name, *args):
        """A file that ffmpeg writes once for the muxers that read it."""
        if name not in sources:
            ffmpeg(work, name, *args)
            sources[name] = os.path.join(work, name)
        return sources[name]

    mono_mp3 = ["-c:a", "libmp3lame", "-b:a", "128k", "-ac", "1"]

    # The sound's stream list first. avimux always puts the picture's first, and mencoder too.
    attempt("audio_first_mp3.avi", "ffmpeg: MP3 at 48000 Hz mono, its stream list before the "
            "one of its MPEG-4 picture tagged DIVX",
            ["ffmpeg"], lambda: ffmpeg(folder, "audio_first_mp3.avi", *PICTURE, *SOUND,
                                       "-t", "3", "-map", "1:a", "-map", "0:v", "-c:v", "mpeg4",
                                       "-vtag", "DIVX", *mono_mp3, "-ar", "48000"))
    attempt("audio_first_pcm.avi", "ffmpeg: 16-bit PCM stereo at 22050 Hz, its stream list "
            "before the one of its Motion JPEG picture",
            ["ffmpeg"], lambda: ffmpeg(folder, "audio_first_pcm.avi", *PICTURE, *SOUND,
                                       "-t", "2", "-map", "1:a", "-map", "0:v", "-c:v", "mjpeg",
                                       "-c:a", "pcm_s16le", "-ac", "2", "-ar", "22050"))

    # No picture at all: the main header holds no frame rate and no size.
    attempt("mp3_only.avi", "ffmpeg: MP3 at 128k mono and no picture",
            ["ffmpeg"], lambda: ffmpeg(folder, "mp3_only.avi", *SOUND, "-vn", *mono_mp3))
    attempt("pcm_only.avi", "ffmpeg: 16-bit PCM mono and no picture",
            ["ffmpeg"], lambda: ffmpeg(folder, "pcm_only.avi", *SOUND, "-c:a", "pcm_s16le"))
    # 130 buffers of 1024 samples at 44100 Hz: 3.02 seconds.
    tone = ["audiotestsrc", "num-buffers=130", "samplesperbuffer=1024", "!"]
    attempt("gst_mp3_only.avi", "avimux: MP3 at a constant 128k mono from lamemp3enc, no picture",
            ["gst-launch-1.0"],
            lambda: gstreamer(folder, "gst_mp3_only.avi", *tone,
                              "audio/x-raw,rate=44100,channels=1", "!", "lamemp3enc",
                              "target=bitrate", "bitrate=128", "cbr=true", "!", "mux."))
    attempt("gst_pcm_only.avi", "avimux: 16-bit PCM mono, no picture",
            ["gst-launch-1.0"],
            lambda: gstreamer(folder, "gst_pcm_only.avi", *tone,
                              "audio/x-raw,format=S16LE,rate=44100,channels=1", "!", "mux."))

    # Header lists longer than the first read: ffmpeg leaves room for an index in each stream's
    # list (4120 bytes unless told), so a third stream or a larger room moves what follows past
    # 12489.
    attempt("long_header_ac3.avi", "ffmpeg: 20000 bytes of index room a stream, so the AC-3 "
            "stream's format lies past 12489",
            ["ffmpeg"], lambda: ffmpeg(folder, "long_header_ac3.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "ac3",
                                       "-b:a", "192k", "-ac", "2", "-ar", "48000",
                                       "-reserve_index_space", "20000"))
    attempt("three_audio.avi", "ffmpeg: MPEG-4 and three sound streams (MP3, AC-3, PCM); the "
            "third's list lies past 12489 and the second's index room inside 8192 to 9472",
            ["ffmpeg"], lambda: ffmpeg(folder, "three_audio.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-map", "0:v", "-map", "1:a", "-map", "1:a", "-map", "1:a",
                                       "-c:v", "mpeg4", "-vtag", "XVID",
                                       "-c:a:0", "libmp3lame", "-b:a:0", "128k",
                                       "-c:a:1", "ac3", "-b:a:1", "96k", "-c:a:2", "pcm_s16le"))

    # AC-3 copied by mencoder: from an AVI it keeps the stored rate, from a raw AC-3 file it
    # stores one no AC-3 stream has.
    def ac3_avi():
        return source("ac3_source.avi", *PICTURE, *SOUND, "-t", "3", "-c:v", "mpeg4",
                      "-vtag", "DIVX", "-c:a", "ac3", "-b:a", "384k", "-ar", "48000")

    attempt("mencoder_ac3_copy.avi", "mencoder -oac copy: AC-3 at 384k from ffmpeg's AVI",
            ["ffmpeg", "mencoder"], lambda: mencoder(folder, "mencoder_ac3_copy.avi",
                                                     "-ovc", "copy", "-oac", "copy",
                                                     source=ac3_avi()))
    attempt("mencoder_ac3_audiofile.avi",
            "mencoder -oac copy: AC-3 at 384k from a raw AC-3 file, stored as 73728000 bytes a "
            "second", ["ffmpeg", "mencoder"],
            lambda: mencoder(folder, "mencoder_ac3_audiofile.avi", "-audiofile",
                             source("ac3_source.ac3", *SOUND, "-c:a", "ac3", "-b:a", "384k",
                                    "-ar", "48000"),
                             "-ovc", "copy", "-oac", "copy", source=ac3_avi()))

    # libmp3lame without a rate: 64k for mono, stored as 0 bytes a second.
    attempt("mp3_rate_unstored.avi", "ffmpeg: MP3 at a constant 64k stored as 0 bytes a second",
            ["ffmpeg"], lambda: ffmpeg(folder, "mp3_rate_unstored.avi", *PICTURE, *SOUND,
                                       "-t", "3", "-c:v", "mpeg4", "-c:a", "libmp3lame"))
    # Noise at -q:a 4 takes frames of different rates; a second of sound written ahead of the
    # pictures puts several of them in the first 12489 bytes.
    attempt("mp3_vbr_preloaded.avi", "ffmpeg: MP3 at a variable rate stored as 0 bytes a second, "
            "a second of it ahead of the pictures, so that several frames are in view",
            ["ffmpeg"], lambda: ffmpeg(folder, "mp3_vbr_preloaded.avi", *PICTURE, "-f", "lavfi",
                                       "-i", "aevalsrc=0.4*(random(0)-0.5):s=44100:d=3",
                                       "-t", "3", "-c:v", "mpeg4", "-vtag", "DX50",
                                       "-c:a", "libmp3lame", "-q:a", "4",
                                       "-audio_preload", "1000000"))
    # A raw 160x120 picture is 28800 bytes: the first frame fills the first 12489 bytes.
    raw_picture = ["-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"]
    # The sound starts 0.2 seconds late: otherwise ffmpeg writes the first MP3 frame, which
    # the encoder's delay puts before 0, ahead of the first picture.
    attempt("mp3_no_frame_in_view.avi", "ffmpeg: raw 160x120 frames first, then MP3 stored as 0 "
            "bytes a second, no MP3 frame in the first 12489 bytes",
            ["ffmpeg"], lambda: ffmpeg(folder, "mp3_no_frame_in_view.avi", *raw_picture,
                                       "-itsoffset", "0.2", *SOUND, "-t", "1", "-c:v", "rawvideo",
                                       "-pix_fmt", "yuv420p", "-c:a", "libmp3lame"))
    attempt("ac3_mono_late.avi", "ffmpeg: raw 160x120 frames first, then one-channel AC-3 whose "
            "first frame lies past 12489",
            ["ffmpeg"], lambda: ffmpeg(folder, "ac3_mono_late.avi", *raw_picture, *SOUND,
                                       "-t", "1", "-c:v", "rawvideo", "-pix_fmt", "yuv420p",
                                       "-c:a", "ac3", "-b:a", "96k", "-ac", "1", "-ar", "48000"))

    # Codes the codec table lacks, and one it has.
    raw = ["-t", "1", "-c:v", "rawvideo"]
    picture_only = ["videotestsrc", "num-buffers=25", "!"]
    size = "width=64,height=48,framerate=25/1"
    attempt("msmpeg4_div3.avi", "ffmpeg: MS-MPEG4 v3 tagged DIV3",
            ["ffmpeg"], lambda: ffmpeg(folder, "msmpeg4_div3.avi", *PICTURE, "-t", "1",
                                       "-c:v", "msmpeg4v3", "-vtag", "DIV3"))
    attempt("yuy2.avi", "ffmpeg: raw YUY2 pictures",
            ["ffmpeg"], lambda: ffmpeg(folder, "yuy2.avi", *PICTURE, *raw, "-pix_fmt", "yuyv422"))
    attempt("gst_yuy2.avi", "avimux: raw YUY2 pictures",
            ["gst-launch-1.0"], lambda: gstreamer(folder, "gst_yuy2.avi", *picture_only,
                                                  f"video/x-raw,format=YUY2,{size}", "!",
                                                  "mux."))
    attempt("rgb24.avi", "ffmpeg: raw 24-bit RGB pictures, no code but compression 0",
            ["ffmpeg"], lambda: ffmpeg(folder, "rgb24.avi", *PICTURE, *raw, "-pix_fmt", "bgr24"))
    attempt("gst_bgr.avi", "avimux: raw 24-bit RGB pictures, no code but compression 0",
            ["gst-launch-1.0"], lambda: gstreamer(folder, "gst_bgr.avi", *picture_only,
                                                  f"video/x-raw,format=BGR,{size}", "!", "mux."))
    attempt("gst_h264.avi", "avimux: H.264 from x264enc",
            ["gst-launch-1.0"], lambda: gstreamer(folder, "gst_h264.avi", *picture_only,
                                                  f"video/x-raw,{size}", "!", "x264enc", "!",
                                                  "mux."))
    attempt("aac_128k.avi", "ffmpeg: MPEG-4 and AAC at 128k",
            ["ffmpeg"], lambda: ffmpeg(folder, "aac_128k.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "mpeg4", "-c:a", "aac", "-b:a", "128k"))
    attempt("gst_aac.avi", "avimux: Motion JPEG and AAC that ffmpeg wrote as ADTS, at the rate "
            "aacparse estimates", ["ffmpeg", "gst-launch-1.0"],
            lambda: gstreamer(folder, "gst_aac.avi", *picture_only, f"video/x-raw,{size}", "!",
                              "jpegenc", "!", "mux.video_0", "filesrc",
                              "location=" + source("sound.aac", *SOUND, "-t", "1", "-c:a", "aac",
                                                   "-b:a", "128k"),
                              "!", "aacparse", "!", "audio/mpeg,stream-format=raw", "!",
                              "mux.audio_0"))
    attempt("vorbis.avi", "ffmpeg: MPEG-4 and Vorbis at 96k",
            ["ffmpeg"], lambda: ffmpeg(folder, "vorbis.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "mpeg4", "-c:a", "libvorbis", "-b:a", "96k"))
    attempt("pcm_51.avi", "ffmpeg: MPEG-4 and 16-bit PCM in six channels, stored as extensible",
            ["ffmpeg"], lambda: ffmpeg(folder, "pcm_51.avi", *PICTURE, *SOUND, "-t", "1",
                                       "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ac", "6"))
    attempt("lavc_fmp4.avi", "mencoder: libavcodec MPEG-4 under its own code FMP4, no sound",
            ["mencoder", "ffmpeg"],
            lambda: mencoder(folder, "lavc_fmp4.avi", "-ovc", "lavc", "-lavcopts",
                             "vcodec=mpeg4:vbitrate=200", "-nosound",
                             source=source("raw_source.avi", *PICTURE, *SOUND, "-t", "3",
                                           "-c:v", "rawvideo", "-pix_fmt", "yuv420p",
                                           "-c:a", "pcm_s16le")))

    # XSUB subtitles: ffmpeg's encoder takes bitmaps only, so its source is a DVD subtitle
    # stream, two small bitmaps in an MPEG program stream built here.
    subtitles = os.path.join(work, "subtitles.mpg")
    with open(subtitles, "wb") as out:
        out.write(dvd_subtitle_stream())
    for name, order, what in (("xsub.avi", ["-map", "0:v", "-map", "1:s"], "after"),
                              ("xsub_first.avi", ["-map", "1:s", "-map", "0:v"], "before")):
        attempt(name, f"ffmpeg: MPEG-4 and an XSUB stream (a vids list coded DXSB) {what} it",
                ["ffmpeg"], lambda name=name, order=order: ffmpeg(
                    folder, name, *PICTURE, "-f", "mpeg", "-i", subtitles, "-t", "2", *order,
                    "-c:v", "mpeg4", "-c:s", "xsub"))

    # MPEG-4 whose first frame lies past 12489: mencoder sends up to 2 seconds of sound ahead
    # (48k MP3, 12000 bytes, after a header of 4096), avimux half a second (320k MP3, 20000
    # bytes). 15 frames a second at 64x48, 24k and 48k MP3 fit the Handheld profile unless
    # B-frames are used.
    def slow():
        return source("source15.avi", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=15",
                      "-f", "lavfi", "-i", "sine=f=440:sample_rate=44100:d=6", "-t", "6",
                      "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le")

    for name, b_frames, what in (("mencoder_handheld.avi", "0", "no B-frames"),
                                 ("mencoder_bframes.avi", "1", "B-frames")):
        attempt(name, f"mencoder: XviD at 15 frames a second with {what} and MP3 at 48k, two "
                "seconds of sound before the first frame", ["ffmpeg", "mencoder"],
                lambda name=name, b_frames=b_frames: mencoder(
                    folder, name, "-audio-preload", "2", "-ovc", "xvid", "-xvidencopts",
                    f"bitrate=24:max_bframes={b_frames}", "-oac", "mp3lame", "-lameopts",
                    "cbr:br=48", source=slow()))
    attempt("gst_mpeg4_qpel.avi", "avimux: ffmpeg's MPEG-4 with quarter pixels and B-frames "
            "(from Matroska), MP3 at 320k half a second ahead of it", ["ffmpeg", "gst-launch-1.0"],
            lambda: gstreamer(folder, "gst_mpeg4_qpel.avi", "filesrc",
                              "location=" + source("qpel.mkv", *PICTURE, "-t", "2",
                                                   "-c:v", "mpeg4", "-flags", "+qpel", "-bf", "1"),
                              "!", "matroskademux", "!", "queue", "!", "mux.video_0",
                              "audiotestsrc", "num-buffers=90", "samplesperbuffer=1152", "!",
                              "audio/x-raw,rate=44100,channels=2", "!", "lamemp3enc",
                              "target=bitrate", "bitrate=320", "cbr=true", "!", "queue", "!",
                              "mux.audio_0"))


def dvd_subtitle_stream():
    """Two DVD subtitles, an 8x2 bitmap in colour 1 shown at 0.2 and 1.2 seconds, each in a
    program stream pack of its own, then the end code."""
    line = b"\x00\x01"  # the run code for "colour 1 to the end of the line"
    top_at, bottom_at = 4, 6
    show_at = 8
    coordinates = bytes([0, 0x00, 0x07, 0, 0x00, 0x01])  # x 0 to 7, y 0 to 1
    show = (b"\x03\x01\x23" + b"\x04\xff\xf0" + b"\x05" + coordinates
            + b"\x06" + struct.pack(">HH", top_at, bottom_at) + b"\x01\xff")
    hide_at = show_at + 4 + len(show)
    body = (line + line + struct.pack(">HH", 0, hide_at) + show
            + struct.pack(">HH", 200, hide_at) + b"\x02\xff")
    unit = struct.pack(">HH", 4 + len(body), show_at) + body

    def timestamp(ticks):
        return bytes([0x21 | ((ticks >> 29) & 0x0E), (ticks >> 22) & 0xFF,
                      0x01 | ((ticks >> 14) & 0xFE), (ticks >> 7) & 0xFF,
                      0x01 | ((ticks << 1) & 0xFE)])

    stream = b""
    for tenths in (2, 12):
        pes = b"\x81\x80\x05" + timestamp(9000 * tenths) + b"\x20" + unit
        stream += (b"\x00\x00\x01\xba\x44\x00\x04\x00\x04\x01\x01\x89\xc3\xf8"
                   + b"\x00\x00\x01\xbd" + struct.pack(">H", len(pes)) + pes)
    return stream + b"\x00\x00\x01\xb9"


def pipe_output(folder):
    with open(os.path.join(folder, "no_index_pipe.avi"), "wb") as out:
        subprocess.run([*FFMPEG, *PICTURE, "-t", "2", "-c:v", "mpeg4", "-f", "avi", "pipe:1"],
                       stdout=out, stderr=subprocess.PIPE, check=True, timeout=300)


def manifest_or_skip(folder, group):
    """FOLDER/manifest.json, for a test of the files of `group` ("made" or "headers"): names each
    file that could not be made, and ends the test with 77, which CTest counts as skipped, where
    ffprobe is missing or no file of the group is there."""
    if shutil.which("ffprobe") is None:
        print("skipped: ffprobe is not installed (Debian package ffmpeg)")
        sys.exit(77)
    try:
        with open(os.path.join(folder, "manifest.json")) as manifest:
            made = json.load(manifest)
    except FileNotFoundError:
        print(f"skipped: no real files in {folder}; the real_files.make test writes them")
        sys.exit(77)
    for name, reason in made["skipped"].items():
        print(f"not made, not checked: {name}: {reason}")
    if not made.get(group):
        sys.exit(77)
    return made


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "remove"):
        sys.exit(__doc__)
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        shutil.rmtree(sys.argv[2], ignore_errors=True)


if __name__ == "__main__":
    main()
