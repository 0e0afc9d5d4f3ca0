#!/usr/bin/env python3
"""Draws every room backdrop wider and taller than its room, so that a wide phone shows more
scenery around the room instead of bars.

Each scene (`bg_NAME.svg`, drawn for the room itself) becomes `bg_NAME_wide.svg`: the scene in the
middle, mirrored copies of it continuing every side and corner, and for the levels the ground
piece continued under the side scenery. Parts of a scene that must not repeat (a sun, a sign) are
named by their `<!-- comment -->` and left out of the mirrored copies. The manifest's origin of the
wide picture is where the room's top-left corner lies in it, so the room's own coordinates stay.

Run from the repository root after changing a scene: tools/widen_backdrops.py
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites")

# margins (left/right, top, bottom) in room pixels for each kind of room
LEVEL = (180, 80, 100)     # 1200 x 640 rooms: 1560 x 820, origin (180, 80)
MENU = (90, 45, 50)        # 600 x 320 rooms: 780 x 415, origin (90, 45)
SCALES = (280, 60, 60)     # the weigh-in, 1200 x 720: 1760 x 840, origin (280, 60)

# file, margins, ground (file, room y) or None, what is kept out of the mirrored copies: comment
# sections by name, or "lines A-B" of the scene's file (for files without comments)
BACKDROPS = [
    ("levels/bg_city.svg", LEVEL, ("levels/ground_city.svg", 530), ["sun"]),
    ("levels/bg_shore.svg", LEVEL, ("levels/ground_shore.svg", 640), ["sun"]),
    ("levels/bg_desert.svg", LEVEL, ("levels/ground_desert.svg", 530), ["sun"]),
    ("levels/bg_ice.svg", LEVEL, ("levels/ground_ice.svg", 530), ["moon"]),
    ("levels/bg_outback.svg", LEVEL, ("levels/ground_outback.svg", 530), ["sun"]),
    ("levels/bg_palace.svg", LEVEL, ("levels/ground_palace.svg", 530), ["sun"]),
    ("levels/bg_bamboo.svg", LEVEL, ("levels/ground_bamboo.svg", 640), ["pale sun"]),
    ("levels/bg_jungle.svg", LEVEL, ("levels/ground_jungle.svg", 530), ["sun"]),
    ("levels/bg_stadium.svg", LEVEL, ("levels/ground_stadium.svg", 530), ["goal far right"]),
    ("levels/bg_colosseum.svg", LEVEL, ("levels/ground_colosseum.svg", 530), ["evening sun"]),
    ("menus/bg_menu.svg", MENU, None, ["lines 4-4"]),
    ("menus/bg_levelselect.svg", MENU, None, []),
    ("menus/bg_about.svg", MENU, None, ["paper"]),
    ("story/bg_nyc1.svg", LEVEL, None, []),
    ("story/bg_egypt.svg", LEVEL, None, ["lines 4-5"]),
    ("story/bg_rome2.svg", LEVEL, None, ["lines 7-7"]),
    ("story/bg_story.svg", LEVEL, None, ["lines 20-25"]),
    ("story/bg_orbs.svg", LEVEL, None, []),
    ("story/bg_scales.svg", SCALES, None, []),
    ("ending/bg_conclusion0.svg", LEVEL, None, ["lines 8-22"]),
    ("ending/bg_conclusion1.svg", LEVEL, None, ["lines 99-108"]),
]


def read_svg(path, blank_lines=()):
    text = open(path, encoding="utf-8").read()
    if blank_lines:
        lines = text.split("\n")
        for a, b in blank_lines:
            for n in range(a - 1, min(b, len(lines))):
                lines[n] = ""
        text = "\n".join(lines)
    m = re.search(r"<svg\b[^>]*>", text)
    head = m.group(0)
    w = float(re.search(r'\bwidth="([\d.]+)"', head).group(1))
    h = float(re.search(r'\bheight="([\d.]+)"', head).group(1))
    body = text[m.end():text.rindex("</svg>")]
    defs = "".join(re.findall(r"<defs>.*?</defs>", body, re.S))
    body = re.sub(r"<defs>.*?</defs>", "", body, flags=re.S)
    return w, h, defs, body


def sections(body):
    """The body split at its comments: [(name, text)], the part before the first comment named ''."""
    parts, name, pos = [], "", 0
    for m in re.finditer(r"<!--(.*?)-->", body, re.S):
        parts.append((name, body[pos:m.start()]))
        name, pos = m.group(1).strip().lower(), m.end()
    parts.append((name, body[pos:]))
    return parts


def without(body, skip):
    return "".join(t for n, t in sections(body) if not any(n.startswith(s) for s in skip))


def prefix_ids(defs, body, prefix):
    """Gives the ids of a second drawing (the ground) a prefix so they cannot meet the scene's."""
    for ident in re.findall(r'\bid="([^"]+)"', defs + body):
        defs = defs.replace(f'id="{ident}"', f'id="{prefix}{ident}"')
        body = body.replace(f"url(#{ident})", f"url(#{prefix}{ident})")
        defs = defs.replace(f"url(#{ident})", f"url(#{prefix}{ident})")
    return defs, body


