#!/usr/bin/env python3
"""Writes the fuzz seeds that are not kept in fuzz/corpus: inputs of every kind the probe reads,
so that the fuzzer starts inside each reader instead of having to find it.

Two groups. The first is built from bytes here, and so is there on any machine: whole AVI headers
laid out the way real writers lay them out, around MPEG-4 video object layers and H.264 sequence
parameter sets that set each optional field, MPEG audio frames of every version and layer with
Xing, Info and VBRI headers, AC-3 frames of every coding mode, the WAVE format tags of every
family, OpenDML files of several RIFF parts, headers longer than the snapshot, sound before the
picture or alone, and the files the programs refuse. The second is written at run time from the
files that ffmpeg and mencoder make, where they are installed, cut to the snapshot with the
answers to the reads past it: with --input-writer, the `vexlor_fuzz_input` program of the fuzz
build (which knows the order of the reads) writes each one. Nothing of either is kept.

Usage: make_seeds.py FOLDER [--input-writer PROGRAM]

An input is a 16-bit little-endian length, that many bytes of settings (7 bytes, a signed
big-endian number added to 4097 for the file's size; a byte giving the length of the path, the
path; then the answers to the reads past the snapshot in order), then the file's first bytes.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

MINIMUM_SIZE = 4097
SNAPSHOT_SIZE = 12489


# ---- RIFF ----------------------------------------------------------------------------------

def chunk(tag, data, size=None):
    return (tag + struct.pack("<I", len(data) if size is None else size) + data
            + b"\0" * (len(data) & 1))


def riff_list(kind, tag, children, size=None):
    data = tag + b"".join(children)
    return kind + struct.pack("<I", len(data) if size is None else size) + data


def stream_header(kind, handler, scale, rate, length, sample_size):
    return chunk(b"strh", kind + handler + struct.pack("<IHHIIIIIIIi4h", 0, 0, 0, 0, scale,
                                                       rate, 0, length, 0, 0, sample_size,
                                                       0, 0, 0, 0))


def main_header(microseconds, frames, streams=2, width=320, height=240):
    return chunk(b"avih", struct.pack("<14I", microseconds, 0, 0, 0x910, frames, 0, streams, 0,
                                      width, height, 0, 0, 0, 0))


def bitmap_format(compression, width=320, height=240, extra=b""):
    return chunk(b"strf", struct.pack("<IiiHH4sIiiII", 40, width, height, 1, 12, compression,
                                      abs(width * height) * 3 // 2, 0, 0, 0, 0) + extra)


def wave_format(tag, channels=2, rate=44100, bytes_per_second=16000, block_align=1, bits=16,
                extra=None):
    """WAVEFORMATEX; without `extra` the 16-byte PCMWAVEFORMAT, with it cbSize and those bytes."""
    data = struct.pack("<HHIIHH", tag, channels, rate, bytes_per_second, block_align, bits)
    if extra is not None:
        data += struct.pack("<H", len(extra)) + extra
    return chunk(b"strf", data)


def wave_guid(tag):
    return struct.pack("<H", tag) + bytes.fromhex("000000001000800000aa00389b71")


def extensible(sub_tag, valid_bits, mask, guid=None):
    return struct.pack("<HI", valid_bits, mask) + (guid or wave_guid(sub_tag))


def video_stream(handler=b"XVID", compression=None, extra=b"", width=320, height=240,
                 scale=1, rate=25, length=250, more=()):
    return riff_list(b"LIST", b"strl", [
        stream_header(b"vids", handler, scale, rate, length, 0),
        bitmap_format(compression or handler, width, height, extra), *more])


def audio_stream(strf, handler=b"\0\0\0\0", scale=1152, rate=44100, length=2000, sample_size=0,
                 more=()):
    return riff_list(b"LIST", b"strl", [
        stream_header(b"auds", handler, scale, rate, length, sample_size), strf, *more])


def settings(file_size, path, answers):
    extra = (file_size - MINIMUM_SIZE) & ((1 << 56) - 1)
    return extra.to_bytes(7, "big") + bytes([len(path)]) + path + answers


def seed(setting_bytes, snapshot):
    return struct.pack("<H", len(setting_bytes)) + setting_bytes + snapshot


def film(streams, movi=(), main=None, before_movi=(), header_more=(),
         movi_size=None, riff_size=None, file_size=None, answers=b"", path=b"film.avi"):
    """A seed of a whole AVI file: a header list of `streams`, then the movi list. Unless told,
    the file is as long as its bytes, and at least 50,000 bytes (a file of 4096 bytes or less
    is refused); its snapshot is its first 12489 bytes."""
    header = riff_list(b"LIST", b"hdrl", [main or main_header(40000, 250, len(streams)),
                                          *streams, *header_more])
    movi_list = riff_list(b"LIST", b"movi", list(movi), size=movi_size)
    whole = riff_list(b"RIFF", b"AVI ", [header, *before_movi, movi_list], size=riff_size)
    size = max(len(whole), 50_000) if file_size is None else file_size
    return seed(settings(size, path, answers), whole[:SNAPSHOT_SIZE])


# ---- Bitstreams ----------------------------------------------------------------------------

class Bits:
    """Bits most significant first, as MPEG-4 and H.264 lay out their headers."""

    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> i) & 1 for i in range(count - 1, -1, -1)]
        return self

    def ue(self, value):
        code = value + 1
        length = code.bit_length() - 1
        return self.put(0, length).put(code, length + 1)

    def se(self, value):
        return self.ue(2 * value - 1 if value > 0 else -2 * value)

    def bytes(self):
        """Then a stop bit, and zeros to the next byte."""
        bits = self.bits + [1]
        bits += [0] * (-len(bits) % 8)
        return bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


def vos(profile):
    return b"\0\0\1\xb0" + bytes([profile])


def vol(object_type=17, verid=None, aspect=1, par=(0, 0), control=None, vbv=False, shape=0,
        resolution=25, fixed_rate=False, width=320, height=240, interlaced=False, sprite=0,
        warp_points=0, not_8_bit=False, quant_type=False, intra=None, inter=None, qpel=False):
    """A video object layer's start code and fields, as far as the readers go. `control` is
    low_delay where the VOL control parameters are there; `intra` and `inter` the values of
    matrices loaded (a 0 among them ends one early)."""
    b = Bits().put(0, 1).put(object_type, 8)
    b.put(verid is not None, 1)
    if verid is not None:
        b.put(verid, 4).put(1, 3)
    b.put(aspect, 4)
    if aspect == 15:
        b.put(par[0], 8).put(par[1], 8)
    b.put(control is not None, 1)
    if control is not None:
        b.put(1, 2).put(control, 1).put(vbv, 1)
        if vbv:
            b.put(0x5A5A5A5A5A5A5A5A5A5A, 79)
    b.put(shape, 2).put(1, 1).put(resolution, 16).put(1, 1).put(fixed_rate, 1)
    if fixed_rate:
        b.put(1, max(1, (resolution - 1).bit_length()))
    b.put(1, 1).put(width, 13).put(1, 1).put(height, 13).put(1, 1).put(interlaced, 1).put(1, 1)
    b.put(sprite, 1 if (verid or 1) == 1 else 2)
    if sprite in (1, 2):
        if sprite == 1:
            b.put(0x0123456789ABCD, 56)
        b.put(warp_points, 6).put(0, 3)
        if sprite == 1:
            b.put(0, 1)
    b.put(not_8_bit, 1)
    if not_8_bit:
        b.put(0x55, 8)
    b.put(quant_type, 1)
    if quant_type:
        for matrix in (intra, inter):
            b.put(matrix is not None, 1)
            for value in matrix or ():
                b.put(value, 8)
    if (verid or 1) != 1:
        b.put(qpel, 1)
    return b"\0\0\1\x20" + b.bytes() + bytes(8)


def user_data(label):
    return b"\0\0\1\xb2" + label


def vop():
    return b"\0\0\1\xb6\x10\x20" + bytes(64)


def nal(kind, payload):
    """A NAL unit after a start code, with the emulation prevention bytes put in."""
    out = bytearray()
    zeros = 0
    for byte in payload:
        if zeros >= 2 and byte <= 3:
            out.append(3)
            zeros = 0
        out.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return b"\0\0\0\1" + bytes([0x60 | kind]) + bytes(out)


def sps(profile=100, constraints=0, level=41, chroma=1, scaling=None, poc_type=0,
        poc_cycle=(), width_mbs=20, height_units=15, frame_mbs_only=True, crop=None,
        vui=True, aspect_idc=None, sar=(0, 0)):
    """A sequence parameter set. `scaling` lists, for each of the 8 (12 for 4:4:4) lists, None
    where it is absent or the deltas that it holds: those after one that makes the next scale 0
    are not written, as the list ends there."""
    b = Bits().put(profile, 8).put(constraints, 8).put(level, 8).ue(0)
    if profile in (100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135):
        b.ue(chroma)
        if chroma == 3:
            b.put(0, 1)
        b.ue(0).ue(0).put(0, 1).put(scaling is not None, 1)
        for deltas in scaling or ():
            b.put(deltas is not None, 1)
            last = 8
            for delta in deltas or ():
                b.se(delta)
                last = (last + delta + 256) % 256
                if last == 0:
                    break
    b.ue(0).ue(poc_type)
    if poc_type == 0:
        b.ue(2)
    elif poc_type == 1:
        b.put(0, 1).se(-1).se(2).ue(len(poc_cycle))
        for offset in poc_cycle:
            b.se(offset)
    b.ue(4).put(0, 1).ue(width_mbs - 1).ue(height_units - 1).put(frame_mbs_only, 1)
    if not frame_mbs_only:
        b.put(1, 1)
    b.put(1, 1).put(crop is not None, 1)
    for side in crop or ():
        b.ue(side)
    b.put(vui, 1)
    if vui:
        b.put(aspect_idc is not None, 1)
        if aspect_idc is not None:
            b.put(aspect_idc, 8)
            if aspect_idc == 255:
                b.put(sar[0], 16).put(sar[1], 16)
        b.put(0, 8)
    return nal(7, b.bytes())


def sei(kind, payload):
    """One SEI message; a type or size of 255 or more takes bytes of 0xFF first."""
    def value(number):
        return b"\xff" * (number // 255) + bytes([number % 255])
    return nal(6, value(kind) + value(len(payload)) + payload + b"\x80")


X264_UUID = bytes.fromhex("dc45e9bde6d948b7962cd820d923eeef")


def x264_label(text=b"x264 - core 164 r3095 baee400 - H.264/MPEG-4 AVC codec - Copyleft"):
    return sei(5, X264_UUID + text + b"\0")


def slice_unit():
    """An IDR slice, then the next access unit's delimiter: the readers stop at the slice."""
    return nal(5, b"\x88\x84\x00\x33" + bytes(32)) + nal(9, b"\xf0")


