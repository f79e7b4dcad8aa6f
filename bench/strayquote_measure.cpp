// What one stray double quote costs: the export is read once as it is, then
// once for every place where a user could have typed one quote too many,
// each damaged copy through the copy pass and the import loop as a run
// reads it. A place costs more than it should when any contact but the one
// whose line holds the quote is lost or changed, or when more entries than
// that one contact take its place. It is told when the box has a sentence
// that the undamaged export's box lacks and that names the line where the
// quote was typed; silent when something was lost or changed (its own
// contact gone included) and it is not told. The first few silent places
// are listed.
//
//   strayquote-measure [--whole] [--sample N] [--show N] EXPORT...
//
// The places: the start of every value (before a quoted value's opening
// quote), the middle of every value of two characters or more, before the
// closing quote of every quoted value, the end of every line inside a
// quoted value (before its line break), and the same in the header.
//
// A damaged copy is the header and a window of contacts around the damaged
// one: the contact before it, its own and the next ones. Both passes read
// forward only, so the contacts before the window read as they would
// without the damage, and once two contacts after the quote read as without
// it, so do all after them. The window grows until its last two contacts
// read as without the damage, or it reaches the export's end. --whole reads
// the whole export for every place instead (slower, to check the window);
// --sample N tries every N-th place only; --show N prints, of each kind,
// the first N places that cost more, with the bytes around the quote.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/copypass.h"
#include "conversion/importloop.h"
#include "conversion/lossreport.h"
#include "export/layout.h"
#include "platform/bytefile.h"
#include "platform/ioresult.h"

namespace {

// ---- The export's values, where they stand in its bytes --------------------

struct Value {
  std::size_t begin, end;  // the value's bytes, its quotes included
  bool quoted;
  std::size_t closing;  // a quoted value's closing quote, else `end`
};

struct Record {
  std::size_t begin, end;  // the line's bytes, its line end included
  std::uint64_t line;      // the export's line it begins on, from 1
  std::vector<Value> values;
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Splits `bytes` into records by the quote rule of a well-formed export: a
// quote opens a value only as its first byte, a doubled quote inside is one
// quote, line breaks inside quotes belong to the value.
std::vector<Record> Records(const std::string& bytes, std::size_t from, char separator) {
  std::vector<Record> records;
  std::size_t at = from;
  std::uint64_t line = 1;
  auto lineEnd = [&](std::size_t& i) {  // at a CR or LF: past its line end
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  while (at < bytes.size()) {
    Record record{at, at, line, {}};
    for (;;) {
      Value value{at, at, false, at};
      if (at < bytes.size() && bytes[at] == '"') {
        value.quoted = true;
        ++at;
        while (at < bytes.size()) {
          if (bytes[at] == '"') {
            if (at + 1 < bytes.size() && bytes[at + 1] == '"') {
              at += 2;
              continue;
            }
            break;
          }
          if (IsLineEnd(bytes[at]))
            lineEnd(at);
          else
            ++at;
        }
        value.closing = at;
        if (at < bytes.size()) ++at;
      }
      while (at < bytes.size() && bytes[at] != separator && !IsLineEnd(bytes[at])) ++at;
      value.end = at;
      if (!value.quoted) value.closing = at;
      record.values.push_back(value);
      if (at < bytes.size() && bytes[at] == separator) {
        ++at;
        continue;
      }
      if (at < bytes.size()) lineEnd(at);
      break;
    }
    record.end = at;
    records.push_back(record);
  }
  return records;
}

// A place inside [begin, end) near its middle, not inside a UTF-8 character
// nor between CR and LF: a quote there damages nothing else.
std::size_t Middle(const std::string& bytes, std::size_t begin, std::size_t end) {
  std::size_t at = begin + (end - begin) / 2;
  while (at > begin + 1 && ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80 ||
                            (bytes[at - 1] == '\r' && bytes[at] == '\n')))
    --at;
  return at;
}

// ---- One reading: the entries posted and the box's sentences ---------------

struct Reading {
  std::vector<std::uint64_t> entries;  // a fingerprint of each record posted
  std::vector<std::string> sentences;  // the box's, less the Exchange one
};

std::uint64_t Fingerprint(const fieldtyp& record) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::string& slot : record) {
    for (char c : slot) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0x1F) * 1099511628211ull;
  }
  return h;
}