# ---------------------------------------------------------------- outlines along the room's edges
# A scene's shapes often close along the room's edges (a hill "... V640 H0 Z") or reach beyond
# them; inside the room those outline parts were never seen, but next to a mirror image they would
# draw lines at the seams. Such shapes are split into their fill and an outline without the
# straight parts that run along or beyond an edge.

STROKE_ATTRS = ("stroke", "stroke-width", "stroke-linejoin", "stroke-linecap", "stroke-dasharray", "stroke-opacity",
                "stroke-miterlimit")


def attrs_of(tag):
    return dict(re.findall(r'([\w:-]+)="([^"]*)"', tag))


def path_segments(d):
    """Absolute segments of a path as (kind, points) with the start point first; None when the path
    uses commands this does not follow (arcs, smooth curves)."""
    toks = re.findall(r"[A-Za-z]|-?(?:\d+\.?\d*|\.\d+)(?:[eE]-?\d+)?", d)
    segs, i, cmd = [], 0, None
    x = y = sx = sy = 0.0

    def num():
        nonlocal i
        v = float(toks[i])
        i += 1
        return v

    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            cmd = t
            i += 1
            if cmd in "Zz":
                segs.append(("L", [(x, y), (sx, sy)], True))
                x, y = sx, sy
                continue
        if cmd is None or cmd in "AaSsTt":
            return None
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            x, y = ox + num(), oy + num()
            sx, sy = x, y
            segs.append(("M", [(x, y)], False))
            cmd = "l" if rel else "L"
        elif c == "L":
            nx, ny = ox + num(), oy + num()
            segs.append(("L", [(x, y), (nx, ny)], False))
            x, y = nx, ny
        elif c == "H":
            nx = (x if rel else 0.0) + num()
            segs.append(("L", [(x, y), (nx, y)], False))
            x = nx
        elif c == "V":
            ny = (y if rel else 0.0) + num()
            segs.append(("L", [(x, y), (x, ny)], False))
            y = ny
        elif c == "Q":
            p1 = (ox + num(), oy + num())
            p2 = (ox + num(), oy + num())
            segs.append(("Q", [(x, y), p1, p2], False))
            x, y = p2
        elif c == "C":
            p1 = (ox + num(), oy + num())
            p2 = (ox + num(), oy + num())
            p3 = (ox + num(), oy + num())
            segs.append(("C", [(x, y), p1, p2, p3], False))
            x, y = p3
        else:
            return None
    return segs


def on_edge(a, b, w, h, top=True):
    """Does the straight segment a-b run along or beyond one of the room's edges?"""
    e = 0.75
    return ((a[0] <= e and b[0] <= e) or (a[0] >= w - e and b[0] >= w - e) or (top and a[1] <= e and b[1] <= e) or
            (a[1] >= h - e and b[1] >= h - e))


def outline_without_edges(segs, w, h, top):
    out, pen = [], None
    dropped = False
    for kind, pts, _closing in segs:
        if kind == "M":
            continue
        if kind == "L" and on_edge(pts[0], pts[1], w, h, top):
            dropped = True
            pen = None
            continue
        if pen != pts[0]:
            out.append("M%g,%g" % pts[0])
        out.append(kind + " ".join("%g,%g" % p for p in pts[1:]))
        pen = pts[-1]
    return ("".join(out) if dropped else None)


def clamp_straight(segs, w, h):
    """The path with the ends of its straight parts kept inside the room: what reached beyond the
    room was never seen, and next to a mirror image it would show as a band of its own colour."""
    cl = lambda p: (min(max(p[0], 0.0), w), min(max(p[1], 0.0), h))
    out, changed = [], False
    for kind, pts, closing in segs:
        if kind in ("M", "L"):
            q = [cl(p) for p in pts]
            changed = changed or q != pts
            pts = q
        out.append((kind, pts, closing))
    return out, changed


