/*
 * Gives particles a default look as filled circles, and implements the canvas that writes drawing
 * calls down instead of painting them. Each recording method raises count first and stores an Op
 * only while keep is set, so a count-only canvas uses no memory per call.
 */
#include "engine/canvas.h"
#include "engine/particles.h"
#include "engine/sprite.h"

namespace eng {

void Canvas::particle(const Particle& p) {
    // The caller's state is put back afterwards, since colour and opacity are changed for the
    // circle. Opacity falls with life: 15 of 60 gives 0.75.
    DrawState keep = state;
    state.color = p.color;
    state.alpha = 1.0 - double(p.life) / double(p.max_life);
    circle(p.x, p.y, p.size, false);
    state = keep;
}

void RecordingCanvas::sprite(const eng::Sprite& s, int frame, double x, double y, double xscale, double yscale,
                             double angle, Color blend, double alpha) {
    ++count;
    if (!keep) return;
    // The recorded opacity is the product of both settings: 0.5 drawn under a state of 0.5 is
    // stored as 0.25.
    Op op{Op::Sprite, s.name, x, y, 0, 0, xscale, yscale, angle, frame, blend, alpha * state.alpha, state.font};
    ops.push_back(op);
}

void RecordingCanvas::background(const eng::Sprite& s, double x, double y, bool, bool, double alpha) {
    ++count;
    if (!keep) return;
    ops.push_back(Op{Op::Background, s.name, x, y, 0, 0, 1, 1, 0, 0, c_white, alpha, ""});
}

void RecordingCanvas::text(double x, double y, const std::string& s, double xscale, double yscale, double angle,
                           double, double) {
    ++count;
    if (!keep) return;
    ops.push_back(Op{Op::Text, s, x, y, 0, 0, xscale, yscale, angle, 0, state.color, state.alpha, state.font});
}

void RecordingCanvas::rect(double x1, double y1, double x2, double y2, bool outline) {
    ++count;
    if (!keep) return;
    Op op{Op::Rect, "", x1, y1, x2, y2, 1, 1, 0, 0, state.color, state.alpha, state.font};
    op.outline = outline;
    ops.push_back(op);
}

void RecordingCanvas::line(double x1, double y1, double x2, double y2, double width) {
    ++count;
    if (!keep) return;
    Op op{Op::Line, "", x1, y1, x2, y2, 1, 1, 0, 0, state.color, state.alpha, state.font};
    op.width = width;
    ops.push_back(op);
}

void RecordingCanvas::circle(double x, double y, double r, bool outline) {
    ++count;
    if (!keep) return;
    // A circle keeps its radius in both x2 and y2.
    Op op{Op::Circle, "", x, y, r, r, 1, 1, 0, 0, state.color, state.alpha, state.font};
    op.outline = outline;
    ops.push_back(op);
}

}  // namespace eng
