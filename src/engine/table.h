// Table files: the dBASE/FoxPro dialect the survey's installations exchange.
//
// A table is read whole into memory on open and written back whole, through a
// new file renamed over the old one, on save(): a crash never leaves half a
// table, nor a table beside another's memo file (a save stopped between the
// two is finished or undone, as the save's record says, when the table is
// next opened or saved). Records are kept as their raw on-disk bytes; fields
// are decoded on access. NULs that pad a field (Nuls::Padding) are read as
// the blanks they stand for, a number before them as we write numbers, in
// every table read (open, openBytes, a stream's windows), so that every
// reader of a record's bytes reads blanks; misplaced ones are left for a
// reader to refuse.
#pragma once

#include "engine/decimal.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::engine {

namespace fs = std::filesystem;

// Every engine failure. what() is Chinese and names the table or file.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A table file that a run cannot fill or read as it stands; file() names
// it and fault() says what is wrong with it, for what the user can do. A
// run of several steps writes the line of it into its log and goes on with
// its next step (model::unfitLine). what() names the file; where the fault
// is Stated it also says what to do.
class UnfitTable : public TableError {
public:
    enum class Fault {
        Stated,   // what() says what to do (another table's file in its place)
        Damaged,  // no sound table file: its header, its length, its memo file, a memo pointer
        Missing,  // the table file or its memo file is not there
        Busy,     // another program holds it, or cut it while it was read
        Denied,   // the user may not read it
        Figure,   // a stored figure that is no value of its field (NumberError)
        Width,    // a value too wide for its field (WidthError)
    };
    UnfitTable(const std::string& what, fs::path file, Fault fault = Fault::Stated)
        : TableError(what), file_(std::move(file)), fault_(fault)
    {
    }
    const fs::path& file() const { return file_; }
    Fault fault() const { return fault_; }

private:
    fs::path file_;
    Fault fault_;
};

// One cell of a table file that cannot be read or written: what() is
// "表 <table>" followed by fault(), which names the record (and what
// setRecordLabel names it by) and the field, and shows the stored bytes
// readable. record() is the record it names, as the table holds it (from
// 0); none for a fault found as the file is read and for a value too wide.
class CellError : public UnfitTable {
public:
    CellError(const std::string& table, fs::path file, std::string field, std::string fault,
              Fault kind = Fault::Figure, std::optional<std::size_t> record = std::nullopt)
        : UnfitTable("表 " + table + fault, std::move(file), kind), field_(std::move(field)),
          cellFault_(std::move(fault)), record_(record)
    {
    }
    const std::string& field() const { return field_; }
    const std::string& cellFault() const { return cellFault_; }
    const std::optional<std::size_t>& record() const { return record_; }

private:
    std::string field_, cellFault_;
    std::optional<std::size_t> record_;
};

// A value too wide for its numeric field (Record::setNum, widthError).
class WidthError : public CellError {
public:
    WidthError(const std::string& table, fs::path file, std::string field, std::string fault, Decimal value)
        : CellError(table, std::move(file), std::move(field), std::move(fault), Fault::Width), value_(value)
    {
    }
    const Decimal& value() const { return value_; }

private:
    Decimal value_;
};

// A stored cell of a numeric field that holds no number of it (Record::num).
class NumberError : public CellError {
public:
    using CellError::CellError;
};

// How the messages of a record's cells name it beside its number: by the
// text of `field` with `word` before it, in the tables that have that field
// ("第 5 条记录（学校 10001）" for "学校" and xxdm). Nothing until it is set.
void setRecordLabel(std::string word, std::string field);

// The Chinese text of a system error number (errno).
std::string systemErrorText(int err);

