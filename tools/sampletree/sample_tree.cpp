/*
 * Grows a tree of sample messages on disk: numbered message files in backup directories, a control
 * file of sorting rules, and sections of already extracted copies. Run checks the options and
 * refuses a root that already has backups, then GrowTree hands over to TreeMaker, which writes the
 * parts in a fixed order. Message numbers run on from one part to the next, and all chance comes
 * from one seeded stream, so the order of the draws is part of the result. Ages count back from a
 * given day, which the header dates and the sections' file times both follow.
 */
#include "tools/sampletree/sample_tree.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_writer.h"
#include "platform/run_time_error.h"
#include "tools/splitmix64.h"

namespace fs = std::filesystem;

namespace sampletree {
namespace {

class Random : public tools::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  // A number from `low` to `high`, both included.
  int Between(int low, int high) {
    // Takes the remainder of the whole draw, so high must not be below low. Between(0, 3) gives
    // Next() % 4.
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool Percent(int percent) { return Between(1, 100) <= percent; }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }
};

constexpr std::array<std::string_view, 12> kCalls = {"QK0QVX", "QK1AB", "QK2XYZ", "QK3PQ",
                                                     "QK4DEF", "QK5RR", "QK6LMN", "QK7T",
                                                     "QK8UVW", "QK9HJ", "QK0KLM", "QK1ST"};
constexpr std::array<std::string_view, 6> kBbsCalls = {"QK0BBB", "QK1BBS", "QK2PR",
                                                       "QK3MB",  "QK4DX",  "QK5NET"};
constexpr std::array<std::string_view, 8> kBulletinTo = {"ALL",  "SALE", "SWAP", "AMSAT",
                                                         "KEPS", "DX",   "WX",   "PACKET"};
constexpr std::array<std::string_view, 4> kPrivateTo = {"QK0QVX", "SYSOP", "QK2XYZ", "QK6LMN"};
constexpr std::array<std::string_view, 16> kTitles = {
    "FOR SALE: 2m handheld, like new",
    "Wanted: old tube receiver",
    "Keplerian elements for this week",
    "DX news bulletin",
    "Weather outlook for the weekend",
    "Re: your last message",
    "Modem for sale, 1200 baud TNC included",
    "Net meeting on Thursday",
    "Swap: antenna rotator for coax and connectors",
    "Packet node outage tonight",
    "Question about the new BBS software release and the forwarding changes",
    "Sale of the club's old repeater equipment, offers welcome at the meeting",
    "Contest results",
    "Thanks for the QSO",
    "New members' list",
    "Looking for a schematic of an old modem"};
constexpr std::array<std::string_view, 40> kWords = {
    "the",      "station", "antenna", "packet",  "radio", "modem",   "band",    "signal",
    "repeater", "node",    "forward", "message", "club",  "meeting", "tonight", "weekend",
    "sale",     "price",   "offers",  "cable",   "power", "supply",  "watts",   "frequency",
    "contact",  "and",     "with",    "for",     "from",  "on",      "at",      "of",
    "please",   "reply",   "thanks",  "73",      "QSL",   "report",  "good",    "conditions"};

struct Date {
  int year;
  int month;
  int day;
};

// The date `days` before `today`, and the local time stamp of its noon.
std::time_t NoonDaysBefore(const Date& today, int days, Date* date) {
  std::tm local{};
  local.tm_year = today.year - 1900;
  local.tm_mon = today.month - 1;
  // May be zero or negative; mktime carries it into the month before and writes the corrected date
  // back. Three days before 2026-03-01 is day -2, which becomes 26 February.
  local.tm_mday = today.day - days;
  // Noon keeps the stamp on the intended day when daylight saving shifts the clock by an hour; the
  // -1 below lets mktime find out whether it applies.
  local.tm_hour = 12;
  local.tm_isdst = -1;
  std::time_t stamp = std::mktime(&local);
  if (date)
    *date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return stamp;
}

// Cuts as well as pads, so the columns after the field stay in place: "SALE" at width 6 gets two
// blanks, and a longer text loses its end.
std::string Padded(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// The pattern must hold exactly one conversion for an int, because the compiler cannot check it
// here. Results longer than 31 characters would be cut.
std::string Format(const char* pattern, int number) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, number);
  return text;
}

// A header line in the column layout of the BBS: number, type word, size, the To, From
// and At fields of six columns each, the date word and the title.
struct Header {
  int number = 0;
  std::string type_word;
  std::string to;
  std::string from;
  std::string at;
  std::string date_word;
  std::string title;
};

