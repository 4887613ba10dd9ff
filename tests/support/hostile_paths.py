"""The hostile paths of hostile_paths.tsv, the one list that the C++ tests and vexlor-cli's
tests are both tried on; see the file for what each cell holds."""

import os
import re
from dataclasses import dataclass

LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile_paths.tsv")

KINDS = {"file", "missing", "directory", "fifo", "device", "socket", "dangling_link", "link_loop",
         "long_name", "long_path", "held_for_reading", "held_for_writing", "unreadable"}
REFUSALS = {"accepted", "missing", "not_regular_file", "other", "in_use", "permission",
            "too_small"}


@dataclass
class Row:
    label: str
    kind: str
    name: bytes  # inside the test's folder; empty for hostile.avi
    size: int
    refusal: str
    name_text: str  # the name of an accepted file as the program shows it
    size_text: str


def unescape(text):
    """\\xNN, \\t, \\n and \\\\ as the list writes them, to bytes."""
    escapes = {"t": b"\t", "n": b"\n", "\\": b"\\"}
    pieces = re.split(r"\\(x[0-9a-fA-F]{2}|[tn\\])", text)
    out = bytearray()
    for i, piece in enumerate(pieces):
        if i % 2 == 0:
            out += piece.encode()
        elif piece[0] == "x":
            out.append(int(piece[1:], 16))
        else:
            out += escapes[piece]
    return bytes(out)


def rows():
    found = []
    with open(LIST, encoding="utf-8") as listing:
        for line in listing:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 7:
                raise ValueError(f"{LIST}: a row of {len(cells)} cells: {line!r}")
            label, kind, name, size, refusal, name_text, size_text = cells
            if kind not in KINDS or refusal not in REFUSALS:
                raise ValueError(f"{LIST}: row {label!r}: unknown kind or refusal")
            found.append(Row(label, kind, unescape(name), int(size or 0), refusal,
                             unescape(name_text).decode("utf-8"), size_text))
    if not found:
        raise ValueError(f"{LIST}: no rows")
    return found