# ---- Sound frames --------------------------------------------------------------------------

BITRATES = {
    (1, 1): [32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
    (1, 2): [32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
    (1, 3): [32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
    (2, 2): [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
VERSION_BITS = {1: 3, 2: 2, 25: 0}


def mpeg_audio(version=1, layer=3, bitrate=9, rate=0, padding=False, mono=False, tag=b"",
               tag_at=None):
    """One MPEG audio frame, as long as its header says: the header, zeros, and `tag` (a Xing,
    Info or VBRI header) at `tag_at`."""
    header = bytes([0xFF, 0xE0 | VERSION_BITS[version] << 3 | (4 - layer) << 1 | 1,
                    bitrate << 4 | rate << 2 | padding << 1, (3 if mono else 1) << 6])
    kbit = BITRATES[(1 if version == 1 else 2, layer if version == 1 or layer == 1 else 2)]
    sampling = [44100, 48000, 32000][rate] // {1: 1, 2: 2, 25: 4}[version]
    if layer == 1:
        length = (12 * kbit[bitrate - 1] * 1000 // sampling + padding) * 4
    else:
        factor = 72 if layer == 3 and version != 1 else 144
        length = factor * kbit[bitrate - 1] * 1000 // sampling + padding
    frame = bytearray(header + bytes(length - 4))
    if tag:
        if tag_at is None:
            tag_at = (21 if mono else 36) if version == 1 else (13 if mono else 21)
        frame[tag_at:tag_at + len(tag)] = tag
    return bytes(frame)


def ac3_frame(acmod, lfe, rate_code=0, size_code=20, bsid=8):
    """An AC-3 sync frame's header: sync word, CRC, rate and size codes, bsid, then acmod with
    the mix levels it brings, and the LFE bit."""
    b = Bits().put(acmod, 3)
    if acmod & 1 and acmod != 1:
        b.put(0, 2)
    if acmod & 4:
        b.put(0, 2)
    if acmod == 2:
        b.put(0, 2)
    b.put(lfe, 1)
    return (b"\x0b\x77\x12\x34" + bytes([rate_code << 6 | size_code, bsid << 3])
            + b.bytes()[:2].ljust(2, b"\0") + bytes(120))


# ---- Seeds built from bytes ----------------------------------------------------------------

MP3_FRAME = mpeg_audio()
MP3_STRF = wave_format(0x55, 2, 44100, 16000, 1, 0, extra=struct.pack("<HIHHH", 1, 2, 417, 1, 0))
AC3_STRF = wave_format(0x2000, 6, 48000, 56000, 1792, 0, extra=b"")


def mpeg4_frame(*units):
    return b"".join(units) + vop()


def asp_frame(*labels, **fields):
    return mpeg4_frame(vos(0xF5), vol(**fields), *[user_data(label) for label in labels])


def mpeg4_film(frame, extra=b"", handler=b"XVID", compression=None, sound=True, width=320,
               height=240, rate=25, length=250, **kw):
    streams = [video_stream(handler, compression, extra, width, height, rate=rate,
                            length=length)]
    movi = [chunk(b"00dc", frame)]
    if sound:
        streams.append(audio_stream(MP3_STRF))
        movi.append(chunk(b"01wb", MP3_FRAME))
    return film(streams, movi, **kw)


def sound_film(strf, *frames, handler=b"\0\0\0\0", sample_size=0, scale=1152, **kw):
    """MPEG-4 video with a sound stream of `strf` whose chunks hold `frames`, one each."""
    streams = [video_stream(b"DX50", width=176, height=144),
               audio_stream(strf, handler, scale=scale, sample_size=sample_size)]
    movi = [chunk(b"00dc", asp_frame(b"DivX503b1393", object_type=1, width=176, height=144))]
    movi += [chunk(b"01wb", data) for data in frames]
    return film(streams, movi, **kw)


def video_seeds():
    intra = list(range(8, 72))
    seeds = {
        # Every optional field of a video object layer, ASP with quarter pixels and GMC.
        "vol_every_field": mpeg4_film(asp_frame(
            b"XviD0050", verid=2, aspect=15, par=(64, 45), control=0, vbv=True,
            fixed_rate=True, interlaced=True, sprite=2, warp_points=1, not_8_bit=True,
            quant_type=True, intra=intra, inter=[16, 17, 0], qpel=True)),
        "vol_gmc_3_points": mpeg4_film(asp_frame(
            b"XviD0064", verid=2, aspect=2, sprite=2, warp_points=3, quant_type=True,
            control=1)),
        # A static sprite, in the first version's one bit; a Simple object has no B-frames.
        "vol_static_sprite": mpeg4_film(mpeg4_frame(
            vos(0x03), vol(object_type=1, aspect=15, par=(0, 0), sprite=1, warp_points=2))),
        # A shape this reader does not follow, then a rectangle: the second layer counts.
        "vol_shapes": mpeg4_film(mpeg4_frame(
            vos(0x77), vol(shape=3), b"\0\0\1\x21" + vol(aspect=5)[4:])),
        "vol_shape_only": mpeg4_film(mpeg4_frame(vos(0xF3), vol(shape=1))),
        "vol_cut": mpeg4_film(vos(0xF1) + vol(verid=2)[:9], file_size=40000),
        "vol_aspects": mpeg4_film(mpeg4_frame(vos(0x08), vol(aspect=4, verid=1, quant_type=True,
                                                             intra=[9] * 64, inter=None))),
        # Headers in the format's extra data alone; the frame holds a picture only.
        "vol_in_extra_data": mpeg4_film(vop(), extra=vos(0xF4) + vol(verid=2, qpel=True),
                                        handler=b"DIVX", compression=b"DX50"),
        # DivX 5's labels, packed and not, and XviD's beside them.
        # Packed: a P and a B picture in one chunk.
        "divx_labels": mpeg4_film(asp_frame(b"DivX", b"DivXb", b"DivX5b", b"DivX503Beta", b"",
                                            b"XviD0069", b"DivX503Build1393", b"DivX503b1393p")
                                  + vop(), handler=b"DX50"),
        "divx_label_to_end": mpeg4_film(b"\0\0\1\xb2DivX999Build1p", handler=b"DIVX"),
        "divx_label_cut": mpeg4_film(vos(0xF5) + b"\0\0\1\xb2DivX5", handler=b"DIVX",
                                     file_size=30000),
        "start_code_at_end": mpeg4_film(b"\0\0\1\xb2Lavc\0\0\1", handler=b"FMP4"),
        "div3": mpeg4_film(b"\x3f\x12" + bytes(100), handler=b"DIV3"),
    }
    # Profiles and levels, the sizes cropped, interlaced pictures, scaling lists, each kind of
    # picture order count, and the aspect ratios of the VUI.
    lists_444 = [None, [1, -1, 0] + [0] * 13, [-8] + [0] * 15, None, None, [2] * 16,
                 [-8] + [0] * 63, None, [1] * 64, None, [0] * 64, None]
    h264 = {
        "h264_444_interlaced": sps(244, 0, 51, chroma=3, scaling=lists_444, poc_type=1,
                                   poc_cycle=(1, -2, 3), frame_mbs_only=False,
                                   crop=(1, 2, 3, 4), aspect_idc=255, sar=(4, 3)),
        "h264_high_lists": sps(100, 0, 41, scaling=[None, [3] * 16, None, None, None, None,
                                                   [-8] + [0] * 63, None],
                               aspect_idc=2),
        "h264_422": sps(122, 0, 40, chroma=2, poc_type=2, crop=(0, 4, 0, 2), aspect_idc=14),
        "h264_baseline_1b": sps(66, 0x50, 11, poc_type=2, vui=False),
        "h264_main_level_9": sps(77, 0, 9, aspect_idc=0, crop=(0, 0, 0, 0)),
        "h264_extended_sar_zero": sps(88, 0, 30, aspect_idc=255, sar=(0, 0)),
        "h264_unknown_profile": sps(200, 0, 31, aspect_idc=17),
        "h264_too_large": sps(66, 0, 10, width_mbs=70000, height_units=2, vui=False),
    }
    for name, unit in h264.items():
        seeds[name] = mpeg4_film(x264_label() + unit + slice_unit(), handler=b"H264",
                                 sound=False)
    seeds["h264_in_extra_data"] = mpeg4_film(
        slice_unit(), extra=sps(100, 0, 31) + x264_label(b"x264 - core 148"), handler=b"AVC1",
        sound=False)
    seeds["h264_sei_kinds"] = mpeg4_film(
        sei(4, b"\xb5\0\x31") + sei(5, X264_UUID) + sei(300, bytes(20))
        + sei(5, X264_UUID + b"no codec name here\0") + sei(5, X264_UUID + b"x264 - H.264")[:30]
        + nal(6, b"\xff\xff") + nal(6, b"\x05\xff") + nal(7, b"\x64") + slice_unit(),
        handler=b"X264", sound=False)
    seeds["h264_long_zero_run"] = mpeg4_film(
        nal(7, b"\x64\x00\x29" + bytes(6) + b"\x01") + slice_unit(), handler=b"H264", sound=False)
    return seeds


def sound_seeds():
    mpeg_layer = struct.pack("<HIHHH", 1, 2, 0, 1, 0)
    seeds = {
        # MPEG-1, 2 and 2.5, Layers I to III; rates that vary, and a stream that changes.
        "mp1_varying": sound_film(wave_format(0x50, 2, 44100, 24000, 1, 0, extra=mpeg_layer),
                                  mpeg_audio(1, 1, 4) + mpeg_audio(1, 1, 5, padding=True)),
        "mp2_head_layers": sound_film(
            wave_format(0x50, 2, 48000, 24000, 1, 0, extra=struct.pack("<H", 2) + bytes(20)),
            mpeg_audio(1, 2, 10, rate=1) * 3),
        "mpeg_head_layer_1": sound_film(
            wave_format(0x50, 2, 48000, 24000, 1, 0, extra=struct.pack("<H", 1) + bytes(20)),
            mpeg_audio(2, 1, 3)),
        "mpeg_head_layer_3": sound_film(
            wave_format(0x50, 2, 48000, 24000, 1, 0, extra=struct.pack("<H", 4) + bytes(20)),
            mpeg_audio(1, 3, 9, rate=1)),
        "mpeg_head_layer_other": sound_film(
            wave_format(0x50, 2, 48000, 0, 1, 0, extra=struct.pack("<H", 8) + bytes(20)),
            mpeg_audio(2, 2, 8, rate=1)),
        "mpeg_no_layer": sound_film(wave_format(0x50, 2, 48000, 24000, 1, 0), b"\x12\x34"),
        "mp3_mpeg2_mono_xing": sound_film(MP3_STRF, mpeg_audio(2, 3, 8, mono=True, tag=b"Xing")),
        "mp3_mono_xing": sound_film(MP3_STRF, mpeg_audio(1, 3, 9, mono=True, tag=b"Xing")),
        "mp3_info": sound_film(MP3_STRF, mpeg_audio(2, 3, 8, tag=b"Info") + mpeg_audio(2, 3, 8)),
        "mp3_lame_info": sound_film(
            wave_format(0x55, 2, 44100, 0, 1, 0),
            mpeg_audio(1, 3, 9, tag=b"Info\0\0\0\x0f" + bytes(112) + b"LAME3.100")),
        "mp3_vbri": sound_film(wave_format(0x55, 2, 44100, 0, 1, 0),
                               mpeg_audio(1, 3, 9, tag=b"VBRI\0\1", tag_at=36)),
        "mp2_vbri": sound_film(MP3_STRF, mpeg_audio(1, 2, 9, tag=b"VBRI", tag_at=36)),
        "mp3_25_many_frames": sound_film(wave_format(0x55, 1, 8000, 1000, 1, 0),
                                         mpeg_audio(25, 3, 1, rate=2, mono=True) * 40),
        "mp3_varying_unstored": sound_film(
            wave_format(0x55, 2, 44100, 0, 1, 0),
            mpeg_audio(1, 3, 9) + mpeg_audio(1, 3, 11, padding=True) + mpeg_audio(1, 3, 5)),
        "mp3_constant_unstored": sound_film(wave_format(0x55, 2, 44100, 0, 1, 0),
                                            mpeg_audio(1, 3, 9), mpeg_audio(1, 3, 9)),
        "mp3_stream_changes": sound_film(MP3_STRF, mpeg_audio(1, 3, 9) + mpeg_audio(2, 3, 9),
                                         b"not a frame", mpeg_audio(1, 3, 9)[:2]),
        "mp3_rate_too_high": sound_film(wave_format(0x55, 2, 44100, 80000, 1, 0),
                                        mpeg_audio(1, 3, 14)),
        "mp3_one_frame_as_stored": sound_film(MP3_STRF, mpeg_audio(1, 3, 9)),
        "mp3_no_frame": sound_film(wave_format(0x55, 2, 44100, 0, 1, 0)),
        "mp3_sample_size": sound_film(MP3_STRF, MP3_FRAME, sample_size=1),
        "mp3_free_format": sound_film(MP3_STRF, b"\xff\xfb\x04\x00" + bytes(100)),
        # AC-3 in every coding mode, with and without LFE; rates that no AC-3 frame has.
        "ac3_copied_rate": sound_film(wave_format(0x2000, 2, 48000, 73_728_000, 1, 0),
                                      ac3_frame(2, False, size_code=28)),
        "ac3_bad_rate_code": sound_film(wave_format(0x2000, 2, 48000, 73_728_000, 1, 0),
                                        ac3_frame(2, False, rate_code=3)),
        "ac3_bad_size_code": sound_film(wave_format(0x92, 2, 48000, 73_728_000, 1, 0),
                                        ac3_frame(7, True, size_code=40)),
        "eac3": sound_film(wave_format(0x2000, 2, 48000, 12345, 1, 0), ac3_frame(2, False,
                                                                                  bsid=16)),
        "ac3_no_frame_mono": sound_film(wave_format(0x2000, 1, 48000, 12000, 1, 0)),
        "ac3_no_frame_six": sound_film(wave_format(0x2000, 6, 48000, 12000, 1, 0), b"\x0b"),
    }
    for acmod in range(8):
        for lfe in (False, True):
            seeds[f"ac3_mode_{acmod}{'_lfe' if lfe else ''}"] = sound_film(
                wave_format(0x2000, 2, 48000, 48000, 1536, 0), ac3_frame(acmod, lfe))
    # WAVE_FORMAT_EXTENSIBLE: speakers, valid bits and sub-formats standard and not.
    extensible_formats = {
        "pcm_24_in_20_51": (1, 24, extensible(1, 20, 0x3F)),
        "float_71": (3, 32, extensible(3, 0, 0x63F)),
        "extensible_every_speaker": (1, 16, extensible(1, 16, 0x3FFFF | 0x80000000)),
        "extensible_odd_guid": (1, 16, extensible(1, 16, 0, guid=bytes(range(16)))),
        "extensible_mpeg": (2, 0, extensible(0x50, 2, 3)),
        "extensible_ac3_no_mask": (6, 0, extensible(0x2000, 0, 0)),
        "extensible_cut": (2, 16, extensible(1, 16, 3)[:8]),
    }
    for name, (channels, bits, extra) in extensible_formats.items():
        seeds[name] = sound_film(wave_format(0xFFFE, channels, 48000, 288000, 12, bits, extra),
                                 mpeg_audio(1, 2, 9, rate=1) if "mpeg" in name else bytes(64))
    # A tag of each family, and tags no table knows.
    tags = [0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0008, 0x0011, 0x0022, 0x0031,
            0x0092, 0x00FF, 0x0130, 0x0161, 0x0163, 0x0270, 0x0401, 0x1100, 0x1600, 0x2001,
            0x4143, 0x566F, 0x6771, 0x706D, 0xA106, 0xF1AC, 0x1234, 0x0055]
    for tag in tags:
        seeds[f"tag_{tag:04x}"] = sound_film(wave_format(tag, 1 + tag % 3, 22050, 4000 + tag, 2,
                                                         8 * (1 + tag % 3)), bytes(32),
                                             path=b"sound test.divx")
    seeds["pcm_wave_format_only"] = sound_film(chunk(b"strf", struct.pack("<HHIIH", 1, 1, 8000,
                                                                          8000, 1)))
    seeds["pcm_cut_format"] = sound_film(chunk(b"strf", struct.pack("<HHI", 1, 2, 44100)),
                                         scale=1)
    return seeds


def opendml():
    """An OpenDML header with a super index, an odml list and a first video frame whose user
    data hold DivX and XviD labels, MP3 frames before it, with the answers to the reads past the
    snapshot: the header of the second RIFF part, then the index chunk that the super index's
    last entry points at."""
    indx = struct.pack("<HBBI4s3I", 4, 0, 0, 2, b"00dc", 0, 0, 0)
    indx += struct.pack("<QII", 900_000, 8000, 9000) + struct.pack("<QII", 1_490_000, 8000, 1000)
    indx += bytes(32)
    audio = audio_stream(wave_format(0x55, 2, 44100, 16000, 1152, 0), length=20_000)
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 10_000))])
    answers = b"RIFF" + struct.pack("<I", 500_000 - 8) + b"AVIX"
    answers += b"ix00" + struct.pack("<I", 8000 - 8)
    return film([video_stream(b"XVID", length=10_000, more=[chunk(b"indx", indx)]), audio],
                [chunk(b"01wb", mpeg_audio(1, 3, 9, tag=b"Xing")), chunk(b"01wb", mpeg_audio()),
                 chunk(b"00dc", mpeg4_frame(user_data(b"DivX503b1393p"),
                                            user_data(b"XviD0069")))],
                main=main_header(40000, 9000), header_more=[odml], movi_size=900_000,
                riff_size=1_000_000 - 8, file_size=1_500_000, answers=answers)


def super_index(entries, last_at, chunk_size=8000, declared=None):
    indx = struct.pack("<HBBI4s3I", 4, 0, 0, entries, b"00dc", 0, 0, 0)
    indx += struct.pack("<QII", last_at, chunk_size, 100) * max(entries, 1)
    return chunk(b"indx", indx, size=declared)


def opendml_variant(indx, answers, file_size, riff_size=1_000_000 - 8, movi_size=900_000):
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 500))])
    return film([video_stream(b"XVID", length=500, more=[indx]), audio_stream(MP3_STRF)],
                [chunk(b"00dc", asp_frame(b"XviD0070")), chunk(b"01wb", MP3_FRAME)],
                header_more=[odml], movi_size=movi_size, riff_size=riff_size,
                file_size=file_size, answers=answers)


