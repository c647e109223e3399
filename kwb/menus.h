// The spine of kwb: the start-up screens, the log path, the main menu with its dialogs
// and the KWB submenu, and the exit.
#pragma once

#include <string>
#include <vector>

#include "kwb/session.h"

namespace kwb {

constexpr std::string_view kDefaultLogPath = "\\MSYS\\MSYS.LOG";

// The 23 lines of the title banner, as code-page-437 text.
std::vector<std::string> BannerLines();

// Banner and credits, each ending in a page pause.
void ShowBannerAndCredits(RunFlags& flags);

// Asks for the log's path until one opens.
void OpenLog(Session& session);

// Runs the main menu until its exit choice.
void MainMenu(Session& session);

// The farewell screen and the closing of the save file.
void Farewell(Session& session);

}  // namespace kwb
