#!/usr/bin/python3
"""Builds the user's manual: one HTML page and its pictures, from manual.html.in and
text.json here, and from what emberlune-manual-assets wrote out of the product itself.

    build_manual.py ASSETS_DIR OUT_DIR VERSION

The parameter reference, the controls' ranges and defaults, the preset cards, the
note values' milliseconds and the pictures of the editor come from the assets; every
plot is computed here from audio the real processor rendered. It fails, saying why,
when the text and the product disagree: a parameter or a preset without its text, a
text for one the product does not have, or a placeholder left unfilled. Needs Debian's
python3-matplotlib and python3-numpy; no network."""
import html
import json
import os
import re
import shutil
import sys

import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = ["editor-callouts.png", "header.png", "spectrum.png", "panel-reverb.png", "panel-modulation.png",
            "panel-tone.png", "panel-ducking.png", "sync.png"]
TEMPI = [90, 120, 140]


class ManualError(Exception):
    pass


def esc(text):
    return html.escape(str(text), quote=True)


def with_unit(text, unit):
    return f"{text} {unit}".strip()


def style_axes(ax, title, xlabel, ylabel):
    ax.set_title(title, fontsize=11)
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.grid(True, color="#d9dde3", linewidth=0.6)


def ducking_plot(assets, out):
    data = np.genfromtxt(os.path.join(assets, "ducking.csv"), delimiter=",", names=True)
    with open(os.path.join(assets, "ducking.json")) as f:
        settings = json.load(f)
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 5), sharex=True, dpi=120)
    top.plot(data["seconds"], data["input_db"], color="#2f78c4", linewidth=1.0, label="Input level (peak per 10 ms)")
    top.axhline(settings["thresholdDb"], color="#c0392b", linestyle="--", linewidth=1.2,
                label=f"Threshold ({settings['duckThreshold']})")
    top.set_ylim(-70, 3)
    style_axes(top, "What drives the ducker", "", "Level (dBFS)")
    top.legend(loc="lower right", fontsize=8)
    bottom.plot(data["seconds"], data["gain_db"], color="#e67e22", linewidth=1.2, label="Reverb gain")
    bottom.set_ylim(min(-1.0, float(np.min(data["gain_db"])) * 1.15), 1.0)
    style_axes(bottom, f"How far the reverb is turned down (Depth {settings['duckDepth']}, "
               f"Attack {settings['duckAttack']}, Release {settings['duckRelease']})", "Time (s)", "Gain (dB)")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "ducking.png"))
    plt.close(fig)
    return settings


def energy_decay(ir, rate):
    """Schroeder's backward integration of the impulse response's energy, in dB."""
    energy = np.sum(ir.astype(np.float64) ** 2, axis=1)
    remaining = np.cumsum(energy[::-1])[::-1]
    remaining = remaining / remaining[0]
    return np.arange(len(energy)) / rate, 10.0 * np.log10(np.maximum(remaining, 1e-30))


def rt60(seconds, edc):
    """The time to fall by 60 dB, from a straight line fitted to the curve between -5 and
    -35 dB (T30), as acousticians measure it; with the line's start and slope."""
    span = (edc <= -5.0) & (edc >= -35.0)
    if np.count_nonzero(span) < 10:
        raise ManualError("an impulse response does not decay by 35 dB")
    slope, offset = np.polyfit(seconds[span], edc[span], 1)
    return -60.0 / slope, slope, offset


def tail_spectrum(ir, rate, decay):
    """The spectrum of the tail from 50 ms on, over up to one decay time, in 1/6-octave
    bands, in dB against its loudest band."""
    start = int(0.05 * rate)
    length = min(len(ir) - start, int(max(0.3, decay) * rate))
    mono = ir[start:start + length].mean(axis=1) * np.hanning(length)
    power = np.abs(np.fft.rfft(mono)) ** 2
    freqs = np.fft.rfftfreq(length, 1.0 / rate)
    centres = 20.0 * 2.0 ** (np.arange(0, 60) / 6.0)
    centres = centres[centres <= 20000.0]
    levels = []
    for c in centres:
        band = (freqs >= c * 2 ** (-1 / 12)) & (freqs < c * 2 ** (1 / 12))
        levels.append(np.mean(power[band]) if np.any(band) else np.nan)
    levels = 10.0 * np.log10(np.maximum(np.array(levels), 1e-30))
    return centres, levels - np.nanmax(levels)


