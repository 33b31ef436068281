"""Ardour's GUI on a virtual screen, driven as a user drives it: Xvfb, Debian's openbox as
the window manager, xdotool for the mouse and keys, and the X window tree for where
things are. What the GUI stage (ardour_gui_stage.py) builds its checks from.

Positions come from the window tree (xwininfo) and from the product (the editor's own
layout, printed by emberlune_editor_layout); only Ardour's mixer strip, which has no X
windows of its own, is found on the screen by its colours (see Ardour.open_plugin_window)."""
import os
import re
import shutil
import signal
import subprocess
import time

# Ardour's window titles.
MAIN_TITLE = "emberlune - Ardour"
SETUP_TITLE = "Audio/MIDI Setup"
PLUGIN_TITLE = "Verb: Emberlune"


class GuiFailure(Exception):
    pass


def wait_for(what, predicate, timeout=30.0, interval=0.1):
    """Polls until predicate() gives something true; returns it, or fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise GuiFailure(f"{what}: not after {timeout:g} s")
        time.sleep(interval)


class Screen:
    """A virtual X screen with a window manager on it."""

    def __init__(self, work, width=1920, height=1200):
        self.work = work
        os.makedirs(work, exist_ok=True)
        # Xvfb picks a free display itself and writes its number to the pipe.
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                      "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise GuiFailure("Xvfb did not start (xvfb.log)")
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(work, "openbox.log"), "w"))
        wait_for("openbox on the screen", lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                           check=False).startswith("_NET_SUPPORTING_WM_CHECK(WINDOW)"))

    def run(self, command, check=True):
        done = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              errors="replace", timeout=60)
        if check and done.returncode != 0:
            raise GuiFailure(f"{' '.join(command)}: exit {done.returncode}: {done.stderr.strip()}")
        return done.stdout

    def close(self):
        for process in (self.wm, self.xvfb):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    # --- windows

    def find(self, title, pid=None):
        """The visible windows whose title contains `title` (of one process's, by pid)."""
        owner = ["--all", "--pid", str(pid)] if pid is not None else []
        out = self.run(["xdotool", "search", "--onlyvisible", *owner, "--name", re.escape(title)], check=False)
        return [int(w) for w in out.split()]

    def info(self, window):
        """A window's absolute position and size, and whether it is viewable."""
        out = self.run(["xwininfo", "-id", str(window)], check=False)
        values = {}
        for key, pattern in (("x", r"Absolute upper-left X:\s+(-?\d+)"), ("y", r"Absolute upper-left Y:\s+(-?\d+)"),
                             ("width", r"Width:\s+(\d+)"), ("height", r"Height:\s+(\d+)")):
            m = re.search(pattern, out)
            if not m:
                return None
            values[key] = int(m.group(1))
        values["viewable"] = "IsViewable" in out
        return values

    def children(self, window):
        """Every window below `window`, as (id, width, height, absolute x, absolute y)."""
        out = self.run(["xwininfo", "-tree", "-id", str(window)], check=False)
        found = []
        for m in re.finditer(r"^\s+(0x[0-9a-f]+) .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$", out, re.M):
            found.append((int(m.group(1), 16), int(m.group(2)), int(m.group(3)), int(m.group(4)), int(m.group(5))))
        return found

    def frame_of(self, window):
        """The window manager's frame around a top-level window: the child of the root
        that holds it."""
        out = self.run(["xwininfo", "-children", "-id", str(window)], check=False)
        root = re.search(r"Root window id: (0x[0-9a-f]+)", out)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        if not root or not parent:
            return None
        if parent.group(1) == root.group(1):
            return window
        return self.frame_of(int(parent.group(1), 16))

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)

    # --- the mouse and the keys

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move_to(self, x, y):
        """The pointer moved to (x, y), returning once it is there. xdotool's --sync waits
        for the pointer to leave where it was, and so waits 15 s for nothing when it is
        already at the place."""
        if self.pointer() != (x, y):
            self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1, repeat=1):
        self.move_to(x, y)
        if repeat == 1:
            # A press held as a hand holds it, not for the few microseconds xdotool would.
            self.run(["xdotool", "mousedown", str(button)])
            time.sleep(0.08)
            self.run(["xdotool", "mouseup", str(button)])
        else:
            self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button)])

    def drag(self, x, y, dx, dy, steps=10):
        self.move_to(x, y)
        self.run(["xdotool", "mousedown", "1"])
        for i in range(1, steps + 1):
            self.move_to(x + dx * i // steps, y + dy * i // steps)
            time.sleep(0.02)
        self.run(["xdotool", "mouseup", "1"])

    def keys(self, *names):
        """Keys typed where the X focus is, as a keyboard types them."""
        self.run(["xdotool", "key", "--delay", "60", *names])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "60", text])

    # --- pixels

    def grab(self, x, y, width, height):
        """The screen's pixels in a rectangle, as (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                               "-depth", "8", "rgb:-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=60).stdout
        if len(data) != width * height * 3:
            raise GuiFailure(f"a screen grab of {width}x{height} gave {len(data)} bytes")
        return width, height, data

    def save(self, path, x, y, width, height):
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                       env=self.env, check=True, timeout=60)


def write_ppm(path, grab):
    """A grab as a PPM picture, for a failure to show what it saw."""
    width, height, pixels = grab
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height))
        f.write(pixels)


def differing_pixels(a, b, ignore=(), tolerance=0):
    """How many pixels of two grabs of the same rectangle differ by more than `tolerance`
    in a colour, leaving out the rectangles in `ignore` (x, y, width, height, relative
    to the grab)."""
    width, height, pa = a
    _, _, pb = b
    count = 0
    for row in range(height):
        spans = [(0, width)]
        for ix, iy, iw, ih in ignore:
            if iy <= row < iy + ih:
                spans = [piece for s0, s1 in spans
                         for piece in ((s0, min(s1, ix)), (max(s0, ix + iw), s1)) if piece[0] < piece[1]]
        for s0, s1 in spans:
            start, end = (row * width + s0) * 3, (row * width + s1) * 3
            if pa[start:end] == pb[start:end]:
                continue
            for k in range(start, end, 3):
                if max(abs(pa[k + c] - pb[k + c]) for c in range(3)) > tolerance:
                    count += 1
    return count


class Ardour:
    """One Ardour GUI process with a session open, its engine running."""

    def __init__(self, screen, env, session_file, log_path, cpus=None):
        self.screen = screen
        self.log_path = log_path
        command = ["ardour", "--no-splash", "--no-announcements", session_file]
        if cpus:
            command = ["taskset", "-c", cpus] + command
        self.process = subprocess.Popen(command, env=dict(env, DISPLAY=screen.display),
                                        stdout=open(log_path, "w"), stderr=subprocess.STDOUT,
                                        start_new_session=True)
        # Ardour may ask for the engine's settings first; the saved ones (the Dummy
        # backend) are filled in, and Return starts it.
        def window():
            self.alive()
            return (screen.find(MAIN_TITLE, self.process.pid)
                    or [("setup", w) for w in screen.find(SETUP_TITLE, self.process.pid)])
        found = wait_for("Ardour's main window", window, timeout=90)[0]
        if isinstance(found, tuple):
            time.sleep(1.0)
            screen.activate(found[1])
            screen.run(["xdotool", "key", "--window", str(found[1]), "Return"])
            found = wait_for("Ardour's main window", lambda: self.alive() and screen.find(MAIN_TITLE, self.process.pid),
                             timeout=90)[0]
        self.main = found
        wait_for("Ardour's main window to be mapped", lambda: (screen.info(self.main) or {}).get("viewable"))
        time.sleep(2.0)

    def alive(self):
        if self.process.poll() is not None:
            raise GuiFailure(f"Ardour ended (exit {self.process.returncode}): {self.last_words()}")
        return True

    def last_words(self):
        try:
            with open(self.log_path, errors="replace") as f:
                lines = [l.strip() for l in f if l.strip()]
        except OSError:
            return ""
        return " / ".join(lines[-3:])[:300]

    def x_errors(self):
        """What Ardour's log says of X errors."""
        with open(self.log_path, errors="replace") as f:
            return [l.strip() for l in f if "X Window System error" in l or "BadWindow" in l]

    def cpu_seconds(self):
        """The CPU time Ardour's threads have taken, to the nanosecond (the scheduler's
        own account: the clock ticks of /proc/PID/stat count only hundredths)."""
        total = 0
        task_dir = f"/proc/{self.process.pid}/task"
        for task in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, task, "schedstat")) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass  # a thread that ended meanwhile
        return total / 1e9

    def key_in_main(self, *names):
        self.screen.activate(self.main)
        self.screen.run(["xdotool", "key", "--clearmodifiers", "--delay", "100", *names])

    def quit(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
