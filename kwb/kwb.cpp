#include "kwb/kwb.h"

#include "kwb/console_io.h"
#include "kwb/menus.h"
#include "kwb/search.h"
#include "kwb/session.h"
#include "platform/console.h"
#include "platform/run_time_error.h"

namespace kwb {

int Run(const std::vector<std::string>& /*args*/) {
  Session session;
  try {
    ShowBannerAndCredits(session.flags);
    OpenLog(session);
    MainMenu(session);
    Farewell(session);
  } catch (const InputEnded&) {
    // Nobody is left to answer: leave as the exit does, keeping every saved line, and
    // end the last prompt's line.
    auto& console = platform::Console();
    console.NormalIntensity();
    console.Line();
    CloseSaveFile(session.save);
  } catch (const platform::RunTimeError&) {
    // The report of a failed file operation follows in normal intensity.
    platform::Console().NormalIntensity();
    throw;
  }
  return 0;
}

}  // namespace kwb
