#!/usr/bin/env python3
"""Draws the weigh-in verdict frames from each contestant's weigh-in picture.

    tools/weigh_poses.py [assets/sprites/scales]

For every weigh_<name>_0.svg (the picture shown while the counters run) this writes
weigh_<name>_1.svg, the cheer (happy closed eyes, no sweat, gold sparkles), and
weigh_<name>_2.svg, the sulk (drooping lids over lowered pupils, sad brows, tears, a slump).
Both keep the picture's size and its feet on the bottom row. Run it again after changing a
frame 0 and look at the result with build/svg_preview.
"""
import math
import re
import sys
from pathlib import Path

INK = "#2b1d16"
GOLD = "#ffd23f"
TEAR = "#8fd3f0"
HAS_BROWS = {"weigh_eagle_0.svg"}  # pictures that draw brows of their own
OUTLINE = f'stroke="{INK}" stroke-linejoin="round" stroke-linecap="round"'


def attr(el, name):
    m = re.search(r'\s' + name + r'="([^"]*)"', el)
    return m.group(1) if m else None


def bbox(el):
    if el.startswith("<circle"):
        cx, cy, r = (float(attr(el, k)) for k in ("cx", "cy", "r"))
        return (cx - r, cy - r, cx + r, cy + r)
    d = attr(el, "d") or ""
    if re.search(r"[AaQqCc]", d):  # only the polyline shapes matter for the eyes
        nums = [float(v) for v in re.findall(r"-?\d+\.?\d*", d)]
        pts = list(zip(nums[0::2], nums[1::2]))
    else:
        pts = [(float(a), float(b)) for a, b in re.findall(r"(-?\d+\.?\d*)[ ,](-?\d+\.?\d*)", d)]
    if not pts:
        return (0, 0, 0, 0)
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def inside(b, outer, pad=0.8):
    return b[0] >= outer[0] - pad and b[1] >= outer[1] - pad and b[2] <= outer[2] + pad and b[3] <= outer[3] + pad


def covers(el, x, y):
    """Whether a filled polyline shape covers the point (even-odd rule)."""
    d = attr(el, "d") or ""
    if not el.startswith("<path") or re.search(r"[AaQqCc]", d):
        return False
    pts = [(float(a), float(b)) for a, b in re.findall(r"(-?\d+\.?\d*)[ ,](-?\d+\.?\d*)", d)]
    hit = False
    for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def is_mood_mark(el, prev):
    """The frame-0 marks of nerves or swagger: sweat drops with their shine, shake lines, sparkles."""
    fill = attr(el, "fill")
    if fill in (TEAR, "#fff2a8"):
        return True
    if el.startswith("<circle") and prev is not None and attr(prev, "fill") == TEAR:
        return True
    d = attr(el, "d") or ""
    return fill == "none" and attr(el, "stroke-width") == "2" and re.fullmatch(r"M[^MLA]*Q[^MLA]*M[^MLA]*Q[^MLA]*", d)


def find_eyes(els):
    """Each eye: its white (an opaque white shape at least 8 px wide), the elements drawn inside it
    right after it (outline, pupil, shine, lid), and the colour of the face under it."""
    eyes, taken = [], set()
    for i, el in enumerate(els):
        if i in taken or attr(el, "fill") != "#ffffff" or not el.startswith("<path"):
            continue
        b = bbox(el)
        if b[2] - b[0] < 8 or b[3] - b[1] < 0.7 * (b[2] - b[0]):  # not a grin's teeth
            continue
        group = [i]
        j = i + 1
        while j < len(els) and inside(bbox(els[j]), b):
            group.append(j)
            j += 1
        lid = None
        for k in group:
            f = attr(els[k], "fill")
            if f not in (None, "none", "#ffffff", INK) and k != i:
                lid = f
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        if lid is None:  # the last shape drawn under the eye's centre is the face
            for k in range(i - 1, -1, -1):
                f = attr(els[k], "fill")
                if f not in (None, "none", "#ffffff", INK) and covers(els[k], cx, cy):
                    lid = f
                    break
        outline = next((els[k] for k in group if attr(els[k], "fill") == "none"), None)
        eyes.append({"box": b, "group": group, "lid": lid or "#e8dcc8", "outline": outline, "white": el})
        taken.update(group)
    eyes.sort(key=lambda e: e["box"][0])
    return eyes