class Reader {
 public:
  explicit Reader(const std::string& folder)
      : exportPath_(folder + "/strayquote-" + std::to_string(getpid()) + ".csv"),
        scratchPath_(folder + "/strayquote-" + std::to_string(getpid()) + ".cvt") {}
  ~Reader() {
    std::remove(exportPath_.c_str());
    std::remove(scratchPath_.c_str());
  }

  // The bytes read as a run reads them; false when a file failed.
  bool Read(const std::string& bytes, Reading& reading) {
    std::FILE* file = std::fopen(exportPath_.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) return false;
    platform::IOResult();
    CopyPassResult copy;
    {
      platform::ByteFile from, to;
      from.Reset(exportPath_);
      to.Rewrite(scratchPath_);
      copy = CopyDroppingQuotedLineBreaks(from, to);
      to.Close();
      from.Close();
    }
    if (platform::IOResult() != 0) return false;
    struct Taking : ImportSink {
      void Converting(bool) override {}
      bool Post(fieldtyp& record) override {
        entries->push_back(Fingerprint(record));
        return true;
      }
      std::vector<std::uint64_t>* entries = nullptr;
    } taking;
    reading.entries.clear();
    taking.entries = &reading.entries;
    RunLosses losses(copy);
    bool dirServer = false;
    if (ImportLines(scratchPath_, copy, record_, dirServer, losses, taking) != ImportEnd::kRead)
      return false;
    reading.sentences.clear();
    const std::string report = losses.Report();
    for (std::size_t at = 0; at < report.size();) {
      std::size_t next = report.find("\n\n", at);
      if (next == std::string::npos) next = report.size();
      const std::string sentence = report.substr(at, next - at);
      // The Exchange contacts' lines move when a contact is lost: not a
      // word about quotes.
      if (sentence.find("Exchange address") == std::string::npos)
        reading.sentences.push_back(sentence);
      at = next + 2;
    }
    return true;
  }

 private:
  std::string exportPath_, scratchPath_;
  fieldtyp record_;
};

// ---- The places and what each cost -----------------------------------------

enum Kind {
  kHeader,
  kBareStart,
  kEmptyStart,
  kQuotedStart,
  kBareInside,
  kQuotedInside,
  kBeforeClosing,
  kInnerLineEnd,
  kKinds
};
const char* const kKindNames[kKinds] = {
    "in the header",
    "at the start of a bare value",
    "at the start of an empty bare value",
    "before a quoted value's opening quote",
    "inside a bare value",
    "inside a quoted value",
    "before a quoted value's closing quote",
    "at the end of a value's inner line",
};

struct Place {
  std::size_t at;  // the quote goes before this byte
  Kind kind;
  std::size_t column;
};

struct Cost {
  std::size_t others = 0;  // contacts other than its own lost or changed
  std::size_t extra = 0;   // entries posted beyond one in its own contact's place
  bool ownLost = false;    // its own contact lost or changed
  bool replaced = false;   // some entry was posted that the undamaged reading lacks
  bool told = false;       // the box has a sentence the undamaged reading lacks
  bool fewer = false;      // fewer entries were posted
  // In the header every contact is another's.
  bool More() const { return others > 0 || extra > 0; }
  std::size_t Contacts() const { return others + extra + (ownLost ? 1 : 0); }
  // Lost or changed, its own contact gone without an entry in its place
  // included, and not a word about it.
  bool Silent() const { return !told && (More() || (ownLost && !replaced)); }
};

