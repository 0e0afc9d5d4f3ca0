#include "engine/ini.h"
#include "engine/log.h"

#include <algorithm>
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
#include <map>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {
// A save file is a few hundred bytes. Anything past this is not ours to rewrite: it is read as
// empty and never written over, so nothing in it can be lost by a cut.
constexpr size_t kMaxFileBytes = size_t(64) << 20;
constexpr const char* kTempMark = ".tmp";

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

namespace {
std::string_view trim_view(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

bool printable_view(std::string_view s) {
    for (unsigned char c : s)
        if (c < 32 && c != '\t') return false;
    return true;
}

size_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

void IniFile::Index::add(size_t hash, size_t place) {
    if ((count + 1) * 2 > slots.size()) {
        std::vector<std::pair<size_t, uint32_t>> old;
        old.swap(slots);
        slots.assign(old.empty() ? 16 : old.size() * 2, {0, 0});
        const size_t mask = slots.size() - 1;
        for (const auto& s : old)
            if (s.second != 0) {
                size_t i = s.first & mask;
                while (slots[i].second != 0) i = (i + 1) & mask;
                slots[i] = s;
            }
    }
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].second != 0) i = (i + 1) & mask;
    slots[i] = {hash, uint32_t(place + 1)};
    ++count;
}

const IniFile::Entry* IniFile::Section::find(std::string_view key) const {
    const size_t i = at.find(hash_of(key), [&](size_t p) { return entries[p].key == key; });
    return i == Index::kNone ? nullptr : &entries[i];
}

IniFile::Entry& IniFile::Section::entry(std::string_view key) {
    const size_t h = hash_of(key);
    const size_t i = at.find(h, [&](size_t p) { return entries[p].key == key; });
    if (i != Index::kNone) return entries[i];
    at.add(h, entries.size());
    entries.push_back({std::string(key), {}});
    return entries.back();
}

size_t IniFile::Data::find(std::string_view name) const {
    return at.find(hash_of(name), [&](size_t p) { return sections[p].name == name; });
}

IniFile::Section& IniFile::Data::section(std::string_view name) {
    const size_t h = hash_of(name);
    const size_t i = at.find(h, [&](size_t p) { return sections[p].name == name; });
    if (i != Index::kNone) return sections[i];
    at.add(h, sections.size());
    sections.push_back({std::string(name), {}, {}});
    return sections.back();
}