// Who a file is: its inode, size and modification time (to the nanosecond).
// A copy put in its place, or the file changed, is another.
struct FileId {
    std::uint64_t ino = 0, size = 0;
    std::int64_t sec = 0, nsec = 0;
    bool operator==(const FileId&) const = default;
};
// The identity of a regular file (a link is not followed); none for
// anything else or nothing.
std::optional<FileId> fileId(const fs::path& path);
// Renames the file `from` to `to` unless something stands there (a file of
// the name in any letter case, a folder): false then, `from` left where it
// is. Never replaces what another program put there meanwhile.
bool placeFile(const fs::path& from, const fs::path& to);
// Writes `bytes` as the whole of the file `path`, not as a table (a
// workbook, a layout, a copy of a file): into "<name>.new" beside it, then
// renamed over it, with the permissions and owner of the file it replaces. A failure (a full disk, a file too
// large) throws TableError naming `path` and why, the old file as it was
// and no new one left.
void replaceFile(const fs::path& path, std::string_view bytes);
// An identity as a line of text stores it, "ino size sec nsec", and back;
// none for any other text.
std::string fileIdText(const FileId& id);
std::optional<FileId> parseFileId(std::string_view text);

// Who a small file is as its copies keep it: its size, modification time and
// a digest of its bytes, for a file a program must know again on a copy of
// the install root (cp -a, tar, a backup put back, a removable disk mounted
// again), where its inode is another. A copy bears the mark when it keeps
// the bytes and the time, or the time cut to the coarser clock of the copy's
// file system or archive (any decimal fraction of a second, as NTFS, SMB and
// exFAT keep, the second as tar, two seconds either way as FAT); the file
// saved again, or put back with other bytes or at another time, does not.
struct FileMark {
    std::uint64_t size = 0;
    std::int64_t sec = 0, nsec = 0;
    std::uint64_t digest = 0;
};
// The mark of a regular file (a link is not followed), its bytes read whole;
// none for anything else or nothing. Throws when the file cannot be read.
std::optional<FileMark> fileMark(const fs::path& path);
// A mark as a line of text stores it, "size sec nsec digest" (the digest in
// 16 hexadecimal digits).
std::string fileMarkText(const FileMark& mark);
// Whether the file at `path` is the one `recorded` names: by a mark
// (fileMarkText) that it bears, or by an identity (fileIdText) that it has
// exactly. Its bytes are read only when its size and time agree; a file
// that cannot be read is not known as the one recorded.
bool isRecordedFile(const fs::path& path, std::string_view recorded);

enum class FieldType : char {
    Char = 'C',
    Numeric = 'N',
    Float = 'F',
    Logical = 'L',
    Date = 'D',      // "YYYYMMDD" in memory, "" when empty
    Memo = 'M',
    Integer = 'I',   // 4-byte binary
    Currency = 'Y',  // read only
    Double = 'B',    // read only
    DateTime = 'T',  // read only
    NullFlags = '0', // read only, hidden from the structure's users
};

struct Field {
    std::string name;  // lower case
    FieldType type = FieldType::Char;
    int width = 10;
    int decimals = 0;
};

using Structure = std::vector<Field>;

// NUL bytes in a field of another writer's table, which some leave where we
// write blanks. Fields of characters (C), digits (N, F), logicals (L) and
// dates (D) have the rule; the others are binary by format and hold none
// (the text of a memo has the rule of characters).
enum class Nuls {
    None,     // no NUL byte
    Padding,  // NULs alone, or behind a text or a number (C, N, F), blanks
              // among them: blanks to us
    Misplaced,  // NULs before or inside a text or number, beside a logical
                // value or a date's digits: no value of the field's type
};
Nuls nulsIn(FieldType type, std::string_view bytes);

// A field as a table file of ours stores it: the name in lower case, the
// width and decimals its type fixes (L 1, D 8, M 4, I 4 ...), no decimals
// but in numbers.
Field storedField(Field f);

// The logical value a text spells, in either case and with blanks around:
// T, .T., Y, TRUE true; F, .F., N, FALSE false; nothing for any other text.
std::optional<bool> logicalOfText(std::string_view text);

// Whether Record::setNum stores `v` in numeric field `f` (N, F within the
// width at its decimals, I within 32 bits).
bool holdsNumber(const Field& f, const Decimal& v);

// Whether field `have` of a table file holds what field `want` of its
// layout holds: a text a text of any width, a number a number of any width,
// decimals or writable kind (N, F, I), a logical, date or memo one of its
// own kind.
bool takesKind(const Field& have, const Field& want);

