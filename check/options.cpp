/*
 * Turns the parameters into a CommandLine, or into the first error found. One pass collects the
 * check's name, the options and the raw threshold texts. What depends on the check, namely which
 * options fit and how the ranges are read, waits until that pass is over, so options may stand
 * before or after the check's name.
 */
#include "check/options.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>

namespace check {

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack.
const char kUsageLine[] =
    "Usage: qvx-check log|forward|connects|batch -w WARN -c CRIT [-t TIME] [--log FILE]"
    " [--to CALL]... [--window TIME] [--file FILE]";

namespace {

struct CheckName {
  std::string_view name;
  CheckKind kind;
  std::string_view service;
};

// TakeCheck searches this table; the service text begins the status line once the check is known.
constexpr CheckName kChecks[] = {
    {"log", CheckKind::kLog, "QVX LOG"},
    {"forward", CheckKind::kForward, "QVX FORWARD"},
    {"connects", CheckKind::kConnects, "QVX CONNECTS"},
    {"batch", CheckKind::kBatch, "QVX BATCH"},
};

// Which checks an option is for.
bool OptionFits(std::string_view option, CheckKind kind) {
  if (option == "--log")
    return kind != CheckKind::kBatch;
  if (option == "--to")
    return kind == CheckKind::kForward;
  if (option == "--window")
    return kind == CheckKind::kConnects;
  if (option == "--file")
    return kind == CheckKind::kBatch;
  // An option without a rule above is let through for every check.
  return true;
}

// Letters, digits, and the "-" of a station number or the "/" of a call away from home:
// a call is also a label of the performance data, which may hold no blank, "=" or quote.
bool IsCallSign(std::string_view text) {
  // A call of 16 characters passes, one of 17 does not.
  constexpr size_t kLongestCall = 16;
  if (text.empty() || text.size() > kLongestCall)
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/';
  });
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Serves one parse: the members gather state as the parameters are walked and are not reset.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine Parse() {
    line_.service = "QVX";
    // The views refer to string literals, not to the parameters, and carry the long names that
    // OptionFits compares.
    std::vector<std::string_view> options;  // the options given, checked once the check is known
    for (index_ = 0; index_ < args_.size() && line_.error.empty(); ++index_) {
      std::string_view arg = args_[index_];
      if (arg == "-h" || arg == "--help") {
        line_.help = true;
      } else if (arg == "-V" || arg == "--version") {
        line_.version = true;
      } else if (arg.starts_with('-') && arg.size() > 1) {
        TakeOption(arg, options);
      } else {
        // A lone "-" also lands here and is refused like any other word that names no check.
        TakeCheck(arg);
      }
    }
    // Returns ahead of the checks below, so that "-h" alone is not refused for lacking a check and
    // thresholds.
    if (line_.help || line_.version)
      return line_;
    if (line_.error.empty() && !have_check_)
      Fail("no check named (log, forward, connects or batch)");
    for (std::string_view option : options) {
      if (line_.error.empty() && !OptionFits(option, line_.settings.kind))
        Fail(std::string(option) + " is not an option of this check");
    }
    // ParseThresholds dereferences both texts, so it may run only after this test.
    if (line_.error.empty() && (!warning_ || !critical_))
      Fail("both -w and -c are needed");
    if (line_.error.empty())
      ParseThresholds();
    return line_;
  }

 private:
  // Keeps the first message; later ones are often mere consequences of it.
  void Fail(const std::string& message) {
    if (line_.error.empty())
      line_.error = message;
  }

  void TakeCheck(std::string_view arg) {
    if (have_check_) {
      Fail("one check at a time: " + Quoted(arg) + " is one too many");
      return;
    }
    for (const CheckName& check : kChecks) {
      if (arg == check.name) {
        line_.settings.kind = check.kind;
        line_.service = std::string(check.service);
        have_check_ = true;
        return;
      }
    }
    Fail("unknown check " + Quoted(arg) + " (log, forward, connects or batch)");
  }

