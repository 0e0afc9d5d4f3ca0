// INI files, used as one short transaction: open, read or write, close.
// Writes reach the disk on close, atomically: a temporary file of this write's own, created
// beside the target, is written, flushed and renamed over it, so a crash, a full disk or a
// second copy of the game writing at the same moment never leaves a half-written save.
// A damaged file (binary junk, no section, values that are not numbers) reads as defaults.
// Windows line ends and a UTF-8 byte-order mark read exactly as the plain form.
// A file that exists but cannot be read whole (unreadable, not a plain file, absurdly large)
// is never written over: close() then fails and the file stays as it was.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace eng {

class IniFile {
public:
    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    ~IniFile();
    // Reads the file if it exists. Never throws; a missing or unreadable file is empty.
    // From open to close the transaction holds a lock on the file's folder, so that two copies
    // of the game never lose each other's writes (a lock that stays taken for two seconds is
    // given up on, and the transaction goes ahead without it; a transaction opened while another
    // of the same process is open takes no lock of its own).
    bool open(const std::string& path);
    // Writes back if anything was written since open. Returns false (and logs once) on failure;
    // the file on disk is then untouched.
    bool close();
    bool is_open() const { return open_; }
    // False when the file exists but could not be read, so that no write may replace it.
    bool readable() const { return readable_; }

    double read_real(const std::string& section, const std::string& key, double def) const;
    std::string read_string(const std::string& section, const std::string& key, const std::string& def) const;
    bool key_exists(const std::string& section, const std::string& key) const;
    void write_real(const std::string& section, const std::string& key, double value);
    void write_string(const std::string& section, const std::string& key, const std::string& value);

    // Parsing and formatting, exposed for tests.
    void parse(const std::string& text);
    std::string format() const;

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    const Entry* find(const std::string& section, const std::string& key) const;

    std::vector<Section> sections_;
    std::string path_;
    bool open_ = false, dirty_ = false, readable_ = true;
    int lock_fd_ = -1;
    void unlock();
};

std::string format_real(double v);
// A value as the file's format defines a number: optional sign, decimal digits with an optional
// point and exponent, nothing else (no hex, inf or nan). False, leaving `out` alone, otherwise.
bool parse_decimal(const std::string& text, double& out);
// Writes `data` to `path` atomically (a temporary of its own, fsync, rename). False on any failure.
bool write_file_atomic(const std::string& path, const std::string& data, std::string* error = nullptr);
// Removes temporaries that earlier writes to `path` left behind when they were killed: those of
// processes that no longer run, and any older than `max_age_seconds`. Returns how many went.
int remove_stale_temporaries(const std::string& path, double max_age_seconds = 60);
// Reads a whole plain file of at most `max_bytes`. False with a reason otherwise (missing,
// a folder or device, too large, a read error). With `plain_only` false a pipe or device is read
// too, up to the same bound.
bool read_whole_file(const std::string& path, size_t max_bytes, std::string& out, std::string* error = nullptr,
                     bool plain_only = true);
// True when a temporary of ours for `path` is named `name` (a file in the same folder).
bool is_temporary_name(const std::string& path, const std::string& name);

}  // namespace eng
