#include "check/log_checks.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/log_tail.h"
#include "check/reasons.h"
#include "check/stamps.h"
#include "common/log_line.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "platform/text_reader.h"

namespace check {
namespace {

// The log cannot answer the check: the reason goes into the UNKNOWN line.
struct LogUnusable {
  std::string reason;
};

// Why the log would not open as a plain file, in the words of the system.
std::string OpenFailure(std::string_view dos_path) {
  if (std::string refused = RefusedBeforeOpening("the log", dos_path); !refused.empty())
    return refused;
  if (!platform::HostPath(dos_path))
    return CannotRead("the log", dos_path, 0) + ": its drive has no root";
  // The reason is the one a plain open gives: it tells a missing file from one that
  // may not be read, or from a directory on the way that may not be entered.
  platform::TextReader reader;
  reader.Open(dos_path);
  return CannotRead("the log", dos_path, reader.error());
}

// The lines of the log that carry a valid stamp, from the newest backwards. The instant of
// a stamp is worked out only when a check asks for it: a walk over a long log looks at
// most lines only for their event.
class StampedLog {
 public:
  StampedLog(std::string_view dos_path, std::int64_t now) : dos_path_(dos_path), now_(now) {
    if (!tail_.Open(dos_path))
      throw LogUnusable{OpenFailure(dos_path)};
  }

  // The next older line with a stamp, and the stamp; false at the log's start. The newest
  // stamp must not lie in the future, and the log must hold one at all.
  bool Previous(std::string& line, WallTime& stamp) {
    while (tail_.Previous(line)) {
      auto found = LogStamp(line);
      if (!found)
        continue;
      stamp = *found;
      if (!oldest_) {
        const std::int64_t instant = InstantOf(stamp);
        if (instant > now_ + kClockSlack)
          throw LogUnusable{"the last line of " + platform::HostText(dos_path_) + " is stamped " +
                            AgeText(instant - now_) +
                            " in the future: the clocks of the BBS and of this host disagree"};
      }
      oldest_ = stamp;
      return true;
    }
    if (!oldest_)
      throw LogUnusable{"no complete line with a time stamp in " + platform::HostText(dos_path_)};
    return false;
  }

  std::int64_t InstantOf(const WallTime& stamp) const { return LocalInstant(stamp, now_); }

  // The instant of the oldest stamp read so far: the log's first, once Previous has said
  // false.
  std::int64_t oldest() const { return InstantOf(*oldest_); }

 private:
  LogTail tail_;
  std::string dos_path_;
  std::int64_t now_;
  std::optional<WallTime> oldest_;
};

std::int64_t AgeAt(std::int64_t instant, std::int64_t now) {
  return instant > now ? 0 : now - instant;
}

std::string AgePerf(std::string_view label, std::optional<std::int64_t> age,
                    const Thresholds& thresholds) {
  return std::string(label) + "=" + (age ? std::to_string(*age) + "s" : std::string("U")) + ";" +
         RangeText(thresholds.warning) + ";" + RangeText(thresholds.critical) + ";0";
}

// Runs a walk over the log. A log that shrinks while it is read (cut down or written anew
// in place) is read again from its new end; three times in a row is an answer of its own.
template <typename Walk>
Result ReadingLog(const Settings& settings, std::int64_t now, Walk walk) {
  constexpr int kAttempts = 3;
  try {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      try {
        StampedLog log(settings.log, now);
        return walk(log);
      } catch (const LogChanged&) {
      }
    }
  } catch (const LogUnusable& unusable) {
    return {State::kUnknown, unusable.reason, ""};
  }
  return {State::kUnknown,
          "the log " + platform::HostText(settings.log) + " shrank while it was read", ""};
}

// True when the call sign of a forward is the partner's: letter case aside, and with any
// station number ("-2") when the partner is named without one.
bool IsPartner(std::string_view call, std::string_view partner) {
  if (platform::SameNameIgnoringCase(call, partner))
    return true;
  const size_t dash = call.find('-');
  return partner.find('-') == std::string_view::npos && dash != std::string_view::npos &&
         platform::SameNameIgnoringCase(call.substr(0, dash), partner);
}

// True when the range alerts for `value` and for every value above it: an age read back
// that far can only grow, so the state is settled without reading further.
bool AlertsFromThereOn(const Range& range, std::int64_t value) {
  if (range.alert_inside)
    return !range.high && (!range.low || *range.low <= value);
  return range.high && value > *range.high;
}

// How many stamped lines a walk back reads between two looks at how far back it is.
constexpr int kLinesBetweenLooks = 1024;

struct Partner {
  std::string call;  // empty: any station
  std::optional<std::int64_t> last;
  std::string last_call;
};

// A time as a count of whole units: "24 h", "2 d", "90 min".
std::string WindowText(std::int64_t seconds) {
  if (seconds % 86400 == 0 && seconds >= 2 * 86400)
    return std::to_string(seconds / 86400) + " d";
  if (seconds % 3600 == 0)
    return std::to_string(seconds / 3600) + " h";
  if (seconds % 60 == 0)
    return std::to_string(seconds / 60) + " min";
  return std::to_string(seconds) + " s";
}

}  // namespace