def structure_seeds():
    movi_end = 1_000_000
    tiny_part = b"RIFF" + struct.pack("<I", 4) + b"AVIX"
    seeds = {
        "opendml": opendml(),
        # A further part cut inside its header; the index that idx1 answers instead.
        "opendml_part_cut": opendml_variant(super_index(1, 5_000_000), b"RIFF\x10\0" + b"idx1"
                                            + struct.pack("<I", 16), movi_end + 6),
        "opendml_part_too_long": opendml_variant(super_index(0, 0), b"RIFF\xff\xff\xff\x00AVIX",
                                                 movi_end + 5000),
        "opendml_junk_after": opendml_variant(super_index(1, 1_000_100), b"JUNK\0\0\0\0AVIX"
                                              + b"00ix" + struct.pack("<I", 8), movi_end + 200),
        "opendml_parts_unread": opendml_variant(super_index(9, 0, declared=40), b"",
                                                movi_end + 5000),
        "opendml_many_parts": opendml_variant(
            super_index(1, 800_000), tiny_part * 16 + b"ix01" + struct.pack("<I", 8),
            movi_end + 12 * 17 + 1, riff_size=1_000_000 - 7),
        "opendml_index_not_ix": opendml_variant(super_index(2, 600_000), b"JUNK"
                                                + struct.pack("<I", 8), movi_end),
        "opendml_index_past_end": opendml_variant(super_index(2, 999_990), b"ix00"
                                                  + struct.pack("<I", 100), movi_end),
    }

    # The idx1 after the movi list, found in one read or not at all.
    def plain(answers, file_size=None, movi_size=20_000, before_movi=(), riff_size=21_000):
        return film([video_stream(b"DX50", width=64, height=48, scale=1001, rate=30000,
                                  length=300),
                     audio_stream(wave_format(0x55, 2, 44100, 16000, 1, 0), scale=1, rate=16000,
                                  sample_size=1)],
                    [riff_list(b"LIST", b"rec ", [
                        chunk(b"00dc", mpeg4_frame(user_data(b"DivX503Build1393p"))),
                        chunk(b"01wb", mpeg_audio(1, 3, 9)), chunk(b"01wb", mpeg_audio(1, 3, 9))])],
                    main=main_header(33367, 300, 2, 64, 48), movi_size=movi_size,
                    riff_size=riff_size, before_movi=before_movi,
                    file_size=riff_size + 8 if file_size is None else file_size,
                    answers=answers, path=b"movie.avi")

    idx1 = b"idx1" + struct.pack("<I", 16)
    seeds["idx1_after_movi"] = plain(idx1)
    seeds["idx1_cut"] = plain(b"idx1" + struct.pack("<I", 5000))
    seeds["idx1_behind_junk"] = plain(b"JUNK\x08\0\0\0" * 3 + b"idx1\x10\0\0\0",
                                      riff_size=40_000)
    seeds["idx1_walk_too_long"] = plain(b"JUNK\x08\0\0\0" * 4, riff_size=40_000)
    seeds["idx1_none"] = plain(b"\0\0\0\0\0\0\0\0")
    seeds["idx1_before_movi"] = plain(b"", before_movi=[chunk(b"idx1", bytes(16))])
    seeds["truncated"] = plain(b"", file_size=15_000)
    seeds["over_2gb"] = plain(idx1, file_size=3_000_000_000, riff_size=2_999_999_992)
    return seeds


