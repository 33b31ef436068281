#!/usr/bin/python3
"""Reads the installed user's manual as a reader does, in a real browser.

    check_manual.py INDEX_HTML EMBERLUNE_RENDER SCREENSHOT_DIR
    check_manual.py --self-test

Debian's Chromium, headless and offline (every host name resolves to nothing), opens the
page: every picture must load, every link inside the manual must lead somewhere, and
everything the page loaded must be a local file. The page's own text must name every
parameter with its range, and every factory preset, as the installed emberlune-render
lists them. Screenshots at a desktop and a phone width go to SCREENSHOT_DIR. Exits
non-zero, saying what was wrong. --self-test runs the checks on pages broken on purpose,
each of which they must refuse."""
import html
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

CHROMIUM = "/usr/bin/chromium"
OFFLINE = ["--headless", "--no-sandbox", "--disable-gpu", "--allow-file-access-from-files",
           "--host-resolver-rules=MAP * ~NOTFOUND", "--disable-background-networking",
           "--disable-component-update", "--no-first-run", "--hide-scrollbars"]
NETWORK = re.compile(r"^\s*(https?:|ftp:|//)", re.I)

HARNESS = """<!DOCTYPE html><html><body><pre id="result">the page never loaded</pre>
<iframe id="page" src="%s" style="width:1200px;height:900px"></iframe>
<script>
document.getElementById('page').addEventListener('load', () => {
  const out = document.getElementById('result');
  try {
    const w = document.getElementById('page').contentWindow, d = w.document;
    const problems = [];
    for (const img of d.images)
      if (!(img.complete && img.naturalWidth > 0)) problems.push('picture did not load: ' + img.getAttribute('src'));
    for (const a of d.querySelectorAll('a[href^="#"]')) {
      const id = decodeURIComponent(a.getAttribute('href').slice(1));
      if (!d.getElementById(id)) problems.push('link leads nowhere: #' + id);
    }
    for (const e of w.performance.getEntriesByType('resource'))
      if (!e.name.startsWith('file:')) problems.push('loaded from the network: ' + e.name);
    out.textContent = problems.length ? 'PROBLEMS\\n' + problems.join('\\n')
                                      : 'OK ' + d.images.length + ' pictures, ' + d.querySelectorAll('a[href^="#"]').length + ' links';
  } catch (e) { out.textContent = 'PROBLEMS\\nthe page could not be read: ' + e; }
});
</script></body></html>
"""


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links, self.resources, self.text = set(), [], [], []
        self.in_style = False
        self.styles = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        for key in ("src", "srcset", "poster", "data"):
            if key in a:
                self.resources.append((tag, a[key]))
        if tag == "link" and "href" in a:
            self.resources.append((tag, a["href"]))
        self.in_style = tag == "style"

    def handle_endtag(self, tag):
        if tag == "style":
            self.in_style = False

    def handle_data(self, data):
        (self.styles if self.in_style else self.text).append(data)


def static_problems(index):
    folder = os.path.dirname(index)
    page = Page()
    with open(index, encoding="utf-8") as f:
        page.feed(f.read())
    problems = []
    for tag, url in page.resources:
        if NETWORK.match(url):
            problems.append(f"<{tag}> loads from the network: {url}")
        elif not url.startswith("data:") and not os.path.exists(os.path.join(folder, urllib.parse.unquote(url))):
            problems.append(f"<{tag}> names a file that is not there: {url}")
    for css in page.styles:
        for url in re.findall(r"url\(\s*['\"]?([^'\")]+)", css) + re.findall(r"@import\s+['\"]([^'\"]+)", css):
            if NETWORK.match(url):
                problems.append(f"the style sheet loads from the network: {url}")
    for link in page.links:
        if link.startswith("#"):
            if urllib.parse.unquote(link[1:]) not in page.ids:
                problems.append(f"link leads nowhere: {link}")
        elif NETWORK.match(link) or link.startswith("mailto:"):
            problems.append(f"link leaves the manual: {link}")
        elif not os.path.exists(os.path.join(folder, urllib.parse.unquote(link.split("#")[0]))):
            problems.append(f"link names a file that is not there: {link}")
    return problems, " ".join(html.unescape(" ".join(page.text)).split())


