/*
 * Measures a polyline and finds a position on it by walking the segments and using up the wanted
 * distance, so equal fractions cover equal distances however the points are spaced.
 */
#include "engine/path.h"
#include <cmath>

namespace eng {

double Path::length() const {
    double len = 0;
    for (size_t i = 1; i < points.size(); ++i)
        len += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    if (closed && points.size() > 1)
        len += std::hypot(points.front().x - points.back().x, points.front().y - points.back().y);
    return len;
}

Path::Point Path::at(double t) const {
    if (points.empty()) return {0, 0};
    if (points.size() == 1) return points[0];
    double total = length();
    if (total <= 0) return points[0];
    double want = std::fmax(0.0, std::fmin(1.0, t)) * total;
    size_t n = points.size() + (closed ? 1 : 0);
    for (size_t i = 1; i < n; ++i) {
        const Point& a = points[i - 1];
        // The modulo supplies the closing segment: with 4 closed points n is 5, and i = 4 joins
        // points[3] to points[0].
        const Point& b = points[i % points.size()];
        double seg = std::hypot(b.x - a.x, b.y - a.y);
        // The last segment takes any rounding remainder, with f capped at 1.
        if (want <= seg || i == n - 1) {
            double f = seg > 0 ? std::fmin(1.0, want / seg) : 0;
            return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
        }
        want -= seg;
    }
    return points.back();
}

}  // namespace eng
