#include "gridmap/gridmap.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "gridmap/inputs.h"
#include "gridmap/log_calendar.h"
#include "gridmap/numbers.h"
#include "gridmap/page.h"
#include "gridmap/terminal.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/replacement_file.h"

namespace gridmap {
namespace {

enum class Format { kPage, kCsv, kJson };

struct CommandLine {
  std::optional<std::string> output;  // -o FILE; standard output without it
  bool terminal = false;
  std::optional<Format> format;
  std::optional<std::string> log;  // --log FILE
  std::vector<std::string> files;
};

std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "html")
    return Format::kPage;
  if (name == "csv")
    return Format::kCsv;
  if (name == "json")
    return Format::kJson;
  return std::nullopt;
}

// Built on the first complaint and then shared by the later ones.
platform::ConsoleStream& Errors() {
  static platform::ConsoleStream errors(2);
  return errors;
}

// Hands back the exit code so that a caller can return the call itself; the read loop in Run
// ignores it and goes on to the next file.
int Refuse(const std::string& message) {
  Errors().Line("gridmap: " + message);
  Errors().Flush();
  return kBadInputExit;
}

// Empty when the command line is good; otherwise the complaint.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& command) {
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "-o") {
      if (i + 1 == args.size())
        return "-o needs the name of the page";
      command.output = args[++i];
    } else if (options && (arg == "--format" || arg.starts_with("--format="))) {
      std::string name;
      if (arg != "--format")
        name = arg.substr(std::string_view("--format=").size());
      else if (i + 1 < args.size())
        name = args[++i];
      command.format = FormatNamed(name);
      if (!command.format)
        return "--format takes csv, json or html";
    } else if (options && arg == "--log") {
      if (i + 1 == args.size())
        return "--log needs the name of the log";
      command.log = args[++i];
    } else if (options && arg == "--term") {
      command.terminal = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return "unknown option " + arg + " (gridmap --help lists them)";
    } else {
      command.files.push_back(arg);
    }
  }
  if (command.terminal && command.output)
    return "--term writes to the terminal; it takes no -o";
  if (command.terminal && command.format)
    return "--term shows the grids; it takes no --format";
  return std::nullopt;
}

// NO_COLOR (set and not empty) and TERM=dumb ask for plain characters, as does output
// that is not a terminal.
bool UseColour() {
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return platform::OutputIsTerminal() && !(no_colour && *no_colour) &&
         !(term && std::string_view(term) == "dumb");
}

std::string MadeAt() {
  const platform::LocalTime now = platform::Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute);
  return text;
}

void WriteOutput(const std::optional<std::string>& name, const std::string& text) {
  if (!name) {
    platform::Console().WriteBytes(text);
    return;
  }
  platform::ReplacementFile file(*name);
  file.Write(text);
  file.Commit();
}

std::string Output(Format format, const Drawing& drawing) {
  switch (format) {
    case Format::kCsv:
      return Csv(drawing);
    case Format::kJson:
      return Json(drawing, MadeAt());
    case Format::kPage:
      break;
  }
  return Page(drawing, MadeAt());
}

// A named file that cannot be drawn ends the run: each bad one is named, and nothing is
// written.
std::optional<Drawing> ReadNamedFiles(const std::vector<std::string>& names) {
  Drawing drawing;
  bool refused = false;
  for (const std::string& name : names) {
    try {
      drawing.sources.push_back(ReadInput(name));
    } catch (const BadInput& bad) {
      Refuse(bad.file + ": " + bad.reason);
      refused = true;
    }
  }
  if (refused)
    return std::nullopt;
  return drawing;
}

// The default inputs are those a station may have: one that is missing or cannot be
// drawn is passed over, named here and on the page, and the others are drawn. The
// Linux file looked for tells a sysop whose DOS_ROOT is wrong where the program looked.
std::optional<Drawing> ReadDefaultInputs() {
  Drawing drawing;
  size_t missing = 0;
  for (const std::string& name : DefaultInputs()) {
    try {
      if (IsMissing(name)) {
        ++missing;
        const std::optional<std::filesystem::path> host = platform::HostPath(name);
        throw BadInput{name, "not found" + (host ? " (" + host->string() + ")" : std::string())};
      }
      drawing.sources.push_back(ReadInput(name));
    } catch (const BadInput& bad) {
      Refuse(bad.file + ": " + bad.reason + "; not drawn");
      drawing.not_drawn.push_back(bad);
    }
  }
  if (missing == DefaultInputs().size())
    Refuse("nothing to draw: no \\msys\\kqtrhist.qvx, \\msys\\mconhist.qvx or kwb.dat");
  if (drawing.sources.empty())
    return std::nullopt;
  return drawing;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  CommandLine command;
  if (std::optional<std::string> complaint = ParseCommandLine(args, command))
    return Refuse(*complaint);

  // Every file is read before anything is written. With a log and no FILE the log's
  // calendar is all there is to draw.
  std::optional<Drawing> read =
      command.files.empty() && !command.log ? ReadDefaultInputs() : ReadNamedFiles(command.files);
  if (!read)
    return kBadInputExit;
  Drawing& drawing = *read;
  if (command.log) {
    try {
      drawing.calendar = ReadLogCalendar(*command.log);
    } catch (const BadInput& bad) {
      return Refuse(bad.file + ": " + bad.reason);
    }
  }

  if (command.output) {
    std::vector<std::string> read_files =
        command.files.empty() && !command.log ? DefaultInputs() : command.files;
    if (command.log)
      read_files.push_back(*command.log);
    for (const std::string& name : read_files) {
      // Replacing a history with its own page would lose the counts.
      if (platform::SameFile(*command.output, name))
        return Refuse(*command.output + ": is one of the files read; it is not replaced");
    }
  }

  if (command.terminal) {
    for (const std::string& line : TerminalLines(drawing, UseColour()))
      platform::Console().Line(line);
    return 0;
  }
  WriteOutput(command.output, Output(command.format.value_or(Format::kPage), drawing));
  return 0;
}

}  // namespace gridmap