// The layout a table file is read by, where the program knows its table:
// the fields of the table of the file at `path` (as found on disk), or
// nullptr for a file of no known table. Table::open compares each field of
// the file that the layout names with it before a record is read: one of
// another kind (takesKind) makes the file unfit (UnfitTable, Damaged),
// "表文件 <file> 的字段 x1 不是数值字段", as a reader of that field finds
// it. None is set at first. Returns the lookup it replaces.
using LayoutLookup = std::function<const Structure*(const fs::path& path)>;
LayoutLookup setLayoutLookup(LayoutLookup lookup);

// Helpers to write structures tersely: C("xxdm", 5), N("x1", 8), N("x2", 10, 2).
Field C(std::string name, int width);
Field N(std::string name, int width, int decimals = 0);
Field L(std::string name);
Field D(std::string name);
Field M(std::string name);
Field I(std::string name);

class Table;

// A record of a table: a view that stays valid while the table is open and no
// pack/zap/sort of that table happens.
class Record {
public:
    Record(Table* table, std::size_t index) : t_(table), i_(index) {}

    std::size_t index() const { return i_; }
    bool deleted() const;

    // Field access by position (fast) or by name (throws when missing).
    std::string text(int field) const;     // C and D: as stored, blank padded, UTF-8
    std::string trimmed(int field) const;  // text() without surrounding blanks
    Decimal num(int field) const;          // N, F, I, Y (Y read as 4 decimals); blank is 0
    // num(), or none where the stored cell holds no number of its field
    // (where num() throws NumberError): for a reader that shows such a cell.
    std::optional<Decimal> tryNum(int field) const;
    bool logical(int field) const;         // L: T/t/Y/y are true
    std::string memo(int field) const;     // M: the memo's text, UTF-8
    std::string display(int field) const;  // any type as the platform shows it
    std::string_view bytes(int field) const;  // the field's stored bytes, unconverted
    bool blank(int field) const;           // every stored byte a blank (a number never written)

    std::string text(std::string_view name) const;
    std::string trimmed(std::string_view name) const;
    Decimal num(std::string_view name) const;
    bool logical(std::string_view name) const;
    std::string memo(std::string_view name) const;

    // Writers. setText cuts or pads to the field's width in GBK bytes.
    // setNum throws WidthError (widthError) when the value does not fit the
    // field's width (it is rounded to the field's decimals).
    void setText(int field, std::string_view utf8);
    void setNum(int field, const Decimal& v);
    void setLogical(int field, bool v);
    void setMemo(int field, std::string_view utf8);
    void setDate(int field, std::string_view yyyymmdd);
    // C: stores GBK bytes as they are, cut or padded to the width (a cut
    // never splits a double-byte character).
    void setBytes(int field, std::string_view gbk);

    void setText(std::string_view name, std::string_view utf8);
    void setNum(std::string_view name, const Decimal& v);
    void setLogical(std::string_view name, bool v);
    void setMemo(std::string_view name, std::string_view utf8);

    // Copies every field of `from` whose name exists here (the platform's
    // conversions: text cut or padded, numbers to this field's width and decimals).
    void assignByName(const Record& from);

    Table& table() const { return *t_; }

private:
    [[noreturn]] void notANumber(int field) const;
    Decimal numOther(int field) const;

    Table* t_;
    std::size_t i_;
};

using Condition = std::function<bool(const Record&)>;

enum class OpenMode { Shared, Exclusive };

class Table {
public:
    // Finds a table file in `dir` by name, any letter case, with or without
    // the ".dbf" extension in `name`.
    static std::optional<fs::path> find(const fs::path& dir, std::string_view name);
    // `path` names the table file, with or without ".dbf", any letter case of
    // the existing file; exists() is true when such a file is there.
    static bool exists(const fs::path& path);
    // What a message says of the table file at `path` that is not there,
    // after naming it: "不存在", or "是文件夹，不是表文件" where a folder of
    // its name (any letter case) stands in its place.
    static std::string absence(const fs::path& path);