// An empty At field still takes up its six blanks, so the date word keeps its distance from the To
// field. The number and the size are not padded, so the columns shift with their length.
std::string HeaderLine(const Header& h, int size) {
  return std::to_string(h.number) + " " + Padded(h.type_word, 2) + " " + std::to_string(size) +
         " " + Padded(h.to, 6) + " " + Padded(h.from, 6) + " " + Padded(h.at, 6) + " " +
         h.date_word + " " + h.title;
}

// Makes one tree. It refers to the caller's options, which must outlive it, and gathers the counts
// as files are written.
class TreeMaker {
 public:
  explicit TreeMaker(const TreeOptions& options)
      : options_(options),
        random_(options.seed),
        today_{options.year, options.month, options.day} {}

  TreeCounts Grow() {
    fs::path msys = options_.root / "msys";
    fs::path backups = msys / "mail.bak";
    fs::create_directories(backups);
    // The seed also chooses the first number: seed 1 starts at 1001, seed 8 at 8001 and seed 9 at
    // 1.
    int number = 1 + static_cast<int>(options_.seed % 9) * 1000;
    for (int d = 1; d <= options_.dirs; ++d) {
      fs::path dir = backups / ("MSG" + std::to_string(d));
      fs::create_directories(dir);
      ++counts_.dirs;
      for (int m = 0; m < options_.messages; ++m, ++number) {
        // The name keeps five digits, so number 100001 becomes MSG00001.DAT. Numbers in one
        // directory are consecutive, so names there do not repeat up to 100000 messages, the most
        // that Run accepts.
        WriteMessage(dir / Format("MSG%05d.DAT", number % 100000), number);
      }
    }
    WriteControlFile(msys / "pas");
    for (std::string_view section : {"sale", "sysop", "general"}) {
      WriteSection(msys / "files" / std::string(section), number);
      // WriteSection numbers its files from the given start without changing it here. After 3
      // directories of 20 messages from 1001 on, the sections start at 1061; with 9 files each,
      // the next one starts at 1070.
      number += options_.section_files;
    }
    return counts_;
  }

 private:
  Header MakeHeader(int number, int age_days) {
    Header h;
    h.number = number;
    // Of 100 messages 55 are bulletins, 5 bulletins typed as private, 30 private mail and 10
    // traffic with a five-digit number in the To field.
    int kind = random_.Between(1, 100);
    h.from = std::string(random_.Pick(kCalls));
    if (kind <= 55) {
      h.type_word = "B$";
      h.to = std::string(random_.Pick(kBulletinTo));
      h.at = std::string(random_.Pick(kBbsCalls));
    } else if (kind <= 60) {
      h.type_word = "P$";
      h.to = "ALL";
      h.at = std::string(random_.Pick(kBbsCalls));
    } else if (kind <= 90) {
      constexpr std::array<std::string_view, 4> kPrivateTypes = {"P", "PN", "PY", "PF"};
      h.type_word = std::string(random_.Pick(kPrivateTypes));
      h.to = std::string(random_.Pick(kPrivateTo));
      // Local private mail often has no BBS in its At field.
      h.at = random_.Percent(30) ? "" : std::string(random_.Pick(kBbsCalls));
    } else {
      h.type_word = "TN";
      h.to = Format("%05d", random_.Between(10000, 99999));
      h.at = "NTSXX";
    }
    Date date{};
    NoonDaysBefore(today_, age_days, &date);
    // Month and day without the year: with today at 2026-03-10, an age of 3 gives "0307".
    h.date_word = Format("%02d", date.month) + Format("%02d", date.day);
    h.title = std::string(random_.Pick(kTitles));
    return h;
  }

  std::string TextLine() {
    // A few lines run past the 90 columns the extractor keeps.
    size_t width = random_.Percent(4) ? static_cast<size_t>(random_.Between(100, 140))
                                      : static_cast<size_t>(random_.Between(30, 75));
    std::string line;
    // Adds whole words until the width is reached, so a line can pass it by up to ten characters.
    // The usual lines thus end at 85 at most and stay below 90, while the long ones start at 100.
    while (line.size() < width) {
      if (!line.empty())
        line += ' ';
      line += random_.Pick(kWords);
    }
    return line;
  }

  // Of 100 messages 15 have next to no text, 77 have 3 to 25 lines, 7 have up to 200, and one has
  // 401 to 1000. No message gets between 201 and 400 lines.
  int TextLineCount() {
    int size = random_.Between(1, 100);
    if (size <= 15)
      return random_.Between(0, 2);
    if (size <= 92)
      return random_.Between(3, 25);
    if (size <= 99)
      return random_.Between(26, 200);
    return random_.Between(401, 1000);
  }