def long_header(answered=True):
    """A header list that runs past the snapshot, the sound's stream list first and the
    picture's behind room for an index, the rest of the list the answer to the first read."""
    audio = audio_stream(wave_format(0x55, 1, 48000, 0, 1152, 0), scale=1152, rate=48000,
                         length=250)
    video = riff_list(b"LIST", b"strl", [
        stream_header(b"vids", b"DX50", 1, 25, 250, 0), bitmap_format(b"DX50", 64, 48),
        chunk(b"JUNK", struct.pack("<HBBI", 4, 0, 0, 0) + bytes(12_400))])
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 250))])
    header = riff_list(b"LIST", b"hdrl", [main_header(40000, 0), audio, video, odml])
    movi = riff_list(b"LIST", b"movi", [chunk(b"01wb", mpeg_audio(1, 3, 9))])
    whole = riff_list(b"RIFF", b"AVI ", [header, movi])
    answers = whole[SNAPSHOT_SIZE:12 + len(header)] if answered else b""
    return seed(settings(len(whole), b"long.avi", answers), whole[:SNAPSHOT_SIZE])


def first_frame_past_snapshot(frame, cut=False, rec=False, answered=True):
    """Sound first and so much of it that the first video frame starts past the snapshot: the
    reads walk the movi list's chunk headers to it, then read the frame."""
    sound = [chunk(b"01wb", mpeg_audio(1, 3, 14)) for _ in range(12)]
    whole_movi = riff_list(b"LIST", b"movi", sound, size=200_000)
    header = riff_list(b"LIST", b"hdrl", [
        main_header(40000, 250), video_stream(b"XVID", width=720, height=576),
        audio_stream(wave_format(0x55, 2, 44100, 40000, 1, 0))])
    before = riff_list(b"RIFF", b"AVI ", [header, whole_movi], size=300_000)
    # The reads in the order they come: the top level past the movi list, where idx1 is found;
    # then the movi list's chunk headers that do not lie whole in the snapshot (12 bytes each,
    # a list's type with the header), the frame's among them, and the frame.
    answers = b"idx1" + struct.pack("<I", 16)
    at = 12 + len(header) + 12
    for item in sound:
        if at + 12 > SNAPSHOT_SIZE:
            answers += item[:12]
        at += len(item)
    if rec:
        answers += b"LIST" + struct.pack("<I", 4 + 8 + len(frame)) + b"rec "
    answers += b"00dc" + struct.pack("<I", len(frame) + (100 if cut else 0)) + b"XVID"
    answers += frame
    if not answered:
        answers = answers[:8]
    if len(before) < SNAPSHOT_SIZE:
        raise ValueError("the sound must fill the snapshot")
    return seed(settings(300_008, b"late.avi", answers), before[:SNAPSHOT_SIZE])