// The sentence names the export's line `line`: as a number of its own, in
// a span "A to B" that holds it, or "from line A on" from it.
bool Names(const std::string& sentence, std::uint64_t line) {
  std::vector<std::uint64_t> numbers;
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < sentence.size();) {
    if (sentence[i] < '0' || sentence[i] > '9') {
      ++i;
      continue;
    }
    std::uint64_t n = 0;
    while (i < sentence.size() && sentence[i] >= '0' && sentence[i] <= '9')
      n = n * 10 + static_cast<std::uint64_t>(sentence[i++] - '0');
    numbers.push_back(n);
    ends.push_back(i);
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] == line) return true;
    const std::string rest = sentence.substr(ends[k], 4);
    if (rest == " to " && k + 1 < numbers.size() && numbers[k] <= line && line <= numbers[k + 1])
      return true;
    if (sentence.compare(ends[k], 4, " on,") == 0 && numbers[k] <= line) return true;
  }
  return false;
}

// What the damaged reading cost against the undamaged one; `own` is the
// index of the damaged contact among the undamaged entries, or -1; `line`
// the line of the damaged copy where the quote was typed. Told means a
// sentence the undamaged reading lacks names that line.
Cost CostOf(const Reading& sound, const Reading& damaged, long own, std::uint64_t line) {
  Cost cost;
  std::unordered_map<std::uint64_t, long> left;
  for (std::uint64_t e : sound.entries) ++left[e];
  std::size_t unmatchedPosted = 0;
  for (std::uint64_t e : damaged.entries) {
    auto it = left.find(e);
    if (it != left.end() && it->second > 0)
      --it->second;
    else
      ++unmatchedPosted;
  }
  std::size_t lost = 0;
  for (const auto& l : left) lost += static_cast<std::size_t>(l.second);
  if (own >= 0) {
    const auto it = left.find(sound.entries[static_cast<std::size_t>(own)]);
    cost.ownLost = it != left.end() && it->second > 0;
  }
  cost.others = lost - (cost.ownLost ? 1 : 0);
  cost.replaced = unmatchedPosted > 0;
  cost.fewer = damaged.entries.size() < sound.entries.size();
  cost.extra = unmatchedPosted - (cost.ownLost && cost.replaced ? 1 : 0);
  for (const std::string& s : damaged.sentences) {
    bool known = false;
    for (const std::string& t : sound.sentences) known = known || s == t;
    cost.told = cost.told || (!known && Names(s, line));
  }
  return cost;
}

struct Tally {
  std::size_t places = 0, more = 0, silent = 0;
  std::size_t tenOrMore = 0;  // ten entries or more besides its own
  std::size_t fewer = 0;      // fewer entries posted than contacts: some lost
  std::size_t ownUntold = 0;  // only its own contact changed, not a word
  std::size_t worst = 0;
  std::string worstWhere;
};

