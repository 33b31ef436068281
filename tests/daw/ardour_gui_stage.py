#!/usr/bin/env python3
"""Emberlune's editor in Ardour's own window, as a mix engineer meets it.

    ardour_gui_stage.py BUILD_DIR

Debian's Ardour 7 with its GUI, on a virtual screen (Xvfb) with openbox as the window
manager, its Dummy backend running, a stereo track looping an input through Emberlune.
Where to click comes from the window tree and from the editor's own layout (printed by
emberlune_editor_layout); what the clicks and keys must give, from the product too. For
the VST3 and then the LV2 bundle:

- in a first Ardour: Space with the mouse over the editor starts Ardour's transport; a
  knob's menu closed by Escape and by a click beside it leaves no picture behind (the
  panels' pixels as before it opened, the moving spectrum aside); the arrow keys move
  each knob clicked in turn (Decay, Mix, Damping), not the one clicked first; "Type a
  value..." from High Cut's menu, digits and Return set it; the session saved, the
  plug-in's state holds those values. Then, looping the input, the window is closed by
  its frame's close button and opened again from the mixer strip 40 times: Ardour stays
  alive and its log shows no X error;
- a closed editor costs nothing: two Ardours side by side, on one core, loop the input;
  one opens and closes the plug-in's window, the other never does; the CPU each takes
  over the same seconds (their main windows minimised, so that Ardour's own drawing is
  out of it) is compared, against the two's difference before either window opened,
  and may differ by 0.3 points of a core at most. Opened again, the spectrum moves at once;
  40 more reopenings follow in that Ardour, and 40 in a third.

Nothing is retried: Ardour's own faults that the headless stage retries come with its
exports, and this stage exports nothing. On a failure the screen is saved as
failure-FORMAT.png in the stage's folder."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from ardour_gui import Ardour, GuiFailure, PLUGIN_TITLE, Screen, differing_pixels, wait_for, write_ppm  # noqa: E402
from wavfile import write_float_wav  # noqa: E402

RATE = 48000
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
LOOP_SECONDS = 4.0


def log(text):
    print(text, flush=True)


def make_loop_input(path):
    """Noise bursts over a quiet tone, mono: enough to fill the plate and move the
    spectrum and the ducking meter all the time."""
    frames = int(LOOP_SECONDS * RATE)
    state = 12345
    out = []
    for i in range(frames):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        noise = (state / 2.0 ** 32) * 2.0 - 1.0
        burst = 0.4 if (i // (RATE // 4)) % 2 == 0 else 0.0
        out.append(burst * noise + 0.1 * __import__("math").sin(2.0 * 3.141592653589793 * 440.0 * i / RATE))
    write_float_wav(path, [out], RATE)


def write_config(config_dir, vst3_dir):
    """Ardour's settings for the stage: the Dummy backend, shown and chosen, at 48 kHz;
    the plug-in folder; no first-run wizard."""
    os.makedirs(config_dir, exist_ok=True)
    open(os.path.join(config_dir, ".a7"), "w").close()
    with open(os.path.join(config_dir, "config"), "w") as f:
        f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="{vst3_dir}"/>
    <Option name="discover-vst3-on-start" value="0"/>
    <Option name="check-announcements" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
""")


