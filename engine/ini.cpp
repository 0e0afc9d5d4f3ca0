#include "engine/ini.h"
#include "engine/log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {
// A save file is a few hundred bytes. Anything past this is not ours to rewrite: it is read as
// empty and never written over, so nothing in it can be lost by a cut.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
constexpr const char* kTempMark = ".tmp";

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

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool all_digits(const std::string& s, size_t from) {
    if (from >= s.size()) return false;
    for (size_t i = from; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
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

bool parse_decimal(const std::string& text, double& out) {
    // [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit before the exponent
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++mantissa;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++mantissa;
    }
    if (mantissa == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != n) return false;
    // the grammar is checked above, so strtod reads exactly it (the game never sets a locale,
    // and the browser build's library has no floating-point from_chars)
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + n || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void IniFile::parse(const std::string& raw) {
    sections_.clear();
    Section* cur = nullptr;
    // a byte-order mark that an editor put in front reads as nothing
    const bool bom = raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? raw.substr(3) : raw);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // Windows line ends
        if (!printable(line)) continue;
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
        for (const auto& e : s.entries) {
            // a value that would not read back as itself (spaces at an end, or quotes around it)
            // is written in quotes, which the reader takes off again
            const std::string& v = e.value;
            const bool quote = !v.empty() && (v.front() == ' ' || v.front() == '\t' || v.back() == ' ' || v.back() == '\t' ||
                                              (v.size() >= 2 && v.front() == '"' && v.back() == '"'));
            out += e.key + "=" + (quote ? "\"" + v + "\"" : v) + "\n";
        }
    }
    return out;
}

bool read_whole_file(const std::string& path, size_t max_bytes, std::string& out, std::string* error,
                     bool plain_only) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // non-blocking when only plain files will do, so that a pipe or device in the file's place
    // cannot hang the open
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (plain_only ? O_NONBLOCK : 0));
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (plain_only && !S_ISREG(st.st_mode))) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "is a folder" : "is not a plain file");
    }
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > max_bytes) {
        ::close(fd);
        return fail("is larger than " + std::to_string(max_bytes) + " bytes");
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int keep = errno;
            ::close(fd);
            return fail(std::strerror(keep));
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > max_bytes) {  // grew while we read
            ::close(fd);
            return fail("is larger than " + std::to_string(max_bytes) + " bytes");
        }
    }
    ::close(fd);
    return true;
}

namespace {
// transactions of this process that hold the folder lock: one process never waits for itself
std::atomic<int> locks_held{0};
}  // namespace

IniFile::~IniFile() { unlock(); }

void IniFile::unlock() {
    if (lock_fd_ < 0) return;
    ::flock(lock_fd_, LOCK_UN);
    ::close(lock_fd_);
    lock_fd_ = -1;
    --locks_held;
}

bool IniFile::open(const std::string& path) {
    unlock();
    if (locks_held.load() == 0) lock_fd_ = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int tries = 0; lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK && errno != EINTR) tries = 1000;
        if (tries >= 400) {  // two seconds: a stuck holder must not stop the game
            ::close(lock_fd_);
            lock_fd_ = -1;
            break;
        }
        ::usleep(5000);
    }
    if (lock_fd_ >= 0) ++locks_held;
    path_ = path;
    open_ = true;
    dirty_ = false;
    readable_ = true;
    sections_.clear();
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;  // missing: defaults everywhere
    std::string text, err;
    if (!read_whole_file(path, kMaxFileBytes, text, &err)) {
        // there is something we cannot read: keep it, and write nothing over it
        readable_ = false;
        debug_log("Could not read " + path + ": " + err);
        return true;
    }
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
    double v = def;
    if (!e || !parse_decimal(e->value, v)) return def;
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
        if (!readable_) {
            ok = false;
            err = "the file there could not be read, so it is kept as it is";
        } else {
            ok = write_file_atomic(path_, format(), &err);
        }
        if (!ok) debug_log("Could not save " + path_ + ": " + err);
    }
    open_ = false;
    dirty_ = false;
    unlock();
    return ok;
}

bool is_temporary_name(const std::string& path, const std::string& name) {
    // <file>.tmp (the fixed name of older builds) or <file>.tmp.<pid>.<n>
    const std::string stem = base_of(path) + kTempMark;
    if (name.compare(0, stem.size(), stem) != 0) return false;
    if (name.size() == stem.size()) return true;
    if (name[stem.size()] != '.') return false;
    size_t dot = name.find('.', stem.size() + 1);
    if (dot == std::string::npos) return false;
    return all_digits(name.substr(stem.size() + 1, dot - stem.size() - 1), 0) && all_digits(name, dot + 1);
}

bool write_file_atomic(const std::string& path, const std::string& data, std::string* error) {
    static std::atomic<unsigned long> serial{0};
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    // a name of this write's own, created only if nothing has it: two copies of the game on one
    // folder can never write into each other's temporary
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = path + kTempMark + "." + std::to_string(::getpid()) + "." + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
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
    if (::close(fd) != 0) {
        int keep = errno;
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("close");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int keep = errno;
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("rename");
    }
    // the rename itself reaches the disk with the folder
    int dfd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int remove_stale_temporaries(const std::string& path, double max_age_seconds) {
    const std::string folder = folder_of(path);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    const double now = double(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    const std::string stem = base_of(path) + kTempMark;
    while (dirent* ent = ::readdir(d)) {
        const std::string name = ent->d_name;
        if (!is_temporary_name(path, name)) continue;
        const std::string full = folder + "/" + name;
        struct stat st{};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // only files we could have made
        bool stale = now - double(st.st_mtime) > max_age_seconds;
        if (!stale && name.size() > stem.size()) {
            const long pid = std::strtol(name.c_str() + stem.size() + 1, nullptr, 10);
            // our own process writes nothing while it tidies; another one is stale once it is gone
            stale = pid == long(::getpid()) || (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        }
        if (stale && ::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace eng