Result CheckLogAge(const Settings& settings, std::int64_t now) {
  return ReadingLog(settings, now, [&](StampedLog& log) -> Result {
    std::string line;
    WallTime stamp{};
    log.Previous(line, stamp);
    const std::int64_t age = AgeAt(log.InstantOf(stamp), now);
    return {Evaluate(settings.thresholds, age), "last line " + AgeText(age) + " ago",
            AgePerf("age", age, settings.thresholds)};
  });
}

Result CheckForward(const Settings& settings, std::int64_t now) {
  return ReadingLog(settings, now, [&](StampedLog& log) -> Result {
    std::vector<Partner> partners;
    // Call signs are written in capitals; a partner given in small letters is shown so.
    // A partner named twice is checked once: two items of one label in the performance
    // data would leave a monitoring system to pick one.
    for (const std::string& call : settings.partners) {
      std::string upper = call;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const bool named = std::any_of(partners.begin(), partners.end(),
                                     [&](const Partner& partner) { return partner.call == upper; });
      if (!named)
        partners.push_back({upper, {}, {}});
    }
    if (partners.empty())
      partners.push_back({});
    size_t left = partners.size();
    std::string line;
    WallTime stamp{};
    // Back only as far as the last forward to every partner, or until the time read back
    // is critical for the partners still missing, whatever lies further back.
    bool settled = false;
    int since_look = 0;
    while (left > 0 && log.Previous(line, stamp)) {
      if (++since_look == kLinesBetweenLooks) {
        since_look = 0;
        if (AlertsFromThereOn(settings.thresholds.critical, AgeAt(log.InstantOf(stamp), now))) {
          settled = true;
          break;
        }
      }
      if (!common::IsEvent(line, common::kMsgFwd))
        continue;
      const std::string_view call = common::WordAt(line, common::CallSignColumn(common::kMsgFwd));
      for (Partner& partner : partners) {
        if (!partner.last && (partner.call.empty() || IsPartner(call, partner.call))) {
          partner.last = log.InstantOf(stamp);
          partner.last_call = std::string(call);
          --left;
        }
      }
    }
    Result result{State::kOk, "", ""};
    for (const Partner& partner : partners) {
      const std::string to = partner.call.empty() ? "" : " to " + partner.call;
      std::string text;
      std::optional<std::int64_t> age;
      State state = State::kUnknown;
      if (partner.last) {
        age = AgeAt(*partner.last, now);
        state = Evaluate(settings.thresholds, *age);
        text = "last forward" + to + " " + AgeText(*age) + " ago";
        // A forward line cut short after its keyword names no station to show.
        if (partner.call.empty() && !partner.last_call.empty())
          text += ", to " + partner.last_call;
      } else {
        // None in the lines read: the time since the oldest of them is the least the time
        // since the last forward can be, which is enough to tell a critical state.
        const std::int64_t span = AgeAt(log.oldest(), now);
        text = settled ? "no forward" + to + " in the last " + AgeText(span)
                       : "no forward" + to + " in the log, which begins " + AgeText(span) + " ago";
        if (Evaluate(settings.thresholds, span) == State::kCritical) {
          state = State::kCritical;
          age = span;
        }
      }
      result.state = Worse(result.state, state);
      result.text += (result.text.empty() ? "" : "; ") + text;
      const std::string label = partners.size() == 1 ? "age" : "age_" + partner.call;
      result.perf += (result.perf.empty() ? "" : " ") + AgePerf(label, age, settings.thresholds);
    }
    return result;
  });
}

Result CheckConnects(const Settings& settings, std::int64_t now) {
  return ReadingLog(settings, now, [&](StampedLog& log) -> Result {
    const std::int64_t window_start = now - settings.window_seconds;
    std::int64_t connects = 0;
    bool covered = false;  // the log reaches back to the window's start
    std::string line;
    WallTime stamp{};
    while (log.Previous(line, stamp)) {
      const std::int64_t instant = log.InstantOf(stamp);
      if (instant <= window_start) {
        covered = true;
        break;
      }
      if (instant <= now + kClockSlack && common::IsEvent(line, common::kBbs))
        ++connects;
    }
    const std::string window = WindowText(settings.window_seconds);
    std::string text = std::to_string(connects) + (connects == 1 ? " connect" : " connects") +
                       " in the last " + window;
    State state = Evaluate(settings.thresholds, connects);
    // A log begun within the window has not had the whole window to gather connects.
    if (state != State::kOk && !covered) {
      state = State::kUnknown;
      text += ", but the log begins only " + AgeText(AgeAt(log.oldest(), now)) + " ago";
    }
    const Thresholds& limits = settings.thresholds;
    return {state, text,
            "connects=" + std::to_string(connects) + ";" + RangeText(limits.warning) + ";" +
                RangeText(limits.critical) + ";0"};
  });
}

}  // namespace check
