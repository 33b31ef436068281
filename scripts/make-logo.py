#!/usr/bin/python3
"""Draws the Tarnwick wordmark: condensed geometric capitals built from stroked
centre lines and rings, written as one filled SVG path per letter.

Regenerate with: /usr/bin/python3 scripts/make-logo.py > resources/tarnwick-logo.svg
(needs Debian's python3-shapely; the build itself only uses the SVG)."""

from shapely.geometry import LineString, Point, Polygon, box
from shapely.geometry.polygon import orient
from shapely.ops import unary_union
from shapely import affinity

H = 100.0      # cap height
S = 15.0       # stroke
GAP = 5.0      # letter spacing
FLAT, MITRE = 2, 2


def stroke(*points, width=S):
    return LineString(points).buffer(width / 2, cap_style=FLAT, join_style=MITRE, mitre_limit=10)


def ring(cx, cy, rx, ry, width=S):
    outer = affinity.scale(Point(cx, cy).buffer(1.0, resolution=48), rx, ry)
    inner = affinity.scale(Point(cx, cy).buffer(1.0, resolution=48), rx - width, ry - width)
    return outer.difference(inner)


def letter_t(w=50):
    return unary_union([box(0, H - S, w, H), box(w / 2 - S / 2, 0, w / 2 + S / 2, H)]), w


def letter_a(w=52):
    apex = (w / 2, H + 12)
    legs = unary_union([stroke((S * 0.55, -10), apex), stroke(apex, (w - S * 0.55, -10))])
    bar = box(13, 26, w - 13, 26 + S * 0.8)
    return unary_union([legs, bar]), w


def letter_r(w=50):
    r = 27.0
    cx, cy = w - 4 - r, H - r
    stem = box(0, 0, S, H)
    bars = unary_union([box(0, H - S, cx, H), box(0, cy - r, cx, cy - r + S)])
    bowl = ring(cx, cy, r, r).intersection(box(cx, 0, w, H))
    leg = stroke((cx - 6, cy - r + S / 2), (w - S * 0.5, -12))
    return unary_union([stem, bars, bowl, leg]), w


def letter_n(w=50):
    stems = unary_union([box(0, 0, S, H), box(w - S, 0, w, H)])
    diagonal = stroke((S / 2, H + 8), (w - S / 2, -8), width=S * 1.1)
    return unary_union([stems, diagonal]), w


def letter_w(w=70):
    q = w / 4
    return unary_union([stroke((S * 0.5, H + 10), (q, -8)),
                        stroke((q, -8), (2 * q, H * 0.72)),
                        stroke((2 * q, H * 0.72), (3 * q, -8)),
                        stroke((3 * q, -8), (w - S * 0.5, H + 10))]), w


def letter_i(w=S):
    return box(0, 0, w, H), w


def letter_c(w=50):
    arc = ring(w / 2, H / 2, w / 2, H / 2)
    # Open the right side with a horizontal cut, like a machined slot.
    return arc.difference(box(w / 2 + 4, H / 2 - 20, w + 1, H / 2 + 20)), w


def letter_k(w=50):
    stem = box(0, 0, S, H)
    upper = stroke((S - 2, 38), (w - S * 0.5, H + 10))
    lower = stroke((S + 12, 56), (w - S * 0.4, -10))
    return unary_union([stem, upper, lower]), w


def main():
    letters = [letter_t, letter_a, letter_r, letter_n, letter_w, letter_i, letter_c, letter_k]
    shapes, x = [], 0.0
    for make in letters:
        shape, w = make()
        shape = shape.intersection(box(0, 0, w, H))
        shapes.append(affinity.translate(shape, x, 0))
        x += w + GAP
    width = x - GAP

    margin_x, margin_y = 40.0, 30.0
    vw, vh = width + 2 * margin_x, H + 2 * margin_y

    def fmt(v):
        return ("%.1f" % v).rstrip("0").rstrip(".")

    def ring_path(coords):
        pts = list(coords)[:-1]
        return "M" + " L".join("%s %s" % (fmt(px + margin_x), fmt(py + margin_y)) for px, py in pts) + " Z"

    paths = []
    for shape in shapes:
        polys = [shape] if shape.geom_type == "Polygon" else list(shape.geoms)
        d = []
        for poly in polys:
            poly = orient(poly.simplify(0.08, preserve_topology=True), sign=1.0)
            d.append(ring_path(poly.exterior.coords))
            d.extend(ring_path(hole.coords) for hole in poly.interiors)
        paths.append(" ".join(d))

    print('<?xml version="1.0" encoding="UTF-8" standalone="no"?>')
    print('<svg xmlns="http://www.w3.org/2000/svg" version="1.0" width="%s" height="%s" '
          'viewBox="0 0 %s %s" preserveAspectRatio="xMidYMid meet">' % (fmt(vw), fmt(vh), fmt(vw), fmt(vh)))
    print('<title>Tarnwick</title>')
    print('<g transform="translate(0,%s) scale(1,-1)" fill="#000000" stroke="none">' % fmt(vh))
    for d in paths:
        print('<path d="%s"/>' % d)
    print('</g>')
    print('</svg>')


if __name__ == "__main__":
    main()
