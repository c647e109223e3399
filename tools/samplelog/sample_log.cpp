/*
 * Builds an activity log by simulation, drawing each choice from one seeded random stream, so that
 * adding, dropping or moving a single draw changes the rest of the log. Generator plans a day's
 * sessions, sorts them by start and plays them one after another; each session composes lines in a
 * shared buffer and hands them to Emit, which alone writes, counts, advances the clock and notices
 * the size limits. Messages that came in are remembered, so that later lines can read, forward or
 * kill them by the same number. The command line is parsed here too, into the Options that steer
 * the generator.
 */
#include "tools/samplelog/sample_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_writer.h"
#include "tools/splitmix64.h"

namespace samplelog {
namespace {

class Random : public tools::SplitMix64 {
 public:
  using SplitMix64::SplitMix64;
  // 0 .. n - 1.
  int Below(int n) {
    // Scales the upper 32 bits of the draw to the range instead of taking a remainder: with n =
    // 100, a draw whose upper half is 0x80000000 gives 50. The product stays within 64 bits, and n
    // must be positive.
    return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  // The chance is out of 1000, so 40 means 4 in 100; 0 never holds and 1000 always does.
  bool PerMille(int chance) { return Below(1000) < chance; }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(N)))];
  }
};

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Neighbouring mailboxes that this station forwards to and receives from.
constexpr std::array<std::string_view, 5> kPartners = {"QX9AB", "QK2FW", "QX4NT", "QK7RLY",
                                                       "QX0BBS"};
// Users; some connect with a station number after the call sign.
constexpr std::array<std::string_view, 16> kUsers = {
    "QX1AA",  "QX2BB-3", "QK3CDE", "QX5FG-1", "QK6HIJ",   "QX8KL", "QK9MNO-2", "QX0PQ",
    "QK4RST", "QX6UV-7", "QK8WXY", "QX3ZZ",   "QK1ABC-5", "QX7DE", "QK5FGH",   "QX9IJ-12"};
constexpr std::array<std::string_view, 8> kBulletinAddresses = {
    "ALL@USA", "SALE@ALLUS", "DX@WW", "PACKET@EU", "SATS@WW", "WX@QKNET", "KEPS@WW", "NET@QKNET"};
constexpr std::array<std::string_view, 6> kNtsStates = {"NTSCA", "NTSOH", "NTSTX",
                                                        "NTSNY", "NTSFL", "NTSWA"};
constexpr std::array<std::string_view, 16> kTitles = {
    "Weekly net report",
    "Club meeting Thursday",
    "For sale: 2m handheld, like new",
    "Solar flux and propagation forecast for the coming week",
    "DX news",
    "Test please ignore",
    "Radiogram",
    "Orbital elements for the amateur satellites, this week's set",
    "Re: antenna tuner question",
    "Node outage tonight",
    "Field day planning",
    "Wanted: old tube receiver",
    "Re: Re: forwarding schedule changes on the east link",
    "Happy birthday greetings",
    "Swap meet on Saturday morning at the fairground hall",
    "Repeater maintenance report"};
// A " TF " far to the right in a title must not count as the flag.
constexpr std::array<std::string_view, 3> kTrafficTitles = {
    "Radiogram", "Radiogram greetings", "Radiogram reply requested via the net TF check"};

// Titles of a hub's service traffic, which name the forwarding keyword itself.
constexpr std::array<std::string_view, 6> kHubTitles = {"MSGFWD queue report for the east link",
                                                        "Re: MSGFWD errors at QX4NT",
                                                        "Weekly MSGFWD statistics",
                                                        "MSGFWD schedule changes MSGFWD",
                                                        "Why MSGFWD stalls at night",
                                                        "Re: Re: MSGFWD QX9AB"};

// A message kept on the station, for the lines that read, forward or kill it.
struct Message {
  int number = 0;
  // One word as drawn, but SysopSession may append " TF", which then takes up a word of its own in
  // the line.
  std::string type;     // the ninth word: "B$", "P", "PN", "T", "TN", "A", "P$"
  std::string address;  // to@at
  int size = 0;
  // A view into the constant title tables, which live as long as the program, so messages can be
  // copied freely.
  std::string_view title;
  std::int64_t day_in = 0;  // the day of the log it came in
};

