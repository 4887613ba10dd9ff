#!/usr/bin/env python3
"""Real AVI files for the tests, written at test time by the public muxers ffmpeg and mencoder
(none of them is kept in the repository): an OpenDML file over 1 GB, MPEG-4 video with the user
data labels that libavcodec and XviD write (packed B-frames among them), MP3 sound at a constant
and a variable rate, AC-3 and MP2 sound, files without sound, 30000/1001 frames a second, a file
cut short and files without an index.

Usage: real_files.py make FOLDER | remove FOLDER

`make` writes the files and FOLDER/manifest.json, which names each file with a line on what it
shows, and each file that could not be made with the reason (a missing program, too little
disk). `remove` deletes the folder. The large file costs about 1.3 GB of disk for the run.
"""
import json
import os
import shutil
import struct
import subprocess
import sys

OPENDML_NAME = "opendml.avi"
# 320x240 raw frames of 115,200 bytes: 10,800 of them (7:12 at 25 a second) make 1.24 GB, so the
# first RIFF part ends after about 9300 frames (6:11), where ffmpeg starts the second.
OPENDML_FRAMES = 10_800
OPENDML_DISK_NEEDED = 3 << 30

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]
PICTURE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25"]
# A tone, then noise: an encoder at a variable rate gives the two parts frames of different sizes.
SOUND = ["-f", "lavfi", "-i",
         "aevalsrc=if(lt(t\\,1.5)\\,0.2*sin(2*PI*440*t)\\,0.4*(random(0)-0.5)):s=44100:d=3"]


def ffmpeg(folder, name, *args):
    subprocess.run([*FFMPEG, *args, os.path.join(folder, name)], check=True,
                   capture_output=True, timeout=300)


def mencoder(folder, name, *args):
    subprocess.run(["mencoder", os.path.join(folder, "source.avi"), "-really-quiet",
                    "-o", os.path.join(folder, name), *args], check=True, capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=300)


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
    made, skipped = {}, {}

    def attempt(name, what, needs, write):
        missing = [tool for tool in needs if shutil.which(tool) is None]
        if missing:
            skipped[name] = f"{' and '.join(missing)} not installed"
            return
        try:
            write()
        except subprocess.CalledProcessError as failure:
            skipped[name] = f"{failure.cmd[0]} failed: {failure.stderr.decode(errors='replace')}"
            return
        made[name] = what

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

    with open(os.path.join(folder, "manifest.json"), "w") as manifest:
        json.dump({"made": made, "skipped": skipped}, manifest, indent=1)
    for name, reason in skipped.items():
        print(f"not made: {name}: {reason}")
    print(f"made {len(made)} files in {folder}")


def pipe_output(folder):
    with open(os.path.join(folder, "no_index_pipe.avi"), "wb") as out:
        subprocess.run([*FFMPEG, *PICTURE, "-t", "2", "-c:v", "mpeg4", "-f", "avi", "pipe:1"],
                       stdout=out, stderr=subprocess.PIPE, check=True, timeout=300)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "remove"):
        sys.exit(__doc__)
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        shutil.rmtree(sys.argv[2], ignore_errors=True)


if __name__ == "__main__":
    main()