def preset_plots(assets, out, index, preset):
    raw = np.fromfile(os.path.join(assets, preset["impulseResponse"]), dtype="<f4")
    ir = raw.reshape(-1, 2)
    rate = float(preset["rate"])
    seconds, edc = energy_decay(ir, rate)
    measured, slope, offset = rt60(seconds, edc)

    fig, ax = plt.subplots(figsize=(4.6, 3.2), dpi=120)
    ax.plot(seconds, edc, color="#2f78c4", linewidth=1.3, label="Energy decay")
    fit = np.array([0.0, measured])
    ax.plot(fit, slope * fit + offset, color="#c0392b", linestyle="--", linewidth=1.0, label="Fit, -5 to -35 dB")
    ax.axvline(measured, color="#c0392b", linewidth=0.8)
    ax.annotate(f"RT60 {measured:.2f} s", xy=(measured, -60.0), xytext=(6, 6), textcoords="offset points",
                color="#c0392b", fontsize=9)
    ax.set_ylim(-80, 2)
    ax.set_xlim(0, min(seconds[-1], measured * 1.4 + 0.2))
    style_axes(ax, f"{preset['name']}: decay", "Time (s)", "Energy remaining (dB)")
    ax.legend(loc="upper right", fontsize=8)
    fig.tight_layout()
    decay_file = f"preset-{index}-decay.png"
    fig.savefig(os.path.join(out, decay_file))
    plt.close(fig)

    centres, levels = tail_spectrum(ir, rate, preset["decaySeconds"])
    fig, ax = plt.subplots(figsize=(4.6, 3.2), dpi=120)
    ax.semilogx(centres, levels, color="#2f78c4", linewidth=1.3)
    ax.set_xlim(20, 20000)
    ax.set_ylim(-60, 3)
    ax.set_xticks([20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000])
    ax.set_xticklabels(["20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"])
    style_axes(ax, f"{preset['name']}: spectrum of the tail", "Frequency (Hz)", "Level (dB, 1/6 octave)")
    fig.tight_layout()
    spectrum_file = f"preset-{index}-spectrum.png"
    fig.savefig(os.path.join(out, spectrum_file))
    plt.close(fig)
    return decay_file, spectrum_file, measured


def facts(p):
    if p["kind"] == "switch":
        return f"Off or on; default {esc(p['default'])}."
    if p["kind"] == "choice":
        return f"{esc(p['minimum'])} to {esc(p['maximum'])}; default {esc(p['default'])}."
    return (f"{esc(with_unit(p['minimum'], p['unit']))} to {esc(with_unit(p['maximum'], p['unit']))}; "
            f"default {esc(with_unit(p['default'], p['unit']))}.")


def controls(ids, params, tips):
    items = []
    for pid in ids:
        if pid not in params:
            raise ManualError(f"the manual names a control '{pid}' the plug-in does not have")
        p = params[pid]
        items.append(f'<dt id="c-{esc(pid)}">{esc(p["name"])}</dt>\n'
                     f'<dd>{esc(p["description"])} <span class="facts">{facts(p)}</span><br>'
                     f'<em>Tip:</em> {esc(tips[pid])}</dd>')
    return '<dl class="controls">\n' + "\n".join(items) + "\n</dl>"


def parameter_table(params_list):
    rows = ["<table>", "<tr><th>Name</th><th>ID</th><th>Range</th><th>Default</th><th>Unit</th><th>What it does</th></tr>"]
    for p in params_list:
        if p["kind"] == "switch":
            rng = "off / on"
        else:
            rng = f"{p['minimum']} to {p['maximum']}"
        rows.append(f"<tr><td>{esc(p['name'])}</td><td><code>{esc(p['id'])}</code></td><td>{esc(rng)}</td>"
                    f"<td>{esc(p['default'])}</td><td>{esc(p['unit'])}</td><td>{esc(p['description'])}</td></tr>")
    rows.append("</table>")
    return "\n".join(rows)