struct Date {
  int year, month, day;
};

// Days since 1970-01-01 of a civil date (valid for any Gregorian date).
std::int64_t DaysFromCivil(Date date) {
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February therefore belong to the year before.
  int y = date.year - (date.month <= 2 ? 1 : 0);
  // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
  // negative years as well.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  int yoe = static_cast<int>(y - era * 400);
  int mp = (date.month + 9) % 12;
  // Days from 1 March to the given day; mp is 0 for March and 11 for February. For 1970-01-01, mp
  // is 10 and the result 306.
  int doy = (153 * mp + 2) / 5 + date.day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count of 1970-01-01 on this scale. That date gives 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

int WeekdayOf(Date date) {  // 0 Sunday
  std::int64_t days = DaysFromCivil(date);
  // The remainder can be negative for dates before 1970, down to -6, and adding 11 makes it
  // positive while shifting day 0 to 4, Thursday. The day before gives (-1 + 11) % 7 = 3,
  // Wednesday.
  return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Works on its own copy of the date. 1991-12-31 becomes day 32, then month 13, and so 1992-01-01.
Date NextDay(Date date) {
  if (++date.day > DaysInMonth(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

void AppendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign. The digits get no terminating
  // zero, hence the append by range.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Takes values from 0 to 99. The pad replaces only a leading zero: 7 with a blank pad gives " 7",
// and 27 gives "27" with either pad.
void AppendTwoDigits(std::string& out, int value, char pad) {
  out += value < 10 ? pad : static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

// Sessions of a day, in the order of their start.
enum class SessionKind { kPartner, kUser, kSysop, kOther, kHouseCleaning };

struct Session {
  int start;  // second of the day
  SessionKind kind;
};

// Holds the state of one log. It keeps references to the options and the writer, so both must
// outlive it, and Run is meant to be called once, as the counters are not reset.
class Generator {
 public:
  Generator(const Options& options, platform::FileWriter& out)
      : options_(options), out_(out), random_(options.seed) {
    line_.reserve(512);
    // The first message number lies between 1000 and 20999. This is the first draw from the
    // stream.
    next_number_ = 1000 + random_.Below(20000);
  }

  std::int64_t Run() {
    Date date{options_.start_year, options_.start_month, options_.start_day};
    // With days at 0 only a line or byte limit can end this loop, so one of them has to be set
    // then.
    for (std::int64_t day_index = 0; !done_; ++day_index) {
      if (options_.days > 0 && day_index >= options_.days)
        break;
      GenerateDay(date, day_index);
      date = NextDay(date);
    }
    return lines_written_;
  }

 private:
  void GenerateDay(Date date, std::int64_t day_index) {
    date_ = date;
    day_index_ = day_index;
    weekday_ = WeekdayOf(date);
    // MSYS writes days below 10 with a leading blank; some stations' logs carry a zero
    // instead, and the readers must take both.
    day_pad_ = day_index % 3 == 1 ? '0' : ' ';
    lines_today_ = 0;
    // Picks the day's line to damage, counted from 0. A day that turns out shorter than the index
    // has no damaged line. Without damage no number is drawn, so the whole log differs from the
    // damaged one of the same seed, not just those lines.
    damaged_line_ = options_.damaged ? random_.Below(std::max(1, options_.lines_per_day)) : -1;

    std::vector<Session> sessions = PlanSessions();
    // Each day restarts the clock at midnight, even when the day before ran over; only the first
    // day starts at start_hour.
    clock_ = day_index == 0 ? options_.start_hour * 3600 : 0;
    for (const Session& session : sessions) {
      if (done_ || clock_ >= kSecondsPerDay)
        break;
      // Sessions never overlap: one due while another still runs starts when that one ends. With a
      // start hour of 20, sessions planned for earlier hours are not dropped but run from 20:00:00
      // on, and whatever is left when the clock reaches midnight is skipped.
      clock_ = std::max(clock_, session.start);
      RunSession(session.kind);
    }
  }

  std::vector<Session> PlanSessions() {
    // Lines by hour of the day: quiet small hours, forwarding runs in the morning, the
    // users in the evening.
    static constexpr std::array<int, 24> kHourWeight = {2, 2, 1, 1, 1, 2, 3, 5,  6,  5, 4, 4,
                                                        5, 5, 4, 4, 5, 7, 9, 10, 10, 8, 5, 3};
    int total_weight = 0;
    for (int w : kHourWeight) total_weight += w;
    // Reckons about seven lines to a session and then varies the count by a fifth. 400 lines a day
    // give 57 sessions, varied between 46 and 68; a very small setting still gives one.
    int count = std::max(1, options_.lines_per_day / 7);
    count = random_.Between(count - count / 5, count + count / 5);
    std::vector<Session> sessions;
    sessions.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
      // Draws an hour in proportion to its weight by walking the table and subtracting. A pick of
      // 5 passes the weights 2, 2 and 1 and lands on hour 3. The pick is below the total, so the
      // walk ends within the table.
      int pick = random_.Below(total_weight);
      int hour = 0;
      while (pick >= kHourWeight[static_cast<size_t>(hour)])
        pick -= kHourWeight[static_cast<size_t>(hour++)];
      int roll = random_.Below(100);
      // A hub's day is its neighbours passing mail through it.
      if (hub() && roll < 40)
        roll = 0;
      // Of 100 rolls 38 are partners, 54 users, 5 the sysop and 3 other lines. The hub rule above
      // moves just rolls 38 and 39, from user to partner; what makes a hub's log differ more is
      // the extra forwarding in PartnerSession and the titles in NewMessage.
      SessionKind kind = roll < 38   ? SessionKind::kPartner
                         : roll < 92 ? SessionKind::kUser
                         : roll < 97 ? SessionKind::kSysop
                                     : SessionKind::kOther;
      sessions.push_back({hour * 3600 + random_.Below(3600), kind});
    }
    // House-cleaning comes once a day, planned for the ten minutes after 03:00, whatever the
    // number of other sessions.
    sessions.push_back({3 * 3600 + random_.Below(600), SessionKind::kHouseCleaning});
    // The sort must be stable: sessions that start in the same second keep the order they were
    // drawn in, so the log does not depend on how a library orders equal elements.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.start < b.start; });
    return sessions;
  }

  void RunSession(SessionKind kind) {
    switch (kind) {
      case SessionKind::kPartner:
        return PartnerSession();
      case SessionKind::kUser:
        return UserSession();
      case SessionKind::kSysop:
        return SysopSession();
      case SessionKind::kOther:
        return OtherLine();
      case SessionKind::kHouseCleaning:
        return HouseCleaning();
    }
  }

  // A neighbouring mailbox connects: we forward what waits for it, it forwards to us.
  void PartnerSession() {
    std::string_view partner = random_.Pick(kPartners);
    Event("BBS", partner);
    // The draw is made even when nothing waits, and is then capped by the queue's length.
    int to_send = std::min<int>(random_.Between(0, 7), static_cast<int>(pending_.size()));
    for (int i = 0; i < to_send; ++i) {
      // A copy, because pop_front destroys the element before the line is written. A refused
      // message leaves the queue as well and is not offered again.
      Message message = pending_.front();
      pending_.pop_front();
      // A refusal: the partner already has the message.
      MessageLine("MSGFWD", partner, message, false, random_.PerMille(40));
    }
    // A hub passes on what it holds to every neighbour, its titles with it.
    int passed_on = hub() && !kept_.empty() ? random_.Between(1, 4) : 0;
    for (int i = 0; i < passed_on; ++i) {
      MessageLine("MSGFWD", partner, AnyKept(), random_.PerMille(900), random_.PerMille(40));
    }
    // Three in five messages are bulletins for certain, the rest of any kind. A refused one uses
    // up its number but is not kept, so no later line mentions it.
    int to_receive = random_.Between(0, 5);
    for (int i = 0; i < to_receive; ++i) {
      bool refused = random_.PerMille(40);
      Message message = NewMessage(random_.Below(100) < 60 ? 'B' : 'X');
      MessageLine("MSGIN", partner, message, true, refused);
      if (!refused)
        Keep(message, random_.PerMille(300));
    }
    // One session in twenty has no BYE, so readers meet connects without a disconnect.
    if (random_.PerMille(950))
      Event("BYE", partner);
  }

  // A user connects, reads, sometimes writes or kills a message.
  void UserSession() {
    std::string_view user = random_.Pick(kUsers);
    // Message lines carry the call without its station number, while BBS and BYE carry it in full:
    // "QX2BB-3" becomes "QX2BB". Without a hyphen, find gives npos and substr keeps the whole
    // call.
    std::string_view bare = user.substr(0, user.find('-'));
    Event("BBS", user);
    int reads = random_.Between(0, 4);
    for (int i = 0; i < reads && !kept_.empty(); ++i) {
      MessageLine("MSGREAD", bare, AnyKept(), true, false);
    }
    // Mail from a user is always offered to Keep for forwarding, unlike a partner's, which is
    // queued three times in ten.
    if (random_.PerMille(350)) {
      Message message = NewMessage('X');
      MessageLine("MSGIN", bare, message, true, false);
      Keep(message, true);
    }
    if (random_.PerMille(150) && !kept_.empty()) {
      MessageLine("MSGKILL", bare, AnyKept(), true, false);
    }
    if (random_.PerMille(970))
      Event("BYE", user);
  }

  // The sysop at the console: NTS traffic originated here, and traffic delivered (killed
  // after delivery; a " TF " flag early in the line marks one killed after forwarding).
  void SysopSession() {
    std::string_view own = options_.own_call;
    if (random_.PerMille(500)) {
      Message message = NewMessage('T');
      MessageLine("MSGIN", own, message, true, false);
      Keep(message, true);
    }
    Message traffic = NewMessage('T');
    // Delivered traffic gets a number up to the current one, so it need not match a message seen
    // in this log. It is never kept.
    traffic.number = random_.Between(1, next_number_);
    if (random_.PerMille(400))
      traffic.type += " TF";
    // The flag travels in the type word and so stands before the size, as in "T TF 2310
    // 12345@NTSOH Radiogram", whereas a title's own "TF" comes after the address.
    MessageLine("MSGKILL", own, traffic, true, false);
    if (!kept_.empty())
      MessageLine("MSGREAD", own, AnyKept(), false, false);
  }

  // Lines that are no event at column 26, some with a keyword further on.
  void OtherLine() {
    static constexpr std::array<std::string_view, 5> kTexts = {
        "SYSOP QK0QVX LOGIN", "LINKFAIL QX4NT", "FWDCHECK QX9AB MSGFWD queue 3", "DISKFREE 4312K",
        "PORT 2 RESET BBS QX9AB"};
    line_.clear();
    AppendStamp();
    line_ += ' ';
    line_ += random_.Pick(kTexts);
    Emit();
  }

  // The nightly run that kills the messages past their age (here: two days).
  void HouseCleaning() {
    Plain("HCLEAN STARTED");
    int kills = random_.Between(3, 15);
    for (int i = 0; i < kills && !kept_.empty() && kept_.front().day_in + 2 <= day_index_; ++i) {
      MessageLine("MSGKILL", "HClean", kept_.front(), false, false);
      kept_.pop_front();
    }
    Plain("HCLEAN FINISHED");
  }

  // A new message; `kind` 'B' or 'T' asks for one, 'X' lets chance decide.
  Message NewMessage(char kind) {
    Message message;
    message.number = next_number_;
    // Numbers run up to 65000 and then start again at 1000, so a long log uses the same number for
    // different messages.
    next_number_ = next_number_ >= 65000 ? 1000 : next_number_ + 1;
    message.size = random_.Between(120, 6000);
    if (kind == 'X') {
      int roll = random_.Below(100);
      // Chance gives 45 private messages in 100, 37 bulletins, 13 traffic, 3 service messages and
      // 2 bulletins addressed as private mail.
      kind = roll < 45 ? 'P' : roll < 82 ? 'B' : roll < 95 ? 'T' : roll < 98 ? 'A' : '$';
    }
    switch (kind) {
      case 'B':
        message.type = "B$";
        message.address = random_.Pick(kBulletinAddresses);
        break;
      case '$':  // a bulletin addressed as private mail
        message.type = "P$";
        message.address = "ALL@QKNET";
        break;
      case 'P': {
        static constexpr std::array<std::string_view, 3> kPrivate = {"P", "PN", "PY"};
        message.type = random_.Pick(kPrivate);
        std::string_view to = random_.Pick(kUsers);
        // The recipient's station number is cut off here too, giving for example "QX2BB@QK7RLY".
        message.address =
            std::string(to.substr(0, to.find('-'))) + "@" + std::string(random_.Pick(kPartners));
        break;
      }
      case 'T': {
        static constexpr std::array<std::string_view, 2> kTraffic = {"T", "TN"};
        message.type = random_.Pick(kTraffic);
        message.address.clear();
        AppendNumber(message.address, random_.Between(10000, 99999));
        message.address += '@';
        message.address += random_.Pick(kNtsStates);
        break;
      }
      default:  // an acknowledgement or other service message
        message.type = "A";
        message.address = "SYSOP@QKNET";
        break;
    }
    // The first letter decides, so that "T" and "TN" both get traffic titles. On a hub seven in
    // ten titles are then replaced, those of traffic included.
    message.title = message.type[0] == 'T' ? random_.Pick(kTrafficTitles) : random_.Pick(kTitles);
    if (hub() && random_.PerMille(700))
      message.title = random_.Pick(kHubTitles);
    message.day_in = day_index_;
    return message;
  }

  // Remembers a message for later lines, and queues a copy if it is to be forwarded. Both lists
  // drop their oldest entry when full, at 400 and 200, which bounds the memory of a long log. The
  // queue's copies are independent: a message that has left kept_ can still be forwarded. Service
  // messages of type "A" are never queued.
  void Keep(const Message& message, bool to_forward) {
    kept_.push_back(message);
    if (kept_.size() > 400)
      kept_.erase(kept_.begin());
    if (to_forward && message.type != "A") {
      pending_.push_back(message);
      if (pending_.size() > 200)
        pending_.pop_front();
    }
  }

  // kept_ must not be empty, which each caller checks first. The reference holds until kept_ next
  // changes.
  const Message& AnyKept() {
    return kept_[static_cast<size_t>(random_.Below(static_cast<int>(kept_.size())))];
  }

  // Appends 24 characters when the year has four digits, as in "Sat Jun  1 18:20:05 1991"; with
  // the blank that follows, the keyword starts at column 26. Damage relies on the positions of the
  // day and the hour.
  void AppendStamp() {
    // A session may run past midnight; its remaining lines then all carry 23:59:59 of the same
    // day, so the stamps never go back or reach hour 24.
    int seconds = std::min(clock_, kSecondsPerDay - 1);
    line_ += kWeekdays[static_cast<size_t>(weekday_)];
    line_ += ' ';
    line_ += kMonths[static_cast<size_t>(date_.month - 1)];
    line_ += ' ';
    AppendTwoDigits(line_, date_.day, day_pad_);
    line_ += ' ';
    AppendTwoDigits(line_, seconds / 3600, '0');
    line_ += ':';
    AppendTwoDigits(line_, seconds / 60 % 60, '0');
    line_ += ':';
    AppendTwoDigits(line_, seconds % 60, '0');
    line_ += ' ';
    AppendNumber(line_, date_.year);
  }

  void Event(std::string_view keyword, std::string_view call) {
    line_.clear();
    AppendStamp();
    line_ += ' ';
    line_ += keyword;
    line_ += ' ';
    line_ += call;
    Emit();
  }

  void Plain(std::string_view text) {
    line_.clear();
    AppendStamp();
    line_ += ' ';
    line_ += text;
    Emit();
  }

  // Builds keyword, call, number, type, size and address, then the refusal mark and the title if
  // wanted, as in "MSGIN QX9AB 1234 B$ 800 ALL@USA (REJ) DX news". The mark comes before the
  // title, so it cannot be taken for part of it.
  void MessageLine(std::string_view keyword, std::string_view call, const Message& message,
                   bool with_title, bool refused) {
    line_.clear();
    AppendStamp();
    line_ += ' ';
    line_ += keyword;
    line_ += ' ';
    line_ += call;
    line_ += ' ';
    AppendNumber(line_, message.number);
    line_ += ' ';
    line_ += message.type;
    line_ += ' ';
    AppendNumber(line_, message.size);
    line_ += ' ';
    line_ += message.address;
    if (refused)
      line_ += " (REJ)";
    if (with_title) {
      line_ += ' ';
      line_ += message.title;
    }
    Emit();
  }

  // Spoils the line in one of the ways a crash or a bad disk does.
  void Damage() {
    // Each way is equally likely. The line already holds a full stamp, so the fixed positions
    // below exist: 8 and 9 are the day, 11 and 12 the hour.
    switch (random_.Below(6)) {
      case 0:  // cut short
        // Keeps between 4 and 40 characters, so the cut can fall inside the stamp or after the
        // keyword.
        line_.resize(static_cast<size_t>(
            random_.Between(4, std::min<int>(40, static_cast<int>(line_.size())))));
        break;
      case 1:  // a day that is no number
        line_[8] = '?';
        line_[9] = '?';
        break;
      case 2:  // an hour past the day's end
        line_[11] = '2';
        line_[12] = '7';
        break;
      case 3:  // a day past the month's end
        line_[8] = '4';
        line_[9] = '5';
        break;
      case 4:  // two lines run together into one overlong line
        while (line_.size() < 300) line_ += " QX9AB MSGFWD 1234 B$ 800 ALL@USA";
        // Each round adds 33 characters, so the line ends up 300 to 332 long.
        break;
      default:  // noise in the text (code-page-437 shades)
        // Starts past the stamp and changes every seventh character: position 30 gets 0xb0, 37
        // gets 0xb1 and 44 gets 0xb2.
        for (size_t i = 30; i < line_.size(); i += 7) line_[i] = static_cast<char>(0xb0 + i % 3);
        break;
    }
  }

  // The only place that writes, so the counts and limits cover each kind of line. Once a limit is
  // reached, the sessions still under way call this without effect.
  void Emit() {
    if (done_)
      return;  // the rest of a session past the size limit
    // Counts from 0, so a damaged_line_ of -1 never matches. The damage comes before the write,
    // and the byte count below takes the spoiled line's real length.
    if (lines_today_++ == damaged_line_)
      Damage();
    out_.WriteLine(line_);
    ++lines_written_;
    // The 2 is for the CR LF that ends each line.
    bytes_written_ += static_cast<std::int64_t>(line_.size()) + 2;
    clock_ += random_.Between(2, 60);
    // Checked after the write: the line limit is met exactly, while the byte limit may be passed
    // by part of the last line.
    if ((options_.lines > 0 && lines_written_ >= options_.lines) ||
        (options_.bytes > 0 && bytes_written_ >= options_.bytes)) {
      done_ = true;
    }
  }

  bool hub() const { return options_.profile == Profile::kHub; }

  static constexpr int kSecondsPerDay = 86400;

  const Options& options_;
  platform::FileWriter& out_;
  Random random_;
  std::string line_;
  std::deque<Message> kept_;
  std::deque<Message> pending_;
  int next_number_ = 1000;
  Date date_{};
  std::int64_t day_index_ = 0;
  int weekday_ = 0;
  char day_pad_ = ' ';
  int clock_ = 0;
  int lines_today_ = 0;
  int damaged_line_ = -1;
  std::int64_t lines_written_ = 0;
  std::int64_t bytes_written_ = 0;
  bool done_ = false;
};

// The whole text must be a number: "12x", "+5", " 5" and an empty text all fail. A number outside
// the limits is still stored in value, so callers must look at the result before using it.
bool ParseCount(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool ParseDate(std::string_view text, Options& options) {
  // YYYY-MM-DD
  if (text.size() != 10 || text[4] != '-' || text[7] != '-')
    return false;
  std::int64_t year, month, day;
  if (!ParseCount(text.substr(0, 4), 1000, 9999, year) ||
      !ParseCount(text.substr(5, 2), 1, 12, month) || !ParseCount(text.substr(8, 2), 1, 31, day)) {
    return false;
  }
  // The range check above lets day 31 through for each month; this one refuses 1991-02-29 but
  // takes 1992-02-29. The options stay untouched until all checks have passed.
  if (day > DaysInMonth(static_cast<int>(year), static_cast<int>(month)))
    return false;
  options.start_year = static_cast<int>(year);
  options.start_month = static_cast<int>(month);
  options.start_day = static_cast<int>(day);
  return true;
}

}  // namespace

std::string UsageText() {
  // The defaults named here repeat the initial values of Options and CommandLine, so the two have
  // to change together.
  return "Usage: samplelog [options] [FILE]\n"
         "Writes a made-up MSYS activity log to FILE (default msys.log; - for standard\n"
         "output). The same seed and options always give the same bytes.\n"
         "\n"
         "  --seed N         the seed of the log (default 1)\n"
         "  --days N         days of activity (default 7, or no limit with --lines/--mib)\n"
         "  --lines N        stop after N lines\n"
         "  --mib N          stop once N MiB are written\n"
         "  --per-day N      lines a day on average (default 400)\n"
         "  --start DATE     the first day, YYYY-MM-DD (default 1991-06-01)\n"
         "  --start-hour H   the first line's earliest hour, 0-23 (default 0)\n"
         "  --call CALL      the station's own call sign (default QK0QVX)\n"
         "  --profile P      station (default) or hub: a quarter of the lines forwardings\n"
         "  --no-damage      leave out the damaged lines\n"
         "  --help           show this text\n";
}

// Stops at the first error or at --help and returns what it has so far; the options may then be
// half filled and must not be used. When an option is repeated, the last one counts.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  Options& options = command.options;
  bool days_given = false;
  bool limit_given = false;
  bool output_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      command.help = true;
      return command;
    }
    if (arg == "--no-damage") {
      options.damaged = false;
      continue;
    }
    // What does not start with "--" is the output file, including "-" for standard output and a
    // lone "--".
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      if (i + 1 >= args.size()) {
        command.error = "missing value for " + arg;
        return command;
      }
      // Takes the next argument as it stands, even one that looks like an option, so "--call
      // --help" sets a call sign and shows no help.
      const std::string& value = args[++i];
      std::int64_t number = 0;
      bool ok = true;
      if (arg == "--seed") {
        ok = ParseCount(value, 0, INT64_MAX, number);
        options.seed = static_cast<std::uint64_t>(number);
      } else if (arg == "--days") {
        ok = ParseCount(value, 1, 10'000'000, options.days);
        days_given = true;
      } else if (arg == "--lines") {
        ok = ParseCount(value, 1, INT64_MAX, options.lines);
        limit_given = true;
      } else if (arg == "--mib") {
        ok = ParseCount(value, 1, 1 << 20, number);
        // MiB to bytes: 3 becomes 3145728.
        options.bytes = number << 20;
        limit_given = true;
      } else if (arg == "--per-day") {
        ok = ParseCount(value, 1, 50'000, number);
        options.lines_per_day = static_cast<int>(number);
      } else if (arg == "--start") {
        ok = ParseDate(value, options);
      } else if (arg == "--start-hour") {
        ok = ParseCount(value, 0, 23, number);
        options.start_hour = static_cast<int>(number);
      } else if (arg == "--profile") {
        ok = value == "station" || value == "hub";
        options.profile = value == "hub" ? Profile::kHub : Profile::kStation;
      } else if (arg == "--call") {
        // A blank would split the call into two words and shift the fields after it in each line
        // that carries it.
        ok = !value.empty() && value.size() <= 9 && value.find(' ') == std::string::npos;
        options.own_call = value;
      } else {
        command.error = "unknown option " + arg;
        return command;
      }
      if (!ok) {
        command.error = "bad value for " + arg + ": " + value;
        return command;
      }
      continue;
    }
    if (output_given) {
      command.error = "more than one output file";
      return command;
    }
    command.output = arg;
    output_given = true;
  }
  if (limit_given && !days_given)
    options.days = 0;
  return command;
}

// The generator lives only for this call, so its references stay valid. Closing the writer is left
// to the caller.
std::int64_t WriteSampleLog(const Options& options, platform::FileWriter& out) {
  return Generator(options, out).Run();
}

}  // namespace samplelog