    // Creates (or atomically replaces) an empty table file with this structure
    // (the 0x30 variant, GBK mark, .fpt memo when a memo field is present),
    // written in lower case, and returns it opened.
    static Table create(const fs::path& path, const Structure& fields,
                        OpenMode mode = OpenMode::Exclusive);
    // The same with the records `fill` appends, in one write: the file is
    // the old one or the filled one, never the empty one between.
    static Table create(const fs::path& path, const Structure& fields, const std::function<void(Table&)>& fill);
    // The records are read into memory, never mapped from the file: a file
    // cut by another program while it is read gives a TableError naming it.
    // A file whose fields are not of the kinds of its layout is refused
    // before they are read (setLayoutLookup).
    static Table open(const fs::path& path, OpenMode mode = OpenMode::Shared);
    // Opened exclusively with its records left unread: it holds none, as
    // after zap(), for a writer that replaces them all (saveRecords).
    // Its fields are not compared with a layout: its writer tests them.
    static Table openEmptied(const fs::path& path);
    // Parses a table held in memory (`memo` is the memo file's bytes, if any);
    // the result takes no lock and cannot be saved. `name` is used in messages.
    static Table openBytes(const std::string& name, std::string_view dbf, std::string_view memo = {});

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();  // releases the lock; does not save

    const fs::path& path() const;   // the real file on disk
    std::string name() const;       // the file name without extension, lower case
    const Structure& structure() const;
    int fieldIndex(std::string_view name) const;  // -1 when missing
    int field(std::string_view name) const;       // throws naming table and field
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

    std::size_t size() const;  // records, deleted ones included
    Record operator[](std::size_t i) { return Record(this, i); }
    Record record(std::size_t i) { return Record(this, i); }

    Record appendBlank();
    // Appends `n` copies of the record `like` (its stored bytes, deleted flag
    // first; a blank record when empty) and returns the bytes of the first,
    // recordLength() each, for a writer that fills in its records itself.
    // They stay valid until the table's records next change in number.
    char* appendRecords(std::size_t n, std::string_view like = {});
    // A blank record's stored bytes, as appendBlank() appends it.
    std::string_view blankRecord() const;
    // Record i's stored bytes (deleted flag first) for a writer that changes
    // them in place, as a change of the record (held apart while buffering).
    char* recordBytes(std::size_t i);
    void setDeleted(std::size_t i, bool deleted);
    void remove(const Condition& cond);  // marks matching records deleted
    // pack() and zap() work in memory; save() writes the result. Both refuse
    // while buffering.
    void pack();                         // drops deleted records
    void zap();                          // drops every record

    // Writes the table atomically (new file beside it, renamed over the old,
    // memo file likewise; see Table::Impl::writeFiles for how the pair
    // switches). Temporary files that earlier saves of this table left behind
    // are removed. Nothing is written when the table is unchanged. While
    // buffering, save() is commit(). The file is written in the 0x30 dialect
    // with the GBK mark (0xF5 when a memo field holds text pointers). The new
    // files keep the permissions and owners of the old ones; a table file or
    // memo file its user may not write is refused (UnfitTable) before
    // anything is written. Every writer that replaces a table does the same.
    void save();
    bool modified() const;

    // Optimistic buffering for entry grids. While buffering, changes are held
    // apart: commit() saves them all at once (on failure nothing is stored
    // and the buffer is kept), revert() restores the table as last committed.
    void setBuffering(bool on);
    bool buffering() const;
    std::vector<std::size_t> pendingRecords() const;  // changed or appended, not yet stored
    void commit();
    void revert();

    // Scans in stored order (deleted records included, as the platform does);
    // copyTo, sortTo, totalTo and appendFrom skip deleted records.
    std::size_t count(const Condition& cond = {}) const;
    void forEach(const std::function<void(Record&)>& fn);
    void forEach(const Condition& cond, const std::function<void(Record&)>& fn);

    // Raw bytes of a record (deleted flag first), for fast readers.
    const char* rawRecord(std::size_t i) const;
    int recordLength() const;
    int fieldOffset(int field) const;  // offset of the field within the raw record

    struct Impl;

private:
    explicit Table(std::unique_ptr<Impl> impl);
    enum class Records { Read, None };  // what an open does with the stored records
    static Table openWhole(const fs::path& path, OpenMode mode, Records records);
    std::unique_ptr<Impl> d_;
    friend class Record;
    friend struct TableAccess;
};

// The refusal of a value that does not fit numeric field `field` of record
// `record` (from 0) of `t`: names the table, the row, the field and the value.
WidthError widthError(const Table& t, std::size_t record, int field, const Decimal& v);

