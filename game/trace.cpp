/*
 * Writes one engine step as a line of JSON, put together by hand in the output stream. The globals
 * and each live instance report their own fields through describe, and a small collector turns
 * those calls into comma-separated pairs that the writer sets between braces. Two helpers escape
 * text and choose the spelling of numbers.
 */
#include "game/trace.h"

#include <cmath>
#include <cstdio>

#include "core/globals.h"
#include "engine/sprite.h"

namespace grimbeak {

namespace {

std::string json_string(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') { o += '\\'; o += c; }
        else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            o += buf;
        } else o += c;
    }
    return o + "\"";
}

std::string json_number(double v) {
    // JSON has no spelling for NaN or infinity.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Whole values print in full, since %.6g would turn 1234567 into 1.23457e+06; the 1e15 bound
    // keeps the digits within buf.
    if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

class JsonFields : public eng::Fields {
public:
    std::string out;
    void num(const char* name, double v) override { add(name, json_number(v)); }
    void str(const char* name, const std::string& v) override { add(name, json_string(v)); }

private:
    void add(const char* name, const std::string& v) {
        if (!out.empty()) out += ',';
        out += json_string(name) + ":" + v;
    }
};

}  // namespace

void write_trace_line(std::ostream& out, const eng::Engine& e, long step, const std::string& room,
                      const std::vector<std::string>& sounds) {
    JsonFields globals;
    if (e.user) e.user_as<Globals>().describe(globals);
    out << "{\"step\":" << step << ",\"room\":" << json_string(room) << ",\"room_now\":" << json_string(e.room_name())
        << ",\"globals\":{" << globals.out << "}";
    if (!sounds.empty()) {
        out << ",\"sounds\":[";
        for (size_t i = 0; i < sounds.size(); ++i) out << (i ? "," : "") << json_string(sounds[i]);
        out << "]";
    }
    out << ",\"instances\":[";
    bool first = true;
    for (const auto& p : e.instances()) {
        if (!p->alive()) continue;
        JsonFields f;
        p->describe(f);
        out << (first ? "" : ",") << "{\"id\":" << p->id << ",\"kind\":" << json_string(p->kind->name())
            << ",\"x\":" << json_number(p->x) << ",\"y\":" << json_number(p->y)
            << ",\"sprite\":" << json_string(p->sprite_index ? p->sprite_index->name : "")
            << ",\"frame\":" << p->frame() << ",\"xscale\":" << json_number(p->image_xscale)
            << ",\"yscale\":" << json_number(p->image_yscale) << ",\"visible\":" << (p->visible ? "true" : "false")
            << ",\"fields\":{" << f.out << "}}";
        // Cleared only once an instance is written, so skipped dead ones leave no stray comma.
        first = false;
    }
    out << "]}\n";
}

}  // namespace grimbeak