  void WriteMessage(const fs::path& path, int number) {
    Header h = MakeHeader(number, random_.Between(0, 3));
    std::vector<std::string> lines;
    lines.push_back(Format("%d", number) + " " + h.from + " > " + h.to);
    int text_lines = TextLineCount();
    // The size is an estimate from the number of lines, not a count of bytes: 10 lines give 580.
    lines.push_back(HeaderLine(h, 80 + text_lines * 50));
    // Other types get an empty line here, so that what follows starts at the same line in each
    // file.
    lines.push_back(h.type_word[0] == 'B' ? "BID: " + Format("%05d", number) + "_" + h.from : "");
    // Mail without an At field has not travelled, so it gets no forwarding lines. Their date is
    // today's, not that of the header.
    int hops = h.at.empty() ? 0 : random_.Between(0, 4);
    for (int i = 0; i < hops; ++i) {
      lines.push_back("R:" + Format("%02d", today_.year % 100) + Format("%02d", today_.month) +
                      Format("%02d", today_.day) + "/" + Format("%04d", random_.Between(0, 2359)) +
                      "z @:" + std::string(random_.Pick(kBbsCalls)) +
                      ".#QK.QKS.EU #:" + std::to_string(random_.Between(100, 99999)));
    }
    for (int i = 0; i < text_lines; ++i) {
      // Now and then a quoted forwarding line stands inside the text.
      if (i == 1 && random_.Percent(5)) {
        // Only the second text line can be this one, so a message needs at least two, and it
        // always follows ordinary text.
        lines.push_back("R:quoted from an earlier message");
      } else {
        lines.push_back(TextLine());
      }
    }
    lines.push_back("73 de " + h.from);
    WriteLines(path, lines);
    ++counts_.messages;
  }

  // The rules point to the same three sections that Grow fills, written as DOS paths, so a section
  // renamed there has to be renamed here. Their types, names and title words also occur in the
  // tables above, which lets generated messages match them.
  void WriteControlFile(const fs::path& pas) {
    fs::create_directories(pas);
    // The last line of the control file is never used, hence the empty line at the end.
    WriteLines(pas / "q7files.dat",
               {"TYPE=B$ TITLE=\"SALE\" PATH=c:\\msys\\files\\sale\\",
                "TYPE=B$ TO=SALE PATH=c:\\msys\\files\\sale\\",
                "TO=SYSOP TEXT=\"MODEM\" PATH=c:\\msys\\files\\sysop\\",
                "TO=QK0QVX FILENAME=FORME PATH=c:\\msys\\files\\sysop\\",
                "TYPE=B$ TO=KEPS FILENAME=KEPS PATH=c:\\msys\\files\\general\\", ""});
  }

  // Copies as the extractor writes them, with ages around the usual limit of 30 days.
  void WriteSection(const fs::path& dir, int first_number) {
    fs::create_directories(dir);
    constexpr std::array<int, 9> kAges = {0, 1, 7, 29, 30, 31, 45, 90, 200};
    for (int i = 0; i < options_.section_files; ++i) {
      // The ages repeat after nine files, so the tenth is 0 days old again. With fewer than nine,
      // the oldest ages are left out.
      int age = kAges[static_cast<size_t>(i) % kAges.size()];
      int number = first_number + i;
      Header h = MakeHeader(number, age);
      fs::path path = dir / Format("MSG%05d.DAT", number % 100000);
      // The elements of a braced list are evaluated from left to right, so the two text lines are
      // drawn in a fixed order.
      WriteLines(path, {HeaderLine(h, 400), "", TextLine(), TextLine(), "73 de " + h.from});
      std::time_t stamp = NoonDaysBefore(today_, age, nullptr);
      // Set after the file is closed, because writing it would put the time back to now. It agrees
      // with the date word in the header, as both come from the same age.
      fs::last_write_time(
          path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(stamp)));
      ++counts_.section_files;
    }
  }

  void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    platform::DirEntry existing;
    // Checked before creating, so that an existing file is left as it is. The exception ends the
    // whole run, and what was written before it stays on disk.
    if (platform::StatEntry(path.string(), existing)) {
      throw platform::RunTimeError{platform::kAccessDenied,
                                   "create " + path.string() + " (it exists already)"};
    }
    platform::FileWriter file = platform::FileWriter::CreateOrThrow(path.string());
    for (const std::string& line : lines) file.WriteLine(line);
    file.Close();
  }

  const TreeOptions& options_;
  Random random_;
  Date today_;
  TreeCounts counts_;
};

