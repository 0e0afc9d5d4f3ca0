// Paths: a polyline of points an instance can follow at a speed.
#pragma once
#include <string>
#include <vector>

namespace eng {

struct Path {
    struct Point { double x, y; };
    std::string name;
    std::vector<Point> points;
    bool closed = false;
    double length() const;
    // Position at a fraction 0..1 of the length.
    Point at(double t) const;
};

enum class PathEnd { Stop, Restart, Continue, Reverse };

}  // namespace eng