def no_movi():
    """No movi list: a JUNK chunk runs to the RIFF's end."""
    header = riff_list(b"LIST", b"hdrl", [main_header(40000, 250, 1), video_stream(b"XVID")])
    junk_size = 40_000
    whole = riff_list(b"RIFF", b"AVI ", [header, chunk(b"JUNK", bytes(16), size=junk_size)],
                      size=4 + len(header) + 8 + junk_size)
    return seed(settings(60_000, b"film.avi", b""), whole)


def layout_seeds():
    xsub = riff_list(b"LIST", b"strl", [stream_header(b"vids", b"DXSB", 1, 25, 10, 0),
                                        bitmap_format(b"DXSB")])
    text = riff_list(b"LIST", b"strl", [stream_header(b"txts", b"\0\0\0\0", 1, 25, 10, 0)])
    vprp = chunk(b"vprp", struct.pack("<9I", 0, 0, 25, 720, 576, 16 << 16 | 9, 720, 576, 2))
    vprp_progressive = chunk(b"vprp", struct.pack("<9I", 0, 0, 25, 720, 576, 4 << 16 | 3, 720,
                                                  576, 1) + bytes(20))
    info = riff_list(b"LIST", b"INFO", [chunk(b"INAM", b"film\0"),
                                        chunk(b"ISFT", b"Lavf59.27.100\0")])
    odml = riff_list(b"LIST", b"odml", [chunk(b"dmlh", struct.pack("<I", 900))])

    def junk(text):
        return chunk(b"JUNK", text)

    seeds = {
        "audio_first": film([audio_stream(MP3_STRF), video_stream(b"DIVX", width=64, height=48)],
                            [chunk(b"00wb", MP3_FRAME), chunk(b"01dc", asp_frame(b"DivX503"))]),
        "audio_only_mp3": film([audio_stream(MP3_STRF, length=3000)], [chunk(b"00wb", MP3_FRAME)],
                               main=main_header(0, 0, 1, 0, 0), path=b"music"),
        "audio_only_pcm": film([audio_stream(wave_format(1, 1, 8000, 16000, 2, 16), scale=1,
                                             rate=8000, length=160_000, sample_size=2)],
                               [chunk(b"00wb", bytes(200))], main=main_header(0, 0, 1, 0, 0)),
        "no_streams": film([], [], main=main_header(0, 0, 0, 0, 0)),
        "subtitles": film([video_stream(b"XVID"), xsub, text, audio_stream(MP3_STRF)],
                          [chunk(b"00dc", asp_frame()), chunk(b"03wb", MP3_FRAME)]),
        "xsub_first": film([xsub, video_stream(b"DX50")], [chunk(b"01dc", asp_frame())]),
        "vprp_interlaced": film([video_stream(b"MJPG", width=720, height=288, more=[vprp])],
                                [chunk(b"00dc", b"\xff\xd8" + bytes(60))],
                                main=main_header(40000, 250, 1)),
        "vprp_progressive": film([video_stream(b"DX50", width=720, height=576,
                                               more=[vprp_progressive]),
                                  audio_stream(AC3_STRF)],
                                 [chunk(b"00dc", bytes(20)), chunk(b"01wb", ac3_frame(7, True))]),
        "info_and_odml": film([video_stream(b"XVID")], [chunk(b"00dc", asp_frame())],
                              before_movi=[info, odml, riff_list(b"LIST", b"hdrl", [odml])],
                              main=main_header(40000, 250, 1)),
        "converter_texts": film([video_stream(b"XVID")], [chunk(b"00db", asp_frame())],
                                before_movi=[junk(bytes(8192)), junk(b"odml reserved"),
                                             junk(b"\x04\0\0\0"), junk(bytes(16)),
                                             junk(b"MEncoder 2:1.4-dev\xa9\x80\x81\x99\0")],
                                main=main_header(40000, 250, 1)),
        "top_down_rgb": film([video_stream(b"\0\0\0\0", b"\0\0\0\0", width=64, height=-48)],
                             [chunk(b"00db", bytes(100))], main=main_header(40000, 250, 1)),
        "rle": film([video_stream(b"mrle", b"\1\0\0\0")], [], main=main_header(40000, 250, 1)),
        "bitfields": film([video_stream(b"\0\0\0\0", b"\3\0\0\0")], [],
                          main=main_header(40000, 250, 1)),
        "unknown_codes": film([video_stream(b"ABCD", b"EFGH")], [],
                              main=main_header(66733, 250, 1)),
        # A format without a size: the main header's stands in.
        "sizeless_format": film([video_stream(b"MJPG", width=0, height=0)], [],
                                main=main_header(40000, 250, 1, 640, 480)),
        "handler_names_format": film([video_stream(b"XVID", b"\x9f\x01\0\0")], [],
                                     main=main_header(40000, 250, 1)),
        "short_stream_headers": film([riff_list(b"LIST", b"strl", [chunk(b"strh", b"vids"),
                                                                   chunk(b"strf", b"\0" * 10)])],
                                     [], main=main_header(40000, 0, 1, 64, 48)),
        "short_stream_header_odd_code": film(
            [riff_list(b"LIST", b"strl", [chunk(b"strh", b"vids"), bitmap_format(b"Q\x01Q\x02")])],
            [], main=main_header(40000, 0, 1, 64, 48)),
        # OpenDML, and neither a stream header the walk takes nor "vids" where the fixed
        # places look for it; the header list ends in bytes that are no chunk, so that the
        # streams are not known to be none.
        "opendml_without_vids": film([], [], main=main_header(40000, 250, 1, 64, 48),
                                     header_more=[odml, b"\1\2\3\4" + bytes(8)]),
        "no_movi": no_movi(),
        "main_header_size_only": film([], [], main=main_header(40000, 250, 3, 640, 480)),
        "long_header": long_header(),
        "long_header_unanswered": long_header(answered=False),
        "first_frame_late": first_frame_past_snapshot(asp_frame(b"XviD0070", verid=2)),
        "first_frame_late_in_rec": first_frame_past_snapshot(asp_frame(b"DivX503b1393p"),
                                                             rec=True),
        "first_frame_late_cut": first_frame_past_snapshot(asp_frame(b"DivX503b13"), cut=True),
        "first_frame_late_empty": first_frame_past_snapshot(b""),
        "first_frame_late_unanswered": first_frame_past_snapshot(b"", answered=False),
    }
    # Headers that leave things out: an odml list without dmlh, a stream list without strh, a
    # picture without format, a sound whose format holds no tag, a super index of the sound's
    # alone and one too short to say how many entries it has.
    indx = chunk(b"indx", struct.pack("<HBB", 4, 0, 0))
    seeds["headers_left_out"] = film(
        [video_stream(b"XVID"),
         riff_list(b"LIST", b"strl", [stream_header(b"vids", b"DX50", 1, 25, 250, 0)]),
         riff_list(b"LIST", b"strl", [chunk(b"strf", bytes(40))]),
         audio_stream(chunk(b"strf", b"\x55"), more=[indx])],
        [chunk(b"00dc", asp_frame()), chunk(b"03wb", MP3_FRAME)],
        header_more=[riff_list(b"LIST", b"odml", [chunk(b"dmlx", bytes(4))])])
    seeds["sound_index_only"] = film(
        [riff_list(b"LIST", b"strl", [stream_header(b"vids", b"DX50", 0, 0, 500, 0)]),
         audio_stream(MP3_STRF, more=[super_index(1, 10_000_000)])], [chunk(b"01wb", MP3_FRAME)],
        main=main_header(40000, 100), header_more=[odml])
    # No frame rate in the main header; OpenDML with a stream header too short for the walk,
    # whose "vids" the fixed places find.
    seeds["no_frame_rate"] = film([video_stream(b"XVID")], [chunk(b"00dc", asp_frame())],
                                  main=main_header(0, 250, 1))
    seeds["opendml_short_stream_header"] = film(
        [riff_list(b"LIST", b"strl", [chunk(b"strh", b"vidsXVID" + struct.pack("<5I", 0, 0, 1,
                                                                              25, 0)),
                                      bitmap_format(b"XVID")])],
        [chunk(b"00dc", asp_frame())], main=main_header(40000, 250, 1), header_more=[odml])
    # A super index whose last entry lies past the snapshot.
    seeds["indx_entry_past_snapshot"] = film(
        [video_stream(b"XVID", more=[chunk(b"indx", struct.pack("<HBBI4s3I", 4, 0, 0, 1000,
                                                                 b"00dc", 0, 0, 0) + bytes(16),
                                           size=24 + 16_000)])],
        [chunk(b"00dc", asp_frame())], main=main_header(40000, 250, 1))
    # A chunk before the header list.
    seeds["junk_before_header"] = seed(settings(60_000, b"film.avi", b""), riff_list(
        b"RIFF", b"AVI ", [chunk(b"JUNK", bytes(100)), riff_list(b"LIST", b"hdrl", [
            main_header(40000, 250, 1), video_stream(b"XVID")]),
                           riff_list(b"LIST", b"movi", [chunk(b"00dc", asp_frame())])]))
    # A first frame that the snapshot cuts before its headers were read.
    frame = asp_frame(b"XviD0070", verid=2, qpel=True)
    fill = chunk(b"JUNK", bytes(SNAPSHOT_SIZE - 700))
    seeds["first_frame_cut_by_snapshot"] = film(
        [video_stream(b"XVID")], [fill, chunk(b"00dc", bytes(600) + frame)],
        main=main_header(40000, 250, 1), file_size=200_000, answers=bytes(600) + frame)
    # A label that the snapshot's end cuts: only what follows the snapshot could finish it.
    label = vos(0xF5) + user_data(b"DivX503b1393p" + b"x" * 200)
    fill = chunk(b"JUNK", bytes(SNAPSHOT_SIZE - 300))
    seeds["label_cut_by_snapshot"] = film(
        [video_stream(b"XVID")], [fill, chunk(b"00dc", label + vop())],
        main=main_header(40000, 250, 1), file_size=200_000, answers=label + vop())
    return seeds