// A table file read a window of records at a time, so that a file of any
// size is read in bounded memory: how a receive reads an exchange file. The
// header is tested on open as Table::open tests it, each window's memo
// pointers as the window is read; memo texts are read from the memo file
// when they are asked for. A record whose deleted flag is neither blank nor
// '*' makes the file damaged. NULs that pad a field are read as blanks, as
// Table::open reads them; misplaced ones are left for the reader to refuse.
class TableStream {
public:
    static constexpr std::size_t kWindowBytes = 4u << 20;
    static TableStream open(const fs::path& path, std::size_t windowBytes = kWindowBytes);

    TableStream(TableStream&&) noexcept;
    TableStream& operator=(TableStream&&) noexcept;
    ~TableStream();

    // The window: the file's structure, and while a scan runs its records.
    const Table& table() const { return window_; }
    const fs::path& path() const { return window_.path(); }
    std::size_t size() const { return count_; }  // records of the file
    std::uint64_t headerLength() const { return headerLen_; }  // bytes before the first record

    // Calls fn with each record of [first, last) and its number in the file,
    // in stored order (deleted ones included).
    void scan(std::size_t first, std::size_t last, const std::function<void(const Record&, std::size_t)>& fn);
    void scan(const std::function<void(const Record&, std::size_t)>& fn) { scan(0, count_, fn); }

    // The records of these numbers (ascending) held whole in memory, as a
    // table that cannot be saved.
    Table collect(const std::vector<std::size_t>& rows);

private:
    TableStream(Table window, std::uint64_t headerLen, std::size_t count, std::size_t windowRecords);
    void load(std::size_t first, std::size_t n);

    Table window_;
    std::uint64_t headerLen_ = 0;
    std::size_t count_ = 0;
    std::size_t windowRecords_ = 1;
};

// Records [first, last) of a stream.
struct Span {
    std::size_t first = 0, last = 0;
};

// Saves `into` with the records of `from` appended behind its own: the
// records of each span in turn that `take(record, number, span)` admits,
// field by field matched by name as appendFrom copies them, then `finish`
// on the new record. They are read a window at a time and written straight
// into the new file, never held in memory; the save is atomic as save() is.
// `into` is closed by it (open the table again to read the result). Returns
// the number appended.
using StreamTest = std::function<bool(const Record&, std::size_t, std::size_t)>;
std::size_t saveAppending(Table&& into, TableStream& from, const std::vector<Span>& spans, const StreamTest& take,
                          const std::function<void(Record&, const Record&)>& finish = {});

// Saves `into` with the `n` records at `records` (recordLength() bytes each,
// deleted flag first) in place of its own, written to the file straight from
// those bytes, atomically as save() is: for a writer that builds its records
// in memory of its own. Memo texts they name must be set in `into`. `into` is
// closed by it.
void saveRecords(Table&& into, const char* records, std::size_t n);

// A line a save has for the user: a file beside the table, named like one
// of its memo files, that the save left where it is. Given to the handler
// after the save, outside its locks (to stderr while none is set). Returns
// the handler it replaces.
using NoteHandler = std::function<void(const std::string&)>;
NoteHandler setNoteHandler(NoteHandler handler);

// Settles the saves that a crash stopped in a folder, as their records say
// (see Table::Impl::writeFiles): a pair switch is finished or undone, the
// files of saves no writer holds are removed, and so is an empty record no
// save holds (it names no file yet). A file no record names is left where it
// is. Run on the install root's folders at start. Returns a line for each
// file it left that looks like a save's (a hidden .stem.dbf.*, .stem.fpt.*
// and the like; one of the names earlier versions of the program gave their
// saves' files is said to be one, with what the user may do), for each file
// named like a memo file of a table that a finished switch left, and for each
// file it could not remove, naming it.
std::vector<std::string> sweepFolder(const fs::path& dir);

// The first record whose field, trimmed, equals `value` trimmed: the look-up
// of a code (records marked deleted count: they stay until a pack). None when
// no record holds it.
std::optional<std::size_t> firstRow(Table& t, std::string_view field, std::string_view value);

// ---- whole-table operations (each writes its target atomically) ----

// Copies the structure of `from` into a new empty table at `to`.
Table copyStructure(Table& from, const fs::path& to, const std::vector<std::string>& fields = {});

