#!/usr/bin/env python3
"""Hosts the built plug-in in a real DAW: Debian's Ardour 7, driven headless.

    ardour_stage.py BUILD_DIR

For the VST3 bundle (twice: with the modulation still and moving) and for the LV2 bundle,
it creates a 48 kHz session with a stereo track playing a test input, inserts Emberlune,
sets every parameter away from its default, saves and exports; then reopens the saved
session twice, each time in a new process, and exports again. It checks that every
parameter comes back as it was set, that the three exports of a session are identical to
the bit, that the still VST3 session's exports equal our own JUCE-hosted VST3 host's
render of the same input with the same settings, and that the LV2 exports equal the
VST3 exports with the same settings. A fourth session plays a steady tone through the
VST3 with automation lanes on Pre-Delay (swept) and Decay (switched): its exports must
be identical too, and the moves must add no click, by the energy they add above 2 kHz
in 10 ms windows against the output's level (at most -80 dB). Two more sessions, one for
each format, run at 100 BPM with the pre-delay in time with it on a dotted eighth: the
reverb of a click must first sound exactly the note's length (21600 samples) later than
our own host's render of it with no pre-delay, on every reopen.

Ardour 7.3 itself corrupts its heap around an export, with or without a plug-in: it
now and then aborts at the end of one, and now and then spoils samples of the exported
file: in the second channel, at every 2048th frame (sometimes the frame after too), one
constant value or one constant offset through the file (ardour_junk.py). A step that
dies of a signal, or whose export holds junk in exactly that pattern, runs again from a
fresh copy of the session it started from; a sample no plug-in output could be (not
finite, or beyond +-100 where the input peaks at 0.6) anywhere else fails the stage at
once, naming its frame and channel. An export that alone differs from the session's two
others, and only in that pattern, is made again. The first session, which Ardour builds
while its engine runs, now and then hands the plug-in its state at another moment of the
export than a reopened session does: when the two reopened exports agree and the first
alone parts from them, the first session is made again from scratch. In the session
with automation lanes, Ardour now and then hands a lane's values to the plug-in at other
moments in one of the three runs, reopened or not: an export that alone parts from the
other two, and only from where the lanes start to move, is made again. Each up to three
times. A fault of ours would do the same on every run, or differ in other places, and
still fail; anything else (a Lua error, a timeout, a wrong value, a different sample)
fails at once.
"""
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ardour_junk import JunkOutsidePattern, export_junk, spoiled_copy  # noqa: E402
from wavfile import read_float_wav, write_float_wav  # noqa: E402

RATE = 48000
INPUT_SECONDS = 3.0
TAIL_SECONDS = 5.0
STEP_TIMEOUT = 300
RETRIES = 3
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"

# Every parameter away from its default. VST3 takes normalised values, LV2 plain ones;
# the pairs denote the same settings (the LV2 exports must equal the VST3 ones).
SETTINGS = [
    # name, normalised, plain
    ("Mix", 0.45, 45.0),
    ("Decay", 0.42, 3.52),
    ("Damping", 0.45, 45.0),
    ("Pre-Delay", 0.4, 32.0),
    ("Diffusion", 0.75, 75.0),
    ("Mod Depth", 0.35, 35.0),
    ("Mod Rate", 0.55, 1.13),
    ("Low Cut", 0.3, 68.0),
    ("High Cut", 0.7, 8789.0),
    ("Duck Depth", 0.3, 18.0),
    ("Duck Threshold", 0.5, -30.0),
    ("Duck Attack", 0.25, 7.2),
    ("Duck Release", 0.4, 202.0),
    ("Ducking", 1.0, 1.0),
]


def with_overrides(overrides):
    return [(name, overrides.get(name, (n, p))[0], overrides.get(name, (n, p))[1]) for name, n, p in SETTINGS]


# With the modulation still, the render does not depend on how the host blocks it, so
# it can be compared with our own host's. Ducking off is away from its default too.
STILL = with_overrides({"Mod Depth": (0.0, 0.0), "Ducking": (0.0, 0.0)})
MOVING = with_overrides({})


def normalised(value, start, end, skew):
    """A plain value as the host sees it, by the parameter's range (JUCE's skewed range)."""
    return ((value - start) / (end - start)) ** skew