def path_d(segs):
    d = []
    for kind, pts, closing in segs:
        if kind == "M":
            d.append("M%g,%g" % pts[0])
        elif closing:
            d.append("Z")
        else:
            d.append(kind + " ".join("%g,%g" % p for p in pts[1:]))
    return "".join(d)


def split_edge_outlines(body, w, h, top=True):
    """Every shape of the scene itself (not inside a moved group) kept inside the room, with no
    outline along its edges. `top`: the top edge counts as an edge (not for a ground, whose top is
    its walking line)."""
    result, pos, transformed = [], 0, []
    for m in re.finditer(r"<(/?)(\w+)\b[^>]*?(/?)>", body):
        closing, name, selfclose = m.group(1), m.group(2), m.group(3)
        tag = m.group(0)
        if name == "g":
            if closing:
                if transformed:
                    transformed.pop()
            elif not selfclose:
                transformed.append("transform=" in tag)
            continue
        if closing or any(transformed) or "transform=" in tag or name not in ("path", "rect", "polygon"):
            continue
        a = attrs_of(tag)
        if name == "polygon":
            v = re.findall(r"-?(?:\d+\.?\d*|\.\d+)", a.get("points", ""))
            if len(v) < 6:
                continue
            d = "M" + " L".join("%s,%s" % (v[i], v[i + 1]) for i in range(0, len(v) - 1, 2)) + " Z"
        elif name == "rect":
            if "rx" in a or "ry" in a or "width" not in a:
                continue
            x0, y0 = float(a.get("x", 0)), float(a.get("y", 0))
            x1, y1 = x0 + float(a["width"]), y0 + float(a["height"])
            d = "M%g,%g H%g V%g H%g Z" % (x0, y0, x1, y1, x0)
        else:
            d = a.get("d", "")
        segs = path_segments(d)
        # only closed shapes: an open path is a line drawn on purpose (and its dashes start where it does)
        if not segs or not any(closing for _k, _p, closing in segs):
            continue
        segs, clamped = clamp_straight(segs, w, h)
        stroked = a.get("stroke", "none") != "none"
        line = outline_without_edges(segs, w, h, top) if stroked else None
        if not clamped and line is None:
            continue
        keep = "".join(' %s="%s"' % (k, v) for k, v in a.items()
                       if k not in STROKE_ATTRS + ("d", "x", "y", "width", "height", "points"))
        stroke_attrs = "".join(' %s="%s"' % (k, v) for k, v in a.items() if k in STROKE_ATTRS or k == "opacity")
        filled = '<path d="%s"%s/>' % (path_d(segs), keep) if a.get("fill", "black") != "none" else ""
        if line is None and stroked:
            lined = '<path d="%s" fill="none"%s/>' % (path_d(segs), stroke_attrs)
        else:
            lined = '<path d="%s" fill="none"%s/>' % (line, stroke_attrs) if line else ""
        result.append(body[pos:m.start()])
        result.append(filled + lined)
        pos = m.end()
    result.append(body[pos:])
    return "".join(result)

# ---------------------------------------------------------------- mirror images hold only what they show
# Each mirror image shows one strip of the scene. Shapes that cannot reach their strip are left out
# of it, so that the wide picture costs little more to rasterize than the scene itself.

def bbox_of(name, a):
    """Bounding box (x0, y0, x1, y1) of a plain shape in its own coordinates, or None."""
    try:
        pad = float(a.get("stroke-width", 1)) + 2
        if name == "rect":
            x, y = float(a.get("x", 0)), float(a.get("y", 0))
            return (x - pad, y - pad, x + float(a["width"]) + pad, y + float(a["height"]) + pad)
        if name in ("circle", "ellipse"):
            rx = float(a.get("r", a.get("rx", 0)))
            ry = float(a.get("r", a.get("ry", 0)))
            cx, cy = float(a.get("cx", 0)), float(a.get("cy", 0))
            return (cx - rx - pad, cy - ry - pad, cx + rx + pad, cy + ry + pad)
        if name == "line":
            xs = (float(a.get("x1", 0)), float(a.get("x2", 0)))
            ys = (float(a.get("y1", 0)), float(a.get("y2", 0)))
            return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)
        if name in ("polygon", "polyline"):
            v = [float(t) for t in re.findall(r"-?(?:\d+\.?\d*|\.\d+)", a.get("points", ""))]
            xs, ys = v[0::2], v[1::2]
            return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)
        if name == "path":
            segs = path_segments(a.get("d", ""))
            if not segs:
                return None
            pts = [p for _k, ps, _c in segs for p in ps]
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)
    except (KeyError, ValueError, IndexError):
        return None
    return None