// Copies records matching `cond` (deleted ones skipped) with the given fields
// (all when empty) into a new table at `to`.
Table copyTo(Table& from, const fs::path& to, const Condition& cond = {},
             const std::vector<std::string>& fields = {});

// Appends the records of `from` matching `cond` (deleted ones skipped) into
// `into`, field by field matched by name. Returns the number appended.
std::size_t appendFrom(Table& into, Table& from, const Condition& cond = {});

// Tables made aside and put in place together, for a run that writes the
// tables of a folder as one whole (the exchange files of a send): they are
// made in a hidden scratch folder inside it, and moved into their places
// only once all are made. A run stopped before (a table it cannot read, a
// file too large, a full disk) leaves the folder as it was.
class TablesAside {
public:
    // Makes the scratch folder in `dir`; throws TableError naming `dir`.
    explicit TablesAside(fs::path dir);
    // Removes the scratch folder with what is left in it, quietly (discard()
    // says why it cannot).
    ~TablesAside();
    TablesAside(const TablesAside&) = delete;
    TablesAside& operator=(const TablesAside&) = delete;

    // Where table `name` is to be made (Table::create, copyTo ...), to become
    // the table `name` of `dir`.
    fs::path made(const std::string& name);
    // `text` with the scratch folder named as `dir`: what a failure to make a
    // table says of the file it was to become.
    std::string shown(const std::string& text) const;
    // Puts every table made in its place, in the order made, and removes the
    // scratch folder. The places are tested first as a save tests the table
    // it replaces, and nothing moves when one fails (UnfitTable, TableError):
    // a table file there, in any letter case, that its user may not write or
    // another program holds open, a memo file there its table does not read,
    // a folder. The files put in place keep the permissions and owners of
    // those they replace; the memo file of a table replaced goes with it.
    void place();
    // Removes the scratch folder and what is in it; throws naming it when it
    // cannot.
    void discard();
    // The tables place() has moved into their places: all of them once it
    // returns, none when its tests refused, those before a move that failed.
    std::size_t placed() const { return placed_; }

private:
    fs::path dir_, scratch_;
    std::vector<std::string> names_;
    std::size_t placed_ = 0;
};

using KeyFn = std::function<std::string(const Record&)>;

// Sorts the records matching `cond` by key (stable, bytewise on the key text)
// into a new table at `to`; deleted records are skipped.
Table sortTo(Table& from, const fs::path& to, const KeyFn& key, const Condition& cond = {});

// Totals on a key into a new table at `to`: one record per run of equal keys in
// stored order (sort first when groups are not contiguous); numeric fields are
// summed, the others come from the group's first record.
Table totalTo(Table& from, const fs::path& to, const KeyFn& key, const Condition& cond = {});

// An index built in memory over a key expression.
class Index {
public:
    Index(Table& table, KeyFn key, Condition filter = {});
    void rebuild();
    // First record (in key order) whose key equals `key` exactly (trailing
    // blanks ignored), or whose key begins with `prefix`.
    std::optional<std::size_t> seek(std::string_view key) const;
    std::optional<std::size_t> seekPrefix(std::string_view prefix) const;
    // Record numbers in key order (ties in stored order).
    const std::vector<std::size_t>& order() const;

private:
    Table* t_;
    KeyFn key_;
    Condition filter_;
    std::vector<std::pair<std::string, std::size_t>> entries_;
    std::vector<std::size_t> order_;
};

namespace testing {
// Called with the table file's path after the new files are written and before
// they replace the old ones; a hook that throws makes the save fail there.
void setBeforeReplace(std::function<void(const fs::path&)> hook);
// Called with 0 when a save starts replacing files (after the hook above),
// then after each rename or removal with its number, and with 0 after each
// file placeFile() puts in place; a test stops the process there to see what
// a crash at that point leaves.
void setReplaceStep(std::function<void(int)> hook);
// Called before each write a save makes to its files (its record, the new
// table and memo files); a test stops the process there to see what a crash
// at that write leaves.
void setBeforeWrite(std::function<void()> hook);
// Saves leave files and folders unsynced while set (off by default): for the
// benchmarks, which time the work and not the disk.
void skipSyncs(bool skip);
}  // namespace testing

}  // namespace qv::engine
