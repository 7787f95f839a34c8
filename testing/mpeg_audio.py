"""Songs' audio that every upload takes for MPEG audio, of any length a test needs, for the
Python tests; the same bytes as mpeg_audio.h makes for the C++ tests."""

# An MPEG-2 Layer III frame at 24000 Hz is 24 bytes for each 8 kbps step of its bit rate, plus
# one byte when its padding bit is set.
BYTES_PER_STEP = 24
# The 8 kbps steps of the bit-rate indexes 1 to 14 (8 to 160 kbps).
STEPS_OF_INDEX = (1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20)
SHORTEST = BYTES_PER_STEP


def fits(size):
    """Whether whole frames add up to `size` bytes: every length from 552 on, and below it 24
    and 25, 48 to 50, 72 to 75 and so on (n times 24 plus at most n)."""
    steps = size // BYTES_PER_STEP
    return steps >= 1 and size % BYTES_PER_STEP <= steps


def _frames(size):
    """(bit-rate index, padded) of each frame: mostly 160 kbps, the bit rates falling at the end
    to fill the length exactly, the first size % 24 frames padded."""
    steps_left = size // BYTES_PER_STEP
    padded = size % BYTES_PER_STEP
    frames = []
    while steps_left > 0:
        padded_after = max(0, padded - len(frames) - 1)
        index = max(i + 1 for i, steps in enumerate(STEPS_OF_INDEX)
                    if steps <= steps_left - padded_after)
        frames.append((index, len(frames) < padded))
        steps_left -= STEPS_OF_INDEX[index - 1]
    return frames


def mpeg_audio(size, seed=0):
    """MPEG audio of exactly `size` bytes: frames of one stream (MPEG-2 Layer III, 24000 Hz, joint
    stereo) of mixed bit rates, the first at the first byte, the last ending at the last. Each
    frame's audio is seeded noise without a sync byte (0xFF) in which no byte repeats the one
    before, so that a shifted or dropped byte shows and no two frames agree; `seed` (0 to 255)
    tells two songs of one length apart. A song's ID3v2 tag, when a test writes one, goes
    before it."""
    if not fits(size):
        raise ValueError(f"no MPEG audio is {size} bytes long (see fits)")
    state = ((seed + 1) * 0x9E3779B9) & 0xFFFFFFFF
    data = bytearray()
    for index, padded in _frames(size):
        length = STEPS_OF_INDEX[index - 1] * BYTES_PER_STEP + (1 if padded else 0)
        header = (0xFF, 0xF3, index << 4 | 0x04 | (0x02 if padded else 0), 0x40)
        frame = bytearray(length)
        frame[:4] = bytes(header)
        previous = header[3]
        for at in range(4, length):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            previous = (previous + 1 + (state >> 24) % 254) % 255
            frame[at] = previous
        data += frame
    return bytes(data)