def f1(v):
    return f"{v:.1f}"


def star(cx, cy, r, fill=GOLD):
    k = r * 0.28
    d = (f"M{f1(cx)} {f1(cy - r)} Q{f1(cx + k)} {f1(cy - k)} {f1(cx + r)} {f1(cy)} "
         f"Q{f1(cx + k)} {f1(cy + k)} {f1(cx)} {f1(cy + r)} Q{f1(cx - k)} {f1(cy + k)} {f1(cx - r)} {f1(cy)} "
         f"Q{f1(cx - k)} {f1(cy - k)} {f1(cx)} {f1(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}" {OUTLINE} stroke-width="2"/>'


def drop(cx, top, r):
    d = (f"M{f1(cx)} {f1(top)} Q{f1(cx + r)} {f1(top + r * 1.3)} {f1(cx + r)} {f1(top + r * 1.9)} "
         f"A{f1(r)} {f1(r)} 0 1 1 {f1(cx - r)} {f1(top + r * 1.9)} Q{f1(cx - r)} {f1(top + r * 1.3)} {f1(cx)} {f1(top)} Z")
    return (f'<path d="{d}" fill="{TEAR}" {OUTLINE} stroke-width="2"/>'
            f'<circle cx="{f1(cx - r * 0.35)}" cy="{f1(top + r * 1.7)}" r="{f1(max(0.8, r * 0.3))}" fill="#ffffff"/>')


def brow(d, width):
    return f'<path d="{d}" fill="none" {OUTLINE} stroke-width="{width}"/>'


def haloed(d, width):
    """A dark stroke with a white rim, so it reads on a pale face and on a panda's patch alike."""
    return (f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="{width + 1.5}" stroke-linejoin="round" stroke-linecap="round"/>'
            f'<path d="{d}" fill="none" {OUTLINE} stroke-width="{width}"/>')


def head_box(eyes):
    x0 = min(e["box"][0] for e in eyes)
    x1 = max(e["box"][2] for e in eyes)
    y0 = min(e["box"][1] for e in eyes)
    y1 = max(e["box"][3] for e in eyes)
    return x0, y0, x1, y1


def cheer(els, eyes, w, h):
    drop_ids = {k for e in eyes for k in e["group"]}
    out, prev = [], None
    for i, el in enumerate(els):
        if i not in drop_ids and not is_mood_mark(el, prev):
            out.append(el)
        prev = el
    for e in eyes:
        x0, y0, x1, y1 = e["box"]
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        rx, ry = (x1 - x0) / 2, (y1 - y0) / 2
        # a closed, smiling eye: an arch over the eye's middle
        d = (f"M{f1(cx - rx * 0.8)} {f1(cy + ry * 0.25)} Q{f1(cx)} {f1(cy - ry * 0.95)} "
             f"{f1(cx + rx * 0.8)} {f1(cy + ry * 0.25)}")
        out.append(haloed(d, 3.5))
    hx0, hy0, hx1, hy1 = head_box(eyes)
    span = hx1 - hx0
    r = max(5.0, min(8.0, span * 0.2))
    spots = [(hx0 - r * 1.4, hy0 - r * 0.2, r), (hx1 + r * 1.4, hy0 - r * 0.6, r * 1.15),
             (hx1 + r * 2.4, hy1 + r * 1.6, r * 0.7), (hx0 - r * 2.2, hy1 + r * 1.4, r * 0.7)]
    for sx, sy, sr in spots:
        sx = min(max(sx, sr + 1.5), w - sr - 1.5)
        sy = min(max(sy, sr + 1.5), h - sr - 1.5)
        out.append(star(sx, sy, sr))
    return out


def ellipse_top(cx, cy, rx, ry, line, n=24):
    """The part of the eye's ellipse above `line` (a function of x), as a closed polygon."""
    pts = []
    for i in range(n + 1):
        a = math.pi + math.pi * i / n  # left to right across the top
        x, y = cx + rx * math.cos(a), cy + ry * math.sin(a)
        pts.append((x, min(y, line(x))))
    pts.append((cx + rx, line(cx + rx)))
    pts.append((cx - rx, line(cx - rx)))
    return "M" + " L".join(f"{f1(x)} {f1(y)}" for x, y in pts) + " Z"


def sulk(els, eyes, w, h, brows):
    eye_ids = {k for e in eyes for k in e["group"]}
    body, prev = [], None
    for i, el in enumerate(els):
        if not is_mood_mark(el, prev) and i not in eye_ids:
            body.append(el)
        elif i in eye_ids:
            body.append(("eye", i))
        prev = el
    mid = (min(e["box"][0] for e in eyes) + max(e["box"][2] for e in eyes)) / 2
    faces = {}
    for e in eyes:
        x0, y0, x1, y1 = e["box"]
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        rx, ry = (x1 - x0) / 2 - 0.3, (y1 - y0) / 2 - 0.3
        left = cx < mid
        parts = [e["white"]]
        drop_y = ry * 0.3
        for k in e["group"][1:]:
            el = els[k]
            if el is e["outline"] or attr(el, "fill") in ("none", e["lid"]) and k != e["group"][0]:
                continue
            parts.append(f'<g transform="translate(0 {f1(drop_y)})">{el}</g>')
        # the heavy lid droops towards the outer side
        inner_y, outer_y = cy - ry * 0.15, cy + ry * 0.1

        def line(x, cx=cx, rx=rx, left=left, inner_y=inner_y, outer_y=outer_y):
            t = (x - (cx - rx)) / (2 * rx)
            if left:
                t = 1 - t
            return inner_y + (outer_y - inner_y) * t

        parts.append(f'<path d="{ellipse_top(cx, cy, rx, ry, line)}" fill="{e["lid"]}"/>')
        lx0, lx1 = cx - rx * 0.95, cx + rx * 0.95
        parts.append(f'<path d="M{f1(lx0)} {f1(line(lx0))} L{f1(lx1)} {f1(line(lx1))}" fill="none" {OUTLINE} stroke-width="3"/>')
        if e["outline"]:
            parts.append(e["outline"])
        # the brow: its inner end raised
        bi, bo = (x1, x0) if left else (x0, x1)
        by = y0 - ry * 0.35
        d = f"M{f1(bo)} {f1(by + ry * 0.15)} Q{f1(cx)} {f1(by - ry * 0.05)} {f1(bi)} {f1(by - ry * 0.55)}"
        if brows:
            parts.append(brow(d, 3))
        # tears rolling down from the outer corner
        tx = x0 + rx * 0.3 if left else x1 - rx * 0.3
        tr = max(3.2, rx * 0.5)
        parts.append(drop(tx, y1 - 0.5, tr))
        parts.append(drop(tx + (-1.2 if left else 1.2), y1 + tr * 3.4, tr * 0.65))
        faces[e["group"][0]] = "".join(parts)
    out = []
    for el in body:
        if isinstance(el, tuple):
            if el[1] in faces:
                out.append(faces[el[1]])
        else:
            out.append(el)
    hx0, hy0, hx1, hy1 = head_box(eyes)
    r = max(3.2, min(4.5, (hx1 - hx0) * 0.12))
    sx = min(hx1 + r * 2.6, w - r - 2)
    out.append(drop(sx, max(2, hy0 - r * 2.5), r))
    # slumped: a little shorter and wider, feet still on the bottom row
    return [f'<g transform="translate({f1(w / 2)} {f1(h)}) scale(1.03 0.95) translate({f1(-w / 2)} {f1(-h)})">'] + out + ["</g>"]


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "assets/sprites/scales")
    for src in sorted(folder.glob("weigh_*_0.svg")):
        lines = src.read_text().splitlines()
        head, els = lines[0], [l for l in lines[1:] if l.strip() and l.strip() != "</svg>"]
        w, h = float(attr(head, "width")), float(attr(head, "height"))
        eyes = find_eyes(els)
        if len(eyes) != 2:
            sys.exit(f"{src.name}: found {len(eyes)} eyes, expected 2")
        for n, frame in ((1, cheer(els, eyes, w, h)), (2, sulk(els, eyes, w, h, src.name not in HAS_BROWS))):
            dst = src.with_name(src.name.replace("_0.svg", f"_{n}.svg"))
            dst.write_text("\n".join([head] + frame + ["</svg>"]) + "\n")
            print(f"wrote {dst}")


if __name__ == "__main__":
    main()
