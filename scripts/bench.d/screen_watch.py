"""What a private Xvfb screen shows, read from the frame buffer file Xvfb keeps with `-fbdir`
(an XWD image it updates in place): used to time the first frame in which a program's window
shows something other than flat colour, without asking the X server for images."""
import mmap
import os
import struct
import tempfile

from vexan_e2e import start_xvfb


class Screen:
    """Xvfb with its frame buffer in a file; `colours()` counts the distinct colours shown."""

    def __init__(self):
        self._folder = tempfile.mkdtemp(prefix="vexan-fb-")
        self.xvfb, self.display = start_xvfb(("-fbdir", self._folder))
        with open(os.path.join(self._folder, "Xvfb_screen0"), "rb") as frame:
            self._map = mmap.mmap(frame.fileno(), 0, access=mmap.ACCESS_READ)
        # XWD header: big-endian 32-bit fields; the pixels follow the header and the colour map.
        fields = struct.unpack_from(">25I", self._map, 0)
        header_size, bits_per_pixel, bytes_per_line, colours_in_map = (
            fields[0], fields[11], fields[12], fields[19])
        height = fields[5]
        if bits_per_pixel != 32:
            raise RuntimeError("screen_watch reads 32-bit pixels only")
        self._start = header_size + 12 * colours_in_map
        self._length = bytes_per_line * height

    def colours(self, stride=7):
        """Distinct pixel values among every `stride`-th pixel. An empty screen or a window that
        is only its background has a handful; text or pictures bring dozens."""
        pixels = memoryview(self._map)[self._start:self._start + self._length].cast("I")
        try:
            return len(set(pixels[::stride]))
        finally:
            pixels.release()

    def close(self, kill):
        self._map.close()
        kill(self.xvfb)
        for name in os.listdir(self._folder):
            os.unlink(os.path.join(self._folder, name))
        os.rmdir(self._folder)