constexpr std::string_view kUsage =
    "Usage: sampletree [options]\n"
    "Grows a sample BBS message tree under the directory that stands for drive C.\n"
    "\n"
    "  --root DIR         the directory for drive C (default: $DOS_ROOT)\n"
    "  --seed N           the seed; the same seed and date give the same tree (default 1)\n"
    "  --dirs N           MSG* directories under \\msys\\mail.bak (default 3)\n"
    "  --messages N       message files in each of them (default 20)\n"
    "  --section-files N  msg*.dat files in each section under \\msys\\files (default 9)\n"
    "  --today YYYY-MM-DD the date from which message ages count (default: today)\n"
    "  --help             shows this text\n"
    "\n"
    "It writes \\msys\\mail.bak\\MSG1... with message files, \\msys\\pas\\q7files.dat, and\n"
    "the sections sale, sysop and general under \\msys\\files. It refuses a root that\n"
    "already holds \\msys\\mail.bak, and never replaces a file.";

bool ParseNumber(const std::string& text, long long low, long long high, long long& value) {
  // Only digits are accepted, so no sign or blank gets through, and at most 18 of them, which
  // always fit a long long; stoll therefore cannot throw here.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 18) {
    return false;
  }
  value = std::stoll(text);
  return value >= low && value <= high;
}

bool ParseDate(const std::string& text, TreeOptions& options) {
  int year, month, day;
  char rest;
  // The extra %c catches anything after the day: "2026-03-10x" fills four fields and is refused. A
  // month or day of one digit is accepted.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3)
    return false;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
    return false;
  options.year = year;
  options.month = month;
  options.day = day;
  return true;
}

int UsageError(const std::string& message) {
  platform::Console().Line("sampletree: " + message + " (try --help)");
  return 2;
}

}  // namespace

// Does not look for existing backups itself, which Run does beforehand; errors reach the caller as
// exceptions.
TreeCounts GrowTree(const TreeOptions& options) {
  return TreeMaker(options).Grow();
}

// Returns 0 for success or help, 1 when the tree cannot be grown and 2 for a bad command line.
// Today's date and DOS_ROOT are set first, so that --today and --root override them.
int Run(const std::vector<std::string>& args) {
  TreeOptions options;
  platform::LocalTime now = platform::Now();
  options.year = now.year;
  options.month = now.month;
  options.day = now.day;
  if (const char* root = std::getenv("DOS_ROOT"); root && *root)
    options.root = root;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help") {
      platform::Console().Line(kUsage);
      return 0;
    }
    if (i + 1 >= args.size())
      return UsageError("unknown option or missing value: " + option);
    const std::string& value = args[++i];
    long long number = 0;
    if (option == "--root") {
      options.root = value;
    } else if (option == "--seed" && ParseNumber(value, 0, 1LL << 62, number)) {
      options.seed = static_cast<std::uint64_t>(number);
    } else if (option == "--dirs" && ParseNumber(value, 0, 10000, number)) {
      options.dirs = static_cast<int>(number);
    } else if (option == "--messages" && ParseNumber(value, 0, 100000, number)) {
      options.messages = static_cast<int>(number);
    } else if (option == "--section-files" && ParseNumber(value, 0, 10000, number)) {
      // Both an unknown option and a known one with a bad value fall through to this last test.
      // ParseDate runs only for --today, and sets the date as it checks it.
      options.section_files = static_cast<int>(number);
    } else if (option != "--today" || !ParseDate(value, options)) {
      return UsageError("bad option or value: " + option + " " + value);
    }
  }
  if (options.root.empty())
    return UsageError("no root: give --root or set DOS_ROOT");
  // Sample messages must never mix with a station's real backups.
  std::error_code ec;
  // With the error code, a failed lookup counts as "not there" instead of throwing outside the try
  // block below.
  if (fs::exists(options.root / "msys" / "mail.bak", ec)) {
    platform::Console().Line("sampletree: " + (options.root / "msys" / "mail.bak").string() +
                             " exists already; grow the tree under a new directory");
    return 1;
  }
  TreeCounts counts;
  try {
    // Only file system errors are caught here; the RunTimeError from WriteLines passes on to the
    // caller of Run.
    counts = GrowTree(options);
  } catch (const fs::filesystem_error& error) {
    platform::Console().Line(std::string("sampletree: ") + error.what());
    return 1;
  }
  platform::Console().Line("sampletree: " + std::to_string(counts.dirs) + " directories, " +
                           std::to_string(counts.messages) + " messages, " +
                           std::to_string(counts.section_files) + " section files under " +
                           options.root.string());
  return 0;
}

}  // namespace sampletree