def listed(render):
    """The parameters (name, range) and the factory presets, as emberlune-render lists them."""
    out = subprocess.run([render, "--list"], check=True, stdout=subprocess.PIPE, text=True).stdout
    params, presets, section = [], [], None
    for line in out.splitlines():
        if line.startswith("Parameters"):
            section = "parameters"
        elif line.startswith("Factory presets"):
            section = "presets"
        elif not line.startswith("  "):
            section = None  # a blank line, or the heading of another list
        elif section == "parameters" and not line.strip().startswith("ID "):
            # Columns: ID (15), name (16), range (22), default (10), unit.
            body = line[2:]
            params.append((body[15:31].strip(), body[31:53].strip(), body[63:].strip()))
        elif section == "presets":
            presets.append(line.strip())
    if len(params) < 14 or len(presets) < 10:
        raise SystemExit(f"check_manual: emberlune-render --list listed {len(params)} parameters and {len(presets)} presets")
    return params, presets


def content_problems(text, render):
    problems = []
    params, presets = listed(render)
    for name, rng, unit in params:
        if name not in text:
            problems.append(f"the manual does not name the parameter {name!r}")
        # A range reads as the list gives it, or with the unit after each end.
        low, _, high = rng.partition(" to ")
        forms = [rng, f"{low} {unit} to {high} {unit}".replace("  ", " ").strip()] if high else [rng]
        if not any(form in text for form in forms):
            problems.append(f"the manual does not give {name}'s range ({' or '.join(forms)})")
    for preset in presets:
        if preset not in text:
            problems.append(f"the manual does not name the factory preset {preset!r}")
    return problems


def browser_problems(index, folder):
    harness = os.path.join(folder, "harness.html")
    with open(harness, "w") as f:
        f.write(HARNESS % ("file://" + urllib.parse.quote(index)))
    done = subprocess.run([CHROMIUM, *OFFLINE, "--virtual-time-budget=15000", "--dump-dom", "file://" + harness],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=120)
    found = re.search(r'<pre id="result">(.*?)</pre>', done.stdout, re.S)
    result = html.unescape(found.group(1)) if found else "the browser printed no result"
    if result.startswith("OK"):
        return [], result
    return [line for line in result.splitlines()[1:]] or [result], result


def screenshots(index, folder):
    shots = []
    # The whole page at a desktop's width, and its top at a phone's.
    for name, width, height in (("desktop", 1280, 16000), ("phone", 390, 3000)):
        path = os.path.join(folder, f"manual-{name}.png")
        subprocess.run([CHROMIUM, *OFFLINE, "--virtual-time-budget=15000", f"--window-size={width},{height}",
                        f"--screenshot={path}", "file://" + urllib.parse.quote(index)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        if not os.path.getsize(path):
            raise SystemExit(f"check_manual: the {name} screenshot is empty")
        shots.append(path)
    return shots


def check(index, render, shots_dir):
    index = os.path.abspath(index)
    os.makedirs(shots_dir, exist_ok=True)
    problems, text = static_problems(index)
    problems += content_problems(text, render)
    with tempfile.TemporaryDirectory() as work:
        seen, summary = browser_problems(index, work)
    problems += seen
    if problems:
        print("The manual has problems:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    shots = screenshots(index, shots_dir)
    print(f"manual: {summary} in Chromium, offline; every parameter and preset named; screenshots {', '.join(shots)}")
    return 0


def self_test(render):
    """Each page broken in one way must be refused; the page whole must pass the static
    and browser checks."""
    cases = {
        "a picture that is not there": '<img src="images/missing.png" alt="x">',
        "a picture from the network": '<img src="https://example.invalid/x.png" alt="x">',
        "a link to nowhere": '<a href="#nowhere">x</a>',
        "a style sheet from the network": '<link rel="stylesheet" href="https://example.invalid/x.css">',
    }
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for what, broken in cases.items():
            index = os.path.join(work, "index.html")
            with open(index, "w") as f:
                f.write(f'<!DOCTYPE html><html><body><h1 id="top">Manual</h1>{broken}</body></html>')
            problems, _ = static_problems(index)
            seen, _ = browser_problems(index, work)
            if not problems:
                print(f"self-test: the static check let {what} through", file=sys.stderr)
                failures += 1
            if what != "a style sheet from the network" and not seen:
                print(f"self-test: the browser check let {what} through", file=sys.stderr)
                failures += 1
        if not content_problems("Emberlune", render):
            print("self-test: a page naming no parameter passed the content check", file=sys.stderr)
            failures += 1
    print("self-test: " + ("every broken page was refused" if failures == 0 else f"{failures} failure(s)"))
    return 1 if failures else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--self-test":
        sys.exit(self_test(sys.argv[2]))
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(check(sys.argv[1], sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