def playback_seeds():
    """Files that meet each DivX profile, and those that meet none."""
    def divx(width, height, rate, frame, sound=MP3_STRF, sound_frame=MP3_FRAME, file_size=None,
             handler=b"DX50"):
        streams = [video_stream(handler, width=width, height=height, rate=rate, length=rate * 60),
                   audio_stream(sound)]
        return film(streams, [chunk(b"00dc", frame), chunk(b"01wb", sound_frame)],
                    main=main_header(1_000_000 // rate, rate * 60, 2, width, height),
                    file_size=file_size or 60 * 50_000)

    def simple(width, height):
        return asp_frame(object_type=1, width=width, height=height)

    def asp(width, height, **fields):
        return asp_frame(verid=2, control=0, width=width, height=height, **fields)

    return {
        "profile_handheld": divx(176, 144, 15, simple(176, 144), file_size=500_000),
        "profile_portable": divx(352, 288, 25, asp(352, 288)),
        "profile_home_theater": divx(720, 576, 25, asp(720, 576, interlaced=True), AC3_STRF,
                                     ac3_frame(7, True), file_size=60 * 400_000),
        "profile_hd": divx(1280, 720, 25, asp(1280, 720), wave_format(
            0xFFFE, 8, 48000, 56000, 1, 16, extensible(0x2000, 16, 0x6FF)), bytes(16),
            file_size=60 * 800_000),
        "profile_none_size": divx(1920, 1080, 25, asp(1920, 1080)),
        "profile_none_aac": divx(352, 288, 25, asp(352, 288), wave_format(0xFF, 2, 48000, 16000,
                                                                          1, 16)),
        "profile_none_tools": divx(352, 288, 25, asp(352, 288, quant_type=True)),
        "profile_none_rate": divx(176, 144, 15, simple(176, 144), file_size=2_000_000_000),
        "profile_div3": divx(352, 288, 25, bytes(40), handler=b"DIV3"),
        "profile_unread": divx(352, 288, 25, bytes(40)),
        "profile_vorbis": divx(640, 480, 30, asp(640, 480), wave_format(0x566F, 2, 48000, 1,
                                                                            1, 16)),
        "profile_wma": divx(640, 480, 30, asp(640, 480), wave_format(0x0161, 2, 48000, 1, 1, 16)),
    }


def refusal_seeds():
    whole = mpeg4_film(asp_frame())
    snapshot = whole[2 + struct.unpack_from("<H", whole)[0]:]
    seeds = {"too_small": seed(settings(4000, b"small.avi", b""), snapshot),
             "not_avi": seed(settings(50_000, b"sound.wav", b""), b"RIFF\0\1\0\0WAVEfmt "),
             "avix_first": seed(settings(50_000, b"part.avi", b""), b"RIFF\0\1\0\0AVIX")}
    # Sizes below 0: a file that could not be opened, for each reason.
    for reason in range(6):
        seeds[f"unopened_{reason}"] = seed(settings(-1 - reason, b"dir/\xff\xfe name.avi", b""),
                                           b"")
    return seeds


def crafted_seeds():
    seeds = {}
    for group in (video_seeds, sound_seeds, structure_seeds, layout_seeds, playback_seeds,
                  refusal_seeds):
        seeds.update(group())
    return seeds


# ---- Seeds from the files that ffmpeg and mencoder write ------------------------------------

FFMPEG = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]
PICTURE = ["-f", "lavfi", "-i", "testsrc=size=64x48:rate=25"]
TONE = ["-f", "lavfi", "-i", "sine=f=440:sample_rate=44100"]
TONE_48K = ["-f", "lavfi", "-i", "sine=f=440:sample_rate=48000"]
# A tone, then noise: an encoder at a variable rate gives the two parts frames of different sizes.
TONE_AND_NOISE = ["-f", "lavfi", "-i",
                  "aevalsrc=if(lt(t\\,0.2)\\,0.2*sin(2*PI*440*t)\\,0.4*(random(0)-0.5)):s=44100"]
