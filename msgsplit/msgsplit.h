// msgsplit: sorts the lines of the message list into the running bulletin list and the
// running list of the other messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace msgsplit {

constexpr std::string_view kMessageList = "msglist.dat";
constexpr std::string_view kBullList = "msglist.bull";
constexpr std::string_view kSpList = "msglist.sp";
constexpr std::string_view kNewBullList = "msglist.bxx";
constexpr std::string_view kNewSpList = "msglist.sxx";
// The exit code of a run that stops at a Ctrl-Z inside one of its files.
constexpr int kCtrlZInsideExit = 1;

// True when the line's first "$" stands within its first 14 columns.
bool IsBulletinLine(std::string_view line);

int Run(const std::vector<std::string>& args);

}  // namespace msgsplit
