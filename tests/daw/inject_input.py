#!/usr/bin/env python3
"""inject_input.py SESSION_DIR NAME INPUT.wav TAIL_SECONDS [BPM]

Headless Ardour's Lua cannot import a file, so this writes INPUT.wav (mono or stereo, at
the session's rate) into the saved session as an embedded region at 0 on track "Verb" (a
mono file feeds both channels) and sets the session range to the input plus the tail,
which is what an export renders. With BPM, the session's one tempo becomes that many
quarter notes a minute (a new session has 120). No Ardour process may have the session
open meanwhile."""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wavfile import read_float_wav  # noqa: E402

SUPERCLOCK = 282240000  # Ardour 7's time unit: ticks per second


def main():
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    folder, name, wav, tail = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3]), float(sys.argv[4])
    bpm = float(sys.argv[5]) if len(sys.argv) == 6 else None
    channels, rate, samples = read_float_wav(wav)
    frames = len(samples) // channels
    path = os.path.join(folder, name + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    if rate != int(root.get("sample-rate", "0")):
        sys.exit(f"{wav}: {rate} Hz, but the session runs at {root.get('sample-rate')} Hz")
    if channels not in (1, 2):
        sys.exit(f"{wav}: {channels} channels; want mono or stereo")

    ticks = SUPERCLOCK // rate
    length = frames * ticks
    end = int(round((frames + tail * rate) * ticks))
    left, right, whole, placed, location = "9000001", "9000002", "9000003", "9000004", "9000005"

    sources = root.find("Sources")
    for sid, channel in ((left, "0"), (right, "1" if channels == 2 else "0")):
        ET.SubElement(sources, "Source", {"name": wav, "type": "audio", "flags": "", "id": sid,
                                          "natural-position": "a0", "channel": channel, "origin": wav,
                                          "gain": "1"})
    region = {"muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "automatic": "0",
              "whole-file": "1", "import": "1", "external": "1", "sync-marked": "0",
              "left-of-split": "0", "right-of-split": "0", "hidden": "0", "position-locked": "0",
              "valid-transients": "0", "start": "a0", "length": "a%d@a0" % length,
              "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": "a0@a0",
              "stretch": "1", "shift": "1", "layering-index": "0", "tags": "", "contents": "0",
              "envelope-active": "0", "default-fade-in": "0", "default-fade-out": "0",
              "fade-in-active": "0", "fade-out-active": "0", "scale-amplitude": "1", "type": "audio",
              "first-edit": "nothing", "source-0": left, "source-1": right,
              "master-source-0": left, "master-source-1": right, "channels": "2"}
    ET.SubElement(root.find("Regions"), "Region", dict(region, name="input", id=whole))
    playlists = [p for p in root.find("Playlists") if p.get("name") == "Verb"]
    if len(playlists) != 1:
        sys.exit("no playlist 'Verb' in the session")
    ET.SubElement(playlists[0], "Region", dict(region, **{"name": "input.1", "id": placed, "whole-file": "0"}))

    locations = root.find("Locations")
    for loc in list(locations):
        if "IsSessionRange" in loc.get("flags", ""):
            locations.remove(loc)
    ET.SubElement(locations, "Location", {"id": location, "name": "session", "start": "a0",
                                          "end": "a%d" % end, "flags": "IsSessionRange", "locked": "0",
                                          "timestamp": "0", "cue": "0"})
    if bpm is not None:
        tempos = root.findall("./TempoMap/Tempos/Tempo")
        if len(tempos) != 1 or tempos[0].get("note-type") != "4":
            sys.exit("the session's tempo map is not the one quarter-note tempo of a new session")
        tempos[0].set("npm", "%g" % bpm)
        tempos[0].set("enpm", "%g" % bpm)

    tree.write(path, encoding="UTF-8", xml_declaration=True)
    print("OK inject_input: %d frames x %d channels at %d Hz, session end %.3f s%s"
          % (frames, channels, rate, end / SUPERCLOCK, "" if bpm is None else ", %g BPM" % bpm))


if __name__ == "__main__":
    main()
