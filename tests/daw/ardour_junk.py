"""What Ardour 7.3's export writes into a file of its own accord, told apart from what a
plug-in could have given.

Exported with no plug-in on the track, with Ardour's own reverb and with ours, Ardour
now and then spoils samples of the file itself: always in the second channel, at frames
that are multiples of 2048 (never frame 0; once, the frame after each as well), holding
one constant value (the bytes "thon" read as a float, 1.85e28) or the true sample plus
one constant offset, through the whole file. A plug-in that blows up does it in both
channels, over a run of frames, with values that wander: nothing of it fits here.

Samples are interleaved stereo, as read_float_wav gives them.
"""
import math

PERIOD = 2048  # frames between two spoiled samples
CHANNEL = 1    # the second channel
LIMIT = 100.0  # no output of ours comes near: the stage's inputs peak at 0.6
FLOAT_EPSILON = 2.0 ** -23


def _place(index):
    return f"frame {index // 2}, channel {index % 2 + 1}"


def _misplaced(index):
    """True when Ardour's export never spoils the sample at this interleaved index."""
    frame, channel = divmod(index, 2)
    return channel != CHANNEL or frame < PERIOD or frame % PERIOD not in (0, 1)


def _one_constant(values, spread):
    """True when the values are one number, give or take `spread` and a few steps of a
    single-precision float of their size (an offset added in the file's own precision)."""
    low, high = min(values), max(values)
    return high - low <= spread + 4.0 * FLOAT_EPSILON * max(abs(low), abs(high))


def _groups(indices):
    """The indices by their frame's place in the period (the multiple itself, or the frame
    after it): each place holds a constant of its own."""
    groups = {}
    for i in indices:
        groups.setdefault((i // 2) % PERIOD, []).append(i)
    return groups.values()


def misfit(indices):
    """The first of the interleaved indices that Ardour's export never spoils, as the
    place it names, or None when all of them are where Ardour spoils files."""
    bad = next((i for i in indices if _misplaced(i)), None)
    return None if bad is None else _place(bad)


def export_junk(samples):
    """Looks for samples no plug-in output could be (not finite, or beyond +-100).

    Returns None for a clean export; a description when every such sample is Ardour's
    own junk (the export may be made again); raises JunkOutsidePattern naming the frame
    and the channel of the first sample that is not, which is a fault to fail on."""
    bad = [i for i, x in enumerate(samples) if not math.isfinite(x) or abs(x) > LIMIT]
    if not bad:
        return None
    nonfinite = next((i for i in bad if not math.isfinite(samples[i])), None)
    if nonfinite is not None:
        raise JunkOutsidePattern(f"{_place(nonfinite)} is {samples[nonfinite]}")
    place = misfit(bad)
    if place is not None:
        first = next(i for i in bad if _misplaced(i))
        raise JunkOutsidePattern(f"{place} is {samples[first]:g}, where Ardour's export never spoils a sample")
    # A constant offset rides on the true samples, which stay within the file's peak.
    bad_set = set(bad)
    peak = max((abs(x) for i, x in enumerate(samples) if i not in bad_set), default=0.0)
    for group in _groups(bad):
        values = [samples[i] for i in group]
        if not _one_constant(values, 2.0 * peak):
            raise JunkOutsidePattern(f"{_place(group[0])} and others at its place in every {PERIOD} frames hold "
                                     f"values from {min(values):g} to {max(values):g}: neither one constant nor "
                                     f"one offset")
    return f"{len(bad)} samples from {_place(bad[0])}, every {PERIOD} frames, are {samples[bad[0]]:g}"


def spoiled_copy(a, b):
    """True when two exports of the same session differ only as Ardour's export spoils
    files: in its places, in (nearly) every period of the file, by one constant value or
    one constant offset at each place."""
    if len(a) != len(b):
        return False
    differing = [i for i in range(len(a)) if a[i] != b[i]]
    periods = len(a) // (2 * PERIOD)
    if periods < 8 or len(differing) < periods - 1 or misfit(differing) is not None:
        return False
    for group in _groups(differing):
        if not any(_one_constant(values, 0.0) for values in (
                [a[i] for i in group], [b[i] for i in group], [a[i] - b[i] for i in group])):
            return False
    return True


class JunkOutsidePattern(Exception):
    pass
