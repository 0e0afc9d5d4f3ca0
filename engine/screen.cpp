/*
 * Works out the scale and offsets that centre a view within the display's margins, and the zoom a
 * turned picture needs to keep covering its frame.
 */
#include "engine/screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

ViewFit fit_view(double view_w, double view_h, double display_w, double display_h, const SafeMargin& m) {
    ViewFit f;
    double vw = std::max(1.0, view_w), vh = std::max(1.0, view_h);
    // The negated tests also catch NaN; the result is then scale 1 with no offset.
    if (!(display_w > 0) || !(display_h > 0)) return f;
    double aw = display_w * std::max(0.0, 1 - m.left - m.right), ah = display_h * std::max(0.0, 1 - m.top - m.bottom);
    f.scale = std::min(aw / vw, ah / vh);
    if (!(f.scale > 0)) f.scale = 1;
    f.off_x = display_w * m.left + (aw - vw * f.scale) / 2;
    f.off_y = display_h * m.top + (ah - vh * f.scale) / 2;
    return f;
}

double cover_zoom(double angle_deg, double w, double h) {
    if (!(w > 0) || !(h > 0)) return 1;
    double a = std::fabs(angle_deg) * std::numbers::pi / 180;
    a = std::fmod(a, std::numbers::pi);
    // Folds the angle into 0 to 90 degrees by symmetry: 170 degrees needs the same zoom as 10.
    if (a > std::numbers::pi / 2) a = std::numbers::pi - a;
    // the unturned rectangle's corners must lie inside the turned, enlarged one
    double c = std::cos(a), s = std::sin(a);
    // For 1600 x 900 at 90 degrees this is max(0.5625, 1.78) = 1.78.
    return std::max(c + (h / w) * s, c + (w / h) * s);
}

}  // namespace eng
