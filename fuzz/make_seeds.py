#!/usr/bin/env python3
"""Writes a few fuzz inputs built from bytes, each a whole AVI header the way real writers lay
it out, so the fuzzer starts inside the deep structures instead of having to find them: an
OpenDML header with a super index, an odml list and a first video frame whose user data hold
DivX and XviD labels, MP3 frames before it, with the answers to the reads past the snapshot;
a plain AVI file whose idx1 lies past the snapshot; and a header list that runs past the
snapshot, the sound's stream list first and the picture's behind room for an index, the rest of
the list the answer to the first read.

Usage: make_seeds.py FOLDER

An input is a 16-bit little-endian length, that many bytes of settings (7 bytes added to the
file size, a byte giving the length of the path, the path, then the answers to the reads past
the snapshot in order), then the file's first bytes.
"""
import os
import struct
import sys

MINIMUM_SIZE = 4097


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)


def riff_list(kind, tag, children, size=None):
    data = tag + b"".join(children)
    return kind + struct.pack("<I", len(data) if size is None else size) + data


def mpeg4_frame(*labels):
    frame = b"\0\0\1\xb0\x01\0\0\1\xb5\x09\0\0\1\x00\0\0\1\x20\x08\xc8\x88"
    for label in labels:
        frame += b"\0\0\1\xb2" + label
    return frame + b"\0\0\1\xb6\x10\x20" + bytes(200)


def mp3_frame(header, tag=b""):
    """An MPEG-1 Layer III frame of 128 kbit/s or more at 44100 Hz, joint stereo: its header, the
    side information and, in a first frame, a Xing or Info header."""
    return header + bytes(32) + tag + bytes(381 - len(tag))


def stream_header(kind, handler, scale, rate, length, sample_size):
    return chunk(b"strh", kind + handler + struct.pack("<IHHIIIIIIIi4h", 0, 0, 0, 0, scale,
                                                       rate, 0, length, 0, 0, sample_size,
                                                       0, 0, 0, 0))


def main_header(microseconds, frames):
    return chunk(b"avih", struct.pack("<14I", microseconds, 0, 0, 0x910, frames, 0, 2, 0,
                                      320, 240, 0, 0, 0, 0))


def settings(file_size, path, answers):
    extra = (file_size - MINIMUM_SIZE).to_bytes(7, "big")
    return extra + bytes([len(path)]) + path + answers


def seed(setting_bytes, snapshot):
    return struct.pack("<H", len(setting_bytes)) + setting_bytes + snapshot


def opendml():
    file_size = 1_500_000
    indx = struct.pack("<HBBI4s3I", 4, 0, 0, 2, b"00dc", 0, 0, 0)
    indx += struct.pack("<QII", 900_000, 8000, 9000) + struct.pack("<QII", 1_490_000, 8000, 1000)
    indx += bytes(32)
    video = riff_list(b"LIST", b"strl", [
        stream_header(b"vids", b"XVID", 1, 25, 10_000, 0),
        chunk(b"strf", struct.pack("<IiiHH4sIiiII", 40, 320, 240, 1, 12, b"XVID", 0, 0, 0, 0, 0)),
        chunk(b"indx", indx)])
    audio = riff_list(b"LIST", b"strl", [
        stream_header(b"auds", b"\x55\0\0\0", 1152, 44100, 20_000, 0),
        chunk(b"strf", struct.pack("<HHIIHHH", 0x55, 2, 44100, 16000, 1152, 0, 0))])
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 10_000))])
    header = riff_list(b"LIST", b"hdrl", [main_header(40000, 9000), video, audio, odml])
    movi = riff_list(b"LIST", b"movi", [chunk(b"01wb", mp3_frame(b"\xff\xfb\x92\x64", b"Xing")),
                                         chunk(b"01wb", mp3_frame(b"\xff\xfb\xa0\x64")),
                                         chunk(b"00dc", mpeg4_frame(b"DivX503b1393p", b"XviD0069"))],
                     size=900_000)
    snapshot = riff_list(b"RIFF", b"AVI ", [header, movi], size=1_000_000 - 8)
    # The reads in the order they come: the header of the second RIFF part, then the index
    # chunk that the super index's last entry points at.
    answers = b"RIFF" + struct.pack("<I", 500_000 - 8) + b"AVIX"
    answers += b"ix00" + struct.pack("<I", 8000 - 8)
    return seed(settings(file_size, b"film.avi", answers), snapshot)


def plain_avi():
    video = riff_list(b"LIST", b"strl", [
        stream_header(b"vids", b"DX50", 1001, 30000, 300, 0),
        chunk(b"strf", struct.pack("<IiiHH4sIiiII", 40, 64, 48, 1, 12, b"DX50", 0, 0, 0, 0, 0))])
    audio = riff_list(b"LIST", b"strl", [
        stream_header(b"auds", b"\x55\0\0\0", 1, 16000, 48000, 1),
        chunk(b"strf", struct.pack("<HHIIHHH", 0x55, 2, 44100, 16000, 1, 0, 0))])
    header = riff_list(b"LIST", b"hdrl", [main_header(33367, 300), video, audio])
    frames = [chunk(b"00dc", mpeg4_frame(b"DivX503Build1393p")),
              chunk(b"01wb", mp3_frame(b"\xff\xfb\x90\x64")),
              chunk(b"01wb", mp3_frame(b"\xff\xfb\x92\x64"))]
    movi = riff_list(b"LIST", b"movi", [riff_list(b"LIST", b"rec ", frames)], size=20_000)
    snapshot = riff_list(b"RIFF", b"AVI ", [header, movi], size=21_000)
    movi_end = 12 + len(header) + 8 + 20_000
    answers = b"idx1" + struct.pack("<I", 21_008 - movi_end - 8)
    return seed(settings(21_008, b"movie.avi", answers), snapshot)


def long_header():
    audio = riff_list(b"LIST", b"strl", [
        stream_header(b"auds", b"\0\0\0\0", 1152, 48000, 250, 0),
        chunk(b"strf", struct.pack("<HHIIHHH", 0x55, 1, 48000, 0, 1152, 0, 0))])
    video = riff_list(b"LIST", b"strl", [
        stream_header(b"vids", b"DX50", 1, 25, 250, 0),
        chunk(b"strf", struct.pack("<IiiHH4sIiiII", 40, 64, 48, 1, 12, b"DX50", 0, 0, 0, 0, 0)),
        chunk(b"JUNK", struct.pack("<HBBI", 4, 0, 0, 0) + bytes(12_400))])
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 250))])
    header = riff_list(b"LIST", b"hdrl", [main_header(40000, 0), audio, video, odml])
    movi = riff_list(b"LIST", b"movi", [chunk(b"01wb", mp3_frame(b"\xff\xfb\x90\x64"))])
    whole = riff_list(b"RIFF", b"AVI ", [header, movi])
    snapshot_size = 12489
    answers = whole[snapshot_size:12 + len(header)]
    return seed(settings(len(whole), b"long.avi", answers), whole[:snapshot_size])


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in (("opendml", opendml()), ("plain_avi", plain_avi()),
                       ("long_header", long_header())):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
