// INI files, used as one short transaction: open, read or write, close.
// Writes reach the disk on close, atomically: a temporary file of this write's own, created
// beside the target, is written, flushed and renamed over it, so a crash, a full disk or a
// second copy of the game writing at the same moment never leaves a half-written save.
// A damaged file (binary junk, no section, values that are not numbers) reads as defaults.
// Windows line ends and a UTF-8 byte-order mark read exactly as the plain form.
// A file that exists but cannot be read whole (unreadable, not a plain file, absurdly large)
// is never written over: close() then fails and the file stays as it was.
//
// Two or more copies of the game may share one file. Every write is made under a lock on the
// folder that holds the file, on the file as it is at that moment: a transaction that writes
// re-reads under the lock, so it changes only the keys it writes, and a score written with
// raise_real() goes in only when it beats what the file holds then. The lock is waited for a few
// milliseconds at most (a frame must never wait on another copy, stopped or slow); a transaction
// that could not have it reads the file as it is (every write renames a whole file into place)
// and keeps its writes in memory, to be merged into the file under the lock by a later
// transaction or by retry_pending_writes(), which the engine calls as it steps. Until then every
// read in this process sees them. A symbolic link is written through: the temporary goes beside
// the file it points to and is renamed over that file, so the link stays. A write keeps the
// file's permissions.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace eng {

class IniFile {
public:
    // How long open() tries for the folder lock before it goes on without it.
    static constexpr int kLockWaitMs = 20;

    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    ~IniFile();
    // Reads the file if it exists. Never throws; a missing or unreadable file is empty. A
    // transaction opened while another of the same thread is open shares that one's lock. An
    // empty path is a file in memory only: its writes last as long as the process.
    bool open(const std::string& path, int lock_wait_ms = kLockWaitMs);
    // Writes back if anything was written since open: at once when the lock is held, else later
    // (the writes wait in memory). Returns false (and logs once) on failure; the file on disk is
    // then untouched.
    bool close();
    bool is_open() const { return open_; }
    // False when the file exists but could not be read, so that no write may replace it.
    bool readable() const { return readable_; }
    // True while this transaction holds the folder lock.
    bool locked() const { return locked_; }
    // True when there was no file when this transaction opened, or one of nothing but blanks
    // (and a byte-order mark): as good as none.
    bool holds_nothing() const { return first_; }
    // The file that is read and written: the path with every symbolic link followed.
    const std::string& target() const { return target_; }

    double read_real(const std::string& section, const std::string& key, double def) const;
    std::string read_string(const std::string& section, const std::string& key, const std::string& def) const;
    bool key_exists(const std::string& section, const std::string& key) const;
    void write_real(const std::string& section, const std::string& key, double value);
    void write_string(const std::string& section, const std::string& key, const std::string& value);
    // Writes `value` only if it is greater than what the key holds (a missing key or one that is
    // not a number holding `def`), judged again on the file as it is when the write is made.
    // True when it beats what this transaction sees.
    bool raise_real(const std::string& section, const std::string& key, double value, double def);

    // Writes `value` only if the file holds nothing yet (see holds_nothing), judged again when
    // the write is made: the first start's values never replace a file another copy made meanwhile.
    void create_real(const std::string& section, const std::string& key, double value);

    // Parsing and formatting, exposed for tests. Parsing takes time in proportion to the text.
    void parse(const std::string& text);
    std::string format() const;

    struct Entry {
        std::string key, value;
    };
    // Names to their places in a list: open addressing over the names' hashes, so that a
    // section of millions of keys is read without a node per key.
    struct Index {
        static constexpr size_t kNone = size_t(-1);
        std::vector<std::pair<size_t, uint32_t>> slots;  // hash, place + 1 (0: empty)
        size_t count = 0;
        template <class Same>
        size_t find(size_t hash, Same same) const {
            if (slots.empty()) return kNone;
            const size_t mask = slots.size() - 1;
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                const auto& s = slots[i];
                if (s.second == 0) return kNone;
                if (s.first == hash && same(size_t(s.second - 1))) return size_t(s.second - 1);
            }
        }
        void add(size_t hash, size_t place);
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;  // in the file's order
        Index at;
        const Entry* find(std::string_view key) const;
        Entry& entry(std::string_view key);  // made at the end if it is not there
    };
    struct Data {
        std::vector<Section> sections;
        Index at;
        bool blank = true;  // the text held nothing but blanks
        size_t find(std::string_view name) const;
        Section& section(std::string_view name);  // made at the end if it is not there
    };
    // One write of a transaction, kept so that it can be made again on a newer file.
    struct Op {
        std::string section, key, value;
        bool raise = false, only_new = false;
        double number = 0, def = 0;
    };

private:
    const Entry* find(const std::string& section, const std::string& key) const;
    Data& data();  // this transaction's own copy, made on its first change
    void apply(const Op& op);
    void record(Op op);  // applies a change here and keeps it for the write under the lock
    void read_file(struct stat& st);

    std::shared_ptr<const Data> data_ = std::make_shared<Data>();
    std::vector<Op> ops_;
    std::string path_, target_;
    bool open_ = false, dirty_ = false, readable_ = true, missing_ = true, first_ = true, locked_ = false, outer_ = false, open_depth_counted_ = false;
    int lock_fd_ = -1;
    void unlock();
};

// Merges the writes that waited for the lock into their files, if the lock can be had at once.
// Returns how many files still have writes waiting. Costs nothing when none wait.
int retry_pending_writes(int lock_wait_ms = 0);
// How many files have writes waiting for the lock.
int pending_write_files();

std::string format_real(double v);
// A value as the file's format defines a number: optional sign, decimal digits with an optional
// point and exponent, nothing else (no hex, inf or nan). False, leaving `out` alone, otherwise.
bool parse_decimal(const std::string& text, double& out);
// The path with every symbolic link in its last part followed (a relative link is taken from
// the link's folder). The path itself when it is no link or the chain is too long.
std::string resolve_links(const std::string& path);
// Writes `data` to `path` atomically (a temporary of its own beside the file a link points to,
// fsync, rename), keeping the file's permissions. False on any failure. The caller holds the lock.
bool write_file_atomic(const std::string& path, const std::string& data, std::string* error = nullptr);
// Removes temporaries that earlier writes to `path` left behind when they were killed: those of
// processes that no longer run (and the fixed name of older builds once it is older than
// `max_age_seconds`). Call it only from a transaction that holds the lock. Returns how many went.
int remove_stale_temporaries(const std::string& path, double max_age_seconds = 60);
// Reads a whole plain file of at most `max_bytes`. False with a reason otherwise (missing,
// a folder or device, too large, a read error). With `plain_only` false a pipe or device is read
// too, up to the same bound.
bool read_whole_file(const std::string& path, size_t max_bytes, std::string& out, std::string* error = nullptr,
                     bool plain_only = true);
// True when a temporary of ours for `path` is named `name` (a file in the same folder).
bool is_temporary_name(const std::string& path, const std::string& name);

}  // namespace eng
