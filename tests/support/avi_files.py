"""AVI headers built from bytes for the end-to-end tests: the usual two-stream layout, with the
fields the probe reads at their places. The defaults are the worked example: 40000 us per
frame, 142800 frames, 640x272, DIV3, MPEG Layer 3 stereo at 16000 bytes per second, 48000 Hz."""

import struct

SNAPSHOT_SIZE = 12489


def avi_bytes(*, microseconds_per_frame=40000, frames=142800, width=640, height=272,
              handler=b"DIV3", audio_tag=0x0055, channels=2, rate=48000,
              bytes_per_second=16000, junk=None, size=SNAPSHOT_SIZE):
    """`size` bytes of header; `junk`, when given, is the data of a JUNK chunk at 8192 naming
    the program that wrote the file."""
    data = bytearray(max(size, SNAPSHOT_SIZE))
    data[0:12] = b"RIFF\0\0\0\0AVI "
    data[12:24] = b"LIST\0\0\0\0hdrl"
    data[24:28] = b"avih"
    struct.pack_into("<I", data, 32, microseconds_per_frame)
    struct.pack_into("<I", data, 48, frames)
    struct.pack_into("<ii", data, 64, width, height)
    data[100:104] = b"strh"
    data[108:112] = b"vids"
    data[112:116] = handler
    data[164:168] = b"strf"
    data[288:292] = b"strf"
    struct.pack_into("<HHii", data, 296, audio_tag, channels, rate, bytes_per_second)
    if junk is not None:
        data[8192:8196] = b"JUNK"
        data[8200:8200 + len(junk)] = junk
    return bytes(data[:size])


def write_avi(path, size, data=None, **fields):
    """Writes a header (`data`, or one built from `fields`) cut or extended to `size` bytes; the
    extension is sparse, so a file of gigabytes costs nothing."""
    data = avi_bytes(**fields) if data is None else data
    with open(path, "wb") as out:
        out.write(data[:size])
        out.truncate(size)
    return path