def note_table(notes):
    head = "".join(f"<th>at {t} BPM</th>" for t in TEMPI)
    rows = ["<table>", f"<tr><th>Note</th><th>Length</th>{head}</tr>"]
    for n in notes:
        cells = "".join(f"<td>{60000.0 * n['quarterNotes'] / t:.1f} ms</td>" for t in TEMPI)
        rows.append(f"<tr><td><strong>{esc(n['text'])}</strong></td><td>{esc(n['words'])}</td>{cells}</tr>")
    rows.append("</table>")
    return '<div class="scroll">' + "\n".join(rows) + "</div>"


def preset_cards(assets, out, presets, purposes):
    cards = []
    for i, preset in enumerate(presets):
        name = preset["name"]
        if name not in purposes:
            raise ManualError(f"the factory preset '{name}' has no text in text.json")
        decay_file, spectrum_file, measured = preset_plots(assets, out, i, preset)
        settings = "".join(f"<li>{esc(v['name'])}: {esc(with_unit(v['text'], v['unit']))}</li>" for v in preset["values"])
        slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        cards.append(f'<section class="card" id="preset-{slug}">\n<h3>{esc(name)}</h3>\n<p>{esc(purposes[name])}</p>\n'
                     f'<ul class="settings">{settings}</ul>\n'
                     f'<div class="plots"><img src="images/{decay_file}" width="552" height="384" '
                     f'alt="{esc(name)}: energy decay, RT60 {measured:.2f} s">'
                     f'<img src="images/{spectrum_file}" width="552" height="384" alt="{esc(name)}: spectrum of the tail"></div>\n'
                     f"</section>")
    return "\n".join(cards)


def build(assets, out, version):
    with open(os.path.join(HERE, "text.json")) as f:
        text = json.load(f)
    with open(os.path.join(assets, "parameters.json")) as f:
        described = json.load(f)
    with open(os.path.join(assets, "presets.json")) as f:
        presets = json.load(f)
    with open(os.path.join(assets, "callouts.json")) as f:
        callouts = json.load(f)
    with open(os.path.join(HERE, "manual.html.in")) as f:
        page = f.read()

    params = {p["id"]: p for p in described["parameters"]}
    tips = text["tips"]
    for pid in params:
        if pid not in tips:
            raise ManualError(f"the parameter '{pid}' has no tip in text.json")
    for pid in tips:
        if pid not in params:
            raise ManualError(f"text.json has a tip for '{pid}', which the plug-in does not have")
    for name in text["presets"]:
        if name not in [p["name"] for p in presets]:
            raise ManualError(f"text.json describes a preset '{name}' the plug-in does not have")

    images = os.path.join(out, "images")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(images)
    for picture in PICTURES:
        shutil.copy(os.path.join(assets, picture), images)
    ducking = ducking_plot(assets, images)

    named = set()

    def fill_controls(match):
        ids = match.group(1).split()
        named.update(ids)
        return controls(ids, params, tips)

    page = re.sub(r"\{\{CONTROLS ([^}]+)\}\}", fill_controls, page)
    missing = [pid for pid in params if pid not in named]
    if missing:
        raise ManualError(f"no panel of the manual describes {', '.join(missing)}")

    replacements = {
        "VERSION": esc(version),
        "CALLOUTS": '<ol class="callouts">\n' + "\n".join(f"<li>{esc(c)}</li>" for c in callouts) + "\n</ol>",
        "PARAMETER_TABLE": parameter_table(described["parameters"]),
        "PRESET_CARDS": preset_cards(assets, images, presets, text["presets"]),
        "NOTE_TABLE": note_table(described["notes"]),
        "DUCKING_SETTINGS": esc(f"the settings of \"{ducking['preset']}\" with Depth {ducking['duckDepth']} and "
                                f"Threshold {ducking['duckThreshold']} (Attack {ducking['duckAttack']}, "
                                f"Release {ducking['duckRelease']})"),
        "FALLBACK_BPM": f"{described['fallbackBpm']:g}",
        "MAX_SYNCED": f"{described['maxSyncedPreDelaySeconds']:g}",
    }
    for key, value in replacements.items():
        page = page.replace("{{" + key + "}}", value)
    left = re.findall(r"\{\{[^}]*\}\}", page)
    if left:
        raise ManualError(f"placeholders left unfilled: {', '.join(left)}")

    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(page)
    print(f"manual: {os.path.join(out, 'index.html')} ({len(presets)} presets, {len(params)} parameters)")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        build(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3])
    except ManualError as e:
        sys.exit(f"build_manual: {e}")


if __name__ == "__main__":
    main()