void IniFile::parse(const std::string& raw) {
    auto d = std::make_shared<Data>();
    constexpr size_t kNone = size_t(-1);
    size_t cur = kNone;
    // a byte-order mark that an editor put in front reads as nothing
    size_t pos = raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    d->blank = raw.find_first_not_of(" \t\r\n", pos) == std::string::npos;
    // one pass over the text; every section and key is found through a hash table, so a file
    // of any length reads in time in proportion to it
    while (pos < raw.size()) {
        const size_t nl = raw.find('\n', pos);
        const size_t end = nl == std::string::npos ? raw.size() : nl;
        std::string_view line(raw.data() + pos, end - pos);
        pos = nl == std::string::npos ? raw.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // Windows line ends
        if (!printable_view(line)) continue;
        line = trim_view(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            cur = kNone;
            if (line.back() != ']' || line.size() < 2) continue;
            const std::string_view name = trim_view(line.substr(1, line.size() - 2));
            d->section(name);
            cur = d->find(name);
            continue;
        }
        const size_t eq = line.find('=');
        if (cur == kNone || eq == std::string_view::npos) continue;  // keys outside a section are ignored
        std::string_view key = trim_view(line.substr(0, eq)), value = trim_view(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (key.empty()) continue;
        d->sections[cur].entry(key).value.assign(value);
    }
    data_ = std::move(d);
}

std::string IniFile::format() const {
    std::string out;
    for (const auto& s : data_->sections) {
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
    if (S_ISREG(st.st_mode)) out.reserve(size_t(st.st_size));  // one allocation for a file of any size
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
// Within the process, one transaction that writes at a time (threads wait on this); across
// processes, the lock on the file's folder.
std::timed_mutex process_lock;
thread_local int open_depth = 0;       // transactions open on this thread
thread_local bool depth_locked = false;  // whether the outermost of them holds the lock

// Writes that could not have the lock, by the file they are for, in the order they were made.
std::mutex pending_mutex;
std::map<std::string, std::vector<IniFile::Op>> pending;
std::atomic<int> pending_files{0};

// The file read last, by what stat says of it: a huge file is read once, not at every access.
// Only big files are kept: a file system's clock may tick coarsely and reuse a freed inode, so
// two small writes in quick succession can look alike to stat, and a small file is read in no
// time anyway.
constexpr off_t kKeepFrom = off_t(1) << 20;
struct Seen {
    std::string target;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    std::shared_ptr<const IniFile::Data> data;
};
std::mutex seen_mutex;
Seen seen;

Seen identity(const std::string& target, const struct stat& st) {
    Seen s;
    s.target = target;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime_s = long(st.st_mtim.tv_sec);
    s.mtime_ns = long(st.st_mtim.tv_nsec);
    s.ctime_s = long(st.st_ctim.tv_sec);
    s.ctime_ns = long(st.st_ctim.tv_nsec);
    return s;
}

bool same_file(const Seen& a, const Seen& b) {
    return a.target == b.target && a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime_s == b.mtime_s &&
           a.mtime_ns == b.mtime_ns && a.ctime_s == b.ctime_s && a.ctime_ns == b.ctime_ns;
}

void remember(const std::string& target, const std::shared_ptr<const IniFile::Data>& data) {
    struct stat st{};
    std::lock_guard<std::mutex> hold(seen_mutex);
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kKeepFrom) {
        seen = Seen{};
        return;
    }
    seen = identity(target, st);
    seen.data = data;
}
}  // namespace

IniFile::~IniFile() { unlock(); }

void IniFile::unlock() {
    if (open_depth_counted_) {
        open_depth_counted_ = false;
        --open_depth;
    }
    if (lock_fd_ >= 0) {
        ::flock(lock_fd_, LOCK_UN);
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
    if (outer_) {
        process_lock.unlock();
        outer_ = false;
    }
    locked_ = false;
}

IniFile::Data& IniFile::data() {
    if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
    return const_cast<Data&>(*data_);
}

bool IniFile::open(const std::string& path, int lock_wait_ms) {
    unlock();
    path_ = path;
    target_ = resolve_links(path);
    open_ = true;
    dirty_ = false;
    readable_ = true;
    missing_ = first_ = true;
    ops_.clear();
    data_ = std::make_shared<Data>();
    if (path.empty()) {
        // no file at all: what was written in this run still reads back
        std::lock_guard<std::mutex> hold(pending_mutex);
        auto it = pending.find(path);
        if (it != pending.end())
            for (const Op& op : it->second) apply(op);
        return true;
    }
    if (open_depth == 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, lock_wait_ms));
        if (process_lock.try_lock_until(until)) {
            outer_ = true;
            lock_fd_ = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (lock_fd_ < 0) {
                // no folder to lock: nothing can be written there either, and the write says so
                locked_ = true;
            } else {
                for (;;) {
                    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
                        locked_ = true;
                        break;
                    }
                    if (errno == EINTR) continue;
                    if (errno != EWOULDBLOCK) {  // a file system without locks: nothing to wait for
                        ::close(lock_fd_);
                        lock_fd_ = -1;
                        locked_ = true;
                        break;
                    }
                    if (std::chrono::steady_clock::now() >= until) break;
                    ::usleep(1000);
                }
                if (!locked_) {
                    ::close(lock_fd_);
                    lock_fd_ = -1;
                }
            }
            if (!locked_) {
                process_lock.unlock();
                outer_ = false;
            }
        }
        depth_locked = locked_;
    } else {
        locked_ = depth_locked;
    }
    ++open_depth;
    open_depth_counted_ = true;

    struct stat st{};
    missing_ = ::lstat(target_.c_str(), &st) != 0 && errno == ENOENT;  // then defaults everywhere
    if (!missing_) read_file(st);
    first_ = missing_ || (readable_ && data_->blank);
    // what this process wrote that still waits for the lock reads as written
    std::lock_guard<std::mutex> hold(pending_mutex);
    auto it = pending.find(target_);
    if (it != pending.end()) {
        for (const Op& op : it->second) apply(op);
        if (locked_ && readable_) {
            // this transaction writes them: on the file as it is now, read under the lock
            ops_ = std::move(it->second);
            pending.erase(it);
            pending_files = int(pending.size() - pending.count(""));
            dirty_ = true;
        }
    }
    return true;
}

void IniFile::read_file(struct stat& st) {
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::lock_guard<std::mutex> hold(seen_mutex);
        if (seen.data && same_file(seen, identity(target_, st))) {
            data_ = seen.data;  // read before, and unchanged since
            return;
        }
    }
    std::string text, err;
    if (!read_whole_file(target_, kMaxFileBytes, text, &err)) {
        // there is something we cannot read: keep it, and write nothing over it
        readable_ = false;
        debug_log("Could not read " + path_ + ": " + err);
        return;
    }
    parse(text);
    if (S_ISREG(st.st_mode) && st.st_size >= kKeepFrom) {
        std::lock_guard<std::mutex> hold(seen_mutex);
        seen = identity(target_, st);
        seen.data = data_;
    }
}

