"""AVI files built from bytes for the end-to-end tests and the benchmark: the usual two-stream
header, laid out as SnapshotBuilder.standard_avi lays it out for the C++ tests, with the fields
the probe reads at their places. The defaults are the sample film: 40000 us per frame, 142800
frames, 640x272, DIV3, MPEG Layer 3 stereo at 16000 bytes per second, 48000 Hz."""

import os
import struct

SNAPSHOT_SIZE = 12489


def avi_bytes(*, microseconds_per_frame=40000, frames=142800, width=640, height=272,
              handler=b"DIV3", audio_tag=0x0055, channels=2, rate=48000,
              bytes_per_second=16000, junk=None, size=SNAPSHOT_SIZE, index_at=None, audio=True):
    """`size` bytes of header; `junk`, when given, is the data of a JUNK chunk at 8192 naming
    the program that wrote the file. With `index_at`, the file is `size` bytes of a whole RIFF:
    a movi list from the end of the header list to `index_at`, where an idx1 chunk runs to the
    end. Without `audio`, the header list ends after the video stream's list."""
    data = bytearray(max(size, SNAPSHOT_SIZE))

    def chunk(at, tag, length, kind=b""):
        data[at:at + 8] = tag + struct.pack("<I", length)
        data[at + 8:at + 8 + len(kind)] = kind

    chunk(0, b"RIFF", 734003192, b"AVI ")
    chunk(12, b"LIST", 1000, b"hdrl")
    chunk(24, b"avih", 56)
    struct.pack_into("<I", data, 32, microseconds_per_frame)
    struct.pack_into("<I", data, 48, frames)
    struct.pack_into("<ii", data, 64, width, height)
    # The streams, as the main header counts them.
    struct.pack_into("<I", data, 56, 2 if audio else 1)
    chunk(88, b"LIST", 116, b"strl")
    chunk(100, b"strh", 56, b"vids" + handler)
    chunk(164, b"strf", 40)
    if audio:
        chunk(212, b"LIST", 92, b"strl")
        chunk(224, b"strh", 56, b"auds")
        chunk(288, b"strf", 18)
        struct.pack_into("<HHii", data, 296, audio_tag, channels, rate, bytes_per_second)
    else:
        chunk(12, b"LIST", 192, b"hdrl")
    if junk is not None:
        chunk(8192, b"JUNK", len(junk) + 1, junk)
    if index_at is not None:
        struct.pack_into("<I", data, 4, size - 8)
        chunk(1020, b"LIST", index_at - 1028, b"movi")
        chunk(index_at, b"idx1", size - index_at - 8)
    return bytes(data[:size])


def write_avi(path, size=None, data=None, **fields):
    """Writes a header (`data`, or one built from `fields`) cut or extended to `size` bytes, its
    own length when None, making the folders on the way; the extension is sparse, so a file of
    gigabytes costs nothing. Returns the path."""
    data = avi_bytes(**fields) if data is None else data
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as out:
        out.write(data[:size])
        out.truncate(len(data) if size is None else size)
    return path
