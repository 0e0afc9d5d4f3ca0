// The drawing interface. Backends: a recording canvas (headless runs and tests) and the SDL canvas.
// Coordinates are room pixels; the backend maps them through the view onto its output, fitted as
// engine/screen.h says. A backdrop's sprite origin is the room point of its (x, y): a picture drawn
// wider than its room has its origin where the room's left and top edges lie in it.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/types.h"

namespace eng {

class Sprite;
struct Particle;
struct View;

// The drawing state callers set before drawing text or shapes, as in the game's drawing helpers.
struct DrawState {
    Color color = c_white;
    double alpha = 1.0;
    std::string font;              // a font name such as "fntTimer"; empty = default font
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    DrawState state;

    void set_color(Color c) { state.color = c; }
    void set_alpha(double a) { state.alpha = a; }
    void set_font(const std::string& f) { state.font = f; }
    void set_halign(HAlign h) { state.halign = h; }
    void set_valign(VAlign v) { state.valign = v; }

    // The room being drawn: a filled rectangle that covers all of it covers the whole display
    // (flashes, veils and tints reach past the room's edges on a wider display).
    void set_room_size(double w, double h) { room_w_ = w; room_h_ = h; }
    double room_width() const { return room_w_; }
    double room_height() const { return room_h_; }
    bool covers_room(double x1, double y1, double x2, double y2) const {
        return room_w_ > 0 && std::min(x1, x2) <= 0 && std::min(y1, y2) <= 0 && std::max(x1, x2) >= room_w_ - 1 &&
               std::max(y1, y2) >= room_h_ - 1;
    }
    // A frame begins with the view it shows and the colour behind the room.
    virtual void begin(const View& /*view*/, Color /*clear*/) {}
    virtual void end() {}
    // Between the room and what stays fixed on the screen (the clock, the controls): from here on
    // drawing is no longer turned or zoomed with the view. Room coordinates map as unturned.
    virtual void overlay() {}
    // One particle of an effect; backends give each effect kind its own look.
    virtual void particle(const Particle& p);

    // A sprite frame with its origin at (x, y), scaled, rotated (degrees counter-clockwise),
    // tinted by `blend` (white = untinted) at opacity `alpha`.
    virtual void sprite(const Sprite& s, int frame, double x, double y, double xscale = 1, double yscale = 1,
                        double angle = 0, Color blend = c_white, double alpha = 1) = 0;
    // A backdrop image with its top-left corner at (x, y), optionally tiled over the view.
    virtual void background(const Sprite& s, double x, double y, bool tile_x = false, bool tile_y = false,
                            double alpha = 1) = 0;
    // Text in the current font, colour, opacity and alignment. '#' starts a new line.
    // `wrap_width` > 0 wraps words; `line_sep` > 0 sets the distance between lines.
    virtual void text(double x, double y, const std::string& s, double xscale = 1, double yscale = 1,
                      double angle = 0, double line_sep = -1, double wrap_width = -1) = 0;
    virtual void rect(double x1, double y1, double x2, double y2, bool outline = false) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double width = 1) = 0;
    virtual void circle(double x, double y, double r, bool outline = false) = 0;
    // Line height of the current font at scale 1, in room pixels (for layout).
    virtual double line_height() const { return 24; }
    virtual double text_width(const std::string& s) const { return double(s.size()) * 12; }

private:
    double room_w_ = 0, room_h_ = 0;
};

// Records every call; used by the headless runner (which then ignores them) and by tests.
class RecordingCanvas final : public Canvas {
public:
    struct Op {
        enum Kind { Sprite, Background, Text, Rect, Line, Circle } kind;
        std::string name;   // sprite name or text
        double x = 0, y = 0, x2 = 0, y2 = 0, xscale = 1, yscale = 1, angle = 0;
        int frame = 0;
        Color color;
        double alpha = 1;
        std::string font;
        bool outline = false;
        double width = 1;  // a line's width in room pixels
    };
    bool keep = true;  // false: count only
    std::vector<Op> ops;
    size_t count = 0;
    void clear() { ops.clear(); count = 0; }

    void sprite(const eng::Sprite& s, int frame, double x, double y, double xscale, double yscale, double angle,
                Color blend, double alpha) override;
    void background(const eng::Sprite& s, double x, double y, bool tile_x, bool tile_y, double alpha) override;
    void text(double x, double y, const std::string& s, double xscale, double yscale, double angle,
              double line_sep, double wrap_width) override;
    void rect(double x1, double y1, double x2, double y2, bool outline) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void circle(double x, double y, double r, bool outline) override;
};

}  // namespace eng