const IniFile::Entry* IniFile::find(const std::string& section, const std::string& key) const {
    const size_t s = data_->find(section);
    return s == Index::kNone ? nullptr : data_->sections[s].find(key);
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

void IniFile::apply(const Op& op) {
    if (op.only_new && !first_) return;
    if (op.raise && !(op.number > read_real(op.section, op.key, op.def))) return;
    data().section(op.section).entry(op.key).value = op.value;
}

void IniFile::record(Op op) {
    dirty_ = true;
    apply(op);
    ops_.push_back(std::move(op));
}

void IniFile::write_string(const std::string& section, const std::string& key, const std::string& value) {
    record({.section = section, .key = key, .value = value});
}

void IniFile::write_real(const std::string& section, const std::string& key, double value) {
    write_string(section, key, format_real(value));
}

bool IniFile::raise_real(const std::string& section, const std::string& key, double value, double def) {
    if (!(value > read_real(section, key, def))) return false;
    record({.section = section, .key = key, .value = format_real(value), .raise = true, .number = value, .def = def});
    return true;
}

void IniFile::create_real(const std::string& section, const std::string& key, double value) {
    if (!first_) return;
    record({.section = section, .key = key, .value = format_real(value), .only_new = true});
}

bool IniFile::close() {
    bool ok = true;
    if (open_ && dirty_) {
        std::string err;
        if (!readable_) {
            ok = false;
            err = "the file there could not be read, so it is kept as it is";
        } else if (locked_ && !path_.empty()) {
            ok = write_file_atomic(target_, format(), &err);
            if (ok) remember(target_, data_);
        } else {
            // another copy holds the lock: the writes wait, to be merged into the file as it is
            // then; every read of this process sees them meanwhile
            std::lock_guard<std::mutex> hold(pending_mutex);
            auto& list = pending[target_];
            for (Op& op : ops_) list.push_back(std::move(op));
            pending_files = int(pending.size() - pending.count(""));
            if (!path_.empty()) debug_log("The save file " + path_ + " is locked by another copy; the write waits");
        }
        if (!ok) debug_log("Could not save " + path_ + ": " + err);
    }
    open_ = false;
    dirty_ = false;
    ops_.clear();
    unlock();
    return ok;
}

int retry_pending_writes(int lock_wait_ms) {
    if (pending_files.load() == 0 || open_depth > 0) return pending_files.load();
    std::vector<std::string> targets;
    {
        std::lock_guard<std::mutex> hold(pending_mutex);
        for (const auto& [t, ops] : pending)
            if (!t.empty()) targets.push_back(t);
    }
    for (const std::string& t : targets) {
        IniFile f;
        f.open(t, lock_wait_ms);
        f.close();
    }
    return pending_files.load();
}

int pending_write_files() { return pending_files.load(); }

std::string resolve_links(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        char buf[4096];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return p;
        const std::string to(buf, size_t(n));
        p = to[0] == '/' ? to : folder_of(p) + "/" + to;
    }
    return path;  // a loop: the path stays a link, which reads as nothing and is never written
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
    // through a symbolic link to the file it points to, so that the link stays
    const std::string target = resolve_links(path);
    struct stat old{};
    const bool had = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // a name of this write's own, created only if nothing has it: two copies of the game on one
    // folder can never write into each other's temporary. It is made private, and given the
    // old file's permissions before it takes the file's place.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + kTempMark + "." + std::to_string(::getpid()) + "." + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, had ? 0600 : 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("open");
    auto give_up = [&](const char* what) {
        int keep = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = keep;
        return fail(what);
    };
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return give_up("write");
        }
        done += size_t(n);
    }
    if (had) {
        // the owner can only be kept by someone allowed to give files away; the mode always
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // not allowed: the file becomes ours, with its mode kept
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) return give_up("chmod");
    }
    if (::fsync(fd) != 0) return give_up("fsync");
    if (::close(fd) != 0) {
        int keep = errno;
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("close");
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        int keep = errno;
        ::unlink(tmp.c_str());
        errno = keep;
        return fail("rename");
    }
    // the rename itself reaches the disk with the folder
    int dfd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int remove_stale_temporaries(const std::string& path_or_link, double max_age_seconds) {
    const std::string path = resolve_links(path_or_link);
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
        bool stale;
        if (name.size() == stem.size()) {
            // the fixed name of older builds says nothing of its writer: gone once it is old
            stale = now - double(st.st_mtime) > max_age_seconds;
        } else {
            // a writer that still runs may only be stopped or suspended: its temporary stays,
            // however old. Our own process writes nothing while it tidies under the lock.
            const long pid = std::strtol(name.c_str() + stem.size() + 1, nullptr, 10);
            stale = pid == long(::getpid()) || (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
        }
        if (stale && ::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace eng
