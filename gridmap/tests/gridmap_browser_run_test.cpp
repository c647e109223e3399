// The page in a real browser: headless Chromium takes screenshots, and their pixels show
// what a reader sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir) / name;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB, row by row
  Rgb At(int x, int y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
            static_cast<unsigned char>(pixels[at + 2])};
  }
};

constexpr Rgb kDarkest{0x44, 0x01, 0x54};  // the scale's top step
constexpr Rgb kWhite{255, 255, 255};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindProgram("chromium");
    convert_ = FindProgram("convert");
    if (!chromium_)
      GTEST_SKIP() << "chromium is not installed";
    if (!convert_)
      GTEST_SKIP() << "ImageMagick's convert is not installed";
  }

  // A screenshot of the page in a window of the size given, as RGB pixels; none when
  // Chromium made no picture twice over (a machine too loaded for it), and `no_shot_`
  // says why.
  // `dark`: the reader's system asks for a dark style.
  std::optional<Image> Screenshot(const fs::path& page, int width, int height, bool scroll_bars,
                                  bool dark = false) {
    const fs::path png = dir_ / "shot.png";
    for (int attempt = 0; attempt < 2 && !Shoot(page, png, width, height, scroll_bars, dark);
         ++attempt) {
    }
    if (!testkit::Exists(png))
      return std::nullopt;
    return Pixels(png);
  }

  bool Shoot(const fs::path& page, const fs::path& png, int width, int height, bool scroll_bars,
             bool dark) {
    fs::remove(png);
    std::vector<std::string> args = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + (dir_ / ("profile" + std::to_string(runs_++))).string(),
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        "--screenshot=" + png.string()};
    if (geteuid() == 0)
      args.push_back("--no-sandbox");  // the sandbox refuses to run as root
    if (!scroll_bars)
      args.push_back("--hide-scrollbars");
    if (dark)
      args.push_back("--blink-settings=preferredColorScheme=0");
    args.push_back("file://" + page.string());
    testkit::RunSpec run_spec{.program = chromium_->string(), .args = args, .cwd = dir_.path()};
    run_spec.env = {{"HOME", dir_.path().string()}};
    run_spec.timeout_seconds = 90;
    run_spec.wrapped = false;
    testkit::RunResult shot = testkit::Run(run_spec);
    if (testkit::Exists(png))
      return true;
    no_shot_ = "chromium made no screenshot at " + std::to_string(width) + " px (exit code " +
               std::to_string(shot.exit_code) + (shot.exit_code == -2 ? ", timed out" : "") +
               "): " + shot.err.substr(0, 300);
    return false;
  }

  Image Pixels(const fs::path& png) {
    const fs::path ppm = dir_ / "shot.ppm";
    testkit::Run({.program = convert_->string(),
                  .args = {png.string(), "-depth", "8", "ppm:" + ppm.string()},
                  .wrapped = false});
    std::string bytes = testkit::ReadFile(ppm);
    std::istringstream header(bytes);
    std::string magic;
    int maximum = 0;
    Image image;
    header >> magic >> image.width >> image.height >> maximum;
    EXPECT_EQ(magic, "P6");
    image.pixels = bytes.substr(static_cast<size_t>(header.tellg()) + 1);
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 3);
    return image;
  }

  fs::path Page(const std::string& history) {
    testkit::WriteFile(dir_ / "kqtrhist.qvx", history);
    const fs::path page = dir_ / "grids.html";
    testkit::RunResult result = testkit::Run(
        {.program = "gridmap", .args = {"-o", page.string(), "kqtrhist.qvx"}, .cwd = dir_.path()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return page;
  }

  // The two commonest colours of a row, the vertical scroll bar's place left out: on a
  // horizontal scroll bar, its track and its thumb.
  static std::vector<Rgb> CommonestColours(const Image& image, int y) {
    std::map<std::tuple<int, int, int>, int> colours;
    for (int x = 0; x < image.width - 20; ++x) {
      Rgb c = image.At(x, y);
      ++colours[{c.r, c.g, c.b}];
    }
    std::vector<std::pair<int, Rgb>> by_count;
    for (const auto& [colour, count] : colours) {
      by_count.push_back({count, {std::get<0>(colour), std::get<1>(colour), std::get<2>(colour)}});
    }
    std::sort(by_count.begin(), by_count.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Rgb> commonest;
    for (size_t i = 0; i < by_count.size() && i < 2; ++i) commonest.push_back(by_count[i].second);
    return commonest;
  }

  static int PixelsOf(const Image& image, int y, const std::vector<Rgb>& colours) {
    int count = 0;
    for (int x = 0; x < image.width - 20; ++x) {
      count += std::find(colours.begin(), colours.end(), image.At(x, y)) != colours.end();
    }
    return count;
  }

  std::string no_shot_;
  std::optional<fs::path> chromium_;
  std::optional<fs::path> convert_;
  testkit::ScratchDir dir_;
  int runs_ = 0;
};

// A forwarding history whose traffic grid holds one busy cell (day 5, 10:00) among a few
// single counts; everything else is zero.
std::string OneBusyCell() {
  std::string traffic;
  for (int day = 0; day < 32; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      traffic += day == 5 && hour == 10 ? "50 " : (day + hour) % 7 == 0 && hour > 12 ? "1 " : "0 ";
    }
  }
  std::string zeros;
  for (int i = 0; i < 768; ++i) zeros += "0 ";
  return testkit::DosText({"Tue Mar  3 09:12:44 2026", traffic, zeros, zeros});
}

// The box of the busiest cell: the pixels of one colour below every other pixel of it
// (the legend's swatch of that colour stands above the grid).
struct Box {
  int left = -1, top = -1, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box LowestBoxOf(const Image& image, Rgb colour) {
  Box box;
  for (int y = image.height - 1; y >= 0 && box.top < 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      if (!(image.At(x, y) == colour))
        continue;
      if (box.bottom < 0)
        box.bottom = y;
      box.left = box.left < 0 ? x : std::min(box.left, x);
      box.right = std::max(box.right, x);
    }
    if (box.bottom >= 0 && !(image.At((box.left + box.right) / 2, y - 1) == colour))
      box.top = y;
  }
  return box;
}

bool IsText(Rgb c) {
  return c.r < 110 && c.g < 110 && c.b < 110;
}

// The runs of pixel rows from `top` to `bottom` that hold text between x `left` and
// `right`, as (first row, last row); a single row without text does not end a run.
std::vector<std::pair<int, int>> TextBands(const Image& image, int left, int right, int top,
                                           int bottom) {
  std::vector<std::pair<int, int>> bands;
  for (int y = top; y <= bottom && y < image.height; ++y) {
    bool text = false;
    for (int x = std::max(left, 0); x <= right && x < image.width && !text; ++x)
      text = IsText(image.At(x, y));
    if (!text)
      continue;
    if (bands.empty() || bands.back().second < y - 2)  // a row of a glyph may be faint
      bands.push_back({y, y});
    else
      bands.back().second = y;
  }
  return bands;
}

// At a phone's width the day labels stay readable (a digit of 8 px or more is a font of
// 11 px) and the column totals take two lines; on a wide screen they fit one.
TEST_F(BrowserTest, LabelsReadOnAPhoneAndColumnTotalsTakeOneLineWhereTheyFit) {
  const fs::path page = Page(OneBusyCell());
  for (const auto& [width, lines] : {std::pair{1280, 1u}, std::pair{390, 2u}}) {
    const std::optional<Image> shot = Screenshot(page, width, 1800, false);
    if (!shot)
      GTEST_SKIP() << no_shot_;
    const Box busy = LowestBoxOf(*shot, kDarkest);  // day 5, 10:00
    ASSERT_GE(busy.top, 0) << width;
    const double pitch_x = busy.width() * 24.0 / 23.0;
    const double pitch_y = busy.width() * 20.0 / 23.0;  // the width is measured more closely
    const int cells_left = busy.left - static_cast<int>(10 * pitch_x);
    const int cells_right = cells_left + static_cast<int>(24 * pitch_x) - 2;
    // The label "5" in its row, left of the cells (the tallest text there: a neighbour's
    // label may reach into the row by a pixel).
    int label_height = 0;
    for (const auto& [first, last] : TextBands(*shot, 0, cells_left - 3, busy.top - 1, busy.bottom))
      label_height = std::max(label_height, last - first + 1);
    EXPECT_GE(label_height, width == 390 ? 8 : 5) << "the day label at " << width << " px";
    // No text stands among the cells: the first text under the busy cell is the column
    // totals, their lines less than a row apart; what follows lies further off.
    const std::vector<std::pair<int, int>> below =
        TextBands(*shot, cells_left, cells_right, busy.bottom + 2,
                  busy.bottom + static_cast<int>(40 * pitch_y));
    ASSERT_FALSE(below.empty()) << width;
    size_t total_lines = 1;
    while (total_lines < below.size() &&
           below[total_lines].first - below[total_lines - 1].second < pitch_y)
      ++total_lines;
    EXPECT_EQ(total_lines, lines) << "lines of column totals at " << width << " px";
  }
}

// The dark style turns the scale round: the background is dark and the busiest cell the
// brightest, apart from the zero cells beside it.
TEST_F(BrowserTest, TheDarkStyleShowsTheBusiestCellBrightestOnADarkPage) {
  const std::optional<Image> shot = Screenshot(Page(OneBusyCell()), 1280, 1600, false, true);
  if (!shot)
    GTEST_SKIP() << no_shot_;
  const Rgb background = shot->At(4, 4);
  EXPECT_LT(background.r + background.g + background.b, 3 * 40);
  const Rgb brightest{0xfd, 0xe7, 0x25};
  const Box busy = LowestBoxOf(*shot, brightest);
  ASSERT_GE(busy.top, 0) << "no cell in the dark scale's brightest colour";
  const Rgb zero = shot->At(busy.right + busy.width() / 2 + 2, (busy.top + busy.bottom) / 2);
  EXPECT_LT(zero.r + zero.g + zero.b, 3 * 60) << "a zero cell is dark";
}

TEST_F(BrowserTest, TheBusiestCellAndAZeroCellDifferInColour) {
  const std::optional<Image> shot = Screenshot(Page(OneBusyCell()), 1280, 1600, false);
  if (!shot)
    GTEST_SKIP() << no_shot_;
  const Image& image = *shot;
  // The lowest pixel of the darkest colour lies in the busy cell (the legend's swatch of
  // that colour stands above the grid).
  int cell_y = -1;
  for (int y = image.height - 1; y >= 0 && cell_y < 0; --y) {
    for (int x = 0; x < image.width && cell_y < 0; ++x) {
      if (image.At(x, y) == kDarkest)
        cell_y = y;
    }
  }
  ASSERT_GE(cell_y, 0) << "no cell in the scale's darkest colour";
  const int row = cell_y - 3;
  // Along that row the darkest colour makes one run, the width of one cell: the busy cell
  // alone, in a row of zero cells and single counts.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < image.width; ++x) {
    if (!(image.At(x, row) == kDarkest))
      continue;
    if (runs.empty() || runs.back().second != x - 1)
      runs.push_back({x, x});
    else
      runs.back().second = x;
  }
  ASSERT_EQ(runs.size(), 1u) << "the darkest colour should mark the busiest cell alone";
  const auto [left, right] = runs[0];
  const int width = right - left + 1;
  EXPECT_GE(width, 20) << "a cell of the grid at 1280 px should be well visible";
  EXPECT_LE(width, 60);

  // Its neighbours, 09:00 and 11:00 of the same day, are zero: white inside their outline.
  const Rgb busy = image.At((left + right) / 2, row);
  for (int zero_x : {left - width / 2 - 2, right + width / 2 + 2}) {
    const Rgb zero = image.At(zero_x, row);
    EXPECT_EQ(zero, kWhite) << "at x " << zero_x;
    EXPECT_FALSE(zero == busy);
  }
}

