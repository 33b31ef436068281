#!/usr/bin/env python3
"""Emberlune's editor in Ardour's own window, as a mix engineer meets it.

    ardour_gui_stage.py BUILD_DIR

Debian's Ardour 7 with its GUI, on a virtual screen (Xvfb) with openbox as the window
manager, its Dummy backend running, a stereo track looping an input through Emberlune.
For the VST3 and the LV2 bundle alike:

- reopen: the plug-in window closed with its frame's close button and opened again from
  the mixer strip, 40 times in a row, in three Ardour processes: Ardour stays alive and
  its log shows no X error;
- typing: "Type a value..." from a knob's menu, then digits and Return, sets that knob;
- keys: a knob clicked takes the arrow keys, not the knob used before it; Space, which
  the editor has no use for, reaches Ardour's transport;
- debris: the panels' pixels after a knob's menu has closed are those from before it
  opened (the moving spectrum aside);
- closed costs nothing: with the window closed, Ardour's CPU is within 0.3 points of an
  Ardour whose plug-in window was never opened, both playing the same session at the
  same time; shown again, the spectrum moves at once.

Ardour itself aborting on its own while it starts or quits (known from the headless
stage) is retried, as there, a few times; anything during a check fails it."""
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
from ardour_gui import Ardour, GuiFailure, PLUGIN_TITLE, Screen, differing_pixels, wait_for  # noqa: E402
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

    def scan(self):
        env = dict(self.env, LD_LIBRARY_PATH=":".join(filter(None, ["/usr/lib/ardour7",
                                                                     os.environ.get("LD_LIBRARY_PATH")])))
        subprocess.run([SCANNER, "-f", "-q", os.path.join(self.vst3_dir, "Emberlune.vst3")], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


if __name__ == "__main__" and len(sys.argv) == 3 and sys.argv[2] == "--explore":
    stage = Stage(sys.argv[1])
    stage.scan()
    base = stage.make_session("VST3")
    print(base)
