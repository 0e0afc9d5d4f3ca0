#include "engine/ini.h"
#include "engine/log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace eng {

namespace {
constexpr size_t kMaxFileBytes = 1 << 20;   // a save file is a few hundred bytes
constexpr size_t kMaxLineBytes = 4096;

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 && c != '\t') return false;
    return true;
}
}  // namespace

std::string format_real(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

void IniFile::parse(const std::string& text) {
    sections_.clear();
    Section* cur = nullptr;
    std::istringstream in(text.size() > kMaxFileBytes ? text.substr(0, kMaxFileBytes) : text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxLineBytes || !printable(line)) continue;
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') { cur = nullptr; continue; }
            std::string name = trim(line.substr(1, line.size() - 2));
            cur = nullptr;
            for (auto& s : sections_)
                if (s.name == name) cur = &s;
            if (!cur) { sections_.push_back({name, {}}); cur = &sections_.back(); }
            continue;
        }
        size_t eq = line.find('=');
        if (!cur || eq == std::string::npos) continue;  // keys outside a section are ignored
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key.empty()) continue;
        bool replaced = false;
        for (auto& e : cur->entries)
            if (e.key == key) { e.value = value; replaced = true; }
        if (!replaced) cur->entries.push_back({key, value});
    }
}

std::string IniFile::format() const {
    std::string out;
    for (const auto& s : sections_) {
        out += "[" + s.name + "]\n";
        for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    }
    return out;
}

bool IniFile::open(const std::string& path) {
    path_ = path;
    open_ = true;
    dirty_ = false;
    sections_.clear();
    std::ifstream f(path, std::ios::binary);
    if (!f) return true;  // missing: empty, defaults everywhere
    std::string text;
    text.resize(kMaxFileBytes);
    f.read(text.data(), std::streamsize(kMaxFileBytes));
    text.resize(size_t(f.gcount()));
    parse(text);
    return true;
}

const IniFile::Entry* IniFile::find(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_)
        if (s.name == section)
            for (const auto& e : s.entries)
                if (e.key == key) return &e;
    return nullptr;
}

bool IniFile::key_exists(const std::string& section, const std::string& key) const {
    return find(section, key) != nullptr;
}

double IniFile::read_real(const std::string& section, const std::string& key, double def) const {
    const Entry* e = find(section, key);
    if (!e) return def;
    const char* s = e->value.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE || !std::isfinite(v)) return def;
    while (*end == ' ') ++end;
    if (*end != '\0') return def;
    return v;
}

std::string IniFile::read_string(const std::string& section, const std::string& key, const std::string& def) const {
    const Entry* e = find(section, key);
    return e ? e->value : def;
}

void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value) {
    dirty_ = true;
    for (auto& s : sections_)
        if (s.name == section) {
            for (auto& e : s.entries)
                if (e.key == key) { e.value = value; return; }
            s.entries.push_back({key, value});
            return;
        }
    sections_.push_back({section, {{key, value}}});
}

void IniFile::write_real(const std::string& section, const std::string& key, double value) {
    write_string(section, key, format_real(value));
}

bool IniFile::close() {
    bool ok = true;
    if (open_ && dirty_) {
        std::string err;
        ok = write_file_atomic(path_, format(), &err);
        if (!ok) debug_log("Could not save " + path_ + ": " + err);
    }
    open_ = false;
    dirty_ = false;
    return ok;
}

bool write_file_atomic(const std::string& path, const std::string& data, std::string* error) {
    std::string tmp = path + ".tmp";
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return fail("open");
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int keep = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = keep;
            return fail("write");
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0) {
        int keep = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("fsync");
    }
    if (::close(fd) != 0) { ::unlink(tmp.c_str()); return fail("close"); }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int keep = errno;
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("rename");
    }
    return true;
}

}  // namespace eng