TEST_F(BrowserTest, NoHorizontalScrollBarAtTheWidthsOfAScreenAndAPhone) {
  // A page that is known to be too wide shows what a horizontal scroll bar looks like.
  const fs::path wide = dir_ / "wide.html";
  testkit::WriteFile(wide,
                     "<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"width:3000px;"
                     "height:3000px\">wide</div></body></html>");
  const std::optional<Image> control_shot = Screenshot(wide, 1280, 800, true);
  if (!control_shot)
    GTEST_SKIP() << no_shot_;
  const Image& control = *control_shot;
  const std::vector<Rgb> bar = CommonestColours(control, control.height - 4);
  ASSERT_EQ(bar.size(), 2u);
  ASSERT_TRUE(std::find(bar.begin(), bar.end(), kWhite) == bar.end())
      << "the wide control page showed no scroll bar";
  ASSERT_GT(PixelsOf(control, control.height - 4, bar), (control.width - 20) * 9 / 10);

  const fs::path page = Page(OneBusyCell());
  for (int width : {1280, 390}) {
    const std::optional<Image> shot = Screenshot(page, width, 800, true);
    if (!shot)
      GTEST_SKIP() << no_shot_;
    const Image& image = *shot;
    ASSERT_EQ(image.width, width);
    EXPECT_LT(PixelsOf(image, image.height - 4, bar), (image.width - 20) / 3)
        << "the bottom row at " << width << " px looks like a scroll bar";
  }
}

}  // namespace