std::string ReadFile(const char* path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Folder() {
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

int Measure(const char* path, bool whole, std::size_t sample, std::size_t show) {
  const auto start = std::chrono::steady_clock::now();
  bool ok = false;
  const std::string bytes = ReadFile(path, ok);
  if (!ok) {
    std::fprintf(stderr, "strayquote-measure: cannot read %s\n", path);
    return 1;
  }
  const std::size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    std::fprintf(stderr, "strayquote-measure: %s is UTF-16; not measured\n", path);
    return 1;
  }
  std::size_t headerEnd = bom;
  while (headerEnd < bytes.size() && !IsLineEnd(bytes[headerEnd])) ++headerEnd;
  const char separator = SeparatorOf(bytes.substr(bom, headerEnd - bom));
  const std::vector<Record> records = Records(bytes, bom, separator);
  if (records.size() < 2) {
    std::fprintf(stderr, "strayquote-measure: %s holds no contact line\n", path);
    return 1;
  }
  const std::vector<std::string> names =
      HeaderNames(bytes.substr(records[0].begin, records[0].end - records[0].begin), separator);
  const std::string header = bytes.substr(0, records[0].end);
  const std::size_t contacts = records.size() - 1;

  Reader reader(Folder());
  // The undamaged reading of each window [first, last) of contact records.
  std::map<std::pair<std::size_t, std::size_t>, Reading> sound;
  auto window = [&](std::size_t first, std::size_t last) {
    std::string text = header;
    text.append(bytes, records[first].begin, records[last - 1].end - records[first].begin);
    return text;
  };
  auto soundReading = [&](std::size_t first, std::size_t last) -> const Reading* {
    auto it = sound.find({first, last});
    if (it == sound.end()) {
      Reading reading;
      if (!reader.Read(window(first, last), reading)) return nullptr;
      it = sound.emplace(std::make_pair(first, last), std::move(reading)).first;
    }
    return &it->second;
  };
  const Reading* all = soundReading(1, records.size());
  if (!all) {
    std::fprintf(stderr, "strayquote-measure: cannot read %s through the copy pass\n", path);
    return 1;
  }
  if (all->entries.size() != contacts) {
    std::fprintf(stderr,
                 "strayquote-measure: %s posts %zu entries of %zu contact lines; only exports "
                 "whose every line is a contact are measured\n",
                 path, all->entries.size(), contacts);
    return 1;
  }

  Tally tallies[kKinds];
  std::size_t runs = 0, tried = 0;
  std::vector<std::string> silentPlaces;
  Reading damaged;
  auto name = [&](std::size_t column) {
    return column < names.size() ? names[column] : "column " + std::to_string(column + 1);
  };
  auto lineOf = [&](std::size_t at) {
    std::uint64_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
      if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
        ++line;
    return line;
  };
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::vector<Place> places;
    const std::vector<Value>& values = records[r].values;
    for (std::size_t column = 0; column < values.size(); ++column) {
      const Value& v = values[column];
      const bool head = r == 0;
      if (!v.quoted) {
        places.push_back({v.begin, head ? kHeader : v.end == v.begin ? kEmptyStart : kBareStart,
                          column});
        if (v.end - v.begin >= 2)
          places.push_back({Middle(bytes, v.begin, v.end), head ? kHeader : kBareInside, column});
      } else {
        places.push_back({v.begin, head ? kHeader : kQuotedStart, column});
        if (v.closing - v.begin - 1 >= 2)
          places.push_back(
              {Middle(bytes, v.begin + 1, v.closing), head ? kHeader : kQuotedInside, column});
        places.push_back({v.closing, head ? kHeader : kBeforeClosing, column});
        // The end of each line inside the value, before its line break.
        for (std::size_t i = v.begin + 1; i < v.closing; ++i)
          if ((bytes[i] == '\r' || bytes[i] == '\n') && bytes[i - 1] != '\r' && !head)
            places.push_back({i, kInnerLineEnd, column});
      }
    }
    for (const Place& place : places) {
      if (tried++ % sample != 0) continue;
      // The window: the contact before, the damaged one and `after` more; in
      // the header, the whole export.
      const bool wholeExport = whole || r == 0;
      const std::size_t first = wholeExport || r == 1 ? 1 : r - 1;
      std::size_t after = 16;
      Cost cost;
      for (;;) {
        const std::size_t last =
            wholeExport ? records.size() : std::min(records.size(), r + 1 + after);
        const Reading* soundWindow = soundReading(first, last);
        std::string text = r == 0 ? bytes : window(first, last);
        const std::size_t shift = r == 0 ? 0 : records[first].begin - header.size();
        text.insert(place.at - shift, 1, '"');
        ++runs;
        if (!soundWindow || !reader.Read(text, damaged)) {
          std::fprintf(stderr, "strayquote-measure: a damaged copy could not be read\n");
          return 1;
        }
        const std::size_t n = soundWindow->entries.size(), m = damaged.entries.size();
        const bool settled =
            last == records.size() ||
            (m >= 2 && n >= 2 && damaged.entries[m - 1] == soundWindow->entries[n - 1] &&
             damaged.entries[m - 2] == soundWindow->entries[n - 2]);
        if (!settled) {
          after *= 4;
          continue;
        }
        std::uint64_t lineInCopy = 1;
        for (std::size_t i = 0; i < place.at - shift; ++i)
          if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++lineInCopy;
        cost = CostOf(*soundWindow, damaged, r == 0 ? -1 : static_cast<long>(r - first), lineInCopy);
        break;
      }
      Tally& tally = tallies[place.kind];
      if (cost.More() && tally.more < show) {
        std::string around;
        const std::size_t from = place.at >= 60 ? place.at - 60 : 0;
        for (std::size_t i = from; i < std::min(bytes.size(), place.at + 60); ++i) {
          if (i == place.at) around += "[\"]";
          around += bytes[i] == '\n' ? std::string("\\n") : bytes[i] == '\r' ? std::string("\\r")
                                                                        : std::string(1, bytes[i]);
        }
        std::printf("  costly: line %llu, %s, %s: %zu more: %s\n",
                    static_cast<unsigned long long>(lineOf(place.at)), name(place.column).c_str(),
                    kKindNames[place.kind], cost.others + cost.extra, around.c_str());
      }
      ++tally.places;
      if (cost.More()) ++tally.more;
      if (cost.others + cost.extra >= 10) ++tally.tenOrMore;
      if (cost.fewer) ++tally.fewer;
      if (cost.Silent()) {
        ++tally.silent;
        if (silentPlaces.size() < 5)
          silentPlaces.push_back("line " + std::to_string(lineOf(place.at)) + ", " +
                                 name(place.column) + ", " + kKindNames[place.kind] + ": " +
                                 std::to_string(cost.Contacts()) +
                                 " entries lost, changed or added");
      }
      if (!cost.More() && cost.ownLost && !cost.told) ++tally.ownUntold;
      if (cost.More() && cost.Contacts() > tally.worst) {
        tally.worst = cost.Contacts();
        tally.worstWhere = "line " + std::to_string(lineOf(place.at)) + ", " + name(place.column) +
                           (cost.told ? "" : ", untold");
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%s: %zu contacts, %zu columns, separator '%s'\n", path, contacts, names.size(),
              separator == '\t' ? "\\t" : std::string(1, separator).c_str());
  std::printf("  %-40s %7s %17s %7s %7s %7s %9s  %s\n", "where the quote goes", "places",
              "cost more", "10 more", "fewer", "silent", "own only,",
              "worst: entries lost, changed or");
  std::printf("  %-40s %7s %17s %7s %7s %7s %9s  %s\n", "", "", "than its own", "or over",
              "entries", "", "untold", "added, where");
  Tally sum;
  for (int k = 0; k < kKinds; ++k) {
    const Tally& t = tallies[k];
    if (t.places == 0) continue;
    sum.places += t.places;
    sum.more += t.more;
    sum.silent += t.silent;
    sum.tenOrMore += t.tenOrMore;
    sum.fewer += t.fewer;
    sum.ownUntold += t.ownUntold;
    const std::string worst =
        t.worst ? std::to_string(t.worst) + " (" + t.worstWhere + ")" : std::string("-");
    std::printf("  %-40s %7zu %8zu (%5.2f%%) %7zu %7zu %7zu %9zu  %s\n", kKindNames[k],
                t.places, t.more,
                100.0 * static_cast<double>(t.more) / static_cast<double>(t.places), t.tenOrMore,
                t.fewer, t.silent, t.ownUntold, worst.c_str());
  }
  std::printf("  %-40s %7zu %8zu (%5.2f%%) %7zu %7zu %7zu %9zu\n", "every place", sum.places,
              sum.more, 100.0 * static_cast<double>(sum.more) / static_cast<double>(sum.places),
              sum.tenOrMore, sum.fewer, sum.silent, sum.ownUntold);
  for (const std::string& place : silentPlaces) std::printf("  silent: %s\n", place.c_str());
  const std::string sampled = sample > 1 ? ", every " + std::to_string(sample) + "th place" : "";
  std::printf("  %zu readings (%s%s), %.1f s\n", runs,
              whole ? "the whole export each" : "windows", sampled.c_str(), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool whole = false;
  std::size_t sample = 1, show = 0;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--whole") == 0)
      whole = true;
    else if (std::strcmp(argv[i], "--sample") == 0 && i + 1 < argc)
      sample = static_cast<std::size_t>(std::max(1L, std::atol(argv[++i])));
    else if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc)
      show = static_cast<std::size_t>(std::max(0L, std::atol(argv[++i])));
    else
      paths.push_back(argv[i]);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: strayquote-measure [--whole] [--sample N] [--show N] EXPORT...\n");
    return 2;
  }
  int status = 0;
  for (const char* path : paths) status |= Measure(path, whole, sample, show);
  return status;
}