SHORT = ["-t", "0.4"]
MPEG4 = ["-c:v", "mpeg4", "-vtag", "XVID"]
# 4:2:0 unless a file asks otherwise: testsrc draws in RGB, which x264 would keep as 4:4:4.
X264 = ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"]


def ffmpeg_files():
    """What ffmpeg writes: each kind of video and sound the probe reads, and the layouts."""
    files = {
        # MPEG-4 Visual: quarter pixels, GMC, interlace, the MPEG quantiser and its matrices.
        "mpeg4_qpel": [*PICTURE, *TONE, *SHORT, *MPEG4, "-flags", "+qpel", "-bf", "1",
                       "-c:a", "libmp3lame", "-b:a", "128k"],
        "xvid_gmc_qpel": [*PICTURE, *SHORT, "-c:v", "libxvid", "-vtag", "XVID", "-flags",
                          "+qpel", "-gmc", "1", "-mpeg_quant", "1", "-bf", "2"],
        "mpeg4_interlaced": [*PICTURE, *SHORT, *MPEG4, "-flags", "+ildct+ilme", "-top", "1"],
        "mpeg4_matrices": [*PICTURE, *SHORT, *MPEG4, "-mpeg_quant", "1",
                           "-intra_matrix", ",".join(str(8 + i % 40) for i in range(64)),
                           "-inter_matrix", ",".join(str(16 + i % 20) for i in range(64))],
        "mpeg4_wide_dx50": [*PICTURE, *TONE, *SHORT, "-c:v", "mpeg4", "-vtag", "DX50",
                            "-aspect", "16:9", "-bf", "2", "-c:a", "libmp3lame", "-q:a", "4"],
        "libxvid_aac": [*PICTURE, *TONE, *SHORT, "-c:v", "libxvid", "-c:a", "aac"],
        # H.264: the VUI's aspect, scaling lists, each kind of picture order count that x264
        # writes, cropping, interlace and the High profiles' chroma formats.
        "x264_wide_bframes": [*PICTURE, *SHORT, *X264, "-bf", "2", "-aspect", "16:9"],
        "x264_baseline": [*PICTURE, *SHORT, *X264, "-profile:v", "baseline", "-bf", "0"],
        "x264_scaling_lists": [*PICTURE, *SHORT, *X264, "-profile:v", "high",
                               "-x264-params", "cqm=jvt"],
        "x264_cropped": ["-f", "lavfi", "-i", "testsrc=size=70x50:rate=25", *SHORT, *X264],
        "x264_interlaced": [*PICTURE, *SHORT, *X264, "-flags", "+ildct"],
        "x264_444": [*PICTURE, *SHORT, *X264, "-pix_fmt", "yuv444p"],
        "x264_422_10": [*PICTURE, *SHORT, *X264, "-pix_fmt", "yuv422p10le"],
        "x264_aac": [*PICTURE, *TONE, *SHORT, *X264, "-c:a", "aac"],
        # MPEG audio of each version and layer ffmpeg writes, at constant and variable rates.
        "mp3_cbr": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "libmp3lame", "-b:a", "128k"],
        "mp3_vbr_preloaded": [*PICTURE, *TONE_AND_NOISE, *SHORT, *MPEG4, "-c:a", "libmp3lame",
                              "-q:a", "4", "-audio_preload", "300000"],
        "mp3_mpeg2_mono": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "libmp3lame", "-ar",
                           "22050", "-ac", "1"],
        "mp3_mpeg25": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "libmp3lame", "-ar", "11025"],
        "mp2": [*PICTURE, *TONE_48K, *SHORT, *MPEG4, "-c:a", "mp2", "-b:a", "192k"],
        "mp2_mono_32k": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "mp2", "-ar", "32000",
                         "-ac", "1"],
        "dts": [*PICTURE, *TONE_48K, *SHORT, *MPEG4, "-c:a", "dca", "-strict", "-2"],
        "aac_51": [*PICTURE, *TONE_48K, *SHORT, *MPEG4, "-c:a", "aac", "-af",
                   "aformat=channel_layouts=5.1"],
        # WAVE formats, extensible and not, and a tag of each family ffmpeg writes to AVI.
        "pcm_s16": [*PICTURE, *TONE, *SHORT, "-c:v", "mjpeg", "-c:a", "pcm_s16le"],
        "pcm_u8_mono": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_u8", "-ac", "1"],
        "pcm_s24_extensible": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_s24le"],
        "pcm_51_extensible": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_s16le", "-af",
                              "aformat=channel_layouts=5.1"],
        "pcm_float": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_f32le"],
        "alaw": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_alaw", "-ar", "8000"],
        "mulaw": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "pcm_mulaw", "-ar", "8000"],
        "adpcm_ms": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "adpcm_ms"],
        "adpcm_ima": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "adpcm_ima_wav"],
        "adpcm_yamaha": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "adpcm_yamaha"],
        "g726": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "g726", "-ar", "8000", "-ac", "1"],
        "gsm_ms": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "libgsm_ms", "-ar", "8000",
                   "-ac", "1"],
        "wmav1": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "wmav1"],
        "wmav2": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "wmav2"],
        "vorbis": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "libvorbis"],
        "flac": [*PICTURE, *TONE, *SHORT, *MPEG4, "-c:a", "flac"],
        # Other pictures: MS-MPEG4, Motion JPEG, lossless and raw ones.
        "msmpeg4_div3": [*PICTURE, *TONE, *SHORT, "-c:v", "msmpeg4", "-vtag", "DIV3",
                         "-c:a", "libmp3lame"],
        "msmpeg4v2": [*PICTURE, *SHORT, "-c:v", "msmpeg4v2"],
        "huffyuv": [*PICTURE, *SHORT, "-c:v", "huffyuv"],
        "ffv1": [*PICTURE, *SHORT, "-c:v", "ffv1"],
        "rgb24": [*PICTURE, *SHORT, "-c:v", "rawvideo", "-pix_fmt", "bgr24"],
        "yuy2": [*PICTURE, *SHORT, "-c:v", "rawvideo", "-pix_fmt", "yuyv422"],
        "h263": ["-f", "lavfi", "-i", "testsrc=size=128x96:rate=25", *SHORT, "-c:v", "h263"],
        # Layouts: the sound's stream list first, sound alone, several sound streams, and
        # headers longer than the snapshot.
        "audio_first": [*PICTURE, *TONE, *SHORT, "-map", "1:a", "-map", "0:v", *MPEG4,
                        "-c:a", "libmp3lame", "-ac", "1", "-ar", "48000"],
        "audio_only_mp3": [*TONE, "-t", "1", "-c:a", "libmp3lame", "-b:a", "64k"],
        "audio_only_pcm": [*TONE, "-t", "0.3", "-c:a", "pcm_s16le", "-ac", "1"],
        "three_sounds": [*PICTURE, *TONE_48K, *SHORT, "-map", "0:v", "-map", "1:a", "-map", "1:a",
                         "-map", "1:a", *MPEG4, "-c:a:0", "libmp3lame", "-c:a:1", "ac3",
                         "-c:a:2", "pcm_s16le"],
        "long_header_ac3": [*PICTURE, *TONE_48K, *SHORT, *MPEG4, "-c:a", "ac3",
                            "-reserve_index_space", "20000"],
        "first_frame_late": ["-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", *TONE,
                             "-t", "0.3", "-c:v", "rawvideo", "-pix_fmt", "yuv420p",
                             "-c:a", "libmp3lame", "-audio_preload", "2000000"],
    }
    for layout in ("mono", "stereo", "2.1", "3.0", "3.0(back)", "3.1", "4.0", "quad", "4.1",
                   "5.0", "5.1"):
        files["ac3_" + layout.replace("(", "_").rstrip(")")] = [
            *PICTURE, *TONE_48K, *SHORT, *MPEG4, "-c:a", "ac3", "-af",
            f"aformat=channel_layouts={layout}"]
    return files