# A steady tone through the wet reverb alone, nothing else moving and both cuts open, as
# the click measure wants; Pre-Delay swept from 0 to 200 ms between 1 s and 3 s, Decay
# switched from 2 s to 30 s at 3.5 s.
TONE_SECONDS = 6.0
AUTOMATED = with_overrides({"Mix": (1.0, 100.0), "Mod Depth": (0.0, 0.0), "Ducking": (0.0, 0.0),
                            "Low Cut": (0.0, 20.0), "High Cut": (1.0, 20000.0),
                            "Pre-Delay": (0.0, 0.0), "Decay": (normalised(2.0, 0.1, 30.0, 0.4), 2.0)})
DECAY_2S = normalised(2.0, 0.1, 30.0, 0.4)
LANES = [f"Pre-Delay@1.0:0.0,3.0:1.0", f"Decay@3.5:{DECAY_2S!r},3.5005:1.0"]
LANES_FROM = 1.0  # where the first lane starts to move
CLICK_LIMIT_DB = -80.0

# A session at 100 BPM with the pre-delay in time with it, on a dotted eighth: 0.45 s,
# 21600 samples. A click through the wet reverb alone; the reverb must first sound the
# note's length later than it does with no pre-delay at all.
SYNC_BPM = 100.0
SYNC_NOTE = 11  # "1/8 D", of the thirteen from "1/64" (0) to "1/4" (12)
SYNC_NOTE_SAMPLES = 21600  # 48000 * 60 / 100 * 3/4
CLICK_AT = int(0.25 * RATE)
UNSYNCED = with_overrides({"Mix": (1.0, 100.0), "Ducking": (0.0, 0.0), "Pre-Delay": (0.0, 0.0),
                           "Mod Depth": (0.0, 0.0)}) + [("Pre-Delay Sync", 0.0, 0.0)]
SYNCED = UNSYNCED[:-1] + [("Pre-Delay Sync", 1.0, 1.0), ("Pre-Delay Note", SYNC_NOTE / 12.0, float(SYNC_NOTE))]


def make_click(path, seconds):
    """One full-scale sample at CLICK_AT in silence."""
    frames = int(seconds * RATE)
    left = [0.0] * frames
    left[CLICK_AT] = 0.9
    write_float_wav(path, [left, left], RATE)


def onset(samples):
    """The first frame of an interleaved stereo export that is not silent."""
    first = next((i for i, x in enumerate(samples) if x != 0.0), None)
    return None if first is None else first // 2


class StageFailure(Exception):
    pass


def log(text):
    print(text, flush=True)


def died_of_signal(returncode):
    # Negative when Python saw the signal itself; 128 + N when a shell reported it.
    return returncode < 0 or 128 < returncode <= 128 + 64


def make_tone(path, seconds):
    """A 220 Hz tone at half scale, faded in and out over 100 ms so that it adds nothing
    above 2 kHz itself."""
    frames = int(seconds * RATE)
    fade = int(0.1 * RATE)
    left = []
    for i in range(frames):
        edge = min(i, frames - 1 - i)
        gain = 0.5 - 0.5 * math.cos(math.pi * edge / fade) if edge < fade else 1.0
        left.append(0.5 * gain * math.sin(2.0 * math.pi * 220.0 * i / RATE))
    write_float_wav(path, [left, left], RATE)


def worst_click_db(samples, start, end):
    """The broadband energy above 2 kHz in the worst 10 ms window of [start, end) frames
    of an interleaved stereo export, in dB against the output's mean square over the same
    stretch: an eighth-order Butterworth high-pass in double precision (four sections)."""
    k = math.tan(math.pi * 2000.0 / RATE)
    sections = []
    for n in range(1, 5):
        q = 1.0 / (2.0 * math.cos(math.pi * (2 * n - 1) / 16.0))
        norm = 1.0 / (1.0 + k / q + k * k)
        sections.append((norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - k / q + k * k) * norm))
    frames = len(samples) // 2
    end = min(end, frames)
    high = [0.0] * end
    level = 0.0
    for c in range(2):
        state = [[0.0, 0.0] for _ in sections]
        for i in range(end):
            x = samples[2 * i + c]
            y = x
            for (b0, b1, b2, a1, a2), s in zip(sections, state):
                out = b0 * y + s[0]
                s[0] = b1 * y - a1 * out + s[1]
                s[1] = b2 * y - a2 * out
                y = out
            high[i] += y * y
            if i >= start:
                level += x * x
    level /= max(1, end - start)
    window = int(0.01 * RATE)
    worst = max(sum(high[w:w + window]) / window for w in range(start, end - window + 1, window))
    return 10.0 * math.log10(max(worst, 1e-30) / level)


