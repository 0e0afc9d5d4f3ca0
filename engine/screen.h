// How a room's view meets the display: the scale and placement shared by every canvas and by
// the mapping of touches, the safe margin that phones' rounded corners and gesture bars need,
// the zoom that keeps a turned view covering the display, and the shape that asks the player to
// turn the device.
//
// The view is scaled to fit the display inside its safe margin and centred there; the display
// around it is not left black but shows whatever lies beyond the view (backdrops have surroundings
// drawn wider and taller than their rooms for that). Nothing of the room itself is ever cut off.
#pragma once

namespace eng {

// Fractions of the display's width (left, right) and height (top, bottom) that the view keeps
// clear of. At 20:9 and wider the height decides the scale, so the sides get far more than this.
struct SafeMargin {
    double left = 0.03, top = 0.015, right = 0.03, bottom = 0.025;
};

// Display pixel = off + (room pixel - view corner) * scale.
struct ViewFit {
    double scale = 1, off_x = 0, off_y = 0;
};

ViewFit fit_view(double view_w, double view_h, double display_w, double display_h, const SafeMargin& m = {});

// How much a picture of w x h turned by `angle_deg` about its centre must be enlarged to cover
// the unturned w x h rectangle (1 when not turned).
double cover_zoom(double angle_deg, double w, double h);

// A window taller than wide shows a picture asking to turn the device instead of the room.
// Depends on the window's shape only.
inline bool wants_turn_picture(int display_w, int display_h) { return display_w > 0 && display_h > display_w; }

}  // namespace eng