def only_reaching(body, region):
    """The body without the plain shapes whose boxes miss the region (x0, y0, x1, y1)."""
    rx0, ry0, rx1, ry1 = region
    result, pos, transformed = [], 0, []
    for m in re.finditer(r"<(/?)(\w+)\b[^>]*?(/?)>", body):
        closing, name, selfclose = m.group(1), m.group(2), m.group(3)
        tag = m.group(0)
        if name == "g":
            if closing:
                if transformed:
                    transformed.pop()
            elif not selfclose:
                transformed.append("transform=" in tag)
            continue
        if closing or not selfclose or any(transformed) or "transform=" in tag:
            continue
        b = bbox_of(name, attrs_of(tag))
        if b is None or (b[2] >= rx0 and b[0] <= rx1 and b[3] >= ry0 and b[1] <= ry1):
            continue
        result.append(body[pos:m.start()])
        pos = m.end()
    result.append(body[pos:])
    return "".join(result)


def widen(rel, margins, ground, skip):
    src = os.path.join(ROOT, rel)
    w, h, defs, body = read_svg(src)
    body = split_edge_outlines(body, w, h)
    ranges = [tuple(int(v) for v in k.split()[1].split("-")) for k in skip if k.startswith("lines ")]
    skip = [k for k in skip if not k.startswith("lines ")]
    mirror_body = split_edge_outlines(read_svg(src, ranges)[3], w, h) if ranges else body
    ex, et, eb = margins
    W, H = w + 2 * ex, h + et + eb
    mirrored = without(mirror_body, skip)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W:g}" height="{H:g}" viewBox="0 0 {W:g} {H:g}">',
           f"  <!-- generated by tools/widen_backdrops.py from {os.path.basename(rel)}: the room's scene in the",
           f"       middle (its top-left corner at {ex:g}, {et:g}), continued mirrored on every side -->"]
    gdefs = gbody = ""
    if ground:
        gw, gh, gdefs, gbody = read_svg(os.path.join(ROOT, ground[0]))
        gbody = split_edge_outlines(gbody, gw, gh, top=False)
        gdefs, gbody = prefix_ids(gdefs, gbody, "g_")
    out.append(defs + gdefs)

    def copy(text, tx, ty, sx, sy):
        return f'  <g transform="translate({tx:g},{ty:g}) scale({sx:g},{sy:g})">{text}</g>'

    # the scene's mirror images: x' = ex - x (left), ex + 2w - x (right); y' = et - y (top), et + 2h - y (bottom)
    # (each mirror image reaches 1 px under the scene, so that no seam shows where their edges meet)
    xs = [(ex + 1, -1), (ex + 2 * w - 1, -1), (ex, 1)]
    ys = [(et + 1, -1), (et + 2 * h - 1, -1), (et, 1)]
    inf = float("inf")
    for tx, sx in xs:
        for ty, sy in ys:
            if sx == 1 and sy == 1:
                continue
            # the strip of the scene this image shows, in the scene's own coordinates
            rx = (-inf, inf) if sx == 1 else ((-inf, ex + 2) if tx < ex + w else (w - ex - 2, inf))
            ry = (-inf, inf) if sy == 1 else ((-inf, et + 2) if ty < et + h else (h - eb - 2, inf))
            out.append(copy(only_reaching(mirrored, (rx[0], ry[0], rx[1], ry[1])), tx, ty, sx, sy))
    if ground:
        gy = ground[1]
        # the ground under the side scenery, and continued downwards (alternately mirrored) to the bottom
        rows, y, flip = [], gy, False
        while y < h + eb:
            rows.append((et + y + (gh if flip else 0), -1 if flip else 1))
            y += gh
            flip = not flip
        # below the first row the walking line's outline would only draw stripes: left out there
        deeper = re.sub(r'<(line|path|polyline)\b[^>]*stroke="#2b1d16"[^>]*/>', "", gbody)
        for ty, sy in rows:
            first = ty == et + gy
            for tx, sx in ((ex + 1, -1), (ex + 2 * gw - 1, -1)) + (() if first else ((ex, 1),)):
                out.append(copy(gbody if first else deeper, tx, ty, sx, sy))
    out.append(copy(body, ex, et, 1, 1))
    out.append("</svg>\n")
    dst = src[:-4] + "_wide.svg"
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    return dst, W, H


def main():
    for rel, margins, ground, skip in BACKDROPS:
        dst, W, H = widen(rel, margins, ground, skip)
        print(f"{os.path.relpath(dst, ROOT)}: {W:g} x {H:g}, origin {margins[0]} {margins[1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