def make_real_files(work, made):
    """Writes the files into `work`, adding each path made to `made` under its name; a program
    that is missing or fails leaves its files out."""
    def run(command, name=None):
        try:
            subprocess.run(command, check=True, capture_output=True, stdin=subprocess.DEVNULL,
                           timeout=120)
        except (OSError, subprocess.SubprocessError):
            return False
        if name is not None:
            made[name] = command[-1] if command[0] == "ffmpeg" else command[command.index("-o")
                                                                             + 1]
        return True

    if shutil.which("ffmpeg") is None:
        return
    for name, args in ffmpeg_files().items():
        run([*FFMPEG, *args, os.path.join(work, name + ".avi")], name)
    # A file to the end of its sound, then cut short; and one ffmpeg writes to a pipe, whose
    # header it never fills in.
    if "mp3_cbr" in made:
        with open(made["mp3_cbr"], "rb") as whole:
            data = whole.read()
        made["cut_short"] = os.path.join(work, "cut_short.avi")
        with open(made["cut_short"], "wb") as cut:
            cut.write(data[:len(data) * 2 // 3])
    piped = os.path.join(work, "piped.avi")
    with open(piped, "wb") as out:
        try:
            subprocess.run([*FFMPEG, *PICTURE, *SHORT, *MPEG4, "-f", "avi", "pipe:1"], stdout=out,
                           stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True,
                           timeout=120)
            made["piped"] = piped
        except (OSError, subprocess.SubprocessError):
            pass

    # mencoder encodes from files: raw pictures, and sound files whose first frame is a Xing or
    # Info header, which its copy keeps (ffmpeg's leaves it out), and raw AC-3, whose copy
    # stores a rate no AC-3 frame has.
    if shutil.which("mencoder") is None:
        return
    source = os.path.join(work, "source.avi")
    sounds = {"xing.mp3": ["-c:a", "libmp3lame", "-q:a", "2"],
              "info.mp3": ["-c:a", "libmp3lame", "-b:a", "160k"],
              "sound.ac3": ["-c:a", "ac3", "-b:a", "384k", "-ar", "48000"]}
    if not run([*FFMPEG, "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", *TONE, "-t", "3",
                "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", source]):
        return
    for sound, args in sounds.items():
        run([*FFMPEG, *TONE_AND_NOISE, "-t", "2", *args, os.path.join(work, sound)])
    mencoder = ["mencoder", source, "-really-quiet"]
    xvid = ["-ovc", "xvid", "-xvidencopts"]
    encodes = {
        "mencoder_xvid_packed": [*xvid, "bitrate=300:max_bframes=1:packed", "-nosound"],
        "mencoder_xvid_qpel_gmc": [*xvid, "bitrate=300:qpel:gmc:quant_type=mpeg:interlacing",
                                   "-nosound"],
        "mencoder_lavc_dx50_vbr": ["-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=300",
                                   "-ffourcc", "DX50", "-oac", "mp3lame", "-lameopts", "vbr=2:q=4"],
        "mencoder_sound_ahead": ["-audio-preload", "2", *xvid, "bitrate=24", "-oac", "mp3lame",
                                 "-lameopts", "cbr:br=48"],
        "mencoder_x264": ["-ovc", "x264", "-x264encopts", "bitrate=200:bframes=2", "-nosound"],
        "mencoder_twolame": ["-ovc", "copy", "-oac", "twolame"],
    }
    for sound in sounds:
        encodes["mencoder_copy_" + sound.replace(".", "_")] = [
            "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4", "-oac", "copy", "-audiofile",
            os.path.join(work, sound)]
    for name, args in encodes.items():
        run([*mencoder, *args, "-o", os.path.join(work, name + ".avi")], name)


def real_seeds(input_writer):
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        made = {}
        make_real_files(work, made)
        for name, path in made.items():
            try:
                written = subprocess.run([input_writer, path, name + ".avi"], check=True,
                                         capture_output=True, timeout=60)
            except (OSError, subprocess.SubprocessError):
                continue
            seeds["real_" + name] = written.stdout
    return seeds


def main():
    if len(sys.argv) not in (2, 4) or (len(sys.argv) == 4 and sys.argv[2] != "--input-writer"):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seeds = crafted_seeds()
    if len(sys.argv) == 4:
        seeds.update(real_seeds(sys.argv[3]))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
