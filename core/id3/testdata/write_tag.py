#!/usr/bin/python3
"""Writes ID3v2 tags in the forms that some taggers produce, for the reader's real-file tests.

mutagen and eyeD3 render the frames; the forms that neither writes on its own (an
unsynchronised tag, plain frame sizes in a v2.4 tag) are made from their output with mutagen's
own unsynchronisation encoder.

  write_tag.py FORM FILE TITLE ARTIST ALBUM
  FORM: unsync23 | unsync24 | extended23 | extended24 | plain24 | latin1 | gbk | utf8raw
"""
import struct
import sys

import mutagen.id3 as id3
from mutagen.id3._util import unsynch


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def unsynchsafe(b):
    return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]


def split_tag(data):
    size = unsynchsafe(data[6:10])
    return data[:10], data[10:10 + size], data[10 + size:]


def frames_of(body, version):
    """(id, flags, body) of each frame up to the padding."""
    out, pos = [], 0
    while pos + 10 <= len(body) and body[pos:pos + 4] != b"\0\0\0\0":
        fid, raw_size, flags = body[pos:pos + 4], body[pos + 4:pos + 8], body[pos + 8:pos + 10]
        size = unsynchsafe(raw_size) if version == 4 else struct.unpack(">I", raw_size)[0]
        out.append((fid, flags, body[pos + 10:pos + 10 + size]))
        pos += 10 + size
    return out


def save(path, version, frames):
    tags = id3.ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version, padding=lambda info: 64)


def text_frames(title, artist, album, encoding):
    return [id3.TIT2(encoding=encoding, text=title), id3.TPE1(encoding=encoding, text=artist),
            id3.TALB(encoding=encoding, text=album)]


def rewrite(path, make_tag):
    with open(path, "rb") as f:
        data = f.read()
    header, body, audio = split_tag(data)
    with open(path, "wb") as f:
        f.write(make_tag(header, body) + audio)


def main():
    form, path, title, artist, album = sys.argv[1:6]
    if form == "unsync23":
        # UTF-16 text starts with the byte-order mark FF FE, a false sync that needs unsync.
        save(path, 3, text_frames(title, artist, album, 1))

        def tag(header, body):
            encoded = unsynch.encode(body)
            return b"ID3\x03\x00\x80" + synchsafe(len(encoded)) + encoded
        rewrite(path, tag)
    elif form == "unsync24":
        save(path, 4, text_frames(title, artist, album, 1))

        def tag(header, body):
            out = b""
            for fid, flags, frame_body in frames_of(body, 4):
                # Unsynchronised with a data length indicator, as the v2.4 frame format has it.
                stored = synchsafe(len(frame_body)) + unsynch.encode(frame_body)
                out += fid + synchsafe(len(stored)) + bytes([flags[0], flags[1] | 0x03]) + stored
            return b"ID3\x04\x00\x00" + synchsafe(len(out)) + out
        rewrite(path, tag)
    elif form in ("extended23", "extended24"):
        from eyed3.id3 import ID3_V2_3, ID3_V2_4, Tag
        tag = Tag()
        tag.title, tag.artist, tag.album = title, artist, album
        tag.header.extended = True
        tag.extended_header.crc_bit = 1  # eyeD3 then fills in the frames' CRC
        tag.save(path, version=ID3_V2_3 if form == "extended23" else ID3_V2_4)
    elif form == "plain24":
        # A 300-byte comment first (size bytes 00 00 01 2C), then the text frames, every size a
        # plain number although the header says v2.4, as some writers do.
        save(path, 3, text_frames(title, artist, album, 1))
        text = (b"a long comment in lower case letters " * 10)[:295]
        comment = b"\x00eng\x00" + text

        def tag(header, body):
            frames = [(b"COMM", b"\x00\x00", comment)] + frames_of(body, 3)
            out = b"".join(fid + struct.pack(">I", len(b)) + flags + b for fid, flags, b in frames)
            return b"ID3\x04\x00\x00" + synchsafe(len(out) + 64) + out + bytes(64)
        rewrite(path, tag)
    elif form in ("latin1", "gbk", "utf8raw"):
        # Encoding 0 holding Latin-1, the local GBK code page, or UTF-8 bytes.
        codec = {"latin1": "latin-1", "gbk": "gbk", "utf8raw": "utf-8"}[form]
        raw = [text.encode(codec).decode("latin-1") for text in (title, artist, album)]
        save(path, 3, text_frames(*raw, encoding=0))
    else:
        sys.exit("unknown form " + form)


if __name__ == "__main__":
    main()
