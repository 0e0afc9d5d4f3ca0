#!/usr/bin/env python3
"""Draws the flip-book layers of the four levels whose scenery moves, as SVG files in
assets/sprites/scenery/. Each layer is a transparent picture laid over the level's still backdrop
and its surroundings (bg_NAME_around.svg): 2400 x 640, covering room x -600 .. 1800 (origin 600 0
in the manifest), drawn in room coordinates inside one translate(600,0) group. What moves beside
the room belongs to the surroundings' own composition there (the city's bridge runs on to its
anchorage, the shore's jetty stands in calm water, the Colosseum's left wall and the right pier
carry banners of their own). Run it again after changing a drawing:

    tools/draw_scenery_layers.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sprites", "scenery")
W, H, OX = 2400, 640, 600
LEFT, RIGHT = -OX, W - OX  # room x covered


def svg(title, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            f'  <!-- {title} -->\n  <g transform="translate({OX},0)">\n{body}  </g>\n</svg>\n')


def f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".")


# ---------------------------------------------------------------- the city: traffic on the bridge, boats, lights

DECK_TOP = 420                   # cars drive on the bridge deck, room x 548 .. 1480 (its anchorage)
DECK = (548, 1480)
TOWERS = [(752, 824), (1000, 1072)]  # the cars pass behind the bridge's towers
CAR_COLOURS = [("#f3d27a", "#b8964a"), ("#a9c7de", "#7895ad"), ("#e9a58f", "#b27360"), ("#c9d9b0", "#93a67b")]


def far_car(x, facing, colour, lane_y):
    fill, edge = colour
    d = 1 if facing > 0 else -1
    # a small car seen from the side: body, cabin, two wheels; the windscreen on the facing side
    body = (f'    <g transform="translate({f(x)},{f(lane_y)}) scale({d},1)" stroke="{edge}" stroke-width="1.5" '
            f'stroke-linejoin="round">\n'
            f'      <path d="M-13,-3 V-7 Q-12,-9 -8,-9 L-5,-14 H5 L9,-9 Q13,-9 13,-6 V-3 Z" fill="{fill}"/>\n'
            f'      <path d="M-3,-13 H4 L7,-9 H-3 Z" fill="#eef6fb" stroke="none"/>\n'
            f'      <circle cx="-7" cy="-2.5" r="2.5" fill="#5c5a60"/><circle cx="7" cy="-2.5" r="2.5" fill="#5c5a60"/>\n'
            f'    </g>\n')
    return body


def on_deck(x):
    if not (DECK[0] <= x <= DECK[1]):
        return False
    return all(not (a - 14 <= x <= b + 14) for a, b in TOWERS)


def tug(x, y):
    return (f'    <g transform="translate({f(x)},{f(y)})" stroke="#6f7f8c" stroke-width="1.5" stroke-linejoin="round">\n'
            f'      <path d="M-26,-6 H24 L18,4 H-20 Z" fill="#d86f4f"/>\n'
            f'      <path d="M-12,-6 V-16 H8 V-6 Z" fill="#f1ede4"/>\n'
            f'      <rect x="-8" y="-13" width="5" height="4" fill="#a9c7de" stroke="none"/>'
            f'<rect x="0" y="-13" width="5" height="4" fill="#a9c7de" stroke="none"/>\n'
            f'      <path d="M-4,-16 V-24 H2 V-16" fill="#e9c45b"/>\n'
            f'      <path d="M-30,6 Q-14,2 0,6 Q14,10 30,6" fill="none" stroke="#e4f3fb" stroke-width="2"/>\n'
            f'    </g>\n')


def ferry(x, y):
    # a small river ferry with a row of windows, on the river beyond the bridge
    return (f'    <g transform="translate({f(x)},{f(y)})" stroke="#6f7f8c" stroke-width="1.5" stroke-linejoin="round">\n'
            f'      <path d="M-34,-6 H32 L26,4 H-30 Z" fill="#f1ede4"/>\n'
            f'      <path d="M-33,-3 H31" fill="none" stroke="#5d8fb8" stroke-width="2"/>\n'
            f'      <path d="M-24,-6 V-16 H18 V-6 Z" fill="#f1ede4"/>\n'
            f'      <path d="M-20,-13 H14" fill="none" stroke="#a9c7de" stroke-width="4" stroke-dasharray="5 3"/>\n'
            f'      <path d="M-8,-16 V-22 H0 V-16" fill="#5d8fb8"/>\n'
            f'      <path d="M-38,6 Q-18,2 0,6 Q18,10 36,6" fill="none" stroke="#e4f3fb" stroke-width="2"/>\n'
            f'    </g>\n')


def sailboat(x, y, lean):
    return (f'    <g transform="translate({f(x)},{f(y)})" stroke="#6f7f8c" stroke-width="1.5" stroke-linejoin="round">\n'
            f'      <path d="M-16,-4 H16 L11,3 H-11 Z" fill="#f1ede4"/>\n'
            f'      <path d="M0,-4 V-34" fill="none"/>\n'
            f'      <path d="M1,-33 Q{f(14 + lean)},-18 15,-6 H1 Z" fill="#ffffff"/>\n'
            f'      <path d="M-1,-28 Q{f(-10 - lean)},-16 -11,-6 H-1 Z" fill="#cfe3ee"/>\n'
            f'    </g>\n')


def city(frame):
    n = 6
    out = ["    <!-- cars crossing the bridge both ways: each frame moves them a sixth of their spacing -->\n"]
    spacing = 150
    for k in range(-2, 12):
        x = DECK[0] + k * spacing + spacing * frame / n           # eastbound, the near side of the deck
        if on_deck(x):
            out.append(far_car(x, 1, CAR_COLOURS[k % 4], DECK_TOP + 2))
    for k in range(-2, 12):
        x = DECK[0] + 40 + k * 190 - 190 * frame / n             # westbound, a little further off
        if on_deck(x):
            out.append(far_car(x, -1, CAR_COLOURS[(k + 2) % 4], DECK_TOP - 1))
    out.append("    <!-- a tug, a sailboat and a ferry riding the river's swell -->\n")
    bob = [0, -1.5, -2.5, -1.5, 0, 1][frame]
    out.append(tug(640, 490 + bob))
    out.append(sailboat(1180, 474 - bob, 3 * math.sin(frame * math.pi / 3)))
    out.append(ferry(1420, 486 - bob))
    out.append("    <!-- lamps along the deck's rail light up in a running chain -->\n")
    for j, lx in enumerate(range(560, 1480, 36)):
        if not on_deck(lx):
            continue
        lit = j % 3 == frame % 3
        out.append(f'    <path d="M{lx},{DECK_TOP} V{DECK_TOP - 9}" stroke="#9c8a76" stroke-width="1.5"/>\n')
        if lit:
            out.append(f'    <circle cx="{lx}" cy="{DECK_TOP - 10}" r="5" fill="#fff2b0" opacity="0.5"/>\n')
            out.append(f'    <circle cx="{lx}" cy="{DECK_TOP - 10}" r="2.2" fill="#ffe27a" stroke="#c9a24a" stroke-width="1"/>\n')
        else:
            out.append(f'    <circle cx="{lx}" cy="{DECK_TOP - 10}" r="2" fill="#d8cdb8" stroke="#a8977f" stroke-width="1"/>\n')
    return svg(f"city traffic, frame {frame} of {n}", "".join(out))


# ---------------------------------------------------------------- the shore: waves rolling in, glints

def wave_path(y, amp, length, phase, x0=LEFT, x1=RIGHT):
    pts = []
    x = x0
    while x <= x1:
        pts.append((x, y + amp * math.sin(2 * math.pi * (x / length) + phase)))
        x += length / 8
    d = f"M{f(pts[0][0])},{f(pts[0][1])}"
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        d += f" Q{f(ax + (bx - ax) / 2)},{f((ay + by) / 2 + (ay - by) * 0.1)} {f(bx)},{f(by)}"
    return d, pts


JETTY = 1300  # the shore's jetty starts here, in the surroundings


def shore(frame):
    n = 4
    out = []
    # the surf line comes in and goes out: its edge moves down and back over the four frames
    reach = [0, 5, 9, 4][frame]
    phase = frame * math.pi / 2
    d, pts = wave_path(458 + reach, 4, 140, phase)
    out.append("    <!-- the surf sliding up the beach and back -->\n")
    out.append(f'    <path d="{d} V{478 + reach} H{LEFT} Z" fill="#ffffff" opacity="0.55"/>\n')
    out.append(f'    <path d="{d}" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>\n')
    d2, _ = wave_path(472 + reach, 2.5, 100, phase + 1.3)
    out.append(f'    <path d="{d2}" fill="none" stroke="#bfe9e2" stroke-width="2" stroke-linecap="round" opacity="0.9"/>\n')
    # a line of breaking crests further out, moving shoreward
    out.append("    <!-- crests rolling towards the beach -->\n")
    for row, y in enumerate([372, 404, 436]):
        yy = y + frame * 6
        for k in range(-1, 14):
            x = LEFT + k * 190 + (row * 70) + frame * 14
            if x > JETTY - 60:
                continue  # the water under and beyond the jetty lies calm
            out.append(f'    <path d="M{f(x)},{f(yy)} Q{f(x + 26)},{f(yy - 9)} {f(x + 52)},{f(yy)}" fill="none" '
                       f'stroke="#ffffff" stroke-width="3" stroke-linecap="round" opacity="0.9"/>\n')
    # glints of sun on the water, a different handful each frame
    out.append("    <!-- glints -->\n")
    for j in range(24):
        if j % n != frame:
            continue
        gx = LEFT + (j * 137) % (RIGHT - LEFT)
        gy = 344 + (j * 53) % 90
        if gx > JETTY - 10 and gy > 360:
            continue
        out.append(f'    <path d="M{gx - 6},{gy} H{gx + 6} M{gx},{gy - 4} V{gy + 4}" stroke="#ffffff" stroke-width="2" '
                   f'stroke-linecap="round"/>\n')
    return svg(f"shore waves, frame {frame} of {n}", "".join(out))


# ---------------------------------------------------------------- the outback: heat shimmer, dust

def outback(frame):
    n = 3
    out = ["    <!-- heat shimmer over the horizon: the ripples move a third of a wave each frame -->\n"]
    for row, (y, amp, length, colour, op) in enumerate([(424, 2.5, 90, "#f8dcc0", 0.7), (436, 2, 70, "#f6d2b0", 0.6),
                                                        (452, 3, 120, "#f2c6a0", 0.45)]):
        phase = 2 * math.pi * frame / n + row
        # broken ripples: only some stretches of each line shimmer
        for k in range(-1, 20):
            x0 = LEFT + k * 130 + row * 40 + frame * length / n
            d, _ = wave_path(y, amp, length, phase, x0, x0 + 70)
            out.append(f'    <path d="{d}" fill="none" stroke="{colour}" stroke-width="2" stroke-linecap="round" '
                       f'opacity="{op}"/>\n')
    out.append("    <!-- dust drifting along the plain on the wind -->\n")
    for k in range(-1, 8):
        x = LEFT + k * 330 + frame * 110
        y = 500 + (k % 2) * 14
        out.append(f'    <g opacity="0.6" stroke="#c98b64" stroke-width="1.5">\n'
                   f'      <ellipse cx="{f(x)}" cy="{y}" rx="34" ry="9" fill="#efb892"/>\n'
                   f'      <ellipse cx="{f(x + 26)}" cy="{y - 6}" rx="20" ry="7" fill="#f4c8a6"/>\n'
                   f'      <ellipse cx="{f(x - 30)}" cy="{y + 3}" rx="14" ry="5" fill="#efb892" stroke="none"/>\n'
                   f'    </g>\n')
        for s in range(3):
            out.append(f'    <circle cx="{f(x + 46 + s * 14 + frame * 4)}" cy="{y - 4 + s * 3}" r="2" fill="#e9a982" '
                       f'opacity="0.7"/>\n')
    return svg(f"outback heat and dust, frame {frame} of {n}", "".join(out))


# ---------------------------------------------------------------- the Colosseum: banners on the top wall

# (x, the wall top it stands on, colour, light): along the top of the full-height wall (room y 200,
# which the surroundings carry on to room x -330), and one on the lone standing pier on the right
BANNERS = [(-290, 200, "#9fbfa8", "#bfd6c4"), (-140, 200, "#c8553d", "#e58a70"), (40, 200, "#f0b35e", "#f6cc8c"),
           (190, 200, "#9fbfa8", "#bfd6c4"), (340, 200, "#c8553d", "#e58a70"), (490, 200, "#f0b35e", "#f6cc8c"),
           (1592, 262, "#c8553d", "#e58a70")]


def colosseum(frame):
    n = 2
    out = ["    <!-- banners on poles along the top of the arena wall, flapping in the evening wind -->\n"]
    for i, (x, wall_top, fill, light) in enumerate(BANNERS):
        top = wall_top - 62
        flip = (frame + i) % 2
        out.append(f'    <g stroke="#8a5f48" stroke-width="2" stroke-linejoin="round" stroke-linecap="round">\n')
        out.append(f'      <path d="M{x},{wall_top} V{top}" fill="none" stroke-width="3"/>\n')
        out.append(f'      <circle cx="{x}" cy="{top - 3}" r="3" fill="#e9c45b"/>\n')
        if flip == 0:
            flag = (f"M{x},{top + 2} Q{x + 16},{top - 4} {x + 30},{top + 3} Q{x + 40},{top + 8} {x + 50},{top + 6} "
                    f"L{x + 42},{top + 14} L{x + 52},{top + 22} Q{x + 38},{top + 24} {x + 28},{top + 20} "
                    f"Q{x + 14},{top + 16} {x},{top + 24} Z")
            shine = f"M{x},{top + 2} Q{x + 16},{top - 4} {x + 30},{top + 3} L{x + 28},{top + 8} Q{x + 14},{top + 3} {x},{top + 8} Z"
        else:
            flag = (f"M{x},{top + 2} Q{x + 14},{top + 7} {x + 28},{top + 1} Q{x + 40},{top - 3} {x + 52},{top + 3} "
                    f"L{x + 44},{top + 12} L{x + 54},{top + 20} Q{x + 40},{top + 15} {x + 28},{top + 21} "
                    f"Q{x + 14},{top + 27} {x},{top + 24} Z")
            shine = f"M{x},{top + 2} Q{x + 14},{top + 7} {x + 28},{top + 1} L{x + 28},{top + 6} Q{x + 14},{top + 12} {x},{top + 8} Z"
        out.append(f'      <path d="{flag}" fill="{fill}"/>\n')
        out.append(f'      <path d="{shine}" fill="{light}" stroke="none"/>\n')
        out.append(f'      <path d="M{x - 5},{wall_top} H{x + 5}" fill="none" stroke-width="3"/>\n')
        out.append('    </g>\n')
    return svg(f"Colosseum banners, frame {frame} of {n}", "".join(out))


LAYERS = [("bg_city_traffic", city, 6), ("bg_shore_waves", shore, 4), ("bg_outback_shimmer", outback, 3),
          ("bg_colosseum_banners", colosseum, 2)]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw, frames in LAYERS:
        for i in range(frames):
            with open(os.path.join(OUT, f"{name}_{i}.svg"), "w") as fh:
                fh.write(draw(i))


if __name__ == "__main__":
    main()
