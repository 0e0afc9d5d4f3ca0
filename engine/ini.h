// INI files, used as one short transaction: open, read or write, close.
// Writes reach the disk on close, atomically: a temporary file beside the target is written,
// flushed and renamed over it, so a crash or a full disk never leaves a half-written save.
// A damaged file (binary junk, no section, non-numeric values, huge lines) reads as defaults.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace eng {

class IniFile {
public:
    // Reads the file if it exists. Never throws; a missing or unreadable file is empty.
    bool open(const std::string& path);
    // Writes back if anything was written since open. Returns false (and logs once) on failure;
    // the file on disk is then untouched.
    bool close();
    bool is_open() const { return open_; }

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
    bool open_ = false, dirty_ = false;
};

std::string format_real(double v);
// Writes `data` to `path` atomically (temp file, fsync, rename). False on any failure.
bool write_file_atomic(const std::string& path, const std::string& data, std::string* error = nullptr);

}  // namespace eng