def make_input(path):
    """Noise bursts over a quiet tone: enough to fill the plate and to trigger ducking."""
    frames = int(INPUT_SECONDS * RATE)
    state = 12345
    left, right = [], []
    for i in range(frames):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        n1 = (state >> 8) / 8388608.0 - 1.0
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        n2 = (state >> 8) / 8388608.0 - 1.0
        burst = 0.5 if (i // 6000) % 3 == 0 else 0.0
        tone = 0.1 * math.sin(2.0 * math.pi * 440.0 * i / RATE)
        left.append(burst * n1 + tone)
        right.append(burst * n2 + tone)
    write_float_wav(path, [left, right], RATE)


class Ardour:
    def __init__(self, work, vst3_dir, lv2_dir):
        self.work = work
        self.env = dict(os.environ,
                        XDG_CONFIG_HOME=os.path.join(work, "xdg", "config"),
                        XDG_CACHE_HOME=os.path.join(work, "xdg", "cache"),
                        EMBERLUNE_VST3_DIR=vst3_dir,
                        LV2_PATH=lv2_dir,
                        # The scanner is not wrapped like ardour7-lua: it needs Ardour's libraries.
                        LD_LIBRARY_PATH=":".join(filter(None, ["/usr/lib/ardour7", os.environ.get("LD_LIBRARY_PATH")])))
        presets = os.path.join(self.env["XDG_CONFIG_HOME"], "ardour7", "export")
        os.makedirs(presets, exist_ok=True)
        for f in os.listdir(os.path.join(HERE, "export")):
            shutil.copy(os.path.join(HERE, "export", f), presets)
        self.retries = 0

    def run(self, what, command, expect):
        """Runs one command; returns its output once it has printed `expect`."""
        started = time.monotonic()
        try:
            done = subprocess.run(command, env=self.env, cwd=self.work, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, errors="replace", timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise StageFailure(f"{what}: no end after {STEP_TIMEOUT} s")
        output = done.stdout
        if died_of_signal(done.returncode):
            return None, output, done.returncode
        if done.returncode != 0 or expect not in output:
            raise StageFailure(f"{what}: exit code {done.returncode}\n{output}")
        log(f"  {what}: {time.monotonic() - started:.1f} s")
        return output, output, 0

    def step(self, what, session_from, session_to, command, expect, export=None):
        """Runs a step on a fresh copy of a saved session, again while Ardour dies of a
        signal or writes junk into the export."""
        for attempt in range(RETRIES + 1):
            if session_from is not None:
                shutil.rmtree(session_to, ignore_errors=True)
                shutil.copytree(session_from, session_to)
            if export and os.path.exists(export):
                os.remove(export)
            result, output, code = self.run(what, command, expect)
            if result is not None:
                junk = junk_in(export) if export else None
                if junk is None:
                    return result
                reason = f"Ardour wrote junk into the export ({junk})"
            else:
                number = -code if code < 0 else code - 128
                name = signal.Signals(number).name if number in signal.valid_signals() else f"signal {number}"
                reason = f"Ardour died of {name} ({' / '.join(output.strip().splitlines()[-2:])[:160]})"
            if attempt == RETRIES:
                raise StageFailure(f"{what}: {RETRIES + 1} times in a row: {reason}")
            self.retries += 1
            log(f"  {what}: {reason}; running it again from a fresh copy")
        raise AssertionError("unreachable")

    def lua(self, script, *args):
        return ["ardour7-lua", os.path.join(HERE, script), *args]


def session_exports(ardour, folder, fmt, plugin, input_wav, values, lanes=(), bpm=None):
    """Makes, saves and reopens one session (at a tempo of its own, given one); returns
    its three exports' paths and what the reopened sessions said of the parameters."""
    root = os.path.join(ardour.work, folder)
    name = "emberlune"
    base, saved, work = (os.path.join(root, s) for s in ("base", "saved", "work"))
    out = os.path.join(root, "exports")
    os.makedirs(out, exist_ok=True)

    ardour.step("create", None, base, ardour.lua("create_session.lua", base, name), "OK create_session")
    subprocess.run([sys.executable, os.path.join(HERE, "inject_input.py"), base, name, input_wav,
                    str(TAIL_SECONDS)] + ([] if bpm is None else [repr(bpm)]), check=True, stdout=subprocess.DEVNULL)

    args = [f"{n}={v!r}" for n, v in values] + list(lanes)

    def insert():
        return ardour.step("insert, set, save, export", base, work,
                           ardour.lua("insert.lua", work, name, fmt, plugin, out, "first", *args), "OK insert",
                           os.path.join(out, "first.wav"))

    def reopen(k):
        export = ("second", "third")[k - 1]
        return ardour.step(f"reopen {k}, export", saved, work,
                           ardour.lua("reopen.lua", work, name, fmt, "Emberlune", out, export), "OK reopen",
                           os.path.join(out, export + ".wav"))

    insert()
    shutil.rmtree(saved, ignore_errors=True)
    shutil.copytree(work, saved)

    restored = []
    for k in (1, 2):
        output = reopen(k)
        restored.append(dict((m.group(1), float(m.group(2)))
                             for m in re.finditer(r"^restored '(.+)' = (\S+)$", output, re.M)))
    paths = [os.path.join(out, f + ".wav") for f in ("first", "second", "third")]
    return paths, [insert, lambda: reopen(1), lambda: reopen(2)], restored


def first_difference(a, b):
    return next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))