def add_loop(session_file, seconds):
    """A loop range over the input, for Ardour's loop play."""
    tree = ET.parse(session_file)
    locations = tree.getroot().find("Locations")
    ticks = 282240000 // RATE
    ET.SubElement(locations, "Location", {"id": "9000010", "name": "Loop", "start": "a0",
                                          "end": "a%d" % int(seconds * RATE * ticks), "flags": "IsAutoLoop",
                                          "locked": "0", "timestamp": "0", "cue": "0"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


class Stage:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        artefacts = os.path.join(self.build, "Emberlune_artefacts", "Release")
        self.vst3_dir, self.lv2_dir = os.path.join(artefacts, "VST3"), os.path.join(artefacts, "LV2")
        self.layout_tool = os.path.join(self.build, "tests", "emberlune_editor_layout")
        for path in (os.path.join(self.vst3_dir, "Emberlune.vst3"), os.path.join(self.lv2_dir, "Emberlune.lv2"),
                     self.layout_tool):
            if not os.path.exists(path):
                raise GuiFailure(f"{path} is missing: build first")
        self.work = os.path.join(self.build, "daw-gui")
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.env = dict(os.environ,
                        XDG_CONFIG_HOME=os.path.join(self.work, "xdg", "config"),
                        XDG_CACHE_HOME=os.path.join(self.work, "xdg", "cache"),
                        EMBERLUNE_VST3_DIR=self.vst3_dir,
                        LV2_PATH=self.lv2_dir)
        write_config(os.path.join(self.env["XDG_CONFIG_HOME"], "ardour7"), self.vst3_dir)
        self.layout = self.read_layout()

    def read_layout(self):
        out = subprocess.run([self.layout_tool], check=True, stdout=subprocess.PIPE, text=True).stdout
        layout = {"knobs": {}}
        for line in out.splitlines():
            words = line.split()
            if words[0] == "size":
                layout["size"] = (int(words[1]), int(words[2]))
            elif words[0] == "knob":
                numbers = [int(w) for w in words[2:]]
                layout["knobs"][words[1]] = {"bounds": tuple(numbers[:4]), "box": tuple(numbers[4:])}
            elif words[0] == "spectrum":
                layout["spectrum"] = tuple(int(w) for w in words[1:])
        return layout

    def run(self, what, command, expect, env=None):
        done = subprocess.run(command, env=env or self.env, cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace", timeout=300)
        if done.returncode != 0 or expect not in done.stdout:
            raise GuiFailure(f"{what}: exit {done.returncode}\n{done.stdout}")
        return done.stdout

    def make_session(self, fmt):
        """A saved session with track "Verb" looping the input through Emberlune; returns
        the folder it is in."""
        base = os.path.join(self.work, fmt.lower(), "base")
        shutil.rmtree(base, ignore_errors=True)
        name = "emberlune"
        self.run("create the session", ["ardour7-lua", os.path.join(HERE, "create_session.lua"), base, name],
                 "OK create_session")
        wav = os.path.join(self.work, "loop.wav")
        if not os.path.exists(wav):
            make_loop_input(wav)
        self.run("put the input in", [sys.executable, os.path.join(HERE, "inject_input.py"), base, name, wav, "0"],
                 "OK inject_input")
        add_loop(os.path.join(base, name + ".ardour"), LOOP_SECONDS)
        plugin = "Emberlune" if fmt == "VST3" else self.lv2_uri()
        self.run("insert the plug-in", ["ardour7-lua", os.path.join(HERE, "add_plugin.lua"), base, name, fmt, plugin],
                 "OK add_plugin")
        return base

    def lv2_uri(self):
        with open(os.path.join(self.lv2_dir, "Emberlune.lv2", "manifest.ttl")) as f:
            return re.search(r"<(https?://[^>]+)>\s*\n?\s*a\s+lv2:Plugin", f.read()).group(1)

    def expected_values(self):
        """What the keys and the typing the checks do give in the product itself."""
        out = subprocess.run([self.layout_tool, "--step", "decay=3", "--step", "mix=3", "--step", "damping=-2",
                              "--type", "highCut=5000"], check=True, stdout=subprocess.PIPE, text=True).stdout
        return {w[1]: float(w[2]) for w in (line.split() for line in out.splitlines()) if w[0] == "value"}

    def launch(self, screen, fmt, base, name, place_at=None, cpus=None):
        """An Ardour on a fresh copy of the format's session, its mixer shown (and its
        window moved to `place_at`); returns it and the copy's folder."""
        work = os.path.join(self.work, fmt.lower(), name)
        shutil.rmtree(work, ignore_errors=True)
        shutil.copytree(base, work)
        ardour = Ardour(screen, self.env, os.path.join(work, "emberlune.ardour"),
                        os.path.join(self.work, f"ardour-{fmt.lower()}-{name}.log"), cpus=cpus)
        if place_at is not None:
            screen.run(["xdotool", "windowmove", "--sync", str(ardour.main), *map(str, place_at)], check=False)
        ardour.key_in_main("alt+m")
        time.sleep(1.5)
        return ardour, work

    def run_format(self, fmt):
        log(f"{fmt}:")
        base = self.make_session(fmt)
        screen = Screen(os.path.join(self.work, "screen-" + fmt.lower()), width=2800, height=1300)
        started = []

        def launch(name, place_at=(0, 40), cpus=None):
            ardour, work = self.launch(screen, fmt, base, name, place_at, cpus)
            started.append(ardour)
            return ardour, work

        try:
            # Keys, typing and debris, then the first run of reopenings with the input
            # looping.
            a, work_a = launch("checks")
            plugin = PluginWindow(a, self.layout)
            window, place = plugin.open()
            check_keys_typing_and_debris(self, fmt, a, window, place)
            check_saved_values(self, fmt, work_a)
            plugin.close(window)
            a.key_in_main("l")
            reopen_cycles(fmt, 1, a, plugin)
            a.quit()

            # What a closed editor costs: an Ardour whose plug-in window was opened and
            # closed against one whose window never was, side by side, both looping the
            # input, measured over the same seconds; each difference is taken against
            # the two's difference before the first opened its window at all.
            # Both run on one core: whatever else runs on the machine (the test command's
            # background builds) then weighs on the two alike. On cores of their own, two
            # identical Ardours drifted apart by half a point; on one, by a twentieth.
            core = str(max(os.sched_getaffinity(0)))
            a, _ = launch("closed", cpus=core)
            b, _ = launch("never-opened", place_at=(1420, 40), cpus=core)
            # Their main windows are minimised while they are measured: Ardour's own
            # meters and clocks then draw nothing, and what is left to differ is the
            # plug-in's.
            def minimise():
                for ardour in (a, b):
                    screen.run(["xdotool", "windowminimize", "--sync", str(ardour.main)], check=False)
                time.sleep(1.0)

            for ardour in (a, b):
                ardour.key_in_main("l")
            minimise()
            before = [cpu_share([a, b], CPU_SECONDS) for _ in range(CPU_ROUNDS)]
            plugin = PluginWindow(a, self.layout)
            window, place = plugin.open()
            expect(Editor(screen, place, self.layout).spectrum_moves(1.0), f"{fmt}: the loop does not play")
            plugin.close(window)
            minimise()
            after = [cpu_share([a, b], CPU_SECONDS) for _ in range(CPU_ROUNDS)]
            base_difference = statistics.median(x - y for x, y in before)
            difference = statistics.median(x - y for x, y in after)
            log(f"  {fmt}: Ardour's CPU looping the input, {CPU_ROUNDS} rounds of {CPU_SECONDS:g} s, "
                f"the two before either window opened: " + ", ".join(f"{x:.2f}/{y:.2f}" for x, y in before)
                + " %; with the first's editor opened and closed: " + ", ".join(f"{x:.2f}/{y:.2f}" for x, y in after)
                + f" %; the closed editor's share: {difference - base_difference:+.2f} points "
                  f"({difference:+.2f} - {base_difference:+.2f}), at most {CPU_LIMIT}")
            expect(difference - base_difference <= CPU_LIMIT,
                   f"{fmt}: a closed editor costs {difference - base_difference:.2f} points of a core")

            # Shown again, it works at once; then the second run of reopenings.
            window, place = plugin.open()
            expect(Editor(screen, place, self.layout).spectrum_moves(0.5),
                   f"{fmt}: the spectrum did not move within 0.5 s of the window opening again")
            log(f"  {fmt}: opened again, the spectrum moves at once")
            # What the open editor costs, its spectrum moving with the input, against the
            # Ardour whose window never opened, over the same seconds, as above.
            opened = [cpu_share([a, b], CPU_SECONDS) for _ in range(CPU_ROUNDS)]
            open_difference = statistics.median(x - y for x, y in opened)
            log(f"  {fmt}: with the editor open at its opening size: " + ", ".join(f"{x:.2f}/{y:.2f}" for x, y in opened)
                + f" %; the open editor's share: {open_difference - base_difference:+.2f} points "
                  f"({open_difference:+.2f} - {base_difference:+.2f}), at most {OPEN_CPU_LIMIT}")
            expect(open_difference - base_difference <= OPEN_CPU_LIMIT,
                   f"{fmt}: an open editor costs {open_difference - base_difference:.2f} points of a core")
            b.quit()
            plugin.close(window)
            reopen_cycles(fmt, 2, a, plugin)
            a.quit()

            c, _ = launch("reopen-3")
            c.key_in_main("l")
            reopen_cycles(fmt, 3, c, PluginWindow(c, self.layout))
            c.quit()
        except GuiFailure:
            # What the screen showed, for whoever reads the failure.
            shot = os.path.join(self.work, f"failure-{fmt.lower()}.png")
            subprocess.run(["import", "-window", "root", shot], env=screen.env, check=False, timeout=60)
            log(f"  the screen at the failure: {shot}")
            raise
        finally:
            for ardour in started:
                ardour.quit()
            screen.close()

    def scan(self):
        env = dict(self.env, LD_LIBRARY_PATH=":".join(filter(None, ["/usr/lib/ardour7",
                                                                     os.environ.get("LD_LIBRARY_PATH")])))
        subprocess.run([SCANNER, "-f", "-q", os.path.join(self.vst3_dir, "Emberlune.vst3")], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)



# --- what the plug-in holds, from a saved session

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text):
    """The bytes of the framework's own base64 ("SIZE.CHARS", six bits a character, the
    lowest bits first), in which its LV2 wrapper keeps the plug-in's state."""
    size, chars = text.split(".", 1)
    bits = 0
    for k, c in enumerate(chars):
        bits |= JUCE_BASE64.index(c) << (6 * k)
    return bits.to_bytes((6 * len(chars) + 7) // 8, "little")[:int(size)]


def saved_parameters(session_dir, fmt):
    """The parameters (id: plain value) in the plug-in's state as the saved session holds
    it: the VST3's chunk, or the LV2's latest state folder."""
    import base64
    if fmt == "VST3":
        tree = ET.parse(os.path.join(session_dir, "emberlune.ardour"))
        chunk = next((c.text for p in tree.getroot().iter("Processor") if p.get("name") == "Emberlune"
                      for c in p.iter("chunk")), None)
        if not chunk:
            raise GuiFailure("the saved session holds no VST3 state of Emberlune's")
        data = base64.b64decode(chunk)
    else:
        folders = [os.path.join(root, d) for root, dirs, _ in os.walk(os.path.join(session_dir, "plugins"))
                   for d in dirs if re.fullmatch(r"state\d+", d)]
        if not folders:
            raise GuiFailure("the saved session holds no LV2 state")
        latest = max(folders, key=lambda f: int(re.search(r"(\d+)$", f).group(1)))
        with open(os.path.join(latest, "state.ttl")) as f:
            m = re.search(r':StateString> "([^"]+)"', f.read())
        if not m:
            raise GuiFailure(f"no state string in {latest}/state.ttl")
        data = juce_base64(m.group(1))
    text = data.decode("utf-8", errors="replace")
    values = {m.group(1): float(m.group(2)) for m in re.finditer(r'<PARAM id="([^"]+)" value="([^"]+)"', text)}
    if not values:
        raise GuiFailure("the plug-in's saved state has no parameters in it")
    return values


class PluginWindow:
    """Emberlune's window in Ardour, opened from the mixer strip, and the editor in it."""

    def __init__(self, ardour, layout):
        self.ardour, self.screen, self.layout = ardour, ardour.screen, layout
        self.entry = None

    def find_entry(self):
        """Where the plug-in's entry sits in the mixer strip's processor box: Ardour draws
        the box without X windows of its own, so the entry is found by its colour, a dark
        red fill (a plug-in before the fader), the only wide run of it in the window."""
        info = self.screen.info(self.ardour.main)
        width, height, pixels = self.screen.grab(info["x"], info["y"], info["width"], info["height"])
        rows = []
        for row in range(height):
            run = best = 0
            for col in range(width):
                k = (row * width + col) * 3
                r, g, b = pixels[k], pixels[k + 1], pixels[k + 2]
                if r >= 70 and r >= 2 * g - 6 and abs(g - b) <= 6 and g < 90:
                    run += 1
                    if run > best:
                        best, end = run, col
                else:
                    run = 0
            if best >= 50:
                rows.append((row, end - best + 1, end))
        if not rows:
            raise GuiFailure("no plug-in entry in the mixer strip")
        top, bottom = rows[0][0], rows[-1][0]
        left, right = min(r[1] for r in rows), max(r[2] for r in rows)
        if bottom - top > 40:
            raise GuiFailure(f"the plug-in entry found is {bottom - top} pixels high: not one entry")
        self.entry = (info["x"] + (left + right) // 2, info["y"] + (top + bottom) // 2)

    def window(self):
        found = self.screen.find(PLUGIN_TITLE, self.ardour.process.pid)
        return found[0] if found else None

    def open(self):
        # The mixer strip is in Ardour's main window, which may lie under another's, or
        # be minimised (then it is given a moment to draw itself once shown).
        shown = (self.screen.info(self.ardour.main) or {}).get("viewable")
        self.screen.activate(self.ardour.main)
        if not shown:
            wait_for("Ardour's main window to show",
                     lambda: (self.screen.info(self.ardour.main) or {}).get("viewable"), timeout=10)
            time.sleep(0.5)
        if self.entry is None:
            self.find_entry()
        self.screen.click(*self.entry, repeat=2)
        window = wait_for("the plug-in window", lambda: self.ardour.alive() and self.window(), timeout=20)
        editor = wait_for("the editor in the plug-in window", lambda: self.editor_window(window), timeout=20)
        return window, editor

    def editor_window(self, window):
        """The editor's own window: the innermost one of the editor's size, with its place."""
        width, height = self.layout["size"]
        for wid, w, h, x, y in reversed(self.screen.children(window)):
            if (w, h) == (width, height):
                info = self.screen.info(wid)
                if info and info["viewable"]:
                    return {"id": wid, "x": x, "y": y, "width": w, "height": h}
        return None

    def close(self, window):
        """Closes the window by the close button of its frame, as a user does: the
        title bar's right end, where openbox puts it."""
        frame = self.screen.frame_of(window)
        outer, inner = self.screen.info(frame), self.screen.info(window)
        title = inner["y"] - outer["y"]
        if title < 8:
            raise GuiFailure("the plug-in window has no title bar to close it by")
        self.screen.click(outer["x"] + outer["width"] - title // 2 - 2, outer["y"] + title // 2)
        wait_for("the plug-in window to close", lambda: self.ardour.alive() and not self.window(), timeout=10)
        # Ardour hides the window in a handler of its own after the window manager has
        # unmapped it; a double-click meanwhile is lost, and a user's hand is slower anyway.
        time.sleep(0.5)


class Editor:
    """Clicks and keys at the editor's controls, by the editor's own layout."""

    def __init__(self, screen, place, layout):
        self.screen, self.place, self.layout = screen, place, layout

    def centre(self, knob):
        x, y, w, h = self.layout["knobs"][knob]["bounds"]
        return self.place["x"] + x + w // 2, self.place["y"] + y + h // 2 - 8

    def grab(self):
        return self.screen.grab(self.place["x"], self.place["y"], self.place["width"], self.place["height"])

    def spectrum_moves(self, within=1.0):
        """Whether the spectrum's pixels change within `within` seconds."""
        x, y, w, h = self.layout["spectrum"]
        first = self.screen.grab(self.place["x"] + x, self.place["y"] + y, w, h)
        deadline = time.monotonic() + within
        while time.monotonic() < deadline:
            time.sleep(0.1)
            if self.screen.grab(self.place["x"] + x, self.place["y"] + y, w, h)[2] != first[2]:
                return True
        return False


# --- the checks

def expect(condition, what):
    if not condition:
        raise GuiFailure(what)


def check_keys_typing_and_debris(stage, fmt, ardour, window, place):
    """Keys, typing, Space and debris in one Ardour; returns once the session is saved."""
    editor = Editor(ardour.screen, place, stage.layout)
    screen = ardour.screen
    # Once the editor has drawn itself, its spectrum is still: nothing plays.
    time.sleep(1.0)
    expect(not editor.spectrum_moves(0.5), "the spectrum moves before anything plays")

    # Space with the mouse over the editor: the host's transport starts.
    screen.move_to(*editor.centre("predelay"))
    screen.keys("space")
    expect(editor.spectrum_moves(2.0), "Space over the editor did not start Ardour's transport")
    log(f"  {fmt}: Space over the editor plays Ardour's transport")
    ardour.key_in_main("space")
    time.sleep(0.3)

    # Arrow keys on the knob clicked, each time another.
    for knob, keys in (("decay", ["Up"] * 3), ("mix", ["Up"] * 3), ("damping", ["Down"] * 2)):
        screen.click(*editor.centre(knob))
        time.sleep(0.3)
        screen.keys(*keys)
        time.sleep(0.2)

    # "Type a value..." from the knob's menu, then digits and Return, once the box shows
    # itself open for typing (as a user waits to see it).
    bx, by, bw, bh = stage.layout["knobs"]["highCut"]["box"]
    box = (place["x"] + bx, place["y"] + by, bw, bh)
    closed_box = screen.grab(*box)
    screen.click(*editor.centre("highCut"), button=3)
    menu = wait_for("the knob's menu", lambda: screen.find("menu", ardour.process.pid), timeout=5)[0]
    # The framework's menus take no click in their first quarter of a second (the
    # release of the click that opened one is not a choice), and nor would a user's hand.
    time.sleep(0.6)
    m = screen.info(menu)
    # The menu lights an item up as the mouse rests on it, and a click chooses the item
    # lit: the click waits for the light, as a user's does.
    unlit = screen.grab(m["x"], m["y"], m["width"], m["height"])
    item = (m["x"] + m["width"] // 2, m["y"] + m["height"] * 3 // 4)
    screen.move_to(*item)
    wait_for("\"Type a value...\" to light up under the mouse",
             lambda: screen.grab(m["x"], m["y"], m["width"], m["height"])[2] != unlit[2], timeout=5)
    time.sleep(0.2)
    screen.click(*item)
    wait_for("the High Cut box to open for typing", lambda: screen.grab(*box)[2] != closed_box[2], timeout=5)
    wait_for("the knob's menu to close", lambda: not screen.find("menu", ardour.process.pid), timeout=5)
    time.sleep(0.3)
    screen.type("5000")
    screen.keys("Return")
    time.sleep(0.3)

    # No picture of a popup left behind once it closes, by Escape or by a click beside it.
    # The spectrum may still move with the tail of what played; the rest must not.
    spectrum = stage.layout["spectrum"]
    # The knob whose menu opens has the keyboard before, as the right-click gives it: the
    # focus moving from High Cut (its ring gone) is not what this compares.
    screen.click(*editor.centre("diffusion"))
    for how in ("Escape", "a click beside it"):
        screen.move_to(*editor.centre("diffusion"))
        time.sleep(1.0)
        before = editor.grab()
        screen.click(*editor.centre("diffusion"), button=3)
        wait_for("the knob's menu", lambda: screen.find("menu", ardour.process.pid), timeout=5)
        time.sleep(0.3)
        if how == "Escape":
            screen.keys("Escape")
        else:
            # The spectrum's legend: no control, so the click only closes the menu.
            screen.click(place["x"] + spectrum[0] + 4, place["y"] + spectrum[1] + 4)
            screen.move_to(*editor.centre("diffusion"))
        wait_for("the knob's menu to close", lambda: not screen.find("menu", ardour.process.pid), timeout=5)
        time.sleep(0.6)
        after = editor.grab()
        # Painted again in part, an anti-aliased edge that crosses the part's border may
        # come out a level lighter or darker there; a picture left behind differs by far
        # more than that.
        left = differing_pixels(before, after, ignore=[spectrum], tolerance=4)
        if left:
            for name, grab in (("before", before), ("after", after)):
                write_ppm(os.path.join(stage.work, f"debris-{fmt.lower()}-{name}.ppm"), grab)
        expect(left == 0, f"{left} pixels of the editor differ after the menu closed by {how} "
                          f"(debris-{fmt.lower()}-before.ppm, -after.ppm)")
    log(f"  {fmt}: nothing left of the menu once it closes, by Escape or a click beside it")

    # Saved: what the plug-in holds.
    ardour.key_in_main("ctrl+s")
    time.sleep(2.0)


def check_saved_values(stage, fmt, session_dir):
    values = saved_parameters(session_dir, fmt)
    expected = stage.expected_values()
    for pid, want in expected.items():
        got = values.get(pid)
        expect(got is not None and abs(got - want) <= 1e-3 * max(1.0, abs(want)),
               f"{fmt}: {pid} is {got} after the keys and typing in Ardour's window; the same in the "
               f"product gives {want}")
    log(f"  {fmt}: the knobs clicked took their arrow keys, and the typed value its box: "
        + ", ".join(f"{k} {v:g}" for k, v in expected.items()))


def reopen_cycles(fmt, run, ardour, plugin, cycles=40):
    started = time.monotonic()
    for cycle in range(1, cycles + 1):
        try:
            window, _ = plugin.open()
            plugin.close(window)
        except GuiFailure as failure:
            raise GuiFailure(f"{fmt}, run {run}, reopening {cycle}: {failure}")
        ardour.alive()
        errors = ardour.x_errors()
        expect(not errors, f"{fmt}, run {run}: X errors after {cycle} reopenings: {errors[:2]}")
    log(f"  {fmt}, run {run}: closed and reopened {cycles} times, Ardour alive, no X error "
        f"({time.monotonic() - started:.0f} s)")


def cpu_share(processes, seconds):
    """The CPU share of one core each process took over the same `seconds`."""
    before = [p.cpu_seconds() for p in processes]
    time.sleep(seconds)
    return [100.0 * (p.cpu_seconds() - b) / seconds for p, b in zip(processes, before)]


# Each round is two whole passes of the loop: Ardour's work at the loop's turn then
# falls into every round alike (rounds of 5 s against a loop of 4 s drifted by half a
# point between the two processes).
CPU_ROUNDS, CPU_SECONDS, CPU_LIMIT = 4, 2 * LOOP_SECONDS, 0.3
# The open editor at its opening size, over Ardour with none: the goal is a point of a
# core, not met yet (about 2 on 2027-01-03, measured with the plug-in's own message thread
# no longer looking every millisecond in the Ardour without one, which flatters the editor
# by 1.3 points when it does); this fails at twice that day's, so that a regression shows
# and a busy machine does not.
OPEN_CPU_LIMIT = 4.0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    started = time.monotonic()
    try:
        stage = Stage(sys.argv[1])
        stage.scan()
        for fmt in ("VST3", "LV2"):
            stage.run_format(fmt)
    except GuiFailure as failure:
        log(f"Ardour GUI stage failed: {failure}")
        sys.exit(1)
    log(f"Ardour's GUI: every check passed for the VST3 and the LV2 ({time.monotonic() - started:.0f} s)")


if __name__ == "__main__":
    main()