  // The value of an option: "--name=value", "-wvalue" or the next parameter.
  std::optional<std::string> ValueOf(std::string_view& arg) {
    // Cuts `arg` down to the bare name, which TakeOption then compares: "--window=6h" returns "6h"
    // and leaves "--window"; "-w30m" returns "30m" and leaves "-w". An empty value after "=" is
    // returned as it is.
    if (arg.starts_with("--")) {
      if (size_t equals = arg.find('='); equals != std::string_view::npos) {
        std::string value(arg.substr(equals + 1));
        arg = arg.substr(0, equals);
        return value;
      }
    } else if (arg.size() > 2) {
      std::string value(arg.substr(2));
      arg = arg.substr(0, 2);
      return value;
    }
    if (index_ + 1 >= args_.size()) {
      Fail(std::string(arg) + " needs a value");
      return std::nullopt;
    }
    // Moving the index on keeps Parse from reading the value as a parameter of its own. The next
    // parameter is taken whatever it looks like: "-w -c" gives -w the value "-c".
    return args_[++index_];
  }

  void TakeOption(std::string_view arg, std::vector<std::string_view>& options) {
    constexpr std::string_view kKnown[] = {"-w",       "--warning", "-c",    "--critical",
                                           "-t",       "--timeout", "--log", "--to",
                                           "--window", "--file"};
    // The name is looked up before any value is taken, so an unknown option is reported as such
    // and not as one that needs a value.
    const std::string_view name =
        arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
    if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
      Fail("unknown option " + Quoted(name));
      return;
    }
    auto value = ValueOf(arg);
    if (!value)
      return;
    if (arg == "-w" || arg == "--warning") {
      // Kept as text, since the check that decides how to read it may come later. A repeated
      // option replaces the earlier value.
      warning_ = value;
    } else if (arg == "-c" || arg == "--critical") {
      critical_ = value;
    } else if (arg == "-t" || arg == "--timeout") {
      // Zero is accepted here, where it means no time limit, while --window refuses it.
      auto seconds = ParseSeconds(*value);
      if (!seconds)
        Fail("-t " + Quoted(*value) + " is no time (10, 30s, 2m)");
      else
        line_.settings.timeout_seconds = *seconds;
    } else if (arg == "--log") {
      line_.settings.log = *value;
      options.push_back("--log");
    } else if (arg == "--to") {
      if (!IsCallSign(*value))
        Fail("--to " + Quoted(*value) + " is no call sign");
      line_.settings.partners.push_back(*value);
      options.push_back("--to");
    } else if (arg == "--window") {
      auto seconds = ParseSeconds(*value);
      if (!seconds || *seconds == 0)
        Fail("--window " + Quoted(*value) + " is no time (30m, 6h, 1d)");
      else
        line_.settings.window_seconds = *seconds;
      options.push_back("--window");
    } else if (arg == "--file") {
      line_.settings.file = *value;
      options.push_back("--file");
    }
  }

  // Needs the check's kind and both texts. Only connects reads counts, where a bare 5 alerts below
  // 5; the other checks read times, where a bare 30m alerts above it. The pairs run -w first, so
  // that one is named when both are wrong.
  void ParseThresholds() {
    const bool counts = line_.settings.kind == CheckKind::kConnects;
    for (auto [text, range, flag] :
         {std::tuple{&*warning_, &line_.settings.thresholds.warning, "-w"},
          std::tuple{&*critical_, &line_.settings.thresholds.critical, "-c"}}) {
      auto parsed = counts ? ParseLowCountRange(*text) : ParseTimeRange(*text);
      if (!parsed) {
        Fail(std::string(flag) + " " + Quoted(*text) +
             (counts ? " is no count range (5, 5:, 2:10, @0:3)"
                     : " is no time range (30m, 2h, 1d, 1h:, @0:5m)"));
        return;
      }
      *range = *parsed;
    }
  }

  // A reference: the caller's vector must outlive the parser.
  const std::vector<std::string>& args_;
  // Shared by Parse, which walks with it, and ValueOf, which steps over a value.
  size_t index_ = 0;
  CommandLine line_;
  bool have_check_ = false;
  // Empty means the option was not given, which differs from an empty text.
  std::optional<std::string> warning_;
  std::optional<std::string> critical_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Parse();
}

}  // namespace check