def settle_exports(ardour, paths, redo, lanes_from=None):
    """The three exports of a session, once they agree. One that Ardour's export
    corrupted (it alone differs from the other two, in Ardour's pattern) is made again.
    In a session with automation lanes (moving from `lanes_from` seconds), Ardour now
    and then hands a lane's values to the plug-in at other moments of the export in one
    of the three runs, reopened or not: an export that alone parts from the other two,
    and only from where the lanes start to move, is made again too."""
    names = ("first", "second", "third")
    for attempt in range(RETRIES + 1):
        exports = [read_export(p) for p in paths]
        if exports[0] == exports[1] == exports[2]:
            compare("first and second export", exports[0], exports[1])
            compare("first and third export", exports[0], exports[2])
            return exports
        odd = next((k for k in range(3) if exports[(k + 1) % 3] == exports[(k + 2) % 3]), None)
        # The first session is the one Ardour builds while it runs: it sets the lanes and
        # the plug-in's values with its engine going, and now and then the plug-in's state
        # reaches it at another moment of the export than in a reopened session. When the
        # two reopened sessions agree and the first alone parts from them, that session
        # is made again from scratch; it must then agree.
        first_alone = odd == 0
        parted = None if odd is None else first_difference(exports[odd], exports[(odd + 1) % 3])
        after_lanes = lanes_from is not None and parted is not None and parted // 2 >= int(lanes_from * RATE)
        if odd is None or attempt == RETRIES or not (first_alone or after_lanes
                                                     or spoiled_copy(exports[odd], exports[(odd + 1) % 3])):
            compare("first and second export", exports[0], exports[1])
            compare("first and third export", exports[0], exports[2])
            raise StageFailure("the exports differ")  # compare() has said how
        ardour.retries += 1
        if spoiled_copy(exports[odd], exports[(odd + 1) % 3]):
            log(f"  the {names[odd]} export differs from the others only where Ardour's export corrupts "
                f"files; making it again")
        elif first_alone:
            log(f"  the first export alone parts from the two reopened ones, from {parted // 2 / RATE:.3f} s; "
                f"making the first session again")
        else:
            log(f"  the {names[odd]} export alone parts from the others, from {parted // 2 / RATE:.3f} s, after the "
                f"automation lanes start at {lanes_from:g} s; making it again")
        redo[odd]()
    raise AssertionError("unreachable")


def junk_in(path):
    """What Ardour's export wrote into the file of its own accord, or None; a sample no
    plug-in output could be that is not in Ardour's pattern fails the stage at once."""
    try:
        return export_junk(read_float_wav(path)[2])
    except JunkOutsidePattern as junk:
        raise StageFailure(f"{path}: {junk}")


def float32(x):
    import struct
    return struct.unpack("<f", struct.pack("<f", x))[0]


def compare(what, a, b):
    if len(a) != len(b):
        raise StageFailure(f"{what}: {len(a)} samples against {len(b)}")
    differing = [i for i in range(len(a)) if a[i] != b[i]]
    if differing:
        worst = max(abs(a[i] - b[i]) for i in differing)
        raise StageFailure(f"{what}: {len(differing)} of {len(a)} samples differ, from sample "
                           f"{differing[0]}, by up to {worst:.3g}")
    log(f"  {what}: identical ({len(a)} samples)")


def read_export(path):
    channels, rate, samples = read_float_wav(path)
    if channels != 2 or rate != RATE:
        raise StageFailure(f"{path}: {channels} channels at {rate} Hz")
    if max(abs(s) for s in samples) < 1e-3:
        raise StageFailure(f"{path}: silent")
    return samples


