"""The Ardour stage retries an export only for junk of Ardour's own making: these cases are
what Ardour 7.3 was seen to write, and what a plug-in blowing up writes instead."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ardour_junk import JunkOutsidePattern, export_junk, spoiled_copy  # noqa: E402

FRAMES = 48000 * 2
THON = 1.8515e28  # the bytes "thon" read as a little-endian float


def export():
    """A clean stereo export, interleaved: a decaying tone peaking at 0.6."""
    out = []
    for f in range(FRAMES):
        x = 0.6 * math.exp(-f / 30000.0) * math.sin(2.0 * math.pi * 440.0 * f / 48000.0)
        out += [x, -0.5 * x]
    return out


def spoil(samples, value=None, offset=None, frames_after=False, channel=1, first=2048, step=2048):
    out = list(samples)
    for f in range(first, FRAMES, step):
        for g in ((f, f + 1) if frames_after else (f,)):
            i = 2 * g + channel
            out[i] = value if value is not None else out[i] + offset
    return out


def wander(samples, start, slope):
    """Ardour's places, but each spoiled by more than the one before."""
    out = list(samples)
    for k, f in enumerate(range(2048, FRAMES, 2048)):
        out[2 * f + 1] += start + slope * (k + 1)
    return out


class ExportJunk(unittest.TestCase):
    def test_a_clean_export_has_none(self):
        self.assertIsNone(export_junk(export()))

    def test_ardours_patterns_are_junk_to_retry(self):
        for name, spoiled in (
                ("a constant value", spoil(export(), value=THON)),
                ("a constant offset", spoil(export(), offset=-3.2e5)),
                ("an offset near the limit", spoil(export(), offset=100.5)),
                ("the frame after each too", spoil(export(), value=THON, frames_after=True)),
                ("one value at the multiples, another after them",
                 spoil(spoil(export(), value=THON), value=-7.0e9, first=2049))):
            with self.subTest(name):
                self.assertRegex(export_junk(spoiled), r"every 2048 frames")

    def test_anything_else_fails_at_once_naming_frame_and_channel(self):
        blow_up = export()
        for f in range(30000, 30400):
            blow_up[2 * f] = blow_up[2 * f + 1] = 1e3 * (f - 29999)
        not_a_number = export()
        not_a_number[2 * 4096 + 1] = float("nan")
        for name, spoiled, where in (
                ("the first channel", spoil(export(), value=THON, channel=0), "frame 2048, channel 1"),
                ("frame 0", spoil(export(), value=THON, first=0), "frame 0, channel 2"),
                ("off the period", spoil(export(), value=THON, first=3000), "frame 3000, channel 2"),
                ("a plug-in blowing up", blow_up, "frame 30000, channel 1"),
                ("not a number", not_a_number, "frame 4096, channel 2"),
                ("values that wander", wander(export(), 500.0, 1.0), "frame 2048, channel 2")):
            with self.subTest(name):
                with self.assertRaises(JunkOutsidePattern) as raised:
                    export_junk(spoiled)
                self.assertIn(where, str(raised.exception))


class SpoiledCopy(unittest.TestCase):
    def test_ardours_patterns_part_a_copy_from_the_others(self):
        clean = export()
        for name, spoiled in (("a constant value", spoil(clean, value=0.25)),
                              ("a constant offset", spoil(clean, offset=1e-3)),
                              ("the frame after each too", spoil(clean, offset=7.5, frames_after=True))):
            with self.subTest(name):
                self.assertTrue(spoiled_copy(spoiled, clean))
                self.assertTrue(spoiled_copy(clean, spoiled))

    def test_other_differences_are_not_ardours(self):
        clean = export()
        late = list(clean)
        for i in range(2 * 50000, len(late)):
            late[i] *= 1.001
        for name, other in (("a tail that differs", late),
                            ("the first channel", spoil(clean, value=0.25, channel=0)),
                            ("a few periods only", spoil(clean, value=0.25, first=2048 * 40)),
                            ("wandering values", wander(clean, 0.0, 1e-6)),
                            ("another length", clean[:-2])):
            with self.subTest(name):
                self.assertFalse(spoiled_copy(other, clean))


if __name__ == "__main__":
    unittest.main()