def host_render(host, bundle, input_wav, settings, work, extra=()):
    """Our own JUCE-hosted VST3 host's render of the same input, interleaved like a WAV,
    and the normalised value the plug-in holds for each setting."""
    import array
    channels, rate, samples = read_float_wav(input_wav)
    planar = array.array("f", [samples[i] for c in range(2) for i in range(c, len(samples), 2)])
    raw_in, raw_out = os.path.join(work, "host-input.f32"), os.path.join(work, "host-render.f32")
    with open(raw_in, "wb") as f:
        planar.tofile(f)
    command = [host, "--bundle", bundle, "--render", raw_in, raw_out, "--rate", str(RATE),
               "--tail", repr(TAIL_SECONDS), *extra]
    for name, normalised, _ in settings:
        command += ["--set", f"{name}={normalised!r}"]
    done = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True)
    held = dict((m.group(1), float(m.group(2))) for m in re.finditer(r"^holds '(.+)' = (\S+)$", done.stdout, re.M))
    out = array.array("f")
    with open(raw_out, "rb") as f:
        out.frombytes(f.read())
    frames = len(out) // 2
    return array.array("f", [out[c * frames + i] for i in range(frames) for c in range(2)]), held


def lv2_uri(bundle):
    """The URI of the plug-in the bundle's manifest declares."""
    with open(os.path.join(bundle, "manifest.ttl")) as f:
        found = re.search(r"^<([^>]+)>\s+a lv2:Plugin", f.read(), re.M)
    if not found:
        raise StageFailure(f"{bundle}: the manifest declares no plug-in")
    return found.group(1)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    artefacts = os.path.join(build, "Emberlune_artefacts", "Release")
    vst3_dir, lv2_dir = os.path.join(artefacts, "VST3"), os.path.join(artefacts, "LV2")
    bundle = os.path.join(vst3_dir, "Emberlune.vst3")
    host = os.path.join(build, "tests", "host-check", "emberlune_host_check")
    for path in (bundle, os.path.join(lv2_dir, "Emberlune.lv2"), host):
        if not os.path.exists(path):
            raise StageFailure(f"{path} is missing: build first")

    work = os.path.join(build, "daw")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    started = time.monotonic()
    ardour = Ardour(work, vst3_dir, lv2_dir)

    if ardour.run("scan the VST3 bundle", [SCANNER, "-f", "-q", bundle], "")[0] is None:
        raise StageFailure("Ardour's VST3 scanner died of a signal on the bundle")
    input_wav = os.path.join(work, "input.wav")
    make_input(input_wav)

    results = {}
    for label, folder, fmt, plugin, settings in (
            ("VST3, modulation still", "vst3-still", "VST3", "Emberlune", STILL),
            ("VST3, modulation moving", "vst3-moving", "VST3", "Emberlune", MOVING),
            ("LV2, modulation moving", "lv2-moving", "LV2", lv2_uri(os.path.join(lv2_dir, "Emberlune.lv2")), MOVING)):
        values = [(name, normalised if fmt == "VST3" else plain) for name, normalised, plain in settings]
        log(f"{label}:")
        paths, redo, restored = session_exports(ardour, folder, fmt, plugin, input_wav, values)
        if fmt == "VST3":
            # The plug-in snaps some values to its steps: what must come back is what it
            # held when it was saved, as our own host finds it holding after the same settings.
            _, held = host_render(host, bundle, input_wav, settings, work)
            for k, seen in enumerate(restored):
                for name, _ in values:
                    if name not in seen or name not in held:
                        raise StageFailure(f"{label}: no parameter {name} after reopen {k + 1}")
                    if float32(seen[name]) != float32(held[name]):
                        raise StageFailure(f"{label}: reopen {k + 1} restored {name} as {seen[name]!r}, "
                                           f"but the plug-in held {held[name]!r}")
            log("  every parameter came back as the plug-in held it, in both reopened sessions")
        results[label] = settle_exports(ardour, paths, redo)[0]

    log("VST3, automation lanes on Pre-Delay and Decay:")
    tone_wav = os.path.join(work, "tone.wav")
    make_tone(tone_wav, TONE_SECONDS)
    values = [(name, n) for name, n, _ in AUTOMATED]
    paths, redo, _ = session_exports(ardour, "vst3-automated", "VST3", "Emberlune", tone_wav, values, LANES)
    automated = settle_exports(ardour, paths, redo, lanes_from=LANES_FROM)[0]
    worst = worst_click_db(automated, int(0.5 * RATE), int((TONE_SECONDS - 0.2) * RATE))
    log(f"  the automated moves add at most {worst:.1f} dB above 2 kHz in any 10 ms (limit {CLICK_LIMIT_DB:g} dB)")
    if worst > CLICK_LIMIT_DB:
        raise StageFailure(f"the automated export clicks: {worst:.1f} dB above 2 kHz in its worst 10 ms")
    # The lanes played. Until the Pre-Delay lane moves at 1 s the export is our own host's
    # render of the same settings held still, to the bit, and it parts from it before the
    # Decay lane moves at 3.5 s.
    still, _ = host_render(host, bundle, tone_wav, AUTOMATED, work)
    parted = next((i for i in range(min(len(still), len(automated))) if still[i] != automated[i]), None)
    if parted is None or not RATE <= parted // 2 < int(3.5 * RATE):
        raise StageFailure(f"the Pre-Delay lane did not play from 1 s: the export parts from a still render "
                           f"at {'no frame' if parted is None else f'{parted // 2 / RATE:.3f} s'}")
    log(f"  the export follows a still render to the bit until {parted // 2 / RATE:.3f} s (Pre-Delay lane from 1 s)")
    # At 2 s of decay the tail would sink some 75 dB in the 5 s after the tone; at 30 s it
    # stays within a few dB.
    def mean_square(a, b):
        part = automated[2 * int(a * RATE):2 * int(b * RATE)]
        return sum(x * x for x in part) / max(1, len(part))
    tail_db = 10.0 * math.log10(max(mean_square(TONE_SECONDS + TAIL_SECONDS - 0.5, TONE_SECONDS + TAIL_SECONDS), 1e-30)
                                / mean_square(4.0, 5.0))
    log(f"  the tail's last half second stands {tail_db:.1f} dB against the tone (Decay automated to 30 s)")
    if tail_db < -20.0:
        raise StageFailure(f"the Decay lane did not play: the tail fell {-tail_db:.1f} dB")

    # The pre-delay in time with the song: Ardour's tempo reaches the VST3 through its
    # transport and the LV2 through time:Position.
    click_wav = os.path.join(work, "click.wav")
    make_click(click_wav, 1.0)
    plain, _ = host_render(host, bundle, click_wav, UNSYNCED, work)
    plain_onset = onset(plain)
    if plain_onset is None:
        raise StageFailure("our own host's render of the click is silent")
    for label, folder, fmt, plugin in (("VST3", "vst3-sync", "VST3", "Emberlune"),
                                       ("LV2", "lv2-sync", "LV2", lv2_uri(os.path.join(lv2_dir, "Emberlune.lv2")))):
        log(f"{label}, pre-delay in time with a session at {SYNC_BPM:g} BPM (1/8 D):")
        values = [(name, normalised if fmt == "VST3" else plain_value) for name, normalised, plain_value in SYNCED]
        paths, redo, restored = session_exports(ardour, folder, fmt, plugin, click_wav, values, bpm=SYNC_BPM)
        if fmt == "VST3":
            for k, seen in enumerate(restored):
                for name, value in values:
                    if name in ("Pre-Delay Sync", "Pre-Delay Note") and float32(seen.get(name, -1.0)) != float32(value):
                        raise StageFailure(f"{label}: reopen {k + 1} restored {name} as {seen.get(name)!r}, not {value!r}")
        export = settle_exports(ardour, paths, redo)[0]
        delay = onset(export) - plain_onset
        log(f"  the reverb starts {delay} samples later than without a pre-delay (the note: {SYNC_NOTE_SAMPLES})")
        if delay != SYNC_NOTE_SAMPLES:
            raise StageFailure(f"{label}: the synced pre-delay is {delay} samples, not the dotted eighth's "
                               f"{SYNC_NOTE_SAMPLES} at {SYNC_BPM:g} BPM")

    log("against other hosts:")
    compare("VST3 still against our own VST3 host",
            results["VST3, modulation still"], host_render(host, bundle, input_wav, STILL, work)[0])
    compare("LV2 against VST3 with the same settings",
            results["LV2, modulation moving"], results["VST3, modulation moving"])

    log(f"Ardour stage passed in {time.monotonic() - started:.0f} s; "
        f"{ardour.retries} step(s) run again after Ardour died, spoiled an export or timed the first session apart")


if __name__ == "__main__":
    try:
        main()
    except StageFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
